// The one way every program opens a file to read it: settings, the pilot
// record, maps, models, pictures, textures, movies, sounds, missions, demos.
// Only a regular file is read. A FIFO where a file should be would hold the
// reader until some writer came, and a device (a link to /dev/zero) would
// feed it bytes without end; either is refused as a file that cannot be
// opened, so each reader takes its own missing-file path.
// The two files written in place rather than replaced whole (the debug log,
// the demo recording's stream) are opened the same way, so a pipe never
// holds their writer and a device is never written into.
// Header-only so that the server, the launcher and the asset readers open
// files this way without linking the windowing and sound parts of the
// platform library.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace platform {

// Closes fd with errno as it was; -1, the failed open's result.
inline int closefailed(int fd) {
    int why = errno;
    close(fd);
    errno = why;
    return -1;
}

// A descriptor of path open to read (blocking, close-on-exec), or -1 with
// errno set: EISDIR for a directory, EINVAL for anything else that is no
// regular file (`notregularfile` tells the two from a failed open). The open
// itself never waits: O_NONBLOCK lets a FIFO without a writer open at once,
// and is cleared once the file is known to be regular.
// To write, `flags` is O_WRONLY with O_CREAT, O_APPEND or O_NOFOLLOW as
// wanted (a new file gets 0666 less the umask): a FIFO without a reader then
// fails to open at once (ENXIO). Never O_TRUNC, which would act before the
// file is checked; truncate the regular file the call returns.
inline int openregularfile(const char *path, int flags = O_RDONLY) {
    int fd = open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0) return closefailed(fd);
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return closefailed(fd);
    }
    int status = fcntl(fd, F_GETFL);
    if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) return closefailed(fd);
    return fd;
}

// Whether openregularfile's failure, errno `why`, refused a file that is no
// regular file (an open of a directory to read, or with these flags, fails
// with neither).
inline int notregularfile(int why) { return why == EISDIR || why == EINVAL; }

// The same as a stdio stream (mode "r" or "rb"), or nullptr.
inline std::FILE *fopenregularfile(const char *path, const char *mode) {
    int fd = openregularfile(path);
    if (fd < 0) return nullptr;
    std::FILE *f = fdopen(fd, mode);
    if (!f) closefailed(fd);
    return f;
}

}  // namespace platform
