// Rules every secondary projectile shares: the sphere it flies in, how far
// one step carries it, and how a hit on an entry of the object table is
// marked. Online a hit on a pilot is decided by the owner's client alone,
// which reports it; hits on anything else are marked by every copy.
#pragma once

#include <cstdint>

#include "world/scangrid.h"
#include "world/tables.h"
#include "world/vector.h"

// A projectile's state at launch falls by this much per centisecond of its
// age: its life counts from the clock, not from the steps it was given.
constexpr float lifeperage = 0.3f;
// The ball with which a secondary projectile meets its sphere's wall.
constexpr float wallradius = 1.0f;

// The sphere the owner flies in: its pilot's, or its entry's when the slot
// is empty (a wreck's projectiles still fly); 0 for a slot out of range.
int flightsphere(int owner);

// The speed factor of sphere s; 1 for a sphere the map does not have.
float speedfactorof(int s);

// The sphere the local pilot is in.
int localsphere();

// Entry i lies in sphere s, is present and is not the owner's own.
inline int livetarget(const PositionEntry &e, int i, int owner, float s) {
    return e.state != 0.0f && i != owner && e.spherenum == s;
}

// Squared distance of an entry's point from p.
inline float entrydistance2(const PositionEntry &e, const Vector &p) {
    float dx = e.x - p.x, dy = e.y - p.y, dz = e.z - p.z;
    return dx * dx + dy * dy + dz * dz;
}

// The entry's ball, grown by r, holds p.
inline int entryreaches(const PositionEntry &e, float r, const Vector &p) {
    float reach = e.radius + r;
    return reach * reach >= entrydistance2(e, p);
}

// Marks hit code `code` on entry i for a projectile of `owner`: offline, or
// on anything but a pilot, every client writes it; online only the owner's
// client writes a pilot's hit and sends it. The entry always remembers the
// owner, and a pilot who is still in its slot names its hitter.
void markhit(int i, int code, int owner);

// Remembers the owner as the last to hit entry i (and its pilot, if any).
void namehitter(int i, int owner);
