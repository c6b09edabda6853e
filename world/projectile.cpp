// The shared rules of the secondary projectiles (see projectile.h).
#include "world/projectile.h"

#include "world/hooks.h"
#include "world/player.h"
#include "world/rock.h"

namespace {

ScanList everyentry;
ScanList spherelists[maxspheres];
int scanlistsbuilt = 0;

void fillevery() {
    everyentry.count = 0;
    for (int i = 1; i < scannedentries; i++) everyentry.entries[everyentry.count++] = uint8_t(i);
}

}  // namespace

void buildscanlists() {
    for (ScanList &l : spherelists) l.count = 0;
    for (int i = 1; i < scannedentries; i++) {
        const PositionEntry &e = positions[i];
        if (e.state == 0.0f) continue;
        // A sphere number that is not a whole number of the table never
        // equals a projectile's sphere.
        int s = int(e.spherenum);
        if (s < 0 || s >= maxspheres || float(s) != e.spherenum) continue;
        ScanList &l = spherelists[s];
        l.entries[l.count++] = uint8_t(i);
    }
    scanlistsbuilt = 1;
}

void dropscanlists() { scanlistsbuilt = 0; }

void entryarrived() {
    if (scanlistsbuilt) buildscanlists();
}

const ScanList &scanlist(int s) {
    if (scanlistsbuilt && s >= 0 && s < maxspheres) return spherelists[s];
    if (everyentry.count == 0) fillevery();
    return everyentry;
}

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
    if (i > 0 && i < playerslots && players[i]) players[i]->lasthitby = owner;
}

void markhit(int i, int code, int owner) {
    if (!connected || i >= playerslots) {
        positions[i].state = float(code);
    } else if (owner == myid) {
        positions[i].state = float(code);
        worldhooks.sendhittarget(i, code);
    }
    namehitter(i, owner);
}
