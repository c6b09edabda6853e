// Settings files that the client and the launcher must read alike: each one
// goes through the client's reader (config_tests) and through the launcher's
// (launcher_tests), and both must end with the values below. Every file
// starts with `inifileprefix`, so each value has a known starting point in
// both programs whatever their own defaults.
#pragma once

#include <gtest/gtest.h>

#include "client/config/pilotconfig.h"

struct IniFile {
    const char *text;  // after the prefix
    int width, height;
    int dynamiclights;
    int ffgain;
    int bluescreen;  // the stored byte
    int fullscreen;
};

constexpr const char inifileprefix[] = "dynamic_lights 2 force_feedback_gain 50 cheesy_bluescreen_effect 2\n";

// Without a window size the window stays 640 x 480 in both.
constexpr IniFile inifiles[] = {
    {"window_resolution 1152 864 fullscreen", 1152, 864, 2, 50, 2, 1},
    {"window_resolution\n1024\t768\nfullscreen", 1024, 768, 2, 50, 2, 1},
    // The size's numbers are read straight from the file: a number ends at
    // its last digit, and what follows is the next word ...
    {"window_resolution 800 600fullscreen", 800, 600, 2, 50, 2, 1},
    // ... and a place without a number ends the reading; the width read
    // before it stays.
    {"window_resolution 1152x 864 fullscreen", 1152, 480, 2, 50, 2, 0},
    {"window_resolution 1024 fullscreen", 1024, 480, 2, 50, 2, 0},
    {"window_resolution x768 fullscreen", 640, 480, 2, 50, 2, 0},
    {"fullscreen window_resolution 1024", 1024, 480, 2, 50, 2, 1},
    {"fullscreen window_resolution", 640, 480, 2, 50, 2, 1},
    // Signs, and sizes no display has, held to the window's limits.
    {"window_resolution -800 +600", 320, 600, 2, 50, 2, 0},
    {"window_resolution 2000 99999999999999 fullscreen", 2000, 4320, 2, 50, 2, 1},
    // A numeric key's word counts by its leading digits; the reading goes on.
    {"dynamic_lights 4x force_feedback_gain 7.5 fullscreen", 640, 480, 4, 7, 2, 1},
    // A numeric key that is the last word of the file reads 0.
    {"fullscreen dynamic_lights", 640, 480, 0, 50, 2, 1},
    {"fullscreen force_feedback_gain", 640, 480, 2, 0, 2, 1},
    {"fullscreen cheesy_bluescreen_effect", 640, 480, 2, 50, 0, 1},
    // An out-of-range gain is refused and the reading goes on.
    {"force_feedback_gain 101 fullscreen", 640, 480, 2, 50, 2, 1},
};

// The record holds what the file says.
inline void expectrecordread(const IniFile &k) {
    EXPECT_EQ(config.windowwidth, k.width);
    EXPECT_EQ(config.windowheight, k.height);
    EXPECT_EQ(config.dynamiclights, k.dynamiclights);
    EXPECT_EQ(config.ffgain, k.ffgain);
    EXPECT_EQ(config.bluescreen, k.bluescreen);
    EXPECT_EQ(config.fullscreen, k.fullscreen);
}
