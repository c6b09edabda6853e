// The client's start-up from the options to the frame loop, and the one way out.
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/assets.h"
#include "client/media/movie.h"
#include "client/media/sound.h"
#include "client/client.h"
#include "client/startup.h"
#include "client/config/dprint.h"
#include "client/config/pilotconfig.h"
#include "client/demo/demo.h"
#include "client/render/fonts.h"
#include "client/frontend/frontend.h"
#include "client/frameloop.h"
#include "client/render/glsetup.h"
#include "client/input/input.h"
#include "client/input/forcefeedback.h"
#include "client/input/joystick.h"
#include "client/options.h"
#include "client/worldlink.h"
#include "platform/window.h"
#include "world/hooks.h"
#include "world/tables.h"

const char *const versionstring = "DEMO 1.1";
int screensaverwason = 0;
int settingsread = 0;

namespace {

const char *glstring(GLenum name) {
    const GLubyte *s = glGetString(name);
    return s ? reinterpret_cast<const char *>(s) : "";
}

void fillloadinglines() {
    int n = 0;
    auto line = [&n](const char *text) { std::snprintf(loadinglines[n++], 256, "%s", text); };
    std::snprintf(loadinglines[n++], 256, "OpenGL Renderer: %s", glstring(GL_RENDERER));
    std::snprintf(loadinglines[n++], 256, "OpenGL Vendor: %s", glstring(GL_VENDOR));
    std::snprintf(loadinglines[n++], 256, "OpenGL Version: %s", glstring(GL_VERSION));
    line("Initializing movie engine");
    line("Initializing texture memory");
    line("Initializing animation memory");
    line("Loading FE menus");
    line("Reinitializing system configuration");
    line("Initializing itimers");
    line("Initializing OpenGL subsystem");
    line("Initializing control/force feedback subsystems:");
    joystickloadingline(loadinglines[n++], 256);
    line("Initializing vehicle models");
    line("Initializing vehicle physics parameters");
    line("Initializing default world environment");
    line("Initializing player ship and subsystems");
    line("Initializing sound engine");
    line("Initialization complete.");
}

// The display mode the settings ask for. A mode the display does not offer
// ends the program; a change that fails only warns.
void choosedisplaymode() {
    if (!config.fullscreen) return;
    if (!platform::displayoffers(config.windowwidth, config.windowheight))
        initializationerror("requested resx65536 (16-bit color/Hicolor) is not supported");
}

void openwindow() {
    char title[64];
    std::snprintf(title, sizeof title, "ZORNA %s", versionstring);
    platform::WindowSpec spec{title, windowclass, config.windowwidth, config.windowheight, config.fullscreen != 0};
    spec.displaylost = displaylost;
    spec.windowdestroyed = windowdestroyed;
    int modechanged = 1;
    if (!platform::windowopen(spec, &modechanged)) platform::messagebox("Couldn't Create Window", windowclass, 1);
    if (!modechanged) platform::messagebox("Hardware failed to change to requested resx65536", "Warning", 1);
    // Nothing can be drawn without a context, and the loading screen asks the
    // driver for its names: a client without one cannot start.
    if (!platform::glcontextok()) initializationerror("No OpenGL context could be made for the window");
}

}  // namespace

void joincommandline(int count, char **words, char *line, size_t size) {
    line[0] = 0;
    size_t used = 0;
    for (int i = 1; i < count; i++) {
        int n = std::snprintf(line + used, size - used, "%s%s", i > 1 ? " " : "", words[i]);
        if (n < 0 || size_t(n) >= size - used) break;
        used += size_t(n);
    }
}

void openclientwindow() {
    choosedisplaymode();
    windowclosed = 0;
    openwindow();
    usewindowsize();
}

void usewindowsize() {
    int w, h;
    if (!platform::drawablesize(&w, &h) || (w == config.windowwidth && h == config.windowheight)) return;
    dprint("drawing at the window's %dx%d, not the settings' %dx%d\n", w, h, config.windowwidth, config.windowheight);
    config.windowwidth = w;
    config.windowheight = h;
}

void initializationerror(const char *text) {
    dprint("Initialization Error: %s\n", text);
    platform::messagebox(text, "Initialization Error", 1);
    std::exit(1);
}

void flipscreen() { platform::swapbuffers(); }

void endifquit() {
    if (windowclosed) shutdown();
}

void modalpump() {
    readinput();
    endifquit();
}

namespace {

// The last steps of every way out, none of which needs the display.
[[noreturn]] void finishandexit() {
    closeforcefeedback();
    if (config.autosave && settingsread) savepilotsettings("default.cfg", joystickfound());
    // The audio device is closed, not left to the library's clean-up at exit.
    closesound();
    dprint("timer flipped=%d\n", frameclock.timerflipped);
    dprint("frames run=%ld\n", framecount);
    std::exit(0);
}

}  // namespace

void shutdown() {
    // A recording still running (the victory's, when the pilot quits or the
    // window is closed before the debriefing stops it) is closed first: its
    // stream is finished as a whole gzip file, which plays back to where it
    // ends, instead of being cut off by the exit with its last part unwritten.
    demo.closerecording();
    // "debug.out" is opened and closed per line: no stream is left to close.
    // Destroying the window gives a full-screen desktop its own mode back.
    platform::windowdestroy();
    if (screensaverwason) platform::screensaverset(1);
    platform::cursorshow(1);
    closefonts();
    finishandexit();
}

namespace {

// The way out from inside Xlib's handlers, where no request may be made of
// the display: the recording and the steps that need no display are all
// that is done. What the program set on the display (its window, the
// pointer's shape over it, the screen saver held off) the X server drops
// when the program's connection closes at the exit; a display mode changed
// for full screen stays.
[[noreturn]] void endwithoutdisplay(const char *what) {
    dprint("%s: ending without it\n", what);
    demo.closerecording();
    finishandexit();
}

}  // namespace

void displaylost() {
    // Nothing is left to restore on a display that is gone, and the fonts'
    // textures went with the context.
    endwithoutdisplay("the display was lost");
}

void windowdestroyed() {
    // The display is there, but the handler may make no request of it, and
    // the fonts' textures would be freed through a context whose window is
    // gone: the driver's requests on it would only fail again.
    endwithoutdisplay("the window was destroyed");
}

void programmain() {
    config.cdmusic = 1;
    config.recentreinterval = 20;
    config.recentre = 0;
    lastmousebuttons[0] = lastmousebuttons[1] = lastmousebuttons[2] = 0;
    resetworld();
    joystick = new Joystick;
    joyinit(joystick);
    config.team = 2;
    config.vehicle = 0;
    initglstate();
    loadloadingpictures();
    fillloadinglines();
    openfonts();
    drawloadingscreen();
    loadassets(shipnum, teamnum);
    settingsread = 1;
    drawloadingscreen();
    loadsoundeffects();
    platform::makecontextcurrent();
    drawloadingscreen();
    releaseheaderimage();
    flightinput = 1;
    if (config.fmv && intromovie && intromovie->open) intromovie->playfullscreen(0);
    resetafterloading();
    loadfrontend();
    mainloop();
}
