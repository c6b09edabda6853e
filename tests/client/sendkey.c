/* Presses and releases one key in the window of a given X11 class, the way
 * a player's keyboard would reach it: the window takes the input focus and
 * gets the key's press and release. Waits up to 10 s for the window.
 * Usage: sendkey CLASS KEYSYM (an X keysym name, e.g. Escape); exit 0 when
 * the key went out. */
#include <string.h>

#include "xwindow.h"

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
    XSendEvent(d, w, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
}

int main(int argc, char **argv) {
    if (argc != 3) return 2;
    Display *d = XOpenDisplay(NULL);
    if (!d) return 3;
    KeySym sym = XStringToKeysym(argv[2]);
    unsigned keycode = sym == NoSymbol ? 0 : XKeysymToKeycode(d, sym);
    if (!keycode) {
        fprintf(stderr, "sendkey: no key %s\n", argv[2]);
        return 2;
    }
    Window w = waitforwindow(d, argv[1], "sendkey");
    if (!w) return 1;
    XSetInputFocus(d, w, RevertToParent, CurrentTime);
    XSync(d, False);
    key(d, w, KeyPress, keycode);
    XSync(d, False);
    usleep(50000);
    key(d, w, KeyRelease, keycode);
    XSync(d, False);
    XCloseDisplay(d);
    return 0;
}
