#include "platform/window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {
SDL_Window *window = nullptr;
SDL_GLContext context = nullptr;

// Set by the SIGHUP handler (the terminal the client was started from has
// closed, or the session logs out), read by the event pump: a hang-up is a
// quit, as SDL makes SIGINT and SIGTERM one, so the program still ends
// through its shutdown. Cleared once the pump has reported it.
volatile sig_atomic_t hangup = 0;

// The window's X11 connection and id, while the window is open on X11:
// another program on the display can destroy the window, and every request
// the client makes on it afterwards (the GL swap, SDL's own requests, the
// destruction at shutdown) then fails. Xlib's default handler for such an
// error ends the program on the spot, before shutdown has written anything;
// here they end it through the program's own way out for a destroyed window
// (WindowSpec). Kept after the window is gone, since errors about it keep
// arriving until the program exits.
Display *xdisplay = nullptr;
::Window xwindow = 0;
XErrorHandler previousxerror = nullptr;
// The program's ways out when the connection itself is lost and when the
// window is gone (WindowSpec), and the I/O error handler that was there
// before ours.
void (*displaylost)() = nullptr;
void (*windowdestroyed)() = nullptr;
XIOErrorHandler previousxioerror = nullptr;
// Set by the error handler, which runs inside an Xlib call; cleared once the
// pump has reported it.
int windowgone = 0;
// Set once the window's end is under way: the program destroys its own
// window (windowdestroy), or its way out for a destroyed one has begun.
// Errors about the window that arrive after that (SDL's and the driver's
// last requests on it) are expected, and end nothing a second time.
int windowending = 0;

// Signals whose default action ends the program; SDL catches SIGINT and
// SIGTERM itself, the client SIGHUP (onhangup).
const int quitsignals[] = {SIGINT, SIGTERM, SIGHUP};

bool videoup() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

void onhangup(int) { hangup = 1; }

// A signal the program was started with ignored (nohup) stays ignored, and
// one a host program already catches stays its own.
void catchhangup() {
    struct sigaction old = {};
    if (sigaction(SIGHUP, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) return;
    struct sigaction action = {};
    action.sa_handler = onhangup;
    sigemptyset(&action.sa_mask);
    sigaction(SIGHUP, &action, nullptr);
}

int onxerror(Display *d, XErrorEvent *e) {
    if (d == xdisplay && xwindow != 0 && e->resourceid == xwindow) {
        // The request that failed may be the GL driver's query of the
        // window's size, which goes on with what it did not get and draws a
        // frame of the wrong size: the program ends here, before the driver
        // takes this call's answer, instead of at the next pump.
        bool gone = e->error_code == BadWindow || e->error_code == BadDrawable;
        if (gone && windowdestroyed && !windowending) {
            windowending = 1;
            windowdestroyed();
        }
        windowgone = 1;
        return 0;
    }
    // An error about anything else is not the window's going: it ends the
    // program as it always has (or as the handler before ours decides).
    return previousxerror ? previousxerror(d, e) : 0;
}

// Xlib calls this when the connection to the display breaks, and ends the
// program as soon as it returns: the program's own way out runs here
// instead, and never comes back. Xlib marks the connection dead before the
// call, so nothing made of it afterwards waits on the lost server.
int onxioerror(Display *d) {
    if (d == xdisplay && displaylost) displaylost();
    return previousxioerror ? previousxioerror(d) : 0;
}

// Takes the X errors about the window just opened (see xdisplay), among them
// those that say it is gone, and the loss of its connection.
void watchxwindow(SDL_Window *w, void (*lost)(), void (*destroyed)()) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return;
    xdisplay = info.info.x11.display;
    xwindow = info.info.x11.window;
    windowgone = 0;
    windowending = 0;
    windowdestroyed = destroyed;
    XErrorHandler old = XSetErrorHandler(onxerror);
    if (old != onxerror) previousxerror = old;
    displaylost = lost;
    XIOErrorHandler oldio = XSetIOErrorHandler(onxioerror);
    if (oldio != onxioerror) previousxioerror = oldio;
}

// A hang-up or a window destroyed from outside, reported once as the
// window's destroy message.
int takeoutsidequit(WindowEvent *event) {
    if (!hangup && !windowgone) return 0;
    hangup = 0;
    windowgone = 0;
    *event = WindowEvent{};
    event->kind = EventKind::destroy;
    return 1;
}

int buttonindex(Uint8 sdlbutton) {
    switch (sdlbutton) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        return -1;
    }
}

// The context the game draws with: double-buffered RGBA with 24 colour bits,
// no alpha, stencil or accumulation; the deepest depth buffer the driver gives.
SDL_GLContext makecontext(SDL_Window *w) {
    static const int depths[] = {32, 24, 16};
    for (int depth : depths) {
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth);
        SDL_GLContext c = SDL_GL_CreateContext(w);
        if (c) return c;
    }
    return nullptr;
}
}  // namespace

int videoinit(const char *classname) {
    if (videoup()) return 1;
    // SDL reads the X11 class hint from its environment when it makes a window.
    if (classname) setenv("SDL_VIDEO_X11_WMCLASS", classname, 1);
    // SIGINT and SIGTERM arrive as a quit request, and SIGHUP as one of our
    // own, which the client treats as a closed window: the program still
    // ends through its shutdown routine.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 0;
    catchhangup();
    return 1;
}

int displayoffers(int width, int height) {
    if (!videoup()) return 0;
    int n = SDL_GetNumDisplayModes(0);
    int found = 0;
    for (int i = 0; i < n; i++) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
        if (mode.w == width && mode.h == height) found = 1;
    }
    return found;
}

int windowopen(const WindowSpec &spec, int *modechanged) {
    *modechanged = 1;
    if (!videoup()) return 0;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    if (spec.fullscreen) flags |= SDL_WINDOW_FULLSCREEN;
    int width = spec.width, height = spec.height;
    // A window larger than the display shows only its corner, and the driver
    // spends seconds on each of its frames: it is held to the display. A
    // full-screen window takes a display mode of exactly its size instead.
    SDL_Rect display;
    if (!spec.fullscreen && SDL_GetDisplayBounds(0, &display) == 0) {
        if (display.w > 0 && width > display.w) width = display.w;
        if (display.h > 0 && height > display.h) height = display.h;
    }
    window = SDL_CreateWindow(spec.title, 0, 0, width, height, flags);
    if (!window) return 0;
    watchxwindow(window, spec.displaylost, spec.windowdestroyed);
    if (spec.fullscreen) {
        // Prefer the 16-bit mode the game was designed for; any depth will do.
        SDL_DisplayMode want = {SDL_PIXELFORMAT_RGB565, spec.width, spec.height, 0, nullptr};
        SDL_DisplayMode got;
        if (!SDL_GetClosestDisplayMode(0, &want, &got) || got.w != spec.width || got.h != spec.height ||
            SDL_SetWindowDisplayMode(window, &got) != 0)
            *modechanged = 0;
    }
    context = makecontext(window);
    if (context && SDL_GL_MakeCurrent(window, context) != 0) {
        SDL_GL_DeleteContext(context);
        context = nullptr;
    }
    // Where the display syncs, the swap waits for it rather than tearing.
    if (context) SDL_GL_SetSwapInterval(1);
    // Typed characters arrive as text events (the prompts, console and chat).
    SDL_StartTextInput();
    return 1;
}

int glcontextok() { return context != nullptr; }

int drawablesize(int *width, int *height) {
    if (!window) return 0;
    SDL_GL_GetDrawableSize(window, width, height);
    return *width > 0 && *height > 0;
}

int makecontextcurrent() { return window && context && SDL_GL_MakeCurrent(window, context) == 0; }

void swapbuffers() {
    if (window && context) SDL_GL_SwapWindow(window);
}

int pollwindowevent(WindowEvent *event) {
    SDL_Event e;
    // A request on a window destroyed from outside fails wherever it is made:
    // in the last frame's swap, or in the pumping of the events below. With
    // no way out given for it, its going arrives here.
    if (takeoutsidequit(event)) return 1;
    while (SDL_PollEvent(&e)) {
        *event = WindowEvent{};
        switch (e.type) {
        case SDL_QUIT:
            event->kind = EventKind::destroy;
            return 1;
        case SDL_WINDOWEVENT:
            if (e.window.event != SDL_WINDOWEVENT_CLOSE) continue;
            event->kind = EventKind::close;
            return 1;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            event->kind = e.type == SDL_KEYDOWN ? EventKind::keydown : EventKind::keyup;
            event->key = e.key.keysym.sym;
            event->repeat = e.key.repeat;
            return 1;
        case SDL_TEXTINPUT:
            event->kind = EventKind::text;
            static_assert(sizeof event->text >= sizeof e.text.text, "a text event fits");
            std::memcpy(event->text, e.text.text, sizeof e.text.text);
            event->text[sizeof event->text - 1] = 0;
            return 1;
        case SDL_MOUSEMOTION:
            event->kind = EventKind::mousemove;
            event->x = float(e.motion.x);
            event->y = float(e.motion.y);
            return 1;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            event->button = buttonindex(e.button.button);
            if (event->button < 0) continue;
            event->kind = e.type == SDL_MOUSEBUTTONDOWN ? EventKind::buttondown : EventKind::buttonup;
            event->x = float(e.button.x);
            event->y = float(e.button.y);
            return 1;
        default:
            continue;
        }
    }
    return takeoutsidequit(event);
}

int quitpending() {
    if (!videoup()) return 0;
    SDL_PumpEvents();
    if (hangup || windowgone) return 1;
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) return 1;
    SDL_Event events[64];
    int n = SDL_PeepEvents(events, 64, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int i = 0; i < n; i++)
        if (events[i].window.event == SDL_WINDOWEVENT_CLOSE) return 1;
    return 0;
}

void windowdestroy() {
    // What the display says about the window from here on is about the
    // program's own closing of it.
    windowending = 1;
    if (context) SDL_GL_DeleteContext(context);
    context = nullptr;
    // Destroying a full-screen window gives the desktop its own mode back.
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
}

void cursorshow(int show) {
    if (videoup()) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void cursorwarp(int x, int y) {
    if (window) SDL_WarpMouseInWindow(window, x, y);
}

int screensaverset(int enabled) {
    if (!videoup()) return 0;
    int was = SDL_IsScreenSaverEnabled() ? 1 : 0;
    if (enabled)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
    return was;
}

void messagebox(const char *text, const char *caption, int error) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    if (!videoup()) return;
    // SIGINT, SIGTERM and SIGHUP become a quit request, which nothing reads
    // while the box waits for its button: for as long as the box is up they
    // end the program as they would any other (a signal the program was
    // started with ignored stays ignored).
    const int count = sizeof quitsignals / sizeof quitsignals[0];
    struct sigaction old[count] = {};
    struct sigaction plain = {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    for (int i = 0; i < count; i++) {
        sigaction(quitsignals[i], nullptr, &old[i]);
        if (old[i].sa_handler != SIG_IGN) sigaction(quitsignals[i], &plain, nullptr);
    }
    SDL_ShowSimpleMessageBox(error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_WARNING, caption, text, window);
    for (int i = 0; i < count; i++) sigaction(quitsignals[i], &old[i], nullptr);
}

}  // namespace platform
