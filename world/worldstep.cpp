// The world's frame: everything that moves or keeps time, in a fixed order.
#include "world/worldstep.h"

#include <cmath>

#include "world/flag.h"
#include "world/hooks.h"
#include "world/player.h"
#include "world/powerup.h"
#include "world/projectile.h"
#include "world/rock.h"
#include "world/scangrid.h"
#include "world/tables.h"
#include "world/transport.h"

namespace {

// The it-player's score moves by this much per period in tag and RuVOZAV.
constexpr int32_t itscoreperiod = 500;

Player *localpilot() { return validslot(myid) ? players[myid] : nullptr; }

void steprocks() {
    for (int i = 0; i < numrocks && i < maxrocks; i++) {
        Rock *r = rocks[i];
        if (r && positions[rockentry(i)].state != float(stateabsent)) r->update();
    }
}

// The local pilot's sphere: its speed factor for the nuke, and the shell's
// spin when it is of the spinning kind.
void steplocalsphere() {
    Player *me = localpilot();
    if (!me || !loadedsphere(me->spherenum)) return;
    Sphere *s = spheres[me->spherenum];
    spherespeed = s->speedfactor;
    if (s->kind == spherespinning) s->update();
}

void stepplayers() {
    playercount = 0;
    for (int slot = firstpilot; slot <= lastpilot; slot++) {
        if (!players[slot]) continue;
        players[slot]->update();
        playercount += 1;
    }
}

// The timed score of the it-player, on its own client only.
void itscore() {
    int32_t elapsed = gametime - lastitscore;
    Player *it = validpilot(itguy) ? players[itguy] : nullptr;
    if (!betweenlevels && itguy == myid && it && playercount >= 2 && elapsed > itscoreperiod) {
        int32_t periods = elapsed / itscoreperiod;
        if (teammode == modetag) it->score -= itscoreperiod * periods;
        if (teammode == moderuvozav) it->score += itscoreperiod * periods;
    }
    if (elapsed > itscoreperiod) lastitscore = gametime;
}

}  // namespace

void updateworld() {
    worldhooks.clearlights();
    pulse = (std::sin(float(gametime) * 0.025f) + 1.0f) / 2.0f;
    updatetransports();
    steprocks();
    steplocalsphere();
    // The pilots' contacts and their projectiles' hits look in the grid.
    buildscangrid();
    stepplayers();
    dropscangrid();
    for (Flag &f : flags) f.update();
    for (int i = 0; i < numpowerups && i < maxpowerups; i++)
        if (powerups[i]) powerups[i]->update();
    itscore();
    worldhooks.demostep();
}

void scenestate(int sphere) {
    for (int slot = firstpilot; slot <= lastpilot; slot++) {
        Player *p = players[slot];
        if (!p || p->deathtimer != 0.0f) continue;
        if (sphere != anysphere && slot != myid && p->spherenum != sphere) continue;
        p->ship.drawstate();
    }
}
