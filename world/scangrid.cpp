// The step's grid of the object table (see scangrid.h).
#include "world/scangrid.h"

#include <cmath>
#include <cstring>

#include "world/tables.h"

int scangridcells = 1;

namespace {

// Side of a cell. A pilot's filed ball (radius 1 grown by scanreach) mostly
// falls in one cell; a large rock in a few.
constexpr double cellsize = 64.0;
// An entry reaching more cells than this, or lying this far out, is filed
// for its whole sphere instead: a hostile or broken table cannot make the
// grid walk millions of cells or overflow a cell number.
constexpr int maxfiledcells = 64;
constexpr double farthest = 1.0e6;
// Buckets of the hashed cells; cells that share one only add candidates,
// which the scans' own tests throw out.
constexpr int bucketbits = 10;
constexpr int buckets = 1 << bucketbits;

// What an entry was filed by: its place, size and sphere as the table held
// them, bit for bit.
struct Filed {
    float x, y, z, radius, spherenum;
};

// Where an entry was filed, so a move can take it out again.
struct Filing {
    uint8_t known;  // filed since the program started
    int8_t sphere;  // -1: in no sphere of the table
    uint8_t wide;   // filed for its whole sphere
    int32_t lo[3], hi[3];
    Filed by;
};

// The grid lives for the whole run and is brought up to date with the table
// at every build; only the entries that changed are filed again.
EntrySet table[buckets];
EntrySet spheremask[maxspheres];
EntrySet widemask[maxspheres];
Filing filings[scannedentries];
int live = 0;

void setbit(EntrySet &s, int i) { s.words[i >> 6] |= uint64_t(1) << (i & 63); }
void clearbit(EntrySet &s, int i) { s.words[i >> 6] &= ~(uint64_t(1) << (i & 63)); }

EntrySet fillevery() {
    EntrySet s{};
    for (int i = 1; i < scannedentries; i++) setbit(s, i);
    return s;
}

const EntrySet &everyentry() {
    static const EntrySet every = fillevery();
    return every;
}

// The sphere of the table an entry's number names, or -1: a number that is
// not a whole sphere number never equals a scan's sphere.
int sphereof(float spherenum) {
    if (!(spherenum >= 0.0f && spherenum < float(maxspheres))) return -1;
    int s = int(spherenum);
    return float(s) == spherenum ? s : -1;
}

EntrySet &bucketof(int s, int32_t cx, int32_t cy, int32_t cz) {
    uint32_t h =
        uint32_t(cx) * 73856093u ^ uint32_t(cy) * 19349663u ^ uint32_t(cz) * 83492791u ^ uint32_t(s) * 2654435761u;
    h ^= h >> 15;
    return table[h & (buckets - 1)];
}

// The cell of a coordinate (less than farthest from the origin). The cells
// are centred on the origin, where the unused entries of the table wait.
int32_t cellof(double v) {
    double u = v * (1.0 / cellsize) + 0.5;
    int32_t t = int32_t(u);  // toward zero: one too many below zero
    return t - (double(t) > u ? 1 : 0);
}

// The cells an entry's grown ball reaches; 0 when it must be filed wide.
int cellspan(const PositionEntry &e, Filing &f) {
    double c[3] = {e.x, e.y, e.z};
    double r = std::fabs(double(e.radius));
    // The scans square their sums in float: a point a hair beyond the ball
    // can pass, so the filed ball is a little larger than the real one.
    double reach = r + double(scanreach) + 0.01 + r * 1.0e-4;
    if (!(reach < farthest)) return 0;
    long count = 1;
    for (int k = 0; k < 3; k++) {
        if (!(std::fabs(c[k]) < farthest)) return 0;
        f.lo[k] = cellof(c[k] - reach);
        f.hi[k] = cellof(c[k] + reach);
        count *= long(f.hi[k] - f.lo[k] + 1);
    }
    return count <= maxfiledcells;
}

template <class Visit>
void eachcell(const Filing &f, Visit visit) {
    for (int32_t x = f.lo[0]; x <= f.hi[0]; x++)
        for (int32_t y = f.lo[1]; y <= f.hi[1]; y++)
            for (int32_t z = f.lo[2]; z <= f.hi[2]; z++) visit(bucketof(f.sphere, x, y, z));
}

Filed filedby(const PositionEntry &e) { return {e.x, e.y, e.z, e.radius, e.spherenum}; }

void file(int i) {
    const PositionEntry &e = positions[i];
    Filing &f = filings[i];
    f.known = 1;
    f.by = filedby(e);
    f.sphere = int8_t(sphereof(e.spherenum));
    f.wide = 0;
    if (f.sphere < 0) return;
    setbit(spheremask[f.sphere], i);
    if (!cellspan(e, f)) {
        f.wide = 1;
        setbit(widemask[f.sphere], i);
        return;
    }
    uint64_t bit = uint64_t(1) << (i & 63);
    int w = i >> 6;
    eachcell(f, [&](EntrySet &b) { b.words[w] |= bit; });
}

void unfile(int i) {
    Filing &f = filings[i];
    if (!f.known || f.sphere < 0) return;
    clearbit(spheremask[f.sphere], i);
    if (f.wide) {
        clearbit(widemask[f.sphere], i);
        return;
    }
    uint64_t keep = ~(uint64_t(1) << (i & 63));
    int w = i >> 6;
    eachcell(f, [&](EntrySet &b) { b.words[w] &= keep; });
}

// Files entry i again when the table no longer holds what it was filed by.
void refresh(int i) {
    Filed now = filedby(positions[i]);
    const Filing &f = filings[i];
    if (f.known && std::memcmp(&now, &f.by, sizeof now) == 0) return;
    unfile(i);
    file(i);
}

}  // namespace

void buildscangrid() {
    // Anything may have written the table since the last step (the network,
    // a demo, a mission, a test): every entry is compared with its filing.
    for (int i = 1; i < scannedentries; i++) refresh(i);
    live = 1;
}

void dropscangrid() { live = 0; }

void entrymoved(int i) {
    if (live && i >= 1 && i < scannedentries) refresh(i);
}

void entriesreset() {
    if (live) buildscangrid();
}

EntrySet insphere(int s) {
    if (!live || !validsphere(s)) return everyentry();
    return spheremask[s];
}

EntrySet nearentries(int s, const Vector &p, float r) {
    if (!live || !validsphere(s)) return everyentry();
    if (!scangridcells || !(r <= scanreach) || !(std::fabs(p.x) < farthest) || !(std::fabs(p.y) < farthest) ||
        !(std::fabs(p.z) < farthest))
        return spheremask[s];
    EntrySet near = widemask[s];
    const EntrySet &b = bucketof(s, cellof(p.x), cellof(p.y), cellof(p.z));
    for (int w = 0; w < 4; w++) near.words[w] |= b.words[w] & spheremask[s].words[w];
    return near;
}
