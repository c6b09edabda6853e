#include "client/config/dprint.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "client/config/configlimits.h"
#include "platform/readablefile.h"

namespace {

// The handler lives for the whole program; none is installed at start.
DprintHandler dprinthandler = nullptr;

const char debugfilename[] = "debug.out";

}  // namespace

void dprint(const char *format, ...) {
    if (!dprinthandler) return;
    char line[dprintlinesize];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n < 0) line[0] = '\0';
    dprinthandler(line);
}

void setdprinthandler(DprintHandler handler) { dprinthandler = handler; }

void appenddebugout(const char *line) {
    // Only a regular file is written: a pipe in its place would hold the
    // program until something read it, a device would take the lines. Either
    // loses the line, as a log that cannot be opened does; the program never
    // stops for its log.
    int fd = platform::openregularfile(debugfilename, O_WRONLY | O_APPEND | O_CREAT);
    if (fd < 0) return;
    size_t left = strlen(line);
    while (left > 0) {
        ssize_t done = write(fd, line, left);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) break;  // a full disc: the rest of the line is lost
        line += done;
        left -= size_t(done);
    }
    close(fd);
}
