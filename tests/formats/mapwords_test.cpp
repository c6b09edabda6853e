// The shared rules for outside names and map words: every reader of a name
// or a map file goes through these, so their edges are pinned here once.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "formats/filename.h"
#include "formats/mapwords.h"

TEST(BareFileName, TakesOnlyANameOfTheDataDirectory) {
    struct Case {
        const char *name;
        int bare;
    } cases[] = {
        {"m2", 1},  {"m2.map", 1}, {"A-b_c.9", 1}, {"...", 1},         {nullptr, 0}, {"", 0},
        {".", 0},   {"..", 0},     {"../m2", 0},   {"/etc/passwd", 0}, {"a/b", 0},   {"a\\b", 0},
        {"m 2", 0}, {"m2\n", 0},   {"~m2", 0},     {"m\xc3\xa9", 0},
    };
    for (const Case &c : cases) EXPECT_EQ(barefilename(c.name), c.bare) << (c.name ? c.name : "(null)");
}

namespace {

std::string words(const std::string &text, int *unusable) {
    MapWords t = {text.data(), text.size(), 0};
    MapWord w;
    std::string out;
    *unusable = 0;
    while (t.next(w)) {
        out += std::string(w.text) + "|";
        *unusable += w.unusable;
    }
    return out;
}

}  // namespace

TEST(MapWords, SplitsOnEveryBlankAndMarksWordsThatCannotBeTrusted) {
    int unusable = 0;
    EXPECT_EQ(words(" a\tb\r\nc\v\fd ", &unusable), "a|b|c|d|");
    EXPECT_EQ(unusable, 0);

    // A NUL inside a word would end it early as text: the word is unusable.
    EXPECT_EQ(words(std::string("ab\0cd ef", 8), &unusable), "ab|ef|");
    EXPECT_EQ(unusable, 1);

    // An overlong word is read to its end (never split into two words) and
    // marked unusable.
    std::string longword(mapwordlength + 10, 'x');
    EXPECT_EQ(words(longword + " next", &unusable), std::string(mapwordlength - 1, 'x') + "|next|");
    EXPECT_EQ(unusable, 1);
    std::string fits(mapwordlength - 1, 'y');
    EXPECT_EQ(words(fits, &unusable), fits + "|");
    EXPECT_EQ(unusable, 0);
}

TEST(MapWords, FindStartsOverAndStopsAfterTheKeyword) {
    const std::string text = "ROCKS 1 SPHERESX 2 SPHERES 3";
    MapWords t = {text.data(), text.size(), 0};
    MapWord w;
    ASSERT_TRUE(t.next(w));
    ASSERT_TRUE(t.find("SPHERES"));
    ASSERT_TRUE(t.next(w));
    EXPECT_STREQ(w.text, "3");
    EXPECT_TRUE(t.find("ROCKS"));
    EXPECT_FALSE(t.find("TURRETS"));
}

TEST(MapWords, NumbersAreWholeAndFinite) {
    struct Case {
        const char *text;
        int whole;
        int32_t wholevalue;
        int fraction;
        float fractionvalue;
    } cases[] = {
        {"42", 1, 42, 1, 42.0f},
        {"-7", 1, -7, 1, -7.0f},
        {"2147483647", 1, 2147483647, 1, 2147483647.0f},
        {"2147483648", 0, 0, 1, 2147483648.0f},
        {"-2147483649", 0, 0, 1, -2147483649.0f},
        {"1.5", 0, 0, 1, 1.5f},
        {"12abc", 0, 0, 0, 0.0f},
        {"1e39", 0, 0, 0, 0.0f},
        {"nan", 0, 0, 0, 0.0f},
        {"inf", 0, 0, 0, 0.0f},
    };
    for (const Case &c : cases) {
        MapWord w = {};
        snprintf(w.text, sizeof w.text, "%s", c.text);
        int32_t whole = 0;
        float fraction = 0.0f;
        EXPECT_EQ(mapwholenumber(w, whole), c.whole) << c.text;
        if (c.whole) {
            EXPECT_EQ(whole, c.wholevalue) << c.text;
        }
        EXPECT_EQ(mapfraction(w, fraction), c.fraction) << c.text;
        if (c.fraction) {
            EXPECT_EQ(fraction, c.fractionvalue) << c.text;
        }
    }
    MapWord unusable = {"5", 1};
    int32_t whole = 0;
    float fraction = 0.0f;
    EXPECT_FALSE(mapwholenumber(unusable, whole));
    EXPECT_FALSE(mapfraction(unusable, fraction));
}
