/* Closes the window of a given X11 class the way a window manager's close
 * box does: a WM_DELETE_WINDOW client message. Waits up to 60 s for the
 * window to appear; a window that vanishes before the message reaches it is
 * looked for again. With -destroy it destroys the window instead, as another
 * program on the display can (XDestroyWindow), with no word to its owner
 * first; with -kill it has the server close the connection of the window's
 * owner (XKillClient, what xkill does). Usage: closewindow
 * [-destroy|-kill] CLASS; exit 0 when the message, the destruction or the
 * kill reached a window that was there. */
#include <string.h>

#include "xwindow.h"

/* Tries before giving up on windows that keep vanishing under the message. */
#define closetries 20

static void sendclose(Display *d, Window w) {
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
}

int main(int argc, char **argv) {
    const char *how = argc == 3 ? argv[1] : "";
    if (argc != 2 + (how[0] != 0)) return 2;
    if (how[0] && strcmp(how, "-destroy") != 0 && strcmp(how, "-kill") != 0) return 2;
    const char *cls = argv[argc - 1];
    Display *d = XOpenDisplay(NULL);
    if (!d) return 3;
    for (int i = 0; i < closetries; i++) {
        Window w = waitforwindow(d, cls, "closewindow");
        if (!w) return 1;
        xwindowgone = 0;
        if (strcmp(how, "-destroy") == 0)
            XDestroyWindow(d, w);
        else if (strcmp(how, "-kill") == 0)
            XKillClient(d, w);
        else
            sendclose(d, w);
        XSync(d, False);
        if (!xwindowgone) {
            XCloseDisplay(d);
            return 0;
        }
    }
    fprintf(stderr, "closewindow: the window of class %s kept vanishing\n", cls);
    return 1;
}
