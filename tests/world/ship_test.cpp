// The ship body: construction, owners, turning by its rates, the autocannon
// burst's end, free projectile slots and the state a draw records.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "world/hooks.h"
#include "world/player.h"
#include "world/ship.h"
#include "world/tables.h"

namespace {

class ShipTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetworld();
        resethooks();
        placed.clear();
    }
    void TearDown() override {
        resetworld();
        resethooks();
    }

    struct Placed {
        Sound *sound;
        float x, y, z;
    };
    static std::vector<Placed> placed;
    static void recordplace(Sound *s, float x, float y, float z) { placed.push_back({s, x, y, z}); }
};

std::vector<ShipTest::Placed> ShipTest::placed;

float angleof(const Vector &a, const Vector &b) {
    float c = a.dot(b) / (a.length() * b.length());
    if (c > 1.0f) c = 1.0f;
    if (c < -1.0f) c = -1.0f;
    return std::acos(c);
}

void expectmatrixeq(const Matrix &a, const Matrix &b, float tolerance) {
    for (int i = 0; i < 16; i++) EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
}

TEST_F(ShipTest, NewBodyStandsOneUnitAheadWithEverySlotFree) {
    Ship s;
    EXPECT_FLOAT_EQ(s.position.x, 0.0f);
    EXPECT_FLOAT_EQ(s.position.y, 0.0f);
    EXPECT_FLOAT_EQ(s.position.z, -1.0f);
    EXPECT_FLOAT_EQ(s.forward.z, -1.0f);
    EXPECT_FLOAT_EQ(s.up.y, 1.0f);
    EXPECT_EQ(s.modellist, 6u);
    EXPECT_EQ(s.cockpit, 0);
    EXPECT_EQ(s.burststart, 0);
    EXPECT_EQ(s.freeshell(), 0);
    EXPECT_EQ(s.freemissile(), 0);
    EXPECT_EQ(s.freeround(), 0);
    EXPECT_EQ(s.hive.isactive(), 0);
    EXPECT_EQ(s.nuke.isactive(), 0);
    EXPECT_EQ(s.msn.isactive(), 0);
    EXPECT_EQ(s.emd.isactive(), 0);
    expectmatrixeq(s.orientation, Matrix::identity(), 0.0f);
}

TEST_F(ShipTest, SetOwnerReachesEveryProjectileRecord) {
    Ship s;
    s.setowner(17);
    EXPECT_EQ(s.owner, 17);
    for (const Shell &x : s.shells) EXPECT_EQ(x.owner, 17);
    for (const Missile &x : s.missiles) EXPECT_EQ(x.owner, 17);
    for (const AutocannonRound &x : s.rounds) EXPECT_EQ(x.owner, 17);
    EXPECT_EQ(s.hive.owner, 17);
    EXPECT_EQ(s.msn.owner, 17);
    EXPECT_EQ(s.emd.owner, 17);
    EXPECT_EQ(s.nuke.owner, 17);
}

TEST_F(ShipTest, SettersKeepTheirOwnOrder) {
    Ship s;
    s.setlookangles(0.1f, 0.2f, 0.3f);
    EXPECT_FLOAT_EQ(s.lookangles[0], 0.3f);
    EXPECT_FLOAT_EQ(s.lookangles[1], 0.2f);
    EXPECT_FLOAT_EQ(s.lookangles[2], 0.1f);
    s.setcockpit(7);
    EXPECT_EQ(s.getcockpit(), 1);
    s.setcockpit(0);
    EXPECT_EQ(s.getcockpit(), 0);
    s.setpitchrate(0.1f);
    s.setyawrate(0.2f);
    s.setrollrate(0.3f);
    EXPECT_FLOAT_EQ(s.turnrate[0], 0.1f);
    EXPECT_FLOAT_EQ(s.turnrate[1], 0.2f);
    EXPECT_FLOAT_EQ(s.turnrate[2], 0.3f);
    s.stopyaw();
    EXPECT_FLOAT_EQ(s.turnrate[1], 0.0f);
    EXPECT_FLOAT_EQ(s.turnrate[0], 0.1f);
    s.triggerlatch = 1;
    s.releasesecondary();
    EXPECT_EQ(s.triggerlatch, 0);
}

TEST_F(ShipTest, StillRatesLeaveTheOrientationAlone) {
    Ship s;
    framescale = 0.7f;
    Matrix before = s.orientation;
    for (int i = 0; i < 50; i++) s.update();
    expectmatrixeq(s.orientation, before, 0.0f);
    EXPECT_FLOAT_EQ(s.forward.z, -1.0f);
}

// One rate at a time: pitch turns the nose about the side axis (up goes
// with it), yaw about up (up stays), roll about the nose (the nose stays).
// The angle turned is rate x framescale per step.
TEST_F(ShipTest, EachRateTurnsItsOwnAxisByRateTimesFramescale) {
    struct Case {
        const char *name;
        float pitch, yaw, roll;
        bool forwardmoves, upmoves;
    };
    const Case cases[] = {
        {"pitch", 0.02f, 0.0f, 0.0f, true, true},
        {"yaw", 0.0f, 0.02f, 0.0f, true, false},
        {"roll", 0.0f, 0.0f, 0.02f, false, true},
        {"negative pitch", -0.02f, 0.0f, 0.0f, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Ship s;
        s.setpitchrate(c.pitch);
        s.setyawrate(c.yaw);
        s.setrollrate(c.roll);
        framescale = 0.5f;
        const int steps = 10;
        Vector f0 = s.forward, u0 = s.up;
        for (int i = 0; i < steps; i++) s.update();
        float expected = std::fabs(c.pitch + c.yaw + c.roll) * framescale * steps;
        EXPECT_NEAR(angleof(f0, s.forward), c.forwardmoves ? expected : 0.0f, 1e-4f);
        EXPECT_NEAR(angleof(u0, s.up), c.upmoves ? expected : 0.0f, 1e-4f);
        // The body never moves itself.
        EXPECT_FLOAT_EQ(s.position.z, -1.0f);
    }
}

// With all three rates the step turns roll, then yaw, then pitch; another
// order ends somewhere else.
TEST_F(ShipTest, RatesApplyRollThenYawThenPitch) {
    Ship s;
    s.setpitchrate(0.3f);
    s.setyawrate(0.5f);
    s.setrollrate(0.7f);
    framescale = 1.0f;
    s.update();

    Object inorder, reversed;
    inorder.turn(turnroll, 0.7f);
    inorder.turn(turnyaw, 0.5f);
    inorder.turn(turnpitch, 0.3f);
    reversed.turn(turnpitch, 0.3f);
    reversed.turn(turnyaw, 0.5f);
    reversed.turn(turnroll, 0.7f);
    expectmatrixeq(s.orientation, inorder.orientation, 1e-6f);
    EXPECT_GT(angleof(inorder.forward, reversed.forward), 0.05f);
    EXPECT_NEAR(angleof(s.forward, inorder.forward), 0.0f, 1e-4f);
}

// A burst runs 300 cs: inside it the owner's minigun follows the body; from
// 300 cs on it is over and burststart goes back to 0.
TEST_F(ShipTest, BurstEndsAfterThreeHundredCentiseconds) {
    struct Case {
        int started, now;
        bool running;
    };
    const Case cases[] = {{1000, 1000, true}, {1000, 1299, true}, {1000, 1300, false}, {1000, 5000, false}};
    worldhooks.placesound = recordplace;
    Sound *minigun = reinterpret_cast<Sound *>(0x1000);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.now - c.started);
        resetworld();
        players[4] = new Player();
        players[4]->minigunsound = minigun;
        players[4]->id = 4;
        Ship &s = players[4]->ship;
        s.setowner(4);
        s.position = Vector(1.0f, 2.0f, 3.0f);
        s.burststart = c.started;
        gametime = c.now;
        placed.clear();
        s.update();
        if (c.running) {
            EXPECT_EQ(s.burststart, c.started);
            ASSERT_EQ(placed.size(), 1u);
            EXPECT_EQ(placed[0].sound, minigun);
            EXPECT_FLOAT_EQ(placed[0].x, 1.0f);
            EXPECT_FLOAT_EQ(placed[0].z, 3.0f);
        } else {
            EXPECT_EQ(s.burststart, 0);
            EXPECT_TRUE(placed.empty());
        }
        players[4]->minigunsound = nullptr;  // not a real sound
    }
}

// A body whose owner's slot is empty (or out of range) still steps a burst
// without reaching for a player that is not there.
TEST_F(ShipTest, BurstWithoutAnOwnerRecordMovesNoSound) {
    worldhooks.placesound = recordplace;
    for (int owner : {0, 9, -3, 400}) {
        Ship s;
        s.setowner(owner);
        s.burststart = 10;
        gametime = 20;
        s.update();
        EXPECT_EQ(s.burststart, 10);
    }
    EXPECT_TRUE(placed.empty());
}

TEST_F(ShipTest, FreeSlotIsTheFirstIdleOneOrNone) {
    Ship s;
    s.shells[0].state = 40;
    s.shells[1].state = 12;
    EXPECT_EQ(s.freeshell(), 2);
    for (Shell &x : s.shells) x.state = 1;
    EXPECT_EQ(s.freeshell(), -1);
    s.shells[4].state = 0;
    EXPECT_EQ(s.freeshell(), 4);

    for (int i = 0; i < shipmissiles; i++) s.missiles[i].state = 100;
    EXPECT_EQ(s.freemissile(), -1);
    s.missiles[7].state = 0;
    EXPECT_EQ(s.freemissile(), 7);

    for (AutocannonRound &r : s.rounds) r.state = 65;
    EXPECT_EQ(s.freeround(), -1);
    s.rounds[19].state = 0;
    EXPECT_EQ(s.freeround(), 19);
    // A negative life is still a live record, not a free slot.
    s.rounds[19].state = -2;
    EXPECT_EQ(s.freeround(), -1);
}

TEST_F(ShipTest, DrawStateRecordsPositionAndOrientation) {
    Ship s;
    s.turn(turnyaw, 0.4f);
    s.position = Vector(7.0f, 8.0f, 9.0f);
    s.drawstate();
    EXPECT_FLOAT_EQ(s.drawpos.x, 7.0f);
    EXPECT_FLOAT_EQ(s.drawpos.z, 9.0f);
    expectmatrixeq(s.drawmatrix, s.orientation, 0.0f);

    // The own-view pass keeps the last drawpos.
    s.position = Vector(0.0f, 0.0f, 0.0f);
    s.turn(turnpitch, 0.2f);
    s.drawmodelstate();
    EXPECT_FLOAT_EQ(s.drawpos.x, 7.0f);
    expectmatrixeq(s.drawmatrix, s.orientation, 0.0f);
}

TEST_F(ShipTest, CockpitLookAnglesTurnOnlyTheDrawnMatrix) {
    Ship plain, cockpit;
    plain.turn(turnroll, 0.3f);
    cockpit.turn(turnroll, 0.3f);
    cockpit.setcockpit(1);

    // All look angles 0: the cockpit body draws exactly as the plain one.
    plain.drawstate();
    cockpit.drawstate();
    expectmatrixeq(cockpit.drawmatrix, plain.drawmatrix, 0.0f);

    // Look angles: the drawn matrix is the orientation turned by yaw, then
    // pitch, then roll; afterwards the body's own orientation is back.
    Matrix before = cockpit.orientation;
    Vector forward = cockpit.forward;
    cockpit.setlookangles(0.5f, 0.25f, 0.1f);  // yaw 0.5, pitch 0.25, roll 0.1
    cockpit.drawstate();
    Object expected;
    expected.turn(turnroll, 0.3f);
    expected.turn(turnyaw, 0.5f);
    expected.turn(turnpitch, 0.25f);
    expected.turn(turnroll, 0.1f);
    expectmatrixeq(cockpit.drawmatrix, expected.orientation, 1e-5f);
    expectmatrixeq(cockpit.orientation, before, 1e-4f);
    EXPECT_NEAR(angleof(cockpit.forward, forward), 0.0f, 1e-3f);
}

}  // namespace
