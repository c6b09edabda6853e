// The front end's pictures: the menu pictures with their labels (plain and
// highlighted), each flyable vehicle on its platform (drawn from the
// generated ".tri" models by a small software rasteriser), and the scrolling
// strips of the story and the vehicles' specifications. Text is rasterised
// with FreeType from the fonts the generator links.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "formats/bytereader.h"
#include "formats/tri.h"
#include "tools/filewrite.h"
#include "tools/generator.h"

namespace {

constexpr int side = 256;
// Six bands fill rows 0..251 of the 256, so the top four rows keep the plain background.
constexpr int bandrows = 42;
constexpr int stripwidth = 256;

struct Colour {
    float r, g, b;
};

// An RGB or RGBA canvas, y counted from the bottom row.
struct Canvas {
    int w, h, channels;
    std::vector<uint8_t> px;
    Canvas(int ww, int hh, int ch) : w(ww), h(hh), channels(ch), px(size_t(ww) * size_t(hh) * size_t(ch), 0) {}
    void blend(int x, int y, Colour c, float a) {
        // Clipping happens here, pixel by pixel, so callers may pass glyphs that run past the edge
        // of the canvas.
        if (x < 0 || y < 0 || x >= w || y >= h || a <= 0) return;
        uint8_t *p = &px[(size_t(y) * size_t(w) + size_t(x)) * size_t(channels)];
        float k = a > 1 ? 1 : a;
        const float v[3] = {c.r, c.g, c.b};
        for (int i = 0; i < 3; i++) {
            float s = std::clamp(v[i], 0.0f, 1.0f) * 255.0f;
            p[i] = uint8_t(std::lround(p[i] * (1 - k) + s * k));
        }
        // Alpha keeps the strongest coverage drawn so far, so a faint glyph edge laid over a solid
        // pixel cannot make it more transparent. A first coverage of 0.5 stores 127.
        if (channels == 4) p[3] = uint8_t(std::max<float>(p[3], k * 255.0f));
    }
};

// One FreeType face at one pixel size.
struct Font {
    // Both handles belong to this object and are freed in its destructor, the face before its
    // library. Pass a Font by reference, as the code here does: a copy would free them a second
    // time. width and draw use the face unchecked, so test ok first.
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    int ok = 0;
    Font(const std::string &file, int pixels) {
        if (FT_Init_FreeType(&lib)) return;
        if (FT_New_Face(lib, file.c_str(), 0, &face)) return;
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels));
        ok = 1;
    }
    ~Font() {
        if (face) FT_Done_Face(face);
        if (lib) FT_Done_FreeType(lib);
    }
    int width(const std::string &s) {
        int x = 0;
        // Advances are in 1/64 pixel, so the shift gives whole pixels. A character that fails to
        // load adds nothing, and draw skips it likewise, which keeps the measured width in step
        // with the drawn text.
        for (unsigned char ch : s)
            if (!FT_Load_Char(face, ch, FT_LOAD_DEFAULT)) x += int(face->glyph->advance.x >> 6);
        return x;
    }
    // Draws with the baseline at y (from the bottom).
    void draw(Canvas &c, const std::string &s, int x, int y, Colour colour) {
        for (unsigned char ch : s) {
            if (FT_Load_Char(face, ch, FT_LOAD_RENDER)) continue;
            FT_GlyphSlot g = face->glyph;
            for (unsigned row = 0; row < g->bitmap.rows; row++)
                for (unsigned col = 0; col < g->bitmap.width; col++) {
                    // Rows are pitch bytes apart, which may be more than the glyph's width, so the
                    // width must not be used as the stride. Each byte is a coverage of 0..255,
                    // turned into the blend factor.
                    float a = g->bitmap.buffer[row * unsigned(g->bitmap.pitch) + col] / 255.0f;
                    // The bitmap runs downward from bitmap_top while the canvas counts upward, so
                    // the row is subtracted. With the baseline at 14 and bitmap_top 12, row 0
                    // lands on canvas row 26 and row 12 on the baseline.
                    c.blend(x + g->bitmap_left + int(col), y + g->bitmap_top - int(row), colour, a);
                }
            x += int(g->advance.x >> 6);
        }
    }
    void centred(Canvas &c, const std::string &s, int cx, int y, Colour colour) {
        draw(c, s, cx - width(s) / 2, y, colour);
    }
};

struct MenuLabels {
    int menu;
    const char *title;
    // Unused entries are null, and menupicture stops at the first null, so a menu's labels must
    // stand together from the start.
    const char *items[6];
};

// Every menu's labels, item 0 at the top. Menus 0 and 4 have no items.
const MenuLabels menus[] = {
    {0, "", {}},
    {1, "MAIN MENU", {"NEW GAME", "CAMPAIGN", "NETWORK", "PILOT", "STORY", "QUIT"}},
    {2, "NETWORK", {"CONNECT", "OBSERVE", "DISCONNECT", "START SERVER", "PORT", "BACK"}},
    {3, "PILOT", {"PILOT NAME", "CHANGE TEAM", "VEHICLES", "BACK"}},
    {4, "", {}},
    {5, "SERVER", {"START SERVER", "MAP", "GAME TYPE", "LATENCY", "JOIN SERVER", "BACK"}},
    {6, "CAMPAIGN", {"NEW CAMPAIGN", "CONTINUE", "SAVE POSITION", "LOAD POSITION", "MISSION", "BACK"}},
    {7, "NEW GAME", {"FLY NOW", "CAMPAIGN", "HOST BATTLE", "JOIN BATTLE", "PILOT SETUP", "BACK"}},
};

int writepicture(const std::string &path, const Canvas &c) {
    // Only the pixel bytes are passed on, without width, height or channel count, so a reader has
    // to know the layout beforehand.
    return wrote(path, writegzipfile(path.c_str(), c.px.data(), c.px.size()));
}

// One menu picture: a dark panel with one band of 42 rows per item (item 0
// the band of rows 210..251); highlighted, every band is lit.
Canvas menupicture(const MenuLabels &m, int highlighted, Font &font) {
    Canvas c(side, side, 3);
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++) {
            float v = 0.04f + 0.06f * float(y) / side;
            c.blend(x, y, {v * 0.6f, v, v * 1.8f}, 1);
        }
    for (int i = 0; i < 6 && m.items[i]; i++) {
        // Rows count from the bottom, so the first item takes the highest band. Item 3 gets band
        // 2, rows 84..125, and its box fills 87..122 because three rows are left free at either
        // end.
        int band = 5 - i;
        int y0 = band * bandrows, y1 = y0 + bandrows - 1;
        for (int y = y0 + 3; y <= y1 - 3; y++)
            for (int x = 12; x < side - 12; x++) {
                int edge = y == y0 + 3 || y == y1 - 3 || x == 12 || x == side - 13;
                if (highlighted)
                    c.blend(x, y, edge ? Colour{1.0f, 0.9f, 0.3f} : Colour{0.15f, 0.55f, 0.2f}, 1);
                else
                    c.blend(x, y, edge ? Colour{0.2f, 0.45f, 0.3f} : Colour{0.05f, 0.12f, 0.1f}, 1);
            }
        Colour text = highlighted ? Colour{1, 1, 0.8f} : Colour{0.45f, 0.9f, 0.55f};
        font.centred(c, m.items[i], side / 2, y0 + 14, text);
    }
    return c;
}

// ---- Vehicles on their platforms ----

struct Raster {
    Canvas c{side, side, 3};
    // Smaller depth is nearer. The starting value lies far behind any ordinary model, so the first
    // triangle to cover a pixel wins it, and at equal depth the earlier one stays.
    std::vector<float> depth = std::vector<float>(size_t(side) * side, 1e30f);
    void triangle(const float p[3][3], Colour col) {
        float minx = std::min({p[0][0], p[1][0], p[2][0]}), maxx = std::max({p[0][0], p[1][0], p[2][0]});
        float miny = std::min({p[0][1], p[1][1], p[2][1]}), maxy = std::max({p[0][1], p[1][1], p[2][1]});
        // This is twice the signed area, and its sign follows the winding. The weights below are
        // divided by the same signed value, so they come out positive inside for either winding
        // and both faces are drawn. Slivers near zero are dropped before that division.
        float area = (p[1][0] - p[0][0]) * (p[2][1] - p[0][1]) - (p[2][0] - p[0][0]) * (p[1][1] - p[0][1]);
        if (std::fabs(area) < 1e-6f) return;
        for (int y = std::max(0, int(miny)); y <= std::min(side - 1, int(maxy) + 1); y++)
            for (int x = std::max(0, int(minx)); x <= std::min(side - 1, int(maxx) + 1); x++) {
                float px = float(x) + 0.5f, py = float(y) + 0.5f;
                // Each weight is 1 at its own corner and 0 on the opposite edge, and the three add
                // up to 1. A negative one means the pixel's centre is outside; otherwise they
                // interpolate the depth.
                float w0 = ((p[1][0] - px) * (p[2][1] - py) - (p[2][0] - px) * (p[1][1] - py)) / area;
                float w1 = ((p[2][0] - px) * (p[0][1] - py) - (p[0][0] - px) * (p[2][1] - py)) / area;
                float w2 = 1 - w0 - w1;
                if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                float z = w0 * p[0][2] + w1 * p[1][2] + w2 * p[2][2];
                float &d = depth[size_t(y) * side + size_t(x)];
                if (z >= d) continue;
                d = z;
                c.blend(x, y, col, 1);
            }
    }
};

Colour kindcolour(int kind, Colour hull) {
    switch (kind) {
    case triside:
        return {0.62f, 0.62f, 0.66f};
    case triblue:
        return {0.35f, 0.6f, 1.0f};  // canopy glass
    case trigreen:
        return {1.0f, 0.55f, 0.15f};  // engine glow
    case triyellow:
        return {0.2f, 0.2f, 0.22f};  // dark trim
    default:
        return hull;
    }
}

Canvas platformpicture(const TriMesh &mesh, Colour hull, Font &font, const char *label) {
    Raster r;
    // A starry deck with a round lit platform under the vehicle.
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++) {
            float v = 0.05f + 0.1f * float(y) / side;
            r.c.blend(x, y, {v, v, v * 1.5f}, 1);
            // A fixed hash in place of a random source puts the stars on the same pixels in each
            // run, about one in 997, or some 66 per picture.
            unsigned hsh = unsigned(x * 7919 + y * 104729) % 997;
            if (hsh == 0) r.c.blend(x, y, {0.9f, 0.9f, 1.0f}, 1);
        }
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++) {
            float dx = (float(x) - 128) / 110.0f, dy = (float(y) - 70) / 34.0f;
            // d is the squared distance in an ellipse of radii 110 and 34, so the ring above 0.85
            // starts at about 92% of the radius. Inside it the grey falls from 0.5 at the centre
            // towards 0.25.
            float d = dx * dx + dy * dy;
            if (d <= 1) {
                float ring = d > 0.85f ? 1.0f : 0.0f;
                float v = 0.25f + 0.25f * (1 - d);
                r.c.blend(x, y, ring ? Colour{0.3f, 0.9f, 1.0f} : Colour{v, v * 1.05f, v * 1.2f}, 1);
            }
        }
    // The model turned to a three-quarter view from above, scaled to fit.
    const float yaw = 0.75f, pitch = 0.45f;
    // Yaw comes first, then pitch; swapping them gives another view. Both are pure rotations, so
    // proportions hold and one scale serves both screen axes. out[2] is the depth the raster
    // compares.
    auto turn = [&](const float *v, float out[3]) {
        float x = v[0] * std::cos(yaw) - v[2] * std::sin(yaw);
        float z = v[0] * std::sin(yaw) + v[2] * std::cos(yaw);
        float y = v[1];
        out[0] = x;
        out[1] = y * std::cos(pitch) - z * std::sin(pitch);
        out[2] = y * std::sin(pitch) + z * std::cos(pitch);
    };
    float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
    for (const TriTriangle &t : mesh.triangles)
        for (int k = 0; k < 3; k++) {
            float q[3];
            turn(t.v + 3 * k, q);
            for (int a = 0; a < 2; a++) lo[a] = std::min(lo[a], q[a]), hi[a] = std::max(hi[a], q[a]);
        }
    // The longer side is fitted to 190 pixels, so a span of 9.5 gives a scale of 20. Centred on
    // row 120, the model stays within rows 25..215, above the label. An empty mesh leaves the span
    // negative and takes the scale of 1.
    float span = std::max(hi[0] - lo[0], hi[1] - lo[1]);
    float scale = span > 0 ? 190.0f / span : 1.0f;
    float cx = (lo[0] + hi[0]) / 2, cy = (lo[1] + hi[1]) / 2;
    const float light[3] = {-0.4f, 0.8f, -0.45f};
    for (const TriTriangle &t : mesh.triangles) {
        if (t.kind == trihidden || t.kind == triexhaust) continue;
        float p[3][3], q[3][3];
        for (int k = 0; k < 3; k++) {
            turn(t.v + 3 * k, q[k]);
            p[k][0] = 128 + (q[k][0] - cx) * scale;
            p[k][1] = 120 + (q[k][1] - cy) * scale;
            // Depth stays unscaled, since it is only compared with other depths of the same model.
            p[k][2] = q[k][2];
        }
        float e1[3], e2[3], n[3];
        for (int a = 0; a < 3; a++) e1[a] = q[1][a] - q[0][a], e2[a] = q[2][a] - q[0][a];
        n[0] = e1[1] * e2[2] - e1[2] * e2[1], n[1] = e1[2] * e2[0] - e1[0] * e2[2],
        n[2] = e1[0] * e2[1] - e1[1] * e2[0];
        float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (len <= 0) continue;
        // The absolute value makes the shade independent of the winding. The light is fixed to the
        // view, as the normal comes from turned corners, and its length is close to 1, so lit runs
        // from 0 to about 1.
        float lit = std::fabs((n[0] * light[0] + n[1] * light[1] + n[2] * light[2]) / len);
        Colour base = kindcolour(t.kind, hull);
        float k = 0.3f + 0.7f * lit;
        r.triangle(p, {base.r * k, base.g * k, base.b * k});
    }
    font.centred(r.c, label, 128, 12, {1.0f, 1.0f, 0.3f});
    return r.c;
}

// ---- Scrolling strips ----

// Lines of text as RGBA rows of 256 pixels, the first row the top of the text.
Canvas strip(const std::vector<std::string> &lines, Font &font, Font &head) {
    const int lineheight = 16;
    // The extra 256 rows leave 128 blank before the first line and 128 after the last. The story's
    // 23 lines give 23 * 16 + 256 = 624 rows, with the first baseline at 484 from the bottom.
    int rows = int(lines.size()) * lineheight + 256;
    Canvas c(stripwidth, rows, 4);
    for (size_t i = 0; i < lines.size(); i++) {
        const std::string &l = lines[i];
        int y = rows - 256 / 2 - int(i + 1) * lineheight + 4;  // counted from the bottom
        if (!l.empty() && l[0] == '#')
            head.centred(c, l.substr(1), stripwidth / 2, y, {1.0f, 0.85f, 0.3f});
        else
            font.draw(c, l, 10, y, {0.75f, 1.0f, 0.8f});
    }
    // Rows are stored top first: the strip scrolls upward as rows are dropped.
    Canvas flipped(stripwidth, rows, 4);
    for (int y = 0; y < rows; y++)
        std::memcpy(&flipped.px[size_t(y) * stripwidth * 4], &c.px[size_t(rows - 1 - y) * stripwidth * 4],
                    stripwidth * 4);
    return flipped;
}

const std::vector<std::string> storylines = {
    "#THE 424TH",
    "",
    "In the year 2150 the colonies beyond",
    "Saturn fell silent one by one.",
    "",
    "The ZEZIZA came out of the dark",
    "between the stars, in ships no",
    "radar could follow.",
    "",
    "The Earth Defense Directorate raised",
    "the 424th Tactical Space Squadron",
    "from its last trained pilots.",
    "",
    "Their arenas are the spheres: closed",
    "worlds of rock and light, joined by",
    "jump gates older than mankind.",
    "",
    "Take the fighters the yards can",
    "spare. Hold the gates. Bring home",
    "every pilot you can.",
    "",
    "#GOOD HUNTING, PILOT",
    "",
};

// The index is the vehicle's number, shared with the notes, platformmodels and platformhulls, so
// reorder all four together.
const char *const vehiclehull[6] = {"FA-24b Barrage",    "EA-11 Wizard",  "A-13 Divine Wind",
                                    "F-11 Plasma Storm", "F-12c Whisper", "FA-10 Archer"};

std::vector<std::string> specificationlines(int detailed) {
    static const char *const notes[6][3] = {
        {"Heavy strike fighter.", "Missiles, sturdy shields.", "Slow to turn, hard to kill."},
        {"Electronic attack craft.", "Fast yaw, MSN spread.", "Light shields."},
        {"Assault bomber.", "Carries the nuke.", "Steady and fast."},
        {"Interceptor.", "HiVE cluster missiles.", "Very low drag."},
        {"Stealth fighter.", "Fastest of the line.", "Fragile, quick to climb."},
        {"Long-range hunter.", "Best top speed.", "Turns on a coin."},
    };
    std::vector<std::string> lines = {"#VEHICLE SPECIFICATIONS", ""};
    for (int i = 0; i < 6; i++) {
        lines.push_back(std::string("#") + vehiclehull[i]);
        // The short version takes the first two notes of each vehicle, so the third should hold
        // what can be left out.
        for (int k = 0; k < (detailed ? 3 : 2); k++) lines.push_back(notes[i][k]);
        lines.push_back("");
    }
    return lines;
}

const char *const platformmodels[6] = {"falc2.tri", "nova.tri",   "falc3.tri",
                                       "falc1.tri", "fourth.tri", "keshship1.tri"};
const Colour platformhulls[6] = {{0.8f, 0.25f, 0.2f},  {0.3f, 0.5f, 0.9f},   {0.85f, 0.7f, 0.2f},
                                 {0.3f, 0.75f, 0.35f}, {0.55f, 0.35f, 0.8f}, {0.85f, 0.5f, 0.2f}};

}  // namespace

// Reads the fonts and the ".tri" models from the same directory it writes to, so both must be
// there before this runs.
int writefrontendpictures(const std::string &dir) {
    Font font(dir + "/hanz.ttf", 17);
    Font small(dir + "/arial.ttf", 12);
    if (!font.ok || !small.ok) {
        std::fprintf(stderr, "zornagen: cannot open the fonts in %s\n", dir.c_str());
        return 0;
    }
    int ok = 1;
    for (const MenuLabels &m : menus)
        for (int lit = 0; lit < 2; lit++) {
            char name[32];
            std::snprintf(name, sizeof name, "/menu%d-%d.ttx", m.menu, lit);
            // The write stands left of the &&, so it runs even after an earlier failure; swapped,
            // one bad picture would skip the rest.
            ok = writepicture(dir + name, menupicture(m, lit, font)) && ok;
        }
    for (int v = 0; v < 6; v++) {
        TriMesh mesh;
        if (!readtrifile((dir + "/" + platformmodels[v]).c_str(), 0, &mesh)) {
            std::fprintf(stderr, "zornagen: cannot read %s for its platform\n", platformmodels[v]);
            ok = 0;
            // A missing model costs only its own platform picture, though the result is still 0.
            continue;
        }
        char name[32];
        std::snprintf(name, sizeof name, "/pform%d.ttx", v);
        ok = writepicture(dir + name, platformpicture(mesh, platformhulls[v], small, vehiclehull[v])) && ok;
    }
    ok = writepicture(dir + "/story.ttx", strip(storylines, small, font)) && ok;
    ok = writepicture(dir + "/tanks.ttx", strip(specificationlines(0), small, font)) && ok;
    ok = writepicture(dir + "/tanks2.ttx", strip(specificationlines(1), small, font)) && ok;
    return ok;
}
