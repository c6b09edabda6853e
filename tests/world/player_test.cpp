// The player record and the slots: construction, filling and emptying the
// 62 pilot slots, names, teams, spheres, the second body and the steering's
// view of a pilot.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fixture.h"
#include "world/hooks.h"
#include "world/player.h"
#include "world/random.h"
#include "world/steering.h"
#include "world/tables.h"
#include "world/vehicles.h"

namespace {

// What the world asked of the program around it.
struct Calls {
    std::vector<std::string> soundsmade;
    std::vector<uintptr_t> soundsdeleted;
    std::vector<int> departures;
    std::vector<std::string> skins;
    std::vector<int> chaseviews;
    int viewclears = 0;
};
Calls calls;
uintptr_t nextsound = 0x100;

Sound *makesound(const char *file, int loop, int size, float nearrange, float farrange) {
    calls.soundsmade.push_back(std::string(file) + " " + std::to_string(loop) + " " + std::to_string(size) + " " +
                               std::to_string(int(nearrange)) + " " + std::to_string(int(farrange)));
    return reinterpret_cast<Sound *>(nextsound++);
}
void dropsound(Sound *s) { calls.soundsdeleted.push_back(reinterpret_cast<uintptr_t>(s)); }
void leftgame(int slot) { calls.departures.push_back(slot); }
void loadskin(const char *label) { calls.skins.push_back(label); }
void chaseview(int on) { calls.chaseviews.push_back(on); }
void clearview() { calls.viewclears++; }
// The view looks 30 degrees up and 90 to the left.
int lookupleft(float *pitch, float *heading) {
    *pitch = 30.0f;
    *heading = -90.0f;
    return 1;
}
uint32_t glname(int index) { return 1000u + uint32_t(index); }
const char *version() { return "TEST 9.9"; }

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetworld();
        resethooks();
        fillvehicletables();
        zsrand(1);
        calls = Calls();
        worldhooks.newsound = makesound;
        worldhooks.deletesound = dropsound;
        worldhooks.recordleftgame = leftgame;
        worldhooks.loadsphereskin = loadskin;
        worldhooks.setchaseview = chaseview;
        worldhooks.clearviewangles = clearview;
        worldhooks.textureglname = glname;
        worldhooks.versiontext = version;
        capturelog();
    }
    void TearDown() override {
        resetworld();
        resethooks();
    }
};

int occupied() {
    int n = 0;
    for (Player *p : players)
        if (p) n++;
    return n;
}

TEST_F(PlayerTest, NewRecordHoldsItsStartValues) {
    Player p;
    EXPECT_STREQ(p.status, "ZORNA RELEASE TEST 9.9 - press 'H' for help");
    EXPECT_STREQ(p.name, "PILOT");
    EXPECT_FLOAT_EQ(p.energy, 50.0f);
    EXPECT_EQ(p.team, 2);
    EXPECT_EQ(p.shiptype, 3);
    EXPECT_EQ(p.respawnmode, 1);
    EXPECT_FLOAT_EQ(p.hitflash, 2.0f);
    EXPECT_FLOAT_EQ(p.speed, 0.005f);
    EXPECT_FLOAT_EQ(p.hudlevel, 1.0f);
    const float controls[4] = {0.5f, 0.5f, 1.0f, 0.5f};
    for (int i = 0; i < 4; i++) {
        EXPECT_FLOAT_EQ(p.controls[i], controls[i]);
        EXPECT_FLOAT_EQ(p.appliedcontrols[i], controls[i]);
    }
    for (int n : p.inventory) EXPECT_EQ(n, 0);
    for (const Ship *s : {&p.ship, &p.ship2}) {
        EXPECT_FLOAT_EQ(s->position.x, 5.0f);
        EXPECT_FLOAT_EQ(s->position.z, 0.0f);
    }
    EXPECT_FLOAT_EQ(p.motion.position.x, 5.0f);
    EXPECT_FLOAT_EQ(p.motion.forward.z, -1.0f);
    EXPECT_EQ(p.pilot.pilotmode, 4);
    EXPECT_EQ(p.pilot.substate, 4);
    EXPECT_EQ(p.pilot.leader, 1);
    EXPECT_EQ(p.pilot.powergoal, 999);
    EXPECT_FLOAT_EQ(p.trail.samples[49].point.x, 1.0f);
    ASSERT_EQ(calls.soundsmade.size(), 2u);
    EXPECT_EQ(calls.soundsmade[0], "engine.wav 1 50 5 100");
    EXPECT_EQ(calls.soundsmade[1], "minigun-8.wav 0 50 10 150");
    EXPECT_EQ(calls.viewclears, 1);
}

// The debris takes its draws first, particle by particle, in the order the
// particle itself draws them; nothing else in the record draws.
TEST_F(PlayerTest, DebrisDrawsFromTheGeneratorInOrder) {
    zsrand(77);
    Player p;
    int after = zrand();
    zsrand(77);
    for (int i = 0; i < debrisparticles; i++) {
        Particle expected;
        EXPECT_FLOAT_EQ(p.debris[i].life, expected.life) << i;
        EXPECT_FLOAT_EQ(p.debris[i].speed, expected.speed) << i;
        EXPECT_FLOAT_EQ(p.debris[i].colour[0], expected.colour[0]) << i;
        EXPECT_FLOAT_EQ(p.debris[i].colour[1], expected.colour[1]) << i;
    }
    EXPECT_EQ(zrand(), after);
}

TEST_F(PlayerTest, SixtyTwoPilotsFillTheSlotsAndOneMoreFailsCleanly) {
    for (int i = 1; i <= lastpilot; i++) ASSERT_EQ(addplayer(i % 4, 0), i);
    EXPECT_EQ(occupied(), 62);
    EXPECT_EQ(players[0], nullptr);
    for (int i = 1; i <= lastpilot; i++) {
        EXPECT_EQ(players[i]->id, i);
        EXPECT_FLOAT_EQ(positions[i].state, 1.0f);
        EXPECT_EQ(players[i]->ship.owner, i);
        EXPECT_EQ(players[i]->ship.rounds[19].owner, i);
        EXPECT_EQ(players[i]->pilot.owner, i);
        EXPECT_EQ(players[i]->pilot.steering.owner, i);
    }
    size_t sounds = calls.soundsmade.size();
    myid = 5;
    // Full: no slot, no record, and makeme leaves the local pilot alone.
    EXPECT_EQ(addplayer(2, 0), 0);
    EXPECT_EQ(addplayer(2, 1), 0);
    EXPECT_EQ(myid, 5);
    EXPECT_EQ(occupied(), 62);
    EXPECT_EQ(calls.soundsmade.size(), sounds);
    EXPECT_FLOAT_EQ(positions[0].state, 0.0f);
}

TEST_F(PlayerTest, RemovingAPilotFreesItsSlotAndEntry) {
    for (int i = 1; i <= 6; i++) addplayer(1, 0);
    Sound *engine = players[4]->enginesound;
    Sound *minigun = players[4]->minigunsound;
    calls.soundsdeleted.clear();
    EXPECT_EQ(removeplayer(4), 1);
    EXPECT_EQ(players[4], nullptr);
    EXPECT_FLOAT_EQ(positions[4].state, 0.0f);
    EXPECT_EQ(occupied(), 5);
    // The minigun's wave goes first, then the engine's.
    ASSERT_EQ(calls.soundsdeleted.size(), 2u);
    EXPECT_EQ(calls.soundsdeleted[0], reinterpret_cast<uintptr_t>(minigun));
    EXPECT_EQ(calls.soundsdeleted[1], reinterpret_cast<uintptr_t>(engine));
    EXPECT_EQ(calls.departures, std::vector<int>{4});
    // The freed slot is the first one taken again.
    EXPECT_EQ(addplayer(2, 0), 4);
    EXPECT_EQ(addplayer(2, 0), 7);
}

TEST_F(PlayerTest, RemovingAnEmptySlotOnlyClearsItsEntryAndRecordsTheDeparture) {
    positions[9].state = 3.0f;
    flags[2].carrier = 30;
    EXPECT_EQ(removeplayer(9), 1);
    EXPECT_FLOAT_EQ(positions[9].state, 0.0f);
    EXPECT_EQ(calls.departures, std::vector<int>{9});
    EXPECT_EQ(flags[2].carrier, 30);
    EXPECT_TRUE(calls.soundsdeleted.empty());
}

TEST_F(PlayerTest, RemovingAFlagCarrierDropsTheFlag) {
    addplayer(1, 0);
    addplayer(1, 0);
    players[2]->carriedflag = 5;
    flags[5].carrier = 2;
    flags[3].carrier = 1;
    removeplayer(2);
    EXPECT_EQ(flags[5].carrier, 0);
    EXPECT_EQ(flags[3].carrier, 1);
    // A carried-flag value that names no flag writes nowhere outside the table.
    players[1]->carriedflag = 900;
    removeplayer(1);
    EXPECT_EQ(flags[3].carrier, 1);
}

// A pilot who leaves takes every aim at him along, ours and the computer
// pilots' alike: no target to keep a range to his last place, no lock to
// fire at, and nothing handed on to whoever takes the slot next. Aims at
// anyone else stay.
TEST_F(PlayerTest, RemovingAPilotDropsEveryTargetAndLockOnHim) {
    for (int i = 1; i <= 4; i++) addplayer(1, i == 1);
    ASSERT_EQ(myid, 1);
    struct Aim {
        int slot, target, lock;
    } aims[] = {{1, 4, 4}, {2, 4, 0}, {3, 2, 4}, {4, 2, 2}};
    for (const Aim &a : aims) {
        players[a.slot]->target = a.target;
        players[a.slot]->targetlock = a.lock;
    }
    removeplayer(4);
    const Aim left[] = {{1, 0, 0}, {2, 0, 0}, {3, 2, 0}};
    for (const Aim &a : left) {
        EXPECT_EQ(players[a.slot]->target, a.target) << "pilot " << a.slot;
        EXPECT_EQ(players[a.slot]->targetlock, a.lock) << "pilot " << a.slot;
    }
    ASSERT_EQ(addplayer(2, 0), 4);
    for (int i = 1; i <= 3; i++) EXPECT_NE(players[i]->target, 4) << "pilot " << i << " aims at the newcomer";
}

TEST_F(PlayerTest, ItPlayerPassesToTheLowestRemainingSlot) {
    for (int i = 1; i <= 9; i++) addplayer(1, 0);
    for (int i : {1, 2, 4, 5, 6, 7, 8}) removeplayer(i);
    itguy = 9;
    removeplayer(9);
    EXPECT_EQ(itguy, 3);
    removeplayer(3);
    EXPECT_EQ(itguy, 3);  // nobody left: unchanged
    EXPECT_EQ(occupied(), 0);
}

TEST_F(PlayerTest, IndexesFromOutsideAreRefused) {
    addplayer(1, 0);
    Player &p = *players[1];
    EXPECT_EQ(removeplayer(-1), 0);
    EXPECT_EQ(removeplayer(63), 0);
    EXPECT_EQ(addplayer(-1, 0), 0);
    EXPECT_EQ(addplayer(numvehicleclasses, 1), 0);
    EXPECT_EQ(createplayer(63, 1), 0);
    EXPECT_EQ(createplayer(-5, 1), 0);
    EXPECT_EQ(createplayer(3, 99), 0);
    EXPECT_EQ(players[3], nullptr);
    EXPECT_EQ(p.init(70, 1), 0);
    EXPECT_EQ(p.init(1, -1), 0);
    EXPECT_EQ(p.id, 1);
    EXPECT_EQ(p.setteam(7), 0);
    EXPECT_EQ(p.setteam(-1), 0);
    EXPECT_EQ(p.team, 2);
    EXPECT_EQ(p.setsphere(16), 0);
    EXPECT_EQ(p.setsphere(-1), 0);
    EXPECT_EQ(p.spherenum, 1);
    EXPECT_EQ(occupied(), 1);
}

TEST_F(PlayerTest, CreatingOnATakenSlotReusesTheRecord) {
    ASSERT_EQ(createplayer(6, 1), 1);
    Player *first = players[6];
    loggedlines.clear();
    ASSERT_EQ(createplayer(6, 4), 1);
    EXPECT_EQ(players[6], first);
    EXPECT_EQ(first->shiptype, 4);
    EXPECT_FLOAT_EQ(first->energy, vehicleclasses[4].shields);
    // The respawn that follows may log too (no sphere is loaded here).
    ASSERT_GE(loggedlines.size(), 1u);
    EXPECT_EQ(loggedlines[0], "ERROR 12: Shouldn't ever see this.\n");
}

TEST_F(PlayerTest, LocalPilotGetsCockpitModelsAndItsDefaultSecondary) {
    myid = 0;
    int slot = addplayer(2, 1);
    ASSERT_EQ(slot, 1);
    EXPECT_EQ(myid, 1);
    const VehicleClass &vc = vehicleclasses[2];
    Player &me = *players[1];
    EXPECT_EQ(me.flamelist, uint32_t(vc.cockpitflamemodel));
    EXPECT_EQ(me.ship.modellist, uint32_t(vc.cockpitmodel));
    EXPECT_EQ(me.secondary, vc.defaultsecondary);
    EXPECT_EQ(me.inventory[vc.defaultsecondary], vc.defaultcount);
    EXPECT_EQ(me.spherenum, 1);
    EXPECT_FLOAT_EQ(me.energy, vc.shields);
    EXPECT_EQ(calls.chaseviews, std::vector<int>{0});

    // Any other pilot flies the exterior set.
    int other = addplayer(2, 0);
    EXPECT_EQ(players[other]->ship.modellist, uint32_t(vc.model));
    EXPECT_EQ(players[other]->flamelist, uint32_t(vc.flamemodel));
    EXPECT_EQ(players[other]->ship2.modellist, 5u);
    EXPECT_EQ(players[other]->ship2.texture, 0u);
    EXPECT_EQ(players[other]->ship.texture, 1002u);  // team 2's texture
    EXPECT_EQ(calls.chaseviews.size(), 1u);
}

// A pilot created as ours is in the local sphere at once (the HUD, the
// targeting, the radar and the fog read myspherenum), its skin loaded;
// creating any other pilot leaves both alone.
TEST_F(PlayerTest, ThePilotCreatedAsOursEntersTheLocalSphere) {
    Sphere *s = addsphere(1, 100.0f, shapeball);
    std::snprintf(s->label, sizeof s->label, "%s", "bluesky");
    myspherenum = 0;  // where a debriefing left the last pilot
    int slot = addplayer(2, 1);
    ASSERT_EQ(slot, myid);
    EXPECT_EQ(players[slot]->spherenum, 1);
    EXPECT_EQ(myspherenum, 1);
    EXPECT_FLOAT_EQ(positions[slot].spherenum, 1.0f);
    EXPECT_EQ(calls.skins, std::vector<std::string>{"bluesky"});

    players[slot]->setsphere(0);
    addplayer(2, 0);
    EXPECT_EQ(myspherenum, 0) << "another pilot is not ours";
    createplayer(slot, 3);  // ours again, on the record already there
    EXPECT_EQ(myspherenum, 1);
    EXPECT_EQ(calls.skins.size(), 2u);
}

// init picks the model set by the second body's cockpit flag, which only a
// deployed mission sets.
TEST_F(PlayerTest, InitFollowsTheCockpitFlagOfTheSecondBody) {
    const VehicleClass &vc = vehicleclasses[5];
    Player p;
    p.ship2.setcockpit(1);
    p.init(8, 5);
    EXPECT_EQ(p.ship.modellist, uint32_t(vc.cockpitmodel));
    EXPECT_EQ(p.flamelist, uint32_t(vc.cockpitflamemodel));
    EXPECT_FLOAT_EQ(p.flamescale, vc.cockpitflamescale);
    p.ship2.setcockpit(0);
    p.init(8, 5);
    EXPECT_EQ(p.ship.modellist, uint32_t(vc.model));
    EXPECT_FLOAT_EQ(p.flamescale, vc.flamescale);
    EXPECT_EQ(p.pilot.stationary, vc.stationary);
    positions[8].state = 0.0f;  // the record is not in the table
}

TEST_F(PlayerTest, NamesAreCutToBothTables) {
    addplayer(1, 0);
    Player &p = *players[1];
    p.setname("Vostok");
    EXPECT_STREQ(p.name, "Vostok");
    EXPECT_STREQ(playernames[1], "Vostok");

    std::string longname(300, 'n');
    longname[0] = 'A';
    p.setname(longname.c_str());
    EXPECT_EQ(std::strlen(p.name), size_t(namelength - 1));
    EXPECT_EQ(std::strlen(playernames[1]), size_t(playernamelength - 1));
    EXPECT_EQ(p.name[0], 'A');
    EXPECT_EQ(playernames[2][0], '\0');  // the neighbour is untouched

    // A format sequence in a name is text, not a format.
    p.setname("%s%n%d");
    EXPECT_STREQ(p.name, "%s%n%d");
}

TEST_F(PlayerTest, TeamAndSphereSetters) {
    addplayer(1, 0);
    addplayer(1, 1);
    Sphere *s = addsphere(3, 100.0f, shapeball);
    std::snprintf(s->label, sizeof s->label, "%s", "redsky");
    Player &other = *players[1];
    Player &me = *players[2];

    EXPECT_EQ(me.setteam(6), 1);
    EXPECT_EQ(me.team, 6);
    EXPECT_EQ(me.teamtexture, 1006u);
    EXPECT_EQ(me.ship.texture, 1006u);

    EXPECT_EQ(other.setsphere(3), 1);
    EXPECT_FLOAT_EQ(positions[1].spherenum, 3.0f);
    EXPECT_TRUE(calls.skins.empty());
    EXPECT_EQ(myspherenum, 1) << "another pilot's sphere is not the local one";

    EXPECT_EQ(me.setsphere(3), 1);
    EXPECT_EQ(me.spherenum, 3);
    EXPECT_EQ(myspherenum, 3);
    EXPECT_FLOAT_EQ(positions[2].spherenum, 3.0f);
    EXPECT_EQ(calls.skins, std::vector<std::string>{"redsky"});
    // The holding sphere has no record: the pilot moves, no skin is loaded.
    EXPECT_EQ(me.setsphere(0), 1);
    EXPECT_EQ(myspherenum, 0);
    EXPECT_EQ(calls.skins.size(), 1u);
}

// The second body is placed and turned with the first; it is stepped (and
// so turned by its own rates) only while its cockpit flag is set.
TEST_F(PlayerTest, SecondBodyFollowsTheFirst) {
    addplayer(1, 0);
    Player &p = *players[1];
    framescale = 1.0f;
    p.turnbodies(turnyaw, 0.4f);
    p.turnbodies(turnpitch, -0.2f);
    for (int i = 0; i < 16; i++) EXPECT_FLOAT_EQ(p.ship2.orientation.m[i], p.ship.orientation.m[i]);
    p.placebodies(Vector(3.0f, 4.0f, 5.0f));
    EXPECT_FLOAT_EQ(p.ship2.position.y, 4.0f);

    p.ship.position = Vector(-8.0f, 0.0f, 1.0f);
    p.ship2.setrollrate(0.3f);
    Vector up = p.ship2.up;
    p.stepbodies();
    EXPECT_FLOAT_EQ(p.ship2.position.x, -8.0f);
    EXPECT_FLOAT_EQ(p.ship2.up.x, up.x);  // not stepped without the flag

    p.ship2.setcockpit(1);
    worldhooks.viewangles = lookupleft;
    p.stepbodies();
    EXPECT_GT(std::fabs(p.ship2.up.x - up.x), 0.1f);
    // It looks by the view's pitch and heading, without roll.
    EXPECT_EQ(p.ship2.lookangles[0], 0.0f);
    EXPECT_FLOAT_EQ(p.ship2.lookangles[1], float(M_PI / 6));
    EXPECT_FLOAT_EQ(p.ship2.lookangles[2], float(-M_PI / 2));

    // The player step moves the bodies the same way.
    p.ship2.setlookangles(0.0f, 0.0f, 0.0f);
    p.ship.position = Vector(2.0f, 1.0f, 0.0f);
    p.update();
    EXPECT_FLOAT_EQ(p.ship2.lookangles[1], float(M_PI / 6));
    EXPECT_FLOAT_EQ(p.ship2.lookangles[2], float(-M_PI / 2));
}

TEST_F(PlayerTest, ResetWorldDeletesTheRecords) {
    for (int i = 0; i < 3; i++) addplayer(1, 0);
    calls.soundsdeleted.clear();
    resetworld();
    EXPECT_EQ(occupied(), 0);
    EXPECT_EQ(calls.soundsdeleted.size(), 6u);
}

TEST_F(PlayerTest, PilotViewReadsTheShipAndTheClass) {
    PilotView view;
    EXPECT_EQ(readpilotview(3, &view), 0);
    EXPECT_EQ(readpilotview(99, &view), 0);
    createplayer(3, 7);
    Player &p = *players[3];
    p.ship.position = Vector(1.0f, 2.0f, 3.0f);
    p.speed = 0.75f;
    ASSERT_EQ(readpilotview(3, &view), 1);
    EXPECT_FLOAT_EQ(view.position.y, 2.0f);
    EXPECT_FLOAT_EQ(view.forward.z, p.ship.forward.z);
    EXPECT_FLOAT_EQ(view.speed, 0.75f);
    EXPECT_FLOAT_EQ(view.maxvelocity, vehicleclasses[7].maxvelocity);
    EXPECT_EQ(view.stationary, vehicleclasses[7].stationary);
    p.shiptype = 40;  // corrupted: nothing to read
    EXPECT_EQ(readpilotview(3, &view), 0);
}

}  // namespace
