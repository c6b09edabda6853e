// The modelling kit of the generator's models (see modelsbuild.h).
#include "tools/modelsbuild.h"

#include <algorithm>
#include <cmath>

namespace {

// Builds models as triangle lists: shape methods generate corner points, tri() stores them with a
// kind, and later steps edit the stored corners in place. A part is addressed by the triangle
// count taken before it was added, so apply, flip and signedvolume work from that index to the end
// of the mesh and must run before another part is appended. Closed lofts and ellipsoids are wound
// first and then turned over if their signed volume is negative. normalise() rescales the whole
// mesh, so it belongs after the last part.
P3 sub(P3 a, P3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
P3 cross(P3 a, P3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(P3 a, P3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

P3 corner(const TriTriangle &t, int c) { return {t.v[c * 3], t.v[c * 3 + 1], t.v[c * 3 + 2]}; }

// The plain mean of the ring's points. The ring needs at least one point, since an empty one would
// divide zero by zero.
P3 centroid(const std::vector<P3> &ring) {
    P3 c = {0, 0, 0};
    for (const P3 &p : ring) c = {c.x + p.x, c.y + p.y, c.z + p.z};
    double n = double(ring.size());
    return {c.x / n, c.y / n, c.z / n};
}

}  // namespace

// Positive angles carry +y towards +z here, +z towards +x in roty and +x towards +y in rotz.
P3 rotx(P3 p, double deg) {
    double a = deg * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    return {p.x, p.y * c - p.z * s, p.y * s + p.z * c};
}
P3 roty(P3 p, double deg) {
    double a = deg * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    return {p.x * c + p.z * s, p.y, -p.x * s + p.z * c};
}
P3 rotz(P3 p, double deg) {
    double a = deg * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    return {p.x * c - p.y * s, p.x * s + p.y * c, p.z};
}

void ModelBuilder::tri(P3 a, P3 b, P3 c, int kind) {
    TriTriangle t;
    const P3 p[3] = {a, b, c};
    for (int k = 0; k < 3; k++) {
        // Corners are computed in double and narrowed to float only when stored, nine values in
        // corner order.
        t.v[k * 3] = float(p[k].x);
        t.v[k * 3 + 1] = float(p[k].y);
        t.v[k * 3 + 2] = float(p[k].z);
    }
    t.kind = kind;
    mesh.triangles.push_back(t);
}

// Rotations and shifts keep the winding, but a mirroring move reverses it, so such a caller must
// also flip the same range.
void ModelBuilder::apply(size_t from, const std::function<P3(P3)> &move) {
    for (size_t i = from; i < mesh.triangles.size(); i++) {
        TriTriangle &t = mesh.triangles[i];
        for (int c = 0; c < 3; c++) {
            P3 p = move(corner(t, c));
            t.v[c * 3] = float(p.x);
            t.v[c * 3 + 1] = float(p.y);
            t.v[c * 3 + 2] = float(p.z);
        }
    }
}

void ModelBuilder::flip(size_t from) {
    for (size_t i = from; i < mesh.triangles.size(); i++) {
        TriTriangle &t = mesh.triangles[i];
        // Swapping the second and third corners reverses the winding and leaves the first corner
        // in place.
        for (int k = 0; k < 3; k++) std::swap(t.v[3 + k], t.v[6 + k]);
    }
}

double ModelBuilder::signedvolume(size_t from) const {
    double volume = 0.0;
    for (size_t i = from; i < mesh.triangles.size(); i++) {
        const TriTriangle &t = mesh.triangles[i];
        // Each face adds six times the signed volume of the tetrahedron it forms with the origin.
        // On a closed part the excess cancels wherever the origin lies. For the face (1,0,0),
        // (0,1,0), (0,0,1) the term is 1, which gives 1/6 after the division.
        volume += dot(corner(t, 0), cross(corner(t, 1), corner(t, 2)));
    }
    return volume / 6.0;
}

// A closed part whose signed volume is negative is inside out: turn it over.
static void orient(ModelBuilder *b, size_t from) {
    if (b->signedvolume(from) < 0.0) b->flip(from);
}

void ModelBuilder::loft(const std::vector<std::vector<P3>> &rings, const KindRule &kind, int capped) {
    // Taken before any triangle is added, so that orient() judges and turns this part alone.
    size_t from = mesh.triangles.size();
    const int nr = int(rings.size());
    // The first ring sets the point count for all of them, so there must be at least one ring and
    // the others must be as long.
    const int n = int(rings[0].size());
    for (int i = 0; i + 1 < nr; i++) {
        P3 c = centroid(rings[i]);
        for (int j = 0; j < n; j++) {
            // The modulo joins the last point back to the first. Two capped rings of 4 points give
            // 8 side triangles and 8 cap triangles.
            const P3 &a = rings[i][j], &b = rings[i][(j + 1) % n];
            const P3 &cc = rings[i + 1][(j + 1) % n], &d = rings[i + 1][j];
            int k = kind(i, j, c);
            tri(a, b, cc, k);
            tri(a, cc, d, k);
        }
    }
    if (capped) {
        for (int end = 0; end < 2; end++) {
            const std::vector<P3> &ring = rings[end ? nr - 1 : 0];
            P3 c = centroid(ring);
            int k = kind(end ? nr - 1 : -1, 0, c);
            // The two ends turn opposite ways so the whole part winds alike.
            for (int j = 0; j < n; j++) {
                if (end)
                    tri(c, ring[j], ring[(j + 1) % n], k);
                else
                    tri(c, ring[(j + 1) % n], ring[j], k);
            }
        }
    }
    orient(this, from);
}

void ModelBuilder::plate(const std::vector<P3> &outline, double y0, double thick, int topkind, int edgekind,
                         int bottomkind) {
    std::vector<P3> top, bottom;
    for (const P3 &p : outline) {
        top.push_back({p.x, y0 + thick / 2, p.z});
        bottom.push_back({p.x, y0 - thick / 2, p.z});
    }
    // With two rings the rule sees -1 for the first cap, 0 for the sides and 1 for the last cap,
    // hence top, edge and bottom. The caps are fans from the centroid, which is why the outline
    // should be convex.
    loft({top, bottom}, [&](int i, int, const P3 &) { return i < 0 ? topkind : (i >= 1 ? bottomkind : edgekind); });
}

void ModelBuilder::fin(const std::vector<P3> &outline, double x0, double thick, int sidekind, int edgekind) {
    std::vector<P3> left, right;
    for (const P3 &p : outline) {
        left.push_back({x0 - thick / 2, p.y, p.z});
        right.push_back({x0 + thick / 2, p.y, p.z});
    }
    // Both caps are the broad faces of the fin, so -1 and 1 share one kind.
    loft({left, right}, [&](int i, int, const P3 &) { return (i < 0 || i >= 1) ? sidekind : edgekind; });
}

std::vector<P3> ModelBuilder::ellipse(int n, double cx, double cy, double z, double rx, double ry) {
    std::vector<P3> r;
    for (int j = 0; j < n; j++) {
        double a = 2.0 * M_PI * j / n;
        r.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a), z});
    }
    return r;
}

void ModelBuilder::ellipsoid(P3 c, P3 r, int stacks, int slices, const KindRule &kind) {
    size_t from = mesh.triangles.size();
    // Stack 0 is the +y pole and stack `stacks` the -y pole. Slices wrap through the angle, so j +
    // 1 needs no modulo.
    auto at = [&](int i, int j) {
        double phi = M_PI * i / stacks, th = 2.0 * M_PI * j / slices;
        return P3{c.x + r.x * std::sin(phi) * std::cos(th), c.y + r.y * std::cos(phi),
                  c.z + r.z * std::sin(phi) * std::sin(th)};
    };
    for (int i = 0; i < stacks; i++)
        for (int j = 0; j < slices; j++) {
            P3 a = at(i, j), b = at(i, j + 1), d = at(i + 1, j), e = at(i + 1, j + 1);
            int k = kind(i, j, c);
            // At the first stack a and b coincide at the pole, and at the last d and e do, so the
            // triangle that would have no area is left out. With 4 stacks and 8 slices this makes
            // 8 + 16 + 16 + 8 = 48 triangles.
            if (i > 0) tri(a, e, b, k);
            if (i + 1 < stacks) tri(a, d, e, k);
        }
    orient(this, from);
}

void ModelBuilder::torus(double big, double small, int segments, int sides, const KindRule &kind) {
    auto at = [&](int i, int j) {
        double u = 2.0 * M_PI * i / segments, v = 2.0 * M_PI * j / sides;
        double rr = big + small * std::cos(v);
        return P3{rr * std::cos(u), small * std::sin(v), rr * std::sin(u)};
    };
    // Wound by hand: a torus is not convex, so the volume check cannot
    // judge it; each face looks away from its tube's centre line.
    for (int i = 0; i < segments; i++)
        for (int j = 0; j < sides; j++) {
            P3 a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            // The half step puts the reference point on the tube's centre line midway along the
            // segment, level with the middle of the face.
            double u = 2.0 * M_PI * (i + 0.5) / segments;
            P3 axis = {big * std::cos(u), 0, big * std::sin(u)};
            P3 mid = {(a.x + c.x) / 2, (a.y + c.y) / 2, (a.z + c.z) / 2};
            P3 n = cross(sub(b, a), sub(c, b));
            int k = kind(i, j, axis);
            // A normal pointing away from the centre line keeps the order a, b, c, d; otherwise
            // both triangles are reversed.
            if (dot(n, sub(mid, axis)) >= 0) {
                tri(a, b, c, k);
                tri(a, c, d, k);
            } else {
                tri(a, c, b, k);
                tri(a, d, c, k);
            }
        }
}

void ModelBuilder::cylinder(double cx, double cy, double z0, double z1, double r0, double r1, int n, int sidekind,
                            int frontkind, int backkind) {
    std::vector<P3> a = ellipse(n, cx, cy, z0, r0, r0), b = ellipse(n, cx, cy, z1, r1, r1);
    // frontkind goes to the cap at z0 and backkind to the cap at z1.
    loft({a, b}, [&](int i, int, const P3 &) { return i < 0 ? frontkind : (i >= 1 ? backkind : sidekind); });
}

void ModelBuilder::marker(double cx, double cy, double z, double r) {
    // The corner order matters here: a flip covering this triangle would exchange its last corner
    // with its second.
    tri({cx + r, cy, z}, {cx, cy + r, z}, {cx - r, cy - r, z}, triexhaust);
}

double ModelBuilder::normalise() {
    double far = 0.0;
    for (const TriTriangle &t : mesh.triangles)
        for (int c = 0; c < 3; c++) far = std::max(far, std::sqrt(dot(corner(t, c), corner(t, c))));
    // An empty mesh, or one with all corners at the origin, is left as it is and reports a factor
    // of 1.
    if (!(far > 0.0)) return 1.0;
    for (TriTriangle &t : mesh.triangles)
        for (float &f : t.v) f = float(f / far);
    // With the farthest corner at distance 4, every coordinate is divided by 4 and 0.25 is
    // returned.
    return 1.0 / far;
}
