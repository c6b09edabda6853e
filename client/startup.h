// The client program's start-up and the state it shares with the entry:
// the top of client/ only (the way out that lower folders call is
// client/client.h).
#pragma once
#include <cstddef>

extern const char *const versionstring;
extern int screensaverwason;

// Everything from the world's tables to the frame loop (the entry has read
// the options and opened the window); never returns.
[[noreturn]] void programmain();
// The pump of the loops below the input (the movies): the window's input,
// then the way out (endifquit).
void modalpump();
// Ends the program at start-up: logs, shows the box, exits with status 1.
[[noreturn]] void initializationerror(const char *text);

// The X11 class name of the client's window.
constexpr const char *windowclass = "VUVAVERI";
// Chooses the display mode and opens the window with its OpenGL context;
// ends the program when either cannot be had.
void openclientwindow();
// Every drawing, and the pointer's scale, takes the window's size from the
// settings record: after each reading of the settings that size is put back
// to the size of the window that is open (the display may have held it
// smaller, and the second reading gives "default.cfg"'s size where
// "zorna.ini" names none). Nothing changes while no window is open.
void usewindowsize();
// The command line as one text, the way the game has always received it.
void joincommandline(int count, char **words, char *line, size_t size);
