/*
 * Does the arithmetic behind positions and orientations. To turn a vector, rotateaboutaxis brings
 * the axis to unit length, axisangle makes a quaternion of it and turnvector applies that. Two
 * matrix layouts meet here: tomatrix and multiply work by columns while transformpoint reads rows,
 * so a matrix has to be filled for the routine that will use it.
 */
#include "world/vector.h"

#include <cmath>

void Vector::set(float ax, float ay, float az) {
    x = ax;
    y = ay;
    z = az;
}

float Vector::length() const { return std::sqrt(x * x + y * y + z * z); }

void Vector::normalize() {
    float len = length();
    if (len == 0.0f) return;
    x /= len;
    y /= len;
    z /= len;
}

Vector Vector::add(const Vector &o) const { return Vector(x + o.x, y + o.y, z + o.z); }

Vector Vector::subtract(const Vector &o) const { return Vector(x - o.x, y - o.y, z - o.z); }

Vector Vector::scale(float s) const { return Vector(s * x, s * y, s * z); }

float Vector::dot(const Vector &o) const { return x * o.x + y * o.y + z * o.z; }

Vector Vector::cross(const Vector &o) const { return Vector(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x); }

void Quaternion::set(float aw, float ax, float ay, float az) {
    w = aw;
    x = ax;
    y = ay;
    z = az;
}

Quaternion Quaternion::conjugate() const { return Quaternion(w, -x, -y, -z); }

Quaternion Quaternion::multiply(const Quaternion &o) const {
    return Quaternion(w * o.w - (x * o.x + y * o.y + z * o.z), w * o.x + x * o.w + (y * o.z - z * o.y),
                      w * o.y + y * o.w + (z * o.x - x * o.z), w * o.z + z * o.w + (x * o.y - y * o.x));
}

// For a quarter turn about z, w and z are both 0.7071, which gives m[0] = 0 and m[1] = 1: the x
// axis lands on y.
void Quaternion::tomatrix(Matrix &out) const {
    float ww = w * w, xx = x * x, yy = y * y, zz = z * z;
    float *m = out.m;
    m[0] = ww + xx - yy - zz;
    m[1] = 2.0f * (x * y + z * w);
    m[2] = 2.0f * (z * x - y * w);
    m[3] = 0.0f;
    m[4] = 2.0f * (x * y - z * w);
    m[5] = ww + yy - xx - zz;
    m[6] = 2.0f * (z * y + x * w);
    m[7] = 0.0f;
    m[8] = 2.0f * (z * x + y * w);
    m[9] = 2.0f * (z * y - x * w);
    m[10] = ww - xx - yy + zz;
    m[11] = 0.0f;
    m[12] = 0.0f;
    m[13] = 0.0f;
    m[14] = 0.0f;
    m[15] = ww + xx + yy + zz;
}

Matrix::Matrix() {
    for (float &e : m) e = 0.0f;
}

Matrix Matrix::identity() {
    Matrix r;
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
    return r;
}

Matrix Matrix::multiply(const Matrix &o) const {
    Matrix r;
    for (int c = 0; c < 4; c++) {
        for (int row = 0; row < 4; row++) {
            float sum = 0.0f;
            for (int k = 0; k < 4; k++) sum += m[4 * k + row] * o.m[4 * c + k];
            r.m[4 * c + row] = sum;
        }
    }
    return r;
}

// An identity matrix with m[3] = 5 takes (1, 2, 3) to (6, 2, 3). The matrix tomatrix makes from a
// unit quaternion would turn the point the opposite way here.
Vector Matrix::transformpoint(float x, float y, float z) const {
    const float p[4] = {x, y, z, 1.0f};
    float out[3];
    for (int i = 0; i < 3; i++) {
        float sum = 0.0f;
        for (int k = 0; k < 4; k++) sum += m[4 * i + k] * p[k];
        out[i] = sum;
    }
    return Vector(out[0], out[1], out[2]);
}

Quaternion axisangle(const Vector &n, float a) {
    float s = std::sin(a / 2.0f);
    return Quaternion(std::cos(a / 2.0f), n.x * s, n.y * s, n.z * s);
}

// Example: (1, 0, 0) and a quarter turn about z give t = (0, 0.7071, 0.7071, 0), and the product
// with the conjugate gives (0, 1, 0). A non-unit q also scales the result by its squared norm.
Vector turnvector(const Quaternion &q, const Vector &v) {
    Vector qv(q.x, q.y, q.z);
    Quaternion t;
    t.w = 0.0f * q.w - qv.dot(v);
    Vector tv = v.scale(q.w).add(qv.cross(v));
    t.x = tv.x;
    t.y = tv.y;
    t.z = tv.z;
    Quaternion r = t.multiply(q.conjugate());
    return Vector(r.x, r.y, r.z);
}

Vector rotateaboutaxis(const Vector &v, const Vector &n, float a) {
    Vector axis = n;
    // Without this exit the quaternion would be (cos(a/2), 0, 0, 0), which scales v by cos(a/2)
    // squared: a quarter turn would halve it.
    if (axis.length() == 0.0f) return v;
    axis.normalize();
    return turnvector(axisangle(axis, a), v);
}
