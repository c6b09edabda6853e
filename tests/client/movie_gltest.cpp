// Movies in the off-screen context: a movie too short to play ends at once,
// the gate movie returns at once when it cannot play, the generated intro
// played to its last frame, letterboxed on screen; the players show only the
// frame's part of the texture, end at the file's end, end on Esc, draw the
// distress overlay when asked, and a quit request ends the program from
// their loops and from the loading screen.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include <SDL.h>

#include "client/seams.h"
#include "client/config/dprint.h"
#include "client/config/pilotconfig.h"
#include "client/hud/hud.h"
#include "client/input/input.h"
#include "client/media/movie.h"
#include "client/render/distress.h"
#include "client/render/glsetup.h"
#include "client/render/pictures.h"
#include "client/render/texture.h"
#include "client/worldlink.h"
#include "platform/window.h"
#include "world/player.h"
#include "world/tables.h"
#include "formats/bytereader.h"
#include "formats/mvy.h"
#include "tests/cutgzip.h"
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
        for (const char *f : {"/short.mvy", "/tube2.mvy", "/plain.mvy"}) unlink((dir + f).c_str());
        ASSERT_EQ(chdir(olddir), 0);
        rmdir(dir.c_str());
        resethooks();
        glDeleteTextures(1, &movietexture);
        config.movieplaying = 0;
    }
    // A movie of one colour; `frames` whole frames are in the file whatever
    // the header's count says.
    void writeplain(const char *name, uint32_t w, uint32_t h, uint32_t count, uint32_t interval, uint32_t frames,
                    const uint8_t rgb[3]) {
        MvyHeader hd = {w, h, count, interval};
        std::vector<uint8_t> bytes(mvyframebytes(hd) * frames);
        for (size_t i = 0; i < bytes.size(); i++) bytes[i] = rgb[i % 3];
        ASSERT_TRUE(writemvy(name, hd, bytes));
    }
    // The movie texture as an earlier picture left it: all magenta.
    void staletexture() {
        std::vector<uint8_t> magenta(256 * 256 * 3);
        for (size_t i = 0; i < magenta.size(); i += 3) magenta[i] = 255, magenta[i + 1] = 0, magenta[i + 2] = 255;
        glBindTexture(GL_TEXTURE_2D, movietexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 256, 256, 0, GL_RGB, GL_UNSIGNED_BYTE, magenta.data());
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
    // At once: not a frame read, nothing drawn over the screen.
    auto atonce = [this] {
        paint();
        playjumpmovie();
        if (tubemovie) {
            EXPECT_EQ(tubemovie->played, 0);
        }
        EXPECT_EQ(config.movieplaying, 0);
        expectpainted();
    };
    // Missing: no movie at all, and a movie whose file is absent.
    tubemovie = nullptr;
    atonce();
    tubemovie = new Movie("tube2");
    EXPECT_EQ(tubemovie->open, 0);
    atonce();
    delete tubemovie;
    // A frame time of 0.
    write("tube2.mvy", 8, 0);
    tubemovie = new Movie("tube2");
    ASSERT_EQ(tubemovie->open, 1);
    atonce();
    delete tubemovie;
    // Its stream closed: the file went away before the jump.
    write("tube2.mvy", 8, 5);
    tubemovie = new Movie("tube2");
    ASSERT_EQ(tubemovie->open, 1);
    unlink("tube2.mvy");
    atonce();
    tubemovie->close();
    write("tube2.mvy", 8, 5);
    atonce();
}

std::string movielog;

// A movie or an effect block that cannot be read is never seen: debug.out
// names the file and why, through the client's own loaders.
TEST_F(MovieTest, EveryRefusedMovieOrEffectBlockIsNamedWithWhy) {
    setdprinthandler([](const char *line) { movielog += line; });
    MvyHeader h = {16, 16, 4, 5};
    std::vector<uint8_t> movie(mvyheaderbytes + mvyframebytes(h) * 4, 90);
    const uint32_t words[4] = {h.width, h.height, h.count, h.interval};
    for (int w = 0; w < 4; w++)
        for (int b = 0; b < 4; b++) movie[size_t(w) * 4 + b] = uint8_t(words[w] >> (8 * b));
    std::vector<uint8_t> wide = movie;
    wide[1] = 2;  // 512 pixels wide
    std::vector<uint8_t> widegz;
    ASSERT_TRUE(gzipbytes(wide.data(), wide.size(), &widegz));
    const std::string text = "no movie\n";
    const struct {
        const char *what;
        std::vector<uint8_t> bytes;
        int dir;
        const char *line;
    } movies[] = {
        {"cut inside its header", gzipcutafter(movie, 10), 0,
         "movie: tube2.mvy could not be read (a damaged gzip stream), not played\n"},
        {"a header wider than the texture", widegz, 0,
         "movie: tube2.mvy has no movie header of 1 to 256 pixels a side, not played\n"},
        {"a plain file shorter than a header", std::vector<uint8_t>(text.begin(), text.end()), 0,
         "movie: tube2.mvy holds no movie header, not played\n"},
        {"a folder", {}, 1, "movie: tube2.mvy is not a regular file, not played\n"},
    };
    auto put = [](const char *name, const std::vector<uint8_t> &bytes) {
        FILE *f = std::fopen(name, "wb");
        ASSERT_TRUE(f);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        std::fclose(f);
    };
    for (const auto &c : movies) {
        SCOPED_TRACE(c.what);
        unlink("tube2.mvy");
        rmdir("tube2.mvy");
        if (c.dir)
            ASSERT_EQ(mkdir("tube2.mvy", 0700), 0);
        else
            put("tube2.mvy", c.bytes);
        movielog.clear();
        Movie m("tube2");
        EXPECT_EQ(m.open, 0);
        EXPECT_EQ(movielog, std::string("opening movie tube2.mvy\n") + c.line);
    }
    rmdir("tube2.mvy");

    // The effect blocks: the generated ones beside a damaged splode.mvy.
    // The animations are the program's own globals: put back as found.
    uint8_t *frames[] = {portframes, splodeframes, plasmaframes, ringframes, nukeframes};
    std::vector<std::vector<uint8_t>> kept;
    for (uint8_t *f : frames) kept.emplace_back(f, f + effectblockbytes);
    const char *others[] = {"port.mvy", "plasma.mvy", "ring.mvy", "nuke.mvy"};
    for (const char *f : others) ASSERT_EQ(symlink((std::string(ZORNA_DATA_DIR) + "/" + f).c_str(), f), 0);
    std::vector<uint8_t> splode, shortblock;
    ASSERT_TRUE(readwholefile((std::string(ZORNA_DATA_DIR) + "/splode.mvy").c_str(), &splode, 1 << 22));
    std::vector<uint8_t> half(effectblockbytes / 2, 3);
    ASSERT_TRUE(gzipbytes(half.data(), half.size(), &shortblock));
    const struct {
        const char *what;
        std::vector<uint8_t> bytes;
        const char *line;
    } blocks[] = {
        {"cut short", cutgzipfile(splode, 6), "effect block: splode.mvy could not be read (a damaged gzip stream)\n"},
        {"a whole stream of half a block", shortblock, "effect block: splode.mvy holds fewer than 262144 bytes\n"},
    };
    for (const auto &c : blocks) {
        SCOPED_TRACE(c.what);
        unlink("splode.mvy");
        put("splode.mvy", c.bytes);
        movielog.clear();
        loadeffectblocks();
        EXPECT_EQ(movielog, c.line);
    }
    for (const char *f : others) unlink(f);
    unlink("splode.mvy");
    for (size_t i = 0; i < kept.size(); i++) std::copy(kept[i].begin(), kept[i].end(), frames[i]);
    setdprinthandler(nullptr);
}

// The client's own: the texture table start-up loads (the movie plays into
// its slot), the intro as start-up opens it, and the player, which runs the
// intro to its end on its own clock. A late last pass may read one frame
// more, so the screen holds one of the last two frames: each has its golden.
TEST_F(MovieTest, TheIntroPlaysToItsLastFrameOnScreen) {
    ASSERT_EQ(chdir(ZORNA_DATA_DIR), 0);
    fillrenderseams();
    loadtexturetable();
    unsetenv("INTRO_MOVIE");
    config.fmv = 1;
    openintromovie();
    ASSERT_EQ(chdir(dir.c_str()), 0);
    ASSERT_NE(intromovie, nullptr);
    ASSERT_EQ(intromovie->open, 1);
    ASSERT_GT(intromovie->count, 2u);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    intromovie->playfullscreen(0);
    EXPECT_EQ(config.movieplaying, 0);
    // A read past the file's end keeps the last frame in the buffer.
    int last = int(intromovie->count) - 1;
    int shown = std::min(intromovie->played, last + 1) - 1;
    ASSERT_TRUE(shown == last - 1 || shown == last) << "ended after " << intromovie->played << " frames";
    glharness::Image shot = glharness::readpixels();
    // The letterbox bars stay black; the title is on the picture between them.
    for (int y : {10, movieh - 10}) {
        const uint8_t *bar = shot.pixel(moview / 2, y);
        EXPECT_EQ(bar[0] | bar[1] | bar[2], 0) << "row " << y;
    }
    int title = 0;
    for (int y = movieh * 5 / 24; y < movieh * 19 / 24; y++)
        for (int x = 0; x < moview; x++) {
            const uint8_t *p = shot.pixel(x, y);
            title += p[0] > 200 && p[1] > 120 && p[1] < 210 && p[2] < 100;
        }
    EXPECT_GT(title, 500) << "no title";
    std::string why, golden = "introframe" + std::to_string(shown);
    EXPECT_TRUE(glharness::matchesgolden(shot, golden.c_str(), 2, &why)) << why;
    delete intromovie;
    intromovie = nullptr;
    for (Texture *&t : textures) {
        delete t;
        t = nullptr;
    }
}

const uint8_t green[3] = {20, 200, 40};

struct Counts {
    int green = 0, magenta = 0, other = 0;
};

Counts countcolours(const glharness::Image &shot, int y0, int y1) {
    Counts c;
    for (int y = y0; y < y1; y++)
        for (int x = 0; x < moview; x++) {
            const uint8_t *p = shot.pixel(x, y);
            if (p[0] > 200 && p[1] < 60 && p[2] > 200)
                c.magenta++;
            else if (std::abs(p[0] - green[0]) < 12 && std::abs(p[1] - green[1]) < 12 && std::abs(p[2] - green[2]) < 12)
                c.green++;
            else
                c.other++;
        }
    return c;
}

TEST_F(MovieTest, ThePlayersShowOnlyTheFramesPartOfTheTexture) {
    // {width, height, tube}: the intro's and the debriefings' sizes
    // letterboxed, and the tube over the whole window.
    const struct {
        uint32_t w, h;
        bool tube;
    } cases[] = {{256, 128, false}, {128, 128, false}, {128, 128, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + (c.tube ? " tube" : " letterboxed"));
        staletexture();
        writeplain(c.tube ? "tube2.mvy" : "plain.mvy", c.w, c.h, 4, 1, 4, green);
        config.bluescreen = 0;
        if (c.tube) {
            tubemovie = new Movie("tube2");
            playjumpmovie();
            delete tubemovie;
            tubemovie = nullptr;
        } else {
            Movie m("plain");
            ASSERT_EQ(m.open, 1);
            m.playfullscreen(0);
            EXPECT_EQ(m.playing, 0);
        }
        glharness::Image shot = glharness::readpixels();
        // The letterbox band (or the whole window for the tube), a pixel in
        // from its edges where the quad's border filters.
        int y0 = c.tube ? 1 : movieh * 5 / 24 + 2, y1 = c.tube ? movieh - 1 : movieh * 19 / 24 - 2;
        Counts n = countcolours(shot, y0, y1);
        EXPECT_EQ(n.magenta, 0) << "the stale texture shows";
        EXPECT_GT(n.green, (y1 - y0) * moview * 95 / 100)
            << "the movie does not fill its quad (other " << n.other << ")";
    }
    config.movieplaying = 0;
}

TEST_F(MovieTest, TheTubeShowsTheHudSightInTheCockpitView) {
    staletexture();
    writeplain("tube2.mvy", 128, 128, 4, 1, 4, green);
    // A white HUD picture: the sight's quad shows in the team colour x 0.8
    // at alpha 0.8 over the movie, here black (no team colours loaded).
    GLuint white = 0;
    glGenTextures(1, &white);
    glBindTexture(GL_TEXTURE_2D, white);
    std::vector<uint8_t> px(16 * 16 * 4, 255);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    uint32_t oldhud = hudtexture;
    hudtexture = white;
    resetworld();
    myid = 1;
    players[1] = new Player();
    players[1]->team = 1;
    // {bluescreen, chase view, sight shown}
    const struct {
        int bluescreen, chase;
        bool sight;
    } cases[] = {{2, 0, true}, {1, 0, false}, {2, 1, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE("bluescreen " + std::to_string(c.bluescreen) + " chase " + std::to_string(c.chase));
        config.bluescreen = int8_t(c.bluescreen);
        config.chaseview = c.chase;
        tubemovie = new Movie("tube2");
        playjumpmovie();
        delete tubemovie;
        tubemovie = nullptr;
        glharness::Image shot = glharness::readpixels();
        // The sight spans 240..400 x 160..320 of the 640 x 480 HUD space.
        const uint8_t *mid = shot.pixel(moview / 2, movieh / 2);
        const uint8_t *corner = shot.pixel(10, 10);
        EXPECT_NEAR(corner[1], green[1], 12) << "the tube itself";
        if (c.sight)
            EXPECT_LT(mid[1], green[1] / 2) << "no sight over the tube";
        else
            EXPECT_NEAR(mid[1], green[1], 12) << "a sight where none belongs";
    }
    config.bluescreen = 2;
    config.chaseview = 0;
    hudtexture = oldhud;
    glDeleteTextures(1, &white);
    resetworld();
    myid = 0;
    config.movieplaying = 0;
}

TEST_F(MovieTest, AFrameCountBeyondTheFileEndsAtTheFilesEnd) {
    for (uint32_t claimed : {0xFFFFFFFFu, 1000u}) {
        SCOPED_TRACE(claimed);
        writeplain("plain.mvy", 64, 64, claimed, 1, 3, green);
        Movie m("plain");
        ASSERT_EQ(m.open, 1);
        m.playfullscreen(0);
        // Three whole frames and the short read that ends it: nothing was
        // read past the file's end, whatever the header claimed.
        EXPECT_LE(m.played, 4);
        EXPECT_EQ(config.movieplaying, 0);
        // The last whole frame stays on screen.
        glharness::Image shot = glharness::readpixels();
        EXPECT_NEAR(shot.pixel(moview / 2, movieh / 2)[1], green[1], 12);
    }
}

TEST_F(MovieTest, TheDistressOverlayIsDrawnOverAMovieThatAsksForIt) {
    glGenTextures(1, &noisetexture);
    glBindTexture(GL_TEXTURE_2D, noisetexture);
    makenoisetexture();
    fillrenderseams();                          // the program's own overlay in the HUD's seam
    worldhooks.textureglname = movietextureof;  // the movie texture stays the fixture's
    ASSERT_NE(drawdistress, nullptr);
    // {distress, the band stays one colour}
    for (int distress : {0, 1}) {
        SCOPED_TRACE(distress);
        writeplain("plain.mvy", 64, 64, 4, 1, 4, green);
        Movie m("plain");
        m.playfullscreen(distress);
        glharness::Image shot = glharness::readpixels();
        Counts n = countcolours(shot, movieh * 5 / 24 + 2, movieh * 19 / 24 - 2);
        int band = (movieh * 19 / 24 - 2 - (movieh * 5 / 24 + 2)) * moview;
        if (distress)
            EXPECT_GT(n.other, band / 4) << "the noise did not darken the picture";
        else
            EXPECT_EQ(n.other, 0);
    }
    glDeleteTextures(1, &noisetexture);
    noisetexture = 0;
    config.movieplaying = 0;
}

// The window's events as SDL delivers them, through the offscreen driver.
class MovieEventsTest : public MovieTest {
protected:
    void SetUp() override {
        MovieTest::SetUp();
        // The client's own hooks, the movies' pump among them; the movie
        // texture stays the fixture's.
        fillseams();
        worldhooks.textureglname = movietextureof;
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ASSERT_TRUE(platform::videoinit("zorna-test"));
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        windowclosed = 0;
    }
    static void push(Uint32 type, SDL_Keycode key = 0) {
        SDL_Event e;
        SDL_zero(e);
        e.type = type;
        e.key.keysym.sym = key;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
};

TEST_F(MovieEventsTest, EscEndsAMovieAndLeavesTheMenuAsItWas) {
    // A hundred seconds of film.
    writeplain("plain.mvy", 64, 64, 1000, 10, 1000, green);
    for (int menu : {0, 1}) {
        SCOPED_TRACE(menu);
        config.menuactive = menu;
        Movie m("plain");
        push(SDL_KEYDOWN, SDLK_ESCAPE);
        push(SDL_KEYUP, SDLK_ESCAPE);
        auto start = std::chrono::steady_clock::now();
        m.playfullscreen(0);
        auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        // The first pass reads the key; a busy machine may make it slow.
        EXPECT_LT(ms, 5000);
        EXPECT_LT(m.played, 50);
        EXPECT_EQ(config.movieplaying, 0);
        EXPECT_EQ(config.menuactive, menu);
    }
    config.menuactive = 0;
}

// A quit through SDL's offscreen driver, with the client's own hooks (the
// movies' pump among them). Each case runs in a fresh process that goes
// through the test again up to its own case (the thread-safe death test
// style: a GL renderer's threads do not survive a fork). So these runs make
// no GL context, whose driver start-up took most of the test's time on a busy
// machine: the loops' drawing goes to GL's no-op dispatch, their quit checks
// are the program's own. The films are the smallest that play: a loop that
// missed the quit would come to the film's end and exit with 3.
// Each of those processes also makes a folder of its own in SetUp and ends
// in std::exit, never reaching TearDown: it removes its folder at exit.
std::string quitdir;

void removequitdir() {
    for (const char *f : {"/plain.mvy", "/tube2.mvy"}) unlink((quitdir + f).c_str());
    rmdir(quitdir.c_str());
}

class ModalQuitTest : public ::testing::Test {
protected:
    char olddir[4096] = {};

    void SetUp() override {
        ASSERT_NE(getcwd(olddir, sizeof olddir), nullptr);
        char tmpl[] = "/tmp/zorna-quitXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        quitdir = tmpl;
        ASSERT_EQ(chdir(quitdir.c_str()), 0);
        MvyHeader h = {16, 16, 4, 1};
        std::vector<uint8_t> frames(mvyframebytes(h) * 4, 200);
        ASSERT_TRUE(writemvy("plain.mvy", h, frames));
        ASSERT_TRUE(writemvy("tube2.mvy", h, frames));
        fillseams();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ASSERT_TRUE(platform::videoinit("zorna-test"));
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        windowclosed = 0;
    }
    void TearDown() override {
        ASSERT_EQ(chdir(olddir), 0);
        removequitdir();
        resethooks();
    }
};

TEST_F(ModalQuitTest, AQuitRequestEndsTheProgramFromEveryModalLoop) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // {what quits, the loop}
    const struct {
        Uint32 event;
        const char *loop;
    } cases[] = {{SDL_QUIT, "movie"},
                 {SDL_QUIT, "tube"},
                 {SDL_QUIT, "loading"},
                 {SDL_WINDOWEVENT, "movie"},
                 {SDL_WINDOWEVENT, "loading"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.loop) + (c.event == SDL_QUIT ? " quit" : " close"));
        auto run = [&c] {
            std::atexit(removequitdir);
            SDL_Event e;
            SDL_zero(e);
            e.type = c.event;
            if (c.event == SDL_WINDOWEVENT) e.window.event = SDL_WINDOWEVENT_CLOSE;
            SDL_PushEvent(&e);
            std::string loop = c.loop;
            if (loop == "movie") {
                Movie m("plain");
                m.playfullscreen(0);
            } else if (loop == "tube") {
                tubemovie = new Movie("tube2");
                playjumpmovie();
            } else {
                drawloadingscreen();
            }
            std::fprintf(stderr, "the loop went on\n");
            std::exit(3);
        };
        EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
    }
}

}  // namespace
