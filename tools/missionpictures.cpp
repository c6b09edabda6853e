/*
 * Paints small pictures in memory as RGBA bytes: an arena ball, a ringed planet, ship outlines, a
 * title card and a wide backdrop cut into two halves. Each public function creates its own Canvas,
 * layers shapes on it from back to front and hands out the pixel bytes, so nothing is shared
 * between calls. The shape helpers all end in put(), which does the clipping, clamping and
 * blending, so they may run past the edge or overshoot a colour. Drawing order matters because
 * later shapes cover earlier ones. The same arguments give the same picture, since the star places
 * come from a seeded generator.
 */
#include "tools/missionpictures.h"

#include <cmath>
#include <cstring>

namespace {

// The shapes below use literal coordinates laid out for 256, such as the centre 128 and the
// polygon corners, so changing this alone would leave them off centre.
constexpr int side = 256;

// A canvas of RGBA pixels with y counted upward from the bottom row.
struct Canvas {
    int width, height;
    std::vector<uint8_t> pixels;

    // Zero bytes mean fully transparent black, so whatever a picture leaves unpainted stays
    // see-through.
    Canvas(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h) * 4, 0) {}

    // Blends the colour over what is already there, with colours stored unmultiplied by alpha. On
    // an empty pixel alpha 0.4 gives out = 0.4 and keeps the source colour whole, storing 102 as
    // alpha; on an opaque pixel out stays 1 and the colours mix 40 to 60.
    void put(int x, int y, Rgb c, float alpha = 1.0f) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        uint8_t *p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
        float a = alpha < 0 ? 0 : alpha > 1 ? 1 : alpha;
        float old = p[3] / 255.0f;
        float out = a + old * (1 - a);
        auto mix = [&](uint8_t &dst, float src) {
            float s = src < 0 ? 0 : src > 1 ? 1 : src;
            float d = dst / 255.0f;
            // Dividing by out undoes the alpha weighting; out is 0 when both the old pixel and the
            // new paint are fully transparent, and the test avoids dividing by it.
            float v = out > 0 ? (s * a + d * old * (1 - a)) / out : 0;
            dst = uint8_t(std::lround(v * 255.0f));
        };
        mix(p[0], c.r);
        mix(p[1], c.g);
        mix(p[2], c.b);
        p[3] = uint8_t(std::lround(out * 255.0f));
    }
};

// A small deterministic generator for star places; the game's own
// generator is left to the game.
struct Lcg {
    uint32_t state;
    float next() {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits divided by 2^24 fit a float exactly, so the result is at least 0 and
        // stays below 1. Scaling it by a canvas width therefore cannot yield the width itself.
        return float(state >> 8) / 16777216.0f;
    }
};

float clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

// Neither scale() nor add() clamps, so a lit colour may pass 1 on the way; put() cuts it back.
Rgb scale(Rgb c, float k) { return {c.r * k, c.g * k, c.b * k}; }
Rgb add(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }

// Light from the upper left, in front of the picture.
const float lightx = -0.5f, lighty = 0.55f, lightz = 0.67f;

// Lambert and a little specular on a unit sphere point (nx, ny, nz).
float shade(float nx, float ny, float nz, float *specular) {
    // The light vector is close to unit length, so d is nearly the cosine of the angle to the
    // light, provided the normal has length 1.
    float d = nx * lightx + ny * lighty + nz * lightz;
    float diffuse = d > 0 ? d : 0;
    // The viewer looks along z, so only the z part of the reflected ray is needed. On the unlit
    // side d is negative and so is r, which leaves no highlight there.
    float r = 2 * d * nz - lightz;  // reflection toward the viewer
    *specular = r > 0 ? std::pow(r, 24.0f) : 0;
    return 0.12f + 0.88f * diffuse;
}

void fillstars(Canvas &c, unsigned seed, int count) {
    Lcg g{seed};
    // Each star takes four draws in a fixed order: x, y, brightness, tint. Adding or reordering a
    // draw changes the whole sky for a given seed.
    for (int i = 0; i < count; i++) {
        int x = int(g.next() * float(c.width));
        int y = int(g.next() * float(c.height));
        float b = 0.35f + 0.65f * g.next();
        float tint = g.next();
        Rgb colour = {b, b * (0.9f + 0.1f * tint), b * (0.8f + 0.2f * (1 - tint))};
        c.put(x, y, colour);
        if (b > 0.9f) {  // the brightest get a small cross
            c.put(x + 1, y, colour, 0.4f);
            c.put(x - 1, y, colour, 0.4f);
            c.put(x, y + 1, colour, 0.4f);
            c.put(x, y - 1, colour, 0.4f);
        }
    }
}

// A lit ball; bands > 0 stripes it like a gas giant, grid draws the
// latitude and longitude lines of an arena sphere.
void drawball(Canvas &c, float cx, float cy, float radius, Rgb colour, float bands, int grid) {
    int x0 = int(cx - radius - 1), x1 = int(cx + radius + 1);
    int y0 = int(cy - radius - 1), y1 = int(cy + radius + 1);
    for (int y = y0; y <= y1; y++) {
        for (int x = x0; x <= x1; x++) {
            float dx = (float(x) + 0.5f - cx) / radius, dy = (float(y) + 0.5f - cy) / radius;
            float rr = dx * dx + dy * dy;
            // Besides trimming the square to a disc, this keeps the square root and asin() below
            // within their domains.
            if (rr > 1.0f) continue;
            float nz = std::sqrt(1 - rr);
            float spec;
            float light = shade(dx, dy, nz, &spec);
            Rgb base = colour;
            if (bands > 0) {
                float lat = std::asin(dy);
                // Latitude spans pi from pole to pole, so bands = 9 gives about four and a half
                // stripes. The inner sine bends them so they don't run dead straight.
                float wave = 0.5f + 0.5f * std::sin(lat * bands + 1.7f * std::sin(dx * 3.0f + lat * 2.0f));
                base = scale(colour, 0.7f + 0.45f * wave);
            }
            if (grid) {
                float lat = std::asin(dy) * 180.0f / 3.14159265f;
                float lon = std::atan2(dx, nz) * 180.0f / 3.14159265f;
                // The distance from the middle of a 22.5 degree cell is near 11.25 at a cell
                // border. Latitude 0 gives 11.25 and is on a line; latitude 11.25 gives 0 and is
                // not. The 10.4 limit makes lines about 1.7 degrees wide.
                float fl = std::fabs(std::fmod(lat + 90.0f, 22.5f) - 11.25f);
                float fo = std::fabs(std::fmod(lon + 180.0f, 22.5f) - 11.25f);
                if (fl > 10.4f || fo > 10.4f) base = add(base, {0.25f, 0.35f, 0.45f});
            }
            // The highlight is added after the lighting, so it stays white whatever the ball's
            // colour.
            Rgb lit = add(scale(base, light), {spec, spec, spec});
            // The distance to the rim in pixels serves as alpha, so just the outermost pixel or so
            // fades out.
            float edge = clamp01((1.0f - std::sqrt(rr)) * radius);  // soft rim
            c.put(x, y, lit, edge);
        }
    }
}

// Ring of a planet: an ellipse band; front draws only the half below the
// planet's centre (the part in front of the body).
void drawring(Canvas &c, float cx, float cy, float inner, float outer, float tilt, Rgb colour, int front) {
    for (int y = int(cy - outer * tilt - 2); y <= int(cy + outer * tilt + 2); y++) {
        for (int x = int(cx - outer - 2); x <= int(cx + outer + 2); x++) {
            // Dividing by tilt stretches the ellipse back into a circle, so inner and outer can be
            // compared with a plain distance.
            float dx = float(x) + 0.5f - cx, dy = (float(y) + 0.5f - cy) / tilt;
            float d = std::sqrt(dx * dx + dy * dy);
            if (d < inner || d > outer) continue;
            // front must be exactly 0 or 1, as it is compared with a truth value. The two halves
            // share no row, so drawing both does not blend the translucent ring twice.
            if (front != (float(y) < cy)) continue;
            float stripe = 0.75f + 0.25f * std::sin(d * 0.9f);
            c.put(x, y, scale(colour, stripe), 0.85f);
        }
    }
}

// Counts the edges crossed by a ray going right from the point; an odd count means inside. j
// starts at the last corner, which closes the outline without repeating the first point.
int inpolygon(const float (*pts)[2], int n, float x, float y) {
    int inside = 0;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        float xi = pts[i][0], yi = pts[i][1], xj = pts[j][0], yj = pts[j][1];
        // The first test passes only when the edge's ends lie on different sides of y, so a level
        // edge is skipped before its zero height could be divided by.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

void fillpolygon(Canvas &c, const float (*pts)[2], int n, Rgb colour, float shadeacross) {
    for (int y = 0; y < c.height; y++) {
        for (int x = 0; x < c.width; x++) {
            if (!inpolygon(pts, n, float(x) + 0.5f, float(y) + 0.5f)) continue;
            // Brushed metal: lighter toward the upper left.
            float k = 0.75f + shadeacross * (float(y) - float(x)) / float(c.width);
            c.put(x, y, scale(colour, k));
        }
    }
}

// 5 x 7 capitals, digits and a few signs; each row a five-bit pattern.
struct Glyph {
    char c;
    uint8_t rows[7];
};
const Glyph glyphs[] = {
    {'A', {14, 17, 17, 31, 17, 17, 17}}, {'B', {30, 17, 17, 30, 17, 17, 30}}, {'C', {14, 17, 16, 16, 16, 17, 14}},
    {'D', {30, 17, 17, 17, 17, 17, 30}}, {'E', {31, 16, 16, 30, 16, 16, 31}}, {'F', {31, 16, 16, 30, 16, 16, 16}},
    {'G', {14, 17, 16, 23, 17, 17, 15}}, {'H', {17, 17, 17, 31, 17, 17, 17}}, {'I', {14, 4, 4, 4, 4, 4, 14}},
    {'J', {7, 2, 2, 2, 2, 18, 12}},      {'K', {17, 18, 20, 24, 20, 18, 17}}, {'L', {16, 16, 16, 16, 16, 16, 31}},
    {'M', {17, 27, 21, 21, 17, 17, 17}}, {'N', {17, 17, 25, 21, 19, 17, 17}}, {'O', {14, 17, 17, 17, 17, 17, 14}},
    {'P', {30, 17, 17, 30, 16, 16, 16}}, {'Q', {14, 17, 17, 17, 21, 18, 13}}, {'R', {30, 17, 17, 30, 20, 18, 17}},
    {'S', {15, 16, 16, 14, 1, 1, 30}},   {'T', {31, 4, 4, 4, 4, 4, 4}},       {'U', {17, 17, 17, 17, 17, 17, 14}},
    {'V', {17, 17, 17, 17, 17, 10, 4}},  {'W', {17, 17, 17, 21, 21, 21, 10}}, {'X', {17, 17, 10, 4, 10, 17, 17}},
    {'Y', {17, 17, 10, 4, 4, 4, 4}},     {'Z', {31, 1, 2, 4, 8, 16, 31}},     {'0', {14, 17, 19, 21, 25, 17, 14}},
    {'1', {4, 12, 4, 4, 4, 4, 14}},      {'2', {14, 17, 1, 2, 4, 8, 31}},     {'3', {31, 2, 4, 2, 1, 17, 14}},
    {'4', {2, 6, 10, 18, 31, 2, 2}},     {'5', {31, 16, 30, 1, 1, 17, 14}},   {'6', {6, 8, 16, 30, 17, 17, 14}},
    {'7', {31, 1, 2, 4, 8, 8, 8}},       {'8', {14, 17, 17, 14, 17, 17, 14}}, {'9', {14, 17, 17, 15, 1, 2, 12}},
    {'-', {0, 0, 0, 31, 0, 0, 0}},       {'.', {0, 0, 0, 0, 0, 12, 12}},      {':', {0, 12, 12, 0, 12, 12, 0}},
    {'\'', {4, 4, 8, 0, 0, 0, 0}},       {' ', {0, 0, 0, 0, 0, 0, 0}},
};

// The match is exact and the table has no lower case letters; a character without a glyph gives
// nullptr.
const Glyph *findglyph(char c) {
    for (const Glyph &g : glyphs) {
        if (g.c == c) return &g;
    }
    return nullptr;
}

// Draws text centred on cx with its top row at y; each font pixel is a
// k x k block.
void drawtext(Canvas &c, const std::string &text, int cx, int top, int k, Rgb colour) {
    // Five columns plus one blank make the step. The width drops the last blank, so three letters
    // at k = 2 take 34 pixels and start 17 left of cx.
    int advance = 6 * k;
    int width = int(text.size()) * advance - k;
    int x0 = cx - width / 2;
    for (size_t i = 0; i < text.size(); i++) {
        const Glyph *g = findglyph(text[i]);
        // A character without a glyph still takes up its step, because the position comes from i.
        if (!g) continue;
        for (int row = 0; row < 7; row++) {
            for (int col = 0; col < 5; col++) {
                // Bit 4 is the leftmost column, so a row value of 16 lights col 0 alone.
                if (!(g->rows[row] >> (4 - col) & 1)) continue;
                for (int a = 0; a < k; a++) {
                    // Rows are stored top first while y grows upward, hence the subtraction.
                    for (int b = 0; b < k; b++) c.put(x0 + int(i) * advance + col * k + a, top - row * k - b, colour);
                }
            }
        }
    }
}

}  // namespace

Picture arenasphere(Rgb colour) {
    Canvas c(side, side);
    drawball(c, 128, 128, 110, colour, 0, 1);
    return c.pixels;
}

Picture ringedplanet(Rgb body, Rgb ring) {
    Canvas c(side, side);
    // The far half of the ring goes down before the body and the near half after it, so the planet
    // hides one and is crossed by the other.
    drawring(c, 128, 128, 92, 124, 0.28f, ring, 0);
    drawball(c, 128, 128, 72, body, 9.0f, 0);
    drawring(c, 128, 128, 92, 124, 0.28f, ring, 1);
    return c.pixels;
}

Picture shipsilhouette(Rgb hull, int kind) {
    Canvas c(side, side);
    if (kind == 0) {
        // A fighter seen from above, nose up: fuselage, swept wings, tail fins.
        const float fuselage[][2] = {{128, 240}, {140, 200}, {144, 120}, {140, 40}, {116, 40}, {112, 120}, {116, 200}};
        const float wings[][2] = {{112, 150}, {20, 70},  {20, 52},  {112, 96},
                                  {144, 96},  {236, 52}, {236, 70}, {144, 150}};
        const float tail[][2] = {{116, 70}, {76, 24}, {90, 20}, {128, 46}, {166, 20}, {180, 24}, {140, 70}};
        // Both wings are one outline joined across the middle; the fuselage is painted later to
        // cover that join and the roots of the tail.
        fillpolygon(c, wings, 8, scale(hull, 0.85f), 0.3f);
        fillpolygon(c, tail, 7, scale(hull, 0.8f), 0.3f);
        fillpolygon(c, fuselage, 7, hull, 0.3f);
        drawball(c, 128, 178, 9, {0.3f, 0.7f, 1.0f}, 0, 0);  // canopy
        drawball(c, 121, 36, 5, {1.0f, 0.6f, 0.2f}, 0, 0);   // engines
        drawball(c, 135, 36, 5, {1.0f, 0.6f, 0.2f}, 0, 0);
    } else {
        // A freighter from the side: a long hull, cargo pods and a bridge.
        const float hullshape[][2] = {{20, 110}, {40, 90}, {220, 90}, {244, 112}, {220, 140}, {40, 140}};
        const float bridge[][2] = {{180, 140}, {190, 168}, {222, 168}, {226, 140}};
        fillpolygon(c, hullshape, 6, hull, 0.4f);
        fillpolygon(c, bridge, 4, scale(hull, 0.9f), 0.4f);
        for (int i = 0; i < 4; i++) {
            // Pods are 26 wide with gaps of 6; the last ends at x = 174, short of the bridge at
            // 180. They stand on the hull's top edge at y = 140.
            const float pod[][2] = {{float(52 + 32 * i), 140},
                                    {float(78 + 32 * i), 140},
                                    {float(78 + 32 * i), 160},
                                    {float(52 + 32 * i), 160}};
            fillpolygon(c, pod, 4, scale(hull, 0.7f + 0.06f * float(i)), 0.2f);
        }
        for (int w = 0; w < 5; w++) drawball(c, float(194 + 6 * w), 158, 2, {0.9f, 0.9f, 0.5f}, 0, 0);
        drawball(c, 18, 114, 10, {0.4f, 0.7f, 1.0f}, 0, 0);  // drive glow
    }
    return c.pixels;
}

Picture titlecard(const std::string &top, const std::string &bottom, Rgb colour) {
    Canvas c(side, side);
    // A dark panel with a coloured frame and a rule between the two lines.
    for (int y = 24; y < 232; y++) {
        for (int x = 8; x < 248; x++) {
            int frame = x < 12 || x >= 244 || y < 28 || y >= 228;
            float fade = 0.08f + 0.10f * float(y - 24) / 208.0f;
            c.put(x, y, frame ? colour : Rgb{fade, fade, fade * 1.6f}, frame ? 1.0f : 0.92f);
        }
    }
    for (int x = 40; x < 216; x++) c.put(x, 128, colour);
    // At scale 3 a letter takes 18 pixels, so 12 letters (216) still fit the limit of 220 and 13
    // drop to scale 2. The bottom line changes the same way after 18 letters.
    int topscale = top.size() * 18 <= 220 ? 3 : 2;
    drawtext(c, top, 128, 190, topscale, {1.0f, 1.0f, 1.0f});
    int bottomscale = bottom.size() * 12 <= 220 ? 2 : 1;
    drawtext(c, bottom, 128, 100, bottomscale, colour);
    return c.pixels;
}

void backgroundhalves(Rgb planet, Rgb glow, unsigned seed, Picture &left, Picture &right) {
    // Both halves are painted as one double-width canvas so that the wash, stars and planet run on
    // across the seam at x = 256.
    Canvas c(2 * side, side);
    for (int y = 0; y < side; y++) {
        for (int x = 0; x < 2 * side; x++) {
            // A faint nebula wash over black.
            float n = 0.5f + 0.5f * std::sin(float(x) * 0.013f + std::sin(float(y) * 0.021f) * 2.0f);
            // Painting every pixel at full alpha makes the backdrop opaque, unlike the other
            // pictures.
            c.put(x, y, scale(glow, 0.05f + 0.07f * n));
        }
    }
    // Stars come before the sun and planet so that those bodies hide the ones behind them.
    fillstars(c, seed, 700);
    drawball(c, 440, 210, 14, {1.0f, 0.95f, 0.8f}, 0, 0);  // the distant sun
    drawball(c, 256, -60, 190, planet, 7.0f, 0);           // the planet rising across both halves
    left = Picture(size_t(side) * side * 4);
    right = Picture(size_t(side) * side * 4);
    for (int y = 0; y < side; y++) {
        const uint8_t *row = &c.pixels[size_t(y) * size_t(2 * side) * 4];
        // A source row holds 2048 bytes: the first 1024 go left and the rest right. left and right
        // must be different objects, or the second copy would overwrite the first.
        std::memcpy(&left[size_t(y) * side * 4], row, size_t(side) * 4);
        std::memcpy(&right[size_t(y) * side * 4], row + size_t(side) * 4, size_t(side) * 4);
    }
}
