// The menu screen's drawing: the vehicle panel and its bars, the carousel
// and the platform, the menu picture or scrolling strip, prompt and status
// lines, the vehicle arrows and the pointer.
#include <GL/gl.h>
#include <GL/glu.h>
#include <FTGL/ftgl.h>

#include <cstdio>
#include <cstring>

#include "client/config/pilotconfig.h"
#include "client/render/fonts.h"
#include "client/frontend/frontend.h"
#include "client/hud/hud.h"
#include "client/frontend/menupictures.h"
#include "client/input/input.h"
#include "client/render/pictures.h"
#include "client/render/texture.h"
#include "client/render/text.h"
#include "world/hooks.h"
#include "world/tables.h"
#include "world/vehicles.h"

namespace {

const char *stripfile = "story.ttx";

void texturedquad(uint32_t name, float x0, float y0, float x1, float y1) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, name);
    glColor3f(1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0), glVertex2f(x0, y0);
    glTexCoord2f(1, 0), glVertex2f(x1, y0);
    glTexCoord2f(1, 1), glVertex2f(x1, y1);
    glTexCoord2f(0, 1), glVertex2f(x0, y1);
    glEnd();
}

void text(float x, float y, int font, const char *s) {
    glRasterPos2f(x, y);
    drawtext(font, s);
}

void centred(float y, int font, const char *s) { text(320.0f - float(textwidth(font, s)) / 2.0f, y, font, s); }

// A bar from the HUD's bar cell: its length shows the value, its colour
// brightens towards full length.
void bar(float x0, float y, float v) {
    if (v < 0) v = 0;
    if (v > 1.2f) v = 1.2f;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, hudtexture);
    glColor3f(1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0.77f, 1), glVertex2f(x0, y);
    glTexCoord2f(0.77f, 1 - v), glVertex2f(x0 + 70.0f * v, y);
    glTexCoord2f(0.77f, 1 - v), glVertex2f(x0 + 70.0f * v, y + 8);
    glTexCoord2f(0.77f, 1), glVertex2f(x0, y + 8);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

void vehiclepanel() {
    int cls = config.vehicle < flyablevehicles ? config.vehicle : 0;
    const VehicleClass &v = vehicleclasses[cls];
    glDisable(GL_TEXTURE_2D);
    glColor3f(0, 1, 0);
    centred(450, fonthelvetica12, "Vehicle Class:");
    text(25, 460, fonthelvetica12, "Weapon:");
    text(25, 440, fonthelvetica12, "Shields:");
    text(25, 420, fonthelvetica12, "Max Thrust:");
    text(25, 400, fonthelvetica12, "Drag:");
    text(450, 460, fonthelvetica12, "Max Velocity:");
    text(450, 440, fonthelvetica12, "Max Pitch Rate:");
    text(450, 420, fonthelvetica12, "Max Roll Rate:");
    text(450, 400, fonthelvetica12, "Max Yaw Rate:");
    glColor3f(1, 0, 0);
    int kind = v.defaultsecondary;
    text(120, 460, fonthelvetica12, validkind(kind) ? equipment[kind].shortname : "");
    glColor3f(1, 1, 0);
    centred(430, fonthelvetica12, v.name);
    bar(120, 439, v.shields * 0.01996007984031936f);
    bar(120, 419, v.maxthrust * 0.04f);
    bar(120, 399, v.drag * 50.0f);
    bar(545, 459, v.maxvelocity);
    bar(545, 439, v.pitchrate * -5.0f);
    bar(545, 419, v.rollrate * 4.0f);
    bar(545, 399, v.yawrate * 4.0f);
}

float statuswidth(const char *text) {
    return robotypefont ? robotypefont->Advance(text) : float(textwidth(fonthelvetica12, text));
}

// The status line, centred at y 375, placed and cut as every flat line is.
// It shows texts from many sources (a failure the network reports, a save
// name, the server's words from "default.cfg"), and FTGL reads its text as
// UTF-8: a byte sequence that is not valid UTF-8 crashes it. So every byte
// outside printable ASCII shows as '?'.
void statusline(const FrontEnd &f) {
    if (gametime - f.statustime >= statusshowtime || !f.statustext[0]) return;
    char shown[flatlinesize];
    std::snprintf(shown, sizeof shown, "%s", f.statustext);
    for (char *c = shown; *c; c++)
        if (*c < 0x20 || *c > 0x7E) *c = '?';
    float x = fitflatline(centredstart(320, statuswidth(shown)), shown, statuswidth);
    glDisable(GL_TEXTURE_2D);
    glColor3f(f.statuscolour[0], f.statuscolour[1], f.statuscolour[2]);
    glRasterPos2f(x, 375);
    if (robotypefont)
        robotypefont->Render(shown);
    else
        drawtext(fonthelvetica12, shown);
}

void scenepass() {
    if (config.fog) {
        glEnable(GL_FOG);
        glFogi(GL_FOG_MODE, GL_LINEAR);
        float black[4] = {0, 0, 0, 1};
        glFogfv(GL_FOG_COLOR, black);
        glFogf(GL_FOG_END, 12.0f);
        glHint(GL_FOG_HINT, GL_NICEST);
    }
    frontperspective(1, 15);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glClear(GL_DEPTH_BUFFER_BIT);
    gluLookAt(0, 9, -1, 0, 0, -1, 0, 0, -1);
    float sun[4] = {3, 8, -3, 0}, white[4] = {1, 1, 1, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, sun);
    glLightfv(GL_LIGHT0, GL_AMBIENT, white);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glTranslatef(0, 0, 0.25f);
}

// The platform picture is also the turntable's floor under the carousel.
void platformfloor() {
    if (!textures[introtexture]) return;
    glDisable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    textures[introtexture]->select();
    glColor3f(1, 1, 1);
    glBegin(GL_QUADS);
    glNormal3f(0, 0, -1);
    glTexCoord2f(0, 0), glVertex3f(-6, -6, 1);
    glTexCoord2f(1, 0), glVertex3f(6, -6, 1);
    glTexCoord2f(1, 1), glVertex3f(6, 6, 1);
    glTexCoord2f(0, 1), glVertex3f(-6, 6, 1);
    glEnd();
}

// The menu picture lies on the plane y = 5 under the eye, item 0 at the top.
void menupicture(int slideshow) {
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, menutexturename());
    glColor3f(1, 1, 1);
    float t0 = slideshow ? 1.0f : 0.0f, t1 = slideshow ? 0.0f : 1.0f;
    glBegin(GL_QUADS);
    glTexCoord2f(0, t0), glVertex3f(-1, 5, -0.73f);
    glTexCoord2f(1, t0), glVertex3f(1, 5, -0.73f);
    glTexCoord2f(1, t1), glVertex3f(1, 5, -2.5f);
    glTexCoord2f(0, t1), glVertex3f(-1, 5, -2.5f);
    glEnd();
}

void buttonquad(float s0, float s1, float t0, float t1, float x0, float y0, float x1, float y1) {
    glTexCoord2f(s0, t0), glVertex2f(x0, y0);
    glTexCoord2f(s1, t0), glVertex2f(x1, y0);
    glTexCoord2f(s1, t1), glVertex2f(x1, y1);
    glTexCoord2f(s0, t1), glVertex2f(x0, y1);
}

// The two vehicle arrows, lit while the pointer is in their click boxes.
void arrows() {
    int overleft = mousey > 180 && mousey < 205 && mousex > 100 && mousex < 150;
    int overright = mousey > 180 && mousey < 205 && mousex > 490 && mousex < 540;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, buttonstexture);
    glColor3f(1, 1, 1);
    glBegin(GL_QUADS);
    buttonquad(0, 0.42f, overleft ? 0 : 0.58f, overleft ? 0.42f : 1, 125, 275, 150, 300);
    buttonquad(0.57f, 1, overright ? 0 : 0.58f, overright ? 0.42f : 1, 490, 275, 515, 300);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

}  // namespace

void flatpass() {
    glViewport(0, 0, config.windowwidth, config.windowheight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 640, 0, 480, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FOG);
    glDisable(GL_LIGHTING);
}

void frontperspective(double znear, double zfar) {
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glViewport(0, 0, config.windowwidth, config.windowheight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    double aspect = config.windowheight > 0 ? double(config.windowwidth) / double(config.windowheight) : 4.0 / 3.0;
    gluPerspective(60, aspect, znear, zfar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void drawpointer() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, buttonstexture);
    glColor3f(1, 1, 1);
    glBegin(GL_QUADS);
    buttonquad(0.42f, 0.58f, 0.42f, 0.58f, mousex, 480 - mousey, mousex + 10, 490 - mousey);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

void FrontEnd::scrollpicture(const char *file) {
    if (!slideshow) {
        stripfile = file;
        openstrip(file);
        striptime = gametime;
        slideshow = 1;
    } else {
        slideshow = 0;
        closestrip();
        loadmenu();
    }
}

void FrontEnd::stepslideshow() {
    if (!slideshow || gametime - striptime <= stripinterval) return;
    stepstrip(stripfile);
    striptime = gametime;
}

void FrontEnd::drawcarousel() {
    if (carouselangle == 360.0f) carouselangle = 0;
    if (carouselangle == -60.0f) carouselangle = 300;
    float target = float(config.vehicle) * 60.0f;
    if (config.vehicle == 0 && carouselangle > 60)
        carouselangle += 12;
    else if (config.vehicle == 5 && carouselangle < 120)
        carouselangle -= 12;
    else if (carouselangle < target)
        carouselangle += 12;
    else if (carouselangle > target)
        carouselangle -= 12;
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    int team = config.team < teamtexturecount ? config.team : 0;
    if (textures[team]) {
        glEnable(GL_TEXTURE_2D);
        textures[team]->select();
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    glColor3f(1, 1, 1);
    glPushMatrix();
    glRotatef(270, 0, 0, -1);
    for (int i = 0; i < flyablevehicles; i++) {
        glPushMatrix();
        glRotatef(carouselangle - 60.0f * float(i), 0, 0, 1);
        glTranslatef(5, 0, 0);
        glRotatef(carouselspin, 0, 0, 1);
        glRotatef(90, -1, 0, 0);
        glCallList(uint32_t(vehicleclasses[i].model));
        glPopMatrix();
    }
    glPopMatrix();
    carouselspin = float(gametime % 360);
}

namespace {
// Where the pointer rested when the menu opened or a key chose an item.
float heldx = -1.0f, heldy = -1.0f;
}  // namespace

void holdpointer() {
    heldx = mousex;
    heldy = mousey;
}

void FrontEnd::drawframe() {
    // The item follows the pointer once it moves: a pointer resting over the
    // items (the middle of the screen, where flight re-centres it) would
    // otherwise take back the key's choice at every frame.
    int moved = mousex != heldx || mousey != heldy;
    if (moved) heldx = heldy = -1.0f;
    if (moved && mousex > 214 && mousex < 418 && mousey > 114 && mousey < 300 && !modalscreen) {
        int item = int((mousey - 114.0f) * 0.032258064f);
        if (item != menuitem && item <= menuitemcount[menu >= 0 && menu < menucount ? menu : 0] - 1) {
            menuitem = item;
            loadmenu();
        }
    }
    if (menu == menuserver) statustime = gametime;
    flatpass();
    // The panel's bars blend as on every frame after the first, which finds
    // blending left on by the frame before.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    texturedquad(platformtexturename(), 0, 390, 640, 480);
    stepslideshow();
    vehiclepanel();
    if (!menuinput) {
        for (int i = 0; i < promptlinesshown; i++) {
            glColor3fv(promptcolours[i]);
            centred(355.0f - 12.0f * float(i), fonthelvetica12, promptlines[i]);
        }
    }
    statusline(*this);
    scenepass();
    drawcarousel();
    platformfloor();
    if (menuinput) menupicture(slideshow);
    glDisable(GL_FOG);
    flatpass();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (menuinput) arrows();
    drawpointer();
}

void drawflightoverlays() {
    if (!(config.consoleactive && !endcrawl) && !(config.chatmode && !endcrawl)) return;
    flatpass();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_TEXTURE_2D);
    if (config.chatmode && !endcrawl) frontend.drawchatline();
    if (config.consoleactive && !endcrawl) frontend.drawconsole();
    glEnable(GL_TEXTURE_2D);
}
