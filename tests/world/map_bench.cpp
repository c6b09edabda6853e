// Timing of loading the generated start map "m2.map" (read, checked, placed,
// turrets created, one navigation grid per sphere), of its reading alone
// (from its text in memory, no grids) and of its grid build alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "world/mapfile.h"
#include "world/navgrid.h"
#include "world/random.h"
#include "world/tables.h"
#include "world/vehicles.h"

namespace {

// Times map loading at three depths: a whole load from disk, the parsing of text already in
// memory, and the grid build on a loaded world. All three work on the same global world, so the
// two loading loops empty it and reseed the generator in each pass to start from equal state. The
// grid benchmark loads once before its loop and then only rebuilds. Each benchmark enters the data
// directory and fills the vehicle tables first, and empties the world when its loop ends.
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

void ReadMapTextM2(benchmark::State &state) {
    if (!enterdata()) return state.SkipWithError("no data directory");
    std::ifstream file("m2.map", std::ios::binary);
    // Read once, ahead of the timed loop, so the disk has no part in the figures; a missing file
    // leaves the text empty and skips the benchmark.
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (text.empty()) return state.SkipWithError("no m2.map");
    for (auto _ : state) {
        resetworld();
        zsrand(1);
        readmaptext("m2.map", text.data(), text.size());
        benchmark::DoNotOptimize(numrocks);
    }
    resetworld();
}
BENCHMARK(ReadMapTextM2)->Unit(benchmark::kMicrosecond);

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
