// The headless battle on the generated m2.map: pilots fight, die and come
// back, nothing leaves its sphere or turns to NaN, and a seed replays.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "battle.h"
#include "world/hooks.h"
#include "world/player.h"
#include "world/rock.h"
#include "world/tables.h"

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
    int dyingnow = 0;          // pilots whose death timer runs at the end
    int unreturned = 0;        // deaths long before the end still not respawned
    int respawns = 0;
    int badvalues = 0;         // NaN or out of the sphere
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
            if (!ok && t.badvalues++ == 0)
                t.firstbad = "slot " + std::to_string(slot) + " frame " + std::to_string(f);
        }
    }
    for (int slot = firstpilot; slot <= lastpilot; slot++) {
        const Player *p = players[slot];
        if (!p) continue;
        t.kills += p->kills;
        t.deaths += p->deaths;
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

}  // namespace
