#include "client/config/dprint.h"

#include <cstdarg>
#include <cstdio>

#include "client/config/configlimits.h"

namespace {

// The handler lives for the whole program; none is installed at start.
DprintHandler dprinthandler = nullptr;

// Open only while appenddebugout writes one line.
FILE *debugstream = nullptr;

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
    debugstream = fopen(debugfilename, "a");
    if (!debugstream) return;  // the line is lost; debug output never stops the program
    fputs(line, debugstream);
    closedebugout();
}

void closedebugout() {
    if (debugstream) {
        fclose(debugstream);
        debugstream = nullptr;
    }
}
