// The odds of a campaign mission: every script set flown SEEDS times by a
// stand-in who does what the briefing says and SEEDS times with the pilot
// idle, each run through the client's own front end in a process of its
// own. Run from the data directory:
//   missionodds [-v] MISSION SEEDS [JOBS]
// MISSION as the campaign's MISSION prompt takes it (m1 .. m5); JOBS runs at
// once (the machine's cores by default); -v tells each run's verdict on
// stderr. One line per set: "SETNAME: flown W/N, idle I/N".
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "formats/numberwords.h"
#include "missionflight.h"
#include "tools/missionwriter.h"

int main(int argc, char **argv) {
    int verbose = argc > 1 && !std::strcmp(argv[1], "-v");
    char **args = argv + verbose;
    const int count = argc - verbose;
    long seeds = 0, jobs = sysconf(_SC_NPROCESSORS_ONLN);
    if (count < 3 || count > 4 || !wholenumber(args[2], 1, 100000, &seeds) ||
        (count == 4 && !wholenumber(args[3], 1, 256, &jobs))) {
        std::fprintf(stderr, "usage: missionodds [-v] MISSION SEEDS [JOBS]   (from the data directory)\n");
        return 2;
    }
    if (jobs < 1) jobs = 1;
    for (const MissionSpec &m : campaignmissions()) {
        if (m.name != args[1]) continue;
        int broken = 0;
        for (const SetOdds &s : missionodds(m, int(seeds), int(jobs), verbose)) {
            std::printf("%s: flown %d/%d, idle %d/%d\n", s.name.c_str(), s.flown, s.runs, s.idle, s.runs);
            if (s.failed) std::fprintf(stderr, "%s: %d runs gave no verdict\n", s.name.c_str(), s.failed);
            broken += s.failed;
        }
        return broken ? 1 : 0;
    }
    std::fprintf(stderr, "missionodds: no campaign mission is called %s\n", args[1]);
    return 2;
}
