// The world as a whole: building the start world once at program start, and
// stepping everything in it by one frame. Also the step's shared values that
// other parts of the world read.
#pragma once

#include <cstdint>

#include "world/limits.h"

// The map every start world is built from, whatever the settings named.
constexpr const char *startmapname = "m2.map";
// The pilot name that means "never chosen": a login name replaces it.
constexpr const char *unnamedpilot = "PILOT";
// The name field a pilot name is cut to when it comes from the login name.
constexpr int loginnamelength = 10;

// What the start world takes from the pilot's settings. The client copies
// its settings in before initgamedata and reads the name back after it
// (the login name may have replaced it).
struct PilotSettings {
    int32_t vehicle;              // vehicle class of the local pilot
    int32_t team;                 // 0..6
    char name[playernamelength];  // the pilot's name
};
extern PilotSettings pilotsettings;

// Speed factor of the local pilot's sphere, refreshed every step (1 before
// the first); the nuke's flight reads it.
extern float spherespeed;
// Strength of the last collision or wall impact, computed by the contact
// code and read by the damage of hit codes 7 and 8 in the same step.
extern float impact;
// Bearing of the last contact, degrees, for the force-feedback effects.
extern int32_t ffbearing;
// Energy of the local pilot at the end of its previous step (the low-shield
// warning sounds when it falls through 10).
extern float lastenergy;

// Fills the craft and equipment tables and builds the start world: the start
// map, the local pilot in the first free slot (myid), the "Environment"
// pseudo-pilot in slot 0 and the sphere points. Returns 0 when the start
// map could not be read (the world is then built without it), else 1.
int initgamedata();

// Advances the whole world by one frame: gates, rocks, the spinning shell,
// every pilot in slot order, the flags, the powerups, the timed it-score and
// the demo turn.
void updateworld();

// The state half of drawing the pilots: every living pilot's ship records
// where it is drawn (Ship::drawstate), and the player step copies that point
// into the pilot's entry. The scene does this for the local pilot and the
// pilots in its sphere; a headless observer passes anysphere to see them all.
constexpr int anysphere = -1;
void scenestate(int sphere);
