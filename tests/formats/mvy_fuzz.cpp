// libFuzzer target: any bytes as a ".mvy" movie and as an effect block
// (gzip streams, or plain bytes, which zlib passes through). Nothing may be
// read or written out of bounds; an accepted header fits the movie texture.
//
// The readers open paths, as the game does. The input reaches them as a
// file that lives in memory only (a memfd reopened through /proc), so no
// input costs a disk write and the readers under test are the game's own.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "formats/mvy.h"

namespace {

const char *memoryfile() {
    static char path[64];
    if (!path[0]) {
        int fd = memfd_create("mvy_fuzz", 0);
        if (fd < 0) std::abort();
        std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    }
    return path;
}

void fill(const char *path, const uint8_t *data, size_t size) {
    int fd = std::atoi(path + sizeof "/proc/self/fd/" - 1);
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    MvyHeader h;
    if (parsemvyheader(data, size, &h) && (h.width > mvymaxside || h.height > mvymaxside)) std::abort();

    const char *path = memoryfile();
    fill(path, data, size);

    // One buffer of the largest frame for the whole run; a frame sits at its
    // end, so a reader that writes past the frame writes past the buffer.
    static std::vector<uint8_t> frames(size_t(mvymaxside) * mvymaxside * 3);
    MvyStream s;
    if (s.open(path)) {
        size_t bytes = mvyframebytes(s.header);
        if (bytes > frames.size()) std::abort();
        uint8_t *frame = frames.data() + (frames.size() - bytes);
        for (uint32_t i = 0; i < s.header.count && i < 4; i++)
            if (s.readframe(frame) > int(bytes)) std::abort();
    }
    static uint8_t block[effectblockbytes];
    readeffectblock(path, block);
    return 0;
}
