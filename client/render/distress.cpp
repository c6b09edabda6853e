// The distress overlay and its noise texture.
#include "client/render/distress.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <vector>

#include "client/config/inifile.h"
#include "client/config/pilotconfig.h"
#include "world/player.h"
#include "world/random.h"
#include "world/rock.h"
#include "world/tables.h"

// distressoverlay binds this name, while makenoisetexture fills whichever texture is bound, so
// this one must be bound before the picture is built.
uint32_t noisetexture;
// Zero at start, so the lines begin idle; drawflicker carries their state from one call to the
// next.
FlickerLine flickerlines[flickerlinecount];

namespace {

// Offset x, y, z inside the cell, then a weight. The weights are zero until makenoisepicture draws
// them, and distressnoise returns 0 until then.
float impulses[noisecells * noisecells * noisecells][noiseimpulses][4];
float filtertable[filterentries];
int filterready;

// One draw of the game's generator as a fraction 0..4095/4096.
float r() { return float(zrand() & 0xFFF) * 0.000244140625f; }

// Entry i holds the kernel at distance sqrt(i / 100), which spares distressnoise a square root per
// impulse. The two cubics meet at 0 for t = 1 and the second ends at 0 for t = 2: entry 0 is 1,
// entry 225 (t = 1.5) is -0.0625, entry 400 is 0.
void buildfilter() {
    for (int i = 0; i < filterentries; i++) {
        double t = std::sqrt(i * 0.01);
        double k = t < 1.0 ? 3 * t * t * t - 5 * t * t + 2 : -t * t * t + 5 * t * t - 8 * t + 4;
        filtertable[i] = float(k * 0.5);
    }
    filterready = 1;
}

}  // namespace

float distressnoise(float x, float y, float z) {
    int ix = int(std::floor(x)), iy = int(std::floor(y)), iz = int(std::floor(z));
    float fx = x - ix, fy = y - iy, fz = z - iz;
    float sum = 0.0f;
    // The kernel reaches 2 units, so two cells to either side hold whatever can touch the point.
    for (int dx = -2; dx <= 2; dx++)
        for (int dy = -2; dy <= 2; dy++)
            for (int dz = -2; dz <= 2; dz++) {
                // The mask wraps the lattice (cell -1 becomes 31) and so fits only a noisecells of
                // 32.
                int cell = (((ix + dx) & 31) * noisecells + ((iy + dy) & 31)) * noisecells + ((iz + dz) & 31);
                for (const float *p : {impulses[cell][0], impulses[cell][1]}) {
                    float ex = fx - (dx + p[0]), ey = fy - (dy + p[1]), ez = fz - (dz + p[2]);
                    float d2 = ex * ex + ey * ey + ez * ez;
                    float f = 0.0f;
                    if (d2 < 4.0f) {
                        if (!filterready) buildfilter();
                        // Rounds to the nearest step: a d2 of 3.999 gives 400, the last entry.
                        int k = int(std::floor(d2 * 100.0f + 0.5f));
                        f = k < filterentries ? filtertable[k] : 0.0f;
                    }
                    sum += p[3] * f;
                }
            }
    sum *= 0.5f;
    return sum < -1.0f ? -1.0f : sum > 1.0f ? 1.0f : sum;
}

void makenoisepicture(uint8_t *out) {
    for (auto &cell : impulses)
        for (auto &imp : cell) {
            imp[0] = r();
            imp[1] = r();
            imp[2] = r();
            imp[3] = 1.0f - 2.0f * r();
        }
    // Four pixels per cell, so 128 pixels span the whole lattice once and, as it wraps, the
    // picture tiles without a seam.
    const float s = float(noisesize) / noisecells;
    for (int i = 0; i < noisesize; i++)
        for (int j = 0; j < noisesize; j++) {
            float v = distressnoise(i / s, j / s, 1.0f);
            // -1 becomes 1, 0 becomes 128 and 1 becomes 255; the clamp in distressnoise keeps the
            // sum inside a byte.
            out[i * noisesize + j] = uint8_t(128 + int(127.0f * v));
        }
}

void makenoisetexture() {
    std::vector<uint8_t> picture(size_t(noisesize) * noisesize);
    makenoisepicture(picture.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_LUMINANCE, noisesize, noisesize, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                      picture.data());
}

namespace {

void drawspecks() {
    glBegin(GL_POINTS);
    for (int k = 0; k < 30; k++) {
        float y = -1.0f + 2.0f * r();
        float x = -1.0f + 2.0f * r();
        glVertex2f(x, y);
    }
    glEnd();
    glBegin(GL_LINES);
    for (int k = 0; k < 5; k++) {
        float x0 = -1.0f + 2.0f * r();
        float y0 = -1.0f + 2.0f * r();
        // Both ends start from one base point, so a scratch stays under 0.05 across and 0.1 up.
        for (int v = 0; v < 2; v++) {
            float dy = 0.1f * r();
            float dx = 0.05f * r();
            glVertex2f(x0 + dx, y0 + dy);
        }
    }
    glEnd();
}

void drawflicker() {
    glBegin(GL_LINES);
    for (FlickerLine &f : flickerlines) {
        // An idle line wakes with a chance of 1 in 256 per call and then lasts 1 to 100 calls.
        if (f.remaining == 0 && (zrand() & 0xFF) == 0) {
            f.total = 1 + int(100.0f * r());
            f.remaining = f.total;
            f.grey = 0.1f * r();
            float b = r();
            // The fourth power keeps the value mostly near 1, with 0.75 as its lower bound.
            f.basealpha = 1.0f - 0.25f * b * b * b * b;
            f.x = -1.0f + 2.0f * r();
            f.amplitude = 0.5f * r() - 0.25f;
            f.frequency = r();
            f.phase = r();
        }
        if (f.remaining != 0) {
            // Under the caller's blend this alpha multiplies what the frame holds, so the line
            // dims it by a slowly swinging amount.
            float a =
                std::sin((float(f.remaining) / f.total + f.phase) * f.frequency * 3.14f) * f.amplitude + f.basealpha;
            glColor4f(f.grey, f.grey, f.grey, a);
            glVertex2f(f.x, -1.0f);
            glVertex2f(f.x, 1.0f);
            f.remaining -= 1;
        }
    }
    glEnd();
}

// The projection the scene had, by the shape of the local pilot's sphere.
void sceneprojection(int w, int h) {
    // Returns with the projection matrix still selected; the identity stays when no sphere is
    // loaded.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    int s = myspherenum;
    if (!loadedsphere(s)) return;
    const Sphere &sp = *spheres[s];
    if (sp.shape == shapeball || sp.shape == shapetorus)
        gluPerspective(60.0, double(w) / h, 1.0, 2.0 * sp.radius);
    else if (sp.shape == shapecylinder)
        gluPerspective(60.0, double(w) / h, 1.0, 2.0 * std::sqrt(3.25) * sp.radius);
}

}  // namespace

void distressoverlay() {
    int w = config.windowwidth, h = config.windowheight;
    glBindTexture(GL_TEXTURE_2D, noisetexture);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // For a height of 480 the band runs from 100 to 380.
    glViewport(0, int(h * 5.0 / 24.0), w, int(h * 14.0 / 24.0));

    float grid[10][10][2];
    for (int i = 0; i < 10; i++)
        for (int j = 0; j < 10; j++) {
            // Points start at -1.5 to 1.5 and move by less than 1/6, so the jittered grid still
            // covers -1 to 1 and its cells, 1/3 wide, never fold over.
            grid[i][j][0] = i / 3.0f - 1.5f + r() / 6.0f;
            grid[i][j][1] = j / 3.0f - 1.5f + r() / 6.0f;
        }
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glMatrixMode(GL_TEXTURE);
    if (!distressoff) {
        glPushMatrix();
        float ty = r();
        float tx = r();
        glTranslatef(tx, ty, 0.0f);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glColor3f(0.2f, 0.2f, 0.2f);
        glEnable(GL_BLEND);
        // Darkens only: the frame is multiplied by 1 minus the texel times 0.2, so by 0.8 at the
        // brightest noise.
        glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
        glBegin(GL_QUADS);
        for (int i = 1; i < 10; i++)
            for (int j = 0; j < 9; j++) {
                glTexCoord2f(0, 0);
                glVertex2fv(grid[i - 1][j]);
                glTexCoord2f(1, 0);
                glVertex2fv(grid[i][j]);
                glTexCoord2f(1, 1);
                glVertex2fv(grid[i][j + 1]);
                glTexCoord2f(0, 1);
                glVertex2fv(grid[i - 1][j + 1]);
            }
        glEnd();
        glPopMatrix();
    }
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_BLEND);
    // The source is added and its alpha scales the frame, which both the specks and the flicker
    // lines rely on.
    glBlendFunc(GL_ONE, GL_SRC_ALPHA);
    glDisable(GL_TEXTURE_2D);
    glColor4f(0.2f, 0.2f, 0.2f, 1.0f);
    drawspecks();
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    drawspecks();
    drawflicker();

    // Puts back the full window and the usual blending for later drawing; the model-view matrix is
    // left at identity and lighting stays off.
    glViewport(0, 0, w, h);
    sceneprojection(w, h);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
}
