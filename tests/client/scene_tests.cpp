// The scene's GL-free halves: the choice of dynamic lights, the camera's
// views and history, the view cones and the dust drift.
#include <gtest/gtest.h>

#include <cmath>

#include "client/config/pilotconfig.h"
#include "client/render/camera.h"
#include "client/render/lights.h"
#include "client/render/scene.h"
#include "tests/world/battle.h"
#include "world/player.h"
#include "world/random.h"
#include "world/rock.h"
#include "world/tables.h"

namespace {

TEST(Lights, NearestLightsInListOrderWithinReach) {
    clearlights();
    addlight(1, 10, 0, 0, 1, 0, 0, 1);                // squared distance 100
    // The squared distance is 50 against 100 for light 0, so this light must come first although
    // it was added second.
    addlight(1, 0, std::sqrt(50.0f), 0, 0, 1, 0, 1);  // squared distance 50
    addlight(2, 1, 0, 0, 0, 0, 1, 1);                 // another sphere
    addlight(1, 0, 0, 10, 1, 1, 1, 1);                // squared distance 100, later in the list
    addlight(1, 200, 0, 0, 1, 1, 1, 1);               // exactly 200 units: out of reach
    LightSlot slots[3];
    nearestlights(1, 0, 0, 0, 2, slots);
    EXPECT_EQ(slots[0].light, 1);
    EXPECT_EQ(slots[1].light, 0) << "of two lights at the same distance the first in the list wins";
    // A third slot takes the other light at squared distance 100. The light at 200 units stays out
    // even if a slot would go unfilled, because reach is tested apart from rank.
    nearestlights(1, 0, 0, 0, 3, slots);
    EXPECT_EQ(slots[2].light, 3);
    nearestlights(5, 0, 0, 0, 3, slots);
    for (const LightSlot &s : slots) EXPECT_EQ(s.light, -1) << "no light in the sphere: all off";
    // Measured from x = 200, light 4 is at distance 0 and light 0 at 190, so the light refused
    // above is now the nearest: reach counts from the point asked about, not from the origin.
    nearestlights(1, 200, 0, 0, 1, slots);
    EXPECT_EQ(slots[0].light, 4);
}

TEST(Lights, TheShellTakesTheLightsFarthestFromTheCentre) {
    clearlights();
    addlight(1, 5, 0, 0, 1, 1, 1, 1);
    addlight(1, 50, 0, 0, 1, 1, 1, 1);
    addlight(1, 0, 20, 0, 1, 1, 1, 1);
    addlight(3, 90, 0, 0, 1, 1, 1, 1);
    LightSlot slots[2];
    // Only sphere 1 competes: its distances are 5, 50 and 20, so lights 1 and 2 win in that order.
    // The light at 90 belongs to sphere 3 and must not appear.
    farthestlights(1, 2, slots);
    EXPECT_EQ(slots[0].light, 1);
    EXPECT_EQ(slots[1].light, 2);
}

TEST(Lights, TheListHoldsOneFrameOf256) {
    clearlights();
    // One light more than the list holds. The extra one has x = maxlights, so the check of the
    // last entry shows that it was dropped and did not overwrite its neighbour.
    for (int i = 0; i < maxlights + 1; i++) addlight(1, float(i), 0, 0, 1, 1, 1, 1);
    EXPECT_EQ(numlights, maxlights);
    EXPECT_EQ(lights[maxlights - 1].x, float(maxlights - 1));
    EXPECT_EQ(lights[0].w, 1.0f);
    addspotlight(1, 0, 0, 0, 0, 0, 1, 1, 1, 1);
    EXPECT_EQ(numlights, maxlights);
    clearlights();
    EXPECT_EQ(numlights, 0);
}

TEST(Lights, TheSettingIsKeptWithinWhatGlHas) {
    for (int setting : {-3, 0, 4, 7, 8, 200}) {
        config.dynamiclights = setting;
        int n = usablelights();
        EXPECT_GE(n, 0) << setting;
        EXPECT_LE(n, maxdynamiclights) << setting;
        // Settings from 0 to 7 must come through unchanged; for the others only the bounds are
        // checked.
        if (setting >= 0 && setting <= 7) {
            EXPECT_EQ(n, setting);
        }
    }
    // The configuration is global and outlives this test, so the last setting tried, 200, must not
    // stay in it.
    config.dynamiclights = 0;
}

// A world of one pilot in a ball of radius 100, flying along -z.
class Camera : public ::testing::Test {
protected:
    void SetUp() override {
        resetworld();
        resetcamera();
        config.chaseview = 0;
        config.flybyview = 0;
        config.orbitview = 0;
        config.padlock = 0;
        config.viewpitch = 0;
        config.viewheading = 0;
        config.spintarget = 0;
        config.cameradistance = 25;
        ASSERT_TRUE(createplayer(1, 3));
        myid = 1;
        config.viewslot = 1;
        me = players[1];
        spheres[1] = new Sphere();
        spheres[1]->setentry(sphereentry(1));
        spheres[1]->place(0.0f, 0.0f, 0.0f, 100.0f, 1);
        // The count includes index 0, so 2 is needed to cover sphere 1.
        numspheres = 2;
        me->setsphere(1);
    }
    void TearDown() override { resetworld(); }

    void flyto(float z) { me->ship.position = Vector(0.0f, 0.0f, z); }

    Player *me = nullptr;
    // placecamera() fills this array and returns 1 in the views tested here, so the tests read
    // only the first entry.
    LookAt looks[3];
};

TEST_F(Camera, CockpitLooksAlongTheNoseAndTurnsTheShipBack) {
    flyto(-10.0f);
    Matrix before = me->ship.orientation;
    config.viewheading = 180;
    ASSERT_EQ(placecamera(*me, looks), 1);
    EXPECT_NEAR(looks[0].centre.z - looks[0].eye.z, 1.0f, 1e-5f) << "heading 180 looks straight back";
    // The comparison is exact: the view heading may turn the ship only while the camera is placed,
    // and any rounding left behind would add up in its flight from frame to frame.
    for (int i = 0; i < 16; i++) EXPECT_EQ(me->ship.orientation.m[i], before.m[i]);
    EXPECT_EQ(viewpos.z, -10.0f);
}

TEST_F(Camera, ChaseTrailsByTheHistoryWithItsUpAxis) {
    config.chaseview = 1;
    for (int call = 0; call < 40; call++) {
        flyto(-float(call) * 3.0f);
        // The up axis differs on each call, so it tells which history entry the camera used: call
        // 14 gives an up.y of 14 and a z of -42.
        me->ship.up = Vector(0.0f, float(call), 1.0f);
        ASSERT_EQ(placecamera(*me, looks), 1);
    }
    // The eye is the oldest of the ring's 26 entries (25 calls before this
    // one), with that call's up.
    EXPECT_FLOAT_EQ(looks[0].eye.z, -float(39 - 25) * 3.0f);
    EXPECT_FLOAT_EQ(looks[0].up.y, float(39 - 25));
    EXPECT_FLOAT_EQ(looks[0].centre.z, -39.0f * 3.0f);
}

TEST_F(Camera, ChaseEyeStaysTwoUnitsBehindASlowShipAndNeverNaN) {
    config.chaseview = 1;
    for (int call = 0; call < 30; call++) {
        // At 0.01 units a call, 25 calls cover only 0.25 units, far less than the minimum distance
        // of 2 that the eye must keep.
        flyto(-float(call) * 0.01f);
        placecamera(*me, looks);
    }
    EXPECT_NEAR(looks[0].centre.subtract(looks[0].eye).length(), 2.0f, 1e-4f);
    Vector kept = looks[0].eye.subtract(looks[0].centre);
    // A ship that has not moved at all keeps the last direction.
    for (int call = 0; call < 30; call++) placecamera(*me, looks);
    EXPECT_FALSE(std::isnan(looks[0].eye.z));
    EXPECT_NEAR(looks[0].eye.subtract(looks[0].centre).z, kept.z, 1e-3f);
}

TEST_F(Camera, ChaseDistanceOutsideItsRangeIsClampedAtUse) {
    config.chaseview = 1;
    for (int setting : {-7, 0, 500}) {
        config.cameradistance = setting;
        for (int call = 0; call < 130; call++) {
            flyto(-float(call) * 3.0f);
            placecamera(*me, looks);
            // Checked after each call, since the index addresses the ring on the next one; a check
            // at the end could miss a brief step outside.
            ASSERT_GE(eyehistoryindex, 0);
            ASSERT_LT(eyehistoryindex, eyehistorysize);
        }
    }
}

TEST_F(Camera, PadlockOnAnEmptyTargetLooksAtTheEnvironmentAndOnItselfKeepsItsLine) {
    config.padlock = 1;
    flyto(-10.0f);
    me->target = 0;
    ASSERT_EQ(placecamera(*me, looks), 1);
    EXPECT_EQ(looks[0].centre.z, positions[0].z);
    config.padlock = 1;
    config.chaseview = 1;
    me->target = 400;  // outside the table: the Environment entry
    positions[0].x = positions[0].y = 0.0f;
    positions[0].z = -10.0f;  // the target sits on the ship
    ASSERT_EQ(placecamera(*me, looks), 1);
    // With the target on the ship the line of sight has zero length; dividing by that length would
    // give NaN.
    EXPECT_FALSE(std::isnan(looks[0].eye.x) || std::isnan(looks[0].eye.z));
}

TEST_F(Camera, FlyByWaitsThenJumpsAheadOfTheShip) {
    config.flybyview = 1;
    me->motion.forward = Vector(0.0f, 0.0f, -1.0f);
    // The eye starts at the centre, so the ship's z is also its distance from the eye: 29 units in
    // a ball of radius 100 is 0.29.
    chasecampos = Vector(0.0f, 0.0f, 0.0f);
    eyepos = chasecampos;
    flyto(-29.0f);
    placecamera(*me, looks);
    EXPECT_EQ(chasecampos.z, 0.0f) << "0.29 arena radii away: the eye waits";
    flyto(-31.0f);
    placecamera(*me, looks);
    // The ship at -31 flies along -z, and a quarter of the radius ahead is -31 - 25 = -56. From
    // there the eye looks back along +z.
    EXPECT_FLOAT_EQ(chasecampos.z, -56.0f) << "0.31: a quarter radius ahead";
    EXPECT_FLOAT_EQ(viewdir.z, 1.0f);
    // The ship is 34 units from the eye, enough for a jump, but the new point would be -90 - 25 =
    // -115, beyond the radius of 100.
    flyto(-90.0f);
    placecamera(*me, looks);
    EXPECT_FLOAT_EQ(chasecampos.z, -56.0f) << "the point ahead is outside the shell: the eye stays";
}

TEST_F(Camera, OrbitCirclesAnOccupiedPilotElseTheMiddle) {
    config.orbitview = 1;
    ASSERT_TRUE(createplayer(2, 3));
    players[2]->setsphere(1);
    players[2]->ship.position = Vector(10.0f, 0.0f, 0.0f);
    config.spintarget = 2;
    gametime = 0;
    ASSERT_EQ(placecamera(*me, looks), 1);
    Vector off = looks[0].eye.subtract(players[2]->ship.position);
    Vector up = players[2]->ship.up;
    // Removing the part along the pilot's up axis leaves the offset in the orbit's plane, so
    // radius and height can be checked whatever the orbit's angle.
    Vector flat = off.subtract(up.scale(off.dot(up)));
    EXPECT_NEAR(flat.length(), 12.5f, 1e-4f);
    EXPECT_NEAR(off.dot(up), 5.0f, 1e-4f);
    // No pilot was created in any of these slots, and -4 is not even a valid index, so each must
    // fall back to the middle.
    for (int slot : {0, 9, 63, -4}) {
        config.spintarget = slot;
        placecamera(*me, looks);
        EXPECT_NEAR(looks[0].eye.length(), 80.0f, 1e-3f) << "slot " << slot << " circles the middle";
        EXPECT_EQ(looks[0].centre.length(), 0.0f);
    }
}

TEST_F(Camera, TheHistoryFollowsTheLocalPilotWhenTheViewSlotNamesNobody) {
    config.chaseview = 1;
    for (int slot : {0, 17, 99}) {
        config.viewslot = slot;
        // Starting the ring over makes each pass write entry 0 afresh. The ship's z is the same
        // every time, so an entry left by the previous slot would hide a failure.
        resetcamera();
        flyto(-50.0f);
        placecamera(*me, looks);
        EXPECT_EQ(eyehistory[0].position.z, -50.0f) << slot;
    }
}

TEST_F(Camera, HudBookkeepingGivesTheViewDirectionAndTheBackdropTurn) {
    flyto(-10.0f);
    hudview(*me);
    EXPECT_EQ(eyepos.z, -10.0f);
    EXPECT_NEAR(viewdir.z, -1.0f, 1e-6f);
    EXPECT_NEAR(viewangle, 0.0f, 1e-3f);
    config.viewheading = 90;
    hudview(*me);
    EXPECT_NEAR(viewangle, 90.0f, 1e-3f);
    EXPECT_NEAR(listenerview.forward.length(), 1.0f, 1e-5f);
}

TEST_F(Camera, ViewConesKeepWhatIsStraightAheadAndDropWhatIsAtTheEye) {
    // The cone test reads these two globals, so they are set directly and no camera needs placing.
    eyepos = Vector(0.0f, 0.0f, 0.0f);
    viewdir = Vector(0.0f, 0.0f, -1.0f);
    EXPECT_TRUE(inviewcone(0.0f, 0.0f, -50.0f, rockcone));
    EXPECT_TRUE(inviewcone(0.0f, 0.0f, -50.0f, powerupcone));
    // A point at the eye has no direction to compare with the view, so it counts as outside.
    EXPECT_FALSE(inviewcone(0.0f, 0.0f, 0.0f, rockcone));
    EXPECT_FALSE(inviewcone(0.0f, 0.0f, 50.0f, rockcone)) << "straight behind";
    float a = 119.0f * 3.14159265f / 180.0f;
    // At 119 degrees the point is about (0.87, 0, 0.48), already slightly behind the eye. The rock
    // cone still takes it and the narrower power-up cone does not.
    EXPECT_TRUE(inviewcone(std::sin(a), 0.0f, -std::cos(a), rockcone)) << "119 degrees off";
    EXPECT_FALSE(inviewcone(std::sin(a), 0.0f, -std::cos(a), powerupcone));
}

TEST(Dust, PointsDriftTowardPlusZAndWrapWithNewDraws) {
    resetworld();
    spherepoints[0][0] = 0.0f;
    spherepoints[0][1] = 0.0f;
    spherepoints[0][2] = 0.5f;
    framescale = 1.0f;
    movedust();
    EXPECT_FLOAT_EQ(spherepoints[0][2], 0.506f);
    spherepoints[0][2] = 0.999f;
    // Seeding just before the move lets the test repeat the draws below. This relies on point 0
    // being the first to draw, x before y.
    zsrand(5);
    movedust();
    zsrand(5);
    // A remainder of 150 gives (150 - 100) * 0.01 = 0.5.
    float x = float(zrand() % 200 - 100) * 0.01f;
    float y = float(zrand() % 200 - 100) * 0.01f;
    // The step reaches 1.005, past the edge at 1, and the wrap takes off the full width of 2,
    // giving -0.995; the overshoot is kept.
    EXPECT_NEAR(spherepoints[0][2], 0.999f + 0.006f - 2.0f, 1e-6f);
    EXPECT_FLOAT_EQ(spherepoints[0][0], x);
    EXPECT_FLOAT_EQ(spherepoints[0][1], y);
    resetworld();
}

}  // namespace
