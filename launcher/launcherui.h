// The launcher's five windows and every widget the settings code reads or
// fills. All of them are built once at start and live until the program ends.
#pragma once

class Fl_Window;
class Fl_Button;
class Fl_Light_Button;
class Fl_Value_Slider;
class Fl_Value_Input;
class Fl_Input;
class Fl_Choice;
class Fl_Box;

#include "client/config/configlimits.h"

constexpr int joyaxiswidgets = 4;    // roll, pitch, yaw, throttle
constexpr int resolutionradios = 4;  // 640x480, 800x600, 1024x768, other
constexpr int teamplayradios = 6;
// The server window's "Latency Timer" starts at 10 cs; its top, like the
// port's range, is what zornad takes (net/netconst.h).
constexpr int launcherminlatency = 10;

struct LauncherUi {
    // Main window.
    Fl_Window *mainwindow;
    Fl_Box *picturebox;
    Fl_Button *runbutton;
    Fl_Button *serverbutton;
    Fl_Button *optionsbutton;
    Fl_Button *exitbutton;

    // Configuration window.
    Fl_Window *configwindow;
    Fl_Light_Button *gl12lighting;
    Fl_Light_Button *interleaved;
    Fl_Light_Button *dualpass;
    Fl_Light_Button *animatetextures;
    Fl_Light_Button *distressfx;
    Fl_Button *fogpixel;
    Fl_Button *fogvertex;
    Fl_Button *fognone;
    Fl_Value_Slider *lightsources;
    Fl_Light_Button *trilinear;
    Fl_Light_Button *bluescreen;
    Fl_Button *resolution[resolutionradios];  // the last is "other ("
    Fl_Value_Input *otherwidth;
    Fl_Value_Input *otherheight;
    Fl_Light_Button *fullscreen;
    Fl_Light_Button *primarybuffer;
    Fl_Value_Slider *forcefeedback;
    Fl_Light_Button *capturecursor;
    Fl_Light_Button *mesaenv;
    Fl_Light_Button *masteraudio;
    Fl_Light_Button *soundfx;
    Fl_Light_Button *cdmusic;
    Fl_Light_Button *autosave;
    Fl_Light_Button *resetonload;
    Fl_Button *joystickbutton;
    Fl_Button *keyboardbutton;
    Fl_Button *saveexitbutton;
    Fl_Button *configcancel;

    // Server window.
    Fl_Window *serverwindow;
    Fl_Button *browsebutton;
    Fl_Input *mapname;
    Fl_Value_Input *portnumber;
    Fl_Value_Input *latencytimer;
    Fl_Value_Input *maxplayers;
    Fl_Button *timelimit;
    Fl_Value_Input *minutes;
    Fl_Button *maxkills;
    Fl_Value_Input *victories;
    Fl_Button *epicbattle;
    Fl_Button *teamplay[teamplayradios];  // in the order of `teamplaykeywords`
    Fl_Button *manualteams;
    Fl_Button *autoteams;
    Fl_Button *contactquillon;
    Fl_Button *allowai;
    Fl_Button *serverdonebutton;
    Fl_Button *servercancel;
    Fl_Button *spawnbutton;

    // Joystick window.
    Fl_Window *joystickwindow;
    Fl_Choice *joybuttons[joybuttonmapsize];  // in the record's order
    Fl_Light_Button *usepovhat;
    Fl_Choice *joyaxes[joyaxiswidgets];
    Fl_Light_Button *joyreverse[joyaxiswidgets];
    Fl_Button *joystickdonebutton;
    Fl_Button *joystickcancel;

    // Keyboard and mouse window.
    Fl_Window *keyboardwindow;
    Fl_Choice *xaxis;
    Fl_Light_Button *xreverse;
    Fl_Choice *yaxis;
    Fl_Light_Button *yreverse;
    Fl_Light_Button *autocenter;
    Fl_Value_Slider *centerdelay;
    Fl_Value_Slider *xsens;
    Fl_Value_Slider *ysens;
    Fl_Choice *mousebuttons[mousebuttoncount];
    Fl_Choice *steerwith;
    Fl_Input *keys[keycount];  // in the record's order
    Fl_Button *keyboarddonebutton;
};

extern LauncherUi ui;

// Team-play keywords, in the order of the "Team Play Mode" radios as the
// window lists them: "Free For All", "Cowboys and Indians", "Capture the
// Flag", "Red Rover", "Tag", "SPAAL".
extern const char *const teamplaykeywords[teamplayradios];

// Builds the five windows in the order main, configuration, server,
// joystick, keyboard and mouse. None is shown yet.
void buildwindows();

// Shows `to` first, hides `from`, then redraws `to`.
void movewindow(Fl_Window *from, Fl_Window *to);

// Resolution radios: a fixed size greys the two "other" inputs, "other ("
// makes them editable; their values stay either way.
void fixedresolution();
void otherresolution();
// "Center Delay" is active exactly while "Auto Center Control" is on.
void autocentertoggled();
// A value input's number held to its range (the server window's ranges are
// what the server takes: ports 1-65,535, latency 10-255 cs, 2-62 players),
// as a whole number, and shown back in the input.
int heldvalue(Fl_Value_Input *v);
