#include "world/object.h"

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

// One step of a turn: the matrix of q becomes rotmatrix and is multiplied
// onto the orientation from the left.
void applystep(Object &o, const Quaternion &q) {
    q.tomatrix(o.rotmatrix);
    o.orientation = o.rotmatrix.multiply(o.orientation);
}

// Pitch-like step: forward turns about n, then up is rebuilt from the new
// forward so the pair stays square.
void pitchstep(Object &o, const Vector &n, float a) {
    Quaternion q = axisangle(n, a);
    o.forward = turnvector(q, o.forward);
    o.up = n.cross(o.forward);
    applystep(o, q);
}

void rollstep(Object &o, const Vector &n, float a) {
    Quaternion q = axisangle(n, a);
    o.up = turnvector(q, o.up);
    applystep(o, q);
}

void yawstep(Object &o, const Vector &n, float a) {
    Quaternion q = axisangle(n, a);
    o.forward = turnvector(q, o.forward);
    applystep(o, q);
}

}  // namespace

void Object::rotatelocal() {
    if (angle[0] != 0.0f) {
        Vector side = forward.cross(up);
        side.normalize();
        pitchstep(*this, side, angle[0]);
    }
    if (angle[1] != 0.0f) {
        Vector axis = forward;
        axis.normalize();
        rollstep(*this, axis, angle[1]);
    }
    if (angle[2] != 0.0f) {
        Vector axis = up;
        axis.normalize();
        yawstep(*this, axis, angle[2]);
    }
}

void Object::rotatefixed() {
    if (angle[3] != 0.0f) pitchstep(*this, Vector(1.0f, 0.0f, 0.0f), angle[3]);
    if (angle[4] != 0.0f) rollstep(*this, Vector(0.0f, 0.0f, 1.0f), angle[4]);
    if (angle[5] != 0.0f) yawstep(*this, Vector(0.0f, 1.0f, 0.0f), angle[5]);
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

void Object::moveforward(float d) {
    position = position.add(forward.scale(d));
}

void Object::movedown(float d) {
    position = position.subtract(up.scale(d));
}
