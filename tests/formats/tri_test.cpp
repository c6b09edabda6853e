// ".tri" meshes: the generator's models through the writer and the reader,
// hostile files, and the compile rules the client draws with.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "formats/bytereader.h"
#include "formats/tri.h"
#include "tools/modelsbuild.h"

namespace {

TriMesh parse(const std::string &text, int raw = 0) {
    TriMesh m;
    parsetri(text.data(), text.size(), raw, &m);
    return m;
}

TriCompiled compile(const std::string &text, float scale, int texmode, int normalmode,
                    TriCompileState *state = nullptr) {
    TriCompileState local;
    TriCompiled out;
    compiletri(parse(text), scale, texmode, normalmode, 0, state ? state : &local, &out);
    return out;
}

// A raw model's records carry no colour word: the text with them left out.
std::string withoutcolours(const std::string &text) {
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find_first_of(" \n", at);
        if (end == std::string::npos) end = text.size();
        if (text.compare(at, 2, "0x") != 0) out += text.substr(at, end - at) + " ";
        at = end + 1;
    }
    return out;
}

void expectfinite(const TriCompiled &c) {
    for (const TriVertex &v : c.vertices) {
        const float *f = &v.s;
        for (int k = 0; k < 8; k++) EXPECT_TRUE(std::isfinite(f[k])) << "component " << k;
    }
}

std::string temppath(const char *name) {
    return std::string(::testing::TempDir()) + "/" + name + "." + std::to_string(getpid());
}

TEST(TriFiles, EveryGeneratedModelReadsBackExactly) {
    std::vector<NamedModel> models = buildmodels();
    ASSERT_EQ(models.size(), 35u);
    std::set<std::string> names;
    for (const NamedModel &m : models) {
        SCOPED_TRACE(m.file);
        names.insert(m.file);
        ASSERT_GT(m.mesh.triangles.size(), 0u);
        ASSERT_LE(m.mesh.triangles.size(), size_t(maxtritriangles));
        // Even counts keep the tiling rule's alternation in step model to model.
        EXPECT_EQ(m.mesh.triangles.size() % 2, 0u);
        std::string path = temppath("model.tri");
        ASSERT_TRUE(writetrifile(path.c_str(), m.mesh));
        TriMesh back;
        ASSERT_TRUE(readtrifile(path.c_str(), 0, &back));
        std::remove(path.c_str());
        EXPECT_EQ(back.dropped, 0);
        ASSERT_EQ(back.triangles.size(), m.mesh.triangles.size());
        for (size_t i = 0; i < back.triangles.size(); i++) {
            EXPECT_EQ(back.triangles[i].kind, m.mesh.triangles[i].kind);
            for (int k = 0; k < 9; k++) ASSERT_EQ(back.triangles[i].v[k], m.mesh.triangles[i].v[k]);
        }
    }
    EXPECT_EQ(names.size(), 35u);  // no file written twice
}

// Ships, turrets and rocks are closed and seen from outside, so their faces
// must look outward (back faces are culled); the arena shells are seen from
// inside. Every ship carries an exhaust marker behind its middle.
TEST(TriFiles, ModelsFaceTheWayTheyAreSeen) {
    const std::set<std::string> outward = {"flydrone.tri",  "emdturret.tri", "junk.tri",       "NMYmsl2.tri",
                                           "falc1.tri",     "ast2.tri",      "falc2.tri",      "cannon.tri",
                                           "falc3.tri",     "NMYmsl.tri",    "autoturret.tri", "fourth.tri",
                                           "keshship1.tri", "nova.tri",      "rackpup.tri",    "hive.tri"};
    const std::set<std::string> inward = {"sphere.tri", "cylinder2.tri"};
    const std::set<std::string> ships = {"flydrone.tri", "NMYmsl2.tri", "falc1.tri",  "falc2.tri",     "falc2c.tri",
                                         "falc3.tri",    "NMYmsl.tri",  "fourth.tri", "keshship1.tri", "nova.tri"};
    for (const NamedModel &m : buildmodels()) {
        SCOPED_TRACE(m.file);
        ModelBuilder b;
        b.mesh = m.mesh;
        if (outward.count(m.file)) {
            EXPECT_GT(b.signedvolume(0), 0.0);
        }
        if (inward.count(m.file)) {
            EXPECT_LT(b.signedvolume(0), 0.0);
        }
        if (ships.count(m.file)) {
            TriCompileState state;
            state.exhaust = -99.0f;
            TriCompiled c;
            compiletri(m.mesh, 1.0f, 0, 2, 0, &state, &c);
            EXPECT_GT(state.exhaust, 0.2f);
            EXPECT_LE(state.exhaust, 1.0f);
        }
    }
}

// Each case: a file's text, how many triangles it yields, how many are
// beyond the limit.
TEST(TriFiles, HostileAndDamagedTexts) {
    const std::string one = "0 0 0 1 0 0 0 1 0 0xFFFFFF\n";
    std::string many;
    for (int i = 0; i < maxtritriangles + 5; i++) many += one;
    const std::string longword(5000, '7');
    struct Case {
        std::string text;
        size_t triangles;
        int dropped;
    } cases[] = {
        {"", 0, 0},
        {"   \n\t ", 0, 0},
        {one, 1, 0},
        {one + "1 2 3 4 5", 1, 0},                 // an incomplete record is not counted
        {one + "1 2 3 4 5 6 7 8 9", 1, 0},         // a record without its colour word
        {"0 0 0 1 0 0 x 1 0 0xFF\n" + one, 0, 0},  // a word where a number belongs ends it
        {"nan 0 0 1 0 0 0 1 0 0xFF\n", 0, 0},      // not finite: no number
        {"inf 0 0 1 0 0 0 1 0 0xFF\n", 0, 0},
        {"1e39 0 0 1 0 0 0 1 0 0xFF\n", 0, 0},  // beyond a float
        {"0 3e38 0 1 0 0 0 1 0 0xFF\n", 0, 0},  // beyond the coordinate limit
        {"1.5abc 0 0 1 0 0 0 1 0 0xFF\n", 0, 0},
        {"0x10 0 0 1 0 0 0 1 0 0xFF\n", 0, 0},                    // corners are decimal, as in the maps
        {longword + " 0 0 1 0 0 0 1 0 0xFF\n", 0, 0},             // a number too long to keep
        {"0 0 0 1 0 0 0 1 0 " + longword + "\n", 1, 0},           // a long colour word is any other word
        {std::string("0 0 0 1 0 0 0 1 0 0xFF\0 1 2", 27), 1, 0},  // a NUL inside a word
        {many, size_t(maxtritriangles), 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        TriMesh m = parse(c.text);
        EXPECT_EQ(m.triangles.size(), c.triangles);
        EXPECT_EQ(m.dropped, c.dropped);
        TriCompileState state;
        TriCompiled out;
        for (int mode = 0; mode <= 5; mode++)
            for (int normals = 0; normals <= 4; normals++) {
                compiletri(m, 1.0f, mode, normals, 0, &state, &out);
                expectfinite(out);
            }
    }
}

TEST(TriFiles, ColourWordsAreComparedExactly) {
    const std::pair<const char *, int> words[] = {
        {"0x0", trihidden},      {"0xFF0000", triside},    {"0xFF", triblue},    {"0xFF00", trigreen},
        {"0xFFFF00", triyellow}, {"0xEE80EE", triexhaust}, {"0xFFFFFF", tritop}, {"0xff", tritop},
        {"0x00", tritop},        {"0xFF00000", tritop},    {"red", tritop},
    };
    for (const auto &w : words) {
        TriMesh m = parse(std::string("0 0 0 1 0 0 0 1 0 ") + w.first);
        ASSERT_EQ(m.triangles.size(), 1u) << w.first;
        EXPECT_EQ(m.triangles[0].kind, w.second) << w.first;
        EXPECT_EQ(parse(formattri(m)).triangles[0].kind, w.second) << w.first;
    }
    // Raw files have no colour words: every nine numbers are a record.
    TriMesh raw = parse("0 0 0 1 0 0 0 1 0 2 2 2 3 3 3 4 4 4", 1);
    ASSERT_EQ(raw.triangles.size(), 2u);
    EXPECT_EQ(raw.triangles[1].kind, tritop);
}

TEST(TriFiles, MissingOrOversizeFilesAreRefused) {
    TriMesh m;
    EXPECT_FALSE(readtrifile("/nonexistent/none.tri", 0, &m));
    EXPECT_FALSE(m.oversize);
    std::string path = temppath("big.tri");
    std::FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::string block(1 << 16, ' ');
    for (size_t n = 0; n <= maxtrifilebytes; n += block.size()) std::fwrite(block.data(), 1, block.size(), f);
    std::fclose(f);
    EXPECT_FALSE(readtrifile(path.c_str(), 0, &m));
    EXPECT_TRUE(m.oversize);
    std::remove(path.c_str());
}

// The one bounded whole-file read under the models, pictures and maps: up
// to the bound and no further, and a file that opens but cannot be read
// (a directory) is refused, not taken as empty.
TEST(WholeFiles, ReadUpToTheBoundAndNoFurther) {
    std::string path = temppath("ten.bytes");
    std::FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite("0123456789", 1, 10, f);
    std::fclose(f);
    struct Case {
        std::string path;
        size_t bound;
        int read, toolarge, error;
    } cases[] = {
        {path, 10, 1, 0, 0},
        {path, 9, 0, 1, 0},
        {"/nonexistent/none", 10, 0, 0, ENOENT},
        {"/tmp", 10, 0, 0, EISDIR},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path + " bound " + std::to_string(c.bound));
        std::vector<uint8_t> out = {1, 2, 3};
        int toolarge = -1;
        errno = 0;
        EXPECT_EQ(readwholefile(c.path.c_str(), &out, c.bound, &toolarge), c.read);
        EXPECT_EQ(toolarge, c.toolarge);
        if (c.error) {
            EXPECT_EQ(errno, c.error);
        }
        EXPECT_EQ(std::string(out.begin(), out.end()), c.read ? "0123456789" : "");
    }
    std::remove(path.c_str());
}

TEST(TriCompile, NormalisesToTheUnitSphere) {
    TriCompiled c = compile("0 0 0 4 0 0 0 2 0 0xFFFFFF", 1.0f, 1, 0);
    ASSERT_EQ(c.vertices.size(), 3u);
    EXPECT_FLOAT_EQ(c.vertices[1].x, 1.0f);
    EXPECT_FLOAT_EQ(c.vertices[2].y, 0.5f);
    // Raw meshes keep their size.
    TriCompileState state;
    TriCompiled r;
    compiletri(parse("0 0 0 4 0 0 0 2 0", 1), 1.0f, 1, 0, 1, &state, &r);
    EXPECT_FLOAT_EQ(r.vertices[1].x, 4.0f);
}

TEST(TriCompile, TopAndSideMappingInModeZero) {
    // Corners at x = +-xmax: the top mapping gives s = S and 0.
    TriCompiled c = compile("-2 0 -1 2 0 -1 0 0 1 0xFFFFFF\n-2 0 -1 0 0 1 2 0 -1 0xFF0000", 3.0f, 0, 0);
    ASSERT_EQ(c.vertices.size(), 6u);
    EXPECT_FLOAT_EQ(c.vertices[0].s, 0.0f);
    EXPECT_FLOAT_EQ(c.vertices[1].s, 3.0f);
    EXPECT_FLOAT_EQ(c.vertices[0].t, 0.0f);
    EXPECT_FLOAT_EQ(c.vertices[2].t, 0.5f);
    // Side: s = (0.5 + 0.5x) S, t shifted down by a half.
    float x = c.vertices[3].x;
    EXPECT_FLOAT_EQ(c.vertices[3].s, (0.5f + 0.5f * x) * 3.0f);
    EXPECT_FLOAT_EQ(c.vertices[3].t, -0.5f);
    EXPECT_FLOAT_EQ(c.vertices[4].t, 0.0f);
}

TEST(TriCompile, ExhaustMarkersAndTheirTextureCoordinate) {
    TriCompileState state;
    // A marker's corners take the coordinate of the corner before them, in
    // both draw forms (they share these vertices).
    TriCompiled c = compile("0 0 -1 1 0 -1 0 1 -1 0xFF\n0 0 0.5 0.1 0 0.5 0 0.1 0.25 0xEE80EE", 1.0f, 0, 2, &state);
    ASSERT_EQ(c.vertices.size(), 6u);
    for (int k = 3; k < 6; k++) {
        EXPECT_FLOAT_EQ(c.vertices[k].s, 0.05f);
        EXPECT_FLOAT_EQ(c.vertices[k].t, 0.95f);
    }
    EXPECT_FLOAT_EQ(state.exhaust, c.vertices[5].z);  // the last corner's z
    // Two models in a row without a marker keep the last offset.
    float kept = state.exhaust;
    compile("0 0 0 1 0 0 0 1 0 0xFF", 1.0f, 0, 2, &state);
    compile("0 0 0 2 0 0 0 2 3 0xFFFFFF", 1.0f, 0, 2, &state);
    EXPECT_FLOAT_EQ(state.exhaust, kept);
    // A marker opening a model repeats (0, 0); outside mode 0 it sets nothing.
    TriCompiled first = compile("0 0 1 1 0 1 0 1 1 0xEE80EE", 1.0f, 0, 0, &state);
    EXPECT_FLOAT_EQ(first.vertices[0].s, 0.0f);
    EXPECT_FLOAT_EQ(first.vertices[0].t, 0.0f);
    float set = state.exhaust;
    compile("0 0 -1 1 0 -1 0 1 -1 0xEE80EE", 1.0f, 1, 0, &state);
    EXPECT_FLOAT_EQ(state.exhaust, set);
}

TEST(TriCompile, ModeThreeHasPositionsOnly) {
    TriCompiled c = compile("0 0 0 1 0 0 0 1 0 0xFFFFFF", 1.0f, 3, 2);
    EXPECT_FALSE(c.hastexcoords);
    EXPECT_FALSE(c.hasnormals);
    EXPECT_EQ(c.vertices.size(), 3u);
}

TEST(TriCompile, HiddenTrianglesAndTheAlternatingFlag) {
    TriCompileState state;
    // Mode 5 alternates its corner coordinates triangle by triangle, the
    // hidden one included, and carries on into the next model.
    TriCompiled c =
        compile("0 0 0 1 0 0 0 1 0 0x0\n0 0 0 1 0 0 0 1 0 0xFFFFFF\n0 0 0 1 0 0 0 1 0 0xFFFFFF", 2.0f, 5, 0, &state);
    ASSERT_EQ(c.vertices.size(), 6u);        // the hidden one is left out
    EXPECT_FLOAT_EQ(c.vertices[0].s, 0.0f);  // flag 1: (0, 0), (0, S), (S, S)
    EXPECT_FLOAT_EQ(c.vertices[1].t, 2.0f);
    EXPECT_FLOAT_EQ(c.vertices[3].t, 2.0f);  // flag 0: (0, S), (S, S), (0, 0)
    EXPECT_FLOAT_EQ(c.vertices[4].s, 2.0f);
    EXPECT_EQ(state.flag, 1);
}

TEST(TriCompile, NormalsByMode) {
    // Two triangles sharing an edge at a right angle: smooth normals are the
    // plain mean at shared corners, not normalised again.
    const std::string fold = "0 0 0 1 0 0 0 1 0 0xFFFFFF\n0 0 0 0 0 1 1 0 0 0xFFFFFF";
    TriCompiled face = compile(fold, 1.0f, 1, 1);
    EXPECT_FLOAT_EQ(face.vertices[0].nz, 1.0f);
    EXPECT_FLOAT_EQ(face.vertices[3].ny, 1.0f);
    TriCompiled smooth = compile(fold, 1.0f, 1, 2);
    EXPECT_FLOAT_EQ(smooth.vertices[0].nz, 0.5f);  // the origin is shared
    EXPECT_FLOAT_EQ(smooth.vertices[0].ny, 0.5f);
    EXPECT_FLOAT_EQ(smooth.vertices[2].nz, 1.0f);  // (0, 1, 0) is not
    TriCompiled negated = compile(fold, 1.0f, 1, 4);
    EXPECT_FLOAT_EQ(negated.vertices[0].nz, -0.5f);
    TriCompiled radial = compile("0 0 0 3 0 0 0 0 4 0xFFFFFF", 1.0f, 1, 3);
    EXPECT_FLOAT_EQ(radial.vertices[1].nx, 1.0f);
    EXPECT_FLOAT_EQ(radial.vertices[0].nx, 0.0f);  // a corner at the origin has none
}

TEST(TriCompile, DegenerateMeshesGiveNoNaN) {
    const char *texts[] = {
        "0 0 0 0 0 0 0 0 0 0xFFFFFF",                               // all at the origin
        "1 1 1 1 1 1 1 1 1 0xFF0000",                               // a point
        "0 0 0 1 0 0 2 0 0 0xFFFFFF",                               // a line, zero z range
        "0 1 0 0 1 0 0 -1 0 0xFFFFFF\n0 1 0 0 1 0 0 1 0 0xFF0000",  // xmax and z range 0
        // The largest coordinates a file may hold, both signs on every axis:
        // raw models keep them unscaled and texture coordinates multiply them.
        "1e6 1e6 1e6 -1e6 1e6 0 0 0 -1e6 0xFFFFFF\n-1e6 -1e6 -1e6 1e6 -1e6 1e6 0 1e6 0 0xFF0000",
    };
    for (const char *t : texts)
        for (int raw = 0; raw <= 1; raw++) {
            // Every row is a mesh that draws: the finiteness checks below run
            // over real corners, not over a mesh the reader refused.
            TriMesh mesh = parse(raw ? withoutcolours(t) : t, raw);
            ASSERT_GT(mesh.triangles.size(), 0u) << t;
            for (int mode = 0; mode <= 5; mode++)
                for (int normals = 0; normals <= 4; normals++) {
                    SCOPED_TRACE(std::string(t) + (raw ? " raw" : ""));
                    TriCompileState state;
                    TriCompiled out;
                    compiletri(mesh, 1.5f, mode, normals, raw, &state, &out);
                    EXPECT_EQ(out.vertices.size(), 3 * mesh.triangles.size());
                    expectfinite(out);
                    EXPECT_TRUE(std::isfinite(state.exhaust));
                }
        }
}

}  // namespace
