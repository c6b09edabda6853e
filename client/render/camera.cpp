#include "client/render/camera.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "client/config/pilotconfig.h"
#include "world/placement.h"
#include "world/player.h"
#include "world/rock.h"
#include "world/tables.h"

EyeEntry eyehistory[eyehistorysize];
int eyehistoryindex = 0;
Vector chasecampos(flybystart, flybystart, flybystart);
Vector eyepos;
Vector viewdir(0.0f, 0.0f, -1.0f);
Vector viewpos;
Vector viewaxis;
float viewangle = 0.0f;
ListenerView listenerview;
void (*listenermoved)(const ListenerView &listener) = nullptr;

namespace {

constexpr float degrees = 3.14159265358979f / 180.0f;
// One turn of the pilot orbit per 1,508 cs, of the arena orbit per 2,513 cs.
constexpr int pilotorbitperiod = 1508;
constexpr float pilotorbitrate = 0.004166667f;
constexpr int arenaorbitperiod = 2513;
constexpr float arenaorbitrate = 0.0025f;
constexpr float arenaorbitreach = 0.8f;
// The fly-by eye waits until the ship is this far (in arena radii), then
// jumps this far ahead of it; a point closer than the ball to anything is
// not taken.
constexpr float flybyleave = 0.3f;
constexpr float flybylead = 0.25f;
constexpr float flybyball = 3.0f;
// The chase eye never comes closer than this behind the ship.
constexpr float chasenearest = 2.0f;
constexpr float padlockback = 5.0f;
constexpr float fovy = 60.0;
constexpr double cylinderreach = 1.8027756377319946;  // sqrt(3.25)

// Directions kept for the frames where the two points that give them
// coincide: a unit vector of nothing would fill the matrix with NaN.
Vector chasedir(0.0f, 0.0f, -1.0f);
Vector padlockdir(0.0f, 0.0f, -1.0f);

// gluLookAt with an up axis along the line of sight builds a matrix of
// NaN and the frame comes out black: a fly-by or arena-orbit eye straight
// below or above what it looks at takes the other axis instead.
Vector upfor(const Vector &eye, const Vector &centre, const Vector &up, const Vector &other) {
    Vector d = centre.subtract(eye);
    float l = d.length();
    if (l <= 0.0f) return up;
    return std::fabs(d.dot(up)) > 0.999f * l * up.length() ? other : up;
}

Vector unitor(const Vector &d, Vector &kept) {
    if (d.length() > 0.0f) {
        kept = d;
        kept.normalize();
    }
    return kept;
}

int cameradistance() {
    int d = config.cameradistance;
    if (d < mincameradistance) d = mincameradistance;
    if (d > maxcameradistance) d = maxcameradistance;
    return d;
}

Player *occupied(int slot) { return validpilot(slot) ? players[slot] : nullptr; }

// The ship that feeds the history: the view slot's when it names a pilot,
// else the local pilot's own.
Ship &viewedship(Player &p) {
    Player *v = occupied(config.viewslot);
    return v ? v->ship : p.ship;
}

float arenaradius(int s) { return validsphere(s) ? positions[sphereentry(s)].radius : 0.0f; }

Vector targetpoint(const Player &p) {
    int t = validentry(p.target) ? p.target : 0;
    return Vector(positions[t].x, positions[t].y, positions[t].z);
}

// The orbit's direction from the pilot it circles, and that pilot.
Player *orbitpilot() { return occupied(config.spintarget); }

Vector pilotorbit(const Player &t) {
    float a = float(gametime % pilotorbitperiod) * pilotorbitrate;
    return rotateaboutaxis(t.ship.forward, t.ship.up, a);
}

Vector arenaorbit(int s) {
    Vector forward(0.0f, 0.0f, -1.0f);
    if (loadedsphere(s)) forward = spheres[s]->forward;
    float a = float(gametime % arenaorbitperiod) * arenaorbitrate;
    return rotateaboutaxis(forward, Vector(0.0f, 0.0f, 1.0f), a);
}

void recordhistory(Player &p) {
    int cd = cameradistance();
    if (eyehistoryindex < 0 || eyehistoryindex >= eyehistorysize) eyehistoryindex = 0;
    Ship &s = viewedship(p);
    int written = eyehistoryindex;
    eyehistory[written] = {s.position, s.up};
    eyehistoryindex++;
    if (eyehistoryindex > cd) {
        for (int e = written + 2; e < eyehistorysize; e++) eyehistory[e] = eyehistory[written];
        eyehistoryindex = 0;
    }
}

// The ship's frame turned by the cockpit look, on a copy so the ship
// itself never drifts from turning there and back.
Object lookframe(const Ship &ship) {
    Object o = ship;
    o.turn(turnyaw, float(config.viewheading) * degrees);
    o.turn(turnpitch, float(config.viewpitch) * degrees);
    return o;
}

LookAt cockpitlook(Player &p) {
    Object o = lookframe(p.ship);
    LookAt look{o.position, o.position.add(o.forward), o.up};
    if (config.padlock) look.centre = targetpoint(p);
    viewpos = p.ship.position;
    return look;
}

LookAt flybylook(Player &p) {
    const Vector &ship = p.ship.position;
    float r = arenaradius(p.spherenum);
    if (chasecampos.subtract(ship).length() > flybyleave * r) {
        chasecampos = ship.add(p.motion.forward.scale(flybylead * r));
        if (positionblocked(chasecampos.x, chasecampos.y, chasecampos.z, flybyball, p.spherenum)) chasecampos = eyepos;
    }
    viewdir = unitor(ship.subtract(chasecampos), viewdir);
    eyepos = chasecampos;
    return {chasecampos, ship, upfor(chasecampos, ship, Vector(0.0f, 0.0f, 1.0f), p.ship.up)};
}

LookAt chaselook(Player &p) {
    const Vector &ship = p.ship.position;
    if (config.padlock) {
        Vector target = targetpoint(p);
        Vector d = unitor(target.subtract(ship), padlockdir);
        return {ship.subtract(d.scale(padlockback)).add(p.ship.up), target, p.ship.up};
    }
    const EyeEntry &e = eyehistory[eyehistoryindex];
    Vector d = ship.subtract(e.position);
    Vector eye = e.position;
    if (d.length() < chasenearest)
        eye = ship.subtract(unitor(d, chasedir).scale(chasenearest));
    else
        unitor(d, chasedir);
    viewpos = e.position;
    return {eye, ship, e.up};
}

LookAt orbitlook(Player &p) {
    int cd = cameradistance();
    if (Player *t = orbitpilot()) {
        Vector r = pilotorbit(*t);
        Vector eye = t->ship.position.add(r.scale(float(cd) * 0.5f)).add(t->ship.up.scale(float(cd / 5)));
        eyepos = eye;
        viewdir = unitor(t->ship.position.subtract(eye), viewdir);
        return {eye, t->ship.position, p.ship.up};
    }
    Vector eye = arenaorbit(p.spherenum).scale(arenaorbitreach * arenaradius(p.spherenum));
    eyepos = eye;
    return {eye, Vector(), upfor(eye, Vector(), Vector(0.0f, 0.0f, 1.0f), Vector(0.0f, 1.0f, 0.0f))};
}

}  // namespace

int placecamera(Player &p, LookAt looks[3]) {
    recordhistory(p);
    int n = 0;
    if (config.flybyview)
        looks[n++] = flybylook(p);
    else if (!config.orbitview && !config.chaseview)
        looks[n++] = cockpitlook(p);
    if (config.chaseview) looks[n++] = chaselook(p);
    if (config.orbitview) looks[n++] = orbitlook(p);
    return n;
}

void Player::setview() {
    LookAt looks[3];
    int n = placecamera(*this, looks);
    for (int i = 0; i < n; i++) {
        const LookAt &l = looks[i];
        gluLookAt(l.eye.x, l.eye.y, l.eye.z, l.centre.x, l.centre.y, l.centre.z, l.up.x, l.up.y, l.up.z);
    }
}

void hudview(Player &p) {
    Object o = lookframe(p.ship);
    const Vector &ship = p.ship.position;
    Vector f = o.forward;
    int cockpit = !config.chaseview && !config.orbitview && !config.flybyview;
    if (cockpit) eyepos = ship;
    if (config.chaseview && !config.padlock) {
        const EyeEntry &e = eyehistory[eyehistoryindex % eyehistorysize];
        f = ship.subtract(e.position);
        eyepos = e.position;
    }
    if (config.padlock) {
        f = targetpoint(p).subtract(ship);
        eyepos = ship.subtract(f);
    }
    int middleorbit = 0;
    if (config.orbitview) {
        if (Player *t = orbitpilot()) {
            Vector r = pilotorbit(*t);
            f = r.scale(-1.0f);
            eyepos = ship.add(r);
        } else {
            f = arenaorbit(p.spherenum).scale(-1.0f);
            middleorbit = !config.flybyview;
        }
    }
    listenerview.forward = f;
    if (middleorbit) {
        listenerview.up = Vector(0.0f, 0.0f, 1.0f);
        listenerview.velocity = Vector();
    } else {
        listenerview.up = o.up;
        listenerview.velocity = p.motion.forward.scale(p.speed * 10.0f);
    }
    listenerview.position = eyepos;
    viewdir = unitor(f, viewdir);
    viewaxis = Vector(viewdir.y, -viewdir.x, 0.0f);
    float c = -viewdir.z;
    c = c > 1.0f ? 1.0f : c < -1.0f ? -1.0f : c;
    viewangle = std::acos(c) / degrees;
    if (listenermoved) listenermoved(listenerview);
}

void beginhud() {
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_FOG);
    glDisable(GL_POLYGON_SMOOTH);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-0.5, 639.5, -0.5, 479.5, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

double farplane(int s) {
    if (!loadedsphere(s)) return 0.0;
    double r = positions[sphereentry(s)].radius;
    switch (spheres[s]->shape) {
    case shapeball:
    case shapetorus:
        return 2.0 * r;
    case shapecylinder:
        return 2.0 * r * cylinderreach;
    default:
        return 0.0;
    }
}

void nextframeprojection() {
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_POLYGON_SMOOTH);
    int w = config.windowwidth > 0 ? config.windowwidth : 1;
    int h = config.windowheight > 0 ? config.windowheight : 1;
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The sphere the scene draws: the local pilot's. A demo moves the viewed
    // pilot between spheres without touching myspherenum, and a far plane
    // cut from another sphere's radius clips the whole shell away.
    int sphere = validpilot(myid) && players[myid] ? int(players[myid]->spherenum) : myspherenum;
    double far = farplane(sphere);
    if (far > 1.0) gluPerspective(fovy, double(w) / double(h), 1.0, far);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void finishhud() {
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_DEPTH_TEST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_POLYGON_SMOOTH);
    glEnable(GL_LIGHTING);
}

void cleareyehistory() {
    for (EyeEntry &e : eyehistory) e = {Vector(), Vector()};
}

void resetchasecamera() { chasecampos = Vector(); }

void resetcamera() {
    cleareyehistory();
    eyehistoryindex = 0;
    chasecampos = Vector(flybystart, flybystart, flybystart);
    eyepos = Vector();
    viewdir = Vector(0.0f, 0.0f, -1.0f);
    viewpos = Vector();
    viewaxis = Vector();
    viewangle = 0.0f;
    listenerview = ListenerView();
    chasedir = Vector(0.0f, 0.0f, -1.0f);
    padlockdir = Vector(0.0f, 0.0f, -1.0f);
}
