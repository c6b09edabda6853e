// Bounded reading of binary input and whole-file gzip helpers.
#include "formats/bytereader.h"

#include <zlib.h>

#include <unistd.h>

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

namespace {

// A file read a buffer at a time from its descriptor, for inflate.
struct FileInput {
    int fd;
    std::vector<uint8_t> buf;
    size_t at = 0, have = 0;
    int failed = 0;  // a read failed (errno)

    explicit FileInput(int file) : fd(file), buf(65536) {}
    size_t left() const { return have - at; }
    const uint8_t *next() const { return buf.data() + at; }
    // Moves what is left to the front and reads more behind it; 0 at the
    // file's end or on a failed read.
    int more() {
        std::memmove(buf.data(), buf.data() + at, left());
        have = left();
        at = 0;
        if (have == buf.size()) return 1;
        ssize_t n;
        do n = read(fd, buf.data() + have, buf.size() - have);
        while (n < 0 && errno == EINTR);
        if (n < 0) failed = 1;
        if (n <= 0) return 0;
        have += size_t(n);
        return 1;
    }
    // Whether a gzip stream starts here (its two magic bytes).
    int gzipnext() {
        while (left() < 2 && more()) {
        }
        return left() >= 2 && buf[at] == 0x1f && buf[at + 1] == 0x8b;
    }
};

// Appends n bytes, as many of them as fit within limit; 0 when some did
// not. The buffer grows by doubling, but never past the limit: a stream
// that inflates beyond it (a bomb) costs at most the limit, where a vector's
// own doubling from a first chunk of no particular size could reserve
// nearly twice that, and copying into it touch both blocks.
int append(std::vector<uint8_t> *out, const uint8_t *bytes, size_t n, size_t limit) {
    size_t room = out->size() < limit ? limit - out->size() : 0;
    size_t take = n < room ? n : room;
    if (out->size() + take > out->capacity()) {
        size_t grown = out->capacity() < limit / 2 ? out->capacity() * 2 : limit;
        out->reserve(grown > out->size() + take ? grown : out->size() + take);
    }
    out->insert(out->end(), bytes, bytes + take);
    return take == n;
}

// A file that is no gzip stream, as gzread passes it: the bytes as they are.
int copyplain(FileInput &in, std::vector<uint8_t> *out, size_t limit, int *over) {
    do {
        if (!append(out, in.next(), in.left(), limit)) {
            *over = 1;
            return 0;
        }
        in.at = in.have;
    } while (in.more());
    return in.failed ? gzipdamaged : 0;
}

// Reads the file at fd whole into out, through inflate itself: gzread takes
// a stream whose input ran out just as its output filled the caller's buffer
// for a whole one (once the file is read and nothing waits it never asks
// inflate again), so a trailer cut short under a reader of an exact size
// passed unseen. Only inflate's end of stream says a stream ended. As with
// gzread, a file that does not begin with the gzip magic is read as it
// stands, gzip streams one after another are read on, and bytes after the
// last stream that start none are ignored. Stops once out holds more than
// limit bytes (*over is 1). Result 0 or gzipdamaged; *cut is 1 when the
// file ended inside a stream.
int inflatefile(int fd, std::vector<uint8_t> *out, size_t limit, int *over, int *cut) {
    out->clear();
    *over = *cut = 0;
    FileInput in(fd);
    if (!in.gzipnext()) return in.failed ? gzipdamaged : copyplain(in, out, limit, over);
    z_stream z{};
    // Window bits 15 + 16: a gzip wrapper only, as gzread takes it.
    if (inflateInit2(&z, 15 + 16) != Z_OK) return gzipdamaged;
    uint8_t chunk[65536];
    int why = 0;
    for (;;) {
        if (in.left() == 0 && !in.more()) {
            if (in.failed)
                why = gzipdamaged;
            else
                *cut = 1;  // the file ended before the stream did
            break;
        }
        z.next_in = const_cast<uint8_t *>(in.next());
        z.avail_in = unsigned(in.left());
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        int r = inflate(&z, Z_NO_FLUSH);
        in.at = in.have - z.avail_in;
        if (!append(out, chunk, sizeof chunk - z.avail_out, limit)) {
            *over = 1;
            break;
        }
        if (r == Z_STREAM_END) {
            if (!in.gzipnext()) {
                if (in.failed) why = gzipdamaged;
                break;
            }
            inflateReset(&z);
        } else if (r != Z_OK && !(r == Z_BUF_ERROR && in.left() == 0)) {
            why = gzipdamaged;  // the data or a check is wrong
            break;
        }
    }
    inflateEnd(&z);
    return why;
}

// The file at path read whole (see inflatefile); result 0 or why not.
int readgzipstream(const char *path, std::vector<uint8_t> *out, size_t limit, int *over, int *cut) {
    out->clear();
    *over = *cut = 0;
    int fd = platform::openregularfile(path);
    if (fd < 0) return gzipnotopened;
    int why = inflatefile(fd, out, limit, over, cut);
    close(fd);
    return why;
}

}  // namespace

int readgzipfile(const char *path, std::vector<uint8_t> *out, size_t maxbytes, int *failure) {
    int over = 0, cut = 0;
    int why = readgzipstream(path, out, maxbytes, &over, &cut);
    if (!why && over) why = gziptoolarge;  // a stream that inflates past what the format can hold is refused
    if (!why && cut) why = gzipdamaged;
    if (why) out->clear();
    if (failure) *failure = why;
    return !why;
}

int readgzipprefix(const char *path, std::vector<uint8_t> *out, size_t maxbytes, int *cut, int *failure) {
    int over = 0;
    int why = readgzipstream(path, out, maxbytes, &over, cut);
    if (!why && over) why = gziptoolarge;
    if (why) {
        out->clear();
        *cut = 0;
    }
    if (failure) *failure = why;
    return !why;
}

int readgzipstart(const char *path, uint8_t *out, size_t n, size_t *got, int *failure) {
    *got = 0;
    std::vector<uint8_t> bytes;
    int over = 0, cut = 0;
    // Past n bytes the stream is not wanted: reading stops there, unchecked.
    int why = readgzipstream(path, &bytes, n, &over, &cut);
    if (!why && cut) why = gzipdamaged;
    if (failure) *failure = why;
    if (why) return 0;
    *got = bytes.size() < n ? bytes.size() : n;
    if (*got) std::memcpy(out, bytes.data(), *got);
    return 1;
}

std::string notreadwhy(const char *path, int failure, const char *what) {
    if (failure == gziptoolarge) return std::string(path) + " holds more than " + what;
    if (failure == gzipdamaged) return std::string(path) + " could not be read (a damaged gzip stream)";
    if (platform::notregularfile(errno)) return std::string(path) + " is not a regular file";
    return std::string(path) + " could not be read (" + std::strerror(errno) + ")";
}

int notthere(int failure) { return failure == gzipnotopened && errno == ENOENT; }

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
