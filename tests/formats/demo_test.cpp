// The ".DGZ" layout written field by field and read back, the sizes of its
// records at fixed offsets, hostile recordings refused, and the ".SCR" word
// reader.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "formats/dgz.h"
#include "formats/scr.h"

namespace {

// Copies only the `length` bytes written so far, so a reader over the result runs out exactly
// where the writing stopped; the `left()` checks and the cut-short cases rely on that.
std::vector<uint8_t> bytesof(const DgzBuffer &b) { return std::vector<uint8_t>(b.data, b.data + b.length); }

// The pilot count goes into the header as given and no player entries are added, so a test can
// announce more pilots than it supplies. Fields not set here stay zero, and snprintf cuts an
// overlong world name and still ends it.
DgzHeader header(uint32_t numplayers, const char *world) {
    DgzHeader h{};
    h.revision = dgzrevision;
    h.updaterate = 3;
    h.teammode = 0;
    h.itguy = 1;
    h.timeoffset = 1234;
    h.numplayers = numplayers;
    std::snprintf(h.worldname, sizeof h.worldname, "%s", world);
    return h;
}

}  // namespace

TEST(DemoFormat, HeaderAndPlayersAtFixedOffsets) {
    DgzBuffer b;
    dgzputheader(b, header(1, "m2.map"));
    DgzPlayer p{};
    p.slot = 5;
    p.team = 2;
    p.shiptype = 3;
    p.energy = 7.5f;
    p.spherenum = 1;
    p.kills = 4;
    p.deaths = 6;
    std::snprintf(p.name, sizeof p.name, "%s", "ABCDEFGH");
    dgzputplayer(b, p);
    ASSERT_EQ(b.length, dgzheadersize + dgzplayersize);
    EXPECT_EQ(b.data[0], 3);
    // 1234 is 0x4d2, so the byte at offset 4 is 0xd2 only when the low byte of the time offset is
    // stored first.
    EXPECT_EQ(b.data[4], 1234 & 0xff);
    EXPECT_EQ(b.data[8], 1);
    EXPECT_STREQ(reinterpret_cast<const char *>(b.data + 16), "m2.map");
    // The player entry follows the header directly, so these offsets count from the start of the
    // buffer: the slot at 76, the team at 80, the ship type right after it at 81.
    EXPECT_EQ(b.data[76], 5);
    EXPECT_EQ(b.data[80], 2);
    EXPECT_EQ(b.data[81], 3);
    EXPECT_EQ(b.data[90], 4);
    // The string is built up to the first zero byte, so this also needs a zero stored after the
    // eighth letter.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(b.data + 92)), "ABCDEFGH");

    std::vector<uint8_t> v = bytesof(b);
    ByteReader r(v);
    DgzHeaderBlock block;
    ASSERT_TRUE(dgzreadplayers(r, &block));
    EXPECT_EQ(block.numplayers, 1);
    EXPECT_EQ(block.players[0].slot, 5u);
    EXPECT_FLOAT_EQ(block.players[0].energy, 7.5f);
    EXPECT_STREQ(block.players[0].name, "ABCDEFGH");
    EXPECT_STREQ(block.header.worldname, "m2.map");
}

TEST(DemoFormat, RecordSizes) {
    // A ship-state record of one pilot is 81 bytes; a chat line of nothing 7.
    DgzBuffer b;
    // The 81 bytes are a 5-byte head (4 of time, 1 of type), the 4-byte count and one entry of 18
    // floats, 72 bytes.
    dgzputhead(b, 10, dgzships);
    b.u32(1);
    dgzputship(b, DgzShip{});
    EXPECT_EQ(b.length, 81);

    // Salvos: five directions fill 90 bytes; two end with a zero vector.
    struct {
        int k;
        int payload;
    } salvos[] = {{5, 90}, {2, 30 + 36}, {1, 30 + 24}};
    // Each payload starts with two bytes, two vectors and a float: 2 + 24 + 4 = 30. Every
    // direction adds 12, so five make 30 + 60 = 90, and two with the closing zero vector make 30 +
    // 24 + 12 = 66.
    for (auto s : salvos) {
        DgzBuffer m;
        dgzputhead(m, 0, dgzmissile);
        m.u8(1);
        m.u8(2);
        float v[3] = {0.0f, 0.0f, -1.0f};
        m.vec(v);
        m.vec(v);
        m.f32(1.0f);
        for (int i = 0; i < s.k; i++) m.vec(v);
        // A full salvo has no closing vector, so the reader must stop by itself at the maximum; a
        // shorter one ends at the zero vector, which is read but not counted.
        if (s.k < dgzmaxsalvo) m.vec(std::vector<float>(3, 0.0f).data());
        EXPECT_EQ(m.length - dgzheadsize, s.payload) << s.k;
        std::vector<uint8_t> bytes = bytesof(m);
        ByteReader r(bytes);
        uint32_t t;
        uint8_t type;
        // The record is shared by all rounds, so the count of 5 from the first is still in it when
        // the salvo of two is read and must be replaced.
        static DgzRecord rec;
        ASSERT_TRUE(dgzreadhead(r, &t, &type));
        ASSERT_TRUE(dgzreadpayload(r, type, 0, &rec));
        EXPECT_EQ(rec.count, s.k);
        EXPECT_EQ(r.left(), 0u);
    }
}

// A ship-state entry at its fixed offsets, read back as written.
TEST(DemoFormat, ShipEntryAtFixedOffsetsAndReadBack) {
    // Every component gets a value of its own, so two fields swapped or shifted in the layout
    // cannot pass unnoticed.
    DgzShip s{};
    for (int i = 0; i < 4; i++) s.controls[i] = float(i + 1);
    for (int k = 0; k < 3; k++) {
        s.position[k] = 10.0f + float(k);
        s.forward[k] = 20.0f + float(k);
        s.up[k] = 30.0f + float(k);
        s.motion[k] = 40.0f + float(k);
    }
    s.speed = 50.0f;
    s.sphere = 3.0f;
    DgzBuffer b;
    b.u32(1);
    dgzputship(b, s);
    ASSERT_EQ(b.length, 4 + dgzshipsize);
    // The extra 4 skips the count before the entry. Copying the bytes out avoids reading a float
    // through a pointer that may not be aligned.
    auto at = [&](int offset) {
        float f;
        std::memcpy(&f, b.data + 4 + offset, sizeof f);
        return f;
    };
    // The first and last component of each group are checked: the position starts at 16 with 10,
    // and its third float lies at 16 + 2 * 4 = 24 with 12.
    struct {
        int offset;
        float value;
    } fields[] = {{0, 1},   {12, 4},  {16, 10}, {24, 12}, {28, 20}, {36, 22},
                  {40, 30}, {48, 32}, {52, 40}, {60, 42}, {64, 50}, {68, 3}};
    for (auto f : fields) EXPECT_EQ(at(f.offset), f.value) << f.offset;

    static DgzRecord rec;
    std::vector<uint8_t> v = bytesof(b);
    ByteReader r(v);
    ASSERT_TRUE(dgzreadpayload(r, dgzships, 0, &rec));
    ASSERT_EQ(rec.count, 1);
    EXPECT_EQ(std::memcmp(&rec.ships[0], &s, sizeof s), 0);
}

TEST(DemoFormat, HostileRecordingsRefused) {
    static DgzRecord rec;
    // Ship states: the count is the file's, refused above 62, and exactly
    // that many entries are read.
    struct Case {
        // `count` is what the payload claims and `entries` how many really follow it; `left` is
        // what must remain unread, compared only when the read succeeds. With a count of 1 and two
        // entries, one whole entry stays for whatever is read next.
        const char *what;
        uint8_t type;
        uint32_t count;
        int entries;
        int ok;
        size_t left;
    } cases[] = {
        {"63 ships", dgzships, 63, 63, 0, 0},
        {"huge count", dgzships, 0xffffffffu, 1, 0, 0},
        {"count above the entries", dgzships, 3, 2, 0, 0},
        {"count below the entries", dgzships, 1, 2, 1, dgzshipsize},
        {"62 ships", dgzships, 62, 62, 1, 0},
    };
    for (const Case &c : cases) {
        DgzBuffer b;
        // The huge count, 0xffffffff, would be -1 as a signed 32-bit number and slip under a plain
        // "above 62" test, so the limit has to hold for the unsigned value.
        b.u32(c.count);
        std::vector<uint8_t> bytes = bytesof(b);
        for (int i = 0; i < c.entries; i++) {
            std::vector<uint8_t> e(dgzshipsize, 0);
            bytes.insert(bytes.end(), e.begin(), e.end());
        }
        ByteReader r(bytes);
        EXPECT_EQ(dgzreadpayload(r, c.type, 0, &rec), c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(r.left(), c.left) << c.what;
        }
    }

    // Headers: short, more than 62 pilots, a missing player entry.
    DgzHeaderBlock block;
    DgzBuffer h;
    dgzputheader(h, header(63, "m2.map"));
    std::vector<uint8_t> many = bytesof(h);
    // All 63 entries are present, so the refusal can only come from the count and not from missing
    // bytes.
    many.resize(many.size() + 63 * dgzplayersize);
    ByteReader r1(many);
    EXPECT_FALSE(dgzreadplayers(r1, &block));
    std::vector<uint8_t> shortheader = bytesof(h);
    shortheader.resize(dgzheadersize - 1);
    ByteReader r2(shortheader);
    EXPECT_FALSE(dgzreadplayers(r2, &block));
    DgzBuffer h2;
    dgzputheader(h2, header(2, "m2.map"));
    std::vector<uint8_t> missing = bytesof(h2);
    // Two pilots are announced but only one entry follows.
    missing.resize(missing.size() + dgzplayersize);
    ByteReader r3(missing);
    EXPECT_FALSE(dgzreadplayers(r3, &block));

    // A world name that fills its field is still ended inside it.
    DgzBuffer h3;
    dgzputheader(h3, header(0, ""));
    // Overwrites the whole name field so that no zero is left in it; the reader has to give up the
    // last character for the terminator, hence the length one below the field size.
    std::memset(h3.data + 16, 'A', dgzworldnamesize);
    std::vector<uint8_t> full = bytesof(h3);
    ByteReader r4(full);
    ASSERT_TRUE(dgzreadplayers(r4, &block));
    EXPECT_EQ(std::strlen(block.header.worldname), size_t(dgzworldnamesize - 1));

    // Short payloads of each type, power-up counts outside the table.
    const uint8_t types[] = {dgzjoin, dgzmissile, dgzshell,    dgzdestroyed, dgztalk,      dgzname,
                             dgznuke, dgzspecial, dgzflagdrop, dgzpowerups,  dgzflagstates};
    std::vector<uint8_t> one(1, 200);
    // One byte is too short for every type listed. The third argument is the number of power-ups,
    // which the payload does not carry itself; 3 gives that type something to ask for.
    for (uint8_t t : types) {
        ByteReader r(one);
        EXPECT_FALSE(dgzreadpayload(r, t, 3, &rec)) << int(t);
    }
    std::vector<uint8_t> plenty(4096, 0);
    ByteReader r5(plenty);
    EXPECT_FALSE(dgzreadpayload(r5, dgzpowerups, dgzmaxpowerups + 1, &rec));
    ByteReader r6(plenty);
    // A negative number must be refused as such: turned into an unsigned size it would become
    // enormous.
    EXPECT_FALSE(dgzreadpayload(r6, dgzpowerups, -1, &rec));
    // An unknown type reads nothing.
    ByteReader r7(plenty);
    // An unknown type counts as success, unlike a short payload, and leaves the reader where it
    // was.
    EXPECT_TRUE(dgzreadpayload(r7, 99, 0, &rec));
    EXPECT_EQ(r7.left(), plenty.size());
    // A chat line's text always ends inside the record.
    std::vector<uint8_t> talk = {1, 255};
    // The second byte is the text length, and 255 is the most it can state, so the record's text
    // needs room for 256 characters with the terminator.
    talk.resize(2 + 255, 'x');
    ByteReader r8(talk);
    ASSERT_TRUE(dgzreadpayload(r8, dgztalk, 0, &rec));
    EXPECT_EQ(std::strlen(rec.text), 255u);
    // A head cut short is the end of the recording.
    std::vector<uint8_t> head4(4, 0);
    // Four bytes cover the time but not the type byte after it.
    ByteReader r9(head4);
    uint32_t t;
    uint8_t type;
    EXPECT_FALSE(dgzreadhead(r9, &t, &type));
}

TEST(DemoScript, Words) {
    ScrReader r;
    std::string long1(200, 'W');
    // Tabs, spaces and a carriage return with line feed all separate words. Numbers, signed or too
    // big for an int, and mixed text such as x12 come back as plain words, which makes eight.
    std::string text = "PRIMARY_VIEW\t3\r\n  TIMEHACK -12 " + long1 + " 99999999999 x12 +7";
    r.loadtext(text.data(), text.size());
    char w[scrwordsize];
    std::vector<std::string> words;
    while (r.word(w, sizeof w)) words.push_back(w);
    ASSERT_EQ(words.size(), 8u);
    EXPECT_EQ(words[0], "PRIMARY_VIEW");
    // The 200 letters are word 4. What does not fit is dropped and not returned as a further word,
    // or the count above would exceed eight.
    EXPECT_EQ(words[4].size(), size_t(scrwordsize - 1));  // cut to fit
    // A closed reader yields nothing.
    r.close();
    EXPECT_FALSE(r.word(w, sizeof w));
}
