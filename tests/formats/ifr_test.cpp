// The force-feedback project: the writer against the reader, and hostile
// files that must be read within their bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "formats/ifr.h"

namespace {

// The parameters differ from one another (250, 7, 40, 10 and so on), so a field written in one
// place and read from another shows up as a wrong value. snprintf bounded by sizeof ends both
// texts inside their fields.
IfrEffect sample(const char *name, const char *kind, uint16_t level) {
    IfrEffect e = {};
    std::snprintf(e.name, sizeof e.name, "%s", name);
    std::snprintf(e.kind, sizeof e.kind, "%s", kind);
    e.length = 250;
    e.level = level;
    e.endlevel = 7;
    e.period = 40;
    e.attack = 10;
    e.fade = 20;
    e.attacklevel = 300;
    e.fadelevel = 400;
    e.direction = 270;
    return e;
}

// Copies by the string's length, so the zeros inside a hand-made file survive.
std::vector<uint8_t> bytesof(const std::string &s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// One effect record written by hand: name, kind, parameters, notes.
std::string record(const std::string &name, const std::string &kind, size_t parameterbytes = ifrparameterbytes) {
    // The zeros are appended as single characters because a string literal joined on would stop at
    // its first zero.
    std::string r = name + '\0' + kind + '\0' + std::string(parameterbytes, '\x01');
    return r + "note" + '\0' + '\0';
}

// Twelve bytes: the four-letter mark, then eight zeros, after which the first record starts.
const std::string header = std::string("ifpr") + std::string(8, '\0');

TEST(IfrFormat, WrittenEffectsReadBackWhole) {
    IfrEffect effects[] = {sample("Damage", "constant", 30000), sample("Collision", "ramp", 12345),
                           sample("Spring", "spring", 1)};
    std::vector<uint8_t> bytes = encodeifr(effects, 3);
    IfrProject p;
    // The loop below indexes the parsed effects, so a wrong count has to end the test here.
    ASSERT_EQ(parseifr(bytes.data(), bytes.size(), &p), 3);
    for (int i = 0; i < 3; i++) {
        EXPECT_STREQ(p.effects[i].name, effects[i].name);
        EXPECT_STREQ(p.effects[i].kind, effects[i].kind);
        EXPECT_EQ(p.effects[i].length, 250u);
        EXPECT_EQ(p.effects[i].level, effects[i].level);
        EXPECT_EQ(p.effects[i].endlevel, 7);
        EXPECT_EQ(p.effects[i].period, 40);
        EXPECT_EQ(p.effects[i].attack, 10);
        EXPECT_EQ(p.effects[i].fade, 20);
        EXPECT_EQ(p.effects[i].attacklevel, 300);
        EXPECT_EQ(p.effects[i].fadelevel, 400);
        EXPECT_EQ(p.effects[i].direction, 270);
    }
}

TEST(IfrFormat, NotAProjectGivesNothing) {
    // Too short, a wrong or misplaced letter, capitals, and last the right mark in a file of 8
    // bytes, less than the 12 of a header.
    const char *cases[] = {"", "ifp", "ifpx0000000000Name", "if\npr00000000Name", "IFPR00000000Name", "ifpr0000"};
    for (const char *c : cases) {
        IfrProject p;
        std::vector<uint8_t> bytes(c, c + std::strlen(c));
        EXPECT_EQ(parseifr(bytes.data(), bytes.size(), &p), 0) << c;
        // The stored count has to be 0 as well, since a caller may loop on it rather than on the
        // returned value.
        EXPECT_EQ(p.count, 0);
    }
}

TEST(IfrFormat, HostileFilesStayWithinTheirFields) {
    struct Case {
        const char *what;
        std::string file;
        int count;
        const char *firstname;  // null: not checked
        const char *lastkind;
    };
    // 300 characters overrun the name field. The record after it must still read as "ramp", which
    // proves that the excess is skipped and not taken for the kind.
    std::string longname(300, 'N');
    std::string hundredfifty;
    for (int i = 0; i < 150; i++) hundredfifty += record("E" + std::to_string(i), "sine");
    // A record that breaks off still counts: "Trunc" alone gives one effect with an empty kind. Of
    // the 150 records only the first ifrmaxeffects are kept.
    const Case cases[] = {
        {"header only", header, 0, nullptr, nullptr},
        {"a name longer than its field is cut", header + record(longname, "sine") + record("Next", "ramp"), 2, nullptr,
         "ramp"},
        {"a kind longer than its field is cut", header + record("A", std::string(100, 'k')), 1, "A", nullptr},
        {"cut in the parameters", header + record("A", "sine") + "B" + '\0' + "ramp" + '\0' + "\x05\x05", 2, "A",
         "ramp"},
        {"cut in the name", header + "Trunc", 1, "Trunc", ""},
        {"more than a hundred effects", header + hundredfifty, ifrmaxeffects, "E0", "sine"},
        {"no zero after the last text", header + "A" + '\0' + "sine" + '\0' + std::string(47, '\x02') + "nn", 1, "A",
         "sine"},
    };
    for (const Case &c : cases) {
        IfrProject p;
        std::vector<uint8_t> bytes = bytesof(c.file);
        EXPECT_EQ(parseifr(bytes.data(), bytes.size(), &p), c.count) << c.what;
        for (int i = 0; i < p.count; i++) {
            // strnlen stops at the field's size, so a missing zero fails the check instead of
            // running on into the next field.
            EXPECT_LT(strnlen(p.effects[i].name, ifrnamelength), size_t(ifrnamelength)) << c.what;
            EXPECT_LT(strnlen(p.effects[i].kind, ifrkindlength), size_t(ifrkindlength)) << c.what;
        }
        if (c.firstname) {
            EXPECT_STREQ(p.effects[0].name, c.firstname) << c.what;
        }
        // With no effects the index would be -1, hence the test of the count.
        if (c.lastkind && p.count > 0) {
            EXPECT_STREQ(p.effects[p.count - 1].kind, c.lastkind) << c.what;
        }
    }
    // The cut name keeps its first 127 characters.
    IfrProject p;
    std::vector<uint8_t> bytes = bytesof(header + record(longname, "sine"));
    ASSERT_EQ(parseifr(bytes.data(), bytes.size(), &p), 1);
    // 127 characters and the closing zero fill the field.
    EXPECT_EQ(std::string(p.effects[0].name), std::string(127, 'N'));
    // A record cut in its parameters reads zeros for what is missing.
    bytes = bytesof(header + "B" + '\0' + "ramp" + '\0' + "\x05\x05");
    ASSERT_EQ(parseifr(bytes.data(), bytes.size(), &p), 1);
    // Both bytes present go to the length: 5 + 5 * 256 = 1285. As they are equal, this says
    // nothing about byte order. The level lies past the end and reads 0.
    EXPECT_EQ(p.effects[0].length, 0x0505u);
    EXPECT_EQ(p.effects[0].level, 0);
}

TEST(IfrFormat, FileRoundTripAndMissingFile) {
    IfrEffect effects[] = {sample("Pickup", "sine", 1000)};
    std::string path = ::testing::TempDir() + "ifr_roundtrip.IFR";
    ASSERT_TRUE(writeifr(path.c_str(), effects, 1));
    IfrProject p;
    EXPECT_EQ(loadifr(path.c_str(), &p), 1);
    EXPECT_STREQ(p.effects[0].name, "Pickup");
    // A file that can't be opened gives 0, the same as one that is no project. This reuses p, so
    // the name is checked before it.
    EXPECT_EQ(loadifr((path + ".missing").c_str(), &p), 0);
    std::remove(path.c_str());
}

}  // namespace
