/*
 * Places and spins rocks, and gives sphere shells their look and environment. Placing copies the
 * geometry into the object table and then draws the axis and speed, which update turns into an
 * angle. Both placing and constructing a shell use up random draws, so their order affects every
 * later draw.
 */
#include "world/rock.h"

#include <cmath>

#include "world/hooks.h"
#include "world/scangrid.h"
#include "world/random.h"
#include "world/tables.h"

Rock::Rock() : entry(0), spherenum(1), radius(0.0f), spinspeed(0.0f), spinangle(0.0f), model(0), texture(0) {}

Vector drawspinaxis() {
    // Separate statements fix the order of the draws, which function arguments would not.
    int x = zrandmod(100);
    int y = zrandmod(100);
    int z = zrandmod(100);
    if (x == 0 && y == 0 && z == 0) return Vector(0.0f, 0.0f, 1.0f);
    Vector axis{float(x), float(y), float(z)};
    axis.normalize();
    return axis;
}

void Rock::place(float x, float y, float z, float r, int s) {
    spherenum = int8_t(s);
    position = Vector(x, y, z);
    radius = r;
    // Without a valid entry the rock still gets its place and spin, but the table stays untouched.
    if (validentry(entry)) {
        PositionEntry &e = positions[entry];
        e.x = x;
        e.y = y;
        e.z = z;
        e.radius = r;
        e.state = float(statepresent);
        e.lasthit = 0.0f;
        e.spherenum = float(s);
        entrymoved(entry);
    }
    forward = drawspinaxis();
    spinangle = 0.0f;
    // Draws -20 to 19, so -2.0 to 1.9 degrees a step; a draw of 20 leaves the rock still.
    spinspeed = float(zrandmod(40) - 20) * 0.1f;
}

void Rock::update() {
    spinangle += spinspeed;
    if (spinangle >= 360.0f) spinangle -= 360.0f;
}

// A new shell gets its spin axis the way placing draws it; the placing code
// draws another one when the map puts the sphere in place.
Sphere::Sphere() : shape(shapeball), team(0), speedfactor(1.0f), kind(spheretinted) {
    label[0] = '\0';
    colour[0] = colour[1] = colour[2] = 0.0f;
    texture = sphereskintexture;
    model = spheremodel;
    spherenum = 0;
    forward = drawspinaxis();
}

void Sphere::setup(int32_t tex, int32_t list, int32_t newteam, int32_t newkind, float divisor) {
    model = list;
    texture = tex;
    team = newteam;
    kind = newkind;
    speedfactor = 1.0f / divisor;
    switch (kind) {
    case spheretinted:
        colour[0] = colour[1] = colour[2] = 0.0f;
        if (team != 0) {
            // Starts at black, so the colour is defined even if the hook writes nothing; a mean of
            // 0.8 becomes 0.4.
            float mean[3] = {0.0f, 0.0f, 0.0f};
            worldhooks.teamcolour(team, mean);
            for (int c = 0; c < 3; c++) colour[c] = mean[c] * 0.5f;
        }
        break;
    case spheregrey:
        colour[0] = colour[1] = colour[2] = 0.2f;
        break;
    case sphereblue:
        colour[0] = 0.0f;
        colour[1] = 0.3f;
        colour[2] = 0.8f;
        break;
    // Other kinds keep the colour held so far, which in a reused record is the previous setup's.
    default:
        break;
    }
}
