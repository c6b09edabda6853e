// The cockpit HUD, the scoreboard and the battle results drawn into the
// off-screen context in a fixed seeded situation and compared with the
// goldens; and the lock and marker rules read back from the pilot record.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <cmath>
#include <cstring>
#include <vector>

#include "client/config/pilotconfig.h"
#include "client/frontend/frontend.h"
#include "client/hud/hud.h"
#include "client/hud/messages.h"
#include "client/hud/targeting.h"
#include "client/input/keyboard.h"
#include "client/render/camera.h"
#include "client/render/pictures.h"
#include "client/net/netsession.h"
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

// A HUD picture made here: outlines in the texture windows the HUD uses, so
// the image shows what each window is (the game's own picture comes from
// the generator).
uint32_t makehudpicture() {
    std::vector<uint8_t> px(256 * 256 * 4, 0);
    auto put = [&](int x, int y) {
        if (x < 0 || y < 0 || x > 255 || y > 255) return;
        uint8_t *p = &px[(size_t(y) * 256 + size_t(x)) * 4];
        p[0] = p[1] = p[2] = p[3] = 255;
    };
    // Sight: a ring and a cross in u 0..0.67, v 0..0.66.
    for (int a = 0; a < 720; a++) {
        float t = float(a) * float(M_PI) / 360.0f;
        put(int(86 + 40 * std::cos(t)), int(84 + 40 * std::sin(t)));
    }
    for (int i = 70; i < 102; i++) put(i, 84), put(86, i - 2);
    // Marker: a box in u 0..0.168, v 0.6708..0.8398.
    for (int i = 2; i < 41; i++) put(i, 174), put(i, 213), put(2, 172 + i), put(40, 172 + i);
    // Lock: a diamond in u 0.5078..0.705, v 0.6641..0.914.
    for (int i = 0; i < 25; i++) {
        put(155 + i, 202 + i), put(155 + i, 202 - i), put(205 - i, 202 + i), put(205 - i, 202 - i);
    }
    // Speed strip: ticks every 16 rows in u 0.8..1.
    for (int y = 0; y < 256; y += 16)
        for (int x = 210; x < 250; x++) put(x, y);
    uint32_t name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return name;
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
        frontend.keymenulevel = 0.0f;
        worldhooks.teamcolour = teamcolours;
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
        hudtexture = makehudpicture();
    }
    void TearDown() override {
        hudtexture = 0;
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
