// Object frames: the two turn routines, the matrix they keep, and the
// matrix helpers owners use.
#include <gtest/gtest.h>

#include "vectorcheck.h"

#include <cmath>

#include "world/object.h"

namespace {

const float pi = float(M_PI);

void expectsameframe(const Object &a, const Object &b) {
    expectvector(a.forward, b.forward.x, b.forward.y, b.forward.z);
    expectvector(a.up, b.up.x, b.up.y, b.up.z);
    for (int n = 0; n < 16; n++) EXPECT_NEAR(a.orientation.m[n], b.orientation.m[n], 1e-5f) << n;
}

TEST(Object, ConstructionDefaults) {
    Object o;
    EXPECT_EQ(o.mode, 1);
    expectvector(o.up, 0, 1, 0, 0);
    expectvector(o.forward, 0, 0, -1, 0);
    for (int n = 0; n < 16; n++) {
        EXPECT_EQ(o.orientation.m[n], (n % 5 == 0) ? 1.0f : 0.0f);
        EXPECT_EQ(o.rotmatrix.m[n], 0.0f);
        EXPECT_EQ(o.workmatrix.m[n], 0.0f);
    }
}

TEST(Object, YawAQuarterTurn) {
    Object o;
    o.angle[2] = pi / 2;
    o.rotatelocal();
    expectvector(o.forward, -1, 0, 0);
    expectvector(o.up, 0, 1, 0);
    expectvector(applycolumns(o.orientation, Vector(0, 0, -1)), -1, 0, 0);
    EXPECT_EQ(o.angle[2], pi / 2);  // the routine leaves the angle set
}

TEST(Object, PitchAQuarterTurnRebuildsUp) {
    Object o;
    o.angle[0] = pi / 2;
    o.rotatelocal();
    expectvector(o.forward, 0, 1, 0);
    expectvector(o.up, 0, 0, 1);
    expectvector(applycolumns(o.orientation, Vector(0, 1, 0)), 0, 0, 1);
}

TEST(Object, NoAnglesNoChangeNotEvenTheRotationMatrix) {
    Object o;
    o.rotatelocal();
    o.rotatefixed();
    Object fresh;
    expectsameframe(o, fresh);
    for (int n = 0; n < 16; n++) EXPECT_EQ(o.rotmatrix.m[n], 0.0f);
}

TEST(Object, PitchThenYawAboutTheNewUp) {
    Object together;
    together.angle[0] = 0.4f;
    together.angle[2] = 0.7f;
    together.rotatelocal();

    Object apart;
    apart.turn(turnpitch, 0.4f);
    Vector upafterpitch = apart.up;
    apart.turn(turnyaw, 0.7f);
    expectsameframe(together, apart);

    // Yawing about the pitched up axis, not the world's y.
    Object pitched;
    pitched.turn(turnpitch, 0.4f);
    Vector expected = rotateaboutaxis(pitched.forward, upafterpitch, 0.7f);
    expectvector(together.forward, expected.x, expected.y, expected.z);
}

TEST(Object, FixedFirstStepEqualsLocalPitchOnAFreshFrame) {
    Object local, fixed;
    local.angle[0] = 0.9f;
    local.rotatelocal();
    fixed.angle[3] = 0.9f;
    fixed.rotatefixed();
    expectsameframe(local, fixed);
}

TEST(Object, LocalAndFixedRollTurnOppositeWays) {
    Object local, fixed;
    local.angle[1] = 0.5f;
    local.rotatelocal();
    fixed.angle[4] = 0.5f;
    fixed.rotatefixed();
    // The local roll axis is forward (0, 0, -1), the fixed one (0, 0, 1).
    expectvector(local.up, std::sin(0.5f), std::cos(0.5f), 0);
    expectvector(fixed.up, -std::sin(0.5f), std::cos(0.5f), 0);
    expectvector(local.forward, 0, 0, -1);
}

TEST(Object, TurnUsesTheGroupOfItsModeAndClearsTheAngle) {
    Object local;
    local.turn(turnroll, 0.5f);
    Object fixed;
    fixed.mode = 0;
    fixed.turn(turnroll, 0.5f);
    for (float a : local.angle) EXPECT_EQ(a, 0.0f);
    for (float a : fixed.angle) EXPECT_EQ(a, 0.0f);
    EXPECT_GT(local.up.x, 0.1f);
    EXPECT_LT(fixed.up.x, -0.1f);
}

TEST(Object, AFrameTurnedByItsRatesKeepsMatrixAndAxesTogether) {
    Object o;
    o.position = Vector(5, -3, 2);
    for (int step = 0; step < 500; step++) {
        o.angle[0] = 0.012f;
        o.angle[1] = -0.03f;
        o.angle[2] = 0.007f;
        o.rotatelocal();
        o.moveforward(0.5f);
    }
    // The matrix carries the start axes onto the current ones.
    Vector f = applycolumns(o.orientation, Vector(0, 0, -1));
    Vector u = applycolumns(o.orientation, Vector(0, 1, 0));
    expectvector(f, o.forward.x, o.forward.y, o.forward.z, 2e-3f);
    expectvector(u, o.up.x, o.up.y, o.up.z, 2e-3f);
    EXPECT_NEAR(o.forward.length(), 1.0f, 1e-3f);
    EXPECT_NEAR(o.forward.dot(o.up), 0.0f, 1e-3f);
    // The frame really turned and moved.
    EXPECT_LT(f.z, 0.99f);
    EXPECT_GT(o.position.subtract(Vector(5, -3, 2)).length(), 10.0f);
}

// Hours of play turn a ship half a million times. The turns are computed in
// double precision and stored as floats, with no renormalising, so the axes
// and the matrix keep their lengths instead of growing frame by frame.
TEST(Object, AxesKeepTheirLengthOverHalfAMillionTurns) {
    Object o;
    for (int step = 0; step < 500000; step++) {
        // Roll, pitch and yaw one at a time, as the controls turn a ship.
        o.turn(turnroll, 0.02f + 0.01f * float(step % 7));
        o.turn(turnpitch, -0.015f * float(step % 5));
        o.turn(turnyaw, 0.013f);
    }
    EXPECT_NEAR(o.forward.length(), 1.0f, 1e-4f);
    EXPECT_NEAR(o.up.length(), 1.0f, 1e-4f);
    EXPECT_NEAR(o.forward.dot(o.up), 0.0f, 1e-4f);
    for (int c = 0; c < 3; c++) {
        Vector column(o.orientation.m[4 * c], o.orientation.m[4 * c + 1], o.orientation.m[4 * c + 2]);
        EXPECT_NEAR(column.length(), 1.0f, 1e-4f) << c;
    }
    // The matrix still carries the start axes onto the current ones.
    expectvector(applycolumns(o.orientation, Vector(0, 0, -1)), o.forward.x, o.forward.y, o.forward.z, 1e-3f);
    expectvector(applycolumns(o.orientation, Vector(0, 1, 0)), o.up.x, o.up.y, o.up.z, 1e-3f);
}

TEST(Object, MovesAlongItsAxes) {
    Object o;
    o.turn(turnyaw, pi / 2);  // forward is now -x
    o.moveforward(3.0f);
    expectvector(o.position, -3, 0, 0);
    o.movedown(2.0f);
    expectvector(o.position, -3, -2, 0);
}

TEST(Matrix, MultiplyPutsThisOnTheLeft) {
    Matrix a, b;
    Quaternion qz = axisangle(Vector(0, 0, 1), float(M_PI / 2));
    Quaternion qx = axisangle(Vector(1, 0, 0), float(M_PI / 2));
    qz.tomatrix(a);
    qx.tomatrix(b);
    Matrix ab = a.multiply(b);
    // (A B) v = A (B v): turn about x first, then about z.
    Vector v(0, 1, 0);
    Vector expected = applycolumns(a, applycolumns(b, v));
    expectvector(applycolumns(ab, v), expected.x, expected.y, expected.z);
    expectvector(expected, -0.0f, 0.0f, 1.0f);
    Vector other = applycolumns(b.multiply(a), v);
    EXPECT_GT(other.subtract(expected).length(), 0.5f);
}

TEST(Matrix, TransformPointReadsRows) {
    Matrix identity = Matrix::identity();
    expectvector(identity.transformpoint(1.5f, -2, 7), 1.5f, -2, 7, 0);

    // The weapons' pattern: forward * d in elements 3, 7 and 11 moves a point.
    Object o;
    o.turn(turnyaw, 0.3f);
    o.position = Vector(10, 20, 30);
    float d = 4.0f;
    o.workmatrix = Matrix::identity();
    o.workmatrix.m[3] = o.forward.x * d;
    o.workmatrix.m[7] = o.forward.y * d;
    o.workmatrix.m[11] = o.forward.z * d;
    Vector moved = o.workmatrix.transformpoint(o.position.x, o.position.y, o.position.z);
    Vector expected = o.position.add(o.forward.scale(d));
    expectvector(moved, expected.x, expected.y, expected.z);

    // Read by rows, a column-major rotation turns the other way.
    Matrix quarter;
    axisangle(Vector(0, 0, 1), float(M_PI / 2)).tomatrix(quarter);
    expectvector(quarter.transformpoint(1, 0, 0), 0, -1, 0);
}

}  // namespace
