/*
 * Holds the storage behind the world's shared tables and scalars, the queue of respawn requests
 * and the reset that clears them. Requests are appended by requestrespawn and taken out, oldest
 * first, by takerespawnrequest. resetworld frees the records before it clears the plain data, so a
 * record pointer kept from before a reset must not be used after it.
 */
#include "world/tables.h"

#include <cstring>

#include "world/navgrid.h"
#include "world/player.h"
#include "world/powerup.h"
#include "world/rock.h"
#include "world/transport.h"
#include "world/worldstep.h"

PositionEntry positions[numpositions];

Sphere *spheres[maxspheres];
int numspheres;
Rock *rocks[maxrocks];
int numrocks;
Transport *transports[maxtransports];
int numtransports;
Powerup *powerups[maxpowerups];
int numpowerups;
NavGrid *navgrids[maxspheres];
Player *players[playerslots];

Flag flags[numflags];
uint8_t routes[maxspheres][maxspheres];
StartPoint startups[maxstartups];
float spherepoints[numspherepoints][3];
char playernames[playerslots][playernamelength];
int numturrets;

int8_t myid;
uint8_t teammode;
int8_t itguy;
int8_t netmaster;
int32_t connected;
uint8_t betweenlevels;
int32_t myspherenum;
int32_t playercount;

namespace {
int8_t respawnqueue[playerslots];
int respawnqueued;
}  // namespace

void requestrespawn(int slot) {
    if (!validpilot(slot)) return;
    for (int i = 0; i < respawnqueued; i++)
        if (respawnqueue[i] == slot) return;
    // A slot can stand in the queue only once, so the queue never outgrows the number of pilot
    // slots and the append needs no bound test.
    respawnqueue[respawnqueued++] = int8_t(slot);
}

int takerespawnrequest() {
    if (respawnqueued == 0) return 0;
    int slot = respawnqueue[0];
    respawnqueued--;
    // Closes the gap at the front: a queue of 5, 9, 3 returns 5 and keeps 9, 3 in order.
    for (int i = 0; i < respawnqueued; i++) respawnqueue[i] = respawnqueue[i + 1];
    return slot;
}
uint8_t pilotsrescued;
float pulse;
int32_t lastitscore;

int32_t gametime;
float framescale;

// The codes have gaps, 4 and 6 among them, so a range test would let wrong values through. A new
// EntryState value must be listed here as well.
int validstate(int code) {
    switch (code) {
    case stateabsent:
    case statepresent:
    case hitmissile:
    case hitshell:
    case statedestroyed:
    case hitcollision:
    case hitwall:
    case hitnuke:
    case hithive:
    case hitmsn:
    case hitemd:
        return 1;
    default:
        return 0;
    }
}

void resetworld() {
    // These loops walk the whole tables rather than the counts, so a record beyond its count is
    // freed too. Each place is nulled because checks such as loadedsphere take null to mean empty.
    for (Sphere *&s : spheres) {
        delete s;
        s = nullptr;
    }
    for (Rock *&r : rocks) {
        delete r;
        r = nullptr;
    }
    for (NavGrid *&g : navgrids) {
        delete g;
        g = nullptr;
    }
    for (Player *&p : players) {
        delete p;
        p = nullptr;
    }
    cleartransports();
    clearpowerups();
    numspheres = numrocks = numtransports = numpowerups = 0;
    numturrets = 0;

    std::memset(positions, 0, sizeof positions);
    for (Flag &f : flags) f = Flag();
    std::memset(routes, 0, sizeof routes);
    std::memset(startups, 0, sizeof startups);
    std::memset(spherepoints, 0, sizeof spherepoints);
    std::memset(playernames, 0, sizeof playernames);

    myid = 0;
    teammode = modefree;
    itguy = 0;
    netmaster = 0;
    connected = 0;
    betweenlevels = 0;
    myspherenum = 0;
    playercount = 0;
    respawnqueued = 0;
    pilotsrescued = 0;
    pulse = 0.0f;
    lastitscore = 0;
    gametime = 0;
    framescale = 0.0f;
    // What a step hands the next one is no part of a new world: a shield
    // that was high when the last world ended must not sound the warning
    // when the next world's pilot starts low.
    spherespeed = 1.0f;
    impact = 0.0f;
    ffbearing = 0;
    lastenergy = 0.0f;

    resetscratch();
}
