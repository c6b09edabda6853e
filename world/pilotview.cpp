#include "world/steering.h"
#include "world/tables.h"

// The player record (and the ship body it flies) is not part of the world
// yet, so no slot has a pilot to read: the steering does nothing until the
// player code fills this in from players[slot].
int readpilotview(int slot, PilotView *view) {
    if (!validslot(slot) || !view || !players[slot]) return 0;
    return 0;
}
