/*
 * Compiles the client's 3-D shapes into numbered GL display lists, so that drawing one later is a
 * single list call. loadmodels walks modeltable from top to bottom: rows with a file go through
 * loadtri or loadtriarrays to compilemesh, and the others to buildbuiltin. The meshes share one
 * compile state that runs on from row to row, so the order of the table affects the results.
 * reservedisplaylists has to come before loadmodels, since it replaces the lists with empty ones.
 */
#include "client/render/models.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "client/config/dprint.h"
#include "client/config/pilotconfig.h"
#include "formats/tri.h"

// Indexed by list number itself, hence the extra element; entry 0 is not used because validlist
// refuses list 0.
float exhaustoffset[maxmodellist + 1];

namespace {

// The alternating flag and the exhaust offset run on from model to model for
// the whole program: a model without a marker inherits the last offset.
TriCompileState compilestate;

// Reads a mesh; 0 when the file does not open. The caller still records the
// exhaust offset, as for a mesh that loaded.
int readmesh(const char *file, int raw, TriMesh *mesh) {
    // Only an oversized file is logged here; one that is merely absent passes without a message.
    if (!readtrifile(file, raw, mesh)) {
        if (mesh->oversize) dprint("model %s is larger than %zu bytes: left out\n", file, maxtrifilebytes);
        return 0;
    }
    // A mesh that was cut short still counts as read and is drawn with the triangles that were
    // kept.
    if (mesh->dropped > 0)
        dprint("model %s has %d triangles beyond %d: left out\n", file, mesh->dropped, maxtritriangles);
    return 1;
}

// Guards both the GL list name, for which 0 is not allowed, and the index into exhaustoffset.
int validlist(uint32_t list) { return list >= 1 && list <= uint32_t(maxmodellist); }

// Both forms compile the same triangles; `arrays` only chooses how they are handed to GL. When the
// file cannot be read, the list keeps what it had, which is nothing after reservedisplaylists, so
// calling it is harmless.
void compilemesh(const char *file, uint32_t list, float scale, int texmode, int normalmode, int raw, int arrays) {
    if (!validlist(list)) return;
    TriMesh mesh;
    if (readmesh(file, raw, &mesh)) {
        TriCompiled compiled;
        compiletri(mesh, scale, texmode, normalmode, raw, &compilestate, &compiled);
        glNewList(list, GL_COMPILE);
        if (arrays) {
            // One draw call from the interleaved array; GL copies the data
            // into the list, so the array can go when the list is done.
            glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
            // The format reads eight packed floats per vertex in the order s, t, nx, ny, nz, x, y,
            // z, so the layout of TriVertex must match it exactly.
            glInterleavedArrays(GL_T2F_N3F_V3F, 0, compiled.vertices.data());
            // glInterleavedArrays has just switched on both arrays; one the mesh does not fill is
            // switched off again, so that its contents do not reach the list.
            if (!compiled.hastexcoords) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            if (!compiled.hasnormals) glDisableClientState(GL_NORMAL_ARRAY);
            glDrawArrays(GL_TRIANGLES, 0, GLsizei(compiled.vertices.size()));
            glPopClientAttrib();
        } else {
            glBegin(GL_TRIANGLES);
            for (const TriVertex &v : compiled.vertices) {
                if (compiled.hastexcoords) glTexCoord2f(v.s, v.t);
                if (compiled.hasnormals) glNormal3f(v.nx, v.ny, v.nz);
                glVertex3f(v.x, v.y, v.z);
            }
            glEnd();
        }
        glEndList();
    }
    // Outside the block on purpose: a file that failed to load gets the offset of the last model
    // compiled before it.
    exhaustoffset[list] = compilestate.exhaust;
}

// List 3: a cone of 14 vertices with its position as 3-D texture coordinate.
void buildcone() {
    // Indexed by vertex number: twelve rim points 30 degrees apart, while the -1 at index 1 keeps
    // the place of the apex. Vertex 3 is at 240 degrees, which puts it at about (-0.0475, -0.0823,
    // 0.285).
    static const int ringangles[13] = {210, -1, 180, 240, 270, 300, 330, 0, 30, 60, 90, 120, 150};
    // The first twelve triangles join the rim to the apex, vertex 1; the last twelve close the
    // base around its centre, vertex 13.
    static const int faces[24][3] = {
        {2, 1, 0},  {0, 1, 3},   {3, 1, 4},   {4, 1, 5},  {5, 1, 6},   {6, 1, 7},    {7, 1, 8},    {8, 1, 9},
        {9, 1, 10}, {10, 1, 11}, {11, 1, 12}, {12, 1, 2}, {13, 2, 0},  {13, 0, 3},   {13, 3, 4},   {13, 4, 5},
        {13, 5, 6}, {13, 6, 7},  {13, 7, 8},  {13, 8, 9}, {13, 9, 10}, {13, 10, 11}, {13, 11, 12}, {13, 12, 2},
    };
    float pos[14][3], normal[14][3];
    for (int i = 0; i < 13; i++) {
        if (i == 1) continue;
        double a = ringangles[i] * M_PI / 180.0;
        pos[i][0] = float(0.095 * std::cos(a));
        pos[i][1] = float(0.095 * std::sin(a));
        pos[i][2] = 0.285f;
        normal[i][0] = float(0.18 * std::cos(a + M_PI));
        normal[i][1] = float(0.18 * std::sin(a + M_PI));
        normal[i][2] = 0.03f;
    }
    const float apex[3] = {0, 0, -0.285f}, apexnormal[3] = {0.156f, 0.27f, 0.06f};
    const float base[3] = {0, 0, 0.285f}, basenormal[3] = {0, 0, -0.18f};
    for (int k = 0; k < 3; k++) {
        pos[1][k] = apex[k];
        normal[1][k] = apexnormal[k];
        pos[13][k] = base[k];
        normal[13][k] = basenormal[k];
    }
    glNewList(3, GL_COMPILE);
    glBegin(GL_TRIANGLES);
    for (const auto &f : faces)
        for (int c = 0; c < 3; c++) {
            const int v = f[c];
            glTexCoord3fv(pos[v]);
            glNormal3fv(normal[v]);
            glVertex3fv(pos[v]);
        }
    glEnd();
    glEndList();
}

// List 6: the guided missile, a red-tipped spike.
void buildmarker() {
    // The first corner is repeated at the end so that the fan closes: four sides from the tip at
    // the origin.
    static const float points[5][3] = {
        {0.03f, -0.03f, 0.25f}, {-0.03f, -0.03f, 0.25f}, {-0.03f, 0.03f, 0.25f},
        {0.03f, 0.03f, 0.25f},  {0.03f, -0.03f, 0.25f},
    };
    glNewList(6, GL_COMPILE);
    glBegin(GL_TRIANGLE_FAN);
    // Set once, so this single texture coordinate serves the fan and the strip alike.
    glTexCoord2f(0.875f, 0.125f);
    glVertex3f(0, 0, 0);
    for (const auto &p : points) glVertex3fv(p);
    glEnd();
    // The colour is part of the list, so red is still GL's current colour after the list has been
    // called. The fan before it takes the caller's colour.
    glColor3f(1, 0, 0);
    glBegin(GL_TRIANGLE_STRIP);
    for (const auto &p : points) glVertex3fv(p);
    glEnd();
    glEndList();
}

struct StripCorner {
    float s, t, x, y, z;
};

// A four-corner triangle strip, with or without texture coordinates.
void buildstrip(uint32_t list, const StripCorner (&c)[4], int textured) {
    glNewList(list, GL_COMPILE);
    glBegin(GL_TRIANGLE_STRIP);
    for (const StripCorner &k : c) {
        if (textured) glTexCoord2f(k.s, k.t);
        glVertex3f(k.x, k.y, k.z);
    }
    glEnd();
    glEndList();
}

}  // namespace

// The lists have fixed numbers instead of names from glGenLists. An empty list claims its number,
// so glGenLists will not hand it out later, and a model that fails to load still has a list that
// draws nothing.
void reservedisplaylists() {
    for (GLuint list = 1; list <= GLuint(maxmodellist); list++) {
        glNewList(list, GL_COMPILE);
        glEndList();
    }
}

void loadtri(const char *file, uint32_t list, float scale, int texmode, int normalmode, int raw) {
    compilemesh(file, list, scale, texmode, normalmode, raw, 0);
}

void loadtriarrays(const char *file, uint32_t list, float scale, int texmode, int normalmode, int raw) {
    compilemesh(file, list, scale, texmode, normalmode, raw, 1);
}

// The model table in building order. Built-in shapes have no file; the
// quadric for the GLU shapes is made just before list 10.
const ModelEntry modeltable[] = {
    {"flydrone.tri", 1, 1.0f, 0, 2, modelchoice},
    {"sphere.tri", 2, 1.0f, 5, 2, modelchoice},
    {nullptr, 3, 0, 0, 0, modelbuiltin},
    {"emdturret.tri", 4, 1.0f, 0, 2, modelchoice},
    {nullptr, 5, 0, 0, 0, modelbuiltin},
    {nullptr, 6, 0, 0, 0, modelbuiltin},
    {"junk.tri", 7, 1.0f, 2, 2, modelchoice},
    {"NMYmsl2.tri", 8, 1.0f, 0, 2, modelchoice},
    {"NMYmsl2_exh.tri", 9, 1.0f, 0, 0, modelimmediate},
    {"shockwave.tri", 10, 0.6f, 1, 0, modelimmediate},
    {"falc1.tri", 12, 1.0f, 0, 2, modelchoice},
    {"ast2.tri", 13, 1.0f, 2, 3, modelchoice},
    {"falc2.tri", 14, 1.0f, 0, 2, modelchoice},
    {"falc1_exh.tri", 15, 1.0f, 0, 0, modelimmediate},
    {"falc2_exh.tri", 16, 0.5f, 0, 0, modelimmediate},
    {"falc2c.tri", 17, 1.0f, 0, 2, modelchoice},
    {"falc2c_exh.tri", 18, 0.5f, 0, 0, modelimmediate},
    {nullptr, 20, 0, 0, 0, modelbuiltin},
    {nullptr, 21, 0, 0, 0, modelbuiltin},
    {nullptr, 22, 0, 0, 0, modelbuiltin},
    {"cannon.tri", 23, 1.0f, 0, 2, modelchoice},
    {"falc3.tri", 24, 1.0f, 0, 2, modelchoice},
    {"falc3_exh.tri", 26, 0.5f, 0, 0, modelimmediate},
    {"NMYmsl.tri", 27, 1.0f, 0, 2, modelchoice},
    {"NMYmsl_exh.tri", 28, 1.0f, 0, 0, modelimmediate},
    {"flydronexh.tri", 29, 1.0f, 0, 0, modelimmediate},
    {"autoturret.tri", 30, 1.0f, 0, 2, modelchoice},
    {"nukem.tri", 90, 1.0f, 0, 1, modelchoice},
    {nullptr, 91, 0, 0, 0, modelbuiltin},
    {"fourth.tri", 92, 1.0f, 0, 2, modelchoice},
    {"keshship1.tri", 93, 1.0f, 0, 2, modelchoice},
    {"kesh1_exh.tri", 95, 1.0f, 0, 0, modelimmediate},
    {"teleport.tri", 96, 4.0f, 0, 2, modelchoice},
    {"teleport1a.tri", 97, 1.5f, 1, 0, modelimmediate},
    {"nova.tri", 98, 1.0f, 0, 2, modelchoice},
    {"nova_exh.tri", 99, 2.0f, 0, 0, modelimmediate},
    {nullptr, 100, 0, 0, 0, modelbuiltin},
    {"hive.tri", 101, 1.0f, 1, 0, modelimmediate},
    {"EMP.tri", 102, 1.0f, 0, 1, modelchoice},
    {"fourth_exh.tri", 103, 0.5f, 0, 0, modelimmediate},
    {nullptr, 106, 0, 0, 0, modelbuiltin},
    {"flag.tri", 108, 1.0f, 0, 2, modelchoice},
    {"rackpup.tri", 111, 1.0f, 0, 2, modelchoice},
    {"cylinder2.tri", 113, 1.0f, 5, 2, modelchoice},
    {nullptr, 114, 0, 0, 0, modelbuiltin},
    {nullptr, 115, 0, 0, 0, modelbuiltin},
};
const int nummodelentries = int(sizeof modeltable / sizeof modeltable[0]);

namespace {

// The numbers here must agree with the modelbuiltin rows of the table; a row whose number has no
// case compiles nothing.
void buildbuiltin(uint32_t list, GLUquadric *quadric) {
    switch (list) {
    case 3:
        buildcone();
        break;
    case 5:  // stands for no shape: only the colour
        // The white set here remains GL's current colour after the list is called.
        glNewList(5, GL_COMPILE);
        glColor4f(1, 1, 1, 1);
        glEndList();
        break;
    case 6:
        buildmarker();
        break;
    case 20:
        buildstrip(20, {{0, 1, -1, 1, -2}, {1, 1, 1, 1, -2}, {0, 0, -1, -1, -2}, {1, 0, 1, -1, -2}}, 1);
        break;
    case 21:
        buildstrip(21,
                   {{0.5664f, 1, 0, 1, -1},
                    {0.6602f, 1, 1, 1, -1},
                    {0.5664f, 0.9258f, -1, -1, -1},
                    {0.6602f, 0.9258f, 1, -1, -1}},
                   1);
        break;
    case 22:
        buildstrip(22,
                   {{0.75f, 0.25f, -0.5f, 0.5f, 0},
                    {1, 0.25f, 0.5f, 0.5f, 0},
                    {0.75f, 0, -0.5f, -0.5f, 0},
                    {0.75f, 0.25f, 0.5f, -0.5f, 0}},
                   1);
        break;
    case 91:
        glNewList(91, GL_COMPILE);
        // Without a quadric the list is still compiled, but empty; the disk of list 100 is treated
        // the same way.
        if (quadric) gluSphere(quadric, 1.0, 8, 8);
        glEndList();
        break;
    case 100:
        glNewList(100, GL_COMPILE);
        if (quadric) gluDisk(quadric, 0.1, 1.0, 20, 1);
        glEndList();
        break;
    case 106:
        // The zeros stand in for texture coordinates that are not sent, since the last argument is
        // 0.
        buildstrip(106, {{0, 0, -1, 1, 0}, {0, 0, 1, 1, 0}, {0, 0, -1, -1, 0}, {0, 0, 1, -1, 0}}, 0);
        break;
    case 114:
        buildstrip(114,
                   {{0.25f, 0.25f, -2.5f, 2.5f, 0},
                    {0.5f, 0.25f, 2.5f, 2.5f, 0},
                    {0.25f, 0, -2.5f, -2.5f, 0},
                    {0.25f, 0.25f, 2.5f, -2.564f, 0}},
                   1);
        break;
    case 115:
        buildstrip(115,
                   {{0, 0.25f, -0.5f, 0.5f, 0},
                    {0.25f, 0.25f, 0.5f, 0.5f, 0},
                    {0, 0, -0.5f, -0.5f, 0},
                    {0, 0.25f, 0.5f, -0.5f, 0}},
                   1);
        break;
    }
}

}  // namespace

void loadmodels() {
    GLUquadric *quadric = nullptr;
    for (const ModelEntry &m : modeltable) {
        // The row of list 10 is the trigger, so it must stay in the table ahead of rows 91 and
        // 100, or their lists would come out empty. The built-in rows before it get a null
        // quadric, which their shapes do not use.
        if (m.list == 10) {
            quadric = gluNewQuadric();
            if (quadric) {
                gluQuadricDrawStyle(quadric, GLU_FILL);
                // The sphere and the disk carry texture coordinates but no normals, so under
                // lighting they would take whatever normal is current.
                gluQuadricNormals(quadric, GLU_NONE);
                gluQuadricTexture(quadric, GL_TRUE);
            }
        }
        switch (m.form) {
        case modelbuiltin:
            // This path leaves exhaustoffset alone, so the entry for a built-in list such as 3
            // keeps its starting 0.
            buildbuiltin(m.list, quadric);
            break;
        case modelimmediate:
            loadtri(m.file, m.list, m.scale, m.texmode, m.normalmode, 0);
            break;
        case modelchoice:
            // Arrays are used only for models that ask for normals and when the setting is on. The
            // modelchoice rows now in the table have a normal mode other than 0, so there the
            // setting alone decides.
            if (m.normalmode != 0 && config.interleaved)
                loadtriarrays(m.file, m.list, m.scale, m.texmode, m.normalmode, 0);
            else
                loadtri(m.file, m.list, m.scale, m.texmode, m.normalmode, 0);
            break;
        }
    }
    // The lists hold their own copy of the geometry, so the quadric is needed only while they are
    // being compiled.
    if (quadric) gluDeleteQuadric(quadric);
}
