#include "world/particles.h"

#include <limits>

#include "world/random.h"
#include "world/tables.h"

namespace {

constexpr double colourunit = 0.00392156862745098;  // 1/255
constexpr int trailage = 75;                        // cs a trail sample lives
constexpr float trailagescale = 0.013333333333333334f;

}  // namespace

Particle::Particle() : speed(0.0f), fade(0.0f), birth(0) {
    life = float(zrand() % 250 + 50);
    speed = float(double(zrand() % 500) * 0.01);
    colour[0] = float((zrand() % 150 + 105) * colourunit);
    colour[1] = float((zrand() % 150 + 105) * colourunit);
    colour[2] = 0.0f;
    for (int i = 0; i < 3; i++) fadedcolour[i] = colour[i];
}

void Particle::update() {
    lastposition = position;
    position = position.add(direction.scale(framescale * speed));
    if (float(gametime - birth) > life) life = 0.0f;
}

void Particle::drawstate(DrawVertex out[2]) {
    for (int i = 0; i < 3; i++) fadedcolour[i] = colour[i] * (1.0f - fade);
    // A dead particle (life 0) is skipped by the caller; should one be drawn
    // anyway it is fully faded rather than NaN.
    fade = life > 0.0f ? float(gametime - birth) / life : 1.0f;
    float keep = 1.0f - fade;
    out[0] = {position.x, position.y, position.z, colour[0] * keep, colour[1] * keep, colour[2] * keep,
              keep,       0.0f,       0.0f};
    out[1] = {lastposition.x, lastposition.y, lastposition.z, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f};
}

Trail::Trail() : head(0), oldest(0), oldesttime(0), breaks(0), alpha(0.0f), width(0.0f) {
    for (int i = 0; i < trailsamples; i++) {
        samples[i].point = Vector(1.0f, 0.0f, 0.0f);
        samples[i].side = Vector(1.0f, 0.0f, 0.0f);
        times[i] = 0;
    }
}

void Trail::add(const float point[3], const float a[3], const float b[3]) {
    TrailSample &s = samples[head % trailsamples];
    s.point = Vector(point[0], point[1], point[2]);
    s.side = Vector(a[0], a[1], a[2]).cross(Vector(b[0], b[1], b[2]));
    times[head % trailsamples] = gametime;
    head = uint8_t((head + 1) % trailsamples);
}

namespace {

// Emits the two vertices of sample i when its age is within the trail's
// life; 0 (nothing emitted) ends the walk.
int emitsample(Trail &trail, int i, DrawVertex *out, int &count) {
    int age = gametime - trail.times[i];
    if (age < 0 || age > trailage) return 0;
    float t = float(age) * trailagescale;
    trail.alpha = 1.0f - t;
    trail.width = 2.0f * t;
    float tex = (trail.alpha + 1.0f) * 0.5f;
    const Vector &p = trail.samples[i].point;
    Vector offset = trail.samples[i].side.scale(trail.width);
    Vector left = p.subtract(offset);
    Vector right = p.add(offset);
    out[count++] = {left.x, left.y, left.z, 1.0f, 1.0f, 1.0f, trail.alpha, 0.0f, tex};
    out[count++] = {right.x, right.y, right.z, 1.0f, 1.0f, 1.0f, trail.alpha, 1.0f, tex};
    return 1;
}

}  // namespace

int Trail::drawstate(DrawVertex out[2 * trailsamples]) {
    // The search starts from the largest time, not a fixed one: the clock
    // passes 999,999 cs after less than three hours of play.
    oldest = 0;
    oldesttime = std::numeric_limits<int32_t>::max();
    for (int i = 0; i < trailsamples; i++) {
        if (gametime - times[i] < trailage && times[i] < oldesttime) {
            oldest = i;
            oldesttime = times[i];
        }
    }
    breaks = 0;
    int count = 0;
    for (int i = oldest; i < trailsamples; i++) {
        if (!emitsample(*this, i, out, count)) {
            breaks = 1;
            break;
        }
    }
    if (!breaks) {
        for (int i = 0; i < oldest; i++) {
            if (!emitsample(*this, i, out, count)) break;
        }
    }
    return count;
}
