// The targeting commands as tables: pilots placed around the local pilot,
// powerups and gates present or not, and the target each command leaves.
#include <gtest/gtest.h>

#include <cmath>

#include "client/config/pilotconfig.h"
#include "client/hud/targeting.h"
#include "world/hooks.h"
#include "world/player.h"
#include "world/random.h"
#include "world/rock.h"
#include "world/tables.h"
#include "world/vehicles.h"

namespace {

// Each test starts with the local pilot alone in slot 1, inside sphere 1, with sphere 2 as the
// "elsewhere" to which others are moved. The tests then place entries, set me().target, run one
// command and read me().target back.
class Targeting : public ::testing::Test {
protected:
    void SetUp() override {
        resetworld();
        resethooks();
        zsrand(1);
        fillvehicletables();
        config.joystickmode = 0;
        for (int s = 1; s <= 2; s++) {
            spheres[s] = new Sphere;
            spheres[s]->radius = 5000.0f;
            spheres[s]->shape = shapeball;
            spheres[s]->entry = sphereentry(s);
        }
        // One past the highest index filled above, so spheres 1 and 2 both fall inside the count;
        // index 0 gets no sphere here.
        numspheres = 3;
        myid = 1;
        createplayer(1, 3);
        // The local pilot's sphere is held twice, in the player and in myspherenum, and the two
        // must agree.
        me().setsphere(1);
        myspherenum = 1;
    }
    void TearDown() override { resetworld(); }
    Player &me() { return *players[1]; }
    // A pilot at a point; `sphere` 0 means the local one.
    Player &pilot(int slot, float x, float y, float z, int sphere = 1) {
        createplayer(slot, 3);
        players[slot]->setsphere(sphere);
        positions[slot].x = x;
        positions[slot].y = y;
        positions[slot].z = z;
        return *players[slot];
    }
    // Powerups, rocks and gates share the positions table with the pilots, so an entry number here
    // is also the number a command leaves in target. The sphere number is stored as a float.
    static void present(int entry, int sphere = 1) {
        positions[entry].state = statepresent;
        positions[entry].spherenum = float(sphere);
    }
};

TEST_F(Targeting, InViewTakesTheHighestSlotWithinNineDegrees) {
    const Vector ahead(0.0f, 1.0f, 0.0f);
    struct Case {
        float degrees;  // off the view, in the x-y plane
        bool taken;
    };
    const Case cases[] = {{0.0f, true}, {8.0f, true}, {10.0f, false}, {180.0f, false}};
    for (const Case &c : cases) {
        // Cleared for each case, or the 9 from a hit would still stand after a miss.
        me().target = 0;
        // The view runs along +y, so the sine goes to x and the cosine to y: 8 degrees puts the
        // pilot near (13.9, 99.0), 10 degrees near (17.4, 98.5).
        float a = c.degrees * float(M_PI) / 180.0f;
        pilot(9, 100.0f * std::sin(a), 100.0f * std::cos(a), 0.0f);
        targetinview(ahead);
        EXPECT_EQ(me().target, c.taken ? 9 : 0) << c.degrees << " degrees";
    }
    // Exactly ahead with rounding that pushes the cosine past 1 still counts.
    pilot(12, 0.0f, 1e-3f, 0.0f);
    pilot(4, 0.0f, 50.0f, 0.0f);
    me().target = 0;
    targetinview(ahead);
    // Slot 9 still stands at 180 degrees from the last case, which leaves 4 and 12 as the pilots
    // ahead.
    EXPECT_EQ(me().target, 12);
    // Hidden, dead or elsewhere.
    players[12]->deathtimer = 10.0f;
    players[9]->setsphere(2);
    me().target = 0;
    targetinview(ahead);
    // Slot 12 has not moved, but its running death timer rules it out, so the choice falls to 4.
    EXPECT_EQ(me().target, 4);
}

TEST_F(Targeting, NearestSkipsHiddenPilotsWithoutTheSensor) {
    pilot(3, 500.0f, 0.0f, 0.0f);
    pilot(5, 200.0f, 0.0f, 0.0f).inventory[inventoryoffradar] = 1;
    pilot(6, 300.0f, 0.0f, 0.0f);
    pilot(7, 300.0f, 0.0f, 0.0f);
    pilot(8, 9000.0f, 0.0f, 0.0f);
    // The x values serve as distances: 5 is nearest at 200 but off the radar, 6 and 7 tie at 300,
    // and 3 is at 500.
    targetnearest();
    EXPECT_EQ(me().target, 6) << "equal distances keep the lower slot; 5 is hidden";
    // The sensor lifts the hiding, so 5 at 200 now beats the current target 6 at 300.
    me().inventory[inventorysensor] = 1;
    targetnearest();
    EXPECT_EQ(me().target, 5);
    players[3]->inventory[inventoryoffradar] = 0;
    players[5]->setsphere(2);
    players[6]->setsphere(2);
    players[7]->setsphere(2);
    players[3]->setsphere(2);
    me().target = 0;
    targetnearest();
    EXPECT_EQ(me().target, 0) << "only one beyond 8,000 units is left";
}

TEST_F(Targeting, NextWrapsOverThePilotsOnly) {
    struct Case {
        int from, want;
    };
    pilot(3, 10.0f, 0.0f, 0.0f);
    pilot(20, 10.0f, 0.0f, 0.0f);
    pilot(30, 10.0f, 0.0f, 0.0f).inventory[inventoryoffradar] = 1;
    // From 20 the search passes the hidden 30, wraps, and passes the local pilot's own slot 1 to
    // reach 3. Targets that are no pilot, such as 70 or 230, start again at the lowest one.
    const Case cases[] = {{0, 3}, {3, 20}, {20, 3}, {62, 3}, {70, 3}, {230, 3}, {1, 3}};
    for (const Case &c : cases) {
        me().target = c.from;
        targetnext();
        EXPECT_EQ(me().target, c.want) << "from " << c.from;
    }
    me().inventory[inventorysensor] = 1;
    me().target = 20;
    targetnext();
    EXPECT_EQ(me().target, 30);
    // Only the local pilot is left, so the unchanged 62 also shows that the command never offers a
    // pilot himself.
    removeplayer(3);
    removeplayer(20);
    removeplayer(30);
    me().target = 62;
    targetnext();
    EXPECT_EQ(me().target, 62) << "no candidate: unchanged";
}

TEST_F(Targeting, NextPowerupAndNextGateWrapWithinTheirKind) {
    present(65);
    present(70);
    present(75);
    present(66, 2);         // another sphere
    present(rockentry(5));  // a rock is never a powerup
    present(220);
    present(230);
    struct Case {
        int from, want;
        void (*command)();
    };
    // From 65 the step goes to 70 because 66 lies in sphere 2. A target of another kind starts at
    // the lowest entry of the wanted kind: pilot 4 gives 65, powerup 70 gives gate 220.
    const Case cases[] = {{65, 70, nextpup},  {70, 75, nextpup},    {75, 65, nextpup},    {4, 65, nextpup},
                          {230, 65, nextpup}, {220, 230, nextport}, {230, 220, nextport}, {70, 220, nextport}};
    for (const Case &c : cases) {
        me().target = c.from;
        c.command();
        EXPECT_EQ(me().target, c.want) << "from " << c.from;
    }
    // The rock and entry 66 in the other sphere stay present, so the search still meets entries
    // that it must turn down.
    positions[65].state = stateabsent;
    positions[70].state = stateabsent;
    positions[75].state = stateabsent;
    me().target = 220;
    nextpup();
    EXPECT_EQ(me().target, 220) << "no powerup: a gate target is not replaced by a rock";
}

TEST_F(Targeting, NextWeaponStepsThroughLoadedWeapons) {
    struct Case {
        int inventory[8];
        int from, want;
    };
    // The index is the weapon number and the value its load. With 1 and 3 loaded, 3 wraps straight
    // to 1 without stopping at none; with only 1 loaded, 1 goes to 0 and 0 back to 1.
    const Case cases[] = {
        {{0, 3, 0, 0, 0, 0, 0, 0}, 1, 0},  // only the current one: alternates with none
        {{0, 3, 0, 0, 0, 0, 0, 0}, 0, 1},
        {{0, 3, 0, 2, 0, 0, 0, 0}, 1, 3},
        {{0, 3, 0, 2, 0, 0, 0, 0}, 3, 1},
        {{0, 0, 0, 0, 0, 0, 0, 1}, 6, 7},
        {{0, 0, 0, 0, 0, 0, 0, 0}, 4, 0},
        {{0, 1, 0, 0, 0, 0, 0, 0}, 99, 1},  // a secondary outside the slots starts from none
    };
    for (const Case &c : cases) {
        for (int i = 0; i < 8; i++) me().inventory[i] = c.inventory[i];
        me().secondary = c.from;
        // Opened before each call, so the 1 checked below was set by that call.
        me().switchlatch = 0;
        nextweapon();
        EXPECT_EQ(me().secondary, c.want) << "from " << c.from;
        EXPECT_EQ(me().switchlatch, 1);
    }
    // With the joystick the latch holds the weapon until it is opened.
    config.joystickmode = 1;
    // The last case left the latch at 1 and only weapon 1 loaded. Without the joystick this call
    // would step from 1 to 0, so staying at 1 is the latch at work.
    me().secondary = 1;
    nextweapon();
    EXPECT_EQ(me().secondary, 1);
    // The config is global and outlives the fixture, so the mode is put back for whatever test
    // runs next.
    config.joystickmode = 0;
}

}  // namespace
