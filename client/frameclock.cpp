#include "client/frameclock.h"

int32_t clocknow(const FrameClock &clock, uint32_t timerms) { return int32_t(timerms / 10 - clock.timebase); }

void clockstart(FrameClock &clock, uint32_t timerms) {
    clock.timebase = timerms / 10;
    clock.gametime = clocknow(clock, timerms);
    clock.lastgametime = clock.gametime;
    clock.framescale = 0.0f;
}

void clockstep(FrameClock &clock, uint32_t timerms) {
    clock.lastgametime = clock.gametime;
    int32_t now = clocknow(clock, timerms);
    // A clock that seems to run backwards (a blocking screen set gametime
    // ahead, say) counts as no time passed rather than negative motion.
    int32_t elapsed = now - clock.lastgametime;
    if (elapsed < 0) elapsed = 0;
    clock.framescale = float(double(elapsed) * framescalefactor);
    if (clock.framescale > framescalelimit) {
        clock.framescale = framescalereplacement;
        clock.timerflipped++;
    }
    clock.gametime = now;
}
