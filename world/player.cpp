#include "world/player.h"

#include <cstdio>

#include "world/flag.h"
#include "world/hooks.h"
#include "world/scangrid.h"
#include "world/rock.h"
#include "world/tables.h"
#include "world/vehicles.h"

namespace {

// Sound set of every pilot: file, loop, size, near and far distance.
constexpr const char *enginewave = "engine.wav";
constexpr const char *minigunwave = "minigun-8.wav";

// The start position of both bodies and of the motion frame.
const Vector startposition(5.0f, 0.0f, 0.0f);

// The view's angles arrive in degrees; the bodies turn in radians.
constexpr float radiansperdegree = 3.14159265358979f / 180.0f;

// The flag a departing pilot held loses its carrier. carriedflag 0 stands
// for "none", so a pilot who carries nothing clears flag 0's carrier, as the
// game always has; flag 0 belongs to team 0, which never owns a flag
// sphere, and the flag step drops any flag whose carrier's slot is empty.
void releasecarriedflag(int flag) {
    if (flag < 0 || flag >= numflags) flag = 0;
    flags[flag].setcarrier(0);
}

}  // namespace

AiPilot::AiPilot()
    : aimangle(0.0f),
      steerroll(0.0f),
      steerpitch(0.0f),
      steeryaw(0.0f),
      steerthrottle(0.0f),
      lastsecondary(0),
      lastrechoice(0),
      candidate(0),
      powergoal(nopowergoal),
      goalport(0),
      goalsphere(nogoalsphere),
      leader(1),
      stationary(0),
      substate(4),
      pilotmode(4),
      owner(1) {}

void AiPilot::setowner(int slot) {
    owner = slot;
    steering.owner = slot;
}

Player::Player()
    : hudframe(0),
      status{},
      energytext{},
      thrusttext{},
      teamtexture(0),
      flameflicker(0.0f),
      impactcos(0.0f),
      impactratio(0.0f),
      fireballscale(0.0f),
      flameframe(0),
      lastcontact(0),
      flamescale(0.0f),
      holdtime(0),
      lasthitby(0),
      respawnmode(1),
      targetdistance(0.0f),
      enginesound(nullptr),
      minigunsound(nullptr),
      secondary(0),
      inventory{},
      switchlatch(0),
      id(0),
      spherenum(0),
      deathsphere(0),
      energy(50.0f),
      team(defaultteam),
      carriedflag(0),
      flagcolour{0.0f, 0.0f, 0.0f},
      hitflash(2.0f),
      deathtimer(0.0f),
      lastsequence(0),
      primarytrigger(0),
      secondarytrigger(0),
      controls{0.5f, 0.5f, 1.0f, 0.5f},
      appliedcontrols{0.5f, 0.5f, 1.0f, 0.5f},
      kills(0),
      deaths(0),
      score(0),
      hudlevel(1.0f),
      pingtime(0),
      flamelist(0),
      target(0),
      shiptype(defaultshiptype),
      targetlock(0),
      name{},
      thrust(0.0f),
      speed(0.005f),
      lastjump(0),
      armtime(0),
      disabledfor(0),
      disabledsince(0) {
    // The 40 debris particles have drawn their life, speed and colours from
    // the game's generator as members, in order, before anything else here.
    const char *version = worldhooks.versiontext();
    std::snprintf(status, sizeof status, "ZORNA RELEASE %s - press 'H' for help", version ? version : "");
    std::snprintf(name, sizeof name, "%s", "PILOT");
    enginesound = worldhooks.newsound(enginewave, 1, 50, 5.0f, 100.0f);
    minigunsound = worldhooks.newsound(minigunwave, 0, 50, 10.0f, 150.0f);
    ship.position = startposition;
    ship2.position = startposition;
    motion.position = startposition;
    worldhooks.clearviewangles();
}

Player::~Player() {
    if (validslot(id)) positions[playerentry(id)].state = 0.0f;
    if (minigunsound) worldhooks.deletesound(minigunsound);
    if (enginesound) worldhooks.deletesound(enginesound);
    minigunsound = enginesound = nullptr;
}

int Player::init(int slot, int cls) {
    if (!validslot(slot) || !validclass(cls)) return 0;
    const VehicleClass &vc = vehicleclasses[cls];
    shiptype = cls;
    id = slot;

    PositionEntry &e = positions[playerentry(slot)];
    e.radius = 1.0f;
    e.state = 1.0f;
    e.lasthit = 0.0f;
    e.spherenum = float(spherenum);
    entrymoved(playerentry(slot));

    ship.setowner(slot);
    pilot.setowner(slot);
    pilot.stationary = vc.stationary;
    deathtimer = 0.0f;

    // The second body's cockpit flag is set only for the local pilot of a
    // mission deployed from its briefing; it picks the cockpit model set.
    if (ship2.getcockpit()) {
        flamescale = vc.cockpitflamescale;
        flamelist = uint32_t(vc.cockpitflamemodel);
        ship.setmodel(uint32_t(vc.cockpitmodel));
    } else {
        flamescale = vc.flamescale;
        flamelist = uint32_t(vc.flamemodel);
        ship.setmodel(uint32_t(vc.model));
    }
    ship2.settexture(0);
    ship2.setmodel(noshapelist);

    uint32_t glname = worldhooks.textureglname(team);
    ship.settexture(glname);
    teamtexture = glname;
    return 1;
}

int Player::setteam(int newteam) {
    if (!validteam(newteam)) return 0;
    uint32_t glname = worldhooks.textureglname(newteam);
    ship.settexture(glname);
    team = uint8_t(newteam);
    teamtexture = glname;
    return 1;
}

void Player::setname(const char *text) {
    if (!text) text = "";
    std::snprintf(name, sizeof name, "%s", text);
    if (validslot(id)) std::snprintf(playernames[id], sizeof playernames[id], "%s", text);
}

int Player::setsphere(int sphere) {
    if (!validsphere(sphere)) return 0;
    spherenum = int8_t(sphere);
    bool local = id == myid;
    if (local) myspherenum = sphere;
    if (validslot(id)) {
        positions[playerentry(id)].spherenum = float(sphere);
        entrymoved(playerentry(id));
    }
    // Only a sphere the map defined has a skin to load.
    if (local && loadedsphere(sphere)) worldhooks.loadsphereskin(spheres[sphere]->label);
    return 1;
}

void Player::selectmodels(uint8_t exterior) {
    if (!validclass(shiptype)) return;
    const VehicleClass &vc = vehicleclasses[shiptype];
    if (exterior) {
        flamelist = uint32_t(vc.flamemodel);
        ship.setmodel(uint32_t(vc.model));
    } else {
        flamelist = uint32_t(vc.cockpitflamemodel);
        ship.setmodel(uint32_t(vc.cockpitmodel));
    }
}

void Player::turnbodies(TurnAxis axis, float a) {
    ship.turn(axis, a);
    ship2.turn(axis, a);
}

void Player::placebodies(const Vector &point) {
    ship.position = point;
    ship2.position = point;
}

void Player::stepbodies() {
    ship2.position = ship.position;
    ship.update();
    if (!ship2.getcockpit()) return;
    float pitch = 0.0f, heading = 0.0f;
    worldhooks.viewangles(&pitch, &heading);
    ship2.lookangles[0] = 0.0f;
    ship2.lookangles[1] = pitch * radiansperdegree;
    ship2.lookangles[2] = heading * radiansperdegree;
    ship2.update();
}

int createplayer(int slot, int cls) {
    if (!validslot(slot) || !validclass(cls)) return 0;
    const VehicleClass &vc = vehicleclasses[cls];
    Player *p = players[slot];
    if (!p) {
        p = new Player();
        players[slot] = p;
    } else {
        worldhooks.dprint("ERROR 12: Shouldn't ever see this.\n");
    }
    p->init(slot, cls);
    p->spherenum = 1;
    p->respawn();
    p->target = 0;
    p->applythrust(0.0f);

    if (slot == myid) {
        worldhooks.setchaseview(0);
        p->flamelist = uint32_t(vc.cockpitflamemodel);
        p->ship.setmodel(uint32_t(vc.cockpitmodel));
        for (int32_t &n : p->inventory) n = 0;
        p->secondary = vc.defaultsecondary;
        // The class table is ours, but a kind past the inventory would
        // write outside the record.
        if (p->secondary >= 0 && p->secondary < inventoryslots) p->inventory[p->secondary] = vc.defaultcount;
        // Sphere 1 was given without the setter (so the respawn's search for
        // a free place ran as it always has); ours, it is the local sphere too.
        enterlocalsphere();
    }
    positions[playerentry(slot)].state = 1.0f;
    p->energy = vc.shields;
    return 1;
}

int enterlocalsphere() {
    if (!validpilot(myid) || !players[myid]) return 0;
    Player *me = players[myid];
    return me->setsphere(me->spherenum);
}

void droptargetson(int slot) {
    for (int i = firstpilot; i <= lastpilot; i++)
        if (players[i] && players[i]->target == slot) players[i]->target = 0;
}

int addplayer(int cls, uint8_t makeme) {
    if (!validclass(cls)) return 0;
    int slot = 0;
    for (int i = firstpilot; i <= lastpilot; i++) {
        if (!players[i]) {
            slot = i;
            break;
        }
    }
    // Every slot taken: no pilot, and no slot number to mistake for one.
    if (slot == 0) return 0;
    if (makeme) myid = int8_t(slot);
    createplayer(slot, cls);
    return slot;
}

int removeplayer(int slot) {
    if (!validslot(slot)) return 0;
    if (Player *p = players[slot]) {
        releasecarriedflag(p->carriedflag);
        delete p;
    }
    players[slot] = nullptr;
    positions[playerentry(slot)].state = 0.0f;
    // Nobody aims at a pilot who is gone: no range to his last place, no
    // lock a secondary would fire at, and no target handed on to whoever
    // takes the slot next.
    droptargetson(slot);
    for (Player *p : players)
        if (p && p->targetlock == slot) p->targetlock = 0;
    worldhooks.recordleftgame(slot);
    if (slot == itguy) {
        for (int i = firstpilot; i <= lastpilot; i++) {
            if (players[i]) {
                itguy = int8_t(i);
                break;
            }
        }
    }
    return 1;
}
