/*
 * Puts pilots, spheres and rocks straight into the world's global arrays and the matching entries
 * of positions, so a scene can be set up without loading a map. Debug text goes the other way:
 * capturelog points the world's hook at a local formatter, which appends each line to loggedlines
 * for a test to read.
 */
#include "fixture.h"

#include <cstdarg>
#include <cstdio>

#include "world/hooks.h"
#include "world/player.h"
#include "world/tables.h"

std::vector<std::string> loggedlines;

Player &restingpilot(int slot, int cls, Vector p) {
    createplayer(slot, cls);
    Player &pl = *players[slot];
    pl.setsphere(1);
    pl.placebodies(p);
    pl.ship.drawstate();
    positions[slot].x = p.x;
    positions[slot].y = p.y;
    positions[slot].z = p.z;
    pl.hitflash = 0.0f;
    pl.speed = 0.0f;
    pl.pilot.pilotmode = 3;
    // Inputs centre on 0.5, but channel 2 is the throttle, shut at 1, so it is overwritten after
    // the loop.
    for (int k = 0; k < 4; k++) pl.controls[k] = pl.appliedcontrols[k] = 0.5f;
    pl.controls[2] = pl.appliedcontrols[2] = 1.0f;
    return pl;
}

namespace {

void logline(const char *format, ...) {
    char line[debuglinelength];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    loggedlines.push_back(line);
}

}  // namespace

void capturelog() {
    loggedlines.clear();
    worldhooks.dprint = logline;
}

Sphere *addsphere(int s, float radius, int shape) {
    if (!spheres[s]) spheres[s] = new Sphere;
    Sphere *sphere = spheres[s];
    sphere->radius = radius;
    sphere->shape = int8_t(shape);
    sphere->spherenum = int8_t(s);
    sphere->entry = sphereentry(s);
    positions[sphere->entry] = {0.0f, 0.0f, 0.0f, radius, float(statepresent), 0.0f, float(s)};
    // The count only grows: adding sphere 3 before sphere 2 leaves it at 4.
    if (numspheres < s + 1) numspheres = s + 1;
    return sphere;
}

Rock *addrock(int i, float x, float y, float z, float radius, int s) {
    if (!rocks[i]) rocks[i] = new Rock;
    Rock *rock = rocks[i];
    rock->position = Vector(x, y, z);
    rock->radius = radius;
    rock->spherenum = int8_t(s);
    rock->entry = rockentry(i);
    positions[rock->entry] = {x, y, z, radius, float(statepresent), 0.0f, float(s)};
    if (numrocks < i + 1) numrocks = i + 1;
    return rock;
}
