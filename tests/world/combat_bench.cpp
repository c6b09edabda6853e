// Timing of the combat code inside a running battle on m2.map with 62
// computer pilots: every pilot's decision step, and every ship's gun and
// shells with all guns firing. Built, not run as a test.
#include <benchmark/benchmark.h>

#include "battle.h"
#include "world/player.h"
#include "world/tables.h"

namespace {

// A battle that has run for a while, so pilots have targets and goals.
void warmbattle(benchmark::State &state) {
    BattleOptions options;
    options.mappath = datamap("m2.map");
    options.seed = 7;
    if (!buildbattle(options)) {
        state.SkipWithError("m2.map cannot be read");
        return;
    }
    for (int f = 0; f < 600; f++) stepbattle();
}

void BM_ComputerPilots(benchmark::State &state) {
    warmbattle(state);
    for (auto _ : state) {
        gametime += battleframecs;
        for (int s = firstpilot; s <= lastpilot; s++)
            if (players[s]) players[s]->pilot.think();
    }
    state.SetLabel("62 pilots' think per iteration");
}
BENCHMARK(BM_ComputerPilots)->Repetitions(5)->DisplayAggregatesOnly(true);

void BM_GunsAndShells(benchmark::State &state) {
    warmbattle(state);
    for (auto _ : state) {
        gametime += battleframecs;
        for (int s = firstpilot; s <= lastpilot; s++) {
            Player *p = players[s];
            if (!p) continue;
            // Every gun fires as soon as its slot allows.
            p->ship.lastshell = gametime - 1000;
            p->ship.fireshell();
            for (Shell &sh : p->ship.shells)
                if (sh.isactive()) sh.update();
        }
    }
    state.SetLabel("62 ships: one shot and every live shell stepped");
}
BENCHMARK(BM_GunsAndShells)->Repetitions(5)->DisplayAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
