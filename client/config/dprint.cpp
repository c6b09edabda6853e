#include "client/config/dprint.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "client/config/configlimits.h"

namespace {

// Both handlers live for the whole program; none is installed at start.
DprintHandler dprinthandler = nullptr;
DgetsHandler dgetshandler = nullptr;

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

void setdgetshandler(DgetsHandler handler) { dgetshandler = handler; }

char *dgets(char *buffer, int size) {
    if (!dgetshandler) {
        printf("Error on line %d of %s : %s\n", 43, "dprint", "dgets called but no handler set up");
        fflush(stdout);
        exit(1);
    }
    return dgetshandler(buffer, size);
}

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

void statusmessage(const char *text) { (void)text; }
