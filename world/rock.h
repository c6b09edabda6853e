// Rocks and sphere shells as records. Spheres are rocks with more fields:
// their shell is placed and spun with the same machinery, only much larger.
// This header holds the records' layout and constructors; placing, spinning,
// setting up and drawing them belong with the map and the scene.
#pragma once

#include <cstdint>

#include "world/limits.h"
#include "world/object.h"

// The shapes a sphere's shell can have.
enum SphereShape { shapeball = 0, shapecylinder = 1, shapetorus = 2 };

struct Rock : Object {
    int32_t entry;       // its positions entry: 83 + index, or 255 + number for a sphere
    int8_t spherenum;    // sphere it is in
    float radius;        // also the scale of its model
    float spinspeed;     // degrees added to spinangle every step
    float spinangle;     // degrees about the spin axis (forward)
    int32_t model;       // display list
    int32_t texture;     // index into the texture table

    Rock();
};

struct Sphere : Rock {
    int8_t shape;                   // SphereShape
    char label[spherelabellength];  // file name of the sphere's skin texture
    float colour[3];                // light and fog colour
    int32_t team;                   // owning team 0..6
    float speedfactor;              // motion in the sphere is multiplied by it
    int32_t kind;                   // environment kind 0..4

    Sphere();
};
