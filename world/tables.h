// The world's global tables. Every object has a fixed entry in `positions`
// by kind and index; hit tests, collisions, pickups, the radar, sound, lights
// and the network read and write entries, never the records themselves.
// Records live behind fixed tables of pointers (null = empty place).
#pragma once

#include <cstdint>

#include "world/flag.h"
#include "world/limits.h"

struct Player;
struct Rock;
struct Sphere;
struct Transport;
struct Powerup;
struct NavGrid;

// One object's entry: seven floats.
struct PositionEntry {
    float x, y, z;
    float radius;     // used by hit, collision and pickup tests
    float state;      // EntryState: absent, present, destroyed or a pending hit
    float lasthit;    // slot whose projectile or action set the last hit code
    float spherenum;  // sphere the object is in (a whole number)
};
static_assert(sizeof(PositionEntry) == 7 * sizeof(float), "seven floats");

// The state of an entry. Every code other than absent, present and
// destroyed is a hit waiting for the victim's own step to turn it into damage.
enum EntryState {
    stateabsent = 0,
    statepresent = 1,
    hitmissile = 2,
    hitshell = 3,  // shells and autocannon rounds
    statedestroyed = 5,
    hitcollision = 7,  // a player or a rock
    hitwall = 8,
    hitnuke = 9,
    hithive = 10,
    hitmsn = 11,
    hitemd = 12,
};

// A start point of the map: position and sphere, all floats.
struct StartPoint {
    float x, y, z, sphere;
};

extern PositionEntry positions[numpositions];

extern Sphere *spheres[maxspheres];
extern int numspheres;
extern Rock *rocks[maxrocks];
extern int numrocks;
extern Transport *transports[maxtransports];
extern int numtransports;
extern Powerup *powerups[maxpowerups];
extern int numpowerups;
extern NavGrid *navgrids[maxspheres];  // one per sphere, counted by numspheres
extern Player *players[playerslots];   // by slot

extern Flag flags[numflags];
extern uint8_t routes[maxspheres][maxspheres];  // transport to take from sphere a toward b
extern StartPoint startups[maxstartups];
extern float spherepoints[numspherepoints][3];
extern char playernames[playerslots][playernamelength];
extern int numturrets;  // turret k occupies slot k + 2

// World scalars.
extern int8_t myid;            // the local pilot's slot
extern uint8_t teammode;       // GameMode
extern int8_t itguy;           // the it-player of modes 4 and 7
extern int8_t netmaster;       // the client that broadcasts the shared state
extern int32_t connected;      // 1 while connected to a server
extern uint8_t betweenlevels;  // 1 between the end of a level and the next
extern int32_t myspherenum;    // the local pilot's sphere
extern int32_t playercount;    // occupied slots 1..62, counted each step
extern uint8_t pilotsrescued;  // replacement pilots picked up in this mission
extern float pulse;            // (sin(gametime * 0.025) + 1) / 2
extern int32_t lastitscore;    // time of the last timed it-score, cs

// Pilots waiting for the main loop to move them to the holding sphere and
// respawn them, in the order their requests came. A queue rather than one
// slot, so that two pilots whose timers end in the same step both respawn;
// a pilot already waiting is not queued twice. Cleared by resetworld.
void requestrespawn(int slot);
// The next waiting pilot's slot, or 0 when none waits.
int takerespawnrequest();

// The clock the client keeps and the world reads: centiseconds since the
// frame loop started, and the motion factor of this frame.
extern int32_t gametime;
extern float framescale;

// Game modes.
enum GameMode {
    modefree = 0,
    modeteamgame = 1,
    modetag = 4,
    modeconversion = 5,
    modeteamspawn = 6,
    moderuvozav = 7,
    modeflaggame = 8,
};

// Entry numbers by kind and index.
inline int playerentry(int slot) { return playerentries + slot; }
inline int powerupentry(int index) { return powerupentries + index; }
inline int rockentry(int index) { return rockentries + index; }
inline int transportentry(int index) { return transportentries + index; }
inline int sphereentry(int sphere) { return sphereentries + sphere; }

// Range checks for indexes that may come from a file or the network: a
// value that fails names nothing, and the caller does nothing with it.
inline int validentry(int n) { return n >= 0 && n < numpositions; }
inline int validslot(int slot) { return slot >= 0 && slot < playerslots; }
inline int validpilot(int slot) { return slot >= firstpilot && slot <= lastpilot; }
inline int validsphere(int s) { return s >= 0 && s < maxspheres; }
inline int validgamemode(int mode) { return mode >= modefree && mode <= modeflaggame; }
// A sphere that the loaded map defines and that has a record.
inline int loadedsphere(int s) { return validsphere(s) && s < numspheres && spheres[s] != nullptr; }
// A code that may stand in an entry's state (and in a hittarget message).
int validstate(int code);

// Puts the world back to how the program starts: deletes the records the
// world holds, empties every table and count, clears `positions`, the flags,
// routes, start points, sphere points and names, the scalars and the clock,
// what the last step left for the next (worldstep.h: the sphere's speed, the
// impact, the contact's bearing, the shield's last energy) and the scratch
// frame. The hooks, the random generator and the mission's outcome
// (clearoutcome) are left alone.
void resetworld();
