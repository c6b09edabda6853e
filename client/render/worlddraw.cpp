/*
 * Draws the world's placed records with fixed-function OpenGL: most draws multiply a record's
 * place, turn and size onto the matrix they find, then call a display list or send vertices.
 * glPopMatrix undoes the matrix changes, but the bound texture, the colour and the depth function
 * stay as the last draw left them, so the order of draws matters. Particles and trails get
 * finished vertices from their own drawstate() and share emit().
 */
#include "client/render/worlddraw.h"

#include <GL/gl.h>

#include <cmath>

#include "client/render/camera.h"
#include "client/render/lights.h"
#include "client/render/pictures.h"
#include "client/render/texture.h"
#include "world/particles.h"
#include "world/powerup.h"
#include "world/rock.h"
#include "world/ship.h"
#include "world/tables.h"
#include "world/transport.h"
#include "world/vehicles.h"

namespace {

constexpr float radiansdegrees = 180.0f / 3.14159265358979f;
// Display lists of the shell sprite (glow, then white core) and the gate.
constexpr int shellglowlist = 114;
constexpr int shellcorelist = 115;
constexpr int gateteamtexture = 1;
constexpr float gatescale = 10.0f;
constexpr float powerupscale = 0.9f;
// Shells count their life down from 65; the sprite fades with it.
constexpr float shellfade = 1.0f / 65.0f;
constexpr int explosionframes = 11;

// The colour goes first: glVertex3f takes whatever colour is current, so the other order would
// give each vertex its predecessor's.
void emit(const DrawVertex &v) {
    glColor4f(v.r, v.g, v.b, v.a);
    glVertex3f(v.x, v.y, v.z);
}

}  // namespace

void calllist(uint32_t list) {
    if (list != 0) glCallList(list);
}

void bindtexture(int i) {
    // On a refusal the texture bound before stays bound, and the next shape is drawn with that
    // one.
    if (i < 0 || i >= texturecount || !textures[i]) return;
    textures[i]->bind();
}

void faceeye(float x, float y, float z) {
    Vector d = Vector(x, y, z).subtract(eyepos);
    if (d.length() <= 0.0f) return;
    d.normalize();
    const Vector reference(0.0f, 0.0f, -1.0f);
    Vector axis = reference.cross(d);
    float c = reference.dot(d);
    // Rounding can carry the dot product of two unit vectors just past 1 or -1, where acos gives
    // NaN.
    c = c > 1.0f ? 1.0f : c < -1.0f ? -1.0f : c;
    // Straight ahead needs no turn; straight back turns about any side axis.
    if (axis.length() <= 0.0f) {
        if (c < 0.0f) glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
        return;
    }
    // glRotatef normalises the axis itself. With d = (1, 0, 0) the axis is (0, -1, 0) and c is 0:
    // a turn of 90 degrees that takes -z onto +x.
    glRotatef(std::acos(c) * radiansdegrees, axis.x, axis.y, axis.z);
}

void Rock::draw() {
    if (!validentry(entry)) return;
    bindtexture(texture);
    applylights(entry);
    const PositionEntry &e = positions[entry];
    glPushMatrix();
    // The last call acts on the model first: it is scaled, spun about its own centre, then moved
    // into place.
    glTranslatef(e.x, e.y, e.z);
    glRotatef(spinangle, forward.x, forward.y, forward.z);
    glScalef(radius, radius, radius);
    calllist(uint32_t(model));
    glPopMatrix();
}

void Sphere::draw() {
    applyshelllights(entry - sphereentries);
    bindtexture(texture);
    glPushMatrix();
    float r = radius;
    if (shape == shapeball) {
        glDepthFunc(GL_ALWAYS);
        glRotatef(spinangle, forward.x, forward.y, forward.z);
        glScalef(r, r, r);
    } else if (shape == shapecylinder) {
        glDepthFunc(GL_ALWAYS);
        glRotatef(spinangle, 0.0f, 0.0f, 1.0f);
        glScalef(1.5f * r, 1.5f * r, 2.25f * r);
    }
    calllist(uint32_t(model));
    glPopMatrix();
}

void Transport::draw() {
    applylights(entry);
    glPushMatrix();
    glTranslatef(position.x, position.y, position.z);
    drawstate();
    glMultMatrixf(drawmatrix.m);
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    glScalef(gatescale, gatescale, gatescale);
    bindtexture(gateteamtexture);
    glCallList(transportringmodel);
    // porttexture is a GL texture name, not an index for bindtexture().
    glBindTexture(GL_TEXTURE_2D, porttexture);
    glDisable(GL_POLYGON_SMOOTH);
    glDisable(GL_LIGHTING);
    if (open)
        glColor4f(colour[0], colour[1], colour[2], destination ? 1.0f : pulse);
    else
        glColor4f(0.0f, 0.0f, 0.0f, 0.0f);
    glCallList(transportsurfacemodel);
    glPopMatrix();
    glEnable(GL_POLYGON_SMOOTH);
    glEnable(GL_LIGHTING);
}

void Powerup::draw() {
    if (kind < 0 || kind >= numequipment) return;
    glPushMatrix();
    glTranslatef(position.x, position.y, position.z);
    glRotatef(float(spin), 1.0f, 0.3f, 0.0f);
    glScalef(powerupscale, powerupscale, powerupscale);
    calllist(uint32_t(equipment[kind].model));
    glPopMatrix();
}

void Powerup::drawglow() {
    glPushMatrix();
    glTranslatef(position.x, position.y, position.z);
    glColor4f(0.5f, 1.0f, 0.5f, glowalpha());
    glCallList(powerupglowmodel);
    glPopMatrix();
}

void Particle::draw() {
    DrawVertex v[2];
    drawstate(v);
    // There is no glBegin here: the caller must hold one open, and many particles can share it.
    emit(v[0]);
    emit(v[1]);
}

void Trail::draw() {
    DrawVertex v[2 * trailsamples];
    // n counts vertices, not samples, and must stay within the 2 * trailsamples of v.
    int n = drawstate(v);
    glBegin(GL_TRIANGLE_STRIP);
    for (int i = 0; i < n; i++) {
        glTexCoord2f(v[i].s, v[i].t);
        emit(v[i]);
    }
    glEnd();
}

void Shell::draw() {
    glPushMatrix();
    glTranslatef(testpoint.x, testpoint.y, testpoint.z);
    faceeye(position.x, position.y, position.z);
    if (!exploded) {
        glRotatef(float((gametime % 180) * 2), 0.0f, 0.0f, spinsign);
        // The fade is linear: state 65 gives alpha 1, state 13 gives 0.2.
        glColor4f(lightcolour[0], lightcolour[2], lightcolour[1], float(state) * shellfade);
        glCallList(shellglowlist);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glCallList(shellcorelist);
    } else {
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        // Frames run from 1 to 11 and rise as state falls: 64 % 11 is 9, so frame 2; 55 % 11 is 0,
        // so frame 11.
        frame = explosionframes - (state % explosionframes);
        frameu = float(frame % 4) * 0.25f;
        // The texture is a grid of four cells by four, with rows counted down from v = 1. Frame 6
        // is column 2, row 1: u = 0.5, v = 0.75.
        framev = 1.0f - float(int(float(frame) * 0.25f)) * 0.25f;
        glBegin(GL_TRIANGLE_STRIP);
        glTexCoord2f(frameu, framev);
        glVertex3f(-1.0f, 1.0f, 0.0f);
        glTexCoord2f(frameu + 0.25f, framev);
        glVertex3f(1.0f, 1.0f, 0.0f);
        glTexCoord2f(frameu, framev - 0.25f);
        glVertex3f(-1.0f, -1.0f, 0.0f);
        glTexCoord2f(frameu + 0.25f, framev - 0.25f);
        glVertex3f(1.0f, -1.0f, 0.0f);
        glEnd();
    }
    glPopMatrix();
}
