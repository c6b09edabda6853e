// Rocks and spheres, jump gates, powerups, and team flags with bases.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fixture.h"
#include "world/flag.h"
#include "world/placement.h"
#include "world/player.h"
#include "world/powerup.h"
#include "world/random.h"
#include "world/rock.h"
#include "world/tables.h"
#include "world/transport.h"
#include "world/vehicles.h"

namespace {

// What the world asked the program around it to do.
struct Light {
    float x, y, z;
    int sphere;
    float r, g, b, alpha;
};
// These lists are globals shared by every test in the file, so they outlive a single test and hold
// leftovers until the fixture's SetUp clears them.
std::vector<Light> lights;
std::vector<std::string> huds;
std::vector<int> effects, drops, captures, returns;
std::vector<std::pair<int, int>> droprecords;

// The world calls this through a plain function pointer, so it cannot carry test state and has to
// append to the global list. Lights stay in call order, which is what lets tests index them by
// gate or by update.
void keeplight(float x, float y, float z, int s, float r, float g, float b, float a) {
    lights.push_back({x, y, z, s, r, g, b, a});
}
void keephud(const char *sender, const char *text) { huds.push_back(std::string(sender) + " / " + text); }
// Packs two values into one int: effect 22 at volume 127 is kept as 22127. The two stay separable
// as long as the volume is from 0 to 999. The second argument and the position are dropped.
void keepeffect(int effect, int, float, float, float, int volume) { effects.push_back(effect * 1000 + volume); }
void keepdrop(int n) { drops.push_back(n); }
void keepcapture(int n) { captures.push_back(n); }
// The carrier comes first in the pair, so tests read the slot from first and the flag number from
// second.
void keepdroprecord(int carrier, int n) { droprecords.push_back({carrier, n}); }
void keepreturn(int index) { returns.push_back(index); }
// Team n's colour: (n, 2n, 4n) / 10, so every team differs.
void teamcolour(int team, float *rgb) {
    // Team 3 gives (0.3, 0.6, 1.2) and team 0 gives black. Components may pass 1, and the tests
    // rely on getting them back unclamped.
    rgb[0] = float(team) / 10.0f;
    rgb[1] = float(2 * team) / 10.0f;
    rgb[2] = float(4 * team) / 10.0f;
}

// Base fixture for these tests. It starts each one from a reset world with filled vehicle tables
// and empty recorders, and points the world's hooks at those recorders, so a test acts on the
// world and then reads the lists. A derived fixture has to run this SetUp before adding its own
// spheres or objects.
class Places : public ::testing::Test {
protected:
    void SetUp() override {
        resetworld();
        fillvehicletables();
        capturelog();
        lights.clear();
        huds.clear();
        effects.clear();
        drops.clear();
        captures.clear();
        droprecords.clear();
        returns.clear();
        worldhooks.addlight = keeplight;
        worldhooks.hudmessage = keephud;
        worldhooks.playeffect = keepeffect;
        worldhooks.sendflagdrop = keepdrop;
        worldhooks.sendflagcapture = keepcapture;
        worldhooks.recordflagdrop = keepdroprecord;
        worldhooks.recordpowerupreturn = keepreturn;
        worldhooks.teamcolour = teamcolour;
    }
    // The hooks are put back as well as the world, because they are global and would otherwise
    // keep feeding these recorders in the tests of other fixtures.
    void TearDown() override {
        resetworld();
        resethooks();
    }
};

// ---------------------------------------------------------------------------
// Rocks and spheres
// ---------------------------------------------------------------------------

TEST_F(Places, RockSpinWrapsOnceUpwardAndNeverDownward) {
    struct Case {
        float angle, spin, after;
    };
    // The first row adds up to 361.4 and loses one full turn, leaving 1.4. The fourth goes from -5
    // to -6, which shows that no turn is added below zero.
    const Case cases[] = {
        {359.5f, 1.9f, 1.4f},                         // past 360: wrapped once
        {358.1f, 1.9f, 0.0f},                         // exactly 360 wraps too
        {10.0f, -2.0f, 8.0f}, {-5.0f, -1.0f, -6.0f},  // a negative spin keeps going down
        {0.0f, 0.0f, 0.0f},
    };
    for (const Case &c : cases) {
        Rock r;
        r.spinangle = c.angle;
        r.spinspeed = c.spin;
        r.update();
        // The tolerance covers float rounding: near 360, neighbouring floats are about 0.00003
        // apart.
        EXPECT_NEAR(r.spinangle, c.after, 1e-3f) << c.angle << " + " << c.spin;
    }
}

TEST_F(Places, RockPlaceWritesEntryAndDrawsAxisThenSpinInOrder) {
    Rock r;
    r.setentry(rockentry(4));
    // A nonzero value is planted so that the zero expected below proves that place clears it.
    positions[rockentry(4)].lasthit = 9.0f;
    zsrand(77);
    // The declarators are evaluated left to right, so this takes four draws in a fixed order: axis
    // x, y, z, then spin. Reordering them would pair the wrong draws with the wrong fields.
    int dx = zrand() % 100, dy = zrand() % 100, dz = zrand() % 100, ds = zrand() % 40;
    // Seeding again rewinds the generator, so place sees the same four numbers that were just
    // drawn.
    zsrand(77);
    r.place(10.0f, -20.0f, 30.0f, 12.5f, 3);
    const PositionEntry &e = positions[rockentry(4)];
    EXPECT_EQ(e.x, 10.0f);
    EXPECT_EQ(e.y, -20.0f);
    EXPECT_EQ(e.z, 30.0f);
    EXPECT_EQ(e.radius, 12.5f);
    EXPECT_EQ(e.state, float(statepresent));
    EXPECT_EQ(e.lasthit, 0.0f);
    EXPECT_EQ(e.spherenum, 3.0f);
    EXPECT_EQ(r.spherenum, 3);
    float len = std::sqrt(float(dx * dx + dy * dy + dz * dz));
    EXPECT_NEAR(r.forward.x, dx / len, 1e-6f);
    EXPECT_NEAR(r.forward.y, dy / len, 1e-6f);
    EXPECT_NEAR(r.forward.z, dz / len, 1e-6f);
    // The spin draw runs from 0 to 39, so the speed runs from -2.0 to 1.9 in steps of 0.1; a draw
    // of 20 means no spin.
    EXPECT_NEAR(r.spinspeed, (ds - 20) * 0.1f, 1e-6f);
    EXPECT_EQ(r.spinangle, 0.0f);
}

TEST_F(Places, SpinAxisOfThreeZeroDrawsFallsBackToZ) {
    // Search for a generator state whose next three draws are all multiples
    // of 100 (about one state in a million).
    unsigned found = 0;
    int havefound = 0;
    // Three draws that each hit one chance in a hundred give one in 100 * 100 * 100. The limit is
    // about sixty times that, so a search that finds nothing is very unlikely, and it would end in
    // the assertion below instead of looping on.
    for (unsigned seed = 1; seed < 60000000u && !havefound; seed++) {
        zsrand(seed);
        if (zrand() % 100 == 0 && zrand() % 100 == 0 && zrand() % 100 == 0) {
            found = seed;
            havefound = 1;
        }
    }
    ASSERT_TRUE(havefound);
    zsrand(found);
    // Skips the three axis draws so that the next one can be kept as the marker for where
    // drawspinaxis must leave the generator.
    for (int i = 0; i < 3; i++) zrand();
    int fourth = zrand();
    zsrand(found);
    Vector axis = drawspinaxis();
    EXPECT_EQ(axis.x, 0.0f);
    EXPECT_EQ(axis.y, 0.0f);
    EXPECT_EQ(axis.z, 1.0f);
    EXPECT_EQ(zrand(), fourth);  // exactly three draws were taken
}

TEST_F(Places, NewSphereDrawsItsAxisLikeAPlacement) {
    zsrand(5);
    Vector expect = drawspinaxis();
    int after = zrand();
    zsrand(5);
    // The constructor itself draws, so the seed has to be set immediately before this declaration.
    Sphere s;
    EXPECT_EQ(s.forward.x, expect.x);
    EXPECT_EQ(s.forward.y, expect.y);
    EXPECT_EQ(s.forward.z, expect.z);
    // If construction drew anything besides the axis, the generator would be further along and
    // this value would differ.
    EXPECT_EQ(zrand(), after);
    EXPECT_EQ(s.texture, 8);
    EXPECT_EQ(s.model, 2);
    EXPECT_EQ(s.spherenum, 0);
}

TEST_F(Places, SphereSetupColoursByKind) {
    struct Case {
        const char *what;
        int team, kind;
        float r, g, b;
    };
    // Team 3's colour is (0.3, 0.6, 1.2), so half of it is (0.15, 0.3, 0.6). The grey and blue
    // rows use team 4 but expect colours that owe nothing to it.
    const Case cases[] = {
        {"team 0 tinted is black", 0, spheretinted, 0.0f, 0.0f, 0.0f},
        {"team 3 tinted is half its colour", 3, spheretinted, 0.15f, 0.3f, 0.6f},
        {"grey", 4, spheregrey, 0.2f, 0.2f, 0.2f},
        {"blue", 4, sphereblue, 0.0f, 0.3f, 0.8f},
        {"unlit keeps the colour", 4, spherenolight, 0.7f, 0.7f, 0.7f},
        {"spinning keeps the colour", 4, spherespinning, 0.7f, 0.7f, 0.7f},
    };
    for (const Case &c : cases) {
        Sphere s;
        // Starts from a colour that no other row expects, so the kinds that leave it alone can be
        // told from those that write one.
        s.colour[0] = s.colour[1] = s.colour[2] = 0.7f;
        s.setup(8, 113, c.team, c.kind, 4.0f);
        EXPECT_NEAR(s.colour[0], c.r, 1e-6f) << c.what;
        EXPECT_NEAR(s.colour[1], c.g, 1e-6f) << c.what;
        EXPECT_NEAR(s.colour[2], c.b, 1e-6f) << c.what;
        // The last argument of setup was 4, and it is stored as its reciprocal, 1 / 4.
        EXPECT_EQ(s.speedfactor, 0.25f) << c.what;
        EXPECT_EQ(s.model, 113);
        EXPECT_EQ(s.team, c.team);
    }
}

// ---------------------------------------------------------------------------
// Jump gates
// ---------------------------------------------------------------------------

TEST_F(Places, GateOpensExactlyWithADestination) {
    Transport t;
    EXPECT_EQ(t.open, 1);
    EXPECT_EQ(t.colour[2], 1.0f);
    // Destination 0 means none, so init closes a gate that started out open; the call after it
    // reopens the same gate with destination 7.
    t.init(transportentry(3), 2, 0);
    EXPECT_EQ(t.open, 0);
    t.init(transportentry(3), 2, 7);
    EXPECT_EQ(t.open, 1);
    EXPECT_EQ(t.entry, 218);
    EXPECT_EQ(t.spherenum, 2);
    EXPECT_EQ(t.destination, 7);
}

TEST_F(Places, GatePlacementTakesThreeWholeDegreeTurns) {
    Transport t;
    t.init(transportentry(0), 1, 1);
    zsrand(11);
    // The draws are taken in the order roll, yaw, pitch, and the turns below must follow the same
    // order, because rotations about different axes do not commute.
    int roll = zrand() % 360, yaw = zrand() % 360, pitch = zrand() % 360;
    int after = zrand();
    // A fresh Object stands in for the gate's starting orientation, and the three turns are
    // applied to it by hand for comparison.
    Object expect;
    const float k = 3.14159265358979f * (1.0f / 180.0f);
    expect.turn(turnroll, float(roll) * k);
    expect.turn(turnyaw, float(yaw) * k);
    expect.turn(turnpitch, float(pitch) * k);
    zsrand(11);
    t.place(5.0f, 6.0f, 7.0f);
    // Checks that the placement takes three draws and no more, so whatever draws next is not
    // shifted.
    EXPECT_EQ(zrand(), after);
    for (int i = 0; i < 16; i++) EXPECT_NEAR(t.orientation.m[i], expect.orientation.m[i], 1e-5f);
    const PositionEntry &e = positions[transportentry(0)];
    EXPECT_EQ(e.radius, 10.0f);
    EXPECT_EQ(e.state, float(statepresent));
    EXPECT_EQ(e.spherenum, 1.0f);
    EXPECT_EQ(e.z, 7.0f);
}

TEST_F(Places, OpenGatesSpinAndShineClosedAndAbsentOnesDoNot) {
    numtransports = 3;
    for (int i = 0; i < 3; i++) {
        transports[i] = new Transport;
        // Gate 0 gets no destination and starts closed; gates 1 and 2 lead to sphere 2 and start
        // open.
        transports[i]->init(transportentry(i), 1, i == 0 ? 0 : 2);
        transports[i]->place(float(i) * 50.0f, 0.0f, 0.0f);
    }
    // Halving one component makes gate 2's light recognisable: red comes out as 0.5 * 8 = 4.
    transports[2]->colour[0] = 0.5f;
    positions[transportentry(1)].state = float(stateabsent);  // gate 1 absent
    transports[0]->open = 1;                                  // opened by an event with no destination
    framescale = 1.0f;
    pulse = 0.25f;
    // These are copies, taken before the update turns the gates, so the comparison below is
    // between old and new directions.
    Vector before0 = transports[0]->forward, before1 = transports[1]->forward;
    updatetransports();
    // Absent gate 1 adds nothing, so the second light belongs to gate 2, not gate 1. Gate 0 shines
    // at 8 * 0.25 = 2 because its light follows pulse, while gate 2 stays at the full 8.
    ASSERT_EQ(lights.size(), 2u);
    EXPECT_NEAR(lights[0].b, 8.0f * 0.25f, 1e-6f);  // no destination: it throbs
    EXPECT_NEAR(lights[1].r, 0.5f * 8.0f, 1e-6f);
    EXPECT_NEAR(lights[1].b, 8.0f, 1e-6f);
    EXPECT_NE(transports[0]->forward.x, before0.x);
    EXPECT_EQ(transports[1]->forward.x, before1.x);
    // The destination is still set here, so this shows that the open flag alone decides whether a
    // gate shines.
    transports[2]->open = 0;
    lights.clear();
    transports[2]->update();
    EXPECT_TRUE(lights.empty());
}

// ---------------------------------------------------------------------------
// Powerups
// ---------------------------------------------------------------------------

class Powerups : public Places {
protected:
    void SetUp() override {
        // Must come first, since it resets the world that the following lines fill.
        Places::SetUp();
        addsphere(0, 100.0f, shapeball);
        addsphere(1, 150.0f, shapeball);
        p = new Powerup;
        powerups[0] = p;
        numpowerups = 1;
    }
    Powerup *p = nullptr;
};

TEST_F(Powerups, MapPlacementComesIntoPlayAtItsFirstUpdate) {
    gametime = 5000;
    p->fixedamount = 3;
    p->setkind(powerupentry(0), kindhive);
    p->place(10.0f, 20.0f, 30.0f, 1);
    // A reference into the table, so the checks after update read the new values without fetching
    // the entry again.
    const PositionEntry &e = positions[powerupentry(0)];
    EXPECT_EQ(e.state, float(stateabsent));
    EXPECT_EQ(e.spherenum, 1.0f);
    EXPECT_EQ(p->amount, 3);
    // The spawn time is dated back by 180000, here to -175000, so the wait is already over when
    // the first update runs.
    EXPECT_EQ(p->spawntime, 5000 - 180000);
    p->update();
    EXPECT_EQ(e.state, float(statepresent));
    EXPECT_EQ(e.x, 10.0f);
    EXPECT_EQ(e.z, 30.0f);
    // Coming into play stamps the current time, which is the start of the powerup's age from then
    // on.
    EXPECT_EQ(p->spawntime, 5000);
    EXPECT_EQ(p->spin, 3);
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0], 22 * 1000 + 127);
    ASSERT_EQ(returns.size(), 1u);
    EXPECT_EQ(returns[0], 0);
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_EQ(lights[0].g, 5.0f);
    EXPECT_EQ(lights[0].sphere, 1);
}

TEST_F(Powerups, RespawnDrawsPlaceThenDelayThenAmount) {
    p->spherenum = 1;
    p->kind = kindmissile;
    p->entry = powerupentry(0);
    gametime = 100;
    // What the draws should give: the free place, then the delay, then the
    // amount.
    zsrand(21);
    // The search for a free place uses up draws of its own, so it has to run here even though only
    // its position is compared; without it the delay and amount would be taken from the wrong
    // draws.
    Vector place = findfreeposition(1.0f, 1);
    int delay = 1100 + zrand() % equipment[kindmissile].respawnrange;
    // The remainder is 0 to 7, so the amount is 1 to 8 and never empty.
    int amount = 1 + zrand() % 8;
    zsrand(21);
    p->respawn();
    EXPECT_EQ(p->position.x, place.x);
    EXPECT_EQ(p->position.z, place.z);
    EXPECT_EQ(p->respawndelay, delay);
    EXPECT_EQ(p->amount, amount);
    EXPECT_EQ(p->spawntime, 100);
    // Respawning reserves the position but leaves the entry absent; an update brings the powerup
    // into play later.
    EXPECT_EQ(positions[powerupentry(0)].state, float(stateabsent));
    EXPECT_EQ(positions[powerupentry(0)].y, place.y);

    // Without random respawn: no delay draw, four hours; fixed amount: no
    // draw either.
    p->randomrespawn = 0;
    p->fixedamount = 2;
    zsrand(21);
    findfreeposition(1.0f, 1);
    // Only the place has been drawn at this point, so a match after respawn proves that neither
    // the delay nor the amount took a draw.
    int after = zrand();
    zsrand(21);
    p->respawn();
    EXPECT_EQ(p->respawndelay, 1440000);
    EXPECT_EQ(p->amount, 2);
    EXPECT_EQ(zrand(), after);
}

TEST_F(Powerups, OnlineAnUntakenPowerupThrobsThenMoves) {
    p->fixedamount = 1;
    p->setkind(powerupentry(0), kindshields);
    p->place(1.0f, 2.0f, 3.0f, 1);
    gametime = 1000;
    p->update();  // in play at 1000
    connected = 1;
    // With pulse at one half, a steady light of 5.0 and a throbbing one of 2.5 cannot be confused.
    pulse = 0.5f;
    lights.clear();
    gametime = 1000 + 16500;
    p->update();
    EXPECT_EQ(lights.back().g, 5.0f);
    // The age limit is exclusive: at 16500 the light is still steady, and one unit later it
    // throbs.
    gametime = 1000 + 16501;
    p->update();
    EXPECT_EQ(lights.back().g, 2.5f);
    gametime = 1000 + 18001;
    p->update();
    EXPECT_EQ(positions[powerupentry(0)].state, float(stateabsent));
    // Moving restarts the wait from the current time, so the powerup is absent again until its new
    // delay has passed.
    EXPECT_EQ(p->spawntime, gametime);

    // Offline it stays.
    connected = 0;
    p->place(1.0f, 2.0f, 3.0f, 1);
    // Brings the powerup back into play first; without this update the long wait below would be
    // testing an absent one.
    p->update();
    gametime += 100000;
    p->update();
    EXPECT_EQ(positions[powerupentry(0)].state, float(statepresent));
}

// ---------------------------------------------------------------------------
// Flags and bases
// ---------------------------------------------------------------------------

class Flags : public Places {
protected:
    void SetUp() override {
        Places::SetUp();
        addsphere(0, 100.0f, shapeball);
        addsphere(1, 150.0f, shapeball);
        addsphere(2, 150.0f, shapeball);
        // Flag n belongs to team n, so tests can use one number for both.
        for (int n = 0; n < numflags; n++) flags[n].setteam(n);
    }
    // Puts a pilot in the exact slot asked for, unlike addplayer, which takes the first free one.
    // The slot has to be one that createplayer accepts, because its result is not checked before
    // the record is used. The players table keeps the record, so callers must not delete the
    // returned pointer.
    Player *pilot(int slot, int team, int sphere) {
        createplayer(slot, 3);
        Player *p = players[slot];
        p->setteam(team);
        p->setsphere(sphere);
        return p;
    }
};

TEST_F(Flags, ResetWithAnEmptyCarrierSlotSkipsTheCarrier) {
    Flag &f = flags[3];
    f.homesphere = 2;
    f.carrier = 9;  // slot 9 holds nobody
    f.basedamage = 7;
    gametime = 4321;
    f.reset();
    // Carrier 0 means nobody holds the flag.
    EXPECT_EQ(f.carrier, 0);
    EXPECT_EQ(f.flagsphere, 2);
    EXPECT_EQ(f.basedamage, 0);
    EXPECT_EQ(f.droptime, 4321);
    ASSERT_EQ(droprecords.size(), 1u);
    // The drop is recorded under the old slot number even though no pilot is there.
    EXPECT_EQ(droprecords[0].first, 9);
    // The flag's new position is checked against sphere 2, its home, with a margin of 1.5.
    EXPECT_FALSE(outsideshell(2, f.position.x, f.position.y, f.position.z, 1.5f));
}

TEST_F(Flags, ResetDropsFromALiveCarrierAndSendsForTheLocalPilotOnline) {
    Player *p = pilot(4, 3, 1);
    myid = 4;
    connected = 1;
    captureflag(3, 4);
    EXPECT_EQ(p->carriedflag, 3);
    // Team 3's third component is 4 * 3 / 10 = 1.2, so the carrier has taken on the flag's colour.
    EXPECT_NEAR(p->flagcolour[2], 1.2f, 1e-6f);
    ASSERT_EQ(captures.size(), 1u);
    flags[3].homesphere = 1;
    flags[3].reset();
    EXPECT_EQ(p->carriedflag, 0);
    EXPECT_EQ(flags[3].carrier, 0);
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0], 3);
}

TEST_F(Flags, CarriedFlagFollowsOrDropsByMode) {
    struct Case {
        const char *what;
        int mode;
        float deathtimer;
        int carried;  // still carried after the step
    };
    const Case cases[] = {
        {"flaggame, alive: follows", modeflaggame, 0.0f, 1},
        {"flaggame, dead: dropped where it is", modeflaggame, 30.0f, 0},
        {"tag, dead: the mark stays", modetag, 30.0f, 1},
        {"RuVOZAV, dead: the mark stays", moderuvozav, -20.0f, 1},
    };
    for (const Case &c : cases) {
        // Each case needs its own empty world, or the pilot and carrier of the previous case would
        // still be there. This also removes the spheres, so they are added again.
        resetworld();
        addsphere(1, 150.0f, shapeball);
        addsphere(2, 150.0f, shapeball);
        teammode = uint8_t(c.mode);
        Player *p = pilot(6, 1, 2);
        itguy = 6;
        p->ship.position = Vector(4.0f, 5.0f, 6.0f);
        p->speed = 0.7f;
        captureflag(1, 6);
        p->deathtimer = c.deathtimer;
        // Set to differ from the pilot's sphere 2 on purpose: a flag that follows ends in 2, while
        // a dropped one keeps 1.
        flags[1].flagsphere = 1;
        flags[1].update();
        // Both sides are reduced to true or false, and the next line checks the pilot's record
        // too, because flag and pilot each store the link and must agree.
        EXPECT_EQ(flags[1].carrier != 0, c.carried != 0) << c.what;
        EXPECT_EQ(p->carriedflag != 0, c.carried != 0) << c.what;
        if (c.carried) {
            EXPECT_EQ(flags[1].position.y, 5.0f) << c.what;
            EXPECT_EQ(flags[1].flagsphere, 2) << c.what;
            EXPECT_EQ(flags[1].flagspeed, 0.7f) << c.what;
        } else {
            EXPECT_EQ(flags[1].flagsphere, 1) << c.what;
        }
    }
}

TEST_F(Flags, CarrierWhoLeftDropsTheFlag) {
    teammode = modeflaggame;
    pilot(7, 2, 1);
    captureflag(2, 7);
    // removeplayer would drop the flag itself, so the record is deleted directly to leave a stale
    // carrier for update to find.
    delete players[7];  // gone without removeplayer
    // The slot must be nulled, or update would follow a pointer to freed memory.
    players[7] = nullptr;
    flags[2].update();
    EXPECT_EQ(flags[2].carrier, 0);
    ASSERT_EQ(droprecords.size(), 1u);
    EXPECT_EQ(droprecords[0].first, 7);
}

TEST_F(Flags, TagMarkPassesToTheLowestPilotWhenTheItPlayerLeaves) {
    teammode = modetag;
    pilot(3, 1, 1);
    pilot(5, 1, 1);
    pilot(9, 1, 1);
    itguy = 5;
    flags[tagflag].flagsphere = 1;
    flags[tagflag].update();
    EXPECT_EQ(flags[tagflag].carrier, 5);  // a free placed mark goes to it
    removeplayer(5);
    EXPECT_EQ(itguy, 3);  // removeplayer passes it on
    itguy = 5;            // a slot that is empty now
    // Rebuilds by hand a mark held by an empty slot, so that this time update, not removeplayer,
    // has to choose the successor. Of the pilots left in slots 3 and 9, the lower wins.
    flags[tagflag].carrier = 5;
    flags[tagflag].update();
    EXPECT_EQ(itguy, 3);
    EXPECT_EQ(flags[tagflag].carrier, 3);
    EXPECT_EQ(players[3]->carriedflag, tagflag);
}

TEST_F(Flags, ConversionNeverHandsABaseToAPlayer) {
    teammode = modeconversion;
    pilot(3, 1, 1);
    captureflag(1, 3);
    EXPECT_EQ(flags[1].carrier, 0);
    EXPECT_EQ(players[3]->carriedflag, 0);
}

TEST_F(Flags, BaseDimsWithDamageAndAnnouncesEveryFourthUnitOnce) {
    spheres[1]->team = 4;
    Flag &base = flags[4];
    base.isbase = 1;
    base.homesphere = 1;
    base.flagsphere = 1;
    pilot(2, 4, 1);
    // The local pilot is on the base's own team, which is what lets the damage messages reach the
    // HUD list.
    myid = 2;
    base.update();
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_NEAR(lights[0].r, 0.4f * 20.0f, 1e-5f);
    EXPECT_TRUE(huds.empty());
    // Only 4, 8 and 12 produce messages. The repeated 4 and 8 check that a value is announced
    // once, and 5 that passing a multiple is not enough.
    const int values[] = {1, 2, 3, 4, 4, 5, 8, 8, 12};
    for (int v : values) {
        base.setbasedamage(v);
        base.update();
    }
    // Brightness is divided by one plus the damage: at 12 the undamaged 8.0 becomes 8.0 / 13,
    // about 0.62.
    EXPECT_NEAR(lights.back().r, 0.4f * 20.0f / 13.0f, 1e-5f);
    ASSERT_EQ(huds.size(), 3u);
    // keephud joins sender and text with a slash, so the sender is the base's name. Each unit of
    // damage counts as 5 percent, so 4 units read as 20.
    EXPECT_EQ(huds[0], "Mike base / 20 percent damage");
    EXPECT_EQ(huds[1], "Mike base / 40 percent damage");
    EXPECT_EQ(huds[2], "Mike base / 60 percent damage");

    // Another team hears nothing, unless it sees off-radar craft.
    players[2]->setteam(1);
    base.setbasedamage(16);
    base.update();
    EXPECT_EQ(huds.size(), 3u);
    players[2]->inventory[kindseeoffradar] = 1;
    // Damage moves to another multiple of four, so a message is due and the item in the inventory
    // decides whether it is heard.
    base.setbasedamage(20);
    base.update();
    EXPECT_EQ(huds.size(), 4u);
}

TEST_F(Flags, OutsideValuesAreRangeChecked) {
    Flag &f = flags[1];
    f.setbasedamage(-12);
    EXPECT_EQ(f.basedamage, 0);
    // The largest int is cut to the maximum, just as a negative value is raised to 0.
    f.setbasedamage(2147483647);
    EXPECT_EQ(f.basedamage, maxbasedamage);
    // Slots end at 62, so 63 is the first one refused; a refusal returns 0 and leaves the carrier
    // as it was.
    EXPECT_EQ(f.setcarrier(63), 0);
    EXPECT_EQ(f.setcarrier(-1), 0);
    EXPECT_EQ(f.carrier, 0);
    // Only the range is checked here: slot 12 is empty and is still accepted.
    EXPECT_EQ(f.setcarrier(12), 1);
    EXPECT_EQ(f.carrier, 12);
    // Out-of-range flag numbers and empty slots name nothing.
    dropflag(7);
    dropflag(-1);
    captureflag(9, 1);
    // Slot 40 is within range but empty, so this is refused for a different reason than flag 9
    // above.
    captureflag(1, 40);
    EXPECT_EQ(f.carrier, 12);
    EXPECT_TRUE(captures.empty());
    EXPECT_STREQ(teamname(6), "Charlie");
    EXPECT_STREQ(teamname(7), "?");
}

}  // namespace
