// battle: a headless battle on a map, printed as scores.
//   battle [map] [frames] [seed] [pilots] [mode]
// Defaults: the generated m2.map, 18000 frames (three minutes of game time
// at one centisecond per frame), seed 1, 62 pilots, mode 0 (free).
#include <cstdio>
#include <cstdlib>

#include "battle.h"
#include "world/player.h"
#include "world/tables.h"

namespace {

long number(const char *text, long fallback) {
    if (!text) return fallback;
    char *end = nullptr;
    long v = std::strtol(text, &end, 10);
    return end && *end == '\0' && end != text ? v : fallback;
}

}  // namespace

int main(int argc, char **argv) {
    BattleOptions options;
    options.mappath = argc > 1 ? argv[1] : datamap("m2.map");
    long frames = number(argc > 2 ? argv[2] : nullptr, 18000);
    options.seed = unsigned(number(argc > 3 ? argv[3] : nullptr, 1));
    options.pilots = int(number(argc > 4 ? argv[4] : nullptr, lastpilot));
    options.mode = int(number(argc > 5 ? argv[5] : nullptr, modefree));
    if (frames < 0 || options.pilots < 0 || options.pilots > lastpilot) {
        std::fprintf(stderr, "battle: frames and pilots (0..%d) must be positive\n", lastpilot);
        return 2;
    }
    if (!buildbattle(options)) {
        std::fprintf(stderr, "battle: cannot read map %s\n", options.mappath.c_str());
        return 1;
    }
    for (long f = 0; f < frames; f++) stepbattle();

    int kills = 0, deaths = 0;
    for (int slot = firstpilot; slot <= lastpilot; slot++) {
        if (!players[slot]) continue;
        kills += players[slot]->kills;
        deaths += players[slot]->deaths;
    }
    std::printf("battle on %s: %ld frames, seed %u, mode %d, game time %d cs\n", options.mappath.c_str(), frames,
                options.seed, options.mode, int(gametime));
    std::fputs(battlescores().c_str(), stdout);
    std::printf("total kills %d deaths %d\n", kills, deaths);
    std::printf("digest %016llx\n", (unsigned long long)battledigest());
    return 0;
}
