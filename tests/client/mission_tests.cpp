// Missions: the generator's writer against the loader, the choice of the
// script set, hostile files, the event tables and the timed-event step.
// Every test runs in a fresh temporary working directory, where the loader
// looks for its files.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "client/config/dprint.h"
#include "client/config/pilotconfig.h"
#include "client/frameloop.h"
#include "client/frontend/mission.h"
#include "client/hud/messages.h"
#include "formats/msnformat.h"
#include "missionflight.h"
#include "tests/cutgzip.h"
#include "linkeddata.h"
#include "tools/filewrite.h"
#include "tools/missionwriter.h"
#include "world/events.h"
#include "world/hooks.h"
#include "world/mapfile.h"
#include "world/missionevents.h"
#include "world/random.h"
#include "world/player.h"
#include "world/tables.h"
#include "world/transport.h"
#include "world/vehicles.h"
#include "world/worldstep.h"

namespace {

int pilotvehicle() { return config.vehicle; }
void setpilotvehicle(int vehicle) { config.vehicle = uint8_t(vehicle); }

std::vector<std::string> logged;
void capture(const char *line) { logged.push_back(line); }

int loggedwith(const char *part) {
    int n = 0;
    for (const std::string &l : logged) n += l.find(part) != std::string::npos;
    return n;
}

std::vector<uint8_t> pattern(int seed) {
    std::vector<uint8_t> p(msn::picturesize);
    for (size_t i = 0; i < p.size(); i++) p[i] = uint8_t(i * 7 + size_t(seed) * 13 + (i >> 10));
    return p;
}

// A small mission whose every field is recognisable.
MissionSpec smallmission() {
    MissionSpec m;
    m.name = "t";
    m.map = "m1";
    m.debriefmodel = -3;
    m.debrieftexture = 5;
    m.vehiclecount = 2;
    m.vehiclerequest = 254;
    m.gamemode = 8;
    m.loadoutmode = 2;
    m.loadout = "30500000";
    m.briefing = "line one\nline two\n\nline four";
    m.success = "won";
    m.failure = "lost\nagain";
    m.title = "TITLE";
    m.subtitle = "subtitle";
    for (int i = 0; i < 3; i++) m.pictures[i] = pattern(i);
    ScriptSetSpec s;
    s.timed = {{100, 0, 1, 76, 0, 0}, {250, 0, 0, 75, 0, 2}, {0, 1, 1, 18, 0, 0}, {0, 15, 2, 80, 0, 200}};
    s.chains = {{1, 0, 40, 1, 76, 0, 1}, {1, 0, 40, 1, 81, 0, 1}, {30, 30, 5, 30, 40, 1, 0}};
    s.routes = {{1, 3, 1}, {3, 1, 4}, {15, 0, 39}};
    s.messages = {{"Alpha", "first"}, {"Bravo", "second"}};
    m.sets = {s};
    return m;
}

// A mission whose two sets differ in everything the tests look at.
MissionSpec twosets() {
    MissionSpec m = smallmission();
    ScriptSetSpec a, b;
    a.timed = {{10, 0, 1, 76, 0, 0}};
    a.routes = {{1, 2, 7}};
    a.messages = {{"Set", "A"}};
    b.timed = {{20, 0, 1, 76, 0, 0}, {30, 0, 1, 76, 0, 1}};
    b.chains = {{1, 0, 5, 99, 19, 0, 0}};
    b.routes = {{1, 2, 8}};
    b.messages = {{"Set", "B"}, {"Set", "B2"}};
    m.sets = {a, b};
    return m;
}

// The tables as a successful load must leave them for the chosen set:
// every valid record in order, every slot beyond them empty.
void expectinstalled(const ScriptSetSpec &set, const Mission &mission) {
    std::vector<TimedEventSpec> byscript[numscripts];
    for (const TimedEventSpec &e : set.timed) {
        if (e.script >= 0 && e.script < numscripts && byscript[e.script].size() < size_t(scriptslots - 1))
            byscript[e.script].push_back(e);
    }
    for (int s = 0; s < numscripts; s++) {
        EXPECT_EQ(scriptevents[s][0], nullptr);
        for (int i = 1; i < scriptslots; i++) {
            if (size_t(i) > byscript[s].size()) {
                EXPECT_EQ(scriptevents[s][i], nullptr) << "script " << s << " slot " << i;
                continue;
            }
            const TimedEventSpec &e = byscript[s][size_t(i) - 1];
            const ScriptEvent *got = scriptevents[s][i];
            ASSERT_NE(got, nullptr) << "script " << s << " slot " << i;
            EXPECT_EQ(got->time, e.time);
            EXPECT_EQ(got->id, e.id);
            EXPECT_EQ(got->eventtype, e.type);
            EXPECT_EQ(got->target, e.target);
            EXPECT_EQ(got->quantity, e.quantity);
        }
        EXPECT_EQ(scriptcursors[s], byscript[s].empty() ? 0 : 1) << "script " << s;
    }
    std::vector<ChainEntrySpec> byslot[missionslots];
    for (const ChainEntrySpec &c : set.chains) {
        if (c.slot < missionslots && byslot[c.slot].size() < size_t(chainentries - 1)) byslot[c.slot].push_back(c);
    }
    for (int p = 0; p < missionslots; p++) {
        EXPECT_EQ(playerevents[p][0], nullptr);
        for (int i = 1; i < chainentries; i++) {
            if (size_t(i) > byslot[p].size()) {
                EXPECT_EQ(playerevents[p][i], nullptr) << "chain " << p << " entry " << i;
                continue;
            }
            const ChainEntrySpec &c = byslot[p][size_t(i) - 1];
            const ScriptEvent *got = playerevents[p][i];
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(got->id, c.player);
            EXPECT_EQ(got->eventtype, c.type);
            EXPECT_EQ(got->target, c.target);
            EXPECT_EQ(got->sendevent, c.send);
            EXPECT_EQ(got->sendtarget, c.sendtarget);
            EXPECT_EQ(got->sendvalue, c.sendvalue);
        }
        EXPECT_EQ(eventcursor[p], byslot[p].empty() ? 0 : 1) << "chain " << p;
    }
    for (const RouteSpec &r : set.routes) {
        if (r.from < missionspheres && r.to < missionspheres && r.transport < missiontransports) {
            EXPECT_EQ(routes[r.from][r.to], r.transport);
        }
    }
    size_t kept = 0;
    for (const MessageSpec &msg : set.messages) {
        if (kept == size_t(maxmissionmessages - 1)) break;
        EXPECT_EQ(std::string(mission.messages[kept].sender), msg.sender.substr(0, messagesenderlength - 1));
        EXPECT_EQ(std::string(mission.messages[kept].text), msg.text.substr(0, messagetextlength - 1));
        kept++;
    }
    for (size_t i = kept; i < size_t(maxmissionmessages); i++) EXPECT_EQ(mission.messages[i].text[0], 0);
}

class MissionTest : public ::testing::Test {
protected:
    std::string directory, previous;

    void SetUp() override {
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        previous = here;
        char name[] = "/tmp/missiontestXXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        directory = name;
        ASSERT_EQ(chdir(name), 0);
        logged.clear();
        setdprinthandler(capture);
        resetworld();
        resethooks();
        clearmissionevents();
        currentmission = nullptr;
        zsrand(1);
        setpilotvehicle(2);
    }

    void TearDown() override {
        clearmissionevents();
        resethooks();
        setdprinthandler(nullptr);
        ASSERT_EQ(chdir(previous.c_str()), 0);
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }

    std::unique_ptr<Mission> loadbytes(const std::string &bytes, const std::string &name = "t") {
        EXPECT_EQ(writegzipfile(name + ".msn", bytes), 1);
        std::unique_ptr<Mission> m(new Mission());
        m->load(name.c_str());
        return m;
    }
};

std::string textat(const std::string &bytes, size_t offset, size_t size) {
    std::string field = bytes.substr(offset, size);
    return field.substr(0, field.find('\0'));
}

// Lines of a converted block, as the briefing screen would draw them.
std::vector<std::string> linesof(const char *block) {
    std::vector<std::string> out;
    walktextlines(
        block, size_t(missiontextsize),
        [](const char *line, int, void *context) { static_cast<std::vector<std::string> *>(context)->push_back(line); },
        &out);
    return out;
}

std::vector<std::string> splitspec(const std::string &text) {
    std::vector<std::string> out;
    size_t at = 0;
    for (;;) {
        size_t end = text.find('\n', at);
        out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    while (!out.empty() && out.back().empty()) out.pop_back();
    // The walk stops at the first empty line: what a block shows.
    for (size_t i = 0; i < out.size(); i++) {
        if (out[i].empty()) {
            out.resize(i);
            break;
        }
    }
    return out;
}

// Every campaign mission, written by the generator and read by the loader,
// agrees byte for byte at the file's offsets, and the tables hold the set
// the game's generator chose.
TEST_F(MissionTest, CampaignRoundTripAtTheFileOffsets) {
    std::vector<MissionSpec> campaign = campaignmissions();
    ASSERT_GE(campaign.size(), 5u);
    for (size_t n = 0; n < campaign.size(); n++) {
        const MissionSpec &spec = campaign[n];
        SCOPED_TRACE(spec.name);
        EXPECT_EQ(spec.name, "m" + std::to_string(n + 1));
        std::string bytes = buildmission(spec);
        unsigned seed = 1234u + unsigned(n);
        zsrand(seed);
        int expectedset = zrandmod(int8_t(bytes[msn::maxscripts]) < 1 ? 1 : int8_t(bytes[msn::maxscripts]));
        zsrand(seed);
        std::unique_ptr<Mission> m = loadbytes(bytes, spec.name);
        ASSERT_NE(m->missiontype, missionfailed);

        EXPECT_EQ(std::string(m->missionfile), spec.name + ".msn");
        EXPECT_EQ(std::string(m->mapfile), textat(bytes, msn::mapname, msn::mapnamesize) + ".map");
        EXPECT_EQ(std::string(m->mapfile), spec.map + ".map");
        EXPECT_EQ(m->maxscripts, int8_t(bytes[msn::maxscripts]));
        EXPECT_EQ(m->maxscripts, int(spec.sets.size()));
        EXPECT_EQ(m->debriefmodel, int8_t(bytes[msn::debriefmodel]));
        EXPECT_EQ(m->debrieftexture, int8_t(bytes[msn::debrieftexture]));
        EXPECT_EQ(m->vehiclecount, int8_t(bytes[msn::vehiclecount]));
        EXPECT_EQ(m->vehiclerequest, uint8_t(bytes[msn::vehiclerequest]));
        EXPECT_EQ(m->loadoutmode, int8_t(bytes[msn::loadoutmode]));
        EXPECT_EQ(int(teammode), uint8_t(bytes[msn::gamemode]));
        EXPECT_EQ(m->missiontype, 0);

        const struct {
            const char *block;
            size_t offset;
            const std::string &text;
        } blocks[] = {{m->briefingtext, msn::briefingtext, spec.briefing},
                      {m->successtext, msn::successtext, spec.success},
                      {m->failuretext, msn::failuretext, spec.failure}};
        for (const auto &b : blocks) {
            std::string raw = textat(bytes, b.offset, msn::textsize);
            EXPECT_EQ(raw, b.text);
            // Newlines became NULs in place, and nothing follows the text.
            for (size_t i = 0; i < raw.size(); i++) EXPECT_EQ(b.block[i], raw[i] == '\n' ? 0 : raw[i]);
            for (size_t i = raw.size(); i < size_t(missiontextsize); i++) ASSERT_EQ(b.block[i], 0);
            EXPECT_EQ(linesof(b.block), splitspec(b.text));
        }
        EXPECT_GE(linesof(m->briefingtext).size(), 8u) << "a briefing worth reading";
        EXPECT_EQ(std::string(m->title), textat(bytes, msn::title, msn::titlesize));
        EXPECT_EQ(std::string(m->title), spec.title);
        EXPECT_EQ(std::string(m->subtitle), textat(bytes, msn::subtitle, msn::titlesize));
        const size_t pictureat[3] = {msn::insetpicture, msn::leftpicture, msn::rightpicture};
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(std::memcmp(m->pictures[i], bytes.data() + pictureat[i], msn::picturesize), 0) << "picture " << i;
        }
        if (m->loadoutmode == msn::loadoutgiven) {
            EXPECT_EQ(std::string(m->loadout), bytes.substr(msn::loadout, msn::loadoutsize));
        } else {
            EXPECT_STREQ(m->loadout, "00000000");
        }
        EXPECT_EQ(m->scriptset, expectedset);
        expectinstalled(spec.sets[size_t(expectedset)], *m);
    }
}

// The campaign's content: each mission has its own map, pictures that are
// not blank or noise, a real objective, and the last raises victory.
TEST_F(MissionTest, CampaignMissionsHaveTheirOwnMapsObjectivesAndVictoryAtTheEnd) {
    std::vector<MissionSpec> campaign = campaignmissions();
    int varied = 0;
    for (size_t n = 0; n < campaign.size(); n++) {
        const MissionSpec &spec = campaign[n];
        SCOPED_TRACE(spec.name);
        EXPECT_EQ(spec.map, "m" + std::to_string(n + 1));
        EXPECT_FALSE(spec.title.empty());
        EXPECT_FALSE(spec.subtitle.empty());
        EXPECT_FALSE(spec.success.empty());
        EXPECT_FALSE(spec.failure.empty());
        varied += spec.sets.size() > 1;
        for (const std::vector<uint8_t> &p : spec.pictures) {
            ASSERT_EQ(p.size(), msn::picturesize);
            // Drawn shapes have large runs of equal neighbours; noise has none.
            size_t same = 0, lit = 0;
            for (size_t i = 4; i < p.size(); i += 4) {
                same += std::memcmp(&p[i], &p[i - 4], 4) == 0;
                lit += p[i] + p[i + 1] + p[i + 2] > 60;
            }
            EXPECT_GT(same, p.size() / 4 / 4);
            EXPECT_GT(lit, p.size() / 4 / 20);
        }
        for (const ScriptSetSpec &set : spec.sets) {
            int sets75 = 0, wins = 0, victory = 0;
            for (const TimedEventSpec &e : set.timed) {
                sets75 += e.type == 75;
                wins += e.type == 18;
                victory += e.type == 90;
            }
            for (const ChainEntrySpec &c : set.chains) wins += c.send == 18 || c.type == 72;
            EXPECT_EQ(sets75, 1) << "each set says what kind of mission it is";
            EXPECT_GE(wins + victory, 1) << "each set can be won";
            EXPECT_FALSE(set.routes.empty());
            EXPECT_EQ(victory, n + 1 == campaign.size() ? 1 : 0);
            EXPECT_FALSE(set.name.empty()) << "each set has a name to be told by";
        }
        EXPECT_EQ(messagessent(spec), 1) << "every message reaches the pilot";
    }
    EXPECT_GE(varied, 3) << "several missions vary between loads";
}

TEST_F(MissionTest, TwoScriptSetsEachChosenForSomeSeeds) {
    MissionSpec spec = twosets();
    std::string bytes = buildmission(spec);
    int chosen[2] = {0, 0};
    for (unsigned seed = 1; seed <= 16; seed++) {
        zsrand(seed);
        int expected = zrandmod(2);
        zsrand(seed);
        std::unique_ptr<Mission> m = loadbytes(bytes);
        ASSERT_EQ(m->scriptset, expected) << "seed " << seed;
        chosen[expected]++;
        expectinstalled(spec.sets[size_t(expected)], *m);
        EXPECT_EQ(std::string(m->messages[0].text), expected ? "B" : "A");
        EXPECT_EQ(routes[1][2], expected ? 8 : 7);
    }
    EXPECT_GT(chosen[0], 0);
    EXPECT_GT(chosen[1], 0);
    EXPECT_EQ(loggedwith("maxscripts = 2 reading script "), 16);
}

// Sets after the chosen one are never read: a damaged later set does not
// spoil an earlier choice.
TEST_F(MissionTest, SetsAfterTheChosenOneAreNeverRead) {
    std::string bytes = buildmission(twosets());
    std::string cut = bytes.substr(0, bytes.size() - 20);  // the second set loses its end
    unsigned seedforfirst = 0;
    for (unsigned seed = 1; seed < 64 && !seedforfirst; seed++) {
        zsrand(seed);
        if (zrandmod(2) == 0) seedforfirst = seed;
    }
    ASSERT_NE(seedforfirst, 0u);
    zsrand(seedforfirst);
    std::unique_ptr<Mission> first = loadbytes(cut);
    EXPECT_EQ(first->missiontype, 0);
    EXPECT_EQ(first->scriptset, 0);
}

TEST_F(MissionTest, EveryFieldOfASmallMissionAndTheDigitsOfItsLoadout) {
    MissionSpec spec = smallmission();
    std::unique_ptr<Mission> m = loadbytes(buildmission(spec));
    ASSERT_EQ(m->missiontype, 0);
    EXPECT_STREQ(m->mapfile, "m1.map");
    EXPECT_EQ(m->debriefmodel, -3);  // signed
    EXPECT_EQ(m->debrieftexture, 5);
    EXPECT_EQ(m->vehiclecount, 2);
    EXPECT_EQ(int(teammode), 8);
    EXPECT_STREQ(m->loadout, "30500000");
    EXPECT_EQ(linesof(m->briefingtext), (std::vector<std::string>{"line one", "line two"}));
    EXPECT_EQ(linesof(m->failuretext), (std::vector<std::string>{"lost", "again"}));
    EXPECT_EQ(pilotvehicle(), 2) << "254 keeps the pilot's vehicle";
    EXPECT_EQ(routes[15][0], 39);
    expectinstalled(spec.sets[0], *m);
    EXPECT_EQ(loggedwith("weapon loadout=30500000 vehiclerequest=254"), 1);
    EXPECT_EQ(loggedwith("parsed by 30, when player 30 sends type 5 at 30,\nexec event type=40 target=1 passvalue=0"),
              1);
}

TEST_F(MissionTest, VehicleRequestAndLoadoutModes) {
    const struct {
        uint8_t request;
        int8_t loadoutmode;
        int vehicle;
        const char *loadout;
    } cases[] = {
        {254, 2, 2, "30500000"},  // kept
        {3, 2, 3, "30500000"},    // replaced before the briefing
        {0, 0, 0, "00000000"},    // mode 0: every secondary emptied at deployment
        {5, 1, 5, "00000000"},    // other modes: no loadout digits in the file
        {77, 0, 2, "00000000"},   // not a flyable vehicle: refused, the pilot's kept
        {255, 0, 2, "00000000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.request));
        setpilotvehicle(2);
        MissionSpec spec = smallmission();
        spec.vehiclerequest = c.request;
        spec.loadoutmode = c.loadoutmode;
        std::unique_ptr<Mission> m = loadbytes(buildmission(spec));
        ASSERT_EQ(m->missiontype, 0);
        EXPECT_EQ(pilotvehicle(), c.vehicle);
        EXPECT_STREQ(m->loadout, c.loadout);
        expectinstalled(spec.sets[0], *m);  // the mode decides whether 8 bytes are read
    }
}

TEST_F(MissionTest, ASetWithOnlyTheEndRecordLeavesEveryCursorIdle) {
    MissionSpec spec = smallmission();
    spec.sets[0].timed.clear();
    spec.sets[0].chains.clear();
    std::unique_ptr<Mission> m = loadbytes(buildmission(spec));
    ASSERT_EQ(m->missiontype, 0);
    for (int s = 0; s < numscripts; s++) EXPECT_EQ(scriptcursors[s], 0);
    for (int p = 0; p < missionslots; p++) EXPECT_EQ(eventcursor[p], 0);
}

// A route whose two spheres are equal ends the list whatever its transport:
// the records after it are the messages.
TEST_F(MissionTest, ARouteWithEqualSpheresEndsTheList) {
    MissionSpec spec = smallmission();
    std::string bytes = buildmission(spec);
    // The routes' end record sits right before the first message.
    size_t end = bytes.size() - msn::messagerecord * (spec.sets[0].messages.size() + 1) - msn::routerecord;
    ASSERT_EQ(bytes.substr(end, 3), std::string(3, '\0'));
    bytes[end] = 2;
    bytes[end + 1] = 2;
    bytes[end + 2] = 7;
    routes[2][2] = 9;
    std::unique_ptr<Mission> m = loadbytes(bytes);
    ASSERT_EQ(m->missiontype, 0);
    EXPECT_EQ(routes[2][2], 9);
    EXPECT_STREQ(m->messages[1].sender, "Bravo");
}

// A load empties every slot, not only the first few, so a longer earlier
// mission's events cannot run in a shorter one.
TEST_F(MissionTest, ALoadClearsEverySlotOfTheTables) {
    MissionSpec longer = smallmission();
    ScriptSetSpec &l = longer.sets[0];
    l.timed.clear();
    l.chains.clear();
    for (int i = 0; i < 60; i++) l.timed.push_back({i, 3, 1, 76, 0, 0});
    for (int i = 0; i < 40; i++) l.chains.push_back({5, 0, 40, 1, 76, 0, 0});
    std::unique_ptr<Mission> first = loadbytes(buildmission(longer));
    ASSERT_EQ(first->missiontype, 0);
    ASSERT_NE(scriptevents[3][60], nullptr);
    ASSERT_NE(playerevents[5][40], nullptr);
    scriptcursors[3] = 40;  // as if the script had run part way
    eventcursor[5] = 30;

    MissionSpec shorter = smallmission();
    shorter.sets[0].timed = {{0, 3, 1, 76, 0, 1}, {0, 3, 1, 76, 0, 2}};
    shorter.sets[0].chains = {{5, 0, 40, 1, 76, 0, 1}};
    std::unique_ptr<Mission> second = loadbytes(buildmission(shorter));
    ASSERT_EQ(second->missiontype, 0);
    expectinstalled(shorter.sets[0], *second);
    EXPECT_EQ(scriptcursors[3], 1);
    EXPECT_EQ(eventcursor[5], 1);
}

// Counts and indexes outside their tables: the record is dropped and
// logged, everything else of the mission loads.
TEST_F(MissionTest, RecordsOutOfRangeAreDroppedAndLogged) {
    const struct {
        const char *what;
        void (*spoil)(ScriptSetSpec &);
        const char *logline;
        int drops;
    } cases[] = {
        {"script 16",
         [](ScriptSetSpec &s) {
             s.timed.push_back({5, 16, 1, 76, 0, 0});
         },
         "for script 16 dropped", 1},
        {"script -1",
         [](ScriptSetSpec &s) {
             s.timed.push_back({5, -1, 1, 76, 0, 0});
         },
         "for script -1 dropped", 1},
        {"a script past 99 events",
         [](ScriptSetSpec &s) {
             for (int i = 0; i < 102; i++) s.timed.push_back({i, 4, 1, 76, 0, 0});
         },
         "for script 4 dropped", 3},
        {"slot 63",
         [](ScriptSetSpec &s) {
             s.chains.push_back({63, 0, 5, 1, 19, 0, 0});
         },
         "for slot 63 dropped", 1},
        {"slot 200",
         [](ScriptSetSpec &s) {
             s.chains.push_back({200, 0, 5, 1, 19, 0, 0});
         },
         "for slot 200 dropped", 1},
        {"a chain past 49 entries",
         [](ScriptSetSpec &s) {
             for (int i = 0; i < 52; i++) s.chains.push_back({7, 0, 5, 1, 19, 0, 0});
         },
         "for slot 7 dropped", 3},
        {"sphere 16",
         [](ScriptSetSpec &s) {
             s.routes.push_back({16, 1, 2});
         },
         "route 16 to 1 by 2 dropped", 1},
        {"to sphere 200",
         [](ScriptSetSpec &s) {
             s.routes.push_back({1, 200, 2});
         },
         "route 1 to 200 by 2 dropped", 1},
        {"transport 40",
         [](ScriptSetSpec &s) {
             s.routes.push_back({1, 2, 40});
         },
         "route 1 to 2 by 40 dropped", 1},
        {"more than 19 messages",
         [](ScriptSetSpec &s) {
             for (int i = 0; i < 20; i++) s.messages.push_back({"Extra", "message " + std::to_string(i)});
         },
         "mission message", 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        logged.clear();
        MissionSpec spec = smallmission();
        c.spoil(spec.sets[0]);
        std::unique_ptr<Mission> m = loadbytes(buildmission(spec));
        ASSERT_EQ(m->missiontype, 0);
        EXPECT_EQ(loggedwith(c.logline), c.drops);
        expectinstalled(spec.sets[0], *m);
        EXPECT_EQ(m->messages[maxmissionmessages - 1].text[0], 0) << "the last message stays the empty one";
    }
}

// A crafted mission full of bad records cannot flood "debug.out": a few
// dozen are logged one by one, then one line sums up the rest; the good
// records still load.
TEST_F(MissionTest, AFloodOfBadRecordsIsSummedUpInOneLine) {
    MissionSpec spec = smallmission();
    for (int i = 0; i < 5000; i++) spec.sets[0].timed.push_back({5, 16, 1, 76, 0, 0});
    for (int i = 0; i < 3000; i++) spec.sets[0].routes.push_back({1, 200, 2});
    std::unique_ptr<Mission> m = loadbytes(buildmission(spec));
    ASSERT_EQ(m->missiontype, 0);
    EXPECT_EQ(loggedwith(" dropped\n"), 32);
    EXPECT_EQ(loggedwith("mission file t.msn: 7968 more dropped or cut records not logged\n"), 1);
    EXPECT_LT(logged.size(), 100u);

    // A second load counts afresh.
    logged.clear();
    MissionSpec few = smallmission();
    few.sets[0].routes.push_back({1, 200, 2});
    m = loadbytes(buildmission(few));
    EXPECT_EQ(loggedwith("route 1 to 200 by 2 dropped"), 1);
    EXPECT_EQ(loggedwith("not logged"), 0);
}

// Texts without a NUL inside their field are cut within it, and the line
// walk stops inside its block.
TEST_F(MissionTest, TextsWithoutAnEndAreCutWithinTheirFields) {
    MissionSpec spec = smallmission();
    spec.sets[0].messages = {{std::string(40, 'S'), std::string(120, 'T')}};
    std::string bytes = buildmission(spec);
    std::memset(&bytes[msn::mapname], 'q', msn::mapnamesize);
    std::memset(&bytes[msn::briefingtext], 'B', msn::textsize);
    for (size_t i = 60; i < msn::textsize; i += 61) bytes[msn::successtext + i] = '\n';
    std::memset(&bytes[msn::successtext], 'x', 59);
    for (size_t i = 0; i < msn::textsize; i++) {
        if (bytes[msn::successtext + i] == 0) bytes[msn::successtext + i] = 'y';
    }
    std::memset(&bytes[msn::title], 'T', msn::titlesize);
    std::memset(&bytes[msn::subtitle], 'U', msn::titlesize);
    // The message's sender and text fields are full too (the writer left
    // room for a NUL): fill their last bytes.
    size_t message = bytes.size() - 2 * msn::messagerecord;
    bytes[message + msn::messagesender + msn::messagesendersize - 1] = 'S';
    bytes[message + msn::messagetext + msn::messagetextsize - 1] = 'T';

    std::unique_ptr<Mission> m = loadbytes(bytes);
    ASSERT_EQ(m->missiontype, 0);
    EXPECT_EQ(std::string(m->mapfile), std::string(msn::mapnamesize - 1, 'q') + ".map");
    EXPECT_EQ(std::strlen(m->briefingtext), msn::textsize - 1);
    EXPECT_EQ(linesof(m->briefingtext).size(), 1u);
    std::vector<std::string> lines = linesof(m->successtext);
    EXPECT_EQ(lines.size(), 20u);
    for (const std::string &line : lines) EXPECT_LE(line.size(), 60u);
    EXPECT_EQ(std::strlen(m->title), msn::titlesize - 1);
    EXPECT_EQ(std::strlen(m->subtitle), msn::titlesize - 1);
    EXPECT_EQ(std::string(m->messages[0].sender), std::string(messagesenderlength - 1, 'S'));
    EXPECT_EQ(std::string(m->messages[0].text), std::string(messagetextlength - 1, 'T'));
    EXPECT_GE(loggedwith("has no end within"), 6);
}

TEST_F(MissionTest, CountsBelowOneAreTakenAsOne) {
    const struct {
        int maxscripts;
        int8_t vehiclecount;
        int wantscripts, wantvehicles;
    } cases[] = {{0, 0, 1, 1}, {-5, -1, 1, 1}, {1, 100, 1, 6}, {1, 6, 1, 6}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.maxscripts);
        MissionSpec spec = smallmission();
        spec.maxscripts = c.maxscripts;
        spec.vehiclecount = c.vehiclecount;
        std::unique_ptr<Mission> m = loadbytes(buildmission(spec));
        ASSERT_EQ(m->missiontype, 0);
        EXPECT_EQ(m->maxscripts, c.wantscripts);
        EXPECT_EQ(m->vehiclecount, c.wantvehicles);
        EXPECT_EQ(m->scriptset, 0);
        expectinstalled(spec.sets[0], *m);
    }
}

// A stream that ends early, anywhere, refuses the mission: nothing of it
// reaches the tables, the routes, the mode or the pilot's vehicle.
TEST_F(MissionTest, ATruncatedStreamIsRefusedAndChangesNothing) {
    MissionSpec good = smallmission();
    good.gamemode = 1;
    std::string goodbytes = buildmission(good);

    MissionSpec spec = twosets();
    spec.vehiclerequest = 4;
    spec.gamemode = 5;
    spec.sets[0].routes = {{2, 3, 11}};
    spec.sets[1].routes = {{2, 3, 11}};
    std::string bytes = buildmission(spec);
    const size_t lists = msn::loadout + msn::loadoutsize;
    const size_t cuts[] = {0,
                           10,
                           msn::headersize,
                           msn::briefingtext + 500,
                           msn::title + 50,
                           msn::insetpicture + 1,
                           msn::rightpicture + msn::picturesize - 1,
                           msn::loadout + 3,
                           lists + 4,                               // inside the first timed record
                           lists + msn::timedrecord + 2,            // inside the end record
                           bytes.size() - msn::messagerecord - 10,  // inside the last set's end message
                           bytes.size() - 1};
    for (size_t cut : cuts) {
        for (unsigned seed : {1u, 2u, 3u, 5u}) {
            SCOPED_TRACE("cut at " + std::to_string(cut) + " seed " + std::to_string(seed));
            std::memset(routes, 0, sizeof routes);  // a load keeps the routes it does not name
            std::unique_ptr<Mission> before = loadbytes(goodbytes, "good");
            ASSERT_EQ(before->missiontype, 0);
            logged.clear();
            zsrand(seed);
            setpilotvehicle(2);
            std::unique_ptr<Mission> m = loadbytes(bytes.substr(0, cut));
            if (m->missiontype == 0) {
                // Only a cut inside a set that the choice never reads loads.
                EXPECT_EQ(m->scriptset, 0);
                EXPECT_GT(cut, lists + 2 * msn::timedrecord);
                continue;
            }
            EXPECT_EQ(m->missiontype, missionfailed);
            EXPECT_EQ(loggedwith("is damaged: load refused"), 1);
            EXPECT_EQ(pilotvehicle(), 2);
            EXPECT_EQ(int(teammode), 1);
            EXPECT_EQ(routes[2][3], 0);
            expectinstalled(good.sets[0], *before);
        }
    }
}

// A mission file that is there but cannot be read is refused with its name
// and why, not as a file that could not be opened; only a missing one says
// that. Nothing of it reaches the tables.
TEST_F(MissionTest, AMissionThatCannotBeReadIsNamedWithWhy) {
    std::string plain = buildmission(smallmission());
    std::vector<uint8_t> stream;
    ASSERT_TRUE(gzipbytes(plain.data(), plain.size(), &stream));
    ASSERT_GT(stream.size(), 8u);
    std::vector<uint8_t> badcrc = stream;
    badcrc.at(badcrc.size() - 8) ^= 0x55;
    const struct {
        const char *what;
        std::vector<uint8_t> bytes;  // empty: none
        int dir;                     // a folder in its place
        const char *line;
    } cases[] = {
        {"cut short", cutgzipfile(stream, 6), 0,
         "mission file m5.msn could not be read (a damaged gzip stream): load refused\n"},
        {"cut inside its pictures",
         gzipcutafter(std::vector<uint8_t>(plain.begin(), plain.end()), msn::leftpicture + 9), 0,
         "mission file m5.msn could not be read (a damaged gzip stream): load refused\n"},
        {"failing its check", badcrc, 0,
         "mission file m5.msn could not be read (a damaged gzip stream): load refused\n"},
        {"a folder", {}, 1, "mission file m5.msn is not a regular file: load refused\n"},
        {"missing", {}, 0, "could not open mission file m5.msn\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        unlink("m5.msn");
        rmdir("m5.msn");
        if (c.dir) {
            ASSERT_EQ(mkdir("m5.msn", 0700), 0);
        }
        if (!c.bytes.empty()) {
            FILE *f = std::fopen("m5.msn", "wb");
            ASSERT_TRUE(f);
            ASSERT_EQ(std::fwrite(c.bytes.data(), 1, c.bytes.size(), f), c.bytes.size());
            std::fclose(f);
        }
        logged.clear();
        teammode = 3;
        std::unique_ptr<Mission> m(new Mission());
        m->load("m5");
        EXPECT_EQ(m->missiontype, missionfailed);
        EXPECT_EQ(int(teammode), 3);
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(logged[0], c.line);
    }
}

// The mode byte becomes teammode: one that names no mode (0 to 8) marks the
// file damaged and leaves the mode as it was.
TEST_F(MissionTest, AGameModeOutsideZeroToEightIsRefused) {
    std::string bytes = buildmission(smallmission());
    const struct {
        uint8_t mode;
        int loads;
    } cases[] = {{0, 1}, {5, 1}, {8, 1}, {9, 0}, {16, 0}, {200, 0}, {255, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.mode));
        teammode = 3;
        logged.clear();
        bytes[msn::gamemode] = char(c.mode);
        std::unique_ptr<Mission> m = loadbytes(bytes);
        if (c.loads) {
            EXPECT_EQ(m->missiontype, 0);
            EXPECT_EQ(int(teammode), c.mode);
        } else {
            EXPECT_EQ(m->missiontype, missionfailed);
            EXPECT_EQ(loggedwith("is damaged: load refused"), 1);
            EXPECT_EQ(int(teammode), 3);
        }
    }
}

// The generator writes each file whole or names it on stderr: a name taken
// by a directory fails, is reported, and leaves no temporary file behind.
TEST_F(MissionTest, AGeneratedFileIsWrittenWholeOrNamedAndLeavesNothing) {
    ASSERT_EQ(mkdir("taken.msn", 0755), 0);
    ASSERT_EQ(mkdir("taken.wav", 0755), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(writegzipfile("taken.msn", buildmission(smallmission())), 0);
    EXPECT_EQ(writewholefile("taken.wav", "RIFF", 4), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("zornagen: cannot write taken.msn\n"), std::string::npos) << err;
    EXPECT_NE(err.find("zornagen: cannot write taken.wav\n"), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists("taken.msn.tmp"));
    EXPECT_FALSE(std::filesystem::exists("taken.wav.tmp"));

    ASSERT_EQ(writewholefile("whole.wav", "RIFF", 4), 1);
    std::ifstream in("whole.wav", std::ios::binary);
    std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(back, "RIFF");
    EXPECT_FALSE(std::filesystem::exists("whole.wav.tmp"));
}

// Script 0's timed step stops at the first event not yet due, so the
// generator writes a mission only when that script's events come in time
// order; the scripts share the list, and equal times keep their order. A
// called script runs whole in its call, whatever its times, so their order
// is no fault there.
TEST_F(MissionTest, TheGeneratorRefusesTimedEventsOutOfOrder) {
    struct Case {
        const char *what;
        std::vector<TimedEventSpec> first, second;  // the timed lists of two sets
        int written;
        const char *named;  // the line on stderr (none for a mission written)
    };
    const TimedEventSpec at5 = {5, 0, 0, 75, 0, 2}, at20 = {20, 0, 0, 76, 0, 0}, add45 = {45, 0, 35, 64, 7, 3},
                         send1000 = {1000, 0, 32, 82, 0, 2}, won = {0, 1, 1, 18, 0, 0}, lost = {0, 2, 1, 19, 0, 0};
    const Case cases[] = {
        {"in order", {at5, at20, add45, send1000}, {at5}, 1, ""},
        {"equal times", {at5, at5, at20}, {}, 1, ""},
        {"scripts interleaved, each in order", {won, at5, lost, at20, won, send1000, lost}, {}, 1, ""},
        {"a craft added after a later send", {at5, send1000, add45}, {}, 0, "t: set 0, script 0: event 64 at 45 cs"},
        {"out of order in the second set", {at5}, {at20, at5}, 0, "t: set 1, script 0: event 75 at 5 cs"},
        {"a called script's times out of order", {at5, at20, {300, 2, 1, 76, 0, 1}, lost}, {}, 1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MissionSpec m = smallmission();
        m.sets.resize(2);
        m.sets[0].timed = c.first;
        m.sets[1].timed = c.second;
        // An older good mission under the same name: a refused one must not
        // leave it for the game to play.
        ASSERT_EQ(writemission(".", smallmission()), 1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(writemission(".", m), c.written);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::filesystem::exists("t.msn"), c.written == 1) << "a refused mission leaves no file";
        if (c.written)
            EXPECT_EQ("", err) << "a mission written draws no complaint";
        else
            EXPECT_NE(err.find(c.named), std::string::npos) << err;
        if (!c.written) continue;
        // What is written is a whole mission file.
        std::unique_ptr<Mission> back(new Mission());
        back->load("t");
        ASSERT_EQ(back->missiontype, 0);
    }
}

// A message reaches the pilot only when an event of its set sends it (event
// 76 with its number, timed or from a chain): the generator refuses a set
// that carries one nothing sends.
TEST_F(MissionTest, TheGeneratorRefusesAMessageNoEventSends) {
    struct Case {
        const char *what;
        std::vector<TimedEventSpec> timed;
        std::vector<ChainEntrySpec> chains;
        int written;
        const char *named;  // the line on stderr (none for a mission written)
    };
    const TimedEventSpec say0 = {20, 0, 0, 76, 0, 0}, say2 = {300, 0, 0, 76, 0, 2}, type2 = {300, 0, 0, 75, 0, 2},
                         sayinscript2 = {0, 3, 0, 76, 0, 2};
    const ChainEntrySpec chain1 = {1, 0, 40, 1, 76, 0, 1}, runs1 = {1, 0, 40, 1, 81, 0, 1};
    const Case cases[] = {
        {"each sent, timed or by a chain", {say0, say2}, {chain1}, 1, ""},
        {"sent from a called script", {say0, sayinscript2}, {chain1}, 1, ""},
        {"the last never sent", {say0}, {chain1}, 0, "t: set 0: no event sends message 2 (Charlie: third)"},
        {"a chain that raises another event", {say0, say2}, {runs1}, 0, "t: set 0: no event sends message 1 (Bravo"},
        {"another event with the message's number", {say0, type2}, {chain1}, 0, "no event sends message 2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MissionSpec m = smallmission();
        m.sets[0].timed = c.timed;
        m.sets[0].chains = c.chains;
        m.sets[0].messages = {{"Alpha", "first"}, {"Bravo", "second"}, {"Charlie", "third"}};
        std::filesystem::remove("t.msn");
        testing::internal::CaptureStderr();
        EXPECT_EQ(writemission(".", m), c.written);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::filesystem::exists("t.msn"), c.written == 1) << "a refused mission leaves no file";
        if (c.written)
            EXPECT_EQ("", err) << "a mission written draws no complaint";
        else
            EXPECT_NE(err.find(c.named), std::string::npos) << err;
    }
    // Each set answers for its own messages: one sent only in the other set
    // is still never sent in this one.
    MissionSpec m = twosets();
    m.sets[0].messages.push_back({"Set", "A2"});
    testing::internal::CaptureStderr();
    EXPECT_EQ(messagessent(m), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("t: set 0: no event sends message 1 (Set: A2)"), std::string::npos) << err;
}

TEST_F(MissionTest, MissingFilesAndNamesThatAreNotBareAreRefused) {
    std::string bytes = buildmission(smallmission());
    ASSERT_EQ(writegzipfile("m1.msn", bytes), 1);
    ASSERT_EQ(mkdir("sub", 0755), 0);
    ASSERT_EQ(writegzipfile("sub/m1.msn", bytes), 1);
    for (const char *name : {"nosuchmission", "", "sub/m1", "../m1", "/tmp/m1", "m1 x", "m1\n", ".."}) {
        SCOPED_TRACE(name);
        std::unique_ptr<Mission> m(new Mission());
        m->load(name);
        EXPECT_EQ(m->missiontype, missionfailed);
        for (int s = 0; s < numscripts; s++) EXPECT_EQ(scriptcursors[s], 0);
    }
    std::unique_ptr<Mission> m(new Mission());
    m->load("m1");
    EXPECT_EQ(m->missiontype, 0);

    // A map name that is not a bare name refuses the whole mission.
    MissionSpec bad = smallmission();
    bad.map = "../m1";
    std::unique_ptr<Mission> refused = loadbytes(buildmission(bad));
    EXPECT_EQ(refused->missiontype, missionfailed);
}

// Hostile bytes anywhere in the lists: loads or is refused, never hangs.
TEST_F(MissionTest, ScrambledListsLoadOrAreRefused) {
    std::string bytes = buildmission(twosets());
    const size_t lists = msn::loadout + msn::loadoutsize;
    uint32_t state = 99;
    for (int round = 0; round < 40; round++) {
        std::string spoilt = bytes;
        for (int k = 0; k < 6; k++) {
            state = state * 1103515245u + 12345u;
            size_t at = lists + (state >> 8) % (spoilt.size() - lists);
            spoilt[at] = char(state >> 24);
        }
        zsrand(unsigned(round));
        std::unique_ptr<Mission> m = loadbytes(spoilt);
        EXPECT_TRUE(m->missiontype == 0 || m->missiontype == missionfailed);
        // Whatever loaded is well formed: events packed from slot 1, each
        // cursor idle or at the first event.
        for (int s = 0; s < numscripts; s++) {
            EXPECT_EQ(scriptevents[s][0], nullptr);
            int n = 0;
            while (n + 1 < scriptslots && scriptevents[s][n + 1]) n++;
            for (int i = n + 1; i < scriptslots; i++) EXPECT_EQ(scriptevents[s][i], nullptr);
            EXPECT_EQ(scriptcursors[s], n ? 1 : 0);
        }
        for (int p = 0; p < missionslots; p++) {
            int n = 0;
            while (n + 1 < chainentries && playerevents[p][n + 1]) n++;
            for (int i = n + 1; i < chainentries; i++) EXPECT_EQ(playerevents[p][i], nullptr);
            EXPECT_EQ(eventcursor[p], n ? 1 : 0);
        }
    }
}

TEST_F(MissionTest, TheLineWalkNeverLeavesItsBlock) {
    char block[16];
    std::memset(block, 'a', sizeof block);  // no NUL at all
    EXPECT_EQ(walktextlines(
                  block, sizeof block, [](const char *, int, void *) {}, nullptr),
              0);
    std::memcpy(block, "ab\0cd\0\0", 7);
    EXPECT_EQ(walktextlines(
                  block, sizeof block, [](const char *, int, void *) {}, nullptr),
              2);
    std::memcpy(block + 8, "ef\0gh", 5);
    block[15] = 'i';  // a last line with no end inside the block is not walked
    EXPECT_EQ(walktextlines(
                  block + 8, 8, [](const char *, int, void *) {}, nullptr),
              1);
    char text[] = "one\ntwo\0three\nfour";
    splitlines(text, sizeof text);
    EXPECT_STREQ(text + 4, "two");
    EXPECT_STREQ(text + 8, "three\nfour") << "only up to the first NUL";
}

// --- the timed step ------------------------------------------------------

std::vector<std::string> shown;
void capturehud(const char *sender, const char *text) { shown.push_back(std::string(sender) + ": " + text); }

void installtimed(const std::vector<TimedEventSpec> &events) {
    ScriptSet *set = new ScriptSet();
    for (const TimedEventSpec &e : events) {
        ScriptEvent s;
        s.id = e.id;
        s.eventtype = e.type;
        s.target = e.target;
        s.quantity = e.quantity;
        s.time = e.time;
        set->addtimed(e.script, s);
    }
    installscriptset(*set, nullptr, teammode);
    delete set;
}

// A loaded mission whose message n reads "m<n>", shown through the HUD hook.
struct TimedStepTest : MissionTest {
    MissionState state{};
    void SetUp() override {
        MissionTest::SetUp();
        for (int i = 0; i < maxmissionmessages - 1; i++) {
            std::snprintf(state.messages[i].sender, messagesenderlength, "S");
            std::snprintf(state.messages[i].text, messagetextlength, "m%d", i);
        }
        currentmission = &state;
        shown.clear();
        worldhooks.hudmessage = capturehud;
    }
    void TearDown() override {
        currentmission = nullptr;
        MissionTest::TearDown();
    }
};

TEST_F(TimedStepTest, TimedEventsFireOnceTheirTimeHasPassed) {
    installtimed({{100, 0, 1, 76, 0, 0},
                  {100, 0, 2, 76, 0, 1},
                  {200, 0, 3, 76, 0, 2},
                  {300, 0, 0, 75, 0, 200},
                  {0, 1, 9, 76, 0, 9}});
    const struct {
        int32_t time;
        size_t shown;
        int cursor;
    } turns[] = {{0, 0, 1}, {99, 0, 1}, {100, 0, 1}, {101, 2, 3}, {150, 2, 3}, {200, 2, 3}, {201, 3, 4}, {5000, 3, 0}};
    for (const auto &t : turns) {
        gametime = t.time;
        runtimedevents();
        EXPECT_EQ(shown.size(), t.shown) << "at " << t.time;
        EXPECT_EQ(scriptcursors[0], t.cursor) << "at " << t.time;
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"S: m0", "S: m1", "S: m2"}));
    EXPECT_EQ(state.missiontype, 200) << "event bytes are unsigned";
    EXPECT_EQ(scriptcursors[1], 1) << "only script 0 is timed";
}

// An event that runs script 0 itself (event 81) finds the cursor already
// past it: the rest of the script runs at once, once, and the step stops.
TEST_F(TimedStepTest, AnEventThatRunsScriptZeroRunsTheRestOnce) {
    installtimed({{10, 0, 0, 81, 0, 0}, {5000, 0, 1, 76, 0, 1}, {6000, 0, 1, 76, 0, 2}});
    gametime = 11;
    runtimedevents();
    EXPECT_EQ(shown, (std::vector<std::string>{"S: m1", "S: m2"}));
    EXPECT_EQ(scriptcursors[0], 0);
    gametime = 7000;
    runtimedevents();
    EXPECT_EQ(shown.size(), 2u);
}

// A mission file may give a called script's events any times: the call
// (event 81, here from script 0 at 1 s) runs the whole script at once, in
// slot order, a time-0 event after a timed one included, and leaves it idle.
TEST_F(TimedStepTest, ACalledScriptRunsWholeInTheCallWhateverItsTimes) {
    MissionSpec spec = smallmission();
    ScriptSetSpec set;
    set.timed = {{100, 0, 0, 81, 0, 1},    // script 0 calls script 1, whose events are
                 {3000, 1, 0, 76, 0, 0},   // a timed one,
                 {0, 1, 0, 76, 0, 1},      // a time-0 one after it,
                 {600, 1, 0, 76, 0, 2},    // a timed one again
                 {0, 1, 0, 76, 0, 3},      // and a time-0 one;
                 {5000, 0, 0, 76, 0, 4}};  // script 0 goes on by its own times
    set.messages = {{"A", "one"}, {"B", "two"}, {"C", "three"}, {"D", "four"}, {"E", "later"}};
    spec.sets = {set};
    std::unique_ptr<Mission> mission = loadbytes(buildmission(spec));
    ASSERT_NE(mission->missiontype, missionfailed);
    currentmission = mission.get();
    const std::vector<std::string> called = {"A: one", "B: two", "C: three", "D: four"};
    std::vector<std::string> thenlater = called;
    thenlater.push_back("E: later");
    const struct {
        int32_t time;
        std::vector<std::string> shown;
        int cursor;
    } turns[] = {{100, {}, 1}, {101, called, 0}, {3001, called, 0}, {5000, called, 0}, {5001, thenlater, 0}};
    for (const auto &t : turns) {
        gametime = t.time;
        followmissionclock(0);
        runtimedevents();
        EXPECT_EQ(shown, t.shown) << "at " << t.time;
        EXPECT_EQ(scriptcursors[1], t.cursor) << "at " << t.time;
    }
    GCB(0, eventrunscript, 0, 1);
    EXPECT_EQ(shown, thenlater) << "a script runs once";
    currentmission = nullptr;
}

TEST_F(TimedStepTest, WithNoScriptTheStepDoesNothing) {
    gametime = 100000;
    runtimedevents();
    scriptcursors[0] = 5;  // a cursor that points at an empty slot
    runtimedevents();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(scriptcursors[0], 0);
}

// --- the campaign flown headless -----------------------------------------

// Every line the mission sent, with the time it was sent; the client's own
// HUD lines hold them as the cockpit shows them.
std::vector<std::string> hudlines;
std::vector<int32_t> hudlinetimes;
void capturehudline(const char *sender, const char *text) {
    hudlines.push_back(std::string(sender) + ": " + text);
    hudlinetimes.push_back(gametime);
    hudmessage(sender, text);
}
std::vector<int> debriefs;
void capturedebrief(int success) { debriefs.push_back(success); }

// When the line holding `text` was first sent; -1: never.
int32_t whenshown(const std::string &text) {
    for (size_t i = 0; i < hudlines.size(); i++)
        if (hudlines[i].find(text) != std::string::npos) return hudlinetimes[i];
    return -1;
}

int hudshows(const std::string &text) {
    int n = 0;
    for (const std::string &l : hudlines) n += l.find(text) != std::string::npos;
    return n;
}

// A campaign mission deployed the way the briefing's DEPLOY does it, in a
// world stepped frame by frame with the mission step after the world step.
struct CampaignRun : MissionTest {
    std::unique_ptr<Mission> mission;

    void SetUp() override {
        MissionTest::SetUp();
        hudlines.clear();
        hudlinetimes.clear();
        debriefs.clear();
        clearhudmessages();
        worldhooks.hudmessage = capturehudline;
        worldhooks.rundebrief = capturedebrief;
        fillvehicletables();
        clearoutcome();
    }

    void TearDown() override {
        currentmission = nullptr;
        for (int slot = 0; slot < playerslots; slot++) removeplayer(slot);
        resetworld();
        clearoutcome();  // a mission won or lost here is no part of the next test's
        clearhudmessages();
        MissionTest::TearDown();
    }

    void deploy(const MissionSpec &spec, unsigned seed) {
        // The generator's map of the mission, and the mission as written.
        std::ifstream map(std::string(ZORNA_DATA_DIR) + "/" + spec.map + ".map", std::ios::binary);
        ASSERT_TRUE(map.good()) << "the generated " << spec.map << ".map";
        std::ofstream copy(spec.map + ".map", std::ios::binary);
        copy << map.rdbuf();
        copy.close();
        ASSERT_EQ(writegzipfile(spec.name + ".msn", buildmission(spec)), 1);

        zsrand(seed);
        mission.reset(new Mission());
        mission->load(spec.name.c_str());
        ASSERT_EQ(mission->missiontype, 0);
        currentmission = mission.get();
        ASSERT_EQ(loadmap(mission->mapfile), 1);
        for (int slot = firstpilot; slot <= lastpilot; slot++) removeplayer(slot);
        gametime = 0;
        framescale = 0.3f;
        int slot = addplayer(0, 1);
        ASSERT_EQ(slot, 1) << "the missions' chains name the local pilot's slot";
        ASSERT_EQ(myid, 1);
        Player &me = *players[myid];
        me.setname("PILOT");
        me.setteam(0);
        me.setsphere(1);
        me.respawn();
        GCB(myid, eventmissiondone, 0, 0);
        GCB(myid, eventmissionsuccess, 0, 1);
    }

    // One frame of a flight as the frame loop runs it: the world step, the
    // holding sphere's respawns and releases, the mission's timed events;
    // 1 cs per frame. A debriefing ends the flight, as it takes the screen
    // and releases the mission.
    void fly(int32_t until, void (*each)() = nullptr) {
        while (gametime < until && debriefs.empty()) {
            gametime++;
            framescale = 0.3f;
            updateworld();
            respawnwaitingpilots();
            releaseheldpilots();
            runtimedevents();
            if (each) each();
        }
    }
};

void destroy(int slot) {
    if (players[slot] && players[slot]->deathtimer == 0.0f) players[slot]->setenergy(-1.0f);
}

TEST_F(CampaignRun, RelayStationTurretsDestroyedOpenTheWayHome) {
    deploy(campaignmissions()[0], 7);
    fly(100);
    EXPECT_EQ(mission->missiontype, 2);
    EXPECT_EQ(hudshows("Three Zeziza gun turrets hold the relay sphere"), 1);
    for (int slot : {30, 31, 32}) {
        ASSERT_NE(players[slot], nullptr) << slot;
        EXPECT_EQ(players[slot]->spherenum, 2);
        EXPECT_NE(players[slot]->team, players[myid]->team);
    }
    EXPECT_FALSE(transports[5]->open) << "the way home is sealed";
    destroy(30);
    fly(1500);
    EXPECT_EQ(hudshows("First turret down"), 1);
    EXPECT_EQ(missiondone, 0);
    destroy(31);
    destroy(32);
    fly(3000);
    EXPECT_EQ(hudshows("Second turret down"), 1);
    EXPECT_EQ(hudshows("Relay clear"), 1);
    EXPECT_EQ(missiondone, 1);
    EXPECT_EQ(missionsuccess, 1);
    EXPECT_TRUE(transports[5]->open);
    EXPECT_EQ(victory, 0);
}

// The first seed whose load chooses script set `set` of a mission of `sets`.
unsigned seedforset(int sets, int set) { return seedsforset(sets, set, 1)[0]; }

void keepalive() {
    if (players[30]) players[30]->setenergy(250.0f);  // the freighter
    if (players[1]) players[1]->setenergy(200.0f);    // the pilot
}

// Where the freighter was, and when.
std::vector<std::pair<int32_t, Vector>> meridianpath;
void trackmeridian() {
    if (players[30]) meridianpath.push_back({gametime, players[30]->ship.position});
}

// Halden reports the Meridian under way as she sets out, in either set, not
// while she waits with her engines ticking over: she sets out when she first
// covers more than half a unit in 10 cs (adrift, she covers a fifth of it).
TEST_F(CampaignRun, TheFreighterIsReportedUnderWayAsSheSetsOut) {
    const MissionSpec spec = campaignmissions()[1];
    for (int set = 0; set < int(spec.sets.size()); set++) {
        SCOPED_TRACE(spec.sets[size_t(set)].name);
        deploy(spec, seedforset(int(spec.sets.size()), set));
        meridianpath.clear();
        fly(1500, trackmeridian);
        int32_t setout = -1;
        for (size_t i = 10; i < meridianpath.size() && setout < 0; i++) {
            const auto &then = meridianpath[i - 10], &now = meridianpath[i];
            if (now.first - then.first == 10 && now.second.subtract(then.second).length() > 0.5f) setout = now.first;
        }
        ASSERT_GE(setout, 0) << "she never set out";
        const int32_t said = whenshown("Meridian is under way");
        ASSERT_GE(said, 0);
        EXPECT_LE(std::abs(said - setout), 50) << "said at " << said << " cs, set out at " << setout;
        EXPECT_LT(whenshown("Engines hot"), said) << "her crew first";
        TearDown();
        SetUp();
    }
}

// When each raider (slots 31 to 33) first came into the arena; -1: not yet.
int32_t raidercame[3];
void trackraiders() {
    keepalive();
    for (int i = 0; i < 3; i++)
        if (players[31 + i] && raidercame[i] < 0) raidercame[i] = gametime;
}

// The wing calls the raiders as they come, in either set: each raider, or
// pair of raiders coming within a second of each other, gets a call within
// a second, and there is no call without one.
TEST_F(CampaignRun, TheWingCallsTheRaidersAsTheyCome) {
    const MissionSpec spec = campaignmissions()[1];
    for (int set = 0; set < int(spec.sets.size()); set++) {
        SCOPED_TRACE(spec.sets[size_t(set)].name);
        deploy(spec, seedforset(int(spec.sets.size()), set));
        std::fill(std::begin(raidercame), std::end(raidercame), -1);
        fly(15000, trackraiders);
        std::vector<int32_t> arrivals;
        for (int32_t t : raidercame)
            if (t >= 0) arrivals.push_back(t);
        std::sort(arrivals.begin(), arrivals.end());
        std::vector<int32_t> comings;  // a raider, or raiders together
        for (int32_t t : arrivals)
            if (comings.empty() || t - comings.back() > 100) comings.push_back(t);
        std::vector<int32_t> calls;
        for (size_t i = 0; i < hudlines.size(); i++)
            if (hudlines[i].rfind("Wing Lead: ", 0) == 0 && hudlines[i].find("andit") != std::string::npos)
                calls.push_back(hudlinetimes[i]);
        ASSERT_GE(comings.size(), 1u);
        ASSERT_EQ(calls.size(), comings.size()) << "one call per coming";
        for (size_t i = 0; i < calls.size(); i++) {
            EXPECT_GE(calls[i], comings[i]) << i;
            EXPECT_LE(calls[i] - comings[i], 100) << i;
        }
        TearDown();
        SetUp();
    }
}

// The spheres the freighter has flown through, in order.
std::vector<int> meridiancourse;

TEST_F(CampaignRun, ConvoyDeliveredWhenTheFreighterSurvives) {
    deploy(campaignmissions()[1], 5);
    int set = mission->scriptset;
    meridiancourse.clear();
    fly(set ? 32000 : 26000, [] {
        keepalive();
        if (players[30] && (meridiancourse.empty() || meridiancourse.back() != players[30]->spherenum))
            meridiancourse.push_back(players[30]->spherenum);
    });
    // The arena has a direct gate to Halden; her course still crosses the
    // middle sphere, where the late raid waits.
    EXPECT_EQ(meridiancourse, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(players[30], nullptr) << "she docked";
    EXPECT_EQ(hudshows("Meridian is through"), 1);
    EXPECT_EQ(missiondone, 1);
    EXPECT_EQ(missionsuccess, 1);
    EXPECT_TRUE(debriefs.empty());
}

// Struck down moments before she reaches Halden's batteries, she breaks up
// before any docking: the mission is lost, in either set.
TEST_F(CampaignRun, ConvoyLostWhenTheFreighterBreaksUpAsSheDocks) {
    std::vector<int> sets;
    for (unsigned seed : {5u, 4u}) {
        SCOPED_TRACE(seed);
        hudlines.clear();
        debriefs.clear();
        deploy(campaignmissions()[1], seed);
        sets.push_back(mission->scriptset);
        const int32_t batteries = mission->scriptset ? 30000 : 24000;
        fly(batteries - 50, keepalive);
        ASSERT_NE(players[30], nullptr);
        destroy(30);
        fly(batteries + 2000);
        EXPECT_EQ(hudshows("Any raider left is breaking off"), 1);
        EXPECT_EQ(hudshows("We have lost the Meridian"), 1);
        EXPECT_EQ(hudshows("Meridian is through"), 0);
        EXPECT_EQ(debriefs, std::vector<int>{0});
        TearDown();
        SetUp();
    }
    EXPECT_EQ(sets, (std::vector<int>{0, 1})) << "both sets";
}

int enemiesleft() {
    int n = 0;
    for (int slot = firstpilot; slot <= lastpilot; slot++)
        n += players[slot] && players[myid] && players[slot]->team != players[myid]->team;
    return n;
}

void shootraiders() {
    keepalive();
    for (int slot = 31; slot <= 33; slot++)
        if (players[slot] && players[slot]->spherenum != 0) destroy(slot);
}

// Where the escort shot the early raiders down as they came, the sky over
// Halden is empty when her batteries take over: their line still comes,
// and the HUD shows it.
TEST_F(CampaignRun, HaldensBatteriesOverAnEmptySky) {
    const MissionSpec spec = campaignmissions()[1];
    deploy(spec, seedforset(int(spec.sets.size()), 0));
    ASSERT_EQ(spec.sets[size_t(mission->scriptset)].name, "early");
    fly(23900, shootraiders);
    EXPECT_EQ(enemiesleft(), 0) << "the sky is empty";
    fly(24100, keepalive);
    EXPECT_GE(whenshown("Halden Command: Our batteries"), 24000);
    EXPECT_EQ(std::string(hudline).rfind("Halden Command: Our batteries", 0), 0u)
        << "the HUD reads \"" << hudline << "\"";
}

// Every enemy that shows itself in the arena is shot down; the pilot is
// kept alive. Shot-down enemies wait in the holding sphere, leave the game
// and the last one to go ends the sweep.
void sweepenemies() {
    if (players[myid]) players[myid]->setenergy(200.0f);
    for (int slot = firstpilot; slot <= lastpilot; slot++)
        if (slot != myid && players[slot] && players[slot]->spherenum != 0 &&
            players[slot]->team != players[myid]->team)
            destroy(slot);
}

TEST_F(CampaignRun, SweepIsWonWhenTheLastEnemyLeaves) {
    std::vector<int> sets;
    for (unsigned seed : {2u, 6u, 9u}) {
        SCOPED_TRACE(seed);
        hudlines.clear();
        debriefs.clear();
        deploy(campaignmissions()[2], seed);
        sets.push_back(mission->scriptset);
        fly(200);
        EXPECT_EQ(mission->missiontype, 1);
        EXPECT_GE(enemiesleft(), 3);
        EXPECT_EQ(eventcursor[myid], 1) << "the chain waits for the sweep's end";
        fly(4000, sweepenemies);
        EXPECT_EQ(enemiesleft(), 0);
        EXPECT_EQ(missiondone, 1);
        EXPECT_EQ(missionsuccess, 1);
        EXPECT_EQ(hudshows("Approach is clear. Return gate open."), 1);
        EXPECT_TRUE(debriefs.empty());
        TearDown();
        SetUp();
    }
    EXPECT_EQ(sets, (std::vector<int>{0, 1, 2})) << "fighters, the raid, drones with a screen";
}

TEST_F(CampaignRun, ThePlatformsFallWinsTheWar) {
    deploy(campaignmissions()[4], 13);
    fly(100);
    ASSERT_NE(players[30], nullptr);
    ASSERT_NE(players[31], nullptr);
    destroy(31);
    fly(1200);
    EXPECT_EQ(hudshows("One of the platform's guns is down"), 1);
    EXPECT_EQ(victory, 0);
    destroy(30);
    fly(2400);
    EXPECT_EQ(missionsuccess, 1);
    EXPECT_EQ(missiondone, 1);
    EXPECT_EQ(victory, 1);
    EXPECT_EQ(hudshows("The war is won"), 1);
}

// The briefing names every gun the Corva platform holds, in either set:
// each emplacement in the far sphere by its kind (its class's first word).
TEST_F(CampaignRun, TheBriefingNamesEveryGunOfThePlatform) {
    const MissionSpec spec = campaignmissions()[4];
    for (int set = 0; set < int(spec.sets.size()); set++) {
        SCOPED_TRACE(spec.sets[size_t(set)].name);
        deploy(spec, seedforset(int(spec.sets.size()), set));
        fly(200);
        std::string briefing;
        for (const std::string &line : linesof(mission->briefingtext)) briefing += " " + line;
        std::transform(briefing.begin(), briefing.end(), briefing.begin(), ::tolower);
        int guns = 0;
        for (int slot = firstpilot; slot <= lastpilot; slot++) {
            const Player *p = players[slot];
            if (!p || p->spherenum != 3 || !vehicleclasses[p->shiptype].stationary) continue;
            guns++;
            std::string kind = vehicleclasses[p->shiptype].name;
            kind = kind.substr(0, kind.find(' '));
            std::transform(kind.begin(), kind.end(), kind.begin(), ::tolower);
            EXPECT_NE(briefing.find(kind), std::string::npos)
                << vehicleclasses[p->shiptype].name << " in slot " << slot;
        }
        EXPECT_GE(guns, 2) << "the nuke gun and the EMD turret at least";
        TearDown();
        SetUp();
    }
}

// The odds of a mission as the missionodds program flies them (each run in
// a process of its own): per set, the stand-in's and the idle pilot's wins
// out of `seeds`. Empty after a failure. The program runs where a player's
// game would, in a data directory: a scratch one of links to the generated
// files, since a won campaign records its "VICTORY" demo where it runs and
// the build's data directory stays as the generator wrote it.
struct Odds {
    int flown = 0, idle = 0, runs = 0;
};
std::map<std::string, Odds> missionodds(const char *mission, int seeds) {
    LinkedData data("missionodds");
    if (data.dir.empty()) {
        ADD_FAILURE() << "no scratch data directory";
        return {};
    }
    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addchdir_np(&actions, data.dir.c_str());
    std::string count = std::to_string(seeds);
    char *argv[] = {const_cast<char *>(MISSIONODDS_PATH), const_cast<char *>(mission), count.data(), nullptr};
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, MISSIONODDS_PATH, &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; spawned && (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
    close(out[0]);
    int status = 0;
    if (!spawned || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "missionodds " << mission << " " << seeds << " failed: " << text;
        return {};
    }
    std::map<std::string, Odds> odds;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        char name[32];
        Odds o;
        int idleruns = 0;
        if (std::sscanf(line.c_str(), "%31[^:]: flown %d/%d, idle %d/%d", name, &o.flown, &o.runs, &o.idle,
                        &idleruns) != 5 ||
            idleruns != o.runs) {
            ADD_FAILURE() << "not a line of odds: " << line;
            return {};
        }
        odds[name] = o;
    }
    return odds;
}

// Each mission is decided by the pilot, not by chance: over many seeds, in
// every script set, the stand-in who flies as briefed wins at least `flown`
// of the runs and the idle pilot at most `idle`. A fast subset (the first ten
// seeds of each set); `missionodds MISSION 30` gives the full figures. A
// jump takes the game's clock from the real one, so a busy machine can turn
// a close fight either way: the floors leave a set that meets the goal (2 in
// 3 flown, at most 1 in 10 idle, over 30 seeds or more) room for a flip or
// two, and still fail a set that chance decides.
TEST(MissionOdds, EachSetIsWonByFlyingAsBriefedAndNotByWaiting) {
    constexpr int seeds = 10;
    const struct {
        const char *mission, *set;
        int flown, idle;  // at least, at most, of `seeds`
    } floors[] = {
        {"m1", "relay", 5, 1},  // the goal
        {"m3", "middle", 5, 1},
        {"m3", "raid", 5, 1},
        {"m3", "drones", 5, 1},
        {"m4", "steady", 5, 1},
        {"m4", "rush", 5, 1},
        {"m5", "screen", 5, 1},
        {"m5", "sortie", 5, 1},
        // At the edge of the goal: the freighter at times reaches Halden
        // without her escort.
        {"m2", "early", 5, 2},
        {"m2", "late", 5, 2},
    };
    std::map<std::string, std::map<std::string, Odds>> flown;
    for (const auto &f : floors) {
        SCOPED_TRACE(std::string(f.mission) + " " + f.set);
        if (!flown.count(f.mission)) flown[f.mission] = missionodds(f.mission, seeds);
        const std::map<std::string, Odds> &sets = flown[f.mission];
        auto it = sets.find(f.set);
        ASSERT_NE(it, sets.end()) << "no line for the set";
        const Odds &o = it->second;
        ASSERT_EQ(o.runs, seeds);
        EXPECT_GE(o.flown, f.flown) << "flown as briefed: won " << o.flown << "/" << o.runs;
        EXPECT_LE(o.idle, f.idle) << "idle: won " << o.idle << "/" << o.runs;
    }
    // Every set of every mission is guarded.
    for (const MissionSpec &m : campaignmissions()) {
        size_t rows = 0;
        for (const auto &f : floors) rows += m.name == f.mission;
        EXPECT_EQ(rows, m.sets.size()) << m.name;
    }
}

// What a run flown with its ward struck down told the pilot, as bits of its
// verdict: how it ended, and each way it went against itself.
constexpr int ranwon = 1, ranlost = 2;  // the success or the failure debriefing opened
constexpr int turnedround = 4;          // a line of one outcome was read after one of the other
constexpr int failedafterwin = 8;       // the failure debriefing followed a success line
constexpr int lossnotatonce = 16;       // a loss line was not followed in its turn by the failure debriefing
constexpr int runbroken = 32;           // the load chose another set

struct OutcomeLines {
    const char *success, *loss;
};

int judge(const FlightOutcome &o, const OutcomeLines &lines) {
    int verdict = o.ended < 0 ? 0 : o.won ? ranwon : ranlost;
    int32_t success = -1, loss = -1;  // when each was first read
    for (const ReadLine &l : o.read) {
        const int saysuccess = l.text.find(lines.success) != std::string::npos;
        const int saysloss = l.text.find(lines.loss) != std::string::npos;
        if ((saysuccess && loss >= 0) || (saysloss && success >= 0)) verdict |= turnedround;
        if (saysuccess && success < 0) success = l.time;
        if (saysloss && loss < 0) loss = l.time;
    }
    if (success >= 0 && (verdict & ranlost)) verdict |= failedafterwin;
    if (loss >= 0 && (!(verdict & ranlost) || o.ended != loss)) verdict |= lossnotatonce;
    return verdict;
}

// When a set is won for good: the time of script 0's event that raises the
// success, itself or through the script it calls.
int32_t decidedat(const ScriptSetSpec &set) {
    for (const TimedEventSpec &e : set.timed) {
        if (e.script != 0) continue;
        if (e.type == 18) return e.time;
        if (e.type != 81) continue;
        for (const TimedEventSpec &called : set.timed)
            if (called.script == e.quantity && called.type == 18) return e.time;
    }
    return -1;
}

// Once a mission is decided nothing turns it round, whenever the craft the
// pilot guards is struck down: in every set of the convoy and of
// Tannhauser, flown through the client's own front end by an idle pilot
// over many seeds, the ward is kept whole until a moment that each seed
// moves on by a second, from well before the set is won until after, and
// struck down then. No line of one outcome is read after one of the
// other, no failure debriefing follows a success line, and a loss line
// opens the failure debriefing in its own turn.
TEST(CampaignFlight, NothingTurnsAMissionRoundOnceItIsDecided) {
    constexpr int runs = 20;
    constexpr int32_t before = 1700, step = 100;  // cs: from longer before the win than a craft takes to break up
    const struct {
        size_t mission;
        OutcomeLines lines;
    } cases[] = {{1, {"Meridian is through", "We have lost the Meridian"}},
                 {3, {"Well done", "We have lost Tannhauser"}}};
    LinkedData data("missionodds");
    ASSERT_FALSE(data.dir.empty());
    const int workers = int(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
    for (const auto &c : cases) {
        const MissionSpec spec = campaignmissions()[c.mission];
        const int sets = int(spec.sets.size());
        for (int set = 0; set < sets; set++) {
            SCOPED_TRACE(spec.name + " " + spec.sets[size_t(set)].name);
            const int32_t decided = decidedat(spec.sets[size_t(set)]);
            ASSERT_GE(decided, before);
            const std::vector<unsigned> seeds = seedsforset(sets, set, runs);
            const std::vector<int> verdicts = runapart(runs, workers, [&](int i) {
                if (chdir(data.dir.c_str()) != 0) return runbroken;
                FlightPlan plan;
                plan.strike = decided - before + i * step;
                const FlightOutcome o = flymission(spec.name.c_str(), seeds[size_t(i)], plan);
                if (o.set != set) return runbroken;
                const int verdict = judge(o, c.lines);
                if (verdict & (turnedround | failedafterwin | lossnotatonce)) {
                    std::fprintf(stderr, "seed %u, struck at %d cs: %s at %d cs, after\n", seeds[size_t(i)],
                                 int(plan.strike), o.won ? "won" : "lost", int(o.ended));
                    for (const ReadLine &l : o.read) std::fprintf(stderr, "  %6d %s\n", int(l.time), l.text.c_str());
                }
                return verdict;
            });
            std::map<int, int> count;  // runs per bit of the verdict
            for (int v : verdicts) {
                if (v < 0) v = runbroken;
                for (int bit = 1; bit <= runbroken; bit <<= 1) count[bit] += (v & bit) != 0;
            }
            EXPECT_EQ(count[runbroken], 0);
            EXPECT_GT(count[ranwon], 0) << "some runs struck late enough to win";
            EXPECT_GT(count[ranlost], 0) << "some runs struck early enough to lose";
            EXPECT_EQ(count[turnedround], 0) << "a line of one outcome after the other";
            EXPECT_EQ(count[failedafterwin], 0) << "the failure debriefing after a success line";
            EXPECT_EQ(count[lossnotatonce], 0) << "a loss line without the failure debriefing at once";
        }
    }
}

}  // namespace
