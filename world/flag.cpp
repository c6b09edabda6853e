#include "world/flag.h"

#include <cstdio>

#include "world/hooks.h"
#include "world/placement.h"
#include "world/player.h"
#include "world/rock.h"
#include "world/tables.h"
#include "world/vehicles.h"

Flag::Flag()
    : respawnable(1),
      flagmodel(defaultflagmodel),
      isbase(0),
      basedamage(0),
      lastannounced(0),
      droptime(0),
      flagspeed(0.0f),
      flagsphere(0),
      homesphere(0),
      flagteam(0),
      carrier(0) {}

namespace {

const char *const teamnames[numflags] = {"neutral", "Romeo", "Bravo", "Gulf", "Mike", "Yankee", "Charlie"};

Player *occupant(int slot) { return validslot(slot) ? players[slot] : nullptr; }

int flagindex(const Flag &f) { return int(&f - flags); }

// The common end of every drop: the send, the demo record, the time. The
// carrier's own record is touched only when its slot still holds one.
void letgo(Flag &f, int n) {
    Player *holder = occupant(f.carrier);
    if (holder) holder->carriedflag = 0;
    if (connected && f.carrier == myid) worldhooks.sendflagdrop(n);
    worldhooks.recordflagdrop(f.carrier, n);
    f.carrier = 0;
    f.droptime = gametime;
}

// Modes 4 and 7: the it-player holds the mark. A free placed flag goes to
// the it-player; a carried flag whose it-player left goes to the first
// occupied slot, which becomes the it-player.
void passmark(Flag &f, int n) {
    if (f.flagsphere != 0 && f.carrier == 0 && occupant(itguy)) captureflag(n, itguy);
    if (f.carrier != 0 && !occupant(itguy)) {
        for (int slot = firstpilot; slot <= lastpilot; slot++) {
            if (!players[slot]) continue;
            itguy = int8_t(slot);
            captureflag(n, slot);
            break;
        }
    }
}

void follow(Flag &f, int n) {
    Player *holder = occupant(f.carrier);
    if (!holder) {
        // The carrier's slot is empty (or names no slot at all).
        letgo(f, n);
        return;
    }
    if (holder->deathtimer == 0.0f || teammode == modetag || teammode == moderuvozav) {
        f.position = holder->ship.position;
        f.forward = holder->motion.forward;
        f.flagspeed = holder->speed;
        f.flagsphere = holder->spherenum;
        return;
    }
    letgo(f, n);
}

// The base's damage is announced to its own team (and to a pilot that sees
// off-radar craft) once per new value, every fourth unit.
void announce(Flag &f) {
    Player *me = occupant(myid);
    if (!me) return;
    int ownteam = loadedsphere(f.homesphere) && spheres[f.homesphere]->team == me->team;
    if (!ownteam && me->inventory[kindseeoffradar] == 0) return;
    if (f.basedamage == f.lastannounced) return;
    f.lastannounced = f.basedamage;
    if (f.basedamage % 4 != 0) return;
    int team = loadedsphere(f.homesphere) ? spheres[f.homesphere]->team : 0;
    char sender[64];
    char text[64];
    std::snprintf(sender, sizeof sender, "%s base", teamname(team));
    std::snprintf(text, sizeof text, "%d percent damage", f.basedamage * basedamagepercent);
    worldhooks.hudmessage(sender, text);
}

void shine(Flag &f) {
    float c[3] = {0.0f, 0.0f, 0.0f};
    worldhooks.teamcolour(f.flagteam, c);
    float level = f.isbase ? 20.0f / float(f.basedamage + 1) : pulse * 12.0f;
    worldhooks.addlight(f.position.x, f.position.y, f.position.z, f.flagsphere, c[0] * level, c[1] * level,
                        c[2] * level, 1.0f);
    if (f.isbase) announce(f);
}

}  // namespace

const char *teamname(int team) { return team >= 0 && team < numflags ? teamnames[team] : "?"; }

void Flag::setposition(float x, float y, float z, int s) {
    position = Vector(x, y, z);
    flagsphere = int8_t(s);
}

void Flag::reset() {
    basedamage = 0;
    lastannounced = 0;
    flagsphere = homesphere;
    droptime = gametime;
    position = findfreeposition(isbase ? baseroom : flagroom, homesphere);
    if (carrier != 0) letgo(*this, flagindex(*this));
}

void Flag::update() {
    int n = flagindex(*this);
    if (teammode == modetag || teammode == moderuvozav) passmark(*this, n);
    if (carrier != 0) follow(*this, n);
    shine(*this);
}

int Flag::setcarrier(int slot) {
    if (!validslot(slot)) return 0;
    carrier = slot;
    return 1;
}

void Flag::setbasedamage(int32_t value) {
    if (value < 0) value = 0;
    if (value > maxbasedamage) value = maxbasedamage;
    basedamage = value;
}

void dropflag(int n) {
    if (n < 0 || n >= numflags) return;
    letgo(flags[n], n);
}

void captureflag(int n, int p) {
    if (teammode == modeconversion) return;
    if (n < 0 || n >= numflags) return;
    Player *taker = occupant(p);
    if (!taker) return;
    Flag &f = flags[n];
    f.carrier = p;
    f.flagspeed = 0.0f;
    taker->carriedflag = n;
    float c[3] = {0.0f, 0.0f, 0.0f};
    worldhooks.teamcolour(n, c);
    for (int k = 0; k < 3; k++) taker->flagcolour[k] = c[k];
    if (connected && p == myid) worldhooks.sendflagcapture(n);
}
