// libFuzzer target: any bytes as a ".mvy" movie and as an effect block
// (gzip streams, or plain bytes, which zlib passes through). Nothing may be
// read or written out of bounds; an accepted header fits the movie texture.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "formats/mvy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    MvyHeader h;
    if (parsemvyheader(data, size, &h) && (h.width > mvymaxside || h.height > mvymaxside)) std::abort();

    static char path[64];
    if (!path[0]) std::snprintf(path, sizeof path, "/tmp/mvy_fuzz_%d.mvy", int(getpid()));
    FILE *f = std::fopen(path, "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    MvyStream s;
    if (s.open(path)) {
        std::vector<uint8_t> frame(mvyframebytes(s.header));
        for (uint32_t i = 0; i < s.header.count && i < 4; i++)
            if (s.readframe(frame.data()) > int(frame.size())) std::abort();
    }
    static uint8_t block[effectblockbytes];
    readeffectblock(path, block);
    unlink(path);
    return 0;
}
