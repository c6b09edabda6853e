// The craft and equipment tables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "world/random.h"
#include "world/vehicles.h"

namespace {

// Fills the tables again before each test, so no test depends on what another left in them.
class Vehicles : public ::testing::Test {
protected:
    void SetUp() override { fillvehicletables(); }
};

TEST_F(Vehicles, RowsOfTheClassTable) {
    // The rows below are filled by position, so this field order is their key. Two neighbours of
    // the same type swapped here or in a row still compile and show up only as failed comparisons.
    struct Row {
        const char *name, *shortname;
        int maxmissiles, model, flamemodel, cockpitmodel, cockpitflame, secondary, count;
        int gun, fires, stationary;
        float roll, pitch, yaw, maxvelocity, thrust, drag, flamescale, cockpitscale, shields, maxshields, minspeed;
        int score;
    };
    // The row index is the class number, so the order matters as much as the values. A row too
    // many does not compile; a row too few leaves null names at the end, which the string
    // comparison reports as a mismatch.
    const Row rows[numvehicleclasses] = {
        {"FA-24b Barrage", "FA-24b", 4,    14, 16,     17, 18, 1,  4,  1,     1,  0, 0.17f,
         -0.12f,           0.1f,     0.8f, 16, 0.003f, 1,  1,  50, 60, 0.06f, 300},
        {"EA-11 Wizard", "EA-11", 12,    98,    99, 5,      18,   4,    5,  1,  1,     0,
         0.25f,          -0.18f,  0.25f, 0.95f, 25, 0.012f, 1.5f, 1.3f, 40, 50, 0.08f, 250},
        {"A-13 Divine Wind",
         "A-13",
         8,
         24,
         26,
         5,
         5,
         6,
         1,
         1,
         1,
         0,
         0.25f,
         -0.17f,
         0.12f,
         1.0f,
         20,
         0.005f,
         1,
         1,
         50,
         60,
         0.06f,
         250},
        {"F-11 Plasma Storm",
         "F-11",
         8,
         12,
         15,
         5,
         5,
         5,
         1,
         1,
         1,
         0,
         0.22f,
         -0.18f,
         0.15f,
         0.75f,
         20,
         0.001f,
         1,
         1,
         50,
         60,
         0.06f,
         420},
        {"F-12c Whisper", "F-12c", 8,    92,   103, 5,      103,  3,    6,  1,  1,     0,
         0.17f,           -0.12f,  0.1f, 1.2f, 10,  0.005f, 1.2f, 1.5f, 40, 60, 0.06f, 425},
        {"FA-10 Archer", "FA-10", 8,     93,   95, 5,      5,    2,    6,  1,  1,    0,
         0.17f,          -0.12f,  0.25f, 1.3f, 16, 0.002f, 1.2f, 1.5f, 40, 60, 0.2f, 475},
        {"Gun Cannon", "G-1A", 8,     23,    5,  5,      5, 2,    0,  1,  0,     1,
         0.17f,        -0.12f, 0.25f, 2e-6f, 40, 0.012f, 1, 1.5f, 95, 95, 1e-7f, 200},
        {"Phalanx Cannon", "G-1(AC)", 8,     30, 5,     5, 5,    5,  1,  0,     1,  1, 0.17f,
         -0.12f,           0.25f,     2e-6f, 40, 0.01f, 1, 1.5f, 95, 95, 1e-6f, 475},
        {"Nuke Gun", "G-1",  8,     23,    5,  5,     5, 6,    1,  1,  1,     1,
         0.17f,      -0.12f, 0.25f, 2e-6f, 40, 0.01f, 1, 1.5f, 95, 95, 1e-6f, 200},
        {"Stationary Drone",
         "Drone",
         8,
         108,
         5,
         5,
         5,
         2,
         0,
         0,
         0,
         1,
         0.17f,
         -0.12f,
         0.25f,
         2e-6f,
         40,
         0.012f,
         1,
         1.5f,
         25,
         25,
         1e-7f,
         200},
        {"Moving Drone", "Drone", 8,     1,    29, 5,      5, 2,    0,  0,  0,     0,
         0.17f,          -0.12f,  0.25f, 0.5f, 20, 0.012f, 1, 1.5f, 75, 75, 1e-7f, 200},
        {"Enemy Fighter", "EF-3A", 8,     27,   28, 5,      5, 1,    2,  1,  1,     0,
         0.17f,           -0.12f,  0.25f, 0.6f, 20, 0.012f, 1, 1.5f, 40, 70, 1e-7f, 300},
        {"EMD Turret", "G-9(E)", 8,     4,     5,  5,      5, 4,    8,  1,  1,     1,
         0.17f,        -0.12f,   0.25f, 2e-6f, 40, 0.012f, 1, 1.5f, 60, 60, 1e-7f, 250},
        {"Enemy Fighter", "EF-5", 4,    8,    9,  8,      18, 1, 3,  1,  1,     0,
         0.17f,           -0.12f, 0.1f, 0.8f, 16, 0.003f, 1,  1, 50, 60, 0.06f, 420},
    };
    for (int c = 0; c < numvehicleclasses; c++) {
        SCOPED_TRACE(c);
        const Row &r = rows[c];
        const VehicleClass &v = vehicleclasses[c];
        // Compares the characters, since comparing the two pointers would fail even for equal
        // names.
        EXPECT_STREQ(v.name, r.name);
        EXPECT_STREQ(v.shortname, r.shortname);
        EXPECT_EQ(v.maxmissiles, r.maxmissiles);
        EXPECT_EQ(v.model, r.model);
        EXPECT_EQ(v.flamemodel, r.flamemodel);
        EXPECT_EQ(v.cockpitmodel, r.cockpitmodel);
        EXPECT_EQ(v.cockpitflamemodel, r.cockpitflame);
        EXPECT_EQ(v.defaultsecondary, r.secondary);
        EXPECT_EQ(v.defaultcount, r.count);
        EXPECT_EQ(v.hasgun, r.gun);
        EXPECT_EQ(v.firessecondary, r.fires);
        EXPECT_EQ(v.stationary, r.stationary);
        // The rates are compared exactly, with no tolerance: both sides must hold the same float,
        // so even a tiny change to a table value is reported.
        EXPECT_EQ(v.rollrate, r.roll);
        EXPECT_EQ(v.pitchrate, r.pitch);
        EXPECT_EQ(v.yawrate, r.yaw);
        EXPECT_EQ(v.maxvelocity, r.maxvelocity);
        EXPECT_EQ(v.maxthrust, r.thrust);
        EXPECT_EQ(v.drag, r.drag);
        EXPECT_EQ(v.flamescale, r.flamescale);
        EXPECT_EQ(v.cockpitflamescale, r.cockpitscale);
        EXPECT_EQ(v.shields, r.shields);
        EXPECT_EQ(v.maxshields, r.maxshields);
        EXPECT_EQ(v.minspeed, r.minspeed);
        EXPECT_EQ(v.scorevalue, r.score);
    }
}

// Rules that must hold for a newly added class too, whatever its numbers are.
TEST_F(Vehicles, WholeTableRules) {
    for (int c = 0; c < numvehicleclasses; c++) {
        SCOPED_TRACE(c);
        const VehicleClass &v = vehicleclasses[c];
        // The player step divides by the top speed.
        EXPECT_GT(v.maxvelocity, 0.0f);
        // The sign sets the direction of the pitch control. With the turn taken as pitchrate *
        // (0.5 - stick), a rate of -0.12 and a stick of 1 give +0.06; a positive rate would turn
        // the nose the other way.
        EXPECT_LT(v.pitchrate, 0.0f);
        // Equal values are allowed, as in the Gun Cannon's 95 and 95; the Barrage has 50 against
        // 60.
        EXPECT_GE(v.maxshields, v.shields);
        // Fixed emplacements are exactly the ones that crawl at 2e-6.
        EXPECT_EQ(v.stationary == 1, v.maxvelocity == 2e-6f);
        // The front end names only the missile rack as a class's weapon.
        ASSERT_TRUE(validkind(v.defaultsecondary));
        // Both sides are bools, so this works in both directions: a class with secondary 1 needs a
        // short name there, and a class with any other secondary needs an empty one. The assert
        // before it stops the test before a bad kind can index the table.
        EXPECT_EQ(std::strlen(equipment[v.defaultsecondary].shortname) == 0, v.defaultsecondary != 1);
        // Strictly less, to leave room for the closing NUL. The longest name, "F-11 Plasma Storm",
        // has 17 characters and needs 18 bytes.
        EXPECT_LT(std::strlen(v.name), sizeof v.name);
    }
    // Classes that start with their secondary selected but no ammunition.
    for (int c : {6, 9, 10}) EXPECT_EQ(vehicleclasses[c].defaultcount, 0) << c;
    // This 16-character name would come out shorter if it were cut to fit its field.
    EXPECT_EQ(std::strlen(vehicleclasses[9].name), std::strlen("Stationary Drone"));
}

TEST_F(Vehicles, EquipmentKinds) {
    const Equipment &missile = equipment[kindmissile];
    EXPECT_STREQ(missile.name, "SSM-25 missile rack");
    EXPECT_STREQ(missile.shortname, "Missile Racks");
    EXPECT_EQ(missile.respawnrange, 15000);
    // An amount is the base plus a draw modulo the range, so 1 and 8 give from 1 to 8 missiles.
    EXPECT_EQ(missile.amountbase, 1);
    EXPECT_EQ(missile.amountrange, 8);
    EXPECT_EQ(missile.model, 111);
    EXPECT_EQ(missile.minrange, 125.0f);
    EXPECT_EQ(missile.maxrange, 750.0f);
    // The expected value is computed in double, so a value rounded to float needs a small
    // tolerance.
    EXPECT_NEAR(missile.cone, M_PI * 0.05, 1e-7);

    const Equipment &shields = equipment[kindshields];
    EXPECT_STREQ(shields.name, "SRP-9 shield regeneration pack");
    EXPECT_STREQ(shields.shortname, "");
    EXPECT_EQ(shields.respawnrange, 70000);
    // With the range of 40 this gives amounts from 10 to 49.
    EXPECT_EQ(shields.amountbase, 10);
    EXPECT_EQ(shields.amountrange, 40);
    EXPECT_EQ(shields.model, 108);

    const Equipment &pilot = equipment[kindpilot];
    EXPECT_STREQ(pilot.name, "MIA Replacement Pilot");
    EXPECT_STREQ(pilot.shortname, "Replacement");
    EXPECT_EQ(pilot.respawnrange, 22000);
    EXPECT_EQ(pilot.amountrange, 5);
    EXPECT_EQ(pilot.model, 14);
    EXPECT_EQ(pilot.maxrange, 1200.0f);

    // These kinds keep blank rows. Their zero ranges are what the random helpers must cope with,
    // since a remainder by zero is undefined.
    for (int k : {0, 2, 3, 4, 5, 6, 7, 8}) {
        EXPECT_EQ(equipment[k].name[0], '\0') << k;
        EXPECT_EQ(equipment[k].model, 0) << k;
        EXPECT_EQ(equipment[k].respawnrange, 0) << k;
    }
}

// Each call for a kind in the table uses up one random number, even when its range is 0. Skipping
// the draw would shift every later number from the same seed.
TEST_F(Vehicles, RandomPartsKeepTheDrawOrderEvenForEmptyRanges) {
    zsrand(21);
    // Records the first three draws; seeding again with 21 replays them for the calls under test.
    // The declarations run left to right, so a is surely the first.
    int a = zrand(), b = zrand(), c = zrand();
    zsrand(21);
    // The first draw goes here: 1100 plus a remainder below 15000, so a delay from 1100 to 16099.
    EXPECT_EQ(equipmentrespawndelay(kindmissile), 1100 + a % 15000);
    EXPECT_EQ(equipmentrespawndelay(kindhive), 1100);  // range 0: no remainder by zero
    // Expects the third draw, which shows that the hive call before it used up b although its
    // result did not depend on it.
    EXPECT_EQ(equipmentamount(kindshields), 10 + c % 40);
    (void)b;
    zsrand(21);
    EXPECT_EQ(equipmentamount(kindnuke), 0);  // draws, adds nothing
    // The next number is b, so the nuke call took a even though it returned 0.
    EXPECT_EQ(zrand(), b);
    // A kind from outside the table draws nothing.
    zsrand(21);
    // Both 11 and -1 must be turned away before the draw, so the next number is still a.
    EXPECT_EQ(equipmentamount(11), 0);
    EXPECT_EQ(equipmentamount(-1), 0);
    EXPECT_EQ(zrand(), a);
}

}  // namespace
