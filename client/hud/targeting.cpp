/*
 * Picks the local pilot's target and secondary weapon and writes the choice into that pilot's
 * record. Each command fetches the local pilot first and does nothing without one. The pilot
 * commands pass slots through candidatepilot and choose by angle, distance or slot order, while
 * the powerup and gate commands share one scan over their own range of positions. Candidates
 * depend on myid and myspherenum, so the choice is confined to the sphere the local pilot is in.
 */
#include "client/hud/targeting.h"

#include <cmath>
#include <cstdio>

#include "client/config/pilotconfig.h"
#include "world/hooks.h"
#include "world/player.h"
#include "world/tables.h"
#include "world/vehicles.h"

int (*cameraviewdir)(Vector *viewdir) = nullptr;

namespace {

// A pilot this far off the view or less is "in view", radians (9 degrees).
constexpr float inviewangle = 0.05f * float(M_PI);
// targetnearest looks no further than 8,000 units (a squared distance).
constexpr float nearestlimit = 6.4e7f;
// Secondary weapon slots that nextweapon steps through.
constexpr int lastweaponslot = 7;
constexpr int firstpowerup = powerupentries;
constexpr int lastpowerup = powerupentries + maxpowerups - 1;
constexpr int firstgate = transportentries;
constexpr int lastgate = transportentries + maxtransports - 1;

Vector entrypos(int n) { return Vector(positions[n].x, positions[n].y, positions[n].z); }

int inlocalsphere(int n) { return int(positions[n].spherenum) == myspherenum; }

// A candidate for targetnext: hidden pilots only with the sensor.
int nextcandidate(const Player *me, int slot) {
    return candidatepilot(slot) && (hassensor(me) || !offradar(players[slot]));
}

// The first object in first..last present (state not 0) in the local sphere.
int firstpresent(int first, int last) {
    // A range with first above last is empty and finds nothing. 0 can mean "none" because the
    // powerup and gate ranges both start above it.
    for (int n = first; n <= last; n++)
        if (positions[n].state != 0.0f && inlocalsphere(n)) return n;
    return 0;
}

void beep() { worldhooks.playlocal(soundbeep, beepvolume); }

}  // namespace

Player *localpilot() { return validpilot(myid) ? players[myid] : nullptr; }

// validpilot is tested first so that players is not indexed out of range. Being hidden from the
// radar is not tested here; targetnearest and targetnext add that themselves.
int candidatepilot(int slot) {
    if (!validpilot(slot) || slot == myid || !players[slot]) return 0;
    const Player *p = players[slot];
    return p->deathtimer == 0.0f && p->spherenum == myspherenum;
}

int hassensor(const Player *p) { return p->inventory[inventorysensor] != 0; }
int offradar(const Player *p) { return p->inventory[inventoryoffradar] != 0; }

float anglebetween(const Vector &unitdir, const Vector &from, const Vector &to) {
    Vector d = to.subtract(from);
    d.normalize();
    float c = unitdir.dot(d);
    if (c > 1.0f) c = 1.0f;
    if (c < -1.0f) c = -1.0f;
    return std::acos(c);
}

// Each hit overwrites the one before: with slots 5 and 12 both in view, 12 remains. With nothing
// in view the old target stays, and the beep still sounds.
void targetinview(const Vector &viewdir) {
    Player *me = localpilot();
    if (!me) return;
    Vector here = entrypos(myid);
    for (int slot = firstpilot; slot <= lastpilot; slot++)
        if (candidatepilot(slot) && anglebetween(viewdir, here, entrypos(slot)) < inviewangle) me->settarget(slot);
    beep();
}

void targetnearest() {
    Player *me = localpilot();
    if (!me) return;
    Vector here = entrypos(myid);
    // Holds the squared distance of the best slot so far, which spares a square root. It shrinks
    // only after the sensor test, so a hidden pilot close by cannot shut out a visible one further
    // away. Equal distances keep the lower slot.
    float best = nearestlimit;
    for (int slot = firstpilot; slot <= lastpilot; slot++) {
        if (!candidatepilot(slot)) continue;
        Vector d = entrypos(slot).subtract(here);
        float squared = d.dot(d);
        if (squared >= best) continue;
        if (!hassensor(me) && offradar(players[slot])) continue;
        me->settarget(slot);
        best = squared;
    }
    beep();
}

void targetnext() {
    Player *me = localpilot();
    if (!me) return;
    int t = me->gettarget();
    // From target 60 this tries 61 and 62, and the second loop then tries 1 to 59. The current
    // target is not tried again, so it stays when there is no other candidate.
    for (int slot = t + 1; slot <= lastpilot; slot++)
        if (nextcandidate(me, slot)) {
            me->settarget(slot);
            return;
        }
    // Below 2 there is no pilot slot under the target left to wrap to.
    if (t < 2) return;
    // A target beyond the pilots (a powerup or a gate) wraps over the pilots only.
    int last = t - 1 < lastpilot ? t - 1 : lastpilot;
    for (int slot = firstpilot; slot <= last; slot++)
        if (nextcandidate(me, slot)) {
            me->settarget(slot);
            return;
        }
}

// From powerup 70 the scans cover 71..82, then 63..69. From any other target start is 62, so the
// first scan covers the whole range and the second is empty.
void nextpup() {
    Player *me = localpilot();
    if (!me) return;
    int t = me->gettarget();
    // Only a powerup target is a place to continue from: from a gate the
    // wrap-around would otherwise run over the rocks and gates below it.
    int start = t >= firstpowerup && t <= lastpowerup ? t : firstpowerup - 1;
    std::printf("into nextpup tmp2=%d\n", start);
    int found = firstpresent(start + 1, lastpowerup);
    if (found) {
        std::printf("got one\n");
        me->settarget(found);
    } else if ((found = firstpresent(firstpowerup, start - 1)) != 0) {
        std::printf("got the pup other\n");
        me->settarget(found);
    }
    beep();
}

// The same walk as nextpup over the gates. From the last gate, 254, the first scan is empty and
// the search resumes at 215.
void nextport() {
    Player *me = localpilot();
    if (!me) return;
    int t = me->gettarget();
    int start = t >= firstgate && t <= lastgate ? t : firstgate - 1;
    std::printf("into nextport tmp2=%d\n", start);
    int found = firstpresent(start + 1, lastgate);
    if (found) {
        std::printf("got one\n");
        me->settarget(found);
    } else if ((found = firstpresent(firstgate, start - 1)) != 0) {
        std::printf("got the other\n");
        me->settarget(found);
    }
    beep();
}

void nextweapon() {
    Player *me = localpilot();
    if (!me) return;
    // In joystick mode a set switchlatch swallows the command, so repeated calls step once until
    // the latch is cleared. Other modes set the latch but do not heed it.
    if (config.joystickmode && me->switchlatch) return;
    me->switchlatch = 1;
    beep();
    int s = me->secondary;
    // A value outside the slots counts as 0, which keeps both loops within 0..7 of the inventory.
    if (s < 0 || s > lastweaponslot) s = 0;
    for (int w = s + 1; w <= lastweaponslot; w++)
        if (me->inventory[w] != 0) {
            me->secondary = w;
            return;
        }
    for (int w = 0; w < s; w++)
        if (me->inventory[w] != 0) {
            me->secondary = w;
            return;
        }
    me->secondary = 0;
}
