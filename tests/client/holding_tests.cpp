// The frame loop's holding sphere: pilots whose death ended without a respawn
// of their own wait in sphere 0, and a mission releases them after 500 cs by
// their respawn mode.
#include <gtest/gtest.h>

#include "client/frameloop.h"
#include "world/events.h"
#include "world/hooks.h"
#include "world/missionevents.h"
#include "world/player.h"
#include "world/random.h"
#include "world/rock.h"
#include "world/tables.h"
#include "world/vehicles.h"

namespace {

// Each test puts pilots through two steps: respawnwaitingpilots() takes their requests into sphere
// 0 and stamps holdtime, then releaseheldpilots() acts on the respawn mode once gametime has moved
// far enough. The clock moves only when a test changes it, so the limits can be hit exactly.
class Holding : public ::testing::Test {
protected:
    void SetUp() override {
        resetworld();
        resethooks();
        zsrand(1);
        fillvehicletables();
        for (int s = 0; s < 3; s++) {
            spheres[s] = new Sphere;
            spheres[s]->radius = 200.0f;
            spheres[s]->shape = shapeball;
            spheres[s]->entry = sphereentry(s);
        }
        // Sphere 0 is the holding sphere, which leaves 1 and 2 as places to be released to.
        numspheres = 3;
        myid = 1;
        createplayer(1, 3);
        currentmission = &mission;
        gametime = 1000;
    }
    void TearDown() override {
        // The mission is a member of the fixture, so the global pointer must not outlive it.
        currentmission = nullptr;
        resetworld();
    }
    // A pilot whose death timer ran out in sphere 2 with respawn mode `mode`.
    Player &waiting(int slot, int mode) {
        createplayer(slot, 3);
        Player &p = *players[slot];
        p.setsphere(2);
        p.deathsphere = 2;
        p.respawnmode = int8_t(mode);
        p.energy = -5.0f;
        // The request only queues the slot; nothing moves until respawnwaitingpilots() runs.
        requestrespawn(slot);
        return p;
    }
    MissionState mission{};
};

TEST_F(Holding, ARequestMovesThePilotToSphere0AndHoldsIt) {
    Player &p = waiting(4, 0);
    respawnwaitingpilots();
    EXPECT_EQ(p.spherenum, 0);
    EXPECT_FLOAT_EQ(positions[4].spherenum, 0.0f);
    EXPECT_EQ(p.holdtime, gametime);
    EXPECT_EQ(p.pilot.substate, 6);
    EXPECT_FLOAT_EQ(p.energy, vehicleclasses[3].shields);
    // 0 means the queue is empty: the request was used up and cannot move the pilot twice.
    EXPECT_EQ(takerespawnrequest(), 0);
}

TEST_F(Holding, ReleasedAfterMoreThan500csByRespawnMode) {
    Player &back = waiting(4, 1);
    waiting(5, 0);
    Player &random = waiting(6, 2);
    respawnwaitingpilots();

    // Held at 1000, so 1500 is still too early and 1501 is the first time that releases.
    gametime += 500;  // exactly the holding time: nobody leaves yet
    releaseheldpilots();
    EXPECT_EQ(back.spherenum, 0);
    // Slot 5 is looked up in the table, not through a kept reference, because its release removes
    // the player.
    EXPECT_NE(players[5], nullptr);

    gametime += 1;
    releaseheldpilots();
    EXPECT_EQ(back.spherenum, 2);    // where it died
    EXPECT_EQ(players[5], nullptr);  // removed
    EXPECT_FLOAT_EQ(positions[5].state, 0.0f);
    EXPECT_GE(random.spherenum, 1);
    EXPECT_LT(random.spherenum, numspheres);
    EXPECT_EQ(random.deathtimer, 0.0f);
}

TEST_F(Holding, AFighterSweepIsWonWhenTheLastEnemyIsRemoved) {
    mission.missiontype = 1;
    clearoutcome();
    players[1]->setteam(2);
    Player &friendly = waiting(4, 1);
    friendly.setteam(2);
    // The only pilot not on team 2; mode 0 removes it on release, which leaves no enemy.
    Player &enemy = waiting(5, 0);
    enemy.setteam(3);
    respawnwaitingpilots();
    gametime += 501;
    releaseheldpilots();
    EXPECT_EQ(players[5], nullptr);
    EXPECT_EQ(missiondone, 1);
}

TEST_F(Holding, TheLocalPilotIsNeverReleasedByTheMission) {
    Player &me = *players[1];
    me.setsphere(0);
    // Held for 1000 cs with mode 0, which would remove any other pilot.
    me.holdtime = 0;
    me.respawnmode = 0;
    releaseheldpilots();
    EXPECT_NE(players[1], nullptr);
    EXPECT_EQ(me.spherenum, 0);
}

}  // namespace
