// The client's game clock: centiseconds since the frame loop started, and the
// motion factor every rate in the world is multiplied by.
#pragma once
#include <cstdint>

// A turn longer than 40 cs would move the world too far at once; it moves as
// if 6 cs had passed instead.
constexpr double framescalefactor = 0.3;
constexpr float framescalelimit = 12.0f;
constexpr float framescalereplacement = 1.8f;

struct FrameClock {
    uint32_t timebase = 0;     // timer in cs when the loop started; never changes after
    int32_t gametime = 0;      // cs since timebase, taken at the start of each turn
    int32_t lastgametime = 0;  // gametime of the previous turn
    float framescale = 0.0f;   // motion factor of this turn
    int32_t timerflipped = 0;  // turns whose factor exceeded the limit
};

// Takes the base from a millisecond timer reading and sets the clock near 0.
void clockstart(FrameClock &clock, uint32_t timerms);
// The clock step of one turn.
void clockstep(FrameClock &clock, uint32_t timerms);
// Centiseconds since the base for a timer reading; the clock for screens that
// block the loop and set gametime when they end.
int32_t clocknow(const FrameClock &clock, uint32_t timerms);
