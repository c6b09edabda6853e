// The computer pilot. It flies its ship only through the player's inputs
// (controls, triggers, target and target lock), so its ship flies and fires
// by the same rules as a person's. Missions steer it with game events that
// set its mode, sub-state, goal sphere and leader.
#include <cmath>

#include "world/aipilot.h"
#include "world/hooks.h"
#include "world/navgrid.h"
#include "world/placement.h"
#include "world/player.h"
#include "world/powerup.h"
#include "world/random.h"
#include "world/steering.h"
#include "world/tables.h"
#include "world/transport.h"
#include "world/vehicles.h"

uint8_t stupidstatemachines = 1;

namespace {

// Modes and sub-states.
enum PilotMode { modegoto = 1, modeescort = 2, modeidle = 3, modehunt = 4, modeidle2 = 5, modehold = 6 };
enum SubState {
    subwander = 0,
    subattack = 1,
    subgoal = 2,
    subgate = 3,
    subchoose = 4,
    subpowerup = 5,
    subheld = 6,
    subtravel = 8,
};

constexpr float nothrust = 1.0f;
// A wandering pilot picks a new point when it is this close to its goal.
constexpr float wanderreach = 40.0f;
// A turret drops its target this often, cs.
constexpr int32_t turretrechoice = 300;
// Guns fire within this range (ten times the distance) and this angle.
constexpr float gunrange = 2100.0f;
constexpr float gunangle = 0.07853982f;
constexpr float rangescale = 10.0f;
// A secondary is pulled at most once per this many cs.
constexpr int32_t secondarygap = 501;
constexpr int kindoffradarslot = 7;
constexpr int kindseeoffradarslot = 8;

Player *at(int slot) { return validslot(slot) ? players[slot] : nullptr; }

int teammodes(int mode) { return mode == modeteamgame || mode == modeconversion || mode == modeflaggame; }

float clampcos(float c) {
    if (c > 1.0f) return 1.0f;
    if (c < -1.0f) return -1.0f;
    return c;
}

// The gate a route names from sphere a toward sphere b, or 0 when the
// route names a gate the map does not have.
int routegate(int a, int b) {
    if (!validsphere(a) || !validsphere(b)) return 0;
    int g = routes[a][b];
    if (g <= 0 || g >= numtransports || g >= maxtransports || !transports[g]) return 0;
    return g;
}

}  // namespace

int AiPilot::nextinsphere(int from) {
    Player *me = at(owner);
    if (!me) return 0;
    if (from < 0) from = 0;
    for (int v = from + 1; v <= lastpilot; v++)
        if (players[v] && v != owner && players[v]->spherenum == me->spherenum) return v;
    if (from >= 2) {
        int end = from <= lastpilot ? from : lastpilot + 1;
        for (int v = firstpilot; v < end; v++)
            if (players[v] && v != owner && players[v]->spherenum == me->spherenum) return v;
    }
    return 0;
}

int AiPilot::choosetarget() {
    Player *me = at(owner);
    if (!me) return 0;
    int tries = 0;
    int limit = zrandmod(3);

    // Only whether two pilots (the owner among them) share the sphere
    // matters, so the count stops at two.
    int insphere = 0;
    for (int v = firstpilot; v <= lastpilot && insphere < 2; v++)
        if (players[v] && players[v]->spherenum == me->spherenum) insphere++;

    if (insphere >= 2) {
        if (stupidstatemachines) {
            candidate = me->target;
            for (;;) {
                tries++;
                candidate = nextinsphere(candidate);
                int ok = 1;
                if (candidate != 0) {
                    Player *c = players[candidate];
                    if (teammodes(teammode) && c->team == me->team) ok = 0;
                    if (c->deathtimer != 0.0f) ok = 0;
                    if (c->inventory[kindoffradarslot] && !me->inventory[kindseeoffradarslot]) ok = 0;
                }
                // Only a pilot found within the first `limit` tries counts.
                if (tries > limit) {
                    candidate = 0;
                    ok = 1;
                }
                if (ok) break;
            }
        } else {
            candidate = nextinsphere(me->target);
        }
        if (candidate == owner) candidate = nextinsphere(me->target);
    }
    if (!at(candidate)) candidate = 0;
    return candidate;
}

void AiPilot::flytogoal() {
    Player *me = at(owner);
    if (!me) return;
    steering.setgoal(goal.x, goal.y, goal.z);
    int s = me->spherenum;
    const NavGrid *grid = loadedsphere(s) ? navgrids[s] : nullptr;
    // A sphere without a grid gives the steering nothing to read: the
    // inputs keep their last values.
    if (!grid) return;
    steering.steer(*grid, steerpitch, steerroll, steeryaw, steerthrottle);
    me->controls[0] = steerroll;
    me->controls[1] = steerpitch;
    me->controls[3] = steeryaw;
    me->controls[2] = steerthrottle;
}

void AiPilot::decidefire() {
    Player *me = at(owner);
    if (!me) return;
    int t = me->target;
    if (t == 0) return;
    Player *tp = validpilot(t) ? players[t] : nullptr;
    if (!tp) {
        // Only pilots are aimed at: anything else is not fired upon.
        me->primarytrigger = 0;
        me->secondarytrigger = 0;
        return;
    }
    if (teammode != modefree && teammode != modetag && teammode != moderuvozav && tp->team == me->team) {
        me->primarytrigger = 0;
        me->secondarytrigger = 0;
        return;
    }
    const PositionEntry &a = positions[playerentry(owner)];
    const PositionEntry &b = positions[playerentry(t)];
    me->targetdistance = rangescale * distance(a.x, a.y, a.z, b.x, b.y, b.z);
    targetdir = tp->ship.position.subtract(me->ship.position);
    targetdir.normalize();
    aimangle = std::fabs(std::acos(clampcos(targetdir.dot(me->ship.forward))));

    int alive = tp->deathtimer == 0.0f;
    if (alive) {
        int kind = me->secondary;
        const Equipment *e = validkind(kind) ? &equipment[kind] : nullptr;
        if (e && aimangle < e->cone && e->minrange < me->targetdistance && me->targetdistance < e->maxrange &&
            gametime - lastsecondary >= secondarygap) {
            me->targetlock = t;
            me->secondarytrigger = 1;
            lastsecondary = gametime;
        } else {
            me->secondarytrigger = 0;
        }
    }
    me->primarytrigger = me->targetdistance < gunrange && aimangle < gunangle && alive;
}

namespace {

void aimat(AiPilot &ai, int slot) {
    if (Player *p = at(slot)) ai.goal = p->ship.position;
}

// Sets the way toward sphere b: the gate of the route and its position. A
// route that names no gate of the map is skipped: the goal stays.
int headfor(AiPilot &ai, int a, int b) {
    int g = routegate(a, b);
    if (g == 0) return 0;
    ai.goalport = g;
    ai.goal = transports[g]->position;
    return 1;
}

// n attempts at a target, n = 1 + rand() mod 63.
void choosemany(AiPilot &ai, Player &me) {
    int n = zrandmod(63) + 1;
    for (int i = 0; i < n; i++) me.target = ai.choosetarget();
}

}  // namespace

namespace {

void thinkgoto(AiPilot &ai, Player &me) {
    if (ai.goalsphere == nogoalsphere || !validsphere(ai.goalsphere)) ai.goalsphere = me.spherenum;
    if (ai.goalport != 0) {
        ai.flytogoal();
        return;
    }
    if (me.spherenum != ai.goalsphere) {
        if (headfor(ai, me.spherenum, ai.goalsphere)) return;
        worldhooks.dprint("pilot %d: no gate from sphere %d toward %d\n", me.id, int(me.spherenum), int(ai.goalsphere));
    }
    // Arrived, or no gate leads on: hunt where it is.
    ai.pilotmode = modehunt;
    me.target = 0;
    ai.substate = subchoose;
}

void thinkescort(AiPilot &ai, Player &me) {
    int l = ai.leader;
    Player *leader = at(l);
    if (!leader) {
        ai.substate = subchoose;
        me.target = 0;
        ai.pilotmode = modehunt;
    }
    switch (ai.substate) {
    case subattack:
        if (!leader) {
            ai.pilotmode = ai.substate = modehunt;
            break;
        }
        if (!at(me.target)) {
            me.target = 0;
            break;
        }
        if (me.target == 0) ai.substate = subchoose;
        if (players[me.target]->deathtimer != 0.0f) {
            me.target = 0;
            ai.substate = subchoose;
        }
        if (Player *t = at(me.target))
            if (t->spherenum == me.spherenum) aimat(ai, me.target);
        if (me.spherenum != leader->spherenum) {
            ai.substate = subtravel;
            headfor(ai, me.spherenum, leader->spherenum);
        }
        break;
    case subchoose:
        if (me.target == 0 || !at(me.target)) choosemany(ai, me);
        if (Player *t = at(me.target))
            if (t->team == me.team) me.target = 0;
        if (me.target != 0 && at(me.target)) {
            ai.substate = subattack;
            aimat(ai, me.target);
        }
        if (!leader) {
            ai.pilotmode = ai.substate = modehunt;
        } else if (leader->spherenum != me.spherenum) {
            ai.substate = subtravel;
            headfor(ai, me.spherenum, leader->spherenum);
        }
        break;
    case subtravel:
        if (!leader) {
            ai.pilotmode = ai.substate = modehunt;
        } else if (ai.goalport == 0) {
            if (leader->spherenum == me.spherenum) {
                ai.substate = subattack;
                me.target = 0;
            } else {
                headfor(ai, me.spherenum, leader->spherenum);
            }
        }
        break;
    default:
        break;
    }
    ai.flytogoal();
    if (ai.substate == subattack) ai.decidefire();
}

void seekpowerup(AiPilot &ai, Player &me) {
    if (ai.powergoal == nopowergoal) {
        for (int i = 0; i < numpowerups && i < maxpowerups; i++) {
            const PositionEntry &e = positions[powerupentry(i)];
            if (powerups[i] && e.spherenum == float(me.spherenum) && e.state == 1.0f) ai.powergoal = i;
        }
    }
    if (ai.powergoal == nopowergoal) {
        int gate = -1;
        for (int g = 0; g < numtransports && g < maxtransports; g++)
            if (transports[g] && transports[g]->spherenum == me.spherenum) gate = g;
        if (gate >= 0) {
            ai.substate = subgate;
            ai.goal = transports[gate]->position;
        } else {
            ai.substate = subchoose;
        }
    } else {
        const PositionEntry &e = positions[powerupentry(ai.powergoal)];
        ai.goal = Vector(e.x, e.y, e.z);
    }
    me.nextsecondary();
    if (me.secondary != 0) {
        ai.substate = subchoose;
        me.target = 0;
    }
}

void attack(AiPilot &ai, Player &me) {
    if (!at(me.target)) {
        me.target = 0;
    } else {
        if (teammodes(teammode) && players[me.target]->team == me.team) me.target = 0;
        if (ai.stationary && gametime - ai.lastrechoice > turretrechoice) {
            me.target = 0;
            ai.lastrechoice = gametime;
        }
        if (me.target == 0) ai.substate = subchoose;
    }
    // The player now in the target slot (slot 0 after a drop).
    Player *t = at(me.target);
    if (t && t->deathtimer == 0.0f) {
        if (t->spherenum == me.spherenum) aimat(ai, me.target);
    } else {
        me.target = 0;
        ai.substate = subchoose;
    }
}

void thinkhunt(AiPilot &ai, Player &me) {
    switch (ai.substate) {
    case subwander:
        me.target = ai.choosetarget();
        if (me.target == 0) {
            ai.goaloffset = ai.goal.subtract(me.ship.position);
            if (ai.goaloffset.length() < wanderreach) ai.goal = findfreeposition(1.0f, me.spherenum);
        } else {
            ai.substate = subattack;
            aimat(ai, me.target);
        }
        break;
    case subattack:
        attack(ai, me);
        break;
    case subgate:
        me.target = ai.choosetarget();
        if (me.target != 0) {
            ai.substate = subattack;
            aimat(ai, me.target);
        }
        break;
    case subchoose:
        if (me.target == 0 || !at(me.target)) choosemany(ai, me);
        if (me.target != 0 && at(me.target)) {
            ai.substate = subattack;
            aimat(ai, me.target);
        }
        break;
    case subpowerup:
        seekpowerup(ai, me);
        break;
    default:
        break;
    }
    ai.flytogoal();
    if (me.target == 0 || ai.substate == subheld) me.controls[2] = nothrust;
    if (ai.substate == subattack) ai.decidefire();
}

}  // namespace

void AiPilot::think() {
    Player *me = at(owner);
    if (!me) return;
    switch (pilotmode) {
    case modegoto:
        thinkgoto(*this, *me);
        break;
    case modeescort:
        thinkescort(*this, *me);
        break;
    case modehunt:
        thinkhunt(*this, *me);
        break;
    case modehold:
        me->controls[2] = nothrust;
        break;
    default:
        // Modes 3 and 5: the inputs keep their last values.
        break;
    }
}
