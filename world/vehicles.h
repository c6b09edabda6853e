// The constant tables of every craft and every piece of equipment, filled
// once at world start and read by index afterwards.
#pragma once

#include <cstdint>

#include "world/limits.h"

struct VehicleClass {
    char name[vehiclenamelength];
    char shortname[vehicleshortnamelength];
    uint8_t maxmissiles;        // a missile pickup is cut to this
    int32_t model;              // exterior model display list
    int32_t flamemodel;         // exterior engine flame
    int32_t cockpitmodel;       // cockpit view model
    int32_t cockpitflamemodel;  // cockpit view flame
    uint8_t defaultsecondary;   // secondary weapon at creation and respawn
    int32_t defaultcount;       // its ammunition
    float rollrate;
    float pitchrate;  // negative: pitches the same way as the stick
    float yawrate;
    float maxvelocity;  // never 0: the player step divides by it
    float maxthrust;
    float drag;
    float flamescale;
    float cockpitflamescale;
    float shields;     // energy at creation and respawn
    float maxshields;  // a shield pickup raises energy to at most this
    float minspeed;    // speed at respawn; drag stops here
    int32_t scorevalue;
    uint8_t hasgun;          // the primary trigger fires shells
    uint8_t firessecondary;  // a computer pilot may fire the secondary
    uint8_t stationary;      // a fixed emplacement
};

// Equipment kinds: the kind is also the secondary-weapon number, the
// powerup kind and the index into a player's inventory.
enum EquipmentKind {
    kindmissile = 1,
    kindmsn = 2,
    kindhive = 3,
    kindemd = 4,
    kindautocannon = 5,
    kindnuke = 6,
    kindoffradar = 7,     // the holder is off radar
    kindseeoffradar = 8,  // may target players that are off radar
    kindshields = 9,
    kindpilot = 10,
};

struct Equipment {
    char name[vehiclenamelength];            // "Attached %s x %d"
    char shortname[vehicleshortnamelength];  // the front end's "Weapon:"
    int32_t respawnrange;                    // cs of random wait after 1,100 cs
    int32_t amountbase;
    int32_t amountrange;
    int32_t model;   // powerup display list
    float minrange;  // a computer pilot fires only beyond this
    float maxrange;  // ... and within this
    float cone;      // ... and within this angle off its nose, radians
};

extern VehicleClass vehicleclasses[numvehicleclasses];
extern Equipment equipment[numequipment];

// Writes every value of both tables; the kinds without a record are all
// zero. The first step of building the world.
void fillvehicletables();

inline int validclass(int c) { return c >= 0 && c < numvehicleclasses; }
inline int validkind(int k) { return k >= 0 && k < numequipment; }

// 1,100 + zrand() mod respawnrange: the wait of a randomly reappearing
// powerup. One draw is always made; a range of 0 adds nothing. A kind
// outside the table draws nothing and gives 0.
int equipmentrespawndelay(int kind);
// amountbase + zrand() mod amountrange, with the same rules.
int equipmentamount(int kind);
