#include "formats/tri.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int isblank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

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
        if (!next() || length > maxtriword) return 0;
        char *end = nullptr;
        double d = std::strtod(word, &end);
        if (end != word + length) return 0;
        float f = float(d);
        if (!std::isfinite(d) || !std::isfinite(f) || std::fabs(d) > double(maxtricoordinate)) return 0;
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
        {"0x0", trihidden},     {"0xFF0000", triside},  {"0xFF", triblue},
        {"0xFF00", trigreen},   {"0xFFFF00", triyellow}, {"0xEE80EE", triexhaust},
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
    std::FILE *f = std::fopen(path, "rb");
    if (!f) return 0;
    std::vector<char> text;
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        if (text.size() + n > maxtrifilebytes) {
            std::fclose(f);
            mesh->oversize = 1;
            return 0;
        }
        text.insert(text.end(), chunk, chunk + n);
    }
    std::fclose(f);
    parsetri(text.data(), text.size(), raw, mesh);
    return 1;
}

const char *trikindword(int kind) {
    switch (kind) {
        case trihidden: return "0x0";
        case triside: return "0xFF0000";
        case triblue: return "0xFF";
        case trigreen: return "0xFF00";
        case triyellow: return "0xFFFF00";
        case triexhaust: return "0xEE80EE";
        default: return "0xFFFFFF";
    }
}

std::string formattri(const TriMesh &mesh) {
    std::string out;
    char line[320];
    for (const TriTriangle &t : mesh.triangles) {
        int n = std::snprintf(line, sizeof line, "%.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %s\n",
                              t.v[0], t.v[1], t.v[2], t.v[3], t.v[4], t.v[5], t.v[6], t.v[7],
                              t.v[8], trikindword(t.kind));
        if (n > 0) out.append(line, std::min(size_t(n), sizeof line - 1));
    }
    return out;
}

int writetrifile(const char *path, const TriMesh &mesh) {
    std::string text = formattri(mesh);
    std::string temp = std::string(path) + ".tmp";
    std::FILE *f = std::fopen(temp.c_str(), "wb");
    if (!f) return 0;
    int ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = (std::fclose(f) == 0) && ok;
    if (ok && std::rename(temp.c_str(), path) != 0) ok = 0;
    if (!ok) std::remove(temp.c_str());
    return ok;
}

void compiletri(const TriMesh &mesh, float scale, int texmode, int normalmode, int raw,
                TriCompileState *state, TriCompiled *out) {
    std::vector<TriTriangle> tris = mesh.triangles;
    size_t ncorners = tris.size() * 3;

    // Fit the unit sphere; distances in double so huge corners cannot
    // overflow, and a mesh with every corner at the origin stays as it is.
    if (!raw) {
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

    float zmin = 0.0f, zmax = 0.0f, xmax = 0.0f;
    for (const TriTriangle &t : tris)
        for (int c = 0; c < 3; c++) {
            zmin = std::min(zmin, t.v[c * 3 + 2]);
            zmax = std::max(zmax, t.v[c * 3 + 2]);
            xmax = std::max(xmax, std::fabs(t.v[c * 3]));
        }
    const float zrange = zmax - zmin;

    out->vertices.clear();
    out->hastexcoords = texmode != 3;
    out->hasnormals = normalmode != 0 && texmode != 3;

    // Face normals, then smooth normals: the mean over every corner at
    // exactly the same position, found by sorting rather than comparing all
    // pairs (a full model has 2,400 corners).
    std::vector<Vec> face(tris.size(), Vec{0, 0, 0});
    std::vector<Vec> smooth(ncorners, Vec{0, 0, 0});
    if (out->hasnormals) {
        for (size_t i = 0; i < tris.size(); i++) {
            Vec a = corner(tris[i], 0), b = corner(tris[i], 1), c = corner(tris[i], 2);
            Vec u = {b.x - a.x, b.y - a.y, b.z - a.z};
            Vec v = {c.x - b.x, c.y - b.y, c.z - b.z};
            face[i] = unit({u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x});
        }
        std::vector<uint32_t> order(ncorners);
        for (size_t i = 0; i < ncorners; i++) order[i] = uint32_t(i);
        auto pos = [&](uint32_t i) { return &tris[i / 3].v[(i % 3) * 3]; };
        std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            const float *p = pos(a), *q = pos(b);
            if (p[0] != q[0]) return p[0] < q[0];
            if (p[1] != q[1]) return p[1] < q[1];
            return p[2] < q[2];
        });
        for (size_t start = 0; start < ncorners;) {
            size_t end = start + 1;
            const float *p = pos(order[start]);
            while (end < ncorners) {
                const float *q = pos(order[end]);
                if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2]) break;
                end++;
            }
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
    }

    // A kind-6 corner repeats the previous corner's coordinate; before any
    // corner of this model that is (0, 0).
    float lasts = 0.0f, lastt = 0.0f;
    for (size_t i = 0; i < tris.size(); i++) {
        const TriTriangle &tri = tris[i];
        if (tri.kind != trihidden) {
            for (int c = 0; c < 3; c++) {
                TriVertex v = {};
                v.x = tri.v[c * 3];
                v.y = tri.v[c * 3 + 1];
                v.z = tri.v[c * 3 + 2];
                float s = lasts, t = lastt;
                switch (texmode) {
                    case 0:
                        switch (tri.kind) {
                            case tritop:
                                s = (xmax > 0.0f ? v.x / (2.0f * xmax) + 0.5f : 0.5f) * scale;
                                t = zrange > 0.0f ? 0.5f * (v.z - zmin) / zrange : 0.0f;
                                break;
                            case triside:
                                s = (0.5f + 0.5f * v.x) * scale;
                                t = (zrange > 0.0f ? 0.5f * (v.z - zmin) / zrange : 0.0f) - 0.5f;
                                break;
                            case triblue: s = 0.05f, t = 0.95f; break;
                            case trigreen: s = 0.98f, t = 0.98f; break;
                            case triyellow: s = 0.02f, t = 0.02f; break;
                            case triexhaust: state->exhaust = v.z; break;
                        }
                        break;
                    case 1:
                        s = 0.5f + 0.5f * scale * v.x;
                        t = 0.5f + 0.5f * scale * v.z;
                        break;
                    case 2: {
                        static const float fixed[3][2] = {{1, 1}, {1, 0}, {0, 1}};
                        s = fixed[c][0] * scale;
                        t = fixed[c][1] * scale;
                        break;
                    }
                    case 4:
                        s = (0.5f + 0.5f * v.x) * scale;
                        t = v.y * scale;
                        break;
                    case 5: {
                        static const float flag0[3][2] = {{0, 1}, {1, 1}, {0, 0}};
                        static const float flag1[3][2] = {{0, 0}, {0, 1}, {1, 1}};
                        const float(*f)[2] = state->flag ? flag1 : flag0;
                        s = f[c][0] * scale;
                        t = f[c][1] * scale;
                        break;
                    }
                    default: s = t = 0.0f; break;
                }
                if (out->hastexcoords) {
                    v.s = s;
                    v.t = t;
                    lasts = s;
                    lastt = t;
                }
                if (out->hasnormals) {
                    Vec n = {0, 0, 0};
                    switch (normalmode) {
                        case 1: n = face[i]; break;
                        case 2: n = smooth[i * 3 + c]; break;
                        case 3: n = unit({v.x, v.y, v.z}); break;
                        case 4: n = {-smooth[i * 3 + c].x, -smooth[i * 3 + c].y, -smooth[i * 3 + c].z}; break;
                    }
                    v.nx = float(n.x);
                    v.ny = float(n.y);
                    v.nz = float(n.z);
                }
                out->vertices.push_back(v);
            }
        }
        state->flag = !state->flag;
    }
}
