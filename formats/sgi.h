// SGI image files (".rgb"): the one reader and the one writer of the
// pictures, with no GL. Every outside byte goes through a bound: the header
// is checked before any size is used, sizes are computed in size_t, and a
// run-length row can neither read past its file nor write past its row.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Limits of a picture we accept; anything outside is refused, not clamped.
constexpr int sgimaxsize = 4096;
constexpr int sgimaxchannels = 4;
constexpr size_t sgiheaderbytes = 512;
constexpr uint16_t sgimagic = 474;
// A run-length packet of two bytes gives at most 127 pixel bytes, and every
// row costs its table entries and terminator too: no honest file describes
// more than this many pixel bytes per byte of file. Pictures up to the small
// size are read whatever their file holds (the missing bytes read as zero).
constexpr size_t sgimaxexpansion = 64;
constexpr size_t sgismallpicture = 65536;

struct SgiImage {
    int width;
    int height;
    int channels;
    // Row-major from the bottom row, `channels` bytes per pixel in file order,
    // no padding between rows.
    std::vector<uint8_t> pixels;
};

// Reads a picture; result 1, or 0 with out's pixels empty (sgierror says why).
// Bytes a short file does not have read as zero.
int readsgi(const char *path, SgiImage *out);
int readsgibytes(const uint8_t *data, size_t n, SgiImage *out);
// Why the last read or write failed, for the caller's message.
const char *sgierror();

// Writes a big-endian SGI file, run-length encoded when rle is set, through
// replacefile. Result 1, or 0 for a picture outside the limits or a failed
// write (sgierror says why).
int writesgi(const char *path, const SgiImage &img, int rle);
// The same bytes in memory (tests and fuzz seeds build files with it).
int encodesgi(const SgiImage &img, int rle, std::vector<uint8_t> *out);

// The picture as `channels` bytes per pixel (3 = RGB, 4 = RGBA) at width x
// height, rows bottom first with no padding. Grey becomes (g, g, g), a
// missing alpha 255; a different size is resampled bilinearly. Result 1, or
// 0 for a target outside the limits or an empty picture.
int convertsgi(const SgiImage &img, int channels, int width, int height, std::vector<uint8_t> *out);
