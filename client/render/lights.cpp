/*
 * Gathers dynamic lights in one shared array and passes a few of them to GL for each lit draw. The
 * add functions append until clearlights resets the count; applylights and applyshelllights then
 * rank the lights of one sphere by squared distance into a short sorted slot array, which
 * loadslots copies to GL. The adding must be finished before the applying, and usablelights bounds
 * the GL lights touched here.
 */
#include "client/render/lights.h"

#include <GL/gl.h>

#include "client/config/pilotconfig.h"
#include "world/tables.h"

Light lights[maxlights];
int numlights = 0;

namespace {

// The spot lights' cone: nothing adds one today, but the loader honours it.
constexpr float spotcutoff = 20.0f;
constexpr float spotexponent = 3.0f;
constexpr float pointcutoff = 180.0f;

// Returns null once 256 lights are held, and the add functions then drop the new light silently.
Light *nextlight() {
    if (numlights < 0) numlights = 0;
    if (numlights >= maxlights) return nullptr;
    Light *l = &lights[numlights++];
    l->w = 1.0f;
    return l;
}

// Puts light i with distance d into the first slot whose distance `takes`
// it, moving the later slots down one place (the last one drops out).
template <typename Takes>
void insertslot(LightSlot *slots, int n, float d, int i, Takes takes) {
    // Slots stay sorted: with distances 4, 9, 40000 and a new 6, the nearest-first test stops at 9
    // and leaves 4, 6, 9. Shifting from the end keeps entries from being overwritten.
    for (int j = 0; j < n; j++) {
        if (!takes(slots[j].distance, d)) continue;
        for (int k = n - 1; k > j; k--) slots[k] = slots[k - 1];
        slots[j] = {d, i};
        return;
    }
}

float squared(float x, float y, float z) { return x * x + y * y + z * z; }

void loadslots(const LightSlot *slots, int n) {
    for (int k = 0; k < n; k++) {
        GLenum gl = GLenum(GL_LIGHT1 + k);
        int i = slots[k].light;
        // Catches the -1 of an empty slot, so a light left on by an earlier draw goes off.
        if (i < 0 || i >= numlights) {
            glDisable(gl);
            continue;
        }
        const Light &l = lights[i];
        // GL reads four floats from here, so r, g, b, a must stay adjacent in Light, as must x, y,
        // z, w and the three direction fields.
        glLightfv(gl, GL_DIFFUSE, &l.r);
        glLightfv(gl, GL_SPECULAR, &l.r);
        glLightfv(gl, GL_POSITION, &l.x);
        if (l.kind == spotlight) {
            glLightf(gl, GL_SPOT_CUTOFF, spotcutoff);
            glLightf(gl, GL_SPOT_EXPONENT, spotexponent);
            glLightfv(gl, GL_SPOT_DIRECTION, &l.dirx);
        } else {
            // 180 means no cone in GL; it must be set again because the same GL light may have
            // been a spot before.
            glLightf(gl, GL_SPOT_CUTOFF, pointcutoff);
        }
        glEnable(gl);
    }
}

}  // namespace

void addworldlight(float x, float y, float z, int sphere, float r, float g, float b, float a) {
    addlight(sphere, x, y, z, r, g, b, a);
}

void addlight(int sphere, float x, float y, float z, float r, float g, float b, float a) {
    Light *l = nextlight();
    if (!l) return;
    *l = {x, y, z, 1.0f, r, g, b, a, 0.0f, 0.0f, 0.0f, pointlight, sphere};
}

void addspotlight(int sphere, float x, float y, float z, float dirx, float diry, float dirz, float r, float g,
                  float b) {
    Light *l = nextlight();
    if (!l) return;
    *l = {x, y, z, 1.0f, r, g, b, 1.0f, dirx, diry, dirz, spotlight, sphere};
}

// Old entries stay in the array, but the count hides them.
void clearlights() { numlights = 0; }

int usablelights() {
    static GLint available = -1;
    if (available < 0) {
        available = 0;
        glGetIntegerv(GL_MAX_LIGHTS, &available);
        // The answer is kept for the whole run, this fallback included.
        if (available < 1) available = 8;  // no context: GL's guaranteed count
    }
    int n = config.dynamiclights;
    // One light is held back for the sun: with 8 GL lights, a setting of 12 gives 7.
    int most = available - 1 < maxdynamiclights ? available - 1 : maxdynamiclights;
    if (n > most) n = most;
    if (n < 0) n = 0;
    return n;
}

void nearestlights(int sphere, float x, float y, float z, int n, LightSlot *slots) {
    // The starting distance doubles as the limit: 40000 is 200 units squared, and the strict
    // comparison refuses a light exactly there.
    for (int k = 0; k < n; k++) slots[k] = {lightreach, -1};
    for (int i = 0; i < numlights && i < maxlights; i++) {
        const Light &l = lights[i];
        if (l.sphere != sphere) continue;
        float d = squared(l.x - x, l.y - y, l.z - z);
        insertslot(slots, n, d, i, [](float slot, float dist) { return slot > dist; });
    }
}

void farthestlights(int sphere, int n, LightSlot *slots) {
    // Starting at 0 leaves out a light exactly at the centre, which is the origin of the
    // coordinates.
    for (int k = 0; k < n; k++) slots[k] = {0.0f, -1};
    for (int i = 0; i < numlights && i < maxlights; i++) {
        const Light &l = lights[i];
        if (l.sphere != sphere) continue;
        float d = squared(l.x, l.y, l.z);
        insertslot(slots, n, d, i, [](float slot, float dist) { return slot < dist; });
    }
}

void applylights(int object) {
    int n = usablelights();
    if (n == 0) return;
    LightSlot slots[maxdynamiclights];
    if (!validentry(object)) {
        for (int k = 0; k < n; k++) slots[k] = {lightreach, -1};
    } else {
        const PositionEntry &e = positions[object];
        nearestlights(int(e.spherenum), e.x, e.y, e.z, n, slots);
    }
    loadslots(slots, n);
}

void applyshelllights(int sphere) {
    int n = usablelights();
    if (n == 0 || numlights == 0) return;
    LightSlot slots[maxdynamiclights];
    farthestlights(sphere, n, slots);
    loadslots(slots, n);
}

void lightsoff() {
    int n = usablelights();
    for (int k = 0; k < n; k++) glDisable(GLenum(GL_LIGHT1 + k));
}

void setlightattenuation(float linear) {
    int n = usablelights();
    for (int k = 0; k < n; k++) glLightf(GLenum(GL_LIGHT1 + k), GL_LINEAR_ATTENUATION, linear);
}
