// Debug output: one formatted line call whose text goes to a replaceable
// handler. The client installs appenddebugout at start so every line lands
// in "debug.out".
#pragma once

typedef void (*DprintHandler)(const char *line);

// Formats a line of at most 999 characters (longer output is cut) and passes
// it to the installed handler; with none installed it does nothing. It adds
// no line end. Never pass outside text as the format.
void dprint(const char *format, ...) __attribute__((format(printf, 1, 2)));

void setdprinthandler(DprintHandler handler);

// Appends the line unchanged to "debug.out", opening and closing the file for
// every line so each one reaches the disk even if the program is killed. A
// "debug.out" that is no regular file (a pipe, a device, a directory) is not
// written, and the open never waits.
void appenddebugout(const char *line);
