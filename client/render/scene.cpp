/*
 * Draws one frame as the local pilot sees it and keeps the animated effect textures in step with
 * game time. renderscene takes the pilot's sphere, sets light and fog from its kind, and then
 * draws the shell, the objects in that sphere, the glows, the pilot's own ship, the cockpit and
 * the HUD. The helpers pass GL state on to one another (lighting, culling, normal scaling, bound
 * texture), so their order matters. renderscene also chooses the animation frame, which
 * animateeffects uploads into the shared effect textures when it has changed.
 */
#include "client/render/scene.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "client/config/pilotconfig.h"
#include "client/render/camera.h"
#include "client/render/glsetup.h"
#include "client/render/lights.h"
#include "client/render/pictures.h"
#include "client/render/texture.h"
#include "client/render/worlddraw.h"
#include "world/flag.h"
#include "world/player.h"
#include "world/powerup.h"
#include "world/random.h"
#include "world/rock.h"
#include "world/tables.h"
#include "world/transport.h"
#include "world/vehicles.h"

#ifndef GL_RESCALE_NORMAL
// Headers older than OpenGL 1.2 lack this token; whether it is used at run time depends on
// config.gl12.
#define GL_RESCALE_NORMAL 0x803A
#endif

// The fourth component is 0, which makes this a direction and not a position, so the light has no
// distance falloff.
float sundirection[4] = {-4.0f, -1.0f, 1.0f, 0.0f};
float fogcolour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
// The two counters start out different so that the first animateeffects call uploads even when the
// frame is still 0.
int32_t animframe = 0;
int32_t lastanimframe = 1;
EffectFrames effectframeblocks = {nullptr, nullptr, nullptr, nullptr, nullptr};
void (*drawhudpictures)(Player &p) = nullptr;
void (*drawhudcrawl)() = nullptr;

namespace {

constexpr int rocktexture = 7;       // "ground.rgb"
constexpr int powerupstexture = 15;  // "nukem.rgb"
constexpr int nullshapelist = 5;
constexpr int fogsquarelist = 106;
constexpr int fogsquares = 4;
constexpr float fogsquarealpha = 0.75f;
constexpr float dustdrift = 0.003f;
constexpr float dustsize = 0.15f;
constexpr float cockpitnear = 0.01;
constexpr float cockpitfar = 1.1;
constexpr int effectbytes = 64 * 64 * 4;

Player *localpilot() { return validpilot(myid) ? players[myid] : nullptr; }

// Rescaling corrects normals for uniform scales only and is cheaper; without GL 1.2 the full
// normalization is used.
void normals(int on) {
    GLenum mode = config.gl12 ? GL_RESCALE_NORMAL : GL_NORMALIZE;
    if (on)
        glEnable(mode);
    else
        glDisable(mode);
}

void lighting3(int on) {
    if (on) {
        glEnable(GL_CULL_FACE);
        glEnable(GL_POLYGON_SMOOTH);
        glEnable(GL_LIGHTING);
    } else {
        glDisable(GL_CULL_FACE);
        glDisable(GL_POLYGON_SMOOTH);
        glDisable(GL_LIGHTING);
    }
}

int present(const PositionEntry &e, int sphere) { return int(e.spherenum) == sphere; }

// With no sphere the kind falls back to tinted, but the tint itself is skipped, leaving plain
// ambient and the light on. A tinted sphere adds its colour: 0.3 with ambient 0.2 gives 0.5.
void sun(const Sphere *s) {
    int kind = s ? s->kind : spheretinted;
    for (int i = 0; i < 3; i++)
        ambientcolour[i] = kind == spheretinted && s ? s->colour[i] + config.ambient : config.ambient;
    ambientcolour[3] = 0.0f;
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambientcolour);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specularcolour);
    if (kind == spherenolight)
        glDisable(GL_LIGHT0);
    else
        glEnable(GL_LIGHT0);
}

int fogged(const Sphere *s) { return s && (s->kind == spheregrey || s->kind == sphereblue); }

// The colour is stored even when config.fog is 0, because drawfogsquares uses it in place of GL
// fog. With radius 200 the fog is total at distance 100.
void fog(const Sphere *s, int sphere) {
    if (!fogged(s)) return;
    for (int i = 0; i < 3; i++) fogcolour[i] = s->colour[i];
    fogcolour[3] = 1.0f;
    if (config.fog != 0) glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_END, 0.5f * positions[sphereentry(sphere)].radius);
    glFogfv(GL_FOG_COLOR, fogcolour);
    glHint(GL_FOG_HINT, config.fog == 1 ? GL_NICEST : GL_DONT_CARE);
}

void drawrocks(int sphere) {
    bindtexture(rocktexture);
    for (int i = 0; i < numrocks && i < maxrocks; i++) {
        Rock *r = rocks[i];
        // The entry is validated before it indexes positions; an empty slot is skipped the same
        // way.
        if (!r || !validentry(r->entry)) continue;
        const PositionEntry &e = positions[r->entry];
        if (e.state == float(stateabsent) || !present(e, sphere)) continue;
        if (inviewcone(e.x, e.y, e.z, rockcone)) r->draw();
    }
}

// The local pilot is left out here and drawn later by renderscene, after fog is switched off.
void drawothers(int sphere) {
    for (int slot = firstpilot; slot <= lastpilot; slot++) {
        Player *p = players[slot];
        if (p && slot != myid && p->spherenum == sphere) p->draw();
    }
}

// Turns lighting off for the trails and returns with it on again, together with normal scaling,
// which renderscene had switched off before the pilots; flags, gates and powerups are drawn in
// that state.
void drawtrails(int sphere) {
    lighting3(0);
    glBindTexture(GL_TEXTURE_2D, emptexture);
    for (int slot = firstpilot; slot <= lastpilot; slot++) {
        Player *p = players[slot];
        if (!p || slot == myid || p->spherenum != sphere) continue;
        if (!(p->shiptype >= 0 && p->shiptype < numvehicleclasses && vehicleclasses[p->shiptype].stationary))
            p->trail.draw();
    }
    lighting3(1);
    normals(1);
}

void drawflags(int sphere) {
    // A flag and its base are tested separately, since a carried flag can be in another sphere
    // than its home.
    for (Flag &f : flags) {
        if (f.flagsphere == sphere) f.drawmodel();
        if (f.homesphere == sphere) f.drawbase();
    }
    glDisable(GL_CULL_FACE);
}

void drawgates(int sphere) {
    for (int i = 0; i < numtransports && i < maxtransports; i++)
        if (transports[i] && transports[i]->spherenum == sphere) transports[i]->draw();
}

// Shared by the solid and the glow pass so that both agree on which powerups exist. The tests run
// in order: pointer, entry, then state and sphere.
int presentpowerup(const Powerup *p, int sphere) {
    if (!p || !validentry(p->entry)) return 0;
    const PositionEntry &e = positions[p->entry];
    return e.state == float(statepresent) && present(e, sphere);
}

void drawpowerups(int sphere) {
    glColor3f(1.0f, 1.0f, 1.0f);
    bindtexture(powerupstexture);
    for (int i = 0; i < numpowerups && i < maxpowerups; i++) {
        Powerup *p = powerups[i];
        if (!presentpowerup(p, sphere)) continue;
        const PositionEntry &e = positions[p->entry];
        if (inviewcone(e.x, e.y, e.z, powerupcone)) p->draw();
    }
}

// Runs after the solid objects, with lighting already off, and turns it on again at the end. No
// view cone test is made here, so a glow is drawn even when its powerup model was skipped.
void drawglows(int sphere) {
    glBindTexture(GL_TEXTURE_2D, plasmatexture);
    for (int i = 0; i < numpowerups && i < maxpowerups; i++)
        if (presentpowerup(powerups[i], sphere)) powerups[i]->drawglow();
    glBindTexture(GL_TEXTURE_2D, nuketexture2);
    for (Flag &f : flags)
        if (f.flagsphere == sphere) f.drawglow();
    glEnable(GL_LIGHTING);
}

// The dust points are small soft squares turned to face the eye; their
// colour is the white the no-shape list sets, faded.
void drawdust(float radius) {
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBindTexture(GL_TEXTURE_2D, hudtexture);
    glDisable(GL_TEXTURE_2D);
    for (const auto &pt : spherepoints) {
        glPushMatrix();
        glTranslatef(radius * pt[0], radius * pt[1], radius * pt[2]);
        glRotatef(viewangle, viewaxis.x, viewaxis.y, viewaxis.z);
        glCallList(nullshapelist);
        glColor4f(0.8f, 0.9f, 1.0f, 0.6f);
        glBegin(GL_QUADS);
        glVertex3f(-dustsize, -dustsize, 0.0f);
        glVertex3f(dustsize, -dustsize, 0.0f);
        glVertex3f(dustsize, dustsize, 0.0f);
        glVertex3f(-dustsize, dustsize, 0.0f);
        glEnd();
        glPopMatrix();
    }
    glEnable(GL_TEXTURE_2D);
    // Moves the points after drawing, so the change shows in the next frame, and the dust stands
    // still while no dust is drawn.
    movedust();
}

// Imitates fog with translucent squares across the view when GL fog is configured off.
void drawfogsquares(float radius) {
    glPushMatrix();
    glTranslatef(viewpos.x, viewpos.y, viewpos.z);
    glRotatef(viewangle, viewaxis.x, viewaxis.y, viewaxis.z);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    normals(0);
    glColor4f(fogcolour[0], fogcolour[1], fogcolour[2], fogsquarealpha);
    // Farthest first, as blending needs: with radius 300 the squares lie at 301.5, 201.5, 101.5
    // and 1.5 in front of the eye.
    for (int i = fogsquares - 1; i >= 0; i--) {
        glPushMatrix();
        glTranslatef(0.0f, 0.0f, -1.5f - float(i) * radius / 3.0f);
        glScalef(radius, radius, 1.0f);
        glCallList(fogsquarelist);
        glPopMatrix();
    }
    glPopMatrix();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    normals(1);
}

// Draws the own ship again with a very close near plane, since the cockpit surrounds the eye. It
// replaces the projection and the top modelview matrix; the latter is discarded by the pop in
// renderscene.
void cockpitpass(Player &me) {
    // A window size of 0 becomes 1 to keep the aspect ratio free of a division by zero.
    int w = config.windowwidth > 0 ? config.windowwidth : 1;
    int h = config.windowheight > 0 ? config.windowheight : 1;
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60.0, double(w) / double(h), cockpitnear, cockpitfar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    me.setview();
    // GL transforms the light direction by the modelview matrix current at this call, so it is
    // given again after the view is rebuilt.
    glLightfv(GL_LIGHT0, GL_POSITION, sundirection);
    // Depths written under the scene's projection cannot be compared with these; clearing them
    // also keeps scene objects from covering the cockpit.
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_CULL_FACE);
    me.ship.drawmodel();
}

// Skips a missing block or a texture not yet created. Frames lie end to end at 16384 bytes each,
// so frame 3 starts at byte 49152; the caller checks the range of animframe.
void uploadframe(uint32_t texture, const uint8_t *block) {
    if (!block || !texture) return;
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, block + size_t(animframe) * effectbytes);
}

}  // namespace

// The cone is a cosine, given a viewdir of unit length: 0.7 accepts about 45 degrees either side,
// and a larger value is narrower. A point exactly at the eye counts as outside, which also avoids
// normalizing a zero vector.
int inviewcone(float x, float y, float z, float cone) {
    Vector d = Vector(x, y, z).subtract(eyepos);
    if (d.length() <= 0.0f) return 0;
    d.normalize();
    return d.dot(viewdir) > cone;
}

void movedust() {
    for (auto &pt : spherepoints) {
        // Points drift along z, fastest on the axis (0.006 per unit of framescale) and slower
        // outwards, down to 0 where |x| + |y| reaches 2.
        pt[2] += (2.0f - (std::fabs(pt[0]) + std::fabs(pt[1]))) * framescale * dustdrift;
        // Wrapping subtracts 2 and so keeps the overshoot: 1.002 becomes -0.998. New x and y
        // between -1 and 0.99 keep the point from retracing its path.
        if (pt[2] > 1.0f) {
            pt[2] -= 2.0f;
            pt[0] = float(zrand() % 200 - 100) * 0.01f;
            pt[1] = float(zrand() % 200 - 100) * 0.01f;
        }
    }
}

// Without a local pilot nothing is drawn, not even a clear. The shell can be null while the radius
// is still known, so the two are looked up separately.
void renderscene() {
    Player *me = localpilot();
    if (!me) return;
    int sphere = me->spherenum;
    const Sphere *shell = loadedsphere(sphere) ? spheres[sphere] : nullptr;
    float radius = validsphere(sphere) ? positions[sphereentry(sphere)].radius : 0.0f;

    // The shell covers the view, but a torus or a missing shell does not:
    // nothing of the last frame may show through.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Equal depths must pass, or the second passes over a ship's hull would vanish.
    glDepthFunc(GL_LEQUAL);
    sun(shell);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glEnable(GL_CULL_FACE);
    me->setview();
    glMatrixMode(GL_MODELVIEW);
    // Set after setview, so the sun keeps its direction in the world as the pilot turns.
    glLightfv(GL_LIGHT0, GL_POSITION, sundirection);
    if (shell) fog(shell, sphere);

    normals(1);
    setlightattenuation(shellattenuation);
    if (shell) spheres[sphere]->draw();
    glDepthFunc(GL_LEQUAL);
    setlightattenuation(sceneattenuation);

    drawrocks(sphere);
    normals(0);
    drawothers(sphere);
    drawtrails(sphere);
    drawflags(sphere);
    drawgates(sphere);
    drawpowerups(sphere);
    glDisable(GL_POLYGON_SMOOTH);
    glDisable(GL_LIGHTING);
    normals(0);
    // Advances once per 10 units of gametime. The second modulo handles negative time, as C++
    // keeps the sign: with 8 frames, -1 becomes 7.
    animframe = ((gametime / 10) % effectframes + effectframes) % effectframes;
    drawglows(sphere);
    if (shell && shell->kind == sphereblue) drawdust(radius);

    // Fog ends here, so the pilot's own ship and trail are drawn clear of it.
    glDisable(GL_FOG);
    me->draw();
    lighting3(0);
    glBindTexture(GL_TEXTURE_2D, emptexture);
    me->trail.draw();
    lighting3(1);
    if (config.fog == 0 && fogged(shell)) drawfogsquares(radius);

    // The external views show the whole ship already, so the cockpit pass is left out for them.
    if (!config.chaseview && !config.orbitview) cockpitpass(*me);
    glPopMatrix();

    hudview(*me);
    beginhud();
    if (drawhudpictures) drawhudpictures(*me);
    nextframeprojection();
    if (drawhudcrawl) drawhudcrawl();
    finishhud();
}

// Does nothing until renderscene has chosen a different frame, which saves repeated uploads. The
// range test matters because animframe becomes an offset into the blocks.
void animateeffects() {
    if (!config.animatetextures || animframe == lastanimframe) return;
    if (animframe < 0 || animframe >= effectframes) return;
    uploadframe(ringtexture, effectframeblocks.ring);
    uploadframe(nuketexture, effectframeblocks.nuke);
    uploadframe(nuketexture2, effectframeblocks.splode);
    uploadframe(porttexture, effectframeblocks.port);
    uploadframe(plasmatexture, effectframeblocks.plasma);
    lastanimframe = animframe;
}
