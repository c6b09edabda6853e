// Missions: the frame loop's timed step, which runs every frame of a
// mission, and the load of a campaign mission from its file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "client/frontend/mission.h"
#include "tools/missionwriter.h"
#include "world/hooks.h"
#include "world/missionevents.h"
#include "world/tables.h"

namespace {

void installscript(int events) {
    ScriptSet *set = new ScriptSet();
    for (int i = 0; i < events; i++) {
        ScriptEvent e;
        e.id = 1;
        e.eventtype = 76;
        e.time = 100 * (i + 1);
        set->addtimed(0, e);
    }
    installscriptset(*set, nullptr, 1);
    delete set;
}

// The usual frame: the mission's clock follows the turn, and the next
// event lies in the future.
void BM_TimedStepWaiting(benchmark::State &state) {
    installscript(99);
    gametime = 50;
    for (auto _ : state) {
        followmissionclock(0);
        runtimedevents();
        benchmark::DoNotOptimize(scriptcursors[0]);
    }
    clearmissionevents();
}
BENCHMARK(BM_TimedStepWaiting);

// A frame in which the whole script falls due at once (after a long
// blocking screen): 99 events raised through the callback.
void BM_TimedStepAllDue(benchmark::State &state) {
    installscript(99);
    for (auto _ : state) {
        scriptcursors[0] = 1;
        gametime = 1000000;
        runtimedevents();
        benchmark::DoNotOptimize(scriptcursors[0]);
    }
    state.SetItemsProcessed(state.iterations() * 99);
    clearmissionevents();
}
BENCHMARK(BM_TimedStepAllDue);

void BM_LoadCampaignMission(benchmark::State &state) {
    char name[] = "/tmp/missionbenchXXXXXX";
    if (!mkdtemp(name) || chdir(name) != 0) {
        state.SkipWithError("no temporary directory");
        return;
    }
    MissionSpec spec = campaignmissions()[3];
    writegzipfile("m4.msn", buildmission(spec));
    Mission *m = new Mission();
    for (auto _ : state) {
        m->load("m4");
        benchmark::DoNotOptimize(m->missiontype);
    }
    delete m;
    clearmissionevents();
    unlink("m4.msn");
    rmdir(name);
}
BENCHMARK(BM_LoadCampaignMission)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
