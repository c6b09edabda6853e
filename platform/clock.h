// Monotonic millisecond clock shared by every program (client, server, tests).
// Header-only so that the server and the socket layer can read the clock
// without linking the windowing and sound parts of the platform library.
#pragma once
#include <cstdint>
#include <time.h>

namespace platform {

inline uint64_t monotonicmillis_raw() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
}

// Milliseconds since the first call in this process (never wraps in practice:
// 32 bits of milliseconds last 49 days, the centisecond clocks built on it 497).
inline uint32_t millis() {
    static const uint64_t start = monotonicmillis_raw();
    return uint32_t(monotonicmillis_raw() - start);
}

}  // namespace platform
