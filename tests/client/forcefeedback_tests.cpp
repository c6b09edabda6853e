// Force feedback: the generated project read back with every effect the game
// plays built from its description, and a client without a haptic device,
// where nothing plays and nothing fails.
#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "client/seams.h"
#include "client/config/dprint.h"
#include "client/input/forcefeedback.h"
#include "formats/bytereader.h"
#include "tests/cutgzip.h"
#include "tests/tempdir.h"
#include "world/hooks.h"

namespace {

const std::string projectfile = std::string(ZORNA_DATA_DIR) + "/ZORNA.IFR";
const char *const played[] = {"Spring", "Death", "HiVE", "Autocannon", "Pickup", "Turbulence", "Damage", "Collision"};

TEST(ForceFeedback, TheGeneratedProjectHoldsEveryEffectThePilotFeels) {
    ForceProject project;
    ASSERT_EQ(project.loadfile(projectfile.c_str()), 8);
    EXPECT_EQ(project.filename(), projectfile);
    EXPECT_EQ(project.name(8), nullptr);
    EXPECT_EQ(project.name(-1), nullptr);
    IfrProject p;
    ASSERT_EQ(loadifr(projectfile.c_str(), &p), 8);
    for (const char *name : played) {
        int found = -1;
        for (int i = 0; i < project.count(); i++)
            if (std::string(project.name(i)) == name) found = i;
        ASSERT_GE(found, 0) << name;
        EXPECT_GE(ffslotfor(name), 0) << name;
        platform::HapticEffect e;
        ASSERT_TRUE(buildeffect(p.effects[found], 100, &e)) << name;
        EXPECT_GT(e.level, 0) << name;
    }
    EXPECT_EQ(ffslotfor("Spring"), 3);  // the slot whose gain the player step follows
    EXPECT_EQ(ffslotfor("Unknown"), -1);
}

TEST(ForceFeedback, TheGainScalesTheDescription) {
    IfrEffect d = {};
    std::snprintf(d.kind, sizeof d.kind, "ramp");
    d.level = 30000;
    d.endlevel = 10000;
    d.attacklevel = 2000;
    d.length = 300;
    d.direction = 90;
    platform::HapticEffect e;
    ASSERT_TRUE(buildeffect(d, 50, &e));
    EXPECT_EQ(e.kind, platform::HapticKind::ramp);
    EXPECT_EQ(e.level, 15000);
    EXPECT_EQ(e.endlevel, 5000);
    EXPECT_EQ(e.attacklevel, 1000);
    EXPECT_EQ(e.length, 300u);
    EXPECT_EQ(e.direction, 90);
    ASSERT_TRUE(buildeffect(d, 0, &e));
    EXPECT_EQ(e.level, 0);
    d.level = 65535;  // more than a device level holds
    ASSERT_TRUE(buildeffect(d, 100, &e));
    EXPECT_EQ(e.level, 32767);
    std::snprintf(d.kind, sizeof d.kind, "wobble");
    EXPECT_FALSE(buildeffect(d, 100, &e));
}

TEST(ForceFeedback, WithoutADeviceNothingPlaysAndNothingFails) {
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0 && SDL_NumHaptics() > 0)
        GTEST_SKIP() << "this machine has a haptic device";
    resethooks();
    fillinputseams();
    initforcefeedback();
    EXPECT_EQ(ffpresent, 0);
    ASSERT_NE(forceproject, nullptr);
    ASSERT_NE(ffdevice, nullptr);
    EXPECT_FALSE(ffdevice->setgain(50));
    EXPECT_FALSE(setforcegain(50));
    // The world's hooks are the program's, and play nothing without a device.
    EXPECT_EQ(worldhooks.ffplay, ffplay);
    worldhooks.ffplay("Spring", 1);
    worldhooks.ffstop("Spring");
    worldhooks.ffplaygain("Pickup", 1, 50);
    worldhooks.ffplaydir("Damage", 1, 99, 90);
    worldhooks.ffsetgain(3, 50);
    // A project read without a device binds to nothing and plays nothing.
    EXPECT_EQ(forceproject->loadfile(projectfile.c_str()), 8);
    EXPECT_FALSE(forceproject->loadproject(forceproject->filename(), ffdevice));
    EXPECT_FALSE(forceproject->createeffect(0, "Damage", 1));
    EXPECT_FALSE(forceproject->start(0, 1));
    EXPECT_FALSE(forceproject->setgain(3, 50));
    EXPECT_FALSE(forceproject->setdirection(0, 90));
    forceproject->stop(0);
    closeforcefeedback();
    EXPECT_EQ(forceproject, nullptr);
}

std::string fflog;

class ForceProjectFileTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        fflog.clear();
        setdprinthandler([](const char *line) { fflog += line; });
    }
    void TearDown() override {
        setdprinthandler(nullptr);
        TempDirTest::TearDown();
    }
};

// A project that cannot be read leaves the device with nothing to play:
// debug.out names the file and why, through the client's own loader.
TEST_F(ForceProjectFileTest, ARefusedProjectIsNamedWithWhy) {
    // The project as a gzip stream (the reader takes both forms), cut short.
    std::vector<uint8_t> plain, stream;
    ASSERT_TRUE(readgzipfile(projectfile.c_str(), &plain, 1 << 20));
    ASSERT_TRUE(gzipbytes(plain.data(), plain.size(), &stream));
    const std::string text = "no project here\n";
    const std::string ifr = at("ZORNA.IFR");
    const struct {
        const char *what;
        std::vector<uint8_t> bytes;
        std::string line;
    } cases[] = {
        {"cut short", cutgzipfile(stream, 6),
         "force feedback: " + ifr + " could not be read (a damaged gzip stream), no effects\n"},
        {"no project", std::vector<uint8_t>(text.begin(), text.end()),
         "force feedback: " + ifr + " is not a force-feedback project, no effects\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        FILE *f = std::fopen(ifr.c_str(), "wb");
        ASSERT_TRUE(f);
        ASSERT_EQ(std::fwrite(c.bytes.data(), 1, c.bytes.size(), f), c.bytes.size());
        std::fclose(f);
        fflog.clear();
        ForceProject project;
        EXPECT_EQ(project.loadfile(ifr.c_str()), 0);
        EXPECT_EQ(project.count(), 0);
        EXPECT_EQ(fflog, c.line);
    }
}

}  // namespace
