// The launcher's main-window picture: a 320 x 240 space scene (nebula, stars,
// a ringed planet, a fighter under thrust and the ZORNA title) reduced to 252
// colours and written as "launcher.xpm" in the toolkit's compact colour-map
// form, which the launcher compiles in.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <algorithm>

#include "tools/filewrite.h"
#include "tools/generator.h"

namespace {

// Paints a scene in floating-point colour on a canvas three times the picture's size each way,
// then turns it into indexed-colour C source. The layers go down back to front: sky, stars,
// planet, two fighters, title, some overwriting what lies beneath and some only adding light.
// Shapes are given in picture pixels, and loops over the canvas divide by the supersampling factor
// to get there. The finished canvas is averaged down, a palette is cut from the result, and the
// pixels are dithered to that palette and written as string literals.
constexpr int picw = 320, pich = 240;
constexpr int ss = 3;  // supersampling for smooth edges
constexpr int cw = picw * ss, ch = pich * ss;
// Must equal the number of byte values the codes table in writelauncherpicture ends up with: 255
// non-zero bytes less three excluded ones gives 252.
constexpr int palettesize = 252;

// Channels run nominally from 0 to 1 while painting and from 0 to 255 during reduction. Nothing
// here clamps them, so added light may pass the top and dither errors may be negative.
struct Rgb {
    float r, g, b;
};

// Extrapolates when t leaves 0 to 1, so callers with an open-ended t clamp it first.
Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

Rgb scale(Rgb a, float s) { return {a.r * s, a.g * s, a.b * s}; }
Rgb add(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }

float clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
// Eases from 0 at e0 to 1 at e1 with flat ends; halfway gives t = 0.5 and 0.25 * 2 = 0.5. The two
// edges must differ, since their distance is the divisor.
float smooth(float e0, float e1, float x) {
    float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// Deterministic hash noise (no library generator, so the picture never changes).
float hash2(int x, int y) {
    // Unsigned arithmetic wraps by definition, and negative coordinates convert modulo 2^32, so
    // the same cell gives the same value everywhere. The low 16 bits of the final mix are scaled
    // to 0 to 1, both ends included.
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

float valuenoise(float x, float y) {
    // Flooring, not truncating, keeps the fraction in 0 to 1 for negative coordinates too, which
    // the planet's surface passes in.
    int xi = int(std::floor(x)), yi = int(std::floor(y));
    float fx = x - xi, fy = y - yi;
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    float a = hash2(xi, yi), b = hash2(xi + 1, yi), c = hash2(xi, yi + 1), d = hash2(xi + 1, yi + 1);
    // Bilinear blend of the four corners: with fx = fy = 1 the terms cancel down to d, so
    // neighbouring cells meet without a seam.
    return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

float fractal(float x, float y) {
    float sum = 0, amp = 0.5f;
    // Five octaves with halving weights add up to at most 0.96875, so the thresholds used by
    // callers sit inside 0 to 1. The step of 2.03 instead of 2 keeps the octaves' lattices from
    // lining up.
    for (int i = 0; i < 5; i++) {
        sum += amp * valuenoise(x, y);
        x *= 2.03f;
        y *= 2.03f;
        amp *= 0.5f;
    }
    return sum;
}

// Row-major canvas that starts out black. Direct access is unchecked and needs coordinates inside
// the canvas, while the two drawing helpers drop anything outside, so stars may hang over the
// border.
struct Canvas {
    std::vector<Rgb> px = std::vector<Rgb>(size_t(cw) * ch);
    Rgb &at(int x, int y) { return px[size_t(y) * cw + x]; }
    void blend(int x, int y, Rgb c, float a) {
        if (x < 0 || y < 0 || x >= cw || y >= ch) return;
        Rgb &p = at(x, y);
        p = mix(p, c, clamp01(a));
    }
    void glow(int x, int y, Rgb c) {
        if (x < 0 || y < 0 || x >= cw || y >= ch) return;
        // The sum is left unclamped; overbright values last until the reduction to 8 bits.
        at(x, y) = add(at(x, y), c);
    }
};

struct Pt {
    float x, y;
};

// Even-odd test: counts the edges crossed to the right of the point, so the direction in which the
// corners are listed doesn't matter.
int inside(const std::vector<Pt> &poly, float x, float y) {
    int in = 0;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        // One end must be strictly below y and the other not, so a vertex shared by two edges
        // isn't counted twice. Horizontal edges fail this test, which also keeps the division
        // below from having a zero divisor.
        if ((poly[i].y > y) != (poly[j].y > y) &&
            x < (poly[j].x - poly[i].x) * (y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            in = !in;
    }
    return in;
}

// Fills a polygon given in picture pixels; the shader gets canvas pixel
// coordinates back in picture pixels.
template <typename Shader>
void fill(Canvas &cv, const std::vector<Pt> &poly, Shader shader) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const Pt &p : poly) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    // Only the polygon's bounding box is scanned, clipped to the canvas. The extra 1 makes up for
    // truncation: a lower limit of 10.7 becomes 10, then 11.
    for (int y = std::max(0, int(y0 * ss)); y <= std::min(ch - 1, int(y1 * ss) + 1); y++)
        for (int x = std::max(0, int(x0 * ss)); x <= std::min(cw - 1, int(x1 * ss) + 1); x++) {
            float fx = (x + 0.5f) / ss, fy = (y + 0.5f) / ss;
            // Pixels are tested at their centres and replaced outright. Edges are hard at this
            // scale and soften only when the canvas is averaged down.
            if (inside(poly, fx, fy)) cv.at(x, y) = shader(fx, fy);
        }
}

// Assigns every canvas pixel, so it has to run before any other layer.
void background(Canvas &cv) {
    const Rgb top{0.01f, 0.01f, 0.05f}, bottom{0.06f, 0.02f, 0.10f};
    for (int y = 0; y < ch; y++)
        for (int x = 0; x < cw; x++) {
            float fx = float(x) / ss, fy = float(y) / ss;
            Rgb c = mix(top, bottom, fy / pich);
            float cloud = fractal(fx / 70.0f + 3.1f, fy / 70.0f + 7.7f);
            float wisp = fractal(fx / 35.0f + 11.0f, fy / 35.0f + 2.0f);
            // A violet band across the sky, a blue one higher up.
            float band = std::exp(-std::pow((fy - 0.55f * fx - 30.0f) / 70.0f, 2.0f));
            float band2 = std::exp(-std::pow((fy + 0.25f * fx - 60.0f) / 45.0f, 2.0f));
            // Noise below 0.35 gives zero here and leaves the plain gradient showing between the
            // clouds.
            float n = smooth(0.35f, 0.8f, cloud) * (0.6f + 0.6f * wisp);
            c = add(c, scale(Rgb{0.55f, 0.12f, 0.45f}, 0.55f * band * n));
            c = add(c, scale(Rgb{0.10f, 0.25f, 0.60f}, 0.45f * band2 * n));
            cv.at(x, y) = c;
        }
}

void stars(Canvas &cv) {
    // A fixed seed gives the same stars on each run. Adding, dropping or reordering a draw below
    // shifts every later star.
    uint32_t seed = 20240601u;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly, so the result stays below 1 and positions stay
        // inside the picture.
        return float(seed >> 8) / float(1 << 24);
    };
    for (int i = 0; i < 420; i++) {
        float x = next() * picw, y = next() * pich, b = next();
        // Cubing makes most stars faint: a draw of 0.5 becomes 0.125, and only draws above about
        // 0.82 pass the 0.55 needed for a cross.
        b = b * b * b;
        float tint = next();
        Rgb c = tint < 0.3f ? Rgb{0.75f, 0.85f, 1.0f} : tint < 0.5f ? Rgb{1.0f, 0.9f, 0.7f} : Rgb{1, 1, 1};
        float radius = 0.6f + 1.6f * b;
        // Reaches two radii out, where the falloff is down to about exp(-11.4), so the square's
        // border can't be seen.
        int r = int(radius * ss * 2) + 1;
        for (int dy = -r; dy <= r; dy++)
            for (int dx = -r; dx <= r; dx++) {
                float d2 = float(dx * dx + dy * dy) / float(ss * ss);
                float a = (0.25f + 1.3f * b) * std::exp(-d2 / (radius * radius * 0.35f));
                cv.glow(int(x * ss) + dx, int(y * ss) + dy, scale(c, a));
            }
        if (b > 0.55f)  // the brightest get a cross of light
            for (int d = -9 * ss; d <= 9 * ss; d++) {
                float a = 0.5f * b * std::exp(-std::fabs(float(d)) / (2.5f * ss));
                cv.glow(int(x * ss) + d, int(y * ss), scale(c, a));
                cv.glow(int(x * ss), int(y * ss) + d, scale(c, a));
            }
    }
}

void planet(Canvas &cv) {
    // The centre lies inside the picture, but 262 + 74 and 208 + 74 run past the right and bottom
    // edges, so only part of the disc shows.
    const float px = 262, py = 208, pr = 74;
    const float lx = -0.62f, ly = -0.55f, lz = 0.56f;  // light from the upper left
    for (int y = 0; y < ch; y++)
        for (int x = 0; x < cw; x++) {
            float fx = (x + 0.5f) / ss - px, fy = (y + 0.5f) / ss - py;
            float d = std::sqrt(fx * fx + fy * fy) / pr;
            // The halo's squared falloff reaches zero at 1.12 radii, just where this cut-off
            // begins, so it ends without a visible rim.
            if (d > 1.12f) continue;
            if (d > 1.0f) {  // thin lit atmosphere
                float lit = clamp01(-(fx * lx + fy * ly) / (pr * d) + 0.3f);
                cv.glow(x, y, scale(Rgb{0.25f, 0.55f, 1.0f}, 0.7f * lit * std::pow(1 - (d - 1) / 0.12f, 2.0f)));
                continue;
            }
            // Rebuilds the height of a unit sphere over the disc to get a surface normal. The
            // clamp to zero guards the square root against rounding at the very edge.
            float nx = fx / pr, ny = fy / pr, nz = std::sqrt(std::max(0.0f, 1 - nx * nx - ny * ny));
            float diffuse = clamp01(nx * lx + ny * ly + nz * lz);
            // Bands follow latitude, stirred by noise.
            float lat = ny + 0.08f * fractal(nx * 6 + 4, ny * 6 + 9);
            float bands = 0.5f + 0.5f * std::sin(lat * 17.0f);
            Rgb surface = mix(Rgb{0.10f, 0.32f, 0.42f}, Rgb{0.55f, 0.78f, 0.80f}, bands);
            surface = mix(surface, Rgb{0.85f, 0.55f, 0.35f}, 0.35f * smooth(0.6f, 0.9f, fractal(nx * 9, ny * 3)));
            // The 0.04 keeps the unlit side slightly visible instead of black.
            Rgb c = scale(surface, 0.04f + 1.05f * diffuse);
            float rim = std::pow(1 - nz, 3.0f) * clamp01(diffuse * 2 + 0.2f);
            c = add(c, scale(Rgb{0.3f, 0.6f, 1.0f}, 0.6f * rim));
            cv.at(x, y) = c;
        }
    // A ring seen nearly edge-on, drawn where it passes in front.
    for (int y = 0; y < ch; y++)
        for (int x = 0; x < cw; x++) {
            // This second pass needs the finished disc, because the ring is blended over it.
            float fx = (x + 0.5f) / ss - px, fy = (y + 0.5f) / ss - py;
            // Turns the coordinates by about 20 degrees; stretching ry by 4.2 then flattens the
            // ring, so its outer edge reaches 122 pixels along the long axis but only 29 across.
            float rx = fx * 0.94f + fy * 0.34f, ry = -fx * 0.34f + fy * 0.94f;
            float e = std::sqrt(rx * rx + (ry * 4.2f) * (ry * 4.2f)) / pr;
            if (e < 1.25f || e > 1.65f) continue;
            // The far half is hidden only where the disc covers it; beyond the disc it still
            // shows.
            int behind = ry < 0 && fx * fx + fy * fy < pr * pr;
            if (behind) continue;
            float stripes = 0.6f + 0.4f * std::sin(e * 60.0f);
            float a = 0.75f * stripes * smooth(1.25f, 1.3f, e) * (1 - smooth(1.58f, 1.65f, e));
            cv.blend(x, y, Rgb{0.85f, 0.78f, 0.62f}, a);
        }
}

// The fighter, drawn in its own frame (nose along +x) and turned into place.
struct ShipFrame {
    // Centre in picture pixels, picture pixels per ship unit, then cosine and sine of the turn. As
    // y points down, a negative angle lifts the nose: for the large ship, nose point (0.62, 0)
    // lands near (196, 120).
    float cx, cy, size, c, s;
    Pt to(float x, float y) const { return {cx + (x * c - y * s) * size, cy + (x * s + y * c) * size}; }
    // The inverse of the mapping above: undoes the shift and scale, then turns the other way. It
    // lets shaders work in ship coordinates however the ship is placed; size must not be zero.
    Pt local(float px, float py) const {
        float dx = (px - cx) / size, dy = (py - cy) / size;
        return {dx * c + dy * s, -dx * s + dy * c};
    }
    std::vector<Pt> poly(std::initializer_list<Pt> pts) const {
        std::vector<Pt> out;
        for (const Pt &p : pts) out.push_back(to(p.x, p.y));
        return out;
    }
};

// Adds one flame, centred on ey in ship units. It must come before the hull and nozzles, which
// then paint over its front end.
void exhaust(Canvas &cv, const ShipFrame &f, float ey) {
    for (int y = 0; y < ch; y++)
        for (int x = 0; x < cw; x++) {
            Pt l = f.local((x + 0.5f) / ss, (y + 0.5f) / ss);
            float along = -(l.x + 0.42f);  // behind the nozzle
            float across = l.y - ey;
            if (along < -0.06f || along > 1.2f || std::fabs(across) > 0.2f) continue;
            // The flame widens from 0.035 to 0.085 over one ship unit, narrow enough that the cut
            // at 0.2 falls where little light is left.
            float width = 0.035f + 0.05f * clamp01(along);
            float a = std::exp(-across * across / (width * width)) * std::exp(-std::max(0.0f, along) * 2.6f);
            Rgb core = mix(Rgb{1.0f, 0.95f, 0.8f}, Rgb{1.0f, 0.45f, 0.1f}, clamp01(along * 3));
            cv.glow(x, y, scale(core, 1.4f * a));
        }
}

// Paints back to front: flames, wings and fins, hull, nozzles, canopy. The fills overwrite, so
// changing the order changes what is hidden.
void ship(Canvas &cv, float cx, float cy, float size, float angle) {
    ShipFrame f{cx, cy, size, std::cos(angle), std::sin(angle)};
    exhaust(cv, f, 0.07f);
    exhaust(cv, f, -0.07f);
    auto metal = [&f](Rgb base) {
        // The base colour is copied because the outer call has ended by the time the shader runs.
        // The frame is held by reference, so these shaders mustn't outlive this function.
        return [&f, base](float x, float y) {
            Pt l = f.local(x, y);
            float light = 0.55f + 0.45f * clamp01(0.5f - l.y * 1.2f + l.x * 0.4f);
            Rgb c = scale(base, light);
            // Panel lines.
            if (std::fabs(std::fmod(l.x + 10.0f, 0.18f)) < 0.008f) c = scale(c, 0.7f);
            return c;
        };
    };
    const Rgb hull{0.62f, 0.66f, 0.74f}, wing{0.45f, 0.50f, 0.60f}, accent{0.85f, 0.18f, 0.12f};
    // Wings first (under the hull), each with a red stripe near the tip.
    for (float side : {1.0f, -1.0f}) {
        fill(cv,
             f.poly({{0.18f, 0.05f * side}, {-0.30f, 0.52f * side}, {-0.42f, 0.52f * side}, {-0.36f, 0.08f * side}}),
             metal(side > 0 ? scale(wing, 0.8f) : wing));
        fill(cv,
             f.poly({{-0.22f, 0.40f * side}, {-0.28f, 0.47f * side}, {-0.40f, 0.47f * side}, {-0.38f, 0.40f * side}}),
             [accent](float, float) { return accent; });
        // Tail fin.
        fill(cv,
             f.poly({{-0.18f, 0.04f * side}, {-0.42f, 0.20f * side}, {-0.46f, 0.20f * side}, {-0.40f, 0.04f * side}}),
             metal(scale(wing, 0.9f)));
    }
    fill(cv,
         f.poly({{0.62f, 0.0f},
                 {0.30f, 0.07f},
                 {-0.10f, 0.12f},
                 {-0.42f, 0.11f},
                 {-0.42f, -0.11f},
                 {-0.10f, -0.12f},
                 {0.30f, -0.07f}}),
         metal(hull));
    // Nozzles.
    for (float side : {1.0f, -1.0f})
        fill(cv,
             f.poly({{-0.40f, 0.03f * side}, {-0.46f, 0.03f * side}, {-0.46f, 0.11f * side}, {-0.40f, 0.11f * side}}),
             [](float, float) {
                 return Rgb{0.18f, 0.18f, 0.22f};
             });
    // Canopy with a highlight.
    fill(cv, f.poly({{0.40f, 0.0f}, {0.28f, 0.045f}, {0.10f, 0.05f}, {0.06f, 0.0f}, {0.10f, -0.05f}, {0.28f, -0.045f}}),
         [&f](float x, float y) {
             Pt l = f.local(x, y);
             float h = clamp01(1 - std::fabs(l.y + 0.02f) * 30) * clamp01((l.x - 0.12f) * 8);
             return mix(Rgb{0.05f, 0.20f, 0.40f}, Rgb{0.75f, 0.95f, 1.0f}, 0.2f + 0.8f * h);
         });
}

// The title, in blocky slanted capitals built from polygons in a unit cell
// (y down), filled with a gold-to-red gradient over an orange glow.
std::vector<std::vector<Pt>> letter(char ch) {
    // Stroke thickness and diagonal width, as fractions of the cell. Inside this function ch is
    // the character and hides the canvas height. The shapes returned may overlap, since the caller
    // merges them.
    const float t = 0.24f, d = 0.30f;
    auto rect = [](float x0, float y0, float x1, float y1) {
        return std::vector<Pt>{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    };
    switch (ch) {
    case 'Z':
        return {rect(0, 0, 1, t), rect(0, 1 - t, 1, 1), {{1 - d, t}, {1, t}, {d, 1 - t}, {0, 1 - t}}};
    case 'O':
        return {{{0.15f, 0}, {1, 0}, {1, t}, {0, t}, {0, 0.15f}},
                rect(0, 0, t, 1),
                rect(1 - t, 0, 1, 1),
                {{0, 1 - t}, {1, 1 - t}, {1, 0.85f}, {0.85f, 1}, {0, 1}}};
    case 'R':
        return {rect(0, 0, t, 1),
                {{0, 0}, {0.85f, 0}, {1, 0.15f}, {1, t}, {0, t}},
                rect(1 - t, 0.1f, 1, 0.55f),
                {{0, 0.5f - t / 2}, {1, 0.5f - t / 2}, {1, 0.55f}, {0.9f, 0.5f + t / 2}, {0, 0.5f + t / 2}},
                {{0.4f, 0.5f + t / 2}, {0.4f + d, 0.5f + t / 2}, {1, 1}, {1 - d, 1}}};
    case 'N':
        return {rect(0, 0, t, 1), rect(1 - t, 0, 1, 1), {{0, 0}, {d, 0}, {1, 1}, {1 - d, 1}}};
    default:  // 'A'
        return {rect(0, 0.2f, t, 1),
                rect(1 - t, 0.2f, 1, 1),
                {{0.2f, 0}, {0.8f, 0}, {1, 0.2f}, {1, 0.2f + t}, {0, 0.2f + t}, {0, 0.2f}},
                rect(0, 0.58f, 1, 0.58f + t)};
    }
}

void title(Canvas &cv) {
    const char *text = "ZORNA";
    const float lw = 42, lh = 40, gap = 12, slant = 0.28f;
    // Five letters and four gaps take 258 pixels, so the base starts at 31 + 6 = 37. The slant
    // moves the tops a further 11.2 pixels right and leaves the feet in place.
    const float x0 = (picw - (5 * lw + 4 * gap)) / 2 + 6, y0 = 12;
    // Gathers all letter shapes as 0 or 1, so overlapping strokes count once in both fill and
    // glow.
    std::vector<float> mask(size_t(cw) * ch, 0.0f);
    for (int i = 0; i < 5; i++) {
        for (const std::vector<Pt> &shape : letter(text[i])) {
            std::vector<Pt> poly;
            for (const Pt &p : shape)
                poly.push_back({x0 + i * (lw + gap) + p.x * lw + (1 - p.y) * lh * slant, y0 + p.y * lh});
            float bx0 = 1e9f, by0 = 1e9f, bx1 = -1e9f, by1 = -1e9f;
            for (const Pt &p : poly)
                bx0 = std::min(bx0, p.x), by0 = std::min(by0, p.y), bx1 = std::max(bx1, p.x), by1 = std::max(by1, p.y);
            // Clipped only on the right and bottom; the title's position must keep the left and
            // top limits from going negative.
            for (int y = int(by0 * ss); y <= int(by1 * ss) + 1 && y < ch; y++)
                for (int x = int(bx0 * ss); x <= int(bx1 * ss) + 1 && x < cw; x++)
                    if (inside(poly, (x + 0.5f) / ss, (y + 0.5f) / ss)) mask[size_t(y) * cw + x] = 1;
        }
    }
    // Glow: the mask blurred wide, added in orange.
    std::vector<float> blur = mask, tmp(mask.size());
    const int r = 6 * ss;
    // Three box blurs in a row come close to a Gaussian. Each goes across into tmp and then down
    // back into blur, ready for the next pass.
    for (int pass = 0; pass < 3; pass++) {
        for (int y = 0; y < ch; y++) {
            float acc = 0;
            // Running sum: one sample enters at x + r and one leaves at x - r - 1, so the cost
            // doesn't grow with the radius. Starting at -r fills the window before the first
            // output; samples outside the canvas count as zero.
            for (int x = -r; x < cw + r; x++) {
                if (x + r < cw) acc += blur[size_t(y) * cw + x + r];
                if (x - r - 1 >= 0) acc -= blur[size_t(y) * cw + x - r - 1];
                if (x >= 0 && x < cw) tmp[size_t(y) * cw + x] = acc / (2 * r + 1);
            }
        }
        for (int x = 0; x < cw; x++) {
            float acc = 0;
            for (int y = -r; y < ch + r; y++) {
                if (y + r < ch) acc += tmp[size_t(y + r) * cw + x];
                if (y - r - 1 >= 0) acc -= tmp[size_t(y - r - 1) * cw + x];
                if (y >= 0 && y < ch) blur[size_t(y) * cw + x] = acc / (2 * r + 1);
            }
        }
    }
    for (int y = 0; y < ch; y++)
        for (int x = 0; x < cw; x++) {
            size_t i = size_t(y) * cw + x;
            // Glow goes on first, so the letters replace it and the shadow darkens it.
            cv.glow(x, y, scale(Rgb{1.0f, 0.42f, 0.08f}, 1.1f * blur[i]));
            if (mask[i] > 0) {
                float fy = ((y + 0.5f) / ss - y0) / lh;
                Rgb c = fy < 0.5f ? mix(Rgb{1.0f, 0.98f, 0.80f}, Rgb{1.0f, 0.78f, 0.22f}, fy * 2)
                                  : mix(Rgb{1.0f, 0.62f, 0.12f}, Rgb{0.78f, 0.16f, 0.05f}, (fy - 0.5f) * 2);
                // Covers the colour jump between the two half gradients with a band two picture
                // pixels high.
                if (std::fabs(fy - 0.5f) < 0.025f) c = Rgb{1.0f, 0.95f, 0.85f};  // chrome horizon line
                cv.at(x, y) = c;
            } else if (y >= 2 && x >= 2 && mask[size_t(y - 2) * cw + x - 2] > 0) {
                // A dark edge: the mask shifted down-right reads as a shadow.
                cv.at(x, y) = scale(cv.at(x, y), 0.25f);
            }
        }
}

struct Colour {
    uint8_t c[3];
};

// Median cut: split the box with the widest channel at its median until
// there are enough boxes; each box's mean is a palette colour.
std::vector<Colour> mediancut(std::vector<Colour> pixels, int count) {
    // A half-open range of the pixel list. The boxes always divide up the whole list, and
    // reordering within one leaves the others alone. The list is a private copy, so the caller's
    // pixel order survives; it must not be empty, as the means divide by box size.
    struct Box {
        size_t begin, end;
    };
    std::vector<Box> boxes{{0, pixels.size()}};
    auto widest = [&pixels](const Box &b, int *channel) {
        int best = -1;
        for (int k = 0; k < 3; k++) {
            int lo = 255, hi = 0;
            for (size_t i = b.begin; i < b.end; i++)
                lo = std::min(lo, int(pixels[i].c[k])), hi = std::max(hi, int(pixels[i].c[k]));
            if (hi - lo > best) best = hi - lo, *channel = k;
        }
        return best;
    };
    while (int(boxes.size()) < count) {
        // Split the box with the most pixels times range, so big smooth
        // areas (the sky) get many close colours.
        size_t pick = 0;
        long bestscore = -1;
        int pickchannel = 0;
        for (size_t i = 0; i < boxes.size(); i++) {
            int channel = 0;
            int range = widest(boxes[i], &channel);
            // The pixel count enters through its square root: 10000 pixels with range 10 score
            // 1000 and beat 100 pixels with range 90 at 900. Boxes of a single colour score -1,
            // and the loop ends early once only those remain.
            long score = range > 0 ? long(range) * long(std::sqrt(double(boxes[i].end - boxes[i].begin))) : -1;
            if (score > bestscore) bestscore = score, pick = i, pickchannel = channel;
        }
        if (bestscore < 0) break;
        Box b = boxes[pick];
        // A box with some range holds at least two pixels, so both halves are non-empty.
        size_t mid = b.begin + (b.end - b.begin) / 2;
        // Only the split around the median is needed, so a full sort is avoided. Equal values may
        // end up on both sides.
        std::nth_element(
            pixels.begin() + long(b.begin), pixels.begin() + long(mid), pixels.begin() + long(b.end),
            [pickchannel](const Colour &x, const Colour &y) { return x.c[pickchannel] < y.c[pickchannel]; });
        boxes[pick] = {b.begin, mid};
        boxes.push_back({mid, b.end});
    }
    std::vector<Colour> palette;
    for (const Box &b : boxes) {
        long sum[3] = {0, 0, 0};
        for (size_t i = b.begin; i < b.end; i++)
            for (int k = 0; k < 3; k++) sum[k] += pixels[i].c[k];
        long n = long(b.end - b.begin);
        // Adding half the count rounds to nearest: a sum of 11 over 4 pixels gives 13 / 4 = 3.
        palette.push_back(
            {{uint8_t((sum[0] + n / 2) / n), uint8_t((sum[1] + n / 2) / n), uint8_t((sum[2] + n / 2) / n)}});
    }
    while (int(palette.size()) < count) palette.push_back(palette.back());
    return palette;
}

// Writes one byte inside a C string: printable characters as they are,
// everything else (and the quote, backslash and question mark) as a
// three-digit octal escape, which never swallows the next character.
void putbyte(std::string &out, uint8_t b) {
    // The question mark is escaped because two in a row can begin a trigraph in C source.
    if (b >= 32 && b < 127 && b != '"' && b != '\\' && b != '?') {
        out += char(b);
    } else {
        // Room for the backslash, three digits and the terminator; the largest byte gives 377.
        char esc[5];
        snprintf(esc, sizeof esc, "\\%03o", b);
        out += esc;
    }
}

}  // namespace

int writelauncherpicture(const std::string &dir) {
    Canvas cv;
    background(cv);
    stars(cv);
    planet(cv);
    ship(cv, 128, 150, 120, -0.42f);
    ship(cv, 232, 92, 34, -0.30f);
    title(cv);

    // Down to the picture's size, then to 8 bits per channel.
    std::vector<Colour> pixels(size_t(picw) * pich);
    std::vector<Rgb> exact(pixels.size());
    for (int y = 0; y < pich; y++)
        for (int x = 0; x < picw; x++) {
            Rgb sum{0, 0, 0};
            for (int dy = 0; dy < ss; dy++)
                for (int dx = 0; dx < ss; dx++) sum = add(sum, cv.at(x * ss + dx, y * ss + dy));
            // Turns the sum of nine samples into an average on the 0 to 255 scale. The fractional,
            // unclamped value is kept for dithering, while the palette is cut from the rounded
            // bytes.
            Rgb c = scale(sum, 255.0f / (ss * ss));
            exact[size_t(y) * picw + x] = c;
            pixels[size_t(y) * picw + x] = {{uint8_t(std::lround(std::min(255.0f, std::max(0.0f, c.r)))),
                                             uint8_t(std::lround(std::min(255.0f, std::max(0.0f, c.g)))),
                                             uint8_t(std::lround(std::min(255.0f, std::max(0.0f, c.b))))}};
        }
    std::vector<Colour> palette = mediancut(pixels, palettesize);

    // One character per colour: every byte but NUL, the blank (which the
    // toolkit would take for transparency), the quote and the backslash.
    std::vector<uint8_t> codes;
    // Palette entry p is written as codes[p], so this list needs at least as many entries as the
    // palette.
    for (int b = 1; b < 256; b++)
        if (b != ' ' && b != '"' && b != '\\') codes.push_back(uint8_t(b));

    // Nearest palette colour with error diffusion, so gradients stay smooth.
    std::vector<uint8_t> index(pixels.size());
    std::vector<Rgb> err(pixels.size(), Rgb{0, 0, 0});
    for (int y = 0; y < pich; y++)
        for (int x = 0; x < picw; x++) {
            size_t i = size_t(y) * picw + x;
            Rgb want = add(exact[i], err[i]);
            int best = 0;
            float bestd = 1e30f;
            for (int p = 0; p < palettesize; p++) {
                float dr = want.r - palette[p].c[0], dg = want.g - palette[p].c[1], db = want.b - palette[p].c[2];
                // Weights follow the eye's sensitivity, greatest for green and least for blue.
                float d = dr * dr * 0.3f + dg * dg * 0.59f + db * db * 0.11f;
                // The strict comparison keeps the first of equal colours, so copies padded onto
                // the palette's end are not picked.
                if (d < bestd) bestd = d, best = p;
            }
            index[i] = uint8_t(best);
            Rgb e{want.r - palette[best].c[0], want.g - palette[best].c[1], want.b - palette[best].c[2]};
            e = scale(e, 0.8f);  // a little damping keeps the dither quiet
            // Floyd-Steinberg weights, 7, 3, 5 and 1 sixteenths, go only to pixels not yet
            // visited, so the scan must stay left to right and top to bottom. Wanting 100 where
            // the palette has 90 leaves 10, damped to 8, of which the right neighbour gets 3.5.
            if (x + 1 < picw) err[i + 1] = add(err[i + 1], scale(e, 7 / 16.0f));
            if (y + 1 < pich) {
                if (x > 0) err[i + picw - 1] = add(err[i + picw - 1], scale(e, 3 / 16.0f));
                err[i + picw] = add(err[i + picw], scale(e, 5 / 16.0f));
                if (x + 1 < picw) err[i + picw + 1] = add(err[i + picw + 1], scale(e, 1 / 16.0f));
            }
        }

    std::string out = "/* XPM */\n/* The launcher's picture, written by zornagen. */\n";
    // Width, height, colour count (negative marks the compact form) and characters per pixel are
    // literal text here, so they must be changed together with the constants at the top.
    out += "static const char *const launcher_xpm[] = {\n\"320 240 -252 1\",\n\"";
    // All colours share one string of 252 * 4 = 1008 bytes: code, red, green, blue. A channel may
    // be zero, so the string's length can't be found from its terminator.
    for (int p = 0; p < palettesize; p++) {
        putbyte(out, codes[size_t(p)]);
        for (int k = 0; k < 3; k++) putbyte(out, palette[size_t(p)].c[k]);
    }
    out += "\",\n";
    for (int y = 0; y < pich; y++) {
        out += '"';
        // One string per row, one code per pixel; NUL isn't among the codes, so a row holds no
        // early terminator.
        for (int x = 0; x < picw; x++) putbyte(out, codes[index[size_t(y) * picw + x]]);
        out += y + 1 < pich ? "\",\n" : "\"\n";
    }
    out += "};\n";

    std::string path = dir + "/launcher.xpm";
    return writewholefile(path, out.data(), out.size());
}
