// Small world fixtures shared by the world tests and the benchmark: records
// and entries written directly, the way the map loader leaves them.
#pragma once

#include <string>
#include <vector>

#include "world/hooks.h"
#include "world/rock.h"

// Sphere s with its record and entry (255 + s); raises numspheres to cover it.
Sphere *addsphere(int s, float radius, int shape);
// Rock i in sphere s, present in its entry (83 + i); raises numrocks.
Rock *addrock(int i, float x, float y, float z, float radius, int s);

// Debug lines the world sent through its hook since the last clear.
extern std::vector<std::string> loggedlines;
// Points the world's debug hook at loggedlines and clears it.
void capturelog();
