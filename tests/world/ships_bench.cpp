// Timing of the per-frame body step of a full house of pilots and of
// filling and emptying a slot.
#include <benchmark/benchmark.h>

#include "world/player.h"
#include "world/random.h"
#include "world/tables.h"
#include "world/vehicles.h"

namespace {

void fillhouse() {
    resetworld();
    fillvehicletables();
    zsrand(1);
    for (int i = firstpilot; i <= lastpilot; i++) {
        addplayer(i % 8, 0);
        Player &p = *players[i];
        p.ship.setpitchrate(0.01f * float(i % 5));
        p.ship.setyawrate(0.02f);
        p.ship.setrollrate(-0.015f);
    }
    framescale = 0.3f;
}

// One frame of every pilot's bodies: ship turned by its rates with its
// projectile slots scanned, ship2 following.
void StepBodies62(benchmark::State &state) {
    fillhouse();
    for (auto _ : state) {
        for (int i = firstpilot; i <= lastpilot; i++) players[i]->stepbodies();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * lastpilot);
    resetworld();
}
BENCHMARK(StepBodies62);

// A pilot leaves and another takes the slot: record deleted and built,
// with its 40 debris draws.
void RemoveAndAddPilot(benchmark::State &state) {
    fillhouse();
    for (auto _ : state) {
        removeplayer(31);
        benchmark::DoNotOptimize(addplayer(2, 0));
    }
    resetworld();
}
BENCHMARK(RemoveAndAddPilot);

}  // namespace

BENCHMARK_MAIN();
