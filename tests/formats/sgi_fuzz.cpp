// libFuzzer target: any bytes through the SGI reader, then the conversion
// the client uploads from.
#include <cstddef>
#include <cstdint>

#include "formats/sgi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    SgiImage img;
    if (readsgibytes(data, size, &img)) {
        std::vector<uint8_t> rgba;
        convertsgi(img, 4, 64, 64, &rgba);
    }
    return 0;
}
