// Reading a mission file (".msn", laid out in formats/msnformat.h): the
// reader takes the decompressed bytes apart through the bounded reader and
// NUL-terminates every text within its field. What the fields mean (the
// checks against the world's tables, the choice of a script set, the log)
// belongs to the mission's loader; here nothing is refused but a stream that
// ends early or a list that never ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/bytereader.h"
#include "formats/msnformat.h"

// A mission stream that inflates beyond this is refused: a generated mission
// is under a megabyte, nearly all of it the three pictures.
constexpr size_t msnmaxbytes = size_t(64) << 20;
// A list of a script set longer than this is not a mission but a damaged or
// hostile stream: the reader stops instead of reading it to the end.
constexpr int msnmaxlistrecords = 65536;

// A text field as read: cut within its field (a field with no NUL loses its
// last byte, and `cut` says so).
template <size_t size>
struct MsnText {
    char text[size];
    int cut;
};

// Everything before the script sets. The pictures are large: the reader
// writes them straight where the caller keeps them.
struct MsnFixed {
    MsnText<msn::mapnamesize> mapname;
    int32_t maxscripts;      // signed byte
    int32_t debriefmodel;    // signed byte
    int32_t debrieftexture;  // signed byte
    int32_t vehiclecount;    // signed byte
    uint8_t vehiclerequest;
    uint8_t gamemode;
    int32_t loadoutmode;  // signed byte
    MsnText<msn::textsize> briefing, success, failure;
    MsnText<msn::titlesize> title, subtitle;
    int hasloadout;  // the eight digits are in the file (loadout mode 2)
    char loadout[msn::loadoutsize + 1];
};

struct MsnTimed {
    int32_t time;
    int32_t script;  // signed byte
    uint8_t id, type, target, quantity;
};

struct MsnChain {
    uint8_t slot, player, type, target, send, sendtarget, sendvalue;
};

struct MsnRoute {
    uint8_t from, to, transport;
};

struct MsnMessage {
    MsnText<msn::messagesendersize> sender;
    MsnText<msn::messagetextsize> text;
};

// One script set: its four lists as read, each without its end record.
struct MsnScriptSet {
    std::vector<MsnTimed> timed;
    std::vector<MsnChain> chains;
    std::vector<MsnRoute> routes;
    std::vector<MsnMessage> messages;
    int listsread;  // lists read to their end record (0 to 4)
};

// Reads the whole mission file into bytes; 0 when it cannot be opened, is
// damaged or inflates beyond msnmaxbytes. A stream cut short is damaged: the
// records past the cut would be missing unseen from a mission that loads.
// *failure (when given) says why, as readgzipfile's does.
int readmsnfile(const char *path, std::vector<uint8_t> *bytes, int *failure = nullptr);

// Reads the fixed part (and the loadout digits in loadout mode 2) into out
// and the three pictures into pictures. 0 when the stream ends early (what
// is missing reads as zeros).
int readmsnfixed(ByteReader &in, MsnFixed *out, uint8_t (*pictures)[msn::picturesize]);

// Reads the next script set into set. 0 when the stream ends early or a list
// holds more than msnmaxlistrecords records; the records read whole before
// that are kept.
int readmsnscriptset(ByteReader &in, MsnScriptSet *set);
