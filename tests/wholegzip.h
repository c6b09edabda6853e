// Whether a file is one gzip stream that ends with its trailer: a stream that
// an exit cut off reads as far as it goes and then fails here. The tests of
// recordings use it to tell a closed recording from one left open.
#pragma once
#include <zlib.h>

inline int wholegzip(const char *path) {
    gzFile g = gzopen(path, "rb");
    if (!g) return 0;
    char chunk[65536];
    int n;
    while ((n = gzread(g, chunk, sizeof chunk)) > 0) {
    }
    return gzclose(g) == Z_OK && n == 0;
}
