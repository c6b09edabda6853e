// Rocks and sphere shells as records. Spheres are rocks with more fields:
// their shell is placed and spun with the same machinery, only much larger.
// The records live from the first map that needs their place until the
// world is reset; a later map reuses them and changes only what it sets.
//
// Drawing is split: Rock::draw and Sphere::draw are the GL half and are
// defined by the client; placing, spinning and setting up are here.
#pragma once

#include <cstdint>

#include "formats/mapwords.h"
#include "world/limits.h"
#include "world/object.h"

// The shapes a sphere's shell can have.
enum SphereShape { shapeball = 0, shapecylinder = 1, shapetorus = 2 };

// Environment kinds of a sphere.
enum SphereKind {
    spheretinted = 0,  // lit in its team's colour
    spheregrey = 1,
    sphereblue = 2,     // blue, with the sphere points drawn and no rock spinning
    spherenolight = 3,  // drawn without the main light
    spherespinning = 4  // the shell turns while the local pilot is inside
};

// Display lists and textures the map gives rocks and shells.
constexpr int32_t spheremodel = 2;
constexpr int32_t cylindermodel = 113;
constexpr int32_t sphereskintexture = 8;
constexpr int32_t rockmodelsmooth = 13;  // rock kind 0
constexpr int32_t rocktexturesmooth = 7;
constexpr int32_t rockmodelmetal = 7;  // rock kind 1
constexpr int32_t rocktexturemetal = 19;

struct Rock : Object {
    int32_t entry;     // its positions entry: 83 + index, or 255 + number for a sphere
    int8_t spherenum;  // sphere it is in
    float radius;      // also the scale of its model
    float spinspeed;   // degrees added to spinangle every step
    float spinangle;   // degrees about the spin axis (forward)
    int32_t model;     // display list
    int32_t texture;   // index into the texture table

    Rock();

    void setentry(int n) { entry = n; }
    // Puts the rock at (x, y, z) in sphere s, writes its entry (present,
    // lasthit 0) and draws a new spin axis and spin speed.
    void place(float x, float y, float z, float r, int s);
    void setlook(int32_t list, int32_t tex) {
        model = list;
        texture = tex;
    }
    // The spin step: the angle wraps once at 360; a negative spin keeps
    // decreasing without wrapping.
    void update();
    void draw();  // GL half, in the client
};

struct Sphere : Rock {
    int8_t shape;                   // SphereShape
    char label[spherelabellength];  // file name of the sphere's skin texture
    float colour[3];                // light and fog colour
    int32_t team;                   // owning team 0..6
    float speedfactor;              // motion in the sphere is multiplied by it
    int32_t kind;                   // SphereKind

    // Also draws a spin axis, as placing does: three draws in a row.
    Sphere();

    // Model list, texture, team, kind and speed factor 1 / divisor; the
    // colour follows the kind (a kind outside the table keeps its colour).
    // The caller passes a divisor that is not 0.
    void setup(int32_t tex, int32_t list, int32_t newteam, int32_t newkind, float divisor);
    void draw();  // GL half, in the client
};

// Draws a spin axis: x, y and z each zrand() mod 100, in that order, made a
// unit vector. Three zero draws have no direction: the axis is then
// (0, 0, 1), and the draws are still taken.
Vector drawspinaxis();
