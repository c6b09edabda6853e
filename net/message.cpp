/*
 * A table gives the direction, length limits and text position of the message codes, and the two
 * check functions hold a message to its row. To send, begin() sets the four header bytes, the add
 * methods append 4-byte words behind them and finish() fixes the length; to receive, load() and
 * the read methods walk the same words in the same order. The welcome and the status reply are
 * laid out byte by byte instead. A failure ends as a length or result of 0, so an encoder's caller
 * needs to test only the final value.
 */
#include "net/message.h"

#include <cstring>

namespace {

// The longest forms follow from the layouts: fixed words, or the most
// records a count can announce, or a text up to the word limit (the join's
// name and namechange's too). The server's only long form is the welcome
// and the status reply; its short forms are never longer than the client's.
const int talkmax = netlongestclientmessage;
const int missilemax = networdsmessage(7 + 3 * netmaxsalvo);
const int pupsyncmax = networdsmessage(1 + 6 * netmaxpowerups);
const int flagsyncmax = networdsmessage(3 + 8 * netmaxlooseflags);
const int portsyncmax = networdsmessage(6 * netmaxsyncgates);

// Minimums differ by direction where the server may use a short form: a ping has 5 bytes from a
// client but may have 2 from the server. The text offset is where the search for the closing NUL
// starts, -1 for a message without text. Rows with fromclient 0 have client limits of 0, which
// checkclientmessage() never gets to.
const MessageLayout layouts[] = {
    // code, name, channels, fromclient, clientmin, servermin, clientmax, servermax, textoffset
    {msg::idpacket, "idpacket", channeltcp, 1, 5, 5, talkmax, netlongestwelcome, 4},
    {msg::missile, "missile", channeludp, 1, 45, 45, missilemax, missilemax, -1},
    {msg::shellevent, "shellevent", channeludp, 1, 29, 29, 29, 29, -1},
    {msg::destroyed, "destroyed", channeltcp, 1, 5, 5, 5, 5, -1},
    {msg::hittarget, "hittarget", channeludp, 1, 5, 5, 5, 5, -1},
    {msg::ping, "ping", channeludp, 1, 5, 2, 5, 5, -1},
    {msg::alltalk, "alltalk", channeludp, 1, 5, 5, talkmax, talkmax, 4},
    // Only the server announces departures and netmasters: a client's copy of
    // either would let it remove pilots or claim the netmaster on other clients.
    {msg::leftgame, "leftgame", channeltcp, 0, 0, 4, 0, 4, -1},
    {msg::namechange, "namechange", channeltcp, 1, 5, 5, talkmax, talkmax, 2},
    {msg::nukemissile, "nukemissile", channeludp, 1, 33, 33, 33, 33, -1},
    {msg::hitnuke, "hitnuke", channeludp, 1, 9, 9, 9, 9, -1},
    {msg::autocannonfire, "autocannonfire", channeludp, 1, 41, 41, 41, 41, -1},
    {msg::teleport, "teleport", channeltcp, 1, 5, 5, 5, 5, -1},
    {msg::teamtalk, "teamtalk", channeludp, 1, 5, 5, talkmax, talkmax, 4},
    {msg::flagcapture, "flagcapture", channeltcp | channeludp, 1, 5, 4, 5, 5, -1},
    {msg::flagdrop, "flagdrop", channeltcp, 1, 33, 33, 33, 33, -1},
    {msg::netmaster, "netmaster", channeltcp | channeludp, 0, 0, 4, 0, 4, -1},
    {msg::pupgrab, "pupgrab", channeltcp, 1, 5, 5, 5, 5, -1},
    {msg::teamchange, "teamchange", channeltcp, 1, 5, 3, 5, 5, -1},
    {msg::basedamage, "basedamage", channeltcp, 1, 5, 5, 5, 5, -1},
    {msg::endcombat, "endcombat", channeltcp, 1, 5, 2, 5, 5, -1},
    {msg::continuecombat, "continuecombat", channeltcp, 1, 5, 5, 5, 5, -1},
    {msg::shippacket, "shippacket", channeludp, 1, 77, 77, 77, 77, -1},
    {msg::pupsync, "pupsync", channeltcp, 1, 9, 9, pupsyncmax, pupsyncmax, -1},
    {msg::flagsync, "flagsync", channeltcp, 1, 17, 17, flagsyncmax, flagsyncmax, -1},
    {msg::scorepacket, "scorepacket", channeludp, 1, 9, 9, 9, 9, -1},
    {msg::portsync, "portsync", channeludp, 1, 5, 5, portsyncmax, portsyncmax, -1},
};

// Bytes one counted record adds to pupsync (6 words per power-up) and to
// portsync (forward and up per jump gate).
const int pupsyncrecord = 24;
const int portsyncrecord = 24;

// The offset is tested first because a negative len - offset would turn into a huge size_t for
// memchr.
int hasnul(const uint8_t *data, int len, int offset) {
    if (offset < 0 || offset >= len) return 0;
    return memchr(data + offset, 0, size_t(len - offset)) != nullptr;
}

}  // namespace

// The result points into the constant table, so it stays valid and must not be freed; an unknown
// code gives null.
const MessageLayout *messagelayout(int code) {
    for (const MessageLayout &l : layouts)
        if (l.code == code) return &l;
    return nullptr;
}

// The base comes from the table, and for pupsync and portsync the count in byte 2 raises it: a
// pupsync announcing 3 records needs 9 + 24 * 3 = 81 bytes. This keeps a count from promising more
// records than arrived.
int minimumlength(const uint8_t *data, int len, int fromserver) {
    if (len < 1) return -1;
    const MessageLayout *l = messagelayout(data[0]);
    if (!l) return -1;
    int base = fromserver ? l->servermin : l->clientmin;
    // Byte 2 does not exist yet at this length. The base is enough, since both counted kinds have
    // one above 2 and the message fails the length check anyway.
    if (len < 3) return base;
    if (data[0] == msg::pupsync) return base + pupsyncrecord * data[2];
    if (data[0] == msg::portsync) return base + portsyncrecord * data[2];
    return base;
}

int maximumlength(int code, int fromserver) {
    const MessageLayout *l = messagelayout(code);
    if (!l) return -1;
    return fromserver ? l->servermax : l->clientmax;
}

// Tests the code, the direction, the length and the text's NUL; other field values are left to
// whoever decodes the message. The length test comes first so that data[0] may be read.
int checkclientmessage(const uint8_t *data, int len) {
    if (!data || len < 2 || len > netmaxmessage) return 0;
    const MessageLayout *l = messagelayout(data[0]);
    if (!l || !l->fromclient) return 0;
    // Nothing legal is longer: a longer one would only load every link it is relayed to.
    if (len < minimumlength(data, len, 0) || len > l->clientmax) return 0;
    if (l->textoffset >= 0 && !hasnul(data, len, l->textoffset)) return 0;
    return 1;
}

// Works like checkclientmessage() with the server's limits, but does not look at fromclient, since
// the server may send the kinds that are closed to clients.
int checkservermessage(const uint8_t *data, int len) {
    if (!data || len < 2 || len > netmaxmessage) return 0;
    const MessageLayout *l = messagelayout(data[0]);
    if (!l) return 0;
    if (len < minimumlength(data, len, 1) || len > l->servermax) return 0;
    // The welcome's and the status reply's texts sit elsewhere; their decoders check them.
    if (data[0] != msg::idpacket && l->textoffset >= 0 && !hasnul(data, len, l->textoffset)) return 0;
    return 1;
}

// With a positive outsize, out is a terminated string even on failure. A text without a NUL inside
// the message fails, while one too long for out is cut and still succeeds: 10 characters into an
// outsize of 8 leave 7 and the NUL.
int readtext(const uint8_t *data, int len, int offset, char *out, int outsize) {
    if (outsize <= 0) return 0;
    out[0] = 0;
    if (!data || offset < 0 || offset >= len) return 0;
    const void *nul = memchr(data + offset, 0, size_t(len - offset));
    if (!nul) return 0;
    int textlen = int(static_cast<const uint8_t *>(nul) - (data + offset));
    if (textlen > outsize - 1) textlen = outsize - 1;
    memcpy(out, data + offset, size_t(textlen));
    out[textlen] = 0;
    return 1;
}

// Built from single bytes, so it works on any host byte order and at unaligned places such as the
// score in a name list. The casts come before the shifts so that a top byte above 127 does not
// shift into an int's sign bit.
uint32_t getu32(const uint8_t *p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void putu32(uint8_t *p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// The bits are copied with memcpy because reading the integer through a float pointer would break
// the aliasing rules.
float getf32(const uint8_t *p) {
    uint32_t u = getu32(p);
    float f;
    memcpy(&f, &u, sizeof f);
    return f;
}

void putf32(uint8_t *p, float v) {
    uint32_t u;
    memcpy(&u, &v, sizeof u);
    putu32(p, u);
}

// --- NetMessage ---

NetMessage::NetMessage() : length(0), writeindex(1), readindex(1), error(0) { memset(data, 0, 8); }

// Words are counted from the start of data, so index 1 is the first one behind the header. Bytes
// from 4 on keep what an earlier message left there, so an encoder must write every byte it sends.
void NetMessage::begin(uint8_t type, uint8_t sender) {
    data[0] = type;
    data[1] = sender;
    data[2] = 0;
    data[3] = 0;
    length = 0;
    writeindex = 1;
    readindex = 1;
    error = 0;
}

// An overflow sets error, which stays until the next begin() or load(); finish() then returns 0,
// so a run of adds needs no tests in between.
void NetMessage::addword(uint32_t v) {
    if (writeindex < 1 || writeindex > netmaxwords) {
        error = 1;
        return;
    }
    putu32(data + 4 * writeindex, v);
    writeindex++;
}

void NetMessage::addfloat(float v) {
    uint32_t u;
    memcpy(&u, &v, sizeof u);
    addword(u);
}

void NetMessage::addvector(const float *v) {
    for (int i = 0; i < 3; i++) addfloat(v[i]);
}

void NetMessage::addwords(const uint32_t *words, int count) {
    for (int i = 0; i < count; i++) addword(words[i]);
}

// The word count leaves room for at least one NUL: 2 characters take one word, 3 take two. All the
// words are zeroed first, so the padding carries no old bytes. A text that does not fit is left
// out whole and sets error.
void NetMessage::addstring(const char *text) {
    size_t n = strlen(text);
    int words = int(n + 1) / 4 + 1;
    if (writeindex < 1 || writeindex + words - 1 > netmaxwords) {
        error = 1;
        return;
    }
    uint8_t *p = data + 4 * writeindex;
    memset(p, 0, size_t(4 * words));
    memcpy(p, text, n);
    writeindex += words;
}

int NetMessage::finish() {
    if (error) return length = 0;
    // One 0 byte follows the last word. With ten words added writeindex is 11 and the length 45,
    // the missile's minimum; with none it is 5.
    length = 4 * writeindex + 1;
    data[length - 1] = 0;
    return length;
}

// Sends only the first n header bytes, which begin() has already filled: 2 for type and sender, up
// to 4 with both arguments.
int NetMessage::finishshort(int n) {
    if (n < 2 || n > 4) {
        error = 1;
        return length = 0;
    }
    return length = n;
}

// A length outside 0 to netmaxmessage is clamped, not reported; reading past what was kept sets
// error later. Reading starts behind the header word, whose bytes decoders take directly.
void NetMessage::load(const uint8_t *bytes, int len) {
    if (len < 0) len = 0;
    if (len > netmaxmessage) len = netmaxmessage;
    memcpy(data, bytes, size_t(len));
    length = len;
    readindex = 1;
    error = 0;
}

uint32_t NetMessage::readword() {
    // The whole word must lie inside the message. In a 77-byte one, index 18 ends at byte 76 and
    // is the last; the closing 0 byte is never read as part of a word.
    if (readindex < 1 || 4 * readindex + 4 > length) {
        error = 1;
        return 0;
    }
    uint32_t v = getu32(data + 4 * readindex);
    readindex++;
    return v;
}

float NetMessage::readfloat() {
    uint32_t u = readword();
    float f;
    memcpy(&f, &u, sizeof f);
    return f;
}

void NetMessage::readvector(float *v) {
    for (int i = 0; i < 3; i++) v[i] = readfloat();
}

// --- Name lists ---

namespace {

// Seven single bytes and the 4-byte score.
const int nameentryfixed = 11;  // id .. score, before the name

// Appends the name list; returns the new write position or 0 when it does not fit.
int putnamelist(uint8_t *data, int pos, const NameEntry *names, int count) {
    for (int i = 0; i < count; i++) {
        const NameEntry &e = names[i];
        size_t n = strnlen(e.name, netnamesize - 1);
        // One of the two extra bytes is this name's NUL, the other is kept for the 0 that closes
        // the list, so the write after the loop needs no test of its own.
        if (pos + nameentryfixed + int(n) + 1 + 1 > netmaxmessage) return 0;
        // Ids must not be 0, because getnamelist() takes a 0 here for the end of the list.
        data[pos + 0] = e.id;
        data[pos + 1] = e.shiptype;
        data[pos + 2] = e.pingtime;
        data[pos + 3] = e.kills;
        data[pos + 4] = e.team;
        data[pos + 5] = e.spherenum;
        data[pos + 6] = e.flag;
        putu32(data + pos + 7, uint32_t(e.score));
        memcpy(data + pos + nameentryfixed, e.name, n);
        data[pos + nameentryfixed + int(n)] = 0;
        pos += nameentryfixed + int(n) + 1;
    }
    data[pos++] = 0;
    return pos;
}

// Succeeds only on reaching the closing 0 byte. On failure the entries read so far stay in names
// and are counted.
int getnamelist(const uint8_t *data, int len, int pos, NameEntry *names, int *count) {
    *count = 0;
    while (pos < len) {
        uint8_t id = data[pos];
        if (id == 0) return 1;
        // Beyond the fixed part there must be at least one byte, the NUL of an empty name.
        if (pos + nameentryfixed >= len) return 0;
        NameEntry e;
        e.id = id;
        e.shiptype = data[pos + 1];
        e.pingtime = data[pos + 2];
        e.kills = data[pos + 3];
        e.team = data[pos + 4];
        e.spherenum = data[pos + 5];
        e.flag = data[pos + 6];
        e.score = int32_t(getu32(data + pos + 7));
        if (!readtext(data, len, pos + nameentryfixed, e.name, netnamesize)) return 0;
        // The next entry is found from the NUL in the message, not from the stored name, which
        // readtext() may have cut. It cannot be null, since readtext() has just succeeded on the
        // same range.
        const void *nul = memchr(data + pos + nameentryfixed, 0, size_t(len - pos - nameentryfixed));
        pos = int(static_cast<const uint8_t *>(nul) - data) + 1;
        // A slot outside the table is skipped; the list can hold no more than 62.
        if (id <= netmaxclients && *count < netmaxclients) names[(*count)++] = e;
    }
    return 0;  // no closing 0 byte
}

// Writes at most nettextsize bytes and does not test the message's end, so it belongs near the
// front, as its callers use it at 9 and 10.
int putworld(uint8_t *data, int pos, const char *world) {
    size_t n = strnlen(world, nettextsize - 1);
    memcpy(data + pos, world, n);
    data[pos + int(n)] = 0;
    return pos + int(n) + 1;
}

}  // namespace

// Uses begin() for the header, then writes at byte positions and sets the length itself; finish()
// would compute it from writeindex, which does not move here. If the names do not fit, the length
// and result are 0.
int encodewelcome(const Welcome &w, NetMessage &m) {
    m.begin(msg::idpacket, w.slot);
    uint8_t *d = m.data;
    d[2] = w.updaterate;
    d[3] = w.serverrev;
    d[4] = w.spherenum;
    d[5] = w.teammode;
    d[6] = w.netmaster;
    d[7] = w.itguy;
    d[8] = w.maxclients;
    int pos = putworld(d, 9, w.world);
    int count = w.numnames < 0 ? 0 : (w.numnames > netmaxclients ? netmaxclients : w.numnames);
    pos = putnamelist(d, pos, w.names, count);
    return m.length = pos;
}

int decodewelcome(const uint8_t *data, int len, Welcome &w) {
    memset(&w, 0, sizeof w);
    // The shortest welcome has 9 fixed bytes, the NUL of an empty world name and the 0 that closes
    // an empty list.
    if (len < 11 || data[0] != msg::idpacket) return 0;
    w.slot = data[1];
    w.updaterate = data[2];
    w.serverrev = data[3];
    w.spherenum = data[4];
    w.teammode = data[5];
    w.netmaster = data[6];
    w.itguy = data[7];
    w.maxclients = data[8];
    if (!readtext(data, len, 9, w.world, nettextsize)) return 0;
    const void *nul = memchr(data + 9, 0, size_t(len - 9));
    int pos = int(static_cast<const uint8_t *>(nul) - data) + 1;
    return getnamelist(data, len, pos, w.names, &w.numnames);
}

// The code is the welcome's, but the layouts part at byte 4, which holds maxclients here and
// spherenum there. The code alone therefore does not tell which decoder fits.
int encodestatus(const StatusReply &s, NetMessage &m) {
    m.begin(msg::idpacket, s.slot);
    uint8_t *d = m.data;
    d[2] = s.updaterate;
    d[3] = s.serverrev;
    d[4] = s.maxclients;
    d[5] = s.teammode;
    putu32(d + 6, uint32_t(s.port));
    int pos = putworld(d, 10, s.world);
    int count = s.numnames < 0 ? 0 : (s.numnames > netmaxclients ? netmaxclients : s.numnames);
    pos = putnamelist(d, pos, s.names, count);
    return m.length = pos;
}

int decodestatus(const uint8_t *data, int len, StatusReply &s) {
    memset(&s, 0, sizeof s);
    // One byte more than the welcome's minimum, because the world name starts at 10, behind the
    // 4-byte port.
    if (len < 12 || data[0] != msg::idpacket) return 0;
    s.slot = data[1];
    s.updaterate = data[2];
    s.serverrev = data[3];
    s.maxclients = data[4];
    s.teammode = data[5];
    s.port = int32_t(getu32(data + 6));
    if (!readtext(data, len, 10, s.world, nettextsize)) return 0;
    const void *nul = memchr(data + 10, 0, size_t(len - 10));
    int pos = int(static_cast<const uint8_t *>(nul) - data) + 1;
    return getnamelist(data, len, pos, s.names, &s.numnames);
}

int encodejoin(const JoinMessage &j, NetMessage &m) {
    m.begin(msg::idpacket, j.slot);
    m.setarg1(j.shiptype);
    m.setarg2(j.team);
    // addstring() measures with strlen, so the name is first cut and terminated in a local copy.
    char name[nettextsize];
    size_t n = strnlen(j.name, nettextsize - 1);
    memcpy(name, j.name, n);
    name[n] = 0;
    m.addstring(name);
    return m.finish();
}

int decodejoin(const uint8_t *data, int len, JoinMessage &j) {
    memset(&j, 0, sizeof j);
    if (len < 5 || data[0] != msg::idpacket) return 0;
    j.slot = data[1];
    j.shiptype = data[2];
    j.team = data[3];
    return readtext(data, len, 4, j.name, nettextsize);
}

// The name starts at byte 2, in the header's argument bytes, so addstring() cannot place it. "Bob"
// needs 2 + 3 + 1 = 6 bytes, which makes 2 words, and finish() turns that into a length of 9.
int encodenamechange(uint8_t sender, const char *name, NetMessage &m) {
    m.begin(msg::namechange, sender);
    size_t n = strnlen(name, nettextsize - 1);
    // The name and its NUL from byte 2 must fit in the first 4n bytes.
    int words = int((2 + n + 1 + 3) / 4);
    if (words < 1) words = 1;
    // begin() cleared only bytes 2 and 3; the rest of the padding could still hold an earlier
    // message.
    memset(m.data + 2, 0, size_t(4 * words - 2));
    memcpy(m.data + 2, name, n);
    m.writeindex = words;
    return m.finish();
}

// The words must be added in the order decodeshipstate() reads them. There are 18, which gives the
// fixed length of 77 bytes.
int encodeshipstate(const ShipState &s, NetMessage &m) {
    m.begin(msg::shippacket, s.sender);
    m.setarg1(uint8_t(s.sequence & 0xff));
    m.setarg2(uint8_t(s.sequence >> 8));
    for (int i = 0; i < 4; i++) m.addfloat(s.controls[i]);
    m.addvector(s.position);
    m.addvector(s.forward);
    m.addvector(s.up);
    m.addvector(s.motion);
    m.addfloat(s.speed);
    // The energy goes through uint8_t first, or a negative one would spread its sign bits over the
    // team's byte. Sphere 2, energy -1 and team 3 pack to 0x0003FF02.
    m.addword(uint32_t(s.spherenum) | (uint32_t(uint8_t(s.energy)) << 8) | (uint32_t(s.team) << 16));
    return m.finish();
}

int decodeshipstate(const uint8_t *data, int len, ShipState &s) {
    memset(&s, 0, sizeof s);
    if (len < 77 || data[0] != msg::shippacket) return 0;
    NetMessage m;
    m.load(data, len);
    s.sender = data[1];
    s.sequence = uint16_t(data[2] | (data[3] << 8));
    for (int i = 0; i < 4; i++) s.controls[i] = m.readfloat();
    m.readvector(s.position);
    m.readvector(s.forward);
    m.readvector(s.up);
    m.readvector(s.motion);
    s.speed = m.readfloat();
    uint32_t packed = m.readword();
    s.spherenum = uint8_t(packed);
    // Going back through int8_t restores the sign: 0xFF becomes -1 again.
    s.energy = int8_t(uint8_t(packed >> 8));
    s.team = uint8_t(packed >> 16);
    return !m.error;
}
