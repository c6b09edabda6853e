// The GL set-up, the loading screen, the map-loading banner and the bitmap
// text, drawn into the off-screen context: goldens for what a player sees,
// and the GL state each routine leaves behind.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "client/config/pilotconfig.h"
#include "client/frontend/mission.h"
#include "client/render/glsetup.h"
#include "client/render/pictures.h"
#include "client/render/text.h"
#include "tests/gl/glharness.h"

#ifndef GL_RESCALE_NORMAL
#define GL_RESCALE_NORMAL 0x803A
#endif

using glharness::Image;

namespace {

constexpr int screenwidth = 400;
constexpr int screenheight = 340;

// A small night sky: dark blue rising to violet, a ringed orange planet in
// the upper right, and a red top row and green bottom row so a picture
// drawn upside down shows at once.
std::vector<uint8_t> intropixels(int size) {
    std::vector<uint8_t> p;
    for (int y = 0; y < size; y++) {
        for (int x = 0; x < size; x++) {
            int r = 10 + y / 3, g = 10, b = 60 + y;
            int dx = x - size * 3 / 4, dy = y - size * 2 / 3;
            if (dx * dx + dy * dy < size * size / 64) r = 230, g = 130, b = 40;
            if (y == size - 1) r = 255, g = b = 0;
            if (y == 0) g = 255, r = b = 0;
            p.insert(p.end(), {uint8_t(r), uint8_t(g), uint8_t(b > 255 ? 255 : b), 255});
        }
    }
    return p;
}

uint32_t maketexture(const std::vector<uint8_t> &rgba, int width, int height) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    return name;
}

// A header plate: a silver bar with a dark frame and three blue bars.
void makeheader() {
    headerwidth = 150;
    headerheight = 30;
    headerimage.clear();
    for (int y = 0; y < headerheight; y++) {
        for (int x = 0; x < headerwidth; x++) {
            int edge = x < 2 || y < 2 || x >= headerwidth - 2 || y >= headerheight - 2;
            int bar = y > 8 && y < 22 && (x / 10) % 4 == 1;
            uint8_t v = uint8_t(edge ? 40 : 150 + y * 3);
            if (bar)
                headerimage.insert(headerimage.end(), {30, 60, 200, 255});
            else
                headerimage.insert(headerimage.end(), {v, v, v, 255});
        }
    }
}

const char *const testlines[loadingscreenlines] = {"OpenGL Renderer: test",
                                                   "OpenGL Vendor: test",
                                                   "OpenGL Version: 1.1",
                                                   "Initializing movie engine",
                                                   "Initializing texture memory",
                                                   "Initializing animation memory",
                                                   "Loading FE menus",
                                                   "Reinitializing system configuration",
                                                   "Initializing itimers",
                                                   "Initializing OpenGL subsystem",
                                                   "Initializing control/force feedback subsystems:",
                                                   "    ( -- 0 axis, 0 buttons)",
                                                   "Initializing vehicle models",
                                                   "Initializing vehicle physics parameters",
                                                   "Initializing default world environment",
                                                   "Initializing player ship and subsystems",
                                                   "Initializing sound engine",
                                                   "Initialization complete."};

class Render : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(glharness::glopen(screenwidth, screenheight)) << "no off-screen GL context";
        setconfigdefaults();
        config.windowwidth = screenwidth;
        config.windowheight = screenheight;
        for (int i = 0; i < loadingscreenlines; i++) std::snprintf(loadinglines[i], 256, "%s", testlines[i]);
        loadingstep = 0;
        intropicture = 0;
        loadingtexture = 0;
        releaseheaderimage();
    }

    // Counts pixels of the image rows [top, bottom) that are yellow text.
    static int yellowpixels(const Image &image, int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; y++) {
            for (int x = 0; x < image.width; x++) {
                const uint8_t *p = image.pixel(x, y);
                n += p[0] > 200 && p[1] > 200 && p[2] < 60;
            }
        }
        return n;
    }
};

TEST_F(Render, LoadingScreenShowsPicturesAndAllLines) {
    initglstate();
    intropicture = maketexture(intropixels(128), 128, 128);
    makeheader();
    // Start-up calls it 19 times: 0 lines first, all 18 at the end.
    for (int i = 0; i < 19; i++) drawloadingscreen();
    Image shot = glharness::readpixels();
    std::string why;
    EXPECT_TRUE(glharness::matchesgolden(shot, "loadingscreen", 2, &why)) << why;
    // The intro picture over the whole window, the right way up: the planet
    // in the upper right, red along the top edge.
    const uint8_t *planet = shot.pixel(300, 113), *below = shot.pixel(300, screenheight - 113);
    EXPECT_GT(planet[0], 200);
    EXPECT_GT(planet[1], 100);
    EXPECT_LT(below[0], 100);
    EXPECT_GT(shot.pixel(200, 0)[0], 150);
    EXPECT_LT(shot.pixel(200, 0)[1], 60);
    // The header's lower edge lies about 45 pixels below the top: its frame
    // at the bottom, the plate above it, the sky below.
    EXPECT_EQ(shot.pixel(25, 42)[0], 40);
    EXPECT_GT(shot.pixel(25, 41)[1], 150);
    EXPECT_GT(shot.pixel(25, 47)[2], 120);
    // The last line, "Initialization complete.", is drawn at y = 340 - 60 - 15 * 17.
    int baseline = screenheight - 1 - (screenheight - 60 - 15 * 17);
    EXPECT_GT(yellowpixels(shot, baseline - 10, baseline + 1), 20);
}

TEST_F(Render, LoadingScreenFirstCallHasNoLinesAndNeverMoreThan18) {
    initglstate();
    drawloadingscreen();
    Image first = glharness::readpixels();
    EXPECT_EQ(yellowpixels(first, 0, screenheight), 0);
    drawloadingscreen();
    Image second = glharness::readpixels();
    EXPECT_GT(yellowpixels(second, 45, 64), 20);  // "OpenGL Renderer: ...", with descenders
    EXPECT_EQ(yellowpixels(second, 64, screenheight), 0);

    // More calls than lines: the text beyond the 18 slots is never read.
    while (loadingstep < 40) drawloadingscreen();
    Image many = glharness::readpixels();
    for (int i = 0; i < 18; i++) drawloadingscreen();
    loadingstep = 18;
    drawloadingscreen();
    Image eighteen = glharness::readpixels();
    glharness::Difference d;
    EXPECT_TRUE(glharness::compareimages(many, eighteen, 0, &d)) << d.pixels;
}

TEST_F(Render, LoadingScreenWithoutHeaderDrawsNoHeader) {
    initglstate();
    headerwidth = 150;  // a size with no pixels behind it is not drawn
    headerheight = 30;
    drawloadingscreen();
    Image shot = glharness::readpixels();
    for (int y = 0; y < 60; y++) EXPECT_EQ(shot.pixel(30, y)[0], 0) << y;
}

TEST_F(Render, InitStateReservesListsAndSetsLights) {
    config.dynamiclights = 2;
    config.gl12 = 0;
    initglstate();
    EXPECT_TRUE(glIsList(1));
    EXPECT_TRUE(glIsList(120));
    EXPECT_GT(glGenLists(1), GLuint(120));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_NORMALIZE));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint depthfunc = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &depthfunc);
    EXPECT_EQ(depthfunc, GL_LEQUAL);
    float diffuse[4] = {};
    glGetLightfv(GL_LIGHT2, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[1], 5.0f);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT2));
    float attenuation = 0;
    glGetLightfv(GL_LIGHT2, GL_LINEAR_ATTENUATION, &attenuation);
    EXPECT_FLOAT_EQ(attenuation, 0.96f);
    glGetLightfv(GL_LIGHT0, GL_LINEAR_ATTENUATION, &attenuation);
    EXPECT_FLOAT_EQ(attenuation, 0.2f);
    // Light 3 is beyond the two dynamic lights: never given the green colour.
    glGetLightfv(GL_LIGHT3, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[1], 0.0f);
}

TEST_F(Render, Gl12RescalesNormalsUntilTheLoadingScreen) {
    config.gl12 = 1;
    initglstate();
    EXPECT_TRUE(glIsEnabled(GL_RESCALE_NORMAL));
    EXPECT_FALSE(glIsEnabled(GL_NORMALIZE));
    drawloadingscreen();
    EXPECT_FALSE(glIsEnabled(GL_RESCALE_NORMAL));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The banner: the generated loading picture's strip, read by the client's
// own start-up step, as a quad in the lower left corner saying that the map
// is loading; the rest of the frame untouched.
TEST_F(Render, MapLoadingBannerIsTheStripOfTheLoadingPicture) {
    initglstate();
    glClearColor(0.1f, 0.1f, 0.1f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(ZORNA_DATA_DIR), 0);
    loadpictures();
    ASSERT_EQ(chdir(here), 0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    drawloadingbanner();
    Image shot = glharness::readpixels();
    std::string why;
    EXPECT_TRUE(glharness::matchesgolden(shot, "loadingbanner", 2, &why)) << why;
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
    // Yellow lettering across the banner's middle, nothing beside it.
    int letters = 0;
    for (int y = screenheight - 20; y < screenheight - 8; y++)
        for (int x = 20; x < 110; x++) {
            const uint8_t *p = shot.pixel(x, y);
            letters += p[0] > 180 && p[1] > 150 && p[2] < 140;
        }
    EXPECT_GT(letters, 40) << "the banner says nothing";
    EXPECT_EQ(shot.pixel(200, screenheight - 15)[0], 26);
    loadingtexture = 0;
}

TEST_F(Render, BannerWithoutItsPictureDrawsNothing) {
    initglstate();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    drawloadingbanner();
    Image shot = glharness::readpixels();
    EXPECT_EQ(shot.pixel(10, screenheight - 10)[0], 0);
}

// One line of each bitmap font, white on black.
TEST(Text, OneLineOfEachFont) {
    ASSERT_TRUE(glharness::glopen(260, 64));
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-0.5, 259.5, -0.5, 63.5, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1, 1, 1);
    glRasterPos2i(4, 48);
    drawtext(fonthelvetica10, "Helvetica 10: Pilots 0123 (ok)?");
    glRasterPos2i(4, 30);
    drawtext(fonthelvetica12, "Helvetica 12: Loading FE menus");
    glRasterPos2i(4, 8);
    drawtext(fonthelvetica18, "Helvetica 18: ZORNA!");
    Image shot = glharness::readpixels();
    std::string why;
    EXPECT_TRUE(glharness::matchesgolden(shot, "bitmapfonts", 0, &why)) << why;
}

struct WidthCase {
    int font;
    const char *text;
    const char *same;  // a text of the same width
};

TEST(Text, WidthsSkipCodesOutsideTheFont) {
    EXPECT_EQ(textwidth(fonthelvetica12, ""), 0);
    EXPECT_GT(textwidth(fonthelvetica10, "A"), 0);
    EXPECT_LT(textwidth(fonthelvetica10, "ZORNA"), textwidth(fonthelvetica12, "ZORNA"));
    EXPECT_LT(textwidth(fonthelvetica12, "ZORNA"), textwidth(fonthelvetica18, "ZORNA"));
    const WidthCase cases[] = {
        {fonthelvetica10,
         "A\xC8"
         "B",
         "AB"},                             // a Latin-1 letter: above 127
        {fonthelvetica12, "\xFF\x80", ""},  // nothing but high codes
        {fonthelvetica18, "a\tb\n", "ab"},  // control codes have no glyph
        {fonthelvetica12, "x\x7F", "x"},    // nor DEL
        {9, "Pilot", "Pilot"},              // any other id is the 10-point font
    };
    for (const WidthCase &c : cases) {
        int font = c.font == 9 ? fonthelvetica10 : c.font;
        EXPECT_EQ(textwidth(c.font, c.text), textwidth(font, c.same)) << c.text;
    }
}

float rasterx() {
    float position[4] = {};
    glGetFloatv(GL_CURRENT_RASTER_POSITION, position);
    return position[0];
}

TEST(Text, DrawAdvancesByTheWidthAndKeepsUnpackState) {
    ASSERT_TRUE(glharness::glopen(260, 64));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-0.5, 259.5, -0.5, 63.5, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 17);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 2);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 3);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_TRUE);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_TRUE);
    const int fonts[] = {fonthelvetica10, fonthelvetica12, fonthelvetica18, 9};
    for (int font : fonts) {
        const char *text = "Score: 12 \xE9l\xE8ve";
        glRasterPos2i(10, 20);
        float before = rasterx();
        drawtext(font, text);
        EXPECT_FLOAT_EQ(rasterx() - before, float(textwidth(font, text))) << font;
        glRasterPos2i(10, 20);
        drawtext(font, "\x81\x01");
        EXPECT_FLOAT_EQ(rasterx(), before) << font;
    }
    GLint v = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &v);
    EXPECT_EQ(v, 8);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &v);
    EXPECT_EQ(v, 17);
    glGetIntegerv(GL_UNPACK_SKIP_ROWS, &v);
    EXPECT_EQ(v, 2);
    glGetIntegerv(GL_UNPACK_SKIP_PIXELS, &v);
    EXPECT_EQ(v, 3);
    glGetIntegerv(GL_UNPACK_LSB_FIRST, &v);
    EXPECT_EQ(v, GL_TRUE);
    glGetIntegerv(GL_UNPACK_SWAP_BYTES, &v);
    EXPECT_EQ(v, GL_TRUE);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

// A mission's text block: its lines in the 12-point font, 13 pixels apart,
// until the empty line.
TEST(Text, MissionTextLines) {
    ASSERT_TRUE(glharness::glopen(200, 64));
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-0.5, 199.5, -0.5, 63.5, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1, 1, 1);
    char block[64] = "Sweep the belt\nReturn home";
    splitlines(block, sizeof block);
    drawtextlines(6, 40, block, sizeof block);
    Image shot = glharness::readpixels();
    std::string why;
    EXPECT_TRUE(glharness::matchesgolden(shot, "missiontext", 0, &why)) << why;
    // Nothing drawn below the second line's descenders.
    for (int y = 64 - 20; y < 64; y++) {
        for (int x = 0; x < 200; x++) ASSERT_EQ(shot.pixel(x, y)[0], 0) << x << "," << y;
    }
}

}  // namespace
