// Movies in the off-screen context: a movie too short to play ends at once,
// the gate movie returns at once when it cannot play, and a frame of the
// generated intro drawn letterboxed on screen.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "client/config/pilotconfig.h"
#include "client/media/movie.h"
#include "formats/mvy.h"
#include "tests/gl/glharness.h"
#include "world/hooks.h"

namespace {

constexpr int moview = 320, movieh = 240;
GLuint movietexture = 0;

uint32_t movietextureof(int) { return movietexture; }

class MovieTest : public ::testing::Test {
protected:
    char olddir[4096] = {};
    std::string dir;

    void SetUp() override {
        ASSERT_TRUE(glharness::glopen(moview, movieh)) << "no off-screen GL context";
        ASSERT_NE(getcwd(olddir, sizeof olddir), nullptr);
        char tmpl[] = "/tmp/zorna-movieXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ASSERT_EQ(chdir(dir.c_str()), 0);
        glGenTextures(1, &movietexture);
        glBindTexture(GL_TEXTURE_2D, movietexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 256, 256, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
        worldhooks.textureglname = movietextureof;
        config.windowwidth = moview;
        config.windowheight = movieh;
    }
    void TearDown() override {
        delete tubemovie;
        tubemovie = nullptr;
        for (const char *f : {"/short.mvy", "/tube2.mvy"}) unlink((dir + f).c_str());
        ASSERT_EQ(chdir(olddir), 0);
        rmdir(dir.c_str());
        resethooks();
        glDeleteTextures(1, &movietexture);
        config.movieplaying = 0;
    }
    void write(const char *name, uint32_t count, uint32_t interval) {
        MvyHeader h = {16, 16, count, interval};
        std::vector<uint8_t> frames(mvyframebytes(h) * count, 200);
        ASSERT_TRUE(writemvy(name, h, frames));
    }
    // Fills the screen with one colour; a player that returns at once leaves it.
    void paint() {
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void expectpainted() {
        glharness::Image shot = glharness::readpixels();
        const uint8_t *px = shot.pixel(moview / 2, movieh / 2);
        EXPECT_NEAR(px[0], 51, 1);
        EXPECT_NEAR(px[1], 102, 1);
        EXPECT_NEAR(px[2], 153, 1);
    }
};

TEST_F(MovieTest, AMovieOfFewerThanTwoFramesEndsAtOnce) {
    // {frames, still playing after the first pass}
    const struct {
        uint32_t count;
        bool playing;
    } cases[] = {{0, false}, {1, false}, {2, true}, {3, true}};
    for (const auto &c : cases) {
        write("short.mvy", c.count, 5);
        Movie m("short");
        ASSERT_EQ(m.open, 1) << c.count;
        m.begin();
        m.advance(0);
        EXPECT_EQ(m.playing != 0, c.playing) << c.count << " frames";
        EXPECT_EQ(config.movieplaying != 0, c.playing) << c.count << " frames";
        // A two-frame movie ends once its first frame has been read.
        if (c.count == 2) {
            m.advance(5);
            m.advance(10);
            EXPECT_EQ(m.playing, 0);
        }
        unlink("short.mvy");
    }
}

TEST_F(MovieTest, TheGateMovieReturnsAtOnceWhenItCannotPlay) {
    auto timed = [this] {
        paint();
        auto start = std::chrono::steady_clock::now();
        playjumpmovie();
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - start)
                      .count();
        EXPECT_LT(ms, 100);
        EXPECT_EQ(config.movieplaying, 0);
        expectpainted();
    };
    // Missing: no movie at all, and a movie whose file is absent.
    tubemovie = nullptr;
    timed();
    tubemovie = new Movie("tube2");
    EXPECT_EQ(tubemovie->open, 0);
    timed();
    delete tubemovie;
    // A frame time of 0.
    write("tube2.mvy", 8, 0);
    tubemovie = new Movie("tube2");
    ASSERT_EQ(tubemovie->open, 1);
    timed();
    delete tubemovie;
    // Its stream closed: the file went away before the jump.
    write("tube2.mvy", 8, 5);
    tubemovie = new Movie("tube2");
    ASSERT_EQ(tubemovie->open, 1);
    unlink("tube2.mvy");
    timed();
    tubemovie->close();
    write("tube2.mvy", 8, 5);
    timed();
}

TEST_F(MovieTest, AFrameOfTheIntroOnScreen) {
    ASSERT_EQ(chdir(ZORNA_DATA_DIR), 0);
    Movie intro("intro");
    ASSERT_EQ(chdir(dir.c_str()), 0);
    ASSERT_EQ(intro.open, 1);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glViewport(0, 0, moview, movieh);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-0.5, moview - 0.5, -0.5, movieh - 0.5, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glColor3f(1.0f, 1.0f, 1.0f);
    glBindTexture(GL_TEXTURE_2D, movietexture);
    intro.begin();
    // Two thirds through: the title is on screen.
    intro.advance(intro.interval * 40);
    EXPECT_EQ(intro.played, 40);
    // The movie fills the top-left part of the 256 x 256 texture.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glScalef(intro.width / 256.0f, intro.height / 256.0f, 1.0f);
    drawletterbox(moview, movieh);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_TEXTURE_2D);
    glharness::Image shot = glharness::readpixels();
    // The letterbox bars stay black; the picture between them is not.
    EXPECT_EQ(shot.pixel(moview / 2, 10)[0] | shot.pixel(moview / 2, 10)[1] | shot.pixel(moview / 2, 10)[2], 0);
    int lit = 0;
    for (int y = 60; y < movieh - 60; y++)
        for (int x = 0; x < moview; x++) lit += shot.pixel(x, y)[0] + shot.pixel(x, y)[1] + shot.pixel(x, y)[2] > 90;
    EXPECT_GT(lit, 200);
    std::string why;
    EXPECT_TRUE(glharness::matchesgolden(shot, "movieframe", 2, &why)) << why;
    intro.close();
}

}  // namespace
