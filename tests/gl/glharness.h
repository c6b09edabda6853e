// The off-screen OpenGL context every drawing test renders into, and the
// images it reads back, writes and compares with the checked-in goldens.
//
// A test opens the context at the size it draws, draws with plain GL (or
// the client's own routines), reads the pixels back and compares them:
//
//   ASSERT_TRUE(glharness::glopen(128, 64));
//   ... draw ...
//   glharness::Image shot = glharness::readpixels();
//   std::string why;
//   EXPECT_TRUE(glharness::matchesgolden(shot, "quad", 2, &why)) << why;
//
// The context is Mesa's llvmpipe on EGL's surfaceless platform: a
// compatibility profile, exactly 8 bits per colour channel with alpha and a
// depth buffer, in a pbuffer, so no display is needed and tests run in
// parallel without sharing anything.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace glharness {

// Pixels in RGBA bytes, rows from the top (the order of a PNG file).
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    const uint8_t *pixel(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

// Makes the context (or a new one of another size) current. Returns 0 with
// the reason on standard error when none can be had.
int glopen(int width, int height);
// Makes current a new context on glopen's surface, in the state a newly
// opened window's context has, that shares glopen's textures, display lists
// and other objects: a test that draws starts from no state another left
// behind while its pictures are loaded once per process. It lasts until the
// next glfresh, glopen or glclose. 0 (with the reason on standard error) when
// none can be had.
int glfresh();
void glclose();
// The renderer's name, for a test's messages and the log.
const char *renderername();

// The whole surface as drawn so far.
Image readpixels();

// Minimal PNG: 8-bit RGBA, no interlace, one zlib stream. readpng takes what
// writepng writes (any filter type) and refuses anything else.
int writepng(const char *path, const Image &image);
int readpng(const char *path, Image *image);

struct Difference {
    int pixels = 0;   // pixels with a channel further off than the tolerance
    int largest = 0;  // the largest channel difference anywhere
};
// Compares channel by channel; 1 when sizes agree and no channel differs by
// more than the tolerance.
int compareimages(const Image &got, const Image &want, int tolerance, Difference *difference);

// Compares with the golden "<name>.png" of the tests' golden directory. The
// image drawn is always written as "<name>.png" into the output directory
// so a person can look at it; with ZORNA_UPDATE_GOLDEN=1 in the environment
// the golden is (re)written from it instead of compared.
int matchesgolden(const Image &image, const char *name, int tolerance, std::string *why);
// Where the drawn images go: the build's test image directory.
std::string outputpath(const char *name);

}  // namespace glharness
