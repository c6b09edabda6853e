// libFuzzer target of the navigation grids' build: a small map's text read
// into an empty world (map_fuzz.cpp fuzzes the reading itself), then one
// grid built per sphere from the spheres and rocks it admitted, as a map
// load ends. Inputs stay small: every sphere costs a whole grid.
//
// The grids (close to a megabyte each) are kept from one input to the next,
// as the game keeps them from one map to the next: the build rebuilds every
// cell of a kept grid, so nothing of the last input shows through, and an
// input costs no fresh pages per sphere.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "world/mapfile.h"
#include "world/navgrid.h"
#include "world/random.h"
#include "world/tables.h"
#include "world/vehicles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static int filled = 0;
    if (!filled) {
        fillvehicletables();
        filled = 1;
    }
    NavGrid *kept[maxspheres];
    std::memcpy(kept, navgrids, sizeof kept);
    std::memset(navgrids, 0, sizeof navgrids);
    resetworld();
    std::memcpy(navgrids, kept, sizeof kept);
    zsrand(1);
    readmaptext("fuzz.map", reinterpret_cast<const char *>(data), size);
    buildnavgrids();
    return 0;
}
