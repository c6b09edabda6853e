// Limits, periods and defaults of the dedicated server (all times in centiseconds
// unless the name says ms).
#pragma once
#include <cstdint>

#include "net/netconst.h"

const int maxslots = netmaxclients;        // client slots 1 to 62
const int tableslots = netmaxclients + 1;  // slot 0 is the "Environment" record
const int numteams = 7;                    // teams 0-6
const int numshiptypes = 7;                // ship types 0-6 have a score value
const int maxspheres = 16;                 // spheres a map can hold

const int defaulttimelimit = 90000;   // a 15-minute level
const int maxtimelimit = 0x7fffffff;  // the longest the level clock can count; 0 is no limit
const int defaultmegaserverport = 44000;
const int defaultstatusport = 44001;

const int passms = 30;  // one pass of the main loop, then this sleep
const int pingperiod = 1000;
const int silencelimit = 6000;  // a client silent longer is dropped
// A client sends its join as soon as it has loaded the welcome's map: a
// connection that has not joined this long after its welcome holds a slot
// for nobody and is removed.
const int joinlimit = 1500;
// Connections from one address that may wait for their join at once (a few
// players behind one router connecting together); a joined pilot does not
// count. A newer one beyond this is closed unanswered.
const int maxwaitingperaddress = 4;
const int idlerestart = 35000;         // an empty server restarts its clock after this
const int megaservertimeoutms = 3000;  // bound on the notice's connect and greeting
const int megaservernoticems = 300;
const int lingerlimit = 200;  // a refused or answered connection is closed after this
const int maxlingering = 64;

const int serverrevision = netprotocolrevision;
const int itmarktag = 5;      // the it-player's flag mark in tag
const int itmarkruvozav = 4;  // and in RuVOZAV

// Game modes the server treats specially.
const uint8_t modefree = 0;
const uint8_t modetag = 4;
const uint8_t modeconversion = 5;
const uint8_t moderuvozav = 7;
// Added to the mode in welcomes when the server assigns teams itself.
const uint8_t autopositionmark = 16;
