// A small painter for the generated pictures: a float RGBA canvas with y
// downward, smooth noise, shapes and TrueType text, saved as SGI pictures or
// handed on as rows bottom first.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Colour {
    float r, g, b, a;
};

struct Canvas {
    int width, height;
    std::vector<float> px;  // RGBA, 0..1, row 0 at the top

    Canvas(int w, int h, Colour fill);
    float *at(int x, int y) { return &px[(size_t(y) * width + x) * 4]; }
    // Lays colour over pixel (x, y) with coverage 0..1; outside is ignored.
    void blend(int x, int y, Colour c, float coverage);
    void rect(float x0, float y0, float x1, float y1, Colour c);
    void frame(float x0, float y0, float x1, float y1, float thickness, Colour c);
    // A disc, or a ring of the given thickness when thickness > 0, with
    // soft edges.
    void circle(float cx, float cy, float radius, float thickness, Colour c);
    void line(float x0, float y0, float x1, float y1, float thickness, Colour c);
    // Text with its baseline at y; face 0 bold sans, 1 sans, 2 mono. Returns
    // the advance in pixels (0 when the font is missing).
    float text(float x, float y, float size, int face, const std::string &s, Colour c);
    float textwidth(float size, int face, const std::string &s);
    // Centred on cx.
    void centredtext(float cx, float y, float size, int face, const std::string &s, Colour c);
    // Lays a dark edge under everything painted: every pixel within
    // `radius` of a painted one takes the edge colour beneath it, so thin
    // light strokes read over light backgrounds too.
    void outline(float radius, Colour edge);
    // Lays `top` (the same size) over this canvas.
    void over(const Canvas &top);
    // Rows bottom first, 3 or 4 bytes per pixel.
    std::vector<uint8_t> bytes(int channels) const;
};

// Lays a picture painted at screen proportions into the texture window the
// game cuts out of `picture` with coordinates u0..u1 and v0..v1 (v upward,
// as the rows are read bottom first), box-filtered, replacing what the
// window held. The game stretches the window back onto the screen, so the
// painting looks there as it was painted, whatever the window's shape.
void placewindow(Canvas *picture, float u0, float u1, float v0, float v1, const Canvas &screen);

// Smooth value noise in 0..1 over a period (tileable), and its fractal sum.
float noise2(float x, float y, int period, unsigned seed);
float fbm(float x, float y, int period, int octaves, unsigned seed);

int savesgi(const std::string &path, const Canvas &c, int channels);
// Releases the fonts the painter opened.
void closepaintfonts();
