// The HiVE cluster missile: a carrier that flies straight with a speed that
// doubles every 8 cs, lays an exhaust puff every 8 cs, stops at the wall and
// strikes the first pilot or rock lying ahead of it within a narrow cone.
// Its puffs swell and fade; the record is free when the last has faded. The
// fading runs in the step, not in the drawing, so every client frees the
// record at the same time and a headless world frees it at all.
#include <cmath>

#include "world/cone.h"
#include "world/hooks.h"
#include "world/placement.h"
#include "world/player.h"
#include "world/projectile.h"
#include "world/ship.h"

namespace {

constexpr int32_t hivelaunchstate = 120;
constexpr int32_t puffgap = 7;  // a puff more than 7 cs after the last
constexpr float pufflife = 150.0f;
constexpr float puffseed = 1.0f;  // life of puff 0 at launch
constexpr float puffade = 3.0f;   // life lost per frame unit
// Three degrees of cone per unit of the entry's radius.
constexpr float coneperradius = float(M_PI) * 0.016666668f;

// The cone's cosine for each entry, worked out again only when the entry's
// radius changes: pilots, powerups and a map's rocks keep theirs.
struct ConeOf {
    float radius;
    float cosine;
};
ConeOf cones[scannedentries];

float conecosineof(int i, float radius) {
    ConeOf &c = cones[i];
    if (c.radius != radius || c.cosine == 0.0f) {
        c.radius = radius;
        c.cosine = conecosine(radius * coneperradius);
    }
    return c.cosine;
}

}  // namespace

void Hive::launch(const Matrix &matrix, float x, float y, float z) {
    struck = 0;
    firetime = gametime;
    stopped = 0;
    state = hivelaunchstate;
    position = Vector(x, y, z);
    testpoint = position;
    mode = 1;
    launchmatrix = matrix;
    boost = 1.0f;
    puffcount = 1;
    lastpuff = 0;
    for (TimedPoint &p : puffs) p.t = 0.0f;
    // Puff 0 marks the launch point: the first hit test measures from it.
    puffs[0] = {x, y, z, puffseed};
}

void Hive::strike(int sphere) {
    const TimedPoint &newest = puffs[puffcount - 1];
    Vector from(newest.x, newest.y, newest.z);
    nearest = distancesquared(from.x, from.y, from.z, position.x, position.y, position.z);
    float s = float(sphere);
    EntrySet all = insphere(sphere);
    for (int i = all.next(0); i >= 0; i = all.next(i)) {
        if (i >= transportentries) break;
        if (i >= powerupentries && i < rockentries) continue;
        const PositionEntry &e = positions[i];
        if (!livetarget(e, i, owner, s) || entrydistance2(e, position) >= nearest) continue;
        aimdir = Vector(e.x, e.y, e.z).subtract(from);
        aimdir.normalize();
        float c = forward.dot(aimdir);
        c = c > 1.0f ? 1.0f : c < -1.0f ? -1.0f : c;
        if (c <= conecosineof(i, e.radius)) continue;
        stopped = 1;
        struck = 1;
        markhit(i, hithive, owner);
    }
}

void Hive::fadepuffs() {
    int alive = 0;
    for (int i = puffcount - 1; i >= 0; i--) {
        TimedPoint &p = puffs[i];
        if (p.t == 0.0f) continue;
        alive = 1;
        p.t -= framescale * puffade;
        if (p.t < 0.0f) p.t = 0.0f;
    }
    if (!alive) state = 0;
}

void Hive::update() {
    testpoint = position;
    age = gametime - firetime;
    state = int32_t(float(hivelaunchstate) - float(age) * lifeperage);
    // Past its life the record is free, however far the last step jumped:
    // a HiVE left active would block its owner's next one for good.
    if (state <= 0) {
        state = 0;
        return;
    }
    int sphere = flightsphere(owner);
    if (!stopped) {
        if (gametime - lastpuff > puffgap) {
            boost *= 2.0f;
            lastpuff = gametime;
            if (puffcount < hivepuffs) {
                puffs[puffcount] = {testpoint.x, testpoint.y, testpoint.z, pufflife};
                puffcount++;
            }
        }
        position = position.add(forward.scale(speedfactorof(sphere) * boost * framescale));
        if (outsideshell(sphere, testpoint.x, testpoint.y, testpoint.z, wallradius)) stopped = 1;
    }
    if (!struck) strike(sphere);
    fadepuffs();
}
