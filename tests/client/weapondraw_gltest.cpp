// The secondary weapons as a player sees them: on the generated arena a
// second pilot fires each weapon across the local pilot's cockpit view, and
// the frame must show the weapon (against the same frame with the weapon's
// records emptied) and match its golden.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "client/seams.h"
#include "client/config/pilotconfig.h"
#include "client/render/lights.h"
#include "client/render/scene.h"
#include "client/render/texture.h"
#include "tests/client/scenefixture.h"
#include "tests/gl/glharness.h"
#include "tests/world/battle.h"
#include "world/player.h"
#include "world/random.h"
#include "world/tables.h"
#include "world/vehicles.h"

using glharness::Image;

namespace {

constexpr int width = 320;
constexpr int height = 240;
constexpr int viewer = 1;  // the local pilot: the camera
constexpr int firer = 2;
// The firer's line crosses the view this far ahead of the eye, starting
// this far to its left.
constexpr float crossing = 22.0f;
constexpr float leadin = 14.0f;

// Pixels that differ clearly between two frames.
int changed(const Image &a, const Image &b) {
    int n = 0;
    for (size_t i = 0; i + 3 < a.rgba.size(); i += 4) {
        int d = 0;
        for (int c = 0; c < 3; c++) d += std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c]));
        if (d > 30) n++;
    }
    return n;
}

// A ship frame at a point, facing along -z turned by yaw degrees.
void placeship(Ship &s, const Vector &at, float yaw) {
    static_cast<Object &>(s) = Object();
    s.turn(turnyaw, yaw * 0.017453292f);
    s.position = at;
}

// One drawn frame with the random numbers the flame flicker draws fixed,
// so two frames of one moment differ only by what was taken out.
Image frame() {
    zsrand(11);
    renderscene();
    return glharness::readpixels();
}

// The same frame with every secondary record of the firer emptied.
Image framewithout() {
    Ship &s = players[firer]->ship;
    Ship saved = s;
    for (Missile &m : s.missiles) m.state = 0;
    for (AutocannonRound &r : s.rounds) r.state = 0;
    s.hive.state = 0;
    s.nuke.state = 0;
    s.emd.state = 0;
    s.msn.state = 0;
    Image shot = frame();
    s = saved;
    return shot;
}

class WeaponDraw : public ::testing::Test {
protected:
    static int opened;
    static void SetUpTestSuite() {
        setconfigdefaults();
        opened = openscene(width, height);
        // The ships of the first battle built take their team textures
        // too, as in every later case.
        fillrenderseams();
    }

    void SetUp() override {
        ASSERT_TRUE(opened) << "no off-screen GL context";
        ASSERT_TRUE(buildscene(7, 62, 0));
        // Only the viewer and the firer are left, so nothing else flies
        // through the view or flashes with hits.
        for (int slot = firstpilot; slot <= lastpilot; slot++)
            if (slot != viewer && slot != firer) removeplayer(slot);
        if (!players[firer]) {
            ASSERT_TRUE(createplayer(firer, players[viewer]->shiptype));
        }
        Player *v = players[viewer];
        Player *f = players[firer];
        f->setsphere(v->spherenum);
        f->speed = 0.5f;
        f->ship.speed = 0.5f;
        f->energy = 100.0f;
        // A clock well into a game: launch times of 0 mean "never".
        gametime = 100000;
        v->hitflash = 0.0f;
        f->hitflash = 0.0f;
        // The viewer looks along -z from a little off the sphere's centre;
        // the firer stands to the left, ahead, facing across the view (+x).
        Vector eye(0.0f, 4.0f, 10.0f);
        placeship(v->ship, eye, 0.0f);
        placeship(f->ship, eye.add(Vector(-leadin, -1.5f, -crossing + leadin * 0.5f)), -60.0f);
        f->selectmodels(1);
        config.chaseview = 0;
        config.flybyview = 0;
        config.orbitview = 0;
        // The pilot's usual depth fog: with fog off the client lays its
        // grey fog squares over everything past the cockpit instead.
        config.fog = 1;
        v->selectmodels(0);
        myspherenum = v->spherenum;
        // The launch point and matrix are taken when a body is drawn.
        frame();
    }
    void TearDown() override { resetworld(); }

    void fire(int kind) {
        Player *f = players[firer];
        f->secondary = kind;
        f->inventory[kind] = 5;
        f->armtime = gametime - 100000;
        f->ship.releasesecondary();
        f->ship.firesecondary(0);
    }
    // Only the firer's body steps, so nothing but its weapon moves; every
    // step is drawn as in the game, since puffs age in the draw pass.
    void fly(int steps) {
        for (int i = 0; i < steps; i++) {
            gametime += battleframecs;
            clearlights();
            players[firer]->ship.update();
            frame();
        }
    }
    void expectshown(const char *name, int least) {
        Image without = framewithout();
        Image shot = frame();
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        EXPECT_GT(changed(shot, without), least) << name << " should be seen";
        std::string why;
        EXPECT_TRUE(glharness::matchesgolden(shot, name, 6, &why)) << why;
    }
};
int WeaponDraw::opened = 0;

struct Case {
    int kind;
    int steps;
    const char *name;
    int least;     // pixels the weapon must change at the least
    float closer;  // the viewer moves this much nearer the firing line
};

class EachWeapon : public WeaponDraw, public ::testing::WithParamInterface<Case> {};

TEST_P(EachWeapon, ShowsAndMatchesItsGolden) {
    const Case &c = GetParam();
    Ship &v = players[viewer]->ship;
    placeship(v, v.position.add(Vector(0.0f, 0.0f, -c.closer)), 0.0f);
    fire(c.kind);
    fly(c.steps);
    expectshown(c.name, c.least);
}

INSTANTIATE_TEST_SUITE_P(Weapons, EachWeapon,
                         ::testing::Values(Case{kindemd, 50, "weapon_emd", 300, 0.0f},
                                           Case{kindmsn, 4, "weapon_msn", 100, 0.0f},
                                           Case{kindmissile, 55, "weapon_missile", 100, 12.0f},
                                           Case{kindautocannon, 12, "weapon_autocannon", 8, 12.0f},
                                           Case{kindhive, 10, "weapon_hive", 100, 0.0f}),
                         [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

TEST_F(WeaponDraw, NukeFliesThenBlasts) {
    fire(kindnuke);
    Nuke &n = players[firer]->ship.nuke;
    ASSERT_GT(n.state, 0) << "the nuke should have left";
    fly(80);
    ASSERT_GT(n.state, 110) << "the nuke should still fly";
    expectshown("weapon_nuke_flying", 30);
    // Detonated where it is: a few steps of the growing shell.
    n.firetime = gametime - 470;
    fly(20);
    ASSERT_GT(n.blastradius, 0.0f);
    ASSERT_LE(n.state, 110);
    expectshown("weapon_nuke_blast", 5000);
}

}  // namespace
