// The client's one window, its OpenGL context, the display mode, the cursor,
// the screen saver and the window's input events, over SDL2.
#pragma once
#include <cstdint>

namespace platform {

// What the client's window procedure receives. Key codes are SDL keycodes
// (printable keys are their lower-case ASCII code); the client maps them.
// A key that types a character also sends a text event after its key-down,
// with the character the keyboard produced (Shift, Caps Lock and the layout
// applied), so text entries take what the player typed, not the key's name.
enum class EventKind { keydown, keyup, mousemove, buttondown, buttonup, close, destroy, text };

struct WindowEvent {
    EventKind kind;
    int key;        // keydown, keyup: keycode
    int repeat;     // keydown: 1 when the key is held and repeating
    int button;     // buttondown, buttonup: 0 left, 1 right, 2 middle
    float x, y;     // mousemove and buttons: pointer in window coordinates
    char text[32];  // text: the typed characters, UTF-8, NUL-terminated
};

struct WindowSpec {
    const char *title;
    const char *classname;  // the X11 class hint
    int width;
    int height;
    bool fullscreen;
    // Run when the connection to the display is lost under the program (the
    // connection killed by another program, the X server ended); it must not
    // return and must make no request of the display. Null: the program ends
    // as Xlib ends it, at once and with nothing saved.
    void (*displaylost)() = nullptr;
    // Run when the display says the window is gone (another program on it
    // destroyed the window), before anything more is drawn: the GL driver's
    // requests on the window fail from then on, and the frame it draws with
    // their failed answers can bring the program down. It runs inside Xlib's
    // error handler, so it must not return and must make no request of the
    // display. Null: the window's going arrives as a destroy event at the
    // next pump.
    void (*windowdestroyed)() = nullptr;
};

// Starts SDL's video. Returns 0 when no display can be opened.
int videoinit(const char *classname);
// Whether the display offers a mode of this width and height at any depth.
int displayoffers(int width, int height);
// Opens the window and makes its OpenGL context current. Returns 0 when the
// window cannot be made; glcontextok() tells whether a context exists. A
// window (not full screen) larger than the display is opened at the size
// the display can show.
// *modechanged is 0 when a full-screen mode change failed (the window then
// keeps the desktop's mode).
int windowopen(const WindowSpec &spec, int *modechanged);
int glcontextok();
// The size in pixels of what the open window draws into; 0 when no window
// is open.
int drawablesize(int *width, int *height);
int makecontextcurrent();
void swapbuffers();
// Pops one pending event; 0 when none is waiting. SIGINT, SIGTERM and
// SIGHUP arrive as destroy, and so does the window destroyed by another
// program when its WindowSpec named no way out for it.
int pollwindowevent(WindowEvent *event);
// Whether a quit request (the window's close box, SIGINT, SIGTERM, SIGHUP,
// the window destroyed from outside) is waiting, for loops that must not
// take the other events (keys typed while the loading screen is up stay
// queued for the game).
int quitpending();
void windowdestroy();

void cursorshow(int show);
void cursorwarp(int x, int y);
// Turns the screen saver on or off; returns whether it was on before.
int screensaverset(int enabled);

// A start-up message: always logged through the given sink, shown as a box
// when a display exists.
void messagebox(const char *text, const char *caption, int error);

}  // namespace platform
