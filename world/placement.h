// Keeping objects inside their sphere and apart from each other. These
// routines read `positions` and `spheres` and change nothing.
#pragma once

#include "world/vector.h"

// A random point in sphere s where a ball of radius r is free. Draws x, y, z
// (in that order) as ((zrand() mod 2L) - L) * 0.1 with L = 10 R cut to a
// whole number, until a point is not blocked; where 2L exceeds 32,768 each
// coordinate takes two draws, high part first (zrand() * 32768 + zrand()). After freepositiontries draws
// it gives up, logs it and returns the first draw that lay inside the shell
// (the origin if none did). A sphere that is not loaded, or so small that L
// is 0, is refused: logged, nothing drawn, the origin returned.
Vector findfreeposition(float r, int s);

// 1 when a ball of radius r at (x, y, z) is outside the shell of sphere s
// (tested with r + 4) or touches a present object of that sphere.
int positionblocked(float x, float y, float z, float r, int s);

// 1 when a ball of radius r at (x, y, z) does not fit inside sphere s's
// shell; 0 when it fits, when the shape has no test, or when s names no
// loaded sphere.
int outsideshell(int s, float x, float y, float z, float r);

// 1 when (r1 + r2)^2 >= the squared distance of the centres.
int ballsoverlap(float x1, float y1, float z1, float r1, float x2, float y2, float z2, float r2);

float distance(float x1, float y1, float z1, float x2, float y2, float z2);
float distancesquared(float x1, float y1, float z1, float x2, float y2, float z2);
float absf(float v);
