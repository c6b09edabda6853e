/* Finds a top-level window of the test tools' X display by its X11 class
 * (or instance name), the way the real programs' windows are named.
 * Windows come and go while it looks (a program starting, a window
 * recreated, another client on the display ending): a window that vanishes
 * between the listing and the question about it is skipped, never fatal. */
#pragma once
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

/* Set when the display said a window named in a request no longer exists;
 * the tools clear it before a request whose window must still be there. */
static int xwindowgone = 0;
static XErrorHandler xfatalhandler = NULL;

static int xskipgonewindows(Display *d, XErrorEvent *e) {
    if (e->error_code == BadWindow) {
        xwindowgone = 1;
        return 0;
    }
    return xfatalhandler ? xfatalhandler(d, e) : 0;
}

static void xsurvivegonewindows(void) {
    XErrorHandler old = XSetErrorHandler(xskipgonewindows);
    if (old != xskipgonewindows) xfatalhandler = old;
}

static Window find(Display *d, Window w, const char *cls) {
    XClassHint hint = {NULL, NULL};
    if (XGetClassHint(d, w, &hint)) {
        int match =
            (hint.res_class && strcmp(hint.res_class, cls) == 0) || (hint.res_name && strcmp(hint.res_name, cls) == 0);
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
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

/* Waits up to 60 s (a loaded machine starts programs slowly) for the window;
 * 0 (and a line naming the tool) when none. */
static Window waitforwindow(Display *d, const char *cls, const char *tool) {
    xsurvivegonewindows();
    Window w = 0;
    for (int i = 0; i < 600 && !w; i++) {
        w = find(d, DefaultRootWindow(d), cls);
        if (!w) usleep(100000);
    }
    if (!w) fprintf(stderr, "%s: no window of class %s\n", tool, cls);
    return w;
}
