// What destroying a craft is worth, by vehicle class. The world scores the
// kills it sees by it and the dedicated server scores the kills its clients
// report by it, so the two tallies of one battle agree. Header-only: the
// world, which uses no sockets, includes it too.
#pragma once
#include <cstdint>

constexpr int killvalueclasses = 14;  // vehicle classes 0-13
constexpr int32_t killvalues[killvalueclasses] = {300, 250, 250, 420, 425, 475, 200, 475, 200, 200, 200, 300, 250, 420};
