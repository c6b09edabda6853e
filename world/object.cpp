#include "world/object.h"

#include <cmath>

Object scratchframe;
Vector scratchvector;
Vector worldup(0.0f, 1.0f, 0.0f);
Vector worldz(0.0f, 0.0f, 1.0f);

void resetscratch() {
    scratchframe = Object();
    scratchvector = Vector();
    worldup = Vector(0.0f, 1.0f, 0.0f);
    worldz = Vector(0.0f, 0.0f, 1.0f);
}

Object::Object()
    : mode(1),
      orientation(Matrix::identity()),
      position(0.0f, 0.0f, 0.0f),
      up(0.0f, 1.0f, 0.0f),
      forward(0.0f, 0.0f, -1.0f) {
    for (float &a : angle) a = 0.0f;
}

namespace {

// A turn is computed in double precision and only its results are stored as
// floats. Turning in single precision makes every step a little too long, and
// over hours of play the axes and the matrix grew by whole per cent.
struct Axis {
    double x, y, z;
};

struct Turn {
    double w, x, y, z;
};

Axis wide(const Vector &v) { return {v.x, v.y, v.z}; }

Vector narrow(const Axis &a) { return Vector(float(a.x), float(a.y), float(a.z)); }

Axis cross(const Axis &a, const Axis &b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// a / |a|; a zero axis stays zero, as Vector::normalize leaves it.
Axis unit(const Axis &a) {
    double len = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    if (len == 0.0) return a;
    return {a.x / len, a.y / len, a.z / len};
}

// (cos(a/2), n sin(a/2)) for the unit axis n.
Turn turnabout(const Axis &n, float a) {
    double half = double(a) / 2.0;
    double s = std::sin(half);
    return {std::cos(half), n.x * s, n.y * s, n.z * s};
}

// The vector part of q (0, v) conjugate(q): first t = q (0, v) as a scaled
// vector plus a cross product, then the Hamilton product t conjugate(q).
Axis turned(const Turn &q, const Axis &v) {
    Axis qv{q.x, q.y, q.z};
    Axis c = cross(qv, v);
    Turn t{-(qv.x * v.x + qv.y * v.y + qv.z * v.z), q.w * v.x + c.x, q.w * v.y + c.y, q.w * v.z + c.z};
    Turn r{q.w, -q.x, -q.y, -q.z};  // conjugate(q)
    return {t.w * r.x + t.x * r.w + (t.y * r.z - t.z * r.y), t.w * r.y + t.y * r.w + (t.z * r.x - t.x * r.z),
            t.w * r.z + t.z * r.w + (t.x * r.y - t.y * r.x)};
}

// The matrix of q, column after column, as Quaternion::tomatrix writes it.
void turnmatrix(const Turn &q, double m[16]) {
    double ww = q.w * q.w, xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    m[0] = ww + xx - yy - zz;
    m[1] = 2.0 * (q.x * q.y + q.z * q.w);
    m[2] = 2.0 * (q.z * q.x - q.y * q.w);
    m[3] = 0.0;
    m[4] = 2.0 * (q.x * q.y - q.z * q.w);
    m[5] = ww + yy - xx - zz;
    m[6] = 2.0 * (q.z * q.y + q.x * q.w);
    m[7] = 0.0;
    m[8] = 2.0 * (q.z * q.x + q.y * q.w);
    m[9] = 2.0 * (q.z * q.y - q.x * q.w);
    m[10] = ww - xx - yy + zz;
    m[11] = 0.0;
    m[12] = 0.0;
    m[13] = 0.0;
    m[14] = 0.0;
    m[15] = ww + xx + yy + zz;
}

// One step of a turn: the matrix of q becomes rotmatrix and is multiplied
// onto the orientation from the left.
void applystep(Object &o, const Turn &q) {
    double rot[16];
    turnmatrix(q, rot);
    Matrix product;
    for (int c = 0; c < 4; c++) {
        for (int row = 0; row < 4; row++) {
            double sum = 0.0;
            for (int k = 0; k < 4; k++) sum += rot[4 * k + row] * double(o.orientation.m[4 * c + k]);
            product.m[4 * c + row] = float(sum);
        }
    }
    for (int n = 0; n < 16; n++) o.rotmatrix.m[n] = float(rot[n]);
    o.orientation = product;
}

// Pitch-like step: forward turns about n, then up is rebuilt from the new
// forward so the pair stays square.
void pitchstep(Object &o, const Axis &n, float a) {
    Turn q = turnabout(n, a);
    Axis forward = turned(q, wide(o.forward));
    o.forward = narrow(forward);
    o.up = narrow(cross(n, forward));
    applystep(o, q);
}

void rollstep(Object &o, const Axis &n, float a) {
    Turn q = turnabout(n, a);
    o.up = narrow(turned(q, wide(o.up)));
    applystep(o, q);
}

void yawstep(Object &o, const Axis &n, float a) {
    Turn q = turnabout(n, a);
    o.forward = narrow(turned(q, wide(o.forward)));
    applystep(o, q);
}

}  // namespace

void Object::rotatelocal() {
    if (angle[0] != 0.0f) pitchstep(*this, unit(cross(wide(forward), wide(up))), angle[0]);
    if (angle[1] != 0.0f) rollstep(*this, unit(wide(forward)), angle[1]);
    if (angle[2] != 0.0f) yawstep(*this, unit(wide(up)), angle[2]);
}

void Object::rotatefixed() {
    if (angle[3] != 0.0f) pitchstep(*this, {1.0, 0.0, 0.0}, angle[3]);
    if (angle[4] != 0.0f) rollstep(*this, {0.0, 0.0, 1.0}, angle[4]);
    if (angle[5] != 0.0f) yawstep(*this, {0.0, 1.0, 0.0}, angle[5]);
}

void Object::turn(TurnAxis axis, float a) {
    int which = int(axis);
    if (which < 0 || which > 2) return;
    if (mode == 1) {
        for (int i = 0; i < 3; i++) angle[i] = 0.0f;
        angle[which] = a;
        rotatelocal();
        angle[which] = 0.0f;
    } else {
        for (int i = 3; i < 6; i++) angle[i] = 0.0f;
        angle[3 + which] = a;
        rotatefixed();
        angle[3 + which] = 0.0f;
    }
}

void Object::moveforward(float d) { position = position.add(forward.scale(d)); }

void Object::movedown(float d) { position = position.subtract(up.scale(d)); }
