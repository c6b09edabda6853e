// Jump gates: rings in a sphere that send a ship on to another gate. The map
// loader creates and places them; the world step spins and lights the open
// ones; the player step makes the jumps. A gate's destination 0 means none:
// transport 0 is never a destination, and a jump toward it leaves the level.
//
// The record lives from the first map that needs its place until the world
// is reset; a later map reuses it. Transport::draw is the GL half and is
// defined by the client.
#pragma once

#include <cstdint>

#include "world/object.h"

// Radius of a gate's entry in `positions`.
constexpr float transportradius = 10.0f;
// Display lists of the ring and of the gate's surface.
constexpr int32_t transportringmodel = 96;
constexpr int32_t transportsurfacemodel = 97;

struct Transport : Object {
    Matrix drawmatrix;   // copy of orientation made when the gate is drawn
    int8_t spherenum;    // sphere it stands in
    int8_t destination;  // transport a jump leads to; 0 = none
    float colour[3];     // glow and light
    int32_t entry;       // its positions entry, 215 + index
    uint8_t open;        // 1: takes jumps, spins, shines and glows

    Transport();

    // Stores the three; the gate is open exactly when it has a destination.
    void init(int n, int s, int dest);
    // Position and entry (present, radius 10), then a random orientation:
    // three whole-degree turns, roll, yaw and pitch, each zrand() mod 360.
    void place(float x, float y, float z);
    // While open: a slow yaw and a light (throbbing without a destination).
    void update();
    // The state half of a draw: the drawing matrix is the orientation.
    void drawstate() { drawmatrix = orientation; }
    void draw();  // GL half, in the client
};

// The world step's pass over the gates: Transport::update for every gate
// whose entry is not absent.
void updatetransports();

// Removes every gate record and empties the table (used by resetworld).
void cleartransports();
