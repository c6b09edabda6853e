// Seams: the drawing of the autocannon rounds, missiles, HiVE, nuke, EMD
// and MSN arrives with the secondary weapons' drawing, which replaces this
// file. Until then a pilot's secondaries fly, hit and light the scene but
// are not drawn.
#include "world/ship.h"

void Ship::drawrounds() {}
void Ship::drawmissiles() {}
void Ship::drawhive() {}
void Nuke::draw() {}
void Emd::draw() {}
void Msn::draw() {}
