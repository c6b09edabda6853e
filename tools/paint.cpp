// The generator's painter: canvas, noise, shapes and FreeType text.
#include "tools/paint.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>

#include "formats/sgi.h"
#include "tools/filewrite.h"

namespace {

// Paints into a float canvas in memory: each shape and each glyph works out how much of a pixel it
// covers and hands that to blend, which drops pixels outside the canvas, so drawing may run past
// the edges. Steps on whole canvases (outline and over) go through compose instead, which weighs a
// pixel's colour by its own alpha. Text relies on file-wide FreeType state that is opened at first
// use and kept until closepaintfonts. The noise depends only on its arguments, so a seed gives the
// same picture each time. Results leave through bytes, which turns the rows over.
const char *const facefiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationMono-Bold.ttf",
};
constexpr int facecount = 3;

// Null here or in a slot of faces means not opened yet; face() fills them on demand.
FT_Library library = nullptr;
FT_Face faces[facecount];

// The size is rounded to whole pixels (10.5 becomes 11) and stays set on the shared face, so it is
// set again on every call. A face that failed to open stays null, and the next call tries it
// again.
FT_Face face(int index, float size) {
    if (index < 0 || index >= facecount) return nullptr;
    if (!library && FT_Init_FreeType(&library) != 0) return nullptr;
    if (!faces[index] && FT_New_Face(library, facefiles[index], 0, &faces[index]) != 0) {
        fprintf(stderr, "zornagen: cannot open the font %s\n", facefiles[index]);
        faces[index] = nullptr;
        return nullptr;
    }
    FT_Set_Pixel_Sizes(faces[index], 0, FT_UInt(size + 0.5f));
    return faces[index];
}

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Unsigned arithmetic wraps, so large products are well defined. The shifts fold high bits into
// the low 16, the ones noise2 reads.
uint32_t hash(int x, int y, unsigned seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Straight-alpha "over": colour (r, g, b) of alpha a over pixel p.
void compose(float *p, const float *c, float a) {
    // `under` is what still shows of the old pixel. With both alphas 0.5, under is 0.25 and out
    // 0.75, so the new colour weighs two thirds.
    float under = p[3] * (1 - a), out = a + under;
    // Two clear layers give 0, which must not be divided by; p then keeps its colour.
    if (out > 0)
        for (int k = 0; k < 3; k++) p[k] = (c[k] * a + p[k] * under) / out;
    p[3] = out;
}

}  // namespace

Canvas::Canvas(int w, int h, Colour fill) : width(w), height(h), px(size_t(w) * h * 4) {
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = fill.r;
        px[i + 1] = fill.g;
        px[i + 2] = fill.b;
        px[i + 3] = fill.a;
    }
}

// The colour moves towards c by k whatever the pixel's own alpha, so the colour a clear canvas was
// filled with shows in soft edges: white at half coverage over clear black gives grey 0.5 with
// alpha 0.5.
void Canvas::blend(int x, int y, Colour c, float coverage) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    float k = clamp01(coverage) * c.a;
    float *p = at(x, y);
    p[0] += (c.r - p[0]) * k;
    p[1] += (c.g - p[1]) * k;
    p[2] += (c.b - p[2]) * k;
    p[3] = p[3] + k * (1 - p[3]);
}

void Canvas::rect(float x0, float y0, float x1, float y1, Colour c) {
    for (int y = int(std::floor(y0)); y < int(std::ceil(y1)); y++)
        for (int x = int(std::floor(x0)); x < int(std::ceil(x1)); x++) {
            // The overlap of pixel and rectangle along x: with x0 = 1.25, pixel 1 gets 0.75.
            float cx = clamp01(std::fmin(x + 1.0f, x1) - std::fmax(float(x), x0));
            float cy = clamp01(std::fmin(y + 1.0f, y1) - std::fmax(float(y), y0));
            blend(x, y, c, cx * cy);
        }
}

// The side bars stop short of the top and bottom bars, so a translucent colour is not laid twice
// at the corners.
void Canvas::frame(float x0, float y0, float x1, float y1, float t, Colour c) {
    rect(x0, y0, x1, y0 + t, c);
    rect(x0, y1 - t, x1, y1, c);
    rect(x0, y0 + t, x0 + t, y1 - t, c);
    rect(x1 - t, y0 + t, x1, y1 - t, c);
}

void Canvas::circle(float cx, float cy, float radius, float thickness, Colour c) {
    int r = int(radius) + 2;
    for (int y = int(cy) - r; y <= int(cy) + r; y++)
        for (int x = int(cx) - r; x <= int(cx) + r; x++) {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            // The edge fades over one pixel: radius 5 is full at distance 4.5 and gone at 5.5.
            float cover = clamp01(radius + 0.5f - d);
            // The inner edge fades the same way; radius 10 with thickness 2 is full from 8.5 to
            // 9.5.
            if (thickness > 0) cover = std::fmin(cover, clamp01(d - (radius - thickness) + 0.5f));
            if (cover > 0) blend(x, y, c, cover);
        }
}

void Canvas::line(float x0, float y0, float x1, float y1, float t, Colour c) {
    float minx = std::fmin(x0, x1) - t, maxx = std::fmax(x0, x1) + t;
    float miny = std::fmin(y0, y1) - t, maxy = std::fmax(y0, y1) + t;
    float dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    for (int y = int(miny); y <= int(maxy); y++)
        for (int x = int(minx); x <= int(maxx); x++) {
            float px0 = x + 0.5f - x0, py0 = y + 0.5f - y0;
            // k is the nearest point along the segment; clamping it rounds the ends. A line of
            // zero length becomes a dot instead of dividing by zero.
            float k = len2 > 0 ? clamp01((px0 * dx + py0 * dy) / len2) : 0;
            float d = std::hypot(px0 - k * dx, py0 - k * dy);
            float cover = clamp01(t * 0.5f + 0.5f - d);
            if (cover > 0) blend(x, y, c, cover);
        }
}

float Canvas::text(float x, float y, float size, int index, const std::string &s, Colour c) {
    FT_Face f = face(index, size);
    if (!f) return 0;
    float pen = x;
    for (unsigned char ch : s) {
        // A glyph that fails to load takes no room; textwidth skips it too, so both agree on the
        // width.
        if (FT_Load_Char(f, ch, FT_LOAD_RENDER) != 0) continue;
        FT_GlyphSlot g = f->glyph;
        // The pen keeps its fraction and is rounded only to place a glyph, so errors do not add
        // up. bitmap_top counts upward from the baseline, hence the minus.
        int left = int(std::lround(pen)) + g->bitmap_left, top = int(std::lround(y)) - g->bitmap_top;
        for (unsigned row = 0; row < g->bitmap.rows; row++)
            for (unsigned col = 0; col < g->bitmap.width; col++) {
                uint8_t cover = g->bitmap.buffer[row * unsigned(g->bitmap.pitch) + col];
                if (cover) blend(left + int(col), top + int(row), c, cover / 255.0f);
            }
        // FreeType gives advances in 64ths of a pixel.
        pen += g->advance.x / 64.0f;
    }
    return pen - x;
}

float Canvas::textwidth(float size, int index, const std::string &s) {
    FT_Face f = face(index, size);
    if (!f) return 0;
    float w = 0;
    for (unsigned char ch : s)
        if (FT_Load_Char(f, ch, FT_LOAD_DEFAULT) == 0) w += f->glyph->advance.x / 64.0f;
    return w;
}

void Canvas::centredtext(float cx, float y, float size, int index, const std::string &s, Colour c) {
    text(cx - textwidth(size, index, s) / 2, y, size, index, s, c);
}

void Canvas::outline(float radius, Colour edge) {
    const int reach = int(std::ceil(radius + 0.5f));
    // The widened alpha is gathered here first: written straight into px, it would be read again
    // by later pixels and the edge would keep growing.
    std::vector<float> spread(size_t(width) * height, 0.0f);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            float most = 0;
            for (int dy = -reach; dy <= reach; dy++) {
                int sy = y + dy;
                if (sy < 0 || sy >= height) continue;
                for (int dx = -reach; dx <= reach; dx++) {
                    int sx = x + dx;
                    if (sx < 0 || sx >= width) continue;
                    float near = clamp01(radius + 0.5f - std::hypot(float(dx), float(dy)));
                    float v = px[(size_t(sy) * width + sx) * 4 + 3] * near;
                    if (v > most) most = v;
                }
            }
            spread[size_t(y) * width + x] = most;
        }
    const float rgb[3] = {edge.r, edge.g, edge.b};
    for (size_t i = 0; i < spread.size(); i++) {
        float *p = &px[i * 4];
        // The stroke is saved because the edge replaces it in the pixel before it is composed back
        // on top.
        float stroke[4] = {p[0], p[1], p[2], p[3]};
        p[0] = rgb[0], p[1] = rgb[1], p[2] = rgb[2], p[3] = spread[i] * edge.a;
        compose(p, stroke, stroke[3]);
    }
}

// A canvas of another size is ignored, leaving this one unchanged.
void Canvas::over(const Canvas &top) {
    if (top.width != width || top.height != height) return;
    for (size_t i = 0; i < px.size(); i += 4) compose(&px[i], &top.px[i], top.px[i + 3]);
}

std::vector<uint8_t> Canvas::bytes(int channels) const {
    std::vector<uint8_t> out(size_t(width) * height * channels);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            // Output row 0 reads the canvas's last row. A pixel holds four floats, so channels
            // must not exceed 4.
            const float *p = &px[(size_t(height - 1 - y) * width + x) * 4];
            for (int k = 0; k < channels; k++)
                out[(size_t(y) * width + x) * channels + k] = uint8_t(clamp01(p[k]) * 255.0f + 0.5f);
        }
    return out;
}

float noise2(float x, float y, int period, unsigned seed) {
    int xi = int(std::floor(x)), yi = int(std::floor(y));
    float fx = x - xi, fy = y - yi;
    // This easing is flat at both ends, so no creases show along the lattice lines.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    auto v = [&](int a, int b) {
        // The second modulo brings negatives into range: with period 4, -1 becomes 3. The period
        // must be above 0.
        a = ((a % period) + period) % period;
        b = ((b % period) + period) % period;
        return (hash(a, b, seed) & 0xFFFF) / 65535.0f;
    };
    float a = v(xi, yi) + (v(xi + 1, yi) - v(xi, yi)) * fx;
    float b = v(xi, yi + 1) + (v(xi + 1, yi + 1) - v(xi, yi + 1)) * fx;
    return a + (b - a) * fy;
}

// The period doubles along with the coordinates, so each octave still repeats over the caller's
// period. Dividing by the summed weights (0.9375 for four octaves) keeps the result in 0..1;
// octaves must be at least 1.
float fbm(float x, float y, int period, int octaves, unsigned seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; o++) {
        sum += amp * noise2(x, y, period, seed + unsigned(o) * 101u);
        norm += amp;
        x *= 2;
        y *= 2;
        period *= 2;
        amp *= 0.5f;
    }
    return sum / norm;
}

void placewindow(Canvas *picture, float u0, float u1, float v0, float v1, const Canvas &screen) {
    const float left = u0 * picture->width, right = u1 * picture->width;
    // v runs upward and rows downward, so v1 gives the top: v 0.766..1 in a picture 256 high
    // covers rows 0 to about 59.9.
    const float top = (1 - v1) * picture->height, bottom = (1 - v0) * picture->height;
    const float kx = screen.width / (right - left), ky = screen.height / (bottom - top);
    for (int y = int(std::floor(top)); y < int(std::ceil(bottom)); y++)
        for (int x = int(std::floor(left)); x < int(std::ceil(right)); x++) {
            if (x < 0 || y < 0 || x >= picture->width || y >= picture->height) continue;
            // The texel's footprint on the painting, cut to the painting.
            float sx0 = std::fmax(0, (x - left) * kx), sx1 = std::fmin(float(screen.width), (x + 1 - left) * kx);
            float sy0 = std::fmax(0, (y - top) * ky), sy1 = std::fmin(float(screen.height), (y + 1 - top) * ky);
            float sum[4] = {0, 0, 0, 0}, area = 0;
            for (int sy = int(sy0); sy < int(std::ceil(sy1)); sy++)
                for (int sx = int(sx0); sx < int(std::ceil(sx1)); sx++) {
                    float w = (std::fmin(sx + 1.0f, sx1) - std::fmax(float(sx), sx0)) *
                              (std::fmin(sy + 1.0f, sy1) - std::fmax(float(sy), sy0));
                    if (w <= 0) continue;
                    const float *p = &screen.px[(size_t(sy) * screen.width + sx) * 4];
                    // Colours are weighted by alpha, so clear pixels of the painting do not tint
                    // the average; alpha itself is averaged over the area.
                    for (int k = 0; k < 3; k++) sum[k] += p[k] * p[3] * w;
                    sum[3] += p[3] * w;
                    area += w;
                }
            float *d = picture->at(x, y);
            if (area <= 0) continue;
            // A clear texel keeps the picture's own colour, so filtering at
            // an edge fades to that colour rather than to black.
            if (sum[3] > 0)
                for (int k = 0; k < 3; k++) d[k] = sum[k] / sum[3];
            d[3] = sum[3] / area;
        }
}

int savesgi(const std::string &path, const Canvas &c, int channels) {
    SgiImage img{c.width, c.height, channels, c.bytes(channels)};
    int ok = writesgi(path.c_str(), img, 1);
    return wrote(path, ok, ok ? nullptr : sgierror());
}

void closepaintfonts() {
    // Faces go before the library, since FT_Done_FreeType also destroys the faces it owns. The
    // nulls let face() open everything afresh later.
    for (FT_Face &f : faces)
        if (f) FT_Done_Face(f), f = nullptr;
    if (library) FT_Done_FreeType(library), library = nullptr;
}
