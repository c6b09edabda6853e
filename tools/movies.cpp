// The movies and effect blocks: "intro" (a title over a star field rushing
// past), "tube2" (the jump gate's tunnel of light), "end0" (a sunrise over
// a planet with the closing words), "kia" (the lost-pilot card) and the five
// 16-frame effect animations.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "formats/mvy.h"
#include "tools/filewrite.h"
#include "tools/generator.h"

namespace {

// Paints four movies and five effect animations from formulas and writes each to its own file. For
// a movie, writemovie() hands a fresh black Frame and a time t from 0 to 1 to a paint function,
// then appends the frame's bytes to one buffer that is written at the end. For an effect,
// writeeffect() asks a function for the colour of one pixel at a time and derives alpha from it.
// No painter keeps state between frames: each picture follows from t and position alone, and the
// randomness is hashed from fixed seeds, so every run paints the same pictures.
constexpr double pi = 3.141592653589793;

// Painters add light on top of light, so a channel may pass 1 while a frame is being built; it is
// clamped only when the frame is appended.
struct Frame {
    int w, h;
    std::vector<double> rgb;  // 0..1, top row first
    Frame(int width, int height) : w(width), h(height), rgb(size_t(width) * height * 3, 0.0) {}
    void add(int x, int y, double r, double g, double b) {
        // Points outside the frame are dropped, which lets stars and text run over the edges
        // without checks of their own.
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        double *p = &rgb[(size_t(y) * w + x) * 3];
        p[0] += r;
        p[1] += g;
        p[2] += b;
    }
    // Appended bottom row first, as the movie format lays frames out.
    void append(std::vector<uint8_t> &out) const {
        for (int y = h - 1; y >= 0; y--)
            for (int x = 0; x < w * 3; x++)
                out.push_back(uint8_t(std::lround(255.0 * std::clamp(rgb[size_t(y) * w * 3 + x], 0.0, 1.0))));
    }
};

// 5 x 7 capitals for the movies' words.
const char *glyph(char c) {
    // Each string holds 35 cells, seven rows of five from the top, read as row * 5 + col.
    // Characters without a case, the space among them, give null.
    switch (c) {
    case 'Z':
        return "11111000010001000100010001000011111";
    case 'O':
        return "01110100011000110001100011000101110";
    case 'R':
        return "11110100011000111110101001001010001";
    case 'N':
        return "10001110011010110011100011000110001";
    case 'A':
        return "01110100011000111111100011000110001";
    case 'K':
        return "10001100101010011000101001001010001";
    case 'I':
        return "01110001000010000100001000010001110";
    case 'T':
        return "11111001000010000100001000010000100";
    case 'H':
        return "10001100011000111111100011000110001";
    case 'E':
        return "11111100001000011110100001000011111";
    case 'D':
        return "11110100011000110001100011000111110";
    case 'L':
        return "10000100001000010000100001000011111";
    case 'S':
        return "01111100001000001110000010000111110";
    default:
        return nullptr;
    }
}

// Words centred at (cx, cy), each dot a soft square of `size` pixels.
void drawtext(Frame &f, const char *text, double cx, double cy, double size, double r, double g, double b) {
    int n = int(std::strlen(text));
    // A letter takes five columns plus one blank, and the blank after the last letter is taken
    // off. "KIA" at size 8 is 3 * 48 - 8 = 136 pixels wide.
    double width = n * 6 * size - size;
    for (int k = 0; k < n; k++) {
        const char *bits = glyph(text[k]);
        // Skipping still uses up the letter's place, which is what leaves the gap in "THE END".
        if (!bits) continue;
        for (int row = 0; row < 7; row++)
            for (int col = 0; col < 5; col++) {
                if (bits[row * 5 + col] != '1') continue;
                double x0 = cx - width / 2 + (k * 6 + col) * size, y0 = cy - 3.5 * size + row * size;
                // The end is rounded up so that fractional sizes leave no gaps. At size 2.5 a dot
                // at 10 covers pixels 10 to 12 and the next, at 12.5, starts at 12; the shared
                // pixel receives light twice.
                for (int y = int(y0); y < int(y0 + size + 0.999); y++)
                    for (int x = int(x0); x < int(x0 + size + 0.999); x++) f.add(x, y, r, g, b);
            }
    }
}

uint32_t hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}
// Keeps 24 bits and divides by 2 to the 24th, so the result is at least 0 and always below 1.
double unit(uint32_t x) { return double(hash(x) & 0xFFFFFF) / 16777216.0; }

int writemovie(const std::string &path, int w, int h, int frames, int interval, void (*paint)(Frame &, double)) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < frames; i++) {
        Frame f(w, h);
        // Dividing by frames - 1 makes the last frame land exactly on t = 1, so a movie needs at
        // least two frames.
        paint(f, double(i) / (frames - 1));
        f.append(bytes);
    }
    MvyHeader hd = {uint32_t(w), uint32_t(h), uint32_t(frames), uint32_t(interval)};
    return wrote(path, writemvy(path.c_str(), hd, bytes));
}

// Stars rush out from the middle, then the title grows out of the dark.
void intro(Frame &f, double t) {
    for (int s = 0; s < 300; s++) {
        // The seeds depend on s alone, so a star keeps its angle from frame to frame. Its depth
        // wraps at 1: a start of 0.9 at t = 0.1 gives 1.1, which becomes 0.1, and the star sets
        // out again near the middle.
        double a = unit(s * 3) * 2 * pi, z = std::fmod(unit(s * 3 + 1) + t * 2.0, 1.0);
        // Squaring z makes stars speed up as they approach. Near z = 1 the radius is about 0.8 of
        // the width, so stars heading sideways leave the picture before they wrap.
        double r = z * z * f.w * 0.8;
        int x = int(f.w / 2 + std::cos(a) * r), y = int(f.h / 2 + std::sin(a) * r * 0.6);
        double v = z;
        f.add(x, y, v, v, v * 1.1);
        if (z > 0.6) f.add(x + 1, y, v * 0.5, v * 0.5, v * 0.6);
    }
    // Zero until t = 0.3, half at 0.5 and full from 0.7 on; size, colour and glow all follow it.
    double title = std::clamp((t - 0.3) / 0.4, 0.0, 1.0);
    if (title > 0) {
        double size = 2.0 + 4.0 * title;
        drawtext(f, "ZORNA", f.w / 2 + 2, f.h / 2 + 2, size, 0.0, 0.0, 0.3 * title);
        drawtext(f, "ZORNA", f.w / 2, f.h / 2, size, 1.0 * title, 0.7 * title, 0.2 * title);
    }
    // A glow behind the title.
    for (int y = 0; y < f.h; y++)
        for (int x = 0; x < f.w; x++) {
            double dx = (x - f.w / 2.0) / f.w, dy = (y - f.h / 2.0) / f.h;
            double g = std::exp(-(dx * dx + dy * dy) * 20.0) * 0.25 * title;
            f.add(x, y, g * 0.8, g * 0.3, g * 0.1);
        }
}

// A tunnel of light rings and streaks seen down its axis.
void tube(Frame &f, double t) {
    for (int y = 0; y < f.h; y++)
        for (int x = 0; x < f.w; x++) {
            double dx = (x - f.w / 2.0) / (f.w / 2.0), dy = (y - f.h / 2.0) / (f.h / 2.0);
            // The small offset keeps 1 / r finite at the exact centre.
            double r = std::sqrt(dx * dx + dy * dy) + 1e-3;
            double a = std::atan2(dy, dx);
            // Bright rings sit at whole depths. As t grows, the same depth is met at a larger r,
            // so rings travel outwards and the viewer seems to move forward.
            double depth = 1.0 / r + t * 12.0;
            double rings = 0.5 + 0.5 * std::cos(depth * 2 * pi);
            // A whole number of streaks meets itself where atan2 jumps from pi to -pi; a
            // fractional count would show a seam there.
            double streaks = 0.5 + 0.5 * std::cos(a * 12.0 + depth * 0.7);
            // Dims the middle, where the rings crowd together, and reaches full strength at r =
            // 2/3.
            double fade = std::min(1.0, r * 1.5);
            double v = (rings * 0.6 + streaks * 0.4) * fade;
            f.add(x, y, v * 0.3, v * 0.6 + 0.05, v * 1.0 + 0.1 * (1 - fade));
        }
}

// A sun rises over a planet's rim; the closing words fade in.
void ending(Frame &f, double t) {
    // Rows count downwards, so the falling value raises the sun: in a frame 128 high it moves from
    // row 121.6 to 76.8.
    double sunY = f.h * (0.95 - 0.35 * t);
    for (int y = 0; y < f.h; y++)
        for (int x = 0; x < f.w; x++) {
            double u = double(x) / f.w, v = double(y) / f.h;
            double sky = 0.05 + 0.25 * t * (1.0 - v);
            f.add(x, y, sky * 0.6, sky * 0.4, sky * 1.0);
            double ds = std::hypot(x - f.w * 0.5, (y - sunY) * 1.0) / f.h;
            double sun = std::exp(-ds * ds * 30.0) * (0.4 + 0.6 * t);
            f.add(x, y, sun, sun * 0.8, sun * 0.4);
            double rim = 0.78 + 0.08 * std::cos((u - 0.5) * pi);
            if (v > rim) {
                double edge = std::exp(-(v - rim) * 40.0) * t;
                // Assigned rather than added, so the planet covers the sky and sun already painted
                // at this pixel. This step must stay after them.
                f.rgb[(size_t(y) * f.w + x) * 3] = 0.05 + edge * 0.9;
                f.rgb[(size_t(y) * f.w + x) * 3 + 1] = 0.08 + edge * 0.6;
                f.rgb[(size_t(y) * f.w + x) * 3 + 2] = 0.15 + edge * 0.3;
            }
        }
    double words = std::clamp((t - 0.5) / 0.3, 0.0, 1.0);
    drawtext(f, "THE END", f.w / 2, f.h * 0.3, 4.0, words, words, words * 0.9);
}

// The lost-pilot card: a dark red field, the words beating slowly, static.
void killed(Frame &f, double t) {
    // Three full beats over the movie, with brightness swinging between 0.2 and 1.
    double beat = 0.6 + 0.4 * std::sin(t * 6 * pi);
    for (int y = 0; y < f.h; y++)
        for (int x = 0; x < f.w; x++) {
            // Integer division gives every 4 x 4 block one noise value. The time term moves to new
            // seeds each frame, which makes the static flicker, and the factor 977 exceeds the 64
            // blocks in a row, so rows do not share seeds.
            double n = unit(uint32_t(x / 4 + (y / 4) * 977 + int(t * 1000) * 131071)) * 0.06;
            double v = double(y) / f.h;
            f.add(x, y, 0.25 * (1 - v * 0.5) + n, 0.02 + n * 0.5, 0.02 + n * 0.5);
        }
    drawtext(f, "KIA", f.w / 2, f.h * 0.45, 8.0, beat, beat * 0.85, beat * 0.7);
    drawtext(f, "LOST", f.w / 2, f.h * 0.8, 2.0, 0.7, 0.5, 0.5);
}

// The effect blocks: 16 frames of 64 x 64 RGBA, alpha from brightness.
using EffectPaint = void (*)(double x, double y, double t, double *rgb);

int writeeffect(const std::string &path, EffectPaint paint) {
    std::vector<uint8_t> block;
    block.reserve(effectblockbytes);
    for (int fr = 0; fr < effectframes; fr++)
        for (int y = 0; y < effectside; y++)
            for (int x = 0; x < effectside; x++) {
                double rgb[3] = {0, 0, 0};
                // Samples pixel centres: columns 0 and 63 map to about -0.984 and 0.984, and frame
                // 15 to t = 1. The constants 32 and 15 go with 64-pixel sides and 16 frames and
                // must change with them.
                paint((x + 0.5) / 32.0 - 1.0, (y + 0.5) / 32.0 - 1.0, fr / 15.0, rgb);
                // The mean is taken before the colours are clamped, so overbright pixels count in
                // full. A mean of 2/3 is already opaque.
                double a = (rgb[0] + rgb[1] + rgb[2]) / 3.0;
                for (double c : rgb) block.push_back(uint8_t(std::lround(255 * std::clamp(c, 0.0, 1.0))));
                block.push_back(uint8_t(std::lround(255 * std::clamp(a * 1.5, 0.0, 1.0))));
            }
    return wrote(path, writeeffectblock(path.c_str(), block));
}

void splode(double x, double y, double t, double *c) {
    double r = std::hypot(x, y), size = 0.2 + 0.75 * t;
    // Seven lobes roughen the edge, growing with t from a smooth disc at the start.
    double turb = 0.15 * std::sin(std::atan2(y, x) * 7 + t * 9) * t;
    double v = std::clamp(1.0 - (r + turb) / size, 0.0, 1.0) * (1.0 - t * 0.8);
    // Different powers of v shift the hue: v = 0.5 gives red 1, green 0.375 and blue 0.125, so the
    // rim is red and the core nearly white while v is high.
    c[0] = v * 2.0;
    c[1] = v * v * 1.5;
    c[2] = v * v * v;
}
void ring(double x, double y, double t, double *c) {
    double r = std::hypot(x, y), at = 0.15 + 0.8 * t;
    // A narrow band around radius `at`, which grows from 0.15 to 0.95; 1/14 away from it the light
    // has fallen to about 0.37.
    double v = std::exp(-std::pow((r - at) * 14.0, 2)) * (1.0 - t * 0.7);
    c[0] = v * 0.6;
    c[1] = v * 0.8;
    c[2] = v;
}
void portal(double x, double y, double t, double *c) {
    double r = std::hypot(x, y), a = std::atan2(y, x);
    // Three arms turn through one full phase, so the last frame matches the first and the
    // animation can repeat without a jump.
    double swirl = 0.5 + 0.5 * std::cos(a * 3 + r * 10 - t * 2 * pi);
    double v = swirl * std::clamp(1.0 - r, 0.0, 1.0);
    c[0] = v * 0.5;
    c[1] = v * 0.3;
    c[2] = v;
}
void plasma(double x, double y, double t, double *c) {
    double r = std::hypot(x, y);
    double wob = 0.5 + 0.5 * std::sin(x * 7 + t * 2 * pi) * std::cos(y * 6 - t * 2 * pi);
    // Reaches zero at r = 1 / 1.2, about 0.83, so the ball stays clear of the block's edges while
    // the ripple varies it between half and full strength.
    double v = std::clamp(1.0 - r * 1.2, 0.0, 1.0) * (0.5 + 0.5 * wob);
    c[0] = v * 0.4;
    c[1] = v;
    c[2] = v * 0.7;
}
void nuke(double x, double y, double t, double *c) {
    double r = std::hypot(x, y), size = 0.3 + 0.65 * t;
    double v = std::clamp(1.0 - r / size, 0.0, 1.0);
    // A flash brightest at the centre that is gone by the last frame, while the fireball under it
    // keeps growing.
    double flare = std::exp(-r * 3) * (1 - t);
    c[0] = v + flare;
    c[1] = v * 0.95 + flare;
    c[2] = v * 0.7 + flare * 0.8;
}

}  // namespace

int writemovies(const std::string &dir) {
    int ok = writemovie(dir + "/intro.mvy", 256, 128, 60, 7, intro);
    // The call stands before `&& ok` so that it runs even after an earlier failure: the remaining
    // files are still attempted, and the result is true only if all nine succeeded.
    ok = writemovie(dir + "/tube2.mvy", 128, 128, 40, 5, tube) && ok;
    ok = writemovie(dir + "/end0.mvy", 256, 128, 60, 8, ending) && ok;
    ok = writemovie(dir + "/kia.mvy", 256, 128, 40, 8, killed) && ok;
    ok = writeeffect(dir + "/splode.mvy", splode) && ok;
    ok = writeeffect(dir + "/ring.mvy", ring) && ok;
    ok = writeeffect(dir + "/port.mvy", portal) && ok;
    ok = writeeffect(dir + "/plasma.mvy", plasma) && ok;
    ok = writeeffect(dir + "/nuke.mvy", nuke) && ok;
    return ok;
}
