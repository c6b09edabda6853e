// The client's own logic without a window: the command line, the clock and
// mouse steering.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "client/frameclock.h"
#include "client/frameloop.h"
#include "client/frontend/frontend.h"
#include "client/options.h"

namespace {

// Runs the client's command-line splitting, option parsing, frame clock and mouse steering on
// tables of inputs and compares the results. splitcommandline leaves its words in the globals argc
// and argv, and parseoptions then turns them into shipnum, teamnum, portoption, connecthost and
// frontend.menu, so the split has to come first. Those globals outlive a call, while the clock and
// steering tests work on local objects passed in.
TEST(CommandLine, SplitsAtEveryBlank) {
    struct Case {
        const char *line;
        int argc;
        const char *words[5];
    } cases[] = {
        {"", 2, {"zornac.exe", ""}},
        {"-connect host", 3, {"zornac.exe", "-connect", "host"}},
        {"-shipnum  3", 4, {"zornac.exe", "-shipnum", "", "3"}},
        {"a ", 3, {"zornac.exe", "a", ""}},
    };
    // Word 0 is the program name, so an empty line still gives two words. A blank ends a word even
    // when nothing precedes it: two blanks in a row leave an empty word between them, and a
    // trailing blank leaves one at the end.
    for (const Case &c : cases) {
        splitcommandline(c.line);
        ASSERT_EQ(argc, c.argc) << '"' << c.line << '"';
        for (int i = 0; i < c.argc; i++) EXPECT_STREQ(argv[i], c.words[i]) << '"' << c.line << '"';
    }
}

TEST(CommandLine, KeepsAtMost23WordsOf255Characters) {
    std::string line;
    for (int i = 0; i < 30; i++) line += (i ? " w" : "w") + std::to_string(i);
    // Of w0 to w29, argv[1] to argv[23] hold w0 to w22; the other seven are dropped.
    splitcommandline(line.c_str());
    EXPECT_EQ(argc, 24);
    EXPECT_STREQ(argv[23], "w22");
    std::string longword(400, 'x');
    splitcommandline(longword.c_str());
    EXPECT_EQ(std::strlen(argv[1]), 255u);
}

TEST(CommandLine, OptionsTakeOnlyValidValues) {
    struct Case {
        const char *line;
        int shipnum, teamnum, port;
        const char *host;
        int menu;  // the front end's menu: the network menu after -connect
    } cases[] = {
        {"-shipnum 3 -teamnum 6", 3, 6, 42000, "", 1},
        {"-shipnum 7", 0, 0, 42000, "", 1},
        {"-shipnum 0 -teamnum x", 0, 0, 42000, "", 1},
        {"-shipnum 2 -shipnum 9", 2, 0, 42000, "", 1},
        {"-port 4100", 0, 0, 4100, "", 1},
        {"-port 70000", 0, 0, 42000, "", 1},
        {"-port 0", 0, 0, 42000, "", 1},
        {"-connect", 0, 0, 42000, "", 2},
        {"-connect  host", 0, 0, 42000, "", 2},
        {"-connect game.example -port 42001", 0, 0, 42001, "game.example", 2},
        {"-Connect host -help2", 0, 0, 42000, "", 1},
    };
    for (const Case &c : cases) {
        // parseoptions leaves a target alone when its value is invalid, so without this reset the
        // 4100 of one row would still stand when the next, with port 70000, expects 42000.
        shipnum = teamnum = 0;
        portoption = defaultgameport;
        connecthost[0] = 0;
        frontend.menu = 1;
        splitcommandline(c.line);
        EXPECT_EQ(parseoptions(), 0) << c.line;
        EXPECT_EQ(frontend.menu, c.menu) << c.line;
        EXPECT_EQ(shipnum, c.shipnum) << c.line;
        EXPECT_EQ(teamnum, c.teamnum) << c.line;
        EXPECT_EQ(portoption, c.port) << c.line;
        EXPECT_STREQ(connecthost, c.host) << c.line;
    }
    // -help makes parseoptions return 1 at once, whereas -help2 in the table is no match and
    // returns 0.
    splitcommandline("-shipnum 2 -help -teamnum 3");
    shipnum = teamnum = 0;
    EXPECT_EQ(parseoptions(), 1);
    EXPECT_EQ(teamnum, 0) << "nothing after -help is read";
}

// The split has already cut the 300 characters to 255, so the last one is lost to connecthost's
// own limit.
TEST(CommandLine, ConnectHostIsCutTo254Characters) {
    std::string line = "-connect " + std::string(300, 'h');
    splitcommandline(line.c_str());
    parseoptions();
    EXPECT_EQ(std::strlen(connecthost), 254u);
}

TEST(FrameClock, ScalesElapsedCentiseconds) {
    FrameClock clock;
    clockstart(clock, 123456);  // timer in ms: base 12345 cs
    EXPECT_EQ(clock.gametime, 0);
    struct Step {
        uint32_t timerms;
        int32_t gametime;
        float framescale;
        int flipped;
    } steps[] = {
        {123466, 1, 0.3f, 0},     // 1 cs
        {123469, 1, 0.0f, 0},     // the same centisecond
        {123866, 41, 12.0f, 0},   // 40 cs: the last unreplaced value
        {124276, 82, 1.8f, 1},    // 41 cs
        {134276, 1082, 1.8f, 2},  // 10 s
        {134306, 1085, 0.9f, 2},
    };
    // The steps build on one another, so their order matters. The scale is 0.3 per centisecond up
    // to 40; a longer gap gives 1.8 and raises timerflipped, yet gametime still advances by the
    // full gap, as from 41 to 82.
    for (const Step &s : steps) {
        clockstep(clock, s.timerms);
        EXPECT_EQ(clock.gametime, s.gametime);
        EXPECT_FLOAT_EQ(clock.framescale, s.framescale) << "at " << s.timerms;
        EXPECT_EQ(clock.timerflipped, s.flipped);
    }
    // lastgametime is the time before the latest step: 1085 less its 3 centiseconds.
    EXPECT_EQ(clock.lastgametime, 1082);
}

TEST(MouseSteering, MapsThePointerToTheChosenControls) {
    struct Case {
        float x, y;
        float xsens, ysens;
        int recentre, xaxis, xreverse, yaxis, yreverse;
        float expect[4];
    } cases[] = {
        // left edge, top edge: roll 0, pitch 0
        {0, 0, 1, 1, 0, 0, 0, 1, 0, {0.0f, 0.0f, -1, -1}},
        {320, 240, 1, 1, 0, 0, 0, 1, 0, {0.5f, 0.5f, -1, -1}},
        // with double sensitivity a quarter of the width is already full left
        {160, 240, 2, 1, 0, 0, 0, 1, 0, {0.0f, 0.5f, -1, -1}},
        {100, 240, 2, 1, 0, 0, 0, 1, 0, {0.0f, 0.5f, -1, -1}},
        // re-centring widens the range
        {0, 480, 2, 2, 1, 0, 0, 1, 0, {-0.5f, 1.5f, -1, -1}},
        // X on yaw, reversed; Y on throttle
        {160, 120, 1, 1, 0, 2, 1, 3, 0, {-1, -1, 0.25f, 0.75f}},
        // both on roll: Y wins
        {0, 480, 1, 1, 0, 0, 0, 0, 0, {1.0f, -1, -1, -1}},
        // an axis choice outside the table changes nothing
        {0, 0, 1, 1, 0, 9, 0, 200, 0, {-1, -1, -1, -1}},
    };
    for (const Case &c : cases) {
        // No mapped position in the table yields -1, so an element still at -1 was not written.
        float controls[4] = {-1, -1, -1, -1};
        // Sensitivity scales the distance from the window's centre: x 160 of 640 is 0.25, and
        // doubling its offset of -0.25 gives 0. At x 100 the result would be negative and is held
        // at 0, unless recentre is set.
        mousesteering(c.x, c.y, 640, 480, c.xsens, c.ysens, c.recentre, c.xaxis, c.xreverse, c.yaxis, c.yreverse,
                      controls);
        for (int i = 0; i < 4; i++) EXPECT_FLOAT_EQ(controls[i], c.expect[i]) << "element " << i;
    }
}

}  // namespace
