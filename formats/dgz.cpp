// The ".DGZ" demo layout: the writer's field-by-field encoders and the
// bounded reader's decoders.
#include "formats/dgz.h"

#include <cstring>

namespace {

// Four little-endian bytes become the float's bit pattern: 00 00 80 3F gives 0x3F800000, which is
// 1.0. The memcpy moves the bits without converting the number, and reading through a cast pointer
// instead would break C++ aliasing rules. NaN and infinity pass through unchecked.
float getf32(ByteReader &r) {
    uint32_t u = r.le32();
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

void getvec(ByteReader &r, float *v) {
    for (int i = 0; i < 3; i++) v[i] = getf32(r);
}

// A fixed name field: the bytes as stored, always ended inside the field.
void getname(ByteReader &r, char *out, int n) {
    r.bytes(out, size_t(n));
    // The last byte is overwritten whatever the file held, so a 9-byte name field yields at most 8
    // characters.
    out[n - 1] = '\0';
}

// An exact comparison: -0.0 counts as zero too, while a NaN component makes the vector non-zero.
int zerovector(const float *v) { return v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f; }

// Takes the fields in the order dgzputship writes them; the two must change together. The number
// of control floats comes from the size of ShipFlight's array, so resizing that array changes the
// file layout.
void getship(ByteReader &r, DgzShip &s) {
    for (float &c : s.controls) c = getf32(r);
    getvec(r, s.position);
    getvec(r, s.forward);
    getvec(r, s.up);
    getvec(r, s.motion);
    s.speed = getf32(r);
    s.sphere = getf32(r);
}

}  // namespace

void DgzBuffer::bytes(const void *p, int n) {
    // A write fits whole or is dropped whole. With 4473 bytes of room and length 4470, a u32 is
    // refused, yet a following u8 still fits and is stored. The bytes after an overflow are
    // therefore out of step, and overflow has to be checked before the buffer is used.
    if (n < 0 || length + n > int(sizeof data)) {
        overflow = 1;
        return;
    }
    std::memcpy(data + length, p, size_t(n));
    length += n;
}

void DgzBuffer::u8(uint8_t v) { bytes(&v, 1); }

void DgzBuffer::u32(uint32_t v) {
    // Shifts fix the byte order whatever the host's own is: 0x01020304 is stored as 04 03 02 01.
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    bytes(b, 4);
}

void DgzBuffer::f32(float v) {
    uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    u32(u);
}

void DgzBuffer::vec(const float *v) {
    for (int i = 0; i < 3; i++) f32(v[i]);
}

// Writes 4 single bytes, 3 whole numbers and the 60-byte name, 76 bytes in all (dgzheadersize), in
// the order dgzreadheader takes them.
void dgzputheader(DgzBuffer &b, const DgzHeader &h) {
    b.u8(h.revision);
    b.u8(h.updaterate);
    b.u8(h.teammode);
    b.u8(h.itguy);
    b.u32(h.timeoffset);
    b.u32(h.numplayers);
    b.u32(h.numturrets);
    char name[dgzworldnamesize] = {};
    std::memcpy(name, h.worldname, sizeof name);
    // The terminator goes into a local copy, since the caller's header is const and its name may
    // fill the whole field.
    name[dgzworldnamesize - 1] = '\0';
    b.bytes(name, dgzworldnamesize);
}

// Fields go out one by one because the file has no padding, while the struct may have some after
// team: 4+1+4+4+1+1+1+9 makes the 25 bytes of dgzplayersize.
void dgzputplayer(DgzBuffer &b, const DgzPlayer &p) {
    b.u32(p.slot);
    b.u8(p.team);
    b.u32(p.shiptype);
    b.f32(p.energy);
    b.u8(p.spherenum);
    b.u8(p.kills);
    b.u8(p.deaths);
    char name[dgznamesize] = {};
    std::memcpy(name, p.name, sizeof name);
    name[dgznamesize - 1] = '\0';
    b.bytes(name, dgznamesize);
}

void dgzputflag(DgzBuffer &b, const DgzFlag &f) {
    b.vec(f.position);
    b.vec(f.forward);
    b.f32(f.speed);
    // The cast keeps the bits of a negative number, so -1 is stored as FF FF FF FF and
    // dgzreadflag's cast back to int32_t gives -1 again.
    b.u32(uint32_t(f.sphere));
    b.u32(uint32_t(f.carrier));
}

void dgzputship(DgzBuffer &b, const DgzShip &s) {
    for (float c : s.controls) b.f32(c);
    b.vec(s.position);
    b.vec(s.forward);
    b.vec(s.up);
    b.vec(s.motion);
    b.f32(s.speed);
    b.f32(s.sphere);
}

void dgzputhead(DgzBuffer &b, uint32_t time, uint8_t type) {
    b.u32(time);
    b.u8(type);
}

// No field is checked on its own: reads past the end give zeros, and the sticky flag is tested
// once at the end. On 0 the header may be partly filled, and a reader that was already bad gives 0
// as well.
int dgzreadheader(ByteReader &r, DgzHeader *h) {
    h->revision = r.u8();
    h->updaterate = r.u8();
    h->teammode = r.u8();
    h->itguy = r.u8();
    h->timeoffset = r.le32();
    h->numplayers = r.le32();
    h->numturrets = r.le32();
    getname(r, h->worldname, dgzworldnamesize);
    return !r.bad;
}

int dgzreadplayer(ByteReader &r, DgzPlayer *p) {
    p->slot = r.le32();
    p->team = r.u8();
    p->shiptype = r.le32();
    p->energy = getf32(r);
    p->spherenum = r.u8();
    p->kills = r.u8();
    p->deaths = r.u8();
    getname(r, p->name, dgznamesize);
    return !r.bad;
}

int dgzreadflag(ByteReader &r, DgzFlag *f) {
    getvec(r, f->position);
    getvec(r, f->forward);
    f->speed = getf32(r);
    f->sphere = int32_t(r.le32());
    f->carrier = int32_t(r.le32());
    return !r.bad;
}

int dgzreadhead(ByteReader &r, uint32_t *time, uint8_t *type) {
    // Checking the length first keeps a normal end from setting r.bad, so the caller can tell it
    // from a short payload. One to four leftover bytes also count as the end.
    if (r.left() < size_t(dgzheadsize)) return 0;
    *time = r.le32();
    *type = r.u8();
    return !r.bad;
}

// rec->time is left for the caller to set. Fields of other types keep what they held before, so a
// reused record must be read by its type, and after a result of 0 its contents may be partial.
int dgzreadpayload(ByteReader &r, uint8_t type, int numpowerups, DgzRecord *rec) {
    rec->type = type;
    switch (type) {
    case dgzjoin:
        rec->slot = r.u8();
        rec->arg = r.u8();  // ship type
        rec->team = r.u8();
        rec->sphere = r.u8();
        getname(r, rec->name, dgznamesize);
        break;
    case dgzmissile: {
        rec->slot = r.u8();
        // Kept as the raw byte: a lock of -1 arrives here as 255, so its user has to convert it to
        // a signed type.
        rec->arg = r.u8();  // the lock, a signed byte
        getvec(r, rec->up);
        getvec(r, rec->position);
        rec->speed = getf32(r);
        // Up to five directions; fewer end with a zero vector.
        rec->count = 0;
        // Two directions take 36 bytes, the third vector being the zero one, and give count 2.
        // Five take 60 bytes with no zero vector after them. If the input runs out, the zeros it
        // yields end the loop and the final r.bad test refuses the record.
        for (int i = 0; i < dgzmaxsalvo && !r.bad; i++) {
            float v[3];
            getvec(r, v);
            if (zerovector(v)) break;
            std::memcpy(rec->directions[rec->count++], v, sizeof v);
        }
        break;
    }
    case dgzshell:
        rec->slot = r.u8();
        rec->arg = r.u8();
        getvec(r, rec->forward);
        getvec(r, rec->position);
        break;
    case dgzdestroyed:
    case dgzleft:
    case dgzflagcapture:
    case dgzpowerupback:
        rec->slot = r.u8();
        rec->arg = r.u8();
        break;
    case dgztalk:
    case dgzteamtalk: {
        rec->slot = r.u8();
        // The length is one byte, so n is at most 255 and text[n] stays inside the 256-byte array
        // without a check.
        int n = r.u8();
        r.bytes(rec->text, size_t(n));
        rec->text[n] = '\0';
        break;
    }
    case dgzname:
        rec->slot = r.u8();
        // This record stores 8 name bytes and no terminator, unlike dgzjoin's 9-byte field.
        // Reading 9 here would swallow the first byte of the next record's head.
        r.bytes(rec->name, dgznamesize - 1);
        rec->name[dgznamesize - 1] = '\0';
        break;
    case dgznuke:
        rec->slot = r.u8();
        rec->speed = getf32(r);
        getvec(r, rec->forward);
        getvec(r, rec->position);
        break;
    case dgzspecial:
        rec->slot = r.u8();
        rec->arg = r.u8();
        rec->kind = r.u8();
        getvec(r, rec->position);
        getvec(r, rec->forward);
        getvec(r, rec->up);
        break;
    case dgzflagdrop:
        rec->slot = r.u8();
        rec->arg = r.u8();
        getvec(r, rec->forward);
        getvec(r, rec->position);
        rec->speed = getf32(r);
        break;
    case dgzships: {
        // The count is the file's: refused above the slots there are, and
        // exactly that many entries are read.
        uint32_t n = r.le32();
        // The comparison is made unsigned, before the cast: 0xFFFFFFFF is refused instead of
        // becoming -1.
        if (r.bad || n > uint32_t(dgzmaxships)) return 0;
        rec->count = int(n);
        for (int i = 0; i < rec->count; i++) getship(r, rec->ships[i]);
        break;
    }
    case dgzpowerups:
        // The record does not store its own count. The caller must pass the one for the
        // recording's map, because a wrong one puts each later record out of step. With 3
        // power-ups the payload is 4 + 3 * 12 = 40 bytes.
        if (numpowerups < 0 || numpowerups > dgzmaxpowerups) return 0;
        rec->itguy = int32_t(r.le32());
        rec->count = numpowerups;
        for (int i = 0; i < numpowerups; i++) getvec(r, rec->powerups[i]);
        break;
    case dgzflagstates:
        // The results can be ignored here because a short read leaves r.bad set for the return
        // below.
        for (DgzFlag &f : rec->flags) dgzreadflag(r, &f);
        break;
    default:
        break;
    }
    return !r.bad;
}

// Must succeed before dgzreadworld runs on the same block, which relies on the revision, turret
// count and mode stored here. The player count is checked before it sizes the loop over the fixed
// array.
int dgzreadplayers(ByteReader &r, DgzHeaderBlock *block) {
    if (!dgzreadheader(r, &block->header)) return 0;
    if (block->header.numplayers > uint32_t(dgzmaxships)) return 0;
    block->numplayers = int(block->header.numplayers);
    for (int i = 0; i < block->numplayers; i++) dgzreadplayer(r, &block->players[i]);
    return !r.bad;
}

int dgzreadworld(ByteReader &r, int numpowerups, DgzHeaderBlock *block) {
    if (numpowerups < 0 || numpowerups > dgzmaxpowerups) return 0;
    for (int i = 0; i < numpowerups; i++) getvec(r, block->powerups[i]);
    // Old recordings kept a position and a 9-byte entry per turret.
    if (block->header.revision < 2) {
        if (block->header.numturrets > uint32_t(dgzmaxships)) return 0;
        // 12 bytes of position and 9 of entry make 21 per turret, so 4 turrets skip 84 bytes. The
        // limit above also keeps the product small.
        r.skip(size_t(block->header.numturrets) * 21);
    }
    // In other modes block->flags is not written, so it holds nothing from the file.
    if (block->header.teammode == dgzflaggame)
        for (DgzFlag &f : block->flags) dgzreadflag(r, &f);
    return !r.bad;
}
