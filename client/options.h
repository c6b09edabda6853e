// The client's command line: the words split as the game has always split
// them, and the options read from them.
#pragma once

#include "net/netconst.h"

constexpr int maxarguments = 24;  // argv[0] and up to 23 words
constexpr int argumentsize = 256;

extern int argc;
extern char argv[maxarguments][argumentsize];

extern char connecthost[256];  // host named by -connect; empty when absent
extern int shipnum;            // -shipnum 1..6, 0 when absent
extern int teamnum;            // -teamnum 1..6, 0 when absent
extern int portoption;         // -port, defaultgameport unless a valid port was given

// Splits the command line at every blank (two blanks make an empty word) into
// argv[1..]; argv[0] is the program's name. An empty line gives one empty word.
void splitcommandline(const char *line);
// Reads the options from argv, printing their echo lines to standard output.
// Returns 1 when -help was given (the caller prints nothing more and ends).
int parseoptions();
