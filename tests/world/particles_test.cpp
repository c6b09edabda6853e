// Debris particles and vapour trails: their steps and the state their
// drawing computes.
#include <gtest/gtest.h>

#include "world/particles.h"
#include "world/random.h"
#include "world/tables.h"

namespace {

// The world is reset on both sides of a test, so objects left by one do not reach the next. Tests
// whose results depend on the clock still set gametime themselves.
class Effects : public ::testing::Test {
protected:
    void SetUp() override { resetworld(); }
    void TearDown() override { resetworld(); }
};

TEST_F(Effects, ParticleDrawsLifeSpeedRedGreenInThatOrder) {
    zsrand(8);
    // Declarators are initialised from left to right, so the four draws have a defined order.
    // Seeding with 8 again makes the constructor see the same four numbers, and a reordered draw
    // in it would show up here.
    int life = zrand(), speed = zrand(), red = zrand(), green = zrand();
    zsrand(8);
    Particle p;
    EXPECT_EQ(p.life, float(life % 250 + 50));
    EXPECT_FLOAT_EQ(p.speed, (speed % 500) * 0.01f);
    EXPECT_FLOAT_EQ(p.colour[0], (red % 150 + 105) / 255.0f);
    EXPECT_FLOAT_EQ(p.colour[1], (green % 150 + 105) / 255.0f);
    EXPECT_EQ(p.colour[2], 0.0f);
    for (int i = 0; i < 3; i++) EXPECT_EQ(p.fadedcolour[i], p.colour[i]);
    EXPECT_EQ(p.position.length(), 0.0f);
    EXPECT_EQ(p.direction.length(), 0.0f);
}

TEST_F(Effects, ParticleStepsAndDiesOneCentAfterItsLife) {
    Particle p;
    p.position = Vector(1, 1, 1);
    p.direction = Vector(0, 0, 1);
    p.speed = 2.0f;
    p.birth = 1000;
    p.life = 120.0f;
    framescale = 1.5f;
    // The step is direction * speed * framescale, 1 * 2 * 1.5 = 3, which takes z from 1 to 4,
    // while lastposition keeps the 1 from before the step.
    gametime = 1120;  // age equals life: still alive
    p.update();
    EXPECT_EQ(p.life, 120.0f);
    EXPECT_FLOAT_EQ(p.position.z, 4.0f);
    EXPECT_EQ(p.lastposition.z, 1.0f);
    // Age 121 exceeds the life of 120, so life drops to 0. The dying update still copies the
    // position into lastposition.
    gametime = 1121;
    p.update();
    EXPECT_EQ(p.life, 0.0f);
    EXPECT_FLOAT_EQ(p.lastposition.z, 4.0f);
}

TEST_F(Effects, ParticleDrawFadesWithAgeAndKeepsThePreviousFade) {
    Particle p;
    p.colour[0] = 1.0f;
    p.colour[1] = 0.5f;
    p.colour[2] = 0.0f;
    p.birth = 0;
    p.life = 200.0f;
    p.position = Vector(3, 0, 0);
    p.lastposition = Vector(2, 0, 0);
    DrawVertex v[2];
    gametime = 50;
    p.drawstate(v);
    EXPECT_EQ(p.fade, 0.25f);
    // The tail vertex takes colour * (1 - previous fade) and the head vertex the new fade: at age
    // 50 of 200 the head's red is 1 - 0.25 = 0.75. That 0.75 becomes the tail's red in the next
    // draw.
    EXPECT_EQ(p.fadedcolour[0], 1.0f);  // from the fade before this draw (0)
    EXPECT_FLOAT_EQ(v[0].r, 0.75f);
    EXPECT_FLOAT_EQ(v[0].g, 0.375f);
    EXPECT_FLOAT_EQ(v[0].a, 0.75f);
    EXPECT_EQ(v[0].x, 3.0f);
    EXPECT_EQ(v[1].x, 2.0f);
    EXPECT_EQ(v[1].r, 1.0f);
    EXPECT_EQ(v[1].a, 0.0f);
    gametime = 100;
    p.drawstate(v);
    EXPECT_FLOAT_EQ(p.fadedcolour[0], 0.75f);
    EXPECT_EQ(p.fade, 0.5f);
}

// Only x varies, so it labels the sample. The two axes are fixed so that their cross product
// points along y, which makes the ribbon's width readable as a difference in y.
void addsample(Trail &t, float x) {
    const float point[3] = {x, 0, 0};
    const float a[3] = {0, 0, 1};
    const float b[3] = {1, 0, 0};
    t.add(point, a, b);
}

TEST_F(Effects, TrailAddWritesTheRingAndWraps) {
    Trail t;
    EXPECT_EQ(t.head, 0);
    EXPECT_EQ(t.samples[7].point.x, 1.0f);
    gametime = 77;
    // Filling all 50 slots brings head back to 0, so the next add overwrites slot 0, the oldest
    // sample.
    for (int n = 0; n < trailsamples; n++) addsample(t, float(n));
    EXPECT_EQ(t.head, 0);
    EXPECT_EQ(t.samples[49].point.x, 49.0f);
    // side = a x b = (0, 0, 1) x (1, 0, 0) = (0, 1, 0)
    EXPECT_EQ(t.samples[3].side.y, 1.0f);
    EXPECT_EQ(t.times[3], 77);
    addsample(t, 100.0f);
    EXPECT_EQ(t.samples[0].point.x, 100.0f);
    EXPECT_EQ(t.head, 1);
}

TEST_F(Effects, TrailWithNothingRecentDrawsNothing) {
    Trail t;
    gametime = 500;
    DrawVertex v[2 * trailsamples];
    EXPECT_EQ(t.drawstate(v), 0);
    EXPECT_EQ(t.oldest, 0);
    EXPECT_EQ(t.breaks, 1);
}

// Also after long play: the clock passes 999,999 cs after 2 h 47 min.
TEST_F(Effects, TrailIsDrawnInTimeOrderAcrossTheWrap) {
    // The starts lie below, across and at 1,000,000, and near the top of int32_t, where adding 59
    // still does not overflow.
    for (int32_t start : {100, 999990, 1000000, 2000000000}) {
        SCOPED_TRACE(start);
        Trail t;
        // Sixty adds into 50 slots overwrite samples 0 to 9, so the oldest survivor is sample 10,
        // in slot 10.
        for (int n = 0; n < 60; n++) {
            gametime = start + n;
            addsample(t, float(n));  // x holds the sample's age order
        }
        DrawVertex v[2 * trailsamples];
        int count = t.drawstate(v);
        ASSERT_EQ(count, 2 * trailsamples);
        EXPECT_EQ(t.oldest, 10);
        EXPECT_EQ(t.oldesttime, start + 10);
        EXPECT_EQ(t.breaks, 0);
        for (int n = 0; n < count; n += 2) {
            // Stamps are 1 cs apart and the clock stands at the newest, so a sample's age is 59 -
            // x. The first pair has age 49, and its sides lie 4 * 49 / 75, about 2.61, apart.
            EXPECT_EQ(v[n].x, 10.0f + n / 2) << n;
            EXPECT_EQ(v[n].s, 0.0f);
            EXPECT_EQ(v[n + 1].s, 1.0f);
            EXPECT_EQ(v[n].t, (v[n].a + 1.0f) * 0.5f);
            // Older samples are wider and fainter; the two sides straddle the point.
            EXPECT_NEAR(v[n + 1].y - v[n].y, 2.0f * 2.0f * (59 - v[n].x) / 75.0f, 1e-5f);
        }
        EXPECT_EQ(t.alpha, 1.0f);  // the newest sample was drawn last
        EXPECT_EQ(t.width, 0.0f);
    }
}

TEST_F(Effects, TrailStopsAtASampleFromTheFuture) {
    Trail t;
    for (int n = 0; n < 10; n++) {
        gametime = 200 + n;
        addsample(t, float(n));
    }
    gametime = 204;  // the clock went back: samples 5..9 lie ahead of it
    DrawVertex v[2 * trailsamples];
    // Samples 0 to 4 are stamped 200 to 204, and five samples at two vertices each make 10. The
    // one stamped 204 has age 0 and still counts.
    EXPECT_EQ(t.drawstate(v), 10);
    EXPECT_EQ(t.breaks, 1);
    EXPECT_EQ(v[8].x, 4.0f);
}

TEST_F(Effects, TrailWalkEndsAtTheFirstExpiredSample) {
    Trail t;
    gametime = 0;
    for (int n = 0; n < 5; n++) addsample(t, float(n));  // stamped 0
    gametime = 60;
    for (int n = 5; n < 8; n++) addsample(t, float(n));
    gametime = 100;  // the first five are 100 cs old, the last three 40
    DrawVertex v[2 * trailsamples];
    // Three live samples give six vertices, and the first pair comes from slot 5, the oldest of
    // them.
    EXPECT_EQ(t.drawstate(v), 6);
    EXPECT_EQ(t.oldest, 5);
    EXPECT_EQ(v[0].x, 5.0f);
}

}  // namespace
