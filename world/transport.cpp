/*
 * Sets up the jump gates, spins and lights the open ones, and frees them all. init must run before
 * place, which relies on the entry number and sphere stored there; with an invalid entry number,
 * place still sets position and orientation but publishes nothing in the positions table.
 */
#include "world/transport.h"

#include "world/hooks.h"
#include "world/scangrid.h"
#include "world/random.h"
#include "world/tables.h"

namespace {

constexpr float pi = 3.14159265358979f;

float wholedegrees() { return float(zrandmod(360)) * pi * (1.0f / 180.0f); }

}  // namespace

Transport::Transport() : spherenum(0), destination(0), entry(0), open(1) {
    colour[0] = 0.3f;
    colour[1] = 0.3f;
    colour[2] = 1.0f;
}

void Transport::init(int n, int s, int dest) {
    entry = n;
    spherenum = int8_t(s);
    destination = int8_t(dest);
    open = dest != 0 ? 1 : 0;
}

void Transport::place(float x, float y, float z) {
    position = Vector(x, y, z);
    if (validentry(entry)) {
        PositionEntry &e = positions[entry];
        e.x = x;
        e.y = y;
        e.z = z;
        e.radius = transportradius;
        e.state = float(statepresent);
        e.spherenum = float(spherenum);
        entrymoved(entry);
    }
    // The draws are taken one by one, in this order.
    float roll = wholedegrees();
    turn(turnroll, roll);
    float yaw = wholedegrees();
    turn(turnyaw, yaw);
    float pitch = wholedegrees();
    turn(turnpitch, pitch);
}

void Transport::update() {
    if (!open) return;
    // About 1.06 degrees when framescale is 1.
    turn(turnyaw, framescale * pi * (1.0f / 170.0f));
    // init closes a gate that has no destination, so the pulsing level, between 0 and 8, shows
    // only if open was set some other way.
    float level = destination != 0 ? 8.0f : 8.0f * pulse;
    worldhooks.addlight(position.x, position.y, position.z, spherenum, colour[0] * level, colour[1] * level,
                        colour[2] * level, 1.0f);
}

void updatetransports() {
    for (int i = 0; i < numtransports && i < maxtransports; i++) {
        Transport *t = transports[i];
        if (!t || !validentry(t->entry) || positions[t->entry].state == float(stateabsent)) continue;
        t->update();
    }
}

void cleartransports() {
    // Covers every place in the table, whatever numtransports says.
    for (Transport *&t : transports) {
        delete t;
        t = nullptr;
    }
    numtransports = 0;
}
