/* Holds a program at the opening of one file, as a slow disc would, for the
 * scripts that grab what the program shows while it loads: loaded with
 * LD_PRELOAD, an open of a path whose last part is ZORNA_HOLDOPEN waits
 * while the file ZORNA_HOLDWHILE exists (the script removes it to let the
 * program go on), then opens as usual. Every other open passes straight on,
 * and so does every open without the two variables. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

typedef int (*OpenCall)(const char *, int, ...);

static void holdat(const char *path) {
    const char *name = getenv("ZORNA_HOLDOPEN");
    const char *gate = getenv("ZORNA_HOLDWHILE");
    if (!name || !gate || !path) return;
    const char *base = strrchr(path, '/');
    if (strcmp(base ? base + 1 : path, name) != 0) return;
    const struct timespec look = {0, 20000000};
    while (access(gate, F_OK) == 0) nanosleep(&look, NULL);
}

/* The mode is there only when the flags create a file. */
static mode_t modeof(int flags, va_list ap) { return (flags & (O_CREAT | O_TMPFILE)) ? va_arg(ap, mode_t) : 0; }

/* Holds the open if it is the one named, then passes it on to the C
 * library's own call `symbol`, looked up once into *next. */
static int passon(OpenCall *next, const char *symbol, const char *path, int flags, mode_t mode) {
    if (!*next) *next = (OpenCall)dlsym(RTLD_NEXT, symbol);
    holdat(path);
    return (*next)(path, flags, mode);
}

int open(const char *path, int flags, ...) {
    static OpenCall next;
    va_list ap;
    va_start(ap, flags);
    mode_t mode = modeof(flags, ap);
    va_end(ap);
    return passon(&next, "open", path, flags, mode);
}

int open64(const char *path, int flags, ...) {
    static OpenCall next;
    va_list ap;
    va_start(ap, flags);
    mode_t mode = modeof(flags, ap);
    va_end(ap);
    return passon(&next, "open64", path, flags, mode);
}
