// Debug output, the pilot record with "default.cfg", and "zorna.ini".
// Every test runs in a fresh temporary working directory, since the files
// live in the working directory.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <string>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "client/config/configlimits.h"
#include "client/config/dprint.h"
#include "client/config/inifile.h"
#include "client/config/iniwriter.h"
#include "client/config/pilotconfig.h"
#include "tests/client/inifiles.h"
#include "tests/devicenodes.h"
#include "tests/polluntil.h"

namespace {

std::vector<std::string> logged;

void capture(const char *line) { logged.push_back(line); }

int eyehistoryclears = 0;

void counteyehistoryclear() { eyehistoryclears++; }

void writefile(const char *name, const std::string &bytes) {
    FILE *f = fopen(name, "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    fclose(f);
}

std::string readfile(const char *name) {
    std::string out;
    FILE *f = fopen(name, "rb");
    if (!f) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    fclose(f);
    return out;
}

bool exists(const char *name) { return access(name, F_OK) == 0; }

std::string recordbytes(const PilotConfig &c) { return std::string(reinterpret_cast<const char *>(&c), sizeof c); }

int32_t i32at(const std::string &bytes, size_t offset) {
    const unsigned char *p = reinterpret_cast<const unsigned char *>(bytes.data()) + offset;
    return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// A working directory of its own and a clean program state for every test.
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getcwd(olddir, sizeof olddir), nullptr);
        snprintf(tmpdir, sizeof tmpdir, "/tmp/configtestXXXXXX");
        ASSERT_NE(mkdtemp(tmpdir), nullptr);
        ASSERT_EQ(chdir(tmpdir), 0);
        config = PilotConfig{};
        noprimarybuffer = 0;
        distressoff = 0;
        stupidstatemachines = 1;
        cleareyehistoryhook = nullptr;
        logged.clear();
        setdprinthandler(capture);
    }

    void TearDown() override {
        setdprinthandler(nullptr);
        cleareyehistoryhook = nullptr;
        DIR *d = opendir(".");
        if (d) {
            while (dirent *e = readdir(d)) {
                if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")) unlink(e->d_name);
            }
            closedir(d);
        }
        ASSERT_EQ(chdir(olddir), 0);
        rmdir(tmpdir);
    }

    // The lines logged between "CONFIG START:" and "CONFIG END" of the
    // last reading, checking that both markers are there.
    std::vector<std::string> inilines() {
        std::vector<std::string> body;
        EXPECT_GE(logged.size(), 2u);
        if (logged.size() < 2) return body;
        EXPECT_EQ(logged.front(), "CONFIG START:\n");
        EXPECT_EQ(logged.back(), "CONFIG END\n");
        body.assign(logged.begin() + 1, logged.end() - 1);
        return body;
    }

    char olddir[4096];
    char tmpdir[64];
};

// ---------------------------------------------------------------- dprint

using DebugOutputTest = ConfigTest;

TEST_F(DebugOutputTest, WithoutHandlerNothingHappens) {
    setdprinthandler(nullptr);
    dprint("lost %d\n", 1);
    EXPECT_TRUE(logged.empty());
    EXPECT_FALSE(exists("debug.out"));
}

TEST_F(DebugOutputTest, FormatsAndCutsTo999Characters) {
    dprint("argv[%d] = %s\n", 2, "-connect");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], "argv[2] = -connect\n");

    std::string longtext(2000, 'a');
    dprint("%s", longtext.c_str());
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[1], std::string(999, 'a'));
}

TEST_F(DebugOutputTest, AppendDebugOutAppendsAndNeverTruncates) {
    writefile("debug.out", "earlier run\n");
    appenddebugout("one\n");
    appenddebugout("two");
    setdprinthandler(appenddebugout);
    dprint(" and %d\n", 3);
    EXPECT_EQ(readfile("debug.out"), "earlier run\none\ntwo and 3\n");
}

// appenddebugout in a child, so an open that waits fails the test instead of
// holding the suite: true when the child ended within 20 s.
bool appendsinchild(const char *line) {
    pid_t pid = fork();
    if (pid == 0) {
        appenddebugout(line);
        _exit(0);
    }
    int status = 0;
    bool ended = pid > 0 && polluntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 20000, 1000);
    if (pid > 0 && !ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A "debug.out" that is no regular file is not written: the line is lost at
// once, as when the log cannot be opened, and what stands there stays as it
// was. A pipe with no reader would hold the program before its window
// opened; one with a reader would take the lines. Once a regular file
// stands there again it gets the next line, and the lost one is not held
// back for it.
TEST_F(DebugOutputTest, AppendDebugOutWritesOnlyARegularFile) {
    int reader = -1;
    const struct {
        const char *what;
        std::function<void()> make;
        mode_t type;
    } cases[] = {
        {"a directory", [] { ASSERT_EQ(mkdir("debug.out", 0755), 0); }, S_IFDIR},
        {"a pipe with no reader", [] { ASSERT_EQ(mkfifo("debug.out", 0600), 0); }, S_IFIFO},
        {"a pipe with a reader",
         [&] {
             ASSERT_EQ(mkfifo("debug.out", 0600), 0);
             reader = open("debug.out", O_RDONLY | O_NONBLOCK);
             ASSERT_GE(reader, 0);
         },
         S_IFIFO},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        EXPECT_TRUE(appendsinchild("lost\n")) << "the append did not end at once";
        struct stat st;
        ASSERT_EQ(lstat("debug.out", &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.type);
        if (reader >= 0) {
            char got[16];
            EXPECT_LE(read(reader, got, sizeof got), 0) << "a line went into the pipe";
            close(reader);
            reader = -1;
        }
        ASSERT_EQ(remove("debug.out"), 0);  // a directory still empty: nothing went into it
        appenddebugout("kept\n");
        EXPECT_EQ(readfile("debug.out"), "kept\n");
        ASSERT_EQ(remove("debug.out"), 0);
    }
}

// ---------------------------------------------------- PilotConfig, default.cfg

using PilotConfigTest = ConfigTest;

// A record with every kind of field set to something recognisable.
PilotConfig samplerecord() {
    PilotConfig c{};
    snprintf(c.pilotname, sizeof c.pilotname, "Ace");
    snprintf(c.savename, sizeof c.savename, "save3");
    snprintf(c.datapath, sizeof c.datapath, "/srv/zorna");
    snprintf(c.serverhost, sizeof c.serverhost, "server.example");
    c.team = 3;
    c.vehicle = 5;
    c.viewslot = 62;
    c.spintarget = 7;
    c.chatmode = 2;
    c.totalscore = -1234;
    c.missionnumber = 4;
    c.replacements = -2;
    snprintf(c.hostmap, sizeof c.hostmap, "m2.map");
    snprintf(c.teamplay, sizeof c.teamplay, "tag");
    c.latency = 200;
    snprintf(c.teamalloc, sizeof c.teamalloc, "auto");
    c.windowwidth = 1024;
    c.windowheight = 768;
    c.ambient = 0.25f;
    c.xsens = 1.5f;
    c.ysens = 0.75f;
    c.xaxis = 3;
    c.yaxis = 2;
    c.mousebuttonmap[0] = 1;
    c.mousebuttonmap[1] = 0;
    c.mousebuttonmap[2] = 3;
    for (int i = 0; i < joyaxismapsize; i++) c.joyaxes[i] = static_cast<uint8_t>(5 - i);
    for (int i = 0; i < joybuttonmapsize; i++) c.joybuttons[i] = static_cast<uint8_t>(15 - i);
    memcpy(c.keys, "abcdefghijkl", keycount);
    c.reserved4e8[2] = 32767;
    c.cameradistance = 59;
    c.ffgain = 100;
    snprintf(c.world, sizeof c.world, "sphere1.map");
    c.volumes[1] = 100;
    c.usesound = 1;
    c.autosave = 1;
    c.dynamiclights = 7;
    c.textureformat = glrgba4;
    c.minfilter = gllinearmipmaplinear;
    c.fog = 2;
    c.bluescreen = -3;
    c.timeontarget = 0x01020304;
    return c;
}

TEST_F(PilotConfigTest, SavedFileIsTheRecordAtItsOffsets) {
    config = samplerecord();
    ASSERT_EQ(saveconfig("default.cfg"), 1);
    std::string bytes = readfile("default.cfg");
    ASSERT_EQ(bytes.size(), 1696u);
    EXPECT_EQ(bytes.compare(0x000, 4, "Ace\0", 4), 0);
    EXPECT_EQ(bytes.compare(0x00B, 6, "save3\0", 6), 0);
    EXPECT_EQ(bytes.compare(0x01B, 10, "/srv/zorna"), 0);
    EXPECT_EQ(bytes.compare(0x06B, 14, "server.example"), 0);
    EXPECT_EQ(static_cast<uint8_t>(bytes[0x26B]), 3);
    EXPECT_EQ(static_cast<uint8_t>(bytes[0x26C]), 5);
    EXPECT_EQ(i32at(bytes, 0x280), 62);
    EXPECT_EQ(i32at(bytes, 0x29C), 2);
    EXPECT_EQ(i32at(bytes, 0x2B4), -1234);
    EXPECT_EQ(static_cast<uint8_t>(bytes[0x2B8]), 4);
    EXPECT_EQ(static_cast<int8_t>(bytes[0x2B9]), -2);
    EXPECT_EQ(bytes.compare(0x2BC, 6, "m2.map"), 0);
    EXPECT_EQ(static_cast<uint8_t>(bytes[0x40C]), 200);
    EXPECT_EQ(bytes.compare(0x40D, 4, "auto"), 0);
    EXPECT_EQ(i32at(bytes, 0x478), 1024);
    EXPECT_EQ(i32at(bytes, 0x47C), 768);
    float ambient;
    memcpy(&ambient, bytes.data() + 0x480, 4);
    EXPECT_EQ(ambient, 0.25f);
    EXPECT_EQ(static_cast<uint8_t>(bytes[0x48C]), 3);
    EXPECT_EQ(static_cast<uint8_t>(bytes[0x490]), 1);
    EXPECT_EQ(static_cast<uint8_t>(bytes[0x498]), 5);
    EXPECT_EQ(static_cast<uint8_t>(bytes[0x4A4]), 15);
    EXPECT_EQ(bytes.compare(0x4BC, 12, "abcdefghijkl"), 0);
    EXPECT_EQ(i32at(bytes, 0x4F0), 32767);
    EXPECT_EQ(i32at(bytes, 0x538), 59);
    EXPECT_EQ(i32at(bytes, 0x540), 100);
    EXPECT_EQ(bytes.compare(0x545, 11, "sphere1.map"), 0);
    EXPECT_EQ(i32at(bytes, 0x65C), 100);
    EXPECT_EQ(static_cast<uint8_t>(bytes[0x664]), 1);
    EXPECT_EQ(static_cast<uint8_t>(bytes[0x669]), 1);
    EXPECT_EQ(i32at(bytes, 0x66C), 7);
    EXPECT_EQ(i32at(bytes, 0x670), 0x8056);
    EXPECT_EQ(i32at(bytes, 0x674), 0x2703);
    EXPECT_EQ(static_cast<uint8_t>(bytes[0x67A]), 2);
    EXPECT_EQ(static_cast<int8_t>(bytes[0x682]), -3);
    EXPECT_EQ(i32at(bytes, 0x69C), 0x01020304);
}

TEST_F(PilotConfigTest, SavedRecordReadsBackEqual) {
    PilotConfig saved = samplerecord();
    config = saved;
    ASSERT_EQ(saveconfig("default.cfg"), 1);
    EXPECT_FALSE(exists("default.cfg.tmp"));
    config = PilotConfig{};
    EXPECT_EQ(loadconfig("default.cfg"), 1);
    EXPECT_EQ(recordbytes(config), recordbytes(saved));
    EXPECT_TRUE(logged.empty()) << logged[0];
}

TEST_F(PilotConfigTest, SaveReplacesWholeFileAndFailsCleanly) {
    writefile("default.cfg", std::string(5000, 'x'));
    config = samplerecord();
    ASSERT_EQ(saveconfig("default.cfg"), 1);
    EXPECT_EQ(readfile("default.cfg"), recordbytes(config));

    // An unwritable place: failure is reported and nothing is left behind.
    EXPECT_EQ(saveconfig("nodir/default.cfg"), 0);
    EXPECT_FALSE(exists("nodir"));
    // A directory in the way of the rename: the old target and no temporary remain.
    ASSERT_EQ(mkdir("blocked.cfg", 0755), 0);
    EXPECT_EQ(saveconfig("blocked.cfg"), 0);
    EXPECT_FALSE(exists("blocked.cfg.tmp"));
    rmdir("blocked.cfg");
}

// A linked "default.cfg" is saved into the file the link names, beside it,
// and stays a link; an existing file that cannot or should not be written is
// refused, logged and left exactly as it was.
TEST_F(PilotConfigTest, SaveWritesThroughLinksAndRefusesReadOnlyFiles) {
    ASSERT_EQ(mkdir("real", 0755), 0);
    writefile("real/settings.cfg", "old");
    ASSERT_EQ(symlink("real/settings.cfg", "default.cfg"), 0);
    // A chain of links, the last one relative to its own directory.
    ASSERT_EQ(symlink("settings.cfg", "real/second.cfg"), 0);
    ASSERT_EQ(symlink("real/second.cfg", "chain.cfg"), 0);
    config = samplerecord();
    ASSERT_EQ(saveconfig("default.cfg"), 1);
    struct stat st;
    ASSERT_EQ(lstat("default.cfg", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readfile("real/settings.cfg"), recordbytes(config));
    EXPECT_FALSE(exists("real/settings.cfg.tmp"));
    EXPECT_FALSE(exists("default.cfg.tmp"));
    config.team = 4;
    ASSERT_EQ(saveconfig("chain.cfg"), 1);
    ASSERT_EQ(lstat("chain.cfg", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(lstat("real/second.cfg", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readfile("real/settings.cfg"), recordbytes(config));
    // A dangling link creates the file it names.
    ASSERT_EQ(symlink("real/new.cfg", "dangling.cfg"), 0);
    ASSERT_EQ(saveconfig("dangling.cfg"), 1);
    EXPECT_EQ(readfile("real/new.cfg"), recordbytes(config));
    // A loop of links is refused.
    ASSERT_EQ(symlink("loopb.cfg", "loopa.cfg"), 0);
    ASSERT_EQ(symlink("loopa.cfg", "loopb.cfg"), 0);
    logged.clear();
    EXPECT_EQ(saveconfig("loopa.cfg"), 0);
    EXPECT_EQ(logged.size(), 1u);

    // A file the player made read-only, reached directly or through a link.
    writefile("locked.cfg", "keep");
    ASSERT_EQ(chmod("locked.cfg", 0444), 0);
    ASSERT_EQ(symlink("locked.cfg", "lockedlink.cfg"), 0);
    // The reason handed back (the launcher shows it) is the logged one.
    for (const char *name : {"locked.cfg", "lockedlink.cfg"}) {
        SCOPED_TRACE(name);
        logged.clear();
        std::string why;
        EXPECT_EQ(saveconfig(name, &why), 0);
        EXPECT_EQ(readfile("locked.cfg"), "keep");
        ASSERT_EQ(stat("locked.cfg", &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0444u);
        EXPECT_FALSE(exists("locked.cfg.tmp"));
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(logged[0], "config: locked.cfg is not writable, not saved\n");
        EXPECT_EQ(why, "locked.cfg is not writable");
    }
    // A writable file keeps its permissions across the save.
    writefile("private.cfg", "x");
    ASSERT_EQ(chmod("private.cfg", 0600), 0);
    ASSERT_EQ(saveconfig("private.cfg"), 1);
    ASSERT_EQ(stat("private.cfg", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    unlink("real/settings.cfg");
    unlink("real/second.cfg");
    unlink("real/new.cfg");
    rmdir("real");
}

// Where a settings file's links end at something that is no regular file (a
// pipe, a directory, and, when the test runs as root, a device node of its
// own), every writer of the settings files leaves it as it is, reached
// directly or through a link: the save fails and the log says why. Before, a
// save renamed the record over the pipe or the device.
TEST_F(PilotConfigTest, SavesNeverReplaceWhatIsNoRegularFile) {
    config = samplerecord();
    IniSettings ini;
    launcherdefaults(&ini);
    const struct {
        const char *name;
        std::function<int(const char *)> write;
    } writers[] = {
        {"saveconfig", [](const char *name) { return saveconfig(name); }},
        {"writeinifile", [&](const char *name) { return writeinifile(&ini, name); }},
    };
    // The node is the test's own, so a save that replaced it would replace
    // nothing of the machine's.
    const dev_t device = makedev(1, 3);
    struct Kind {
        const char *name;
        std::function<int(const char *)> make;
        mode_t type;
    };
    std::vector<Kind> kinds = {
        {"pipe", [](const char *name) { return mkfifo(name, 0600); }, S_IFIFO},
        {"dir", [](const char *name) { return mkdir(name, 0700); }, S_IFDIR},
    };
    if (canmakedevicenodes())
        kinds.push_back({"device", [&](const char *name) { return mknod(name, S_IFCHR | 0600, device); }, S_IFCHR});
    for (const auto &w : writers) {
        for (const Kind &k : kinds) {
            for (const char *path : {k.name, "settings.lnk"}) {
                SCOPED_TRACE(std::string(w.name) + " to " + path + ", a " + k.name);
                ASSERT_EQ(k.make(k.name), 0);
                ASSERT_EQ(symlink(k.name, "settings.lnk"), 0);
                logged.clear();
                EXPECT_EQ(w.write(path), 0);
                EXPECT_EQ(logged, std::vector<std::string>{std::string("config: ") + k.name +
                                                           " is not a regular file, not saved\n"});
                std::string why;
                EXPECT_EQ(writesettingsfile(path, "x", 1, &why), 0);
                EXPECT_EQ(why, std::string(k.name) + " is not a regular file");
                struct stat st;
                ASSERT_EQ(lstat(k.name, &st), 0);
                EXPECT_EQ(st.st_mode & S_IFMT, k.type);
                if (k.type == S_IFCHR) {
                    EXPECT_EQ(st.st_rdev, device);
                }
                ASSERT_EQ(lstat("settings.lnk", &st), 0);
                EXPECT_TRUE(S_ISLNK(st.st_mode));
                ASSERT_EQ(remove("settings.lnk"), 0);
                ASSERT_EQ(remove(k.name), 0);  // a directory still empty: nothing went into it
            }
        }
    }
}

TEST_F(PilotConfigTest, MissingFileSetsItsDefaultsAndKeepsOtherFields) {
    memset(&config, 0x55, sizeof config);
    EXPECT_EQ(loadconfig("default.cfg"), 0);
    EXPECT_STREQ(config.pilotname, "PILOT");
    EXPECT_EQ(config.team, 0);
    EXPECT_EQ(config.vehicle, 0);
    EXPECT_EQ(config.keymenu, 0);
    EXPECT_EQ(config.reserved274, 0);
    EXPECT_EQ(config.chaseview, 0);
    EXPECT_EQ(config.reserved290, 0);
    EXPECT_EQ(config.paused, 0);
    EXPECT_EQ(config.menuactive, 1);
    EXPECT_EQ(config.consoleactive, 0);
    EXPECT_EQ(config.scoreboardshown, 0);
    EXPECT_EQ(config.movieplaying, 0);
    EXPECT_EQ(config.windowwidth, 640);
    EXPECT_EQ(config.windowheight, 480);
    EXPECT_EQ(config.ambient, 0.1f);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(config.reserved4e8[i], 32767);
        EXPECT_EQ(config.reserved4f8[i], 32767);
        EXPECT_EQ(config.reserved508[i], 32767);
    }
    EXPECT_EQ(config.joystickmode, 0);
    EXPECT_EQ(config.virtualcockpit, 0);
    EXPECT_EQ(config.padlock, 0);
    EXPECT_EQ(config.shotnumber, 0);
    EXPECT_EQ(config.cameradistance, 5);
    EXPECT_EQ(config.viewslot, 0);
    EXPECT_EQ(config.flashtime, 0);
    EXPECT_EQ(config.reserved544, 0);
    EXPECT_STREQ(config.world, "sphere1.map");
    EXPECT_STREQ(config.datapath, ".");
    EXPECT_EQ(config.lastheard, 0);
    EXPECT_EQ(config.lastshipsend, 0);
    EXPECT_EQ(config.shipstatemark, 0);
    EXPECT_EQ(config.loopstarttime, 0);
    EXPECT_EQ(config.nosend, 0);
    EXPECT_EQ(config.demorecording, 0);
    EXPECT_EQ(config.demoplaying, 0);
    EXPECT_EQ(config.usesound, 1);
    EXPECT_EQ(config.fullscreen, 1);
    EXPECT_EQ(config.music, 1);
    EXPECT_EQ(config.cdmusic, 1);
    EXPECT_EQ(config.autoload, 1);
    EXPECT_EQ(config.autosave, 1);
    EXPECT_EQ(config.fmv, 1);
    EXPECT_EQ(config.animatetextures, 1);
    // Fields the defaults do not name keep what they held.
    EXPECT_EQ(config.savename[0], 0x55);
    EXPECT_EQ(config.spintarget, 0x55555555);
    EXPECT_EQ(config.ffgain, 0x55555555);
    EXPECT_EQ(config.usepovhat, 0x55);

    // A file that opens but cannot be read counts as missing.
    memset(&config, 0x55, sizeof config);
    ASSERT_EQ(mkdir("default.cfg", 0755), 0);
    EXPECT_EQ(loadconfig("default.cfg"), 0);
    rmdir("default.cfg");
    EXPECT_STREQ(config.pilotname, "PILOT");
    EXPECT_EQ(config.menuactive, 1);
}

TEST_F(PilotConfigTest, ShortFileReplacesOnlyItsLeadingBytes) {
    setconfigdefaults();
    resetrunstate();
    PilotConfig before = config;
    writefile("default.cfg", std::string(100, 'Q'));
    EXPECT_EQ(loadconfig("default.cfg"), 1);
    // pilotname and savename come from the file, cut to end inside their fields.
    EXPECT_STREQ(config.pilotname, "QQQQQQQQQQ");
    EXPECT_STREQ(config.savename, "QQQQQQQQQQQQQQQ");
    // The first 73 bytes of datapath come from the file; its old end stays.
    EXPECT_EQ(std::string(config.datapath, 73), std::string(73, 'Q'));
    EXPECT_EQ(memcmp(config.datapath + 73, before.datapath + 73, datapathsize - 73), 0);
    std::string after = recordbytes(config), old = recordbytes(before);
    EXPECT_EQ(after.substr(100), old.substr(100));

    writefile("default.cfg", "");
    config = before;
    EXPECT_EQ(loadconfig("default.cfg"), 1);
    EXPECT_EQ(recordbytes(config), old);
}

// A record cut short in zeros: where it ends before the server's fields they
// keep the fresh record's values, and where its zeros reach them the empty
// words and the latency of 0 take those values too, so a server started
// from the menu gets a map, a mode, an allocation and a latency it takes.
TEST_F(PilotConfigTest, ARecordCutShortStillGivesTheServerItsWords) {
    const size_t lengths[] = {100, offsetof(PilotConfig, hostmap), 1000, 1100, sizeof(PilotConfig)};
    for (size_t n : lengths) {
        SCOPED_TRACE(n);
        setconfigdefaults();
        resetrunstate();
        writefile("default.cfg", std::string(n, '\0'));
        EXPECT_EQ(loadconfig("default.cfg"), 1);
        EXPECT_STREQ(config.hostmap, "tag2.map");
        EXPECT_STREQ(config.teamplay, "free");
        EXPECT_STREQ(config.teamalloc, "manual");
        EXPECT_EQ(config.latency, 75);
    }
}

TEST_F(PilotConfigTest, HostileFileLoadsSafely) {
    writefile("default.cfg", std::string(1696, '\xFF'));
    EXPECT_EQ(loadconfig("default.cfg"), 1);
    // The words the front end draws are damaged: each takes its default.
    EXPECT_STREQ(config.pilotname, "PILOT");
    EXPECT_STREQ(config.savename, "save0");
    EXPECT_STREQ(config.serverhost, "localhost");
    EXPECT_STREQ(config.hostmap, "tag2.map");
    EXPECT_STREQ(config.teamplay, "free");
    EXPECT_STREQ(config.teamalloc, "manual");
    // The others end inside their fields.
    EXPECT_EQ(strlen(config.datapath), sizeof config.datapath - 1);
    EXPECT_EQ(strlen(config.reserved16b), sizeof config.reserved16b - 1);
    EXPECT_EQ(strlen(config.world), sizeof config.world - 1);
    EXPECT_EQ(config.team, 0);
    EXPECT_EQ(config.vehicle, 0);
    EXPECT_EQ(config.viewslot, 0);
    EXPECT_EQ(config.spintarget, 1);
    EXPECT_EQ(config.chatmode, 0);
    EXPECT_EQ(config.xaxis, 0);
    EXPECT_EQ(config.yaxis, 1);
    EXPECT_EQ(config.mousebuttonmap[0], 0);
    EXPECT_EQ(config.mousebuttonmap[1], 2);
    EXPECT_EQ(config.mousebuttonmap[2], 3);
    for (int i = 0; i < joyaxismapsize; i++) EXPECT_EQ(config.joyaxes[i], i);
    for (int i = 0; i < joybuttonmapsize; i++) EXPECT_EQ(config.joybuttons[i], i);
    EXPECT_EQ(config.cameradistance, 25);
    EXPECT_EQ(config.dynamiclights, 1);
    EXPECT_EQ(config.ffgain, 99);
    EXPECT_EQ(config.windowwidth, 640);
    EXPECT_EQ(config.windowheight, 480);
    EXPECT_EQ(config.textureformat, glrgba);
    EXPECT_EQ(config.minfilter, gllinearmipmapnearest);
    // All-ones bytes are NaN in every float field.
    EXPECT_EQ(config.ambient, 0.1f);
    EXPECT_EQ(config.xsens, 1.0f);
    EXPECT_EQ(config.ysens, 1.0f);
    // Fields no table is indexed with are taken as they stand.
    EXPECT_EQ(config.bluescreen, -1);
    EXPECT_EQ(config.latency, 255);
    EXPECT_FALSE(logged.empty());
}

// A text field holding the text and zeros after it, as a damaged word is
// left once it is replaced.
void setword(char *field, size_t size, const char *text) {
    memset(field, 0, size);
    copytext(field, size, text);
}

// One field out of range at a time: only that field falls back, and the
// values at the edges of each range are kept.
TEST_F(PilotConfigTest, EachIndexIsRangeChecked) {
    struct Case {
        const char *name;
        std::function<void(PilotConfig &)> set;
        std::function<bool(const PilotConfig &)> expect;
        bool changed;
    };
    const Case cases[] = {
        {"team 6 kept", [](PilotConfig &c) { c.team = 6; }, [](const PilotConfig &c) { return c.team == 6; }, false},
        {"team 7", [](PilotConfig &c) { c.team = 7; }, [](const PilotConfig &c) { return c.team == 0; }, true},
        {"vehicle 6", [](PilotConfig &c) { c.vehicle = 6; }, [](const PilotConfig &c) { return c.vehicle == 0; }, true},
        {"viewslot 62 kept", [](PilotConfig &c) { c.viewslot = 62; },
         [](const PilotConfig &c) { return c.viewslot == 62; }, false},
        {"viewslot 63", [](PilotConfig &c) { c.viewslot = 63; }, [](const PilotConfig &c) { return c.viewslot == 0; },
         true},
        {"viewslot -1", [](PilotConfig &c) { c.viewslot = -1; }, [](const PilotConfig &c) { return c.viewslot == 0; },
         true},
        {"spintarget 0 kept", [](PilotConfig &c) { c.spintarget = 0; },
         [](const PilotConfig &c) { return c.spintarget == 0; }, false},
        {"spintarget 99", [](PilotConfig &c) { c.spintarget = 99; },
         [](const PilotConfig &c) { return c.spintarget == 1; }, true},
        {"chatmode 3", [](PilotConfig &c) { c.chatmode = 3; }, [](const PilotConfig &c) { return c.chatmode == 0; },
         true},
        {"dynamiclights 8", [](PilotConfig &c) { c.dynamiclights = 8; },
         [](const PilotConfig &c) { return c.dynamiclights == 1; }, true},
        {"dynamiclights 0 kept", [](PilotConfig &c) { c.dynamiclights = 0; },
         [](const PilotConfig &c) { return c.dynamiclights == 0; }, false},
        {"cameradistance 5 kept", [](PilotConfig &c) { c.cameradistance = 5; },
         [](const PilotConfig &c) { return c.cameradistance == 5; }, false},
        {"cameradistance 3", [](PilotConfig &c) { c.cameradistance = 3; },
         [](const PilotConfig &c) { return c.cameradistance == 25; }, true},
        {"cameradistance 60", [](PilotConfig &c) { c.cameradistance = 60; },
         [](const PilotConfig &c) { return c.cameradistance == 25; }, true},
        {"xaxis 4", [](PilotConfig &c) { c.xaxis = 4; }, [](const PilotConfig &c) { return c.xaxis == 0; }, true},
        {"yaxis 9", [](PilotConfig &c) { c.yaxis = 9; }, [](const PilotConfig &c) { return c.yaxis == 1; }, true},
        {"mousebuttonmap[1] 4", [](PilotConfig &c) { c.mousebuttonmap[1] = 4; },
         [](const PilotConfig &c) { return c.mousebuttonmap[1] == 2; }, true},
        {"joyaxes[3] 16", [](PilotConfig &c) { c.joyaxes[3] = 16; },
         [](const PilotConfig &c) { return c.joyaxes[3] == 3; }, true},
        {"joybuttons[11] 16", [](PilotConfig &c) { c.joybuttons[11] = 16; },
         [](const PilotConfig &c) { return c.joybuttons[11] == 11; }, true},
        {"joybuttons[0] 15 kept", [](PilotConfig &c) { c.joybuttons[0] = 15; },
         [](const PilotConfig &c) { return c.joybuttons[0] == 15; }, false},
        {"ffgain 101", [](PilotConfig &c) { c.ffgain = 101; }, [](const PilotConfig &c) { return c.ffgain == 99; },
         true},
        {"windowwidth 0", [](PilotConfig &c) { c.windowwidth = 0; },
         [](const PilotConfig &c) { return c.windowwidth == 640; }, true},
        {"windowheight 100000", [](PilotConfig &c) { c.windowheight = 100000; },
         [](const PilotConfig &c) { return c.windowheight == 480; }, true},
        {"textureformat 0", [](PilotConfig &c) { c.textureformat = 0; },
         [](const PilotConfig &c) { return c.textureformat == glrgba; }, true},
        {"minfilter 0x2600", [](PilotConfig &c) { c.minfilter = 0x2600; },
         [](const PilotConfig &c) { return c.minfilter == gllinearmipmapnearest; }, true},
        {"xsens NaN", [](PilotConfig &c) { c.xsens = nanf(""); }, [](const PilotConfig &c) { return c.xsens == 1.0f; },
         true},
        {"ysens NaN", [](PilotConfig &c) { c.ysens = -nanf(""); }, [](const PilotConfig &c) { return c.ysens == 1.0f; },
         true},
        {"xsens inf", [](PilotConfig &c) { c.xsens = HUGE_VALF; }, [](const PilotConfig &c) { return c.xsens == 1.0f; },
         true},
        {"ysens -2", [](PilotConfig &c) { c.ysens = -2.0f; }, [](const PilotConfig &c) { return c.ysens == 1.0f; },
         true},
        {"xsens 0.25 kept", [](PilotConfig &c) { c.xsens = 0.25f; },
         [](const PilotConfig &c) { return c.xsens == 0.25f; }, false},
        {"ysens 5 kept", [](PilotConfig &c) { c.ysens = 5.0f; }, [](const PilotConfig &c) { return c.ysens == 5.0f; },
         false},
        {"xsens 5.5", [](PilotConfig &c) { c.xsens = 5.5f; }, [](const PilotConfig &c) { return c.xsens == 1.0f; },
         true},
        {"ambient NaN", [](PilotConfig &c) { c.ambient = nanf(""); },
         [](const PilotConfig &c) { return c.ambient == 0.1f; }, true},
        {"ambient -0.5", [](PilotConfig &c) { c.ambient = -0.5f; },
         [](const PilotConfig &c) { return c.ambient == 0.1f; }, true},
        {"ambient 0 kept", [](PilotConfig &c) { c.ambient = 0.0f; },
         [](const PilotConfig &c) { return c.ambient == 0.0f; }, false},
        {"ambient 1e30", [](PilotConfig &c) { c.ambient = 1e30f; },
         [](const PilotConfig &c) { return c.ambient == 0.1f; }, true},
        // The server takes a latency timer of 1 to 255 only.
        {"latency 0", [](PilotConfig &c) { c.latency = 0; }, [](const PilotConfig &c) { return c.latency == 75; },
         true},
        {"latency 1 kept", [](PilotConfig &c) { c.latency = 1; }, [](const PilotConfig &c) { return c.latency == 1; },
         false},
        // The words a server started from the menu is given are never empty.
        {"hostmap empty", [](PilotConfig &c) { memset(c.hostmap, 0, sizeof c.hostmap); },
         [](const PilotConfig &c) { return !strcmp(c.hostmap, "tag2.map"); }, true},
        {"teamplay empty", [](PilotConfig &c) { memset(c.teamplay, 0, sizeof c.teamplay); },
         [](const PilotConfig &c) { return !strcmp(c.teamplay, "free"); }, true},
        {"teamalloc empty", [](PilotConfig &c) { memset(c.teamalloc, 0, sizeof c.teamalloc); },
         [](const PilotConfig &c) { return !strcmp(c.teamalloc, "manual"); }, true},
        // A word the front end draws holds printable ASCII only (FTGL takes
        // the status line as UTF-8, where a stray 0xFF crashes it).
        {"teamalloc a\\xffb", [](PilotConfig &c) { setword(c.teamalloc, sizeof c.teamalloc, "a\377b"); },
         [](const PilotConfig &c) { return !strcmp(c.teamalloc, "manual"); }, true},
        {"hostmap with a tab", [](PilotConfig &c) { setword(c.hostmap, sizeof c.hostmap, "m2\t.map"); },
         [](const PilotConfig &c) { return !strcmp(c.hostmap, "tag2.map"); }, true},
        {"teamplay in UTF-8", [](PilotConfig &c) { setword(c.teamplay, sizeof c.teamplay, "fr\303\251e"); },
         [](const PilotConfig &c) { return !strcmp(c.teamplay, "free"); }, true},
        {"pilotname with DEL", [](PilotConfig &c) { setword(c.pilotname, sizeof c.pilotname, "Ace\x7f"); },
         [](const PilotConfig &c) { return !strcmp(c.pilotname, "PILOT"); }, true},
        {"pilotname ' ' to '~' kept", [](PilotConfig &c) { setword(c.pilotname, sizeof c.pilotname, " A~"); },
         [](const PilotConfig &c) { return !strcmp(c.pilotname, " A~"); }, false},
        {"pilotname empty kept", [](PilotConfig &c) { c.pilotname[0] = 0; },
         [](const PilotConfig &c) { return !c.pilotname[0]; }, false},
        {"savename in Latin-1", [](PilotConfig &c) { setword(c.savename, sizeof c.savename, "s\xe9"); },
         [](const PilotConfig &c) { return !strcmp(c.savename, "save0"); }, true},
        {"serverhost with a newline", [](PilotConfig &c) { setword(c.serverhost, sizeof c.serverhost, "host\n"); },
         [](const PilotConfig &c) { return !strcmp(c.serverhost, "localhost"); }, true},
    };
    const PilotConfig good = samplerecord();
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        PilotConfig c = good;
        k.set(c);
        ASSERT_EQ(writeconfigfile(&c, "default.cfg"), 1);
        config = PilotConfig{};
        logged.clear();
        EXPECT_EQ(loadconfig("default.cfg"), 1);
        EXPECT_TRUE(k.expect(config));
        // Nothing else moved: put the checked field back and compare.
        PilotConfig restored = config;
        k.set(restored);
        EXPECT_EQ(recordbytes(restored), recordbytes(c));
        EXPECT_EQ(logged.size(), k.changed ? 1u : 0u);
    }
    logged.clear();
    PilotConfig c = good;
    c.team = 9;
    ASSERT_EQ(writeconfigfile(&c, "default.cfg"), 1);
    loadconfig("default.cfg");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], "config: team 9 out of range, using 0\n");
    logged.clear();
    c = good;
    c.xsens = nanf("");
    ASSERT_EQ(writeconfigfile(&c, "default.cfg"), 1);
    loadconfig("default.cfg");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], "config: xsens nan out of range, using 1\n");
    logged.clear();
    c = good;
    copytext(c.teamalloc, sizeof c.teamalloc, "a\377b");
    ASSERT_EQ(writeconfigfile(&c, "default.cfg"), 1);
    loadconfig("default.cfg");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], "config: teamalloc holds a byte outside printable ASCII, using manual\n");
}

// A field's default as the bytes the record holds: a text up to its NUL, a
// number at the field's own width.
struct FieldDefault {
    const char *name;
    size_t offset;
    size_t size;
    std::string bytes;
};

template <class T>
std::string bytesof(T value) {
    return std::string(reinterpret_cast<const char *>(&value), sizeof value);
}

std::string textof(const char *text) { return std::string(text, strlen(text) + 1); }

#define CONFIGFIELD(f) #f, offsetof(PilotConfig, f), sizeof(PilotConfig::f)

TEST_F(PilotConfigTest, StartupDefaults) {
    const FieldDefault defaults[] = {
        {CONFIGFIELD(pilotname), textof("PILOT")},
        {CONFIGFIELD(savename), textof("save0")},
        {CONFIGFIELD(windowwidth), bytesof<int32_t>(640)},
        {CONFIGFIELD(windowheight), bytesof<int32_t>(480)},
        {CONFIGFIELD(ambient), bytesof(0.1f)},
        {CONFIGFIELD(mouselook), bytesof<uint8_t>(0)},
        {CONFIGFIELD(missionnumber), bytesof<uint8_t>(1)},
        {CONFIGFIELD(replacements), bytesof<int8_t>(4)},
        {CONFIGFIELD(datapath), textof(".")},
        {CONFIGFIELD(serverhost), textof("localhost")},
        {CONFIGFIELD(reserved16b), textof("")},
        {CONFIGFIELD(hostmap), textof("tag2.map")},
        {CONFIGFIELD(teamplay), textof("free")},
        {CONFIGFIELD(latency), bytesof<uint8_t>(75)},
        {CONFIGFIELD(teamalloc), textof("manual")},
        {CONFIGFIELD(dynamiclights), bytesof<int32_t>(1)},
        {CONFIGFIELD(gl12), bytesof<uint8_t>(0)},
        {CONFIGFIELD(shamelessplug), bytesof<uint8_t>(0)},
        {CONFIGFIELD(ffgain), bytesof<int32_t>(99)},
        // The launcher's three audio switches on, as its first save has them.
        {CONFIGFIELD(volumes), bytesof<int32_t>(100) + bytesof<int32_t>(100) + bytesof<int32_t>(100)},
        // ... and the settings file was read: without one every switch takes
        // its default (its step puts the camera distance in range).
        {CONFIGFIELD(cameradistance), bytesof<int32_t>(25)},
        {CONFIGFIELD(interleaved), bytesof<uint8_t>(1)},
        {CONFIGFIELD(dualpass), bytesof<uint8_t>(1)},
        {CONFIGFIELD(fog), bytesof<uint8_t>(1)},
        {CONFIGFIELD(usesound), bytesof<uint8_t>(0)},
        {CONFIGFIELD(fullscreen), bytesof<uint8_t>(0)},
        {CONFIGFIELD(fmv), bytesof<uint8_t>(1)},
        {CONFIGFIELD(bluescreen), bytesof<int8_t>(2)},
        {CONFIGFIELD(warppointer), bytesof<uint8_t>(1)},
        {CONFIGFIELD(animatetextures), bytesof<uint8_t>(1)},
        {CONFIGFIELD(music), bytesof<uint8_t>(1)},
        {CONFIGFIELD(cdmusic), bytesof<uint8_t>(1)},
        {CONFIGFIELD(autoload), bytesof<uint8_t>(1)},
        {CONFIGFIELD(autosave), bytesof<uint8_t>(1)},
        {CONFIGFIELD(particleexhaust), bytesof<uint8_t>(0)},
        {CONFIGFIELD(minfilter), bytesof<int32_t>(0x2701)},
        {CONFIGFIELD(textureformat), bytesof<int32_t>(0x1908)},
    };
    memset(&config, 0x55, sizeof config);
    setconfigdefaults();
    const std::string record = recordbytes(config);
    std::string named(record.size(), 0);
    for (const FieldDefault &d : defaults) {
        SCOPED_TRACE(d.name);
        ASSERT_LE(d.bytes.size(), d.size);
        EXPECT_EQ(record.substr(d.offset, d.bytes.size()), d.bytes);
        named.replace(d.offset, d.size, d.size, 1);
    }
    // Nothing else of the record was touched: every other byte still holds
    // the fill.
    for (size_t i = 0; i < record.size(); i++) {
        if (!named[i]) {
            EXPECT_EQ(uint8_t(record[i]), 0x55) << "byte 0x" << std::hex << i;
        }
    }
    EXPECT_EQ(inilines().size(), 0u);
}

TEST_F(PilotConfigTest, RunStateResetsAndOptions) {
    memset(&config, 0x55, sizeof config);
    resetrunstate();
    EXPECT_EQ(config.flashtime, 0);
    EXPECT_EQ(config.spintarget, 1);
    EXPECT_EQ(config.reserved460, 1);
    EXPECT_EQ(config.reserved464, 1);
    EXPECT_EQ(config.yaxis, 1);
    EXPECT_EQ(config.mousebuttonmap[1], 2);
    EXPECT_EQ(config.showpointer, 1);
    EXPECT_EQ(config.recentreinterval, 5);
    EXPECT_EQ(config.xsens, 1.0f);
    EXPECT_EQ(std::string(config.keys, keycount), " /ETRYUF`PWX");
    EXPECT_EQ(config.usepovhat, 1);
    EXPECT_EQ(config.joyaxes[5], 5);
    EXPECT_EQ(config.joyreverse[5], 0);
    EXPECT_EQ(config.joybuttons[11], 11);
    EXPECT_EQ(config.campaigndone, 0);

    resetviewstate();
    EXPECT_EQ(config.paused, 0);
    EXPECT_EQ(config.virtualcockpit, 0);

    applypilotoptions(3, 0);
    EXPECT_EQ(config.vehicle, 2);
    EXPECT_EQ(config.team, 0x55);
    applypilotoptions(0, 1);
    EXPECT_EQ(config.vehicle, 2);
    EXPECT_EQ(config.team, 0);
    applypilotoptions(7, 7);  // out of the option's range: not given
    EXPECT_EQ(config.vehicle, 2);
    EXPECT_EQ(config.team, 0);

    resetafterloading();
    EXPECT_EQ(config.menuactive, 0);
    EXPECT_EQ(config.keyboardinput, 1);
    EXPECT_EQ(config.reserved274, 0);
}

// ---------------------------------------------------------------- zorna.ini

using IniTest = ConfigTest;

void setnondefaultswitches() {
    config.cameradistance = 70;
    config.interleaved = 0;
    config.shamelessplug = 1;
    config.dualpass = 0;
    config.fog = 0;
    config.usesound = 1;
    config.fullscreen = 1;
    config.fmv = 0;
    config.bluescreen = 9;
    config.warppointer = 0;
    config.animatetextures = 0;
    config.music = 0;
    config.cdmusic = 0;
    config.autoload = 0;
    config.autosave = 0;
    config.particleexhaust = 1;
    config.minfilter = 0;
    config.textureformat = 0;
    noprimarybuffer = 1;
    distressoff = 1;
}

void expectswitchdefaults() {
    EXPECT_EQ(config.cameradistance, 25);
    EXPECT_EQ(config.interleaved, 1);
    EXPECT_EQ(config.shamelessplug, 0);
    EXPECT_EQ(config.dualpass, 1);
    EXPECT_EQ(config.fog, 1);
    EXPECT_EQ(config.usesound, 0);
    EXPECT_EQ(config.fullscreen, 0);
    EXPECT_EQ(config.fmv, 1);
    EXPECT_EQ(config.bluescreen, 2);
    EXPECT_EQ(config.warppointer, 1);
    EXPECT_EQ(config.animatetextures, 1);
    EXPECT_EQ(config.music, 1);
    EXPECT_EQ(config.cdmusic, 1);
    EXPECT_EQ(config.autoload, 1);
    EXPECT_EQ(config.autosave, 1);
    EXPECT_EQ(config.particleexhaust, 0);
    EXPECT_EQ(config.minfilter, 0x2701);
    EXPECT_EQ(config.textureformat, 0x1908);
    EXPECT_EQ(noprimarybuffer, 0);
    EXPECT_EQ(distressoff, 0);
}

TEST_F(IniTest, EmptyOrMissingFileGivesSwitchDefaults) {
    setnondefaultswitches();
    config.ffgain = 42;
    stupidstatemachines = 0;
    readinifile();
    expectswitchdefaults();
    EXPECT_EQ(config.ffgain, 42);       // valued fields keep their values
    EXPECT_EQ(stupidstatemachines, 0);  // never set back by the reader
    EXPECT_EQ(inilines().size(), 0u);

    writefile("zorna.ini", "");
    setnondefaultswitches();
    logged.clear();
    readinifile();
    expectswitchdefaults();
    EXPECT_EQ(inilines().size(), 0u);
}

TEST_F(IniTest, EveryReadingClearsTheEyeHistoryFirst) {
    eyehistoryclears = 0;
    readinifile();  // no hook installed: nothing to call
    cleareyehistoryhook = counteyehistoryclear;
    readinifile();
    readinifile();
    EXPECT_EQ(eyehistoryclears, 2);
}

TEST_F(IniTest, KeysSetFieldsAndFlagsAndLog) {
    struct Case {
        std::string ini;
        std::function<bool()> expect;
        std::vector<std::string> lines;
    };
    const std::string longpath(200, 'p');
    const std::string longword = std::string(255, 'x') + "use_sound";
    const Case cases[] = {
        {"DirectSound_Secondary_Buffer",
         [] { return noprimarybuffer == 1; },
         {"disabled DS/PSB for crappy SB Live card via config file\n"}},
        {"OGL_disable_distress_fx",
         [] { return distressoff == 1; },
         {"busted distress effect, turning it off via config file\n"}},
        {"OGL_broken_alpha",
         [] { return config.textureformat == 0x8056; },
         {"busted 4-bit alpha enabled via config file\n"}},
        {"OGL_trilinear_mipmap",
         [] { return config.minfilter == 0x2703; },
         {"trilinear mipmapping enabled via config file\n"}},
        {"cheesy_bluescreen_effect 7",
         [] { return config.bluescreen == 7; },
         {"set cheesy bluescreen effect to 7 via config file\n"}},
        {"cheesy_bluescreen_effect 255",
         [] { return config.bluescreen == -1; },
         {"set cheesy bluescreen effect to -1 via config file\n"}},
        {"cheesy_bluescreen_effect 300",
         [] { return config.bluescreen == 44; },
         {"set cheesy bluescreen effect to 44 via config file\n"}},
        {"particle_exhaust", [] { return config.particleexhaust == 1; }, {"switching to partile system exhaust\n"}},
        {"shameless_plug",
         [] { return config.shamelessplug == 1; },
         {"turned on ZORNA shameless plug via config file\n"}},
        {"no_interleaved_arrays",
         [] { return config.interleaved == 0; },
         {"interleaved vertex arrays turned off via config file\n"}},
        {"force_feedback_gain 50",
         [] { return config.ffgain == 50; },
         {"Force feedback gain set to 50/100 via config file\n"}},
        {"force_feedback_gain 100",
         [] { return config.ffgain == 100; },
         {"Force feedback gain set to 100/100 via config file\n"}},
        {"force_feedback_gain 101",
         [] { return config.ffgain == 99; },
         {"Error: gain values must be between 0 and 100"}},
        {"force_feedback_gain -1",
         [] { return config.ffgain == 99; },
         {"Error: gain values must be between 0 and 100"}},
        {"force_feedback_gain loud",
         [] { return config.ffgain == 0; },
         {"Force feedback gain set to 0/100 via config file\n"}},
        {"force_feedback_gain 12abc",
         [] { return config.ffgain == 12; },
         {"Force feedback gain set to 12/100 via config file\n"}},
        {"force_feedback_gain 99999999999999",
         [] { return config.ffgain == 99; },
         {"Error: gain values must be between 0 and 100"}},
        {"OGL_1.2_support 1", [] { return config.gl12 == 1; }, {"turned on OpenGL 1.2 support via config file\n"}},
        {"no_warp_pointer", [] { return config.warppointer == 0; }, {"pointer warp disabled\n"}},
        {"stupid_state_machines", [] { return stupidstatemachines == 0; }, {"enabling smarter state machines\n"}},
        {"no_dual_pass", [] { return config.dualpass == 0; }, {"dual-pass blending disabled\n"}},
        {"dynamic_lights 3", [] { return config.dynamiclights == 3; }, {"dynamic lights set to 3 by config file\n"}},
        {"dynamic_lights 12", [] { return config.dynamiclights == 7; }, {"dynamic lights set to 7 by config file\n"}},
        {"dynamic_lights -2", [] { return config.dynamiclights == 0; }, {"dynamic lights set to 0 by config file\n"}},
        {"pretty_fog none", [] { return config.fog == 0; }, {"fog disabled by config file\n"}},
        {"pretty_fog ugly", [] { return config.fog == 2; }, {"fog made ugly by config file\n"}},
        {"pretty_fog pretty", [] { return config.fog == 1; }, {"wooh, pretty fog\n"}},
        {"pretty_fog Pixel", [] { return config.fog == 1; }, {"wooh, pretty fog\n"}},
        {"pretty_fog None", [] { return config.fog == 1; }, {"wooh, pretty fog\n"}},
        {"data_path /games/zorna/data",
         [] { return !strcmp(config.datapath, "/games/zorna/data"); },
         {"ini set data path to /games/zorna/data\n"}},
        {"data_path " + longpath,
         [=] { return std::string(config.datapath) == std::string(79, 'p'); },
         {"ini set data path to " + std::string(79, 'p') + "\n"}},
        {"no_config_auto_load", [] { return config.autoload == 0; }, {"config auto-load disabled\n"}},
        {"no_config_auto_save", [] { return config.autosave == 0; }, {"config auto-save disabled\n"}},
        {"no_cdrom", [] { return config.cdmusic == 0; }, {"disabling redbook audio\n"}},
        {"no_music", [] { return config.music == 0; }, {"disabling music\n"}},
        {"fullscreen", [] { return config.fullscreen == 1; }, {"using full screen mode\n"}},
        {"no_animate_textures", [] { return config.animatetextures == 0; }, {"bus texture animation disabled\n"}},
        {"no_FMV", [] { return config.fmv == 0; }, {"Full motion video turned off via config file\n"}},
        {"username Maverick", [] { return !strcmp(config.pilotname, "Maverick"); }, {"username set to Maverick\n"}},
        {"username Abcdefghijklmnop",
         [] { return !strcmp(config.pilotname, "Abcdefghij"); },
         {"username set to Abcdefghij\n"}},
        {"window_resolution 800 600",
         [] { return config.windowwidth == 800 && config.windowheight == 600; },
         {"window width=800 height=600\n"}},
        {"window_resolution\n1024\t768\n",
         [] { return config.windowwidth == 1024 && config.windowheight == 768; },
         {"window width=1024 height=768\n"}},
        {"window_resolution 100 99999",
         [] { return config.windowwidth == 320 && config.windowheight == 4320; },
         {"window width=320 height=4320\n"}},
        {"use_sound", [] { return config.usesound == 1; }, {"using sound\n"}},
        // Several keys and lines of no meaning of their own.
        {"ZORNA.INI generated by ZORNA startup program\n**EDIT AT YOUR OWN RISK**\n\n"
         "use_sound\n\nfullscreen\n\nset_mesa_env_vars 1\n\ndynamic_lights 2\n\n",
         [] { return config.usesound == 1 && config.fullscreen == 1 && config.dynamiclights == 2; },
         {"using sound\n", "using full screen mode\n", "dynamic lights set to 2 by config file\n"}},
        // Keys are case-sensitive.
        {"FULLSCREEN Use_Sound", [] { return config.fullscreen == 0 && config.usesound == 0; }, {}},
        // A key's argument is consumed even when it spells a key.
        {"username fullscreen use_sound",
         [] { return !strcmp(config.pilotname, "fullscreen") && config.fullscreen == 0 && config.usesound == 1; },
         {"username set to fullscreen\n", "using sound\n"}},
        // A word longer than the buffer is cut, never split into two words.
        {longword, [] { return config.usesound == 0; }, {}},
        // Last word of the file: numeric keys get 0, word keys their own name.
        {"dynamic_lights", [] { return config.dynamiclights == 0; }, {"dynamic lights set to 0 by config file\n"}},
        {"force_feedback_gain",
         [] { return config.ffgain == 0; },
         {"Force feedback gain set to 0/100 via config file\n"}},
        {"cheesy_bluescreen_effect",
         [] { return config.bluescreen == 0; },
         {"set cheesy bluescreen effect to 0 via config file\n"}},
        {"use_sound username",
         [] { return !strcmp(config.pilotname, "username"); },
         {"using sound\n", "username set to username\n"}},
        {"pretty_fog", [] { return config.fog == 1; }, {"wooh, pretty fog\n"}},
        // A failed number ends the reading; what came before stays.
        {"use_sound window_resolution wide 600 fullscreen",
         [] { return config.usesound == 1 && config.windowwidth == 640 && config.fullscreen == 0; },
         {"using sound\n"}},
        {"window_resolution 1024 x fullscreen",
         [] { return config.windowwidth == 1024 && config.windowheight == 480 && config.fullscreen == 0; },
         {}},
        {"window_resolution 800", [] { return config.windowwidth == 800 && config.windowheight == 480; }, {}},
        // The size's numbers are read straight from the file, not as words.
        {"window_resolution 800 600use_sound",
         [] { return config.windowwidth == 800 && config.windowheight == 600 && config.usesound == 1; },
         {"window width=800 height=600\n", "using sound\n"}},
        {"window_resolution 640x 480 use_sound",
         [] { return config.windowwidth == 640 && config.windowheight == 480 && config.usesound == 0; },
         {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.ini);
        unlink("zorna.ini");  // the defaults read it too
        config = PilotConfig{};
        setconfigdefaults();
        noprimarybuffer = 0;
        distressoff = 0;
        stupidstatemachines = 1;
        writefile("zorna.ini", k.ini);
        logged.clear();
        readinifile();
        EXPECT_TRUE(k.expect());
        EXPECT_EQ(inilines(), k.lines);
    }
}

// The files the launcher must read alike (launcher_tests reads the same
// table through the launcher's reader).
TEST_F(IniTest, SharedFilesReadAsTheLauncherReadsThem) {
    for (const IniFile &k : inifiles) {
        SCOPED_TRACE(k.text);
        config = PilotConfig{};
        setstartupdefaults();
        writefile("zorna.ini", std::string(inifileprefix) + k.text);
        readinifile();
        expectrecordread(k);
    }
}

// The launcher's save keeps the old file's own lines, so only a file that is
// not there is written fresh. One that is there but cannot be read whole is
// left exactly as it was, and the reason is given for the player.
TEST_F(IniTest, ASaveLeavesAFileItCannotReadAndSaysWhy) {
    IniSettings s;
    launcherdefaults(&s);
    char text[2048];
    int len = formatinifile(&s, text, sizeof text);
    ASSERT_GT(len, 0);
    std::string why = "stale";
    ASSERT_EQ(writeinifilekeeping(&s, "zorna.ini", &why), 1);
    EXPECT_EQ(why, "");
    EXPECT_EQ(readfile("zorna.ini"), std::string(text, size_t(len)));
    unlink("zorna.ini");

    // Exactly the largest file that can be settings: its own line is kept.
    std::string largest = "username Maverick\n" + std::string(inikeptbytes - 19, '#') + "\n";
    ASSERT_EQ(largest.size(), inikeptbytes);
    writefile("zorna.ini", largest);
    ASSERT_EQ(writeinifilekeeping(&s, "zorna.ini", &why), 1) << why;
    EXPECT_EQ(readfile("zorna.ini"), std::string(text, size_t(len)) + largest);
    unlink("zorna.ini");

    const std::string toobig = "username Maverick\n" + std::string(inikeptbytes, '#');
    struct Case {
        const char *name;
        std::function<void()> make;
        std::string why;
        std::function<bool()> unchanged;
        std::function<void()> remove;
    };
    const Case cases[] = {
        {"a directory",
         [] {
             mkdir("zorna.ini", 0755);
             writefile("zorna.ini/notes", "mine");
         },
         "zorna.ini could not be read (Is a directory); it was left as it is",
         [] { return readfile("zorna.ini/notes") == "mine"; },
         [] {
             unlink("zorna.ini/notes");
             rmdir("zorna.ini");
         }},
        {"a loop of links", [] { symlink("zorna.ini", "zorna.ini"); },
         "zorna.ini could not be read (Too many levels of symbolic links); it was left as it is",
         [] {
             char target[64] = {};
             return readlink("zorna.ini", target, sizeof target - 1) == 9 && std::string(target) == "zorna.ini";
         },
         [] { unlink("zorna.ini"); }},
        {"too big", [&] { writefile("zorna.ini", toobig); },
         "zorna.ini is too big to be settings; it was left as it is", [&] { return readfile("zorna.ini") == toobig; },
         [] { unlink("zorna.ini"); }},
        // A pipe would hold the save waiting for a writer that never comes.
        {"a pipe", [] { mkfifo("zorna.ini", 0600); },
         "zorna.ini could not be read (not a plain file); it was left as it is",
         [] {
             struct stat st;
             return lstat("zorna.ini", &st) == 0 && S_ISFIFO(st.st_mode);
         },
         [] { unlink("zorna.ini"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        std::string kept = "stale";
        EXPECT_EQ(keptinilines("zorna.ini", &kept, &why), 0);
        EXPECT_EQ(kept, "");
        EXPECT_EQ(why, c.why);
        why.clear();
        EXPECT_EQ(writeinifilekeeping(&s, "zorna.ini", &why), 0);
        EXPECT_EQ(why, c.why);
        EXPECT_TRUE(c.unchanged());
        EXPECT_FALSE(exists("zorna.ini.tmp"));
        c.remove();
    }
}

// A file its owner may write but not read (root reads everything, so the
// save runs as an ordinary user in a child): before, it counted as missing
// and was replaced, its lines lost.
TEST_F(IniTest, ASaveLeavesAFileTheUserMayNotRead) {
    const std::string mine = "username Maverick\ndata_path /srv/zorna\n";
    writefile("zorna.ini", mine);
    ASSERT_EQ(chmod("zorna.ini", 0200), 0);
    const uid_t nobody = 65534;
    if (geteuid() == 0) {
        ASSERT_EQ(chown(".", nobody, nobody), 0);
        ASSERT_EQ(chown("zorna.ini", nobody, nobody), 0);
    }
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)) _exit(2);
        IniSettings s;
        launcherdefaults(&s);
        std::string why;
        int saved = writeinifilekeeping(&s, "zorna.ini", &why);
        _exit(!saved && why == "zorna.ini could not be read (Permission denied); it was left as it is" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the save went ahead or gave another reason; 2: no ordinary user";
    ASSERT_EQ(chmod("zorna.ini", 0600), 0);
    EXPECT_EQ(readfile("zorna.ini"), mine);
    EXPECT_FALSE(exists("zorna.ini.tmp"));
}

// ------------------------------------------ the two readings around default.cfg

using SettingsFlowTest = ConfigTest;

// The client's start-up order: defaults and the first reading, then the
// run-state resets, "default.cfg" and the second reading.
void startclient() {
    setconfigdefaults();
    resetrunstate();
    loadpilotsettings();
}

// What the start-up's reading of both files left: the record's bytes and
// the lines it logged.
struct Reading {
    std::string record;
    std::string log;
};

// Runs startclient in a child process and hands back what it left; false
// when the child had not finished within 20 s (it is killed then), so a
// reader that waits on its file fails the test instead of hanging it.
bool startclientinchild(Reading *out) {
    int link[2];
    if (pipe(link) != 0) return false;
    pid_t pid = fork();
    if (pid == 0) {
        close(link[0]);
        logged.clear();
        startclient();
        std::string bytes = recordbytes(config);
        for (const std::string &line : logged) bytes += line;
        _exit(write(link[1], bytes.data(), bytes.size()) == ssize_t(bytes.size()) ? 0 : 1);
    }
    close(link[1]);
    int status = 0;
    bool ended = pid > 0 && polluntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 20000, 5000);
    if (pid > 0 && !ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    std::string all;
    char chunk[4096];
    ssize_t n;
    while ((n = read(link[0], chunk, sizeof chunk)) > 0) all.append(chunk, size_t(n));
    close(link[0]);
    if (all.size() < sizeof(PilotConfig)) return false;
    out->record = all.substr(0, sizeof(PilotConfig));
    out->log = all.substr(sizeof(PilotConfig));
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A settings file that is no regular file (a pipe with no writer, a link to
// a device that never ends, a directory) is read as a missing one: the start
// goes on at once, with the record and the log lines of a start without it.
TEST_F(SettingsFlowTest, SettingsThatAreNoRegularFilesReadAsMissing) {
    Reading without;
    ASSERT_TRUE(startclientinchild(&without));
    EXPECT_NE(without.log.find("CONFIG START:\nCONFIG END\nCONFIG START:\nCONFIG END\n"), std::string::npos)
        << without.log;
    struct Kind {
        const char *what;
        std::function<int(const char *)> make;
    };
    std::vector<Kind> kinds = {
        {"a pipe", [](const char *name) { return mkfifo(name, 0600); }},
        {"a directory", [](const char *name) { return mkdir(name, 0700); }},
    };
    // Only root makes device nodes: the zero device's numbers on a node of
    // the test's own, so nothing of the machine's is ever at stake.
    if (canmakedevicenodes())
        kinds.push_back({"a link to a zero device", [](const char *name) {
                             return mknod("zero.dev", S_IFCHR | 0600, makedev(1, 5)) || symlink("zero.dev", name);
                         }});
    for (const char *name : {inifilename, configfilename}) {
        for (const Kind &kind : kinds) {
            SCOPED_TRACE(std::string(name) + " as " + kind.what);
            ASSERT_EQ(kind.make(name), 0);
            Reading with;
            EXPECT_TRUE(startclientinchild(&with)) << "the start did not finish within 20 s";
            EXPECT_EQ(with.record, without.record);
            EXPECT_EQ(with.log, without.log);
            ASSERT_EQ(remove(name), 0);
            remove("zero.dev");
        }
    }
}

TEST_F(SettingsFlowTest, SecondReadingWinsOverDefaultCfg) {
    PilotConfig stored = samplerecord();
    stored.fullscreen = 1;  // a switch: back to the reader's default
    stored.fmv = 0;
    stored.dynamiclights = 5;  // a valued key absent from zorna.ini: stays
    stored.windowwidth = 1024;
    stored.cameradistance = 3;  // out of range: 25
    stored.demorecording = 1;
    stored.keyboardinput = 1;
    stored.autoload = 1;
    ASSERT_EQ(writeconfigfile(&stored, "default.cfg"), 1);
    writefile("zorna.ini", "use_sound\nusername Iceman\n");

    startclient();
    EXPECT_EQ(config.fullscreen, 0);
    EXPECT_EQ(config.fmv, 1);
    EXPECT_EQ(config.usesound, 1);
    EXPECT_EQ(config.dynamiclights, 5);
    EXPECT_EQ(config.windowwidth, 1024);
    EXPECT_EQ(config.cameradistance, 25);
    EXPECT_STREQ(config.pilotname, "Iceman");
    EXPECT_STREQ(config.hostmap, "m2.map");
    EXPECT_EQ(std::string(config.keys, keycount), "ABCDEFGHIJKL");
    EXPECT_EQ(config.demorecording, 0);
    EXPECT_EQ(config.keyboardinput, 0);
    EXPECT_EQ(config.autoload, 1);
}

TEST_F(SettingsFlowTest, NoConfigAutoLoadStopsDefaultCfg) {
    PilotConfig stored = samplerecord();
    ASSERT_EQ(writeconfigfile(&stored, "default.cfg"), 1);
    writefile("zorna.ini", "no_config_auto_load\n");
    startclient();
    EXPECT_EQ(config.autoload, 0);
    EXPECT_STREQ(config.pilotname, "PILOT");
    EXPECT_STREQ(config.hostmap, "tag2.map");
    EXPECT_EQ(config.team, 0);
}

TEST_F(SettingsFlowTest, MissingDefaultCfgAndCommandLine) {
    writefile("zorna.ini", "window_resolution 800 600\n");
    startclient();
    EXPECT_EQ(config.menuactive, 1);  // the missing-file defaults
    EXPECT_EQ(config.windowwidth, 800);
    EXPECT_EQ(config.windowheight, 600);
    EXPECT_EQ(config.fullscreen, 0);
    EXPECT_EQ(config.cameradistance, 5);
    resetviewstate();
    applypilotoptions(1, 4);
    resetafterloading();
    EXPECT_EQ(config.menuactive, 0);
    EXPECT_EQ(config.vehicle, 0);
    EXPECT_EQ(config.team, 3);
}

// The exit saves the steering a run could choose for the next: K's keyboard
// flight lasts the run only, J's joystick flight lasts, and a run without a
// joystick keeps the joystick mode it read for a start with the stick.
TEST_F(SettingsFlowTest, TheExitSavesTheSteeringThatLasts) {
    const struct {
        const char *what;
        int32_t readmode;  // joystickmode in "default.cfg" at start
        int joystickfound;
        int32_t runmode;    // at exit
        uint8_t keyboard;   // K pressed in the run
        int32_t savedmode;  // joystickmode in the saved file
    } table[] = {
        {"J with a joystick", 0, 1, 1, 0, 1},
        {"K after a saved J, with the joystick", 1, 1, 0, 1, 0},
        {"a saved J, run without the joystick", 1, 0, 0, 0, 1},
        {"a saved J, K, run without the joystick", 1, 0, 0, 1, 1},
        {"no joystick, no J", 0, 0, 0, 0, 0},
    };
    for (const auto &row : table) {
        PilotConfig stored = samplerecord();
        stored.autoload = 1;
        stored.keyboardmode = 0;
        stored.joystickmode = row.readmode;
        ASSERT_EQ(writeconfigfile(&stored, configfilename), 1);
        startclient();
        ASSERT_EQ(config.joystickmode, row.readmode) << row.what;
        config.joystickmode = row.runmode;
        config.keyboardmode = row.keyboard;
        ASSERT_EQ(savepilotsettings(configfilename, row.joystickfound), 1) << row.what;
        PilotConfig saved{};
        ASSERT_EQ(readconfigfile(&saved, configfilename), 1) << row.what;
        EXPECT_EQ(saved.joystickmode, row.savedmode) << row.what;
        EXPECT_EQ(saved.keyboardmode, 0) << row.what;
    }
}

TEST_F(SettingsFlowTest, SaveAtExitThenStartAgain) {
    writefile("zorna.ini", "dynamic_lights 4\n");
    startclient();
    snprintf(config.savename, sizeof config.savename, "campaign2");
    config.shotnumber = 12;
    ASSERT_EQ(saveconfig(configfilename), 1);
    config = PilotConfig{};
    startclient();
    EXPECT_STREQ(config.savename, "campaign2");
    EXPECT_EQ(config.shotnumber, 12);
    EXPECT_EQ(config.dynamiclights, 4);
}

}  // namespace
