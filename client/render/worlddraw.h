// The GL halves of the world's placed records: rock and sphere shells, jump
// gates, power-ups, particles, vapour trails and shells, and the sprite turn
// that faces the viewer. The world's records declare these draws; the state
// a draw records for the simulation lives in the world's own halves.
#pragma once

#include <cstdint>

// Turns the current GL matrix so a sprite at the point faces the eye. A
// point at the eye has no direction and is left unturned.
void faceeye(float x, float y, float z);
// Calls a display list a record names; list 0 (a record with no shape
// set) draws nothing instead of raising a GL error.
void calllist(uint32_t list);
// Binds entry i of the texture table; an index outside it or an empty
// entry binds nothing.
void bindtexture(int i);
