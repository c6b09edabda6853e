// Vector maths of every world record: vectors, quaternions and 4x4 matrices.
// Plain values in single precision; operations leave their operands alone
// unless they say they work in place.
#pragma once

struct Matrix;

struct Vector {
    float x, y, z;

    Vector() : x(0.0f), y(0.0f), z(0.0f) {}
    Vector(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

    void set(float ax, float ay, float az);
    // In place: divides by the length. A zero vector stays zero (dividing
    // would fill it with NaN, which then spreads through every frame).
    void normalize();
    Vector add(const Vector &other) const;
    Vector subtract(const Vector &other) const;
    Vector scale(float s) const;
    float dot(const Vector &other) const;
    // this x other, right-handed.
    Vector cross(const Vector &other) const;
    float length() const;
};

// Scalar first: (w, x, y, z). A turn by a about the unit axis n is
// (cos(a/2), n sin(a/2)).
struct Quaternion {
    float w, x, y, z;

    Quaternion() : w(0.0f), x(0.0f), y(0.0f), z(0.0f) {}
    Quaternion(float aw, float ax, float ay, float az) : w(aw), x(ax), y(ay), z(az) {}

    void set(float aw, float ax, float ay, float az);
    Quaternion conjugate() const;
    // Hamilton product this * other.
    Quaternion multiply(const Quaternion &other) const;
    // The rotation matrix, column after column; a non-unit quaternion scales
    // it (the corner holds the squared norm).
    void tomatrix(Matrix &out) const;
};

// 4x4 matrix stored column after column (row r, column c at 4c + r), the
// order OpenGL's matrix calls take.
struct Matrix {
    float m[16];

    Matrix();  // all zero
    static Matrix identity();
    // this * other, this on the left.
    Matrix multiply(const Matrix &other) const;
    // Reads the 16 floats as four rows (4i + k), applies them to (x, y, z, 1)
    // and returns the first three components without a division. This is
    // the transpose of the column order above, and owners fill the matrix
    // to match it (forward * d in elements 3, 7 and 11 moves a point).
    Vector transformpoint(float x, float y, float z) const;
};

// Turns v about the axis n (any length) by a radians, right-handed. A zero
// axis has no direction to turn about: v comes back unchanged.
Vector rotateaboutaxis(const Vector &v, const Vector &n, float a);

// The rotation of v by q: the vector part of q (0, v) conjugate(q), with the
// first product written as a scaled vector plus a cross product.
Vector turnvector(const Quaternion &q, const Vector &v);

// Quaternion of a turn by a radians about the unit axis n.
Quaternion axisangle(const Vector &n, float a);
