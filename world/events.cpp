// Game events. GCB performs one event at once; raiseevent first lets every
// pilot's mission chain see it. Events arrive from mission files, the
// network and the front end, so every id, target and quantity is checked
// against the table it names, and a value outside does nothing.
//
// Events raise further events (scripts that call scripts, chain entries
// that answer events, mission success opening gates), so the nesting is
// counted and cut at maxeventdepth: a mission whose chains answer each
// other forever stops there with a log line instead of exhausting the stack.
#include "world/events.h"

#include <cstdio>

#include "world/flag.h"
#include "world/hooks.h"
#include "world/missionevents.h"
#include "world/placement.h"
#include "world/player.h"
#include "world/powerup.h"
#include "world/tables.h"
#include "world/transport.h"
#include "world/vehicles.h"

// The outcome of the running mission, changed through events and reset together by clearoutcome.
// missiondone says whether the jump event may end the level, missionsuccess is the result handed
// to the debriefing, and victory is raised by its own event, independent of the other two.
uint8_t missiondone;
uint8_t missionsuccess;
uint8_t victory;

namespace {

// The mission type whose success and failure events count.
constexpr int objectivesmission = 2;
constexpr int lastsecondarykind = 6;
// These bounds span the modes AiPilot::think switches on, 1 to 6, so an event cannot put a pilot
// into a mode outside that set.
constexpr int firstpilotmode = 1;
constexpr int lastpilotmode = 6;
constexpr int lastrespawnmode = 2;

// Shared by raiseevent and GCB, which each take one level. A raised event therefore uses two: its
// own and that of the GCB call it ends with.
int depth;

// Nesting of events being performed; the guard is released when the scope
// ends.
struct DepthGuard {
    int ok;
    // ok records whether this guard took a level, so the destructor gives back only what was taken
    // and a dropped event leaves the count unchanged.
    explicit DepthGuard(int eventtype) : ok(depth < maxeventdepth) {
        if (ok)
            depth++;
        else
            worldhooks.dprint("event chain deeper than %d: event %d dropped\n", maxeventdepth, eventtype);
    }
    ~DepthGuard() {
        if (ok) depth--;
    }
    // A copy would give the same level back twice.
    DepthGuard(const DepthGuard &) = delete;
    DepthGuard &operator=(const DepthGuard &) = delete;
};

Player *playerat(int id) { return validslot(id) ? players[id] : nullptr; }

// May return null for a number in range too, when that slot holds no gate.
Transport *transportat(int n) { return n >= 0 && n < numtransports && n < maxtransports ? transports[n] : nullptr; }

int messageindex(int32_t q) { return q >= 0 && q < maxmissionmessages; }

// Falls back to team 0 when there is no local player or its team is out of range, so callers can
// use the result in team arithmetic.
int localteam() {
    Player *me = playerat(myid);
    return me && validteam(me->team) ? me->team : 0;
}

// Events 18 and 72: every gate that leads nowhere (the level's exits)
// opens or closes. Gate 0 is never one of them.
void setexits(int32_t value) {
    for (int t = 1; t < maxtransports; t++) {
        Transport *g = transportat(t);
        // Goes through GCB, not raiseevent, so mission chains do not see the single gates change.
        // Each call needs a free nesting level.
        if (g && g->destination == 0) GCB(t, eventsetport, value, value);
    }
}

// An occupied slot is refused, not replaced. Sphere 0 stands for the local player's sphere, and
// the new ship joins the team after the local one, wrapping round to 0 after the last.
void addship(int id, int32_t cls, int32_t sphere) {
    if (!validpilot(id) || players[id] || !validclass(cls)) return;
    if (sphere == 0) sphere = myspherenum;
    if (!loadedsphere(sphere)) return;
    if (!createplayer(id, cls)) return;
    Player &p = *players[id];
    p.setname(vehicleclasses[cls].shortname);
    p.setteam((localteam() + 1) % numteams);
    p.setsphere(sphere);
    p.respawnhere();
    p.respawnmode = 0;
    worldhooks.dprint("added ship %d type %d sphere %d\n", id, int(cls), int(sphere));
}

// target picks the rule: 0 the local player's team, 1 the team after it, 2 the team given in
// quantity. Other targets change nothing.
void setteamevent(Player &p, int32_t target, int32_t quantity) {
    if (target == 0) p.setteam(localteam());
    if (target == 1) p.setteam((localteam() + 1) % numteams);
    if (target == 2) p.setteam(quantity);  // a team outside 0..6 is refused
}

void changesecondary(int id, int32_t kind, int32_t count) {
    Player *p = playerat(id);
    if (!p) {
        worldhooks.dprint("*ERROR* player %d does not exist for changesecondary %d to %d\n", id, int(kind), int(count));
        return;
    }
    // The limit is the inventory size, not lastsecondarykind, so an event can also set slots 7 and
    // 8, which AiPilot::choosetarget reads to decide whether a pilot can be picked.
    if (kind < 0 || kind >= inventoryslots) return;
    p->inventory[kind] = count;
}

void movetostart(Player &p, int32_t n) {
    if (n < 0 || n >= maxstartups) return;
    const StartPoint &s = startups[n];
    // Written as a negated range test so that NaN is refused as well, before the conversion to
    // int. A fraction is cut off: 3.5 gives sphere 3.
    if (!(s.sphere >= 0.0f && s.sphere < float(maxspheres))) return;
    p.setsphere(int(s.sphere));
    Vector at(s.x, s.y, s.z);
    p.placebodies(at);
    p.motion.position = at;
}

void firesecondaryonce(int id, Player &p, int32_t kind) {
    if (kind < 0 || kind > lastsecondarykind) return;
    int previous = p.secondary;
    // firesecondary is passed only the target lock, so the kind is lent through p.secondary for
    // this one call and the pilot's own choice is put back afterwards.
    p.secondary = kind;
    p.ship.firesecondary(p.targetlock);
    p.secondary = previous;
    worldhooks.dprint("GCB: %d fired secondary %d\n", id, int(kind));
}

// Cursor 0 means nothing is left to run. With events in slots 1 to 3, the cursor goes 1, 2, 3 and
// then 0, and a later call returns at once unless the cursor has been set again.
void runscript(int32_t n) {
    if (n < 0 || n >= numscripts || scriptcursors[n] == 0) return;
    worldhooks.dprint("calling script %d\n", int(n));
    // The cursor moves past each event before it is raised, so an event
    // that calls this script again runs only what is left of it.
    for (int guard = 0; guard < scriptslots && scriptcursors[n] != 0; guard++) {
        int cursor = scriptcursors[n];
        // A cursor past the table or on an empty slot ends the script, just as reaching its last
        // event does.
        const ScriptEvent *e = cursor < scriptslots ? scriptevents[n][cursor] : nullptr;
        if (!e) {
            scriptcursors[n] = 0;
            return;
        }
        int next = cursor + 1;
        scriptcursors[n] = uint8_t(next < scriptslots && scriptevents[n][next] ? next : 0);
        GCB(e->id, e->eventtype, e->target, e->quantity);
    }
}

void setname(Player &p, int32_t q) {
    if (!currentmission || !messageindex(q)) return;
    char sender[messagesenderlength + 1];
    // The precision limits how much of the field is read, so a sender that fills it without a
    // terminator is still copied correctly; the extra byte in the buffer holds the terminator.
    std::snprintf(sender, sizeof sender, "%.*s", messagesenderlength, currentmission->messages[q].sender);
    p.setname(sender);
}

void showmessage(int32_t q) {
    if (!currentmission || !messageindex(q)) return;
    const MissionMessage &m = currentmission->messages[q];
    char sender[messagesenderlength + 1];
    char text[messagetextlength + 1];
    std::snprintf(sender, sizeof sender, "%.*s", messagesenderlength, m.sender);
    std::snprintf(text, sizeof text, "%.*s", messagetextlength, m.text);
    worldhooks.hudmessage(sender, text);
}

// Changes the model and flame only. shiptype stays, so takecontrols keeps using the turn rates,
// thrust and gun of the old class.
void takelook(Player &p, int32_t cls) {
    if (!validclass(cls)) return;
    const VehicleClass &vc = vehicleclasses[cls];
    p.flamescale = vc.flamescale;
    p.flamelist = uint32_t(vc.flamemodel);
    p.ship.setmodel(uint32_t(vc.model));
}

void exitlevel(int id) {
    worldhooks.dprint("GCB: id=%d exitlevel\n", id);
    // The local player gets the debriefing only while no menu is active; otherwise it respawns
    // like any other pilot.
    if (id == myid && !worldhooks.menuactive()) {
        worldhooks.rundebrief(missionsuccess);
        return;
    }
    if (Player *p = playerat(id)) p->respawn();
}

void setport(int id, int32_t quantity) {
    if (Transport *g = transportat(id)) g->open = quantity != 0;
    worldhooks.dprint("set port %d status to %d\n", id, int(quantity));
}

void setflagrespawn(int id, int32_t quantity) {
    int on = quantity != 0;
    if (id >= 0 && id < numflags) flags[id].respawnable = uint8_t(on);
    worldhooks.dprint("set flag %d respawnable %d\n", id, on);
}

void setrespawnmode(int id, int32_t target, int32_t quantity) {
    if (target == 0) return;
    // An id with a player in its slot always means that player, even when the quantity is refused.
    // Only an id without a player is tried as a powerup number.
    if (Player *p = playerat(id)) {
        if (quantity >= 0 && quantity <= lastrespawnmode) p->respawnmode = int8_t(quantity);
        return;
    }
    if (id >= 0 && id < numpowerups && id < maxpowerups && powerups[id]) powerups[id]->randomrespawn = quantity != 0;
}

// Counts only for the local player in a mission of type 2. Failure clears the result but leaves
// missiondone and the exits alone, so after an earlier success the level can still be left, now
// with a failed result.
void missionend(int id, int success) {
    if (!currentmission || currentmission->missiontype != objectivesmission || id != myid) return;
    if (success) {
        missiondone = 1;
        setexits(1);
        missionsuccess = 1;
    } else {
        missionsuccess = 0;
    }
}

}  // namespace

// Resets the flags only; gates opened by a success stay as they are.
void clearoutcome() {
    missiondone = 0;
    missionsuccess = 0;
    victory = 0;
}

int eventdepth() { return depth; }

// Performs the event without showing it to the mission chains. p is null for an id without a
// player, so cases that need one test it first, while others read id as a gate, flag or powerup
// number.
void GCB(int id, int eventtype, int32_t target, int32_t quantity) {
    DepthGuard guard(eventtype);
    if (!guard.ok) return;
    Player *p = playerat(id);

    switch (eventtype) {
    case eventdeathover:
        // Only respawn mode 0 asks for a respawn here; in modes 1 and 2 this event does nothing.
        if (p && p->respawnmode == 0) requestrespawn(id);
        break;
    case eventjump:
        if (!connected && missiondone && target == 0 && id == myid) worldhooks.rundebrief(missionsuccess);
        break;
    case eventsuccess:
        missionend(id, 1);
        break;
    case eventfailure:
        missionend(id, 0);
        break;
    case eventaddship:
        addship(id, target, quantity);
        break;
    case eventremoveship:
        // Slot 0 is the environment, never a pilot to remove.
        if (validpilot(id)) removeplayer(id);
        break;
    case eventsetteam:
        if (p) setteamevent(*p, target, quantity);
        break;
    case eventchangesecondary:
        changesecondary(id, target, quantity);
        break;
    case eventsubstate:
        if (p) p->pilot.substate = quantity;
        break;
    case eventmissiondone:
        missiondone = quantity != 0;
        // A quantity of 0 closes the exits again.
        setexits(quantity);
        break;
    case eventmissionsuccess:
        missionsuccess = quantity != 0;
        break;
    case eventrespawnmode:
        setrespawnmode(id, target, quantity);
        break;
    case eventmissiontype:
        // The range is checked before narrowing to a byte; otherwise 258 would wrap to 2 and turn
        // the mission into one with objectives.
        if (currentmission && quantity >= 0 && quantity <= 255) currentmission->missiontype = uint8_t(quantity);
        break;
    case eventmessage:
        showmessage(quantity);
        break;
    case eventmovetostart:
        if (p) movetostart(*p, quantity);
        break;
    case eventfiresecondary:
        if (p) firesecondaryonce(id, *p, quantity);
        break;
    case eventflagmodel:
        if (id >= 0 && id < numflags) flags[id].flagmodel = quantity;
        break;
    case eventsetenergy:
        if (p) p->energy = float(quantity);
        break;
    case eventrunscript:
        runscript(quantity);
        break;
    case eventgoalsphere:
        // Does not clear goalport, so a pilot in goto mode already flying to a gate keeps that
        // course until goalport is 0 again.
        if (p && loadedsphere(quantity)) p->pilot.goalsphere = quantity;
        break;
    case eventpilotmode:
        if (p && quantity >= firstpilotmode && quantity <= lastpilotmode) p->pilot.pilotmode = quantity;
        break;
    case eventsetname:
        if (p) setname(*p, quantity);
        break;
    case eventexitlevel:
        exitlevel(id);
        break;
    case eventleader:
        // The slot may be empty: thinkescort then finds no leader and switches the pilot to
        // hunting.
        if (p && validslot(quantity)) p->pilot.leader = quantity;
        break;
    case eventsetport:
        setport(id, quantity);
        break;
    case eventflagrespawn:
        setflagrespawn(id, quantity);
        break;
    case eventlook:
        if (p) takelook(*p, quantity);
        break;
    case eventvictory:
        worldhooks.dprint("found victory dealywhopper\n");
        worldhooks.startvictoryrecording();
        victory = 1;
        break;
    default:
        worldhooks.dprint("GCB: id=%d eventtype=%d target=%d quantity=%d\n", id, eventtype, int(target), int(quantity));
        break;
    }
}

// The chains run before the event takes effect, so they see the state as it was. With just one
// level left they still see the event, but the GCB call at the end is dropped.
void raiseevent(int sender, int eventtype, int32_t target, int32_t quantity) {
    DepthGuard guard(eventtype);
    if (!guard.ok) return;
    for (int slot = firstpilot; slot <= lastpilot; slot++)
        if (Player *p = players[slot]) p->catchevent(uint8_t(sender), eventtype, target, quantity);
    GCB(sender, eventtype, target, quantity);
}
