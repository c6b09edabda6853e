// The generator's small modelling kit: closed parts (lofts of cross-section
// rings, extruded plates, spheres, tori) added to a ".tri" mesh with a kind
// per face, each part wound so its faces look outward, then the whole model
// scaled to the unit sphere the client expects.
#pragma once
#include <functional>
#include <vector>

#include "formats/tri.h"

struct P3 {
    double x, y, z;
};

// Chooses a kind for the face between ring i and i + 1 at ring point j
// (for caps, i is -1 at the first ring and the ring count at the last).
typedef std::function<int(int i, int j, const P3 &centre)> KindRule;

struct ModelBuilder {
    TriMesh mesh;

    void tri(P3 a, P3 b, P3 c, int kind);
    // A closed part made of rings of equal size: quads between rings, fans
    // over the two ends unless `open`; wound outward whatever the order of
    // the rings and their points.
    void loft(const std::vector<std::vector<P3>> &rings, const KindRule &kind, int capped = 1);
    // A convex outline in the x-z plane, `thick` high around y0 and mirrored
    // nowhere: wings, fins (after rotation) and plates.
    void plate(const std::vector<P3> &outline, double y0, double thick, int topkind, int edgekind, int bottomkind);
    // A vertical fin: outline in the z-y plane at x0, `thick` wide.
    void fin(const std::vector<P3> &outline, double x0, double thick, int sidekind, int edgekind);
    // A ring of n points: ellipse radii rx, ry round (cx, cy) at z.
    static std::vector<P3> ellipse(int n, double cx, double cy, double z, double rx, double ry);
    // An ellipsoid (lat-long) round c with radii r; kind by its rule on the
    // stack (i) and slice (j).
    void ellipsoid(P3 c, P3 r, int stacks, int slices, const KindRule &kind);
    // A torus round the y axis: ring radius big, tube radius small.
    void torus(double big, double small, int segments, int sides, const KindRule &kind);
    // A short cylinder along z from z0 to z1 (nozzle, barrel, pod).
    void cylinder(double cx, double cy, double z0, double z1, double r0, double r1, int n, int sidekind, int frontkind,
                  int backkind);
    // The exhaust marker: a small triangle at the nozzle (cx, cy, z) facing
    // back, whose last corner sets the model's exhaust offset.
    void marker(double cx, double cy, double z, double r);

    // Moves every corner of triangles [from, end): a part built in its own
    // frame put in place (turned, tilted, mirrored by a caller that also
    // turns the faces over).
    void apply(size_t from, const std::function<P3(P3)> &move);
    size_t size() const { return mesh.triangles.size(); }
    // Volume enclosed by triangles [from, end) of a closed part: positive
    // when its faces look outward.
    double signedvolume(size_t from) const;
    // Faces of triangles [from, end) turned over (a part seen from inside).
    void flip(size_t from);
    // Scales every corner so the farthest lies exactly 1 from the origin;
    // returns the factor.
    double normalise();
};

// A rotation of a point about the x, y or z axis by degrees.
P3 rotx(P3 p, double deg);
P3 roty(P3 p, double deg);
P3 rotz(P3 p, double deg);

struct NamedModel {
    const char *file;
    TriMesh mesh;
};

// Every model the client loads, built in memory, in the client's order.
std::vector<NamedModel> buildmodels();
