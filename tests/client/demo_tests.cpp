// Demos headless: a battle recorded and played back reproduces the world;
// hostile recordings and scripts; the attract loop over the generated
// DEMO1; the network path still refuses the local pilot's slot.
#include <fcntl.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <zlib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/client.h"
#include "client/seams.h"
#include "client/startup.h"
#include "client/config/dprint.h"
#include "client/config/pilotconfig.h"
#include "client/demo/demo.h"
#include "client/frontend/frontend.h"
#include "client/frontend/frontendlimits.h"
#include "client/hud/hud.h"
#include "client/input/input.h"
#include "client/net/netapply.h"
#include "formats/bytereader.h"
#include "formats/dgz.h"
#include "platform/window.h"
#include "tests/cutgzip.h"
#include "tests/devicenodes.h"
#include "tests/polluntil.h"
#include "tests/wholegzip.h"
#include "tests/world/battle.h"
#include "typekeys.h"
#include "world/events.h"
#include "world/hooks.h"
#include "world/mapfile.h"
#include "world/player.h"
#include "world/random.h"
#include "world/tables.h"
#include "world/vehicles.h"
#include "world/worldstep.h"

namespace {

struct Snapshot {
    int slot;
    float x, y, z;
    int kills, deaths, score;
};

std::vector<Snapshot> snapshot() {
    std::vector<Snapshot> out;
    for (int s = firstpilot; s <= lastpilot; s++)
        if (const Player *p = players[s])
            out.push_back(
                {s, p->ship.position.x, p->ship.position.y, p->ship.position.z, p->kills, p->deaths, p->score});
    return out;
}

// Runs body in a child process, as the program would run it, with a limit:
// the child's dprint lines (and what body writes to `out`) come back in
// *log, drained while it runs so a talkative child never waits on the pipe.
// The child ends by body's own exit, or _exit(0) after it. 0 when it had not
// ended within the limit (it is killed then). `meanwhile`, when given, runs
// at every look at the child: what the test does from outside while it runs.
int inchild(const std::function<void(int out)> &body, std::string *log, int *status,
            const std::function<void()> &meanwhile = {}) {
    int link[2];
    if (pipe(link) != 0) return 0;
    // Whatever stdio holds now is the parent's: a child ending through exit()
    // must not write it a second time.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) return 0;
    if (pid == 0) {
        close(link[0]);
        static int out;
        out = link[1];
        setdprinthandler([](const char *line) { (void)!write(out, line, std::strlen(line)); });
        body(out);
        _exit(0);
    }
    close(link[1]);
    fcntl(link[0], F_SETFL, O_NONBLOCK);
    auto drain = [&] {
        char chunk[4096];
        ssize_t n;
        while ((n = read(link[0], chunk, sizeof chunk)) > 0) log->append(chunk, size_t(n));
    };
    int ended = polluntil(
        [&] {
            drain();
            if (meanwhile) meanwhile();
            return waitpid(pid, status, WNOHANG) == pid;
        },
        30000, 1000);
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, status, 0);
    }
    drain();
    close(link[0]);
    return ended;
}

// A child's premise that did not hold: why, on the test's output, and a
// status of its own.
[[noreturn]] void childfails(const char *why) {
    std::fprintf(stderr, "child: %s\n", why);
    _exit(4);
}

// Each test runs in its own directory with the generated arena beside it,
// as the client runs in its data directory.
class DemoTest : public ::testing::Test {
protected:
    char dir[64];
    char home[4096];
    void SetUp() override {
        ASSERT_TRUE(getcwd(home, sizeof home));
        std::snprintf(dir, sizeof dir, "/tmp/zornademoXXXXXX");
        ASSERT_TRUE(mkdtemp(dir));
        ASSERT_EQ(chdir(dir), 0);
        for (const char *f : {"m2.map", "DEMO1.DGZ", "DEMO1.SCR"}) ASSERT_EQ(symlink(datamap(f).c_str(), f), 0);
        resethooks();
        fillnetseams();
        filldemoseams();
        demo.demonum = 0;
        config.demoplaying = config.demorecording = 0;
    }
    void TearDown() override {
        demo.endattract();
        setapplyplayback(0);
        resethooks();
        resetworld();
        std::string rm = std::string("rm -rf ") + dir;
        EXPECT_EQ(chdir(home), 0);
        EXPECT_EQ(std::system(rm.c_str()), 0);
    }
    // A fresh empty world at a clock of 0, as the client has before a demo.
    void emptyworld() {
        resetworld();
        fillvehicletables();
        gametime = 0;
        framescale = battleframescale;
        myid = 0;
        createplayer(0, 9);
    }
    // A battle of computer pilots on m2 that can be recorded: the world
    // named as the recording's header takes it, a salvo reaching the
    // recorder through the network's chain (buildbattle's world keeps the
    // hooks), and no mission outcome left from another test.
    int recordedbattle(unsigned seed, int pilots) {
        BattleOptions o;
        o.mappath = "m2.map";
        o.seed = seed;
        o.pilots = pilots;
        if (!buildbattle(o)) return 0;
        fillnetseams();
        filldemoseams();
        std::snprintf(config.world, sizeof config.world, "%s", "m2.map");
        clearoutcome();
        return 1;
    }
    // Steps until the playback ends (or the bound passes).
    void playtoend(int32_t bound) {
        for (int32_t t = 0; t < bound && config.demoplaying; t++) stepbattle();
    }
    void writefile(const char *name, const std::vector<uint8_t> &bytes) {
        FILE *f = std::fopen(name, "wb");
        ASSERT_TRUE(f);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // The recording `file` played as `name` in a loop of its own: the
    // attract demo (DEMO1), or the won campaign's replay (VICTORY). What the
    // records put on the HUD and in the log in each of the first `count`
    // whole passes, one text a pass.
    std::vector<std::string> playedpasses(const char *name, const std::vector<uint8_t> &file, int won, size_t count) {
        static std::string log;
        log.clear();
        setdprinthandler([](const char *line) { log += line; });
        // What the records say goes to the HUD; the camera's own lines follow
        // the random director, which need not choose alike in every pass.
        auto hud = worldhooks.hudmessage;
        worldhooks.hudmessage = [](const char *sender, const char *text) { dprint("hud %s: %s\n", sender, text); };
        std::string path = std::string(name) + ".DGZ";
        unlink(path.c_str());
        writefile(path.c_str(), file);
        emptyworld();
        zsrand(11);
        if (won) {
            config.campaigndone = 1;
            victory = missionsuccess = 1;
            if (demo.openplayback(name)) demo.startplayback();
        } else {
            demo.playdemo();
        }
        const std::string header = "loaded demo header:\n";
        auto headers = [&] {
            size_t n = 0;
            for (size_t at = log.find(header); at != std::string::npos; at = log.find(header, at + 1)) n++;
            return n;
        };
        for (int t = 0; t < 60000 && config.demoplaying && headers() <= count; t++) stepbattle();
        demo.endattract();
        config.campaigndone = 0;
        clearoutcome();
        setdprinthandler(nullptr);
        worldhooks.hudmessage = hud;
        std::vector<std::string> passes;
        size_t at = log.find(header);
        while (at != std::string::npos && passes.size() < count) {
            size_t next = log.find(header, at + 1);
            if (next == std::string::npos) break;
            std::string pass;
            size_t line = at;
            while (line < next) {
                size_t end = log.find('\n', line) + 1;
                if (log.compare(line, 4, "hud ") == 0 || log.compare(line, 4, "tmp=") == 0)
                    pass += log.substr(line, end - line);
                line = end;
            }
            passes.push_back(pass);
            at = next;
        }
        return passes;
    }
};

TEST_F(DemoTest, RoundTripReproducesPositionsAndScores) {
    ASSERT_TRUE(recordedbattle(7, 24));
    for (int i = 0; i < 300; i++) stepbattle();
    ASSERT_TRUE(demo.openrecording("REC"));
    demo.startrecording();
    ASSERT_TRUE(config.demorecording);
    std::vector<Snapshot> recorded;
    int deaths = 0;
    for (int i = 0; i < 4000; i++) {
        stepbattle();
        // The world as the last ship-state record saw it.
        if (demo.lastrecord == gametime) recorded = snapshot();
    }
    for (const Snapshot &s : snapshot()) deaths += s.deaths;
    demo.stop();
    ASSERT_FALSE(config.demorecording);
    ASSERT_GT(deaths, 0) << "a battle without deaths proves nothing about scores";

    emptyworld();
    ASSERT_TRUE(demo.openplayback("REC"));
    ASSERT_TRUE(demo.startplayback());
    playtoend(20000);
    EXPECT_FALSE(config.demoplaying);
    std::vector<Snapshot> played = snapshot();
    ASSERT_EQ(played.size(), recorded.size());
    for (size_t i = 0; i < played.size(); i++) {
        SCOPED_TRACE(played[i].slot);
        EXPECT_EQ(played[i].slot, recorded[i].slot);
        EXPECT_EQ(played[i].x, recorded[i].x);
        EXPECT_EQ(played[i].y, recorded[i].y);
        EXPECT_EQ(played[i].z, recorded[i].z);
        EXPECT_EQ(played[i].kills, recorded[i].kills);
        EXPECT_EQ(played[i].deaths, recorded[i].deaths);
        EXPECT_EQ(played[i].score, recorded[i].score);
    }
}

// A ship-state record holds each pilot's flight exactly, entry by entry.
TEST_F(DemoTest, ShipStateRecordCarriesEachPilotsFlight) {
    BattleOptions o;
    o.mappath = "m2.map";
    o.pilots = 3;
    ASSERT_TRUE(buildbattle(o));
    filldemoseams();
    std::snprintf(config.world, sizeof config.world, "%s", "m2.map");
    int slot = firstpilot;
    while (slot <= lastpilot && !players[slot]) slot++;
    ASSERT_LE(slot, lastpilot);
    Player *p = players[slot];
    for (int i = 0; i < 4; i++) p->controls[i] = 0.25f * float(i + 1);
    p->ship.position = Vector(1, 2, 3);
    p->ship.forward = Vector(0, 0, -1);
    p->ship.up = Vector(0, 1, 0);
    p->motion.forward = Vector(0.6f, 0.8f, 0);
    p->speed = 4.5f;
    ASSERT_TRUE(demo.openrecording("SHIPS"));
    demo.startrecording();
    demo.recordships();
    demo.closerecording();

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(readgzipfile("SHIPS.DGZ", &bytes, dgzmaxfile));
    ByteReader r(bytes);
    static DgzHeaderBlock block;
    static DgzRecord rec;
    ASSERT_TRUE(dgzreadplayers(r, &block));
    ASSERT_TRUE(dgzreadworld(r, numpowerups, &block));
    uint32_t time;
    uint8_t type;
    ASSERT_TRUE(dgzreadhead(r, &time, &type));
    ASSERT_EQ(type, dgzships);
    ASSERT_TRUE(dgzreadpayload(r, type, numpowerups, &rec));
    ASSERT_EQ(rec.count, block.numplayers);
    const DgzShip &e = rec.ships[0];
    for (int i = 0; i < 4; i++) EXPECT_EQ(e.controls[i], p->controls[i]);
    const float want[4][3] = {{1, 2, 3}, {0, 0, -1}, {0, 1, 0}, {0.6f, 0.8f, 0}};
    const float *got[4] = {e.position, e.forward, e.up, e.motion};
    for (int v = 0; v < 4; v++)
        for (int k = 0; k < 3; k++) EXPECT_EQ(got[v][k], want[v][k]) << v << " " << k;
    EXPECT_EQ(e.speed, 4.5f);
    EXPECT_EQ(e.sphere, float(p->spherenum));
}

TEST_F(DemoTest, GeneratedAttractDemoPlaysToItsEndAndLoops) {
    emptyworld();
    demo.playdemo();
    ASSERT_TRUE(config.demoplaying);
    EXPECT_EQ(demo.demonum, 1);
    EXPECT_STREQ(config.world, "m2.map");
    int32_t first = demo.playbase;
    // Play until the loop has restarted: playbase moves on.
    int restarted = 0;
    for (int t = 0; t < 20000 && !restarted; t++) {
        stepbattle();
        restarted = demo.playbase > first && demo.recordsplayed < 10;
    }
    EXPECT_TRUE(restarted);
    EXPECT_TRUE(config.demoplaying);
    EXPECT_TRUE(occupiedpilot(myid));
    EXPECT_EQ(config.viewslot, myid);
}

TEST_F(DemoTest, VictoryEventRecordsAndTheWonCampaignReplaysIt) {
    ASSERT_TRUE(recordedbattle(11, 20));
    config.campaigndone = 0;
    for (int i = 0; i < 200; i++) stepbattle();
    // The campaign's last mission raises the victory event.
    raiseevent(1, eventvictory, 0, 0);
    EXPECT_EQ(victory, 1);
    ASSERT_TRUE(config.demorecording);
    std::vector<Snapshot> recorded;
    for (int i = 0; i < 1500; i++) {
        stepbattle();
        if (demo.lastrecord == gametime) recorded = snapshot();
    }
    ASSERT_FALSE(recorded.empty());
    // The debriefing of the won campaign stops the recording: the replay
    // follows at once, in a world rebuilt from the recording.
    missionsuccess = 1;
    config.campaigndone = 1;
    demo.stop();
    ASSERT_TRUE(config.demoplaying);
    EXPECT_FALSE(config.demorecording);
    EXPECT_EQ(demo.demonum, 0);
    ScrReader script;
    ASSERT_TRUE(script.load("VICTORY.SCR"));
    EXPECT_NE(script.text.find("PRIMARY_VIEW"), std::string::npos);
    // While the campaign stays won, each end of the replay starts it again.
    int32_t first = demo.playbase;
    int restarted = 0;
    for (int t = 0; t < 5000 && !restarted; t++) {
        stepbattle();
        restarted = demo.playbase > first;
    }
    EXPECT_TRUE(restarted);
    ASSERT_TRUE(config.demoplaying);
    // Played to its end, the replay leaves the world as it was recorded.
    config.campaigndone = 0;
    playtoend(5000);
    EXPECT_FALSE(config.demoplaying);
    std::vector<Snapshot> played = snapshot();
    ASSERT_EQ(played.size(), recorded.size());
    for (size_t i = 0; i < played.size(); i++) {
        SCOPED_TRACE(played[i].slot);
        EXPECT_EQ(played[i].slot, recorded[i].slot);
        EXPECT_EQ(played[i].x, recorded[i].x);
        EXPECT_EQ(played[i].y, recorded[i].y);
        EXPECT_EQ(played[i].kills, recorded[i].kills);
        EXPECT_EQ(played[i].deaths, recorded[i].deaths);
    }
    clearoutcome();
}

TEST_F(DemoTest, EmptyVictoryRecordingEndsItsReplay) {
    // A victory recorded and stopped at once has no records: its replay
    // starts once and ends, instead of restarting itself from its own start.
    emptyworld();
    std::snprintf(config.world, sizeof config.world, "%s", "m2.map");
    ASSERT_TRUE(loadmap("m2.map"));
    createplayer(1, 0);
    clearoutcome();
    raiseevent(1, eventvictory, 0, 0);
    ASSERT_TRUE(config.demorecording);
    missionsuccess = 1;
    config.campaigndone = 1;
    demo.stop();
    EXPECT_FALSE(config.demoplaying);
    EXPECT_FALSE(config.demorecording);
    config.campaigndone = 0;
    clearoutcome();
}

TEST_F(DemoTest, GeneratedAttractDemoShowsEverySecondaryWeapon) {
    emptyworld();
    ASSERT_TRUE(loadmap("m2.map"));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(readgzipfile("DEMO1.DGZ", &bytes, dgzmaxfile));
    ByteReader r(bytes);
    static DgzHeaderBlock block;
    ASSERT_TRUE(dgzreadplayers(r, &block));
    ASSERT_TRUE(dgzreadworld(r, numpowerups, &block));
    static DgzRecord rec;
    uint32_t t;
    uint8_t type;
    int salvos = 0, shells = 0, nukes = 0, kills = 0, specials[8] = {};
    while (dgzreadhead(r, &t, &type)) {
        ASSERT_TRUE(dgzreadpayload(r, type, numpowerups, &rec));
        if (type == dgzmissile) salvos++;
        if (type == dgzshell) shells++;
        if (type == dgznuke) nukes++;
        if (type == dgzdestroyed) kills++;
        if (type == dgzspecial && rec.kind < 8) specials[rec.kind]++;
    }
    EXPECT_EQ(r.left(), 0u);
    EXPECT_GT(salvos, 0);
    EXPECT_GT(shells, 0);
    EXPECT_GT(nukes, 0);
    EXPECT_GT(kills, 0);
    for (int kind : {kindmsn, kindhive, kindemd, kindautocannon}) {
        SCOPED_TRACE(kind);
        EXPECT_GT(specials[kind], 0);
    }
}

TEST_F(DemoTest, RecordingWithoutRecordsDoesNotLoopForever) {
    // A header block alone: the loop starts it once, finds nothing to play
    // and ends instead of restarting.
    // This directory's own DEMO1, not the generated one.
    ASSERT_EQ(unlink("DEMO1.DGZ"), 0);
    ASSERT_EQ(unlink("DEMO1.SCR"), 0);
    emptyworld();
    std::snprintf(config.world, sizeof config.world, "%s", "m2.map");
    loadmap("m2.map");
    ASSERT_TRUE(demo.openrecording("DEMO1"));
    demo.startrecording();
    demo.stop();
    demo.playdemo();
    EXPECT_FALSE(config.demoplaying);
    EXPECT_EQ(demo.demonum, 0);
    // Stop with nothing open does nothing.
    demo.stop();
    EXPECT_FALSE(config.demoplaying);
}

// This directory's DEMO1 files are links to the generated ones: a recording
// under that name writes through neither link, and opens no stream.
TEST_F(DemoTest, ARecordingNeverWritesThroughALink) {
    emptyworld();
    std::vector<uint8_t> dgz, scr, now;
    ASSERT_TRUE(readwholefile("DEMO1.DGZ", &dgz, 1 << 26));
    ASSERT_TRUE(readwholefile("DEMO1.SCR", &scr, 1 << 20));
    for (const char *plain : {"", "DEMO1.SCR"}) {
        SCOPED_TRACE(*plain ? "a plain script, a linked recording" : "both linked");
        if (*plain) {
            ASSERT_EQ(unlink(plain), 0);
        }
        EXPECT_FALSE(demo.openrecording("DEMO1"));
        EXPECT_FALSE(config.demorecording);
        struct stat st;
        ASSERT_EQ(lstat("DEMO1.DGZ", &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        ASSERT_TRUE(readwholefile(datamap("DEMO1.DGZ").c_str(), &now, 1 << 26));
        EXPECT_EQ(now, dgz);
        ASSERT_TRUE(readwholefile(datamap("DEMO1.SCR").c_str(), &now, 1 << 20));
        EXPECT_EQ(now, scr);
    }
}

// The victory recording where its files are no regular files, or files the
// player made read-only: a pipe named like the stream with no reader (the
// open would wait for one, holding the battle), the same pipe with a reader
// (it would take the recording), a pipe named like the script, links that
// lead nowhere, to a pipe or to a device, a stream or a script without a
// write bit (root writes it all the same: the bits count), and, when the
// test runs as root, a device node of its own named like the stream. The
// victory goes on at once with no recording and a line in the log saying
// why in the words of a refused save, and each stays what it was: its type,
// its mode, its bytes, its inode and its time. So does the other file of the
// pair: an earlier recording's script or stream is left whole, and where
// there was none the refusal leaves none. A pair the player may write is
// replaced as ever, each file keeping its mode. Each victory is raised in a
// child, so a wait fails the test instead of holding the suite.
TEST_F(DemoTest, ARecordingIsWrittenOnlyIntoARegularFile) {
    emptyworld();
    std::snprintf(config.world, sizeof config.world, "%s", "m2.map");
    ASSERT_TRUE(loadmap("m2.map"));
    createplayer(1, 0);
    clearoutcome();
    const dev_t device = makedev(1, 3);
    const std::string earlier = "an earlier recording's\n";
    auto put = [&](const char *name, mode_t mode) {
        return [=, &earlier] {
            FILE *f = std::fopen(name, "wb");
            if (!f) return -1;
            std::fputs(earlier.c_str(), f);
            std::fclose(f);
            return chmod(name, mode);
        };
    };
    auto pipeat = [](const char *name) { return [name] { return mkfifo(name, 0600); }; };
    auto linkto = [](const char *name, std::function<int()> target) {
        return [name, target] { return (target ? target() : 0) || symlink("target", name); };
    };
    const std::function<int()> nothing;
    const std::function<int()> devicenode = [device] { return mknod("target", S_IFCHR | 0600, device); };
    struct Case {
        const char *what, *name;
        std::function<int()> make;
        int reader;       // a reader holds the pipe open
        const char *why;  // nullptr: the recording starts
        int earlier;      // the other file of the pair is an earlier recording's
    };
    const char *notregular = "is not a regular file", *notwritable = "is not writable";
    std::vector<Case> cases = {
        {"a pipe with no reader", "VICTORY.DGZ", pipeat("VICTORY.DGZ"), 0, notregular, 1},
        {"a pipe with a reader", "VICTORY.DGZ", pipeat("VICTORY.DGZ"), 1, notregular, 1},
        {"a pipe as the script", "VICTORY.SCR", pipeat("VICTORY.SCR"), 0, notregular, 1},
        {"a pipe as the script, no stream yet", "VICTORY.SCR", pipeat("VICTORY.SCR"), 0, notregular, 0},
        {"a link to nothing", "VICTORY.DGZ", linkto("VICTORY.DGZ", nothing), 0, notregular, 1},
        {"a link to nothing as the script", "VICTORY.SCR", linkto("VICTORY.SCR", nothing), 0, notregular, 1},
        {"a link to a pipe", "VICTORY.DGZ", linkto("VICTORY.DGZ", pipeat("target")), 0, notregular, 1},
        {"a read-only stream", "VICTORY.DGZ", put("VICTORY.DGZ", 0444), 0, notwritable, 1},
        {"a read-only stream, no script yet", "VICTORY.DGZ", put("VICTORY.DGZ", 0444), 0, notwritable, 0},
        {"a read-only script", "VICTORY.SCR", put("VICTORY.SCR", 0444), 0, notwritable, 1},
        {"a read-only script, no stream yet", "VICTORY.SCR", put("VICTORY.SCR", 0444), 0, notwritable, 0},
        {"a pair the player may write", "VICTORY.DGZ", put("VICTORY.DGZ", 0640), 0, nullptr, 1},
    };
    if (canmakedevicenodes()) {
        cases.push_back({"a device node", "VICTORY.DGZ",
                         [device] { return mknod("VICTORY.DGZ", S_IFCHR | 0600, device); }, 0, notregular, 1});
        cases.push_back({"a link to a device", "VICTORY.DGZ", linkto("VICTORY.DGZ", devicenode), 0, notregular, 1});
    }
    auto state = [](const char *name) {
        struct stat st = {};
        char link[256] = "";
        int there = lstat(name, &st) == 0;
        if (there && S_ISLNK(st.st_mode)) (void)!readlink(name, link, sizeof link - 1);
        std::vector<uint8_t> bytes;
        if (there && S_ISREG(st.st_mode)) {
            EXPECT_TRUE(readwholefile(name, &bytes, 1 << 20)) << name;
        }
        char line[512];
        std::snprintf(line, sizeof line, "there %d mode %o ino %lu mtime %ld rdev %lu link %s bytes ", there,
                      unsigned(st.st_mode), (unsigned long)st.st_ino, long(st.st_mtim.tv_sec),
                      (unsigned long)st.st_rdev, link);
        return line + std::string(bytes.begin(), bytes.end());
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const char *other = std::strcmp(c.name, "VICTORY.DGZ") ? "VICTORY.DGZ" : "VICTORY.SCR";
        if (c.earlier) {
            ASSERT_EQ(put(other, 0640)(), 0);
        }
        ASSERT_EQ(c.make(), 0);
        // An hour ago: a file written again now could not keep its time.
        const struct timespec hourago[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
        for (const char *name : {c.name, other}) utimensat(AT_FDCWD, name, hourago, AT_SYMLINK_NOFOLLOW);
        const std::string before = state(c.name), otherbefore = state(other);
        int reader = c.reader ? open(c.name, O_RDONLY | O_NONBLOCK) : -1;
        ASSERT_EQ(reader >= 0, c.reader != 0);
        std::string log;
        int status = 0;
        int ended = inchild(
            [](int out) {
                raiseevent(1, eventvictory, 0, 0);
                if (demo.demofile) {
                    (void)!write(out, "recording\n", 10);
                    demo.closerecording();  // what the stream held goes where it was opened
                }
            },
            &log, &status);
        EXPECT_TRUE(ended) << "the victory waited on " << c.name;
        if (reader >= 0) {
            char chunk[4096];
            EXPECT_LE(read(reader, chunk, sizeof chunk), 0) << "the recording went into the pipe";
            close(reader);
        }
        if (!c.why) {
            EXPECT_NE(log.find("recording\n"), std::string::npos) << log;
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(readwholefile("VICTORY.DGZ", &bytes, 1 << 20));
            ASSERT_GE(bytes.size(), 2u);
            EXPECT_TRUE(bytes[0] == 0x1f && bytes[1] == 0x8b && wholegzip("VICTORY.DGZ")) << "not a new recording";
            ScrReader script;
            EXPECT_TRUE(script.load("VICTORY.SCR"));
            EXPECT_NE(script.text.find("FLYBY"), std::string::npos) << "not the new recording's script";
            for (const char *name : {"VICTORY.DGZ", "VICTORY.SCR"}) {
                struct stat st;
                ASSERT_EQ(lstat(name, &st), 0);
                EXPECT_EQ(st.st_mode, S_IFREG | 0640) << name;
            }
        } else {
            EXPECT_EQ(log, std::string("demo: ") + c.name + " " + c.why + ", not recorded\n");
            EXPECT_EQ(log.find("recording\n"), std::string::npos) << "a stream was opened";
            EXPECT_EQ(state(c.name), before) << c.name << " was changed";
            EXPECT_EQ(state(other), otherbefore) << other << " was changed";
        }
        for (const char *name : {"VICTORY.DGZ", "VICTORY.SCR", "target"}) unlink(name);
    }
    clearoutcome();
}

namespace {

// What the child does before its way out: the victory starts the recording
// and the battle runs on; the child tells how many ship-state records it
// wrote ("ship records N") and, at its exit, whether the recording was
// closed ("at exit: recording R, stream S").
void recordvictoryinchild(int out) {
    static int exitout;
    exitout = out;
    // What the program holds when its exit has run, shutdown included.
    std::atexit([] {
        char line[64];
        int n = std::snprintf(line, sizeof line, "at exit: recording %d, stream %d\n", int(config.demorecording),
                              demo.demofile != nullptr);
        (void)!write(exitout, line, size_t(n));
    });
    raiseevent(1, eventvictory, 0, 0);
    if (!config.demorecording) _exit(2);
    int records = 0;
    for (int i = 0; i < 600; i++) {
        stepbattle();
        records += demo.lastrecord == gametime;
    }
    char line[64];
    int n = std::snprintf(line, sizeof line, "ship records %d\n", records);
    (void)!write(out, line, size_t(n));
    // The keys and the menu reach the front end through the seams that
    // start-up fills.
    fillseams();
}

// The child left through shutdown, which closed the recording: VICTORY.DGZ
// is one whole gzip stream of the header block of `pilots` pilots and every
// ship-state record the child wrote, up to the last. Removes the recording.
void expectvictorykeptwhole(const std::string &log, int status, int pilots) {
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status) << "\n" << log;
    EXPECT_EQ(WEXITSTATUS(status), 0) << log;
    EXPECT_NE(log.find("timer flipped="), std::string::npos) << "the way out missed shutdown\n" << log;
    EXPECT_NE(log.find("at exit: recording 0, stream 0\n"), std::string::npos) << log;
    int written = -1;
    size_t at = log.find("ship records ");
    ASSERT_NE(at, std::string::npos) << log;
    ASSERT_EQ(std::sscanf(log.c_str() + at, "ship records %d", &written), 1);
    ASSERT_GT(written, 100);

    EXPECT_TRUE(wholegzip("VICTORY.DGZ")) << "the stream has no end";
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(readgzipfile("VICTORY.DGZ", &bytes, dgzmaxfile));
    ByteReader r(bytes);
    static DgzHeaderBlock block;
    ASSERT_TRUE(dgzreadplayers(r, &block)) << bytes.size() << " bytes";
    EXPECT_EQ(block.header.revision, dgzrevision);
    EXPECT_STREQ(block.header.worldname, "m2.map");
    EXPECT_EQ(block.numplayers, pilots);
    ASSERT_TRUE(dgzreadworld(r, numpowerups, &block));
    static DgzRecord rec;
    uint32_t t;
    uint8_t type;
    int ships = 0;
    while (dgzreadhead(r, &t, &type)) {
        if (!dgzreadpayload(r, type, numpowerups, &rec)) {
            ADD_FAILURE() << "a record of type " << int(type) << " is cut off";
            break;
        }
        ships += type == dgzships;
    }
    EXPECT_EQ(r.left(), 0u);
    EXPECT_EQ(ships, written);
    unlink("VICTORY.DGZ");
    unlink("VICTORY.SCR");
}

// Made by the child once its window is open on the display.
const char *const windowopenmark = "windowopen";

// The child's way out: its video opened (a real X11 window on `display`, or
// SDL's offscreen driver when that is empty), the front end idle, `ask` run,
// and then the frame loop's own turn, the window's pump and the swap, until
// the way out ends the program. Each frame shown is a line "frame shown" on
// `out`, among the child's log lines in the order they came.
[[noreturn]] void leavethroughpump(void (*ask)(), const char *display, int out) {
    if (display[0]) {
        // SDL's video as another test of this process may have left it
        // (offscreen) is not the display the child opens.
        if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // As in zornac's entry: a peer that closes its socket, the X server
        // among them, must not kill the program.
        signal(SIGPIPE, SIG_IGN);
        setenv("DISPLAY", display, 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        if (!platform::videoinit(windowclass)) _exit(3);
        // The window the program opens, with the way out it gives it for a
        // display lost under it.
        config.fullscreen = 0;
        config.windowwidth = 320;
        config.windowheight = 240;
        openclientwindow();
        // What the program does to its window from here on is its frame
        // loop's: the test acts on the window once it is open.
        close(open(windowopenmark, O_CREAT | O_WRONLY, 0644));
    } else {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (!platform::videoinit(nullptr)) _exit(3);
    }
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    windowclosed = 0;
    modalscreen = 0;
    config.menuactive = config.consoleactive = config.chatmode = 0;
    frontend.promptactive = 0;
    ask();
    for (;;) {
        modalpump();
        flipscreen();
        (void)!write(out, "frame shown\n", 12);
    }
}

}  // namespace

// The victory's recording still runs when the pilot leaves the game in
// flight: by SIGTERM (SDL turns it into a quit that the window's next pump
// takes), by the console's QUIT, by the main menu's Quit. Each ends the
// program through its shutdown, which finishes the recording first: what the
// child leaves is one whole gzip stream, the header block and every
// ship-state record it wrote, up to the last. During the closing crawl the
// debriefing has closed the recording already and its replay reads it: the
// way out leaves it as whole. The child runs the way out as the program
// does, the window's pump taking what arrives.
TEST_F(DemoTest, EveryWayOutKeepsTheRunningRecordingWhole) {
    ASSERT_TRUE(recordedbattle(5, 8));
    int pilots = 0;
    for (int s = firstpilot; s <= lastpilot; s++) pilots += players[s] != nullptr;
    const int quititem = 5;  // the main menu's last item
    struct Case {
        const char *what;
        void (*ask)();
    };
    const Case cases[] = {
        {"SIGTERM", [] { kill(getpid(), SIGTERM); }},
        // The pilot who won flies home through the exit gate: the final
        // debriefing marks the campaign won and stops the recording, and its
        // replay plays behind the closing crawl until the signal comes.
        {"SIGTERM during the closing crawl",
         [] {
             myid = 1;
             missionsuccess = 1;
             raiseevent(myid, eventexitlevel, 0, 0);
             if (!endcrawl || config.demorecording || demo.demofile || !config.demoplaying)
                 childfails("no replay of the closed recording behind the crawl");
             for (int i = 0; i < 200; i++) stepbattle();
             if (!config.demoplaying || demo.recordsplayed == 0) childfails("the replay plays nothing");
             kill(getpid(), SIGTERM);
         }},
        {"the console's QUIT",
         [] {
             config.consoleactive = 1;
             pushtyped("QUIT");
             pushkey(SDL_KEYDOWN, SDLK_RETURN);
         }},
        {"the main menu's Quit",
         [] {
             config.menuactive = 1;
             frontend.menu = menumain;
             frontend.menuitem = quititem;
             frontend.menuinput = 1;
             pushkey(SDL_KEYDOWN, SDLK_RETURN);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        static void (*ask)();
        ask = c.ask;
        std::string log;
        int status = 0;
        int ended = inchild(
            [](int out) {
                recordvictoryinchild(out);
                leavethroughpump(ask, "", out);
            },
            &log, &status);
        ASSERT_TRUE(ended) << log;
        expectvictorykeptwhole(log, status, pilots);
    }
    clearoutcome();
}

namespace {

// An X server of the test's own, for a child that opens a real X11 window:
// Xvfb on a display number it picks itself (no other run's server is
// touched), stopped when the test is done. `name` is ":N", empty when none
// started.
class PrivateDisplay {
public:
    std::string name;
    PrivateDisplay() {
        int link[2];
        if (pipe(link) != 0) return;
        fcntl(link[0], F_SETFD, FD_CLOEXEC);
        fcntl(link[0], F_SETFL, O_NONBLOCK);
        char fd[16];
        std::snprintf(fd, sizeof fd, "%d", link[1]);
        const char *args[] = {"Xvfb", "-displayfd", fd, "-screen", "0", "640x480x24", "-nolisten", "tcp", nullptr};
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid, "Xvfb", &quiet, nullptr, const_cast<char **>(args), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&quiet);
        close(link[1]);
        // The server writes its display number once it takes connections.
        std::string number;
        const int answered = polluntil(
            [&] {
                char chunk[16];
                ssize_t n;
                while ((n = read(link[0], chunk, sizeof chunk)) > 0) number.append(chunk, size_t(n));
                return n == 0 || number.find('\n') != std::string::npos;
            },
            30000, 10000);
        close(link[0]);
        if (pid > 0 && answered && !number.empty() && number.back() == '\n')
            name = ":" + number.substr(0, number.size() - 1);
    }
    ~PrivateDisplay() { stop(); }
    // Ends the server, as a desktop session that logs out ends its own.
    void stop() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }

private:
    pid_t pid = -1;
};

}  // namespace

// The ways out that come from outside the game end it through shutdown, or
// through the part of it that needs no display, with the victory's recording
// kept whole and the pilot's settings saved: SIGHUP (the terminal the client
// was started from closes, the session logs out); the window destroyed by
// another program on its X display (the requests the client then makes on
// it fail); the client's connection to the display killed by another
// program (xkill); the X server ended under it. The child opens its window
// as the program does and draws and pumps it as the frame loop does. The
// part that needs no display says why it ends, and no frame is shown after
// that: a window that is gone gets nothing more drawn into it.
TEST_F(DemoTest, AWayOutFromOutsideKeepsTheRunningRecordingWhole) {
    ASSERT_TRUE(recordedbattle(5, 8));
    int pilots = 0;
    for (int s = firstpilot; s <= lastpilot; s++) pilots += players[s] != nullptr;
    struct Case {
        const char *what;
        bool x11;             // the child opens a window on the test's own X display
        const char *outside;  // what closewindow then does to it; null: nothing
        bool endserver;       // the test ends that display's server instead
        void (*ask)();
        const char *why;  // the line of the way out that needs no display; null: shutdown
    };
    const char *const destroyed = "the window was destroyed: ending without it\n";
    const char *const lost = "the display was lost: ending without it\n";
    const Case cases[] = {
        {"SIGHUP", false, nullptr, false, [] { kill(getpid(), SIGHUP); }, nullptr},
        {"the window destroyed by another program", true, "-destroy", false, [] {}, destroyed},
        {"the connection to the display killed by another program", true, "-kill", false, [] {}, lost},
        {"the X server ended", true, nullptr, true, [] {}, lost},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        static void (*ask)();
        ask = c.ask;
        static char display[32];
        display[0] = 0;
        std::unique_ptr<PrivateDisplay> server;
        if (c.x11) {
            server = std::make_unique<PrivateDisplay>();
            ASSERT_FALSE(server->name.empty()) << "no Xvfb of the test's own started";
            std::snprintf(display, sizeof display, "%s", server->name.c_str());
        }
        unlink("default.cfg");
        unlink(windowopenmark);
        // Once the child's window is open: another program on the display
        // acts on it, with no word to the client first, or the server ends.
        pid_t outsider = -1;
        int outsiderstatus = -1;  // once it has ended
        bool acted = false;
        auto fromoutside = [&] {
            if (!c.x11 || acted || access(windowopenmark, F_OK) != 0) return;
            acted = true;
            if (c.endserver) {
                server->stop();
                return;
            }
            outsider = fork();
            if (outsider == 0) {
                setenv("DISPLAY", display, 1);
                execl(CLOSEWINDOW_PATH, CLOSEWINDOW_PATH, c.outside, windowclass, (char *)nullptr);
                _exit(127);
            }
        };
        std::string log;
        int status = 0;
        int ended = inchild(
            [](int out) {
                recordvictoryinchild(out);
                // The settings as a started client holds them: read, and
                // saved again at its exit.
                settingsread = 1;
                config.autosave = 1;
                leavethroughpump(ask, display, out);
            },
            &log, &status, fromoutside);
        EXPECT_EQ(acted, c.x11) << "the child's window never opened";
        if (outsider > 0) {
            if (!polluntil([&] { return waitpid(outsider, &outsiderstatus, WNOHANG) == outsider; }, 10000)) {
                kill(outsider, SIGKILL);
                waitpid(outsider, &outsiderstatus, 0);
            }
            EXPECT_TRUE(WIFEXITED(outsiderstatus) && WEXITSTATUS(outsiderstatus) == 0)
                << "closewindow " << c.outside << " did not reach the client's window";
        }
        ASSERT_TRUE(ended) << log;
        expectvictorykeptwhole(log, status, pilots);
        struct stat st;
        EXPECT_TRUE(stat("default.cfg", &st) == 0 && st.st_size == 1696) << "default.cfg was not saved at the exit";
        const size_t at = log.find(c.why ? c.why : ": ending without it\n");
        if (!c.why) {
            EXPECT_EQ(at, std::string::npos) << "shutdown was skipped\n" << log;
        } else if (at == std::string::npos) {
            ADD_FAILURE() << "no line \"" << c.why << "\" in the log\n" << log;
        } else {
            EXPECT_EQ(log.find("frame shown\n", at), std::string::npos) << "a frame after the way out began\n" << log;
            EXPECT_NE(log.find("timer flipped=", at), std::string::npos) << log;
        }
        unlink("default.cfg");
        unlink(windowopenmark);
    }
    clearoutcome();
}

// A client killed while it records leaves its stream cut short. Its whole
// records before the cut play, and "debug.out" says the recording was cut;
// the record the cut falls in is never applied, so the world ends as a whole
// recording of just those records leaves it, closed by a record at the cut
// one's time that carries nothing. A cut inside the header block refuses the
// recording before a pilot changes.
TEST_F(DemoTest, ARecordingCutShortPlaysItsWholeRecordsOnly) {
    setdprinthandler(appenddebugout);
    struct NoHandlerAfter {
        ~NoHandlerAfter() { setdprinthandler(nullptr); }
    } nohandlerafter;
    // The generated attract demo, as the client's recorder wrote it: where
    // its pilots end, where its header block ends and where each record
    // starts.
    std::vector<uint8_t> stream, bytes;
    ASSERT_TRUE(readwholefile("DEMO1.DGZ", &stream, dgzmaxfile));
    ASSERT_TRUE(readgzipfile("DEMO1.DGZ", &bytes, dgzmaxfile));
    emptyworld();
    ASSERT_TRUE(loadmap("m2.map"));
    ByteReader r(bytes);
    static DgzHeaderBlock block;
    ASSERT_TRUE(dgzreadplayers(r, &block));
    const size_t pilotsend = r.pos;
    ASSERT_TRUE(dgzreadworld(r, numpowerups, &block));
    const size_t headerend = r.pos;
    ASSERT_GT(headerend, pilotsend + 5) << "the arena's power-ups follow the pilots";
    std::vector<size_t> starts;
    std::vector<uint8_t> types;
    static DgzRecord rec;
    uint32_t t;
    uint8_t type;
    for (size_t at = r.pos; dgzreadhead(r, &t, &type); at = r.pos) {
        ASSERT_TRUE(dgzreadpayload(r, type, numpowerups, &rec));
        starts.push_back(at);
        types.push_back(type);
    }
    ASSERT_GT(starts.size(), 100u);
    size_t mid = starts.size() / 2;
    while (mid < starts.size() && types[mid] != dgzships) mid++;
    ASSERT_LT(mid, starts.size());

    std::vector<uint8_t> beforemid(bytes.begin(), bytes.begin() + long(starts[mid]));
    DgzBuffer nothing;
    ByteReader midhead(bytes.data() + starts[mid], dgzheadsize);
    dgzputhead(nothing, midhead.le32(), 99);  // a type no record has: read and passed over
    beforemid.insert(beforemid.end(), nothing.data, nothing.data + nothing.length);

    const std::string cutline = "demo: CUT.DGZ was cut short, its whole records play\n";
    const std::string headerline = "demo: CUT.DGZ was cut short inside its header, not played\n";
    const struct {
        const char *what;
        std::vector<uint8_t> file;
        size_t records;  // whole records before the cut; none plays for a cut header
        int plays;
        std::vector<uint8_t> whole;  // the records played, in a whole stream
    } cases[] = {
        {"the trailer's last 6 bytes missing", cutgzipfile(stream, 6), starts.size(), 1, bytes},
        {"cut inside a ship-state record", gzipcutafter(bytes, starts[mid] + dgzheadsize + 10), mid, 1, beforemid},
        {"cut inside the pilots", gzipcutafter(bytes, pilotsend - 3), 0, 0, {}},
        {"cut inside the power-ups", gzipcutafter(bytes, headerend - 5), 0, 0, {}},
    };
    // One playback of a file from a world with a pilot of its own in the
    // last slot (the recording names no pilot there, the map no turret),
    // from the same seed; the pilots and the records played at its end, and
    // whether that pilot is still there.
    for (int i = 0; i < block.numplayers; i++) ASSERT_NE(block.players[i].slot, uint32_t(lastpilot));
    struct Played {
        std::vector<Snapshot> pilots;
        int32_t records;
        int started;
        int kept;
    };
    auto play = [&](const char *name) {
        emptyworld();
        createplayer(lastpilot, 1);
        players[lastpilot]->setname("KEPT");
        zsrand(11);
        Played p = {{}, 0, 0, 0};
        if (!demo.openplayback(name)) return p;
        p.started = demo.startplayback();
        playtoend(20000);
        EXPECT_FALSE(config.demoplaying);
        p.pilots = snapshot();
        p.records = demo.recordsplayed;
        p.kept = players[lastpilot] && std::strcmp(players[lastpilot]->name, "KEPT") == 0;
        return p;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.file.empty());
        writefile("CUT.DGZ", c.file);
        unlink("debug.out");
        Played cut = play("CUT");
        std::vector<uint8_t> log;
        EXPECT_TRUE(readwholefile("debug.out", &log, 1 << 20));
        std::string logged(log.begin(), log.end());
        EXPECT_EQ(cut.started, c.plays);
        if (!c.plays) {
            // Cut inside its header, the recording is refused, named, and
            // never said to play its whole records.
            EXPECT_EQ(logged.find(cutline), std::string::npos) << logged.substr(0, 400);
            EXPECT_NE(logged.find(headerline), std::string::npos) << logged.substr(0, 400);
            EXPECT_TRUE(cut.kept) << "the recording's pilots were put in";
            continue;
        }
        // The cut is told once the header block has been read whole, after
        // the header's own lines.
        size_t header = logged.find("loaded demo header:\n");
        ASSERT_NE(header, std::string::npos) << logged.substr(0, 400);
        EXPECT_NE(logged.find(cutline, header), std::string::npos) << logged.substr(0, 400);
        EXPECT_EQ(size_t(cut.records), c.records);
        ASSERT_TRUE(writegzipfile("WHOLE.DGZ", c.whole.data(), c.whole.size()));
        Played reference = play("WHOLE");
        EXPECT_EQ(size_t(reference.records), c.records + (c.records < starts.size()));
        ASSERT_EQ(reference.pilots.size(), cut.pilots.size());
        ASSERT_GT(cut.pilots.size(), 2u);
        for (size_t i = 0; i < cut.pilots.size(); i++) {
            SCOPED_TRACE(cut.pilots[i].slot);
            EXPECT_EQ(cut.pilots[i].slot, reference.pilots[i].slot);
            EXPECT_EQ(cut.pilots[i].x, reference.pilots[i].x);
            EXPECT_EQ(cut.pilots[i].y, reference.pilots[i].y);
            EXPECT_EQ(cut.pilots[i].z, reference.pilots[i].z);
            EXPECT_EQ(cut.pilots[i].kills, reference.pilots[i].kills);
            EXPECT_EQ(cut.pilots[i].deaths, reference.pilots[i].deaths);
        }
        // Played in a loop, every pass plays the records the first played:
        // the attract demo restarts at the cut, and so does the won
        // campaign's replay behind the closing crawl.
        for (int won = 0; won <= 1; won++) {
            SCOPED_TRACE(won ? "the victory replay" : "the attract loop");
            std::vector<std::string> seen = playedpasses(won ? "VICTORY" : "DEMO1", c.file, won, 3);
            ASSERT_EQ(seen.size(), 3u);
            EXPECT_NE(seen[0].find("Destroyed player"), std::string::npos) << "a pass without a death proves little";
            EXPECT_EQ(seen[1], seen[0]);
            EXPECT_EQ(seen[2], seen[0]);
        }
        setdprinthandler(appenddebugout);
    }
}

// Every attract demo or script that is refused is named in debug.out with
// why, through the client's own start of the attract loop; a recording or a
// script that is simply not there is the normal case of none, and says
// nothing.
TEST_F(DemoTest, EveryRefusedRecordingOrScriptIsNamedWithWhy) {
    setdprinthandler(appenddebugout);
    struct NoHandlerAfter {
        ~NoHandlerAfter() { setdprinthandler(nullptr); }
    } nohandlerafter;
    std::vector<uint8_t> dgz, plain, scr, scrplain;
    ASSERT_TRUE(readwholefile("DEMO1.DGZ", &dgz, dgzmaxfile));
    ASSERT_TRUE(readgzipfile("DEMO1.DGZ", &plain, dgzmaxfile));
    ASSERT_TRUE(readwholefile("DEMO1.SCR", &scrplain, 1 << 20));
    ASSERT_GT(plain.size(), 1000u);
    // The script as a gzip stream (zlib reads both forms), then cut.
    std::vector<uint8_t> scrgz;
    ASSERT_TRUE(gzipbytes(scrplain.data(), scrplain.size(), &scrgz));
    // A gzip stream whose check fails: one byte of its CRC changed.
    std::vector<uint8_t> badcrc = dgz;
    badcrc[badcrc.size() - 8] ^= 0x55;
    // Larger than any recording once inflated: members of zeros one after
    // another, as gzread reads them on.
    std::vector<uint8_t> zeros(size_t(64) << 20), member, huge;
    ASSERT_TRUE(gzipbytes(zeros.data(), zeros.size(), &member));
    for (size_t n = 0; n * zeros.size() <= dgzmaxfile; n++) huge.insert(huge.end(), member.begin(), member.end());
    const std::string text = "this is no recording\n";
    const std::vector<uint8_t> shorttext(text.begin(), text.end());
    // A map file in its place: text, whose bytes read as a header claim
    // a count of pilots no recording holds.
    std::vector<uint8_t> map;
    ASSERT_TRUE(readwholefile("m2.map", &map, 1 << 20));
    ASSERT_GT(map.size(), size_t(dgzheadersize));
    ByteReader claim(map.data() + 8, 4);
    const std::string mapline =
        "demo: DEMO1.DGZ header refused (" + std::to_string(claim.le32()) + " pilots, more than 62), not played\n";
    const struct {
        const char *what;
        std::vector<uint8_t> dgzfile, scrfile;  // empty: the generated file; "-": none at all
        int dir;                                // a folder in the recording's place
        const char *line;                       // the line logged, or none
        int plays;
    } cases[] = {
        {"a recording failing its gzip check",
         badcrc,
         {},
         0,
         "demo: DEMO1.DGZ could not be read (a damaged gzip stream), not played\n",
         0},
        {"a recording larger than any", huge, {}, 0, "demo: DEMO1.DGZ holds more than a recording, not played\n", 0},
        {"a recording that is no gzip stream and too short",
         shorttext,
         {},
         0,
         "demo: DEMO1.DGZ ends inside its header, not played\n",
         0},
        {"a file that is no gzip stream nor a recording", map, {}, 0, mapline.c_str(), 0},
        {"a recording cut inside its header",
         gzipcutafter(plain, 40),
         {},
         0,
         "demo: DEMO1.DGZ was cut short inside its header, not played\n",
         0},
        {"a folder in the recording's place", {}, {}, 1, "demo: DEMO1.DGZ is not a regular file, not played\n", 0},
        {"a gzip script cut short",
         {},
         cutgzipfile(scrgz, 5),
         0,
         "demo: DEMO1.SCR could not be read (a damaged gzip stream), played without it\n",
         1},
        {"no recording and no script", {'-'}, {'-'}, 0, nullptr, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        emptyworld();
        for (const char *f : {"DEMO1.DGZ", "DEMO1.SCR"}) {
            unlink(f);
            rmdir(f);
        }
        if (c.dir)
            ASSERT_EQ(mkdir("DEMO1.DGZ", 0700), 0);
        else if (c.dgzfile.empty())
            ASSERT_EQ(symlink(datamap("DEMO1.DGZ").c_str(), "DEMO1.DGZ"), 0);
        else if (c.dgzfile != std::vector<uint8_t>{'-'})
            writefile("DEMO1.DGZ", c.dgzfile);
        if (c.scrfile.empty())
            ASSERT_EQ(symlink(datamap("DEMO1.SCR").c_str(), "DEMO1.SCR"), 0);
        else if (c.scrfile != std::vector<uint8_t>{'-'})
            writefile("DEMO1.SCR", c.scrfile);
        unlink("debug.out");
        demo.playdemo();
        EXPECT_EQ(config.demoplaying, c.plays);
        demo.endattract();
        std::vector<uint8_t> log;
        readwholefile("debug.out", &log, 1 << 20);
        std::string logged(log.begin(), log.end());
        if (c.line) {
            EXPECT_NE(logged.find(c.line), std::string::npos) << logged.substr(0, 400);
        } else {
            EXPECT_EQ(logged.find("demo: "), std::string::npos) << logged.substr(0, 400);
            EXPECT_EQ(logged.find("DEMO1.DGZ"), std::string::npos) << logged.substr(0, 400);
        }
        // A refused recording is never said to play its records.
        if (!c.plays) {
            EXPECT_EQ(logged.find("its whole records play"), std::string::npos);
        }
    }
    rmdir("DEMO1.DGZ");
}

TEST_F(DemoTest, HostileRecordingsChangeNothingUnchecked) {
    emptyworld();
    struct Case {
        const char *what;
        const char *world;
        int ok;
    } cases[] = {
        {"path in the map name", "../m2.map", 0},
        {"absolute map name", "/etc/passwd", 0},
        {"missing map", "nosuch.map", 0},
        {"the arena", "m2.map", 1},
    };
    for (const Case &c : cases) {
        DgzBuffer b;
        DgzHeader h{};
        h.revision = dgzrevision;
        h.updaterate = 3;
        h.numplayers = 2;
        std::snprintf(h.worldname, sizeof h.worldname, "%s", c.world);
        dgzputheader(b, h);
        // One good entry and one whose slot, class and team are outside
        // their tables.
        DgzPlayer good{};
        good.slot = 3;
        good.shiptype = 1;
        good.team = 1;
        good.spherenum = 1;
        std::snprintf(good.name, sizeof good.name, "%s", "GOOD");
        dgzputplayer(b, good);
        DgzPlayer bad = good;
        bad.slot = 200;
        bad.shiptype = 77;
        dgzputplayer(b, bad);
        for (int i = 0; i < 20; i++) b.vec(std::vector<float>(3, 0.0f).data());
        std::vector<uint8_t> bytes(b.data, b.data + b.length);
        // Records: ship states that claim 63 pilots, a shell from an empty
        // slot and of slot 9, a destroyed record naming slot 250, a power-up
        // index out of range, a ship entry whose sphere float is NaN.
        auto put = [&](DgzBuffer &r) { bytes.insert(bytes.end(), r.data, r.data + r.length); };
        DgzBuffer r;
        dgzputhead(r, 10, dgzshell);
        r.u8(40);
        r.u8(9);
        for (int i = 0; i < 6; i++) r.f32(1.0f);
        put(r);
        r.clear();
        dgzputhead(r, 11, dgzdestroyed);
        r.u8(250);
        r.u8(3);
        put(r);
        r.clear();
        dgzputhead(r, 12, dgzpowerupback);
        r.u8(99);
        r.u8(0);
        put(r);
        r.clear();
        dgzputhead(r, 13, dgzships);
        r.u32(1);
        DgzShip s{};
        s.sphere = std::nanf("");
        s.position[0] = 55.0f;
        dgzputship(r, s);
        put(r);
        r.clear();
        dgzputhead(r, 14, dgzships);
        r.u32(63);
        put(r);
        writefile("HOSTILE.DGZ", bytes);
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(demo.openplayback("HOSTILE"));
        EXPECT_EQ(demo.startplayback(), c.ok);
        if (!c.ok) {
            EXPECT_FALSE(config.demoplaying);
            continue;
        }
        EXPECT_TRUE(occupiedpilot(3));
        EXPECT_EQ(myid, 3);
        playtoend(2000);
        EXPECT_FALSE(config.demoplaying);
        EXPECT_TRUE(occupiedpilot(3));
        EXPECT_NE(players[3]->ship.position.x, 55.0f);
    }
}

TEST_F(DemoTest, ScriptsMoveTheCameraAndIgnoreBadSlots) {
    BattleOptions o;
    o.mappath = "m2.map";
    o.pilots = 30;
    ASSERT_TRUE(buildbattle(o));
    for (int s : {1, 2, 3, 4}) ASSERT_TRUE(occupiedpilot(s));
    removeplayer(40);
    removeplayer(50);
    myid = 1;
    struct Case {
        const char *what;
        const char *script;
        int commands;
        int chase, orbit, flyby, viewslot, spintarget, padlock;
    } cases[] = {
        {"TIMEHACK after CHASE is its argument", "PRIMARY_VIEW 3 TIMEHACK 0 CHASE TIMEHACK 50 FLYBY", 2, 1, 0, 0, 1, 0,
         0},
        {"COCKPIT then FLYBY", "TIMEHACK 10 COCKPIT FLYBY", 1, 0, 0, 1, 1, 0, 0},
        {"ORBIT 0 is the fly-by", "TIMEHACK 1 ORBIT 0", 1, 0, 0, 1, 1, 0, 0},
        {"ORBIT of a pilot", "TIMEHACK 1 ORBIT 2", 1, 0, 1, 0, 1, 2, 0},
        {"ORBIT outside the slots", "TIMEHACK 1 ORBIT 99 TIMEHACK 2 ORBIT -4 TIMEHACK 3 ORBIT 40", 3, 0, 0, 0, 1, 0, 0},
        {"PRIMARY_VIEW of a pilot", "TIMEHACK 1 PRIMARY_VIEW 4", 1, 0, 0, 0, 4, 0, 0},
        {"PRIMARY_VIEW outside or empty",
         "TIMEHACK 1 PRIMARY_VIEW 63 TIMEHACK 2 PRIMARY_VIEW 0 TIMEHACK 3 PRIMARY_VIEW 50", 3, 0, 0, 0, 1, 0, 0},
        {"padlock on a pilot", "TIMEHACK 1 CHASE PADLOCK 2", 1, 1, 0, 0, 1, 0, 1},
        {"padlock on nobody", "TIMEHACK 1 CHASE PADLOCK 77 TIMEHACK 2 COCKPIT PADLOCK -1", 2, 0, 0, 0, 1, 0, 0},
        {"unknown words", "TIMEHACK 1 WOBBLE 3 TIMEHACK 2 CHASE x", 2, 1, 0, 0, 1, 0, 0},
        {"no TIMEHACK at all", "PRIMARY_VIEW 2 FLYBY END", 0, 0, 0, 0, 1, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        myid = 1;
        config.viewslot = 1;
        config.chaseview = config.orbitview = config.flybyview = 0;
        config.spintarget = 0;
        config.padlock = 0;
        demo.scriptin.loadtext(c.script, std::strlen(c.script));
        demo.readtimehack();
        for (int i = 0; i < c.commands && demo.scriptin.open; i++) {
            demo.scriptcommand();
            demo.readtimehack();
        }
        EXPECT_FALSE(demo.scriptin.open);
        EXPECT_EQ(config.chaseview, c.chase);
        EXPECT_EQ(config.orbitview, c.orbit);
        EXPECT_EQ(config.flybyview, c.flyby);
        EXPECT_EQ(config.viewslot, c.viewslot);
        EXPECT_EQ(config.spintarget, c.spintarget);
        EXPECT_EQ(config.padlock, c.padlock);
    }
    // The random director stands still while switched off, and draws its
    // choices from the game's generator when on.
    demo.randomchanges = 0;
    config.chaseview = 7;
    demo.directcamera();
    EXPECT_EQ(config.chaseview, 7);
    demo.randomchanges = 1;
    zsrand(5);
    demo.directcamera();
    EXPECT_GE(demo.camerahold, demoholdmin);
    EXPECT_LT(demo.camerahold, demoholdmin + demoholdspread);
    EXPECT_EQ(demo.holdbase, gametime);
}

TEST_F(DemoTest, RecordersCutTalkAndReopenCleanly) {
    ASSERT_TRUE(recordedbattle(1, 30));
    std::snprintf(players[1]->name, sizeof players[1]->name, "%s", "TENLETTERS");
    ASSERT_TRUE(demo.openrecording("FIRST"));
    demo.startrecording();
    // Names are cut to 8 in the record itself.
    EXPECT_STREQ(players[1]->name, "TENLETTE");
    std::string talk(300, 'q');
    demo.recordtalk(1, talk.c_str());
    demo.recordtalk(1, "");
    // A second recording closes the first, which stays a whole stream.
    ASSERT_TRUE(demo.openrecording("SECOND"));
    demo.startrecording();
    demo.stop();
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(readgzipfile("FIRST.DGZ", &bytes, dgzmaxfile));
    ByteReader r(bytes);
    static DgzHeaderBlock block;
    ASSERT_TRUE(dgzreadplayers(r, &block));
    ASSERT_TRUE(dgzreadworld(r, numpowerups, &block));
    uint32_t t;
    uint8_t type;
    static DgzRecord rec;
    ASSERT_TRUE(dgzreadhead(r, &t, &type));
    ASSERT_EQ(type, dgztalk);
    ASSERT_TRUE(dgzreadpayload(r, type, numpowerups, &rec));
    EXPECT_EQ(std::strlen(rec.text), 255u);
    size_t before = r.left();
    ASSERT_TRUE(dgzreadhead(r, &t, &type));
    ASSERT_TRUE(dgzreadpayload(r, type, numpowerups, &rec));
    EXPECT_EQ(before - r.left(), 7u);
    EXPECT_FALSE(dgzreadhead(r, &t, &type));
    // The script a recording writes for itself.
    ScrReader s;
    ASSERT_TRUE(s.load("SECOND.SCR"));
    EXPECT_NE(s.text.find("RANDOM_CHANGES 0"), std::string::npos);
    EXPECT_NE(s.text.find("FLYBY"), std::string::npos);
}

TEST_F(DemoTest, NetworkPathStillRefusesTheLocalSlot) {
    BattleOptions o;
    o.mappath = "m2.map";
    o.pilots = 30;
    ASSERT_TRUE(buildbattle(o));
    myid = 2;
    float f[3] = {0.0f, 0.0f, -1.0f}, at[3] = {1.0f, 2.0f, 3.0f};
    setapplyplayback(0);
    EXPECT_EQ(applyshellevent(2, 0, f, at), 0);
    EXPECT_EQ(applyleftgame(2), 0);
    EXPECT_EQ(applydestroyed(2, 1), 0);
    setapplyplayback(1);
    EXPECT_EQ(applyshellevent(2, 0, f, at), 1);
    setapplyplayback(0);
    EXPECT_EQ(applyshellevent(2, 0, f, at), 0);
    EXPECT_EQ(applyshellevent(1, 0, f, at), 1);
}

}  // namespace
