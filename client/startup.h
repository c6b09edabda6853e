// The client program's start-up and the state it shares with the entry:
// the top of client/ only (the way out that lower folders call is
// client/client.h).
#pragma once
#include <cstddef>

extern const char *const versionstring;
extern int screensaverwason;
// The settings have been read from "default.cfg": only then may the exit
// write them back, or an early exit (-help) would overwrite the pilot's file
// with the start-up defaults.
extern int settingsread;

// Everything from the world's tables to the frame loop (the entry has read
// the options and opened the window); never returns.
[[noreturn]] void programmain();
// The pump of the loops below the input (the movies): the window's input,
// then the way out (endifquit).
void modalpump();
// The way out when the display's connection is lost under the program (the
// connection killed from outside, the X server ended): shutdown's steps that
// need no display (the recording closed, "default.cfg" saved, the closing
// lines logged), then the exit with status 0. The window calls it from
// inside Xlib, which ends the program itself should it return.
[[noreturn]] void displaylost();
// The way out when the display says the window is gone (another program on
// it destroyed the window): the same steps, from inside Xlib's error
// handler, before the driver draws anything more into the window it no
// longer has. The window calls it; it never returns.
[[noreturn]] void windowdestroyed();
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
