// The demo reader on arbitrary bytes: the header block and then every
// record to the end, with the power-up count taken from the first byte as
// a map would give it.
#include <cstddef>
#include <cstdint>

#include "formats/dgz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static DgzHeaderBlock block;
    static DgzRecord record;
    ByteReader r(data, size);
    int numpowerups = size > 0 ? data[0] % (dgzmaxpowerups + 1) : 0;
    if (!dgzreadplayers(r, &block) || !dgzreadworld(r, numpowerups, &block)) return 0;
    uint32_t time;
    uint8_t type;
    while (dgzreadhead(r, &time, &type))
        if (!dgzreadpayload(r, type, numpowerups, &record)) break;
    return 0;
}
