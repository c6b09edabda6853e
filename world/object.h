// The frame every placed or moving world record begins with: a position, an
// up and a forward axis, and the accumulated rotation that the renderer
// multiplies onto the model-view matrix. Frames are only ever turned through
// rotatelocal / rotatefixed (or turn), which keep the matrix and the axes in
// step. The axes are not renormalised after a turn; each turn is computed in
// double precision and stored as floats, so they keep their length.
#pragma once

#include "world/vector.h"

// Which angle a turn sets: pitch, roll and yaw about the object's own axes,
// or the matching fixed-axis angle (x, z, y) when the mode is not 1.
enum TurnAxis { turnpitch = 0, turnroll = 1, turnyaw = 2 };

struct Object {
    float angle[6];      // 0 pitch, 1 roll, 2 yaw (own axes); 3, 4, 5 about fixed x, z, y
    int mode;            // 1: turns use the own axes; anything else: fixed axes
    Matrix orientation;  // all rotations so far, newest leftmost
    Matrix rotmatrix;    // the rotation of the last turn step
    Matrix workmatrix;   // free for the owner's point transforms
    Vector position;
    Vector up;
    Vector forward;

    Object();

    // Applies angle[0], angle[1], angle[2] in that order (pitch, roll, yaw);
    // an angle of exactly 0 skips its step. The angles are left set.
    void rotatelocal();
    // The same with angle[3], angle[4], angle[5] about x, z and y.
    void rotatefixed();
    // Turns by a about one axis the way every owner does: sets that one
    // angle of the group the mode selects, turns, and clears it again.
    void turn(TurnAxis axis, float a);

    void moveforward(float d);  // position += forward * d
    void movedown(float d);     // position -= up * d
};

// Program-wide work frame and vectors, built before the main routine runs.
extern Object scratchframe;
extern Vector scratchvector;  // (0, 0, 0)
extern Vector worldup;        // (0, 1, 0)
extern Vector worldz;         // (0, 0, 1)

// Puts the work frame and vectors back to their start values.
void resetscratch();
