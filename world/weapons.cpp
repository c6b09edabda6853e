// The weapon operations of the flying body: the gun, the secondary trigger,
// the autocannon burst step and the launches that replay another client's
// or a demo's shots on the local copy of a body.
//
// The projectiles of the secondary kinds fly through the body's launch
// routines (launchmissiles, launchmsn, ...). The trigger code here decides
// whether a pull may fire, calls the launch and charges the ammunition only
// when the launch reports that something left the body.
#include <cmath>

#include "world/cone.h"
#include "world/hooks.h"
#include "world/placement.h"
#include "world/player.h"
#include "world/rock.h"
#include "world/ship.h"
#include "world/soundslots.h"
#include "world/tables.h"
#include "world/vehicles.h"
#include "world/weapons.h"

namespace {

// Volumes of the launches.
constexpr int launchvolume = 127;
constexpr int localvolume = 100;

// Where a shell leaves the body: half a unit below and one ahead of the
// body, 0.4 to the side of the current rail.
constexpr float railoffset = 0.4f;
constexpr float shelldrop = 0.5f;
constexpr float shellahead = 1.0f;

// The autocannon: energy per burst, the least gap between rounds, the cone
// in which the aim assist corrects, and how far below the body a round
// leaves.
constexpr float burstenergy = 5.0f;
constexpr int32_t roundgap = 16;
constexpr float assistcone = float(M_PI) * 0.05f;
const float assistcosine = conecosine(assistcone);
constexpr float rounddrop = 0.2f;
constexpr float roundleadstep = 4.0f;

// A salvo launches up to this many missiles.
constexpr int salvosize = 5;
// The nuke leaves faster than the body.
constexpr float nukespeedup = 1.1f;

// The sphere kind in which the nuke never launches.
constexpr int nonukesphere = 2;

Player *ownerof(int slot) { return validslot(slot) ? players[slot] : nullptr; }

int ownersphere(int slot) {
    if (Player *p = ownerof(slot)) return p->spherenum;
    return 0;
}

float clampcos(float c) {
    if (c > 1.0f) return 1.0f;
    if (c < -1.0f) return -1.0f;
    return c;
}

// The side vector of a frame: forward x up.
Vector sideof(const Object &o) { return o.forward.cross(o.up); }

// Moves a fresh shell to its rail and gives it the rail's spin.
void placeonrail(Shell &s, int rail) {
    Vector side = sideof(s);
    if (rail == 1) {
        s.position = s.position.add(side.scale(railoffset));
        s.spinsign = -1.0f;
    } else {
        s.position = s.position.subtract(side.scale(railoffset));
        s.spinsign = 1.0f;
    }
    s.movedown(shelldrop);
    s.moveforward(shellahead);
}

// The out-of-ammunition step: the next stocked secondary, the latch moves
// on, and the local pilot hears the empty click.
void depleted(Ship &body, Player &p) {
    p.nextsecondary();
    body.triggerlatch += 1;
    if (p.id == myid) worldhooks.playlocal(sounddepleted, localvolume);
}

}  // namespace

void orientfromvectors(Object &o) {
    Vector side = sideof(o);
    Matrix m;
    m.m[0] = side.x;
    m.m[1] = side.y;
    m.m[2] = side.z;
    m.m[4] = o.up.x;
    m.m[5] = o.up.y;
    m.m[6] = o.up.z;
    m.m[8] = -o.forward.x;
    m.m[9] = -o.forward.y;
    m.m[10] = -o.forward.z;
    m.m[15] = 1.0f;
    o.orientation = m;
}

int shellready(int32_t now, int32_t last) { return now - last >= shellinterval; }

void Ship::fireshell() {
    // The interval is counted in whole centiseconds: 50 cs after the last
    // shell the gun fires again.
    if (!shellready(gametime, lastshell)) return;
    // Both happen before a slot is sought: a shot with all five shells in
    // flight is lost but still counts as the last shell.
    lastshell = gametime;
    shellrail = (shellrail + 1) % 2;
    int slot = freeshell();
    if (slot < 0) return;

    worldhooks.playeffect(soundcannon, ownersphere(owner), position.x, position.y, position.z, launchvolume);
    Shell &s = shells[slot];
    s.forward = forward;
    s.up = up;
    orientfromvectors(s);
    s.fire(position.x, position.y, position.z);
    placeonrail(s, shellrail);

    worldhooks.recordshellevent(owner, slot, forward, position);
    // Only the local pilot's own body reports its shells: every other
    // body's shots reached us from their own clients or from a demo.
    if (connected && owner == myid) worldhooks.sendshellevent(slot, forward, position);
    if (owner == myid) worldhooks.countfired(0);
}

void Ship::remoteshell(int8_t slot, const Vector &dir, const Vector &at) {
    // The slot comes from the network or a demo file.
    if (slot < 0 || slot >= shipshells) return;
    worldhooks.recordshellevent(owner, slot, dir, at);
    shellslot = slot;
    Shell &s = shells[slot];
    s.forward = dir;
    s.up = up;
    orientfromvectors(s);
    s.fire(at.x, at.y, at.z);
    shellrail = (shellrail + 1) % 2;
    placeonrail(s, shellrail);
}

void Ship::firesecondary(int target) {
    Player *p = ownerof(owner);
    if (!p) return;
    // In tag only the it-player fires secondaries.
    if (teammode == modetag && owner != itguy) return;
    if (triggerlatch != 0) return;

    int kind = p->secondary;
    switch (kind) {
    case 0:
        depleted(*this, *p);
        return;
    case kindmissile: {
        if (p->inventory[kindmissile] == 0) {
            depleted(*this, *p);
            return;
        }
        // One rail per salvo: every missile of it leaves from the same side.
        missilerail = (missilerail + 1) % 2;
        drawpos = position;
        if (launchmissiles(target) == 0) return;  // the latch stays open
        if (target == myid) worldhooks.hudmessage("WARNING", "MISSILES LOCKED AND FIRED -- EVADE");
        worldhooks.playeffect(soundmissile, p->spherenum, position.x, position.y, position.z, launchvolume);
        // Computer pilots never run out of missiles.
        if (owner == myid) p->inventory[kindmissile] -= 1;
        return;
    }
    case kindmsn:
    case kindhive:
    case kindemd: {
        if (p->inventory[kind] == 0) {
            depleted(*this, *p);
            return;
        }
        drawpos = position;
        int launched = kind == kindmsn ? launchmsn(target) : kind == kindhive ? launchhive(target) : launchemd(target);
        // A record still in flight launches nothing and leaves the latch
        // open, so a held trigger fires as soon as the record is free.
        if (!launched) return;
        p->inventory[kind] -= 1;
        triggerlatch = 1;
        if (owner == myid) worldhooks.countfired(1);
        int effect = kind == kindmsn ? soundmsn : kind == kindhive ? soundhive : soundemd;
        worldhooks.playeffect(effect, p->spherenum, position.x, position.y, position.z, launchvolume);
        return;
    }
    case kindautocannon:
        if (burststart != 0) return;
        if (p->energy <= burstenergy) {
            if (owner == myid) worldhooks.playlocal(sounddepleted, localvolume);
            p->nextsecondary();
            triggerlatch += 1;
            return;
        }
        if (!startautocannon(target)) return;
        p->energy -= burstenergy;
        triggerlatch += 1;
        return;
    case kindnuke: {
        int sphere = p->spherenum;
        int nukeless = loadedsphere(sphere) && spheres[sphere]->kind == nonukesphere;
        if (p->inventory[kindnuke] != 0 && gametime - p->armtime > nukearming && !nukeless) {
            drawpos = position;
            if (launchnuke()) {
                p->inventory[kindnuke] -= 1;
                if (owner == myid) worldhooks.countfired(1);
            }
        }
        triggerlatch = 1;
        p->nextsecondary();
        return;
    }
    default:
        return;
    }
}

void Ship::autocannon() {
    Player *p = ownerof(owner);
    int sphere = p ? p->spherenum : 0;
    if (gametime - lastround <= roundgap) {
        Vector at = position.add(forward);
        worldhooks.addlight(at.x, at.y, at.z, sphere, 5.0f, 0.5f, 0.5f, 1.0f);
        return;
    }
    lastround = gametime;
    aimpitch = 0.0f;
    aimyaw = 0.0f;
    int slot = freeround();
    if (slot < 0) return;

    if (cannontarget != 0 && validentry(cannontarget)) {
        const PositionEntry &e = positions[cannontarget];
        aimpoint = Vector(e.x, e.y, e.z);
        aimdir = aimpoint.subtract(position);
        aimdir.normalize();
        if (clampcos(aimdir.dot(forward)) > assistcosine) {
            // No lead for an empty slot, nor in a frame that does not move.
            Player *t = cannontarget < playerslots ? players[cannontarget] : nullptr;
            if (t && framescale > 0.0f) {
                // Lead a pilot by its direction of motion.
                float d = distance(aimpoint.x, aimpoint.y, aimpoint.z, position.x, position.y, position.z);
                float steps = framescale > 0.0f ? d / (framescale * roundleadstep) : 0.0f;
                aimpoint = aimpoint.add(t->motion.forward.scale(t->ship.speed * steps));
                aimdir = aimpoint.subtract(position);
                aimdir.normalize();
            }
            Vector side = sideof(*this);
            aimpitch = float(M_PI) * 0.5f - std::fabs(std::acos(clampcos(up.dot(aimdir))));
            aimyaw = float(M_PI) * 0.5f - std::fabs(std::acos(clampcos(side.dot(aimdir))));
        }
    }

    AutocannonRound &r = rounds[slot];
    r.forward = forward;
    r.up = up;
    orientfromvectors(r);
    r.turn(turnpitch, aimpitch);
    r.turn(turnyaw, -aimyaw);
    r.fire(position.x, position.y, position.z);
    r.movedown(rounddrop);
    if (owner == myid) worldhooks.countfired(1);
}

void Ship::remotemissile(int target, const Vector &dir, const Vector &upaxis, const Vector &at, float speed) {
    // The target comes from a message or a demo: an object index below the
    // spheres, or nothing is launched.
    if (target < 0 || target >= sphereentries) return;
    if (target == myid) worldhooks.hudmessage("WARNING", "MISSILES LOCKED AND FIRED -- EVADE");
    int slot = freemissile();
    if (slot < 0) return;
    missiles[slot].launchremote(speed, dir, upaxis, at, target);
    triggerlatch = 1;
}

void Ship::remotenuke(float nukespeed, const Vector &dir, const Vector &at) {
    drawpos = at;
    nuke.forward = dir;
    nuke.up = up;
    orientfromvectors(nuke);
    nuke.fire(nukespeed, drawmatrix, drawpos.x, drawpos.y, drawpos.z);
}

// The launches of the secondary kinds. Each places its projectile on the
// body's launch point (drawpos) with the body's frame, records it, sends it
// for the local pilot's own body online, and reports 1 when something left.

int Ship::launchmissiles(int target) {
    // With every slot in flight nothing is begun, recorded or sent.
    if (freemissile() < 0) return 0;
    worldhooks.beginmissile(owner);
    int launched = 0;
    for (int k = 0; k < salvosize; k++) {
        int slot = freemissile();
        if (slot < 0) break;
        Missile &m = missiles[slot];
        m.forward = forward;
        m.up = up;
        orientfromvectors(m);
        m.launch(speed, drawmatrix, drawpos.x, drawpos.y, drawpos.z, target);
        Vector side = sideof(m).scale(railoffset);
        m.position = missilerail == 0 ? m.position.subtract(side) : m.position.add(side);
        triggerlatch = 1;
        worldhooks.addmissile(owner, slot);
        if (owner == myid) worldhooks.countfired(1);
        launched++;
    }
    worldhooks.endmissile(owner);
    return launched > 0;
}

namespace {

// The record of a single-shot kind takes the body's frame.
void takeframe(Object &record, const Ship &body) {
    record.forward = body.forward;
    record.up = body.up;
    orientfromvectors(record);
}

// Records a single-shot launch and sends it for the local pilot online.
void reportlaunch(int owner, int target, int kind) {
    worldhooks.recordautocannonfire(owner, target, kind);
    if (connected && owner == myid) worldhooks.sendautocannonfire(target, kind);
}

}  // namespace

int Ship::launchmsn(int target) {
    if (msn.isactive()) return 0;
    takeframe(msn, *this);
    msn.fire(drawpos.x, drawpos.y, drawpos.z);
    reportlaunch(owner, target, kindmsn);
    return 1;
}

int Ship::launchhive(int target) {
    if (hive.isactive()) return 0;
    if (owner == myid) worldhooks.ffplay("HiVE", 1);
    takeframe(hive, *this);
    hive.launch(drawmatrix, drawpos.x, drawpos.y, drawpos.z);
    reportlaunch(owner, target, kindhive);
    return 1;
}

int Ship::launchemd(int target) {
    if (emd.isactive()) return 0;
    takeframe(emd, *this);
    emd.fire(drawmatrix, drawpos.x, drawpos.y, drawpos.z);
    reportlaunch(owner, target, kindemd);
    return 1;
}

int Ship::launchnuke() {
    // A launch restarts a nuke still in flight or blasting.
    float nukespeed = speed * nukespeedup;
    takeframe(nuke, *this);
    nuke.fire(nukespeed, drawmatrix, drawpos.x, drawpos.y, drawpos.z);
    worldhooks.recordnukemissile(owner, nukespeed, forward, position);
    if (connected && owner == myid) worldhooks.sendnukemissile(nukespeed, forward, position);
    return 1;
}

int Ship::startautocannon(int target) {
    if (owner == myid) worldhooks.ffplay("Autocannon", 1);
    burststart = gametime;
    cannontarget = target;
    reportlaunch(owner, target, kindautocannon);
    Player *p = ownerof(owner);
    if (p && p->minigunsound)
        worldhooks.playsound(p->minigunsound, p->spherenum, position.x, position.y, position.z, 127);
    return 1;
}
