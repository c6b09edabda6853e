// Bounded reading of binary input and whole-file gzip helpers.
#include "formats/bytereader.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "formats/replacefile.h"
#include "platform/readablefile.h"

ByteReader::ByteReader(const uint8_t *bytes, size_t length) : data(bytes), size(length), pos(0), bad(0) {}

ByteReader::ByteReader(const std::vector<uint8_t> &bytes) : ByteReader(bytes.data(), bytes.size()) {}

void ByteReader::bytes(void *out, size_t n) {
    uint8_t *to = static_cast<uint8_t *>(out);
    size_t have = left() < n ? left() : n;
    if (have) memcpy(to, data + pos, have);
    if (have < n) {
        memset(to + have, 0, n - have);
        bad = 1;
    }
    pos += have;
}

uint8_t ByteReader::u8() {
    uint8_t b = 0;
    bytes(&b, 1);
    return b;
}

uint16_t ByteReader::be16() {
    uint8_t b[2];
    bytes(b, 2);
    return static_cast<uint16_t>(b[0] << 8 | b[1]);
}

uint32_t ByteReader::be32() {
    uint8_t b[4];
    bytes(b, 4);
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

uint16_t ByteReader::le16() {
    uint8_t b[2];
    bytes(b, 2);
    return static_cast<uint16_t>(b[1] << 8 | b[0]);
}

uint32_t ByteReader::le32() {
    uint8_t b[4];
    bytes(b, 4);
    return uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0];
}

void ByteReader::skip(size_t n) {
    if (n > left()) {
        pos = size;
        bad = 1;
        return;
    }
    pos += n;
}

void ByteReader::seek(size_t at) {
    if (at > size) {
        pos = size;
        bad = 1;
        return;
    }
    pos = at;
}

gzFile gzopenregular(const char *path) {
    int fd = platform::openregularfile(path);
    if (fd < 0) return nullptr;
    gzFile f = gzdopen(fd, "rb");
    if (!f) platform::closefailed(fd);
    return f;
}

int readgzipfile(const char *path, std::vector<uint8_t> *out, size_t maxbytes, int *failure) {
    out->clear();
    gzFile f = gzopenregular(path);
    if (!f) {
        if (failure) *failure = gzipnotopened;
        return 0;
    }
    uint8_t chunk[65536];
    int why = 0;
    for (;;) {
        int n = gzread(f, chunk, sizeof chunk);
        if (n < 0) {
            why = gzipdamaged;
            break;
        }
        if (n == 0) break;
        if (out->size() + static_cast<size_t>(n) > maxbytes) {
            why = gziptoolarge;  // a stream that inflates past what the format can hold is refused
            break;
        }
        out->insert(out->end(), chunk, chunk + n);
    }
    gzclose(f);
    if (failure) *failure = why;
    if (why) out->clear();
    return !why;
}

int readwholefile(const char *path, std::vector<uint8_t> *out, size_t maxbytes, int *toolarge) {
    out->clear();
    if (toolarge) *toolarge = 0;
    std::FILE *f = platform::fopenregularfile(path, "rb");
    if (!f) return 0;
    uint8_t chunk[65536];
    size_t n;
    int large = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        if (out->size() + n > maxbytes) {
            large = 1;
            break;
        }
        out->insert(out->end(), chunk, chunk + n);
    }
    int failed = std::ferror(f);
    int why = errno;  // closing may change it
    std::fclose(f);
    errno = why;
    if (toolarge) *toolarge = large;
    if (!large && !failed) return 1;
    out->clear();
    return 0;
}

int gzipbytes(const void *bytes, size_t n, std::vector<uint8_t> *out) {
    out->clear();
    z_stream z{};
    // Window bits 15 + 16: a gzip wrapper, as gzopen writes it.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return 0;
    const uint8_t *p = static_cast<const uint8_t *>(bytes);
    uint8_t chunk[65536];
    int status = Z_OK;
    while (status == Z_OK) {
        if (z.avail_in == 0 && n > 0) {
            // avail_in is an unsigned int: a larger input goes in pieces.
            unsigned step = n > (1u << 30) ? (1u << 30) : static_cast<unsigned>(n);
            z.next_in = const_cast<uint8_t *>(p);
            z.avail_in = step;
            p += step;
            n -= step;
        }
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        status = deflate(&z, n == 0 ? Z_FINISH : Z_NO_FLUSH);
        out->insert(out->end(), chunk, chunk + (sizeof chunk - z.avail_out));
    }
    deflateEnd(&z);
    if (status == Z_STREAM_END) return 1;
    out->clear();
    return 0;
}

int writegzipfile(const char *path, const void *bytes, size_t n) {
    std::vector<uint8_t> gz;
    return gzipbytes(bytes, n, &gz) && replacefile(path, gz.data(), gz.size());
}
