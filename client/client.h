// The program's way out: the one header of the top of client/ that the
// folders below it may include (docs/layout.md). Kept to the three calls a
// screen or a device needs to end the program or show what it drew; the
// rest of start-up is client/startup.h, for the top only.
#pragma once

// Closes a demo recording that still runs, restores the machine's state,
// saves "default.cfg" when automatic saving is on and the settings were
// read, and exits with status 0.
[[noreturn]] void shutdown();
// Every modal loop's way out after its pump: once the window has been
// closed or a quit asked for (SIGINT, SIGTERM), shutdown.
void endifquit();
// Shows the finished frame.
void flipscreen();
