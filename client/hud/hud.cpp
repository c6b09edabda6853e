#include "client/hud/hud.h"

#include <GL/gl.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "client/config/dprint.h"
#include "client/config/pilotconfig.h"
#include "client/hud/messages.h"
#include "client/hud/targeting.h"
#include "client/input/input.h"
#include "client/input/joystick.h"
#include "client/input/keyboard.h"
#include "client/net/netsession.h"
#include "client/render/camera.h"
#include "client/render/pictures.h"
#include "client/render/scene.h"
#include "client/render/text.h"
#include "formats/bytereader.h"
#include "world/hooks.h"
#include "world/player.h"
#include "world/rock.h"
#include "world/tables.h"
#include "world/vehicles.h"
#include "world/weapons.h"

void (*drawdistress)() = nullptr;
uint8_t endcrawl = 0;
int32_t striptime = 0;
void (*hudchatline)() = [] {};
void (*hudconsole)() = [] {};

namespace {

constexpr float lockangle = 0.05f * float(M_PI);  // 9 degrees
constexpr float circleradius = 80.0f;
constexpr float hudfade = 0.02f;
constexpr float dimmedhud = 0.3f;
constexpr float lowenergy = 10.0f;
constexpr int statusframes = 50;
constexpr int32_t lineage = 1200;  // a message line is emptied this old, cs
constexpr int32_t whiteage = 200;  // white turning yellow until then
constexpr int32_t fadeage = 1000;  // fading to black from then
constexpr int32_t flashlength = 50;
constexpr int striprows = 256;
constexpr int striprowbytes = 1024;
constexpr const char *stripfile = "tanks.ttx";
// How dark the edge around a HUD text is, as a share of the text's alpha.
constexpr float textedgealpha = 0.85f;
// The secondary weapons as the read-out names them.
enum { weaponmissile = 1, weaponmsn, weaponhive, weaponemd, weaponcannon, weaponnuke };

// The closing crawl's strip: a gzip stream of RGBA rows. Lifetime: from
// startcrawl to stopcrawl (or the strip's failure).
gzFile stripstream = nullptr;
uint8_t stripbuffer[striprows * striprowbytes];

float clampunit(float c) { return c > 1.0f ? 1.0f : c < -1.0f ? -1.0f : c; }

Vector entrypos(int n) { return Vector(positions[n].x, positions[n].y, positions[n].z); }

// A pilot's team colour; a team index that came from the network and is
// not one of the seven takes black rather than reading past the table.
void teamrgb(const Player &p, float rgb[3]) {
    rgb[0] = rgb[1] = rgb[2] = 0.0f;
    if (validteam(p.team)) worldhooks.teamcolour(p.team, rgb);
}

const VehicleClass *classof(const Player &p) {
    return p.shiptype >= 0 && p.shiptype < numvehicleclasses ? &vehicleclasses[p.shiptype] : nullptr;
}

// Every HUD text has a dark edge: it is drawn first in black one window
// pixel off in each of the eight directions, then in its own colour, so the
// thin glyphs read over the brightest arena wall. `shift` moves the text
// that many window pixels to the right of (x, y): a text that goes on
// where another ended. The line is placed and cut as every flat line is
// (fitbitmapline), so a line wider than the screen shows cut at its edge.
void textat(float x, float y, int font, const char *text, int shift = 0) {
    static const int around[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    char line[flatlinesize];
    std::snprintf(line, sizeof line, "%s", text);
    x = fitbitmapline(x, font, line, shift);
    float colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glColor4f(0.0f, 0.0f, 0.0f, textedgealpha * colour[3]);
    for (const auto &d : around) {
        glRasterPos2f(x, y);
        glBitmap(0, 0, 0.0f, 0.0f, float(shift + d[0]), float(d[1]), nullptr);
        drawtext(font, line);
    }
    glColor4fv(colour);
    glRasterPos2f(x, y);
    glBitmap(0, 0, 0.0f, 0.0f, float(shift), 0.0f, nullptr);
    drawtext(font, line);
}

void centred(float x, float y, int font, const char *text) {
    textat(centredstart(x, float(textwidth(font, text))), y, font, text);
}

void bindpicture(uint32_t name) {
    glBindTexture(GL_TEXTURE_2D, name);
    if (name)
        glEnable(GL_TEXTURE_2D);
    else
        glDisable(GL_TEXTURE_2D);
}

// A quad given by its corners in drawing order with their texture points.
void quad(const float corners[4][2], const float uv[4][2]) {
    for (int i = 0; i < 4; i++) {
        glTexCoord2f(uv[i][0], uv[i][1]);
        glVertex2f(corners[i][0], corners[i][1]);
    }
}

void boxquad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1) {
    // Left top, right top, right bottom, left bottom.
    const float c[4][2] = {{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
    const float t[4][2] = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
    quad(c, t);
}

int cockpitview() { return !config.orbitview && !config.flybyview && !config.chaseview; }
int disabled(const Player &p) { return p.disabledfor != 0; }
int alive(const Player &p) { return p.deathtimer == 0.0f; }

// The frame the markers are projected in: the view direction and the up
// axis the HUD's bookkeeping left, and the side axis across them.
HudView currentview() {
    HudView view;
    view.viewdir = viewdir;
    view.up = listenerview.up;
    view.side = viewdir.cross(view.up);
    view.side.normalize();
    return view;
}

float pulsealpha() { return (std::sin(float(gametime % 252) * 0.025f) + 1.0f) * 0.5f; }

void cornericons() {
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    if (config.shamelessplug) {
        bindpicture(loadingtexture);
        glBegin(GL_QUADS);
        const float c[4][2] = {{0, 480}, {128, 480}, {128, 434}, {0, 434}};
        const float t[4][2] = {{0, 0.359f}, {1, 0.359f}, {1, 0}, {0, 0}};
        quad(c, t);
        glEnd();
    }
    if (connected) {
        bindpicture(loadingtexture);
        glColor4f(1.0f, 1.0f, 1.0f, pulsealpha());
        glBegin(GL_QUADS);
        const float c[4][2] = {{600, 480}, {640, 480}, {640, 448}, {600, 448}};
        const float t[4][2] = {{0.32f, 0.76f}, {0.67f, 0.76f}, {0.67f, 0.38f}, {0.32f, 0.38f}};
        quad(c, t);
        glEnd();
    }
    if (config.demoplaying || config.demorecording) {
        bindpicture(demologotexture);
        glColor4f(1.0f, 1.0f, 1.0f, config.demorecording ? pulsealpha() : 1.0f);
        glBegin(GL_QUADS);
        boxquad(554, 416, 640, 480, 0, 0, 1, 1);
        glEnd();
    }
}

// A marker at (x, y) with the texture window (u0, v0)-(u1, v1).
void marker(int x, int y, float u0, float v0, float u1, float v1) {
    boxquad(float(x - 10), float(y - 12), float(x + 10), float(y + 12), u0, v0, u1, v1);
}

// The target's lock image on it, or on the circle in its direction.
void lockimage(Player &me, int entry, int x, int y, float a) {
    if (std::fabs(a) < lockangle) {
        me.targetlock = entry;
        marker(x, y, 0.5078f, 0.6641f, 0.705f, 0.914f);
        return;
    }
    int cx, cy;
    circleindicator(x, y, &cx, &cy);
    marker(cx, cy, 0.5078f, 0.6641f, 0.705f, 0.914f);
}

// Markers of one object; (x, y, a) already projected.
void objectmarker(Player &me, int entry, int x, int y, float a, int hidden, const float normal[4]) {
    int target = entry == me.target;
    if (target && config.padlock) x = 320, y = 240;
    if (target)
        glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
    else
        glColor4fv(normal);
    if (std::fabs(a) < float(M_PI) / 2.0f) {
        if (hidden)
            marker(x, y, 0.50001f, 0.5f, 0.168f, 0.5f);
        else
            marker(x, y, 0.0f, 0.6708f, 0.168f, 0.8398f);
    }
    if (target) lockimage(me, entry, x, y, a);
}

int blindsphere() { return loadedsphere(myspherenum) && spheres[myspherenum]->kind == sphereblue; }

int visiblepilot(const Player &me, int slot) {
    if (slot == me.id || !validpilot(slot) || !players[slot]) return 0;
    const Player &p = *players[slot];
    return alive(p) && p.spherenum == me.spherenum;
}

void targetmarkers(Player &me, const HudView &view) {
    me.targetlock = 0;
    Vector here = entrypos(me.id);
    static const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    static const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    for (int slot = firstpilot; slot <= lastpilot; slot++) {
        if (!visiblepilot(me, slot)) continue;
        int x, y;
        float a;
        if (!projectmarker(view, here, entrypos(slot), &x, &y, &a)) continue;
        int hidden = (!hassensor(&me) && offradar(players[slot])) || blindsphere();
        objectmarker(me, slot, x, y, a, hidden, blue);
    }
    if (!hassensor(&me)) return;
    for (int n = powerupentries; n < sphereentries; n++) {
        if (n >= rockentries && n < transportentries) continue;
        if (positions[n].state != float(statepresent) || int(positions[n].spherenum) != myspherenum) continue;
        int x, y;
        float a;
        if (!projectmarker(view, here, entrypos(n), &x, &y, &a)) continue;
        objectmarker(me, n, x, y, a, 0, green);
    }
}

void stephudlevel(Player &me) {
    int dim = config.keymenu || disabled(me);
    if (!dim && me.hudlevel < 1.0f) me.hudlevel += hudfade * framescale;
    if (dim && me.hudlevel > dimmedhud) me.hudlevel -= hudfade * framescale;
}

void gauges(Player &me, const float team[3]) {
    float h = me.hudlevel;
    glColor4f(team[0] * h, team[1] * h, team[2] * h, h);
    // Sight.
    const float sc[4][2] = {{240, 320}, {400, 320}, {400, 160}, {240, 160}};
    const float st[4][2] = {{0, 0.66f}, {0.67f, 0.66f}, {0.67f, 0.002f}, {0, 0.002f}};
    quad(sc, st);
    // Speed strip: the picture scrolls through it as the speed changes.
    float w = disabled(me) ? 0.25f : 0.25f + 0.4f * me.speed;
    const float wc[4][2] = {{400, 316}, {440, 316}, {440, 164}, {400, 164}};
    const float wt[4][2] = {{0.8f, w + 0.25f}, {1, w + 0.25f}, {1, w - 0.25f}, {0.8f, w - 0.25f}};
    quad(wc, wt);
    glEnd();
    if (disabled(me)) return;
    const VehicleClass *c = classof(me);
    if (!c || c->maxshields <= 0.0f) return;
    if (me.energy > c->maxshields) me.energy = c->maxshields;
    float e = me.energy / c->maxshields;
    float alpha = h;
    if (me.energy <= lowenergy && h == 1.0f) {
        alpha = std::fabs(std::sin(float(gametime % 126) * 0.05f));
        glColor4f(team[0] * h, team[1] * h, team[2] * h, alpha);
    }
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    glVertex2f(240, 164);
    glVertex2f(230, 164);
    glColor4f(team[0] * h + 0.75f * e, team[1] * h + 0.75f * e, team[2] * h + 0.75f * e, alpha);
    glVertex2f(230, 164 + 152 * e);
    glVertex2f(240, 164 + 152 * e);
    glEnd();
    bindpicture(hudtexture);
}

void pointer() {
    bindpicture(buttonstexture);
    float x = mousex / 4.0f, y = mousey * 0.3333f;
    const float c[4][2] = {{234 + x, 324 - y}, {244 + x, 324 - y}, {244 + x, 314 - y}, {234 + x, 314 - y}};
    const float t[4][2] = {{0.42f, 0.58f}, {0.58f, 0.58f}, {0.58f, 0.42f}, {0.42f, 0.42f}};
    glBegin(GL_QUADS);
    quad(c, t);
    glEnd();
}

void cockpitblock(Player &me, const HudView &view) {
    float team[3];
    teamrgb(me, team);
    bindpicture(hudtexture);
    glBegin(GL_QUADS);
    if (!disabled(me)) targetmarkers(me, view);
    stephudlevel(me);
    gauges(me, team);  // ends the run of quads
    if (config.showpointer && !config.mouselook && !config.keyboardmode && !disabled(me)) pointer();
}

void nametags(Player &me, const HudView &view) {
    glDisable(GL_TEXTURE_2D);
    glColor3f(1.0f, 1.0f, 1.0f);
    Vector here = entrypos(me.id);
    for (int slot = firstpilot; slot <= lastpilot; slot++) {
        if (!visiblepilot(me, slot)) continue;
        const Player &p = *players[slot];
        int x, y;
        float a;
        if (!projectmarker(view, here, entrypos(slot), &x, &y, &a)) continue;
        if (std::fabs(a) < lockangle) {
            char tag[16];
            std::snprintf(tag, sizeof tag, "%.8s", p.name);
            if (hassensor(&me)) {
                const VehicleClass *c = classof(p);
                char text[48];
                std::snprintf(text, sizeof text, "%s:%s", tag, c ? c->shortname : "");
                float rgb[3];
                teamrgb(p, rgb);
                glColor3fv(rgb);
                centred(float(x), float(y + 15), fonthelvetica10, text);
                glColor3f(1.0f, 1.0f, 1.0f);
            } else if (!blindsphere() && !offradar(&p)) {
                centred(float(x), float(y + 15), fonthelvetica10, tag);
            }
        }
        if (slot != me.target || me.secondary < 0 || me.secondary >= numequipment) continue;
        const Equipment &e = equipment[me.secondary];
        if (std::fabs(a) < e.cone && me.targetdistance < e.maxrange) {
            int shoot = me.targetdistance > e.minrange;
            if (shoot)
                glColor3f(1.0f, 0.0f, 0.0f);
            else
                glColor3f(0.0f, 1.0f, 0.0f);
            centred(float(x), float(y - 21), fonthelvetica10, shoot ? "SHOOT" : "MIN RANGE");
            glColor3f(1.0f, 1.0f, 1.0f);
        }
    }
}

void messageline(char *line, int32_t written, float y) {
    int32_t age = gametime - written;
    if (age > lineage || age < 0) {
        // A line from before the clock restarted is as old as any.
        line[0] = 0;
        return;
    }
    if (!line[0] || endcrawl) return;
    if (age < whiteage)
        glColor3f(1.0f, 1.0f, 1.0f - 0.005f * float(age));
    else if (age > fadeage) {
        float c = 1.0f - 0.005f * float(age - fadeage);
        glColor3f(c, c, 0.0f);
    } else {
        glColor3f(1.0f, 1.0f, 0.0f);
    }
    centred(320, y, fonthelvetica12, line);
}

void readouts(Player &me) {
    float team[3];
    teamrgb(me, team);
    glColor3fv(team);
    textat(225, 320, fonthelvetica10, me.energytext);
    textat(225, 150, fonthelvetica10, me.thrusttext);
    char text[64];
    std::snprintf(text, sizeof text, "%4.0f", double(me.speed * 1000.0f));
    textat(370, 237, fonthelvetica12, text);
    // A target in another sphere (it jumped, or we did) stays chosen, as
    // its marker comes back when the pilots meet again; a distance between
    // two arenas means nothing, so no range is read out meanwhile.
    if (me.target != 0 && validentry(me.target) && int(positions[me.target].spherenum) == me.spherenum) {
        me.targetdistance = 10.0f * entrypos(me.target).subtract(entrypos(me.id)).length();
        std::snprintf(text, sizeof text, "RANGE: %5.0f", double(me.targetdistance));
        textat(360, 150, fonthelvetica10, text);
    }
    int s = me.secondary;
    int count = s >= 0 && s < inventoryslots ? me.inventory[s] : 0;
    switch (s) {
    case weaponmissile:
        std::snprintf(text, sizeof text, "MSL: %d", count);
        break;
    case weaponmsn:
        std::snprintf(text, sizeof text, "MSN: %d", count);
        break;
    case weaponhive:
        std::snprintf(text, sizeof text, "HVE: %d", count);
        break;
    case weaponemd:
        std::snprintf(text, sizeof text, "EMD: %d", count);
        break;
    case weaponcannon:
        std::snprintf(text, sizeof text, "CANNON");
        break;
    case weaponnuke:
        std::snprintf(text, sizeof text, "TNB:");
        break;
    default:
        text[0] = 0;
        break;
    }
    textat(395, 320, fonthelvetica10, text);
    if (s != weaponnuke) return;
    int after = textwidth(fonthelvetica10, text);
    int32_t t = gametime - me.armtime;
    if (t > nukearming)
        std::snprintf(text, sizeof text, "ARMED");
    else
        std::snprintf(text, sizeof text, "WAIT%d", nukearming / 100 - t / 100);
    glColor3f(1.0f, 0.2f, 0.2f);
    textat(395, 320, fonthelvetica10, text, after);  // on the same line, after the weapon
    glColor3fv(team);
}

void score(const Player &me) {
    glColor3f(1.0f, 1.0f, 1.0f);
    char text[32];
    std::snprintf(text, sizeof text, "SCORE: %d", int(me.score));
    textat(560, 25, fonthelvetica10, text);
    std::snprintf(text, sizeof text, "%d KILLS", int(me.kills));
    textat(560, 15, fonthelvetica10, text);
    std::snprintf(text, sizeof text, "%d DEATHS", int(me.deaths));
    textat(560, 5, fonthelvetica10, text);
}

void flash() {
    if (config.flashtime == 0) return;
    int32_t age = gametime - config.flashtime;
    if (age > flashlength || age < 0) {
        config.flashtime = 0;
        return;
    }
    glDisable(GL_TEXTURE_2D);
    glColor4f(1.0f, 1.0f, 1.0f, float(flashlength - age) * 0.02f);
    glBegin(GL_QUADS);
    glVertex2f(0, 0);
    glVertex2f(640, 0);
    glVertex2f(640, 480);
    glVertex2f(0, 480);
    glEnd();
    glEnable(GL_TEXTURE_2D);
}

// The crawl's next row; at the strip's end the picture starts over. 0 when
// the strip cannot be read at all.
int readstriprow(uint8_t *row) {
    if (gzread(stripstream, row, striprowbytes) == striprowbytes) return 1;
    gzclose(stripstream);
    stripstream = gzopenregular(stripfile);
    if (!stripstream) return 0;
    std::memset(stripbuffer, 0, sizeof stripbuffer);
    int got = gzread(stripstream, stripbuffer, sizeof stripbuffer);
    if (got <= 0) return 0;
    if (got < int(sizeof stripbuffer)) {
        // Shorter than the picture: read on from its start next time.
        gzrewind(stripstream);
    }
    return 2;
}

void crawl() {
    if (!endcrawl) return;
    if (!stripstream && !startcrawl()) return;
    bindpicture(striptexture);
    int32_t age = gametime - striptime;
    if (age > stripinterval || age < 0) {
        std::memmove(stripbuffer, stripbuffer + striprowbytes, (striprows - 1) * striprowbytes);
        int r = readstriprow(stripbuffer + (striprows - 1) * striprowbytes);
        if (r == 0) {
            stopcrawl();
            return;
        }
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, striprows, striprows, 0, GL_RGBA, GL_UNSIGNED_BYTE, stripbuffer);
        striptime = gametime;
    }
    glBegin(GL_QUADS);
    glColor4f(0, 0, 0, 0);
    glTexCoord2f(0, 0);
    glVertex3f(-2, 2, -7);
    glTexCoord2f(1, 0);
    glVertex3f(2, 2, -7);
    glColor4f(1, 1, 1, 1);
    glTexCoord2f(1, 1);
    glVertex3f(2, -1, -1.5f);
    glTexCoord2f(0, 1);
    glVertex3f(-2, -1, -1.5f);
    glEnd();
    if (drawdistress) drawdistress();
}

}  // namespace

int projectmarker(const HudView &view, const Vector &from, const Vector &p, int *x, int *y, float *angle) {
    Vector n = p.subtract(from);
    if (n.length() == 0.0f) return 0;
    n.normalize();
    // Width and height from the same turned frame.
    float X = 1.5f * view.side.dot(n);
    float Y = 2.0f * view.up.dot(n);
    *x = int(320.0f * X + 320.0f);
    *y = int(240.0f * Y + 240.0f);
    *angle = std::acos(clampunit(view.viewdir.dot(n)));
    return 1;
}

void circleindicator(int x, int y, int *cx, int *cy) {
    float dx = float(x - 320), dy = float(y - 240);
    // Exactly behind projects onto the centre: the indicator goes to the
    // bottom of the circle rather than an undefined direction.
    float b = dx == 0.0f && dy == 0.0f ? float(M_PI) : std::atan2(dx, dy);
    *cx = int(320.0f + circleradius * std::sin(b));
    *cy = int(240.0f + circleradius * std::cos(b));
}

int startcrawl() {
    stopcrawl();
    stripstream = gzopenregular(stripfile);
    if (!stripstream) {
        dprint("crawl: %s, not shown\n", notreadwhy(stripfile, gzipnotopened, "a crawl").c_str());
        return 0;
    }
    std::memset(stripbuffer, 0, sizeof stripbuffer);
    if (gzread(stripstream, stripbuffer, sizeof stripbuffer) <= 0) {
        stopcrawl();
        return 0;
    }
    endcrawl = 1;
    striptime = gametime;
    return 1;
}

void stopcrawl() {
    if (stripstream) gzclose(stripstream);
    stripstream = nullptr;
    endcrawl = 0;
}

void drawcockpithud(Player &me) {
    HudView view = currentview();
    cornericons();
    int cockpit = cockpitview() && alive(me);
    if (cockpit) cockpitblock(me, view);
    if (cockpit && !disabled(me)) nametags(me, view);

    me.hudframe++;
    if (me.hudframe % statusframes == 0) me.status[0] = 0;
    glDisable(GL_TEXTURE_2D);
    std::snprintf(me.thrusttext, sizeof me.thrusttext, "%2.2f MN", double(me.thrust));
    std::snprintf(me.energytext, sizeof me.energytext, "%3.0f GJ", double(me.energy));
    if (config.chatmode && !endcrawl) hudchatline();
    messageline(hudline, hudtime, 450);
    messageline(hudline2, hudtime2, 465);
    glColor3f(1.0f, 1.0f, 1.0f);
    if (!endcrawl) {
        me.status[sizeof me.status - 1] = 0;
        textat(5, 5, fonthelvetica10, me.status);
    }
    if (cockpit && !disabled(me)) readouts(me);
    if (!endcrawl) {
        score(me);
        if (keymenulevel != 0.0f) drawkeyhelp();
        if (config.consoleactive) hudconsole();
        if (config.scoreboardshown) drawscores();
    }
    flash();
}

void drawclosingcrawl() { crawl(); }

int viewdirection(Vector *v) {
    *v = viewdir;
    return 1;
}

void targetalongview() {
    Vector view;
    if (cameraviewdir && cameraviewdir(&view)) targetinview(view);
}
