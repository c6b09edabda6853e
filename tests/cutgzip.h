// Gzip streams cut short, as a writer killed while it wrote leaves them (the
// demo recorder's stream, a copy that stopped, a full disc): the tests of the
// gzip readers make them from real streams.
#pragma once
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// A whole gzip file less its last `drop` bytes.
inline std::vector<uint8_t> cutgzipfile(const std::vector<uint8_t> &file, size_t drop) {
    return std::vector<uint8_t>(file.begin(), file.end() - long(drop < file.size() ? drop : file.size()));
}

// The gzip stream of `plain`, cut right after the deflate data that holds its
// first `keep` bytes: zlib inflates exactly those before it meets the cut. A
// sync flush at `keep` ends that data on a byte, as a writer that flushed
// there and was then killed leaves it. Empty when zlib fails.
inline std::vector<uint8_t> gzipcutafter(const std::vector<uint8_t> &plain, size_t keep) {
    std::vector<uint8_t> out;
    z_stream z{};
    // Window bits 15 + 16: a gzip wrapper, as gzopen writes it.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return out;
    std::vector<uint8_t> chunk(plain.size() + 1024);
    z.next_in = const_cast<uint8_t *>(plain.data());
    z.avail_in = unsigned(keep);
    z.next_out = chunk.data();
    z.avail_out = unsigned(chunk.size());
    int ok = deflate(&z, Z_SYNC_FLUSH) == Z_OK && z.avail_in == 0 && z.avail_out > 0;
    if (ok) out.assign(chunk.data(), chunk.data() + (chunk.size() - z.avail_out));
    deflateEnd(&z);
    return out;
}
