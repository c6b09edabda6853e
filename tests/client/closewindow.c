/* Closes the window of a given X11 class the way a window manager's close
 * box does: a WM_DELETE_WINDOW client message. Waits up to 10 s for the
 * window to appear. Usage: closewindow CLASS; exit 0 when the message went out. */
#include <string.h>

#include "xwindow.h"

int main(int argc, char **argv) {
    if (argc != 2) return 2;
    Display *d = XOpenDisplay(NULL);
    if (!d) return 3;
    Window w = waitforwindow(d, argv[1], "closewindow");
    if (!w) return 1;
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
    XCloseDisplay(d);
    return 0;
}
