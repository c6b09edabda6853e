// Limits and fixed values of the settings library: the sizes of the pilot
// record's text fields, the ranges its indexes must respect, and the few GL
// enumerations the record stores (this library links no GL).
#pragma once

#include <cstdint>

// The record as the client and the launcher store it in "default.cfg".
constexpr int configrecordsize = 1696;

// Text fields (bytes, NUL included).
constexpr int pilotnamesize = 11;
constexpr int savenamesize = 16;
constexpr int datapathsize = 80;
constexpr int serverhostsize = 256;
constexpr int hostmapsize = 256;
constexpr int teamplaysize = 80;
constexpr int teamallocsize = 80;
constexpr int worldsize = 256;
constexpr int keycount = 12;

// The launcher's audio switches (master, effects, music) as record volumes.
constexpr int volumecount = 3;
constexpr int launchervolume = 100;  // a switch that is on

// Ranges of the fields that index tables elsewhere in the client.
constexpr int teamcount = 7;          // teams 0..6
constexpr int flyablevehicles = 6;    // vehicle classes 0..5
constexpr int viewableslots = 63;     // slots 0..62
constexpr int chatmodes = 3;          // 0 none, 1 team, 2 all
constexpr int maxdynamiclights = 7;   // lights per object besides the sun
constexpr int mincameradistance = 5;  // the chase history ring holds distance + 1 of 60 entries
constexpr int maxcameradistance = 59;
constexpr int resetcameradistance = 25;
constexpr int mouseaxischoices = 4;    // roll, pitch, yaw, throttle
constexpr int mousebuttonactions = 4;  // primary, secondary, thrust, target in view
constexpr int mousebuttoncount = 3;
constexpr int joystickaxes = 16;     // axis slots of the joystick record
constexpr int joystickbuttons = 16;  // button slots of the joystick record
constexpr int joyaxismapsize = 6;
constexpr int joybuttonmapsize = 12;
constexpr int maxffgain = 100;
constexpr int maxpilotoption = 6;  // -shipnum and -teamnum take 1..6

// Float fields: the mouse sensitivities span the settings program's sliders;
// the ambient level is added to a colour.
constexpr float minmousesens = 0.25f;
constexpr float maxmousesens = 5.0f;
constexpr float minambient = 0.0f;
constexpr float maxambient = 1.0f;

// Symbolic links followed when "default.cfg" is saved through one.
constexpr int maxconfiglinks = 40;

// The window's size before "zorna.ini" names one, and the missing file's.
constexpr int startwindowwidth = 640;
constexpr int startwindowheight = 480;

// Window sizes accepted from either settings file.
constexpr int minwindowwidth = 320;
constexpr int maxwindowwidth = 7680;
constexpr int minwindowheight = 200;
constexpr int maxwindowheight = 4320;

// Settings-file words are read into a buffer of this size (NUL included).
constexpr int iniwordsize = 256;

// Debug lines are cut to this many bytes, NUL included.
constexpr int dprintlinesize = 1000;

// GL enumerations stored in the record.
constexpr int32_t glrgba = 0x1908;
constexpr int32_t glrgba4 = 0x8056;
constexpr int32_t gllinearmipmapnearest = 0x2701;
constexpr int32_t gllinearmipmaplinear = 0x2703;
