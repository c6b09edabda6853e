// The mission writer of the asset generator: a mission as plain data, turned
// into the decompressed bytes of a ".msn" file and written as a gzip stream.
// The campaign's missions are built here too, so tests can load exactly what
// the generator writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TimedEventSpec {
    int32_t time;   // centiseconds from the mission start
    int8_t script;  // 0 is the timed script; others run whole on event 81
    uint8_t id, type, target, quantity;
};

struct ChainEntrySpec {
    uint8_t slot;                         // whose chain receives the entry
    uint8_t player;                       // the player watched
    uint8_t type, target;                 // the event watched (target 99: any)
    uint8_t send, sendtarget, sendvalue;  // the event raised on a match
};

struct RouteSpec {
    uint8_t from, to, transport;
};

struct MessageSpec {
    std::string sender, text;
};

struct ScriptSetSpec {
    std::string name;  // for people only (the odds, the tests): the file has no place for it
    std::vector<TimedEventSpec> timed;
    std::vector<ChainEntrySpec> chains;
    std::vector<RouteSpec> routes;
    std::vector<MessageSpec> messages;
};

struct MissionSpec {
    std::string name;  // the file is name + ".msn"
    std::string map;   // the map file is map + ".map"
    int8_t debriefmodel = 0;
    int8_t debrieftexture = 0;
    int8_t vehiclecount = 1;
    uint8_t vehiclerequest = 254;
    uint8_t gamemode = 1;
    int8_t loadoutmode = 1;
    std::string loadout;                     // eight digits, written only in loadout mode 2
    std::string briefing, success, failure;  // lines separated by '\n'
    std::string title, subtitle;
    std::vector<uint8_t> pictures[3];  // inset, left, right: 256 x 256 RGBA, rows from the bottom
    std::vector<ScriptSetSpec> sets;
    int maxscripts = -1;  // the header's count; -1 writes the number of sets
};

// The decompressed bytes of the mission file.
std::string buildmission(const MissionSpec &spec);
// Writes bytes as a gzip stream (through a temporary file and a rename);
// returns 1, or 0 after a line on stderr.
int writegzipfile(const std::string &path, const std::string &bytes);

// Whether script 0 of each set lists its timed events in time order. Its
// timed step stops at the first event not yet due, so an event written after
// a later one would wait for it. The scripts that event 81 calls run whole in
// the call, whatever their times, so their order is not checked. 0 after a
// line on stderr naming the first event out of order.
int timedinorder(const MissionSpec &spec);
// Whether every message of each set is sent by some event of that set: a
// timed event 76 or a chain entry that raises 76 with its number. A message
// nothing sends never reaches the pilot. 0 after a line on stderr naming the
// first message never sent.
int messagessent(const MissionSpec &spec);
// Writes the mission to dir/name.msn; refuses one whose timed events are
// out of order or which carries a message never sent (0, and no file of
// that name is left).
int writemission(const std::string &dir, const MissionSpec &spec);

// The campaign, first mission first.
std::vector<MissionSpec> campaignmissions();
