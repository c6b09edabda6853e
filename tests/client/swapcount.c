/* Counts the frames a program shows, for the scripts that run the real
 * client: loaded with LD_PRELOAD, it passes every SDL_GL_SwapWindow on to SDL
 * and then appends one byte to the file that ZORNA_SWAPCOUNT names, so a
 * script waits for frames by the file's size instead of sleeping a fixed
 * time and hoping they ran. Without the variable it only passes the call on. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

typedef struct SDL_Window SDL_Window;
typedef void (*SwapWindow)(SDL_Window *);

void SDL_GL_SwapWindow(SDL_Window *window) {
    static SwapWindow next;
    static int fd = -2;
    if (!next) next = (SwapWindow)dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    if (next) next(window);
    if (fd == -2) {
        const char *path = getenv("ZORNA_SWAPCOUNT");
        fd = path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
    }
    if (fd >= 0 && write(fd, ".", 1) != 1) fd = -1;
}
