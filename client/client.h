// The client program's start-up, its one way out, and the state they share.
#pragma once
#include <cstddef>

extern const char *const versionstring;
extern int screensaverwason;

constexpr int loadinglinecount = 18;
extern char loadinglines[loadinglinecount][256];
// The loading screen's line that names the joystick.
constexpr int joysticklinenumber = 11;

// Everything from the world's tables to the frame loop (the entry has read
// the options and opened the window); never returns.
[[noreturn]] void programmain();
// Restores the machine's state, saves "default.cfg" when automatic saving is
// on and the settings were read, and exits with status 0.
[[noreturn]] void shutdown();
// Every modal loop's way out after its pump: once the window has been
// closed or a quit asked for (SIGINT, SIGTERM), shutdown.
void endifquit();
// The pump of the loops below the input (the movies): the window's input,
// then that way out.
void modalpump();
// Ends the program at start-up: logs, shows the box, exits with status 1.
[[noreturn]] void initializationerror(const char *text);
// Shows the finished frame.
void flipscreen();

// The X11 class name of the client's window.
constexpr const char *windowclass = "VUVAVERI";
// Chooses the display mode and opens the window with its OpenGL context;
// ends the program when either cannot be had.
void openclientwindow();
// The command line as one text, the way the game has always received it.
void joincommandline(int count, char **words, char *line, size_t size);
