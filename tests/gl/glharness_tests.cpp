// The harness itself: the context is what drawing tests rely on, the PNG
// files read back what was written, and the comparison sees a difference.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/gl/glharness.h"

#ifndef GL_CONTEXT_PROFILE_MASK
#define GL_CONTEXT_PROFILE_MASK 0x9126
#define GL_CONTEXT_COMPATIBILITY_PROFILE_BIT 0x00000002
#endif

using glharness::Image;

namespace {

Image pattern(int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            image.rgba.insert(image.rgba.end(), {uint8_t(x * 7), uint8_t(y * 13), uint8_t(x ^ y), uint8_t(255 - x)});
        }
    }
    return image;
}

}  // namespace

TEST(GlHarness, ContextIsCompatibilityWithExactRgba8AndDepth) {
    ASSERT_TRUE(glharness::glopen(64, 32));
    GLint bits[5] = {};
    glGetIntegerv(GL_RED_BITS, &bits[0]);
    glGetIntegerv(GL_GREEN_BITS, &bits[1]);
    glGetIntegerv(GL_BLUE_BITS, &bits[2]);
    glGetIntegerv(GL_ALPHA_BITS, &bits[3]);
    glGetIntegerv(GL_DEPTH_BITS, &bits[4]);
    EXPECT_EQ(bits[0], 8);
    EXPECT_EQ(bits[1], 8);
    EXPECT_EQ(bits[2], 8);
    EXPECT_EQ(bits[3], 8);
    EXPECT_GE(bits[4], 24);
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_TRUE(profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT) << glharness::renderername();
    EXPECT_NE(std::string(glharness::renderername()).find("llvmpipe"), std::string::npos);
}

TEST(GlHarness, ReadsBackTopRowFirstAndMatchesGolden) {
    ASSERT_TRUE(glharness::glopen(64, 32));
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // A red band over the bottom quarter, drawn in GL's bottom-up pixels.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 64, 8);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    Image shot = glharness::readpixels();
    ASSERT_EQ(shot.width, 64);
    ASSERT_EQ(shot.height, 32);
    EXPECT_EQ(shot.pixel(10, 0)[2], 255);   // top: blue
    EXPECT_EQ(shot.pixel(10, 31)[0], 255);  // bottom: red
    EXPECT_EQ(shot.pixel(10, 31)[2], 0);
    std::string why;
    EXPECT_TRUE(glharness::matchesgolden(shot, "harness_band", 0, &why)) << why;
}

TEST(GlHarness, ReopensAtAnotherSize) {
    ASSERT_TRUE(glharness::glopen(16, 16));
    ASSERT_TRUE(glharness::glopen(40, 24));
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    Image shot = glharness::readpixels();
    ASSERT_EQ(shot.width, 40);
    EXPECT_EQ(shot.pixel(39, 23)[1], 255);
}

// A fresh context forgets the state the last test set (blending, the clear
// colour, the bound texture) but draws with the texture and display list made
// before it: a half-transparent quad of that texture is not blended.
TEST(GlHarness, FreshContextHasDefaultStateAndTheSharedObjects) {
    ASSERT_TRUE(glharness::glopen(16, 16));
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const uint8_t red[4] = {255, 0, 0, 128};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, red);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    GLuint quad = glGenLists(1);
    glNewList(quad, GL_COMPILE);
    glBegin(GL_QUADS);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(1, 1);
    glVertex2f(-1, 1);
    glEnd();
    glEndList();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glClearColor(0, 0, 1, 1);

    for (int round = 0; round < 2; round++) {
        ASSERT_TRUE(glharness::glfresh());
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        GLint bound = -1, source = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glGetIntegerv(GL_BLEND_SRC, &source);
        EXPECT_EQ(0, bound);
        EXPECT_EQ(GL_ONE, source);
        GLfloat clear[4] = {-1, -1, -1, -1};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        EXPECT_EQ(0.0f, clear[2]);
        ASSERT_TRUE(glIsTexture(texture));
        ASSERT_TRUE(glIsList(quad));

        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindTexture(GL_TEXTURE_2D, texture);
        glEnable(GL_TEXTURE_2D);
        glCallList(quad);
        Image shot = glharness::readpixels();
        ASSERT_EQ(16, shot.width);
        EXPECT_EQ(255, shot.pixel(8, 8)[0]) << "round " << round;
        EXPECT_EQ(0, shot.pixel(8, 8)[2]) << "round " << round << ": drawn over the blue, not blended with it";
        glEnable(GL_BLEND);  // left for the next round's fresh context to forget
    }
    // glopen at the same size goes back to the first context, with its state.
    ASSERT_TRUE(glharness::glopen(16, 16));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    glDeleteLists(quad, 1);
    glDeleteTextures(1, &texture);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glClearColor(0, 0, 0, 0);
}

TEST(GlHarness, PngRoundTripAndRefusals) {
    Image image = pattern(37, 11), back;
    std::string path = glharness::outputpath("harness_roundtrip");
    ASSERT_TRUE(glharness::writepng(path.c_str(), image));
    ASSERT_TRUE(glharness::readpng(path.c_str(), &back));
    EXPECT_EQ(back.width, 37);
    EXPECT_EQ(back.height, 11);
    EXPECT_EQ(back.rgba, image.rgba);
    EXPECT_FALSE(glharness::readpng("/nonexistent/none.png", &back));
    // A file cut short is refused, not read as a picture.
    std::FILE *f = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::fclose(f);
    ASSERT_EQ(truncate(path.c_str(), size / 2), 0);
    EXPECT_FALSE(glharness::readpng(path.c_str(), &back));
}

TEST(GlHarness, ComparisonHonoursTolerance) {
    Image a = pattern(8, 8), b = a;
    glharness::Difference d;
    EXPECT_TRUE(glharness::compareimages(a, b, 0, &d));
    b.rgba[4 * 9 + 1] = uint8_t(b.rgba[4 * 9 + 1] + 3);
    EXPECT_FALSE(glharness::compareimages(a, b, 2, &d));
    EXPECT_EQ(d.pixels, 1);
    EXPECT_EQ(d.largest, 3);
    EXPECT_TRUE(glharness::compareimages(a, b, 3, &d));
    Image c = pattern(8, 7);
    EXPECT_FALSE(glharness::compareimages(a, c, 255, &d));
}
