// Flight and the rules of a pilot's life: controls, the speed limit, the
// wall, pickups, jumps, hit codes, death and respawn, mission chains, the
// world step's timed it-score and the start world.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "fixture.h"
#include "world/events.h"
#include "world/flag.h"
#include "world/hooks.h"
#include "world/mapfile.h"
#include "world/missionevents.h"
#include "world/player.h"
#include "world/powerup.h"
#include "world/random.h"
#include "world/rock.h"
#include "world/tables.h"
#include "world/transport.h"
#include "world/vehicles.h"
#include "world/worldstep.h"

namespace {

// The hook functions below are plain functions without access to the fixture, so what they catch
// is kept in these globals. SetUp empties the lines and zeroes both counters, which lets a test
// compare against exact counts.
std::vector<std::pair<std::string, std::string>> hudlines;
int debriefs;
int destroyedsent;
std::string startmap;

void keephud(const char *sender, const char *text) { hudlines.emplace_back(sender, text); }
void countdebrief(int) { debriefs++; }
void countdestroyed() { destroyedsent++; }
void keepmap(const char *name) { startmap = name; }

constexpr int me = 1;
// The frame scale SetUp installs. Expected values multiply per-frame rates by it: class 3's drag
// of 0.001 takes 0.001 * 0.3 = 0.0003 off the speed in one step.
constexpr float fs = 0.3f;

class Flight : public ::testing::Test {
protected:
    // The order matters: hooks are installed after resethooks so that the reset cannot undo them,
    // and sphere 1 is added after resetworld and before any pilot, because restingpilot puts
    // pilots there. The fixed seed gives each test the same random sequence from its start.
    void SetUp() override {
        resetworld();
        resethooks();
        clearmissionevents();
        currentmission = nullptr;
        zsrand(1);
        fillvehicletables();
        capturelog();
        hudlines.clear();
        debriefs = 0;
        destroyedsent = 0;
        worldhooks.hudmessage = keephud;
        worldhooks.senddestroyed = countdestroyed;
        worldhooks.rundebrief = countdebrief;
        Sphere *s = addsphere(1, 200.0f, shapeball);
        s->speedfactor = 1.0f;
        gametime = 1000;
        framescale = fs;
    }
    // Google Test calls this even after a fatal assertion has left the test body, so the cleanup
    // does not depend on a test reaching its own removeplayer calls.
    void TearDown() override {
        clearmissionevents();
        resetworld();
        resethooks();
    }

    // A pilot at rest at the centre of sphere 1, flying straight along -z,
    // throttle shut, its respawn flash over. The local pilot is never flown
    // by a computer pilot; any other is told to keep its inputs (mode 3).
    Player &pilot(int slot, int cls, bool local, Vector at = Vector()) {
        // Set before the slot is filled, so that the creation already sees this slot as the local
        // one.
        if (local) myid = int8_t(slot);
        return restingpilot(slot, cls, at);
    }
};

// dest is a sphere number, not a gate number, and 0 leads out of the level. The world finds the
// arrival gate itself: a jump through gate 1 to sphere 2 comes out at gate 2 in the tests below.
Transport *gate(int i, int sphere, int dest, Vector at) {
    transports[i] = new Transport;
    transports[i]->init(transportentry(i), sphere, dest);
    transports[i]->place(at.x, at.y, at.z);
    if (numtransports < i + 1) numtransports = i + 1;
    return transports[i];
}

// The place and the sphere are held twice, in the record and in its entry in positions, so both
// are written from the same values. Whatever the slot held before is overwritten without a look,
// so a test that uses a slot again has to clear it first.
Powerup *powerup(int i, int kind, int amount, Vector at) {
    Powerup *pu = new Powerup;
    powerups[i] = pu;
    if (numpowerups < i + 1) numpowerups = i + 1;
    pu->entry = powerupentry(i);
    pu->kind = kind;
    pu->amount = pu->fixedamount = amount;
    pu->spherenum = 1;
    pu->position = at;
    positions[pu->entry] = {at.x, at.y, at.z, powerupradius, float(statepresent), 0.0f, 1.0f};
    return pu;
}

void expectnear(const Vector &a, const Vector &b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// --- Controls ---------------------------------------------------------------

TEST_F(Flight, TurnInputsActOnlyOutsideTheDeadZone) {
    struct Case {
        float roll;
        bool turns;
    } cases[] = {{0.5f, false}, {0.45f, false}, {0.55f, false}, {0.59f, false}, {0.61f, true}, {0.2f, true}};
    // What counts is the distance from 0.5: 0.59 is 0.09 off and does nothing, 0.61 is 0.11 off
    // and turns. Outside the dead zone the whole distance acts, not just the part past its edge,
    // so 0.2 rolls by -0.3 * rollrate * fs.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.roll);
        Player &p = pilot(me, 3, true);
        p.controls[0] = c.roll;
        // Copied before takecontrols runs and then turned with the same Object::turn, so the test
        // pins the axis, sign and size of the turn rather than the rotation maths. A roll leaves
        // forward alone, which is why up is compared, on both ship bodies.
        Object expected = p.ship;
        if (c.turns) expected.turn(turnroll, (c.roll - 0.5f) * vehicleclasses[3].rollrate * fs);
        p.takecontrols();
        expectnear(p.ship.up, expected.up);
        expectnear(p.ship2.up, expected.up);
        removeplayer(me);
    }
}

TEST_F(Flight, YawGrowsWithTheThrottleInput) {
    Player &p = pilot(me, 3, true);
    p.controls[3] = 0.2f;
    p.controls[2] = 0.96f;  // shut enough to give no thrust
    Object expected = p.ship;
    // Yaw takes 0.5 minus the input, the opposite sign to roll, and is scaled by the throttle
    // input plus 0.2. Here that is 0.3 * 1.16 = 0.348 of the yaw rate, times fs.
    expected.turn(turnyaw, (0.5f - 0.2f) * (0.96f + 0.2f) * vehicleclasses[3].yawrate * fs);
    p.takecontrols();
    expectnear(p.ship.forward, expected.forward);
    EXPECT_FLOAT_EQ(p.speed, 0.0f);
}

TEST_F(Flight, ThrottleGivesThrustAlongTheNose) {
    struct Case {
        float throttle;
        float thrust;
    } cases[] = {{0.96f, 0.0f}, {0.95f, 0.0f}, {0.5f, 0.5f / 20.0f}, {0.0f, 1.0f / 20.0f}};
    // Thrust is (1 - throttle) / maxthrust: 0.5 gives 0.5 / 20 = 0.025 and a fully open 0 gives
    // 0.05, while inputs from 0.95 up give none. From rest the speed after the step equals the
    // thrust itself, without the frame scale.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.throttle);
        Player &p = pilot(me, 3, true);  // maxthrust 20
        p.controls[2] = c.throttle;
        p.takecontrols();
        if (c.thrust == 0.0f) {
            EXPECT_FLOAT_EQ(p.speed, 0.0f);
        } else {
            EXPECT_FLOAT_EQ(p.thrust, c.thrust);
            EXPECT_FLOAT_EQ(p.speed, c.thrust);
            expectnear(p.motion.forward, Vector(0.0f, 0.0f, -1.0f));
        }
        removeplayer(me);
    }
}

TEST_F(Flight, ADisabledPilotTurnsWithItsLastInputsWithoutThrustUntilTheTimeRunsOut) {
    Player &p = pilot(me, 3, true);
    p.appliedcontrols[1] = 0.9f;  // last taken over: full pitch, full throttle
    p.appliedcontrols[2] = 0.0f;
    p.controls[1] = 0.5f;  // what the pilot holds now
    p.controls[2] = 0.0f;
    // The period starts at 1000 and the test for its end is strict: at 1100 the elapsed 100 still
    // disables, at 1101 it is over. Until then takecontrols must steer by appliedcontrols and
    // leave them alone, so the pitch input of 0.9 keeps turning the ship although the pilot now
    // holds 0.5.
    p.disabledfor = 100;
    p.disabledsince = gametime;
    Object expected = p.ship;
    expected.turn(turnpitch, (0.5f - 0.9f) * vehicleclasses[3].pitchrate * fs);
    p.takecontrols();
    expectnear(p.ship.forward, expected.forward);
    EXPECT_FLOAT_EQ(p.appliedcontrols[1], 0.9f);
    // The open throttle would have given 0.05, so this shows that thrust is withheld while the
    // turn goes on.
    EXPECT_FLOAT_EQ(p.speed, 0.0f);

    gametime += 100;  // exactly the period: still disabled
    p.takecontrols();
    EXPECT_EQ(p.disabledfor, 100);
    gametime += 1;
    p.takecontrols();
    EXPECT_EQ(p.disabledfor, 0);
    EXPECT_EQ(p.disabledsince, gametime);
    EXPECT_FLOAT_EQ(p.controls[2], 1.0f);  // no thrust until the pilot moves it
}

// --- Speed, motion and the wall -----------------------------------------------

TEST_F(Flight, DragAndTheSpeedLimit) {
    // Class 3: top speed 0.75, drag 0.001, minimum 0.06. Class 11: drag
    // 0.012, minimum 1e-7, so one step of drag can be far more than is left.
    struct Case {
        int cls;
        float speed;
        float divisor;
        float expected;
    } cases[] = {
        {3, 1.05f, 1.0f, 1.05f - 0.0003f - (1.05f - 0.0003f - 0.75f) * 0.33333334f},
        {3, 0.5f, 1.0f, 0.5f - 0.0003f},
        {3, 0.5f, 2.0f, 0.5f - 0.0003f},
        {3, 0.06f, 1.0f, 0.06f},  // at the minimum drag stops
        {3, 0.03f, 1.0f, 0.03f},
        {3, 0.0601f, 1.0f, 0.06f},  // drag never takes it below the minimum
        {11, 0.002f, 1.0f, 1e-7f},
    };
    // The limit pulls the speed back by a third of the excess instead of cutting it off: 1.05 -
    // 0.0003 = 1.0497, which is 0.2997 too fast, so 0.0999 goes and 0.9498 is left. For class 11
    // one step of drag is 0.012 * 0.3 = 0.0036, more than the 0.002 there is, and the speed must
    // land on the minimum instead of below zero.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.speed);
        // The sphere's factor shortens the distance covered and leaves the speed alone. With
        // divisor 2 the speed is still 0.4997, but the ship moves 0.4997 * 0.3 / 2, about 0.075
        // units.
        spheres[1]->speedfactor = 1.0f / c.divisor;
        Player &p = pilot(me, c.cls, true);
        p.speed = c.speed;
        p.update();
        EXPECT_NEAR(p.speed, c.expected, 1e-6f);
        EXPECT_FLOAT_EQ(p.ship.speed, p.speed);
        EXPECT_NEAR(p.ship.position.z, -c.expected * fs / c.divisor, 1e-6f);
        removeplayer(me);
    }
}

// Coasting with the throttle shut, no class ever flies backwards.
TEST_F(Flight, CoastingNeverGoesBelowTheMinimumSpeed) {
    for (int cls = 0; cls < numvehicleclasses; cls++) {
        SCOPED_TRACE(cls);
        const VehicleClass &vc = vehicleclasses[cls];
        Player &p = pilot(me + 1, cls, false);
        p.speed = vc.maxvelocity;
        for (int frame = 0; frame < 400; frame++) {
            // Cycles through 1, 2 and 3, all well above the usual 0.3, so that a single step of
            // drag can overshoot the minimum by far: class 11 loses up to 0.036 in one frame.
            framescale = 1.0f + float(frame % 3);
            p.placebodies(Vector());  // stay clear of the wall
            p.update();
            ASSERT_GE(p.speed, vc.minspeed) << frame;
        }
        removeplayer(me + 1);
    }
}

TEST_F(Flight, BetweenLevelsTheShipStaysWhereItIs) {
    Player &p = pilot(me, 3, true);
    p.speed = 0.5f;
    // Without this flag the step would carry the ship 0.5 * 0.3, about 0.15 units, along -z.
    betweenlevels = 1;
    p.update();
    expectnear(p.ship.position, Vector());
}

TEST_F(Flight, TheWallSendsTheShipBackInsideByShape) {
    addsphere(2, 100.0f, shapecylinder);
    addsphere(3, 90.0f, shapetorus);
    struct Case {
        int sphere;
        Vector at, forward;
        Vector place, after;
    } cases[] = {
        {1, {0, 0, -195}, {0, 0, -1}, {0, 0, -191.5f}, {0, 0, 1}},  // ball: straight back
        {2, {95, 0, 10}, {1, 0, 0}, {91.5f, 0, 10}, {-1, 0, 0}},    // cylinder side
        {2, {0, 0, -149.5f}, {0, 0, -1}, {0, 0, -148}, {0, 0, 1}},  // cylinder end cap
        {2, {0, 3, 149.5f}, {0, 0, 1}, {0, 3, 148}, {0, 0, -1}},
        {3, {60, 0, 25}, {0, 0, 1}, {60, 0, 21.5f}, {0, 0, -1}},  // torus tube
    };
    // Round walls put the ship back 8.5 units inside the radius: 200 - 8.5 = 191.5 in the ball and
    // 100 - 8.5 = 91.5 at the cylinder's side. The end caps set z to 148 instead and keep y at 3.
    // In the torus the ship is moved across the tube, from z 25 to 21.5, while x stays 60.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sphere);
        Player &p = pilot(me, 3, true);
        p.setsphere(c.sphere);
        // bounce works on steppos and motion.forward, so these are set directly instead of moving
        // the ship there. The corrected place has to reach both ship bodies and steppos alike, or
        // they would drift apart.
        p.steppos = c.at;
        p.motion.forward = c.forward;
        p.speed = 0.75f;  // the top speed: the ratio is 1
        p.bounce();
        expectnear(p.ship.position, c.place);
        expectnear(p.ship2.position, c.place);
        expectnear(p.steppos, c.place);
        expectnear(p.motion.forward, c.after);
        EXPECT_NEAR(impact, 3.0f, 1e-5f);
        removeplayer(me);
    }
}

TEST_F(Flight, HittingTheWallCostsTheImpactInTheSameStep) {
    Player &p = pilot(me, 3, true);
    p.placebodies(Vector(0.0f, 0.0f, -193.0f));
    // Impact is 3 times the ratio to the top speed: 3 * 0.375 / 0.75 = 1.5. One update has to find
    // the wall, charge that to the energy and set the entry's state back to present.
    p.speed = 0.375f;  // half the top speed: impact 1.5
    float before = p.energy;
    p.update();
    EXPECT_NEAR(before - p.energy, 1.5f, 1e-4f);
    EXPECT_FLOAT_EQ(positions[me].state, float(statepresent));
    expectnear(p.motion.forward, Vector(0.0f, 0.0f, 1.0f));
    EXPECT_LT(p.ship.position.z, -190.0f);
}

TEST_F(Flight, ACollisionMirrorsTheCourseAndPlacesTheShipOutsideTheRock) {
    // The ship starts 10.5 units from the centre of a rock of radius 10, close enough to touch
    // without being inside it. The step moves it out to 11 units, at z -1, and the reversed course
    // then carries it further away.
    addrock(0, 0.0f, 0.0f, -12.0f, 10.0f, 1);
    Player &p = pilot(me, 3, true);
    p.placebodies(Vector(0.0f, 0.0f, -1.5f));
    p.speed = 0.75f;
    float before = p.energy;
    p.update();
    expectnear(p.motion.forward, Vector(0.0f, 0.0f, 1.0f));
    // Placed 11 units from the centre, then one step of motion.
    EXPECT_NEAR(p.ship.position.z, -12.0f + 11.0f + p.speed * fs, 1e-4f);
    EXPECT_NEAR(before - p.energy, 6.0f, 1e-4f);  // ratio 1, head on (cos -1): |impact| 6
}

// --- Pickups ------------------------------------------------------------------

TEST_F(Flight, PickupsByKind) {
    // Class 0: shields 50 of at most 60, at most 4 missiles.
    struct Case {
        int kind, amount;
        float energy;
        int missiles;
        float energyafter;
        int slot, countafter;
    } cases[] = {
        {kindshields, 30, 50.0f, 0, 60.0f, kindshields, 0},      {kindshields, 5, 20.0f, 0, 25.0f, kindshields, 0},
        {kindmissile, 8, 50.0f, 2, 50.0f, kindmissile, 4},       {kindmissile, 1, 50.0f, 2, 50.0f, kindmissile, 3},
        {kindautocannon, 3, 55.0f, 0, 60.0f, kindautocannon, 3}, {kindnuke, 3, 50.0f, 0, 50.0f, kindnuke, 1},
    };
    // Shields stop at the maximum: 50 + 30 gives 60, while 20 + 5 gives 25. Missiles stop at the
    // class limit, so 2 + 8 gives 4. An autocannon also lifts the shields, here from 55 to the cap
    // of 60, and a nuke pickup counts as one even when its amount is 3.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind * 100 + c.amount);
        hudlines.clear();
        Player &p = pilot(me, 0, true);
        // The class may bring its own stock, so it is emptied first and the counts afterwards come
        // from the pickup alone.
        for (int32_t &n : p.inventory) n = 0;
        p.inventory[kindmissile] = c.missiles;
        p.energy = c.energy;
        powerup(0, c.kind, c.amount, Vector(0.0f, 0.0f, -1.0f));
        p.update();
        EXPECT_FLOAT_EQ(p.energy, c.energyafter);
        EXPECT_EQ(p.inventory[c.slot], c.countafter);
        EXPECT_EQ(p.lastcontact, 0);
        EXPECT_FLOAT_EQ(positions[powerupentry(0)].lasthit, float(me));
        EXPECT_FLOAT_EQ(positions[powerupentry(0)].state, float(stateabsent));  // back later elsewhere
        ASSERT_EQ(hudlines.size(), 1u);
        EXPECT_EQ(hudlines[0].first, vehicleclasses[0].name);
        // With a start position of 0, rfind can match only at the very beginning, so this is a
        // test for the prefix.
        EXPECT_EQ(hudlines[0].second.rfind("Attached ", 0), 0u);
        // powerup() stores a new record without looking at the old one, so slot 0 is emptied
        // before the next pass uses it again.
        clearpowerups();
        removeplayer(me);
    }
}

TEST_F(Flight, NoPickupWhileTheDamageFlashShows) {
    Player &p = pilot(me, 0, true);
    // A step fades the flash by fs * 0.05 = 0.015, so it is still showing at the end of this
    // update. The powerup must stay present as well, so that it is not used up for nothing.
    p.hitflash = 0.5f;
    powerup(0, kindshields, 30, Vector(0.0f, 0.0f, -1.0f));
    p.energy = 10.0f;
    p.update();
    EXPECT_FLOAT_EQ(p.energy, 10.0f);
    EXPECT_FLOAT_EQ(positions[powerupentry(0)].state, float(statepresent));
}

// --- Jump gates -----------------------------------------------------------------

class Jumps : public Flight {
protected:
    void SetUp() override {
        // Comes first because the base SetUp resets the world, which would otherwise happen after
        // the second sphere and the gates were added.
        Flight::SetUp();
        addsphere(2, 150.0f, shapeball)->speedfactor = 1.0f;
        gate(0, 1, 0, Vector(100.0f, 0.0f, 0.0f));  // the level's exit, closed
        gate(1, 1, 2, Vector(0.0f, 0.0f, -40.0f));  // to sphere 2
        gate(2, 2, 1, Vector(0.0f, 30.0f, 0.0f));   // back
    }
    Player &atgate(int slot, bool local) {
        Player &p = pilot(slot, 3, local);
        // One unit short of gate 1 and pointing at it, so that a single update makes contact.
        p.placebodies(Vector(0.0f, 0.0f, -39.0f));
        return p;
    }
};

TEST_F(Jumps, AJumpMovesThePilotToTheDestinationGate) {
    Player &p = atgate(me, true);
    p.pilot.goalport = 1;
    p.update();
    // The sphere is held in the pilot, in myspherenum for the local pilot and in the position
    // entry, and a jump has to change them together. lastcontact then names the gate of arrival,
    // 2, not the gate that was entered.
    EXPECT_EQ(p.spherenum, 2);
    EXPECT_EQ(myspherenum, 2);
    EXPECT_FLOAT_EQ(positions[me].spherenum, 2.0f);
    EXPECT_EQ(p.lastcontact, 2);
    EXPECT_EQ(p.lastjump, gametime);
    EXPECT_EQ(p.pilot.goalport, 0);
    expectnear(p.motion.forward, transports[2]->forward);
    // Twice the top speed, then the step's drag and a third of the excess.
    float s = 1.5f - 0.001f * fs;
    // The pilot leaves the gate at twice its top speed: 1.5 - 0.0003 = 1.4997, less a third of the
    // 0.7497 excess, gives 1.2498. The motion of the same step then starts at the arrival gate, so
    // the ship is already 1.2498 * 0.3, about 0.375 units, in front of it.
    s -= (s - 0.75f) * 0.33333334f;
    EXPECT_NEAR(p.speed, s, 1e-6f);
    expectnear(p.ship.position, transports[2]->position.add(transports[2]->forward.scale(s * fs)));
}

TEST_F(Jumps, AShellInFlightRefusesTheJumpAndTheGateRestsFor200cs) {
    Player &p = atgate(me, true);
    // Any shell with a state other than 0 would do for this test; 40 stands for one still flying.
    // The refusal stamps lastjump just as a jump does, so the wait runs from the refused attempt:
    // at 200 elapsed the gate still holds the pilot back, at 201 it lets it through.
    p.ship.shells[0].state = 40;
    p.update();
    EXPECT_EQ(p.spherenum, 1);
    EXPECT_EQ(p.lastjump, gametime);
    ASSERT_EQ(hudlines.size(), 1u);
    EXPECT_EQ(hudlines[0], std::make_pair(std::string("Jump Gate"), std::string("Jump Approval Refused")));

    p.ship.shells[0].state = 0;
    gametime += 200;
    // The ship is put back within reach before each attempt, whatever the previous step did to its
    // place.
    p.placebodies(Vector(0.0f, 0.0f, -39.0f));
    p.update();
    EXPECT_EQ(p.spherenum, 1);
    gametime += 1;
    p.placebodies(Vector(0.0f, 0.0f, -39.0f));
    p.update();
    EXPECT_EQ(p.spherenum, 2);
}

TEST_F(Jumps, AClosedGateRefusesTheJump) {
    transports[1]->open = 0;
    Player &p = atgate(me, true);
    p.update();
    EXPECT_EQ(p.spherenum, 1);
    EXPECT_EQ(hudlines.size(), 1u);
}

TEST_F(Jumps, TheExitGateLeavesTheLevel) {
    transports[1]->destination = 0;  // opened toward the exit, as event 87 does
    Player &p = atgate(me, true);
    p.update();
    EXPECT_EQ(p.lastcontact, 0);
    // Fatal, because back() on an empty vector is undefined. Other lines may come before the exit
    // message, so only the last one is compared.
    ASSERT_FALSE(hudlines.empty());
    EXPECT_EQ(hudlines.back(), std::make_pair(std::string(p.name), std::string("Exited the level")));
    EXPECT_EQ(debriefs, 1);  // event 85 for the local pilot outside the menu
}

TEST_F(Jumps, AChainWaitingForAnyJumpAnswersAndMovesOnBeforeItsOwnEvent) {
    Player &watcher = pilot(5, 3, false, Vector(50.0f, 0.0f, 0.0f));
    ScriptEvent *first = new ScriptEvent;
    first->eventtype = eventjump;
    first->target = anytarget;
    first->sendevent = eventsetenergy;
    first->sendvalue = 33;
    ScriptEvent *second = new ScriptEvent;
    second->eventtype = eventsetenergy;  // waits for the event the first one sends
    second->target = anytarget;
    second->sendevent = eventsetenergy;
    second->sendvalue = 44;
    playerevents[5][1] = first;
    playerevents[5][2] = second;
    // The chain starts at index 1, and the cursor returns to 0 once it runs out. The jump answers
    // the first entry, the cursor moves to 2, and the event carrying 33 goes out and answers the
    // second entry, whose 44 is performed inside that call. The outer 33 is performed after it, so
    // the watcher ends at 33, not 44.
    eventcursor[5] = 1;

    Player &p = atgate(me, true);
    // The watcher itself is not stepped: anytarget lets another pilot's jump answer its chain, and
    // its energy changes within this call.
    p.update();
    ASSERT_EQ(p.spherenum, 2);
    // Both entries answered: the second caught the first's event because
    // the cursor had moved on before it went out. The outer event is
    // performed last.
    EXPECT_EQ(eventcursor[5], 0);
    EXPECT_FLOAT_EQ(watcher.energy, 33.0f);
}

// --- Hit codes, death and respawn ---------------------------------------------

TEST_F(Flight, HitCodesBecomeDamageOnePerStep) {
    struct Case {
        int code;
        float damage;
    } cases[] = {{hitmissile, 10}, {hitmsn, 50},  {hitshell, 45}, {hithive, 100}, {hitcollision, 2.5f},
                 {hitwall, 1.5f},  {hitnuke, 75}, {hitnuke, -25}, {hitemd, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code * 1000 + int(c.damage));
        Player &p = pilot(me, 3, true);
        Player &firer = pilot(6, 3, false, Vector(50.0f, 0.0f, 0.0f));
        // Nuke damage depends on how far the victim is from the test point of the nuke of the
        // pilot in lasthitby. With the victim at the centre, 100 units give 75 and 200 units give
        // -25, one point less per unit, and the negative value raises the energy from 200 to 225.
        firer.ship.nuke.testpoint = Vector(0.0f, 0.0f, c.damage == 75 ? 100.0f : 200.0f);
        p.lasthitby = 6;
        p.energy = 200.0f;
        // Collisions charge the size of the impact whatever its sign, so -2.5 costs 2.5. The fixed
        // damage codes run with 1.5 left in here and must not pick it up.
        impact = c.code == hitcollision ? -2.5f : 1.5f;
        positions[me].state = float(c.code);
        p.update();
        EXPECT_NEAR(200.0f - p.energy, c.damage, 1e-4f);
        EXPECT_FLOAT_EQ(positions[me].state, float(statepresent));
        if (c.code == hitemd) {
            EXPECT_EQ(p.disabledfor, 1500);
            EXPECT_EQ(p.disabledsince, gametime);
            EXPECT_FLOAT_EQ(p.controls[2], 1.0f);
        } else {
            // The blow sets the flash to 1 and the same step already fades it by 0.015, leaving
            // 0.985.
            EXPECT_NEAR(p.hitflash, 1.0f - fs * 0.05f, 1e-6f);
        }
        removeplayer(6);
        removeplayer(me);
    }
}

TEST_F(Flight, TheLocalPilotDiesOfTheBlowThatTakesItBelowZero) {
    struct Case {
        float energy;
        bool dies;
    } cases[] = {{15.0f, false}, {10.0f, false}, {5.0f, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.energy);
        Player &p = pilot(me, 3, true);
        Player &hunter = pilot(7, 3, false, Vector(50.0f, 0.0f, 0.0f));
        hunter.target = me;
        p.energy = c.energy;
        p.damage(10.0f);
        // damage is called directly, without a step to fade the flash, so a survivor shows exactly
        // 1. Death needs energy below zero: 10 - 10 = 0 survives and 5 - 10 = -5 dies, which also
        // makes the hunter lose its target.
        EXPECT_FLOAT_EQ(p.hitflash, c.dies ? 0.0f : 1.0f);
        EXPECT_EQ(p.deathtimer != 0.0f, c.dies);
        EXPECT_FLOAT_EQ(positions[me].state, float(c.dies ? statedestroyed : statepresent));
        EXPECT_EQ(hunter.target, c.dies ? 0 : me);
        removeplayer(7);
        removeplayer(me);
    }
}

TEST_F(Flight, OnlineTheLocalPilotsDeathIsSentOnce) {
    connected = 1;
    Player &p = pilot(me, 3, true);
    p.energy = 5.0f;
    // This leaves -5 and starts the death. The energy is still negative when the second blow
    // lands, so being below zero cannot by itself be what sends the message.
    p.damage(10.0f);
    EXPECT_EQ(destroyedsent, 1);
    p.damage(10.0f);  // already dying: no second death
    EXPECT_EQ(destroyedsent, 1);
    EXPECT_EQ(p.deaths, 1);
}

TEST_F(Flight, ARespawnGivesTheMissionLoadoutToTheLocalPilot) {
    MissionState mission{};
    mission.loadoutmode = 2;
    std::snprintf(mission.loadout, sizeof mission.loadout, "%s", "30x10002");
    currentmission = &mission;
    Player &local = pilot(me, 3, true);
    Player &other = pilot(6, 3, false, Vector(50.0f, 0.0f, 0.0f));
    for (int32_t &n : local.inventory) n = 0;
    other.respawn();  // whichever pilot respawns, the local pilot is loaded
    // The character at position k - 1 of the loadout string sets kind k: the leading 3 goes to
    // kind 1, the 1 to kind 4 and the final 2 to kind 8, while the x comes out as 0.
    const int expected[9] = {0, 3, 0, 0, 1, 0, 0, 0, 2};
    for (int k = 1; k <= 8; k++) EXPECT_EQ(local.inventory[k], expected[k]) << k;

    mission.loadoutmode = 0;
    other.respawn();
    for (int k = 0; k <= 8; k++) EXPECT_EQ(local.inventory[k], 0) << k;
    // mission lives on this function's stack, so the global pointer must be cleared before the
    // test returns.
    currentmission = nullptr;
}

TEST_F(Flight, ASelfKillCostsFourTimesTheClassValue) {
    struct Case {
        int lasthitby;
        int cost;
    } cases[] = {{me, 4 * 420}, {7, 420}, {0, 420}};
    // Only a pilot whose last hit came from its own slot pays 4 * 420 = 1680. Slot 7 is empty in
    // this test, so an absent opponent costs the same 420 as a last hit by nobody.
    for (const Case &c : cases) {
        Player &p = pilot(me, 3, true);  // class value 420
        p.lasthitby = c.lasthitby;
        p.energy = 1.0f;
        p.damage(10.0f);
        EXPECT_EQ(p.score, -c.cost);
        EXPECT_EQ(p.deaths, 1);
        removeplayer(me);
    }
}

TEST_F(Flight, DeathTimelineDyingDeadAndRespawnAtMinus150) {
    Player &killer = pilot(3, 2, false, Vector(50.0f, 0.0f, 0.0f));
    Player &victim = pilot(4, 3, false);
    victim.energy = 5.0f;
    // A shell takes 45 from an energy of 5. The entry's lasthit names slot 3, and that is how the
    // kill and its 420 points reach the killer.
    positions[4].state = float(hitshell);
    positions[4].lasthit = 3.0f;
    victim.update();

    // Offline the step declares the death and scores it.
    EXPECT_FLOAT_EQ(victim.deathtimer, 67.0f - 0.75f * fs);
    EXPECT_FLOAT_EQ(positions[4].state, float(statedestroyed));
    EXPECT_EQ(victim.deaths, 1);
    EXPECT_EQ(victim.score, -420);
    EXPECT_EQ(killer.kills, 1);
    EXPECT_EQ(killer.score, 420);
    EXPECT_STREQ(victim.status, (std::string("Destroyed ") + victim.name).c_str());
    ASSERT_FALSE(hudlines.empty());
    EXPECT_EQ(hudlines.back().first, killer.name);
    EXPECT_EQ(victim.disabledfor, 2000);
    EXPECT_EQ(victim.ship.modellist, noshapelist);

    int steps = 1;
    bool sawdead = false;
    // A deathtimer of exactly 0 means that the pilot is alive. The countdown passes from positive
    // to negative without stopping there, because 67 / 0.225 is not a whole number. The bound of
    // 2000 ends the loop if the respawn fails to come.
    while (victim.deathtimer != 0.0f && steps < 2000) {
        gametime += 1;
        victim.update();
        steps++;
        if (victim.deathtimer < 0.0f) sawdead = true;
        if (victim.deathtimer != 0.0f) {
            EXPECT_GE(victim.deathtimer, -150.0f);
        }
    }
    EXPECT_TRUE(sawdead);
    // 217 units at 0.225 a step.
    EXPECT_NEAR(steps, 965, 1);
    EXPECT_FLOAT_EQ(victim.energy, vehicleclasses[3].shields);
    EXPECT_FLOAT_EQ(positions[4].state, float(statepresent));
    EXPECT_FLOAT_EQ(victim.hitflash, 2.0f);  // the respawn comes after the flash fades this step
    // Some 964 ticks have passed, fewer than the 2000 set at death, so it is the respawn that
    // lifts the disabling and not the clock.
    EXPECT_EQ(victim.disabledfor, 0);
    EXPECT_NE(victim.ship.modellist, noshapelist);
}

TEST_F(Flight, APilotOfRespawnMode0WaitsForTheFrameLoop) {
    Player &victim = pilot(4, 3, false);
    victim.respawnmode = 0;
    // No hit code is set: negative energy alone makes the step declare the death. When the timer
    // has run out, the step resets it to 0 and leaves a request with the slot number instead of
    // respawning the pilot itself.
    victim.energy = -1.0f;
    victim.update();
    ASSERT_NE(victim.deathtimer, 0.0f);
    for (int i = 0; i < 2000 && victim.deathtimer != 0.0f; i++) victim.update();
    EXPECT_EQ(victim.deathtimer, 0.0f);
    EXPECT_LT(victim.energy, 0.0f);  // not respawned here
    EXPECT_EQ(takerespawnrequest(), 4);
}

TEST_F(Flight, TeamModesRespawnInTheFirstSphereOfTheTeam) {
    addsphere(2, 100.0f, shapeball)->team = 3;
    addsphere(3, 100.0f, shapeball)->team = 3;
    teammode = modeteamgame;
    struct Case {
        int team, respawnmode, sphere;
    } cases[] = {{3, 1, 2}, {5, 1, 1}, {3, 2, 1}};
    // Team 3 owns spheres 2 and 3 and gets the lower one. Team 5 owns none, so its pilot stays in
    // sphere 1, and so does a pilot of respawn mode 2 although its team has a sphere.
    for (const Case &c : cases) {
        Player &p = pilot(me, 3, true);
        p.setteam(c.team);
        p.respawnmode = int8_t(c.respawnmode);
        p.respawn();
        EXPECT_EQ(p.spherenum, c.sphere);
        EXPECT_FLOAT_EQ(positions[me].spherenum, float(c.sphere));
        removeplayer(me);
    }
}

TEST_F(Flight, NextSecondaryCyclesThroughStockedKinds) {
    Player &p = pilot(me, 3, true);
    for (int32_t &n : p.inventory) n = 0;
    p.secondary = kindmissile;
    p.inventory[kindmissile] = 2;
    // With missiles as the only stock, the cycle runs past the last kind and lands on 0, no
    // secondary, which returns 0. The next call starts over from there and returns 1 with the
    // missiles selected again.
    EXPECT_EQ(p.nextsecondary(), 0);
    EXPECT_EQ(p.secondary, 0);
    EXPECT_EQ(p.nextsecondary(), 1);
    EXPECT_EQ(p.secondary, kindmissile);
    p.inventory[kindseeoffradar] = 1;  // never selected
    p.inventory[kindhive] = 1;
    EXPECT_EQ(p.nextsecondary(), 1);
    EXPECT_EQ(p.secondary, kindhive);
    EXPECT_EQ(p.armtime, gametime);
}

// --- A flag carried home --------------------------------------------------------

TEST_F(Flight, ACarriedFlagFollowsItsCarrierHomeThroughAGateAndDropsWhereItDies) {
    teammode = modeflaggame;
    addsphere(2, 150.0f, shapeball)->team = 2;
    gate(0, 1, 0, Vector(100.0f, 0.0f, 0.0f));
    gate(1, 1, 2, Vector(0.0f, 0.0f, -40.0f));
    gate(2, 2, 1, Vector(0.0f, 30.0f, 0.0f));
    Flag &f = flags[1];
    f.setteam(1);
    f.setposition(0.0f, 0.0f, -10.0f, 1);
    Player &p = pilot(me, 3, true);
    p.setteam(2);
    captureflag(1, me);
    ASSERT_EQ(p.carriedflag, 1);

    p.placebodies(Vector(0.0f, 0.0f, -39.0f));
    // The whole world is stepped here, not just the pilot, because the flag has to be moved along
    // with its carrier after the jump.
    updateworld();
    ASSERT_EQ(p.spherenum, 2);
    EXPECT_EQ(f.flagsphere, 2);
    expectnear(f.position, p.ship.position);
    EXPECT_EQ(f.carrier, me);

    // Sphere 2 belongs to the carrier's own team, yet the flag is still carried at this point.
    // Death has to release both sides of the link, the flag's carrier and the pilot's carriedflag,
    // and leave the flag in the sphere where the pilot died.
    p.energy = 1.0f;
    p.damage(10.0f);
    EXPECT_EQ(f.carrier, 0);
    EXPECT_EQ(p.carriedflag, 0);
    EXPECT_EQ(f.droptime, gametime);
    EXPECT_EQ(f.flagsphere, 2);
}

// --- The world step --------------------------------------------------------------

TEST_F(Flight, TheTimedItScore) {
    struct Case {
        int mode;
        bool second;
        int32_t elapsed;
        int32_t change;
    } cases[] = {{modetag, false, 600, 0},
                 {modetag, true, 600, -500},
                 {modetag, true, 500, 0},
                 {moderuvozav, true, 1100, 1000},
                 {modefree, true, 1100, 0}};
    // In tag the one who is it loses 500 once more than 500 has elapsed, so 600 costs and exactly
    // 500 does not. A lone pilot loses nothing. In moderuvozav the same role gains 1000 instead.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode * 10000 + c.elapsed);
        teammode = uint8_t(c.mode);
        Player &it = pilot(me, 3, true);
        if (c.second) pilot(9, 3, false, Vector(50.0f, 0.0f, 0.0f));
        itguy = me;
        lastitscore = gametime;
        gametime += c.elapsed;
        updateworld();
        EXPECT_EQ(it.score, c.change);
        // The time stamp moves whenever more than 500 has elapsed, even in the rows where the
        // score stays as it was, such as the lone pilot at 600.
        EXPECT_EQ(lastitscore, c.elapsed > 500 ? gametime : gametime - c.elapsed);
        // The first row creates no second pilot, so removeplayer has to accept an empty slot here.
        removeplayer(9);
        removeplayer(me);
    }
}

TEST_F(Flight, ASpinningShellTurnsOnlyWhileTheLocalPilotIsInside) {
    Sphere *spinning = addsphere(2, 100.0f, shapeball);
    spinning->kind = spherespinning;
    spinning->spinspeed = 3.0f;
    Player &p = pilot(me, 3, true);
    updateworld();
    EXPECT_FLOAT_EQ(spinning->spinangle, 0.0f);
    p.setsphere(2);
    updateworld();
    // The spin is added once per step without the frame scale, which would have given 3 * 0.3 =
    // 0.9.
    EXPECT_FLOAT_EQ(spinning->spinangle, 3.0f);
}

// --- The start world ----------------------------------------------------------

class StartWorld : public Flight {
protected:
    void SetUp() override {
        Flight::SetUp();
        // The base SetUp has just added sphere 1; it is removed again so that the start world is
        // built from nothing.
        resetworld();
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        cwd = here;
        ASSERT_EQ(chdir(ZORNA_DATA_DIR), 0);
        const char *login = std::getenv("LOGNAME");
        // Copied into a string because a later setenv may invalidate the pointer getenv returned.
        // hadlogin keeps an unset variable apart from an empty one, so TearDown can restore
        // either.
        savedlogin = login ? login : "";
        hadlogin = login != nullptr;
        worldhooks.startmapchosen = keepmap;
    }
    void TearDown() override {
        if (hadlogin)
            setenv("LOGNAME", savedlogin.c_str(), 1);
        else
            unsetenv("LOGNAME");
        // The working directory, like the environment and pilotsettings, belongs to the whole
        // process and would carry over into later tests.
        EXPECT_EQ(chdir(cwd.c_str()), 0);
        pilotsettings = {0, defaultteam, "PILOT"};
        Flight::TearDown();
    }
    std::string cwd, savedlogin;
    bool hadlogin = false;
};

TEST_F(StartWorld, BuildsM2WithTheLocalPilotInTheFirstFreeSlotAndTheEnvironmentInSlot0) {
    setenv("LOGNAME", "averyverylongname", 1);
    pilotsettings = {4, 5, "PILOT"};
    initgamedata();
    EXPECT_EQ(startmap, "m2.map");
    EXPECT_EQ(gametime, 0);
    EXPECT_GT(numspheres, 1);
    // The map's turrets stand from slot 2 on, so slot 1 is the first free one.
    EXPECT_EQ(myid, firstpilot);
    ASSERT_GT(numturrets, 0);
    for (int s = firstturretslot; s < firstturretslot + numturrets; s++) EXPECT_NE(players[s], nullptr) << s;
    Player &local = *players[myid];
    EXPECT_EQ(local.shiptype, 4);
    EXPECT_EQ(local.team, 5);
    // The login name replaces the default PILOT and is cut to 10 characters.
    EXPECT_STREQ(local.name, "averyveryl");
    ASSERT_NE(players[0], nullptr);
    EXPECT_EQ(players[0]->shiptype, 9);
    EXPECT_STREQ(players[0]->name, "Environment");
    EXPECT_EQ(players[0]->spherenum, 0);
    for (const auto &point : spherepoints)
        for (float c : point) {
            EXPECT_GE(c, -1.0f);
            EXPECT_LE(c, 0.99f + 1e-6f);
        }
}

TEST_F(StartWorld, AChosenNameStays) {
    setenv("LOGNAME", "someone", 1);
    // A name other than the default PILOT is kept, although LOGNAME offers another.
    pilotsettings = {0, 2, "Ace"};
    initgamedata();
    EXPECT_STREQ(players[myid]->name, "Ace");
}

}  // namespace
