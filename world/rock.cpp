#include "world/rock.h"

Rock::Rock()
    : entry(0), spherenum(1), radius(0.0f), spinspeed(0.0f), spinangle(0.0f), model(0), texture(0) {}

// The shell's random spin axis is drawn by the placing code, which owns the
// order of those draws; the constructor sets only the fixed defaults.
Sphere::Sphere() : shape(shapeball), team(0), speedfactor(1.0f), kind(0) {
    label[0] = '\0';
    colour[0] = colour[1] = colour[2] = 0.0f;
    texture = 8;  // the sphere skin
    model = 2;    // the sphere model
    spherenum = 0;
}
