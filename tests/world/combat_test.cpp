// Combat and the rules: the gun and its shells, kill scoring in every game
// mode with the flag hand-over, the game-event callback with its checks and
// depth limit, and the computer pilot's choices and flight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fixture.h"
#include "world/aipilot.h"
#include "world/events.h"
#include "world/flag.h"
#include "world/hooks.h"
#include "world/missionevents.h"
#include "world/navgrid.h"
#include "world/placement.h"
#include "world/player.h"
#include "world/powerup.h"
#include "world/random.h"
#include "world/rock.h"
#include "world/scoring.h"
#include "world/soundslots.h"
#include "world/tables.h"
#include "world/transport.h"
#include "world/vehicles.h"
#include "world/weapons.h"

namespace {

// What the world asked of the program around it.
struct Calls {
    std::vector<std::pair<int, int>> hits;  // sendhittarget
    std::vector<int> shellsends;
    std::vector<std::pair<int, int>> effects;  // (effect, volume)
    std::vector<int> localeffects;
    std::vector<std::string> hud;
    std::vector<int> teamchanges;
    std::vector<int> debriefs;
    int victoryrecordings = 0;
};
Calls calls;

void sendhit(int entry, int code) { calls.hits.push_back({entry, code}); }
void sendshell(int slot, const Vector &, const Vector &) { calls.shellsends.push_back(slot); }
void effect(int e, int, float, float, float, int volume) { calls.effects.push_back({e, volume}); }
void local(int e, int) { calls.localeffects.push_back(e); }
void hud(const char *sender, const char *text) { calls.hud.push_back(std::string(sender) + "|" + text); }
void teamchange(int team) { calls.teamchanges.push_back(team); }
void debrief(int success) { calls.debriefs.push_back(success); }
void victoryrecording() { calls.victoryrecordings++; }
// Team n's mean colour: (n, 10 + n, 20 + n) / 100, so every channel differs.
void colour(int team, float *rgb) {
    rgb[0] = float(team) / 100.0f;
    rgb[1] = float(10 + team) / 100.0f;
    rgb[2] = float(20 + team) / 100.0f;
}

int logged(const std::string &line) {
    int n = 0;
    for (const std::string &l : loggedlines)
        if (l == line) n++;
    return n;
}

class CombatTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetworld();
        resethooks();
        clearmissionevents();
        clearoutcome();
        fillvehicletables();
        zsrand(7);
        calls = Calls();
        capturelog();
        worldhooks.sendhittarget = sendhit;
        worldhooks.sendshellevent = sendshell;
        worldhooks.playeffect = effect;
        worldhooks.playlocal = local;
        worldhooks.hudmessage = hud;
        worldhooks.sendteamchange = teamchange;
        worldhooks.rundebrief = debrief;
        worldhooks.startvictoryrecording = victoryrecording;
        worldhooks.teamcolour = colour;
        addsphere(0, 50.0f, shapeball);
        addsphere(1, 200.0f, shapeball);
        addsphere(2, 200.0f, shapeball);
        gametime = 10000;
        framescale = 0.3f;
        stupidstatemachines = 1;
    }
    void TearDown() override {
        resetworld();
        resethooks();
        clearmissionevents();
        currentmission = nullptr;
    }

    // A pilot of class cls and team in sphere s, standing at p and facing
    // down -z.
    Player *pilot(int slot, int cls, int team, int s, Vector p = Vector()) {
        createplayer(slot, cls);
        Player *pl = players[slot];
        pl->setteam(team);
        pl->setsphere(s);
        place(pl, p);
        pl->deathtimer = 0.0f;
        pl->hitflash = 0.0f;
        return pl;
    }
    static void place(Player *pl, const Vector &p) {
        pl->ship.position = p;
        pl->ship.forward = Vector(0.0f, 0.0f, -1.0f);
        pl->ship.up = Vector(0.0f, 1.0f, 0.0f);
        pl->ship.orientation = Matrix::identity();
        pl->motion.position = p;
        pl->motion.forward = Vector(0.0f, 0.0f, -1.0f);
        PositionEntry &e = positions[playerentry(pl->id)];
        e.x = p.x;
        e.y = p.y;
        e.z = p.z;
    }
};

// --- the gun ---------------------------------------------------------------

int shellsflying(const Ship &s) {
    int n = 0;
    for (const Shell &sh : s.shells) n += sh.isactive() != 0;
    return n;
}

TEST_F(CombatTest, TheGunFiresAgainAfterFiftyCentiseconds) {
    const struct {
        int32_t gap;
        int shells;
    } cases[] = {{1, 1}, {49, 1}, {50, 2}, {51, 2}, {200, 2}};
    for (const auto &c : cases) {
        Player *p = pilot(1, 3, 1, 1);
        for (Shell &s : p->ship.shells) s.state = 0;
        gametime = 10000;
        p->ship.lastshell = 0;
        p->ship.fireshell();
        gametime += c.gap;
        p->ship.fireshell();
        EXPECT_EQ(shellsflying(p->ship), c.shells) << "gap " << c.gap;
        EXPECT_EQ(p->ship.lastshell, c.shells == 2 ? gametime : 10000) << "gap " << c.gap;
        removeplayer(1);
    }
    EXPECT_TRUE(shellready(150, 100));
    EXPECT_FALSE(shellready(149, 100));
}

TEST_F(CombatTest, ShellsLeaveFromAlternateRails) {
    Player *p = pilot(1, 3, 1, 1, Vector(10.0f, 0.0f, 0.0f));
    p->ship.fireshell();
    const Shell &first = p->ship.shells[0];
    // Rail 0 -> 1: +0.4 along forward x up = (1, 0, 0), half a unit down
    // and one ahead.
    EXPECT_NEAR(first.position.x, 10.4f, 1e-5f);
    EXPECT_NEAR(first.position.y, -0.5f, 1e-5f);
    EXPECT_NEAR(first.position.z, -1.0f, 1e-5f);
    EXPECT_EQ(first.spinsign, -1.0f);
    EXPECT_EQ(first.state, 65);
    gametime += 50;
    p->ship.fireshell();
    const Shell &second = p->ship.shells[1];
    EXPECT_NEAR(second.position.x, 9.6f, 1e-5f);
    EXPECT_EQ(second.spinsign, 1.0f);
    // Light colour kept as r, b, g of the team colour, times 8.
    EXPECT_NEAR(first.lightcolour[0], 0.08f, 1e-5f);
    EXPECT_NEAR(first.lightcolour[1], 0.21f * 8.0f, 1e-5f);
    EXPECT_NEAR(first.lightcolour[2], 0.11f * 8.0f, 1e-5f);
}

TEST_F(CombatTest, WithFiveShellsFlyingAShotIsLostButCounts) {
    Player *p = pilot(1, 3, 1, 1);
    for (Shell &s : p->ship.shells) s.state = 40;
    p->ship.shellrail = 1;
    p->ship.fireshell();
    EXPECT_EQ(p->ship.lastshell, gametime);
    EXPECT_EQ(p->ship.shellrail, 0);
    for (const Shell &s : p->ship.shells) EXPECT_EQ(s.state, 40);
}

TEST_F(CombatTest, OnlyTheLocalPilotsOwnShellsAreSent) {
    connected = 1;
    myid = 2;
    Player *p = pilot(1, 3, 1, 1);
    Player *me = pilot(2, 3, 1, 1, Vector(20.0f, 0.0f, 0.0f));
    p->ship.fireshell();
    EXPECT_TRUE(calls.shellsends.empty());
    me->ship.fireshell();
    ASSERT_EQ(calls.shellsends.size(), 1u);
    EXPECT_EQ(calls.shellsends[0], 0);
}

// --- shells ------------------------------------------------------------------

// A shell of pilot 1 fired straight at entry `entry` placed 3 units ahead.
struct ShellCase {
    const char *name;
    int entry;        // what stands in the way
    int entrysphere;  // its sphere
    int connectedto;  // 0 offline, else myid while connected
    int hit;          // the shell bursts on it
    float state;      // the entry's state afterwards
};

TEST_F(CombatTest, ShellHitsByEntryAndOwnership) {
    const ShellCase cases[] = {
        {"a pilot", 2, 1, 0, 1, 3.0f},
        {"a pilot in another sphere", 2, 2, 0, 0, 1.0f},
        {"a rock", rockentry(4), 1, 0, 1, 3.0f},
        {"a gate", transportentry(3), 1, 0, 1, 3.0f},
        {"a powerup", powerupentry(2), 1, 0, 0, 1.0f},
        {"online, the firer's own client", 2, 1, 1, 1, 3.0f},
        {"online, another client", 2, 1, 2, 1, 1.0f},
    };
    for (const ShellCase &c : cases) {
        SetUp();
        Player *p = pilot(1, 3, 1, 1);
        if (c.entry < playerslots) pilot(c.entry, 3, 2, c.entrysphere, Vector(0.0f, 0.0f, -3.0f));
        positions[c.entry] = {0.0f, 0.0f, -3.0f, 1.0f, 1.0f, 0.0f, float(c.entrysphere)};
        if (c.connectedto) {
            connected = 1;
            myid = int8_t(c.connectedto);
            if (!players[c.connectedto]) pilot(c.connectedto, 3, 1, 1, Vector(50.0f, 0.0f, 0.0f));
        }
        p->ship.fireshell();
        Shell &s = p->ship.shells[0];
        for (int i = 0; i < 3; i++) {
            gametime += 1;
            s.update();
        }
        EXPECT_EQ(s.exploded, c.hit) << c.name;
        EXPECT_EQ(positions[c.entry].state, c.state) << c.name;
        if (c.hit) {
            EXPECT_EQ(positions[c.entry].lasthit, 1.0f) << c.name;
            if (c.entry < playerslots) {
                EXPECT_EQ(players[c.entry]->lasthitby, 1) << c.name;
            }
        }
        size_t sent = c.connectedto == 1 ? 1u : 0u;
        EXPECT_EQ(calls.hits.size(), sent) << c.name;
        TearDown();
    }
}

TEST_F(CombatTest, OnlyTheFirstOfTwoOverlappingEntriesIsHit) {
    Player *p = pilot(1, 3, 1, 1);
    pilot(3, 3, 2, 1, Vector(0.0f, 0.0f, -2.0f));
    pilot(5, 3, 2, 1, Vector(0.0f, 0.0f, -2.0f));
    p->ship.fireshell();
    gametime += 1;
    p->ship.shells[0].update();
    EXPECT_EQ(positions[3].state, 3.0f);
    EXPECT_EQ(positions[5].state, 1.0f);
}

TEST_F(CombatTest, AHitOnAPilotWhoLeftNamesNoHitter) {
    // An entry with a state but no record behind it (a departed pilot's
    // entry that the network has not yet cleared) is hit but has no
    // record to write lasthitby into.
    Player *p = pilot(1, 3, 1, 1);
    positions[4] = {0.0f, 0.0f, -2.0f, 1.0f, 1.0f, 0.0f, 1.0f};
    p->ship.fireshell();
    gametime += 1;
    p->ship.shells[0].update();
    EXPECT_EQ(positions[4].state, 3.0f);
    EXPECT_EQ(players[4], nullptr);
}

TEST_F(CombatTest, AShellThatHitsNothingDiesSilently) {
    Player *p = pilot(1, 3, 1, 1);
    framescale = 0.1f;  // 177 cs of flight stay well inside the sphere
    p->ship.fireshell();
    Shell &s = p->ship.shells[0];
    int32_t start = gametime;
    int steps = 0;
    while (s.isactive() && steps < 1000) {
        gametime += 1;
        s.update();
        steps++;
    }
    EXPECT_EQ(s.exploded, 0);
    // 65 - 0.3 age < 12 first at age 177.
    EXPECT_EQ(gametime - start, 177);
}

TEST_F(CombatTest, AWallBurstStaysWhereTheStepBeganAndRunsTwelveSteps) {
    Player *p = pilot(1, 3, 1, 1, Vector(0.0f, 0.0f, -197.0f));
    p->ship.fireshell();
    Shell &s = p->ship.shells[0];
    int steps = 0;
    while (!s.exploded && steps < 100) {
        gametime += 1;
        s.update();
        steps++;
    }
    ASSERT_EQ(s.exploded, 1);
    EXPECT_EQ(s.state, 12);
    Vector burst = s.testpoint;
    EXPECT_NEAR(s.position.z, burst.z, 1e-4f);
    int left = 0;
    while (s.isactive() && left < 100) {
        gametime += 1;
        s.update();
        left++;
        EXPECT_NEAR(s.position.z, burst.z, 1e-4f);
    }
    EXPECT_EQ(left, 12);
}

TEST_F(CombatTest, AShellHitTurnsIntoDamageInTheVictimsStep) {
    Player *p = pilot(1, 3, 1, 1);
    Player *v = pilot(2, 3, 2, 1, Vector(0.0f, 0.0f, -3.0f));
    v->speed = 0.0f;
    float before = v->energy;
    p->ship.fireshell();
    for (int i = 0; i < 3; i++) {
        gametime += 1;
        p->ship.shells[0].update();
    }
    ASSERT_EQ(positions[2].state, 3.0f);
    v->update();
    EXPECT_FLOAT_EQ(v->energy, before - 45.0f);
    EXPECT_EQ(positions[2].state, 1.0f);
    EXPECT_EQ(v->lasthitby, 1);
}

// --- kill scoring -------------------------------------------------------------

struct ScoreCase {
    const char *name;
    int mode;
    int killer;       // slot 1 (killer), 0 (environment), 9 (a pilot who left)
    int sameteam;     // victim on the killer's team
    int victimit;     // victim carries the mode's flag
    int killerit;     // killer carries the mode's flag
    int killerkills;  // killer's kills afterwards
    int killerscore;  // in units of the victim's class value
    int mykills;      // local pilot (slot 3) afterwards
    int myscore;      // in units of the victim's class value
    int lasthitby;    // the victim's lasthitby afterwards
};

TEST_F(CombatTest, KillScoringByMode) {
    // Every pilot flies class 0 (value 300), so scores are in units of v.
    const ScoreCase cases[] = {
        {"free", modefree, 1, 0, 0, 0, 1, 1, 0, 0, 1},
        {"free, environment", modefree, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"free, killer left", modefree, 9, 0, 0, 0, 0, 0, 0, 0, 0},
        {"teamgame, enemy", modeteamgame, 1, 0, 0, 0, 1, 1, 0, 0, 1},
        {"teamgame, team-mate", modeteamgame, 1, 1, 0, 0, 1, -2, 0, 0, 1},
        {"teamgame, environment, enemy", modeteamgame, 0, 0, 0, 0, 0, 0, 1, 1, 0},
        {"teamgame, environment, team-mate", modeteamgame, 0, 1, 0, 0, 0, 0, 1, -2, 0},
        {"teamgame, killer left", modeteamgame, 9, 0, 0, 0, 0, 0, 1, 1, 0},
        {"flaggame, enemy", modeflaggame, 1, 0, 1, 0, 1, 1, 0, 0, 1},
        {"tag, it kills non-it", modetag, 1, 0, 0, 1, 2, 9, 0, 0, 1},
        {"tag, non-it kills it", modetag, 1, 0, 1, 0, 1, 1, 0, 0, 1},
        {"tag, non-it kills non-it", modetag, 1, 0, 0, 0, 1, -1, 0, 0, 1},
        {"tag, environment", modetag, 0, 0, 1, 0, 0, 0, 0, 0, 0},
        {"RuVOZAV, kill of it", moderuvozav, 1, 0, 1, 0, 2, 10, 0, 0, 1},
        {"RuVOZAV, it kills non-it", moderuvozav, 1, 0, 0, 1, 2, -1, 0, 0, 1},
        {"RuVOZAV, non-it kills non-it", moderuvozav, 1, 0, 0, 0, 1, -1, 0, 0, 1},
        {"conversion, enemy", modeconversion, 1, 0, 0, 0, 1, 1, 0, 0, 1},
        {"conversion, team-mate", modeconversion, 1, 1, 0, 0, 1, -2, 0, 0, 1},
        {"teamspawn", modeteamspawn, 1, 0, 0, 0, 0, 0, 0, 0, -1},
    };
    for (const ScoreCase &c : cases) {
        SetUp();
        teammode = uint8_t(c.mode);
        int flag = c.mode == moderuvozav ? ruvozavflag : c.mode == modetag ? tagflag : 3;
        Player *k = pilot(1, 0, 1, 1);
        Player *v = pilot(2, 0, c.sameteam ? 1 : 2, 1);
        Player *me = pilot(3, 0, c.sameteam ? 1 : 4, 1);
        pilot(9, 0, 5, 1);
        myid = 3;
        int v300 = vehicleclasses[0].scorevalue;
        ASSERT_EQ(v300, 300);
        if (c.victimit) captureflag(flag, 2), itguy = 2;
        if (c.killerit) captureflag(flag, 1), itguy = 1;
        int killer = c.killer;
        positions[2].lasthit = float(killer);
        v->lasthitby = -1;
        if (killer == 9) removeplayer(9);
        scorekill(killer, 2);
        EXPECT_EQ(k->kills, c.killerkills) << c.name;
        EXPECT_EQ(k->score, c.killerscore * v300) << c.name;
        EXPECT_EQ(me->kills, c.mykills) << c.name;
        EXPECT_EQ(me->score, c.myscore * v300) << c.name;
        EXPECT_EQ(v->lasthitby, c.lasthitby) << c.name;
        if (c.mode != modeteamspawn) {
            EXPECT_EQ(positions[2].lasthit, 0.0f) << c.name;
        }
        if (c.mode == modeflaggame) {
            EXPECT_EQ(flags[flag].carrier, 0) << c.name;
            EXPECT_EQ(v->carriedflag, 0) << c.name;
        }
        TearDown();
    }
}

TEST_F(CombatTest, WithoutALocalPilotAnEnvironmentKillCreditsNobody) {
    teammode = modeteamgame;
    myid = 0;
    createplayer(0, 9);  // the "Environment" record
    pilot(2, 0, 2, 1);
    scorekill(0, 2);
    EXPECT_EQ(players[0]->kills, 0);
    EXPECT_EQ(players[0]->score, 0);
}

TEST_F(CombatTest, TagPassesTheMarkToTheVictim) {
    teammode = modetag;
    Player *k = pilot(1, 0, 1, 1);
    Player *v = pilot(2, 0, 2, 1);
    v->setname("Victor");
    captureflag(tagflag, 1);
    itguy = 1;
    positions[2].lasthit = 1.0f;
    scorekill(1, 2);
    EXPECT_EQ(k->score, 2700);
    EXPECT_EQ(itguy, 2);
    EXPECT_EQ(flags[tagflag].carrier, 2);
    EXPECT_EQ(v->carriedflag, tagflag);
    EXPECT_EQ(k->carriedflag, 0);
    EXPECT_NEAR(v->flagcolour[0], 0.05f, 1e-6f);  // the colour of team texture 5
    ASSERT_FALSE(calls.hud.empty());
    EXPECT_EQ(calls.hud.back(), "TAG|Victor is IT.");
    EXPECT_EQ(logged("scoring tag kill source=1 target=2\n"), 1);
    EXPECT_EQ(logged("killed non-it guy\n"), 1);
}

TEST_F(CombatTest, RuvozavMakesTheKillerIt) {
    teammode = moderuvozav;
    Player *k = pilot(1, 0, 1, 1);
    k->setname("Kay");
    pilot(2, 0, 2, 1);
    captureflag(ruvozavflag, 2);
    itguy = 2;
    scorekill(1, 2);
    EXPECT_EQ(itguy, 1);
    EXPECT_EQ(flags[ruvozavflag].carrier, 1);
    EXPECT_EQ(k->carriedflag, ruvozavflag);
    EXPECT_EQ(calls.hud.back(), "CHANGE|smear the Kay!");
}

TEST_F(CombatTest, AFlagCarrierWhoLeftLosesTheFlagAtTheKill) {
    // Flag hand-over in tag when the it-player's slot was emptied: the
    // killer slot counts as the environment, nothing passes, nothing reads
    // the empty slot.
    teammode = modetag;
    pilot(1, 0, 1, 1);
    Player *v = pilot(2, 0, 2, 1);
    captureflag(tagflag, 1);
    itguy = 1;
    removeplayer(1);
    EXPECT_EQ(flags[tagflag].carrier, 0);  // the mark went free with its holder
    int itafter = itguy;
    size_t hudbefore = calls.hud.size();
    scorekill(1, 2);
    EXPECT_EQ(flags[tagflag].carrier, 0);
    EXPECT_EQ(v->carriedflag, 0);
    EXPECT_EQ(itguy, itafter);
    EXPECT_EQ(calls.hud.size(), hudbefore);  // nobody is announced IT
    EXPECT_EQ(v->kills, 0);
    EXPECT_EQ(v->score, 0);
}

TEST_F(CombatTest, ConversionTurnsTheVictimInTheKillersSphere) {
    teammode = modeconversion;
    myid = 2;
    spheres[1]->team = 1;
    Player *k = pilot(1, 0, 1, 1);
    Player *v = pilot(2, 0, 2, 1);
    v->carriedflag = 3;
    // A disabled victim whose team flag is unplaced is worth ten times.
    v->disabledfor = 100;
    flags[2].flagsphere = 0;
    scorekill(1, 2);
    EXPECT_EQ(k->score, 3000);
    EXPECT_EQ(v->team, 1);
    EXPECT_EQ(v->carriedflag, 0);
    ASSERT_EQ(calls.teamchanges.size(), 1u);
    EXPECT_EQ(calls.teamchanges[0], 1);

    // In a sphere of another team nobody changes side.
    Player *w = pilot(4, 0, 3, 2);
    spheres[2]->team = 3;
    k->setsphere(2);
    scorekill(1, 4);
    EXPECT_EQ(w->team, 3);
}

TEST_F(CombatTest, TheLocalPilotsKillSoundsAndTheBurstStops) {
    myid = 1;
    Player *v = pilot(2, 0, 2, 1);
    pilot(1, 0, 1, 1);
    v->ship.burststart = gametime;
    scorekill(1, 2);
    EXPECT_EQ(v->ship.burststart, 0);
    ASSERT_EQ(calls.localeffects.size(), 1u);
    EXPECT_EQ(calls.localeffects[0], 28);
}

// The low-shield warning sounds once as the local pilot's energy falls
// through 10; a new world's pilot who starts low hears none, however high
// the last world's pilot stood.
TEST_F(CombatTest, TheShieldWarningSoundsAsTheEnergyFallsThroughTen) {
    auto warnings = [] { return std::count(calls.localeffects.begin(), calls.localeffects.end(), soundshieldwarning); };
    myid = 1;
    Player *p = pilot(1, 0, 1, 1);
    for (float energy : {50.0f, 12.0f, 8.0f, 5.0f}) {
        p->energy = energy;
        p->update();
    }
    EXPECT_EQ(1, warnings());

    p->energy = 50.0f;
    p->update();
    resetworld();
    calls.localeffects.clear();
    addsphere(1, 200.0f, shapeball);
    myid = 1;
    p = pilot(1, 0, 1, 1);
    p->energy = 5.0f;
    p->update();
    EXPECT_EQ(0, warnings());
}

TEST_F(CombatTest, KillerNamesNeverReadAnEmptySlot) {
    Player *p = pilot(1, 0, 1, 1);
    p->setname("Ace");
    EXPECT_STREQ(killername(1), "Ace");
    EXPECT_STREQ(killername(0), "Environment");
    EXPECT_STREQ(killername(7), "Environment");
    EXPECT_EQ(killerslot(1.0f), 1);
    EXPECT_EQ(killerslot(1.7f), 1);
    EXPECT_EQ(killerslot(7.0f), 0);
    EXPECT_EQ(killerslot(-3.0f), 0);
    EXPECT_EQ(killerslot(1e9f), 0);
    EXPECT_EQ(killerslot(NAN), 0);
}

// --- game events ----------------------------------------------------------------

TEST_F(CombatTest, EventsWithValuesOutsideTheirTablesDoNothing) {
    Player *p = pilot(1, 3, 1, 1);
    const float energy = p->energy;
    const int respawnmode = p->respawnmode;
    const struct {
        int id, type;
        int32_t target, quantity;
    } cases[] = {
        {99, eventsetenergy, 0, 5},  // no such slot
        {-3, eventsetenergy, 0, 5},
        {1, eventchangesecondary, 50, 3},  // no such inventory kind
        {1, eventchangesecondary, -1, 3},
        {1, eventmovetostart, 0, 25},  // no such start point
        {1, eventmovetostart, 0, -1},
        {1, eventgoalsphere, 0, 99},     // no such sphere
        {1, eventpilotmode, 0, 9},       // no such mode
        {1, eventleader, 0, 70},         // no such slot
        {1, eventrespawnmode, 1, 7},     // no such respawn mode
        {1, eventsetteam, 2, 7},         // no such team
        {1, eventsetteam, 5, 3},         // no such way of choosing
        {1, eventfiresecondary, 0, 40},  // no such weapon
        {9, eventflagmodel, 0, 3},       // no such flag
        {1, eventlook, 0, 40},           // no such class
        {1, eventaddship, 0, 0},         // an occupied slot
        {70, eventaddship, 3, 0},        // no such slot
        {5, eventaddship, 99, 0},        // no such class
        {5, eventaddship, 3, 50},        // no such sphere
        {0, eventremoveship, 0, 0},      // the environment is no pilot
        {1, eventrunscript, 0, 16},      // no such script
        {1, eventrunscript, 0, -2},
    };
    for (const auto &c : cases) {
        GCB(c.id, c.type, c.target, c.quantity);
        EXPECT_EQ(p->energy, energy) << c.type;
        EXPECT_EQ(p->team, 1) << c.type;
        EXPECT_EQ(p->pilot.pilotmode, 4) << c.type;
        EXPECT_EQ(p->pilot.goalsphere, nogoalsphere) << c.type;
        EXPECT_EQ(p->pilot.leader, 1) << c.type;
        EXPECT_EQ(p->respawnmode, respawnmode) << c.type;
        EXPECT_EQ(p->spherenum, 1) << c.type;
        EXPECT_EQ(p->shiptype, 3) << c.type;
    }
    for (int s = firstpilot; s <= lastpilot; s++) EXPECT_EQ(players[s] != nullptr, s == 1) << s;
    EXPECT_EQ(logged("*ERROR* player 99 does not exist for changesecondary 0 to 5\n"), 0);
}

TEST_F(CombatTest, EventsThatChangeThePlayer) {
    Player *p = pilot(1, 3, 1, 1);
    myid = 1;
    startups[4] = {10.0f, 20.0f, 30.0f, 2.0f};
    GCB(1, eventsetenergy, 0, 250);
    EXPECT_EQ(p->energy, 250.0f);
    GCB(1, eventchangesecondary, 3, 4);
    EXPECT_EQ(p->inventory[3], 4);
    GCB(1, eventmovetostart, 0, 4);
    EXPECT_EQ(p->spherenum, 2);
    EXPECT_EQ(p->ship.position.z, 30.0f);
    EXPECT_EQ(p->motion.position.y, 20.0f);
    GCB(1, eventsetteam, 2, 6);
    EXPECT_EQ(p->team, 6);
    GCB(1, eventsetteam, 1, 0);
    EXPECT_EQ(p->team, 0) << "(own team 6 + 1) mod 7";
    GCB(1, eventgoalsphere, 0, 2);
    GCB(1, eventpilotmode, 0, 1);
    GCB(1, eventleader, 0, 7);
    GCB(1, eventsubstate, 0, 6);
    EXPECT_EQ(p->pilot.goalsphere, 2);
    EXPECT_EQ(p->pilot.pilotmode, 1);
    EXPECT_EQ(p->pilot.leader, 7);
    EXPECT_EQ(p->pilot.substate, 6);
    GCB(1, eventlook, 0, 0);
    EXPECT_EQ(p->ship.modellist, uint32_t(vehicleclasses[0].model));
    EXPECT_EQ(p->shiptype, 3);

    GCB(5, eventaddship, 2, 2);
    ASSERT_NE(players[5], nullptr);
    EXPECT_EQ(players[5]->shiptype, 2);
    EXPECT_EQ(players[5]->spherenum, 2);
    EXPECT_EQ(players[5]->team, 1);
    EXPECT_STREQ(players[5]->name, vehicleclasses[2].shortname);
    EXPECT_EQ(logged("added ship 5 type 2 sphere 2\n"), 1);
    GCB(5, eventremoveship, 0, 0);
    EXPECT_EQ(players[5], nullptr);
}

TEST_F(CombatTest, ChangeSecondaryOnAnEmptySlotLogs) {
    GCB(7, eventchangesecondary, 1, 3);
    EXPECT_EQ(logged("*ERROR* player 7 does not exist for changesecondary 1 to 3\n"), 1);
}

TEST_F(CombatTest, ScriptsRunFromTheirCursor) {
    Player *p = pilot(1, 3, 1, 1);
    ScriptSet *set = new ScriptSet();
    for (int q : {10, 20, 30, 40}) {
        ScriptEvent e;
        e.id = 1;
        e.eventtype = eventsetenergy;
        e.quantity = uint8_t(q);
        set->addtimed(3, e);
    }
    installscriptset(*set, nullptr, teammode);
    delete set;
    scriptcursors[3] = 0;
    GCB(0, eventrunscript, 0, 3);
    EXPECT_EQ(logged("calling script 3\n"), 0) << "an idle script does nothing";
    scriptcursors[3] = 3;
    p->energy = 0.0f;
    GCB(0, eventrunscript, 0, 3);
    EXPECT_EQ(logged("calling script 3\n"), 1);
    EXPECT_EQ(p->energy, 40.0f);
    EXPECT_EQ(scriptcursors[3], 0);
}

TEST_F(CombatTest, MissionEndsAndTheExitGates) {
    MissionState mission{};
    mission.missiontype = 1;
    currentmission = &mission;
    myid = 1;
    pilot(1, 3, 1, 1);
    numtransports = 3;
    for (int t = 0; t < 3; t++) {
        transports[t] = new Transport;
        transports[t]->init(transportentry(t), 1, t == 1 ? 2 : 0);
        transports[t]->open = 0;
    }
    GCB(1, eventsuccess, 0, 0);
    EXPECT_EQ(missiondone, 0) << "type 1 missions do not end by objectives";
    mission.missiontype = 2;
    GCB(1, eventsuccess, 0, 0);
    EXPECT_EQ(missiondone, 1);
    EXPECT_EQ(missionsuccess, 1);
    EXPECT_EQ(transports[0]->open, 0) << "gate 0 is never an exit";
    EXPECT_EQ(transports[1]->open, 0) << "a gate with a destination is no exit";
    EXPECT_EQ(transports[2]->open, 1);
    GCB(1, eventfailure, 0, 0);
    EXPECT_EQ(missionsuccess, 0);
    GCB(0, eventmissiondone, 0, 0);
    EXPECT_EQ(missiondone, 0);
    EXPECT_EQ(transports[2]->open, 0);
    GCB(9, eventsetport, 0, 1);
    EXPECT_EQ(logged("set port 9 status to 1\n"), 1) << "logged even without a gate";

    // A jump after the mission is done ends it in the debriefing.
    GCB(0, eventmissiondone, 0, 1);
    GCB(1, eventjump, 0, 2);
    ASSERT_EQ(calls.debriefs.size(), 1u);
    GCB(0, eventvictory, 0, 0);
    EXPECT_EQ(victory, 1);
    EXPECT_EQ(calls.victoryrecordings, 1);
    EXPECT_EQ(logged("found victory dealywhopper\n"), 1);
    GCB(1, 44, 2, 3);
    EXPECT_EQ(logged("GCB: id=1 eventtype=44 target=2 quantity=3\n"), 1);
}

TEST_F(CombatTest, MissionMessagesAndNames) {
    MissionState mission{};
    std::memset(mission.messages[2].sender, 'S', sizeof mission.messages[2].sender);  // no NUL at all
    std::snprintf(mission.messages[2].text, sizeof mission.messages[2].text, "%s", "Go");
    Player *p = pilot(1, 3, 1, 1);
    GCB(1, eventmessage, 0, 2);
    EXPECT_TRUE(calls.hud.empty()) << "no mission loaded";
    currentmission = &mission;
    GCB(1, eventmessage, 0, 2);
    ASSERT_EQ(calls.hud.size(), 1u);
    EXPECT_EQ(calls.hud[0], std::string(messagesenderlength, 'S') + "|Go");
    GCB(1, eventsetname, 0, 2);
    EXPECT_EQ(std::string(p->name), std::string(messagesenderlength, 'S'));
    GCB(1, eventmessage, 0, maxmissionmessages);
    EXPECT_EQ(calls.hud.size(), 1u);
}

TEST_F(CombatTest, DeathEndRequestsTheHoldingSphereOnlyInModeZero) {
    Player *p = pilot(1, 3, 1, 1);
    p->respawnmode = 1;
    GCB(1, eventdeathover, 0, 0);
    EXPECT_EQ(takerespawnrequest(), 0);
    p->respawnmode = 0;
    GCB(1, eventdeathover, 0, 0);
    EXPECT_EQ(takerespawnrequest(), 1);
}

// Two pilots whose chains answer event 50 with event 50 would go on
// forever: the nesting stops at the limit, logged, and unwinds.
TEST_F(CombatTest, ChainsOfRaisedEventsStopAtTheDepthLimit) {
    pilot(1, 3, 1, 1);
    pilot(2, 3, 1, 1);
    ScriptSet *set = new ScriptSet();
    for (int slot : {1, 2}) {
        for (int i = 1; i < chainentries; i++) {
            ScriptEvent e;
            e.eventtype = 50;
            e.target = anytarget;
            e.sendevent = 50;
            set->addchain(slot, e);
        }
    }
    installscriptset(*set, nullptr, teammode);
    delete set;
    raiseevent(1, 50, 0, 0);
    EXPECT_GE(logged("event chain deeper than 64: event 50 dropped\n"), 1);
    EXPECT_EQ(eventdepth(), 0);
    EXPECT_EQ(
        logged("GCB: id=1 eventtype=50 target=0 quantity=0\n") + logged("GCB: id=2 eventtype=50 target=0 quantity=0\n"),
        int(std::count_if(loggedlines.begin(), loggedlines.end(),
                          [](const std::string &l) { return l.rfind("GCB: id=", 0) == 0; })));

    // A chain entry never catches the event it raises itself.
    clearmissionevents();
    loggedlines.clear();
    ScriptSet *one = new ScriptSet();
    ScriptEvent e;
    e.eventtype = 51;
    e.target = anytarget;
    e.sendevent = 51;
    one->addchain(1, e);
    one->addchain(1, e);
    installscriptset(*one, nullptr, teammode);
    delete one;
    raiseevent(2, 51, 0, 0);
    EXPECT_EQ(eventcursor[1], 0);
    EXPECT_EQ(logged("GCB: id=1 eventtype=51 target=0 quantity=0\n"), 2);
}

TEST_F(CombatTest, FireSecondaryEventPutsTheWeaponBack) {
    Player *p = pilot(1, 3, 1, 1);
    p->secondary = 2;
    p->inventory[1] = 4;
    GCB(1, eventfiresecondary, 0, 1);
    EXPECT_EQ(p->secondary, 2);
    // Missiles land with a later stage: the launch leaves nothing, costs
    // nothing and sounds nothing.
    EXPECT_EQ(p->inventory[1], 4);
    EXPECT_EQ(logged("GCB: 1 fired secondary 1\n"), 1);
}

// --- secondary trigger -------------------------------------------------------

TEST_F(CombatTest, SecondaryTriggerRules) {
    Player *p = pilot(1, 3, 1, 1);
    myid = 1;
    // Nothing stocked: the empty click, the latch moves on, nothing chosen.
    for (int &n : p->inventory) n = 0;
    p->secondary = 0;
    p->ship.triggerlatch = 0;
    p->ship.firesecondary(0);
    EXPECT_EQ(p->ship.triggerlatch, 1);
    EXPECT_EQ(calls.localeffects.back(), 29);
    // A closed latch does nothing.
    size_t clicks = calls.localeffects.size();
    p->ship.firesecondary(0);
    EXPECT_EQ(calls.localeffects.size(), clicks);

    // Autocannon at exactly 5 energy switches away without firing.
    p->ship.triggerlatch = 0;
    p->secondary = kindautocannon;
    p->inventory[kindmissile] = 2;
    p->energy = 5.0f;
    p->ship.firesecondary(0);
    EXPECT_EQ(p->ship.burststart, 0);
    EXPECT_EQ(p->secondary, kindmissile);
    EXPECT_EQ(p->energy, 5.0f);

    // In tag only the it-player fires.
    teammode = modetag;
    itguy = 2;
    p->ship.triggerlatch = 0;
    p->secondary = 0;
    p->ship.firesecondary(0);
    EXPECT_EQ(p->ship.triggerlatch, 0);

    // The nuke before it is armed: no launch, the next secondary.
    teammode = modefree;
    p->secondary = kindnuke;
    p->inventory[kindnuke] = 1;
    p->armtime = gametime - 100;
    p->ship.triggerlatch = 0;
    p->ship.firesecondary(0);
    EXPECT_EQ(p->inventory[kindnuke], 1);
    EXPECT_EQ(p->ship.triggerlatch, 1);
    EXPECT_EQ(p->secondary, kindmissile);
}

// The nuke's arming delay after a respawn: a flying craft waits it out, a
// fixed gun's respawn is dated back so that it fires at once.
TEST_F(CombatTest, ARespawnArmsTheNukeAtOnceOnlyForAFixedGun) {
    struct Case {
        int cls;
        int32_t after;  // cs from the respawn to the pull
        int launches;
    } cases[] = {
        {8, 0, 1},     // the Nuke Gun, stationary
        {2, 0, 0},     // the A-13 flies ...
        {2, 2000, 0},  // ... and waits the whole delay
        {2, 2001, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.cls << " after " << c.after);
        SetUp();
        myid = 1;
        Player *p = pilot(1, c.cls, 1, 1);
        p->respawn();
        ASSERT_EQ(p->secondary, kindnuke) << "both classes carry one nuke";
        ASSERT_EQ(p->inventory[kindnuke], 1);
        place(p, Vector());
        p->setsphere(1);
        gametime += c.after;
        p->ship.triggerlatch = 0;
        p->ship.firesecondary(0);
        EXPECT_EQ(p->inventory[kindnuke], 1 - c.launches);
        TearDown();
    }
}

// --- the computer pilot -------------------------------------------------------

TEST_F(CombatTest, TargetChoiceFollowsTheDrawAndTheTests) {
    struct Case {
        const char *name;
        int mode;
        int nextteam;  // team of slot 3, the pilot after the current target
        int offradar;  // slot 3 is off radar
        int dying;     // slot 3 is dying
        int expect1;   // result with rand() mod 3 = 1
    } cases[] = {
        {"an enemy", modefree, 2, 0, 0, 3},
        {"a team-mate in teamgame", modeteamgame, 1, 0, 0, 0},
        {"a team-mate in free", modefree, 1, 0, 0, 3},
        {"off the radar", modefree, 2, 1, 0, 0},
        {"dying", modefree, 2, 0, 1, 0},
    };
    for (const Case &c : cases) {
        SetUp();
        teammode = uint8_t(c.mode);
        Player *me = pilot(1, 3, 1, 1);
        pilot(2, 3, 2, 1);
        Player *next = pilot(3, 3, c.nextteam, 1);
        pilot(4, 3, 2, 1);
        next->inventory[kindoffradar] = c.offradar;
        next->deathtimer = c.dying ? 30.0f : 0.0f;
        me->target = 2;
        // Find seeds whose first draw gives 0 and 1 modulo 3.
        unsigned seeds[3] = {0, 0, 0};
        int found = 0;
        for (unsigned s = 1; s < 100 && found < 3; s++) {
            zsrand(s);
            int r = zrandmod(3);
            if (seeds[r] == 0) {
                seeds[r] = s;
                found++;
            }
        }
        zsrand(seeds[0]);
        EXPECT_EQ(me->pilot.choosetarget(), 0) << c.name << ": limit 0 never chooses";
        zsrand(seeds[1]);
        EXPECT_EQ(me->pilot.choosetarget(), c.expect1) << c.name;
        stupidstatemachines = 0;
        zsrand(seeds[0]);
        EXPECT_EQ(me->pilot.choosetarget(), 3) << c.name << ": without tests the next pilot";
        TearDown();
    }
}

TEST_F(CombatTest, APilotAloneKeepsItsCandidate) {
    Player *me = pilot(1, 3, 1, 1);
    Player *other = pilot(2, 3, 2, 1);
    me->pilot.candidate = 2;
    other->setsphere(2);
    EXPECT_EQ(me->pilot.choosetarget(), 2);
    removeplayer(2);
    EXPECT_EQ(me->pilot.choosetarget(), 0);
}

TEST_F(CombatTest, NextInSphereWrapsAndSkipsItsOwner) {
    Player *me = pilot(3, 3, 1, 1);
    pilot(1, 3, 1, 1);
    pilot(5, 3, 1, 2);
    pilot(8, 3, 1, 1);
    EXPECT_EQ(me->pilot.nextinsphere(0), 1);
    EXPECT_EQ(me->pilot.nextinsphere(1), 8);
    EXPECT_EQ(me->pilot.nextinsphere(8), 1);
    EXPECT_EQ(me->pilot.nextinsphere(200), 1) << "a target beyond the pilots";
    removeplayer(8);
    EXPECT_EQ(me->pilot.nextinsphere(1), 0) << "the slot itself is never returned";
}

TEST_F(CombatTest, GunsAndMissilesFireOnlyInTheirEnvelopes) {
    const struct {
        float dz;  // target straight ahead at this distance
        float dx;  // and this far to the side
        int dying;
        int secondary;
        int32_t since;  // cs since the last secondary
        int primary, missile;
    } cases[] = {
        {-200.0f, 0.0f, 0, 0, 1000, 1, 0},          {-215.0f, 0.0f, 0, 0, 1000, 0, 0},          // beyond 210 units
        {-100.0f, 10.0f, 0, 0, 1000, 0, 0},                                                     // outside pi/40
        {-100.0f, 0.0f, 1, 0, 1000, 0, 0},                                                      // dying target
        {-50.0f, 0.0f, 0, kindmissile, 1000, 1, 1}, {-50.0f, 0.0f, 0, kindmissile, 500, 1, 0},  // within 501 cs
        {-80.0f, 0.0f, 0, kindmissile, 1000, 1, 0},                                             // beyond 75 units
        {-10.0f, 0.0f, 0, kindmissile, 1000, 1, 0},                                             // within 12.5 units
    };
    for (const auto &c : cases) {
        SetUp();
        Player *me = pilot(1, 3, 1, 1);
        Player *t = pilot(2, 3, 2, 1, Vector(c.dx, 0.0f, c.dz));
        t->deathtimer = c.dying ? 20.0f : 0.0f;
        me->target = 2;
        me->secondary = c.secondary;
        me->pilot.lastsecondary = gametime - c.since;
        me->pilot.decidefire();
        EXPECT_EQ(me->primarytrigger, c.primary) << c.dz << " " << c.dx;
        EXPECT_EQ(me->secondarytrigger, c.missile) << c.dz << " " << c.dx;
        if (c.missile) {
            EXPECT_EQ(me->targetlock, 2);
        }
        TearDown();
    }
}

TEST_F(CombatTest, GoToModeWithoutAGoalOrRouteHuntsWhereItIs) {
    Player *me = pilot(1, 3, 1, 1);
    me->pilot.pilotmode = 1;
    me->target = 5;
    me->pilot.think();
    EXPECT_EQ(me->pilot.goalsphere, 1) << "no goal named: its own sphere";
    EXPECT_EQ(me->pilot.pilotmode, 4);
    EXPECT_EQ(me->pilot.substate, 4);
    EXPECT_EQ(me->target, 0);

    // A route that names a gate the map does not have is skipped.
    routes[1][2] = 7;
    me->pilot.pilotmode = 1;
    me->pilot.goalsphere = 2;
    me->pilot.think();
    EXPECT_EQ(me->pilot.goalport, 0);
    EXPECT_EQ(me->pilot.pilotmode, 4);
    EXPECT_EQ(logged("pilot 1: no gate from sphere 1 toward 2\n"), 1);
}

TEST_F(CombatTest, AnEscortHeadsForItsLeadersSphere) {
    const struct {
        const char *name;
        int gate;  // the route's gate from sphere 1 toward 2
        int exists;
        int goalport;
    } cases[] = {
        {"a gate the map has", 3, 1, 3},
        {"a gate the map lacks", 5, 0, 0},
        {"no route", 0, 0, 0},
    };
    for (const auto &c : cases) {
        SetUp();
        numtransports = 6;
        if (c.exists) {
            transports[c.gate] = new Transport;
            transports[c.gate]->init(transportentry(c.gate), 1, 1);
            transports[c.gate]->position = Vector(7.0f, 8.0f, 9.0f);
        }
        routes[1][2] = uint8_t(c.gate);
        Player *me = pilot(1, 3, 1, 1);
        pilot(2, 3, 1, 2);
        me->pilot.pilotmode = 2;
        me->pilot.leader = 2;
        me->pilot.substate = 4;
        me->pilot.think();
        EXPECT_EQ(me->pilot.substate, 8) << c.name;
        EXPECT_EQ(me->pilot.goalport, c.goalport) << c.name;
        if (c.goalport) {
            EXPECT_EQ(me->pilot.goal.z, 9.0f) << c.name;
        }
        // The leader gone, the escort hunts on its own.
        removeplayer(2);
        me->pilot.think();
        EXPECT_EQ(me->pilot.pilotmode, 4) << c.name;
        TearDown();
    }
}

TEST_F(CombatTest, TurretsDropTheirTargetEvery300Centiseconds) {
    Player *me = pilot(1, 3, 1, 1);
    pilot(2, 3, 2, 1, Vector(0.0f, 0.0f, -50.0f));
    me->pilot.stationary = 1;
    me->pilot.substate = 1;
    me->target = 2;
    me->pilot.lastrechoice = gametime - 300;
    me->pilot.think();
    EXPECT_EQ(me->target, 2);
    gametime += 1;
    me->pilot.think();
    EXPECT_EQ(me->target, 0);
    EXPECT_EQ(me->pilot.substate, 4);
    EXPECT_EQ(me->pilot.lastrechoice, gametime);
}

// --- computer pilots in flight ---------------------------------------------------

// Steps the pilots of the world through their own player step, as the world
// step does, for at most `frames` frames or until done() holds.
template <typename Done>
int fly(int frames, Done done) {
    for (int f = 0; f < frames; f++) {
        gametime += 3;
        for (int s = firstpilot; s <= lastpilot; s++)
            if (players[s]) players[s]->update();
        if (done()) return f + 1;
    }
    return -1;
}

TEST_F(CombatTest, APilotReachesATargetInAnotherSphereThroughTheGates) {
    // Spheres 1 and 2, joined by gate 1 (in 1, to 2) and gate 2 (in 2, to 1).
    numtransports = 3;
    transports[0] = new Transport;
    transports[0]->init(transportentry(0), 0, 0);
    transports[1] = new Transport;
    transports[1]->init(transportentry(1), 1, 2);
    transports[1]->place(0.0f, 0.0f, -120.0f);
    transports[2] = new Transport;
    transports[2]->init(transportentry(2), 2, 1);
    transports[2]->place(0.0f, 0.0f, 120.0f);
    routes[1][2] = 1;
    routes[2][1] = 2;
    buildnavgrids();

    Player *hunter = pilot(1, 3, 1, 1, Vector(60.0f, 0.0f, 0.0f));
    Player *prey = pilot(2, 3, 2, 2, Vector(0.0f, 0.0f, 0.0f));
    prey->pilot.pilotmode = 6;  // holds still
    hunter->pilot.pilotmode = 1;
    hunter->pilot.goalsphere = 2;
    hunter->speed = 0.0f;

    int frames = fly(6000, [&] { return hunter->spherenum == 2 && hunter->target == 2; });
    ASSERT_GT(frames, 0) << "hunter still in sphere " << int(hunter->spherenum);
    EXPECT_EQ(hunter->pilot.pilotmode, 4);
    EXPECT_EQ(hunter->pilot.substate, 1);
    EXPECT_EQ(hunter->pilot.goalport, 0);
}

struct Passage {
    int frames;     // to reach the goal, -1 when it never did
    float closest;  // nearest approach to the rock's centre
};

// An enemy fighter flies from start to the point opposite it, through the
// centre of a rock of radius 50 at the origin of sphere 1.
Passage passrock(Player *p, const Vector &start) {
    Vector ahead = start.scale(-1.0f);
    ahead.normalize();
    Vector side = ahead.cross(Vector(0.0f, 1.0f, 0.0f));
    side.normalize();
    p->ship.position = start;
    p->ship.forward = ahead;
    p->ship.up = side.cross(ahead);
    p->motion.position = start;
    p->motion.forward = ahead;
    p->speed = 0.0f;
    p->controls[0] = p->controls[1] = p->controls[3] = 0.5f;
    p->controls[2] = 0.05f;
    p->pilot.pilotmode = 4;
    p->pilot.substate = 2;  // fly to the goal
    p->pilot.goal = start.scale(-1.0f);
    // Sub-state 2 gives thrust only while the pilot has a target: it holds
    // one in another sphere that keeps still.
    players[2]->pilot.pilotmode = 3;
    p->target = 2;
    Vector goal = p->pilot.goal;
    Passage r{-1, 1e9f};
    r.frames = fly(8000, [&] {
        const Vector &at = p->ship.position;
        r.closest = std::min(r.closest, distance(at.x, at.y, at.z, 0.0f, 0.0f, 0.0f));
        return distance(at.x, at.y, at.z, goal.x, goal.y, goal.z) < 15.0f;
    });
    return r;
}

TEST_F(CombatTest, APilotSteersAroundARockInItsPath) {
    constexpr int enemyfighter = 11;
    addsphere(1, 600.0f, shapeball);
    addrock(0, 0.0f, 0.0f, 0.0f, 50.0f, 1);
    buildnavgrids();
    pilot(2, 3, 2, 2, Vector());
    const Vector starts[] = {Vector(100.0f, 60.0f, 200.0f), Vector(-120.0f, -120.0f, 100.0f),
                             Vector(60.0f, -200.0f, 80.0f)};
    for (const Vector &start : starts) {
        SCOPED_TRACE(testing::Message() << start.x << ", " << start.y << ", " << start.z);
        Passage r = passrock(pilot(1, enemyfighter, 1, 1, start), start);
        EXPECT_GT(r.frames, 0) << "never reached the goal beyond the rock";
        EXPECT_GT(r.closest, 50.0f + 1.0f) << "touched the rock";
        removeplayer(1);
    }
    // Without its grid the pilot keeps its inputs and flies straight on,
    // into the rock.
    NavGrid *grid = navgrids[1];
    navgrids[1] = nullptr;
    Passage blind = passrock(pilot(1, enemyfighter, 1, 1, starts[0]), starts[0]);
    navgrids[1] = grid;
    EXPECT_LT(blind.closest, 50.0f + 1.0f);
}

}  // namespace
