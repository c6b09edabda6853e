// The EMD shockwave: a growing ring that flies straight ahead, speeding up,
// and disables every other pilot of the firer's sphere it touches. It passes
// through its victims and ends after 200 cs or at the wall. Its radius and
// spin grow in the step, so the hit test of a drawn and of a headless client
// use the same ring.
#include "world/hooks.h"
#include "world/placement.h"
#include "world/player.h"
#include "world/projectile.h"
#include "world/ship.h"

namespace {

constexpr int32_t emdlaunchstate = 120;
constexpr float strength = 60.0f;  // state = 60 - 0.3 x age
constexpr float startradius = 0.01f;
constexpr float radiusperage = 0.06666666666666667f;  // 1 / 15
constexpr float startspeed = 4.0f;
constexpr float basespeed = 2.0f;
constexpr float speedperage = 0.03f;
constexpr int spinstep = 5;

}  // namespace

void Emd::fire(const Matrix &matrix, float x, float y, float z) {
    firetime = gametime;
    state = emdlaunchstate;
    position = Vector(x, y, z);
    testpoint = position;
    mode = 1;
    launchmatrix = matrix;
    spin = 0;
    speed = startspeed;
    radius = startradius;
}

void Emd::update() {
    testpoint = position;
    age = gametime - firetime;
    state = int32_t(strength - float(age) * lifeperage);
    if (state < 0) state = 0;
    radius = float(age) * radiusperage;
    spin = (spin + spinstep) % 360;

    speed = basespeed + speedperage * float(age);
    position = position.add(forward.scale(speed * framescale));
    int sphere = flightsphere(owner);
    worldhooks.addlight(position.x, position.y, position.z, sphere, 0.3f, 0.3f, 10.0f, 1.0f);
    if (outsideshell(sphere, testpoint.x, testpoint.y, testpoint.z, wallradius)) state = 0;

    float s = float(sphere);
    for (int i = firstpilot; i <= lastpilot; i++) {
        Player *p = players[i];
        const PositionEntry &e = positions[i];
        if (!p || !livetarget(e, i, owner, s) || !entryreaches(e, radius, position)) continue;
        // A pilot already disabled is not disabled again, but the wave
        // still names its owner as the last to touch it.
        if (p->disabledfor == 0)
            markhit(i, hitemd, owner);
        else
            namehitter(i, owner);
    }
}
