// Cone tests without an arc cosine per test. A scan that asks whether the
// angle between two unit vectors, acos(c), is below a fixed limit asks the
// same of c against the limit's cosine; the cosine is found once among the
// floats themselves, so the answer is the arc cosine's own for every c,
// boundary included, and a scan gives what it gave with acos.
#pragma once

// The largest c in [-1, 1] with std::acos(c) >= angle (all in float). For
// every c in [-1, 1], and for NaN, acos(c) >= angle exactly when
// c <= conecosine(angle); for an angle that is a number, acos(c) < angle
// exactly when c > conecosine(angle). An angle of 0 or less gives 1; an
// angle wider than acos(-1), or NaN, gives minus infinity (no c lies outside
// the cone).
float conecosine(float angle);
