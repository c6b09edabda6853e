// Potential-field steering: turns a goal point into the four control inputs
// of a computer pilot's ship. Of the 27 grid cells around the ship it prefers
// the free one whose direction best agrees with the way to the goal, then
// rolls and pitches toward the chosen direction; it never yaws.
#pragma once

#include <cstdint>

#include "world/vector.h"

struct NavGrid;

// What one steering decision reads of the pilot: its ship's frame and
// speed, its class's top speed and whether it is a fixed emplacement.
struct PilotView {
    Vector position;
    Vector up;
    Vector forward;
    float speed;
    float maxvelocity;
    int stationary;
};

// Fills *view from the pilot in slot; 0 when the slot is out of range or
// holds no pilot, and the steering then leaves its outputs alone.
int readpilotview(int slot, PilotView *view);

struct Steering {
    int32_t cell[3];  // the ship's grid cell at the last step; the walk starts here
    int32_t owner;    // slot of the pilot's player
    Vector position;  // the ship at the last step
    Vector forward;
    Vector up;
    Vector goal;
    float speed;
    float threshold;        // density from which a neighbour counts as solid
    Vector directions[27];  // unit direction to neighbour (dx+1)*9 + (dy+1)*3 + (dz+1)

    Steering();

    void setgoal(float x, float y, float z);

    // One step for the pilot in `owner`: reads its ship and decides. Returns
    // the density of the chosen cell; outputs are control values 0..1 with
    // 0.5 the centre.
    float steer(const NavGrid &grid, float &pitch, float &roll, float &yaw, float &throttle);

    // The decision itself, from a view of the pilot.
    float steerfrom(const NavGrid &grid, const PilotView &view, float &pitch, float &roll, float &yaw, float &throttle);
};
