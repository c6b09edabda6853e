// Kill scoring by game mode. Every client runs the same rules on the same
// deaths: the victim's own client when it declares the death, every other
// client when the death message arrives.
#include <cstdio>

#include "world/flag.h"
#include "world/hooks.h"
#include "world/player.h"
#include "world/rock.h"
#include "world/scoring.h"
#include "world/soundslots.h"
#include "world/tables.h"
#include "world/vehicles.h"

namespace {

constexpr int killvolume = 100;
// Bonus factors: an it-player's kill in tag, a kill of the it-player in
// RuVOZAV, and a disabled victim whose team flag is unplaced in conversion.
constexpr int itfactor = 10;
constexpr int disabledfactor = 10;

Player *pilotat(int slot) { return validslot(slot) ? players[slot] : nullptr; }

int classvalue(const Player &p) { return validclass(p.shiptype) ? vehicleclasses[p.shiptype].scorevalue : 0; }

int isit(const Player &p) { return p.carriedflag != 0; }

// A kill credited to the killer with points v, or -2 v for a team-mate.
void teamkill(Player &k, const Player &victim, int v) {
    k.kills += 1;
    k.score += k.team == victim.team ? -2 * v : v;
}

void scoreteam(Player *k, Player &victim, int v) {
    if (k) {
        teamkill(*k, victim, v);
    } else if (!connected && victim.id != myid) {
        // Offline a pilot that nobody killed counts for the local pilot; a
        // team-mate costs twice the local pilot's own class value.
        // Only a pilot's slot can be credited: without a local pilot (a
        // headless world, myid 0) nobody is.
        if (Player *me = validpilot(myid) ? players[myid] : nullptr) {
            me->kills += 1;
            me->score += me->team == victim.team ? -2 * classvalue(*me) : classvalue(victim);
        }
    }
    if (victim.carriedflag != 0) dropflag(victim.carriedflag);
}

void scoretag(int killer, Player *k, Player &victim, int v) {
    worldhooks.dprint("scoring tag kill source=%d target=%d\n", killer, victim.id);
    if (k) {
        if (isit(victim)) {
            worldhooks.dprint("killed it guy\n");
            k->kills += 1;
            k->score += v;
        } else {
            worldhooks.dprint("killed non-it guy\n");
            k->kills += 1;
            k->score -= v;
        }
    }
    if (k && isit(*k)) {
        k->kills += 1;
        k->score += itfactor * v;
        // The mark passes to the victim.
        dropflag(tagflag);
        captureflag(tagflag, victim.id);
        itguy = int8_t(victim.id);
        char text[namelength + 16];
        std::snprintf(text, sizeof text, "%s is IT.", victim.name);
        worldhooks.hudmessage("TAG", text);
    }
}

void scoreruvozav(int killer, Player *k, Player &victim, int v) {
    worldhooks.dprint("scoring RuVOZAV kill source=%d target=%d\n", killer, victim.id);
    if (k) {
        if (isit(victim)) {
            worldhooks.dprint("killed it guy\n");
            k->kills += 1;
            k->score += itfactor * v;
            // The mark passes to the killer.
            dropflag(ruvozavflag);
            captureflag(ruvozavflag, killer);
            itguy = int8_t(killer);
            char text[namelength + 16];
            std::snprintf(text, sizeof text, "smear the %s!", k->name);
            worldhooks.hudmessage("CHANGE", text);
        } else {
            worldhooks.dprint("killed non-it guy\n");
            k->kills += 1;
            k->score -= v;
        }
    }
    if (k && isit(*k)) k->kills += 1;
}

int conversionfactor(const Player &victim) {
    if (victim.disabledfor == 0 || !validteam(victim.team)) return 1;
    return flags[victim.team].flagsphere == 0 ? disabledfactor : 1;
}

// After the common end of conversion: the victim joins the killer's side
// when the killer (the "Environment" record for killer 0) sits in a sphere
// of its own team.
void convert(int killer, Player &victim) {
    victim.carriedflag = 0;
    Player *k = pilotat(killer);
    if (!k || !loadedsphere(k->spherenum)) return;
    if (spheres[k->spherenum]->team != k->team) return;
    if (!victim.setteam(k->team)) return;
    if (victim.id == myid) worldhooks.sendteamchange(victim.team);
}

}  // namespace

int killerslot(float lasthit) {
    // The entry holds a float; anything that is not an occupied slot,
    // including a pilot who left since the hit, is the environment.
    if (!(lasthit >= 0.0f && lasthit < float(playerslots))) return 0;
    int slot = int(lasthit);
    if (slot < firstpilot || !players[slot]) return 0;
    return slot;
}

const char *killername(int slot) {
    Player *p = slot >= firstpilot ? pilotat(slot) : nullptr;
    return p ? p->name : "Environment";
}

void scorekill(int killer, int victimslot) {
    if (!validpilot(victimslot) || !players[victimslot]) return;
    Player &victim = *players[victimslot];
    // A killer slot emptied since the hit is the environment.
    Player *k = validpilot(killer) ? players[killer] : nullptr;
    if (!k) killer = 0;

    if (killer != 0 && killer == myid) worldhooks.playlocal(soundkill, killvolume);
    victim.ship.burststart = 0;
    if (victim.minigunsound) worldhooks.stopsound(victim.minigunsound);

    int v = classvalue(victim);
    switch (teammode) {
    case modefree:
        if (k) {
            k->kills += 1;
            k->score += v;
        }
        break;
    case modeteamgame:
    case modeflaggame:
        scoreteam(k, victim, v);
        break;
    case modetag:
        scoretag(killer, k, victim, v);
        break;
    case modeconversion: {
        int m = conversionfactor(victim);
        if (k) teamkill(*k, victim, m * v);
        break;
    }
    case moderuvozav:
        scoreruvozav(killer, k, victim, v);
        break;
    default:
        // Team spawn and the modes without rules score nothing and leave
        // the hit where it is.
        return;
    }

    PositionEntry &e = positions[playerentry(victimslot)];
    victim.lasthitby = killerslot(e.lasthit);
    e.lasthit = 0.0f;
    if (teammode == modeconversion) convert(killer, victim);
}
