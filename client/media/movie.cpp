// The movie players (letterboxed full screen, and the jump-gate tube with the
// ship drawn over it), the movies opened at start-up and the effect blocks.
#include "client/media/movie.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <new>
#include <string>

#include "client/config/dprint.h"
#include "client/config/pilotconfig.h"
#include "client/render/distress.h"
#include "client/render/pictures.h"
#include "client/render/glsetup.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "world/hooks.h"
#include "world/player.h"
#include "world/random.h"
#include "world/tables.h"

Movie *intromovie, *tubemovie, *endmovie, *kiamovie;
uint32_t moviebase;
void (*moviepump)() = [] {};
const float tubelights[4][4] = {{10.0f, 3.0f, -10.0f, 0.0f},
                                {-10.0f, 3.0f, -10.0f, 0.0f},
                                {-3.0f, 10.0f, -10.0f, 0.0f},
                                {-3.0f, 3.0f, 10.0f, 0.0f}};

uint8_t portframes[effectblockbytes], splodeframes[effectblockbytes], plasmaframes[effectblockbytes],
    ringframes[effectblockbytes], nukeframes[effectblockbytes];

namespace {

uint32_t clockcs() { return platform::millis() / 10; }

void bindmovietexture() { glBindTexture(GL_TEXTURE_2D, worldhooks.textureglname(movietextureslot)); }

// The window's own pixels as the projection, with the state a flat picture
// wants.
void windowprojection(int w, int h) {
    flatstate();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-0.5, w - 0.5, -0.5, h - 0.5, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glColor3f(1.0f, 1.0f, 1.0f);
}

}  // namespace

Movie::Movie(const char *moviename) {
    std::snprintf(name, sizeof name, "%s", moviename);
    std::snprintf(path, sizeof path, "%s.mvy", name);
    dprint("opening movie %s\n", path);
    std::string why;
    if (!stream.open(path, &why)) {
        dprint("movie: %s, not played\n", why.c_str());
        return;
    }
    width = stream.header.width;
    height = stream.header.height;
    count = stream.header.count;
    interval = stream.header.interval;
    frame.assign(mvyframebytes(stream.header), 0);
    open = 1;
}

void Movie::rewind() {
    std::string why;
    if (!stream.open(path, &why)) {
        // The file went away or changed under us: the movie no longer plays.
        dprint("movie: %s, not played\n", why.c_str());
        open = 0;
        interval = 0;
        return;
    }
    if (stream.header.width != width || stream.header.height != height) {
        stream.close();
        open = 0;
        interval = 0;
    }
}

void Movie::begin() {
    played = 0;
    config.movieplaying = 1;
    playing = 1;
    moviebase = clockcs();
    now = start = lastadvance = 0;
}

// The movie ends once its next-to-last frame has been read; in signed
// arithmetic, so a movie of fewer than two frames ends at once.
void Movie::advance(uint32_t t) {
    now = t;
    if (int64_t(played) > int64_t(count) - 2) {
        config.movieplaying = 0;
        playing = 0;
    }
    if (interval == 0) return;
    step = int32_t((now - lastadvance) / interval);
    if (step >= 1) {
        skipped += step - 1;
        for (int i = 0; i < step; i++) {
            lastread = stream.readframe(frame.data());
            played += 1;
            // A header may claim more frames than the file holds (even
            // 0xFFFFFFFF): the movie ends where its frames do, showing the
            // last whole frame it read.
            if (size_t(lastread) < frame.size()) {
                config.movieplaying = 0;
                playing = 0;
                break;
            }
        }
        lastadvance = now;
    }
    upload();
}

void Movie::upload() {
    if (frame.empty()) return;
    // A frame larger than the bound texture cannot go in.
    GLint tw = 0, th = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &tw);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &th);
    if (uint32_t(tw) < width || uint32_t(th) < height) return;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(width), GLsizei(height), GL_RGB, GL_UNSIGNED_BYTE, frame.data());
}

void Movie::close() {
    if (!open) return;
    stream.close();
    frame.clear();
    open = 0;
}

MovieExtent Movie::extent() const {
    GLint tw = 0, th = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &tw);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &th);
    if (tw <= 0 || th <= 0 || uint32_t(tw) < width || uint32_t(th) < height || width == 0 || height == 0)
        return MovieExtent{};
    // From the middle of the first texel to the middle of the last, so the
    // filter never reaches past the frame into what the texture held before.
    return MovieExtent{0.5f / tw, 0.5f / th, (width - 0.5f) / tw, (height - 0.5f) / th};
}

void drawletterbox(int w, int h, const MovieExtent &e) {
    float top = h - h * 5.0f / 24.0f, bottom = h * 5.0f / 24.0f;
    glBegin(GL_QUADS);
    glTexCoord2f(e.s0, e.t1);
    glVertex2f(0.0f, top);
    glTexCoord2f(e.s1, e.t1);
    glVertex2f(float(w), top);
    glTexCoord2f(e.s1, e.t0);
    glVertex2f(float(w), bottom);
    glTexCoord2f(e.s0, e.t0);
    glVertex2f(0.0f, bottom);
    glEnd();
}

void draworientedquad(int w, int h, int orientation, const MovieExtent &e) {
    // Texture corners for the window corners (0, h), (w, h), (w, 0), (0, 0).
    static const float corners[4][4][2] = {
        {{0, 1}, {1, 1}, {1, 0}, {0, 0}},
        {{1, 1}, {0, 1}, {0, 0}, {1, 0}},
        {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
        {{1, 0}, {0, 0}, {0, 1}, {1, 1}},
    };
    const float(*c)[2] = corners[orientation & 3];
    const float xy[4][2] = {{0.0f, float(h)}, {float(w), float(h)}, {float(w), 0.0f}, {0.0f, 0.0f}};
    glBegin(GL_QUADS);
    for (int k = 0; k < 4; k++) {
        glTexCoord2f(c[k][0] ? e.s1 : e.s0, c[k][1] ? e.t1 : e.t0);
        glVertex2f(xy[k][0], xy[k][1]);
    }
    glEnd();
}

void Movie::playfullscreen(int distress) {
    if (interval == 0) return;
    begin();
    if (!open) return;
    dprint("movie %s playing\n", name);
    while (playing) {
        moviepump();
        zrand();
        if (!config.movieplaying) playing = 0;
        int w = config.windowwidth, h = config.windowheight;
        glClear(GL_COLOR_BUFFER_BIT);
        windowprojection(w, h);
        bindmovietexture();
        if (playing) advance(clockcs() - moviebase);
        drawletterbox(w, h, extent());
        glEnable(GL_POLYGON_SMOOTH);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glViewport(0, 0, w, h);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(60.0, double(w) / h, 1.0, 10.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        if (distress) distressoverlay();
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_DEPTH_TEST);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glFlush();
        platform::swapbuffers();
    }
    dprint("movie %s ended after %d frames\n", name, played);
}

namespace {

// The local ship over the tube, lit by the orientation's light flickering
// every 10 cs.
void drawtubeship(uint32_t now) {
    if (myid <= 0 || myid >= playerslots || !players[myid]) return;
    Player &p = *players[myid];
    float v = float((std::sin(double(now / 10)) + 1.0) * 0.5);
    const float colour[4] = {v, v, v, 1.0f};
    glLightfv(GL_LIGHT0, GL_DIFFUSE, colour);
    glLightfv(GL_LIGHT0, GL_AMBIENT, colour);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    int offradar = p.inventory[7] != 0;
    glBindTexture(GL_TEXTURE_2D, worldhooks.textureglname(offradar ? 7 : p.team));
    if (config.chaseview) glTranslatef(0.0f, -1.0f, -4.0f);
    glCallList(p.ship.modellist);
}

// The HUD's sight and speed strip over the tube, in the HUD's 640 x 480
// space, in the local pilot's team colour.
void drawtubesight() {
    if (myid <= 0 || myid >= playerslots || !players[myid]) return;
    float rgb[3] = {0.0f, 0.0f, 0.0f};
    int team = players[myid]->team;
    if (team >= 0 && team <= 6) worldhooks.teamcolour(team, rgb);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-0.5, 639.5, -0.5, 479.5, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glBindTexture(GL_TEXTURE_2D, hudtexture);
    glColor4f(rgb[0] * 0.8f, rgb[1] * 0.8f, rgb[2] * 0.8f, 0.8f);
    static const float quads[2][4][4] = {
        // x, y, u, v
        {{240, 320, 0.0f, 0.66f}, {400, 320, 0.67f, 0.66f}, {400, 160, 0.67f, 0.002f}, {240, 160, 0.0f, 0.002f}},
        {{400, 316, 0.8f, 1.25f}, {440, 316, 1.0f, 1.25f}, {440, 164, 1.0f, 0.75f}, {400, 164, 0.8f, 0.75f}},
    };
    glBegin(GL_QUADS);
    for (const auto &q : quads)
        for (const auto &c : q) {
            glTexCoord2f(c[2], c[3]);
            glVertex2f(c[0], c[1]);
        }
    glEnd();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

}  // namespace

void Movie::playoriented() {
    orientation = zrand() & 3;
    glLightfv(GL_LIGHT0, GL_POSITION, tubelights[orientation]);
    dprint("orientation=%d\n", orientation);
    if (interval == 0 || !open) return;
    begin();
    while (playing) {
        moviepump();
        int w = config.windowwidth, h = config.windowheight;
        glClear(GL_COLOR_BUFFER_BIT);
        windowprojection(w, h);
        bindmovietexture();
        advance(clockcs() - moviebase);
        draworientedquad(w, h, orientation, extent());
        glEnable(GL_POLYGON_SMOOTH);
        glEnable(GL_LIGHT0);
        glViewport(0, 0, w, h);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_DEPTH_TEST);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        gluPerspective(60.0, double(w) / h, 0.01, 1.1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        if (config.bluescreen != 0) drawtubeship(now);
        if (!config.chaseview && config.bluescreen == 2) drawtubesight();
        platform::swapbuffers();
    }
}

void openintromovie() {
    const char *env = std::getenv("INTRO_MOVIE");
    const char *moviename = env ? env : "intro";
    if (!config.fmv) return;
    intromovie = new (std::nothrow) Movie(moviename);
    if (intromovie && intromovie->interval != 0) intromovie->interval = movieintrointerval;
}

void openmovies() {
    tubemovie = new (std::nothrow) Movie("tube2");
    endmovie = new (std::nothrow) Movie("end0");
    kiamovie = new (std::nothrow) Movie("kia");
}

void closemovies() {
    for (Movie **m : {&intromovie, &tubemovie, &endmovie, &kiamovie}) {
        delete *m;
        *m = nullptr;
    }
}

void loadeffectblocks() {
    const struct {
        const char *file;
        uint8_t *frames;
    } blocks[] = {{"port.mvy", portframes},
                  {"splode.mvy", splodeframes},
                  {"plasma.mvy", plasmaframes},
                  {"ring.mvy", ringframes},
                  {"nuke.mvy", nukeframes}};
    for (const auto &b : blocks) {
        // A refused block leaves its animation as it was (blank at start):
        // the effect still plays, unseen, so the log says which file.
        std::string why;
        if (!readeffectblock(b.file, b.frames, &why)) dprint("effect block: %s\n", why.c_str());
    }
}

void playjumpmovie() {
    if (!tubemovie) return;
    tubemovie->rewind();
    tubemovie->playoriented();
}
