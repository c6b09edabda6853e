// The shared rules of the secondary projectiles (see projectile.h).
#include "world/projectile.h"

#include "world/hooks.h"
#include "world/player.h"
#include "world/rock.h"

int flightsphere(int owner) {
    if (!validslot(owner)) return 0;
    if (Player *p = players[owner]) return p->spherenum;
    return int(positions[playerentry(owner)].spherenum);
}

float speedfactorof(int s) { return loadedsphere(s) ? spheres[s]->speedfactor : 1.0f; }

int localsphere() {
    if (validslot(myid) && players[myid]) return players[myid]->spherenum;
    return myspherenum;
}

void namehitter(int i, int owner) {
    positions[i].lasthit = float(owner);
    // The index is checked before players is read, since i may name an entry that is no pilot.
    if (i > 0 && i < playerslots && players[i]) players[i]->lasthitby = owner;
}

void markhit(int i, int code, int owner) {
    if (!connected || i >= playerslots) {
        positions[i].state = float(code);
    } else if (owner == myid) {
        // Written here as well as sent, so the owner's own table shows the hit at once.
        positions[i].state = float(code);
        worldhooks.sendhittarget(i, code);
    }
    // Outside the branches: a client that left a pilot's state alone still records who hit it.
    namehitter(i, owner);
}
