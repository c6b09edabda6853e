// A campaign mission: one ".msn" file read into a `Mission` record, whose
// load also fills the world's event tables (world/missionevents.h). The
// briefing allocates the record with new, loads it, and checks `missiontype`
// for '*' (the file could not be opened or is damaged).
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/msn.h"
#include "formats/msnformat.h"
#include "world/missionevents.h"

constexpr int missiontextsize = int(msn::textsize) + 1;
constexpr int missionfilesize = 264;  // a bare name and ".msn"
constexpr int missionmapfilesize = 256;
constexpr int missionpictures = 3;  // inset, left half, right half
constexpr uint8_t missionfailed = '*';

struct Mission : MissionState {
    // The three RGBA pictures as read, rows from the bottom: kept so they
    // can be uploaded when a GL context appears and read by tests.
    uint8_t pictures[missionpictures][msn::picturesize];
    char mapfile[missionmapfilesize];    // map name + ".map"
    char briefingtext[missiontextsize];  // NUL-separated lines ended by an empty line
    char successtext[missiontextsize];
    char failuretext[missiontextsize];
    char subtitle[110];
    char title[111];
    int32_t maxscripts;      // at least 1
    int32_t debriefmodel;    // display list shown on the success debriefing
    int32_t debrieftexture;  // texture slot for that model
    int32_t vehiclerequest;  // the header byte: 254 keeps the pilot's vehicle
    uint8_t gamemode;        // stored into teammode by the load
    int32_t scriptset;       // the set chosen at this load; -1 before
    uint8_t endflag;
    char missionfile[missionfilesize];  // "%s.msn" of the name

    Mission();
    // Reads "%s.msn" of the name (a bare file name, resolved in the working
    // directory), fills the record and the event tables, and returns the
    // record. On failure `missiontype` is '*' and the tables are unchanged.
    Mission *load(const char *name);
    // The same from a mission stream already inflated into memory (what
    // load does once the file is read).
    Mission *loadstream(const uint8_t *bytes, size_t size);

private:
    void beginload();
    Mission *refuse();
    void takefixed(const MsnFixed &fixed);
    int acceptable(const MsnFixed &fixed, int *keep) const;
};

// Turns each newline into a NUL up to the text's first NUL (never past size).
void splitlines(char *text, size_t size);

// Walks the NUL-separated lines of a converted block, calling line() for
// each until an empty line or the end of the block; returns the count.
int walktextlines(const char *text, size_t size, void (*line)(const char *text, int index, void *context),
                  void *context);

// Draws the lines of a text block in the 12-point bitmap font, the first at
// (x, y) and each next one 13 pixels lower, until an empty line.
void drawtextlines(float x, float y, const char *text, size_t size);
