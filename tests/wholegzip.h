// Whether a file is a gzip stream read through to its trailer: a stream that
// an exit cut off reads as far as it goes and then fails here. The tests of
// recordings use it to tell a closed recording from one left open. zlib
// reads a file that is no gzip stream as it stands (gzdirect), so an empty
// file or plain text would read "whole": the file must begin with the gzip
// magic and be read through inflation.
#pragma once
#include <zlib.h>

#include <cstdio>

inline int wholegzip(const char *path) {
    FILE *f = std::fopen(path, "rb");
    if (!f) return 0;
    unsigned char magic[2] = {};
    size_t got = std::fread(magic, 1, sizeof magic, f);
    std::fclose(f);
    if (got != sizeof magic || magic[0] != 0x1f || magic[1] != 0x8b) return 0;
    gzFile g = gzopen(path, "rb");
    if (!g) return 0;
    char chunk[65536];
    int n;
    while ((n = gzread(g, chunk, sizeof chunk)) > 0) {
    }
    // Asked after the reads: gzdirect before one would read ahead itself.
    int direct = gzdirect(g);
    return gzclose(g) == Z_OK && n == 0 && !direct;
}
