// The layout of a mission file (".msn"): a gzip stream whose decompressed
// bytes are a fixed header part, the optional loadout and then the script
// sets. The client's loader and the asset generator's writer both use these
// numbers, so they cannot drift apart.
#pragma once

#include <cstddef>

namespace msn {

// Fixed part, offsets from the start of the decompressed stream.
constexpr size_t mapname = 0;
constexpr size_t mapnamesize = 20;
constexpr size_t maxscripts = 20;      // signed: alternative script sets
constexpr size_t debriefmodel = 21;    // signed: display list on the success debriefing
constexpr size_t debrieftexture = 22;  // signed: texture slot for that model
constexpr size_t vehiclecount = 23;    // signed: vehicles 0..n-1 the pilot may choose
constexpr size_t vehiclerequest = 24;  // signed: vehicle given; 254 keeps the pilot's
constexpr size_t gamemode = 25;        // GameMode stored into teammode
constexpr size_t loadoutmode = 26;     // signed: 0, 2 or another value
constexpr size_t headersize = 27;

constexpr size_t textsize = 1200;  // each text block: lines ended by a NUL
constexpr size_t briefingtext = 27;
constexpr size_t successtext = briefingtext + textsize;  // 1,227
constexpr size_t failuretext = successtext + textsize;   // 2,427
constexpr size_t titlesize = 100;
constexpr size_t title = failuretext + textsize;  // 3,627
constexpr size_t subtitle = title + titlesize;    // 3,727

constexpr size_t picturewidth = 256;
constexpr size_t pictureheight = 256;
constexpr size_t picturesize = picturewidth * pictureheight * 4;  // RGBA, rows from the bottom
constexpr size_t insetpicture = subtitle + titlesize;             // 3,827
constexpr size_t leftpicture = insetpicture + picturesize;        // 265,971
constexpr size_t rightpicture = leftpicture + picturesize;        // 528,115
constexpr size_t loadout = rightpicture + picturesize;            // 790,259, only in loadout mode 2
constexpr size_t loadoutsize = 8;                                 // ASCII digits, kinds 1..8
constexpr size_t fixedsize = loadout;                             // everything before the loadout

static_assert(successtext == 1227 && failuretext == 2427 && title == 3627 && subtitle == 3727, "texts");
static_assert(insetpicture == 3827 && leftpicture == 265971 && rightpicture == 528115, "pictures");
static_assert(loadout == 790259, "loadout");

constexpr int keepvehicle = 254;  // vehicle request that leaves the pilot's vehicle
constexpr int loadoutgiven = 2;   // loadout mode with the eight digits

// Records of a script set, in this order: timed events to a record whose
// type byte is 0, chain entries to a record whose watched type is 0, routes
// to a record whose two spheres are equal, messages to one with no text.
constexpr size_t timedrecord = 9;  // i32 time (LE), script (signed), id, type, target, quantity
constexpr size_t timedtime = 0;
constexpr size_t timedscript = 4;
constexpr size_t timedid = 5;
constexpr size_t timedtype = 6;  // 0 ends the list
constexpr size_t timedtarget = 7;
constexpr size_t timedquantity = 8;

constexpr size_t chainrecord = 7;  // slot, player watched, type, target, send type, target, value
constexpr size_t chainslot = 0;
constexpr size_t chainplayer = 1;
constexpr size_t chaintype = 2;  // 0 ends the list
constexpr size_t chaintarget = 3;
constexpr size_t chainsend = 4;
constexpr size_t chainsendtarget = 5;
constexpr size_t chainsendvalue = 6;

constexpr size_t routerecord = 3;  // from sphere, to sphere, transport; from == to ends the list

constexpr size_t messagerecord = 105;  // sender then text; an empty text ends the list
constexpr size_t messagesender = 0;
constexpr size_t messagesendersize = 25;
constexpr size_t messagetext = 25;
constexpr size_t messagetextsize = 80;

}  // namespace msn
