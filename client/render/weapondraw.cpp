// The GL halves of the secondary weapons: autocannon tracers, guided
// missiles with their smoke ribbons and bursts, the HiVE carrier and its
// puffs, the nuke in flight and its blast shell, the EMD rings and the MSN
// darts. Everything that moves or ages (the tracer's tail, the puffs' life,
// the EMD's radius and spin) is stepped by the world, so these only read.
#include <GL/gl.h>

#include "client/render/pictures.h"
#include "client/render/texture.h"
#include "client/render/worlddraw.h"
#include "world/ship.h"
#include "world/tables.h"

namespace {

// Display lists of the weapon shapes.
constexpr uint32_t missilelist = 6;
constexpr uint32_t nukelist = 90;
constexpr uint32_t blastlist = 91;
constexpr uint32_t pufflist = 100;
constexpr uint32_t carrierlist = 101;
constexpr uint32_t ringlist = 102;

// A missile burst runs through 12 frames of the 4 x 4 explosion sheet while
// its state counts 19 down to 1.
constexpr int burststate = 19;
constexpr float frameperstate = 0.63157895f;
constexpr float burstsize = 1.5f;
// The smoke fades out over 82 cs; the ribbon is this wide.
constexpr float smokefade = 0.012195121951219513f;
constexpr float ribbonx = 0.1f;
constexpr float ribbonz = 0.06f;
// Missile states that carry a smoke ribbon.
constexpr int firsttrailstate = 1;
constexpr int lasttrailstate = 119;

constexpr int nukeflying = 110;  // above: in flight; at or below: the blast
constexpr float blastfade = 0.01f;
constexpr float carrierlength = 4.0f;
constexpr float pufflifeinverse = 0.006666667f;  // a puff is laid with 150
constexpr float puffsize = 5.0f;
constexpr float emdfade = 0.016666668f;  // rings fade with strength / 60

void sheetframe(int frame, float *u, float *v) {
    *u = float(frame % 4) * 0.25f;
    *v = 1.0f - float(frame / 4) * 0.25f;
}

}  // namespace

void AutocannonRound::draw() {
    // The tracer reaches from the tested point forward by the distance the
    // round covered in its last step: clear yellow at the round, red ahead.
    Vector reach = testpoint.subtract(tailpoint);
    glPushMatrix();
    glTranslatef(testpoint.x, testpoint.y, testpoint.z);
    glBegin(GL_LINES);
    glColor4f(1.0f, 1.0f, 0.0f, 0.0f);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
    glVertex3f(reach.x, reach.y, reach.z);
    glEnd();
    glPopMatrix();
}

void Missile::draw() {
    glPushMatrix();
    glTranslatef(testpoint.x, testpoint.y, testpoint.z);
    glColor4f(1.0f, 0.6f, 0.0f, 1.0f);
    if (!exploded) {
        glMultMatrixf(launchmatrix.m);
        glCallList(missilelist);
    } else {
        float u, v;
        sheetframe(int(float(burststate - state) * frameperstate), &u, &v);
        glBindTexture(GL_TEXTURE_2D, novatexture);
        faceeye(testpoint.x, testpoint.y, testpoint.z);
        glBegin(GL_TRIANGLE_STRIP);
        glTexCoord2f(u, v);
        glVertex3f(-burstsize, burstsize, 0.0f);
        glTexCoord2f(u + 0.25f, v);
        glVertex3f(burstsize, burstsize, 0.0f);
        glTexCoord2f(u, v - 0.25f);
        glVertex3f(-burstsize, -burstsize, 0.0f);
        glTexCoord2f(u + 0.25f, v - 0.25f);
        glVertex3f(burstsize, -burstsize, 0.0f);
        glEnd();
    }
    glPopMatrix();
}

void Missile::drawtrail() {
    // The samples in use lie within the table whatever the step left in
    // the indexes.
    int first = trailstart < 0 ? 0 : trailstart;
    int last = trailhead - 2;
    if (last >= missiletrailpoints) last = missiletrailpoints - 1;
    glBegin(GL_TRIANGLE_STRIP);
    for (int i = first; i <= last; i++) {
        const TimedPoint &p = trail[i];
        float a = 1.0f - (float(gametime) - p.t) * smokefade;
        glColor4f(1.0f, 1.0f, 1.0f, a);
        glTexCoord2f(0.5f, a * 0.25f);
        glVertex3f(p.x - ribbonx, p.y, p.z - ribbonz);
        glTexCoord2f(1.0f, a * 0.25f);
        glVertex3f(p.x + ribbonx, p.y, p.z + ribbonz);
    }
    glEnd();
}

void Hive::draw() {
    if (stopped) return;
    glPushMatrix();
    glTranslatef(testpoint.x, testpoint.y, testpoint.z);
    glBindTexture(GL_TEXTURE_2D, hivetexture);
    glMultMatrixf(launchmatrix.m);
    glScalef(1.0f, 1.0f, carrierlength);
    glCallList(carrierlist);
    glPopMatrix();
}

void Hive::drawpuffs() {
    // A puff swells to five units and fades out as its life runs down.
    glBindTexture(GL_TEXTURE_2D, hivewtexture);
    int last = puffcount - 1;
    if (last >= hivepuffs) last = hivepuffs - 1;
    for (int i = last; i >= 0; i--) {
        const TimedPoint &p = puffs[i];
        if (p.t == 0.0f) continue;
        float t = 1.0f - p.t * pufflifeinverse;
        float c = 1.0f - t;
        glPushMatrix();
        glTranslatef(p.x, p.y, p.z);
        glMultMatrixf(launchmatrix.m);
        glColor4f(c, c, c, c);
        glScalef(t * puffsize, t * puffsize, t * puffsize);
        glCallList(pufflist);
        glPopMatrix();
    }
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void Nuke::draw() {
    glPushMatrix();
    glTranslatef(testpoint.x, testpoint.y, testpoint.z);
    if (state > nukeflying) {
        glDisable(GL_CULL_FACE);
        bindtexture(nuketextureslot);
        glMultMatrixf(launchmatrix.m);
        glCallList(nukelist);
    } else {
        glDisable(GL_POLYGON_SMOOTH);
        glDisable(GL_LIGHTING);
        glBindTexture(GL_TEXTURE_2D, nuketexture);
        glColor4f(1.0f, 1.0f, 1.0f, float(state) * blastfade);
        glScalef(blastradius, blastradius, blastradius);
        glDisable(GL_CULL_FACE);
        glCallList(blastlist);
        glEnable(GL_LIGHTING);
    }
    glPopMatrix();
}

void Emd::draw() {
    float alpha = float(state) * emdfade;
    glPushMatrix();
    glTranslatef(testpoint.x, testpoint.y, testpoint.z);
    glBindTexture(GL_TEXTURE_2D, emptexture);
    glMultMatrixf(launchmatrix.m);
    glColor4f(0.5f, 0.5f, 1.0f, alpha);
    glPushMatrix();
    glScalef(radius, radius, radius);
    glCallList(ringlist);
    glPopMatrix();
    // The second ring faces back and spins, so the two cross as it flies.
    glRotatef(180.0f, 1.0f, 0.0f, 0.0f);
    glRotatef(float(spin), 0.0f, 0.0f, 1.0f);
    glScalef(radius, radius, radius);
    glColor4f(0.0f, 0.0f, 1.0f, alpha);
    glCallList(ringlist);
    glColor3f(1.0f, 1.0f, 1.0f);
    glPopMatrix();
}

void Msn::draw() {
    // Each dart is a line as long as its speed: blue at the dart, white
    // ahead. A stopped dart draws as a point.
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_POLYGON_SMOOTH);
    glBegin(GL_LINES);
    for (const Dart &d : darts) {
        glColor4f(0.0f, 0.0f, 1.0f, 1.0f);
        glVertex3f(d.x, d.y, d.z);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glVertex3f(d.x + direction.x * d.speed, d.y + direction.y * d.speed, d.z + direction.z * d.speed);
    }
    glEnd();
    glEnable(GL_TEXTURE_2D);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void Ship::drawrounds() {
    for (AutocannonRound &r : rounds)
        if (r.isactive()) r.draw();
}

void Ship::drawmissiles() {
    for (Missile &m : missiles)
        if (m.isactive()) m.draw();
    glBindTexture(GL_TEXTURE_2D, novatexture);
    for (Missile &m : missiles)
        if (m.state >= firsttrailstate && m.state <= lasttrailstate) m.drawtrail();
}

void Ship::drawhive() {
    hive.draw();
    hive.drawpuffs();
}
