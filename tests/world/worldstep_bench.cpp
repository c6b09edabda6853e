// Timing of one world step: 62 computer pilots fighting on the generated
// m2.map. Each step is timed alone, so the figures are the median and the
// spread of single steps, not an average over a batch.
//   worldstep_bench [map] [steps] [seed] [guns|secondaries]
// With "guns" every pilot holds its gun trigger and keeps turning with
// fixed inputs (its computer pilot idle), so every gun fires as often as it
// can: the step's worst case for shells. With "secondaries" every pilot
// carries one of the six secondary kinds (by slot) and pulls it again every
// 150 frames, so every kind is in flight all the time.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "battle.h"
#include "world/player.h"
#include "world/tables.h"
#include "world/worldstep.h"

namespace {

// Frames run before timing, so the fight is under way (targets chosen,
// shells in flight, pilots dying and coming back).
constexpr int warmupframes = 3000;

double nowmicros() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

int shellsinflight() {
    int n = 0;
    for (int slot = firstpilot; slot <= lastpilot; slot++) {
        const Player *p = players[slot];
        if (!p) continue;
        for (const Shell &s : p->ship.shells)
            if (s.state) n++;
    }
    return n;
}

// Every pilot's gun trigger held, its inputs fixed: a slow turn and some
// thrust, different per slot so the ships spread over their sphere.
void holdguns() {
    for (int slot = firstpilot; slot <= lastpilot; slot++) {
        Player *p = players[slot];
        if (!p) continue;
        p->pilot.pilotmode = 3;  // the computer pilot leaves the inputs alone
        p->primarytrigger = 1;
        p->controls[0] = 0.5f + 0.02f * float(slot % 7);
        p->controls[1] = 0.3f + 0.01f * float(slot % 11);
        p->controls[2] = 0.6f;
        p->controls[3] = 0.5f;
    }
}

int secondariesinflight() {
    int n = 0;
    for (int slot = firstpilot; slot <= lastpilot; slot++) {
        const Player *p = players[slot];
        if (!p) continue;
        const Ship &s = p->ship;
        for (const Missile &m : s.missiles) n += m.state != 0;
        for (const AutocannonRound &r : s.rounds) n += r.state != 0;
        n += (s.hive.state != 0) + (s.msn.state != 0) + (s.emd.state != 0) + (s.nuke.state != 0);
    }
    return n;
}

double at(const std::vector<double> &sorted, double q) {
    size_t i = size_t(q * double(sorted.size() - 1) + 0.5);
    return sorted[i];
}

}  // namespace

int main(int argc, char **argv) {
    BattleOptions options;
    options.mappath = argc > 1 ? argv[1] : datamap("m2.map");
    long steps = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 20000;
    options.seed = argc > 3 ? unsigned(std::strtoul(argv[3], nullptr, 10)) : 1;
    options.pilots = lastpilot;
    if (steps <= 0 || !buildbattle(options)) {
        std::fprintf(stderr, "worldstep_bench: cannot build the battle on %s\n", options.mappath.c_str());
        return 1;
    }
    bool guns = argc > 4 && std::string(argv[4]) == "guns";
    if (guns) holdguns();
    bool secondaries = argc > 4 && std::string(argv[4]) == "secondaries";
    for (int f = 0; f < warmupframes; f++) {
        if (secondaries) pullsecondaries(f);
        stepbattle();
    }

    std::vector<double> micros;
    micros.reserve(size_t(steps));
    long shells = 0, alive = 0, weapons = 0;
    for (long i = 0; i < steps; i++) {
        if (secondaries) pullsecondaries(warmupframes + i);
        gametime += battleframecs;
        framescale = battleframescale;
        double start = nowmicros();
        updateworld();
        double took = nowmicros() - start;
        scenestate(anysphere);  // the scene's share, not timed
        micros.push_back(took);
        shells += shellsinflight();
        weapons += secondariesinflight();
        for (int slot = firstpilot; slot <= lastpilot; slot++)
            if (players[slot] && players[slot]->deathtimer == 0.0f) alive++;
    }
    std::vector<double> sorted = micros;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (double m : micros) sum += m;
    int pilots = 0, kills = 0;
    for (int slot = firstpilot; slot <= lastpilot; slot++) {
        if (!players[slot]) continue;
        pilots++;
        kills += players[slot]->kills;
    }
    std::printf("world step, %d pilots on %s, %ld steps after %d warm-up frames%s\n", pilots, options.mappath.c_str(),
                steps, warmupframes,
                guns          ? ", every gun held"
                : secondaries ? ", every secondary pulled"
                              : "");
    std::printf("median %.1f us  p10 %.1f  p90 %.1f  p99 %.1f  min %.1f  max %.1f  mean %.1f\n", at(sorted, 0.5),
                at(sorted, 0.1), at(sorted, 0.9), at(sorted, 0.99), sorted.front(), sorted.back(), sum / double(steps));
    std::printf("per step: %.1f shells and %.1f secondary projectiles in flight, %.1f pilots alive; kills so far %d\n",
                double(shells) / double(steps), double(weapons) / double(steps), double(alive) / double(steps), kills);
    std::printf("digest %016llx\n", (unsigned long long)battledigest());
    return 0;
}
