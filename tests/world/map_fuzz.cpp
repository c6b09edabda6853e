// libFuzzer target of the map loader: any bytes as a map's text, loaded over
// an empty world in one of the modes that place flags (or none).
#include <cstddef>
#include <cstdint>

#include "world/mapfile.h"
#include "world/random.h"
#include "world/tables.h"
#include "world/vehicles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static int filled = 0;
    if (!filled) {
        fillvehicletables();
        filled = 1;
    }
    resetworld();
    zsrand(1);
    const uint8_t modes[] = {modefree, modeconversion, modeflaggame};
    teammode = modes[size % 3];
    loadmaptext("fuzz.map", reinterpret_cast<const char *>(data), size);
    return 0;
}
