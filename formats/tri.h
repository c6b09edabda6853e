// ".tri" triangle meshes: the text reader and writer, and the GL-free half of
// compiling a mesh (normalising, bounds, face and smooth normals, texture
// coordinates by rule) into the interleaved vertices the client hands to GL.
// The generator, the client, the tests and the fuzzer share all of it.
//
// A file is a run of records of nine numbers (three corners) and one colour
// word that gives the triangle its kind:
//   "0x0" 0 (left out), "0xFF0000" 2 (side mapping), "0xFF" 3, "0xFF00" 4,
//   "0xFFFF00" 5 (fixed texels), "0xEE80EE" 6 (exhaust marker),
//   any other word 1 (top mapping; the writer uses "0xFFFFFF").
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A model holds at most this many triangles; records beyond are counted in
// `TriMesh::dropped` and left out.
constexpr int maxtritriangles = 800;
// Longest word kept from a file; a longer number is no number, a longer
// colour word is "any other word".
constexpr size_t maxtriword = 63;
// A larger file is refused whole: 800 records never need a tenth of this.
constexpr size_t maxtrifilebytes = 4u << 20;
// Largest coordinate a model may hold; a larger one is no number. Raw
// models are drawn unscaled, and texture coordinates multiply them, so a
// coordinate near the float limit would come out infinite.
constexpr float maxtricoordinate = 1.0e6f;

enum TriKind {
    trihidden = 0,
    tritop = 1,
    triside = 2,
    triblue = 3,     // fixed texel (0.05, 0.95)
    trigreen = 4,    // fixed texel (0.98, 0.98)
    triyellow = 5,   // fixed texel (0.02, 0.02)
    triexhaust = 6,  // exhaust marker
};

struct TriTriangle {
    float v[9];  // corners A, B, C in file order: x, y, z each
    int kind;
};

struct TriMesh {
    std::vector<TriTriangle> triangles;  // at most maxtritriangles
    int dropped = 0;                     // complete records beyond the limit
    int oversize = 0;                    // the file was refused for its size
};

// Parses the text of a ".tri" file. Reading stops at the end or at the first
// word that is not a finite number where a number belongs; only complete
// records count. With raw set the colour words are not read and every
// triangle is kind 1.
void parsetri(const char *text, size_t length, int raw, TriMesh *mesh);
// Reads a ".tri" file; 0 when it does not open or is larger than
// maxtrifilebytes (then `oversize` is set).
int readtrifile(const char *path, int raw, TriMesh *mesh);

// The colour word the writer gives a kind.
const char *trikindword(int kind);
// The file text of a mesh; floats are written so they read back exactly.
std::string formattri(const TriMesh &mesh);
// Writes through replacefile; 1 on success.
int writetrifile(const char *path, const TriMesh &mesh);

// One entry of the interleaved array: the T2F_N3F_V3F layout.
struct TriVertex {
    float s, t, nx, ny, nz, x, y, z;
};
static_assert(sizeof(TriVertex) == 32, "T2F_N3F_V3F is eight floats");

// What compiling carries from one model to the next for the whole run: the
// alternating flag of texture mode 5 and the last exhaust offset seen.
struct TriCompileState {
    int flag = 0;
    float exhaust = 0.0f;
};

struct TriCompiled {
    std::vector<TriVertex> vertices;  // three per drawn triangle
    int hastexcoords = 0;
    int hasnormals = 0;
};

// Normalises the mesh to the unit sphere (unless raw), works out bounds and
// normals and gives every corner of every triangle not of kind 0 its texture
// coordinate by `texmode` (0 to 5) scaled by `scale`, and its normal by
// `normalmode` (0 to 4). A kind-6 corner, which has no coordinate of its own,
// repeats the previous corner's, so the immediate and the array form draw
// alike. Degenerate triangles, zero extents and corners at the origin give
// zero normals and coordinates, never NaN.
void compiletri(const TriMesh &mesh, float scale, int texmode, int normalmode, int raw, TriCompileState *state,
                TriCompiled *out);
