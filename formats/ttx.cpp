// ".ttx" texture files: mip levels, writing and bounded reading.
#include "formats/ttx.h"

#include <cstring>

#include "formats/bytereader.h"

// Packs raw pixels into gzip files and reads them back under a fixed size bound. A skin's levels
// lie back to back, largest first, so a level's offset is the sum of the sizes before it: level 2
// starts at 196608 + 49152 = 245760. Building the levels and finding one in a file both rest on
// that layout.
size_t ttxleveloffset(int level) {
    size_t at = 0;
    for (int l = 0; l < level; l++) at += size_t(ttxlevelsize(l)) * ttxlevelsize(l) * 3;
    return at;
}

int ttxlevelsize(int level) { return ttxsize >> level; }

void makettxlevels(const uint8_t *rgb, uint8_t *out) {
    memcpy(out, rgb, ttxpicturebytes);
    for (int level = 1; level < ttxlevels; level++) {
        // Source and target share one buffer, so the levels must be made in order.
        const uint8_t *from = out + ttxleveloffset(level - 1);
        uint8_t *to = out + ttxleveloffset(level);
        int side = ttxlevelsize(level), big = side * 2;
        for (int y = 0; y < side; y++)
            for (int x = 0; x < side; x++)
                for (int c = 0; c < 3; c++) {
                    int sum = from[((2 * y) * big + 2 * x) * 3 + c] + from[((2 * y) * big + 2 * x + 1) * 3 + c] +
                              from[((2 * y + 1) * big + 2 * x) * 3 + c] + from[((2 * y + 1) * big + 2 * x + 1) * 3 + c];
                    // Adding 2 rounds to nearest: a sum of 10 gives 3. Four bytes sum to at most
                    // 1020, which gives 255.
                    to[(y * side + x) * 3 + c] = uint8_t((sum + 2) / 4);
                }
    }
}

int writettx(const char *path, const uint8_t *rgb) {
    std::vector<uint8_t> levels(ttxmipbytes);
    makettxlevels(rgb, levels.data());
    return writegzipfile(path, levels.data(), levels.size());
}

int writettxpicture(const char *path, const uint8_t *rgb) { return writegzipfile(path, rgb, ttxpicturebytes); }

int writettxstrip(const char *path, const uint8_t *rgba, size_t rows) {
    if (rows > ttxmaxstriprows) return 0;
    return writegzipfile(path, rgba, rows * ttxstriprowbytes);
}

size_t readttx(const char *path, uint8_t *out, size_t capacity, int *failure) {
    // Zeros first, so a short file never leaves stale bytes behind; a
    // damaged stream (cut short, or failing its checks) is no texture and
    // leaves nothing.
    memset(out, 0, capacity);
    size_t got = 0;
    // A failed read counts as 0, whatever `got` holds.
    return readgzipstart(path, out, capacity, &got, failure) ? got : 0;
}

int readttxstrip(const char *path, std::vector<uint8_t> *rgba, size_t *rows) {
    *rows = 0;
    if (!readgzipfile(path, rgba, ttxmaxstriprows * ttxstriprowbytes)) return 0;
    *rows = rgba->size() / ttxstriprowbytes;
    // Cuts off an incomplete last row: 2500 bytes become 2 rows, 2048 bytes.
    rgba->resize(*rows * ttxstriprowbytes);
    return 1;
}
