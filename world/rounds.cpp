// Autocannon rounds: straight, fast tracers that vanish on touching anything
// and mark a hit on a pilot. The tracer's tail (where the round was tested
// one step before) moves here in the step, so a drawn and a headless client
// hold the same round.
#include "world/hooks.h"
#include "world/player.h"
#include "world/projectile.h"
#include "world/ship.h"
#include "world/soundslots.h"

namespace {

constexpr int32_t roundlife = 65;
constexpr float roundspeed = 4.0f;
constexpr float roundradius = 0.8f;
constexpr float rangemargin = 5.0f;  // rounds die this far inside the sphere's radius
constexpr int hitvolume = 110;

}  // namespace

void AutocannonRound::fire(float x, float y, float z) {
    live = 1;
    firetime = gametime;
    state = roundlife;
    exploded = 0;
    position = Vector(x, y, z);
    tailpoint = position;
    testpoint = position;
    mode = 1;
    speed = roundspeed;
    launchmatrix = orientation;
    // The round starts ahead of a moving firer.
    Player *p = validslot(owner) ? players[owner] : nullptr;
    if (p) position = position.add(forward.scale(p->speed * framescale));
}

void AutocannonRound::update() {
    tailpoint = testpoint;
    age = gametime - firetime;
    testpoint = position;
    state = int32_t(float(roundlife) - float(age) * lifeperage);

    int sphere = flightsphere(owner);
    float s = float(sphere);
    EntrySet near = nearentries(sphere, testpoint, roundradius);
    for (int i = near.next(0); i >= 0 && live; i = near.next(i)) {
        PositionEntry &e = positions[i];
        if (!livetarget(e, i, owner, s) || !entryreaches(e, roundradius, testpoint)) continue;
        // Gone on any contact; only a pilot takes a hit.
        state = 0;
        if (i >= playerslots) continue;
        live = 0;
        markhit(i, hitshell, owner);
        worldhooks.playeffect(soundshield, sphere, testpoint.x, testpoint.y, testpoint.z, hitvolume);
    }
    position = position.add(forward.scale(speed * framescale));
    if (state < 0) state = 0;
    // Range: a sphere measured as a ball, whatever its shape. A sphere
    // number out of the table names no radius.
    if (loadedsphere(sphere)) {
        float r = positions[sphereentry(sphere)].radius;
        if (testpoint.length() > r - rangemargin) state = 0;
    }
}
