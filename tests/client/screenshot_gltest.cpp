// Screenshots from a real off-screen GL context: the screenshot key's files
// read back with libtiff (size, tags, pixels against the frame buffer), the
// numbering, an existing file (or a link, a pipe, a folder) never replaced
// and its name passed over, and a failure that says so.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "client/seams.h"
#include "client/config/pilotconfig.h"
#include "client/frontend/frontend.h"
#include "client/frontend/frontendlimits.h"
#include "client/media/screenshot.h"
#include "client/render/text.h"
#include "client/worldlink.h"
#include "tests/gl/glharness.h"
#include "world/hooks.h"

namespace {

constexpr int width = 320;
constexpr int height = 240;

// The lines the console shows above its input line, oldest first.
std::vector<std::string> consolelines() {
    std::vector<std::string> shown;
    for (int i = 0; i < consolelinecount - 1; i++)
        if (frontend.consolelines[i][0]) shown.push_back(frontend.consolelines[i]);
    return shown;
}

// A frame a person recognises: night sky fading up, a grey ship with a red
// cockpit over a green ground strip, a title, and a yellow marker in the top
// left corner so a picture turned upside down shows at once.
void drawframe() {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    glColor3ub(10, 10, 40);
    glVertex2i(0, 0);
    glVertex2i(width, 0);
    glColor3ub(70, 30, 120);
    glVertex2i(width, height);
    glVertex2i(0, height);
    glColor3ub(30, 140, 50);
    glVertex2i(0, 0);
    glVertex2i(width, 0);
    glVertex2i(width, 40);
    glVertex2i(0, 40);
    glColor3ub(255, 230, 0);
    glVertex2i(0, height - 20);
    glVertex2i(20, height - 20);
    glVertex2i(20, height);
    glVertex2i(0, height);
    glEnd();
    glBegin(GL_TRIANGLES);
    glColor3ub(170, 170, 180);
    glVertex2i(100, 90);
    glVertex2i(220, 90);
    glVertex2i(160, 170);
    glColor3ub(220, 40, 30);
    glVertex2i(145, 110);
    glVertex2i(175, 110);
    glVertex2i(160, 135);
    glEnd();
    glColor3ub(255, 255, 255);
    glRasterPos2i(110, 200);
    drawtext(8, "ZORNA screen shot");
    glFinish();
}

struct Tiff {
    uint32_t w = 0, h = 0, rowsperstrip = 0;
    uint16_t bits = 0, samples = 0, compression = 0, photometric = 0, planar = 0;
    std::string description;
    glharness::Image image;  // RGBA, top row first
};

int readtiff(const char *path, Tiff *t) {
    TIFF *tif = TIFFOpen(path, "r");
    if (!tif) return 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &t->w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &t->h);
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &t->bits);
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &t->samples);
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &t->compression);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &t->photometric);
    TIFFGetField(tif, TIFFTAG_PLANARCONFIG, &t->planar);
    TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &t->rowsperstrip);
    char *text = nullptr;
    if (TIFFGetField(tif, TIFFTAG_IMAGEDESCRIPTION, &text) && text) t->description = text;
    t->image.width = int(t->w);
    t->image.height = int(t->h);
    t->image.rgba.assign(size_t(t->w) * t->h * 4, 255);
    std::vector<uint8_t> row(TIFFScanlineSize(tif));
    int ok = 1;
    for (uint32_t y = 0; y < t->h && ok; y++) {
        ok = TIFFReadScanline(tif, row.data(), y, 0) >= 0;
        for (uint32_t x = 0; x < t->w && t->samples == 3; x++)
            std::memcpy(&t->image.rgba[(size_t(y) * t->w + x) * 4], &row[x * 3], 3);
    }
    TIFFClose(tif);
    return ok;
}

class Screenshot : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(glharness::glopen(width, height)) << "no off-screen GL context";
        char dirtemplate[] = "/tmp/zornashotXXXXXX";
        ASSERT_NE(mkdtemp(dirtemplate), nullptr);
        dir = dirtemplate;
        ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
        ASSERT_EQ(chdir(dir.c_str()), 0);
        config.shotnumber = 0;
        // The key's outcome reaches the console through the client's own link.
        resethooks();
        fillseams();
        frontend.clearconsole();
        TIFFSetWarningHandler(nullptr);
    }
    void TearDown() override {
        resethooks();
        if (dir.empty()) return;
        ASSERT_EQ(chdir(previous), 0);
        std::string command = "rm -rf " + dir;
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    std::string dir;
    char previous[4096];
};

TEST_F(Screenshot, ThreePressesWriteThreeFilesOfTheFrame) {
    drawframe();
    glharness::Image frame = glharness::readpixels();
    for (int i = 0; i < 3; i++) EXPECT_EQ(takescreenshot(width, height), 0);
    EXPECT_EQ(config.shotnumber, 3);
    std::vector<std::string> lines = consolelines();
    ASSERT_EQ(lines.size(), 3u);
    for (int i = 0; i < 3; i++) {
        std::string name = "zorscn" + std::to_string(i) + ".tif";
        EXPECT_EQ(lines[i], "Wrote shot " + name);
        Tiff t;
        ASSERT_TRUE(readtiff(name.c_str(), &t)) << name;
        EXPECT_EQ(t.w, uint32_t(width));
        EXPECT_EQ(t.h, uint32_t(height));
        EXPECT_EQ(t.bits, 8);
        EXPECT_EQ(t.samples, 3);
        EXPECT_EQ(t.compression, COMPRESSION_LZW);
        EXPECT_EQ(t.photometric, PHOTOMETRIC_RGB);
        EXPECT_EQ(t.planar, PLANARCONFIG_CONTIG);
        EXPECT_EQ(t.rowsperstrip, 1u);
        EXPECT_EQ(t.description, "ZORNA screen shot");
        glharness::Difference diff;
        EXPECT_TRUE(glharness::compareimages(t.image, frame, 0, &diff)) << diff.pixels << " pixels differ";
        if (i == 0) {
            // The file's first row is the top of the window: the yellow marker.
            const uint8_t *corner = t.image.pixel(5, 5);
            EXPECT_EQ(corner[0], 255);
            EXPECT_EQ(corner[1], 230);
            EXPECT_EQ(corner[2], 0);
            const uint8_t *ground = t.image.pixel(5, height - 5);
            EXPECT_EQ(ground[1], 140);
            glharness::writepng(glharness::outputpath("screenshot").c_str(), t.image);
        }
    }
}

TEST_F(Screenshot, AnExistingShotIsNeverReplaced) {
    drawframe();
    { std::ofstream("zorscn1.tif") << "keep me"; }
    config.shotnumber = 1;
    EXPECT_EQ(takescreenshot(width, height), 0);
    EXPECT_EQ(config.shotnumber, 3);
    ASSERT_EQ(consolelines().size(), 1u);
    EXPECT_EQ(consolelines()[0], "Wrote shot zorscn2.tif");
    std::ifstream kept("zorscn1.tif");
    std::string content;
    std::getline(kept, content);
    EXPECT_EQ(content, "keep me");
    // Asked for that name directly, the writer refuses rather than replaces.
    EXPECT_EQ(writescreenshot("zorscn1.tif", "x", 0, 0, width, height, COMPRESSION_LZW), 1);
    std::ifstream again("zorscn1.tif");
    std::getline(again, content);
    EXPECT_EQ(content, "keep me");
}

// Whatever stands at the next name (a link that leads nowhere, a loop of
// links, a pipe, a folder) is passed over: the press still writes a shot, under
// the next free name, and nothing is created where a link points.
TEST_F(Screenshot, ANameTakenByAnythingIsSkipped) {
    drawframe();
    const struct {
        const char *what;
        int (*make)(const char *name);
    } cases[] = {
        {"a dangling link", [](const char *name) { return symlink("elsewhere.tif", name); }},
        {"a loop of links", [](const char *name) { return symlink(name, name); }},
        {"a pipe", [](const char *name) { return mkfifo(name, 0644); }},
        {"a folder", [](const char *name) { return mkdir(name, 0755); }},
    };
    for (const auto &c : cases) {
        frontend.clearconsole();
        ASSERT_EQ(c.make("zorscn0.tif"), 0) << c.what;
        config.shotnumber = 0;
        EXPECT_EQ(takescreenshot(width, height), 0) << c.what;
        ASSERT_EQ(consolelines().size(), 1u) << c.what;
        EXPECT_EQ(consolelines()[0], "Wrote shot zorscn1.tif") << c.what;
        EXPECT_EQ(config.shotnumber, 2) << c.what;
        Tiff t;
        EXPECT_TRUE(readtiff("zorscn1.tif", &t)) << c.what;
        struct stat st;
        EXPECT_NE(lstat("elsewhere.tif", &st), 0) << c.what << ": something was created where the link points";
        ASSERT_EQ(unlink("zorscn1.tif"), 0) << c.what;
        ASSERT_EQ(remove("zorscn0.tif"), 0) << c.what;
    }
}

TEST_F(Screenshot, AShotThatCannotBeWrittenSaysSo) {
    drawframe();
    // The working directory is gone: nothing can be created in it.
    std::string gone = dir + "/gone";
    ASSERT_EQ(mkdir(gone.c_str(), 0755), 0);
    ASSERT_EQ(chdir(gone.c_str()), 0);
    ASSERT_EQ(rmdir(gone.c_str()), 0);
    TIFFSetErrorHandler(nullptr);
    EXPECT_EQ(takescreenshot(width, height), 1);
    ASSERT_EQ(consolelines().size(), 1u);
    EXPECT_EQ(consolelines()[0], "Could not write shot zorscn0.tif");
    EXPECT_EQ(config.shotnumber, 1);
    EXPECT_EQ(writescreenshot("nowhere/zorscn9.tif", "x", 0, 0, width, height, COMPRESSION_LZW), 1);
}

// A number from "default.cfg" that is negative or about to overflow starts
// the count again at 0 rather than naming "zorscn-2147483648.tif".
TEST_F(Screenshot, TheFileNumberStaysInRange) {
    drawframe();
    const struct {
        int32_t stored, expect;
    } cases[] = {{-5, 0}, {INT32_MAX, 0}, {screenshotlimit - 1, screenshotlimit - 1}, {screenshotlimit, 0}};
    for (const auto &c : cases) {
        frontend.clearconsole();
        config.shotnumber = c.stored;
        EXPECT_EQ(takescreenshot(width, height), 0) << c.stored;
        std::string name = "zorscn" + std::to_string(c.expect) + ".tif";
        ASSERT_EQ(consolelines().size(), 1u);
        EXPECT_EQ(consolelines()[0], "Wrote shot " + name) << c.stored;
        EXPECT_GE(config.shotnumber, 0) << c.stored;
        unlink(name.c_str());
    }
}

}  // namespace
