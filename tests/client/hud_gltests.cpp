// The cockpit HUD, the scoreboard and the battle results drawn into the
// off-screen context in a fixed seeded situation and compared with the
// goldens; and the lock and marker rules read back from the pilot record.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <cmath>
#include <unistd.h>

#include <cstring>
#include <dirent.h>
#include <fstream>
#include <string>
#include <vector>

#include "client/seams.h"
#include "client/config/pilotconfig.h"
#include "client/frontend/frontend.h"
#include "client/hud/hud.h"
#include "client/hud/messages.h"
#include "client/hud/targeting.h"
#include "client/input/keyboard.h"
#include "client/render/camera.h"
#include "client/render/pictures.h"
#include "client/net/netsession.h"
#include "formats/ttx.h"
#include "tests/gl/glharness.h"
#include "world/hooks.h"
#include "world/player.h"
#include "world/random.h"
#include "world/rock.h"
#include "world/tables.h"
#include "world/vehicles.h"

namespace {

void teamcolours(int team, float *rgb) {
    static const float table[7][3] = {{0.9f, 0.2f, 0.2f}, {0.2f, 0.5f, 1.0f}, {0.2f, 0.9f, 0.3f}, {1.0f, 0.8f, 0.2f},
                                      {0.8f, 0.3f, 0.9f}, {0.3f, 0.9f, 0.9f}, {0.8f, 0.8f, 0.8f}};
    for (int i = 0; i < 3; i++) rgb[i] = table[team][i];
}

// The game's own pictures, read from the generated data by the client's
// own start-up step.
void loadgamepictures() {
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(ZORNA_DATA_DIR), 0);
    loadpictures();
    ASSERT_EQ(chdir(here), 0);
    ASSERT_NE(hudtexture, 0u);
}

// The brightest arena wall the generator makes: of the skins its maps
// name, the one of the highest mean luminance (level 0, 256 x 256 RGB).
float luminance(const uint8_t *p) { return (0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2]) / 255.0f; }

std::string brightestskin(std::vector<uint8_t> *rgb) {
    std::vector<std::string> labels;
    DIR *d = opendir(ZORNA_DATA_DIR);
    if (!d) return "";
    while (dirent *e = readdir(d)) {
        std::string name = e->d_name;
        if (name.size() < 5 || name.compare(name.size() - 4, 4, ".map") != 0) continue;
        std::ifstream in(std::string(ZORNA_DATA_DIR) + "/" + name);
        std::string word;
        while (in >> word)
            if (word.size() > 4 && word.compare(word.size() - 4, 4, ".ttx") == 0) labels.push_back(word);
    }
    closedir(d);
    std::string best;
    float brightest = -1.0f;
    std::vector<uint8_t> level(ttxpicturebytes);
    for (const std::string &label : labels) {
        std::string path = std::string(ZORNA_DATA_DIR) + "/" + label;
        if (readttx(path.c_str(), level.data(), level.size()) != ttxpicturebytes) continue;
        double sum = 0;
        for (size_t i = 0; i < level.size(); i += 3) sum += luminance(&level[i]);
        float mean = float(sum / (level.size() / 3));
        if (mean > brightest) {
            brightest = mean;
            best = label;
            *rgb = level;
        }
    }
    return best;
}

class Hud : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(glharness::glopen(640, 480)) << "no off-screen GL context";
        resetworld();
        resethooks();
        resetinput();
        zsrand(7);
        fillvehicletables();
        setconfigdefaults();
        config.windowwidth = 640;
        config.windowheight = 480;
        config.chaseview = config.flybyview = config.orbitview = 0;
        config.padlock = 0;
        config.keymenu = 0;
        config.scoreboardshown = 0;
        config.chatmode = 0;
        config.flashtime = 0;
        config.showpointer = 0;
        config.demoplaying = config.demorecording = 0;
        config.shamelessplug = 0;
        keymenulevel = 0.0f;
        worldhooks.teamcolour = teamcolours;
        fillfrontendseams();  // the chat line and the console inside the HUD
        spheres[1] = new Sphere;
        spheres[1]->radius = 3000.0f;
        spheres[1]->shape = shapeball;
        spheres[1]->entry = sphereentry(1);
        numspheres = 2;
        myid = 1;
        myspherenum = 1;
        gametime = 10000;
        clearhudmessages();
        me = pilot(1, 0, "Ardent", 2, 0.0f, 0.0f, 0.0f);
        me->ship.position = Vector(0, 0, 0);
        me->ship.forward = Vector(0, 0, -1);
        me->ship.up = Vector(0, 1, 0);
        me->energy = 40.0f;
        me->speed = 0.2f;
        me->thrust = 1.25f;
        me->score = 1200;
        me->kills = 4;
        me->deaths = 1;
        me->hudlevel = 1.0f;
        for (int &count : me->inventory) count = 0;
        me->secondary = kindmissile;
        me->inventory[kindmissile] = 6;
        loadgamepictures();
    }
    void TearDown() override {
        hudtexture = loadingtexture = demologotexture = keymenutexture1 = keymenutexture2 = buttonstexture = 0;
        connected = 0;
        resetworld();
        resethooks();
    }
    Player *pilot(int slot, int cls, const char *name, int team, float x, float y, float z) {
        createplayer(slot, cls == 0 ? 3 : cls);
        Player *p = players[slot];
        p->setsphere(1);
        p->setteam(team);
        p->setname(name);
        positions[slot].x = x;
        positions[slot].y = y;
        positions[slot].z = z;
        return p;
    }
    // A pilot a degrees off the nose, to the right, at a distance.
    Player *ahead(int slot, const char *name, int team, float degrees, float distance) {
        float a = degrees * float(M_PI) / 180.0f;
        return pilot(slot, 3, name, team, distance * std::sin(a), 0.0f, -distance * std::cos(a));
    }
    void draw() {
        glViewport(0, 0, 640, 480);
        glClearColor(0.05f, 0.05f, 0.12f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        hudview(*me);
        beginhud();
        drawcockpithud(*me);
        finishhud();
    }
    void expectgolden(const char *name) {
        glharness::Image shot = glharness::readpixels();
        std::string why;
        EXPECT_TRUE(glharness::matchesgolden(shot, name, 2, &why)) << why;
    }
    Player *me = nullptr;
};

TEST_F(Hud, TheLockFollowsTheNineDegreeRule) {
    struct Case {
        float degrees;
        int locked;
    };
    const Case cases[] = {{8.0f, 5}, {10.0f, 0}, {170.0f, 0}};
    for (const Case &c : cases) {
        ahead(5, "Target", 0, c.degrees, 400.0f);
        me->target = 5;
        draw();
        EXPECT_EQ(me->targetlock, c.locked) << c.degrees << " degrees";
    }
    // Chase view: no markers, and the lock keeps its last value.
    me->targetlock = 5;
    config.chaseview = 1;
    draw();
    EXPECT_EQ(me->targetlock, 5);
}

TEST_F(Hud, MarkersAndTheCircleIndicator) {
    HudView view{Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, -1)};
    int x, y, cx, cy;
    float a;
    ASSERT_TRUE(projectmarker(view, Vector(0, 0, 0), Vector(0, 0, -100), &x, &y, &a));
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 240);
    EXPECT_FLOAT_EQ(a, 0.0f);
    // Exactly behind: the angle is pi, not NaN, and the indicator has a place.
    ASSERT_TRUE(projectmarker(view, Vector(0, 0, 0), Vector(0, 0, 100), &x, &y, &a));
    EXPECT_NEAR(a, float(M_PI), 1e-5f);
    circleindicator(x, y, &cx, &cy);
    EXPECT_EQ(cx, 320);
    EXPECT_EQ(cy, 160);
    circleindicator(400, 240, &cx, &cy);
    EXPECT_EQ(cx, 400);
    EXPECT_EQ(cy, 240);
    circleindicator(320, 100, &cx, &cy);
    EXPECT_EQ(cy, 160) << "below the centre: the lower half of the circle";
    EXPECT_FALSE(projectmarker(view, Vector(1, 2, 3), Vector(1, 2, 3), &x, &y, &a));
}

TEST_F(Hud, EnergyAboveTheClassMaximumIsClampedAndTextsAreBounded) {
    me->energy = 1e30f;
    me->thrust = -1e30f;
    draw();
    EXPECT_EQ(me->energy, vehicleclasses[me->shiptype].maxshields);
    EXPECT_LT(std::strlen(me->thrusttext), sizeof me->thrusttext);
    // A team index from the network outside the seven draws, in black.
    players[1]->team = 200;
    ahead(6, "Stray", 0, 5.0f, 300.0f)->team = 99;
    draw();
}

TEST_F(Hud, MessageLinesFadeAndExpire) {
    gametime = 100;
    hudmessage("Base", "first");
    gametime = 500;
    hudmessage("Base", "second");
    EXPECT_STREQ(hudline2, "Base: first");
    EXPECT_EQ(hudtime2, 100);
    gametime = 1601;
    draw();
    EXPECT_STREQ(hudline, "Base: second");
    EXPECT_EQ(hudline2[0], 0) << "1,501 cs old: emptied";
    // After the clock restarts the line is in the future: expired, too.
    gametime = 10;
    draw();
    EXPECT_EQ(hudline[0], 0);
}

TEST_F(Hud, CockpitWithATargetGolden) {
    ahead(5, "Vesna", 0, 6.0f, 60.0f);
    ahead(7, "Korvin", 1, -25.0f, 400.0f);
    ahead(9, "Behind", 3, 150.0f, 200.0f);
    me->target = 5;
    gametime = 10000;
    hudmessage("Vesna", "Flag taken");
    gametime = 10300;
    hudmessage("Server", "Welcome to the arena");
    gametime = 10400;
    draw();
    EXPECT_EQ(me->targetlock, 5);
    expectgolden("hud_cockpit_target");
}

// The sight sits on the screen centre: the lit pixels of its 160 x 160
// square balance about (319.5, 239.5), the read-out beside it and its
// mirror image left out.
TEST_F(Hud, TheSightIsCentred) {
    me->target = 0;
    draw();
    glharness::Image shot = glharness::readpixels();
    const uint8_t *ground = shot.pixel(5, 200);
    double sum = 0, sx = 0, sy = 0;
    int lit = 0;
    for (int y = 160; y < 320; y++)
        for (int x = 240; x < 400; x++) {
            int up = 479 - y;  // the HUD's y, upward
            if (up > 228 && up < 256 && (x > 360 || x < 279)) continue;
            const uint8_t *p = shot.pixel(x, y);
            int d = std::abs(p[0] - ground[0]) + std::abs(p[1] - ground[1]) + std::abs(p[2] - ground[2]);
            if (d < 24) continue;
            lit++;
            sum += d;
            sx += d * x;
            sy += d * up;
        }
    ASSERT_GT(lit, 600) << "the sight is hardly drawn";
    EXPECT_NEAR(sx / sum, 319.5, 1.5);
    EXPECT_NEAR(sy / sum, 239.5, 1.5);
    glharness::writepng(glharness::outputpath("hud_sight").c_str(), shot);
}

// Connected: the link sign pulses in the top right corner (here at the
// pulse's brightest), and no "LOADING" text is left there; the plug sits in
// the top left corner.
TEST_F(Hud, ConnectedCornerIconGolden) {
    config.chaseview = 1;
    config.shamelessplug = 1;
    connected = 1;
    gametime = 252 * 40 + 63;
    draw();
    glharness::Image shot = glharness::readpixels();
    int bright = 0;
    for (int y = 2; y < 30; y++)
        for (int x = 602; x < 638; x++) bright += shot.pixel(x, y)[1] > 150;
    EXPECT_GT(bright, 40) << "the sign is hardly drawn";
    expectgolden("hud_connected");
}

// A demo playing: its logo in the top right corner tells what works.
TEST_F(Hud, DemoLogoGolden) {
    config.chaseview = 1;
    config.demoplaying = 1;
    draw();
    config.demoplaying = 0;
    expectgolden("hud_demologo");
}

// The key help fully shown, from the generated halves.
TEST_F(Hud, KeyHelpGolden) {
    config.chaseview = 1;
    config.keymenu = 1;
    keymenulevel = 1.0f;
    draw();
    expectgolden("hud_keyhelp");
}

// Over the brightest wall the generator makes, drawn at its full
// brightness behind the cockpit, the sight and the HUD's texts stand out in
// every team's colour: their dark edges make many pixels differ from the
// wall beneath by a clear margin of luminance.
TEST_F(Hud, TheSightAndTextsStandOutFromTheBrightestWall) {
    std::vector<uint8_t> skin;
    std::string label = brightestskin(&skin);
    ASSERT_FALSE(label.empty()) << "no skin named by the generated maps";
    GLuint wall = 0;
    glGenTextures(1, &wall);
    glBindTexture(GL_TEXTURE_2D, wall);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, ttxsize, ttxsize, 0, GL_RGB, GL_UNSIGNED_BYTE, skin.data());
    auto backdrop = [wall] {
        glViewport(0, 0, 640, 480);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 1, 0, 1, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glDisable(GL_FOG);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, wall);
        glColor4f(1, 1, 1, 1);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(0, 0);
        glTexCoord2f(1, 0);
        glVertex2f(1, 0);
        glTexCoord2f(1, 1);
        glVertex2f(1, 1);
        glTexCoord2f(0, 1);
        glVertex2f(0, 1);
        glEnd();
    };
    // Pixels of a HUD box (x0, y0)-(x1, y1), y upward, whose luminance is
    // at least `margin` away from the bare wall's.
    auto standout = [](const glharness::Image &bare, const glharness::Image &shown, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++) {
                int row = 479 - y;
                if (std::fabs(luminance(shown.pixel(x, row)) - luminance(bare.pixel(x, row))) >= 0.4f) n++;
            }
        return n;
    };
    me->speed = 0.0f;
    glharness::Image hardest;
    int fewest = 1 << 30;
    for (int team = 0; team < 7; team++) {
        me->setteam(team);
        backdrop();
        glharness::Image bare = glharness::readpixels();
        backdrop();
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        hudview(*me);
        beginhud();
        drawcockpithud(*me);
        finishhud();
        glharness::Image shown = glharness::readpixels();
        // The sight (its left half, clear of the speed read-out), and the score.
        int sight = standout(bare, shown, 240, 160, 320, 320);
        int score = standout(bare, shown, 555, 0, 640, 40);
        EXPECT_GE(sight, 200) << "team " << team << " over " << label;
        EXPECT_GE(score, 300) << "team " << team << " over " << label;
        if (sight < fewest) fewest = sight, hardest = shown;
    }
    // The hardest case, for a person to look at.
    glharness::writepng(glharness::outputpath("hud_brightwall").c_str(), hardest);
    glDeleteTextures(1, &wall);
}

TEST_F(Hud, LowShieldGolden) {
    me->energy = 8.0f;
    me->target = 0;
    me->secondary = 6;
    me->armtime = gametime - 750;
    gametime = 10031;  // the blink near its brightest
    me->armtime = gametime - 750;
    draw();
    expectgolden("hud_lowshield");
}

TEST_F(Hud, ChaseViewGolden) {
    config.chaseview = 1;
    hudmessage("Ardent", "Keyboard controls activated");
    std::snprintf(me->status, sizeof me->status, "Destroyed %s", "Korvin");
    draw();
    expectgolden("hud_chase");
}

TEST_F(Hud, ScoreboardGolden) {
    ahead(5, "Vesna", 2, 6.0f, 60.0f)->score = 800;
    ahead(7, "Korvin", 1, -25.0f, 400.0f)->score = 300;
    ahead(9, "LongNameIsCut", 2, 150.0f, 200.0f)->score = 50;
    config.scoreboardshown = 1;
    config.chaseview = 1;
    connected = 0;
    draw();
    expectgolden("hud_scoreboard");  // offline: only team 2 is listed
}

// The chat prompt is white and centred on x 320 (the heading at y 435, the
// line at 420); the overlays come in the order key help, console,
// scoreboard, so the scoreboard's rows lie over the console's box.
TEST_F(Hud, ChatPromptAndTheOverlaysInTheirOrder) {
    config.chaseview = 1;
    config.chatmode = 2;
    std::snprintf(frontend.chatline, sizeof frontend.chatline, "Hello there! Who?_");
    draw();
    glharness::Image shot = glharness::readpixels();
    int minx = 640, maxx = -1, green = 0;
    for (int y = 480 - 447; y < 480 - 416; y++)
        for (int x = 150; x < 490; x++) {
            const uint8_t *p = shot.pixel(x, y);
            if (p[0] > 200 && p[1] > 200 && p[2] > 200) {
                minx = std::min(minx, x);
                maxx = std::max(maxx, x);
            }
            green += p[1] > 150 && p[0] < 100;
        }
    ASSERT_LT(minx, maxx) << "the prompt is drawn in white";
    EXPECT_NEAR((minx + maxx) / 2, 320, 6) << "centred on x 320: " << minx << ".." << maxx;
    EXPECT_EQ(0, green) << "nothing of it in green";

    // Thirteen pilots of the local team: the scoreboard's last row (y 140)
    // lies inside the console's box (y 30..150).
    config.chatmode = 0;
    for (int slot = 2; slot <= 13; slot++) pilot(slot, 3, "Mate", 2, 0.0f, 500.0f, 0.0f)->score = 88;
    config.scoreboardshown = 1;
    config.consoleactive = 1;
    draw();
    shot = glharness::readpixels();
    int unveiled = 0;  // the team's own colour, not seen through the console's red
    for (int y = 480 - 152; y < 480 - 125; y++)
        for (int x = 95; x < 140; x++) {
            const uint8_t *p = shot.pixel(x, y);
            unveiled += std::abs(p[0] - 51) <= 3 && std::abs(p[1] - 230) <= 3 && std::abs(p[2] - 77) <= 3;
        }
    EXPECT_GT(unveiled, 5) << "the scoreboard is drawn over the console";
    config.consoleactive = 0;
}

// The columns where a frame differs from another between two rows of the
// picture (counted from its top): first and last, or 640 and -1 for none.
void inkspan(const glharness::Image &shot, const glharness::Image &without, int top, int bottom, int *first,
             int *last) {
    *first = 640, *last = -1;
    for (int y = top; y < bottom; y++)
        for (int x = 0; x < 640; x++)
            if (std::memcmp(shot.pixel(x, y), without.pixel(x, y), 3) != 0)
                *first = std::min(*first, x), *last = std::max(*last, x);
}

// A line wider than the 640-unit HUD (centred on x 320, so it would start
// left of the screen, where GL drops the whole string) shows from its
// beginning inside the left edge and is cut, whole characters at a time,
// before the right edge: the chat prompt with 60 capital W typed, and a
// message line as an 80-character chat line from a long name arrives.
TEST_F(Hud, ALineWiderThanTheScreenIsShownCutAtItsRightEdge) {
    config.chaseview = 1;
    const std::string ws(60, 'W');
    const std::string heard = "LongName: [ALL] " + std::string(80, 'w');
    struct Case {
        const char *what;
        std::string line, beginning;
        int baseline;  // units from the bottom
    } cases[] = {
        {"chat prompt", ws + "_", "WWW", 420},
        {"message line", heard, "LongName: [ALL]", 450},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto frame = [&](const std::string &text) {
            clearhudmessages();
            config.chatmode = 0;
            frontend.chatline[0] = 0;
            if (c.baseline == 420) {
                config.chatmode = text.empty() ? 0 : 2;
                std::snprintf(frontend.chatline, sizeof frontend.chatline, "%s", text.c_str());
            } else if (!text.empty()) {
                std::snprintf(hudline, sizeof hudline, "%s", text.c_str());
                hudtime = gametime;
            }
            draw();
            return glharness::readpixels();
        };
        const glharness::Image without = frame(""), with = frame(c.line), beginning = frame(c.beginning);
        glharness::writepng(glharness::outputpath(c.baseline == 420 ? "hud_widechat" : "hud_widemessage").c_str(),
                            with);
        // The row of the line: its capitals' tops to its descenders, clear
        // of the prompt's heading 15 units above.
        const int top = 480 - c.baseline - 11, bottom = 480 - c.baseline + 3;
        int first, last, bfirst, blast;
        inkspan(with, without, top, bottom, &first, &last);
        inkspan(beginning, without, top, bottom, &bfirst, &blast);
        ASSERT_GE(last, 0) << "the line is not shown at all";
        ASSERT_GE(blast, 0);
        EXPECT_LT(first, 12) << "it starts inside the left edge";
        EXPECT_GT(last, 600) << "and runs to the right edge";
        EXPECT_LE(last, 637) << "where it is cut before the edge, not clipped mid-character by GL";
        auto ink = [&without](const glharness::Image &shot, int x, int y) {
            return std::memcmp(shot.pixel(x, y), without.pixel(x, y), 3) != 0;
        };
        int wrong = 0;
        for (int y = top; y < bottom; y++)
            for (int x = first; x <= first + (blast - bfirst); x++)
                wrong += ink(beginning, x - first + bfirst, y) && !ink(with, x, y);
        EXPECT_EQ(0, wrong) << "the line's beginning is not at its start";
    }
    config.chatmode = 0;
    frontend.chatline[0] = 0;
}

TEST_F(Hud, BattleResultsGolden) {
    const char *names[] = {"Vesna", "Korvin", "Talia", "Brannoc", "Ilse"};
    const int scores[] = {800, 300, 800, 1500, 0};
    for (int i = 0; i < 5; i++) {
        Player *p = ahead(3 + i, names[i], i % 7, 0.0f, 100.0f);
        p->score = scores[i];
        p->kills = uint8_t(scores[i] / 100);
        p->deaths = uint8_t(i);
    }
    std::snprintf(config.serverhost, sizeof config.serverhost, "%s", "127.0.0.1");
    endcombattime = 0;
    gametime = 10045;
    glClearColor(0.05f, 0.05f, 0.12f, 1.0f);  // drawresults clears with the frame's clear colour
    drawresults();
    expectgolden("hud_results");
}

}  // namespace
