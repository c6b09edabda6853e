// One pilot's frame: controls, contacts with everything in its sphere, the
// wall, drag and motion, the bodies, pending hits turned into damage, the
// offline death and the death timer that ends in a respawn.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "world/events.h"
#include "world/hooks.h"
#include "world/missionevents.h"
#include "world/placement.h"
#include "world/player.h"
#include "world/projectile.h"
#include "world/powerup.h"
#include "world/rock.h"
#include "world/scoring.h"
#include "world/soundslots.h"
#include "world/tables.h"
#include "world/transport.h"
#include "world/vehicles.h"
#include "world/worldstep.h"

namespace {

constexpr float pi = 3.14159265358979f;

// Contacts count only while the damage flash has faded below this.
constexpr float contactflash = 0.01f;
// A gate is not tried again this soon after a jump or a refusal, cs.
constexpr int32_t jumpinterval = 200;
// The death timer runs from 67 down; at this value the pilot comes back.
constexpr float deathtimerend = -150.0f;
// The low-shield warning sounds when the energy falls through this.
constexpr float lowshield = 10.0f;
// Damage of each hit code.
constexpr float missiledamage = 10.0f;
constexpr float msndamage = 50.0f;
constexpr float shelldamage = 45.0f;
constexpr float hivedamage = 100.0f;
constexpr float nukereach = 175.0f;
constexpr int32_t emddisable = 1500;
// Space a bounce leaves between the ship and the wall.
constexpr float wallgap = 8.5f;

Player *occupant(int slot) { return validslot(slot) ? players[slot] : nullptr; }

float speedfactor(int sphere) { return loadedsphere(sphere) ? spheres[sphere]->speedfactor : 1.0f; }

// Anything of the body still in flight keeps a jump gate shut.
int projectilesinflight(const Ship &s) {
    for (const AutocannonRound &r : s.rounds)
        if (r.state) return 1;
    for (const Missile &m : s.missiles)
        if (m.state) return 1;
    for (const Shell &sh : s.shells)
        if (sh.state) return 1;
    return s.hive.state || s.msn.state || s.emd.state || s.nuke.state;
}

// Bearing of a contact seen from the ship, whole degrees: 0 straight ahead,
// positive to the right.
int32_t bearing(const Ship &s, const Vector &normal) {
    Vector side = s.forward.cross(s.up);
    float ahead = -normal.dot(s.forward);
    float right = -normal.dot(side);
    return int32_t(std::atan2(right, ahead) * 180.0f / pi);
}

// Mirrors a direction on the plane of a contact normal.
Vector mirror(const Vector &forward, const Vector &normal) { return rotateaboutaxis(forward.scale(-1.0f), normal, pi); }

// The impact sound of a collision or the wall; a pilot without energy left
// hears its own ship go instead.
void impactsound(Player &p, int volume) {
    if (p.energy > 0.0f) {
        worldhooks.playeffect(soundimpact, p.spherenum, p.steppos.x, p.steppos.y, p.steppos.z, volume);
    } else if (p.id == myid && p.deathtimer == 0.0f && !worldhooks.demoplaying()) {
        worldhooks.stopeffect(soundengine);
        worldhooks.playlocal(soundexplosion, 127);
    }
}

void pickup(Player &p, int entry) {
    int n = entry - powerupentries;
    Powerup *pu = n < numpowerups ? powerups[n] : nullptr;
    if (!pu || !validclass(p.shiptype)) return;
    const VehicleClass &vc = vehicleclasses[p.shiptype];
    bool local = p.id == myid;

    positions[entry].lasthit = float(p.id);
    p.lastcontact = n;
    worldhooks.playeffect(soundpickup, p.spherenum, p.steppos.x, p.steppos.y, p.steppos.z, 127);

    int kind = pu->kind;
    int amount = pu->amount;
    if (kind >= kindmissile && kind <= kindshields) p.inventory[kind] += amount;
    if (local) worldhooks.ffplaygain("Pickup", 1, 50);
    switch (kind) {
    case kindshields:
        p.inventory[kindshields] = 0;
        p.energy += float(amount);
        if (p.energy > vc.maxshields) p.energy = vc.maxshields;
        break;
    case kindpilot:
        if (local) pilotsrescued = uint8_t(pilotsrescued + amount);
        break;
    case kindoffradar:
        // The off-radar state travels as special-weapon event 7.
        if (worldhooks.demorecording()) worldhooks.recordautocannonfire(p.id, 0, kindoffradar);
        if (connected && local) worldhooks.sendautocannonfire(0, kindoffradar);
        break;
    case kindautocannon:
        p.energy += 10.0f;
        if (p.energy > vc.maxshields) p.energy = vc.maxshields;
        break;
    case kindnuke:
        if (p.inventory[kindnuke] > 1) p.inventory[kindnuke] = 1;
        break;
    default:
        break;
    }
    if (p.inventory[kindmissile] > vc.maxmissiles) p.inventory[kindmissile] = vc.maxmissiles;

    if (local) {
        char text[statuslength];
        std::snprintf(text, sizeof text, "Attached %s x %d", validkind(kind) ? equipment[kind].name : "", amount);
        worldhooks.hudmessage(vc.name, text);
        if (connected) worldhooks.sendpupgrab(n);
    }
    pu->respawn();
}

// A jump through gate g. Returns 0 when the pilot's record was removed by
// the events the jump raised.
int jump(Player &p, int g) {
    if (gametime - p.lastjump <= jumpinterval) return 1;
    Transport *gate = g < numtransports ? transports[g] : nullptr;
    if (!gate || !validclass(p.shiptype)) return 1;
    bool local = p.id == myid;
    int slot = p.id;

    int d = gate->destination;
    Transport *dest = d >= 0 && d < numtransports ? transports[d] : nullptr;
    int allowed = !projectilesinflight(p.ship) && p.deathtimer == 0.0f && gate->open && dest;
    if (!allowed) {
        p.lastjump = gametime;
        if (local && p.deathtimer == 0.0f) worldhooks.hudmessage("Jump Gate", "Jump Approval Refused");
        return 1;
    }

    p.pilot.goalport = 0;
    if (!connected || local) {
        p.lastcontact = d;
        int s = dest->spherenum;
        p.spherenum = int8_t(s);
        if (local) myspherenum = s;
        worldhooks.playeffect(soundteleport, s, p.steppos.x, p.steppos.y, p.steppos.z, 120);
        positions[playerentry(slot)].spherenum = float(s);
        entrymoved(playerentry(slot));
        p.placebodies(dest->position);
        p.motion.position = dest->position;
        p.motion.forward = dest->forward;
        p.speed = 2.0f * vehicleclasses[p.shiptype].maxvelocity;
        if (!connected) p.lastjump = gametime;
        if (connected) {
            worldhooks.sendteleport(d, 0);
            worldhooks.setflashtime(gametime);
        }
    }

    if (local) {
        if (!worldhooks.demoplaying()) worldhooks.jumpmovie();
        // The movie blocked the loop: the clock goes on from now.
        int32_t now = worldhooks.clocknow();
        if (now >= 0) gametime = now;
        worldhooks.setflashtime(gametime);
        worldhooks.afterjump();
        if (connected) worldhooks.sendteleport(d, p.spherenum);
        p.steppos = p.ship.position;
        p.lastjump = gametime;
        p.ship.lastshell = gametime;
        p.ship2.lastshell = gametime;
        if (loadedsphere(p.spherenum)) worldhooks.loadsphereskin(spheres[p.spherenum]->label);
    }

    raiseevent(slot, eventjump, p.lastcontact, p.spherenum);
    if (players[slot] != &p) return 0;
    if (p.lastcontact == 0 && !connected) {
        worldhooks.hudmessage(p.name, "Exited the level");
        raiseevent(slot, eventexitlevel, 0, 0);
        if (players[slot] != &p) return 0;
    }
    return 1;
}

void collide(Player &p, int entry, int rock) {
    const PositionEntry &e = positions[entry];
    const VehicleClass &vc = vehicleclasses[p.shiptype];
    positions[playerentry(p.id)].state = float(hitcollision);

    Vector centre(e.x, e.y, e.z);
    p.contactnormal = p.steppos.subtract(centre);
    p.contactnormal.normalize();
    p.motion.forward.normalize();
    p.impactcos = p.motion.forward.dot(p.contactnormal);
    p.impactratio = p.speed / vc.maxvelocity;
    impact = p.impactratio * p.impactcos * 6.0f;

    if (rock && p.id == myid) {
        ffbearing = bearing(p.ship, p.contactnormal);
        worldhooks.ffplaydir("Collision", 0, int(impact * 16.5f), ffbearing);
    }

    p.motion.forward = mirror(p.motion.forward, p.contactnormal);
    p.contactcentre = centre;
    p.contactoffset = p.contactnormal.scale(e.radius + 1.0f);
    p.placebodies(p.contactcentre.add(p.contactoffset));
    impactsound(p, 100);
}

// Every object of the pilot's sphere that the ship touches. Returns 0 when
// the pilot's record was removed by the events a jump raised.
int contacts(Player &p) {
    int slot = p.id;
    EntrySet near = nearentries(p.spherenum, p.steppos, 1.0f);
    for (int i = near.next(0); i >= 0; i = near.next(i)) {
        if (i == slot) continue;
        const PositionEntry &e = positions[i];
        if (e.state == float(stateabsent) || e.spherenum != float(p.spherenum)) continue;
        if (!ballsoverlap(e.x, e.y, e.z, e.radius, p.steppos.x, p.steppos.y, p.steppos.z, 1.0f)) continue;
        if (p.hitflash > contactflash || e.state == float(statedestroyed)) continue;
        if (i >= powerupentries && i < rockentries) {
            pickup(p, i);
        } else if (i >= transportentries) {
            if (!jump(p, i - transportentries)) return 0;
        } else if (i >= rockentries) {
            collide(p, i, 1);
        } else {
            collide(p, i, 0);
        }
        // A contact can move the ship, the entry or both, and a jump changes
        // the sphere: the rest of the scan looks from where things are now.
        near = nearentries(p.spherenum, p.steppos, 1.0f);
    }
    return 1;
}

}  // namespace

void Player::bounce() {
    if (!loadedsphere(spherenum) || !validclass(shiptype)) return;
    const Sphere &s = *spheres[spherenum];
    float r = s.radius;
    Vector p = steppos;
    Vector normal;
    Vector place;
    switch (s.shape) {
    case shapecylinder: {
        float cap = 1.5f * r - 2.0f;
        if (std::fabs(p.z) <= cap) {
            normal = Vector(p.x, p.y, 0.0f);
            normal.normalize();
            place = Vector((r - wallgap) * normal.x, (r - wallgap) * normal.y, p.z);
        } else if (p.z <= 0.0f) {
            normal = Vector(0.0f, 0.0f, 1.0f);
            place = Vector(p.x, p.y, 2.0f - 1.5f * r);
        } else {
            normal = Vector(0.0f, 0.0f, -1.0f);
            place = Vector(p.x, p.y, cap);
        }
        break;
    }
    case shapetorus: {
        Vector ring(p.x, p.y, 0.0f);
        ring.normalize();
        ring = ring.scale(r * 0.6666667f);
        normal = p.subtract(ring);
        normal.normalize();
        place = ring.add(normal.scale(r * 0.33333334f - wallgap));
        break;
    }
    default:
        normal = p;
        normal.normalize();
        place = normal.scale(r - wallgap);
        break;
    }
    contactnormal = normal;
    motion.forward.normalize();
    impactcos = motion.forward.dot(normal);
    impactratio = speed / vehicleclasses[shiptype].maxvelocity;
    impact = impactratio * impactcos * 3.0f;
    motion.forward = mirror(motion.forward, normal);
    placebodies(place);
    steppos = place;
    impact = std::fabs(impact);
}

namespace {

// A nuke's blast centre: the nuke of the pilot that last hit, else of the
// slot in the entry's lasthit, else the origin.
Vector blastfrom(const Player &p) {
    const Player *src = occupant(p.lasthitby);
    if (!src) src = occupant(int(positions[playerentry(p.id)].lasthit));
    return src ? src->ship.nuke.testpoint : Vector();
}

// Pending hit codes become damage, one per step. Returns 0 when the pilot's
// record was removed by the events an EMD hit raised.
int takehits(Player &p) {
    int slot = p.id;
    PositionEntry &e = positions[playerentry(slot)];
    switch (int(e.state)) {
    case hitnuke:
        p.hitflash = 1.0f;
        p.blastcentre = blastfrom(p);
        p.damage(nukereach -
                 distance(p.steppos.x, p.steppos.y, p.steppos.z, p.blastcentre.x, p.blastcentre.y, p.blastcentre.z));
        break;
    case hitmissile:
        p.damage(missiledamage);
        break;
    case hitemd:
        worldhooks.dprint("ID %d disabled\n", slot);
        raiseevent(slot, eventemdhit, slot, slot);
        if (players[slot] != &p) return 0;
        e.state = float(statepresent);
        p.disabledfor = emddisable;
        p.disabledsince = gametime;
        p.controls[2] = 1.0f;
        if (slot == myid) worldhooks.ffstop("Spring");
        break;
    case hitmsn:
        p.damage(msndamage);
        break;
    case hitshell:
        p.damage(shelldamage);
        break;
    case hithive:
        p.damage(hivedamage);
        break;
    case hitcollision:
        p.damage(std::fabs(impact));
        break;
    case hitwall:
        p.damage(impact);
        break;
    default:
        break;
    }
    return 1;
}

// The death of a pilot whose energy fell below 0, declared here when
// offline (the local pilot's own blow is declared by its damage).
void offlinedeath(Player &p) {
    if (!(p.energy < 0.0f) || connected || p.deathtimer != 0.0f || worldhooks.demoplaying()) return;
    int slot = p.id;
    bool local = slot == myid;
    droptargetson(slot);
    int killer = killerslot(positions[playerentry(slot)].lasthit);
    if (teammode != modetag && teammode != moderuvozav) {
        // The status line is shorter than a name: the name is cut to fit.
        std::snprintf(p.status, sizeof p.status, "Destroyed %.138s", p.name);
        worldhooks.hudmessage(killername(killer), p.status);
    }
    scorekill(killer, slot);
    if (local) worldhooks.setflashtime(gametime);
    p.die();
    if (local) worldhooks.ffplay("Death", 1);
    p.hitflash = 0.0f;
    positions[playerentry(slot)].state = float(statedestroyed);
}

// The death timer: the fireball's light, the debris, and at its end the
// respawn. Returns 0 when the pilot's record was removed by the events the
// end of the timer raised.
int deathstep(Player &p) {
    if (p.deathtimer == 0.0f) return 1;
    int slot = p.id;
    if (p.deathtimer > 0.0f) {
        p.impactcos = p.deathtimer * 0.0166f;
        worldhooks.addlight(p.ship.drawpos.x, p.ship.drawpos.y, p.ship.drawpos.z, p.spherenum, p.impactcos, p.impactcos,
                            1.0f, 1.0f);
    }
    for (Particle &d : p.debris)
        if (d.life != 0.0f) d.update();
    p.deathtimer -= framescale * 0.75f;

    if (p.deathtimer >= deathtimerend) return 1;
    p.deathtimer = 0.0f;
    if (slot == myid && !connected && !worldhooks.demoplaying() && currentmission) worldhooks.lostreplacement();
    raiseevent(slot, eventdeathover, slot, 0);
    if (players[slot] != &p) return 0;
    // Pilots of respawn mode 0 are taken over by the death's event and the
    // frame loop's holding sphere.
    if (p.respawnmode != 0) p.respawn();
    worldhooks.stopeffect(soundengine);
    return 1;
}

}  // namespace

void Player::update() {
    if (!validclass(shiptype) || !validslot(id)) return;
    const VehicleClass &vc = vehicleclasses[shiptype];
    int slot = id;
    bool local = slot == myid;

    takecontrols();
    steppos = ship.position;

    if (disabledfor == 0 && speed > 0.75f * vc.maxvelocity &&
        (std::fabs(appliedcontrols[1] - 0.5f) > 0.48f || std::fabs(appliedcontrols[0] - 0.5f) > 0.48f))
        trail.add(&ship.position.x, &ship.forward.x, &ship.up.x);

    if (!contacts(*this)) return;

    if (outsideshell(spherenum, steppos.x, steppos.y, steppos.z, 1.0f)) {
        positions[playerentry(slot)].state = float(hitwall);
        if (local) worldhooks.ffplay("Collision", 1);
        bounce();
        impactsound(*this, 127);
    }

    // Drag slows the ship down to its minimum speed and no further: one
    // step's drag can be larger than what is left above it, and a negative
    // speed would fly the ship backwards.
    if (speed > vc.minspeed) speed = std::max(speed - vc.drag * framescale, vc.minspeed);
    if (speed > vc.maxvelocity) speed -= (speed - vc.maxvelocity) * 0.33333334f;
    ship.speed = speed;
    if (local && speed < vc.maxvelocity)
        worldhooks.ffsetgain(3, int((1.0f - speed / vc.maxvelocity) * (1.0f - appliedcontrols[2]) * 99.0f));

    if (!betweenlevels)
        ship.position = ship.position.add(motion.forward.scale(speedfactor(spherenum) * framescale * speed));

    stepbodies();

    if (!takehits(*this)) return;
    offlinedeath(*this);
    if (hitflash > 0.0f) hitflash -= framescale * 0.05f;
    if (!deathstep(*this)) return;

    if (local) {
        if (energy > 0.0f && energy <= lowshield && lastenergy > lowshield)
            worldhooks.playlocal(soundshieldwarning, 100);
        lastenergy = energy;
    }

    PositionEntry &e = positions[playerentry(slot)];
    e.x = ship.drawpos.x;
    e.y = ship.drawpos.y;
    e.z = ship.drawpos.z;
    entrymoved(playerentry(slot));
    if (hitflash > 0.0f)
        worldhooks.addlight(ship.drawpos.x, ship.drawpos.y, ship.drawpos.z, spherenum, hitflash * 8.0f,
                            hitflash * energy * 0.16f, 0.0f, 1.0f);
}
