// The MSN spread: 100 darts leave the muzzle together along the launch
// direction, each at its own random speed, so the spread stretches into a
// line; a pilot inside the narrow cone between the slowest and the fastest
// dart is struck. A dart stops at the wall or after msnlife cs (a sphere
// without a wall test would keep it flying for ever); the record is free
// once every dart has stopped.
#include <cmath>

#include "world/cone.h"
#include "world/hooks.h"
#include "world/placement.h"
#include "world/player.h"
#include "world/projectile.h"
#include "world/random.h"
#include "world/ship.h"

namespace {

constexpr int32_t msnlaunchstate = 120;
constexpr float spreadcone = float(M_PI) * 0.008333334f;  // 1.5 degrees
const float spreadcosine = conecosine(spreadcone);
constexpr int32_t msnlife = 2000;  // cs a dart flies at most

float spreadoffset() { return float(zrand() % 100 - 50) * 0.01f; }

}  // namespace

void Msn::fire(float x, float y, float z) {
    struck = 0;
    firetime = gametime;
    state = msnlaunchstate;
    position = Vector(x, y, z);
    mode = 1;
    fastest = 0;
    slowest = 0;
    float top = 0.0f, bottom = 500.0f;
    for (int k = 0; k < msndarts; k++) {
        Dart &d = darts[k];
        d.x = x + spreadoffset();
        d.y = y + spreadoffset();
        d.z = z + spreadoffset();
        d.speed = float(zrand() % 250 + 30) * 0.1f;
        if (d.speed > top) {
            top = d.speed;
            fastest = k;
        }
        if (d.speed < bottom) {
            bottom = d.speed;
            slowest = k;
        }
    }
    direction = forward;
}

void Msn::strike(int sphere) {
    const Dart &slow = darts[slowest];
    const Dart &fast = darts[fastest];
    reach = distancesquared(slow.x, slow.y, slow.z, fast.x, fast.y, fast.z);
    Vector from(slow.x, slow.y, slow.z);
    float s = float(sphere);
    int hit = 0;
    for (int i = firstpilot; i <= lastpilot; i++) {
        const PositionEntry &e = positions[i];
        if (!livetarget(e, i, owner, s) || entrydistance2(e, from) >= reach) continue;
        aimdir = Vector(e.x, e.y, e.z).subtract(from);
        aimdir.normalize();
        float c = aimdir.dot(forward);
        c = c > 1.0f ? 1.0f : c < -1.0f ? -1.0f : c;
        if (c <= spreadcosine) continue;
        hit = 1;
        if (connected) worldhooks.dprint("owner=%d myid=%d\n", owner, int(myid));
        markhit(i, hitmsn, owner);
    }
    if (hit) struck = 1;
}

void Msn::update() {
    state = msnlaunchstate;
    moving = 0;
    age = gametime - firetime;
    int sphere = flightsphere(owner);
    int spent = age > msnlife;
    for (Dart &d : darts) {
        d.x += direction.x * d.speed * framescale;
        d.y += direction.y * d.speed * framescale;
        d.z += direction.z * d.speed * framescale;
        if (spent || outsideshell(sphere, d.x, d.y, d.z, wallradius)) d.speed = 0.0f;
        if (d.speed != 0.0f) moving = 1;
    }
    if (!moving) state = 0;
    const Dart &slow = darts[slowest];
    worldhooks.addlight(slow.x, slow.y, slow.z, sphere, 0.0f, 0.0f, 10.0f, 1.0f);
    if (!struck) strike(sphere);
}
