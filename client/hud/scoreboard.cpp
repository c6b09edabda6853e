// The overlays over the flight view (the Tab scoreboard and the key help)
// and the between-levels "Battle Results" screen.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdio>

#include "client/config/pilotconfig.h"
#include "client/hud/hud.h"
#include "client/hud/messages.h"
#include "client/input/keyboard.h"
#include "client/net/netsession.h"
#include "client/render/glsetup.h"
#include "client/render/pictures.h"
#include "client/render/text.h"
#include "world/hooks.h"
#include "world/player.h"
#include "world/random.h"
#include "world/tables.h"

namespace {

constexpr int resultrows = 25;  // the results show at most this many pilots
// Centiseconds of gametime: the prompt waits until more than 10 seconds after endcombattime.
constexpr int32_t continuedelay = 1000;
// The change of opacity per call of drawkeyhelp, so a full fade takes about 20 calls, however long
// the frames last.
constexpr float keymenustep = 0.05f;

// A team's mean colour; a team index from the network outside the seven
// takes black.
void teamrgb(const Player &p, float rgb[3]) {
    rgb[0] = rgb[1] = rgb[2] = 0.0f;
    if (validteam(p.team)) worldhooks.teamcolour(p.team, rgb);
}

void textat(float x, float y, const char *text) { flattext(x, y, fonthelvetica10, text); }

void centred(float y, const char *text) { flatcentred(320, y, fonthelvetica10, text); }

// The box starts at -0.5 so that whole coordinates fall on pixel centres in a 640 x 480 window.
// Resetting the modelview matrix also drops the sway that drawresults applied to its sparks.
void flatprojection() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-0.5, 639.5, -0.5, 479.5, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// With full set, the four columns stand at the x positions of the headings in drawresults, so the
// two must move together; otherwise just name and score are drawn. The caller sets the colour.
void nameandnumbers(const Player &p, float y, int full) {
    char text[32];
    std::snprintf(text, sizeof text, "%.8s", p.name);
    textat(full ? 200.0f : 20.0f, y, text);
    std::snprintf(text, sizeof text, "%d", int(p.score));
    textat(full ? 273.0f : 100.0f, y, text);
    if (!full) return;
    std::snprintf(text, sizeof text, "%d", int(p.kills));
    textat(346, y, text);
    std::snprintf(text, sizeof text, "%d", int(p.deaths));
    textat(420, y, text);
}

// The sparks behind the results: a particle that died starts again from
// the middle in a random direction (the draws' order is the rule's).
void sparks(Player &p) {
    for (Particle &q : p.debris) {
        // A reborn particle emits no vertices in this frame and a live one emits two, so the
        // GL_LINES block opened by the caller still gets whole pairs.
        if (q.life == 0.0f) {
            q.colour[2] = 1.0f;
            // A remainder of 75 gives 0.25 for x or y and -1.5 for z. Normalising leaves only the
            // heading, since the speed is drawn separately below.
            q.direction.x = float(zrand() % 100) * 0.01f - 0.5f;
            q.direction.y = float(zrand() % 100) * 0.01f - 0.5f;
            q.direction.z = -float(zrand() % 100) * 0.02f;
            q.direction.normalize();
            q.position = Vector(0, 0, 0);
            q.lastposition = q.position;
            q.speed = float(zrand() % 50) * 0.01f;
            q.life = float(zrand() % 150 + 100);
            q.birth = gametime;
            continue;
        }
        q.update();
        DrawVertex v[2];
        q.drawstate(v);
        for (const DrawVertex &d : v) {
            glColor4f(d.r, d.g, d.b, d.a);
            glVertex3f(d.x, d.y, d.z);
        }
    }
}

}  // namespace

void drawscores() {
    const Player *me = validpilot(myid) ? players[myid] : nullptr;
    float y = 440.0f;
    glDisable(GL_TEXTURE_2D);
    for (int slot = firstpilot; slot <= lastpilot; slot++) {
        const Player *p = players[slot];
        if (!p) continue;
        // With no connection only the local pilot's team is listed; without a local pilot this
        // filter is off.
        if (!connected && me && p->team != me->team) continue;
        // A flag carrier's row pulses, the absolute sine going from 0 to 1 and back in about 126
        // cs. Other rows follow the local pilot's hudlevel, or are fully lit when there is no
        // local pilot.
        float a = p->carriedflag ? std::fabs(std::sin(float(gametime) * 0.025f)) : me ? me->hudlevel : 1.0f;
        float rgb[3];
        teamrgb(*p, rgb);
        // The level scales the colour as well as the alpha, so the row dims even under a blend
        // that ignores alpha.
        glColor4f(rgb[0] * a, rgb[1] * a, rgb[2] * a, a);
        nameandnumbers(*p, y, 0);
        y -= 25.0f;
    }
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

// Moves keymenulevel one step towards the state of config.keymenu, then draws at that opacity. It
// has to be called after the menu is switched off too, or the fade-out stops halfway.
void drawkeyhelp() {
    if (config.keymenu && keymenulevel < 1.0f) keymenulevel += keymenustep;
    if (!config.keymenu && keymenulevel > 0.0f) keymenulevel -= keymenustep;
    glColor4f(1.0f, 1.0f, 1.0f, keymenulevel);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    const uint32_t halves[2] = {keymenutexture1, keymenutexture2};
    for (int h = 0; h < 2; h++) {
        if (!halves[h]) continue;  // the picture is not loaded
        glBindTexture(GL_TEXTURE_2D, halves[h]);
        // The left half covers x 40 to 320 and the right half 320 to 600, so they meet at the
        // screen's centre.
        float x0 = h ? 320.0f : 40.0f, x1 = x0 + 280.0f;
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(x0, 100);
        glTexCoord2f(1, 0);
        glVertex2f(x1, 100);
        glTexCoord2f(1, 1);
        glVertex2f(x1, 380);
        glTexCoord2f(0, 1);
        glVertex2f(x0, 380);
        glEnd();
    }
}

// Two passes in a fixed order: the sparks in perspective with depth testing, then the table in the
// flat box without it, so that the text lies over the sparks.
void drawresults() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const float lightat[4] = {10, 3, -10, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, lightat);
    flatstate();
    glColor3f(1, 1, 1);
    glViewport(0, 0, config.windowwidth, config.windowheight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60.0, double(config.windowwidth) / double(config.windowheight ? config.windowheight : 1), 0.01,
                   20.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // The integer division makes the light change in steps of 10 cs; the result stays within 0..1.
    float p = (std::sin(float(gametime / 10)) + 1.0f) * 0.5f;
    const float light[4] = {p, p, p, 1.0f};
    glLightfv(GL_LIGHT1, GL_DIFFUSE, light);

    // Puts the sparks' origin about two units behind the eye, which looks down -z, so directions
    // with negative z lead into the picture. The sway is at most half a unit each way.
    glTranslatef(std::sin(float(gametime) * 0.01f) * 0.5f, std::cos(float(gametime) * 0.0125f) * 0.5f, 2.0f);
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_LINES);
    // Slot 0 lies below the pilots' range; its particles fill the background even when there is no
    // local pilot.
    if (players[0]) sparks(*players[0]);
    if (validpilot(myid) && players[myid]) sparks(*players[myid]);
    glEnd();

    glDisable(GL_DEPTH_TEST);
    flatprojection();
    // Pilot slots start at 1, so lastpilot entries are just enough for a full game.
    int order[lastpilot];
    int n = 0;
    for (int slot = firstpilot; slot <= lastpilot; slot++)
        if (players[slot]) order[n++] = slot;
    // Highest score first, equal scores in slot order (a stable insertion).
    for (int i = 1; i < n; i++)
        for (int j = i; j > 0 && players[order[j]]->score > players[order[j - 1]]->score; j--) {
            int t = order[j];
            order[j] = order[j - 1];
            order[j - 1] = t;
        }
    // Cut after the sort, so the pilots left out are those with the lowest scores.
    if (n > resultrows) n = resultrows;
    // Centres the 12-unit rows around y 240. Ten pilots give top 300 and bottom 180, with the last
    // row at 192; the full 25 give 384 and 96, with the last row at 96.
    int top = (n / 2 + 20) * 12, bottom = (20 - n / 2) * 12;
    char text[300];
    glColor3f(1, 1, 1);
    centred(float(top + 45), "Battle Results");
    std::snprintf(text, sizeof text, "Server %s", config.serverhost);
    centred(float(top + 30), text);
    glColor3f(0, 1, 1);
    textat(200, float(top + 15), "Name");
    textat(273, float(top + 15), "Score");
    textat(346, float(top + 15), "Kills");
    textat(420, float(top + 15), "Deaths");
    for (int i = 0; i < n; i++) {
        const Player &q = *players[order[i]];
        // The local pilot's own row pulses to stand out, once in about 94 cs.
        float a = order[i] == myid ? std::fabs(std::sin(float(gametime) / 30.0f)) : 1.0f;
        float rgb[3];
        teamrgb(q, rgb);
        glColor4f(rgb[0] * a, rgb[1] * a, rgb[2] * a, a);
        nameandnumbers(q, float(top - 12 * i), 1);
    }
    if (gametime - endcombattime > continuedelay) {
        glColor4f(1, 0, 0, std::fabs(std::cos(float(gametime) / 30.0f)));
        centred(float(bottom - 45), "Press Space to Re-Engage");
    }
    glColor3f(1, 1, 1);
    glEnable(GL_TEXTURE_2D);
}
