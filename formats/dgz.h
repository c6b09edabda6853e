// Demo recordings (".DGZ"): one gzip stream of a header block (the header,
// one entry per pilot, the power-up positions and, in flaggame, the six
// flag states) and then records up to the end of the stream, each a 5-byte
// head (time stamp, type) and the payload of its type. Little-endian whole
// numbers, IEEE single floats, vectors of three floats.
//
// Writing appends one record at a time to a DgzBuffer, which the recorder
// hands to the stream with one write. Reading goes through the bounded
// ByteReader: a short payload sets its sticky flag, and every count read
// from the file is checked before it is used.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/bytereader.h"
#include "platform/shipflight.h"

constexpr int dgzrevision = 3;
constexpr int dgzheadersize = 76;
constexpr int dgzworldnamesize = 60;
constexpr int dgzplayersize = 25;
constexpr int dgznamesize = 9;  // 8 characters and a NUL
constexpr int dgzflags = 6;     // flags 1..6; flag 0 is never stored
constexpr int dgzflagsize = 36;
constexpr int dgzheadsize = 5;
constexpr int dgzshipsize = 72;
constexpr int dgzmaxships = 62;  // one entry per pilot slot 1..62
constexpr int dgzmaxsalvo = 5;
constexpr int dgzmaxtalk = 255;
constexpr int dgzmaxpowerups = 20;
// The game mode (flaggame) whose recordings carry flag states.
constexpr int dgzflaggame = 8;
// The largest record: a ship-state record of 62 entries with its head.
constexpr int dgzmaxrecord = dgzheadsize + 4 + dgzmaxships * dgzshipsize;
// The largest header block: every pilot, every power-up, the flags.
constexpr int dgzmaxheaderblock =
    dgzheadersize + dgzmaxships * dgzplayersize + dgzmaxpowerups * 12 + dgzflags * dgzflagsize;
// A recording that inflates beyond this is refused (an hour of 62 pilots).
constexpr size_t dgzmaxfile = size_t(512) << 20;

// Record types; they reuse the codes of the game's messages.
enum DgzType : uint8_t {
    dgzjoin = 1,
    dgzmissile = 3,
    dgzshell = 4,
    dgzdestroyed = 5,
    dgztalk = 10,
    dgzleft = 11,
    dgzname = 12,
    dgznuke = 13,
    dgzspecial = 15,
    dgzteamtalk = 17,
    dgzflagcapture = 18,
    dgzflagdrop = 19,
    dgzpowerupback = 25,
    dgzships = 32,
    dgzpowerups = 35,
    dgzflagstates = 36,
};

struct DgzHeader {
    uint8_t revision;
    uint8_t updaterate;
    uint8_t teammode;
    uint8_t itguy;
    uint32_t timeoffset;
    uint32_t numplayers;
    uint32_t numturrets;
    char worldname[dgzworldnamesize];  // NUL-terminated after reading
};

struct DgzPlayer {
    uint32_t slot;
    uint8_t team;
    uint32_t shiptype;
    float energy;
    uint8_t spherenum;
    uint8_t kills;
    uint8_t deaths;
    char name[dgznamesize];  // NUL-terminated after reading
};

struct DgzFlag {
    float position[3];
    float forward[3];
    float speed;
    int32_t sphere;
    int32_t carrier;
};

// A ship-state entry: the flight, and the sphere stored as a float.
struct DgzShip : ShipFlight {
    float sphere;
};

// One record as read. Only the fields of its type are filled.
struct DgzRecord {
    uint32_t time;
    uint8_t type;
    uint8_t slot;  // firer, victim, pilot, carrier or power-up index
    uint8_t arg;   // shell slot, killer, target, flag, ship type
    uint8_t kind;  // special weapon kind
    uint8_t team;
    uint8_t sphere;
    char name[dgznamesize];
    float up[3];
    float position[3];
    float forward[3];
    float speed;
    int count;  // missile directions, ship entries
    float directions[dgzmaxsalvo][3];
    char text[dgzmaxtalk + 1];
    DgzShip ships[dgzmaxships];
    int32_t itguy;
    float powerups[dgzmaxpowerups][3];
    DgzFlag flags[dgzflags];
};

// The bytes of one record (or the header block) being assembled.
struct DgzBuffer {
    uint8_t data[dgzmaxheaderblock > dgzmaxrecord ? dgzmaxheaderblock : dgzmaxrecord];
    int length = 0;
    int overflow = 0;  // sticky: something did not fit and was left out

    void clear() { length = overflow = 0; }
    void u8(uint8_t v);
    void u32(uint32_t v);
    void f32(float v);
    void vec(const float *v);
    void bytes(const void *p, int n);
};

void dgzputheader(DgzBuffer &b, const DgzHeader &h);
void dgzputplayer(DgzBuffer &b, const DgzPlayer &p);
void dgzputflag(DgzBuffer &b, const DgzFlag &f);
void dgzputship(DgzBuffer &b, const DgzShip &s);
void dgzputhead(DgzBuffer &b, uint32_t time, uint8_t type);

// Reading. Each returns 1 when every byte it needed was there.
int dgzreadheader(ByteReader &r, DgzHeader *h);
int dgzreadplayer(ByteReader &r, DgzPlayer *p);
int dgzreadflag(ByteReader &r, DgzFlag *f);
// The 5-byte head of the next record; 0 at the end of the recording.
int dgzreadhead(ByteReader &r, uint32_t *time, uint8_t *type);
// The payload of a record of `type`; `numpowerups` is the loaded map's
// count (0..20). 0 when the payload is short or a count in it is refused
// (a ship-state count above 62, a missile salvo that never ends); an
// unknown type has no payload and reads nothing.
int dgzreadpayload(ByteReader &r, uint8_t type, int numpowerups, DgzRecord *rec);

// The header block after the header: its players, power-ups and flags.
struct DgzHeaderBlock {
    DgzHeader header;
    int numplayers;  // entries read (the header's count, refused above 62)
    DgzPlayer players[dgzmaxships];
    float powerups[dgzmaxpowerups][3];
    DgzFlag flags[dgzflags];
};
// The header alone, then the rest once the map named in it gave the
// power-up count. 0 when short or the player count is above 62.
int dgzreadplayers(ByteReader &r, DgzHeaderBlock *block);
int dgzreadworld(ByteReader &r, int numpowerups, DgzHeaderBlock *block);
