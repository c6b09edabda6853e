// Map files: text world layouts read word by word, in six sections that may
// stand in any order (SPHERES, ROCKS, TRANSPORTS, POWERUPS, STARTUPS,
// TURRETS), each opened by its keyword and the number of its records.
//
// A map comes from outside (a server names it, a demo holds its name), so
// the loader trusts nothing in it: the name must be a bare file name in the
// working directory (the data directory the programs run in), every word is
// read bounded, and every record is checked before anything of the world
// changes. A record that fails is refused and logged, never half-applied.
// Sphere and transport numbers are named by other records, so one bad
// record there refuses its whole section (it then counts as empty); a bad
// rock, powerup, start point or turret is left out and the records after it
// move up.
#pragma once

#include <cstddef>

#include "formats/filename.h"
#include "formats/mapwords.h"
#include "world/limits.h"

// Turret k takes player slot k + 2, so slots 2..62 hold at most 61.
constexpr int firstturretslot = 2;
constexpr int maxturrets = lastpilot - firstturretslot + 1;
// A map file's name: a bare name of up to this many bytes with ".map".
constexpr int mapnamelength = 256;
// Coordinates and rock radii beyond this lie outside every sphere.
constexpr float maxmapcoordinate = 2.0f * maxsphereradius;

// Loads the map: the file is `name` when it ends in ".map" (compared
// case-sensitively), else `name` followed by ".map". Fills the world's
// tables, places the flags of conversion and flaggame, creates the turrets
// and builds one navigation grid per sphere. Leaves myid at 0: every caller
// sets it again. Returns 1 when the file was read; 0 when the name is not a
// bare file name or the file cannot be opened or read ("Map file %s open
// failed" is logged), and then the world is left as it was.
int loadmap(const char *name);

// The same from a map's text already in memory (what loadmap does once the
// file is read); `name` only goes to the log. Returns 1.
int loadmaptext(const char *name, const char *text, size_t length);

// loadmaptext short of its last step: the world's tables, flags and turrets
// from the text, without the navigation grids (buildnavgrids makes them from
// the tables). Returns 1.
int readmaptext(const char *name, const char *text, size_t length);

// The file name loadmap opens for `name`, into out. 0 when the name is not
// a bare file name or the result would not fit.
int mapfilename(const char *name, char *out, size_t size);
