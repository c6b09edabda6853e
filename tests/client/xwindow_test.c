/* The test tools' window finder on a display where windows come and go: a
 * window that has vanished by the time the finder asks about it is skipped
 * (the display's BadWindow is not fatal), and the finder still finds the
 * window it looks for. Run under Xvfb; exit 0 when both hold. */
#include <stdlib.h>

#include "xwindow.h"

static Window makewindow(Display *d, const char *cls) {
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 64, 64, 0, 0, 0);
    XClassHint hint;
    hint.res_name = (char *)cls;
    hint.res_class = (char *)cls;
    XSetClassHint(d, w, &hint);
    XMapWindow(d, w);
    XSync(d, False);
    return w;
}

int main(void) {
    Display *d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "xwindow_test: no display\n");
        return 3;
    }
    Window here = makewindow(d, "HERE");
    if (waitforwindow(d, "HERE", "xwindow_test") != here) {
        fprintf(stderr, "xwindow_test: the window was not found\n");
        return 1;
    }
    /* A window gone between the listing and the questions about it: its
     * class and its children are asked for as the search would. */
    Window gone = makewindow(d, "GONE");
    XDestroyWindow(d, gone);
    XSync(d, False);
    xwindowgone = 0;
    if (find(d, gone, "GONE") != 0 || !xwindowgone) {
        fprintf(stderr, "xwindow_test: the vanished window was not skipped\n");
        return 1;
    }
    if (waitforwindow(d, "HERE", "xwindow_test") != here) {
        fprintf(stderr, "xwindow_test: the finder lost its window after a vanished one\n");
        return 1;
    }
    XCloseDisplay(d);
    printf("xwindow finder: all passed\n");
    return 0;
}
