// The loaded mission's event tables: the timed and called scripts of game
// events, the per-pilot event chains that `Player::catchevent` walks, and the
// part of the mission record the world itself reads (its type, loadout and
// messages). The client's mission loader fills them; the frame loop's timed
// step, `GCB` and the player records read them.
//
// Lifetime: the tables live on between missions; every successful mission
// load empties every slot and refills them. `currentmission` is set by
// whoever holds the loaded mission (the front end, from the briefing until
// the debriefing or ABORT) and is null between missions.
//
// This header includes no other world header, so the client can include it
// next to its own settings headers.
#pragma once

#include <cstdint>

// Limits of the tables. Slot 0 of a script and entry 0 of a chain are never
// used: events start at 1 and a cursor of 0 means idle or done.
constexpr int numscripts = 16;          // script numbers 0..15; script 0 is the timed one
constexpr int scriptslots = 100;        // 99 events per script
constexpr int missionslots = 63;        // one chain per player slot 0..62
constexpr int chainentries = 50;        // 49 entries per chain
constexpr int maxmissionmessages = 20;  // including the empty one that ends the list
constexpr int messagesenderlength = 25;
constexpr int messagetextlength = 80;
constexpr int missionloadoutlength = 10;  // eight digits and the NUL, with room to spare
constexpr int missionspheres = 16;        // sphere numbers in a route
constexpr int missiontransports = 40;     // transport indexes in a route
constexpr int anytarget = 99;             // a chain entry watching this target matches any

// One event of a script or one entry of a chain, zero-filled when made.
// A script event is (id, eventtype, target, quantity) at `time` centiseconds
// from the mission start. A chain entry watches (id = the player, eventtype,
// target) and sends (sendevent, sendtarget, sendvalue) when it matches.
struct ScriptEvent {
    uint8_t id;
    uint8_t eventtype;
    uint8_t target;
    uint8_t quantity;
    uint8_t sendevent;
    uint8_t sendtarget;
    uint8_t sendvalue;
    int32_t time;

    ScriptEvent();
};

// A message of the mission as read: sender and text, each NUL-terminated
// within its field.
struct MissionMessage {
    char sender[messagesenderlength];
    char text[messagetextlength];
};
static_assert(sizeof(MissionMessage) == 105, "a message record is 105 bytes");

// What the world reads and writes of the loaded mission. The client's
// `Mission` record is built on it.
struct MissionState {
    uint8_t missiontype;                 // 0 at load; 1 fighter sweep, 2 objectives (event 75); '*' load failed
    int32_t vehiclecount;                // vehicles 0..n-1 the pilot may choose, at least 1
    int32_t loadoutmode;                 // 0 empties every secondary, 2 gives `loadout`, others nothing
    char loadout[missionloadoutlength];  // counts of secondary kinds 1..8 as digits
    MissionMessage messages[maxmissionmessages];
};

extern ScriptEvent *scriptevents[numscripts][scriptslots];
extern uint8_t scriptcursors[numscripts];
extern ScriptEvent *playerevents[missionslots][chainentries];
extern uint8_t eventcursor[missionslots];
extern MissionState *currentmission;

// Gives the local pilot the loaded mission's loadout (nothing without a
// mission): every respawn of a mission's pilot and the deployment from the
// briefing arm it the same way.
void missionloadout();

// One script set of a mission file, checked and staged before anything in
// the world changes, so a damaged file never leaves half a mission behind.
struct ScriptSet {
    ScriptEvent timed[numscripts][scriptslots];  // from slot 1, as in `scriptevents`
    int timedcount[numscripts];                  // events staged per script
    ScriptEvent chains[missionslots][chainentries];
    int chaincount[missionslots];
    uint8_t routeset[missionspheres][missionspheres];  // 1 where the set names a route
    uint8_t routeto[missionspheres][missionspheres];   // the transport of that route
    MissionMessage messages[maxmissionmessages];
    int messagecount;  // messages before the empty one that ends the list

    ScriptSet();
    // Each adds one record, or returns 0 when the table has no room for it.
    int addtimed(int script, const ScriptEvent &event);
    int addchain(int slot, const ScriptEvent &entry);
    int addmessage(const MissionMessage &message);
};

// Deletes every event of every script and chain, sets every cursor to 0 and
// starts the mission's clock again (below).
void clearmissionevents();

// Puts a staged set into the world: clears every slot of the tables, fills
// them, sets each cursor to 1 where its script or chain received events and
// to 0 elsewhere, writes the set's routes (other routes stay), the messages
// into `mission` (when given) and `teammode` := gamemode.
void installscriptset(const ScriptSet &set, MissionState *mission, uint8_t gamemode);

// The mission's clock, which the timed events follow: `gametime` less the
// time the game stood paused since the mission started, so a mission waits
// while its pilot sits in the menu or has pressed Pause (`gametime` itself
// runs on for everything else). It starts at 0 with the deployment, which
// restarts `gametime` at 0.
//
// Once per turn of the frame loop, before the timed step: the time since the
// previous turn counts as paused when the game stood paused since then;
// `paused` is the game's state from this turn on. A clock that went back
// counts as no time.
void followmissionclock(int paused);
// The mission's time: `gametime` less the pauses.
int32_t missiontime();

// The frame loop's timed step: while script 0 has a cursor and the mission's
// time is past the time of the event at it, raise that event through `GCB`
// and move on. An event whose time equals the mission's time waits for the
// next turn.
void runtimedevents();
