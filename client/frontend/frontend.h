// The front end: the menu screen with the vehicle carousel, its menus and
// their actions, the status line, the text prompts and saved positions, the
// console and the chat line, and the briefing and debriefing screens with
// their own loops. One global record, `frontend`, holds all of it.
//
// Lifetime: the record lives as long as the program. The prompt lives from
// its opening to its completion; the loaded mission from the briefing to its
// debriefing or ABORT (null between missions).
#pragma once

#include <cstdint>

#include "client/frontend/frontendlimits.h"

struct Mission;

struct FrontEnd {
    int32_t menuitemcount[menucount];
    char consolelines[consolelinecount][consolelinesize];
    int32_t consolecursor;
    int32_t chatcursor;
    int32_t parsepos;
    int32_t promptline, promptcursor, promptmin, promptmax;
    char word[consolelinesize];
    char consolemessage[consolelinesize];
    char statustext[statustextsize];
    int32_t statustime;
    float statuscolour[3];
    char promptlines[promptlinecount][promptlinesize];
    float promptcolours[promptlinecount][3];
    int32_t slideshow;
    Mission *mission;
    uint8_t menuinput;
    char chatline[chatlinesize];
    uint8_t promptactive;
    int32_t menuitem;
    int32_t menu;
    float carouselspin;
    float carouselangle;
    int32_t endcombattime;

    FrontEnd();

    // The menu screen.
    void drawframe();
    void drawcarousel();
    void menuaction();
    void loadmenu();
    void setstatus(const char *text, float red, float green, float blue);

    // Prompts and saved positions.
    void openprompt(const char *line0, const char *line1, int inputline, const char *initial, int limit);
    void promptdone(int character);

    // Console and chat.
    void consolekey(int character);
    void consolecommand();
    void consoleprint(const char *text);
    void consolescroll(int n);
    void clearconsole();
    void drawconsole();
    const char *nextword();
    void chatkey(int character);
    void drawchatline();

    // Briefing and debriefs.
    void briefing();
    void debrief(int success);
    void kiadebrief();

    // Keys, as the cockpit's key handler passes them while the front end
    // owns them (Esc, Up and Down, Enter, text).
    void togglemenu();
    void menumove(int step);
    void enterkey();
    void typed(int character);
    void modalkey(int key);

    // State behind the actions, reachable for the tests.
    void deploy();
    void abortbriefing();
    void continuecampaign(int advance);
    void startserver();
    void serverarguments(char *out, int size);
    void scrollpicture(const char *file);
    void stepslideshow();
    void modalclick();
    // Leaves the campaign for another game: releases the loaded mission, if
    // any, and idles every script and chain a mission left.
    void dropmission();
};

extern FrontEnd frontend;

// Globals of the front end (see the record's comment for their lifetimes).
extern uint8_t modalscreen;                // a briefing or debriefing runs its own loop
extern char missionname[missionnamesize];  // without extension
extern int32_t serverstarted;              // the server started from the menus still runs

// Keys the modal screens and the menus take besides text.
enum FrontEndKey { frontkeyleft = 1, frontkeyright, frontkeytab, frontkeyup, frontkeydown };

// Wraps `vehicle` (above 254 becomes 5, above 5 becomes 0) and loads its
// platform picture.
void loadplatform();
// Leaves the menus for flight.
void enterflight();
// Starts a program from an argument list (no shell), detached from the
// client's input; returns 1 when it was created. The child is reaped by
// reapchildren().
int startprocess(const char *const *argv);
// Collects every child that ended, so none stays a zombie; when it is the
// server started from the menus, the status line says so in red and START
// SERVER can start one again. The frame loop calls it every frame.
void reapchildren();
// The path of the server program: `serverprogram` when set, else "zornad"
// beside the running client.
int serverpath(char *out, int size);
extern const char *serverprogram;
// The process id of the server this client started (0 when none runs).
extern int serverpid;
// Loads the first menu picture and platform (needs the GL context).
void loadfrontend();

// What the front end serves below it through seams (client/seams.cpp fills
// them): the mission's debriefing and a lost replacement (the world's), the
// chat line and the console inside the HUD, and a click of the window.
// Leaves the game for the mission debriefing (menu input 1), with the
// mission's success; a mission that ends while the menu is open closes it.
void rundebrief(int success);
// The local pilot of a mission used up one replacement; an offline mission
// with none left runs the lost squadron's debriefing.
void lostreplacement();
void frontendchatline();
void frontendconsole();
void frontendclick();
// How a modal screen's frame ends (the briefing's, the debriefings', the
// closing crawl's blank frames). The program's own is presentmodalframe:
// the window is pumped, a closed window ends the program, and the picture
// is shown. Tests put theirs in its place to look at each frame drawn.
extern void (*modalframehook)();
void presentmodalframe();
// A mission's deployment restarts the program's clock at 0 (the frame
// loop's own, client/worldlink.h's restartclock); until filled the clock
// runs on.
extern void (*restartgameclock)();
// The console opened or closed by its key; the chat entry opened for the
// team (1) or everyone (2).
void openconsole();
void openchat(int mode);
// The window's key code for the front end: 1 when the front end took it.
int frontendkey(int key);
// The characters a key typed (UTF-8 from the window), for the open entry.
void frontendtext(const char *text);
// Whether a typed character is the console key (the ninth key binding).
int isconsolekey(int character);
// In flight: the console box while it is open and the chat line while one
// is typed, over the finished frame.
void drawflightoverlays();

// Shared by the front end's screens: the pointer; the flat 640 x 480 pass
// with depth, culling, fog and lighting off; the lit 60-degree perspective
// over the window that the turning models are drawn in.
void drawpointer();
// The pointer where it rests now selects no item until it moves (the menu
// opened, or a key chose the item).
void holdpointer();
void flatpass();
void frontperspective(double znear, double zfar);
