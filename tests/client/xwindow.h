/* Finds a top-level window of the test tools' X display by its X11 class
 * (or instance name), the way the real programs' windows are named. */
#pragma once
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

/* Waits up to 10 s for the window; 0 (and a line naming the tool) when none. */
static Window waitforwindow(Display *d, const char *cls, const char *tool) {
    Window w = 0;
    for (int i = 0; i < 100 && !w; i++) {
        w = find(d, DefaultRootWindow(d), cls);
        if (!w) usleep(100000);
    }
    if (!w) fprintf(stderr, "%s: no window of class %s\n", tool, cls);
    return w;
}
