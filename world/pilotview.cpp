#include "world/player.h"
#include "world/steering.h"
#include "world/tables.h"
#include "world/vehicles.h"

// The steering's view of a pilot: the frame of the ship body it flies, the
// player's speed, its class's top speed and its computer pilot's stationary
// mark. An empty slot or a class outside the table gives nothing to read.
int readpilotview(int slot, PilotView *view) {
    if (!validslot(slot) || !view || !players[slot]) return 0;
    const Player &p = *players[slot];
    if (!validclass(p.shiptype)) return 0;
    view->position = p.ship.position;
    view->up = p.ship.up;
    view->forward = p.ship.forward;
    view->speed = p.speed;
    view->maxvelocity = vehicleclasses[p.shiptype].maxvelocity;
    view->stationary = p.pilot.stationary;
    return 1;
}
