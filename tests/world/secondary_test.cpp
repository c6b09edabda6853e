// Secondary weapons in the headless world: each kind is launched from the
// trigger, flies, hits, does its damage and frees its record, at two frame
// rates; the mends of their edge cases; a remote missile flies as the
// firer's own does.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fixture.h"
#include "world/hooks.h"
#include "world/player.h"
#include "world/random.h"
#include "world/rock.h"
#include "world/ship.h"
#include "world/tables.h"
#include "world/vehicles.h"
#include "world/weapons.h"

namespace {

struct Calls {
    std::vector<std::pair<int, int>> hits;        // sendhittarget
    std::vector<std::pair<int, float>> nukehits;  // sendhitnuke
    std::vector<int> salvo;                       // slots added to a salvo
    int begun = 0, ended = 0, nukesends = 0, flashes = 0, nukesounds = 0, fired = 0;
    std::vector<std::pair<int, int>> cannonfire;  // sendautocannonfire (target, kind)
};
Calls calls;

class SecondaryTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        resetworld();
        resethooks();
        fillvehicletables();
        zsrand(11);
        calls = Calls();
        worldhooks.sendhittarget = [](int e, int c) { calls.hits.push_back({e, c}); };
        worldhooks.sendhitnuke = [](int e, float d) { calls.nukehits.push_back({e, d}); };
        worldhooks.beginmissile = [](int) { calls.begun++; };
        worldhooks.addmissile = [](int, int slot) { calls.salvo.push_back(slot); };
        worldhooks.endmissile = [](int) { calls.ended++; };
        worldhooks.sendnukemissile = [](float, const Vector &, const Vector &) { calls.nukesends++; };
        worldhooks.setflashtime = [](int32_t) { calls.flashes++; };
        worldhooks.playlocal = [](int e, int) { calls.nukesounds += e == 13; };
        worldhooks.countfired = [](int) { calls.fired++; };
        worldhooks.sendautocannonfire = [](int t, int k) { calls.cannonfire.push_back({t, k}); };
        addsphere(1, 200.0f, shapeball);
        gametime = 10000;
        step = GetParam();
        framescale = float(step) * 0.3f;
        myid = 1;
    }
    void TearDown() override {
        resetworld();
        resethooks();
    }

    int step = 1;

    Player *pilot(int slot, Vector p, int s = 1) {
        createplayer(slot, 3);
        Player *pl = players[slot];
        pl->setsphere(s);
        pl->ship.position = p;
        pl->ship.forward = Vector(0.0f, 0.0f, -1.0f);
        pl->ship.up = Vector(0.0f, 1.0f, 0.0f);
        pl->ship.orientation = Matrix::identity();
        pl->motion.position = p;
        pl->speed = 0.0f;
        pl->ship.speed = 1.0f;
        PositionEntry &e = positions[playerentry(slot)];
        e.x = p.x;
        e.y = p.y;
        e.z = p.z;
        e.radius = 2.0f;
        e.state = float(statepresent);
        e.spherenum = float(s);
        return pl;
    }

    // One frame of the firer's body; a hit code pending on a victim is
    // turned into damage by its own step, as the world step would.
    void frame(Player *firer, std::vector<int> &codes) {
        gametime += step;
        firer->ship.update();
        for (int i = 2; i < 6; i++) {
            if (!players[i]) continue;
            int code = int(positions[i].state);
            if (code >= hitmissile && code != statedestroyed) {
                codes.push_back(code);
                float energy = players[i]->energy;
                players[i]->update();
                if (code != hitemd) {
                    EXPECT_LT(players[i]->energy, energy) << "code " << code;
                }
                positions[i].state = float(statepresent);
                players[i]->energy = 100.0f;
            }
        }
    }
};

int missilesflying(const Ship &s) {
    int n = 0;
    for (const Missile &m : s.missiles) n += m.isactive() != 0;
    return n;
}

int finite(const Vector &v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

TEST_P(SecondaryTest, MissileSalvoHomesHitsAndFreesItsSlots) {
    Player *a = pilot(1, Vector(0, 0, 0));
    Player *b = pilot(2, Vector(30, 10, -60));
    a->secondary = kindmissile;
    a->inventory[kindmissile] = 3;
    a->ship.firesecondary(2);
    EXPECT_EQ(missilesflying(a->ship), 5);
    EXPECT_EQ(a->inventory[kindmissile], 2);
    EXPECT_EQ(calls.fired, 5);
    EXPECT_EQ(calls.begun, 1);
    EXPECT_EQ(calls.ended, 1);
    EXPECT_EQ(calls.salvo, (std::vector<int>{0, 1, 2, 3, 4}));
    // The first trail point is the launch point, not the origin.
    EXPECT_NEAR(a->ship.missiles[0].trail[0].y, -0.4f, 1e-4f);
    std::vector<int> codes;
    int t = 0;
    while (missilesflying(a->ship) && t < 2000) {
        frame(a, codes);
        t += step;
    }
    EXPECT_EQ(missilesflying(a->ship), 0);
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes[0], int(hitmissile));
    EXPECT_EQ(b->lasthitby, 1);
}

// Centiseconds until a lone missile fired at a pilot well off its line
// hits, stepped dt cs a frame; -1 when it misses.
int homingtime(int dt) {
    resetworld();
    fillvehicletables();
    addsphere(1, 200.0f, shapeball);
    gametime = 10000;
    framescale = float(dt) * 0.3f;
    myid = 1;
    for (int slot : {1, 2}) {
        createplayer(slot, 3);
        players[slot]->setsphere(1);
        positions[slot].radius = 2.0f;
        positions[slot].state = float(statepresent);
        positions[slot].spherenum = 1.0f;
    }
    Vector at(40, 0, -50);
    players[2]->ship.position = at;
    positions[2].x = at.x;
    positions[2].y = at.y;
    positions[2].z = at.z;
    Missile &m = players[1]->ship.missiles[0];
    m.setowner(1);
    m.forward = Vector(0, 0, -1);
    m.up = Vector(0, 1, 0);
    orientfromvectors(m);
    m.launch(1.0f, m.orientation, 0, 0, 0, 2);
    for (int t = 0; t < 2000 && m.isactive(); t += dt) {
        gametime += dt;
        m.update();
        if (positions[2].state == float(hitmissile)) return t;
    }
    return -1;
}

TEST(SecondaryHoming, TakesTheSameTimeAtEitherFrameRate) {
    zsrand(3);
    int slow = homingtime(3);
    zsrand(3);
    int fast = homingtime(1);
    resetworld();
    ASSERT_GT(fast, 0);
    ASSERT_GT(slow, 0);
    EXPECT_NEAR(slow, fast, 9);
}

TEST_P(SecondaryTest, RemoteMissileFliesAsTheFirersOwn) {
    Player *a = pilot(1, Vector(0, 0, 0));
    pilot(2, Vector(-40, 20, -50));
    a->secondary = kindmissile;
    a->inventory[kindmissile] = 1;
    for (int k = 1; k < shipmissiles; k++) a->ship.missiles[k].state = 1;
    a->ship.firesecondary(2);
    const Missile &m = a->ship.missiles[0];
    // What the salvo message carries of it.
    Ship copy;
    copy.setowner(1);
    copy.remotemissile(2, m.forward, m.up, m.position, m.speed);
    Missile &r = copy.missiles[0];
    ASSERT_NE(r.state, 0);
    Missile &own = a->ship.missiles[0];
    for (int t = 0; t < 400 && own.isactive(); t += step) {
        gametime += step;
        own.update();
        r.update();
        ASSERT_NEAR(r.position.x, own.position.x, 0.05f) << "at " << t;
        ASSERT_NEAR(r.position.y, own.position.y, 0.05f) << "at " << t;
        ASSERT_NEAR(r.position.z, own.position.z, 0.05f) << "at " << t;
    }
    EXPECT_EQ(r.exploded, own.exploded);
}

TEST_P(SecondaryTest, MissileWhosePilotLeftFliesOnToItsAimPoint) {
    Player *a = pilot(1, Vector(0, 0, 0));
    pilot(2, Vector(0, 0, -80));
    Missile &m = a->ship.missiles[0];
    m.forward = Vector(0, 0, -1);
    m.up = Vector(0, 1, 0);
    orientfromvectors(m);
    m.launch(1.0f, a->ship.orientation, 0, 0, 0, 2);
    for (int t = 0; t < 100; t += step) {
        gametime += step;
        m.update();
    }
    removeplayer(2);
    for (int t = 0; t < 200 && m.isactive(); t += step) {
        gametime += step;
        m.update();
        ASSERT_TRUE(finite(m.position) && finite(m.up) && finite(m.forward));
    }
    // It kept steering at the last point it had, near (0, 0, -80).
    EXPECT_LT(std::fabs(m.testpoint.x), 20.0f);
    // Out-of-range locks from a message are no target at all.
    Ship copy;
    copy.setowner(1);
    copy.remotemissile(255, Vector(0, 0, -1), Vector(0, 1, 0), Vector(), 1.0f);
    EXPECT_EQ(missilesflying(copy), 0);
    copy.remotemissile(254, Vector(0, 0, -1), Vector(0, 1, 0), Vector(), 1.0f);
    EXPECT_EQ(copy.missiles[0].target, 254);
}

TEST_P(SecondaryTest, NukeTouchesBlastsOnceAndSweepsThePilots) {
    Player *a = pilot(1, Vector(0, 0, 0));
    pilot(2, Vector(0, 0, -30));
    Player *c = pilot(3, Vector(0, 60, -30));
    Player *far = pilot(4, Vector(0, 0, -30), 2);  // another sphere
    addsphere(2, 200.0f, shapeball);
    a->secondary = kindnuke;
    a->inventory[kindnuke] = 1;
    a->armtime = 0;
    a->ship.speed = 2.0f;
    connected = 1;
    a->ship.firesecondary(2);
    EXPECT_EQ(calls.nukesends, 1);
    ASSERT_NE(a->ship.nuke.state, 0);
    std::vector<int> swept;
    int t = 0;
    while (a->ship.nuke.isactive() && t < 1500) {
        gametime += step;
        a->ship.update();
        for (int i = 1; i <= 4; i++)
            if (positions[i].state == float(hitnuke)) {
                swept.push_back(i);
                positions[i].state = float(statepresent);
            }
        t += step;
    }
    EXPECT_EQ(a->ship.nuke.state, 0);
    // The sound and the flash once, however many blast steps.
    EXPECT_EQ(calls.flashes, 1);
    EXPECT_EQ(calls.nukesounds, 1);
    // The contact and the sweep mark 2; the shell reaches 3 and the firer.
    int on2 = 0, on3 = 0, on1 = 0, on4 = 0;
    for (int i : swept) {
        on1 += i == 1;
        on2 += i == 2;
        on3 += i == 3;
        on4 += i == 4;
    }
    EXPECT_GE(on2, 1);
    EXPECT_EQ(on3, 1);
    EXPECT_EQ(on1, 1);
    EXPECT_EQ(on4, 0);
    EXPECT_EQ(c->lasthitby, 1);
    EXPECT_EQ(far->lasthitby, 0);
    // Online the owner's client reports each sweep with 175 - distance.
    ASSERT_FALSE(calls.nukehits.empty());
    for (const auto &h : calls.nukehits) EXPECT_GT(h.second, 175.0f - 140.0f);
}

TEST_P(SecondaryTest, AutocannonBurstHitsAndItsRoundsEnd) {
    Player *a = pilot(1, Vector(0, 0, 0));
    Player *b = pilot(2, Vector(0, 0, -40));
    a->secondary = kindautocannon;
    a->energy = 50.0f;
    connected = 1;
    a->ship.firesecondary(2);
    EXPECT_EQ(a->ship.burststart, gametime);
    EXPECT_EQ(a->energy, 45.0f);
    EXPECT_EQ(calls.cannonfire, (std::vector<std::pair<int, int>>{{2, kindautocannon}}));
    int t = 0;
    auto flying = [&] {
        for (const AutocannonRound &r : a->ship.rounds)
            if (r.isactive()) return true;
        return false;
    };
    while ((a->ship.burststart || flying()) && t < 800) {
        gametime += step;
        a->ship.update();
        t += step;
    }
    EXPECT_EQ(a->ship.burststart, 0);
    for (const AutocannonRound &r : a->ship.rounds) EXPECT_EQ(r.state, 0);
    ASSERT_FALSE(calls.hits.empty());
    EXPECT_EQ(calls.hits[0], std::make_pair(2, int(hitshell)));
    EXPECT_EQ(b->lasthitby, 1);
}

TEST_P(SecondaryTest, RoundTailFollowsTheStepAndTheLeadNeedsMotion) {
    Player *a = pilot(1, Vector(0, 0, 0));
    pilot(2, Vector(0, 0, -100));
    AutocannonRound &r = a->ship.rounds[0];
    r.forward = Vector(0, 0, -1);
    r.up = Vector(0, 1, 0);
    r.fire(0, 0, 0);
    gametime += step;
    r.update();
    // The first tail is the launch point; then the step before.
    EXPECT_FLOAT_EQ(r.tailpoint.z, 0.0f);
    Vector before = r.testpoint;
    gametime += step;
    r.update();
    EXPECT_FLOAT_EQ(r.tailpoint.z, before.z);
    // No lead in a frame that does not move, nor at an empty slot.
    for (int target : {2, 9}) {
        a->ship.cannontarget = target;
        a->ship.lastround = 0;
        framescale = 0.0f;
        a->ship.autocannon();
        EXPECT_TRUE(std::isfinite(a->ship.aimpitch) && std::isfinite(a->ship.aimyaw));
        EXPECT_TRUE(finite(a->ship.aimpoint));
    }
    // A round of a pilot in a sphere the map lacks is not cut short by a
    // radius read beyond the table.
    a->spherenum = 20;
    AutocannonRound &q = a->ship.rounds[5];
    q.forward = Vector(0, 0, -1);
    q.fire(0, 0, 0);
    framescale = 0.3f;
    gametime += 1;
    q.update();
    EXPECT_NE(q.state, 0);
}

TEST_P(SecondaryTest, HiveStrikesAheadAndIsFreedForTheNext) {
    Player *a = pilot(1, Vector(0, 0, 0));
    Player *b = pilot(2, Vector(0, 0, -120));
    Player *side = pilot(3, Vector(60, 0, -120));
    a->secondary = kindhive;
    a->inventory[kindhive] = 2;
    a->ship.firesecondary(2);
    EXPECT_EQ(a->inventory[kindhive], 1);
    ASSERT_NE(a->ship.hive.state, 0);
    std::vector<int> codes;
    int t = 0;
    while (a->ship.hive.isactive() && t < 1000) {
        frame(a, codes);
        t += step;
    }
    EXPECT_EQ(a->ship.hive.state, 0);
    EXPECT_EQ(a->ship.hive.struck, 1);
    EXPECT_EQ(codes, std::vector<int>{int(hithive)});
    EXPECT_EQ(b->lasthitby, 1);
    EXPECT_EQ(side->lasthitby, 0);
    // Freed: the next launch goes.
    a->ship.releasesecondary();
    a->ship.firesecondary(2);
    EXPECT_NE(a->ship.hive.state, 0);
    // A step that jumps past its life frees it, whatever the puffs.
    gametime += 700;
    a->ship.hive.update();
    EXPECT_EQ(a->ship.hive.state, 0);
}

TEST_P(SecondaryTest, EmdDisablesOthersOnceAndEndsAtTwoSeconds) {
    Player *a = pilot(1, Vector(0, 0, 0));
    Player *b = pilot(2, Vector(0, 0, -20));
    Player *c = pilot(3, Vector(0, 0, -35));
    c->disabledfor = 500;  // already disabled
    Player *far = pilot(4, Vector(0, 0, -20), 2);
    a->secondary = kindemd;
    a->inventory[kindemd] = 1;
    a->ship.firesecondary(3);
    ASSERT_NE(a->ship.emd.state, 0);
    std::vector<int> codes;
    int t = 0;
    int32_t start = gametime;
    while (a->ship.emd.isactive() && t < 600) {
        frame(a, codes);
        t += step;
        // The ring grows in the step: a headless world holds it too.
        if (a->ship.emd.isactive()) {
            EXPECT_NEAR(a->ship.emd.radius, float(gametime - start) / 15.0f, 1e-3f);
        }
    }
    EXPECT_EQ(a->ship.emd.state, 0);
    EXPECT_LE(gametime - start, 203);
    EXPECT_EQ(codes, std::vector<int>{int(hitemd)});
    EXPECT_GT(b->disabledfor, 0);
    EXPECT_EQ(c->lasthitby, 1);
    EXPECT_EQ(far->lasthitby, 0);
    EXPECT_EQ(a->disabledfor, 0);
}

TEST_P(SecondaryTest, MsnStrikesInItsConeAndStopsWithoutAWall) {
    Player *a = pilot(1, Vector(0, 0, 0));
    Player *b = pilot(2, Vector(0, 0, -60));
    a->secondary = kindmsn;
    a->inventory[kindmsn] = 1;
    a->ship.firesecondary(2);
    ASSERT_NE(a->ship.msn.state, 0);
    // An entry that holds no pilot in the cone: marked, and nothing read
    // from an empty slot.
    positions[5] = {0, 0, -60, 2, float(statepresent), 0, 1};
    std::vector<int> codes;
    int t = 0;
    while (a->ship.msn.isactive() && t < 1000) {
        frame(a, codes);
        t += step;
    }
    EXPECT_EQ(a->ship.msn.state, 0);
    EXPECT_EQ(codes, std::vector<int>{int(hitmsn)});
    EXPECT_EQ(b->lasthitby, 1);
    EXPECT_EQ(positions[5].state, float(hitmsn));
    // In a sphere with no wall the darts stop by age.
    a->spherenum = 9;
    a->ship.msn.forward = Vector(0, 0, -1);
    a->ship.msn.fire(0, 0, 0);
    t = 0;
    while (a->ship.msn.isactive() && t < 5000) {
        gametime += step;
        a->ship.msn.update();
        t += step;
    }
    EXPECT_EQ(a->ship.msn.state, 0);
    EXPECT_LE(t, 2010);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, SecondaryTest, ::testing::Values(1, 3),
                         [](const ::testing::TestParamInfo<int> &i) { return std::to_string(i.param) + "cs"; });

}  // namespace
