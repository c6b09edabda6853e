// Small effect records every player carries: 40 particles (the debris of a
// destroyed ship, the sparks of the results screen) and one vapour trail of
// the last 50 positions. The state their drawing updates is computed here
// without GL; the client sends the vertices to GL.
#pragma once

#include <cstdint>

#include "world/limits.h"
#include "world/vector.h"

// One vertex as a draw routine emits it: position, colour with alpha, and
// texture coordinate (s, t) where the primitive uses one.
struct DrawVertex {
    float x, y, z;
    float r, g, b, a;
    float s, t;
};

struct Particle {
    Vector position;
    Vector lastposition;   // tail of the drawn streak
    Vector direction;      // unit direction of flight
    float speed;           // distance per frame unit
    float colour[3];       // at birth
    float fadedcolour[3];  // colour * (1 - fade) as of the previous draw
    float fade;            // age / life as of the last draw
    int32_t birth;         // gametime at birth, cs
    float life;            // cs; 0 = dead

    // Draws life, speed, red and green from zrand, in that order.
    Particle();
    // One step along the direction; dead once older than its life.
    void update();
    // The state half of a draw: updates fadedcolour and fade and writes the
    // streak's two vertices (head at position, tail at lastposition).
    void drawstate(DrawVertex out[2]);
    // GL half, in the client: the two vertices of a line (the caller opens
    // and closes the line list).
    void draw();
};

struct TrailSample {
    Vector point;
    Vector side;
};

struct Trail {
    uint8_t head;        // next sample to write
    int32_t oldest;      // oldest sample younger than 75 cs, found at each draw
    int32_t oldesttime;  // its time
    int32_t breaks;      // 1 when the ring walk met an expired sample
    float alpha, width;  // values of the last sample drawn
    TrailSample samples[trailsamples];
    int32_t times[trailsamples];  // gametime of each sample

    Trail();
    // Writes sample head: point, side := a x b, time := gametime.
    void add(const float point[3], const float a[3], const float b[3]);
    // The state half of a draw: finds oldest, sets breaks, alpha and width,
    // and writes the triangle strip from the oldest live sample to the
    // newest, two vertices per sample. Returns the number of vertices.
    int drawstate(DrawVertex out[2 * trailsamples]);
    // GL half, in the client: one triangle strip of the vertices above.
    void draw();
};
