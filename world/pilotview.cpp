#include "world/steering.h"
#include "world/tables.h"

// The steering's view of a pilot comes from the player record and the ship
// body it flies, which are not part of the world yet: until the player code
// fills this in from players[slot], no slot has a pilot to read and the
// steering leaves its outputs alone.
int readpilotview(int slot, PilotView *view) {
    if (!validslot(slot) || !view || !players[slot]) return 0;
    return 0;
}
