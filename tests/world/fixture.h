// Small world fixtures shared by the world tests and the benchmark: records
// and entries written directly, the way the map loader leaves them.
#pragma once

#include <string>
#include <vector>

#include "world/hooks.h"
#include "world/rock.h"
#include "world/vector.h"

struct Player;

// Sphere s with its record and entry (255 + s); raises numspheres to cover it.
Sphere *addsphere(int s, float radius, int shape);
// Rock i in sphere s, present in its entry (83 + i); raises numrocks.
Rock *addrock(int i, float x, float y, float z, float radius, int s);

// A pilot of class cls created in slot, at rest at p in sphere 1, flying
// straight along -z with its throttle shut and its respawn flash over, its
// entry where it was drawn; its computer pilot keeps the inputs (mode 3).
Player &restingpilot(int slot, int cls, Vector p);

// Debug lines the world sent through its hook since the last clear.
extern std::vector<std::string> loggedlines;
// Points the world's debug hook at loggedlines and clears it.
void capturelog();
