// Checks on vectors and matrices shared by the maths and frame tests.
#pragma once

#include <gtest/gtest.h>

#include "world/vector.h"

// Expects each component of v within the tolerance of x, y, z.
inline void expectvector(const Vector &v, float x, float y, float z, float tolerance = 1e-5f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

// A column-major matrix applied to a vector, the way OpenGL reads it.
inline Vector applycolumns(const Matrix &m, const Vector &v) {
    return Vector(m.m[0] * v.x + m.m[4] * v.y + m.m[8] * v.z, m.m[1] * v.x + m.m[5] * v.y + m.m[9] * v.z,
                  m.m[2] * v.x + m.m[6] * v.y + m.m[10] * v.z);
}
