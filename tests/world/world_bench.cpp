// Timing of the navigation grid build of a full 16-sphere world and of one
// steering decision.
#include <benchmark/benchmark.h>

#include "fixture.h"
#include "world/navgrid.h"
#include "world/random.h"
#include "world/steering.h"
#include "world/tables.h"

namespace {

// 16 spheres of radius 60..210 (every third a cylinder) with 8 rocks each.
void buildfixtureworld() {
    resetworld();
    zsrand(1);
    int rock = 0;
    for (int s = 0; s < maxspheres; s++) {
        float radius = 60.0f + 10.0f * float(s);
        addsphere(s, radius, s % 3 == 2 ? shapecylinder : shapeball);
        for (int n = 0; n < 8 && rock < maxrocks; n++, rock++) {
            float x = float(zrand() % 100 - 50) * radius / 100.0f;
            float y = float(zrand() % 100 - 50) * radius / 100.0f;
            float z = float(zrand() % 100 - 50) * radius / 100.0f;
            addrock(rock, x, y, z, 5.0f + float(zrand() % 15), s);
        }
    }
}

void BuildNavGrids16(benchmark::State &state) {
    buildfixtureworld();
    for (auto _ : state) {
        buildnavgrids();
        benchmark::DoNotOptimize(navgrids[15]->cells[0].density);
    }
    resetworld();
}
BENCHMARK(BuildNavGrids16)->Unit(benchmark::kMillisecond);

void SteeringDecision(benchmark::State &state) {
    buildfixtureworld();
    buildnavgrids();
    Steering steering;
    PilotView view{Vector(5, 3, 40), Vector(0, 1, 0), Vector(0, 0, -1), 0.6f, 0.8f, 0};
    steering.setgoal(-10, 20, -40);
    float pitch, roll, yaw, throttle;
    int flip = 0;
    for (auto _ : state) {
        // Alternate between two nearby points so the cell walk has work.
        view.position.x = flip ? 5.0f : 12.0f;
        flip ^= 1;
        benchmark::DoNotOptimize(steering.steerfrom(*navgrids[0], view, pitch, roll, yaw, throttle));
        benchmark::DoNotOptimize(pitch);
    }
    resetworld();
}
BENCHMARK(SteeringDecision)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
