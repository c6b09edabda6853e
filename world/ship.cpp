#include "world/ship.h"

#include "world/hooks.h"
#include "world/player.h"
#include "world/tables.h"

// Every projectile record starts with its activity word 0 (the slot is
// free) and every other field zero, so a record that is launched later
// never inherits anything from memory.

Shell::Shell()
    : speed(0.0f),
      firetime(0),
      age(0),
      exploded(0),
      owner(0),
      spinsign(0.0f),
      state(0),
      live(0),
      frameu(0.0f),
      framev(0.0f),
      frame(0),
      lightcolour{0.0f, 0.0f, 0.0f} {}

AutocannonRound::AutocannonRound() : speed(0.0f), firetime(0), age(0), exploded(0), owner(0), state(0), live(0) {}

Missile::Missile()
    : trail{},
      trailhead(0),
      trailstart(0),
      deflectpitch(0.0f),
      deflectheading(0.0f),
      firetime(0),
      age(0),
      exploded(0),
      ignited(0),
      trailstarted(0),
      owner(0),
      state(0),
      target(0),
      speed(0.0f) {}

Hive::Hive()
    : struck(0),
      puffs{},
      nearest(0.0f),
      firetime(0),
      age(0),
      lastpuff(0),
      stopped(0),
      owner(0),
      puffcount(0),
      state(0),
      boost(0.0f) {}

Nuke::Nuke()
    : hitdistance(0.0f),
      firetime(0),
      age(0),
      owner(0),
      state(0),
      blastradius(0.0f),
      lastblastradius(0.0f),
      speed(0.0f),
      blaststarted(0) {}

Msn::Msn()
    : struck(0), darts{}, fastest(0), slowest(0), moving(0), reach(0.0f), firetime(0), age(0), owner(0), state(0) {}

Emd::Emd() : spin(0), radius(0.0f), firetime(0), age(0), owner(0), state(0), speed(0.0f) {}

Ship::Ship()
    : lookangles{0.0f, 0.0f, 0.0f},
      turnrate{0.0f, 0.0f, 0.0f},
      missilerail(0),
      shellrail(0),
      owner(0),
      aimpitch(0.0f),
      aimyaw(0.0f),
      texture(0),
      cockpit(0),
      lastshell(0),
      lastround(0),
      burststart(0),
      triggerlatch(0),
      cannontarget(0),
      modellist(defaultshiplist),
      shellslot(0),
      speed(0.0f) {
    // A new body stands one unit ahead of the origin, at (0, 0, -1).
    moveforward(1.0f);
}

void Ship::setowner(int slot) {
    owner = slot;
    for (Shell &s : shells) s.setowner(slot);
    for (Missile &m : missiles) m.setowner(slot);
    for (AutocannonRound &r : rounds) r.setowner(slot);
    hive.setowner(slot);
    msn.setowner(slot);
    emd.setowner(slot);
    nuke.setowner(slot);
}

void Ship::setlookangles(float a, float b, float c) {
    lookangles[0] = c;
    lookangles[1] = b;
    lookangles[2] = a;
}

void Ship::update() {
    turn(turnroll, turnrate[2] * framescale);
    turn(turnyaw, turnrate[1] * framescale);
    turn(turnpitch, turnrate[0] * framescale);

    if (burststart != 0) {
        if (gametime - burststart < burstlength) {
            // The owner's slot may have been emptied under a body that is
            // still being stepped (a wreck's projectiles): then there is no
            // minigun to move.
            Player *p = validslot(owner) ? players[owner] : nullptr;
            if (p && p->minigunsound) worldhooks.placesound(p->minigunsound, position.x, position.y, position.z);
            autocannon();
        } else {
            burststart = 0;
        }
    }

    for (AutocannonRound &r : rounds)
        if (r.isactive()) r.update();
    if (hive.isactive()) hive.update();
    if (msn.isactive()) msn.update();
    if (emd.isactive()) emd.update();
    for (Missile &m : missiles)
        if (m.isactive()) m.update();
    for (Shell &s : shells)
        if (s.isactive()) s.update();
    if (nuke.isactive()) nuke.update();
}

int Ship::freeshell() const {
    for (int i = 0; i < shipshells; i++)
        if (shells[i].isactive() == 0) return i;
    return -1;
}

int Ship::freemissile() const {
    for (int i = 0; i < shipmissiles; i++)
        if (missiles[i].isactive() == 0) return i;
    return -1;
}

int Ship::freeround() const {
    for (int i = 0; i < shiprounds; i++)
        if (rounds[i].isactive() == 0) return i;
    return -1;
}

void Ship::drawstate() {
    drawpos = position;
    // The cockpit view turns the model by the look angles only while it is
    // drawn; the launch matrix taken here includes that turn.
    if (cockpit) {
        turn(turnyaw, lookangles[2]);
        turn(turnpitch, lookangles[1]);
        turn(turnroll, lookangles[0]);
    }
    drawmatrix = orientation;
    if (cockpit) {
        turn(turnroll, -lookangles[0]);
        turn(turnpitch, -lookangles[1]);
        turn(turnyaw, -lookangles[2]);
    }
}

void Ship::drawmodelstate() { drawmatrix = orientation; }
