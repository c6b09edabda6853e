/* Counts the frames a program shows, for the scripts that run the real
 * client: loaded with LD_PRELOAD, it passes every SDL_GL_SwapWindow on to SDL
 * and then appends one byte "." to the file that ZORNA_SWAPCOUNT names, so a
 * script waits for frames by the file's size instead of sleeping a fixed
 * time and hoping they ran. Without the variable it only passes the call on.
 * An X error saying a window or drawable no longer exists, as it reaches the
 * program's own error handler, appends an "x" to the same file first, so a
 * script reads which frames were shown after the program learnt that its
 * window was gone. Every handler the program (or a library in it) sets is
 * set as asked and handed back as it was; only the count is added. */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

typedef struct SDL_Window SDL_Window;
typedef void (*SwapWindow)(SDL_Window *);

static void count(char c) {
    static int fd = -2;
    if (fd == -2) {
        const char *path = getenv("ZORNA_SWAPCOUNT");
        fd = path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
    }
    if (fd >= 0 && write(fd, &c, 1) != 1) fd = -1;
}

void SDL_GL_SwapWindow(SDL_Window *window) {
    static SwapWindow next;
    if (!next) next = (SwapWindow)dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    if (next) next(window);
    count('.');
}

/* The handler the program set last, which Xlib calls through counted(). */
static XErrorHandler programs = NULL;

static int counted(Display *d, XErrorEvent *e) {
    if (e->error_code == BadWindow || e->error_code == BadDrawable) count('x');
    return programs ? programs(d, e) : 0;
}

XErrorHandler XSetErrorHandler(XErrorHandler handler) {
    static XErrorHandler (*next)(XErrorHandler);
    if (!next) next = (XErrorHandler(*)(XErrorHandler))dlsym(RTLD_NEXT, "XSetErrorHandler");
    if (!next) return NULL;
    /* Xlib's own default (a null handler) is left uncounted. */
    XErrorHandler was = next(handler ? counted : NULL);
    if (was == counted) was = programs;
    programs = handler;
    return was;
}
