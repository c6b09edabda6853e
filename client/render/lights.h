// The dynamic lights of a frame: glowing things add coloured point lights
// while the world steps, and just before something lit is drawn the lights
// of its sphere nearest to it are loaded into GL lights 1 onward. GL light 0
// is the sun and is never touched here. The list lives for one frame: the
// world step empties it before anything adds to it.
#pragma once

#include <cstdint>

#include "client/config/configlimits.h"

constexpr int maxlights = 256;
// Lights this far (squared) or farther light nothing.
constexpr float lightreach = 40000.0f;
// Linear attenuation while the sphere shell is drawn, and after it.
constexpr float shellattenuation = 0.96f;
constexpr float sceneattenuation = 0.4f;

enum LightKind { pointlight = 0, spotlight = 1 };

struct Light {
    float x, y, z, w;        // w is 1: a point, not a direction
    float r, g, b, a;        // diffuse and specular colour
    float dirx, diry, dirz;  // spot direction
    uint8_t kind;            // LightKind
    int32_t sphere;          // the sphere it shines in
};

extern Light lights[maxlights];
extern int numlights;

// A slot of the nearest-light choice: squared distance and light, -1 for none.
struct LightSlot {
    float distance;
    int light;
};

void addlight(int sphere, float x, float y, float z, float r, float g, float b, float a);
void addspotlight(int sphere, float x, float y, float z, float dirx, float diry, float dirz, float r, float g, float b);
void clearlights();
// The world's light hook: addlight with the world's order of arguments.
void addworldlight(float x, float y, float z, int sphere, float r, float g, float b, float a);

// How many GL lights the dynamic lights may use: the setting kept within
// 0 .. min(7, GL_MAX_LIGHTS - 1), so a large value never writes past the
// slots or names a light GL does not have.
int usablelights();

// The n lights of a sphere nearest to a point, nearest first; equal
// distances keep list order; none at lightreach or beyond. GL-free.
void nearestlights(int sphere, float x, float y, float z, int n, LightSlot *slots);
// The shell's choice: the n lights of a sphere farthest from its centre,
// those that light the shell best. GL-free.
void farthestlights(int sphere, int n, LightSlot *slots);

// Loads the nearest lights of the object's sphere into GL lights 1 onward
// (positions taken through the current model-view matrix) and switches the
// unused ones off. An index outside the object table lights nothing.
void applylights(int object);
// The shell's lights, loaded the same way.
void applyshelllights(int sphere);
// Switches the dynamic GL lights off (the 2-D screens).
void lightsoff();
// Linear attenuation of every dynamic GL light.
void setlightattenuation(float linear);
