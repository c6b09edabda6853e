// The map loader: sections, names, routes, turrets, teams, flags, hostile
// files, and the generated maps of the data directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fixture.h"
#include "world/flag.h"
#include "world/mapfile.h"
#include "world/missionevents.h"
#include "world/navgrid.h"
#include "world/placement.h"
#include "world/player.h"
#include "world/powerup.h"
#include "world/random.h"
#include "world/rock.h"
#include "world/tables.h"
#include "world/transport.h"
#include "world/vehicles.h"
#include "world/worldstep.h"

#ifndef ZORNA_DATA_DIR
#error "the tests need the build's data directory"
#endif

namespace {

// Loads small maps written into a temporary directory, and the generated ones, then checks the
// global tables, routes, flags and log lines they leave behind. The fixture empties the world,
// fills the vehicle tables, captures the log and seeds the generator before each test, and tests
// that need a clean start between loads call fresh() again. Where whole worlds must match,
// snapshot() turns them into text. Other tests deliberately load over an old world to see what is
// cleared and what is kept.
int configured = 0;
// The loader reaches this through worldhooks. A test must set configured after fresh(), which puts
// it back to 0.
int configuredteam() { return configured; }

// The sections of a small world, to be put together in any order.
const char spheresection[] =
    "SPHERES 3\n"
    "hold.ttx 0 3 1.0 60 0\n"
    "arena.ttx 2 0 2.0 200 0\n"
    "tube.ttx 0 2 1.0 150 1\n";
// The fifth number is the sphere: the hostile table below has 3 and -1 refused there. The last
// picks the look: 0 is expected to give model 13 with texture 7, and 1 model 7 with texture 19.
const char rocksection[] =
    "ROCKS 3\n"
    "50 0 0 10 1 0\n"
    "-40 20 10 8 1 1\n"
    "0 0 60 12 2 0\n";
// After the place come the gate's own sphere and the number of the gate it leads to, not of a
// sphere. Gate 1 stands in sphere 1 and leads to gate 2, so to sphere 2. Gate 2 has destination 0,
// which makes it a closed gate.
const char transportsection[] =
    "TRANSPORTS 3\n"
    "0 0 0 0 1 1 1 1\n"
    "100 0 0 1 2 0.3 1 0.4\n"
    "0 60 -30 2 0 0.3 0.3 1\n";
// Place, sphere, kind, amount, random respawn: the second record is kind 3 in sphere 2 with amount
// 2 and a fixed place.
const char powerupsection[] =
    "POWERUPS 2\n"
    "10 10 10 1 1 0 1\n"
    "0 -20 40 2 3 2 0\n";
const char startupsection[] =
    "STARTUPS 2\n"
    "0 50 0 1\n"
    "0 -50 0 2\n";
// Place, sphere, team, class: the first turret stands in sphere 1 for team 2 with class 6.
const char turretsection[] =
    "TURRETS 2\n"
    "0 0 100 1 2 6\n"
    "20 0 -100 2 0 12\n";

// Adds no separator, so a part that another follows has to end in white space itself.
std::string join(const std::vector<const char *> &parts) {
    std::string s;
    for (const char *p : parts) s += p;
    return s;
}

std::string snap;  // the snapshot being written

// The attribute lets the compiler check the arguments against the format. It sits on a declaration
// of its own because GCC does not take it in this position on a definition.
void add(const char *format, ...) __attribute__((format(printf, 1, 2)));
void add(const char *format, ...) {
    // A line longer than 511 characters is cut here, not written past the end.
    char b[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(b, sizeof b, format, args);
    va_end(args);
    snap += b;
}

// Everything the loader writes, in text, so two worlds compare exactly.
std::string snapshot() {
    // The text is returned as a copy, so an earlier snapshot stays valid when the next call clears
    // snap.
    snap.clear();
    for (int n = 0; n < numpositions; n++) {
        const PositionEntry &e = positions[n];
        // %a writes floats in hexadecimal without rounding, so a difference in the last bit of a
        // value shows up in the comparison.
        add("p%d %a %a %a %a %a %a %a\n", n, e.x, e.y, e.z, e.radius, e.state, e.lasthit, e.spherenum);
    }
    add("counts %d %d %d %d %d\n", numspheres, numrocks, numtransports, numpowerups, numturrets);
    for (int i = 0; i < numspheres; i++) {
        const Sphere *p = spheres[i];
        add("s%d %s %d %d %d %a %a %a %a %a %d %d\n", i, p->label, p->team, p->kind, p->shape, p->speedfactor,
            p->radius, p->forward.x, p->forward.z, p->spinspeed, p->model, p->texture);
    }
    for (int i = 0; i < numrocks; i++) {
        const Rock *r = rocks[i];
        add("r%d %d %a %a %d %d\n", i, r->spherenum, r->forward.y, r->spinspeed, r->model, r->texture);
    }
    for (int i = 0; i < numtransports; i++) {
        const Transport *t = transports[i];
        add("t%d %d %d %d %a %a %a\n", i, t->spherenum, t->destination, t->open, t->colour[1], t->orientation.m[1],
            t->orientation.m[6]);
    }
    for (int i = 0; i < numpowerups; i++) {
        const Powerup *p = powerups[i];
        add("u%d %d %d %d %d %d %d %d\n", i, p->kind, p->amount, p->fixedamount, p->randomrespawn, p->respawndelay,
            p->spawntime, p->spherenum);
    }
    // Zero entries are left out. Zero stands both for no route and for a route through gate 0, so
    // neither of the two gets a line.
    for (int a = 0; a < maxspheres; a++)
        for (int c = 0; c < maxspheres; c++)
            if (routes[a][c]) add("route %d %d %d\n", a, c, routes[a][c]);
    for (const StartPoint &p : startups) add("start %a %a %a %a\n", p.x, p.y, p.z, p.sphere);
    for (int slot = 0; slot < playerslots; slot++) {
        if (!players[slot]) continue;
        const Player *p = players[slot];
        add("player %d %s %d %d %d %a %a\n", slot, p->name, p->shiptype, p->team, p->spherenum, p->ship.position.x,
            p->ship2.position.z);
    }
    for (const Flag &f : flags)
        add("flag %d %d %d %d %d %a %a\n", f.flagteam, f.flagsphere, f.homesphere, f.isbase, f.carrier, f.position.x,
            f.position.y);
    for (int i = 0; i < numspheres; i++) {
        if (!navgrids[i]) continue;
        // One sum stands for all the cells of a grid. They are added in index order, so equal
        // grids give exactly the same sum, rounding included.
        double sum = 0.0;
        for (const GridCell &c : navgrids[i]->cells) sum += c.density;
        add("grid %d %a %a\n", i, navgrids[i]->side, sum);
    }
    return snap;
}

// Looks for the text anywhere in any captured line. Where lines from an earlier load could match,
// a test clears loggedlines first.
int logged(const char *text) {
    for (const std::string &l : loggedlines)
        if (l.find(text) != std::string::npos) return 1;
    return 0;
}

// Gives each test a private working directory, because the loader takes only bare file names and
// these are opened relative to where the process stands.
class MapFile : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/zorna-maps-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // Has to be saved before the change of directory below, or TearDown has no way back.
        ASSERT_NE(getcwd(home, sizeof home), nullptr);
        ASSERT_EQ(chdir(dir.c_str()), 0);
        fresh();
    }
    void TearDown() override {
        resetworld();
        resethooks();
        // One test points this at a mission in its own body, which no longer exists at this point.
        currentmission = nullptr;
        // The names are bare, so they are removed before leaving the directory, and rmdir needs it
        // empty. A name written several times is listed several times; the repeated unlink fails
        // and does no harm.
        for (const std::string &f : written) unlink(f.c_str());
        EXPECT_EQ(chdir(home), 0);
        rmdir(dir.c_str());
    }
    // An empty world, the same generator state every time.
    void fresh() {
        resetworld();
        fillvehicletables();
        capturelog();
        configured = 0;
        worldhooks.configuredteam = configuredteam;
        // Seeded last, so that no draw made by the steps above can shift the sequence a load
        // starts from.
        zsrand(1);
    }
    // Binary mode and the string's own size let NUL bytes reach the file unchanged. A failed
    // assertion here leaves only this helper, not the calling test.
    void write(const std::string &name, const std::string &text) {
        std::FILE *f = std::fopen(name.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        written.push_back(name);
    }
    std::string dir;
    char home[4096];
    std::vector<std::string> written;
};

// In the second order the turrets, gates and rocks name spheres that the file defines only later,
// so the loader cannot depend on file order. The fourth puts stray words and numbers before,
// between and after the sections, which have to be skipped.
TEST_F(MapFile, SectionsInAnyOrderLoadTheSameWorld) {
    const std::vector<std::vector<const char *>> orders = {
        {spheresection, rocksection, transportsection, powerupsection, startupsection, turretsection},
        {turretsection, startupsection, powerupsection, transportsection, rocksection, spheresection},
        {rocksection, spheresection, turretsection, transportsection, startupsection, powerupsection},
        {"map of words to skip 12 3.5\n", powerupsection, "more words\n", spheresection, transportsection,
         turretsection, rocksection, startupsection, "tail words"},
    };
    std::string first;
    for (size_t i = 0; i < orders.size(); i++) {
        fresh();
        write("order.map", join(orders[i]));
        ASSERT_EQ(loadmap("order"), 1);
        std::string world = snapshot();
        // The first order is the reference for the others. Its counts are checked as well, since
        // four empty worlds would also compare equal.
        if (i == 0) {
            first = world;
            EXPECT_EQ(numspheres, 3);
            EXPECT_EQ(numrocks, 3);
            EXPECT_EQ(numtransports, 3);
            EXPECT_EQ(numpowerups, 2);
            EXPECT_EQ(numturrets, 2);
        } else {
            EXPECT_EQ(world, first) << "order " << i;
        }
    }
}

// The suffix test minds case: "m2.map" is kept as it is, while "M2.MAP" becomes "M2.MAP.map".
// Names with a slash or a space, ".." and the empty name are refused.
TEST_F(MapFile, FileNameTakesMapSuffixOnceAndOnlyBareNames) {
    struct Case {
        const char *name;
        const char *file;  // what is opened; null = refused
    };
    const Case cases[] = {
        {"m2", "m2.map"},       {"m2.map", "m2.map"}, {"M2.MAP", "M2.MAP.map"}, {"ab", "ab.map"},     {".map", ".map"},
        {"x.Map", "x.Map.map"}, {"../m2", nullptr},   {"/etc/passwd", nullptr}, {"a/b.map", nullptr}, {"..", nullptr},
        {"", nullptr},          {"m 2", nullptr},
    };
    for (const Case &c : cases) {
        char out[mapnamelength];
        int ok = mapfilename(c.name, out, sizeof out);
        if (c.file) {
            EXPECT_EQ(ok, 1) << c.name;
            EXPECT_STREQ(out, c.file) << c.name;
        } else {
            EXPECT_EQ(ok, 0) << c.name;
            // The loader itself must refuse the name too, not just the helper that builds it.
            EXPECT_EQ(loadmap(c.name), 0) << c.name;
        }
    }
    // The name alone fills the buffer, leaving no room for ".map" or the terminator. It must be
    // refused, not cut to the name of some other file.
    std::string longname(mapnamelength, 'a');
    char out[mapnamelength];
    EXPECT_EQ(mapfilename(longname.c_str(), out, sizeof out), 0);

    write("m2.map", join({spheresection, rocksection, transportsection}));
    ASSERT_EQ(loadmap("m2"), 1);
    std::string a = snapshot();
    fresh();
    ASSERT_EQ(loadmap("m2.map"), 1);
    EXPECT_EQ(snapshot(), a);
    fresh();
    EXPECT_EQ(loadmap("M2.MAP"), 0);  // looks for "M2.MAP.map"
    EXPECT_TRUE(logged("Map file M2.MAP.map open failed"));
}

TEST_F(MapFile, RoutesAreDirectAndAClosedGateNamesTransportZerosSphere) {
    write("routes.map", join({spheresection, transportsection}));
    routes[2][1] = 9;  // left from an earlier map
    ASSERT_EQ(loadmap("routes"), 1);
    EXPECT_EQ(routes[0][1], 0);
    EXPECT_EQ(routes[1][2], 1);
    // Gate 2 is closed, as its destination is 0, but it still enters a route: transport 0 stands
    // in sphere 0, so the pair is 2 to 0.
    EXPECT_EQ(routes[2][0], 2);
    EXPECT_EQ(routes[2][1], 0);  // cleared before the gates were read
    EXPECT_EQ(transports[2]->open, 0);
    EXPECT_EQ(transports[1]->open, 1);
    EXPECT_EQ(positions[transportentry(1)].radius, 10.0f);
    EXPECT_EQ(positions[transportentry(1)].x, 100.0f);
    EXPECT_TRUE(logged("finished transports"));

    // A loaded mission keeps its routes; the map writes only its own pairs.
    fresh();
    MissionState mission = {};
    currentmission = &mission;
    // No gate leads straight from sphere 1 to 3, so the map does not write this pair. The 7
    // survives only if the table is not cleared while a mission is set, unlike the 9 above.
    routes[1][3] = 7;
    ASSERT_EQ(loadmap("routes"), 1);
    EXPECT_EQ(routes[1][3], 7);
    EXPECT_EQ(routes[1][2], 1);
}

// Turret n takes slot n + 2, so two turrets replace the pilots in slots 2 and 3 and leave those in
// 1 and 4 alone. The number in the name is n and not the slot: slot 3 holds "G-1A-1".
TEST_F(MapFile, TurretsReplaceThePlayersInTheirSlots) {
    for (int slot = 1; slot <= 4; slot++) {
        createplayer(slot, 0);
        players[slot]->setname("pilot");
    }
    myid = 1;
    write("turrets.map", join({spheresection, "TURRETS 2\n0 0 100 1 2 6\n20 0 -100 2 0 6\n"}));
    ASSERT_EQ(loadmap("turrets"), 1);
    // Was 1 before the load, so this shows that loading a map gives up the local player's slot.
    EXPECT_EQ(myid, 0);
    EXPECT_EQ(numturrets, 2);
    ASSERT_NE(players[2], nullptr);
    ASSERT_NE(players[3], nullptr);
    EXPECT_STREQ(players[2]->name, "G-1A-0");
    EXPECT_STREQ(players[3]->name, "G-1A-1");
    EXPECT_STREQ(playernames[3], "G-1A-1");
    EXPECT_EQ(players[2]->shiptype, 6);
    EXPECT_EQ(players[2]->team, 2);
    EXPECT_EQ(players[3]->spherenum, 2);
    // The place has to arrive in both ship and ship2, and the sphere in the position table as
    // well, where a player's entry has the index of the slot.
    EXPECT_EQ(players[3]->ship.position.x, 20.0f);
    EXPECT_EQ(players[3]->ship2.position.z, -100.0f);
    EXPECT_EQ(positions[3].spherenum, 2.0f);
    EXPECT_STREQ(players[4]->name, "pilot");  // beyond the turrets: untouched
    EXPECT_STREQ(players[1]->name, "pilot");
}

// File teams above 6 become configured % 6 + 1: with 3 configured, 7 gives 4; with 5, 9 gives 6;
// with 6, it wraps to 1. Teams 0 to 6 are taken as they stand, whatever is configured.
TEST_F(MapFile, TeamSevenIsTheTeamAfterTheConfiguredOne) {
    struct Case {
        int configured, fileteam, team;
    };
    const Case cases[] = {{6, 7, 1}, {0, 7, 1}, {3, 7, 4}, {5, 9, 6}, {3, 6, 6}, {3, 0, 0}};
    for (const Case &c : cases) {
        fresh();
        configured = c.configured;
        char text[128];
        std::snprintf(text, sizeof text, "SPHERES 2 hold.ttx 0 3 1 60 0 base.ttx %d 0 1 100 0", c.fileteam);
        write("teams.map", text);
        ASSERT_EQ(loadmap("teams"), 1);
        EXPECT_EQ(spheres[1]->team, c.team) << c.configured << " " << c.fileteam;
        char line[64];
        std::snprintf(line, sizeof line, "set sphere 1 to color %s", teamname(c.team));
        // The log line depends on the team in the file, so the last row, with team 0, must leave
        // none.
        EXPECT_EQ(logged(line), c.fileteam > 0) << c.configured << " " << c.fileteam;
    }
}

TEST_F(MapFile, SphereShapesKindsAndStillRocks) {
    write("kinds.map", join({spheresection, rocksection}));
    ASSERT_EQ(loadmap("kinds"), 1);
    EXPECT_EQ(spheres[2]->shape, shapecylinder);
    EXPECT_EQ(spheres[2]->model, 113);
    EXPECT_EQ(spheres[1]->model, 2);
    // The file holds a divisor: 2.0 for this sphere, so the factor is 1 / 2.0 = 0.5. That is why a
    // divisor of 0 is refused in the hostile maps.
    EXPECT_EQ(spheres[1]->speedfactor, 0.5f);
    // Sphere n owns position entry 255 + n, so sphere 1 has 256 and the tube, sphere 2, has 257.
    EXPECT_EQ(spheres[1]->entry, 256);
    EXPECT_EQ(positions[257].radius, 150.0f);
    EXPECT_EQ(positions[257].spherenum, 2.0f);
    EXPECT_STREQ(spheres[2]->label, "tube.ttx");
    EXPECT_EQ(rocks[0]->model, 13);
    EXPECT_EQ(rocks[0]->texture, 7);
    EXPECT_EQ(rocks[1]->model, 7);
    EXPECT_EQ(rocks[1]->texture, 19);
    EXPECT_EQ(rocks[2]->spinspeed, 0.0f);  // sphere 2 is blue: its rocks stand still
    for (int s = 0; s < 3; s++) {
        ASSERT_NE(navgrids[s], nullptr);
        // The grid spans the sphere's full diameter, for the cylinder as well.
        EXPECT_EQ(navgrids[s]->side, 2.0f * spheres[s]->radius);
    }
}

// Kinds the world does not know and spheres too small to fly in are still
// spheres: the whole map loads round them, and a pilot put in the smallest
// one stays finite.
TEST_F(MapFile, UnusualKindsAndTinyRadiiKeepTheWholeMap) {
    write("odd.map", join({"SPHERES 4\n"
                           "hold.ttx 0 3 1.0 60 0\n"
                           "odd.ttx 2 5 1.0 0.001 0\n"
                           "far.ttx 0 -7 1.0 19.5 1\n"
                           "big.ttx 1 200 1.0 300 0\n",
                           rocksection, transportsection, startupsection, turretsection}));
    // One of the modes that place flags; without it the homesphere checks below would find 0.
    teammode = modeconversion;
    ASSERT_EQ(loadmap("odd"), 1);
    EXPECT_FALSE(logged("refused"));
    ASSERT_EQ(numspheres, 4);
    EXPECT_EQ(spheres[1]->kind, 5);
    EXPECT_EQ(spheres[2]->kind, -7);
    EXPECT_EQ(spheres[3]->kind, 200);
    EXPECT_EQ(spheres[1]->radius, 0.001f);
    EXPECT_EQ(spheres[2]->radius, 19.5f);
    for (int s = 1; s < 4; s++) {
        // A kind outside the table keeps the colour a new sphere has.
        for (float c : spheres[s]->colour) EXPECT_EQ(c, 0.0f) << s;
    }
    EXPECT_EQ(numrocks, 3);
    EXPECT_EQ(numtransports, 3);
    EXPECT_EQ(numturrets, 2);
    EXPECT_EQ(routes[1][2], 1);
    EXPECT_EQ(flags[2].homesphere, 1);  // the tiny sphere is team 2's base
    EXPECT_EQ(flags[1].homesphere, 3);
    for (int s = 0; s < 4; s++) ASSERT_NE(navgrids[s], nullptr) << s;

    myid = 0;
    // Slot 20 lies clear of the two turrets, which hold slots 2 and 3.
    createplayer(20, 0);
    Player &p = *players[20];
    // Team 2's only sphere is the tiny one, so the respawn has to put the pilot there; the
    // assertion below makes sure of it before the flight starts.
    p.setteam(2);
    p.respawn();
    ASSERT_EQ(p.spherenum, 1);
    // A division by the tiny radius may give an infinity or NaN only after some steps. Once in the
    // position or speed it tends to stay, so checking after the last step is enough.
    for (int f = 0; f < 300; f++) {
        gametime++;
        framescale = 0.3f;
        updateworld();
    }
    EXPECT_TRUE(std::isfinite(p.ship.position.x) && std::isfinite(p.ship.position.y) &&
                std::isfinite(p.ship.position.z));
    EXPECT_TRUE(std::isfinite(p.speed));
}

TEST_F(MapFile, PowerupsWaitForTheirFirstStepAtTheMapsPlace) {
    write("pups.map", join({spheresection, powerupsection}));
    gametime = 700;
    ASSERT_EQ(loadmap("pups"), 1);
    const Powerup *p = powerups[1];
    EXPECT_EQ(p->kind, 3);
    EXPECT_EQ(p->fixedamount, 2);
    EXPECT_EQ(p->amount, 2);
    EXPECT_EQ(p->randomrespawn, 0);
    // Loading leaves the entry's state at 0. The first update() turns it to 1, and the place and
    // sphere must then still be the map's, as this record has random respawn off.
    EXPECT_EQ(positions[powerupentry(1)].state, 0.0f);
    powerups[1]->update();
    EXPECT_EQ(positions[powerupentry(1)].state, 1.0f);
    EXPECT_EQ(positions[powerupentry(1)].y, -20.0f);
    EXPECT_EQ(positions[powerupentry(1)].spherenum, 2.0f);
    EXPECT_EQ(powerups[0]->randomrespawn, 1);
}

TEST_F(MapFile, FlagsArePlacedOnlyInConversionAndFlaggame) {
    const std::string text =
        "SPHERES 4 hold.ttx 0 3 1 60 0 red.ttx 1 0 1 150 0 plain.ttx 0 1 1 150 0 blue.ttx 2 0 1 150 1";
    // Spheres 1 and 3 belong to teams 1 and 2 and take their flags. Spheres 0 and 2 have team 0,
    // and flag 0 stays unplaced in every mode.
    write("flags.map", text);
    struct Case {
        int mode;
        int placed, base;
    };
    const Case cases[] = {{modeflaggame, 1, 0}, {modeconversion, 1, 1}, {modefree, 0, 0}, {modetag, 0, 0}};
    for (const Case &c : cases) {
        fresh();
        // Leftovers of an earlier game: the load must clear the carrier in all four modes, and
        // isbase in all but conversion, where it is set.
        flags[1].carrier = 5;
        flags[1].isbase = 1;
        teammode = uint8_t(c.mode);
        ASSERT_EQ(loadmap("flags"), 1);
        EXPECT_EQ(flags[1].flagsphere, c.placed ? 1 : 0) << c.mode;
        EXPECT_EQ(flags[2].homesphere, c.placed ? 3 : 0) << c.mode;
        EXPECT_EQ(flags[1].isbase, c.base) << c.mode;
        EXPECT_EQ(flags[2].isbase, c.base) << c.mode;
        EXPECT_EQ(flags[1].carrier, 0) << c.mode;
        EXPECT_EQ(flags[0].flagsphere, 0) << c.mode;
        if (c.placed) {
            // Sphere 3 has shape 1, a cylinder, so the place is tested against that shell.
            EXPECT_FALSE(outsideshell(3, flags[2].position.x, flags[2].position.y, flags[2].position.z, 1.5f));
        }
    }
}

// Each hostile map is loaded over a good world; what it may not touch must
// come through unchanged, and nothing may crash.
TEST_F(MapFile, HostileMapsLoadSafely) {
    const std::string label300(300, 'x');
    struct Case {
        const char *what;
        // A std::string and not a C string, because some cases hold NUL bytes that would end the
        // text early; those are built with an explicit length.
        std::string text;
        // What must remain after the load. A refused rock, powerup or turret is left out and later
        // ones move up: of two rocks with the first refused, one is left. A refused sphere or gate
        // empties its section, as the case with one good and one bad gate shows. A count above the
        // limit also leaves the section empty.
        int spheres, rocks, transports, powerups, turrets;
        const char *log;
    };
    const std::string good = join({spheresection});
    // In the first case, spheresection + 10 steps over "SPHERES 3" and its newline, so the real
    // records follow the false count of 17.
    const Case cases[] = {
        {"too many spheres", "SPHERES 17 " + std::string(spheresection + 10), 0, 0, 0, 0, 0, "more than the 16"},
        {"negative count", "SPHERES -3\n", 0, 0, 0, 0, 0, "not a number of records"},
        {"count is not a number", "SPHERES lots\n", 0, 0, 0, 0, 0, "not a number of records"},
        {"a 300-character label", "SPHERES 1 " + label300 + " 0 0 1 100 0", 0, 0, 0, 0, 0, "bare file name"},
        {"a label that is a path", "SPHERES 1 ../../etc/passwd 0 0 1 100 0", 0, 0, 0, 0, 0, "bare file name"},
        {"speed divisor 0", "SPHERES 1 a.ttx 0 0 0 100 0", 0, 0, 0, 0, 0, "speed divisor"},
        {"speed divisor too small", "SPHERES 1 a.ttx 0 0 1e-45 100 0", 0, 0, 0, 0, 0, "speed divisor"},
        {"radius 0", "SPHERES 1 a.ttx 0 0 1 0 0", 0, 0, 0, 0, 0, "radius"},
        {"negative radius", "SPHERES 1 a.ttx 0 0 1 -5 0", 0, 0, 0, 0, 0, "radius"},
        {"radius not finite", "SPHERES 1 a.ttx 0 0 1 inf 0", 0, 0, 0, 0, 0, "radius"},
        {"radius not a number", "SPHERES 1 a.ttx 0 0 1 nan 0", 0, 0, 0, 0, 0, "radius"},
        {"radius beyond every arena", "SPHERES 1 a.ttx 0 0 1 100001 0", 0, 0, 0, 0, 0, "radius"},
        {"kind that is not a number", "SPHERES 1 a.ttx 0 x 1 100 0", 0, 0, 0, 0, 0, "sphere 0 refused"},
        {"negative team", "SPHERES 1 a.ttx -1 0 1 100 0", 0, 0, 0, 0, 0, "sphere 0 refused"},
        {"rock in a sphere that does not exist", good + "ROCKS 2 0 0 0 5 3 0 1 1 1 5 1 0", 3, 1, 0, 0, 0,
         "rock 0 refused"},
        {"rock with a negative sphere", good + "ROCKS 1 0 0 0 5 -1 0", 3, 0, 0, 0, 0, "rock 0 refused"},
        {"more rocks than places", good + "ROCKS 133\n", 3, 0, 0, 0, 0, "more than the 132"},
        {"rocks without spheres", "ROCKS 1 0 0 0 5 0 0", 0, 0, 0, 0, 0, "rock 0 refused"},
        {"gate leading past the table", good + "TRANSPORTS 2 0 0 0 0 1 1 1 1 0 0 0 1 40 1 1 1", 3, 0, 0, 0, 0,
         "transport 1 refused"},
        {"gate with a negative destination", good + "TRANSPORTS 1 0 0 0 1 -1 1 1 1", 3, 0, 0, 0, 0,
         "transport 0 refused"},
        {"more gates than places", good + "TRANSPORTS 41\n", 3, 0, 0, 0, 0, "more than the 40"},
        {"powerup of kind 0", good + "POWERUPS 2 0 0 0 1 0 0 1 0 0 0 1 9 0 1", 3, 0, 0, 1, 0, "powerup 0 refused"},
        {"powerup of kind 11", good + "POWERUPS 1 0 0 0 1 11 0 1", 3, 0, 0, 0, 0, "powerup 0 refused"},
        {"powerup with a negative amount", good + "POWERUPS 1 0 0 0 1 1 -4 1", 3, 0, 0, 0, 0, "powerup 0 refused"},
        {"more powerups than places", good + "POWERUPS 21\n", 3, 0, 0, 0, 0, "more than the 20"},
        {"turret class 14", good + "TURRETS 2 0 0 0 1 0 14 0 0 0 1 0 6", 3, 0, 0, 0, 1, "turret 0 refused"},
        {"turret team 9", good + "TURRETS 1 0 0 0 1 9 6", 3, 0, 0, 0, 0, "turret 0 refused"},
        {"more turrets than slots", good + "TURRETS 62\n", 3, 0, 0, 0, 0, "more than the 61"},
        {"coordinates beyond every sphere", good + "ROCKS 1 1e30 0 0 5 1 0", 3, 0, 0, 0, 0, "rock 0 refused"},
        {"a number that is not one", good + "ROCKS 1 12abc 0 0 5 1 0", 3, 0, 0, 0, 0, "rock 0 refused"},
        {"file ends inside a record", good + "ROCKS 2 0 0 0 5 1 0 1 2", 3, 1, 0, 0, 0, "rock 1 refused"},
        {"a label holding a NUL byte", std::string("SPHERES 1 a.ttx\0/x 0 0 1 100 0", 30), 0, 0, 0, 0, 0,
         "bare file name"},
        {"a number holding a NUL byte", good + std::string("ROCKS 1 0 0 0 5\0 1 0", 20), 3, 0, 0, 0, 0,
         "rock 0 refused"},
        {"empty file", "", 0, 0, 0, 0, 0, "no SPHERES section"},
        {"binary junk", std::string("\x01\xff\x00SPHERES\x00 2", 13), 0, 0, 0, 0, 0, "no SPHERES section"},
    };
    for (const Case &c : cases) {
        fresh();
        write("good.map",
              join({spheresection, rocksection, transportsection, powerupsection, startupsection, turretsection}));
        ASSERT_EQ(loadmap("good"), 1);
        PositionEntry sphereentries[maxspheres];
        // Entry 255 is sphere 0's, so this copies the entries of all possible spheres for the
        // comparison below.
        std::memcpy(sphereentries, positions + 255, sizeof sphereentries);
        createplayer(20, 0);
        // Drops the lines of the good load, so a match can only come from the hostile one.
        loggedlines.clear();

        write("hostile.map", c.text);
        // Bad contents do not fail a load: it still returns 1, with the bad parts left out and
        // logged. Zero is for a refused name or a file that does not open.
        ASSERT_EQ(loadmap("hostile"), 1) << c.what;
        EXPECT_EQ(numspheres, c.spheres) << c.what;
        EXPECT_EQ(numrocks, c.rocks) << c.what;
        EXPECT_EQ(numtransports, c.transports) << c.what;
        EXPECT_EQ(numpowerups, c.powerups) << c.what;
        EXPECT_EQ(numturrets, c.turrets) << c.what;
        EXPECT_TRUE(logged(c.log)) << c.what << ": no line with \"" << c.log << "\"";
        EXPECT_NE(players[20], nullptr) << c.what;  // a pilot outside the turret slots stays
        if (c.spheres == 0) {
            // Spheres the new map does not define keep their entries.
            EXPECT_EQ(std::memcmp(sphereentries, positions + 255, sizeof sphereentries), 0) << c.what;
            EXPECT_STREQ(spheres[1]->label, "arena.ttx") << c.what;
        }
        // The good map had set routes such as 1 to 2. They must be gone, and no gate of a hostile
        // map may have added one.
        for (int a = 0; a < maxspheres; a++)
            for (int b = 0; b < maxspheres; b++) EXPECT_EQ(routes[a][b], 0) << c.what;
    }
}

TEST_F(MapFile, MoreStartPointsThanPlacesKeepTheFirstTwenty) {
    std::string text = spheresection;
    text += "STARTUPS 25\n";
    for (int i = 0; i < 25; i++) text += std::to_string(i) + " 0 0 1\n";
    // Begins like a section name but is a longer word. Taken as a second section, it would disturb
    // the points already read.
    text += "STARTUPS-LIKE words 1 2 3";
    write("starts.map", text);
    // A stale value in a place the map fills, so the check for 1 below shows that it was
    // overwritten.
    startups[5].sphere = 9.0f;
    ASSERT_EQ(loadmap("starts"), 1);
    EXPECT_EQ(startups[19].x, 19.0f);
    EXPECT_EQ(startups[5].sphere, 1.0f);
    EXPECT_TRUE(logged("25 start points, the first 20 kept"));

    fresh();
    // The first point has the sphere 1.5, which is no whole number, and the second has 7, which
    // does not exist. The third moves up into place 0.
    write("badstart.map", std::string(spheresection) + "STARTUPS 3 1 1 1 1.5 2 2 2 7 3 3 3 2");
    ASSERT_EQ(loadmap("badstart"), 1);
    EXPECT_EQ(startups[0].x, 3.0f);  // the two bad points are left out
    EXPECT_EQ(startups[0].sphere, 2.0f);
}

TEST_F(MapFile, MissingFileIsLoggedAndChangesNothing) {
    write("good.map",
          join({spheresection, rocksection, transportsection, powerupsection, startupsection, turretsection}));
    ASSERT_EQ(loadmap("good"), 1);
    // A successful load sets this to 0, so a value of 1 shows whether the failed one touched it.
    // It is compared separately because snapshot() does not include it.
    myid = 1;
    std::string before = snapshot();
    int8_t id = myid;
    loggedlines.clear();
    EXPECT_EQ(loadmap("nosuchmap"), 0);
    EXPECT_TRUE(logged("Map file nosuchmap.map open failed"));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(myid, id);
}

TEST_F(MapFile, MissingSectionsCountAsEmpty) {
    write("bare.map", spheresection);
    // A stale count with no rocks behind it; a missing section has to bring it back to 0 instead
    // of leaving it alone.
    numrocks = 5;
    ASSERT_EQ(loadmap("bare"), 1);
    EXPECT_EQ(numspheres, 3);
    EXPECT_EQ(numrocks, 0);
    EXPECT_EQ(numtransports, 0);
    EXPECT_EQ(numpowerups, 0);
    EXPECT_EQ(numturrets, 0);
    EXPECT_TRUE(logged("no ROCKS section"));
    EXPECT_TRUE(logged("finished load: turrets=0 pups=0 ports=0 roids=0"));
}

// ---------------------------------------------------------------------------
// The generated maps
// ---------------------------------------------------------------------------

// Follows the routes from a toward b, gate by gate; the number of jumps, or
// -1 when a route is missing or leads somewhere else.
int jumps(int a, int b) {
    int at = a;
    // No path needs as many jumps as there are spheres, so the limit only ends routes that run in
    // a circle.
    for (int hop = 0; hop < maxspheres; hop++) {
        if (at == b) return hop;
        // A missing route reads 0 and so names gate 0. That gate stands in sphere 0, so from any
        // other sphere the spherenum check below turns it into -1.
        int g = routes[at][b];
        if (g >= numtransports || !transports[g]) return -1;
        const Transport *t = transports[g];
        if (t->spherenum != at || !t->open || t->destination == 0) return -1;
        at = transports[t->destination]->spherenum;
    }
    return -1;
}

TEST_F(MapFile, GeneratedMapsLoadWithGridsAndRoutesEverywhere) {
    // The working directory is the temporary one by now, so the data directory has to be an
    // absolute path. TearDown goes back to the saved home from here too.
    ASSERT_EQ(chdir(ZORNA_DATA_DIR), 0);
    const char *maps[] = {"m1", "m2", "m3", "m4", "m5"};
    for (const char *name : maps) {
        fresh();
        // A mode that places flags, needed for the flag checks at the end of the loop.
        teammode = modeflaggame;
        ASSERT_EQ(loadmap(name), 1) << name;
        EXPECT_FALSE(logged("refused")) << name;
        // A missing section is logged as "no ROCKS section" and the like, so the bare word catches
        // any of them.
        EXPECT_FALSE(logged("section")) << name;
        EXPECT_FALSE(logged("no free place")) << name;
        EXPECT_GE(numspheres, 5) << name;
        EXPECT_GT(numrocks, 40) << name;
        EXPECT_GE(numpowerups, 8) << name;
        EXPECT_GE(numturrets, 3) << name;

        int shapes[2] = {0, 0};
        for (int s = 0; s < numspheres; s++) {
            ASSERT_NE(navgrids[s], nullptr) << name << " sphere " << s;
            EXPECT_EQ(navgrids[s]->side, 2.0f * spheres[s]->radius) << name;
            // Counts spheres by shape, 0 round and 1 cylinder; each map must have both.
            shapes[spheres[s]->shape]++;
            // The grid has room to fly: its middle cells are not all solid.
            int open = 0;
            // A cell below half density counts as open, and more than an eighth of all cells must
            // be.
            for (const GridCell &c : navgrids[s]->cells) open += c.density < 0.5f;
            EXPECT_GT(open, gridcells / 8) << name << " sphere " << s;
        }
        EXPECT_GT(shapes[0], 0) << name;
        EXPECT_GT(shapes[1], 0) << name;

        // The campaign's gates: the exit closed, transport 0 in the holding
        // sphere, and the path 1 - 2 - 3.
        EXPECT_EQ(transports[0]->spherenum, 0) << name;
        EXPECT_EQ(transports[5]->spherenum, 1) << name;
        EXPECT_EQ(transports[5]->open, 0) << name;
        EXPECT_EQ(routes[1][2], 1) << name;
        EXPECT_EQ(routes[2][3], 3) << name;
        EXPECT_EQ(routes[3][2], 4) << name;

        // Every arena sphere reaches every other directly, except 1 and 3
        // on the campaign maps, which the missions join across sphere 2;
        // the arena m2 joins them too.
        int arena = std::strcmp(name, "m2") == 0;
        for (int a = 1; a < numspheres; a++) {
            for (int b = 1; b < numspheres; b++) {
                if (a == b || (!arena && ((a == 1 && b == 3) || (a == 3 && b == 1)))) continue;
                EXPECT_EQ(jumps(a, b), 1) << name << " from " << a << " to " << b;
            }
        }
        // Entered by hand, as the missions do. From 1, gate 1 leads to sphere 2, and routes[2][3]
        // then names gate 3 into sphere 3: two jumps. The way back takes gate 4 to sphere 2 first.
        // On m2 this replaces the direct routes, so two jumps are right there as well.
        routes[1][3] = 1;
        routes[3][1] = 4;
        EXPECT_EQ(jumps(1, 3), 2) << name;
        EXPECT_EQ(jumps(3, 1), 2) << name;

        // Every gate's destination stands in another sphere.
        for (int i = 0; i < numtransports; i++) {
            const Transport *t = transports[i];
            if (t->destination == 0) continue;
            EXPECT_NE(transports[t->destination]->spherenum, t->spherenum) << name << " gate " << i;
        }
        // Team spheres got their flags (a team with two spheres keeps its
        // flag in the last).
        int home[numflags] = {0, 0, 0, 0, 0, 0, 0};
        // Later spheres overwrite earlier ones, which leaves the last sphere of each team. Spheres
        // without a team gather in home[0], which the loop below skips; a team without a sphere
        // keeps 0, the value of an unplaced flag.
        for (int s = 1; s < numspheres; s++) home[spheres[s]->team] = s;
        int teamspheres = 0;
        for (int t = 1; t < numflags; t++) {
            EXPECT_EQ(flags[t].homesphere, home[t]) << name << " team " << t;
            EXPECT_EQ(flags[t].flagsphere, home[t]) << name << " team " << t;
            teamspheres += home[t] != 0;
        }
        // Without a team sphere the loop above would only have compared zeros with zeros.
        EXPECT_GT(teamspheres, 0) << name;
    }
}

}  // namespace
