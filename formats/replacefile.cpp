// The one file-replacing step: see replacefile.h.
#include "formats/replacefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/readablefile.h"

namespace {

// Temporaries taken by this process; with the process id it makes each
// name unique, so two writers (two threads, two programs sharing the data
// directory) never write into one temporary.
std::atomic<unsigned> temporaries{0};
// Names tried before giving up: only leftovers of crashed writers that
// happened to have this process id can be in the way.
constexpr int temporarytries = 64;

int writeall(int fd, const uint8_t *p, size_t n) {
    while (n > 0) {
        ssize_t done = write(fd, p, n);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return 0;
        p += done;
        n -= size_t(done);
    }
    return 1;
}

// Creates the temporary with O_EXCL and O_NOFOLLOW: anything already under
// its name (a link planted there included) is never opened.
int createtemporary(const std::string &path, std::string *name) {
    for (int i = 0; i < temporarytries; i++) {
        *name = path + "." + std::to_string(getpid()) + "." + std::to_string(temporaries++) + ".tmp";
        int fd = open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Whether what stands at the path (lstat's `old`) may be replaced: nothing
// but a regular file. errno ELOOP for a link, EISDIR for a directory, EINVAL
// for a pipe, a device or a socket (as platform/readablefile.h refuses them
// to a reader).
int replaceable(const struct stat &old) {
    if (S_ISREG(old.st_mode)) return 1;
    errno = S_ISLNK(old.st_mode) ? ELOOP : S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
    return 0;
}

}  // namespace

int replacefile(const char *path, const void *bytes, size_t n) {
    struct stat old;
    int exists = lstat(path, &old) == 0;
    if (exists && !replaceable(old)) return 0;
    std::string temporary;
    int fd = createtemporary(path, &temporary);
    if (fd < 0) return 0;
    int ok = writeall(fd, static_cast<const uint8_t *>(bytes), n);
    // The replaced file keeps its permissions (a player's private settings
    // stay private).
    if (ok && exists) ok = fchmod(fd, old.st_mode & 07777) == 0;
    ok = ok && fsync(fd) == 0;
    int why = ok ? 0 : errno;  // unlinking the temporary may change errno
    if (close(fd) != 0 && ok) {
        ok = 0;
        why = errno;
    }
    if (ok && rename(temporary.c_str(), path) == 0) return 1;
    if (ok) why = errno;
    unlink(temporary.c_str());
    errno = why;
    return 0;
}

int readonlyfile(const char *path) {
    struct stat st;
    if (stat(path, &st) != 0) return 0;
    return access(path, W_OK) != 0 || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

int keptfilewritable(const char *path, std::string *why) {
    if (!readonlyfile(path)) return 1;
    if (why) *why = std::string(path) + " is not writable";
    return 0;
}

std::string notwrittenwhy(const char *path, int failure) {
    // A write open refuses a FIFO without a reader with ENXIO, and one with
    // O_NOFOLLOW a link with ELOOP; replacefile refuses a link with ELOOP.
    if (failure == ELOOP || failure == ENXIO || platform::notregularfile(failure))
        return std::string(path) + " is not a regular file";
    return std::string(path) + " could not be written (" + std::strerror(failure) + ")";
}

int replacekeptfile(const char *path, const void *bytes, size_t n, std::string *why) {
    if (!keptfilewritable(path, why)) {
        errno = EACCES;
        return 0;
    }
    if (replacefile(path, bytes, n)) return 1;
    int failure = errno;  // the reason's words must not change it
    if (why) *why = notwrittenwhy(path, failure);
    errno = failure;
    return 0;
}
