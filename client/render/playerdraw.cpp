// The GL halves of a pilot in the scene: its ship body with the body's
// glows, its shells and the passes over its other projectiles, its engine
// flame or particle exhaust, and a dying pilot's debris and fireball.
#include <GL/gl.h>

#include "client/config/pilotconfig.h"
#include "client/render/lights.h"
#include "client/render/models.h"
#include "client/render/pictures.h"
#include "client/render/texture.h"
#include "client/render/worlddraw.h"
#include "world/hooks.h"
#include "world/player.h"
#include "world/random.h"
#include "world/rock.h"
#include "world/tables.h"
#include "world/vehicles.h"

namespace {

constexpr int glowlist = 91;
constexpr int ringlist = 10;
constexpr int offradarslot = 7;     // inventory entry: the pilot is off radar
constexpr int offradartexture = 7;  // drawn in the ground texture then
constexpr float glowscale = 1.5f;
constexpr float fireballstart = 61.0f;
constexpr float fireballgrowth = 1.25f;
constexpr float fireballfade = 0.013333334f;
constexpr float deathlightfade = 0.02f;
// One sixtieth: a draw of 0 to 29 gives a flicker from 0 to about 0.48.
constexpr float flickerstep = 0.016666668f;
constexpr float disabledflame = 0.1f;
constexpr float blueflame = 0.2f;
constexpr float throttleflame = 4.0f;
// Two pi over 100, so a draw of 0 to 99 spreads over one full circle in radians.
constexpr float exhaustroll = 0.062831854f;
constexpr float exhaustpitch = 0.001f;

// Null for an invalid slot and also for a valid slot with no pilot, so callers test the pointer.
Player *ownerof(int slot) { return validpilot(slot) ? players[slot] : nullptr; }

void bindbody(const Ship &s) {
    Player *p = ownerof(s.owner);
    if (p && p->inventory[offradarslot])
        bindtexture(offradartexture);
    else
        glBindTexture(GL_TEXTURE_2D, s.texture);
}

// The glow of the local pilot's own ship is larger, so it shows around the
// cockpit rather than inside it.
int ownglow(const Player &p) { return !config.chaseview && p.id == myid; }

// Scales the current matrix without saving it; drawalive calls it inside the inner push, which
// undoes the scale.
void glowsphere(const Player &p) {
    if (ownglow(p)) glScalef(glowscale, glowscale, glowscale);
    glCallList(glowlist);
}

// List 120 is the last index of the offset array; higher list numbers get offset 0 instead of a
// read past its end.
float exhaustat(uint32_t list) { return list <= uint32_t(maxmodellist) ? exhaustoffset[list] : 0.0f; }

int stationaryclass(int type) { return type >= 0 && type < numvehicleclasses && vehicleclasses[type].stationary; }

int sphereofkind(int s, int kind) { return loadedsphere(s) && spheres[s]->kind == kind; }

// Expects the ship matrix that drawalive left pushed, and pops it. The translation precedes the
// scale so that the flame's size does not move its root away from the exhaust.
void drawflame(Player &p) {
    glEnable(GL_CULL_FACE);
    glTranslatef(0.0f, 0.0f, exhaustat(p.ship.modellist));
    float z;
    // Being disabled outranks the blue sphere, and both ignore the throttle. Otherwise controls[2]
    // at 0.25 gives a length of 0.75 * 4 = 3, and at 1 the flame is flat.
    if (p.disabledfor)
        z = disabledflame;
    else if (sphereofkind(p.spherenum, sphereblue))
        z = blueflame;
    else
        z = (1.0f - p.controls[2]) * throttleflame;
    glScalef(p.flamescale, p.flamescale, z);
    // The frame runs 0, 1, 2, and a new flicker is drawn on one call in three, so the brightness
    // holds between changes. Alpha stays between 0.5 and about 0.98.
    p.flameframe = (p.flameframe + 1) % 3;
    if (p.flameframe == 1) p.flameflicker = float(zrand() % 30) * flickerstep;
    glBindTexture(GL_TEXTURE_2D, nuketexture2);
    glColor4f(1.0f, p.flameflicker, p.flameflicker, p.flameflicker + 0.5f);
    calllist(p.flamelist);
    glPopMatrix();
    glEnable(GL_LIGHTING);
}

// Refills a spent slot of the debris array. The shared scratchframe is overwritten, so nothing may
// rely on its contents across this call.
void emitexhaust(Player &p, int index) {
    Particle &bit = p.debris[index];
    scratchframe.forward = p.ship.forward;
    scratchframe.up = p.ship.up;
    // Roll comes before pitch so that the pitch, at most 0.099, tilts each bit in a different
    // plane and the exhaust spreads as a cone.
    scratchframe.turn(turnroll, float(zrand() % 100) * exhaustroll);
    scratchframe.turn(turnpitch, float(zrand() % 100) * exhaustpitch);
    // The ship's own velocity minus the tilted forward vector: the bit keeps the ship's motion and
    // is pushed out backwards.
    bit.direction = p.motion.forward.scale(p.speed).subtract(scratchframe.forward);
    bit.position = p.ship.position.subtract(p.ship.forward);
    // The length must be read before normalize discards it. The throttle term adds up to 0.5 when
    // controls[2] is 0.
    bit.speed = bit.direction.length() + 0.5f * (1.0f - p.controls[2]);
    bit.direction.normalize();
    // A draw of 0 marks the slot as spent again, so it is simply refilled on the next call.
    bit.life = float(zrand() % 50);
    worldhooks.dprint("setting up bit %d id %d\n", index, p.id);
    bit.lastposition = bit.position;
    bit.birth = gametime;
}

// Bits live in world coordinates, so the ship matrix pushed by drawalive is popped before they are
// drawn; it also has to happen before glBegin, inside which matrix calls are illegal.
void drawexhaust(Player &p) {
    glDisable(GL_TEXTURE_2D);
    glPopMatrix();
    glBegin(GL_LINES);
    for (int i = 0; i < debrisparticles; i++) {
        Particle &bit = p.debris[i];
        if (bit.life != 0.0f) {
            bit.draw();
            // Stored after drawing and before the move, so the next draw has both ends of the
            // latest step.
            bit.lastposition = bit.position;
            bit.position = bit.position.add(bit.direction.scale(framescale * bit.speed));
            // A bit that expires here is refilled on the next call and first drawn on the one
            // after, since a slot is either drawn or refilled in one pass.
            if (float(gametime - bit.birth) > bit.life) bit.life = 0.0f;
        } else {
            emitexhaust(p, i);
        }
    }
    glEnd();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
}

// Pushes the ship matrix twice: the inner copy takes the rotation and scale of the glows, the
// outer one is left for drawflame or drawexhaust, each of which pops it. A new exhaust path must
// do the same.
void drawalive(Player &p) {
    p.ship.draw();
    glPushMatrix();
    glTranslatef(p.ship.drawpos.x, p.ship.drawpos.y, p.ship.drawpos.z);
    glMultMatrixf(p.ship.drawmatrix.m);
    glPushMatrix();
    glDisable(GL_POLYGON_SMOOTH);
    glDisable(GL_LIGHTING);
    // Draws the hull again in exactly the same place, which passes the depth test because
    // renderscene sets GL_LEQUAL.
    if (p.disabledfor && config.dualpass) {
        glColor4f(0.3f, 0.3f, 1.0f, pulse);
        glBindTexture(GL_TEXTURE_2D, porttexture);
        calllist(p.ship.modellist);
    }
    // A hit flash hides the flag glow while it lasts. Energy 50 or more gives yellow, falling to
    // red at 0; a flash of 0.9 is fully opaque.
    if (p.hitflash > 0.0f) {
        glRotatef(90.0f, 0.0f, 1.0f, 1.0f);
        glColor4f(1.0f, p.energy * 0.02f, 0.0f, p.hitflash * 10.0f / 9.0f);
        glBindTexture(GL_TEXTURE_2D, plasmatexture);
        glowsphere(p);
    } else if (p.carriedflag) {
        if (config.dualpass) {
            glColor4f(p.flagcolour[0], p.flagcolour[1], p.flagcolour[2], 1.0f);
            glBindTexture(GL_TEXTURE_2D, porttexture);
            calllist(p.ship.modellist);
        } else {
            glColor4f(p.flagcolour[0], p.flagcolour[1], p.flagcolour[2], pulse);
            glRotatef(90.0f, 0.0f, 1.0f, 1.0f);
            glBindTexture(GL_TEXTURE_2D, nuketexture2);
            glowsphere(p);
        }
    }
    glPopMatrix();
    if (config.particleexhaust)
        drawexhaust(p);
    else
        drawflame(p);
}

// Projectiles outlive their ship, so they are drawn before the timer test; a negative timer means
// that nothing else is left to show.
void drawdying(Player &p) {
    p.ship.drawprojectiles();
    if (p.deathtimer <= 0.0f) return;
    glPushMatrix();
    glTranslatef(p.ship.drawpos.x, p.ship.drawpos.y, p.ship.drawpos.z);
    glMultMatrixf(p.ship.drawmatrix.m);
    // Serves here as a fading brightness: 1 at timer 50, 0.5 at 25. Larger values are clamped by
    // GL.
    p.impactcos = p.deathtimer * deathlightfade;
    glDisable(GL_CULL_FACE);
    glDisable(GL_POLYGON_SMOOTH);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_LINES);
    // The same array as the exhaust bits, but drawn under the ship matrix, so these positions are
    // read in the ship's frame. Nothing is moved here.
    for (Particle &bit : p.debris)
        if (bit.life != 0.0f) bit.draw();
    glEnd();
    glEnable(GL_TEXTURE_2D);
    if (p.deathtimer < fireballstart) {
        p.fireballscale = (fireballstart - p.deathtimer) * fireballgrowth;
        float alpha = p.deathtimer * fireballfade;
        float f = p.fireballscale;
        // Stationary classes get a glow sphere growing on all three axes; others get a ring that
        // widens in x and z while its y scale stays 1.
        if (stationaryclass(p.shiptype)) {
            glColor4f(1.0f, p.impactcos, p.impactcos, alpha);
            glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
            glRotatef(90.0f, 0.0f, 0.0f, 1.0f);
            glScalef(f, f, f);
            glBindTexture(GL_TEXTURE_2D, nuketexture2);
            glCallList(glowlist);
        } else {
            glColor4f(p.impactcos, p.impactcos, 1.0f, alpha);
            glScalef(f, 1.0f, f);
            glBindTexture(GL_TEXTURE_2D, ringtexture);
            glCallList(ringlist);
        }
    }
    glEnable(GL_LIGHTING);
    glPopMatrix();
}

}  // namespace

// Exactly 0 means alive; both positive and negative timers go to drawdying.
void Player::draw() {
    if (deathtimer == 0.0f)
        drawalive(*this);
    else
        drawdying(*this);
}

// The ship matrix is popped before the projectiles, which therefore are not carried along by the
// ship's position and attitude.
void Ship::draw() {
    drawstate();
    applylights(owner);
    glPushMatrix();
    glEnable(GL_CULL_FACE);
    bindbody(*this);
    glTranslatef(drawpos.x, drawpos.y, drawpos.z);
    glMultMatrixf(drawmatrix.m);
    calllist(modellist);
    glPopMatrix();
    drawprojectiles();
}

// The body and its overlays without projectiles or flame, as cockpitpass needs. Unlike drawalive,
// the disabled tint and the flag overlay can both appear. Lighting stays off on return if either
// was drawn.
void Ship::drawmodel() {
    applylights(owner);
    glPushMatrix();
    glEnable(GL_CULL_FACE);
    bindbody(*this);
    glTranslatef(drawpos.x, drawpos.y, drawpos.z);
    drawmodelstate();
    glMultMatrixf(drawmatrix.m);
    calllist(modellist);
    Player *p = ownerof(owner);
    if (p && p->disabledfor && config.dualpass) {
        glDisable(GL_LIGHTING);
        glColor4f(0.3f, 0.3f, 1.0f, pulse);
        glBindTexture(GL_TEXTURE_2D, porttexture);
        calllist(modellist);
    }
    if (p && p->carriedflag) {
        glDisable(GL_POLYGON_SMOOTH);
        glDisable(GL_LIGHTING);
        if (config.dualpass) {
            glColor4f(p->flagcolour[0], p->flagcolour[1], p->flagcolour[2], 1.0f);
            glBindTexture(GL_TEXTURE_2D, porttexture);
            calllist(modellist);
        } else {
            glRotatef(90.0f, 0.0f, 1.0f, 1.0f);
            glColor4f(p->flagcolour[0], p->flagcolour[1], p->flagcolour[2], pulse);
            glBindTexture(GL_TEXTURE_2D, nuketexture2);
            glCallList(glowlist);
        }
    }
    glPopMatrix();
}

// The nuke is drawn first, under the caller's state, before lighting and texturing go off for the
// rounds. Returns with lighting and texturing on but culling off.
void Ship::drawprojectiles() {
    if (nuke.isactive()) nuke.draw();
    glDisable(GL_CULL_FACE);
    glDisable(GL_POLYGON_SMOOTH);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_POLYGON_SMOOTH);
    drawrounds();
    glEnable(GL_TEXTURE_2D);
    // White is restored because the texture is multiplied by the current colour, which the rounds
    // may have changed.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBindTexture(GL_TEXTURE_2D, novatexture);
    drawshells();
    glColor3f(1.0f, 1.0f, 1.0f);
    drawmissiles();
    if (hive.isactive()) drawhive();
    if (emd.isactive()) emd.draw();
    if (msn.isactive()) msn.draw();
    glEnable(GL_POLYGON_SMOOTH);
    glEnable(GL_LIGHTING);
}

// Relies on drawprojectiles having bound novatexture; no texture is bound here.
void Ship::drawshells() {
    for (int i = shipshells - 1; i >= 0; i--)
        if (shells[i].isactive()) shells[i].draw();
}
