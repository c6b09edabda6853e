#include "formats/tri.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "formats/bytereader.h"
#include "formats/replacefile.h"
#include "formats/numberwords.h"

namespace {

int isblank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Walks the words of a text; each word is kept up to maxtriword characters,
// while `length` says how long it really was.
struct WordReader {
    const char *text;
    size_t size;
    size_t pos = 0;
    char word[maxtriword + 1];
    size_t length = 0;

    WordReader(const char *t, size_t n) : text(t), size(n) { word[0] = 0; }

    int next() {
        while (pos < size && isblank(text[pos])) pos++;
        if (pos >= size) return 0;
        size_t start = pos;
        while (pos < size && !isblank(text[pos])) pos++;
        length = pos - start;
        size_t kept = std::min(length, maxtriword);
        std::memcpy(word, text + start, kept);
        word[kept] = 0;
        return 1;
    }

    // The next word as a finite float within the coordinate limit; 0 when
    // there is none or it is no number (a NUL inside the text ends a word's
    // number early and fails).
    int number(float *out) {
        float f = 0.0f;
        if (!next() || length > maxtriword || std::strlen(word) != length || !wordfraction(word, &f)) return 0;
        if (std::fabs(f) > maxtricoordinate) return 0;
        *out = f;
        return 1;
    }
};

int kindofword(const char *word, size_t length) {
    struct Known {
        const char *word;
        int kind;
    };
    static const Known known[] = {
        {"0x0", trihidden},   {"0xFF0000", triside},   {"0xFF", triblue},
        {"0xFF00", trigreen}, {"0xFFFF00", triyellow}, {"0xEE80EE", triexhaust},
    };
    for (const Known &k : known)
        if (std::strlen(k.word) == length && std::strcmp(k.word, word) == 0) return k.kind;
    return tritop;
}

struct Vec {
    double x, y, z;
};

Vec corner(const TriTriangle &t, int c) { return {t.v[c * 3], t.v[c * 3 + 1], t.v[c * 3 + 2]}; }

// Normalised, or zero for a zero vector: a degenerate triangle has no face.
Vec unit(Vec a) {
    double len = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    if (!(len > 0.0) || !std::isfinite(len)) return {0, 0, 0};
    return {a.x / len, a.y / len, a.z / len};
}

}  // namespace

void parsetri(const char *text, size_t length, int raw, TriMesh *mesh) {
    mesh->triangles.clear();
    mesh->dropped = 0;
    mesh->oversize = 0;
    WordReader words(text, length);
    for (;;) {
        TriTriangle t;
        for (float &f : t.v)
            if (!words.number(&f)) return;
        if (raw) {
            t.kind = tritop;
        } else {
            if (!words.next()) return;
            t.kind = kindofword(words.word, words.length);
        }
        if (int(mesh->triangles.size()) < maxtritriangles)
            mesh->triangles.push_back(t);
        else
            mesh->dropped++;
    }
}

int readtrifile(const char *path, int raw, TriMesh *mesh) {
    mesh->triangles.clear();
    mesh->dropped = 0;
    mesh->oversize = 0;
    std::vector<uint8_t> text;
    if (!readwholefile(path, &text, maxtrifilebytes, &mesh->oversize)) return 0;
    parsetri(reinterpret_cast<const char *>(text.data()), text.size(), raw, mesh);
    return 1;
}

const char *trikindword(int kind) {
    switch (kind) {
    case trihidden:
        return "0x0";
    case triside:
        return "0xFF0000";
    case triblue:
        return "0xFF";
    case trigreen:
        return "0xFF00";
    case triyellow:
        return "0xFFFF00";
    case triexhaust:
        return "0xEE80EE";
    default:
        return "0xFFFFFF";
    }
}

std::string formattri(const TriMesh &mesh) {
    std::string out;
    char line[320];
    for (const TriTriangle &t : mesh.triangles) {
        int n = std::snprintf(line, sizeof line, "%.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %s\n", t.v[0], t.v[1],
                              t.v[2], t.v[3], t.v[4], t.v[5], t.v[6], t.v[7], t.v[8], trikindword(t.kind));
        if (n > 0) out.append(line, std::min(size_t(n), sizeof line - 1));
    }
    return out;
}

int writetrifile(const char *path, const TriMesh &mesh) {
    std::string text = formattri(mesh);
    return replacefile(path, text.data(), text.size());
}

namespace {

// Scales the corners into the unit sphere; distances in double so huge
// corners cannot overflow, and a mesh with every corner at the origin stays
// as it is.
void fitunitsphere(std::vector<TriTriangle> &tris) {
    double far = 0.0;
    for (const TriTriangle &t : tris)
        for (int c = 0; c < 3; c++) {
            Vec p = corner(t, c);
            far = std::max(far, std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z));
        }
    if (far > 0.0)
        for (TriTriangle &t : tris)
            for (float &f : t.v) f = float(f / far);
}

// The extents that texture mode 0 spreads its coordinates over; the origin
// always lies inside them.
struct TriBounds {
    float zmin = 0.0f, zrange = 0.0f, xmax = 0.0f;
};

TriBounds meshbounds(const std::vector<TriTriangle> &tris) {
    TriBounds b;
    float zmax = 0.0f;
    for (const TriTriangle &t : tris)
        for (int c = 0; c < 3; c++) {
            b.zmin = std::min(b.zmin, t.v[c * 3 + 2]);
            zmax = std::max(zmax, t.v[c * 3 + 2]);
            b.xmax = std::max(b.xmax, std::fabs(t.v[c * 3]));
        }
    b.zrange = zmax - b.zmin;
    return b;
}

std::vector<Vec> facenormals(const std::vector<TriTriangle> &tris) {
    std::vector<Vec> face(tris.size(), Vec{0, 0, 0});
    for (size_t i = 0; i < tris.size(); i++) {
        Vec a = corner(tris[i], 0), b = corner(tris[i], 1), c = corner(tris[i], 2);
        Vec u = {b.x - a.x, b.y - a.y, b.z - a.z};
        Vec v = {c.x - b.x, c.y - b.y, c.z - b.z};
        face[i] = unit({u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x});
    }
    return face;
}

// Smooth normals: the mean face normal over every corner at exactly the same
// position, found by sorting rather than comparing all pairs (a full model
// has 2,400 corners).
std::vector<Vec> smoothnormals(const std::vector<TriTriangle> &tris, const std::vector<Vec> &face) {
    size_t ncorners = tris.size() * 3;
    std::vector<Vec> smooth(ncorners, Vec{0, 0, 0});
    std::vector<uint32_t> order(ncorners);
    for (size_t i = 0; i < ncorners; i++) order[i] = uint32_t(i);
    auto pos = [&](uint32_t i) { return &tris[i / 3].v[(i % 3) * 3]; };
    auto same = [](const float *p, const float *q) { return p[0] == q[0] && p[1] == q[1] && p[2] == q[2]; };
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        const float *p = pos(a), *q = pos(b);
        if (p[0] != q[0]) return p[0] < q[0];
        if (p[1] != q[1]) return p[1] < q[1];
        return p[2] < q[2];
    });
    for (size_t start = 0; start < ncorners;) {
        size_t end = start + 1;
        while (end < ncorners && same(pos(order[start]), pos(order[end]))) end++;
        Vec sum = {0, 0, 0};
        for (size_t k = start; k < end; k++) {
            const Vec &f = face[order[k] / 3];
            sum.x += f.x;
            sum.y += f.y;
            sum.z += f.z;
        }
        double n = double(end - start);
        for (size_t k = start; k < end; k++) smooth[order[k]] = {sum.x / n, sum.y / n, sum.z / n};
        start = end;
    }
    return smooth;
}

// Texture mode 0 colours by kind: the top and the sides spread over the
// model's extents, the lights take fixed texels, and an exhaust corner
// notes its offset for the whole run. Other kinds keep (s, t) as given.
void kindcoord(const TriVertex &v, int kind, const TriBounds &b, float scale, TriCompileState *state, float *s,
               float *t) {
    float height = b.zrange > 0.0f ? 0.5f * (v.z - b.zmin) / b.zrange : 0.0f;
    switch (kind) {
    case tritop:
        *s = (b.xmax > 0.0f ? v.x / (2.0f * b.xmax) + 0.5f : 0.5f) * scale;
        *t = height;
        break;
    case triside:
        *s = (0.5f + 0.5f * v.x) * scale;
        *t = height - 0.5f;
        break;
    case triblue:
        *s = 0.05f, *t = 0.95f;
        break;
    case trigreen:
        *s = 0.98f, *t = 0.98f;
        break;
    case triyellow:
        *s = 0.02f, *t = 0.02f;
        break;
    case triexhaust:
        state->exhaust = v.z;
        break;
    }
}

// The texture coordinate of corner c of a triangle by `texmode`; (s, t)
// come in as the previous corner's, which a corner without one repeats.
void texcoord(int texmode, const TriVertex &v, int kind, int c, const TriBounds &b, float scale, TriCompileState *state,
              float *s, float *t) {
    static const float fixed[3][2] = {{1, 1}, {1, 0}, {0, 1}};
    static const float flag0[3][2] = {{0, 1}, {1, 1}, {0, 0}};
    static const float flag1[3][2] = {{0, 0}, {0, 1}, {1, 1}};
    switch (texmode) {
    case 0:
        kindcoord(v, kind, b, scale, state, s, t);
        break;
    case 1:
        *s = 0.5f + 0.5f * scale * v.x;
        *t = 0.5f + 0.5f * scale * v.z;
        break;
    case 2:
        *s = fixed[c][0] * scale;
        *t = fixed[c][1] * scale;
        break;
    case 4:
        *s = (0.5f + 0.5f * v.x) * scale;
        *t = v.y * scale;
        break;
    case 5: {
        const float(*f)[2] = state->flag ? flag1 : flag0;
        *s = f[c][0] * scale;
        *t = f[c][1] * scale;
        break;
    }
    default:
        *s = *t = 0.0f;
        break;
    }
}

// The normal of corner `k` (triangle k / 3) by `normalmode`.
Vec cornernormal(int normalmode, const TriVertex &v, size_t k, const std::vector<Vec> &face,
                 const std::vector<Vec> &smooth) {
    switch (normalmode) {
    case 1:
        return face[k / 3];
    case 2:
        return smooth[k];
    case 3:
        return unit({v.x, v.y, v.z});
    case 4:
        return {-smooth[k].x, -smooth[k].y, -smooth[k].z};
    default:
        return {0, 0, 0};
    }
}

}  // namespace

void compiletri(const TriMesh &mesh, float scale, int texmode, int normalmode, int raw, TriCompileState *state,
                TriCompiled *out) {
    std::vector<TriTriangle> tris = mesh.triangles;
    if (!raw) fitunitsphere(tris);
    const TriBounds bounds = meshbounds(tris);

    out->vertices.clear();
    out->hastexcoords = texmode != 3;
    out->hasnormals = normalmode != 0 && texmode != 3;
    std::vector<Vec> face, smooth;
    if (out->hasnormals) {
        face = facenormals(tris);
        smooth = smoothnormals(tris, face);
    }

    // A kind-6 corner repeats the previous corner's coordinate; before any
    // corner of this model that is (0, 0).
    float s = 0.0f, t = 0.0f;
    for (size_t i = 0; i < tris.size(); i++) {
        const TriTriangle &tri = tris[i];
        for (int c = 0; c < 3 && tri.kind != trihidden; c++) {
            TriVertex v = {};
            v.x = tri.v[c * 3];
            v.y = tri.v[c * 3 + 1];
            v.z = tri.v[c * 3 + 2];
            if (out->hastexcoords) {
                texcoord(texmode, v, tri.kind, c, bounds, scale, state, &s, &t);
                v.s = s;
                v.t = t;
            }
            if (out->hasnormals) {
                Vec n = cornernormal(normalmode, v, i * 3 + c, face, smooth);
                v.nx = float(n.x);
                v.ny = float(n.y);
                v.nz = float(n.z);
            }
            out->vertices.push_back(v);
        }
        state->flag = !state->flag;
    }
}
