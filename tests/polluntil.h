// The one way a test waits for something on a socket, a process or a file:
// it checks again and again until the thing holds or a generous deadline
// passes. Never a fixed sleep and then a count: a busy machine can take many
// times longer than a quiet one.
#pragma once
#include <unistd.h>

#include <cstdint>

#include "platform/clock.h"

// Calls done() until it returns true or timeoutms have passed, resting
// stepus between calls. 1 when done() held, 0 on time-out (done() is asked
// once more at the deadline, so a slow last step still counts).
template <class Done>
[[nodiscard]] int polluntil(Done done, int timeoutms = 5000, int stepus = 1000) {
    uint32_t deadline = platform::millis() + uint32_t(timeoutms);
    for (;;) {
        if (done()) return 1;
        if (int32_t(deadline - platform::millis()) <= 0) return done() ? 1 : 0;
        usleep(useconds_t(stepus));
    }
}
