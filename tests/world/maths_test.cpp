// The game's random generator and the vector and quaternion maths.
#include <gtest/gtest.h>

#include "vectorcheck.h"

#include <cmath>

#include "world/random.h"
#include "world/vector.h"

namespace {

TEST(Random, SeedOneGivesTheKnownSequence) {
    zsrand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int value : expected) EXPECT_EQ(zrand(), value);
}

TEST(Random, ReseedingRepeatsAndValuesStayInRange) {
    zsrand(12345);
    int first[50];
    for (int &v : first) v = zrand();
    zsrand(12345);
    for (int v : first) {
        EXPECT_EQ(zrand(), v);
        EXPECT_GE(v, 0);
        EXPECT_LE(v, zrandmax);
    }
}

TEST(Random, ModuloZeroStillTakesItsDraw) {
    zsrand(7);
    zrand();
    int second = zrand();
    zsrand(7);
    EXPECT_EQ(zrandmod(0), 0);
    EXPECT_EQ(zrand(), second);  // the draw was made, the sequence stays in step
    zsrand(7);
    int v = zrand();
    zsrand(7);
    EXPECT_EQ(zrandmod(100), v % 100);
}

TEST(Vector, CrossIsRightHanded) {
    expectvector(Vector(1, 0, 0).cross(Vector(0, 1, 0)), 0, 0, 1);
    expectvector(Vector(0, 1, 0).cross(Vector(1, 0, 0)), 0, 0, -1);
    expectvector(Vector(0, 0, -1).cross(Vector(0, 1, 0)), 1, 0, 0);  // a fresh frame's side axis
}

TEST(Vector, NormalizeKeepsAZeroVectorFinite) {
    Vector v(3, 0, 4);
    v.normalize();
    expectvector(v, 0.6f, 0.0f, 0.8f);
    Vector zero;
    zero.normalize();
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
}

TEST(Vector, RotateAboutAxisCases) {
    struct Case {
        const char *what;
        Vector v, axis;
        float angle;
        Vector expected;
    };
    const float pi = float(M_PI);
    const Case cases[] = {
        {"angle 0 changes nothing", Vector(1, 2, 3), Vector(0.3f, -1, 2), 0.0f, Vector(1, 2, 3)},
        {"a full turn comes back", Vector(1, 2, 3), Vector(0.3f, -1, 2), 2 * pi, Vector(1, 2, 3)},
        {"axis length does not matter", Vector(1, 0, 0), Vector(0, 0, 5), pi / 2, Vector(0, 1, 0)},
        {"right-hand rule about y", Vector(0, 0, -1), Vector(0, 1, 0), pi / 2, Vector(-1, 0, 0)},
        {"about a parallel axis", Vector(2, 2, 0), Vector(1, 1, 0), 1.234f, Vector(2, 2, 0)},
        {"zero axis leaves the vector", Vector(1, 2, 3), Vector(0, 0, 0), 1.0f, Vector(1, 2, 3)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Vector r = rotateaboutaxis(c.v, c.axis, c.angle);
        expectvector(r, c.expected.x, c.expected.y, c.expected.z, 2e-5f);
        EXPECT_FALSE(std::isnan(r.x) || std::isnan(r.y) || std::isnan(r.z));
    }
}

TEST(Quaternion, HamiltonProductAndConjugate) {
    Quaternion q(0.5f, -1.0f, 2.0f, 0.25f);
    Quaternion n = q.multiply(q.conjugate());
    EXPECT_NEAR(n.w, 0.25f + 1.0f + 4.0f + 0.0625f, 1e-5f);
    EXPECT_NEAR(n.x, 0.0f, 1e-6f);
    EXPECT_NEAR(n.y, 0.0f, 1e-6f);
    EXPECT_NEAR(n.z, 0.0f, 1e-6f);
    // i j = k but j i = -k: the order of the product matters.
    Quaternion i(0, 1, 0, 0), j(0, 0, 1, 0);
    Quaternion ij = i.multiply(j), ji = j.multiply(i);
    EXPECT_EQ(ij.z, 1.0f);
    EXPECT_EQ(ji.z, -1.0f);
}

TEST(Quaternion, MatrixIsWrittenColumnAfterColumn) {
    Matrix m;
    Quaternion(1, 0, 0, 0).tomatrix(m);
    for (int n = 0; n < 16; n++) EXPECT_EQ(m.m[n], Matrix::identity().m[n]) << n;

    // A quarter turn about +z takes x to y: column 0 is (0, 1, 0), so the 1
    // sits at index 1 and the -1 at index 4 (a transposed matrix would swap them).
    float h = std::sqrt(0.5f);
    Quaternion(h, 0, 0, h).tomatrix(m);
    EXPECT_NEAR(m.m[1], 1.0f, 1e-6f);
    EXPECT_NEAR(m.m[4], -1.0f, 1e-6f);
    EXPECT_NEAR(m.m[0], 0.0f, 1e-6f);

    // Any turn: the column-major matrix does what rotateaboutaxis does.
    Vector axis(0.2f, -0.7f, 0.4f);
    axis.normalize();
    Quaternion q = axisangle(axis, 1.1f);
    q.tomatrix(m);
    Vector v(0.3f, 1.5f, -2.0f);
    Vector byaxis = rotateaboutaxis(v, axis, 1.1f);
    Vector bymatrix = applycolumns(m, v);
    expectvector(bymatrix, byaxis.x, byaxis.y, byaxis.z);
    EXPECT_NEAR(m.m[15], 1.0f, 1e-6f);

    // Without a unit quaternion the corner holds the squared norm.
    Quaternion(2, 0, 0, 0).tomatrix(m);
    EXPECT_EQ(m.m[15], 4.0f);
    EXPECT_EQ(m.m[0], 4.0f);
}

}  // namespace
