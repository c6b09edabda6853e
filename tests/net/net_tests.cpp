// The codec, the framing and the socket layer, on real loopback sockets.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "net/framing.h"
#include "net/message.h"
#include "net/socket.h"
#include "platform/clock.h"
#include "tests/polluntil.h"

namespace {

// --- The codec: every code with its layout ---

struct CodecCase {
    uint8_t code;
    uint8_t arg1, arg2;
    int words;         // words written after the header (or counted records, below)
    const char *text;  // written from word 1, or null
    int length;        // the length the layout gives
};

// A length is the 4 header bytes, 4 for each word and one trailing 0: the ship packet's 18 words
// give 4 + 72 + 1 = 77. A text takes whole words with its NUL counted in, so "hi there" (9 bytes)
// fills 3 words and gives 4 + 12 + 1 = 17.
const CodecCase codeccases[] = {
    {msg::idpacket, 2, 3, 0, "Pilot", 13},     // join: n = 5 / 4 + 2 = 3
    {msg::missile, 4, 0, 7 + 6, nullptr, 57},  // a salvo of two missiles
    {msg::shellevent, 2, 0, 6, nullptr, 29},        {msg::destroyed, 0, 0, 0, nullptr, 5},
    {msg::hittarget, 200, 12, 0, nullptr, 5},       {msg::ping, 0, 0, 0, nullptr, 5},  // the client's echo
    {msg::alltalk, 0, 0, 0, "hi there", 17},        {msg::nukemissile, 0, 0, 7, nullptr, 33},
    {msg::hitnuke, 90, 0, 1, nullptr, 9},           {msg::autocannonfire, 3, 5, 9, nullptr, 41},
    {msg::teleport, 4, 2, 0, nullptr, 5},           {msg::teamtalk, 0, 0, 0, "go", 9},
    {msg::flagcapture, 3, 0, 0, nullptr, 5},        {msg::flagdrop, 2, 1, 7, nullptr, 33},
    {msg::pupgrab, 19, 0, 0, nullptr, 5},           {msg::teamchange, 6, 0, 0, nullptr, 5},
    {msg::basedamage, 2, 0xfb, 0, nullptr, 5},  // damage -5
    {msg::endcombat, 0, 0, 0, nullptr, 5},          {msg::continuecombat, 0, 0, 0, nullptr, 5},
    {msg::shippacket, 0x34, 0x12, 18, nullptr, 77}, {msg::pupsync, 2, 0, 1 + 2 * 6, nullptr, 57},  // two power-ups
    {msg::flagsync, 0, 3, 3, nullptr, 17},                                                         // no loose flag
    {msg::scorepacket, 4, 2, 1, nullptr, 9},        {msg::portsync, 1, 0, 6, nullptr, 29},         // one jump gate
};

TEST(Codec, EveryClientMessageEncodesAndDecodes) {
    // Both objects are reused from case to case. Each case ends with r.error set on purpose, so
    // load has to clear it, and begin has to drop the previous words, or the next case fails on
    // its length or on its first reads.
    static NetMessage m, r;
    for (const CodecCase &c : codeccases) {
        SCOPED_TRACE(messagelayout(c.code) ? messagelayout(c.code)->name : "?");
        m.begin(c.code, 7);
        m.setarg1(c.arg1);
        m.setarg2(c.arg2);
        // Each word gets its own value (-3, -1.75, -0.5, ...), so a word that is lost or out of
        // place shows when it is read back. Multiples of a quarter this small are exact in a
        // float.
        for (int w = 0; w < c.words; w++) m.addfloat(float(w) * 1.25f - 3.0f);
        if (c.text) m.addstring(c.text);
        int len = m.finish();
        ASSERT_EQ(len, c.length);
        EXPECT_EQ(m.data[len - 1], 0);
        EXPECT_TRUE(checkclientmessage(m.data, len));
        EXPECT_TRUE(checkservermessage(m.data, len));
        // One byte short of the layout's minimum is refused.
        EXPECT_FALSE(checkclientmessage(m.data, minimumlength(m.data, len, 0) - 1));

        // Framed, read back through the stream reader, decoded word by word.
        uint8_t stream[netframeheader + netmaxmessage];
        ASSERT_TRUE(writeframeheader(stream, len));
        memcpy(stream + netframeheader, m.data, size_t(len));
        FrameReader fr;
        ASSERT_EQ(fr.feed(stream, netframeheader + len), netframeheader + len);
        const uint8_t *got = nullptr;
        ASSERT_EQ(fr.next(&got), len);
        r.load(got, len);
        EXPECT_EQ(r.type(), c.code);
        EXPECT_EQ(r.sender(), 7);
        EXPECT_EQ(r.arg1(), c.arg1);
        EXPECT_EQ(r.arg2(), c.arg2);
        for (int w = 0; w < c.words; w++) EXPECT_FLOAT_EQ(r.readfloat(), float(w) * 1.25f - 3.0f);
        if (c.text) {
            char text[64];
            // The text starts after the 4 header bytes and the words written before it. It is read
            // from the raw bytes and not through r, so r's position still stands just behind the
            // floats.
            ASSERT_TRUE(readtext(got, len, 4 + 4 * c.words, text, sizeof text));
            EXPECT_STREQ(text, c.text);
        }
        EXPECT_FALSE(r.error);
        // Whole words only, then the sticky error.
        r.resetread();
        // The bound of 200 is above the 127 words a message can hold; it only ends the loop if the
        // error never comes.
        int readable = 0;
        while (readable < 200) {
            r.readword();
            if (r.error) break;
            readable++;
        }
        EXPECT_TRUE(r.error);
        // The division drops the trailing 0: a 57-byte message has 53 / 4 = 13 readable words, and
        // a 5-byte one has 1 / 4 = 0, so its very first read must fail.
        EXPECT_EQ(readable, (len - 4) / 4);
    }
}

// The server may send some messages shorter than a client may: a ping is 2 bytes from the server
// but 5 from a client. Each form here must pass the server check and fail the client check, so the
// two checks can't be merged into one.
TEST(Codec, ServerMadeShortForms) {
    const struct {
        uint8_t bytes[4];
        int len;
        int fromclient;
    } cases[] = {
        {{msg::ping, 0}, 2, 0},           {{msg::leftgame, 5}, 4, 0},      {{msg::netmaster, 5}, 4, 0},
        {{msg::flagcapture, 5, 5}, 4, 0}, {{msg::teamchange, 5, 2}, 3, 0}, {{msg::endcombat, 0}, 2, 0},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(checkservermessage(c.bytes, c.len)) << int(c.bytes[0]);
        EXPECT_EQ(checkclientmessage(c.bytes, c.len), c.fromclient) << int(c.bytes[0]);
    }
    // Only the server announces departures and netmasters, whatever the length.
    const uint8_t leftlong[5] = {msg::leftgame, 1, 0, 0, 0};
    EXPECT_FALSE(checkclientmessage(leftlong, 5));
    // Unused and out-of-range codes.
    for (int code : {0, 2, 7, 8, 22, 25, 26, 27, 30, 31, 33, 34, 39, 127, 200}) {
        // Nine bytes are enough for a header, a word and the trailing 0, and the zeros after the
        // second byte would end any text, so the refusal doesn't hang on a missing NUL. The
        // missing layout below is what these codes have in common.
        const uint8_t b[9] = {uint8_t(code), 1};
        EXPECT_FALSE(checkclientmessage(b, 9)) << code;
        EXPECT_FALSE(checkservermessage(b, 9)) << code;
        EXPECT_EQ(messagelayout(code), nullptr);
    }
}

// The longest legal form of every type a client sends passes; one byte more
// is refused (nothing legal is longer, so nothing longer is relayed).
TEST(Codec, LongestFormsAndNoLonger) {
    // The counted lengths follow from the record sizes. A power-up is 6 words after one count
    // word: 4 + 4 * (1 + 20 * 6) + 1 = 489. A gate is 6 words: 4 + 4 * 126 + 1 = 509, and a 22nd
    // would need 132 words, over the limit of 127. A loose flag adds 8 words to the 3 fixed ones:
    // 4 + 4 * 51 + 1 = 209.
    const struct {
        uint8_t code;
        uint8_t count;  // arg1: the records a counted message announces
        int length;
    } cases[] = {
        {msg::idpacket, 1, 513},  // a join whose name fills 127 words
        {msg::missile, 0, 93},    // words 1-7 and a salvo of five
        {msg::shellevent, 0, 29},  {msg::destroyed, 0, 5},   {msg::hittarget, 0, 5},
        {msg::ping, 0, 5},         {msg::alltalk, 0, 513},   {msg::namechange, 0, 513},
        {msg::nukemissile, 0, 33}, {msg::hitnuke, 0, 9},     {msg::autocannonfire, 0, 41},
        {msg::teleport, 0, 5},     {msg::teamtalk, 0, 513},  {msg::flagcapture, 0, 5},
        {msg::flagdrop, 0, 33},    {msg::pupgrab, 0, 5},     {msg::teamchange, 0, 5},
        {msg::basedamage, 0, 5},   {msg::endcombat, 0, 5},   {msg::continuecombat, 0, 5},
        {msg::shippacket, 0, 77},  {msg::pupsync, 20, 489},   // twenty power-ups
        {msg::flagsync, 6, 209},                              // six loose flags in motion
        {msg::scorepacket, 0, 9},  {msg::portsync, 21, 509},  // the 21 gates that 127 words hold
    };
    static uint8_t buf[netmaxmessage];
    for (const auto &c : cases) {
        const MessageLayout *l = messagelayout(c.code);
        ASSERT_TRUE(l);
        SCOPED_TRACE(l->name);
        // The second argument names the sending side: 0 for a client, 1 for the server. The
        // server's limit may be larger but not smaller, since a client's longest message has to
        // pass both checks.
        EXPECT_EQ(maximumlength(c.code, 0), c.length);
        EXPECT_GE(maximumlength(c.code, 1), c.length);  // relayed as it came
        // The whole buffer is refilled for each case, because the previous one left zeros at its
        // own end. With no stray zero in the payload, a text is only terminated by the byte set at
        // the end below.
        memset(buf, 'a', sizeof buf);
        buf[0] = c.code;
        buf[1] = 3;
        buf[2] = c.count;
        buf[3] = 0;
        buf[c.length - 1] = 0;  // the trailing 0 ends a text that runs to the end
        EXPECT_TRUE(checkclientmessage(buf, c.length));
        EXPECT_TRUE(checkservermessage(buf, c.length));
        // The longer message also ends in 0, so it is refused for its length and not for an
        // unterminated text.
        buf[c.length] = 0;
        EXPECT_FALSE(checkclientmessage(buf, c.length + 1));
        EXPECT_FALSE(checkclientmessage(buf, 16000));
        EXPECT_FALSE(checkservermessage(buf, 16000));
    }
    // The builders' own longest forms are within the table.
    static NetMessage m;
    // A name far longer than 127 words can carry must still give a message, cut to a form that the
    // client check accepts, and not an error.
    std::string longname(1000, 'n');
    EXPECT_GT(encodenamechange(3, longname.c_str(), m), 0);
    EXPECT_TRUE(checkclientmessage(m.data, m.length));
    m.begin(msg::alltalk, 3);
    // 506 characters is the most that fits by this sum: 507 would come to (507 + 1) / 4 + 1 = 128
    // words, one too many for the builder.
    std::string talk(4 * netmaxwords - 2, 't');  // (506 + 1) / 4 + 1 = 127 words
    m.addstring(talk.c_str());
    ASSERT_EQ(m.finish(), 513);
    EXPECT_TRUE(checkclientmessage(m.data, m.length));
    // The longest welcome and status reply: a 255-character map name and 62
    // pilots with 15-character names.
    static Welcome w;
    static StatusReply r;
    memset(&w, 0, sizeof w);
    memset(&r, 0, sizeof r);
    // One byte less than the array is filled, here and for the names below, so the zero left by
    // memset stays as the NUL.
    memset(w.world, 'w', nettextsize - 1);
    memset(r.world, 'w', nettextsize - 1);
    w.numnames = r.numnames = netmaxclients;
    for (int i = 0; i < netmaxclients; i++) {
        w.names[i].id = r.names[i].id = uint8_t(i + 1);
        memset(w.names[i].name, 'p', netnamesize - 1);
        memset(r.names[i].name, 'p', netnamesize - 1);
    }
    // With the same map name and pilots the welcome comes out one byte shorter than the status
    // reply, so the shared limit is set by the status reply, and one byte beyond that is refused.
    EXPECT_EQ(encodewelcome(w, m), netlongestwelcome - 1);
    EXPECT_TRUE(checkservermessage(m.data, m.length));
    EXPECT_EQ(encodestatus(r, m), netlongestwelcome);
    EXPECT_TRUE(checkservermessage(m.data, m.length));
    EXPECT_FALSE(checkservermessage(m.data, netlongestwelcome + 1));
    // Codes clients never send, and unused codes.
    EXPECT_EQ(maximumlength(msg::leftgame, 0), 0);
    // The results differ in meaning: 0 above is a known code that this side doesn't send, 4 is a
    // real limit, and -1 below is a code with no layout at all.
    EXPECT_EQ(maximumlength(msg::netmaster, 1), 4);
    EXPECT_EQ(maximumlength(2, 0), -1);
}

TEST(Codec, TextsAndCounts) {
    static NetMessage m;
    // namechange: the smallest 4n + 1 whose first 4n bytes hold the name and its NUL.
    EXPECT_EQ(encodenamechange(3, "", m), 5);
    EXPECT_EQ(m.data[2], 0);
    // The name starts at byte 2, so it needs 2 + length + 1 bytes before the trailing 0. "A" needs
    // 4 and fits n = 1 (5 bytes), "AB" needs 5 and takes n = 2 (9 bytes), "Maverick" needs 11 and
    // takes n = 3 (13 bytes).
    EXPECT_EQ(encodenamechange(3, "A", m), 5);
    EXPECT_EQ(encodenamechange(3, "AB", m), 9);
    EXPECT_EQ(encodenamechange(3, "Maverick", m), 13);
    char out[netnamesize];
    ASSERT_TRUE(readtext(m.data, 13, 2, out, sizeof out));
    EXPECT_STREQ(out, "Maverick");
    // A text without NUL inside the received bytes is refused; a long one is cut.
    const uint8_t nonul[8] = {msg::alltalk, 1, 0, 0, 'a', 'b', 'c', 'd'};
    EXPECT_FALSE(checkclientmessage(nonul, 8));
    EXPECT_FALSE(readtext(nonul, 8, 4, out, sizeof out));
    // out still held "Maverick" from the call before. A failed read must leave an empty string, so
    // that a caller who ignores the result doesn't show an old text.
    EXPECT_STREQ(out, "");
    const char longname[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    JoinMessage j{1, 2, 3, {}};
    snprintf(j.name, sizeof j.name, "%s", longname);
    int len = encodejoin(j, m);
    ASSERT_TRUE(readtext(m.data, len, 4, out, sizeof out));
    EXPECT_STREQ(out, "ABCDEFGHIJKLMNO");
    // Counted records must all be present.
    uint8_t pup[9 + 24] = {msg::pupsync, 1, 1};
    // The 33 bytes are the header (4), the count word (4), one record of 24 and the trailing 0.
    // Once the count says 2, the message would need 57 bytes, so the unchanged length is too
    // short.
    EXPECT_TRUE(checkclientmessage(pup, sizeof pup));
    pup[2] = 2;
    EXPECT_FALSE(checkclientmessage(pup, sizeof pup));
    // A message builder never writes past word 127.
    m.begin(msg::alltalk, 1);
    for (int i = 0; i < 200; i++) m.addword(1);
    EXPECT_TRUE(m.error);
    // Overflow is remembered in m.error and turns the final length into 0, so a builder that
    // doesn't test after every word still can't end up with a shortened message that looks valid.
    EXPECT_EQ(m.finish(), 0);
}

// Every field a value of its own, so a field written in another's place
// (x for y, up for forward, the sequence's bytes the other way round) shows
// in the bytes and after the round trip.
TEST(Codec, ShipStateRoundTrip) {
    ShipState s{};
    s.sender = 9;
    s.sequence = 0xA1B2;
    // The floats in the order the words carry them: controls (words 1-4),
    // position, forward, up, direction of motion (5-16), speed (17).
    std::vector<float *> wire;
    // The pointers let one loop fill the fields and another check them in wire order: 4 controls,
    // 4 vectors of 3 and the speed make 17. A new float in the layout has to be added here at its
    // place on the wire.
    for (float &c : s.controls) wire.push_back(&c);
    for (float *v : {s.position, s.forward, s.up, s.motion})
        for (int k = 0; k < 3; k++) wire.push_back(v + k);
    wire.push_back(&s.speed);
    ASSERT_EQ(wire.size(), 17u);
    // The values run from -10.25 to 13.75 in steps of 1.5. They are exact in a float and none is
    // zero, so the checks below can compare for plain equality.
    for (size_t k = 0; k < wire.size(); k++) *wire[k] = float(k) * 1.5f - 10.25f;
    s.spherenum = 3;
    s.energy = -100;
    s.team = 6;
    static NetMessage m;
    int len = encodeshipstate(s, m);
    ASSERT_EQ(len, 77);
    EXPECT_EQ(m.data[0], msg::shippacket);
    EXPECT_EQ(m.data[1], 9);
    EXPECT_EQ(m.data[2], 0xB2) << "the sequence's low byte first";
    EXPECT_EQ(m.data[3], 0xA1);
    for (size_t k = 0; k < wire.size(); k++) {
        float f;
        // Word 0 is the header, so float k lies at byte 4 * (k + 1). Looking at the bytes
        // themselves catches an encoder and a decoder that agree on the same wrong order, which a
        // round trip would miss.
        memcpy(&f, m.data + 4 * (k + 1), sizeof f);
        EXPECT_EQ(f, *wire[k]) << "word " << k + 1;
    }
    // Word 18: sphere, energy, team, a byte that carries nothing; then the
    // trailing 0.
    const uint8_t packed[] = {3, uint8_t(-100), 6, 0, 0};
    EXPECT_EQ(memcmp(m.data + 72, packed, sizeof packed), 0);
    ShipState t{};
    ASSERT_TRUE(decodeshipstate(m.data, len, t));
    // t started as zeros and the values set in s are nonzero, so a field that the decoder leaves
    // out shows as a difference.
    EXPECT_EQ(memcmp(&s, &t, sizeof s), 0);
    EXPECT_FALSE(decodeshipstate(m.data, 76, t));
}

// Builds a roster whose entries differ from each other; names must not exceed 62, the size of the
// largest roster used here. Only entry 2 carries a flag, and the scores reach -61000, which needs
// a sign and more than 16 bits.
Welcome samplewelcome(int names) {
    Welcome w{};
    w.slot = 5;
    w.updaterate = 75;
    w.serverrev = 8;
    w.spherenum = 1;
    w.teammode = 4 + 16;
    w.netmaster = 2;
    w.itguy = 3;
    w.maxclients = 62;
    snprintf(w.world, sizeof w.world, "m2.map");
    w.numnames = names;
    for (int i = 0; i < names; i++) {
        NameEntry &e = w.names[i];
        e.id = uint8_t(i + 1);
        e.shiptype = uint8_t(i % 7);
        e.pingtime = uint8_t(i * 3);
        e.kills = uint8_t(i);
        e.team = uint8_t(i % 7);
        e.spherenum = 1;
        e.flag = i == 2 ? 5 : 0;
        e.score = -1000 * i;
        // The name has 17 characters, for example "pilot100-longname", so the copy below has to
        // cut it to "pilot100-longna". Starting from 100 keeps the number at three digits and
        // every name at the same length.
        std::string name = "pilot" + std::to_string(100 + i) + "-longname";
        snprintf(e.name, sizeof e.name, "%s", name.c_str());  // cut to 15
    }
    return w;
}

TEST(Codec, WelcomeWithFullRosterRoundTrips) {
    static NetMessage m;
    static Welcome w, back;
    w = samplewelcome(62);
    int len = encodewelcome(w, m);
    ASSERT_GT(len, 255);  // framing carries it whole, no 255-byte cut
    ASSERT_TRUE(decodewelcome(m.data, len, back));
    EXPECT_EQ(back.slot, 5);
    EXPECT_EQ(back.teammode, 20);
    EXPECT_EQ(back.netmaster, 2);
    EXPECT_EQ(back.itguy, 3);
    EXPECT_STREQ(back.world, "m2.map");
    ASSERT_EQ(back.numnames, 62);
    for (int i = 0; i < 62; i++) {
        EXPECT_EQ(back.names[i].id, i + 1);
        EXPECT_EQ(back.names[i].score, -1000 * i);
        EXPECT_EQ(back.names[i].flag, i == 2 ? 5 : 0);
        EXPECT_EQ(strlen(back.names[i].name), 15u);
    }
    // Every cut of the message decodes as incomplete, never beyond what arrived.
    for (int cut = 0; cut < len; cut++) {
        // The last cut lacks only the trailing 0 and is still refused. back is reused between
        // cuts, and its count must stay within the names array even when decoding fails, since
        // callers might loop over it.
        EXPECT_FALSE(decodewelcome(m.data, cut, back)) << cut;
        EXPECT_LE(back.numnames, 62);
    }
    // Entries naming slots outside 1-62 are skipped.
    w = samplewelcome(3);
    w.names[1].id = 63;
    len = encodewelcome(w, m);
    ASSERT_TRUE(decodewelcome(m.data, len, back));
    // The skipped entry leaves no gap: the third pilot moves up to index 1. Entries must therefore
    // be looked up by id and not by their place in the message.
    ASSERT_EQ(back.numnames, 2);
    EXPECT_EQ(back.names[1].id, 3);
}

TEST(Codec, StatusReplyRoundTrips) {
    static NetMessage m;
    StatusReply s{};
    s.slot = 4;
    s.updaterate = 75;
    s.serverrev = 8;
    s.maxclients = 62;
    s.teammode = 0;
    s.port = 42000;
    snprintf(s.world, sizeof s.world, "m2.map");
    s.numnames = 1;
    s.names[0].id = 1;
    s.names[0].kills = 9;
    snprintf(s.names[0].name, sizeof s.names[0].name, "Alpha");
    int len = encodestatus(s, m);
    // Checked in the raw bytes, because a round trip alone would still pass if the encoder and the
    // decoder both moved a field. The port is read as four bytes from offset 6.
    EXPECT_EQ(m.data[4], 62);
    EXPECT_EQ(getu32(m.data + 6), 42000u);
    StatusReply back{};
    ASSERT_TRUE(decodestatus(m.data, len, back));
    EXPECT_EQ(back.port, 42000);
    EXPECT_EQ(back.names[0].kills, 9);
    EXPECT_STREQ(back.names[0].name, "Alpha");
}

// --- Framing ---

std::vector<uint8_t> stream(const std::vector<std::vector<uint8_t>> &msgs) {
    std::vector<uint8_t> s;
    for (const auto &m : msgs) {
        // The header is the message's length without the header itself, low byte first: 300 =
        // 0x012C is sent as 2C 01.
        uint8_t h[2];
        writeframeheader(h, int(m.size()));
        s.insert(s.end(), h, h + 2);
        s.insert(s.end(), m.begin(), m.end());
    }
    return s;
}

std::vector<std::vector<uint8_t>> samplemessages() {
    std::vector<std::vector<uint8_t>> msgs;
    // 255, 256 and 300 lie around the point where the length needs its second byte, and 1 is the
    // shortest message allowed. The short message at the end shows that the reader is still in
    // step after the long ones.
    for (int len : {1, 5, 77, 255, 256, 300, 2}) {
        std::vector<uint8_t> m(static_cast<size_t>(len), 0);
        // Each message starts counting at its own length, wrapping at 256, so bytes that slip from
        // one message into the next are noticed.
        for (int i = 0; i < len; i++) m[size_t(i)] = uint8_t(len + i);
        msgs.push_back(m);
    }
    return msgs;
}

// Feeds the stream in the given pieces, taking whole messages as they appear.
std::vector<std::vector<uint8_t>> readall(const std::vector<uint8_t> &s, const std::vector<int> &cuts) {
    FrameReader fr;
    std::vector<std::vector<uint8_t>> out;
    size_t pos = 0;
    std::vector<int> bounds = cuts;
    // The end of the stream is the last bound, so an empty list of cuts means everything is
    // offered at once.
    bounds.push_back(int(s.size()));
    for (int b : bounds) {
        while (pos < size_t(b)) {
            // feed may take less than it is offered. pos moves on only by what was taken, and
            // complete messages are drained before the rest is offered again.
            int took = fr.feed(s.data() + pos, int(size_t(b) - pos));
            pos += size_t(took);
            const uint8_t *m;
            int n;
            while ((n = fr.next(&m)) > 0) out.emplace_back(m, m + n);
            // A negative result means the framing is broken; the messages read before that point
            // are still returned.
            if (n < 0) return out;
        }
    }
    return out;
}

TEST(Framing, SplitAtEveryByteAndCoalesced) {
    auto msgs = samplemessages();
    auto s = stream(msgs);
    EXPECT_EQ(readall(s, {}), msgs);  // all in one read
    // The messages hold 896 bytes and their seven headers 14, so 909 cuts are tried. Some fall
    // between the two bytes of a header, where the reader has to wait before it knows the length.
    for (int cut = 1; cut < int(s.size()); cut++) ASSERT_EQ(readall(s, {cut}), msgs) << cut;
    std::vector<int> everybyte;
    for (int i = 1; i < int(s.size()); i++) everybyte.push_back(i);
    EXPECT_EQ(readall(s, everybyte), msgs);
}

TEST(Framing, LargestFrameFitsAndImpossibleLengthsBreak) {
    std::vector<uint8_t> big(netmaxmessage, 0x5a);
    auto s = stream({big, {1, 2, 3}});
    auto got = readall(s, {1000, 16385});
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], big);
    uint8_t h[2];
    EXPECT_FALSE(writeframeheader(h, netmaxmessage + 1));
    EXPECT_FALSE(writeframeheader(h, 0));
    // The two bad headers announce a length of 0 and one of 0x4001 = 16385 bytes. Without a usable
    // length there is no telling where the next frame starts, so the reader can't recover and must
    // keep reporting the error.
    for (const std::vector<uint8_t> &bad : {std::vector<uint8_t>{0, 0, 1}, std::vector<uint8_t>{0x01, 0x40, 1}}) {
        FrameReader fr;
        fr.feed(bad.data(), int(bad.size()));
        const uint8_t *m;
        EXPECT_EQ(fr.next(&m), -1);
        EXPECT_EQ(fr.next(&m), -1);  // sticky
    }
}

// --- The socket layer on loopback ---

// Runs a listener's accept-and-poll loop on another thread for a bounded time.
struct AcceptLoop {
    // The loop borrows the listener and doesn't close it. The test must join the loop before it
    // calls closelistener, or the thread would go on polling a listener that is gone.
    NetListener *l;
    // These three are shared between the loop's thread and the test's thread, hence atomic.
    std::atomic<int> stop{0};
    std::atomic<int> accepted{0};
    std::atomic<int> ranout{0};  // the loop's time ran out before the test stopped it
    std::thread t;
    explicit AcceptLoop(NetListener *listener) : l(listener) {
        t = std::thread([this] {
            ranout = !polluntil(
                [this] {
                    // The poll has to come first: fdisset only reports what the latest poll saw.
                    // The same call also moves the greetings of the accepted peers forward, so it
                    // must go on running after the last accept.
                    pollhandshakes(l);
                    if (fdisset(l) && acceptsocket(l)) accepted++;
                    return stop != 0;
                },
                30000);
        });
    }
    ~AcceptLoop() { join(); }
    void join() {
        stop = 1;
        // A test may join early to have the listener to itself, and the destructor then joins
        // again. The second call has to return here, since joining a finished std::thread object
        // twice throws.
        if (!t.joinable()) return;
        t.join();
        EXPECT_EQ(0, ranout.load()) << "the accept loop stopped accepting before the test was done with it";
    }
};

TEST(Sockets, GreetingsExchangeUdpPorts) {
    NetListener *l = listensocket(netkindstream, 0, netflagudpperclient);
    ASSERT_TRUE(l) << socketerror;
    AcceptLoop loop(l);
    // connectsocket waits for the server's greeting before it returns, so accepting has to happen
    // on another thread; on this one the call would run into its time limit.
    NetConnection *c = connectsocket(netkindstream, "127.0.0.1", l->port, netflagudpperclient);
    ASSERT_TRUE(c) << socketerror;
    ASSERT_TRUE(polluntil([l] { return l->newest && !l->newest->pending; })) << "the greetings were never exchanged";
    // From here on only this thread polls the listener, so the peer's state can be read and its
    // frames received without the loop getting in between.
    loop.join();
    NetPeer *p = l->newest;
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->pending);
    EXPECT_STREQ(p->address, "127.0.0.1");
    ASSERT_NE(c->udp, -1);
    // Each side announces its own UDP port in the greeting, and the other stores it as the peer's
    // address in network byte order.
    EXPECT_EQ(ntohs(p->peerudp.sin_port), c->ownudpport);
    EXPECT_EQ(ntohs(c->peerudp.sin_port), p->ownudpport);

    // Both directions on both channels.
    const uint8_t hello[5] = {msg::pupgrab, 1, 2, 0, 0};
    ASSERT_GT(sendframe(c, hello, 5), 0);
    ASSERT_EQ(sendudpraw(p, hello, 5), 5);
    uint8_t buf[netmaxmessage];
    int n = 0;
    // The wait ends on anything but 0, so a failure (-1) doesn't run out the clock; the check on n
    // afterwards tells a frame from a failure. Polling the listener also covers its peers, so p
    // needs no poll of its own.
    auto nextframe = [&] {
        pollhandshakes(l);
        if (fdisset(p)) n = recvframe(p, buf, sizeof buf);
        return n != 0;
    };
    ASSERT_TRUE(polluntil(nextframe)) << "the frame never came";
    ASSERT_EQ(n, 5);
    EXPECT_EQ(memcmp(buf, hello, 5), 0);
    sockaddr_in from{};
    // n still holds 5 from the frame; unless it is cleared, the wait would end at once with
    // nothing received. The same goes for the reset before the closing check.
    n = 0;
    ASSERT_TRUE(polluntil([&] {
        pollsocket(c);
        if (udpisset(c)) n = recvudp(c, buf, sizeof buf, &from);
        return n != 0;
    })) << "the datagram never came";
    ASSERT_EQ(n, 5);
    EXPECT_TRUE(fromudppeer(c, &from));

    // Closing the client: the peer's next read reports it.
    closeconnection(c);
    n = 0;
    EXPECT_TRUE(polluntil(nextframe)) << "the peer's read never ended";
    EXPECT_EQ(n, -1);
    closelistener(l);
}

// A hand-made server end: accepts one connection and speaks raw bytes.
struct RawServer {
    int listener = -1, conn = -1, port = 0;
    RawServer() {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel pick a free port, which getsockname reads back below, so tests
        // running side by side don't collide.
        bind(listener, reinterpret_cast<sockaddr *>(&a), sizeof a);
        listen(listener, 5);
        socklen_t len = sizeof a;
        getsockname(listener, reinterpret_cast<sockaddr *>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~RawServer() {
        if (conn >= 0) close(conn);
        close(listener);
    }
};

TEST(Sockets, ServerWithoutUdpAndOddHello) {
    RawServer s;
    std::thread t([&] {
        s.conn = accept(s.listener, nullptr, nullptr);
        uint8_t g[8] = {7, 0, 0, 0, 0xff, 0xff, 0xff, 0xff};  // hello 7, no UDP port
        send(s.conn, g, 3, 0);                                // and split across two segments
        // The pause makes it likely that the client's first read gets only 3 of the 8 bytes, so it
        // has to keep them and wait for the rest.
        usleep(20000);
        send(s.conn, g + 3, 5, 0);
    });
    NetConnection *c = connectsocket(netkindstream, "127.0.0.1", s.port, netflagudpperclient);
    // s.conn is written by the thread, so it may only be used after the join.
    t.join();
    ASSERT_TRUE(c) << socketerror;
    EXPECT_EQ(c->udp, -1);
    EXPECT_EQ(c->ownudpport, netnoudpport);
    uint8_t answer[8];
    ASSERT_EQ(recv(s.conn, answer, 8, MSG_WAITALL), 8);
    // The client answers with its own hello of 1, whatever number the server sent, and offers no
    // UDP port since the server has none.
    EXPECT_EQ(decodegreeting(answer).hello, 1u);
    EXPECT_EQ(decodegreeting(answer).udpport, netnoudpport);
    const uint8_t b[5] = {msg::ping, 1, 0, 0, 0};
    EXPECT_LE(sendudpraw(c, b, 5), 0);
    // Nothing can arrive without a UDP socket, and that is no failure.
    uint8_t buf[16];
    sockaddr_in from{};
    // Starts at -1 so that the check below proves nextdatagram sets it to 0 itself.
    int got = -1;
    EXPECT_EQ(nextdatagram(c, buf, sizeof buf, &got, &from), 0);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(recvudp(c, buf, sizeof buf, &from), 0);
    closeconnection(c);
}

TEST(Sockets, FailuresLeaveTheirReason) {
    EXPECT_EQ(connectsocket(3, "127.0.0.1", 42000, 2), nullptr);
    EXPECT_STREQ(socketerror, "Unknown socket type 3\n");
    EXPECT_EQ(listensocket(3, 0, 2), nullptr);
    EXPECT_STREQ(socketerror, "Unknown socket type 3\n");
    EXPECT_EQ(connectsocket(netkindstream, "", 42000, 2), nullptr);
    // rfind with position 0 tests for a prefix; the errno that follows is left out of the
    // comparison.
    EXPECT_EQ(std::string(socketerror).rfind("Couldn't find host , errno=", 0), 0u) << socketerror;

    // A port nobody listens on.
    RawServer closed;
    int port = closed.port;
    close(closed.listener);
    // The old descriptor is closed already. A fresh one takes its place so that the destructor
    // closes something this object owns, and not a number that another socket may have been given
    // since.
    closed.listener = socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_EQ(connectsocket(netkindstream, "127.0.0.1", port, 2), nullptr);
    EXPECT_NE(std::string(socketerror).find("Error connecting socket to 127.0.0.1"), std::string::npos);

    // A server that accepts and never greets: bounded wait.
    RawServer mute;
    // Nobody calls accept, but the kernel completes connections into the listen queue, so the
    // connect succeeds and the 300 ms are spent waiting for the greeting. The limit of 2000 leaves
    // room for a slow machine.
    uint32_t start = platform::millis();
    EXPECT_EQ(connectsocketwithin(netkindstream, "127.0.0.1", mute.port, 2, 300), nullptr);
    EXPECT_LT(platform::millis() - start, 2000u);
    EXPECT_EQ(std::string(socketerror).rfind("Strange error with recv", 0), 0u);

    // The same port twice.
    NetListener *a = listensocket(netkindstream, 0, 2);
    ASSERT_TRUE(a);
    NetListener *b = listensocket(netkindstream, a->port, 2);
    EXPECT_EQ(b, nullptr);
    EXPECT_NE(std::string(socketerror).find("Error binding AF_INET socket to port"), std::string::npos);
    closelistener(a);
}

TEST(Sockets, EveryConnectionIsPolledBeyondThirtyOne) {
    NetListener *l = listensocket(netkindstream, 0, netflagudpperclient);
    ASSERT_TRUE(l);
    std::vector<NetConnection *> conns;
    {
        // The braces end the loop's life before the test polls the listener itself; two threads
        // must not poll the same one.
        AcceptLoop loop(l);
        for (int i = 0; i < 40; i++) {
            conns.push_back(connectsocket(netkindstream, "127.0.0.1", l->port, 2));
            ASSERT_TRUE(conns.back()) << socketerror;
        }
        auto allgreeted = [&] {
            int pending = 0;
            for (NetPeer *p = l->newest; p; p = p->older) pending += p->pending;
            // Both counts are needed: while fewer than 40 are accepted, the peers so far may all
            // have finished their greetings and pending would be 0 too early.
            return loop.accepted == 40 && pending == 0;
        };
        ASSERT_TRUE(polluntil(allgreeted)) << loop.accepted << " of 40 connections accepted and greeted";
    }
    for (size_t i = 0; i < conns.size(); i++) {
        const uint8_t m[5] = {msg::pupgrab, uint8_t(i + 1), 0, 0, 0};
        ASSERT_GT(sendframe(conns[i], m, 5), 0);
        ASSERT_EQ(sendudpraw(conns[i], m, 5), 5);
    }
    // One poll sees all 40 TCP and 40 UDP sockets (once everything has arrived).
    EXPECT_TRUE(polluntil([l] {
        pollhandshakes(l);
        // The count starts anew on each pass, so 80 is only reached when a single poll reports
        // every socket. Nothing is read in between, so sockets that are ready stay ready.
        int ready = 0;
        for (NetPeer *p = l->newest; p; p = p->older) ready += fdisset(p) + udpisset(p);
        return ready == 80;
    }));
    int tcp = 0, udp = 0;
    uint8_t buf[netmaxmessage];
    for (NetPeer *p = l->newest; p; p = p->older) {
        if (fdisset(p) && recvframe(p, buf, sizeof buf) == 5) tcp++;
        sockaddr_in from{};
        if (udpisset(p) && recvudp(p, buf, sizeof buf, &from) == 5 && fromudppeer(p, &from)) udp++;
    }
    EXPECT_EQ(tcp, 40);
    EXPECT_EQ(udp, 40);
    for (NetConnection *c : conns) closeconnection(c);
    closelistener(l);
}

TEST(Sockets, GreetingAnswerAndFirstMessageInOneSegment) {
    NetListener *l = listensocket(netkindstream, 0, netflagudpperclient);
    ASSERT_TRUE(l);
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(l->port));
    ASSERT_EQ(connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
    // The test plays the client by hand on the same thread. That works because connect returns
    // once the kernel has queued the connection, before acceptsocket is called.
    ASSERT_TRUE(polluntil([l] {
        pollhandshakes(l);
        return fdisset(l);
    }));
    NetPeer *p = acceptsocket(l);
    ASSERT_TRUE(p);
    uint8_t seg[8 + 2 + 5];
    // The segment is 8 bytes of greeting, 2 of frame header and a 5-byte message. Port 40000 need
    // not be open, as it is only compared with what the server stored.
    encodegreeting(seg, 40000);
    const uint8_t frame[7] = {5, 0, msg::teleport, 1, 3, 2, 0};
    memcpy(seg + 8, frame, 7);
    ASSERT_EQ(send(s, seg, sizeof seg, 0), ssize_t(sizeof seg));
    EXPECT_TRUE(polluntil([p, l] {
        pollhandshakes(l);
        return !p->pending;
    }));
    EXPECT_EQ(ntohs(p->peerudp.sin_port), 40000);
    EXPECT_FALSE(fdisset(p));  // the message waits for the next pass
    // The greeting must have taken exactly its 8 bytes: the 7 behind it are still in the socket,
    // so one more poll is enough to report them, and a byte too many would have spoiled the frame
    // header.
    pollhandshakes(l);
    uint8_t buf[64];
    ASSERT_TRUE(fdisset(p));
    ASSERT_EQ(recvframe(p, buf, sizeof buf), 5);
    EXPECT_EQ(buf[0], msg::teleport);
    close(s);
    closelistener(l);
}

TEST(Sockets, APeerThatStopsReadingFailsInsteadOfBlocking) {
    NetListener *l = listensocket(netkindstream, 0, 0);
    ASSERT_TRUE(l);
    int s = socket(AF_INET, SOCK_STREAM, 0);
    int small = 4096;
    // The small receive buffer is set before connect, so that it counts for the window from the
    // start and the sender's side fills up after fewer frames.
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(l->port));
    ASSERT_EQ(connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
    ASSERT_TRUE(polluntil([l] {
        pollhandshakes(l);
        return fdisset(l);
    }));
    NetPeer *p = acceptsocket(l);
    ASSERT_TRUE(p);
    static uint8_t block[netmaxmessage];
    int result = 1, sends = 0;
    // The first sends succeed while the kernel's buffers have room. Once they are full, sendframe
    // must give up after a limited wait; the cap of 10000 ends the loop if it never reports a
    // failure.
    while (result > 0 && sends < 10000) {
        result = sendframe(p, block, sizeof block);
        sends++;
    }
    EXPECT_LE(result, 0);
    EXPECT_NE(std::string(socketerror).find("has not read"), std::string::npos);
    close(s);
    closelistener(l);
}

}  // namespace
