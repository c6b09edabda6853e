#include "world/placement.h"

#include <cmath>

#include "world/hooks.h"
#include "world/random.h"
#include "world/rock.h"
#include "world/tables.h"

float absf(float v) { return v < 0.0f ? -v : v; }

float distancesquared(float x1, float y1, float z1, float x2, float y2, float z2) {
    float dx = x2 - x1, dy = y2 - y1, dz = z2 - z1;
    return dx * dx + dy * dy + dz * dz;
}

float distance(float x1, float y1, float z1, float x2, float y2, float z2) {
    return std::sqrt(distancesquared(x1, y1, z1, x2, y2, z2));
}

int ballsoverlap(float x1, float y1, float z1, float r1, float x2, float y2, float z2, float r2) {
    float reach = r1 + r2;
    return reach * reach >= distancesquared(x1, y1, z1, x2, y2, z2) ? 1 : 0;
}

int outsideshell(int s, float x, float y, float z, float r) {
    if (!loadedsphere(s)) return 0;
    const Sphere *sphere = spheres[s];
    float big = sphere->radius;
    switch (sphere->shape) {
    case shapeball:
        return std::sqrt(x * x + y * y + z * z) > big - (r + 7.0f) ? 1 : 0;
    case shapecylinder:
        if (absf(z) > 1.5f * big - r) return 1;
        return std::sqrt(x * x + y * y) > big - (r + 7.0f) ? 1 : 0;
    default:
        return 0;
    }
}

namespace {

// The object scan of positionblocked: entries below the spheres that are
// present in sphere s, each blocking within 1.2 times both radii.
int entriesblock(float x, float y, float z, float r, int s) {
    for (int n = 0; n < scannedentries; n++) {
        const PositionEntry &e = positions[n];
        if (e.state == 0.0f || e.spherenum != float(s)) continue;
        double reach = 1.2 * e.radius + 1.2 * r;
        double dx = double(e.x) - x, dy = double(e.y) - y, dz = double(e.z) - z;
        if (reach * reach >= dx * dx + dy * dy + dz * dz) return 1;
    }
    return 0;
}

// One coordinate in -range .. range - 1, in tenths. The generator gives 15
// bits: a span up to 32,768 takes one draw, as the placement rules have it;
// a wider span takes two (the first the high part), or every point would
// crowd into the low corner of a large sphere and past 2L = 163,840 no
// point would ever land inside it.
float drawcoordinate(int range) {
    long long span = 2LL * range;
    long long drawn = zrand();
    if (span > zrandmax + 1LL) drawn = drawn * (zrandmax + 1LL) + zrand();
    return float(double(drawn % span - range) * 0.1);
}

}  // namespace

int positionblocked(float x, float y, float z, float r, int s) {
    if (outsideshell(s, x, y, z, r + 4.0f)) return 1;
    return entriesblock(x, y, z, r, s);
}

Vector findfreeposition(float r, int s) {
    if (!loadedsphere(s)) {
        worldhooks.dprint("findfreeposition: no sphere %d\n", s);
        return Vector();
    }
    // 10 R must be a usable whole number: a tiny, negative or absurd radius
    // would take a remainder by zero or overflow 2L.
    double tenr = 10.0 * double(spheres[s]->radius);
    if (!(tenr >= 1.0 && tenr <= 1.0e8)) {
        worldhooks.dprint("findfreeposition: sphere %d has no room (radius %g)\n", s, double(spheres[s]->radius));
        return Vector();
    }
    int range = int(tenr);
    Vector fallback;
    int havefallback = 0;
    for (int tries = 0; tries < freepositiontries; tries++) {
        float x = drawcoordinate(range);
        float y = drawcoordinate(range);
        float z = drawcoordinate(range);
        if (!positionblocked(x, y, z, r, s)) return Vector(x, y, z);
        if (!havefallback && !outsideshell(s, x, y, z, r + 4.0f)) {
            fallback = Vector(x, y, z);
            havefallback = 1;
        }
    }
    worldhooks.dprint("findfreeposition: no free place for radius %g in sphere %d after %d tries\n", double(r), s,
                      freepositiontries);
    return fallback;
}
