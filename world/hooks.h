// Calls from the world up into the program around it. The world never
// includes client headers: the client fills this table at start, and every
// hook does nothing until then, so the world runs on its own in tests and
// tools. Later parts of the world add their hooks here.
#pragma once

#include <cstdint>

struct WorldHooks {
    // The world's own debug lines (the client points it at dprint). Formats
    // are always literals of the world, never outside text.
    void (*dprint)(const char *format, ...) __attribute__((format(printf, 1, 2)));
    // The game-event callback, for the mission's timed events until the
    // world performs game events itself.
    void (*gcb)(int8_t id, int8_t eventtype, int32_t target, int32_t quantity);
};

extern WorldHooks worldhooks;

// Puts every hook back to its do-nothing default.
void resethooks();
