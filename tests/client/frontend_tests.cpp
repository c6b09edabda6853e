// The front end: menus and their tables, prompts and saved positions, the
// console's commands, chat lines through a real zornad, a server started
// from the menu and joined, and the screens drawn off-screen and compared
// with their goldens.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>
#include <GL/gl.h>

#include <algorithm>
#include <filesystem>
#include <cstring>
#include <string>

#include "client/seams.h"
#include "client/config/dprint.h"
#include "client/config/pilotconfig.h"
#include "client/frontend/frontend.h"
#include "client/hud/hud.h"
#include "client/input/forcefeedback.h"
#include "client/frontend/menupictures.h"
#include "client/render/fonts.h"
#include "client/input/input.h"
#include "client/input/keyboard.h"
#include "client/demo/demo.h"
#include "client/worldlink.h"
#include "client/render/camera.h"
#include "client/render/models.h"
#include "client/render/pictures.h"
#include "client/render/texture.h"
#include "client/frontend/mission.h"
#include "client/frameloop.h"
#include "client/net/netsession.h"
#include "client/render/lights.h"
#include "client/media/movie.h"
#include "client/hud/messages.h"
#include "formats/bytereader.h"
#include "formats/sgz.h"
#include "world/events.h"
#include "world/missionevents.h"
#include "world/player.h"
#include "world/random.h"
#include <SDL2/SDL_keycode.h>
#include <functional>
#include "formats/sgz.h"
#include "netpeer.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "typekeys.h"
#include "linkeddata.h"
#include "seamstate.h"
#include "tests/cutgzip.h"
#include "tests/gl/glharness.h"
#include "tests/polluntil.h"
#include "tests/wholegzip.h"
#include "tools/missionwriter.h"
#include "tests/server/serverprocess.h"
#include "tests/server/testclient.h"
#include "world/placement.h"
#include "world/transport.h"
#include "world/vehicles.h"

namespace {

// The limit of a wait for another process (a server, another client) or
// for the world to get somewhere at the wall clock's pace. On a quiet
// machine such a wait takes two seconds at most, on a busy one many times
// that; the limit sits far above, so only a hang reaches it, and the test
// fails there saying which wait it was. ctest's time limit on each test
// (tests/client/CMakeLists.txt) is only the last resort for a hang outside
// any wait: it sits well above a few of these limits in a row (a failed
// check that does not end the test goes on to the next wait), so a broken
// wait never shows as a bare time-out.
constexpr int hangms = 60000;

// A modal screen's frame in the tests: drawn once, then handed to the test.

std::function<void()> onmodalframe;
void modalframe() {
    if (onmodalframe) onmodalframe();
}

// Whether a server answers on the port: connects until it does (a started
// server may take a while on a busy machine).
[[nodiscard]] int listening(int port) {
    return polluntil(
        [port] {
            int s = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(uint16_t(port));
            int up = connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
            close(s);
            return up;
        },
        hangms, 20000);
}

// Reaps children as the frame loop does every frame until the server the
// menu started has ended: then START SERVER may start another.
[[nodiscard]] int reapuntilended() {
    return polluntil(
        [] {
            reapchildren();
            return !serverstarted;
        },
        hangms, 5000);
}

// A fresh front end in the generated data directory with a GL context.
struct FrontEndTest : ::testing::Test {
    std::string home;
    // What a test may change that the set-up below does not set again, as
    // the test found it: the whole settings record (a pause, a key map, a
    // score), the frame loop's clock (a deployment moves its base), every
    // seam (a test that fills them all would hand the next one the whole
    // program's), the mission's name and the session's leftovers.
    const PilotConfig foundconfig = config;
    const FrameClock foundclock = frameclock;
    const SeamState foundseams;
    const std::string foundmission = missionname;
    const int32_t foundport = serverport;
    const uint8_t foundrate = updaterate;
    const int32_t foundendcombat = endcombattime;
    const uint8_t foundjoined = netsession.joined;
    const std::string foundhost = netsession.host;
    void SetUp() override {
        home = getcwd(nullptr, 0) ? std::string(getcwd(nullptr, 0)) : ".";
        ASSERT_TRUE(glharness::glopen(640, 480));
        ASSERT_EQ(chdir(ZORNA_DATA_DIR), 0);
        resetworld();
        clearoutcome();  // an earlier mission's success is no part of this one
        resethooks();
        fillvehicletables();
        setconfigdefaults();
        // The settings leave the pilot's team and class to his record: a
        // first start's, since the carousel and the panel show them and an
        // earlier test may have chosen others.
        config.team = 0;
        config.vehicle = 0;
        config.windowwidth = 640;
        config.windowheight = 480;
        // The texture table and the pictures, once per process: the context
        // of the harness lives as long as the process.
        if (!textures[0]) {
            loadtexturetable();
            textures[introtexture] = new Texture("intro.rgb", 0);
            loadpictures();
        }
        // Every test draws from the GL state of a new window, whoever ran
        // before it: a frame that leans on state an earlier frame left (the
        // blending the menu's panel wants) fails here as in the first frame
        // after start-up.
        ASSERT_TRUE(glharness::glfresh());
        frontend = FrontEnd();
        modalscreen = 0;
        gametime = 1000;
        mousex = mousey = 0;
        config.menuactive = 1;
        // The defaults leave the run state alone: a console an earlier test
        // left open would take every key.
        config.consoleactive = 0;
    }
    void TearDown() override {
        // A test that stopped half-way leaves no server of the menu's behind
        // to answer the next one's START SERVER with "already running".
        if (serverstarted && serverpid > 0) {
            kill(serverpid, SIGKILL);
            EXPECT_TRUE(reapuntilended());
        }
        serverprogram = nullptr;
        unsetenv("ZORNA_STATUSPORT");
        // A mission a test deployed is no part of the next test.
        frontend.dropmission();
        // Nor are the movies a test opened: a later debriefing would play
        // them in real time.
        closemovies();
        // Nor the lights its world added (the world's reset leaves the
        // client's table alone).
        clearlights();
        onmodalframe = nullptr;
        config = foundconfig;
        frameclock = foundclock;
        foundseams.restore();
        std::snprintf(missionname, missionnamesize, "%s", foundmission.c_str());
        serverport = foundport;
        updaterate = foundrate;
        endcombattime = foundendcombat;
        netsession.joined = foundjoined;
        std::snprintf(netsession.host, sizeof netsession.host, "%s", foundhost.c_str());
        if (chdir(home.c_str()) != 0) return;
    }
    void type(const char *s) {
        for (; *s; s++) frontend.typed(*s);
    }
    // The host prompt offers the last host; backspaces clear it.
    void erase() {
        for (int i = 0; i < 80; i++) frontend.typed('\b');
    }
};

TEST(SavedPosition, RoundTripAndHostileFiles) {
    char dir[] = "/tmp/zorna-sgz-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    std::string good = std::string(dir) + "/save0.SGZ";
    const uint8_t block[sgzblocksize] = {1, 0, 0, 0, 9, 0, 0, 0, 0x10, 0x27, 0, 0, 3, 4, 0, 0};
    ASSERT_TRUE(writesgz(good.c_str(), block));
    uint8_t back[sgzblocksize] = {};
    ASSERT_TRUE(readsgz(good.c_str(), back));
    EXPECT_EQ(0, std::memcmp(block, back, sgzblocksize));
    // The file is a gzip stream of exactly 16 bytes.
    gzFile f = gzopen(good.c_str(), "rb");
    uint8_t raw[64];
    EXPECT_EQ(16, gzread(f, raw, sizeof raw));
    gzclose(f);

    auto writeraw = [&](const char *name, const std::string &bytes) {
        std::string path = std::string(dir) + "/" + name;
        gzFile g = gzopen(path.c_str(), "wb");
        gzwrite(g, bytes.data(), unsigned(bytes.size()));
        gzclose(g);
        return path;
    };
    uint8_t keep[sgzblocksize];
    std::memset(keep, 0x5A, sizeof keep);
    // 16 bytes whose fields lie outside their ranges: a won flag of 2, mission
    // 0, a negative count of replacement pilots.
    auto withbyte = [&](const char *name, size_t at, uint8_t v) {
        std::string bytes(reinterpret_cast<const char *>(block), sgzblocksize);
        bytes[at] = char(v);
        return writeraw(name, bytes);
    };
    for (const std::string &path :
         {writeraw("short.SGZ", std::string(15, 'x')), writeraw("huge.SGZ", std::string(1 << 20, 'x')),
          std::string(dir) + "/missing.SGZ", withbyte("done2.SGZ", 0, 2), withbyte("mission0.SGZ", 12, 0),
          withbyte("negative.SGZ", 13, 0xFF)}) {
        EXPECT_FALSE(readsgz(path.c_str(), keep)) << path;
        EXPECT_EQ(0x5A, keep[0]) << path << ": a refused file leaves the block alone";
    }
    // The edges of the ranges are positions like any other.
    const uint8_t edges[sgzblocksize] = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x80, 255, 127, 0, 0};
    std::string edge = std::string(dir) + "/edge.SGZ";
    ASSERT_TRUE(writesgz(edge.c_str(), edges));
    ASSERT_TRUE(readsgz(edge.c_str(), back));
    EXPECT_EQ(0, std::memcmp(edges, back, sgzblocksize));
    // A save into a directory that does not exist fails and says so.
    EXPECT_FALSE(writesgz("/nonexistent-dir/x.SGZ", block));

    struct Name {
        const char *name;
        int ok;
    } names[] = {{"save0", 1}, {"A_b-1.x", 1}, {"", 0}, {"..", 0}, {"../etc", 0}, {"a/b", 0}, {"a b", 0}, {"~x", 0}};
    for (const Name &n : names) {
        char out[64];
        EXPECT_EQ(n.ok, sgzfilename(n.name, out, sizeof out)) << n.name;
    }
    for (const char *name : {"save0", "short", "huge", "done2", "mission0", "negative", "edge"})
        remove((std::string(dir) + "/" + name + ".SGZ").c_str());
    rmdir(dir);
}

TEST_F(FrontEndTest, MenuItemIsClampedInEveryMenu) {
    struct Case {
        int menu, item, want;
    } cases[] = {{1, 9, 5}, {3, 5, 3}, {2, -4, 0}, {menubriefing, 3, 0}, {menudebrieffailure, 2, 0},
                 {4, 1, 0}, {99, 7, 0}};
    for (const Case &c : cases) {
        frontend.menu = c.menu;
        frontend.menuitem = c.item;
        frontend.loadmenu();
        EXPECT_EQ(c.want, frontend.menuitem) << "menu " << c.menu;
    }
    // The pointer selects within the item area only.
    frontend.menu = 3;
    frontend.menuitem = 0;
    mousex = 300, mousey = 114 + 31 * 3 + 5;
    frontend.drawframe();
    EXPECT_EQ(3, frontend.menuitem);
    mousey = 114 + 31 * 5 + 5;  // below the last of menu 3's four items
    frontend.drawframe();
    EXPECT_EQ(3, frontend.menuitem);
    // A pointer resting over the items leaves the keys their choice.
    mousey = 114 + 31 * 2 + 5;
    frontend.drawframe();
    ASSERT_EQ(2, frontend.menuitem);
    EXPECT_EQ(1, frontendkey(SDLK_UP));
    frontend.drawframe();
    frontend.drawframe();
    EXPECT_EQ(1, frontend.menuitem) << "Up holds while the pointer rests";
    // Esc over a pointer resting on an item: the keys choose until it moves.
    config.menuactive = 0;
    EXPECT_EQ(1, frontendkey(SDLK_ESCAPE));
    ASSERT_EQ(1, config.menuactive);
    frontend.drawframe();
    EXPECT_EQ(1, frontend.menuitem);
    mousey = 114 + 31 * 3 + 5;
    frontend.drawframe();
    EXPECT_EQ(3, frontend.menuitem) << "a moved pointer selects again";
}

TEST_F(FrontEndTest, MenuPicturesCarryTheSelectedBand) {
    frontend.menu = 1;
    frontend.menuitem = 2;
    frontend.loadmenu();
    // Item 2's band (rows 126..167) is the lit one: green panels, brighter
    // than the band of item 0.
    const uint8_t *px = menupicturepixels();
    auto green = [&](int row) { return px[(size_t(row) * 256 + 40) * 3 + 1]; };
    EXPECT_GT(green(3 * 42 + 20), green(5 * 42 + 20) + 40);
}

TEST_F(FrontEndTest, PromptsTakeTheirCharacters) {
    frontend.menu = 3;
    frontend.menuitem = 0;
    frontend.menuaction();  // pilot name
    ASSERT_TRUE(frontend.promptactive);
    for (int i = 0; i < 20; i++) frontend.promptdone(8);
    frontend.promptdone(8);  // backspace at the start does nothing
    type("ACEPILOT9");       // the ninth character is refused
    frontend.enterkey();
    EXPECT_STREQ("acepilot", config.pilotname);
    EXPECT_STREQ("Set name to acepilot", frontend.statustext);
    EXPECT_EQ(1, frontend.menuinput);

    frontend.menu = 2;
    frontend.menuitem = 4;
    frontend.menuaction();  // port
    for (int i = 0; i < 6; i++) frontend.promptdone(8);
    type("4a2b0");
    frontend.enterkey();
    EXPECT_EQ(420, serverport);
    // Only what the port can be is taken; the status line says why not.
    struct Typed {
        const char *text;
        int port;
    } ports[] = {{"", 420}, {"0", 420}, {"65536", 420}, {"99999", 420}, {"65535", 65535}, {"1", 1}};
    for (const Typed &t : ports) {
        frontend.menuaction();
        for (int i = 0; i < 6; i++) frontend.promptdone(8);
        type(t.text);
        frontend.enterkey();
        EXPECT_EQ(t.port, serverport) << "typed '" << t.text << "'";
        if (t.port == 420) {
            EXPECT_STREQ("Error: the port is a number from 1 to 65535", frontend.statustext);
        }
    }
    serverport = 420;

    // The server's update interval: every value the server takes, 1 to 255.
    frontend.menu = 5;
    frontend.menuitem = 3;
    config.latency = 25;
    struct Latency {
        const char *text;
        int latency;
    } latencies[] = {{"256", 25}, {"0", 25}, {"-5", 25}, {"x", 25}, {"200", 200}, {"255", 255}, {"1", 1}, {"75", 75}};
    for (const Latency &l : latencies) {
        frontend.menuaction();
        for (int i = 0; i < 4; i++) frontend.promptdone(8);
        type(l.text);
        frontend.enterkey();
        EXPECT_EQ(l.latency, config.latency) << "typed '" << l.text << "'";
    }
    EXPECT_NE(nullptr, std::strstr(frontend.statustext, "-latency 75")) << frontend.statustext;
    frontend.menuaction();
    for (int i = 0; i < 4; i++) frontend.promptdone(8);
    type("256");
    frontend.enterkey();
    EXPECT_STREQ("Error: the frequency is a number from 1 to 255", frontend.statustext);

    frontend.menu = 5;
    frontend.menuitem = 1;
    frontend.menuaction();  // server map
    for (int i = 0; i < 20; i++) frontend.promptdone(8);
    type("m2.map");
    frontend.enterkey();
    EXPECT_STREQ("m2.map.map", config.hostmap);
    frontend.menuaction();
    for (int i = 0; i < 20; i++) frontend.promptdone(8);
    type("../x");
    frontend.enterkey();
    EXPECT_STREQ("m2.map.map", config.hostmap) << "a path is no map name";
}

TEST_F(FrontEndTest, SaveAndLoadPositionFromTheCampaignMenu) {
    char dir[] = "/tmp/zorna-fe-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    ASSERT_EQ(chdir(dir), 0);
    // "debug.out" in the test's folder, as the client's start-up installs it;
    // the front end's tests run without a handler otherwise.
    setdprinthandler(appenddebugout);
    struct NoHandlerAfter {
        ~NoHandlerAfter() { setdprinthandler(nullptr); }
    } nohandlerafter;
    config.missionnumber = 3;
    config.totalscore = 1234;
    config.replacements = 2;
    frontend.menu = 6;
    // The campaign menu's SAVE POSITION (2) or LOAD POSITION (3), the name
    // typed over the last one, and Enter.
    auto answer = [this](int item, const char *name) {
        frontend.menuitem = item;
        frontend.menuaction();
        for (int i = 0; i < 20; i++) frontend.promptdone(8);
        type(name);
        frontend.enterkey();
    };
    auto logtext = [] {
        std::vector<uint8_t> log;
        EXPECT_TRUE(readwholefile("debug.out", &log, 4096));
        return std::string(log.begin(), log.end());
    };
    answer(2, "save0");
    EXPECT_STREQ("save0: position saved", frontend.statustext);
    EXPECT_EQ(6, frontend.menu);
    EXPECT_EQ(2, frontend.menuitem) << "the Enter that saved ran no menu item";
    EXPECT_EQ(0, access("save0.SGZ", F_OK));
    EXPECT_NE(0, access("debug.out", F_OK)) << "a save that worked logs nothing";

    config.missionnumber = 1;
    config.totalscore = 0;
    answer(3, "save0");
    EXPECT_STREQ("save0: position loaded", frontend.statustext);
    EXPECT_EQ(3, config.missionnumber);
    EXPECT_EQ(1234, config.totalscore);

    // A position that cannot be loaded leaves the campaign as it was, is
    // reported as failed, and "debug.out" says why, as for a failed save.
    auto put = [](const char *name, const std::vector<uint8_t> &bytes) {
        FILE *f = std::fopen(name, "wb");
        ASSERT_TRUE(f);
        EXPECT_EQ(bytes.size(), std::fwrite(bytes.data(), 1, bytes.size(), f));
        std::fclose(f);
    };
    auto packed = [](std::vector<uint8_t> bytes) {
        std::vector<uint8_t> gz;
        EXPECT_TRUE(gzipbytes(bytes.data(), bytes.size(), &gz));
        return gz;
    };
    std::vector<uint8_t> outofrange(sgzblocksize, 0);  // mission 0 is none
    const struct {
        const char *name;
        std::function<void()> make;
        const char *logged;
    } unloaded[] = {
        {"nothere", [] {}, "load: nothere.SGZ could not be read (No such file or directory), not loaded\n"},
        {"piped", [] { ASSERT_EQ(0, mkfifo("piped.SGZ", 0600)); },
         "load: piped.SGZ is not a regular file, not loaded\n"},
        {"adir", [] { ASSERT_EQ(0, mkdir("adir.SGZ", 0700)); }, "load: adir.SGZ is not a regular file, not loaded\n"},
        {"short", [&] { put("short.SGZ", packed(std::vector<uint8_t>(sgzblocksize - 1, 1))); },
         "load: short.SGZ holds fewer than 16 bytes, not loaded\n"},
        {"damaged",
         [&] {
             put("damaged.SGZ", {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 3, 0xff, 0xff, 0xff, 0xff});
         },
         "load: damaged.SGZ could not be read (a damaged gzip stream), not loaded\n"},
        // The position saved above less its trailer's last 6 bytes: its block
        // is whole, but a stream without its end is damaged as well.
        {"cut",
         [&] {
             std::vector<uint8_t> saved;
             ASSERT_TRUE(readwholefile("save0.SGZ", &saved, sgzmaxbytes));
             put("cut.SGZ", cutgzipfile(saved, 6));
         },
         "load: cut.SGZ could not be read (a damaged gzip stream), not loaded\n"},
        {"huge", [&] { put("huge.SGZ", packed(std::vector<uint8_t>(sgzmaxbytes + 1, 1))); },
         "load: huge.SGZ holds more than a saved position, not loaded\n"},
        {"nomissn", [&] { put("nomissn.SGZ", packed(outofrange)); },
         "load: nomissn.SGZ holds no campaign position, not loaded\n"},
        {"../save0", [] {}, "load: \"../save0\" is not a bare file name, not loaded\n"},
    };
    for (const auto &u : unloaded) {
        SCOPED_TRACE(u.name);
        u.make();
        unlink("debug.out");
        answer(3, u.name);
        EXPECT_EQ(std::string(u.name) + ": position load failed", frontend.statustext);
        EXPECT_EQ(3, config.missionnumber);
        EXPECT_EQ(1234, config.totalscore);
        EXPECT_EQ(logtext(), u.logged);
    }
    for (const char *made : {"piped.SGZ", "short.SGZ", "damaged.SGZ", "cut.SGZ", "huge.SGZ", "nomissn.SGZ"})
        unlink(made);
    rmdir("adir.SGZ");

    // A save that cannot be written is reported as failed and "debug.out"
    // says why: a link under the typed name is refused, and the file it names
    // stays as it was; a pipe under the name stays a pipe; a position the
    // player made read-only keeps its bytes, although the folder would let a
    // new file be renamed over it; a typed path is no save name.
    std::vector<uint8_t> saved, after;
    ASSERT_TRUE(readwholefile("save0.SGZ", &saved, sgzmaxbytes));
    config.totalscore = 4321;  // so a save that went ahead would change the bytes
    const struct {
        const char *name;
        std::function<void()> make;
        const char *logged;
    } refused[] = {
        {"blocked", [] { ASSERT_EQ(0, symlink("save0.SGZ", "blocked.SGZ")); },
         "save: blocked.SGZ is not a regular file, not saved\n"},
        {"piped", [] { ASSERT_EQ(0, mkfifo("piped.SGZ", 0600)); },
         "save: piped.SGZ is not a regular file, not saved\n"},
        {"save0", [] { ASSERT_EQ(0, chmod("save0.SGZ", 0444)); }, "save: save0.SGZ is not writable, not saved\n"},
        {"../save0", [] {}, "save: \"../save0\" is not a bare file name, not saved\n"},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.name);
        r.make();
        unlink("debug.out");
        answer(2, r.name);
        EXPECT_EQ(std::string(r.name) + ": position save failed", frontend.statustext);
        EXPECT_EQ(logtext(), r.logged);
    }
    ASSERT_TRUE(readwholefile("save0.SGZ", &after, sgzmaxbytes));
    EXPECT_EQ(after, saved);
    struct stat st;
    ASSERT_EQ(0, stat("save0.SGZ", &st));
    EXPECT_EQ(0444u, st.st_mode & 07777);
    ASSERT_EQ(0, lstat("piped.SGZ", &st));
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    unlink("blocked.SGZ");
    unlink("piped.SGZ");
    unlink("save0.SGZ");
    unlink("debug.out");
    rmdir(dir);
}

TEST_F(FrontEndTest, ConsoleCommands) {
    config.consoleactive = 1;
    auto line = [](const char *s) {
        for (; *s; s++) frontend.consolekey(*s);
        frontend.consolekey(13);
    };
    line("name bob");
    EXPECT_STREQ("BOB", config.pilotname);
    EXPECT_STREQ("NAME BOB", frontend.consolelines[7]);
    EXPECT_STREQ("Tavik Console: set user name to BOB", frontend.consolelines[8]);
    line("name");
    EXPECT_STREQ("Tavik Console: current name is BOB", frontend.consolelines[8]);
    line("ff-gain 101");
    EXPECT_STREQ("Error: gain values must be between 0 and 100", frontend.consolelines[8]);
    config.ffgain = 50;
    for (const char *typed : {"ff-gain x", "ff-gain 7x", "ff-gain", "ff-gain 99999999999999999999", "ff-gain -1"}) {
        line(typed);
        EXPECT_EQ(50, config.ffgain) << typed << ": only a whole number in range sets the gain";
        EXPECT_STREQ("Error: gain values must be between 0 and 100", frontend.consolelines[8]) << typed;
    }
    line("ff-gain 0");
    EXPECT_EQ(0, config.ffgain);
    // The gain is the device's, not an effect slot's.
    struct GainDevice : FFDevice {
        int gain = -1;
        bool setgain(int g) override { return gain = g, true; }
    };
    static int slotgains = 0;
    GainDevice device;
    FFDevice *previous = ffdevice;
    ffdevice = &device;
    worldhooks.ffsetgain = [](int, int) { slotgains++; };
    line("ff-gain 70");
    ffdevice = previous;
    worldhooks.ffsetgain = hookdefaults::ffsetgain;
    EXPECT_EQ(70, config.ffgain);
    EXPECT_EQ(70, device.gain);
    EXPECT_EQ(0, slotgains);
    EXPECT_STREQ("Force feedback gain set to 70/100", frontend.consolelines[8]);
    for (int i = 0; i < 70; i++) frontend.consolekey('A');
    EXPECT_EQ(65, frontend.consolecursor) << "a 66th character is refused";
    frontend.consolekey('~');
    EXPECT_EQ(65, frontend.consolecursor);
    frontend.consolekey('`');
    EXPECT_EQ(0, config.consoleactive) << "the console key closes the console";
}

// The launcher's "Latency Timer" takes 10 to 255 and saves it in
// "default.cfg"; a server started from the menu runs at that interval. Here
// 200, which as a signed byte would be -56, a value the server refuses.
TEST_F(FrontEndTest, ServerStartedFromTheMenuIsJoinedAtTheSavedLatency) {
    ServerProcess place;  // a directory with the arena
    place.writefile("m2.map", fixturemap());
    ASSERT_EQ(chdir(place.dir.c_str()), 0);
    serverprogram = ZORNAD_PATH;
    serverport = freeport();
    setenv("ZORNA_STATUSPORT", std::to_string(freeport()).c_str(), 1);
    std::snprintf(config.hostmap, sizeof config.hostmap, "m2.map");
    std::snprintf(config.teamplay, sizeof config.teamplay, "free");
    std::snprintf(config.teamalloc, sizeof config.teamalloc, "free");
    PilotConfig saved = config;
    saved.latency = 200;
    ASSERT_TRUE(writeconfigfile(&saved, "default.cfg"));
    config.autoload = 1;
    loadpilotsettings();  // as the start-up reads the settings
    myid = int8_t(addplayer(0, 1));
    frontend.menu = 5;
    frontend.menuitem = 0;
    frontend.menuaction();
    std::string started = "Started zornad -silent -port " + std::to_string(serverport) +
                          " -map m2.map -teamalloc free -teamplay free -latency 200";
    EXPECT_EQ(started, frontend.statustext);
    ASSERT_GT(serverpid, 0);
    frontend.menuaction();
    EXPECT_STREQ("Error: zornad already running", frontend.statustext);
    // The latency prompt offers the saved value and takes it back.
    frontend.menuitem = 3;
    frontend.menuaction();
    EXPECT_STREQ("200_", frontend.promptlines[4]);
    frontend.enterkey();
    EXPECT_EQ(200, config.latency) << frontend.statustext;
    // JOIN once the started server listens, however long a busy machine
    // takes to start it.
    ASSERT_TRUE(listening(serverport));
    frontend.menu = 5;
    frontend.menuitem = 4;
    config.menuactive = 1;
    frontend.menuaction();
    EXPECT_TRUE(connected) << frontend.statustext;
    EXPECT_EQ(0, config.menuactive) << "joining leaves the menus for flight";
    EXPECT_EQ(200, updaterate) << "the welcome's interval";
    if (connected) netsession.disconnect();
    kill(serverpid, SIGTERM);
    EXPECT_TRUE(reapuntilended());
    EXPECT_EQ(0, serverpid);
}

// A "default.cfg" that stored a latency of 0, and one cut short in zeros
// that reach the server's fields: START SERVER starts the server with the
// words a fresh record has where the record holds none, and never with a
// latency the server refuses; the latency prompt offers the same.
TEST_F(FrontEndTest, AServerStartedFromTheMenuNeverGetsALatencyOf0OrAnEmptyWord) {
    ServerProcess place;  // a directory with the arena
    place.writefile("m2.map", fixturemap());
    ASSERT_EQ(chdir(place.dir.c_str()), 0);
    serverprogram = ZORNAD_PATH;
    setenv("ZORNA_STATUSPORT", std::to_string(freeport()).c_str(), 1);
    PilotConfig latency0 = config;
    std::snprintf(latency0.hostmap, sizeof latency0.hostmap, "m2.map");
    std::snprintf(latency0.teamplay, sizeof latency0.teamplay, "tag");
    std::snprintf(latency0.teamalloc, sizeof latency0.teamalloc, "auto");
    latency0.latency = 0;
    const struct {
        const char *what;
        std::string bytes;
        const char *words;
    } records[] = {
        {"a latency of 0", std::string(reinterpret_cast<const char *>(&latency0), sizeof latency0),
         " -map m2.map -teamalloc auto -teamplay tag -latency 75"},
        {"1,100 zero bytes", std::string(1100, '\0'), " -map tag2.map -teamalloc manual -teamplay free -latency 75"},
    };
    for (const auto &r : records) {
        SCOPED_TRACE(r.what);
        std::FILE *f = std::fopen("default.cfg", "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(r.bytes.data(), 1, r.bytes.size(), f), r.bytes.size());
        std::fclose(f);
        setconfigdefaults();
        config.autoload = 1;
        loadpilotsettings();  // as the start-up reads the settings
        serverport = freeport();
        frontend.menu = 5;
        frontend.menuitem = 0;
        frontend.menuaction();
        EXPECT_EQ("Started zornad -silent -port " + std::to_string(serverport) + r.words, frontend.statustext);
        frontend.menuitem = 3;
        frontend.menuaction();
        EXPECT_STREQ("75_", frontend.promptlines[4]);
        frontend.enterkey();
        ASSERT_GT(serverpid, 0);
        kill(serverpid, SIGTERM);
        EXPECT_TRUE(reapuntilended());
    }
}

// START SERVER's status line is wider than the screen: it starts inside the
// screen and is cut at its right edge, instead of vanishing whole.
TEST_F(FrontEndTest, AStatusLineWiderThanTheScreenIsShown) {
    loadmodels();
    openfonts();          // the status line's 14-point face, as the start-up opens it
    ServerProcess place;  // a directory with the arena
    place.writefile("m2.map", fixturemap());
    ASSERT_EQ(chdir(place.dir.c_str()), 0);
    serverprogram = ZORNAD_PATH;
    serverport = freeport();
    setenv("ZORNA_STATUSPORT", std::to_string(freeport()).c_str(), 1);
    config.latency = 75;
    std::snprintf(config.hostmap, sizeof config.hostmap, "m2.map");
    std::snprintf(config.teamplay, sizeof config.teamplay, "free");
    std::snprintf(config.teamalloc, sizeof config.teamalloc, "free");
    frontend.menu = 5;
    frontend.menuitem = 0;
    frontend.loadmenu();
    frontend.enterkey();
    std::string started = "Started zornad -silent -port " + std::to_string(serverport) +
                          " -map m2.map -teamalloc free -teamplay free -latency 75";
    EXPECT_EQ(started, frontend.statustext);
    // The server is up (it listens), so the line stays as it was written.
    EXPECT_TRUE(listening(serverport)) << "the started server keeps running";
    reapchildren();
    EXPECT_EQ(started, frontend.statustext);

    // The same frame with and without the line, and with only the line's
    // first words: the row (y 375 from the bottom) shows the line from its
    // beginning, inside the left edge, in its own colour, cut near the right
    // edge.
    auto draw = [](const char *text) {
        std::snprintf(frontend.statustext, sizeof frontend.statustext, "%s", text);
        float angle = frontend.carouselangle;
        frontend.drawframe();
        frontend.carouselangle = angle;
        return glharness::readpixels();
    };
    const std::string line = frontend.statustext;
    const glharness::Image without = draw("");
    const glharness::Image with = draw(line.c_str());
    const glharness::Image beginning = draw("Started zornad");
    std::snprintf(frontend.statustext, sizeof frontend.statustext, "%s", line.c_str());
    const int top = 480 - 395, bottom = 480 - 368;
    auto ink = [&](const glharness::Image &shot, int x, int y) {
        return std::memcmp(shot.pixel(x, y), without.pixel(x, y), 3) != 0;
    };
    // The columns the line's ink spans.
    auto span = [&](const glharness::Image &shot, int *first, int *last) {
        *first = 640, *last = -1;
        for (int y = top; y < bottom; y++)
            for (int x = 0; x < 640; x++)
                if (ink(shot, x, y)) *first = std::min(*first, x), *last = std::max(*last, x);
    };
    int first = 0, last = 0, bfirst = 0, blast = 0;
    span(with, &first, &last);
    span(beginning, &bfirst, &blast);
    ASSERT_GE(first, 0);
    ASSERT_GE(last, 0) << "the line is not shown at all";
    ASSERT_GE(blast, 0);
    EXPECT_LT(first, 20) << "the line starts inside the left edge";
    EXPECT_GT(last, 600) << "and runs to the right edge";
    int wrong = 0, notgreen = 0;
    for (int y = top; y < bottom; y++) {
        for (int x = first; x <= first + (blast - bfirst); x++)
            wrong += ink(with, x, y) != ink(beginning, x - first + bfirst, y);
        for (int x = 0; x < 640; x++) {
            const uint8_t *px = with.pixel(x, y);
            notgreen += ink(with, x, y) && (px[0] != 0 || px[1] != 255 || px[2] != 0);
        }
    }
    EXPECT_EQ(0, wrong) << "the line's left end is not \"Started zornad\"";
    EXPECT_EQ(0, notgreen) << "the line is drawn in its green";
    kill(serverpid, SIGTERM);
    EXPECT_TRUE(reapuntilended());
    closefonts();
}

// The status line shows texts from many sources (the server's words of a
// damaged "default.cfg", a failure the network reports) in the 14-point
// face, which FTGL reads as UTF-8: a byte that is not printable ASCII shows
// as '?', so a text with bytes FTGL cannot draw (0xFF crashed it) is drawn as
// the same text with '?' in their place.
TEST_F(FrontEndTest, AStatusLineWithBytesOutsidePrintableAsciiShowsThemAsQuestionMarks) {
    loadmodels();
    openfonts();  // the status line's face, as the start-up opens it
    ASSERT_NE(robotypefont, nullptr);
    frontend.menu = 1;
    frontend.loadmenu();
    auto draw = [](const char *text) {
        frontend.setstatus(text, 0.0f, 1.0f, 0.0f);
        float angle = frontend.carouselangle;
        frontend.drawframe();
        frontend.carouselangle = angle;
        return glharness::readpixels();
    };
    const glharness::Image without = draw("");
    const struct {
        const char *text, *shown;
    } cases[] = {
        {"-teamalloc a\377b", "-teamalloc a?b"},
        {"\xff\xfe\xff", "???"},
        {"cut \xc3", "cut ?"},                   // a UTF-8 sequence cut short
        {"caf\xc3\xa9 \xe9t\xe9", "caf?? ?t?"},  // UTF-8, and Latin-1
        {"\x1b[31mred\x7f\t", "?[31mred??"},     // control codes and DEL
    };
    const int top = 480 - 395, bottom = 480 - 368;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        const glharness::Image bad = draw(c.text), good = draw(c.shown);
        int ink = 0, differ = 0;
        for (int y = top; y < bottom; y++)
            for (int x = 0; x < 640; x++) {
                ink += std::memcmp(bad.pixel(x, y), without.pixel(x, y), 3) != 0;
                differ += std::memcmp(bad.pixel(x, y), good.pixel(x, y), 3) != 0;
            }
        EXPECT_GT(ink, 0) << "the line is drawn";
        EXPECT_EQ(0, differ) << "as its text with '?' for the bytes";
    }
    closefonts();
}

// A server started on a port another program holds ends at once: the
// status line says so in red with its exit status, and START SERVER then
// starts one that stays up; when that one ends too, the line says how.
TEST_F(FrontEndTest, AServerThatEndsIsReportedInRedAndCanBeStartedAgain) {
    ServerProcess place;
    place.writefile("m2.map", fixturemap());
    ASSERT_EQ(chdir(place.dir.c_str()), 0);
    serverprogram = ZORNAD_PATH;
    serverport = freeport();
    setenv("ZORNA_STATUSPORT", std::to_string(freeport()).c_str(), 1);
    int holder = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(serverport));
    ASSERT_EQ(0, bind(holder, reinterpret_cast<sockaddr *>(&a), sizeof a));
    ASSERT_EQ(0, listen(holder, 1));

    frontend.menu = menuserver;
    frontend.menuitem = 0;
    frontend.loadmenu();
    frontend.enterkey();
    ASSERT_EQ(0, std::strncmp(frontend.statustext, "Started zornad", 14)) << frontend.statustext;
    EXPECT_TRUE(reapuntilended());
    EXPECT_STREQ("zornad ended with exit status 255", frontend.statustext);
    EXPECT_EQ(1.0f, frontend.statuscolour[0]);
    EXPECT_EQ(0.0f, frontend.statuscolour[1]);
    EXPECT_EQ(0.0f, frontend.statuscolour[2]);
    EXPECT_EQ(0, serverpid);
    close(holder);

    frontend.enterkey();
    ASSERT_EQ(0, std::strncmp(frontend.statustext, "Started zornad", 14)) << frontend.statustext;
    ASSERT_GT(serverpid, 0);
    EXPECT_TRUE(listening(serverport)) << "the second server is up";
    reapchildren();
    EXPECT_EQ(1, serverstarted);
    frontend.enterkey();
    EXPECT_STREQ("Error: zornad already running", frontend.statustext);
    kill(serverpid, SIGKILL);
    EXPECT_TRUE(reapuntilended());
    EXPECT_STREQ("zornad ended by signal 9", frontend.statustext);
    EXPECT_EQ(1.0f, frontend.statuscolour[0]);
}

// Watching as an observer: the observer class has no class-table entry, so
// the local pilot flies a class the table has and sends nothing.
TEST_F(FrontEndTest, ObserverWatchesWithAClassTheTableHas) {
    ServerProcess server;
    server.writefile("m2.map", fixturemap());
    serverport = freeport();
    ASSERT_TRUE(server.start({"-port", std::to_string(serverport), "-nomegaserver"}));
    ASSERT_TRUE(server.waitfor("Up and happy", hangms)) << server.output();
    ASSERT_EQ(chdir(server.dir.c_str()), 0);
    myid = int8_t(addplayer(3, 1));
    frontend.menu = 2;
    frontend.menuitem = 1;
    frontend.menuaction();
    ASSERT_EQ(1, frontend.promptactive);
    erase();
    type("127.0.0.1");
    frontend.enterkey();
    EXPECT_STREQ("Connected to server (observer mode)", frontend.statustext);
    EXPECT_EQ(1, config.nosend);
    ASSERT_TRUE(validpilot(myid));
    EXPECT_TRUE(validclass(players[myid]->shiptype));
    EXPECT_EQ(0, players[myid]->shiptype);
    if (connected) netsession.disconnect();
    config.nosend = 0;
}

// ---- Screens, compared with their goldens ----

TEST_F(FrontEndTest, MenuScreensMatchTheirGoldens) {
    loadmodels();
    config.vehicle = 0;
    loadplatform();
    struct Screen {
        int menu, item;
        const char *golden;
    } screens[] = {{1, 0, "frontend_menu1"}, {2, 3, "frontend_menu2"}, {3, 1, "frontend_menu3"},
                   {5, 0, "frontend_menu5"}, {6, 1, "frontend_menu6"}, {7, 0, "frontend_menu7"}};
    for (const Screen &s : screens) {
        frontend.menu = s.menu;
        frontend.menuitem = s.item;
        frontend.carouselangle = 0;
        frontend.loadmenu();
        mousex = 560, mousey = 20;
        gametime = 1000;
        frontend.drawframe();
        glharness::Image shot = glharness::readpixels();
        std::string why;
        EXPECT_TRUE(glharness::matchesgolden(shot, s.golden, 8, &why)) << why;
    }
}

TEST_F(FrontEndTest, PromptAndConsoleScreensMatchTheirGoldens) {
    loadmodels();
    loadplatform();
    frontend.menu = 2;
    frontend.menuitem = 0;
    frontend.loadmenu();
    frontend.menuaction();
    erase();
    type("zorna.example");
    frontend.setstatus("Error: connection to server failed", 1, 0, 0);
    frontend.drawframe();
    std::string why;
    EXPECT_TRUE(glharness::matchesgolden(glharness::readpixels(), "frontend_prompt", 8, &why)) << why;

    config.menuactive = 0;
    config.consoleactive = 1;
    frontend.consoleprint("Wrote shot zorscn0.tif");
    for (const char *s = "name ace"; *s; s++) frontend.consolekey(*s);
    frontend.consolekey(13);
    for (const char *s = "ff-gain"; *s; s++) frontend.consolekey(*s);
    glClearColor(0.05f, 0.05f, 0.15f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    drawflightoverlays();
    EXPECT_TRUE(glharness::matchesgolden(glharness::readpixels(), "frontend_console", 8, &why)) << why;
}

// ---- The campaign: briefing, deployment, debriefs ----

// Compares the frame just drawn with its golden; the frame's own name in
// the failure.
void expectgolden(const char *golden) {
    std::string why;
    EXPECT_TRUE(glharness::matchesgolden(glharness::readpixels(), golden, 8, &why)) << golden << ": " << why;
}

// Keys reach the front end the way the window's key handler passes them.
void press(int key) { EXPECT_EQ(1, frontendkey(key)); }

struct CampaignTest : FrontEndTest {
    void SetUp() override {
        FrontEndTest::SetUp();
        loadmodels();
        fillfrontendseams();
        loadfrontend();
        modalframehook = modalframe;
        std::snprintf(config.pilotname, sizeof config.pilotname, "ace");
        config.team = 1;
        config.vehicle = 0;
        myid = int8_t(addplayer(0, 1));
    }

    // The program's own seams (then the fixture's modal frame) and the keys
    // read from SDL's queue, as the window passes them.
    static void windowkeys() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ASSERT_TRUE(platform::videoinit(nullptr)) << "SDL's offscreen driver did not start";
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        fillseams();
        loadfrontend();
        modalframehook = modalframe;
    }

    // A generated mission deployed by its briefing's DEPLOY.
    static void deploymission(const char *name, unsigned seed) {
        ASSERT_NO_FATAL_FAILURE(windowkeys());
        clearhudmessages();
        zsrand(seed);
        onmodalframe = [&] {
            mousex = 600, mousey = 470;
            press(SDLK_RETURN);  // DEPLOY
        };
        std::snprintf(missionname, missionnamesize, "%s", name);
        // The program's clock far from 0 before: the deployment restarts it.
        frameclock.timebase = platform::millis() / 10 - 1000000u;
        frontend.briefing();
        onmodalframe = nullptr;
        ASSERT_TRUE(frontend.mission);
        ASSERT_EQ(0, config.menuactive);
        ASSERT_EQ(0, gametime) << "deployment starts the clock at 0";
        EXPECT_LT(worldhooks.clocknow(), 1000) << "and the program's clock counts on from there";
    }

    // One turn of the frame loop, cs after the last: the key the player
    // pressed meanwhile, read by the window's key handling, the pilot's
    // hands on the controls, then the state half of drawing and the steps
    // after the input.
    static void flyturn(int32_t cs, SDL_Keycode key = SDLK_UNKNOWN, const std::function<void()> &hands = nullptr) {
        gametime += cs;
        framescale = cs > 40 ? 1.8f : 0.3f * float(cs);
        if (key != SDLK_UNKNOWN) {
            pushkey(SDL_KEYDOWN, key);
            pushkey(SDL_KEYUP, key);
        }
        readinput();
        if (hands) hands();
        refreshdrawstate();
        stepturn();
    }
};

// Whether a HUD line shows the text.
int hudshows(const char *text) { return std::strstr(hudline, text) || std::strstr(hudline2, text); }

// From the main menu through a new campaign: the briefing, DEPLOY by Tab
// and Enter, a scripted success, its debriefing, CONTINUE, and the
// briefing of the next mission.
TEST_F(CampaignTest, MenuToBriefingToDebriefToNextMission) {
    frontend.menu = 1;
    frontend.menuitem = 0;
    frontend.loadmenu();
    press(SDLK_DOWN);
    press(SDLK_RETURN);
    ASSERT_EQ(6, frontend.menu) << "main menu item 1 is the campaign";
    config.vehicle = 7;  // out of range: kept in range before the briefing draws it
    int frames = 0;
    onmodalframe = [&] {
        ASSERT_EQ(menubriefing, frontend.menu);
        EXPECT_LT(config.vehicle, flyablevehicles);
        if (frames++ == 0) {
            config.vehicle = 0;
            expectgolden("briefing");
            mousex = 100, mousey = 100;  // left of the middle: Tab goes to DEPLOY
            press(SDLK_TAB);
            EXPECT_GT(mousex, 560);
            EXPECT_GT(mousey, 452);
            press(SDLK_RETURN);
        }
    };
    press(SDLK_RETURN);  // new campaign
    EXPECT_EQ(1, frames) << "DEPLOY ends the briefing";
    EXPECT_STREQ("m1", missionname);
    ASSERT_TRUE(frontend.mission);
    EXPECT_EQ(0, config.menuactive) << "deployment leaves the menus for flight";
    ASSERT_TRUE(validpilot(myid));
    EXPECT_GT(players[myid]->spherenum, 0) << "flying in the mission, out of the holding sphere";
    EXPECT_EQ(4, config.replacements);

    // The mission's success event, then the exit: the success debriefing.
    players[myid]->score = 120;
    frames = 0;
    onmodalframe = [&] {
        ASSERT_EQ(menudebriefsuccess, frontend.menu);
        if (frames++ == 0) {
            expectgolden("debrief_success");
            press(SDLK_TAB);
            press(SDLK_RETURN);  // CONTINUE
        }
    };
    GCB(myid, eventsuccess, 0, 0);
    EXPECT_EQ(1, missionsuccess);
    GCB(myid, eventexitlevel, 0, 0);
    EXPECT_EQ(1, frames);
    EXPECT_EQ(2, config.missionnumber) << "success advances the campaign";
    EXPECT_EQ(120, config.totalscore);
    EXPECT_EQ(6, frontend.menu);
    EXPECT_EQ(1, frontend.menuitem) << "the next Enter continues the campaign";
    EXPECT_EQ(nullptr, frontend.mission) << "the released mission leaves no pointer behind";
    EXPECT_EQ(nullptr, currentmission);

    // Enter continues with mission 2's briefing; ABORT by Tab from the right.
    frames = 0;
    onmodalframe = [&] {
        if (frames++ == 0) {
            EXPECT_STREQ("m2", missionname);
            ASSERT_TRUE(frontend.mission);
            mousex = 400, mousey = 100;
            press(SDLK_TAB);
            EXPECT_LT(mousex, 80);
            press(SDLK_RETURN);
        }
    };
    config.menuactive = 1;
    press(SDLK_RETURN);
    EXPECT_EQ(1, frames);
    EXPECT_EQ(nullptr, frontend.mission) << "ABORT releases the mission";
    EXPECT_EQ(nullptr, currentmission);
    EXPECT_EQ(0, frontend.menuitem);
}

// A failed mission's debriefing shows no statistics and replays the mission;
// losing the last replacement shows the letter and restarts the campaign.
TEST_F(CampaignTest, FailureAndKilledInActionDebriefs) {
    config.missionnumber = 3;
    config.replacements = 0;
    config.totalscore = 500;
    std::snprintf(missionname, missionnamesize, "m3");
    onmodalframe = [&] { press(SDLK_RETURN); };
    mousex = 600, mousey = 470;
    frontend.briefing();  // DEPLOY at once
    ASSERT_TRUE(frontend.mission);
    int frames = 0;
    onmodalframe = [&] {
        ASSERT_EQ(menudebrieffailure, frontend.menu);
        if (frames++ == 0) {
            expectgolden("debrief_failure");
            press(SDLK_RETURN);
        }
    };
    missionsuccess = 0;
    GCB(myid, eventexitlevel, 0, 0);
    EXPECT_EQ(1, frames);
    EXPECT_EQ(3, config.missionnumber) << "failure replays the mission";
    EXPECT_EQ(nullptr, currentmission);

    // Killed with no replacement left: the letter of the lost squadron.
    onmodalframe = [&] { press(SDLK_RETURN); };
    frontend.briefing();
    ASSERT_TRUE(currentmission);
    config.menuactive = 0;
    frames = 0;
    onmodalframe = [&] {
        if (frames++ == 0) {
            expectgolden("debrief_kia");
            press(SDLK_RETURN);
        }
    };
    worldhooks.lostreplacement();
    EXPECT_EQ(1, frames);
    EXPECT_EQ(1, config.missionnumber);
    EXPECT_EQ(8, config.replacements);
    EXPECT_EQ(0, config.totalscore);
    EXPECT_EQ(nullptr, frontend.mission);
    EXPECT_EQ(nullptr, currentmission);
}

// The pixels of a frame inside a box (GL coordinates, bottom row 0) for
// which is(pixel) holds.
template <class Is>
int countpixels(const glharness::Image &shot, int x0, int y0, int x1, int y1, Is is) {
    int n = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) n += is(shot.pixel(x, 479 - y)) ? 1 : 0;
    return n;
}

// Red pixels of the frame just drawn inside a box.
int redpixels(int x0, int y0, int x1, int y1) {
    return countpixels(glharness::readpixels(), x0, y0, x1, y1,
                       [](const uint8_t *p) { return p[0] > 160 && p[1] < 60 && p[2] < 60; });
}

// Pixels of the frame just drawn inside a box that are not dark.
int litpixels(int x0, int y0, int x1, int y1) {
    return countpixels(glharness::readpixels(), x0, y0, x1, y1,
                       [](const uint8_t *p) { return p[0] > 24 || p[1] > 24 || p[2] > 24; });
}

// The local pilot's secondary trigger pulled by the space bar, as the
// cockpit's key handler takes it; the latch shows that the pull reached
// the ship.
int spacefires() {
    Player *me = validpilot(myid) ? players[myid] : nullptr;
    if (!me) return 0;
    me->ship.releasesecondary();
    keydown(vkspace, ' ');
    keyup(vkspace);
    return 1;
}

// The attract demo plays until a game starts; the player opens the menu.
void fromtheattractdemo() {
    resetrunstate();  // the key bindings as the start-up sets them
    filldemoseams();
    demo.playdemo();
    ASSERT_EQ(1, config.demoplaying) << "the attract demo plays";
    ASSERT_NE(0, demo.demonum);
    config.keyboardinput = 1;
    config.menuactive = 0;
    press(SDLK_ESCAPE);
    ASSERT_EQ(1, config.menuactive);
    frontend.menu = 1;
    frontend.menuitem = 0;
    frontend.loadmenu();
    press(SDLK_RETURN);  // NEW GAME
    ASSERT_EQ(menunewgame, frontend.menu);
}

// NEW GAME, FLY NOW: the demo stops and the chosen craft flies a local
// battle against computer pilots, the keys working.
TEST_F(CampaignTest, FlyNowEndsTheAttractDemoAndFliesTheLocalBattle) {
    config.vehicle = 2;
    config.team = 3;
    fromtheattractdemo();
    press(SDLK_RETURN);  // FLY NOW
    EXPECT_EQ(0, config.demoplaying);
    EXPECT_EQ(0, demo.demonum) << "the attract loop ends";
    EXPECT_EQ(0, config.menuactive);
    EXPECT_EQ(0, config.paused);
    ASSERT_TRUE(validpilot(myid));
    Player *me = players[myid];
    EXPECT_EQ(2, me->shiptype);
    EXPECT_EQ(3, me->team);
    EXPECT_GT(me->spherenum, 0);
    int rivals = 0;
    for (int slot = firstpilot; slot <= lastpilot; slot++)
        if (players[slot] && slot != myid) rivals += players[slot]->team != me->team;
    EXPECT_GE(rivals, 3) << "computer pilots of other teams";
    me->secondary = kindmissile;
    me->inventory[kindmissile] = 4;
    ASSERT_TRUE(spacefires());
    EXPECT_EQ(3, me->inventory[kindmissile]) << "Space fires a missile";
}

// Whether every script and chain of a mission is idle: none of its events
// can be raised any more, by the clock or by another event.
bool nothingofamissionruns() {
    for (uint8_t c : scriptcursors)
        if (c) return false;
    for (uint8_t c : eventcursor)
        if (c) return false;
    return true;
}

// The cockpit HUD alone over black, as the cockpit view draws it for the
// local pilot, kept in the test images as `name`.
glharness::Image hudshot(Player &me, const std::string &name) {
    glViewport(0, 0, 640, 480);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    hudview(me);
    beginhud();
    drawcockpithud(me);
    finishhud();
    glharness::Image shot = glharness::readpixels();
    glharness::writepng(glharness::outputpath(name.c_str()).c_str(), shot);
    return shot;
}

// The bright pixels of a mixed colour (the pilot's team colour) where the
// range read-out stands (right of the sight, under the speed strip). A
// pilot's marker can pass there too, but in pure blue, or pure red when
// targeted: not counted.
int rangereadout(const glharness::Image &shot) {
    return countpixels(shot, 358, 146, 460, 160, [](const uint8_t *p) {
        int mixed = (p[0] > 0) + (p[1] > 0) + (p[2] > 0) >= 2;
        return mixed && std::max({p[0], p[1], p[2]}) > 100;
    });
}
int rangereadout(Player &me, const std::string &name) { return rangereadout(hudshot(me, name)); }

// From the battle's first frame the nearest-target, next-target and
// in-view keys, read from the window's queue, pick a computer pilot of the
// pilot's own sphere, and the HUD reads out its range. The in-view key
// looks along the HUD's last view: the padlock view (P) on the last target.
void expecttargetkeyswork(const char *how, const char *name) {
    SCOPED_TRACE(how);
    ASSERT_TRUE(validpilot(myid) && players[myid]);
    Player *me = players[myid];
    EXPECT_EQ(me->spherenum, myspherenum) << "the HUD and the keys look at the pilot's own sphere";
    // Half a second of flight with the mouse at rest in the middle (its
    // pointer inside the sight): the white flash of the entry has faded.
    mousex = 320, mousey = 240;
    for (int i = 0; i < 3; i++) CampaignTest::flyturn(20);
    me->target = 0;
    EXPECT_EQ(0, rangereadout(*me, std::string(name) + "_notarget")) << "no target, no range";
    for (SDL_Keycode key : {SDLK_r, SDLK_t, SDLK_e}) {
        if (key == SDLK_e) {
            CampaignTest::flyturn(1, SDLK_p);
            ASSERT_EQ(1, config.padlock);
            rangereadout(*me, std::string(name) + "_padlock");
        }
        me->target = 0;
        CampaignTest::flyturn(1, key);
        int t = me->target;
        ASSERT_TRUE(validpilot(t) && t != myid && players[t]) << SDL_GetKeyName(key) << " picked " << t;
        EXPECT_EQ(me->spherenum, players[t]->spherenum);
        std::string shot = std::string(name) + "_" + SDL_GetKeyName(key);
        EXPECT_GT(rangereadout(*me, shot), 40) << SDL_GetKeyName(key) << ": no RANGE read-out drawn";
    }
    CampaignTest::flyturn(1, SDLK_p);
    EXPECT_EQ(0, config.padlock);
}

// NEW GAME, FLY NOW as a new player meets it (from the attract demo), and
// again after a failed campaign mission left the pilot in the holding
// sphere: the target keys find the computer pilots at once.
TEST_F(CampaignTest, FlyNowTargetKeysFindTheComputerPilots) {
    ASSERT_NO_FATAL_FAILURE(windowkeys());
    config.keyboardinput = 1;
    fromtheattractdemo();
    press(SDLK_RETURN);  // FLY NOW
    ASSERT_EQ(0, config.menuactive);
    expecttargetkeyswork("FLY NOW from the attract demo", "flynow_fromdemo");

    press(SDLK_ESCAPE);
    ASSERT_EQ(1, config.menuactive);
    ASSERT_EQ(menunewgame, frontend.menu);
    onmodalframe = [&] {
        mousex = 600, mousey = 470;
        press(SDLK_RETURN);  // DEPLOY, then the debriefing's button
    };
    press(SDLK_DOWN);
    press(SDLK_RETURN);  // CAMPAIGN
    ASSERT_TRUE(frontend.mission);
    missionsuccess = 0;
    GCB(myid, eventexitlevel, 0, 0);
    onmodalframe = nullptr;
    ASSERT_EQ(0, players[myid]->spherenum) << "the pilot waits in the holding sphere";
    if (!config.menuactive) press(SDLK_ESCAPE);
    ASSERT_EQ(menucampaign, frontend.menu);
    for (int i = 0; i < 6; i++) press(SDLK_DOWN);
    press(SDLK_RETURN);  // MAIN MENU
    ASSERT_EQ(menumain, frontend.menu);
    press(SDLK_RETURN);  // NEW GAME
    press(SDLK_RETURN);  // FLY NOW
    ASSERT_EQ(0, config.menuactive);
    EXPECT_TRUE(nothingofamissionruns()) << "the mission's chains would act on the local battle's pilots";
    expecttargetkeyswork("FLY NOW after a campaign mission", "flynow_aftermission");
}

// NEW GAME, CAMPAIGN: the demo stops before mission 1 deploys, so the
// pilot's missiles fire.
// Two arenas joined by a pair of gates, the level's exit far off in the first.
const char *gatedmap() {
    return "SPHERES 3\n"
           "sky0.ttx 0 1 1.0 500.0 0\n"
           "sky1.ttx 0 0 1.0 500.0 0\n"
           "sky2.ttx 0 0 1.0 500.0 0\n"
           "TRANSPORTS 3\n"
           "0 -400 0 1 0 1 1 1\n"
           "100 0 0 1 2 1 1 1\n"
           "-100 0 0 2 1 1 1 1\n"
           "STARTUPS 1\n0 100 0 1\n";
}

// A real zornad on a free port playing the gated map. The battle ends with
// the test: the connection closes, and the settings and the port go back.
struct GatedBattle {
    ServerProcess server;
    const int port = freeport();
    const PilotConfig settings = config;
    const int32_t oldport = serverport;
    int up() {
        server.writefile("m2.map", gatedmap());
        return server.start({"-port", std::to_string(port), "-nomegaserver"}) && server.waitfor("Up and happy", hangms);
    }
    ~GatedBattle() {
        if (connected) netsession.disconnect();
        config = settings;
        serverport = oldport;
    }
};

// The pure red of the target's marker, its lock image and the fire advice
// anywhere on the HUD (the pilot's own gauges are in his team's mixed colour).
int targetred(const glharness::Image &shot) {
    int n = 0;
    for (int y = 0; y < shot.height; y++)
        for (int x = 0; x < shot.width; x++) {
            const uint8_t *p = shot.pixel(x, y);
            n += p[0] > 100 && p[1] < 40 && p[2] < 40;
        }
    return n;
}

// Turns of the frame loop at the wall clock's pace until done() holds.
[[nodiscard]] int flyuntil(const std::function<bool()> &done) {
    uint32_t last = platform::millis();
    return polluntil(
        [&] {
            int32_t cs = int32_t(platform::millis() - last) / 10;
            if (cs > 0) {
                last += uint32_t(cs) * 10;
                CampaignTest::flyturn(cs);
            }
            return done();
        },
        hangms, 2000);
}

// The next line the test sends, while the client runs its frames; empty
// when none comes in time.
std::string nextword(PeerSide &s, int ms) {
    std::string word;
    int came = s.until(
        [&] {
            char chunk[256];
            ssize_t n = read(s.in, chunk, sizeof chunk);
            if (n > 0) s.pending.append(chunk, size_t(n));
            size_t nl = s.pending.find('\n');
            if (nl == std::string::npos) return false;
            word = s.pending.substr(0, nl);
            s.pending.erase(0, nl + 1);
            return true;
        },
        ms);
    return came ? word : std::string();
}

// The other client of the battle. It joins, then does what the test says,
// each the way its own client does it: "endlevel" ends the level and starts
// the next, "into N" flies through a gate into arena N unless it is there,
// "die" declares its death, "leave" leaves.
void otherpilot(PeerSide &s, const char *dir, int port) {
    if (!peerconnect(s, dir, port, "Bravo", hangms)) return s.say("failed %s", netsession.status);
    s.say("joined slot=%d", int(myid));
    Player &me = *players[myid];
    for (std::string word; !(word = nextword(s, hangms)).empty();) {
        if (word == "endlevel") {
            // As a conversion battle's netmaster ends the level, and the
            // results screen's Space starts the next.
            netsession.resetwrite();
            netsession.settype(msg::endcombat);
            netsession.setsender(uint8_t(myid));
            netsession.sendtcp();
            netsession.sendcontinuecombat();
            if (!s.until([] { return !betweenlevels; }, hangms)) return s.say("failed the next level never started");
            s.say("ended");
        } else if (word.rfind("into ", 0) == 0) {
            if (me.spherenum != std::atoi(word.c_str() + 5)) {
                // Its ship on the gate of its arena, its contacts open once
                // the 200 cs a gate waits between two jumps have gone by:
                // its own player step jumps.
                if (!s.until([&me] { return gametime - me.lastjump > 200; }, hangms))
                    return s.say("failed the gate's wait since the last jump never ended");
                me.hitflash = 0.0f;
                me.placebodies(transports[me.spherenum == 1 ? 1 : 2]->position);
                framescale = 0.3f;
                me.update();
            }
            s.say("in sphere=%d", me.spherenum);
        } else if (word == "die") {
            // Only the pilot's own client declares his death.
            me.die();
            positions[playerentry(myid)].state = float(statedestroyed);
            netsession.senddestroyed();
            s.say("died");
        } else if (word == "leave") {
            netsession.disconnect();
            return s.say("left");
        }
    }
    s.say("failed no word from the test in %d s", hangms / 1000);
}

// A network battle through a real zornad: the pilot targets the other
// client's pilot with R, and his HUD (read from the picture) loses the
// range, the red marker and the lock whenever that target ends: the end of
// the level, the other pilot's death, his leaving. His jump to another arena
// keeps him the target, whose range returns with him, but no range is read
// out across arenas. With nobody left, R targets nobody.
TEST_F(CampaignTest, TheHudDropsATargetThatEnds) {
    GatedBattle battle;
    ASSERT_TRUE(battle.up()) << battle.server.output();
    ServerProcess &server = battle.server;
    const int port = battle.port;
    ASSERT_NO_FATAL_FAILURE(windowkeys());
    ASSERT_EQ(chdir(server.dir.c_str()), 0);
    resetrunstate();  // the key bindings as the start-up sets them
    config.keyboardinput = 1;
    config.team = 2;  // blue gauges, so only the target is red
    mousex = 320, mousey = 240;
    serverport = port;
    frontend.menu = menunetwork;
    frontend.menuitem = itemconnect;
    frontend.menuaction();
    erase();
    type("127.0.0.1");
    frontend.enterkey();
    ASSERT_TRUE(connected) << frontend.statustext;
    CampaignTest::flyturn(1, SDLK_TAB);  // the scoreboard the join showed
    ASSERT_EQ(0, config.scoreboardshown);

    Peer bravo;
    const char *dir = server.dir.c_str();
    bravo.start([dir, port](PeerSide &s) { otherpilot(s, dir, port); });
    // The other client's answer, while this one flies on.
    auto answer = [&](const char *prefix) {
        std::string line;
        EXPECT_TRUE(flyuntil([&] { return !(line = bravo.expect(prefix, 1)).empty(); })) << "no " << prefix;
        return line;
    };
    int b = 0;
    ASSERT_EQ(1, std::sscanf(answer("joined").c_str(), "joined slot=%d", &b));
    ASSERT_TRUE(validpilot(b));
    // Until his first ship state has placed him.
    ASSERT_TRUE(flyuntil([b] { return players[b] && players[b]->lastsequence != 0; }));
    Player *me = players[myid];
    ASSERT_NE(me, nullptr);
    // The other pilot flies into arena n, and this client sees him there.
    auto into = [&](int n) {
        bravo.tell(("into " + std::to_string(n)).c_str());
        ASSERT_EQ("in sphere=" + std::to_string(n), answer("in "));
        ASSERT_TRUE(flyuntil([b, n] { return players[b]->spherenum == n; }));
    };
    // The HUD as he sees it once the white flash of a respawn or a new
    // level has faded.
    auto hudnow = [&](const char *when) {
        EXPECT_TRUE(flyuntil([] { return config.flashtime == 0 || gametime - config.flashtime > 50; }));
        return hudshot(*me, std::string("hudtarget_") + when);
    };
    auto sees = [&](const char *when, int target) {
        SCOPED_TRACE(when);
        glharness::Image shot = hudnow(when);
        int range = rangereadout(shot), red = targetred(shot);
        EXPECT_EQ(target, me->target);
        if (target) {
            EXPECT_GT(range, 40) << "no RANGE read-out drawn";
            EXPECT_GT(red, 0) << "no red marker or lock";
        } else {
            EXPECT_EQ(0, range) << "a RANGE read-out drawn";
            EXPECT_EQ(0, red) << "a red marker or lock drawn";
        }
    };
    // R, once the other pilot flies in this one's arena.
    auto target = [&](const char *when) {
        ASSERT_NO_FATAL_FAILURE(into(myspherenum));
        ASSERT_TRUE(flyuntil([b] { return players[b]->deathtimer == 0.0f; }));
        CampaignTest::flyturn(1, SDLK_r);
        sees(when, b);
    };
    ASSERT_NO_FATAL_FAILURE(target("targeted"));

    // The level ends and the next begins, each pilot in an arena of chance.
    int32_t ended = endcombattime;
    bravo.tell("endlevel");
    ASSERT_EQ("ended", answer("ended"));
    ASSERT_TRUE(flyuntil([ended] { return endcombattime != ended && !betweenlevels; }));
    sees("nextlevel", 0);
    ASSERT_NO_FATAL_FAILURE(target("retargeted"));

    // Through the gate: still the target, nothing drawn; back: the range again.
    ASSERT_NO_FATAL_FAILURE(into(3 - myspherenum));
    {
        SCOPED_TRACE("in the other arena");
        glharness::Image shot = hudnow("otherarena");
        EXPECT_EQ(b, me->target);
        EXPECT_EQ(0, rangereadout(shot)) << "a RANGE read across arenas";
        EXPECT_EQ(0, targetred(shot));
    }
    ASSERT_NO_FATAL_FAILURE(into(myspherenum));
    sees("backagain", b);

    // He dies; his wreck's time passes in a few long turns, and he is back.
    bravo.tell("die");
    ASSERT_EQ("died", answer("died"));
    ASSERT_TRUE(flyuntil([b] { return players[b]->deathtimer != 0.0f; }));
    sees("hisdeath", 0);
    for (int i = 0; i < 100 && players[b]->deathtimer != 0.0f; i++) CampaignTest::flyturn(40);

    // He leaves while locked on in the padlock view.
    ASSERT_NO_FATAL_FAILURE(target("afterrespawn"));
    CampaignTest::flyturn(1, SDLK_p);
    ASSERT_EQ(1, config.padlock);
    hudnow("padlock");
    ASSERT_EQ(b, me->targetlock);
    CampaignTest::flyturn(1, SDLK_p);
    bravo.tell("leave");
    ASSERT_EQ("left", answer("left"));
    ASSERT_TRUE(flyuntil([b] { return players[b] == nullptr; }));
    EXPECT_EQ(0, me->targetlock) << "a lock on nobody";
    EXPECT_TRUE(hudshows("Left game with 0 kills"));
    sees("hisleaving", 0);
    CampaignTest::flyturn(1, SDLK_r);
    sees("nobodyleft", 0);
}

// A pilot who leaves a campaign mission for a network battle: mission 4
// deployed and flown a moment, the menu opened, a real zornad joined through
// the menus' connect prompt. The battle is the server's alone: the mission's
// message and station, due at 20 and 30 cs, never come and nothing
// debriefs. The campaign position is kept for later.
TEST_F(CampaignTest, JoiningANetworkBattleLeavesTheMissionBehind) {
    GatedBattle battle;
    ASSERT_TRUE(battle.up()) << battle.server.output();
    ServerProcess &server = battle.server;
    const int port = battle.port;
    config.missionnumber = 4;
    config.replacements = 3;
    config.totalscore = 250;
    deploymission("m4", 4);
    int debriefs = 0;
    onmodalframe = [&] {
        debriefs++;
        press(SDLK_TAB);
        press(SDLK_RETURN);
    };
    while (gametime < 10) flyturn(1);
    flyturn(1, SDLK_ESCAPE);
    ASSERT_EQ(1, config.menuactive);
    ASSERT_TRUE(currentmission) << "the menu leaves the mission loaded";

    // MAIN MENU, NETWORK, CONNECT, the server's address.
    ASSERT_EQ(chdir(server.dir.c_str()), 0);
    serverport = port;
    ASSERT_EQ(menucampaign, frontend.menu);
    for (int i = 0; i < 5; i++) press(SDLK_DOWN);
    press(SDLK_RETURN);
    for (int i = 0; i < 2; i++) press(SDLK_DOWN);
    press(SDLK_RETURN);
    ASSERT_EQ(menunetwork, frontend.menu);
    press(SDLK_RETURN);
    erase();
    type("127.0.0.1");
    press(SDLK_RETURN);
    ASSERT_TRUE(connected) << frontend.statustext;
    EXPECT_EQ(nullptr, frontend.mission);
    EXPECT_EQ(nullptr, currentmission);
    EXPECT_EQ(4, config.missionnumber) << "the campaign position is kept";
    EXPECT_EQ(3, config.replacements);
    EXPECT_EQ(250, config.totalscore);
    EXPECT_TRUE(nothingofamissionruns());

    // Well past the mission's events, in the battle's own frames.
    ASSERT_TRUE(flyuntil([] { return gametime > 200; }));
    EXPECT_FALSE(hudshows("Tannhauser to all fighters: hold the middle sphere."));
    EXPECT_EQ(nullptr, players[30]) << "the mission's station joined the battle";
    EXPECT_EQ(0, debriefs);
    EXPECT_TRUE(connected);
}

TEST_F(CampaignTest, CampaignFromTheNewGameMenuEndsTheAttractDemo) {
    fromtheattractdemo();
    press(SDLK_DOWN);
    ASSERT_EQ(1, frontend.menuitem);
    onmodalframe = [&] {
        mousex = 600, mousey = 470;
        press(SDLK_RETURN);  // DEPLOY
    };
    press(SDLK_RETURN);  // CAMPAIGN
    ASSERT_TRUE(frontend.mission);
    EXPECT_STREQ("m1", missionname);
    EXPECT_EQ(0, config.demoplaying);
    EXPECT_EQ(0, demo.demonum);
    Player *me = players[myid];
    me->secondary = kindmissile;
    me->inventory[kindmissile] = 4;
    ASSERT_TRUE(spacefires());
    EXPECT_EQ(3, me->inventory[kindmissile]) << "Space fires a missile in mission 1";
}

// A mission whose map cannot be loaded is not deployed: the pilot stays on
// the briefing, which says so, and the world is the one before.
TEST_F(CampaignTest, AMissionWhoseMapDoesNotLoadStaysOnTheBriefing) {
    int frames = 0, shown = 0;
    int spheresbefore = numspheres;
    onmodalframe = [&] {
        if (frames++ == 0) {
            std::snprintf(frontend.mission->mapfile, sizeof frontend.mission->mapfile, "nosuch.map");
            mousex = 600, mousey = 470;
            press(SDLK_RETURN);  // DEPLOY
            EXPECT_EQ(1, modalscreen);
            EXPECT_EQ(menubriefing, frontend.menu);
            EXPECT_STREQ("Mission load failed", frontend.statustext);
        } else {
            shown = redpixels(240, 8, 400, 30);
            mousex = 20, mousey = 470;
            press(SDLK_RETURN);  // ABORT
        }
    };
    std::snprintf(missionname, missionnamesize, "m1");
    frontend.briefing();
    EXPECT_EQ(2, frames);
    EXPECT_GT(shown, 10) << "the briefing shows the red status line";
    EXPECT_EQ(nullptr, frontend.mission);
    EXPECT_EQ(1, config.menuactive) << "never left for flight";
    EXPECT_EQ(spheresbefore, numspheres);
}

// Mission 4 is won by its timed relief (the relief at 360 s, the success
// and its exit at 370 s); its first message is due at 20 cs and its
// station at 30 cs. While the game is paused, by the menu (Esc) or by the
// Pause key, none of them comes however long the pause: each comes the
// remaining time after the game resumes.
TEST_F(CampaignTest, ATimedMissionWaitsWhileTheGameIsPaused) {
    deploymission("m4", 4);
    // Deployed with the mission's loadout "80300000", not the craft's own
    // four missiles.
    const int loadout[9] = {0, 8, 0, 3, 0, 0, 0, 0, 0};
    for (int kind = 1; kind <= 8; kind++)
        EXPECT_EQ(loadout[kind], players[myid]->inventory[kind]) << "secondary kind " << kind;
    int debriefs = 0;
    onmodalframe = [&] {
        debriefs++;
        press(SDLK_TAB);
        press(SDLK_RETURN);
    };
    const char *hold = "Tannhauser to all fighters: hold the middle sphere.";
    while (gametime < 10) flyturn(1);
    EXPECT_EQ(2, frontend.mission->missiontype) << "the event due at 5 cs has come";
    flyturn(1, SDLK_ESCAPE);  // 11 cs flown
    ASSERT_EQ(1, config.menuactive);
    ASSERT_EQ(1, config.paused);
    int32_t opened = gametime;
    while (gametime < opened + 40000) {
        flyturn(25);
        ASSERT_FALSE(hudshows(hold)) << "in the menu at " << gametime;
        ASSERT_EQ(nullptr, players[30]) << "in the menu at " << gametime;
    }
    EXPECT_EQ(0, debriefs) << "400 s in the menu win nothing";
    EXPECT_EQ(1, missionsuccess);  // as deployed: no success event has come
    EXPECT_EQ(0, missiondone);
    flyturn(25, SDLK_ESCAPE);
    ASSERT_EQ(0, config.paused);
    int32_t resumed = gametime;
    while (!hudshows(hold) && gametime < resumed + 100) flyturn(1);
    EXPECT_EQ(resumed + 21 - opened, gametime) << "the message comes 10 cs after the menu closes";

    // 26 cs flown; the Pause key in flight.
    for (int i = 0; i < 5; i++) flyturn(1);
    flyturn(1, SDLK_PAUSE);  // 27 cs flown
    ASSERT_EQ(1, config.paused);
    ASSERT_EQ(0, config.menuactive);
    int32_t pressed = gametime;
    while (gametime < pressed + 5000) {
        flyturn(25);
        ASSERT_EQ(nullptr, players[30]) << "paused at " << gametime;
    }
    flyturn(25, SDLK_PAUSE);
    ASSERT_EQ(0, config.paused);
    resumed = gametime;
    while (!players[30] && gametime < resumed + 100) flyturn(1);
    EXPECT_EQ(resumed + 31 - 27, gametime) << "the station comes 4 cs after Pause again";
    EXPECT_EQ(0, debriefs);
}

// A mission whose timed exit falls due as the player opens the menu ends
// there and then: the debriefing, not a respawn into a mission that has no
// end left. Mission 4 as the generator writes it, its relief at 3 s instead
// of 360 s (flown, the waves take the station long before), so the station
// holds, and the mission ends, 10 s later; flown through the frame loop, Esc
// in the turn that passes the end.
TEST_F(CampaignTest, AMissionThatEndsWhileTheMenuIsOpenIsDebriefed) {
    MissionSpec early = campaignmissions()[3];
    const int32_t relief = 36000, calledat = 300;
    int32_t exittime = 0;  // the relief's last event: the call that ends the mission
    for (ScriptSetSpec &set : early.sets) {
        for (TimedEventSpec &e : set.timed) {
            if (e.script != 0 || e.time < relief) continue;
            e.time -= relief - calledat;
            exittime = std::max(exittime, e.time);
        }
        // A script runs its events in order: the relief goes before the waves.
        std::stable_sort(set.timed.begin(), set.timed.end(),
                         [](const TimedEventSpec &a, const TimedEventSpec &b) { return a.time < b.time; });
    }
    early.name = "m4relief" + std::to_string(getpid());
    ASSERT_EQ(1, writemission(".", early));
    struct Remove {
        std::string file;
        ~Remove() { std::remove(file.c_str()); }
    } remove{early.name + ".msn"};

    config.missionnumber = 4;
    deploymission(early.name.c_str(), 4);
    int frames = 0;
    onmodalframe = [&] {
        if (frames++ == 0) {
            EXPECT_EQ(menudebriefsuccess, frontend.menu);
            press(SDLK_TAB);
            press(SDLK_RETURN);  // CONTINUE
        }
    };
    while (gametime < exittime) flyturn(1);
    ASSERT_TRUE(hudshows("Relief squadrons through the near gate")) << "the relief, flown";
    ASSERT_NE(nullptr, players[30]) << "the station stands";
    ASSERT_EQ(0, frames) << "the end is due after " << exittime << " cs";
    ASSERT_TRUE(currentmission);
    flyturn(1, SDLK_ESCAPE);
    EXPECT_EQ(1, frames) << "debriefed, not respawned";
    EXPECT_EQ(nullptr, currentmission);
    EXPECT_EQ(5, config.missionnumber);
    EXPECT_EQ(6, frontend.menu);
    EXPECT_EQ(1, config.menuactive) << "the campaign menu after the debriefing";
}

// A status line from before the mission ("Mission load failed" of an
// earlier attempt) is not shown when the pilot opens the menu in the
// mission's first seconds: deployment restarts the clock at 0.
TEST_F(CampaignTest, EnteringFlightLeavesNoEarlierStatusLine) {
    std::snprintf(missionname, missionnamesize, "nosuch");
    frontend.briefing();
    ASSERT_STREQ("Mission load failed", frontend.statustext);
    deploymission("m1", 1);
    while (gametime < 100) flyturn(1);
    flyturn(1, SDLK_ESCAPE);
    ASSERT_EQ(1, config.menuactive);
    // The menu screen as the pilot sees it, and the same screen with no
    // status line at all: they differ nowhere in the status line's row
    // (y 368 to 395 from the bottom).
    auto draw = [] {
        float angle = frontend.carouselangle;
        frontend.drawframe();
        frontend.carouselangle = angle;
        return glharness::readpixels();
    };
    auto rowdiffers = [](const glharness::Image &a, const glharness::Image &b) {
        int n = 0;
        for (int y = 480 - 395; y < 480 - 368; y++)
            for (int x = 0; x < 640; x++) n += std::memcmp(a.pixel(x, y), b.pixel(x, y), 3) != 0;
        return n;
    };
    glharness::Image seen = draw();
    char kept[statustextsize];
    std::snprintf(kept, sizeof kept, "%s", frontend.statustext);
    frontend.statustext[0] = 0;
    glharness::Image none = draw();
    EXPECT_EQ(0, rowdiffers(seen, none)) << "\"" << kept << "\" is shown over the new mission";
    // The row does show a line set now.
    frontend.setstatus(kept, 1.0f, 0.0f, 0.0f);
    EXPECT_GT(rowdiffers(draw(), none), 100);
}

// The campaign's victory: the closing crawl runs in its letterbox, (0, 100)
// to (640, 380) of a 480-line window, between dark bars; the menu screen is
// whole, and leaves nothing in the bars when it closes.
TEST_F(CampaignTest, TheClosingCrawlIsLetterboxed) {
    int blank = 0;
    onmodalframe = [&] {
        // The crawl's blank frames pass through the modal frame too, with
        // no screen up to click.
        if (!modalscreen) {
            blank++;
            return;
        }
        mousex = 600, mousey = 470;
        press(SDLK_RETURN);
    };
    std::snprintf(missionname, missionnamesize, "m5");
    frontend.briefing();
    ASSERT_TRUE(frontend.mission);
    victory = 1;
    missionsuccess = 1;
    GCB(myid, eventexitlevel, 0, 0);
    EXPECT_EQ(1, endcrawl);
    EXPECT_EQ(1, config.campaigndone);
    EXPECT_EQ(3, blank) << "three blank frames before the crawl";
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    GLint box[4];
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(0, box[0]);
    EXPECT_EQ(100, box[1]);
    EXPECT_EQ(640, box[2]);
    EXPECT_EQ(280, box[3]);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(0, redpixels(0, 0, 640, 100)) << "nothing below the band";
    EXPECT_EQ(0, redpixels(0, 380, 640, 480)) << "nothing above it";
    EXPECT_EQ(640 * 280, redpixels(0, 100, 640, 380));

    // The menu opened over the crawl draws over the whole window, its panel
    // in the upper bar and its carousel in the lower one; closed, the crawl's
    // frames draw in the band only, and the bars are dark again.
    press(SDLK_ESCAPE);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST)) << "the menu screen is whole";
    frontend.drawframe();
    ASSERT_GT(litpixels(0, 380, 640, 480), 1000) << "no menu panel in the upper bar";
    ASSERT_GT(litpixels(0, 0, 640, 100), 1000) << "no carousel in the lower bar";
    press(SDLK_ESCAPE);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST)) << "back to the crawl in its letterbox";
    refreshdrawstate();
    drawturn();
    EXPECT_GT(litpixels(0, 100, 640, 380), 1000) << "no crawl in the band";
    EXPECT_EQ(0, litpixels(0, 0, 640, 100)) << "the menu's last frame below the band";
    EXPECT_EQ(0, litpixels(0, 380, 640, 480)) << "the menu's last frame above the band";
    endcrawl = 0;
    victory = 0;
    config.campaigndone = 0;
    scissoroff();
    glClearColor(0, 0, 0, 1);
}

// The seed whose load of a mission of `sets` script sets picks `set`: the
// choice is the load's first draw.
unsigned seedforset(int sets, int set) {
    for (unsigned seed = 1;; seed++) {
        zsrand(seed);
        if (zrandmod(sets) == set) return seed;
    }
}

// Whether a craft of the pilot's side other than the pilot is lost, and
// which; how many craft of the other side fly in a sphere.
int friendlost(int *slot) {
    const Player *me = players[myid];
    for (int s = firstpilot; s <= lastpilot; s++) {
        const Player *p = players[s];
        if (p && s != myid && p->team == me->team && p->deathtimer != 0.0f) {
            *slot = s;
            return 1;
        }
    }
    return 0;
}
int enemiesin(int sphere) {
    int n = 0;
    for (int s = firstpilot; s <= lastpilot; s++)
        n += players[s] && players[s]->team != players[myid]->team && players[s]->spherenum == sphere;
    return n;
}

// Every campaign mission, each of its script sets, deployed by DEPLOY and
// flown with the pilot idle in the staging sphere: in the first minute no
// timed event waits past its time (a list written out of order holds the
// events after a later one back), and nothing is lost: no debriefing, no
// failure, the pilot and every craft of its side still flying.
TEST_F(CampaignTest, NoMissionIsLostInItsFirstMinuteWithThePilotIdle) {
    const std::vector<MissionSpec> campaign = campaignmissions();
    for (const MissionSpec &spec : campaign) {
        for (int set = 0; set < int(spec.sets.size()); set++) {
            SCOPED_TRACE(spec.name + " set " + std::to_string(set));
            deploymission(spec.name.c_str(), seedforset(int(spec.sets.size()), set));
            ASSERT_EQ(set, frontend.mission->scriptset);
            int debriefs = 0;
            onmodalframe = [&] {
                debriefs++;
                press(SDLK_TAB);
                press(SDLK_RETURN);
            };
            int lostslot = 0, late = 0;
            while (gametime < 6000 && !debriefs && !late) {
                flyturn(2);
                ASSERT_TRUE(validpilot(myid));
                ASSERT_EQ(0.0f, players[myid]->deathtimer) << "the pilot is shot down at " << gametime;
                ASSERT_FALSE(friendlost(&lostslot)) << players[lostslot]->name << " is lost at " << gametime;
                for (int i = scriptcursors[0]; i > 0 && i < scriptslots && scriptevents[0][i] && !late; i++) {
                    const ScriptEvent &e = *scriptevents[0][i];
                    late = missiontime() > e.time + 2;
                    EXPECT_FALSE(late) << "event " << int(e.eventtype) << " due at " << e.time << " waits at "
                                       << missiontime();
                }
            }
            EXPECT_EQ(0, debriefs) << "debriefed at " << gametime;
            EXPECT_EQ(1, missionsuccess);
            int craft = 0;
            for (int s = firstpilot; s <= lastpilot; s++)
                craft += s != myid && players[s] && players[s]->spherenum != 0;
            EXPECT_GT(craft, 0) << "the mission's craft have come";
            onmodalframe = nullptr;
            frontend.dropmission();
            config.menuactive = 1;
        }
    }
}

// The local pilot steered at a point the way a computer pilot flies: its
// steering writes the controls the keys and the stick would, so the craft
// turns and speeds up by its class's own rates, up to its top speed.
void steerat(const Vector &goal) {
    Player *me = players[myid];
    me->pilot.goal = goal;
    me->pilot.flytogoal();
}

float apart(const Player &a, const Player &b) {
    return distance(a.ship.position.x, a.ship.position.y, a.ship.position.z, b.ship.position.x, b.ship.position.y,
                    b.ship.position.z);
}

// Mission 4 as its briefing says: from the staging sphere through the gate
// to the middle sphere (its movie played), then on to the station. The
// pilot comes within 100 units of the station while it still stands, in
// both script sets, before the first wave has reached the middle sphere.
TEST_F(CampaignTest, APilotWhoFliesToTannhauserFindsItStanding) {
    openmovies();
    const MissionSpec m4 = campaignmissions()[3];
    for (int set = 0; set < int(m4.sets.size()); set++) {
        SCOPED_TRACE(set);
        deploymission("m4", seedforset(int(m4.sets.size()), set));
        ASSERT_EQ(set, frontend.mission->scriptset);
        const int32_t limit = 12000;
        int32_t reached = -1;
        float closest = 1e9f;
        auto hands = [] {
            Player *me = players[myid];
            if (me->spherenum == 1) steerat(transports[1]->position);
            if (me->spherenum == 2 && players[30]) steerat(players[30]->ship.position);
        };
        while (reached < 0 && gametime < limit) {
            Player *me = players[myid];
            Player *station = players[30];
            if (me->spherenum == 2 && station) {
                closest = std::min(closest, apart(*me, *station));
                if (closest < 100.0f) reached = gametime;
            }
            ASSERT_TRUE(station == nullptr || station->deathtimer == 0.0f)
                << "the station falls at " << gametime << ", the pilot in sphere " << int(me->spherenum) << ", "
                << closest << " from it";
            // A jump's movie plays on the real clock, and the game's clock
            // goes on from the real clock after it: the real clock is kept
            // at the game's, so the jump costs what the movie lasts.
            frameclock.timebase = uint32_t(int64_t(platform::millis() / 10) - (gametime + 2));
            flyturn(2, SDLK_UNKNOWN, hands);
        }
        ASSERT_GE(reached, 0) << "the pilot never reached the station";
        EXPECT_EQ(0, enemiesin(2)) << "the first wave is at the station before the pilot, at " << reached;
        onmodalframe = nullptr;
        frontend.dropmission();
        config.menuactive = 1;
    }
}

// ---- The won campaign's replay ----

// The lines the client logs, kept while a test listens.
std::vector<std::string> loggedlines;
void keepline(const char *line) { loggedlines.push_back(line); }
int logged(const char *text) {
    int n = 0;
    for (const std::string &l : loggedlines) n += l.find(text) != std::string::npos;
    return n;
}

// Whether the file is a recording closed whole: one gzip stream read to its
// end that begins with the header block of the battle (an open recording's
// file holds nothing yet, or a stream cut off).
int wholerecording(const char *path) {
    std::vector<uint8_t> bytes;
    static DgzHeaderBlock block;
    if (!wholegzip(path) || !readgzipfile(path, &bytes, dgzmaxfile)) return 0;
    ByteReader r(bytes);
    return dgzreadplayers(r, &block) && std::strcmp(block.header.worldname, "m5") == 0;
}

// A player's data directory for one test (tests/client/linkeddata.h), the
// test run inside it so the "VICTORY" recording lands there. At the end of
// the test the log handler, the demo and the campaign's end state go back
// to the fixture's, and the folder goes with what was written there.
struct VictoryData {
    LinkedData linked{"zorna-victory-"};
    std::string dir;  // empty when the test cannot run inside it
    VictoryData() {
        if (!linked.dir.empty() && chdir(linked.dir.c_str()) == 0) dir = linked.dir;
        loggedlines.clear();
        setdprinthandler(keepline);
    }
    ~VictoryData() {
        setdprinthandler(nullptr);
        demo.endattract();
        demo.closerecording();
        endcrawl = 0;
        victory = 0;
        missionsuccess = 0;
        config.campaigndone = 0;
        scissoroff();
        // Out of the folder before it goes.
        if (chdir(ZORNA_DATA_DIR) != 0) dir.clear();
    }
};

// The gate in the pilot's sphere that leaves the level, once it is open.
int openexit(int sphere) {
    for (int t = 1; t < maxtransports && t < numtransports; t++) {
        const Transport *g = transports[t];
        if (g && g->spherenum == sphere && g->destination == 0 && g->open) return t;
    }
    return 0;
}

// One turn with the real clock kept at the game's: a jump and a playback's
// start take the game's clock from the real one.
void steadyturn(const std::function<void()> &hands = nullptr, SDL_Keycode key = SDLK_UNKNOWN) {
    frameclock.timebase = uint32_t(int64_t(platform::millis() / 10) - (gametime + 2));
    CampaignTest::flyturn(2, key, hands);
}

// The last mission won through the front end: the platform's two guns fall
// (the fight itself is other tests' work), the mission's own script raises
// the victory, the pilot flies home through the exit gate, and the closing
// crawl starts with the victory's recording replayed behind it, whole. The
// replay starts again when it ends, for as long as the crawl runs, and the
// front end's next game ends both.
TEST_F(CampaignTest, TheWonCampaignReplaysItsVictoryBehindTheCrawl) {
    VictoryData data;
    ASSERT_FALSE(data.dir.empty());
    deploymission("m5", 1);
    // No debriefing screen comes: the frames of the jump's movie and the
    // crawl's blank frames only.
    onmodalframe = [] { EXPECT_EQ(0, modalscreen); };
    const int gun = 30, emd = 31;
    auto hands = [] {
        for (int s : {gun, emd})
            if (players[s] && players[s]->spherenum != 0 && players[s]->deathtimer == 0.0f) players[s]->setenergy(-1);
        Player *me = players[myid];
        if (int t = victory ? openexit(me->spherenum) : 0) steerat(transports[t]->position);
    };
    int32_t victoryat = -1;
    while (!config.campaigndone && gametime < 30000) {
        steadyturn(hands);
        if (victory && victoryat < 0) victoryat = gametime;
    }
    ASSERT_GE(victoryat, 0) << "the platform's fall raised no victory";
    ASSERT_EQ(1, config.campaigndone) << "the pilot never got home";
    const int32_t length = gametime - victoryat;
    EXPECT_EQ(1, endcrawl);
    EXPECT_EQ(0, config.demorecording);
    EXPECT_TRUE(wholerecording("VICTORY.DGZ")) << "the recording is not closed";
    ASSERT_EQ(1, config.demoplaying) << "no replay behind the crawl";
    EXPECT_EQ(1, logged("opened script file VICTORY.SCR"));
    EXPECT_EQ(nullptr, currentmission);

    // The recorded pilots fly: the pilot who won, on the way home.
    ASSERT_TRUE(validpilot(myid) && players[myid]);
    const Vector from = players[myid]->ship.position;
    const int32_t firstpass = demo.playbase;
    for (int i = 0; i < 150 && demo.playbase == firstpass; i++) steadyturn();
    ASSERT_TRUE(validpilot(myid) && players[myid]);
    EXPECT_GT(players[myid]->ship.position.subtract(from).length(), 10.0f) << "the replay stands still";

    // The recording's end: it plays again behind the crawl.
    for (int32_t t = 0; t < 2 * length + 1000 && demo.playbase == firstpass; t += 2) steadyturn();
    EXPECT_NE(firstpass, demo.playbase) << "the replay of " << length << " cs did not start again";
    EXPECT_EQ(1, config.demoplaying);
    EXPECT_EQ(1, endcrawl);
    EXPECT_EQ(2, logged("opened script file VICTORY.SCR"));

    // The pilot opens the menu and the campaign: the replay and the crawl end,
    // and nothing starts after them.
    steadyturn(nullptr, SDLK_ESCAPE);
    ASSERT_EQ(1, config.menuactive);
    frontend.menu = 1;
    frontend.menuitem = 1;
    frontend.loadmenu();
    press(SDLK_RETURN);
    ASSERT_EQ(menucampaign, frontend.menu);
    EXPECT_EQ(0, config.demoplaying);
    EXPECT_EQ(0, endcrawl);
    for (int i = 0; i < 50; i++) steadyturn();
    EXPECT_EQ(0, config.demoplaying);
    EXPECT_EQ(2, logged("opened script file VICTORY.SCR"));
}

// The closing crawl with the victory's replay behind it, by the shortest
// way: the victory raised soon into the last mission, recorded for two
// seconds, and the level left.
void crawlwithreplay() {
    ASSERT_NO_FATAL_FAILURE(CampaignTest::deploymission("m5", 1));
    for (int i = 0; i < 50; i++) steadyturn();
    missionsuccess = 1;
    GCB(myid, eventvictory, 0, 0);
    ASSERT_EQ(1, config.demorecording);
    for (int i = 0; i < 100; i++) steadyturn();
    GCB(myid, eventexitlevel, 0, 0);
    ASSERT_EQ(1, endcrawl);
    ASSERT_EQ(1, config.demoplaying) << "no replay behind the crawl";
}

// Over the crawl the pilot goes to the network menu as a player does (Esc,
// BACK, NETWORK), opens CONNECT or OBSERVE, types a host and presses Enter.
// An attempt that starts no game (nothing listens on the port, a host that
// does not resolve) says why in red and leaves the crawl rolling, with the
// replay behind it looping on; one that joins a real zornad ends both.
TEST_F(CampaignTest, OnlyAConnectThatStartsAGameEndsTheCrawlAndItsReplay) {
    ServerProcess server;
    server.writefile("m2.map", fixturemap());
    int port = 0;
    ASSERT_TRUE(server.startonfreeport(port, {"-nomegaserver"})) << server.output();
    const struct {
        int item;
        const char *host;
        int listening;  // the port is the server's
        int starts;
    } attempts[] = {
        {itemconnect, "127.0.0.1", 0, 0},
        {itemobserve, "zorna-nohost.invalid", 1, 0},
        {itemconnect, "127.0.0.1", 1, 1},
    };
    for (const auto &a : attempts) {
        SCOPED_TRACE(std::string(a.item == itemconnect ? "connect to " : "observe ") + a.host);
        VictoryData data;
        ASSERT_FALSE(data.dir.empty());
        ASSERT_NO_FATAL_FAILURE(crawlwithreplay());
        serverport = a.listening ? port : freeport();
        steadyturn(nullptr, SDLK_ESCAPE);
        ASSERT_EQ(1, config.menuactive);
        for (int i = 0; i < 5; i++) steadyturn(nullptr, SDLK_DOWN);
        steadyturn(nullptr, SDLK_RETURN);  // BACK, the campaign menu's last item
        ASSERT_EQ(1, frontend.menu);
        for (int i = 0; i < 2; i++) steadyturn(nullptr, SDLK_DOWN);
        steadyturn(nullptr, SDLK_RETURN);  // NETWORK
        ASSERT_EQ(menunetwork, frontend.menu);
        for (int i = 0; i < a.item; i++) steadyturn(nullptr, SDLK_DOWN);
        steadyturn(nullptr, SDLK_RETURN);
        ASSERT_EQ(1, frontend.promptactive);
        for (int i = 0; i < 80; i++) pushkey(SDL_KEYDOWN, SDLK_BACKSPACE);  // the last host
        pushtyped(a.host);
        steadyturn(nullptr, SDLK_RETURN);
        EXPECT_EQ(a.starts, std::strncmp(frontend.statustext, "Error", 5) != 0) << frontend.statustext;
        EXPECT_EQ(a.starts, connected);
        EXPECT_EQ(!a.starts, config.menuactive);
        EXPECT_EQ(!a.starts, endcrawl);
        EXPECT_EQ(!a.starts, config.demoplaying);
        // Back to the crawl, for as long as the replay takes to end: it plays
        // again, or nothing follows the game that started.
        if (config.menuactive) steadyturn(nullptr, SDLK_ESCAPE);
        const int32_t pass = demo.playbase;
        for (int i = 0; i < 1500 && (!a.starts || i < 500) && demo.playbase == pass; i++) steadyturn();
        EXPECT_EQ(!a.starts, config.demoplaying);
        EXPECT_EQ(!a.starts, endcrawl);
        EXPECT_EQ(a.starts ? 1 : 2, logged("opened script file VICTORY.SCR")) << "the replay's passes";
        if (connected) netsession.disconnect();
    }
}

// A recording open when a mission is not the campaign's end is closed whole
// and replays nothing: at a failed mission's debriefing, and at a briefing
// opened from the menu in the middle of a mission whose victory has been
// raised, even when a campaign was won before.
TEST_F(CampaignTest, ARecordingOpenAtAFailureOrABriefingIsClosedAndNotReplayed) {
    VictoryData data;
    ASSERT_FALSE(data.dir.empty());
    config.campaigndone = 1;
    deploymission("m5", 1);
    for (int i = 0; i < 100; i++) steadyturn();
    GCB(myid, eventvictory, 0, 0);
    ASSERT_EQ(1, config.demorecording);
    for (int i = 0; i < 100; i++) steadyturn();
    int debriefs = 0;
    onmodalframe = [&] {
        if (debriefs++ == 0) {
            EXPECT_EQ(menudebrieffailure, frontend.menu);
            EXPECT_EQ(0, config.demorecording) << "still recording on the debriefing";
        }
        press(SDLK_TAB);
        press(SDLK_RETURN);
    };
    missionsuccess = 0;
    GCB(myid, eventexitlevel, 0, 0);
    EXPECT_EQ(1, debriefs);
    EXPECT_TRUE(wholerecording("VICTORY.DGZ")) << "the recording is not closed";
    EXPECT_EQ(0, config.demoplaying);
    for (int i = 0; i < 20; i++) steadyturn();
    EXPECT_EQ(0, config.demoplaying);
    EXPECT_EQ(0, logged("opened script file VICTORY.SCR"));

    // The next attempt wins the platform, and the pilot opens a new campaign
    // from the menu before flying home.
    ASSERT_EQ(0, unlink("VICTORY.DGZ"));
    deploymission("m5", 1);
    for (int i = 0; i < 100; i++) steadyturn();
    missionsuccess = 1;
    GCB(myid, eventvictory, 0, 0);
    ASSERT_EQ(1, config.demorecording);
    for (int i = 0; i < 100; i++) steadyturn();
    steadyturn(nullptr, SDLK_ESCAPE);
    ASSERT_EQ(1, config.menuactive);
    frontend.menu = menucampaign;
    frontend.menuitem = 0;
    frontend.loadmenu();
    int briefings = 0;
    onmodalframe = [&] {
        if (briefings++ == 0) {
            EXPECT_EQ(menubriefing, frontend.menu);
            EXPECT_EQ(0, config.demorecording) << "still recording on the briefing";
            EXPECT_EQ(0, config.demoplaying) << "a replay behind the briefing";
            EXPECT_TRUE(wholerecording("VICTORY.DGZ")) << "the recording is not closed";
        }
        mousex = 10, mousey = 470;
        press(SDLK_RETURN);  // ABORT
    };
    press(SDLK_RETURN);  // NEW CAMPAIGN
    EXPECT_EQ(1, briefings);
    EXPECT_EQ(0, config.demoplaying);
    EXPECT_EQ(0, logged("opened script file VICTORY.SCR"));
}

}  // namespace

// Chat lines to everyone and to the team reach other clients through a real
// server, one step at a time: Enter sends the typed line and closes the
// entry, and the line has reached the pilots before the next step begins; a
// pilot of another team hears only the lines to all; an empty line sends
// nothing (the line after it is the next one everybody hears, and the
// server forwarded no other).
TEST(FrontEndChat, LinesReachOtherClientsThroughTheServer) {
    ServerProcess server;
    server.writefile("m2.map", fixturemap());
    int port = freeport();
    ASSERT_TRUE(server.start({"-port", std::to_string(port), "-nomegaserver"}));
    ASSERT_TRUE(server.waitfor("Up and happy", hangms)) << server.output();
    const char *dir = server.dir.c_str();
    // A listener stays until the test is done with it: longer than the
    // waits a failing test runs one after another, under ctest's limit.
    const int listenms = 4 * hangms;
    // A listening pilot passes on each line its HUD shows when it comes
    // ("hud <sender>|<text>"), so the test reads them in the order they came.
    auto listener = [dir, port, listenms](const char *name, int team) {
        return [dir, port, listenms, name, team](PeerSide &s) {
            if (!peerconnect(s, dir, port, name, hangms)) return s.say("failed %s", netsession.status);
            players[myid]->setteam(team);
            netsession.sendteamchange();
            s.say("ready slot=%d", myid);
            size_t passed = 0;
            auto done = [&s, &passed] {
                for (; passed < hudlines().size(); passed++) s.say("hud %s", hudlines()[passed].c_str());
                return s.told("done") != 0;
            };
            if (!s.until(done, listenms)) s.say("failed never told done");
        };
    };
    // The team each pilot chose is the server's before a line is said (the
    // change goes by TCP, a chat line by UDP, so nothing else orders them).
    auto joined = [&server](Peer &p, int team) {
        std::string line = p.expect("ready", hangms);
        ASSERT_EQ(0u, line.rfind("ready slot=", 0)) << line;
        std::string change = "got team change player " + line.substr(11) + " to team " + std::to_string(team) + "\n";
        ASSERT_TRUE(server.waitfor(change.c_str(), hangms)) << "no \"" << change << "\" in:\n" << server.output();
    };
    Peer mate, rival, talker;
    mate.start(listener("Mate", 2));
    rival.start(listener("Rival", 3));
    ASSERT_NO_FATAL_FAILURE(joined(mate, 2));
    ASSERT_NO_FATAL_FAILURE(joined(rival, 3));
    talker.start([dir, port](PeerSide &s) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (!platform::videoinit(nullptr)) return s.say("failed no SDL");
        if (!peerconnect(s, dir, port, "Talker", hangms)) return s.say("failed %s", netsession.status);
        players[myid]->setteam(2);
        netsession.sendteamchange();
        frontend = FrontEnd();
        config.menuactive = 0;
        config.consoleactive = 0;
        s.say("ready slot=%d", myid);
        if (!s.waitcmd("team", hangms)) return s.say("failed never told team");
        openchat(1);
        for (const char *c = "bravo only"; *c; c++) frontend.typed(*c);
        frontend.typed(13);
        s.say("team chatmode=%d", config.chatmode);
        // Typed as a player types it: the keys, Shift among them, through
        // the window's own key handling, linked to the front end as start-up
        // links it.
        if (!s.waitcmd("all", hangms)) return s.say("failed never told all");
        fillfrontendseams();
        flightinput = 1;
        config.keyboardinput = 1;
        pushtyped("[Hello there! Who?");
        pushkey(SDL_KEYDOWN, SDLK_RETURN);
        readinput();
        s.say("all chatmode=%d", config.chatmode);
        if (!s.waitcmd("empty", hangms)) return s.say("failed never told empty");
        openchat(2);
        frontend.typed(13);
        s.say("empty chatmode=%d", config.chatmode);
        if (!s.waitcmd("next", hangms)) return s.say("failed never told next");
        openchat(2);
        for (const char *c = "after nothing"; *c; c++) frontend.typed(*c);
        frontend.typed(13);
        s.say("next chatmode=%d", config.chatmode);
        if (!s.waitcmd("done", hangms)) return s.say("failed never told done");
    });
    ASSERT_NO_FATAL_FAILURE(joined(talker, 2));
    // The talker's chat lines a listener's HUD showed, in their order, up to
    // and with `last`: only `last` when that is the one line that came. A
    // line of the listener's other than a HUD line (a time-out, its failure)
    // ends them too.
    auto heardupto = [](Peer &p, const std::string &last) {
        std::vector<std::string> lines;
        do {
            std::string line = p.expect("hud Talker|[", hangms);
            lines.push_back(line.empty() ? "no chat line within " + std::to_string(hangms / 1000) + " s" : line);
        } while (lines.back().rfind("hud ", 0) == 0 && lines.back() != last);
        return lines;
    };
    using Lines = std::vector<std::string>;

    talker.tell("team");
    ASSERT_EQ("team chatmode=0", talker.expect("team", hangms)) << "Enter did not close the team's entry";
    const std::string team = "hud Talker|[Bravo TEAM] bravo only";
    ASSERT_EQ(Lines{team}, heardupto(mate, team));

    talker.tell("all");
    ASSERT_EQ("all chatmode=0", talker.expect("all", hangms)) << "Enter did not close the entry";
    const std::string all = "hud Talker|[ALL] Hello there! Who?";
    ASSERT_EQ(Lines{all}, heardupto(mate, all));
    // The team's line was relayed before this one was typed: had the rival
    // been sent it, it would come first.
    ASSERT_EQ(Lines{all}, heardupto(rival, all)) << "the rival heard another team's line";

    talker.tell("empty");
    ASSERT_EQ("empty chatmode=0", talker.expect("empty", hangms)) << "an empty line left the entry open";
    talker.tell("next");
    ASSERT_EQ("next chatmode=0", talker.expect("next", hangms));
    const std::string next = "hud Talker|[ALL] after nothing";
    EXPECT_EQ(Lines{next}, heardupto(mate, next)) << "the empty line was sent";
    EXPECT_EQ(Lines{next}, heardupto(rival, next)) << "the empty line was sent";
    // Both have heard the last line, so the server has forwarded every line
    // said before it.
    EXPECT_EQ(2, server.count("forwarding all talk event")) << server.output();
    EXPECT_EQ(1, server.count("forwarding team talk event")) << server.output();
    for (Peer *p : {&mate, &rival, &talker}) p->tell("done");
}
