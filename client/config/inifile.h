// The text settings file "zorna.ini": whitespace-separated keys and values
// written by the launcher, read by the client at start, twice.
#pragma once

#include <cstdint>
#include <cstdio>

extern const char inifilename[];  // "zorna.ini"

// Program-wide switches the settings file sets besides the record. They live
// for the whole run; each reading resets the first two.
extern uint8_t noprimarybuffer;      // sound start-up: no primary buffer
extern uint8_t distressoff;          // distress overlay without its noise pass
extern uint8_t stupidstatemachines;  // 1 at start; computer pilots' simpler choices

// Called first by every reading to clear the camera's eye history (the
// camera's, filled with the client's seams). Nothing is called while it is
// null.
extern void (*cleareyehistoryhook)();

// Resets the switches the file can set, then applies "zorna.ini" in the
// working directory to `config` and the switches above, logging each key.
void readinifile();
// Reads the next whitespace-separated word into buf (size bytes, NUL
// included); a longer word is cut and its rest consumed. 0 at the end.
int readword(FILE *f, char *buf, int size);
