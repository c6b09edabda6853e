// The in-flight scene in the off-screen context: a fixed, seeded battle on
// "m2.map" seen from each view against its golden, and the busiest scene
// (62 pilots, every effect, both exhaust forms) drawn with no GL error.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>

#include "client/config/pilotconfig.h"
#include "client/render/camera.h"
#include "client/render/scene.h"
#include "tests/client/scenefixture.h"
#include "tests/gl/glharness.h"
#include "world/player.h"
#include "world/rock.h"
#include "world/tables.h"

using glharness::Image;

namespace {

constexpr int goldenwidth = 200;
constexpr int goldenheight = 150;

// Pixels brighter than black: a scene that lost its lighting or its shell
// draws next to nothing.
double litshare(const Image &img) {
    int lit = 0;
    for (int y = 0; y < img.height; y++)
        for (int x = 0; x < img.width; x++) {
            const uint8_t *p = img.pixel(x, y);
            if (p[0] + p[1] + p[2] > 40) lit++;
        }
    return double(lit) / double(img.width * img.height);
}

class Scene : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(openscene(goldenwidth, goldenheight)) << "no off-screen GL context";
        ASSERT_TRUE(buildscene(7, 62, 400));
    }
    void TearDown() override { resetworld(); }
};

TEST_F(Scene, EachViewMatchesItsGolden) {
    const struct {
        SceneView view;
        const char *name;
    } views[] = {{viewcockpit, "scene_cockpit"},
                 {viewchase, "scene_chase"},
                 {viewflyby, "scene_flyby"},
                 {vieworbit, "scene_orbit"}};
    for (const auto &v : views) {
        setsceneview(v.view);
        renderscene();
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << v.name;
        Image shot = glharness::readpixels();
        EXPECT_GT(litshare(shot), 0.5) << v.name << ": the arena should fill the view, lit";
        std::string why;
        EXPECT_TRUE(glharness::matchesgolden(shot, v.name, 6, &why)) << v.name << ": " << why;
    }
}

TEST_F(Scene, EveryEffectOfSixtyTwoPilotsDrawsWithoutAGlError) {
    int counted = 0;
    for (int slot = firstpilot; slot <= lastpilot; slot++) counted += players[slot] != nullptr;
    EXPECT_EQ(counted, 62);
    alleffects();
    config.fog = 0;  // the fog squares instead of GL fog in the grey and blue spheres
    for (SceneView view : {viewcockpit, viewchase, viewflyby, vieworbit}) {
        for (int frame = 0; frame < 20; frame++) {
            config.particleexhaust = frame % 2;
            if (frame == 10) alleffects();
            sceneframe();
            ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "view " << view << " frame " << frame;
        }
    }
    config.particleexhaust = 0;
    config.fog = 1;
}

TEST_F(Scene, EverySphereOfTheMapIsDrawnLit) {
    setsceneview(viewchase);
    for (int s = 1; s < numspheres; s++) {
        if (!loadedsphere(s)) continue;
        players[myid]->setsphere(s);
        myspherenum = s;
        for (int i = 0; i < 3; i++) sceneframe();
        renderscene();
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "sphere " << s;
        EXPECT_GT(litshare(glharness::readpixels()), 0.3) << "sphere " << s << " kind " << spheres[s]->kind;
    }
}

// Every pixel of the picture has the given colour.
bool allof(const Image &img, uint8_t r, uint8_t g, uint8_t b) {
    for (int y = 0; y < img.height; y++)
        for (int x = 0; x < img.width; x++) {
            const uint8_t *p = img.pixel(x, y);
            if (p[0] != r || p[1] != g || p[2] != b) return false;
        }
    return true;
}

TEST_F(Scene, WithoutALocalPilotNothingIsDrawnAndNothingBreaks) {
    const int keep = myid;
    // No local slot at all, and a local slot whose pilot left the battle:
    // the scene leaves the picture as it was (magenta here).
    ASSERT_TRUE(removeplayer(lastpilot));
    ASSERT_EQ(players[lastpilot], nullptr);
    for (int slot : {0, int(lastpilot)}) {
        SCOPED_TRACE(slot);
        glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        myid = int8_t(slot);
        renderscene();
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        EXPECT_TRUE(allof(glharness::readpixels(), 255, 0, 255)) << "the scene drew without a local pilot";
    }
    myid = int8_t(keep);
    // A local pilot in a sphere that names no arena draws no shell but
    // still draws: the magenta is cleared away.
    players[myid]->spherenum = 15;
    glClear(GL_COLOR_BUFFER_BIT);
    renderscene();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_FALSE(allof(glharness::readpixels(), 255, 0, 255));
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

// The far plane comes from the sphere the scene draws, the local pilot's:
// a demo moves the viewed pilot without touching myspherenum, and the
// holding sphere's far plane once clipped the whole shell away.
TEST_F(Scene, FarPlaneFollowsTheLocalPilotsSphere) {
    myspherenum = 0;
    nextframeprojection();
    float m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    double far = double(m[14]) / (double(m[10]) + 1.0);
    EXPECT_NEAR(far, farplane(players[myid]->spherenum), 1.0);
    EXPECT_GT(far, farplane(0) + 1.0);
}

}  // namespace
