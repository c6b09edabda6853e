// The launcher's settings and start actions: the button callbacks that copy
// widgets into the pilot record, write "default.cfg" and "zorna.ini", and
// start the client or the dedicated server.
#pragma once

#include <sys/types.h>

#include "client/config/iniwriter.h"
#include "client/config/pilotconfig.h"

// At start, after the windows are built: "default.cfg" into `config` and the
// widgets, then "zorna.ini" into the widgets.
void loadsettings();
void loadlauncherconfig();
// Reads the launcher's keys of "zorna.ini" into the widgets and `config`.
void readlauncherini(const char *filename);
// Writes `config` to "default.cfg"; 1 on success, else an alert says that
// the file could not be written and why ("Error: default.cfg could not be
// written: default.cfg is not writable").
int savelauncherconfig();

// The switches of the configuration window as "zorna.ini" stores them.
IniSettings inisettingsfromwidgets();

// Button callbacks.
void keyboarddone();
void joystickdone();
void serverdone();
void saveandexit();
void runclient();
void spawnserver();
void browsemap();

// Ends the program with this status (the tests replace it to stay alive).
extern void (*endlauncher)(int status);

// Reports a text to the player: an information box or an alert. The text is
// shown as it stands (never used as a format). The tests replace these.
extern void (*launchermessage)(const char *text);
extern void (*launcheralert)(const char *text);

// Starts a program that lives beside the launcher with an argument list
// (argv[0] is the bare program name), in the launcher's directory and
// environment, in a session of its own, inheriting no descriptors but the
// standard three. The child's id, or -1 when it could not be started.
pid_t launchprocess(const char *const *argv);

// The directory of the running launcher (where zornac and zornad are looked
// for), with a trailing '/'. Empty when it cannot be found.
const char *launcherdirectory();

// Id of the server this launcher started and that has not ended yet, or 0.
// Ended servers are reaped when asked.
pid_t runningserver();
