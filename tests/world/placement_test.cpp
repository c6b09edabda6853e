// Placement: the shell tests, the object scan and the random free point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "fixture.h"
#include "world/placement.h"
#include "world/random.h"
#include "world/tables.h"

namespace {

class Placement : public ::testing::Test {
protected:
    void SetUp() override {
        resetworld();
        capturelog();
    }
    void TearDown() override {
        resetworld();
        resethooks();
    }
    // An object present in sphere s at entry n.
    void putentry(int n, float x, float y, float z, float r, int s, int state = statepresent) {
        positions[n] = {x, y, z, r, float(state), 0.0f, float(s)};
    }
};

TEST_F(Placement, ShellTestsByShape) {
    addsphere(0, 100.0f, shapeball);
    addsphere(1, 100.0f, shapecylinder);
    addsphere(2, 100.0f, shapetorus);
    struct Case {
        const char *what;
        int sphere;
        float x, y, z, r;
        int outside;
    };
    const Case cases[] = {
        {"ball: exactly at R - (r + 7) fits", 0, 0, 0, 88, 5, 0},
        {"ball: just beyond", 0, 0, 0, 88.5f, 5, 1},
        {"ball: any direction", 0, 60, 60, 30, 5, 1},
        {"cylinder: far along z still fits", 1, 0, 0, 145, 5, 0},
        {"cylinder: beyond 1.5R - r along z", 1, 0, 0, 146, 5, 1},
        {"cylinder: only R - (r + 7) from the axis", 1, 88.5f, 0, 0, 5, 1},
        {"cylinder: near the axis", 1, 50, 60, -100, 5, 0},
        {"torus has no test", 2, 1000, 0, 0, 5, 0},
        {"no record in the place", 3, 1000, 0, 0, 5, 0},
        {"sphere number out of range", 16, 1000, 0, 0, 5, 0},
        {"negative sphere number", -1, 1000, 0, 0, 5, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(outsideshell(c.sphere, c.x, c.y, c.z, c.r), c.outside) << c.what;
    }
}

TEST_F(Placement, BlockedByShellWithFourUnitsMore) {
    addsphere(0, 100.0f, shapeball);
    EXPECT_EQ(positionblocked(0, 0, 84, 5, 0), 0);  // 84 = 100 - (5 + 4 + 7)
    EXPECT_EQ(positionblocked(0, 0, 85, 5, 0), 1);
    EXPECT_EQ(outsideshell(0, 0, 0, 85, 5), 0);  // the plain test would let it fit
}

TEST_F(Placement, ObjectScanRules) {
    addsphere(0, 100.0f, shapeball);
    addsphere(1, 100.0f, shapeball);
    // (1.2 * 5 + 1.2 * 5)^2 = 144: touching at distance 12 is blocked.
    putentry(rockentry(0), 0, 0, 0, 5, 0);
    EXPECT_EQ(positionblocked(12, 0, 0, 5, 0), 1);
    EXPECT_EQ(positionblocked(12.01f, 0, 0, 5, 0), 0);
    // A wreck still blocks; an absent object does not.
    putentry(rockentry(0), 0, 0, 0, 5, 0, statedestroyed);
    EXPECT_EQ(positionblocked(10, 0, 0, 5, 0), 1);
    putentry(rockentry(0), 0, 0, 0, 5, 0, stateabsent);
    EXPECT_EQ(positionblocked(10, 0, 0, 5, 0), 0);
    // An object of another sphere is elsewhere.
    putentry(playerentry(4), 0, 0, 0, 5, 1);
    EXPECT_EQ(positionblocked(1, 0, 0, 5, 0), 0);
    EXPECT_EQ(positionblocked(1, 0, 0, 5, 1), 1);
    // The sphere entries (radius 100 at the centre) are never scanned.
    EXPECT_EQ(positions[sphereentry(0)].state, float(statepresent));
    EXPECT_EQ(positionblocked(30, 30, 0, 1, 0), 0);
    // The last scanned entry (the last transport) still counts.
    putentry(transportentry(maxtransports - 1), -40, 0, 0, 10, 0);
    EXPECT_EQ(positionblocked(-40, 5, 0, 1, 0), 1);
}

TEST(PlacementMaths, OverlapAndDistance) {
    EXPECT_EQ(ballsoverlap(0, 0, 0, 1, 3, 0, 0, 2), 1);  // exactly touching
    EXPECT_EQ(ballsoverlap(0, 0, 0, 1, 3.01f, 0, 0, 2), 0);
    EXPECT_FLOAT_EQ(distance(1, 2, 3, 4, 6, 3), 5.0f);
    EXPECT_FLOAT_EQ(distancesquared(1, 2, 3, 4, 6, 3), 25.0f);
    EXPECT_EQ(absf(-2.5f), 2.5f);
    EXPECT_EQ(absf(2.5f), 2.5f);
}

TEST_F(Placement, FreePositionInAnEmptySphereIsTheFirstDrawInside) {
    addsphere(0, 20.0f, shapeball);
    // Inside means within 20 - (1 + 4 + 7) = 8 of the centre; draws span
    // -20 .. 19.9, so several are thrown away first.
    zsrand(99);
    int rejected = 0;
    float x, y, z;
    for (;;) {
        x = float(double(zrand() % 400 - 200) * 0.1);
        y = float(double(zrand() % 400 - 200) * 0.1);
        z = float(double(zrand() % 400 - 200) * 0.1);
        if (std::sqrt(x * x + y * y + z * z) <= 8.0f) break;
        rejected++;
    }
    ASSERT_GT(rejected, 0);
    int next = zrand();

    zsrand(99);
    Vector p = findfreeposition(1.0f, 0);
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.y, y);
    EXPECT_EQ(p.z, z);
    EXPECT_EQ(zrand(), next);  // exactly three draws per try
    for (float c : {p.x, p.y, p.z}) EXPECT_NEAR(c * 10.0f, std::round(c * 10.0f), 1e-3f);
}

// The generator gives 15 bits. A span 2L up to 32,768 takes one draw per
// coordinate; a wider span takes two (the first the high part), so a large
// sphere is covered whole instead of crowding into its low corner.
TEST_F(Placement, FreePositionDrawsOnceUpTo32768AndTwiceBeyond) {
    struct Case {
        float radius;
        int draws;
    } cases[] = {{1638.4f, 1}, {1638.5f, 2}, {100000.0f, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.radius);
        resetworld();
        addsphere(0, c.radius, shapeball);
        int range = int(10.0 * double(c.radius));
        // The first seed whose first try lies inside the shell.
        unsigned seed = 0;
        float coordinate[3];
        do {
            zsrand(++seed);
            for (float &v : coordinate) {
                long long drawn = zrand();
                if (c.draws == 2) drawn = drawn * 32768 + zrand();
                v = float(double(drawn % (2 * range) - range) * 0.1);
            }
        } while (std::sqrt(coordinate[0] * coordinate[0] + coordinate[1] * coordinate[1] +
                           coordinate[2] * coordinate[2]) > c.radius - 12.0f);
        int next = zrand();
        zsrand(seed);
        Vector p = findfreeposition(1.0f, 0);
        EXPECT_EQ(p.x, coordinate[0]);
        EXPECT_EQ(p.y, coordinate[1]);
        EXPECT_EQ(p.z, coordinate[2]);
        EXPECT_EQ(zrand(), next);
    }
}

TEST_F(Placement, FreePositionCoversLargeSpheresWhole) {
    for (float radius : {3000.0f, 9000.0f, 100000.0f}) {
        SCOPED_TRACE(radius);
        resetworld();
        addsphere(0, radius, shapeball);
        zsrand(23);
        float low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
        for (int n = 0; n < 200; n++) {
            Vector p = findfreeposition(1.0f, 0);
            ASSERT_EQ(positionblocked(p.x, p.y, p.z, 1.0f, 0), 0);
            const float c[3] = {p.x, p.y, p.z};
            for (int i = 0; i < 3; i++) {
                low[i] = std::min(low[i], c[i]);
                high[i] = std::max(high[i], c[i]);
            }
        }
        // Every axis is reached far out on both sides.
        for (int i = 0; i < 3; i++) {
            EXPECT_LT(low[i], -0.5f * radius) << i;
            EXPECT_GT(high[i], 0.5f * radius) << i;
        }
        EXPECT_TRUE(loggedlines.empty());
    }
}

TEST_F(Placement, FreePositionAvoidsPresentObjects) {
    addsphere(0, 60.0f, shapeball);
    putentry(rockentry(0), 0, 0, 0, 15, 0);
    putentry(playerentry(3), 20, 20, 0, 5, 0);
    zsrand(4);
    for (int n = 0; n < 50; n++) {
        Vector p = findfreeposition(2.0f, 0);
        EXPECT_EQ(positionblocked(p.x, p.y, p.z, 2.0f, 0), 0);
        EXPECT_GT(p.length(), 1.2f * 15 + 1.2f * 2);
    }
    EXPECT_TRUE(loggedlines.empty());
}

TEST_F(Placement, FreePositionGivesUpInACrowdedSphere) {
    addsphere(0, 30.0f, shapeball);
    putentry(rockentry(0), 0, 0, 0, 30, 0);  // blocks every point of the sphere
    zsrand(5);
    Vector p = findfreeposition(1.0f, 0);
    ASSERT_EQ(loggedlines.size(), 1u);
    EXPECT_NE(loggedlines[0].find("no free place"), std::string::npos);
    EXPECT_EQ(outsideshell(0, p.x, p.y, p.z, 5.0f), 0);  // inside the shell
    // It made exactly its bounded number of tries.
    zsrand(5);
    for (int n = 0; n < 3 * freepositiontries; n++) zrand();
    int after = zrand();
    zsrand(5);
    findfreeposition(1.0f, 0);
    EXPECT_EQ(zrand(), after);
}

TEST_F(Placement, FreePositionRefusesWhatCannotHoldAPoint) {
    addsphere(0, 0.05f, shapeball);  // 10 R cuts to 0: a remainder by zero
    zsrand(3);
    int first = zrand();
    zsrand(3);
    Vector p = findfreeposition(1.0f, 0);
    EXPECT_EQ(p.length(), 0.0f);
    EXPECT_EQ(zrand(), first);             // nothing drawn
    Vector q = findfreeposition(1.0f, 9);  // no such sphere
    EXPECT_EQ(q.length(), 0.0f);
    Vector r = findfreeposition(1.0f, 40);
    EXPECT_EQ(r.length(), 0.0f);
    EXPECT_EQ(loggedlines.size(), 3u);
}

}  // namespace
