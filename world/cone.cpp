// Cosine limits of cone tests (see cone.h).
#include "world/cone.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// Floats of [-1, 1] in value order as integers: -0 and +0 share 0, so the
// order has no duplicate and the walk below never stalls.
int32_t rankof(float x) {
    uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    int32_t magnitude = int32_t(b & 0x7fffffffu);
    return (b >> 31) ? -magnitude : magnitude;
}

float floatofrank(int32_t r) {
    uint32_t b = r < 0 ? (uint32_t(-r) | 0x80000000u) : uint32_t(r);
    float x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

// The test the limit stands for, written as the scans wrote it.
bool outside(float c, float angle) { return std::acos(c) >= angle; }

}  // namespace

float conecosine(float angle) {
    if (outside(1.0f, angle)) return 1.0f;
    if (!outside(-1.0f, angle)) return -std::numeric_limits<float>::infinity();
    // acos falls as c rises, so the floats outside the cone come first:
    // lo is outside, hi is not; halve until they meet.
    int32_t lo = rankof(-1.0f), hi = rankof(1.0f);
    while (hi - lo > 1) {
        int32_t mid = lo + (hi - lo) / 2;
        if (outside(floatofrank(mid), angle))
            lo = mid;
        else
            hi = mid;
    }
    return floatofrank(lo);
}
