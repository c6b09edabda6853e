// Limits and fixed places of the front end's screens and texts.
#pragma once

#include "client/config/configlimits.h"
#include "world/soundslots.h"

constexpr int menucount = 8;  // menus 0..7 have item tables
constexpr int menuitemsmax = 6;
// The menus by number, and the items whose prompts complete in a table.
constexpr int menumain = 1;
constexpr int menunetwork = 2;
constexpr int menupilot = 3;
constexpr int menuserver = 5;
constexpr int menucampaign = 6;
constexpr int menunewgame = 7;
constexpr int itemconnect = 0, itemobserve = 1, itemport = 4;   // network menu
constexpr int itempilotname = 0;                                // pilot menu
constexpr int itemservermap = 1, itemlatency = 3;               // server menu
constexpr int itemsave = 2, itemload = 3, itemmissionname = 4;  // campaign menu

constexpr int menubriefing = 16;  // the modal screens' menu numbers
constexpr int menudebriefsuccess = 17;
constexpr int menudebrieffailure = 18;
constexpr int consolelinecount = 10;
constexpr int consolelinesize = 256;
constexpr int consoleinputmax = 65;  // characters of the console input
constexpr int chatlinesize = 256;
constexpr int chatinputmax = 80;
constexpr int statustextsize = 256;
// The server's argument line whole, with the longest map, team-allocation and
// team-play texts the record holds; the status line shows what fits of it.
constexpr int serverlinesize = hostmapsize + teamallocsize + teamplaysize + 96;
constexpr int promptlinecount = 13;
constexpr int promptlinesshown = 12;
constexpr int promptlinesize = 81;
constexpr int missionnamesize = 64;       // a bare mission name, typed or built
constexpr int missionnamemax = 12;        // typed mission names
constexpr int mapnamemax = 12;            // typed server map names
constexpr int32_t statusshowtime = 500;   // cs the status line stays
constexpr int menupicturebytes = 196608;  // 256 x 256 RGB
constexpr int menubandrows = 42;
constexpr int striprowbytes = 1024;  // 256 RGBA pixels
constexpr int striprows = 256;
constexpr int serverargsmax = 16;
