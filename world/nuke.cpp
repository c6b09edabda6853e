// The nuke: it flies straight ahead until it touches something, reaches the
// wall or its flight time is over, then becomes a blast: a spherical shell
// that grows every step and marks every pilot of the firer's sphere it
// sweeps over. Every client computes the blast itself; the owner's client
// also reports the damage of each pilot it sweeps.
#include "world/hooks.h"
#include "world/placement.h"
#include "world/player.h"
#include "world/projectile.h"
#include "world/ship.h"
#include "world/soundslots.h"
#include "world/worldstep.h"

namespace {

constexpr int32_t nukelaunchstate = 200;
constexpr float nukelife = 250.0f;          // state = 250 - 0.3 x age
constexpr int32_t blastfrom = 110;          // at or below: the blast
constexpr float detonateage = 466.666662f;  // the age at which the state falls below 111
constexpr float blastgrowth = 1.25f;        // outer radius per state unit
constexpr float blastdamage = 175.0f;       // minus the distance
constexpr float contactradius = 0.5f;
constexpr float launchdrop = 0.4f;
constexpr float launchahead = 1.0f;
constexpr int nukevolume = 127;

}  // namespace

void Nuke::fire(float launchspeed, const Matrix &matrix, float x, float y, float z) {
    firetime = gametime;
    state = nukelaunchstate;
    position = Vector(x, y, z);
    mode = 1;
    launchmatrix = matrix;
    speed = launchspeed;
    movedown(launchdrop);
    moveforward(launchahead);
    testpoint = position;
    blastradius = 0.0f;
    lastblastradius = 0.0f;
    // A relaunch restarts a nuke still blasting: its blast starts afresh.
    blaststarted = 0;
}

void Nuke::detonate() { firetime = int32_t(float(gametime) - detonateage); }

void Nuke::fly(int sphere) {
    blastradius = 0.0f;
    lastblastradius = 0.0f;
    position = position.add(forward.scale(speed * framescale * spherespeed));
    if (outsideshell(sphere, testpoint.x, testpoint.y, testpoint.z, wallradius)) {
        worldhooks.playeffect(soundnuke, sphere, testpoint.x, testpoint.y, testpoint.z, nukevolume);
        detonate();
    }
    float s = float(sphere);
    int touched = 0;
    EntrySet near = nearentries(sphere, testpoint, contactradius);
    for (int i = near.next(0); i >= 0; i = near.next(i)) {
        PositionEntry &e = positions[i];
        if (!livetarget(e, i, owner, s) || !entryreaches(e, contactradius, testpoint)) continue;
        // Whatever it touches, every copy marks it.
        e.state = float(hitnuke);
        namehitter(i, owner);
        touched = 1;
    }
    if (touched) {
        detonate();
        worldhooks.playeffect(soundnuke, sphere, testpoint.x, testpoint.y, testpoint.z, nukevolume);
    }
}

void Nuke::blast(int sphere) {
    // The sound and the flash once per nuke, for a viewer in its sphere.
    if (!blaststarted) {
        blaststarted = 1;
        if (sphere == localsphere()) {
            worldhooks.playlocal(soundnuke, nukevolume);
            worldhooks.setflashtime(gametime);
        }
    }
    lastblastradius = blastradius;
    blastradius = float(blastfrom - state) * blastgrowth;
    float s = float(sphere);
    for (int i = firstpilot; i <= lastpilot; i++) {
        PositionEntry &e = positions[i];
        if (!players[i] || e.state == 0.0f || e.spherenum != s) continue;
        float d = distance(e.x, e.y, e.z, testpoint.x, testpoint.y, testpoint.z);
        hitdistance = d;
        if (!(lastblastradius < d && d <= blastradius)) continue;
        worldhooks.dprint("i=%d players[owner]->spherenum = %d positioni=%d\n", i, sphere, int(e.spherenum));
        e.state = float(hitnuke);
        namehitter(i, owner);
        if (connected && owner == myid) worldhooks.sendhitnuke(i, blastdamage - d);
    }
    worldhooks.addlight(position.x, position.y, position.z, sphere, 10.0f, 0.0f, 0.0f, 1.0f);
}

void Nuke::update() {
    testpoint = position;
    age = gametime - firetime;
    state = int32_t(nukelife - float(age) * lifeperage);
    if (state < 0) state = 0;
    int sphere = flightsphere(owner);
    if (state > blastfrom)
        fly(sphere);
    else if (state > 0)
        blast(sphere);
}
