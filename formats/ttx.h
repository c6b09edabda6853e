// ".ttx" textures: gzip streams of raw pixels without a header, rows bottom
// first. Three kinds share the extension: mipmapped sphere skins (five RGB
// levels from 256 down to 16 pixels), single 256 x 256 RGB pictures, and
// strips of 256-pixel RGBA rows read one row at a time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int ttxsize = 256;                // width and height of level 0
constexpr int ttxlevels = 5;                // 256, 128, 64, 32, 16
constexpr size_t ttxpicturebytes = 196608;  // one 256 x 256 RGB level
constexpr size_t ttxmipbytes = 261888;      // all five levels
constexpr size_t ttxstriprowbytes = 1024;   // one row of 256 RGBA pixels
constexpr size_t ttxmaxstriprows = 65536;   // a strip longer than this is refused

// Byte offset and side of mip level 0..4 inside a mipmapped file.
size_t ttxleveloffset(int level);
int ttxlevelsize(int level);

// Fills out (ttxmipbytes) with level 0 = rgb (256 x 256 RGB) and each
// further level the 2 x 2 box average of the one before.
void makettxlevels(const uint8_t *rgb, uint8_t *out);

// Writers; each takes a 256 x 256 RGB level 0 (strips: rows x 1,024 bytes).
int writettx(const char *path, const uint8_t *rgb);
int writettxpicture(const char *path, const uint8_t *rgb);
int writettxstrip(const char *path, const uint8_t *rgba, size_t rows);

// Reads up to capacity bytes of a ".ttx" stream into out and zeroes the rest,
// so a short file never leaves stale bytes behind; returns the count read
// (0, out all zeros, for a missing or unreadable file and for a damaged
// stream: one cut short or failing zlib's checks within what it reads); then
// *failure (when given) says why, as readgzipfile's does (notreadwhy words it).
size_t readttx(const char *path, uint8_t *out, size_t capacity, int *failure = nullptr);
// Reads a whole strip: only complete rows are kept. Result 1, or 0 for a
// missing file, a damaged stream or one beyond ttxmaxstriprows.
int readttxstrip(const char *path, std::vector<uint8_t> *rgba, size_t *rows);
