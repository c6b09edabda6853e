// libFuzzer target of the map loader: any bytes as a map's text, loaded over
// an empty world in one of the modes that place flags (or none).
//
// The navigation grids (close to a megabyte each) are kept from one input to
// the next, as the game keeps them from one map to the next: the loader
// rebuilds every cell of a kept grid, so nothing of the last input shows
// through, and an input costs no fresh pages per sphere.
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
    const uint8_t modes[] = {modefree, modeconversion, modeflaggame};
    teammode = modes[size % 3];
    loadmaptext("fuzz.map", reinterpret_cast<const char *>(data), size);
    return 0;
}
