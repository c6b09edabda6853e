// Movies ".mvy": a gzip stream of a 16-byte little-endian header (width,
// height, frame count, frame interval in centiseconds) and raw RGB frames,
// each with its bottom row first; and the headerless effect blocks, 16
// frames of 64 x 64 RGBA. Reading is bounded: a header whose picture does not
// fit the movie texture is refused, and a stream that ends early (or is cut
// short) ends on its last whole frame: a short frame keeps the old bytes.
#pragma once
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t mvyheaderbytes = 16;
constexpr uint32_t mvymaxside = 256;  // the movie texture's side
constexpr int effectframes = 16;
constexpr int effectside = 64;
constexpr size_t effectblockbytes = size_t(effectframes) * effectside * effectside * 4;  // 262,144

struct MvyHeader {
    uint32_t width;
    uint32_t height;
    uint32_t count;     // frames in the file
    uint32_t interval;  // centiseconds per frame; 0 = not playable
};

// Bytes of one RGB frame of the header's size (size_t: never wraps for any
// accepted header).
size_t mvyframebytes(const MvyHeader &h);
// Decodes and checks a header: width and height 1..mvymaxside. Result 1 when
// it is acceptable.
int parsemvyheader(const uint8_t *bytes, size_t n, MvyHeader *out);

// A movie file read frame by frame.
struct MvyStream {
    gzFile file = nullptr;
    MvyHeader header = {0, 0, 0, 0};
    std::vector<uint8_t> next;  // the frame being read, handed over only whole

    // Opens the file and reads its header; 0 (closed) when either fails,
    // and then `why` (when given) names the file and says why, in the words
    // of notreadwhy (formats/bytereader.h) or of the header refused.
    int open(const char *path, std::string *why = nullptr);
    // Reads the next frame into out (mvyframebytes); returns the bytes read,
    // which are fewer at the end of the stream, and then out is unchanged.
    int readframe(uint8_t *out);
    void close();
    ~MvyStream() { close(); }
};

// Writes a movie: frames holds count whole frames one after the other.
int writemvy(const char *path, const MvyHeader &h, const std::vector<uint8_t> &frames);

// Reads an effect block into out (effectblockbytes). A missing file or a
// damaged stream (cut short, or failing zlib's checks) changes nothing; a
// short file leaves what it does not supply as it was. Result 1 when the
// whole block was read; else `why` (when given) names the file and says why
// ("<path> holds fewer than 262144 bytes", or the words of notreadwhy).
int readeffectblock(const char *path, uint8_t *out, std::string *why = nullptr);
int writeeffectblock(const char *path, const std::vector<uint8_t> &block);
