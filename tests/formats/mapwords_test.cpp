// The shared rules for outside names, map words and numbers in words: every
// reader of a name, a map file or a number goes through these, so their
// edges are pinned here once.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "formats/filename.h"
#include "formats/mapwords.h"
#include "formats/numberwords.h"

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

TEST(MapWords, FindTakesTheKeywordOnlyAsAWholeWord) {
    using namespace std::string_literals;
    // {text, found, the word after it}
    const struct {
        std::string text;
        bool found;
        const char *after;
    } cases[] = {
        {"ROCKS 4", true, "4"},
        {"\tx\nROCKS\r\n4", true, "4"},
        {"ROCKS", true, nullptr},
        {"XROCKS 1 ROCKSX 2 ROCKS 3", true, "3"},
        {"ROCKROCKS 1 RROCKS 2", false, nullptr},
        {"ROCKS\0 1 ROCKS 2"s, true, "2"},
        {"\0ROCKS 1"s, false, nullptr},
        {"ROCK", false, nullptr},
        {"", false, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        MapWords t = {c.text.data(), c.text.size(), 0};
        MapWord w;
        ASSERT_EQ(t.find("ROCKS") != 0, c.found);
        if (c.after) {
            ASSERT_TRUE(t.next(w));
            EXPECT_STREQ(w.text, c.after);
        } else {
            EXPECT_FALSE(t.next(w)) << "past the end: " << w.text;
        }
    }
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
        {"0x10", 0, 0, 0, 0.0f},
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

// The lenient reading of the settings file, the demo scripts and the command
// lines: the number a word starts with, 0 when none.
TEST(NumberWords, TheNumberAWordStartsWith) {
    struct Case {
        const char *word;
        int value;
        int found;
    } cases[] = {
        {"3", 3, 1},
        {"-12", -12, 1},
        {"+7", 7, 1},
        {"12abc", 12, 1},
        {"x12", 0, 0},
        {"", 0, 0},
        {"-", 0, 0},
        {"+-3", 0, 0},
        {" 5", 0, 0},
        {"2147483647", INT_MAX, 1},
        {"99999999999", INT_MAX, 1},
        {"-2147483648", INT_MIN, 1},
        {"-99999999999", INT_MIN, 1},
        {"0007", 7, 1},
    };
    for (const Case &c : cases) {
        int found = -1;
        EXPECT_EQ(wordnumber(c.word, &found), c.value) << c.word;
        EXPECT_EQ(found, c.found) << c.word;
        EXPECT_EQ(wordnumber(c.word), c.value) << c.word;
    }
}

// The strict reading of typed inputs, options and map fields: the whole word
// is one number in range, or nothing is taken.
TEST(NumberWords, AWholeNumberInRange) {
    struct Case {
        const char *word;
        long lo, hi;
        int taken;
        long value;
    } cases[] = {
        {"42000", 1, 65535, 1, 42000},
        {"1", 1, 65535, 1, 1},
        {"65535", 1, 65535, 1, 65535},
        {"0", 1, 65535, 0, 0},
        {"65536", 1, 65535, 0, 0},
        {"-5", -10, 10, 1, -5},
        {"+5", 0, 10, 1, 5},
        {"7x", 0, 10, 0, 0},
        {"x7", 0, 10, 0, 0},
        {"", 0, 10, 0, 0},
        {"-", 0, 10, 0, 0},
        {"99999999999999999999", 0, LONG_MAX, 0, 0},
        {nullptr, 0, 10, 0, 0},
    };
    for (const Case &c : cases) {
        long out = -99;
        EXPECT_EQ(wholenumber(c.word, c.lo, c.hi, &out), c.taken) << (c.word ? c.word : "(null)");
        EXPECT_EQ(out, c.taken ? c.value : -99) << (c.word ? c.word : "(null)");
    }
}

// The strict reading of the fractions in maps and models: the whole word is
// one finite decimal fraction, or nothing is taken.
TEST(NumberWords, AFractionAndNothingElse) {
    struct Case {
        const char *word;
        int taken;
        float value;
    } cases[] = {
        {"1.5", 1, 1.5f},       {"-0.25", 1, -0.25f}, {"+3", 1, 3.0f},       {".5", 1, 0.5f},  {"5.", 1, 5.0f},
        {"1e3", 1, 1000.0f},    {"2.5E-1", 1, 0.25f}, {"-1e+2", 1, -100.0f}, {"0.1", 1, 0.1f},  // the nearest float, as
                                                                                                // the C library rounds
                                                                                                // it
        {"3.4e38", 1, 3.4e38f}, {"1e39", 0, 0.0f},                                              // beyond a float
        {"", 0, 0.0f},          {".", 0, 0.0f},       {"-", 0, 0.0f},        {"e5", 0, 0.0f},  {"1e", 0, 0.0f},
        {"1e+", 0, 0.0f},       {"1.2.3", 0, 0.0f},   {"1,5", 0, 0.0f},      {" 5", 0, 0.0f},  {"5 ", 0, 0.0f},
        {"0x1p3", 0, 0.0f},  // hexadecimal
        {"inf", 0, 0.0f},       {"-nan", 0, 0.0f},    {nullptr, 0, 0.0f},
    };
    for (const Case &c : cases) {
        float out = -99.0f;
        EXPECT_EQ(wordfraction(c.word, &out), c.taken) << (c.word ? c.word : "(null)");
        EXPECT_EQ(out, c.taken ? c.value : -99.0f) << (c.word ? c.word : "(null)");
    }
}
