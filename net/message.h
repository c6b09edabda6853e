// The game's one wire format: every message on TCP and UDP is a NetMessage:
// byte 0 the type, byte 1 the sender's slot, two argument bytes, then 32-bit
// little-endian words (floats are IEEE 754 single precision).
#pragma once
#include <cstdint>
#include "net/netconst.h"
#include "platform/shipflight.h"

// Message codes. Codes 2, 7, 8, 22, 25-27, 30, 31, 33 and 34 are not used.
namespace msg {
enum : uint8_t {
    idpacket = 1,
    missile = 3,
    shellevent = 4,
    destroyed = 5,
    hittarget = 6,
    ping = 9,
    alltalk = 10,
    leftgame = 11,
    namechange = 12,
    nukemissile = 13,
    hitnuke = 14,
    autocannonfire = 15,
    teleport = 16,
    teamtalk = 17,
    flagcapture = 18,
    flagdrop = 19,
    netmaster = 20,
    pupgrab = 21,
    teamchange = 23,
    basedamage = 24,
    endcombat = 28,
    continuecombat = 29,
    shippacket = 32,
    pupsync = 35,
    flagsync = 36,
    scorepacket = 37,
    portsync = 38,
};
const int highestcode = 38;
}  // namespace msg

// Channels a message type travels on.
const uint8_t channeltcp = 1;
const uint8_t channeludp = 2;

// What the wire says about one message type.
struct MessageLayout {
    uint8_t code;
    const char *name;
    uint8_t channels;    // channeltcp, channeludp or both
    uint8_t fromclient;  // 1 when a client may send it (the server relays or keeps it)
    int16_t clientmin;   // shortest form a client sends (0 = clients never send it)
    int16_t servermin;   // shortest form the server sends or relays to a client
    int16_t clientmax;   // longest form a client may send (0 = clients never send it)
    int16_t servermax;   // longest form the server sends or relays to a client
    int8_t textoffset;   // byte where its NUL-terminated text starts, -1 without text
};

// The layout of a code, or null for an unused code.
const MessageLayout *messagelayout(int code);

// Checks a message that arrived from a client: a known type that clients send,
// at least its minimum length (counts in the header included), no longer than
// the largest form of its type, and its text NUL-terminated within the
// received bytes. 1 = acceptable.
int checkclientmessage(const uint8_t *data, int len);
// The same for a message a client receives from the server (server-made forms
// and relayed client messages). 1 = acceptable.
int checkservermessage(const uint8_t *data, int len);
// Longest length a message of this code may have, sent by a client
// (fromserver 0) or by the server; -1 for an unused code, 0 for a code that
// clients never send.
int maximumlength(int code, int fromserver);
// Shortest length a message with this header may have, counting the records
// that its count byte announces (pupsync, portsync); -1 for an unused code.
int minimumlength(const uint8_t *data, int len, int fromserver);

// Copies the NUL-terminated text that starts at byte `offset` of a received
// message into out (cut to outsize - 1 characters). 0, with out empty, when
// the text has no NUL within the len received bytes.
int readtext(const uint8_t *data, int len, int offset, char *out, int outsize);

// Little-endian helpers over raw bytes.
uint32_t getu32(const uint8_t *p);
void putu32(uint8_t *p, uint32_t v);
float getf32(const uint8_t *p);
void putf32(uint8_t *p, float v);

// One message being built or read. The word indexes start at 1 (word k is
// bytes 4k to 4k+3). Every read or write past the bounds sets the sticky
// `error` flag and does nothing; the caller checks it once at the end.
struct NetMessage {
    uint8_t data[netmaxmessage];
    int length;      // bytes received, or bytes of the built message after finish()
    int writeindex;  // next word to write
    int readindex;   // next word to read
    int error;

    NetMessage();
    // Starts a new message: clears the header, indexes to 1, no error.
    void begin(uint8_t type, uint8_t sender);
    void resetwrite() { writeindex = 1; }
    void resetread() { readindex = 1; }
    void settype(uint8_t type) { data[0] = type; }
    void setsender(uint8_t slot) { data[1] = slot; }
    void setarg1(uint8_t v) { data[2] = v; }
    void setarg2(uint8_t v) { data[3] = v; }
    uint8_t type() const { return data[0]; }
    uint8_t sender() const { return data[1]; }
    uint8_t arg1() const { return data[2]; }
    uint8_t arg2() const { return data[3]; }

    void addword(uint32_t v);
    void addint(int32_t v) { addword(uint32_t(v)); }
    void addfloat(float v);
    void addvector(const float *v);  // three floats
    void addwords(const uint32_t *words, int count);
    // Writes the text and its NUL from word writeindex; advances by
    // (length + 1) / 4 + 1 words.
    void addstring(const char *text);
    // The length of a client message: 4 * writeindex + 1, the last byte 0.
    int finish();
    // A server-made short message of exactly n bytes (2, 3 or 4).
    int finishshort(int n);

    // Loads received bytes for reading (cut to netmaxmessage).
    void load(const uint8_t *bytes, int len);
    uint32_t readword();
    int32_t readint() { return int32_t(readword()); }
    float readfloat();
    void readvector(float *v);
};

// --- The structured forms of idpacket and the frequent messages ---

// One entry of the name list in welcomes and status replies.
struct NameEntry {
    uint8_t id;
    uint8_t shiptype;
    uint8_t pingtime;
    uint8_t kills;
    uint8_t team;
    uint8_t spherenum;
    uint8_t flag;
    int32_t score;
    char name[netnamesize];
};

// The welcome (server to a new client) and the server-full reply (slot 0).
struct Welcome {
    uint8_t slot;
    uint8_t updaterate;
    uint8_t serverrev;
    uint8_t spherenum;
    uint8_t teammode;
    uint8_t netmaster;
    uint8_t itguy;
    uint8_t maxclients;
    char world[nettextsize];
    int numnames;
    NameEntry names[netmaxclients];
};

// The status port's reply.
struct StatusReply {
    uint8_t slot;
    uint8_t updaterate;
    uint8_t serverrev;
    uint8_t maxclients;
    uint8_t teammode;
    int32_t port;
    char world[nettextsize];
    int numnames;
    NameEntry names[netmaxclients];
};

// The join a client sends after the welcome.
struct JoinMessage {
    uint8_t slot;
    uint8_t shiptype;
    uint8_t team;
    char name[nettextsize];
};

// A pilot's ship state, sent by UDP every update period: its flight and
// what only the wire carries.
struct ShipState : ShipFlight {
    uint8_t sender;
    uint16_t sequence;
    uint8_t spherenum;
    int8_t energy;
    uint8_t team;
};

// Encoders fill `m` and return its length (0 when it does not fit).
int encodewelcome(const Welcome &w, NetMessage &m);
int encodestatus(const StatusReply &s, NetMessage &m);
int encodejoin(const JoinMessage &j, NetMessage &m);
int encodeshipstate(const ShipState &s, NetMessage &m);
// namechange: the name from byte 2, length the smallest 4n + 1 that holds it.
int encodenamechange(uint8_t sender, const char *name, NetMessage &m);

// Decoders read received bytes; 1 when the message is whole and well formed.
// Name-list entries whose id is outside 1-62 are skipped; a list that runs
// past the received bytes keeps the whole entries before it and gives 0
// (the decoder never reads beyond len).
int decodewelcome(const uint8_t *data, int len, Welcome &w);
int decodestatus(const uint8_t *data, int len, StatusReply &s);
int decodejoin(const uint8_t *data, int len, JoinMessage &j);
int decodeshipstate(const uint8_t *data, int len, ShipState &s);
