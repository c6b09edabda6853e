// The 35 ".tri" models the client loads: the ships of every vehicle class
// with their engine flames, drones and turrets, rocks, the arena shells, the
// jump gate, the nuke, the HiVE carrier, the EMD shell, the flag and the
// power-ups. Built in design units with the nose toward -z and up toward +y,
// then scaled to the unit sphere as the client will, so each flame model can
// be placed exactly on its ship's nozzles.
//
// Colour comes from the kind of each face: top panels take the team
// picture's top mapping, sides its side mapping, and three fixed texels give
// the canopy glass (kind 3), the engine glow (kind 4) and dark trim (kind 5).
#include <array>
#include <cmath>
#include <string>

#include "tools/filewrite.h"
#include "tools/generator.h"
#include "tools/modelsbuild.h"

namespace {

const int T = tritop, S = triside, C = triblue, G = trigreen, D = triyellow;

// Deterministic chance for the rocks, independent of the game's generator.
struct Noise {
    uint32_t seed;
    double next() {
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 8) / double(1u << 24);
    }
};

// A cross-section of a fuselage: at z, centred at (cx, cy), half-widths rx,
// ry; sq 2 is an ellipse, larger is boxier.
struct Station {
    double z, cy, rx, ry, sq;
};

std::vector<P3> section(int n, double cx, const Station &s) {
    std::vector<P3> r;
    for (int j = 0; j < n; j++) {
        double a = 2.0 * M_PI * j / n, c = std::cos(a), sn = std::sin(a);
        double ex = 2.0 / s.sq;
        double x = s.rx * (c < 0 ? -1 : 1) * std::pow(std::fabs(c), ex);
        double y = s.ry * (sn < 0 ? -1 : 1) * std::pow(std::fabs(sn), ex);
        r.push_back({cx + x, s.cy + y, s.z});
    }
    return r;
}

// Top faces of a body take the team colour from above, the rest the side
// mapping; the nose and tail caps have kinds of their own.
void body(ModelBuilder &b, const std::vector<Station> &st, double cx, int n, int frontkind, int backkind,
          int sidekind = S) {
    std::vector<std::vector<P3>> rings;
    for (const Station &s : st) rings.push_back(section(n, cx, s));
    const int last = int(st.size()) - 1;
    b.loft(rings, [&](int i, int j, const P3 &) {
        if (i < 0) return frontkind;
        if (i >= last) return backkind;
        double a = 2.0 * M_PI * (j + 0.5) / n;
        return std::sin(a) > 0.25 ? T : sidekind;
    });
}

// A plate given for the right side (x > 0) and mirrored to the left.
void wings(ModelBuilder &b, const std::vector<P3> &right, double y0, double thick, double dihedral, int topkind,
           int edgekind, int bottomkind) {
    for (int side = 0; side < 2; side++) {
        size_t from = b.size();
        std::vector<P3> outline = right;
        if (side) {
            for (P3 &p : outline) p.x = -p.x;
        }
        b.plate(outline, y0, thick, topkind, edgekind, bottomkind);
        double root = right[0].x;
        double tilt = side ? -dihedral : dihedral;
        b.apply(from, [&](P3 p) {
            double dx = p.x - (side ? -root : root);
            return P3{p.x, p.y + dx * std::tan(tilt * M_PI / 180.0), p.z};
        });
    }
}

// A mirrored pair of parts: build one at +x with `part`, and its twin.
void pair(const std::function<void(double sign)> &part) {
    part(1.0);
    part(-1.0);
}

struct Nozzle {
    double x, y, r;
};

struct Ship {
    ModelBuilder model;
    std::vector<Nozzle> nozzles;  // design units
    double nozzlez = 0;           // design units, the rear face of the engines
};

// Engines: a nacelle ending in a glowing nozzle, and one exhaust marker
// for the whole ship at the nozzles' plane.
void engine(Ship &s, double x, double y, double z0, double z1, double r) {
    s.model.cylinder(x, y, z0, z1 - 0.12, r * 0.9, r, 10, S, D, D);
    s.model.cylinder(x, y, z1 - 0.12, z1, r, r * 0.8, 10, D, D, G);
    s.nozzles.push_back({x, y, r * 0.8});
    s.nozzlez = z1;
}

void addmarkers(Ship &s) {
    for (const Nozzle &n : s.nozzles) s.model.marker(n.x, n.y, s.nozzlez + 0.001, n.r * 0.3);
}

// A flame of one cone per nozzle, its base at z 0, reaching back to the
// unit sphere; x and y are divided by the flame scale the class draws it
// with, so the flame sits on the nozzles.
TriMesh flame(const Ship &s, double factor, double flamescale) {
    ModelBuilder b;
    for (const Nozzle &n : s.nozzles) {
        double x = n.x * factor / flamescale, y = n.y * factor / flamescale;
        double r = n.r * factor / flamescale;
        double len = std::sqrt(std::max(0.05, 1.0 - x * x - y * y));
        std::vector<P3> base = ModelBuilder::ellipse(10, x, y, 0.0, r, r);
        std::vector<P3> mid = ModelBuilder::ellipse(10, x, y, len * 0.35, r * 0.75, r * 0.75);
        std::vector<P3> tip = ModelBuilder::ellipse(10, x, y, len, r * 0.02, r * 0.02);
        b.loft({base, mid, tip}, [](int, int, const P3 &) { return T; });
    }
    b.normalise();
    return b.mesh;
}

void canopy(ModelBuilder &b, double z, double y, double rx, double ry, double rz) {
    b.ellipsoid({0, y, z}, {rx, ry, rz}, 6, 12, [](int, int, const P3 &) { return C; });
}

// F-11 Plasma Storm: the light fighter. A slim dart on a swept delta, one
// engine, one fin.
Ship lightfighter() {
    Ship s;
    ModelBuilder &b = s.model;
    body(b,
         {{-2.3, 0.0, 0.04, 0.04, 2},
          {-1.6, 0.02, 0.22, 0.18, 2},
          {-0.6, 0.05, 0.36, 0.3, 2.5},
          {0.8, 0.05, 0.4, 0.3, 2.5},
          {1.7, 0.0, 0.32, 0.26, 2.5}},
         0, 12, D, D);
    canopy(b, -0.9, 0.27, 0.2, 0.2, 0.55);
    wings(b, {{0.3, 0, -0.6}, {2.0, 0, 1.1}, {2.0, 0, 1.5}, {0.3, 0, 1.5}}, -0.02, 0.07, -4, T, D, S);
    b.fin({{0, 0.25, 0.5}, {0, 1.05, 1.45}, {0, 1.05, 1.75}, {0, 0.25, 1.75}}, 0, 0.06, T, D);
    engine(s, 0, 0.0, 1.4, 2.05, 0.26);
    addmarkers(s);
    return s;
}

// FA-24b Barrage: the heavy fighter. A broad hull, straight wings carrying
// two big engine nacelles and missile pods, twin canted fins.
Ship heavyfighter() {
    Ship s;
    ModelBuilder &b = s.model;
    body(b,
         {{-2.2, -0.05, 0.15, 0.1, 3},
          {-1.6, 0.0, 0.45, 0.32, 3},
          {-0.4, 0.05, 0.62, 0.45, 3.5},
          {1.0, 0.05, 0.62, 0.45, 3.5},
          {1.9, 0.0, 0.45, 0.32, 3}},
         0, 12, D, D);
    canopy(b, -0.85, 0.42, 0.3, 0.24, 0.6);
    wings(b, {{0.5, 0, -0.3}, {2.4, 0, 0.2}, {2.4, 0, 1.0}, {0.5, 0, 1.3}}, -0.05, 0.12, 0, T, D, S);
    pair([&](double sg) {
        engine(s, sg * 1.35, -0.05, -0.9, 1.9, 0.3);
        b.cylinder(sg * 1.9, -0.2, -0.6, 0.6, 0.09, 0.09, 8, D, G, D);  // missile pod
        size_t from = b.size();
        b.fin({{0, 0.3, 0.8}, {0, 1.1, 1.5}, {0, 1.1, 1.85}, {0, 0.3, 1.85}}, 0, 0.07, T, D);
        b.apply(from, [&](P3 p) {
            P3 q = rotz(p, -sg * 18);
            return P3{q.x + sg * 0.42, q.y, q.z};
        });
    });
    addmarkers(s);
    return s;
}

// The FA-24b seen from its own seat: the hull, wings and nacelles below and
// ahead of the pilot's eye at the origin, and the frame of the canopy
// around it. Its faces look outward, so the pilot sees the deck and the
// nose but not the hull around him.
Ship heavycockpit() {
    Ship s = heavyfighter();
    ModelBuilder &b = s.model;
    ModelBuilder kept;
    for (const TriTriangle &t : b.mesh.triangles)
        if (t.kind != C && t.kind != triexhaust) kept.mesh.triangles.push_back(t);
    b = kept;
    for (Nozzle &n : s.nozzles) n.y -= 0.55;
    b.apply(0, [](P3 p) { return P3{p.x, p.y - 0.55, p.z + 0.85}; });
    // Canopy bows and a dashboard coaming ahead of the eye.
    for (double z : {-0.55, 0.35}) {
        std::vector<P3> arc;
        for (int k = 0; k <= 6; k++) {
            double a = M_PI * k / 6;
            arc.push_back({0.33 * std::cos(a), -0.13 + 0.3 * std::sin(a), z});
        }
        for (int k = 0; k < 6; k++) {
            P3 p = arc[k], q = arc[k + 1];
            size_t from = b.size();
            double len = std::sqrt((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y));
            b.cylinder(0, 0, 0, len, 0.02, 0.02, 4, D, D, D);
            double ang = std::atan2(q.y - p.y, q.x - p.x) * 180.0 / M_PI;
            b.apply(from, [&](P3 v) {
                P3 w = roty(v, 90);  // along +x
                w = rotz(w, ang);
                return P3{w.x + p.x, w.y + p.y, w.z + z};
            });
        }
    }
    b.plate({{-0.35, 0, -0.45}, {0.35, 0, -0.45}, {0.3, 0, -0.3}, {-0.3, 0, -0.3}}, -0.16, 0.05, D, D, D);
    b.cylinder(0, -0.11, -0.42, -0.38, 0.05, 0.05, 8, D, G, D);  // the gunsight
    s.nozzlez += 0.85;
    addmarkers(s);
    return s;
}

// A-13 Divine Wind: the strike craft. A long nose, forward-swept wings, a
// heavy weapon pod under the belly, a T-tail and twin engines close together.
Ship strikecraft() {
    Ship s;
    ModelBuilder &b = s.model;
    body(b,
         {{-2.6, 0.0, 0.03, 0.03, 2},
          {-1.9, 0.02, 0.2, 0.16, 2},
          {-0.8, 0.06, 0.38, 0.32, 2.5},
          {0.9, 0.06, 0.5, 0.34, 3},
          {1.8, 0.02, 0.5, 0.3, 3}},
         0, 12, D, D);
    canopy(b, -1.0, 0.32, 0.2, 0.18, 0.5);
    wings(b, {{0.35, 0, 0.3}, {2.2, 0, -0.6}, {2.2, 0, -0.2}, {0.35, 0, 1.1}}, 0.0, 0.08, 6, T, D, S);
    body(b,
         {{-1.0, -0.45, 0.04, 0.04, 2},
          {-0.6, -0.45, 0.22, 0.2, 2},
          {0.6, -0.45, 0.22, 0.2, 2},
          {1.0, -0.45, 0.12, 0.1, 2}},
         0, 10, G, D, D);
    b.fin({{0, 0.3, 0.9}, {0, 1.0, 1.35}, {0, 1.0, 1.7}, {0, 0.3, 1.7}}, 0, 0.07, T, D);
    b.plate({{-0.9, 0, 1.25}, {0.9, 0, 1.4}, {0.9, 0, 1.65}, {-0.9, 0, 1.65}}, 1.0, 0.06, T, D, S);
    pair([&](double sg) { engine(s, sg * 0.28, 0.02, 1.2, 2.0, 0.22); });
    addmarkers(s);
    return s;
}

// F-12c Whisper: the interceptor. A very long needle with canards, a small
// cropped delta, a cross of fins round one large engine.
Ship interceptor() {
    Ship s;
    ModelBuilder &b = s.model;
    body(b,
         {{-3.2, 0.0, 0.02, 0.02, 2},
          {-2.2, 0.0, 0.12, 0.12, 2},
          {-0.8, 0.0, 0.28, 0.28, 2},
          {1.2, 0.0, 0.32, 0.32, 2},
          {2.0, 0.0, 0.34, 0.34, 2}},
         0, 12, D, D);
    canopy(b, -1.3, 0.2, 0.16, 0.16, 0.5);
    wings(b, {{0.15, 0, -2.0}, {0.6, 0, -1.7}, {0.6, 0, -1.55}, {0.15, 0, -1.5}}, 0.0, 0.04, 0, T, D, S);
    wings(b, {{0.25, 0, 0.2}, {1.3, 0, 1.3}, {1.3, 0, 1.6}, {0.25, 0, 1.6}}, 0.0, 0.05, 0, T, D, S);
    for (int k = 0; k < 2; k++) {
        size_t from = b.size();
        b.fin({{0, 0.25, 0.9}, {0, 0.95, 1.65}, {0, 0.95, 1.95}, {0, 0.25, 1.95}}, 0, 0.05, T, D);
        if (k) b.apply(from, [](P3 p) { return rotz(p, 180); });
    }
    engine(s, 0, 0, 1.8, 2.5, 0.32);
    addmarkers(s);
    return s;
}

// FA-10 Archer: the twin-boom fighter. A short crew pod, two long booms
// each with an engine, joined by a wide tailplane.
Ship twinboom() {
    Ship s;
    ModelBuilder &b = s.model;
    body(b,
         {{-2.0, 0.0, 0.05, 0.05, 2},
          {-1.5, 0.02, 0.3, 0.26, 2},
          {-0.4, 0.05, 0.42, 0.36, 2.5},
          {0.4, 0.05, 0.36, 0.3, 2.5},
          {0.8, 0.0, 0.2, 0.18, 2}},
         0, 12, D, D);
    canopy(b, -0.8, 0.33, 0.24, 0.22, 0.55);
    wings(b, {{0.3, 0, -0.5}, {2.2, 0, -0.1}, {2.2, 0, 0.4}, {0.3, 0, 0.5}}, 0.0, 0.08, 3, T, D, S);
    pair([&](double sg) {
        body(b, {{-1.4, 0.05, 0.04, 0.04, 2}, {-1.0, 0.05, 0.17, 0.17, 2}, {1.4, 0.05, 0.2, 0.2, 2}}, sg * 1.15, 10, D,
             D);
        engine(s, sg * 1.15, 0.05, 1.3, 2.0, 0.22);
        b.fin({{0, 0.2, 1.1}, {0, 0.85, 1.5}, {0, 0.85, 1.8}, {0, 0.2, 1.8}}, sg * 1.15, 0.06, T, D);
    });
    b.plate({{-1.15, 0, 1.35}, {1.15, 0, 1.35}, {1.15, 0, 1.7}, {-1.15, 0, 1.7}}, 0.6, 0.06, T, D, S);
    addmarkers(s);
    return s;
}

// EA-11 Wizard: a flat crescent wing with a domed cockpit in its middle and
// two forward prongs, two engines on the trailing edge.
Ship crescent() {
    Ship s;
    ModelBuilder &b = s.model;
    // The wing: an ellipsoid squashed flat.
    b.ellipsoid({0, 0, 0.2}, {2.1, 0.28, 1.3}, 8, 20, [](int i, int, const P3 &) { return i < 4 ? T : S; });
    b.ellipsoid({0, 0.25, -0.1}, {0.5, 0.32, 0.7}, 6, 12, [](int, int, const P3 &) { return C; });
    pair([&](double sg) {
        body(b, {{-2.2, 0.0, 0.03, 0.03, 2}, {-1.2, 0.0, 0.14, 0.1, 2}, {0.0, 0.0, 0.22, 0.14, 2}}, sg * 1.2, 10, G, D);
        engine(s, sg * 0.65, 0.0, 0.6, 1.7, 0.24);
    });
    addmarkers(s);
    return s;
}

// EF-3A: the enemy dart. A dark, angular diamond body with two forward
// mandibles, a glowing eye and fins above and below.
Ship enemydart() {
    Ship s;
    ModelBuilder &b = s.model;
    body(b,
         {{-1.6, 0.0, 0.05, 0.05, 1.2},
          {-0.8, 0.0, 0.45, 0.3, 1.2},
          {0.6, 0.0, 0.55, 0.35, 1.2},
          {1.7, 0.0, 0.25, 0.2, 1.2}},
         0, 8, G, D, D);
    pair([&](double sg) {
        size_t from = b.size();
        body(b, {{-1.2, 0.0, 0.02, 0.02, 2}, {-0.4, 0.0, 0.1, 0.07, 2}, {0.6, 0.0, 0.12, 0.08, 2}}, 0, 8, D, D, D);
        b.apply(from, [&](P3 p) {
            P3 q = roty(p, sg * 14);
            return P3{q.x + sg * 0.85, q.y, q.z - 0.75};
        });
        b.ellipsoid({sg * 0.22, 0.18, -0.9}, {0.1, 0.07, 0.14}, 4, 8, [](int, int, const P3 &) { return G; });
    });
    for (int k = 0; k < 2; k++) {
        size_t from = b.size();
        b.fin({{0, 0.2, -0.1}, {0, 0.9, 1.0}, {0, 0.9, 1.3}, {0, 0.2, 1.5}}, 0, 0.05, T, D);
        if (k) b.apply(from, [](P3 p) { return rotz(p, 180); });
    }
    engine(s, 0, 0, 1.5, 2.0, 0.2);
    addmarkers(s);
    return s;
}

// EF-5: the enemy trident. Three hulls side by side, the middle one longest,
// on a swept cross wing; three engines.
Ship enemytrident() {
    Ship s;
    ModelBuilder &b = s.model;
    body(b,
         {{-2.4, 0.0, 0.04, 0.04, 2}, {-1.6, 0.0, 0.22, 0.2, 3}, {0.6, 0.0, 0.3, 0.26, 3}, {1.5, 0.0, 0.26, 0.22, 3}},
         0, 10, G, D);
    canopy(b, -0.9, 0.22, 0.16, 0.14, 0.4);
    pair([&](double sg) {
        body(b, {{-1.4, 0.0, 0.03, 0.03, 2}, {-0.8, 0.0, 0.16, 0.15, 3}, {1.2, 0.0, 0.2, 0.18, 3}}, sg * 1.2, 10, G, D);
        engine(s, sg * 1.2, 0.0, 1.1, 1.6, 0.17);
    });
    wings(b, {{0.2, 0, -0.3}, {1.9, 0, 0.4}, {1.9, 0, 0.9}, {0.2, 0, 0.7}}, 0.0, 0.07, 0, T, D, S);
    engine(s, 0, 0, 1.3, 1.6, 0.22);
    addmarkers(s);
    return s;
}

// The moving drone: a ball with an equator band, three spikes, a red eye
// ahead and one small thruster behind.
Ship drone() {
    Ship s;
    ModelBuilder &b = s.model;
    b.ellipsoid({0, 0, 0}, {0.8, 0.8, 0.8}, 8, 14, [](int i, int, const P3 &) { return i < 4 ? T : S; });
    b.cylinder(0, 0, -0.16, 0.16, 0.86, 0.86, 16, D, D, D);
    b.apply(b.size() - 16 * 4, [](P3 p) { return rotx(p, 90); });
    b.ellipsoid({0, 0.05, -0.72}, {0.22, 0.22, 0.14}, 4, 10, [](int, int, const P3 &) { return G; });
    for (int k = 0; k < 3; k++) {
        size_t from = b.size();
        b.cylinder(0, 0, -1.5, -0.6, 0.01, 0.05, 6, D, D, D);
        b.apply(from, [&](P3 p) { return rotz(rotx(p, -90 + 35), k * 120.0); });
    }
    engine(s, 0, 0, 0.5, 1.0, 0.22);
    addmarkers(s);
    return s;
}

// Turrets stand on a base below them (-y) and aim along -z.
void turretbase(ModelBuilder &b) {
    b.cylinder(0, 0, -0.2, 0.2, 0.9, 1.0, 12, S, D, D);
    b.apply(b.size() - 12 * 4, [](P3 p) { return P3{p.x, -p.z - 0.8, p.y}; });
    b.cylinder(0, 0, -0.5, 0.5, 0.3, 0.35, 10, D, D, D);
    b.apply(b.size() - 10 * 4, [](P3 p) { return P3{p.x, -p.z - 0.3, p.y}; });
}

// The gun cannon (and the nuke gun): a squat armoured housing with two
// long barrels.
ModelBuilder cannon() {
    ModelBuilder b;
    turretbase(b);
    body(b, {{-0.7, 0.15, 0.3, 0.2, 4}, {-0.4, 0.2, 0.6, 0.4, 4}, {0.5, 0.2, 0.6, 0.4, 4}, {0.7, 0.15, 0.45, 0.3, 4}},
         0, 12, D, D);
    pair([&](double sg) {
        b.cylinder(sg * 0.25, 0.2, -2.0, -0.5, 0.08, 0.1, 8, D, G, D);
        b.cylinder(sg * 0.25, 0.2, -1.0, -0.8, 0.13, 0.13, 8, S, D, D);
    });
    b.ellipsoid({0.3, 0.55, 0.1}, {0.12, 0.1, 0.16}, 4, 8, [](int, int, const P3 &) { return C; });
    return b;
}

// The Phalanx cannon: a dome carrying a cluster of six barrels and a radar
// block on top.
ModelBuilder phalanx() {
    ModelBuilder b;
    turretbase(b);
    b.ellipsoid({0, 0.2, 0}, {0.6, 0.55, 0.6}, 6, 14, [](int i, int, const P3 &) { return i < 3 ? T : S; });
    b.cylinder(0, 0.15, -0.9, -0.3, 0.22, 0.25, 10, D, D, D);
    for (int k = 0; k < 6; k++) {
        double a = k * M_PI / 3;
        b.cylinder(0.12 * std::cos(a), 0.15 + 0.12 * std::sin(a), -1.8, -0.9, 0.045, 0.045, 6, D, G, D);
    }
    b.plate({{-0.3, 0, -0.2}, {0.3, 0, -0.2}, {0.3, 0, 0.3}, {-0.3, 0, 0.3}}, 0.8, 0.25, T, S, D);
    b.plate({{-0.45, 0, -0.05}, {0.45, 0, -0.05}, {0.45, 0, 0.05}, {-0.45, 0, 0.05}}, 1.0, 0.3, G, D, D);
    return b;
}

// The EMD turret: a pillar with a dish that throws the shockwave, its face
// glowing, an emitter spike in the middle.
ModelBuilder emdturret() {
    ModelBuilder b;
    turretbase(b);
    b.ellipsoid({0, 0.1, 0}, {0.5, 0.4, 0.5}, 6, 12, [](int i, int, const P3 &) { return i < 3 ? T : S; });
    // The dish: a shallow cone opening forward.
    std::vector<P3> back = ModelBuilder::ellipse(16, 0, 0.3, -0.3, 0.15, 0.15);
    std::vector<P3> rim = ModelBuilder::ellipse(16, 0, 0.3, -1.1, 0.85, 0.85);
    std::vector<P3> lip = ModelBuilder::ellipse(16, 0, 0.3, -1.0, 0.75, 0.75);
    b.loft({back, rim, lip}, [](int i, int, const P3 &) { return i >= 2 ? G : (i == 0 ? S : D); });
    b.cylinder(0, 0.3, -1.45, -1.0, 0.015, 0.05, 6, D, G, D);
    return b;
}

// The team flag (also the stationary drone and the shield pack): a pole
// with a ball, a waving banner in the team's colour.
ModelBuilder flagmodel() {
    ModelBuilder b;
    b.cylinder(0, 0, -1.0, 1.0, 0.04, 0.04, 8, D, D, D);
    b.apply(0, [](P3 p) { return P3{p.x, -p.z, p.y}; });
    b.ellipsoid({0, 1.05, 0}, {0.09, 0.09, 0.09}, 4, 8, [](int, int, const P3 &) { return G; });
    b.cylinder(0, 0, -0.15, 0.15, 0.3, 0.35, 10, D, D, D);
    b.apply(b.size() - 10 * 4, [](P3 p) { return P3{p.x, -p.z - 0.95, p.y}; });
    // The banner waves along x, a strip of quads with a little thickness.
    const int n = 8;
    std::vector<P3> front, back;
    for (int k = 0; k <= n; k++) {
        double x = 0.04 + 1.25 * k / n;
        double z = 0.1 * std::sin(k * 0.9);
        double h = 0.75 - 0.2 * k / n;
        front.push_back({x, 0.95, z});
        back.push_back({x, 0.95 - h, z});
    }
    for (int k = 0; k < n; k++) {
        for (double dz : {-0.015, 0.015}) {
            P3 a = {front[k].x, front[k].y, front[k].z + dz},
               bb = {front[k + 1].x, front[k + 1].y, front[k + 1].z + dz};
            P3 c = {back[k + 1].x, back[k + 1].y, back[k + 1].z + dz}, d = {back[k].x, back[k].y, back[k].z + dz};
            int kind = (k % 2) ? T : S;
            if (dz > 0) {
                b.tri(a, d, c, kind);
                b.tri(a, c, bb, kind);
            } else {
                b.tri(a, bb, c, kind);
                b.tri(a, c, d, kind);
            }
        }
    }
    return b;
}

// A small missile along z at (x, y): body, nose, four fins.
void missile(ModelBuilder &b, double x, double y, double z0, double len, double r) {
    b.cylinder(x, y, z0 + len * 0.2, z0 + len, r, r, 8, T, D, G);
    b.cylinder(x, y, z0, z0 + len * 0.2, 0.005, r, 8, G, G, G);
    for (int k = 0; k < 2; k++) {
        size_t from = b.size();
        b.plate({{-r * 2.6, 0, z0 + len * 0.78},
                 {r * 2.6, 0, z0 + len * 0.78},
                 {r * 2.6, 0, z0 + len},
                 {-r * 2.6, 0, z0 + len}},
                0, r * 0.3, S, D, S);
        b.apply(from, [&](P3 p) {
            P3 q = rotz(p, 45 + 90 * k);
            return P3{q.x + x, q.y + y, q.z};
        });
    }
}

// The missile-rack power-up: four missiles on a pallet.
ModelBuilder rackpup() {
    ModelBuilder b;
    b.plate({{-0.7, 0, -0.9}, {0.7, 0, -0.9}, {0.7, 0, 0.9}, {-0.7, 0, 0.9}}, -0.25, 0.12, D, G, D);
    for (int k = 0; k < 4; k++) {
        double x = -0.45 + 0.3 * k;
        missile(b, x, k % 2 ? 0.1 : 0.0, -1.0, 1.9, 0.1);
    }
    return b;
}

// The nuke in flight: a fat bomb with a ring tail and a hazard band.
ModelBuilder nuke() {
    ModelBuilder b;
    body(b,
         {{-1.7, 0, 0.05, 0.05, 2},
          {-1.3, 0, 0.45, 0.45, 2},
          {-0.6, 0, 0.65, 0.65, 2},
          {0.5, 0, 0.65, 0.65, 2},
          {1.1, 0, 0.35, 0.35, 2},
          {1.5, 0, 0.15, 0.15, 2}},
         0, 16, G, D);
    b.cylinder(0, 0, -0.3, 0.0, 0.67, 0.67, 16, G, D, D);
    for (int k = 0; k < 4; k++) {
        size_t from = b.size();
        b.plate({{0.1, 0, 0.9}, {0.75, 0, 1.2}, {0.75, 0, 1.7}, {0.1, 0, 1.6}}, 0, 0.05, T, D, S);
        b.apply(from, [&](P3 p) { return rotz(p, 45 + 90 * k); });
    }
    std::vector<P3> a = ModelBuilder::ellipse(16, 0, 0, 1.25, 0.8, 0.8);
    std::vector<P3> c = ModelBuilder::ellipse(16, 0, 0, 1.7, 0.8, 0.8);
    std::vector<P3> d = ModelBuilder::ellipse(16, 0, 0, 1.7, 0.72, 0.72);
    std::vector<P3> e = ModelBuilder::ellipse(16, 0, 0, 1.25, 0.72, 0.72);
    b.loft(
        {a, c, d, e, a}, [](int, int, const P3 &) { return S; }, 0);
    return b;
}

// The HiVE carrier, stretched four times along z when drawn: a stubby body
// that becomes a long missile, with four fins and a bright nose.
ModelBuilder hive() {
    ModelBuilder b;
    body(b, {{-0.5, 0, 0.02, 0.02, 2}, {-0.38, 0, 0.2, 0.2, 2}, {0.4, 0, 0.25, 0.25, 2}, {0.5, 0, 0.2, 0.2, 2}}, 0, 12,
         G, G);
    for (int k = 0; k < 4; k++) {
        size_t from = b.size();
        b.plate({{0.15, 0, 0.2}, {0.6, 0, 0.35}, {0.6, 0, 0.5}, {0.15, 0, 0.5}}, 0, 0.04, T, D, S);
        b.apply(from, [&](P3 p) { return rotz(p, 45 + 90 * k); });
    }
    return b;
}

// The EMD shell: a faceted dome facing forward; the client draws it twice,
// the second turned round, to make the whole sphere.
ModelBuilder empdome() {
    ModelBuilder b;
    const int stacks = 6, slices = 18;
    auto at = [&](int i, int j) {
        double phi = 0.5 * M_PI * i / stacks, th = 2.0 * M_PI * j / slices;
        return P3{std::sin(phi) * std::cos(th), std::sin(phi) * std::sin(th), -std::cos(phi)};
    };
    for (int i = 0; i < stacks; i++)
        for (int j = 0; j < slices; j++) {
            P3 a = at(i, j), c = at(i + 1, j), d = at(i + 1, j + 1), e = at(i, j + 1);
            int k = (i + j) % 2 ? T : S;
            if (i > 0) b.tri(a, e, d, k);
            b.tri(a, d, c, k);
        }
    return b;
}

// The blast ring of a dying ship: a flat ring in the x-z plane facing up.
ModelBuilder shockwave() {
    ModelBuilder b;
    const int n = 32;
    for (int j = 0; j < n; j++) {
        double a = 2 * M_PI * j / n, c = 2 * M_PI * (j + 1) / n;
        P3 i0 = {0.55 * std::cos(a), 0, 0.55 * std::sin(a)}, i1 = {0.55 * std::cos(c), 0, 0.55 * std::sin(c)};
        P3 o0 = {std::cos(a), 0, std::sin(a)}, o1 = {std::cos(c), 0, std::sin(c)};
        b.tri(i0, i1, o1, T);
        b.tri(i0, o1, o0, T);
    }
    return b;
}

// The jump gate: a thick ring in the x-z plane with eight beacon blocks.
ModelBuilder gatering() {
    ModelBuilder b;
    b.torus(0.86, 0.12, 32, 8, [](int, int j, const P3 &) { return (j >= 2 && j <= 5) ? S : T; });
    for (int k = 0; k < 8; k++) {
        size_t from = b.size();
        b.cylinder(0, 0, -0.1, 0.1, 0.16, 0.16, 6, D, G, G);
        b.apply(from, [&](P3 p) { return roty(P3{p.x + 0.86, p.y, p.z}, k * 45.0); });
    }
    return b;
}

// The gate's surface: a disc in the x-z plane seen from both sides.
ModelBuilder gatesurface() {
    ModelBuilder b;
    const int n = 32;
    for (int j = 0; j < n; j++) {
        double a = 2 * M_PI * j / n, c = 2 * M_PI * (j + 1) / n;
        P3 o = {0, 0, 0}, p = {std::cos(a), 0, std::sin(a)}, q = {std::cos(c), 0, std::sin(c)};
        b.tri(o, q, p, T);
        b.tri(o, p, q, T);
    }
    return b;
}

// The arena shells are seen from inside: their faces look inward. Each quad
// is two triangles in the order the tiling texture rule expects.
ModelBuilder arenasphere() {
    ModelBuilder b;
    const int stacks = 10, slices = 16;
    auto at = [&](int i, int j) {
        double phi = M_PI * i / stacks, th = 2 * M_PI * j / slices;
        return P3{std::sin(phi) * std::cos(th), std::cos(phi), std::sin(phi) * std::sin(th)};
    };
    for (int i = 0; i < stacks; i++)
        for (int j = 0; j < slices; j++) {
            P3 tl = at(i, j), tr = at(i, j + 1), bl = at(i + 1, j), br = at(i + 1, j + 1);
            b.tri(tl, tr, bl, T);
            b.tri(br, bl, tr, T);
        }
    if (b.signedvolume(0) > 0) b.flip(0);
    return b;
}

ModelBuilder arenacylinder() {
    ModelBuilder b;
    const int slices = 20, stacks = 6;
    const double r = 0.6, h = 0.8;
    auto at = [&](int i, int j) {
        double th = 2 * M_PI * j / slices;
        return P3{r * std::cos(th), r * std::sin(th), -h + 2 * h * i / stacks};
    };
    for (int i = 0; i < stacks; i++)
        for (int j = 0; j < slices; j++) {
            P3 tl = at(i, j), tr = at(i, j + 1), bl = at(i + 1, j), br = at(i + 1, j + 1);
            b.tri(tl, bl, tr, T);
            b.tri(br, tr, bl, T);
        }
    // End caps, in rings so each face stays a fair tile of the skin.
    for (int end = 0; end < 2; end++) {
        double z = end ? h : -h;
        for (int j = 0; j < slices; j++) {
            double a = 2 * M_PI * j / slices, c = 2 * M_PI * (j + 1) / slices;
            P3 o = {0, 0, z}, p = {r * std::cos(a), r * std::sin(a), z}, q = {r * std::cos(c), r * std::sin(c), z};
            if (end)
                b.tri(o, q, p, T);
            else
                b.tri(o, p, q, T);
            b.tri({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, trihidden);  // keeps the tiling rule's pairs in step
        }
    }
    if (b.signedvolume(0) > 0) b.flip(0);
    return b;
}

// A rock: a subdivided octahedron pushed in and out by smooth deterministic
// noise, so no two faces line up.
ModelBuilder rock(uint32_t seed, int depth, double roughness, int angular) {
    Noise noise = {seed};
    std::vector<P3> dirs;
    double bumps[6][4];
    for (auto &bm : bumps)
        for (double &v : bm) v = noise.next();
    std::vector<std::array<P3, 3>> faces;
    const P3 o[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const int f[8][3] = {{0, 2, 4}, {4, 2, 1}, {1, 2, 5}, {5, 2, 0}, {4, 3, 0}, {1, 3, 4}, {5, 3, 1}, {0, 3, 5}};
    for (const auto &t : f) faces.push_back({o[t[0]], o[t[1]], o[t[2]]});
    auto unit = [](P3 p) {
        double l = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        return P3{p.x / l, p.y / l, p.z / l};
    };
    for (int d = 0; d < depth; d++) {
        std::vector<std::array<P3, 3>> next;
        for (const auto &t : faces) {
            P3 ab = unit({t[0].x + t[1].x, t[0].y + t[1].y, t[0].z + t[1].z});
            P3 bc = unit({t[1].x + t[2].x, t[1].y + t[2].y, t[1].z + t[2].z});
            P3 ca = unit({t[2].x + t[0].x, t[2].y + t[0].y, t[2].z + t[0].z});
            next.push_back({t[0], ab, ca});
            next.push_back({ab, t[1], bc});
            next.push_back({ca, bc, t[2]});
            next.push_back({ab, bc, ca});
        }
        faces = next;
    }
    // Radius by direction: a few broad lobes, then finer ripples.
    auto radius = [&](P3 p) {
        double r = 1.0;
        for (int k = 0; k < 6; k++) {
            P3 axis = unit({bumps[k][0] - 0.5, bumps[k][1] - 0.5, bumps[k][2] - 0.5});
            double dp = p.x * axis.x + p.y * axis.y + p.z * axis.z;
            r += roughness * (bumps[k][3] - 0.35) * std::pow(std::max(0.0, dp), 3.0);
        }
        r += 0.05 * roughness * std::sin(7 * p.x + 3 * bumps[0][0]) * std::cos(5 * p.y + 2 * bumps[1][1]);
        if (angular) r = std::round(r * 6.0) / 6.0 + 0.02 * std::sin(13 * p.z);
        return r;
    };
    ModelBuilder b;
    for (const auto &t : faces) {
        P3 q[3];
        for (int k = 0; k < 3; k++) {
            double r = radius(t[k]);
            q[k] = {t[k].x * r * 1.0, t[k].y * r * (angular ? 0.8 : 0.75), t[k].z * r * 1.15};
        }
        b.tri(q[0], q[1], q[2], T);
    }
    return b;
}

// Every model with an odd number of triangles gets one hidden triangle, so
// the alternation that the tiling rule follows starts every model afresh.
TriMesh finish(ModelBuilder &b) {
    if (b.mesh.triangles.size() % 2) b.tri({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, trihidden);
    b.normalise();
    return b.mesh;
}

TriMesh finishship(Ship &s, double *factor) {
    if (s.model.mesh.triangles.size() % 2) s.model.tri({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, trihidden);
    *factor = s.model.normalise();
    return s.model.mesh;
}

}  // namespace

std::vector<NamedModel> buildmodels() {
    std::vector<NamedModel> out;
    auto add = [&](const char *file, TriMesh mesh) { out.push_back({file, mesh}); };
    // A ship, then its flame drawn with the class's flame scale.
    auto ship = [&](const char *file, const char *flamefile, Ship s, double flamescale) {
        double factor = 1.0;
        add(file, finishship(s, &factor));
        if (flamefile) {
            ModelBuilder f;
            f.mesh = flame(s, factor, flamescale);
            add(flamefile, finish(f));
        }
    };
    ship("flydrone.tri", "flydronexh.tri", drone(), 1.0);
    {
        ModelBuilder b = arenasphere();
        add("sphere.tri", finish(b));
    }
    {
        ModelBuilder b = emdturret();
        add("emdturret.tri", finish(b));
    }
    {
        ModelBuilder b = rock(7u, 3, 0.9, 1);
        add("junk.tri", finish(b));
    }
    ship("NMYmsl2.tri", "NMYmsl2_exh.tri", enemytrident(), 1.0);
    {
        ModelBuilder b = shockwave();
        add("shockwave.tri", finish(b));
    }
    ship("falc1.tri", "falc1_exh.tri", lightfighter(), 1.0);
    {
        ModelBuilder b = rock(1234u, 3, 1.1, 0);
        add("ast2.tri", finish(b));
    }
    ship("falc2.tri", "falc2_exh.tri", heavyfighter(), 1.0);
    ship("falc2c.tri", "falc2c_exh.tri", heavycockpit(), 1.0);
    {
        ModelBuilder b = cannon();
        add("cannon.tri", finish(b));
    }
    ship("falc3.tri", "falc3_exh.tri", strikecraft(), 1.0);
    ship("NMYmsl.tri", "NMYmsl_exh.tri", enemydart(), 1.0);
    {
        ModelBuilder b = phalanx();
        add("autoturret.tri", finish(b));
    }
    {
        ModelBuilder b = nuke();
        add("nukem.tri", finish(b));
    }
    ship("fourth.tri", "fourth_exh.tri", interceptor(), 1.2);
    ship("keshship1.tri", "kesh1_exh.tri", twinboom(), 1.2);
    {
        ModelBuilder b = gatering();
        add("teleport.tri", finish(b));
    }
    {
        ModelBuilder b = gatesurface();
        add("teleport1a.tri", finish(b));
    }
    ship("nova.tri", "nova_exh.tri", crescent(), 1.5);
    {
        ModelBuilder b = hive();
        add("hive.tri", finish(b));
    }
    {
        ModelBuilder b = empdome();
        add("EMP.tri", finish(b));
    }
    {
        ModelBuilder b = flagmodel();
        add("flag.tri", finish(b));
    }
    {
        ModelBuilder b = rackpup();
        add("rackpup.tri", finish(b));
    }
    {
        ModelBuilder b = arenacylinder();
        add("cylinder2.tri", finish(b));
    }
    return out;
}

int writemodels(const std::string &dir) {
    int ok = 1;
    for (const NamedModel &m : buildmodels()) {
        std::string path = dir + "/" + m.file;
        ok = wrote(path, writetrifile(path.c_str(), m.mesh)) && ok;
    }
    return ok;
}
