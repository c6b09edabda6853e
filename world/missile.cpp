// Guided missiles: a missile drops clear of its launcher, boosts straight
// ahead while its smoke trail starts, then steers toward its target and
// explodes on the first pilot or rock its small ball touches, at the wall
// or when its life runs out. Every client flies every missile; online only
// the firer's client decides a hit on a pilot.
//
// Guidance turns, the roll of a missile without a target and the boost all
// scale with framescale, so a missile homes the same at any frame rate.
#include <cmath>

#include "world/hooks.h"
#include "world/placement.h"
#include "world/player.h"
#include "world/projectile.h"
#include "world/random.h"
#include "world/ship.h"
#include "world/soundslots.h"
#include "world/weapons.h"

namespace {

constexpr int32_t missilelife = 125;  // state at launch
constexpr int32_t trailfrom = 121;    // below this the trail runs and hits count
constexpr int32_t ignitebelow = 101;  // below this guidance runs
constexpr int32_t burstlife = 19;     // state of the explosion after a hit or the wall
constexpr int32_t burstbelow = 20;    // the missile bursts at the end of its life
constexpr int32_t trailgrows = 30;    // the trail stops growing at this state
constexpr float launchdrop = 0.4f;
constexpr float dropstep = 0.05f;                 // fall per frame unit before the trail starts
constexpr float boostperframe = 0.08f;            // speed gained per frame unit while boosting
constexpr float guideturn = float(M_PI) * 0.04f;  // per frame unit
constexpr float idleroll = 0.2f;                  // per frame unit, without a target
constexpr float missileradius = 0.3f;             // against an entry's ball
constexpr float degrees = 2.0f * float(M_PI) * 0.0027777778f;
constexpr int hitvolume = 127;
// Below this length a cross product names no plane to steer in.
constexpr float steeringfloor = 1.0e-4f;

// A target the missile may steer at: an entry of the object table below
// the spheres. Anything else from a message or a file means no target.
int steerable(int target) { return target > 0 && target < sphereentries ? target : 0; }

}  // namespace

void Missile::starttrail(const Vector &p, int head) {
    for (TimedPoint &s : trail) s = {p.x, p.y, p.z, float(gametime)};
    trailhead = head;
    trailstart = 0;
}

void Missile::launch(float launchspeed, const Matrix &matrix, float x, float y, float z, int aim) {
    firetime = gametime;
    target = steerable(aim);
    exploded = 0;
    ignited = 0;
    trailstarted = 0;
    state = missilelife;
    position = Vector(x, y, z);
    mode = 1;
    launchmatrix = matrix;
    speed = launchspeed;
    movedown(launchdrop);
    deflectheading = float(zrand() % 360);
    deflectpitch = float(zrand() % 20 + 10);
    float heading = deflectheading * degrees;
    turn(turnroll, heading);
    turn(turnpitch, deflectpitch * degrees);
    turn(turnroll, -heading);
    testpoint = flightpoint = aimpoint = targetpoint = position;
    starttrail(position, 0);
}

void Missile::launchremote(float launchspeed, const Vector &dir, const Vector &upaxis, const Vector &at, int aim) {
    firetime = gametime;
    position = at;
    up = upaxis;
    forward = dir;
    target = steerable(aim);
    exploded = 0;
    state = missilelife;
    // Own axes, as the firer's copy turns: turning a copy about the fixed
    // axes would send it elsewhere than the missile it stands for.
    mode = 1;
    orientfromvectors(*this);
    launchmatrix = orientation;
    ignited = 0;
    trailstarted = 0;
    speed = launchspeed;
    testpoint = flightpoint = aimpoint = targetpoint = position;
    starttrail(position, 0);
}

void Missile::burst() {
    exploded = 1;
    state = burstlife;
    target = 0;
}

void Missile::hittest(int sphere) {
    float s = float(sphere);
    // Pilots 1..62 and rocks 83..214: powerups and gates are flown through.
    EntrySet near = nearentries(sphere, testpoint, missileradius);
    for (int i = near.next(0); i >= 0 && !exploded; i = near.next(i)) {
        if (i >= transportentries) break;
        if (i >= powerupentries && i < rockentries) continue;
        const PositionEntry &e = positions[i];
        if (!livetarget(e, i, owner, s) || !entryreaches(e, missileradius, testpoint)) continue;
        burst();
        markhit(i, hitmissile, owner);
        worldhooks.playeffect(soundshield, sphere, testpoint.x, testpoint.y, testpoint.z, hitvolume);
    }
}

void Missile::steer(float step) {
    if (target == 0) {
        if (exploded) return;
        turn(turnroll, idleroll * framescale);
        position = position.add(forward.scale(step));
        flightpoint = position;
        return;
    }
    // A pilot who has left leaves the missile flying on to the last point
    // it aimed at.
    Player *pilot = target < playerslots ? players[target] : nullptr;
    if (target >= playerslots || pilot) {
        const PositionEntry &e = positions[target];
        aimpoint = Vector(e.x, e.y, e.z);
        targetpoint = pilot ? pilot->ship.position : aimpoint;
    } else {
        targetpoint = aimpoint;
    }
    Vector d = targetpoint.subtract(position);
    d.normalize();
    Vector bend = forward.cross(d);
    if (bend.length() > steeringfloor) {
        Vector newup = bend.cross(d);
        newup.normalize();
        // With the target square to the flight line the new up would lie
        // along forward and name no axis to pitch about.
        if (forward.cross(newup).length() > steeringfloor) up = newup;
    }
    forward.normalize();
    turn(turnpitch, guideturn * framescale);
    if (!exploded) position = position.add(forward.scale(step));
    flightpoint = position;
}

void Missile::update() {
    testpoint = position;
    age = gametime - firetime;
    if (!exploded)
        state = int32_t(float(missilelife) - float(age) * lifeperage);
    else
        state -= 1;
    if (state < 0) state = 0;
    if (!ignited && state < ignitebelow) ignited = 1;

    int sphere = flightsphere(owner);
    float step = speedfactorof(sphere) * speed * framescale;
    if (!exploded && outsideshell(sphere, testpoint.x, testpoint.y, testpoint.z, wallradius)) {
        burst();
        worldhooks.playeffect(soundshield, sphere, testpoint.x, testpoint.y, testpoint.z, hitvolume);
    }

    if (!trailstarted) {
        position = position.subtract(up.scale(framescale * dropstep));
    } else {
        hittest(sphere);
        trail[trailhead] = {testpoint.x, testpoint.y, testpoint.z, float(gametime)};
        if (state > trailgrows && trailhead < missiletrailpoints - 1) trailhead++;
        if (ignited) {
            if (trailhead > 0)
                trail[trailhead - 1] = {flightpoint.x, flightpoint.y, flightpoint.z, trail[trailhead - 1].t};
            if (trailstart < missiletrailpoints) trailstart++;
            steer(step);
        }
    }

    if (state < trailfrom && !trailstarted) {
        starttrail(testpoint, 1);
        trailstarted = 1;
    }
    if (state < burstbelow && !exploded) exploded = 1;
    if (!ignited) {
        position = position.add(forward.scale(step));
        if (trailstarted) speed += boostperframe * framescale;
    }
}
