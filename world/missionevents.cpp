#include "world/missionevents.h"

#include <cstring>

#include "world/events.h"
#include "world/limits.h"
#include "world/tables.h"

static_assert(missionslots == playerslots, "one chain per player slot");
static_assert(missionspheres == maxspheres, "routes span the sphere table");
static_assert(missiontransports == maxtransports, "routes name transports");
static_assert(scriptslots <= 256 && chainentries <= 256, "cursors are one byte");

ScriptEvent *scriptevents[numscripts][scriptslots];
uint8_t scriptcursors[numscripts];
ScriptEvent *playerevents[missionslots][chainentries];
uint8_t eventcursor[missionslots];
MissionState *currentmission;

namespace {

// The mission's clock. Lifetime: from one mission load to the next.
struct MissionClock {
    int32_t pausedtime = 0;  // cs the game stood paused since the mission started
    int32_t lastturn = 0;    // `gametime` at the previous turn
    uint8_t paused = 0;      // whether the game has stood paused since that turn
};
MissionClock missionclock;

}  // namespace

ScriptEvent::ScriptEvent()
    : id(0), eventtype(0), target(0), quantity(0), sendevent(0), sendtarget(0), sendvalue(0), time(0) {}

ScriptSet::ScriptSet() : timedcount(), chaincount(), routeset(), routeto(), messages(), messagecount(0) {}

int ScriptSet::addtimed(int script, const ScriptEvent &event) {
    if (script < 0 || script >= numscripts) return 0;
    if (timedcount[script] >= scriptslots - 1) return 0;
    timed[script][++timedcount[script]] = event;
    return 1;
}

int ScriptSet::addchain(int slot, const ScriptEvent &entry) {
    if (slot < 0 || slot >= missionslots) return 0;
    if (chaincount[slot] >= chainentries - 1) return 0;
    chains[slot][++chaincount[slot]] = entry;
    return 1;
}

int ScriptSet::addmessage(const MissionMessage &message) {
    // The last place stays for the empty message that ends the list.
    if (messagecount >= maxmissionmessages - 1) return 0;
    messages[messagecount++] = message;
    return 1;
}

void clearmissionevents() {
    // Every slot, not only the first few: a longer earlier mission must not
    // leave events behind that a shorter one's cursors could reach.
    for (auto &script : scriptevents) {
        for (ScriptEvent *&e : script) {
            delete e;
            e = nullptr;
        }
    }
    for (auto &chain : playerevents) {
        for (ScriptEvent *&e : chain) {
            delete e;
            e = nullptr;
        }
    }
    std::memset(scriptcursors, 0, sizeof scriptcursors);
    std::memset(eventcursor, 0, sizeof eventcursor);
    missionclock = MissionClock{};
}

void installscriptset(const ScriptSet &set, MissionState *mission, uint8_t gamemode) {
    clearmissionevents();
    for (int s = 0; s < numscripts; s++) {
        for (int i = 1; i <= set.timedcount[s]; i++) scriptevents[s][i] = new ScriptEvent(set.timed[s][i]);
        scriptcursors[s] = set.timedcount[s] > 0 ? 1 : 0;
    }
    for (int p = 0; p < missionslots; p++) {
        for (int i = 1; i <= set.chaincount[p]; i++) playerevents[p][i] = new ScriptEvent(set.chains[p][i]);
        eventcursor[p] = set.chaincount[p] > 0 ? 1 : 0;
    }
    for (int a = 0; a < missionspheres; a++) {
        for (int b = 0; b < missionspheres; b++) {
            if (set.routeset[a][b]) routes[a][b] = set.routeto[a][b];
        }
    }
    if (mission) {
        std::memset(mission->messages, 0, sizeof mission->messages);
        for (int i = 0; i < set.messagecount && i < maxmissionmessages - 1; i++) mission->messages[i] = set.messages[i];
    }
    teammode = gamemode;
}

void followmissionclock(int paused) {
    int32_t elapsed = gametime - missionclock.lastturn;
    if (elapsed > 0 && missionclock.paused) missionclock.pausedtime += elapsed;
    missionclock.lastturn = gametime;
    missionclock.paused = paused ? 1 : 0;
}

int32_t missiontime() { return gametime - missionclock.pausedtime; }

void runtimedevents() {
    // The cursor moves past an event before the event is raised, so an
    // event that runs script 0 itself (event 81) runs the rest of it once
    // instead of raising itself again. Each pass moves the cursor forward
    // or stops, so the loop ends within one script's length; the bound only
    // guards against an event that keeps putting the cursor back.
    for (int guard = 0; guard < scriptslots; guard++) {
        uint8_t cursor = scriptcursors[0];
        if (cursor == 0) return;
        const ScriptEvent *e = cursor < scriptslots ? scriptevents[0][cursor] : nullptr;
        if (!e) {
            scriptcursors[0] = 0;
            return;
        }
        if (!(missiontime() > e->time)) return;
        uint8_t next = uint8_t(cursor + 1);
        scriptcursors[0] = (next < scriptslots && scriptevents[0][next]) ? next : 0;
        GCB(e->id, e->eventtype, e->target, e->quantity);
    }
}
