// The ".rgb" pictures of the client: effect textures, HUD and menu
// pictures, team, ground and metal textures, the loading screen's pictures;
// and the sphere skins (".ttx") every generated map names.
#include <dirent.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

#include "client/config/pilotconfig.h"
#include "client/input/keyhelp.h"
#include "formats/ttx.h"
#include "tools/filewrite.h"
#include "tools/generator.h"
#include "tools/paint.h"

namespace {

constexpr float pi = 3.14159265f;

Colour rgba(float r, float g, float b, float a = 1) { return {r, g, b, a}; }

// Effect pictures: 64 x 64 RGB on black; the client makes dark pixels clear.
Canvas plasma() {
    Canvas c(64, 64, rgba(0, 0, 0));
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            float d = std::hypot(x - 31.5f, y - 31.5f) / 32;
            float n = fbm(x / 16.0f, y / 16.0f, 4, 4, 11);
            float glow = std::fmax(0, 1 - d * (0.8f + 0.6f * n));
            glow *= glow;
            float *p = c.at(x, y);
            p[0] = glow * 0.55f + glow * glow * 0.45f;
            p[1] = glow * 0.75f + glow * glow * 0.25f;
            p[2] = std::fmin(1, glow * 1.4f);
        }
    return c;
}

Canvas ring() {
    Canvas c(64, 64, rgba(0, 0, 0));
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            float a = std::atan2(y - 31.5f, x - 31.5f);
            float d = std::hypot(x - 31.5f, y - 31.5f);
            float wobble = 1.5f * noise2((a + pi) * 4, 0, 25, 5);
            float band = std::exp(-std::pow((d - 24 - wobble) / 3.0f, 2));
            float *p = c.at(x, y);
            p[0] = band * 0.6f;
            p[1] = band * 1.0f;
            p[2] = band * 0.8f;
        }
    return c;
}

Canvas portal() {
    Canvas c(64, 64, rgba(0, 0, 0));
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            float a = std::atan2(y - 31.5f, x - 31.5f), d = std::hypot(x - 31.5f, y - 31.5f) / 32;
            float swirl = 0.5f + 0.5f * std::sin(a * 3 + d * 12);
            float v = std::fmax(0, 1 - d) * (0.35f + 0.65f * swirl);
            float *p = c.at(x, y);
            p[0] = v * 0.8f;
            p[1] = v * 0.35f;
            p[2] = std::fmin(1, v * 1.3f);
        }
    return c;
}

Canvas fire() {
    Canvas c(64, 64, rgba(0, 0, 0));
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            float n = fbm(x / 16.0f, y / 16.0f, 4, 5, 23);
            float v = std::pow(n, 1.5f) * 1.7f;
            float *p = c.at(x, y);
            p[0] = std::fmin(1, v * 1.5f);
            p[1] = std::fmin(1, v * v * 1.1f);
            p[2] = std::fmin(1, v * v * v * 0.6f);
        }
    return c;
}

// A soft radial burst with a ragged ring (the EMD shockwave).
Canvas burst(int size, Colour tint, float ringat, unsigned seed) {
    Canvas c(size, size, rgba(0, 0, 0, 0));
    float h = size / 2.0f;
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            float dx = (x + 0.5f - h) / h, dy = (y + 0.5f - h) / h, d = std::hypot(dx, dy);
            float a = std::atan2(dy, dx);
            float core = std::exp(-d * d * 18);
            float ringv =
                std::exp(-std::pow((d - ringat) / 0.06f, 2)) * (0.6f + 0.4f * noise2((a + pi) * 6, d * 4, 37, seed));
            float glow = std::fmax(0, 1 - d) * 0.35f;
            float v = std::fmin(1, core + ringv + glow * glow);
            float *p = c.at(x, y);
            p[0] = std::fmin(1, v * tint.r + core);
            p[1] = std::fmin(1, v * tint.g + core);
            p[2] = std::fmin(1, v * tint.b + core);
            p[3] = v;
        }
    return c;
}

// The explosion sheet of shells and missiles: a 4 x 4 grid of cells read
// top-left first. Cells 0-11 are a fireball swelling from a white-hot core
// to thin dark-red embers; cells 12 and 13 are the white core and the halo
// of a flying shell; the right half of the bottom row is one band across
// which the missile's smoke ribbon is laid, dense at the row's top (fresh
// smoke) and thin at its bottom (old smoke).
Canvas novasheet() {
    const int cell = 64;
    Canvas c(cell * 4, cell * 4, rgba(0, 0, 0, 0));
    for (int frame = 0; frame < 12; frame++) {
        float f = frame / 11.0f;
        float radius = 0.35f + 0.6f * f;
        int x0 = (frame % 4) * cell, y0 = (frame / 4) * cell;
        for (int y = 0; y < cell; y++)
            for (int x = 0; x < cell; x++) {
                float u = (x + 0.5f) / cell * 2 - 1, w = (y + 0.5f) / cell * 2 - 1, d = std::hypot(u, w);
                float n = fbm((x0 + x) / 16.0f, (y0 + y) / 16.0f, 16, 4, 61);
                float edge = radius * (0.75f + 0.45f * n);
                float body = std::fmin(1, std::fmax(0, (edge - d) / (0.3f * radius)));
                float core = std::exp(-std::pow(d / (radius * 0.45f), 2)) * (1 - f);
                float heat = std::fmin(1, std::fmax(0, (1 - f) * 0.8f + core * 0.6f + (n - 0.5f) * 0.4f));
                float glow = 0.45f + 0.55f * heat;
                float *p = c.at(x0 + x, y0 + y);
                p[0] = glow;
                p[1] = glow * (0.2f + 0.75f * heat);
                p[2] = glow * (0.05f + 0.8f * heat * heat);
                p[3] = body * (1 - 0.6f * f);
            }
    }
    const int row = 3 * cell;
    for (int y = 0; y < cell; y++) {
        float fresh = 1 - (y + 0.5f) / cell;
        for (int x = 0; x < cell * 2; x++) {
            float u = std::fmod(x + 0.5f, float(cell)) / cell * 2 - 1, w = (y + 0.5f) / cell * 2 - 1;
            float d = std::fmin(1, std::hypot(u, w));
            float glow = x < cell ? std::exp(-d * d * 9) : std::exp(-d * d * 4) * (1 - d);
            float *p = c.at(x, row + y);
            p[0] = p[1] = p[2] = 1;
            p[3] = glow;
        }
        for (int x = cell * 2; x < cell * 4; x++) {
            float n = fbm(x / 16.0f, (row + y) / 16.0f, 16, 4, 62);
            float across = (x - cell * 2 + 0.5f) / (cell * 2);
            float profile = std::exp(-std::pow((across - 0.5f) / 0.22f, 2));
            float *p = c.at(x, row + y);
            p[0] = 0.8f + 0.2f * fresh;
            p[1] = 0.78f + 0.05f * fresh;
            p[2] = 0.75f - 0.25f * fresh;
            p[3] = profile * (0.3f + 0.6f * fresh) * (0.65f + 0.35f * n);
        }
    }
    return c;
}

// A hexagonal cluster glow for the HiVE missile (white: wireframe variant).
Canvas hive(int white) {
    Canvas c(64, 64, rgba(0, 0, 0, 0));
    Colour col = white ? rgba(1, 1, 1) : rgba(1, 0.75f, 0.2f);
    for (int i = 0; i < 7; i++) {
        float a = i * pi / 3, r = i ? 16.0f : 0.0f;
        float cx = 32 + r * std::cos(a), cy = 32 + r * std::sin(a);
        for (int k = 0; k < 6; k++) {
            float a0 = k * pi / 3 + pi / 6, a1 = a0 + pi / 3;
            c.line(cx + 8 * std::cos(a0), cy + 8 * std::sin(a0), cx + 8 * std::cos(a1), cy + 8 * std::sin(a1), 2, col);
        }
        if (!white) c.circle(cx, cy, 5, 0, rgba(1, 0.9f, 0.6f, 0.6f));
    }
    return c;
}

// Team plating: panels with seams and rivets around the team's colour; the
// mean of every channel is then pulled back to the colour itself.
Canvas teamplate(float r, float g, float b, unsigned seed) {
    Canvas c(256, 256, rgba(r, g, b));
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++) {
            float n = fbm(x / 64.0f, y / 64.0f, 4, 4, seed) - 0.5f;
            float seam = (x % 64 < 2 || y % 32 < 2) ? -0.18f : ((x % 64 == 2 || y % 32 == 2) ? 0.1f : 0);
            float rivet = ((x % 64 == 6 || x % 64 == 58) && (y % 32 == 6 || y % 32 == 26)) ? 0.15f : 0;
            float k = 1 + n * 0.35f + seam + rivet;
            float *p = c.at(x, y);
            p[0] = r * k;
            p[1] = g * k;
            p[2] = b * k;
        }
    // Two passes of shifting bring the clamped mean onto the colour.
    for (int pass = 0; pass < 3; pass++) {
        double sum[3] = {0, 0, 0};
        for (size_t i = 0; i < c.px.size(); i += 4)
            for (int k = 0; k < 3; k++) sum[k] += std::fmin(1, std::fmax(0, c.px[i + k]));
        const float want[3] = {r, g, b};
        for (int k = 0; k < 3; k++) {
            float shift = want[k] - float(sum[k] / (256.0 * 256.0));
            for (size_t i = 0; i < c.px.size(); i += 4) c.px[i + k] = std::fmin(1, std::fmax(0, c.px[i + k] + shift));
        }
    }
    // The client takes a texture's colour from row 254, column 2 (bottom up).
    float *mark = c.at(2, 256 - 1 - 254);
    mark[0] = r;
    mark[1] = g;
    mark[2] = b;
    return c;
}

Canvas ground() {
    Canvas c(256, 256, rgba(0, 0, 0));
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++) {
            float n = fbm(x / 32.0f, y / 32.0f, 8, 5, 71);
            float crack = std::fabs(noise2(x / 16.0f, y / 16.0f, 16, 72) - 0.5f) < 0.02f ? 0.6f : 1;
            float *p = c.at(x, y);
            p[0] = (0.30f + 0.35f * n) * crack;
            p[1] = (0.26f + 0.28f * n) * crack;
            p[2] = (0.20f + 0.2f * n) * crack;
        }
    return c;
}

Canvas metal() {
    Canvas c(256, 256, rgba(0, 0, 0));
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++) {
            float brush = noise2(x / 64.0f, y * 2.0f, 4, 81) * 0.12f + fbm(x / 32.0f, y / 32.0f, 8, 3, 82) * 0.1f;
            float v = 0.5f + brush + ((y % 128) < 2 ? -0.2f : 0);
            float *p = c.at(x, y);
            p[0] = v;
            p[1] = v * 1.01f;
            p[2] = v * 1.05f;
        }
    for (int i = 0; i < 8; i++) {
        c.circle(8 + i * 32 + 8, 8, 2.5f, 0, rgba(0.8f, 0.8f, 0.85f));
        c.circle(8 + i * 32 + 8, 136, 2.5f, 0, rgba(0.8f, 0.8f, 0.85f));
    }
    return c;
}

Canvas nukem() {
    Canvas c(128, 128, rgba(0.85f, 0.75f, 0.1f));
    for (int y = 0; y < 128; y++)
        for (int x = 0; x < 128; x++)
            if (((x + y) / 12) % 2 && (y < 18 || y > 110)) c.blend(x, y, rgba(0.08f, 0.08f, 0.08f), 1);
    // The radiation trefoil.
    for (int k = 0; k < 3; k++) {
        float a0 = -pi / 2 + k * 2 * pi / 3 - pi / 6;
        for (int y = 20; y < 108; y++)
            for (int x = 20; x < 108; x++) {
                float dx = x + 0.5f - 64, dy = y + 0.5f - 64, d = std::hypot(dx, dy);
                float a = std::atan2(dy, dx) - a0;
                while (a < 0) a += 2 * pi;
                if (d > 11 && d < 40 && a < pi / 3) c.blend(x, y, rgba(0.08f, 0.08f, 0.08f), 1);
            }
    }
    c.circle(64, 64, 8, 0, rgba(0.08f, 0.08f, 0.08f));
    return c;
}

// How much of the sky a nebula's clouds fill: thin wisps behind the menus'
// text.
struct Clouds {
    float threshold, gain, power, floor;
};
const Clouds wisps = {0.35f, 1.6f, 1.6f, 0.01f};

// A starry nebula background over the whole canvas.
void nebula(Canvas *c, Colour a, Colour b, unsigned seed, float scale, const Clouds &k) {
    for (int y = 0; y < c->height; y++)
        for (int x = 0; x < c->width; x++) {
            float fx = x * scale / c->width, fy = y * scale / c->height;
            float n = fbm(fx, fy, int(scale), 6, seed);
            float m = fbm(fx + 5, fy + 9, int(scale), 5, seed + 7);
            float cloud = std::pow(std::fmax(0, n - k.threshold) * k.gain, k.power);
            float *p = c->at(x, y);
            p[0] = std::fmin(1, k.floor + cloud * (a.r * m + b.r * (1 - m)));
            p[1] = std::fmin(1, k.floor + cloud * (a.g * m + b.g * (1 - m)));
            p[2] = std::fmin(1, 2 * k.floor + 0.01f + cloud * (a.b * m + b.b * (1 - m)));
            p[3] = 1;
        }
    uint32_t s = seed * 2654435761u + 1;
    int stars = c->width * c->height / 300;
    for (int i = 0; i < stars; i++) {
        s = s * 1664525u + 1013904223u;
        int x = int((s >> 8) % unsigned(c->width));
        s = s * 1664525u + 1013904223u;
        int y = int((s >> 8) % unsigned(c->height));
        s = s * 1664525u + 1013904223u;
        float v = 0.4f + ((s >> 8) & 255) / 425.0f;
        c->blend(x, y, rgba(v, v, std::fmin(1, v * 1.1f)), 1);
        if (((s >> 20) & 15) == 0) c->circle(x + 0.5f, y + 0.5f, 1.6f, 0, rgba(v, v, 1, 0.5f));
    }
}

// A labelled console panel: dark gradient, bevel, a title bar.
void panel(Canvas *c, float x0, float y0, float x1, float y1, const std::string &title, Colour accent) {
    for (int y = int(y0); y < int(y1); y++) {
        float t = (y - y0) / (y1 - y0);
        c->rect(x0, float(y), x1, float(y + 1), rgba(0.06f + 0.05f * (1 - t), 0.08f + 0.05f * (1 - t), 0.12f, 0.92f));
    }
    c->frame(x0, y0, x1, y1, 1.5f, accent);
    if (!title.empty()) {
        c->rect(x0, y0, x1, y0 + 20, rgba(accent.r * 0.5f, accent.g * 0.5f, accent.b * 0.5f, 0.9f));
        c->centredtext((x0 + x1) / 2, y0 + 15, 13, 0, title, rgba(1, 1, 1));
    }
}

// The key help, two halves drawn side by side at 280 x 280 screen pixels
// each, their rows from the key help's own text for the bindings a pilot
// starts with: headings in the accent colour, then a key in its box and
// what it does. A text too wide for its place is set smaller.
Canvas keymenu(const PilotConfig &bindings, int page) {
    Canvas c(256, 256, rgba(0, 0, 0, 0));
    const Colour accent = rgba(0.3f, 0.7f, 1);
    panel(&c, 2, 2, 254, 254, keyhelptitle(page), accent);
    KeyHelpRow rows[keyhelpmaxrows];
    int n = keyhelppage(bindings, page, rows);
    const float top = 26, pitch = (250 - top) / keyhelpmaxrows;
    auto fitted = [&c](float size, int face, const char *text, float room) {
        float w = c.textwidth(size, face, text);
        return w > room ? size * room / w : size;
    };
    for (int i = 0; i < n; i++) {
        float y = top + (i + 1) * pitch - 3;
        if (!rows[i].key[0]) {
            c.text(9, y, fitted(10.5f, 0, rows[i].action, 240), 0, rows[i].action, rgba(0.55f, 0.85f, 1));
            c.rect(9, y + 2, 247, y + 2.8f, rgba(accent.r, accent.g, accent.b, 0.6f));
            continue;
        }
        c.rect(10, y - 10.5f, 88, y + 3, rgba(0.2f, 0.35f, 0.55f, 0.9f));
        c.centredtext(49, y, fitted(10.5f, 0, rows[i].key, 72), 0, rows[i].key, rgba(1, 1, 0.6f));
        c.text(94, y, fitted(11, 1, rows[i].action, 156), 1, rows[i].action, rgba(0.9f, 0.95f, 1));
    }
    return c;
}

// The bindings of a pilot's first start: the client's own start-up defaults.
PilotConfig startbindings() {
    resetrunstate();
    return config;
}

// The front end's buttons: the two vehicle arrows, unlit in the top band
// and lit in the bottom band (texture rows run bottom up), and the pointer
// in the centre cell.
Canvas buttons() {
    Canvas c(256, 256, rgba(0, 0, 0, 0));
    for (int lit = 0; lit < 2; lit++) {
        float y0 = lit ? 152 : 4, y1 = y0 + 100, cy = (y0 + y1) / 2;
        Colour fill = lit ? rgba(0.55f, 1, 0.55f) : rgba(0.1f, 0.55f, 0.15f);
        Colour edge = lit ? rgba(1, 1, 1) : rgba(0.5f, 0.9f, 0.5f);
        for (int side = 0; side < 2; side++) {
            // Left arrow in s 0..0.42, right arrow in s 0.57..1.
            float tip = side ? 246 : 10, back = side ? 154 : 102, dir = side ? -1.0f : 1.0f;
            for (float x = tip; dir * (back - x) >= 0; x += dir) {
                float half = 46 * dir * (x - tip) / (dir * (back - tip));
                c.rect(x, cy - half, x + 1, cy + half, fill);
            }
            c.line(tip, cy, back, cy - 46, 3, edge);
            c.line(tip, cy, back, cy + 46, 3, edge);
            c.line(back, cy - 46, back, cy + 46, 3, edge);
        }
    }
    // The pointer: its hot spot is the quad's bottom left corner, so the
    // arrow head points down and left into the cell's bottom left corner.
    for (int y = 112; y < 148; y++) c.rect(108, float(y), 108 + (y - 110), float(y + 1), rgba(1, 1, 1));
    c.line(108, 110, 108, 148, 2.5f, rgba(0.1f, 0.1f, 0.1f));
    c.line(108, 148, 146, 148, 2.5f, rgba(0.1f, 0.1f, 0.1f));
    c.line(108, 110, 146, 148, 2.5f, rgba(0.1f, 0.1f, 0.1f));
    return c;
}

// Screen pixels are painted at this many canvas pixels each before they are
// laid into a texture window.
constexpr int oversample = 4;

// A canvas for a window drawn w x h pixels on the screen, in screen units
// scaled by `oversample`.
Canvas screenpaint(int w, int h, Colour clear) { return Canvas(w * oversample, h * oversample, clear); }

// The loading picture feeds three windows: the plug icon in the top-left
// corner (t 0..0.359, drawn 128 x 46), the connection sign at the top right
// for the whole connected game (s 0.32..0.67, t 0.38..0.76, drawn 40 x 32,
// pulsing) and the map-load banner in the bottom-left corner (t 0.766..1,
// drawn 128 x 29).
Canvas loadingpicture() {
    const float k = oversample;
    Canvas c(256, 256, rgba(1, 1, 1, 0));

    Canvas plug = screenpaint(128, 46, rgba(1, 1, 1, 0));
    panel(&plug, 1 * k, 1 * k, 127 * k, 45 * k, "", rgba(0.9f, 0.7f, 0.2f));
    plug.text(8 * k, 27 * k, 22 * k, 0, "ZORNA", rgba(1, 0.85f, 0.3f));
    plug.text(9 * k, 39 * k, 9 * k, 1, "fly it online", rgba(0.7f, 0.9f, 1));
    // A plug: body, two prongs and its cord.
    plug.rect(100 * k, 16 * k, 114 * k, 30 * k, rgba(0.85f, 0.85f, 0.9f));
    plug.rect(103 * k, 9 * k, 105 * k, 16 * k, rgba(0.95f, 0.85f, 0.4f));
    plug.rect(109 * k, 9 * k, 111 * k, 16 * k, rgba(0.95f, 0.85f, 0.4f));
    plug.line(107 * k, 30 * k, 100 * k, 41 * k, 2.5f * k, rgba(0.85f, 0.85f, 0.9f));
    placewindow(&c, 0, 1, 0, 0.359f, plug);

    // The link: a beacon sending waves, green as a live connection.
    Canvas link = screenpaint(40, 32, rgba(0.5f, 1, 0.6f, 0));
    Colour live = rgba(0.5f, 1, 0.6f);
    link.circle(20 * k, 25 * k, 3 * k, 0, live);
    link.line(20 * k, 25 * k, 20 * k, 30.5f * k, 2 * k, live);
    for (int i = 1; i <= 3; i++) {
        float r = (2 + i * 5) * k;
        for (int side = -1; side <= 1; side += 2)
            for (int step = 0; step < 24; step++) {
                float a0 = (0.25f + step / 24.0f * 0.5f) * pi / 2, a1 = (0.25f + (step + 1) / 24.0f * 0.5f) * pi / 2;
                link.line(20 * k + side * r * std::cos(a0), 25 * k - r * std::sin(a0), 20 * k + side * r * std::cos(a1),
                          25 * k - r * std::sin(a1), 2.2f * k, live);
            }
    }
    placewindow(&c, 0.32f, 0.67f, 0.38f, 0.76f, link);

    Canvas banner = screenpaint(128, 29, rgba(1, 1, 1, 0));
    panel(&banner, 0.5f * k, 0.5f * k, 127.5f * k, 28.5f * k, "", rgba(0.9f, 0.7f, 0.2f));
    banner.centredtext(64 * k, 14 * k, 11 * k, 0, "LOADING MAP", rgba(1, 0.9f, 0.4f));
    for (int i = 0; i < 10; i++)
        banner.rect((14 + i * 10.2f) * k, 18 * k, (21.5f + i * 10.2f) * k, 24 * k,
                    rgba(0.9f, 0.6f, 0.15f, 0.35f + i * 0.065f));
    placewindow(&c, 0, 1, 0.766f, 1, banner);
    return c;
}

// The demo's corner sign, drawn 86 x 64 at the top right while a demo plays:
// what it is, and the one key that works (Esc opens the menu).
Canvas demologo() {
    const float k = oversample;
    Canvas c(256, 128, rgba(1, 1, 1, 0));
    Canvas sign = screenpaint(86, 64, rgba(1, 0.85f, 0.3f, 0));
    for (int glow = 2; glow > 0; glow--)
        for (int dx = -glow; dx <= glow; dx += 2 * glow)
            sign.centredtext(43 * k + dx * k, 25 * k, 21 * k, 0, "ZORNA", rgba(1, 0.5f, 0.1f, 0.25f));
    sign.centredtext(43 * k, 25 * k, 21 * k, 0, "ZORNA", rgba(1, 0.85f, 0.3f));
    sign.centredtext(43 * k, 42 * k, 12 * k, 0, "DEMO", rgba(0.7f, 0.9f, 1));
    sign.centredtext(43 * k, 58 * k, 11 * k, 1, "Esc: menu", rgba(1, 1, 1));
    placewindow(&c, 0, 1, 0, 1, sign);
    return c;
}

// Four corner brackets of the box (x0, y0)-(x1, y1), their arms armx
// across and army down, pointing inwards.
void brackets(Canvas *c, float x0, float y0, float x1, float y1, float armx, float army, float width, Colour colour) {
    for (int corner = 0; corner < 4; corner++) {
        float x = corner % 2 ? x1 : x0, y = corner / 2 ? y1 : y0;
        float sx = corner % 2 ? -1 : 1, sy = corner / 2 ? -1 : 1;
        c->line(x, y, x + sx * armx, y, width, colour);
        c->line(x, y, x, y + sy * army, width, colour);
    }
}

// The HUD picture, white on clear (the HUD tints it): the sight, marker,
// lock and speed strip windows, each painted at the size it is drawn on the
// 640 x 480 HUD, and the front end's bar cell. Every stroke has a dark
// edge, which the tint leaves dark: the strokes read over the brightest
// arena wall as well as over black space.
Canvas hud() {
    const float k = oversample;
    Colour w = rgba(1, 1, 1);
    const float edgeradius = 1.25f * k;
    const Colour edge = rgba(0, 0, 0, 0.85f);
    // Clear texels are white: the front end's bars read the bar cell through
    // mipmaps, which average it with its clear neighbours.
    Canvas c(256, 256, rgba(1, 1, 1, 0));

    // The sight: 160 x 160 on the screen centre from u 0..0.67, v
    // 0.002..0.66. The row at v 0.5 (41 pixels above the centre) is also
    // the hidden marker's line: the upper pitch bars lie on it.
    Canvas sight = screenpaint(160, 160, rgba(1, 1, 1, 0));
    const float cx = 80 * k, cy = 80 * k;
    sight.circle(cx, cy, 1.6f * k, 0, w);
    for (int q = 0; q < 4; q++) {
        float dx = q == 0 ? 1 : q == 1 ? -1 : 0, dy = q == 2 ? 1 : q == 3 ? -1 : 0;
        sight.line(cx + dx * 6 * k, cy + dy * 6 * k, cx + dx * 15 * k, cy + dy * 15 * k, 1.6f * k, w);
        sight.line(cx + dx * 34 * k, cy + dy * 34 * k, cx + dx * 41 * k, cy + dy * 41 * k, 1.6f * k, w);
    }
    sight.circle(cx, cy, 34.8f * k, 1.5f * k, rgba(1, 1, 1, 0.85f));
    for (int side = -1; side <= 1; side += 2)
        for (int updown = -1; updown <= 1; updown += 2) {
            float y = cy + updown * 41 * k;
            sight.line(cx + side * 13 * k, y, cx + side * 30 * k, y, 2.2f * k, rgba(1, 1, 1, 0.8f));
            sight.line(cx + side * 30 * k, y, cx + side * 30 * k, y - updown * 4 * k, 1.6f * k, rgba(1, 1, 1, 0.8f));
        }
    brackets(&sight, 5 * k, 5 * k, 155 * k, 155 * k, 18 * k, 18 * k, 2 * k, w);
    sight.outline(edgeradius, edge);
    placewindow(&c, 0, 0.67f, 0.002f, 0.66f, sight);

    // The target marker: corner brackets, 20 x 24 around the pilot.
    Canvas marker = screenpaint(20, 24, rgba(1, 1, 1, 0));
    brackets(&marker, 1.5f * k, 1.5f * k, 18.5f * k, 22.5f * k, 6 * k, 7 * k, 2 * k, w);
    marker.outline(edgeradius, edge);
    placewindow(&c, 0, 0.168f, 0.6708f, 0.8398f, marker);

    // The lock: a diamond with four points aimed at the target, drawn over
    // the marker (or on the circle around the centre pointing to it).
    Canvas lock = screenpaint(20, 24, rgba(1, 1, 1, 0));
    const float lx = 10 * k, ly = 12 * k;
    const float px[4] = {lx, 18.5f * k, lx, 1.5f * k}, py[4] = {1.5f * k, ly, 22.5f * k, ly};
    for (int i = 0; i < 4; i++) lock.line(px[i], py[i], px[(i + 1) % 4], py[(i + 1) % 4], 1.8f * k, w);
    for (int i = 0; i < 4; i++)
        lock.line(px[i], py[i], lx + (px[i] - lx) * 0.45f, ly + (py[i] - ly) * 0.45f, 2.2f * k, w);
    lock.circle(lx, ly, 1.5f * k, 0, w);
    lock.outline(edgeradius, edge);
    placewindow(&c, 0.5078f, 0.705f, 0.6641f, 0.914f, lock);

    // The front end's bar cell: the column at u 0.77, read from the top
    // down as a vehicle's bar grows, deep green at its start to bright green
    // at full length.
    for (int y = 0; y < 256; y++) {
        float t = y / 255.0f;
        c.rect(194, float(y), 201, float(y + 1), rgba(0.15f + 0.5f * t, 0.55f + 0.45f * t, 0.15f + 0.35f * t));
    }

    // The speed strip: u 0.8..1 over the whole height, shown half a
    // picture at a time (152 pixels) with its middle at v = 0.25 + 0.4 x
    // speed, the picture repeating. A tape of ticks every 50 of the
    // read-out's speed (speed x 1000), numbered every 250 from 0 at v 0.25
    // up to where the picture repeats; below 0 (reversing) only ticks.
    const int tape = 304;  // screen pixels of the whole height
    Canvas strip = screenpaint(40, tape, rgba(1, 1, 1, 0));
    strip.rect(0, 0, 1.5f * k, tape * k, w);
    for (int tick = 0; tick < 50; tick++) {
        float v = std::fmod(0.25f + tick * 0.02f, 1.0f);
        float y = (1 - v) * tape * k;
        int major = tick % 5 == 0;
        strip.line(0, y, (major ? 13 : 7) * k, y, (major ? 2 : 1.3f) * k, w);
        if (major && v >= 0.25f) {
            char label[16];
            std::snprintf(label, sizeof label, "%d", tick * 50);
            float width = strip.textwidth(9 * k, 1, label);
            strip.text(38 * k - width, y + 3.5f * k, 9 * k, 1, label, w);
        }
    }
    strip.outline(edgeradius, edge);
    // Under the ticks a faint dark band shows the tape's extent.
    Canvas band = screenpaint(40, tape, rgba(0, 0, 0, 0));
    band.rect(0, 0, 40 * k, tape * k, rgba(0, 0, 0, 0.2f));
    band.over(strip);
    placewindow(&c, 0.8f, 1, 0, 1, band);
    return c;
}

Canvas moviecard() {
    Canvas c(256, 256, rgba(0, 0, 0));
    nebula(&c, rgba(0.9f, 0.4f, 0.2f), rgba(0.2f, 0.3f, 0.9f), 404, 4, wisps);
    c.centredtext(128, 140, 44, 0, "ZORNA", rgba(1, 0.85f, 0.3f));
    c.centredtext(128, 170, 13, 1, "feed standing by", rgba(0.8f, 0.9f, 1));
    return c;
}

// A fighter seen from behind and above, as the intro's subject.
void fighter(Canvas *c, float cx, float cy, float s) {
    Colour hull = rgba(0.55f, 0.6f, 0.68f), dark = rgba(0.25f, 0.28f, 0.34f);
    for (int i = 0; i < 40; i++) {
        float t = i / 40.0f;
        c->line(cx - s * (1 - t) * 1.6f, cy + s * 0.25f - t * s * 0.45f, cx + s * (1 - t) * 1.6f,
                cy + s * 0.25f - t * s * 0.45f, 2, i % 8 ? hull : dark);
    }
    c->line(cx, cy - s * 0.9f, cx, cy + s * 0.3f, s * 0.35f, hull);
    c->line(cx - s * 0.9f, cy + s * 0.2f, cx - s * 1.2f, cy - s * 0.35f, s * 0.1f, dark);
    c->line(cx + s * 0.9f, cy + s * 0.2f, cx + s * 1.2f, cy - s * 0.35f, s * 0.1f, dark);
    c->circle(cx, cy - s * 0.35f, s * 0.12f, 0, rgba(0.3f, 0.7f, 1, 0.9f));
    c->circle(cx - s * 0.15f, cy + s * 0.32f, s * 0.09f, 0, rgba(1, 0.6f, 0.2f));
    c->circle(cx + s * 0.15f, cy + s * 0.32f, s * 0.09f, 0, rgba(1, 0.6f, 0.2f));
    c->circle(cx - s * 0.15f, cy + s * 0.32f, s * 0.2f, 0, rgba(1, 0.5f, 0.1f, 0.3f));
    c->circle(cx + s * 0.15f, cy + s * 0.32f, s * 0.2f, 0, rgba(1, 0.5f, 0.1f, 0.3f));
}

Canvas intro() {
    Canvas c(512, 512, rgba(0, 0, 0));
    nebula(&c, rgba(0.8f, 0.25f, 0.5f), rgba(0.2f, 0.35f, 0.9f), 900, 4, wisps);
    // A planet's limb along the bottom.
    for (int y = 340; y < 512; y++)
        for (int x = 0; x < 512; x++) {
            float d = std::hypot(x - 256.0f, y - 1100.0f);
            if (d < 740) {
                float shade = std::fmin(1, (740 - d) / 40) * (0.35f + 0.3f * fbm(x / 64.0f, y / 32.0f, 8, 4, 901));
                c.blend(x, y, rgba(0.2f * shade + 0.05f, 0.35f * shade + 0.05f, 0.55f * shade + 0.1f), 1);
            } else if (d < 752) {
                c.blend(x, y, rgba(0.4f, 0.7f, 1, 1), (752 - d) / 12 * 0.8f);
            }
        }
    fighter(&c, 300, 250, 60);
    fighter(&c, 140, 190, 26);
    return c;
}

Canvas header() {
    Canvas c(256, 32, rgba(0, 0, 0, 0));
    c.text(4, 24, 22, 0, "ZORNA", rgba(1, 0.85f, 0.3f));
    c.text(100, 23, 12, 1, "starting up", rgba(0.7f, 0.9f, 1));
    c.rect(100, 27, 250, 28.5f, rgba(1, 0.85f, 0.3f, 0.8f));
    return c;
}

struct Named {
    const char *file;
    Canvas picture;
    int channels;
};

// Sphere skins. The arena's shell maps the whole skin onto every facet:
// each facet shows the triangle of texture corners (0, 0), (0, 1), (1, 1).
// So the skin is a function of a point's barycentric coordinates in that
// triangle that is the same under every order of the three: where two
// facets meet, whichever corners each gave the shared edge, both show the
// same colours along it. The other half of the picture (read only by
// filtering at the diagonal and by wrapping at the picture's edges) mirrors
// the triangle, so it is seamless there too. What a facet shows: a glowing
// panel of clouds in the label's colours, brightest at its middle, inside a
// faint lattice along the facet's edges; bright enough that the sunlit half
// of the arena reads as a place and the other half still shows its panels.
float symmetricnoise(float x, float y, unsigned seed) {
    return 0.5f * (fbm(x * 3, y * 3, 64, 4, seed) + fbm(y * 3, x * 3, 64, 4, seed));
}

Canvas sphereskin(Colour a, Colour b, unsigned seed) {
    Canvas c(256, 256, rgba(0, 0, 0));
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++) {
            float u = (x + 0.5f) / 256, v = 1 - (y + 0.5f) / 256;
            if (v < u) std::swap(u, v);
            float bc[3] = {1 - v, v - u, u};
            float centre = 3 * std::fmin(bc[0], std::fmin(bc[1], bc[2]));  // 0 on an edge, 1 in the middle
            float n = 0, m = 0;
            for (int i = 0; i < 3; i++) {
                n += symmetricnoise(bc[i], bc[(i + 1) % 3], seed) / 3;
                m += symmetricnoise(bc[i] + 2, bc[(i + 1) % 3] + 2, seed + 17) / 3;
            }
            float cloud = std::fmin(1, std::fmax(0, (n - 0.3f) * 2.4f));
            float glow = 0.7f + 0.25f * cloud + 0.15f * centre * centre;
            float lattice = std::exp(-std::pow(centre / 0.045f, 2)) * 0.45f;
            m = std::fmin(1, std::fmax(0, (m - 0.3f) * 2.5f));
            float *p = c.at(x, y);
            // The label's colours, a quarter of white mixed in so every
            // channel takes some of the light.
            const float tint[3] = {a.r * m + b.r * (1 - m), a.g * m + b.g * (1 - m), a.b * m + b.b * (1 - m)};
            const float edge[3] = {b.r, b.g, b.b};
            for (int k = 0; k < 3; k++)
                p[k] = std::fmin(1, glow * (0.75f * tint[k] + 0.25f) + lattice * (0.5f + 0.5f * edge[k]));
        }
    // Stars, each at a point and at its five other corner orders.
    uint32_t s = seed * 2654435761u + 7;
    for (int i = 0; i < 8; i++) {
        float w[3];
        for (float &k : w) {
            s = s * 1664525u + 1013904223u;
            k = 0.08f + ((s >> 8) & 1023) / 1023.0f;
        }
        float sum = w[0] + w[1] + w[2];
        static const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
        for (const auto &o : orders) {
            float u = w[o[2]] / sum, v = (w[o[1]] + w[o[2]]) / sum;
            c.circle(u * 256, (1 - v) * 256, 1.3f, 0, rgba(1, 1, 0.95f, 0.9f));
        }
    }
    return c;
}

// Each sphere's colours follow its label, so each sphere of a map looks its
// own; the teams' spheres take their team's colour.
int writeskin(const std::string &dir, const std::string &label) {
    unsigned seed = 0;
    for (char ch : label) seed = seed * 31u + unsigned(uint8_t(ch));
    static const Colour palette[] = {
        rgba(0.9f, 0.3f, 0.3f), rgba(0.3f, 0.5f, 1),    rgba(0.4f, 0.9f, 0.5f), rgba(0.9f, 0.4f, 0.9f),
        rgba(1, 0.8f, 0.3f),    rgba(0.3f, 0.9f, 0.9f), rgba(0.9f, 0.6f, 0.3f), rgba(0.6f, 0.5f, 1),
    };
    Colour a = palette[seed % 8], b = palette[(seed / 8 + 3) % 8];
    if (label.find("romeo") != std::string::npos) a = b = rgba(1, 0.25f, 0.2f);
    if (label.find("bravo") != std::string::npos) a = b = rgba(0.25f, 0.4f, 1);
    Canvas c = sphereskin(a, b, seed % 100000);
    std::vector<uint8_t> rgb = c.bytes(3);
    std::string path = dir + "/" + label;
    return wrote(path, writettx(path.c_str(), rgb.data()));
}

}  // namespace

int writepictures(const std::string &dir) {
    struct Team {
        const char *file;
        float r, g, b;
    };
    static const Team teams[] = {
        {"gray.rgb", 0.55f, 0.55f, 0.55f}, {"red.rgb", 0.8f, 0.15f, 0.12f},     {"blue.rgb", 0.15f, 0.3f, 0.85f},
        {"green.rgb", 0.15f, 0.7f, 0.2f},  {"magenta.rgb", 0.75f, 0.15f, 0.7f}, {"yellow.rgb", 0.85f, 0.75f, 0.1f},
        {"cyan.rgb", 0.1f, 0.7f, 0.75f},
    };
    std::vector<Named> pictures;
    pictures.push_back({"plasma0000.rgb", plasma(), 3});
    pictures.push_back({"ring0000.rgb", ring(), 3});
    pictures.push_back({"port0000.rgb", portal(), 3});
    pictures.push_back({"nuke0000.rgb", fire(), 3});
    pictures.push_back({"HUD.rgb", hud(), 4});
    pictures.push_back({"hive.rgb", hive(0), 4});
    pictures.push_back({"hivew.rgb", hive(1), 4});
    pictures.push_back({"EMP.rgb", burst(128, rgba(0.4f, 0.7f, 1), 0.8f, 51), 4});
    pictures.push_back({"nova2.rgb", novasheet(), 4});
    const PilotConfig bindings = startbindings();
    pictures.push_back({"keymenu1.rgb", keymenu(bindings, 0), 4});
    pictures.push_back({"keymenu2.rgb", keymenu(bindings, 1), 4});
    pictures.push_back({"demologo.rgb", demologo(), 4});
    pictures.push_back({"loading.rgb", loadingpicture(), 4});
    pictures.push_back({"buttons.rgb", buttons(), 4});
    unsigned seed = 300;
    for (const Team &t : teams) pictures.push_back({t.file, teamplate(t.r, t.g, t.b, seed++), 3});
    pictures.push_back({"ground.rgb", ground(), 3});
    pictures.push_back({"nukem.rgb", nukem(), 3});
    pictures.push_back({"zorna2000a.rgb", moviecard(), 3});
    pictures.push_back({"metal.rgb", metal(), 3});
    pictures.push_back({"intro.rgb", intro(), 3});
    pictures.push_back({"header.rgb", header(), 4});
    int ok = 1;
    for (const Named &n : pictures) ok = savesgi(dir + "/" + n.file, n.picture, n.channels) && ok;
    closepaintfonts();
    return ok;
}

int writesphereskins(const std::string &dir) {
    // Every ".ttx" word of the written maps names a skin.
    std::set<std::string> labels;
    DIR *d = opendir(dir.c_str());
    if (!d) return 0;
    while (dirent *e = readdir(d)) {
        std::string name = e->d_name;
        if (name.size() < 5 || name.compare(name.size() - 4, 4, ".map") != 0) continue;
        std::ifstream in(dir + "/" + name);
        std::string word;
        while (in >> word)
            if (word.size() > 4 && word.compare(word.size() - 4, 4, ".ttx") == 0) labels.insert(word);
    }
    closedir(d);
    int ok = !labels.empty();
    for (const std::string &label : labels) ok = writeskin(dir, label) && ok;
    return ok;
}
