// The headless battle on the generated m2.map: pilots fight, die and come
// back, nothing leaves its sphere or turns to NaN, a seed replays, the
// arena's gates join its spheres directly, and the team modes play.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "battle.h"
#include "world/hooks.h"
#include "world/mapfile.h"
#include "world/player.h"
#include "world/rock.h"
#include "world/tables.h"
#include "world/transport.h"

namespace {

// Three minutes of game time at one centisecond per frame.
constexpr int battleframes = 18000;
// A death takes (67 + 150) / (0.75 * 0.3) frames to run out, so a pilot
// that died this long before the end must be back.
constexpr int respawnframes = 1000;

int finite(const Vector &v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Whether a point lies within the sphere's shell (with a little slack for
// the step that carries a ship over the wall before it bounces back).
int insidesphere(const Vector &p, int s) {
    if (!loadedsphere(s)) return 0;
    const Sphere &sp = *spheres[s];
    float r = sp.radius;
    switch (sp.shape) {
    case shapeball:
        return p.length() <= r;
    case shapecylinder:
        return std::fabs(p.z) <= 1.5f * r && std::sqrt(p.x * p.x + p.y * p.y) <= r;
    default:
        return 1;
    }
}

struct Tally {
    int kills = 0, deaths = 0;
    int basekills[3] = {0, 0, 0};    // kills by moving pilots of teams 1 and 2
    int convertedto[3] = {0, 0, 0};  // pilots that ended on team 1 or 2 after starting on another
    int dyingnow = 0;                // pilots whose death timer runs at the end
    int unreturned = 0;              // deaths long before the end still not respawned
    int respawns = 0;
    int badvalues = 0;  // NaN or out of the sphere
    std::string firstbad;
    std::string scores;
};

Tally fight(unsigned seed, int mode, int frames) {
    BattleOptions options;
    options.mappath = datamap("m2.map");
    options.seed = seed;
    options.mode = mode;
    Tally t;
    if (!buildbattle(options)) {
        t.firstbad = "map not read";
        t.badvalues = 1;
        return t;
    }
    std::vector<int> diedat(playerslots, -1);
    std::vector<int> startteam(playerslots, -1);
    for (int slot = firstpilot; slot <= lastpilot; slot++)
        if (players[slot]) startteam[slot] = players[slot]->team;
    for (int f = 0; f < frames; f++) {
        stepbattle();
        for (int slot = firstpilot; slot <= lastpilot; slot++) {
            const Player *p = players[slot];
            if (!p) continue;
            bool dead = p->deathtimer != 0.0f;
            if (dead && diedat[slot] < 0) diedat[slot] = f;
            if (!dead && diedat[slot] >= 0) {
                diedat[slot] = -1;
                t.respawns++;
            }
            bool ok = finite(p->ship.position) && std::isfinite(p->speed) && finite(p->motion.forward) &&
                      insidesphere(p->ship.position, p->spherenum);
            if (!ok && t.badvalues++ == 0) t.firstbad = "slot " + std::to_string(slot) + " frame " + std::to_string(f);
        }
    }
    for (int slot = firstpilot; slot <= lastpilot; slot++) {
        const Player *p = players[slot];
        if (!p) continue;
        t.kills += p->kills;
        t.deaths += p->deaths;
        int team = p->team;
        if ((team == 1 || team == 2) && !p->pilot.stationary) t.basekills[team] += p->kills;
        if ((team == 1 || team == 2) && startteam[slot] != team) t.convertedto[team]++;
        if (diedat[slot] >= 0) {
            t.dyingnow++;
            if (frames - diedat[slot] > respawnframes) t.unreturned++;
        }
    }
    t.scores = battlescores();
    return t;
}

TEST(Battle, PilotsFightDieAndComeBackInsideTheirSpheres) {
    Tally t = fight(7, modefree, battleframes);
    EXPECT_EQ(t.badvalues, 0) << t.firstbad;
    EXPECT_GT(t.kills, 20) << t.scores;
    EXPECT_GT(t.deaths, 20) << t.scores;
    EXPECT_EQ(t.unreturned, 0) << t.scores;
    // Every death ran its timer out, except those still running at the end.
    EXPECT_EQ(t.respawns + t.dyingnow, t.deaths) << t.scores;
}

TEST(Battle, TheSameSeedGivesTheSameScores) {
    Tally a = fight(11, modefree, battleframes / 3);
    Tally b = fight(11, modefree, battleframes / 3);
    EXPECT_GT(a.deaths, 0);
    EXPECT_EQ(a.scores, b.scores);
    Tally c = fight(12, modefree, battleframes / 3);
    EXPECT_NE(a.scores, c.scores);
}

TEST(Battle, TeamGamesScoreAndRespawnInTeamSpheres) {
    Tally t = fight(3, modeteamgame, battleframes / 2);
    EXPECT_EQ(t.badvalues, 0) << t.firstbad;
    EXPECT_GT(t.deaths, 0) << t.scores;
    EXPECT_EQ(t.unreturned, 0) << t.scores;
    // Teams 1 and 2 own spheres in m2: their pilots live there.
    for (int slot = firstpilot; slot <= lastpilot; slot++) {
        const Player *p = players[slot];
        if (!p || p->pilot.stationary || (p->team != 1 && p->team != 2)) continue;
        ASSERT_TRUE(loadedsphere(p->spherenum));
        EXPECT_EQ(spheres[p->spherenum]->team, p->team) << "slot " << slot;
    }
}

// The arena's spheres where pilots start or turrets stand: each pair is
// joined by a gate of its own, so a computer pilot sent from one to the
// other (mode 1) jumps once.
TEST(Battle, ArenaSpheresWithPilotsAreJoinedByDirectGates) {
    BattleOptions options;
    options.mappath = datamap("m2.map");
    ASSERT_TRUE(buildbattle(options));
    std::vector<int> used(maxspheres, 0);
    for (const StartPoint &p : startups)
        if (p.sphere >= 1.0f && loadedsphere(int(p.sphere))) used[size_t(p.sphere)] = 1;
    for (int k = 0; k < numturrets; k++) {
        const Player *turret = players[k + firstturretslot];
        ASSERT_NE(turret, nullptr) << "turret " << k;
        if (turret->spherenum >= 1) used[size_t(turret->spherenum)] = 1;
    }
    int arenas = 0;
    for (int a = 1; a < numspheres; a++) arenas += used[size_t(a)];
    EXPECT_GE(arenas, 5);
    for (int a = 1; a < numspheres; a++) {
        for (int b = 1; b < numspheres; b++) {
            if (a == b || !used[size_t(a)] || !used[size_t(b)]) continue;
            int g = routes[a][b];
            ASSERT_LT(g, numtransports) << a << " to " << b;
            const Transport &gate = *transports[g];
            EXPECT_EQ(gate.spherenum, a) << a << " to " << b;
            EXPECT_TRUE(gate.open) << a << " to " << b;
            ASSERT_LT(gate.destination, numtransports) << a << " to " << b;
            EXPECT_EQ(transports[gate.destination]->spherenum, b) << a << " to " << b;
        }
    }
}

// In the team modes every pilot of a team with a base lives there: the
// bases must hold someone to fight, for both teams.
TEST(Battle, ATeamBattleHasKillsByBothBaseTeams) {
    Tally t = fight(5, modeteamgame, battleframes / 3);
    EXPECT_EQ(t.badvalues, 0) << t.firstbad;
    EXPECT_GT(t.basekills[1], 0) << t.scores;
    EXPECT_GT(t.basekills[2], 0) << t.scores;
}

// Conversion: a pilot killed in the killer's own base joins the killer's
// team; both bases take converts.
TEST(Battle, AConversionBattleConvertsPilotsInBothBases) {
    Tally t = fight(5, modeconversion, battleframes / 3);
    EXPECT_EQ(t.badvalues, 0) << t.firstbad;
    EXPECT_GT(t.convertedto[1], 0) << t.scores;
    EXPECT_GT(t.convertedto[2], 0) << t.scores;
}

}  // namespace

// A battle in which every pilot carries one of the six secondary kinds (by
// slot) and pulls it every 150 frames: the projectiles of every kind fly,
// none holds a NaN, and the same seed gives the same battle.
struct SecondaryTally {
    int seen[7] = {0, 0, 0, 0, 0, 0, 0};  // frames with a kind in flight
    int badvalues = 0;
    std::string firstbad;
    std::string scores;
    double checksum = 0.0;
};

SecondaryTally secondarybattle(unsigned seed, int frames) {
    SecondaryTally t;
    BattleOptions options;
    options.mappath = datamap("m2.map");
    options.seed = seed;
    if (!buildbattle(options)) {
        t.badvalues = 1;
        t.firstbad = "map not read";
        return t;
    }
    auto bad = [&](const Vector &v, int slot, const char *what, int f) {
        if (finite(v)) return;
        if (t.badvalues++ == 0)
            t.firstbad = std::string(what) + " of slot " + std::to_string(slot) + " frame " + std::to_string(f);
    };
    for (int f = 0; f < frames; f++) {
        pullsecondaries(f);
        stepbattle();
        for (int slot = firstpilot; slot <= lastpilot; slot++) {
            const Player *p = players[slot];
            if (!p) continue;
            const Ship &s = p->ship;
            for (const Missile &m : s.missiles)
                if (m.state) {
                    t.seen[1]++;
                    bad(m.position, slot, "missile", f);
                    bad(m.up, slot, "missile up", f);
                    t.checksum += m.position.x;
                }
            if (s.msn.state) {
                t.seen[2]++;
                bad(Vector(s.msn.darts[0].x, s.msn.darts[0].y, s.msn.darts[0].z), slot, "msn", f);
            }
            if (s.hive.state) {
                t.seen[3]++;
                bad(s.hive.position, slot, "hive", f);
                t.checksum += s.hive.position.z;
            }
            if (s.emd.state) {
                t.seen[4]++;
                bad(s.emd.position, slot, "emd", f);
            }
            for (const AutocannonRound &r : s.rounds)
                if (r.state) {
                    t.seen[5]++;
                    bad(r.position, slot, "round", f);
                }
            if (s.nuke.state) {
                t.seen[6]++;
                bad(s.nuke.position, slot, "nuke", f);
                t.checksum += s.nuke.blastradius;
            }
            bad(s.position, slot, "ship", f);
        }
    }
    t.scores = battlescores();
    return t;
}

TEST(Battle, EverySecondaryFliesWithoutNaNAndRepeats) {
    SecondaryTally a = secondarybattle(5, 3000);
    EXPECT_EQ(a.badvalues, 0) << a.firstbad;
    for (int kind = 1; kind <= 6; kind++) EXPECT_GT(a.seen[kind], 0) << "kind " << kind;
    SecondaryTally b = secondarybattle(5, 3000);
    EXPECT_EQ(a.scores, b.scores);
    EXPECT_EQ(a.checksum, b.checksum);
    for (int kind = 1; kind <= 6; kind++) EXPECT_EQ(a.seen[kind], b.seen[kind]) << "kind " << kind;
}
