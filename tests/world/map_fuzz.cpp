// libFuzzer target of the map reader: any bytes as a map's text, read into
// an empty world in one of the modes that place flags (or none). The
// navigation grids that a load builds from the tables afterwards have their
// own target (navgrid_fuzz.cpp): built here they took most of each input's
// time, none of it spent on the text.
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
    readmaptext("fuzz.map", reinterpret_cast<const char *>(data), size);
    return 0;
}
