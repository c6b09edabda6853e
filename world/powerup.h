// Power-ups: pickups floating in a sphere. The map places up to 20; each
// spins, glows green, and once taken comes back at a random free place after
// a delay. Online every client keeps its own copies and the netmaster's sync
// brings them into line.
//
// Absent (entry state 0) until its delay has passed, then present until a
// pickup or a relocation. The record lives from the first map that needs its
// place until the world is reset; a later map reuses it. Powerup::draw and
// Powerup::drawglow are the GL half and are defined by the client.
#pragma once

#include <cstdint>

#include "world/object.h"

constexpr float powerupradius = 1.0f;
// A powerup without random respawn comes back only after this long, cs.
constexpr int32_t powerupnorespawn = 1440000;
// Online, an untaken powerup moves after this long, cs...
constexpr int32_t powerupmoveafter = 18000;
// ... and its light throbs from this age on.
constexpr int32_t powerupthrobafter = 16501;
// Sound table slot of a powerup coming into play.
constexpr int powerupsound = 22;
constexpr int powerupsoundvolume = 127;
// Display list of the green glow.
constexpr int32_t powerupglowmodel = 91;

struct Powerup : Object {
    int32_t spin;           // degrees, 0..359
    uint8_t randomrespawn;  // 1: back after a random delay; 0: after 1,440,000 cs
    int32_t respawndelay;   // cs from spawntime until it comes into play
    int32_t spawntime;      // gametime of the last placement
    uint8_t spherenum;
    int32_t kind;         // equipment kind
    int32_t amount;       // how much a pickup gives
    int32_t entry;        // its positions entry, 63 + index
    int32_t fixedamount;  // fixed by the map; 0 = the kind's random amount

    Powerup();

    // Stores both, then respawns (which draws a free place in the current
    // sphere).
    void setkind(int n, int k);
    // The map's placement: absent but due, so it comes into play in its next
    // update.
    void place(float x, float y, float z, int s);
    // A random free place after a pickup or a relocation: the position's
    // three draws, the delay's (random respawn only), the amount's (only when
    // not fixed), in that order.
    void respawn();
    void update();
    // The glow's alpha: full until the light starts to throb, then pulse.
    float glowalpha() const;
    void draw();      // GL half, in the client
    void drawglow();  // GL half, in the client
};

// Removes every powerup record and empties the table (used by resetworld).
void clearpowerups();
