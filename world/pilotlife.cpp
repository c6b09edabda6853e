// A pilot's life: thrust, damage, death, respawn, the secondary weapon
// switch and the mission events that pass from pilot to pilot.
#include <cstdio>

#include "world/events.h"
#include "world/flag.h"
#include "world/hooks.h"
#include "world/missionevents.h"
#include "world/placement.h"
#include "world/player.h"
#include "world/scangrid.h"
#include "world/random.h"
#include "world/rock.h"
#include "world/soundslots.h"
#include "world/tables.h"
#include "world/vehicles.h"
#include "world/weapons.h"
#include "world/worldstep.h"

float spherespeed = 1.0f;
float impact;
int32_t ffbearing;
float lastenergy;

namespace {

constexpr float deathtimerstart = 67.0f;
constexpr int32_t deathdisable = 2000;
// A stationary craft's respawn dates its arming back this far, well past
// the nuke's arming delay, so it may fire its nuke at once.
constexpr int32_t stationaryarmed = 2 * nukearming;
constexpr float respawnflash = 2.0f;
// Kinds a secondary switch can select: 8 and 9 never are.
constexpr int lastselectable = 7;
// Inventory kinds a mission loadout sets.
constexpr int loadoutkinds = 8;

int localteam(int *team) {
    Player *me = validslot(myid) ? players[myid] : nullptr;
    if (!me) return 0;
    *team = me->team;
    return 1;
}

// The digit of a mission loadout; anything else counts as 0.
int loadoutdigit(char c) { return c >= '0' && c <= '9' ? c - '0' : 0; }

}  // namespace

void missionloadout() {
    if (!currentmission) return;
    if (currentmission->loadoutmode == 0) {
        for (int k = 0; k <= loadoutkinds; k++) GCB(myid, eventchangesecondary, k, 0);
    } else if (currentmission->loadoutmode == 2) {
        for (int k = 1; k <= loadoutkinds; k++)
            GCB(myid, eventchangesecondary, k, loadoutdigit(currentmission->loadout[k - 1]));
    }
}

void Player::applythrust(float impulse) {
    Vector f = ship.forward;
    f.normalize();
    Vector d = motion.forward;
    d.normalize();
    Vector v = d.scale(speed).add(f.scale(impulse));
    speed = v.length();
    v.normalize();
    motion.forward = v;
}

void Player::damage(float amount) {
    bool local = id == myid;
    int myteam = -1;
    int sameteam = localteam(&myteam) && myteam == team;
    worldhooks.countstat(sameteam ? statfriendlyhit : statenemyhit);

    float before = energy;
    hitflash = 1.0f;
    energy -= amount;

    if (energy >= 0.0f || deathtimer != 0.0f || worldhooks.demoplaying()) {
        if (local) worldhooks.ffplaydir("Damage", 1, 99, ffbearing);
        if (validslot(id)) positions[playerentry(id)].state = float(statepresent);
        return;
    }

    // The blow that kills. Online another pilot's hit code stays in its
    // entry until its own client's death message arrives, so the same blow
    // is applied again each step: the kill is counted once, when the energy
    // first falls below 0.
    if (worldhooks.demorecording() && (!connected || local)) worldhooks.recorddestroyed(id);
    if (before >= 0.0f) worldhooks.countstat(sameteam ? statfriendlykill : statenemykill);
    if (!local) return;

    droptargetson(id);
    worldhooks.localdeath();
    die();
    worldhooks.ffplay("Death", 1);
    hitflash = 0.0f;
    positions[playerentry(id)].state = float(statedestroyed);
    if (connected) worldhooks.senddestroyed();
    worldhooks.stopeffect(soundengine);
    worldhooks.playlocal(soundexplosion, 127);
}

void Player::die() {
    worldhooks.dprint("player %d died, last hit by %d\n", int(id), int(lasthitby));
    flamelist = noshapelist;
    ship.setmodel(noshapelist);
    deathsphere = spherenum;

    if (minigunsound) worldhooks.stopsound(minigunsound);
    worldhooks.playeffect(soundexplosion, spherenum, steppos.x, steppos.y, steppos.z, 127);

    deaths += 1;
    int32_t value = validclass(shiptype) ? vehicleclasses[shiptype].scorevalue : 0;
    bool selfkill = id == myid && lasthitby == myid;
    score -= selfkill ? 4 * value : value;

    deathtimer = deathtimerstart;
    ship.burststart = 0;

    Vector drift = motion.forward.scale(speed);
    for (Particle &p : debris) {
        float rx = float(zrand() % 100) * 0.01f - 0.5f;
        float ry = float(zrand() % 100) * 0.01f - 0.5f;
        float rz = float(zrand() % 100) * 0.01f - 0.5f;
        Vector dir = Vector(rx, ry, rz).add(drift);
        dir.normalize();
        p.direction = dir;
        p.position = Vector();
        p.lastposition = Vector();
        p.speed = float(zrand() % 50) * 0.01f;
        p.birth = gametime;
        p.life = float(zrand() % 150 + 100);
    }

    disabledfor = deathdisable;
    disabledsince = gametime;
    controls[2] = 1.0f;
    if (id == myid) worldhooks.ffstop("Spring");

    if (teammode != modetag && teammode != moderuvozav && carriedflag != 0) {
        int f = carriedflag;
        dropflag(f);
        // The flag's own record names its carrier; should it name another
        // pilot, this one still lets go of what it believed it carried.
        carriedflag = 0;
    }
}

void Player::disable(int duration) {
    disabledfor = duration;
    disabledsince = gametime;
    controls[2] = 1.0f;
    if (id != myid) return;
    if (duration != 0)
        worldhooks.ffstop("Spring");
    else
        worldhooks.ffplay("Spring", 1);
}

namespace {

// The sphere a respawning pilot goes to (respawn's sphere rule).
void respawnsphere(Player &p) {
    bool teamsphere =
        teammode == modeteamgame || teammode == modeconversion || teammode == modeteamspawn || teammode == modeflaggame;
    if (teamsphere && p.respawnmode != 2) {
        for (int s = 1; s < numspheres; s++) {
            if (spheres[s] && spheres[s]->team == p.team) {
                p.setsphere(s);
                return;
            }
        }
        return;
    }
    if (connected && numspheres >= 2) p.setsphere(1 + zrand() % (numspheres - 1));
}

// The steps of a respawn in their order; `here` leaves the goal gate, the
// sphere and the mission loadout alone.
void respawnpilot(Player &p, bool here) {
    if (!validclass(p.shiptype) || !validslot(p.id)) return;
    const VehicleClass &vc = vehicleclasses[p.shiptype];
    bool local = p.id == myid;
    int demo = worldhooks.demoplaying();

    if (local) {
        worldhooks.ffplay("Spring", 1);
        worldhooks.ffplaygain("Turbulence", 1, 30);
    }
    p.armtime = vc.stationary ? gametime - stationaryarmed : gametime;
    if (!here) p.pilot.goalport = 0;
    p.speed = vc.minspeed;
    p.disabledfor = 0;
    if (!here) respawnsphere(p);

    Vector at = findfreeposition(1.0f, p.spherenum);
    p.placebodies(at);
    p.applythrust(0.0f);

    PositionEntry &e = positions[playerentry(p.id)];
    e.state = float(statepresent);
    e.spherenum = float(p.spherenum);
    entrymoved(playerentry(p.id));
    p.energy = vc.shields;

    if (local) {
        worldhooks.localrespawn(demo);
        p.selectmodels(demo ? 1 : 0);
    }

    droptargetson(p.id);
    p.target = 0;
    p.pilot.substate = 4;
    e.lasthit = 0.0f;
    p.hitflash = respawnflash;

    for (int32_t &n : p.inventory) n = 0;
    p.secondary = vc.defaultsecondary;
    if (p.secondary >= 0 && p.secondary < inventoryslots) p.inventory[p.secondary] = vc.defaultcount;

    if (!here) missionloadout();

    if (p.ship.modellist == noshapelist) p.selectmodels(local ? 0 : 1);
}

}  // namespace

void Player::respawn() { respawnpilot(*this, false); }

void Player::respawnhere() { respawnpilot(*this, true); }

int Player::nextsecondary() {
    armtime = gametime;
    switchlatch = 1;
    if (id == myid) worldhooks.playlocal(soundbeep, 100);
    worldhooks.dprint("ID=%d secondary=%d\n", int(id), int(secondary));

    int old = secondary;
    for (int k = old + 1; k <= lastselectable; k++) {
        if (k >= 0 && inventory[k] != 0) {
            secondary = k;
            return 1;
        }
    }
    for (int k = 0; k < old && k <= lastselectable; k++) {
        if (inventory[k] != 0) {
            secondary = k;
            return 1;
        }
    }
    secondary = 0;
    return 0;
}

void Player::broadcastevent(int eventtype, int target, int quantity) { raiseevent(id, eventtype, target, quantity); }

void Player::catchevent(uint8_t sender, int eventtype, int target, int quantity) {
    (void)sender;  // an entry names the pilot it watches, but any sender's event counts
    (void)quantity;
    if (id < 0 || id >= missionslots) return;
    int c = eventcursor[id];
    if (c <= 0 || c >= chainentries) return;
    const ScriptEvent *entry = playerevents[id][c];
    if (!entry) {
        eventcursor[id] = 0;
        return;
    }
    if (entry->eventtype != eventtype) return;
    if (entry->target != target && entry->target != anytarget) return;

    worldhooks.dprint("%d caught event number %d (event=%d target=%d)\n", int(id), c, int(entry->eventtype),
                      int(entry->target));
    int sendevent = entry->sendevent;
    int sendtarget = entry->sendtarget;
    int sendvalue = entry->sendvalue;
    worldhooks.dprint("sending event %d target %d quantity %d\n", sendevent, sendtarget, sendvalue);

    // The cursor moves on before the entry's own event goes out, so that
    // event can never be caught by the entry that sent it.
    int next = c + 1;
    eventcursor[id] = uint8_t(next < chainentries && playerevents[id][next] ? next : 0);
    raiseevent(id, sendevent, sendtarget, sendvalue);
}
