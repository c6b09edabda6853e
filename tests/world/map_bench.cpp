// Timing of loading the generated start map "m2.map" (read, checked, placed,
// turrets created, one navigation grid per sphere) and of its grid build
// alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>

#include "world/mapfile.h"
#include "world/navgrid.h"
#include "world/random.h"
#include "world/tables.h"
#include "world/vehicles.h"

namespace {

int enterdata() {
    if (chdir(ZORNA_DATA_DIR) != 0) {
        std::fprintf(stderr, "map_bench: no data directory %s\n", ZORNA_DATA_DIR);
        return 0;
    }
    fillvehicletables();
    return 1;
}

void LoadMapM2(benchmark::State &state) {
    if (!enterdata()) return state.SkipWithError("no data directory");
    for (auto _ : state) {
        resetworld();
        zsrand(1);
        if (!loadmap("m2")) return state.SkipWithError("m2.map did not load");
        benchmark::DoNotOptimize(navgrids[numspheres - 1]->cells[0].density);
    }
    resetworld();
}
BENCHMARK(LoadMapM2)->Unit(benchmark::kMillisecond);

void BuildNavGridsM2(benchmark::State &state) {
    if (!enterdata()) return state.SkipWithError("no data directory");
    resetworld();
    zsrand(1);
    if (!loadmap("m2")) return state.SkipWithError("m2.map did not load");
    for (auto _ : state) {
        buildnavgrids();
        benchmark::DoNotOptimize(navgrids[numspheres - 1]->cells[0].density);
    }
    resetworld();
}
BENCHMARK(BuildNavGridsM2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
