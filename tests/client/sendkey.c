/* Presses and releases one key in the window of a given X11 class, the way
 * a player's keyboard would reach it: the window takes the input focus and
 * gets the key's press and release. The keysyms Pointer_Button1 to
 * Pointer_Button3 press a mouse button instead, at the window's centre (where
 * the mouse steers nowhere). Pointer_UpLeft and Pointer_DownRight move the
 * pointer into that corner of the window, an eighth of its size from the
 * edges, and leave it there. Waits up to 60 s for the window.
 * Usage: sendkey CLASS KEYSYM [hold] (an X keysym name, e.g. Escape); with
 * "hold" the key stays down until the standard input ends, so a script can
 * hold it for exactly as long as it measures. A capital letter (W) goes out
 * as its key with Shift held, as a player types it. Exit 0 when the key went
 * out. */
#include <string.h>

#include "xwindow.h"

/* The modifiers held with the key: Shift for a capital letter. */
static unsigned keystate = 0;

static void key(Display *d, Window w, int type, unsigned keycode) {
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xkey.type = type;
    e.xkey.display = d;
    e.xkey.window = w;
    e.xkey.root = DefaultRootWindow(d);
    e.xkey.subwindow = None;
    e.xkey.time = CurrentTime;
    e.xkey.same_screen = True;
    e.xkey.keycode = keycode;
    e.xkey.state = keystate;
    XSendEvent(d, w, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
}

static void button(Display *d, Window w, int type, unsigned number) {
    XWindowAttributes a;
    memset(&a, 0, sizeof a);
    XGetWindowAttributes(d, w, &a);
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xbutton.type = type;
    e.xbutton.display = d;
    e.xbutton.window = w;
    e.xbutton.root = DefaultRootWindow(d);
    e.xbutton.subwindow = None;
    e.xbutton.time = CurrentTime;
    e.xbutton.x = a.width / 2;
    e.xbutton.y = a.height / 2;
    e.xbutton.same_screen = True;
    e.xbutton.button = number;
    e.xbutton.state = type == ButtonRelease ? (Button1Mask << (number - 1)) : 0;
    XSendEvent(d, w, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
}

/* Moves the pointer to the window's upper left or lower right; 0 when the
 * window vanished under it. */
static int movepointer(Display *d, Window w, int downright) {
    xwindowgone = 0;
    XWindowAttributes a;
    memset(&a, 0, sizeof a);
    XGetWindowAttributes(d, w, &a);
    int x = downright ? a.width - a.width / 8 : a.width / 8;
    int y = downright ? a.height - a.height / 8 : a.height / 8;
    XWarpPointer(d, None, w, 0, 0, 0, 0, x, y);
    XSync(d, False);
    return !xwindowgone;
}

/* Sends the press to the window; 0 when the window vanished under it. */
static int press(Display *d, Window w, unsigned keycode, unsigned pointer) {
    xwindowgone = 0;
    XSetInputFocus(d, w, RevertToParent, CurrentTime);
    XSync(d, False);
    if (pointer)
        button(d, w, ButtonPress, pointer);
    else
        key(d, w, KeyPress, keycode);
    XSync(d, False);
    return !xwindowgone;
}

int main(int argc, char **argv) {
    if (argc < 3 || argc > 4 || (argc == 4 && strcmp(argv[3], "hold") != 0)) return 2;
    Display *d = XOpenDisplay(NULL);
    if (!d) return 3;
    KeySym sym = XStringToKeysym(argv[2]);
    unsigned pointer =
        sym >= XK_Pointer_Button1 && sym <= XK_Pointer_Button3 ? (unsigned)(sym - XK_Pointer_Button1 + 1) : 0;
    int move = sym == XK_Pointer_UpLeft ? 1 : sym == XK_Pointer_DownRight ? 2 : 0;
    unsigned keycode = sym == NoSymbol || pointer || move ? 0 : XKeysymToKeycode(d, sym);
    if (sym >= XK_A && sym <= XK_Z) keystate = ShiftMask;
    if (!keycode && !pointer && !move) {
        fprintf(stderr, "sendkey: no key %s\n", argv[2]);
        return 2;
    }
    Window w = 0;
    /* A window that vanishes under the press is looked for again. */
    for (int tries = 0; tries < 20 && !w; tries++) {
        w = waitforwindow(d, argv[1], "sendkey");
        if (!w) return 1;
        if (move ? !movepointer(d, w, move == 2) : !press(d, w, keycode, pointer)) w = 0;
    }
    if (!w) return 1;
    if (move) {
        XCloseDisplay(d);
        return 0;
    }
    if (argc == 4) {
        char line[256];
        while (fgets(line, sizeof line, stdin)) {
        }
    } else {
        usleep(50000);
    }
    if (pointer)
        button(d, w, ButtonRelease, pointer);
    else
        key(d, w, KeyRelease, keycode);
    XSync(d, False);
    XCloseDisplay(d);
    return 0;
}
