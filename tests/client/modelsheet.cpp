// modelsheet: a contact sheet of every ".tri" model the client loads, drawn
// from four sides by a small software rasteriser through the same reader and
// compile step as the client, each ship with its engine flame at its exhaust
// offset. Team-textured faces use a stand-in team picture: panels on top,
// stripes on the sides, and the three fixed texels of the format (canopy
// glass, engine glow, dark trim).
// Usage: modelsheet <data directory> <out.png>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "client/render/models.h"
#include "formats/tri.h"

namespace {

// Each model gets one row of four 180-pixel square tiles, one per camera. The projection, the
// clipping in raster and the sheet layout in main all use these constants, while dirs and ups in
// main must hold one entry per view.
const int tile = 180, views = 4;

struct Image {
    int w, h;
    std::vector<uint8_t> rgb;
    std::vector<float> depth;
    // Depth starts at 1e30, farther than any model point, so the first triangle to cover a pixel
    // wins. It is not cleared between views: each view draws only inside its own tile, so no two
    // cameras compare depths.
    Image(int ww, int hh) : w(ww), h(hh), rgb(size_t(ww) * hh * 3, 0), depth(size_t(ww) * hh, 1e30f) {}
    // Writes without a bounds or depth check, so the caller must keep x and y inside the image.
    void put(int x, int y, const float c[3]) {
        uint8_t *p = &rgb[(size_t(y) * w + x) * 3];
        // The clamp is needed because light reaches 1.1 and a stripe brightens its colour by 1.2;
        // without it a bright channel would leave the 0 to 255 range.
        for (int k = 0; k < 3; k++) p[k] = uint8_t(std::clamp(c[k], 0.0f, 1.0f) * 255.0f);
    }
};

// rgb must hold size x size texels of three floats before the first sample.
struct Texture {
    int size = 256;
    std::vector<float> rgb;
    void sample(float s, float t, float out[3]) const {
        // Nearest texel with repeat wrapping. C++ keeps the sign of the dividend in %, so negative
        // coordinates need the correction below: s = -0.25 gives -64, then 192.
        int x = int(std::floor(s * size)) % size, y = int(std::floor(t * size)) % size;
        if (x < 0) x += size;
        if (y < 0) y += size;
        const float *p = &rgb[(size_t(y) * size + x) * 3];
        out[0] = p[0], out[1] = p[1], out[2] = p[2];
    }
};

// The stand-in team picture: t below 0.5 is what the top mapping shows.
Texture teampicture() {
    Texture t;
    t.rgb.resize(256 * 256 * 3);
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++) {
            float c[3];
            if (y < 128) {
                // Dark seams two texels wide, every 32 texels both ways.
                float panel = ((x % 32) < 2 || (y % 32) < 2) ? 0.7f : 1.0f;
                c[0] = 0.78f * panel, c[1] = 0.2f * panel, c[2] = 0.16f * panel;
            } else {
                // One lighter stripe 16 texels wide in every 64.
                float stripe = (x / 16) % 4 == 0 ? 1.2f : 1.0f;
                c[0] = 0.62f * stripe, c[1] = 0.6f * stripe, c[2] = 0.64f * stripe;
            }
            // The three patches are painted after the panels and stripes so that they replace
            // them. Each is a block around its coordinate, leaving room for rounding: (0.05, 0.95)
            // samples texel (12, 243), well inside x < 24, y > 232.
            if (x < 24 && y > 232) c[0] = 0.2f, c[1] = 0.55f, c[2] = 0.9f;   // (0.05, 0.95) glass
            if (x > 240 && y > 240) c[0] = 1.0f, c[1] = 0.75f, c[2] = 0.2f;  // (0.98, 0.98) glow
            if (x < 16 && y < 16) c[0] = c[1] = c[2] = 0.22f;                // (0.02, 0.02) trim
            std::memcpy(&t.rgb[(size_t(y) * 256 + x) * 3], c, sizeof c);
        }
    return t;
}

// Rock, skin and effect pictures: a mottled grey-brown.
Texture stonepicture() {
    Texture t;
    t.rgb.resize(256 * 256 * 3);
    // A fixed seed makes the picture the same on every run; the unsigned multiply below wraps by
    // definition.
    uint32_t seed = 99;
    for (size_t i = 0; i < 256 * 256; i++) {
        seed = seed * 1664525u + 1013904223u;
        // Uses the top byte because the low bits of such a generator repeat after short cycles.
        // The brightness n runs from 0.75 to 1.
        float n = 0.75f + 0.25f * float(seed >> 24) / 255.0f;
        int x = int(i % 256), y = int(i / 256);
        float band = 0.85f + 0.15f * std::sin(x * 0.09f + y * 0.05f);
        t.rgb[i * 3] = 0.62f * n * band, t.rgb[i * 3 + 1] = 0.55f * n * band, t.rgb[i * 3 + 2] = 0.48f * n * band;
    }
    return t;
}

struct V3 {
    float x, y, z;
};
V3 sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 unit(V3 a) {
    float l = std::sqrt(dot(a, a));
    // A zero vector stays zero instead of becoming NaN, which matters for the face normal of a
    // triangle without area.
    return l > 0 ? V3{a.x / l, a.y / l, a.z / l} : V3{0, 0, 0};
}

struct Camera {
    V3 eye, right, up, fwd;
    int ox, oy;
};

// Puts the eye three units from the origin along dir, looking back at it. upguess must not be
// parallel to dir, or the cross product vanishes and the whole view collapses onto a line; it need
// not be perpendicular, since up is recomputed from right and fwd.
Camera lookfrom(V3 dir, V3 upguess, int ox, int oy) {
    Camera c;
    V3 d = unit(dir);
    c.eye = {d.x * 3.0f, d.y * 3.0f, d.z * 3.0f};
    c.fwd = {-d.x, -d.y, -d.z};
    c.right = unit(cross(c.fwd, upguess));
    c.up = cross(c.right, c.fwd);
    c.ox = ox, c.oy = oy;
    return c;
}

struct Screen {
    float x, y, z;
};

Screen project(const Camera &c, V3 p) {
    V3 q = sub(p, c.eye);
    // A 40 degree field of view: f is about 247 pixels, so at the eye's distance of 3 a tile shows
    // roughly 1.09 units either side of the origin.
    float z = dot(q, c.fwd), f = tile * 0.5f / std::tan(20.0f * float(M_PI) / 180.0f);
    // Image rows grow downwards, hence the minus on the up term. z is the distance along the view
    // direction, which raster uses for its depth test.
    return {c.ox + tile * 0.5f + dot(q, c.right) * f / z, c.oy + tile * 0.5f - dot(q, c.up) * f / z, z};
}

struct Shaded {
    V3 p;
    float s, t;
    float light;
};

// One triangle, flat depth-tested with back faces culled when asked; the
// colour is the texture (or plain `tint`) times the interpolated light.
void raster(Image &img, const Camera &cam, const Shaded v[3], const Texture *tex, const float tint[3], int cull) {
    Screen s[3];
    for (int k = 0; k < 3; k++) {
        s[k] = project(cam, v[k].p);
        // There is no near-plane clipping: one corner too close or behind the eye drops the whole
        // triangle, and with it any useless result of dividing by a tiny z.
        if (s[k].z < 0.1f) return;
    }
    float area = (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[2].x - s[0].x) * (s[1].y - s[0].y);
    if (area == 0.0f) return;
    if (cull && area > 0.0f) return;  // screen y points down: front faces have negative area
    // The bounding box is cut to the camera's own tile, so a model too large for it cannot spill
    // into a neighbour, and put stays within the image.
    int x0 = std::max(cam.ox, int(std::floor(std::min({s[0].x, s[1].x, s[2].x}))));
    int x1 = std::min(cam.ox + tile - 1, int(std::ceil(std::max({s[0].x, s[1].x, s[2].x}))));
    int y0 = std::max(cam.oy, int(std::floor(std::min({s[0].y, s[1].y, s[2].y}))));
    int y1 = std::min(cam.oy + tile - 1, int(std::ceil(std::max({s[0].y, s[1].y, s[2].y}))));
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) {
            float px = x + 0.5f, py = y + 0.5f;
            // Barycentric weights, each 1 at its own corner and 0 on the opposite edge. Dividing
            // by the signed area makes them positive inside for either winding, so unculled back
            // faces pass the same test.
            float w0 = ((s[1].x - px) * (s[2].y - py) - (s[2].x - px) * (s[1].y - py)) / area;
            float w1 = ((s[2].x - px) * (s[0].y - py) - (s[0].x - px) * (s[2].y - py)) / area;
            float w2 = 1.0f - w0 - w1;
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            // Depth, texture coordinates and light are all interpolated linearly in screen space,
            // without perspective correction.
            float z = w0 * s[0].z + w1 * s[1].z + w2 * s[2].z;
            float &d = img.depth[size_t(y) * img.w + x];
            if (z >= d) continue;
            d = z;
            float c[3] = {tint[0], tint[1], tint[2]};
            if (tex) {
                float t[3];
                tex->sample(w0 * v[0].s + w1 * v[1].s + w2 * v[2].s, w0 * v[0].t + w1 * v[1].t + w2 * v[2].t, t);
                for (int k = 0; k < 3; k++) c[k] *= t[k];
            }
            float l = w0 * v[0].light + w1 * v[1].light + w2 * v[2].light;
            for (float &k : c) k *= l;
            img.put(x, y, c);
        }
}

float lightof(V3 n, V3 p, const Camera &cam, int hasnormal) {
    const V3 sun = unit({0.4f, 0.8f, 0.45f});
    if (!hasnormal) return 1.0f;
    n = unit(n);
    // Two-sided light for open shapes seen from behind.
    if (dot(n, sub(cam.eye, p)) < 0) n = {-n.x, -n.y, -n.z};
    // Ambient 0.35 plus up to 0.75 from the sun, so faces turned away from it still show.
    return 0.35f + 0.75f * std::max(0.0f, dot(n, sun));
}

void drawcompiled(Image &img, const Camera &cam, const TriCompiled &m, const Texture *tex, const float tint[3],
                  int cull, V3 offset, V3 scale) {
    // Every three vertices make one triangle; there is no index list. Each is scaled first and
    // then moved, so the offset is in unscaled model units.
    for (size_t i = 0; i + 2 < m.vertices.size(); i += 3) {
        Shaded v[3];
        V3 face = {0, 0, 0};
        V3 p[3];
        for (int k = 0; k < 3; k++) {
            const TriVertex &t = m.vertices[i + k];
            p[k] = {t.x * scale.x + offset.x, t.y * scale.y + offset.y, t.z * scale.z + offset.z};
        }
        // Taken from the corners after scaling, so it fits the shape as drawn.
        face = cross(sub(p[1], p[0]), sub(p[2], p[1]));
        for (int k = 0; k < 3; k++) {
            const TriVertex &t = m.vertices[i + k];
            // Without stored normals all three corners share the face normal, which gives flat
            // shading. A stored normal of zero length falls back to it too.
            V3 n = m.hasnormals ? V3{t.nx, t.ny, t.nz} : face;
            if (dot(n, n) == 0.0f) n = face;
            v[k] = {p[k], t.s, t.t, lightof(n, p[k], cam, m.hasnormals || true)};
        }
        raster(img, cam, v, m.hastexcoords ? tex : nullptr, tint, cull);
    }
}

// Minimal PNG: one IDAT of filter-0 rows through zlib.
void chunk(std::FILE *f, const char *type, const std::vector<uint8_t> &data) {
    // PNG numbers are big-endian. The length counts the data alone, while the checksum below
    // covers the type and the data.
    uint8_t len[4] = {uint8_t(data.size() >> 24), uint8_t(data.size() >> 16), uint8_t(data.size() >> 8),
                      uint8_t(data.size())};
    std::fwrite(len, 1, 4, f);
    std::fwrite(type, 1, 4, f);
    if (!data.empty()) std::fwrite(data.data(), 1, data.size(), f);
    uLong crc = crc32(0, reinterpret_cast<const Bytef *>(type), 4);
    // The guard matters for IEND: an empty vector may hand over a null pointer, for which zlib's
    // crc32 returns its start value and would lose the checksum of the type.
    if (!data.empty()) crc = crc32(crc, data.data(), uInt(data.size()));
    uint8_t c[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
    std::fwrite(c, 1, 4, f);
}

// Returns 1 on success and 0 on failure. Compression comes before the file is opened, so a failure
// there leaves an existing file untouched.
int writepng(const char *path, const Image &img) {
    std::vector<uint8_t> raw;
    for (int y = 0; y < img.h; y++) {
        raw.push_back(0);
        raw.insert(raw.end(), img.rgb.begin() + size_t(y) * img.w * 3, img.rgb.begin() + size_t(y + 1) * img.w * 3);
    }
    // n goes into compress as the buffer's capacity and comes back as the length used, to which
    // packed is then cut.
    uLongf n = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(n);
    if (compress(packed.data(), &n, raw.data(), uLong(raw.size())) != Z_OK) return 0;
    packed.resize(n);
    std::FILE *f = std::fopen(path, "wb");
    if (!f) return 0;
    static const uint8_t sig[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    std::fwrite(sig, 1, 8, f);
    // Depth 8 and colour type 2 have to match the three bytes per pixel that Image keeps.
    std::vector<uint8_t> ihdr = {uint8_t(img.w >> 24),
                                 uint8_t(img.w >> 16),
                                 uint8_t(img.w >> 8),
                                 uint8_t(img.w),
                                 uint8_t(img.h >> 24),
                                 uint8_t(img.h >> 16),
                                 uint8_t(img.h >> 8),
                                 uint8_t(img.h),
                                 8,
                                 2,
                                 0,
                                 0,
                                 0};
    chunk(f, "IHDR", ihdr);
    chunk(f, "IDAT", packed);
    chunk(f, "IEND", {});
    return std::fclose(f) == 0;
}

// The list number in a 3 x 5 digit font, so each row can be told apart.
void label(Image &img, int x, int y, int number) {
    // Fifteen cells per digit, row by row from the top. A cell becomes 2 x 2 pixels and digits
    // start 8 apart, so 98 is 14 pixels wide and 10 high. The number must not be negative, as a
    // minus sign has no entry here.
    static const char *digits[10] = {"111101101101111", "010110010010111", "111001111100111", "111001111001111",
                                     "101101111001001", "111100111001111", "111100111101111", "111001001001001",
                                     "111101111101111", "111101111001111"};
    char text[8];
    std::snprintf(text, sizeof text, "%d", number);
    const float white[3] = {1, 1, 1};
    for (int i = 0; text[i]; i++)
        for (int r = 0; r < 5; r++)
            for (int c = 0; c < 3; c++)
                if (digits[text[i] - '0'][r * 3 + c] == '1')
                    for (int dy = 0; dy < 2; dy++)
                        for (int dx = 0; dx < 2; dx++) img.put(x + i * 8 + c * 2 + dx, y + r * 2 + dy, white);
}

// The flame list and scale a ship's class draws with its model.
struct Flame {
    uint32_t ship, flame;
    float scale;
};
// Both numbers are display lists: {98, 99, 1.5f} draws list 99 behind list 98, one and a half
// times as wide and high.
const Flame flames[] = {{14, 16, 1.0f},  {17, 18, 1.0f}, {98, 99, 1.5f}, {24, 26, 1.0f}, {12, 15, 1.0f},
                        {92, 103, 1.2f}, {93, 95, 1.2f}, {1, 29, 1.0f},  {27, 28, 1.0f}, {8, 9, 1.0f}};

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: modelsheet <data directory> <out.png>\n");
        return 2;
    }
    std::string dir = argv[1];
    Texture team = teampicture(), stone = stonepicture();
    // One state serves the whole table, compiled in table order: a model without an exhaust marker
    // keeps the offset of the one before. A fresh state per model would lose that.
    TriCompileState state;
    std::vector<const ModelEntry *> entries;
    // Indexed by list number, not by table position, hence the extra element. All models are
    // compiled before any is drawn, since a ship looks up its flame by number wherever that stands
    // in the table.
    std::vector<TriCompiled> compiled(maxmodellist + 1);
    float offsets[maxmodellist + 1] = {};
    for (int i = 0; i < nummodelentries; i++) {
        const ModelEntry &m = modeltable[i];
        if (!m.file) continue;
        TriMesh mesh;
        if (!readtrifile((dir + "/" + m.file).c_str(), 0, &mesh)) {
            std::fprintf(stderr, "modelsheet: cannot read %s\n", m.file);
            return 1;
        }
        compiletri(mesh, m.scale, m.texmode, m.normalmode, 0, &state, &compiled[m.list]);
        // Read at once, as the next compile may overwrite it.
        offsets[m.list] = state.exhaust;
        entries.push_back(&m);
    }
    const int columns = 2;
    // Rounds up: five models in two columns need three rows.
    const int rows = int(entries.size() + columns - 1) / columns;
    Image img(tile * views * columns, tile * rows);
    for (size_t k = 0; k < img.rgb.size(); k += 3) img.rgb[k] = 24, img.rgb[k + 1] = 26, img.rgb[k + 2] = 34;
    // The nose points to negative z and the exhaust lies at positive z, so these look from ahead
    // on the left, from the right side, from above and from behind on the right. The view from
    // above takes -z as its up, since the y axis would be almost parallel to its direction.
    const V3 dirs[views] = {{-1.0f, 0.6f, -1.4f}, {1.0f, 0.12f, 0.0f}, {0.0f, 1.0f, 0.001f}, {0.9f, 0.5f, 1.5f}};
    const V3 ups[views] = {{0, 1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 1, 0}};
    const float white[3] = {1, 1, 1}, fire[3] = {1.0f, 0.55f, 0.15f};
    for (size_t e = 0; e < entries.size(); e++) {
        const ModelEntry &m = *entries[e];
        // These three lists show both sides of their faces; the others drop back faces.
        int cullable = m.list != 97 && m.list != 102 && m.list != 10;
        const Texture *tex = m.texmode == 0 ? &team : &stone;
        for (int v = 0; v < views; v++) {
            // Model 3 in view 1, for example, sits in the second column and second row: ox = 720 +
            // 180 = 900, oy = 180.
            int ox = int(e % columns) * tile * views + v * tile, oy = int(e / columns) * tile;
            Camera cam = lookfrom(dirs[v], ups[v], ox, oy);
            drawcompiled(img, cam, compiled[m.list], tex, white, cullable, {0, 0, 0}, {1, 1, 1});
            // The flame shares the tile's depth buffer, so the hull hides whatever lies behind it.
            // It is untextured, tinted orange and drawn at half its length.
            for (const Flame &f : flames)
                if (f.ship == m.list)
                    drawcompiled(img, cam, compiled[f.flame], nullptr, fire, 1, {0, 0, offsets[m.list]},
                                 {f.scale, f.scale, 0.5f});
            // Comes after the model because put ignores depth and the number must stay on top.
            if (v == 0) label(img, ox + 4, oy + 4, int(m.list));
        }
    }
    if (!writepng(argv[2], img)) {
        std::fprintf(stderr, "modelsheet: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
