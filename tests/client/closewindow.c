/* Closes the window of a given X11 class the way a window manager's close
 * box does: a WM_DELETE_WINDOW client message. Waits up to 10 s for the
 * window to appear. Usage: closewindow CLASS; exit 0 when the message went out. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static Window find(Display *d, Window w, const char *cls) {
    XClassHint hint;
    if (XGetClassHint(d, w, &hint)) {
        int match =
            (hint.res_class && strcmp(hint.res_class, cls) == 0) || (hint.res_name && strcmp(hint.res_name, cls) == 0);
        XFree(hint.res_name);
        XFree(hint.res_class);
        if (match) return w;
    }
    Window root, parent, *children = NULL;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &n)) {
        for (unsigned i = 0; i < n && !found; i++) found = find(d, children[i], cls);
        if (children) XFree(children);
    }
    return found;
}

int main(int argc, char **argv) {
    if (argc != 2) return 2;
    Display *d = XOpenDisplay(NULL);
    if (!d) return 3;
    Window w = 0;
    for (int i = 0; i < 100 && !w; i++) {
        w = find(d, DefaultRootWindow(d), argv[1]);
        if (!w) usleep(100000);
    }
    if (!w) {
        fprintf(stderr, "closewindow: no window of class %s\n", argv[1]);
        return 1;
    }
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
