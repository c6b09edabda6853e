#include "client/mission.h"

#include <GL/gl.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "client/config/dprint.h"
#include "client/config/pilotconfig.h"
#include "client/render/text.h"
#include "world/random.h"
#include "world/tables.h"

namespace {

// A list of a script set longer than this is not a mission but a damaged or
// hostile stream: the load stops instead of reading it to the end.
constexpr int maxlistrecords = 65536;

// A hostile file can hold tens of thousands of bad records, and each one
// would be a line of "debug.out": the first few dozen of one load are logged
// one by one, the rest are only counted and summed up in one line.
constexpr int maxloggedrecords = 32;
int badrecords = 0;  // records dropped or cut in the current load

int logbadrecord() { return ++badrecords <= maxloggedrecords; }

// The one reader of a mission stream: every read is exactly the size asked
// for, or it fills the destination with zeros and sets the sticky flag, so
// a short stream can never hand out a stale record.
struct MissionReader {
    gzFile file;
    int bad;

    int read(void *destination, size_t size) {
        if (bad) {
            std::memset(destination, 0, size);
            return 0;
        }
        size_t got = 0;
        auto *out = static_cast<uint8_t *>(destination);
        while (got < size) {
            int n = gzread(file, out + got, unsigned(size - got));
            if (n <= 0) break;
            got += size_t(n);
        }
        if (got != size) {
            std::memset(destination, 0, size);
            bad = 1;
            return 0;
        }
        return 1;
    }
};

// A mission or map name that reaches a file name: a bare name, so it can
// only name a file in the data directory.
int barename(const char *name) {
    if (!name || !name[0] || !std::strcmp(name, ".") || !std::strcmp(name, "..")) return 0;
    for (const char *c = name; *c; c++) {
        char k = *c;
        int ok = (k >= 'A' && k <= 'Z') || (k >= 'a' && k <= 'z') || (k >= '0' && k <= '9') || k == '_' ||
                 k == '.' || k == '-';
        if (!ok) return 0;
    }
    return 1;
}

// Copies a fixed text field of the file into dst, NUL-terminated within the
// field: a field with no NUL loses its last byte.
void copyfield(char *dst, const uint8_t *src, size_t fieldsize, const char *what) {
    std::memcpy(dst, src, fieldsize);
    if (!std::memchr(src, 0, fieldsize)) {
        if (logbadrecord()) dprint("mission text %s has no end within %zu bytes: cut\n", what, fieldsize);
        dst[fieldsize - 1] = 0;
    }
}

// A 1,200-byte text block: cut at its first NUL (or its last byte), every
// newline before it becomes a NUL, and everything after is zeroed so the
// block ends with an empty line inside its field.
void convertblock(char *dst, const uint8_t *src, const char *what) {
    copyfield(dst, src, msn::textsize, what);
    dst[msn::textsize] = 0;
    size_t end = std::strlen(dst);
    splitlines(dst, msn::textsize);
    std::memset(dst + end, 0, size_t(missiontextsize) - end);
}

int32_t readle32(const uint8_t *p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// One line of a text block in the 12-point font, its baseline at (x, y).
void drawmissionline(float x, float y, const char *line) {
    glRasterPos2f(x, y);
    drawtext(fonthelvetica12, line);
}

// Reads one script set. With a set to fill, each record is checked and
// staged (a record that fails is dropped and logged); without one the set
// is read and dropped. Returns 0 when the stream ends early or a list has
// no end.
int readscriptset(MissionReader &in, ScriptSet *set) {
    uint8_t rec[msn::messagerecord];
    int count = 0;
    for (;;) {
        if (!in.read(rec, msn::timedrecord)) return 0;
        if (rec[msn::timedtype] == 0) break;
        if (++count > maxlistrecords) return 0;
        if (!set) continue;
        int script = int8_t(rec[msn::timedscript]);
        ScriptEvent e;
        e.id = rec[msn::timedid];
        e.eventtype = rec[msn::timedtype];
        e.target = rec[msn::timedtarget];
        e.quantity = rec[msn::timedquantity];
        e.time = readle32(rec + msn::timedtime);
        if (!set->addtimed(script, e) && logbadrecord())
            dprint("timed event %d for script %d dropped\n", e.eventtype, script);
    }
    if (!set) dprint("q=%d\n", count);

    count = 0;
    for (;;) {
        if (!in.read(rec, msn::chainrecord)) return 0;
        if (rec[msn::chaintype] == 0) break;
        if (++count > maxlistrecords) return 0;
        if (!set) continue;
        int slot = rec[msn::chainslot];
        ScriptEvent e;
        e.id = rec[msn::chainplayer];
        e.eventtype = rec[msn::chaintype];
        e.target = rec[msn::chaintarget];
        e.sendevent = rec[msn::chainsend];
        e.sendtarget = rec[msn::chainsendtarget];
        e.sendvalue = rec[msn::chainsendvalue];
        if (!set->addchain(slot, e)) {
            if (logbadrecord()) dprint("player event for slot %d dropped\n", slot);
            continue;
        }
        dprint("parsed by %d, when player %d sends type %d at %d,\nexec event type=%d target=%d passvalue=%d\n", slot,
               e.id, e.eventtype, e.target, e.sendevent, e.sendtarget, e.sendvalue);
    }

    count = 0;
    for (;;) {
        if (!in.read(rec, msn::routerecord)) return 0;
        if (rec[0] == rec[1]) break;
        if (++count > maxlistrecords) return 0;
        if (!set) continue;
        int from = rec[0], to = rec[1], transport = rec[2];
        if (from >= missionspheres || to >= missionspheres || transport >= missiontransports) {
            if (logbadrecord()) dprint("route %d to %d by %d dropped\n", from, to, transport);
            continue;
        }
        set->routeset[from][to] = 1;
        set->routeto[from][to] = uint8_t(transport);
    }

    count = 0;
    for (;;) {
        if (!in.read(rec, msn::messagerecord)) return 0;
        if (rec[msn::messagetext] == 0) break;
        if (++count > maxlistrecords) return 0;
        if (!set) continue;
        MissionMessage m;
        copyfield(m.sender, rec + msn::messagesender, msn::messagesendersize, "message sender");
        copyfield(m.text, rec + msn::messagetext, msn::messagetextsize, "message text");
        if (!set->addmessage(m) && logbadrecord()) dprint("mission message %d dropped\n", count - 1);
    }
    return 1;
}

}  // namespace

Mission::Mission()
    : MissionState(),
      pictures(),
      mapfile(),
      briefingtext(),
      successtext(),
      failuretext(),
      subtitle(),
      title(),
      maxscripts(0),
      debriefmodel(0),
      debrieftexture(0),
      vehiclerequest(0),
      gamemode(0),
      scriptset(-1),
      endflag(0),
      missionfile() {}

Mission *Mission::load(const char *name) {
    missiontype = 0;
    std::memset(loadout, 0, sizeof loadout);
    endflag = 0;
    scriptset = -1;
    badrecords = 0;
    if (!barename(name) ||
        std::snprintf(missionfile, sizeof missionfile, "%s.msn", name) >= int(sizeof missionfile)) {
        dprint("mission name refused: not a bare file name\n");
        missionfile[0] = 0;
        missiontype = missionfailed;
        return this;
    }

    gzFile file = gzopen(missionfile, "rb");
    if (!file) {
        dprint("could not open mission file %s\n", missionfile);
        missiontype = missionfailed;
        return this;
    }
    MissionReader in{file, 0};

    uint8_t header[msn::headersize];
    in.read(header, msn::headersize);
    char mapname[msn::mapnamesize];
    copyfield(mapname, header + msn::mapname, msn::mapnamesize, "map name");
    std::snprintf(mapfile, sizeof mapfile, "%s.map", mapname);
    maxscripts = int8_t(header[msn::maxscripts]);
    debriefmodel = int8_t(header[msn::debriefmodel]);
    debrieftexture = int8_t(header[msn::debrieftexture]);
    vehiclecount = int8_t(header[msn::vehiclecount]);
    vehiclerequest = header[msn::vehiclerequest];
    gamemode = header[msn::gamemode];
    loadoutmode = int8_t(header[msn::loadoutmode]);

    // Both are divisors later (the set choice, the vehicle wrap), and the
    // pilot's vehicle picks a flyable class.
    if (maxscripts < 1) {
        dprint("maxscripts %d taken as 1\n", maxscripts);
        maxscripts = 1;
    }
    if (vehiclecount < 1 || vehiclecount > flyablevehicles) {
        int fixed = vehiclecount < 1 ? 1 : flyablevehicles;
        dprint("vehiclecount %d taken as %d\n", vehiclecount, fixed);
        vehiclecount = fixed;
    }

    uint8_t *block = pictures[0];  // scratch for the texts until the pictures arrive
    in.read(block, msn::textsize);
    convertblock(briefingtext, block, "briefing");
    in.read(block, msn::textsize);
    convertblock(successtext, block, "success");
    in.read(block, msn::textsize);
    convertblock(failuretext, block, "failure");
    in.read(block, msn::titlesize);
    copyfield(title, block, msn::titlesize, "title");
    in.read(block, msn::titlesize);
    copyfield(subtitle, block, msn::titlesize, "subtitle");

    for (int i = 0; i < missionpictures; i++) in.read(pictures[i], msn::picturesize);

    if (loadoutmode == msn::loadoutgiven) {
        uint8_t digits[msn::loadoutsize];
        in.read(digits, msn::loadoutsize);
        std::memcpy(loadout, digits, msn::loadoutsize);
        loadout[msn::loadoutsize] = 0;
    } else {
        std::snprintf(loadout, sizeof loadout, "%s", "00000000");
    }

    int ok = !in.bad;
    if (ok && !barename(mapname)) {
        dprint("mission map name refused: not a bare file name\n");
        ok = 0;
    }
    // The mode becomes teammode, which every rule switches on: a byte that
    // names no mode marks the file damaged, as it does a welcome.
    if (ok && !validgamemode(gamemode)) {
        dprint("mission game mode %d is not a mode of 0 to %d\n", gamemode, int(modeflaggame));
        ok = 0;
    }
    int keep = vehiclerequest == msn::keepvehicle;
    if (ok && !keep && vehiclerequest >= flyablevehicles) {
        dprint("vehicle request %d is not a flyable vehicle: kept the pilot's\n", vehiclerequest);
        keep = 1;
    }

    std::unique_ptr<ScriptSet> set;
    if (ok) {
        dprint("weapon loadout=%s vehiclerequest=%d\n", loadout, vehiclerequest);
        int r = zrandmod(maxscripts);
        dprint("maxscripts = %d reading script %d\n", maxscripts, r);
        dprint("reading buffer scripts\n");
        for (int i = 0; ok && i < r; i++) ok = readscriptset(in, nullptr);
        if (ok) {
            dprint("reading actual time script\n");
            set.reset(new ScriptSet());
            ok = readscriptset(in, set.get());
            scriptset = r;
        }
    }
    gzclose(file);
    if (badrecords > maxloggedrecords)
        dprint("mission file %s: %d more dropped or cut records not logged\n", missionfile,
               badrecords - maxloggedrecords);

    if (!ok) {
        // Nothing of a damaged file reaches the world: the tables, the
        // routes, the mode and the pilot's vehicle stay as they were.
        dprint("mission file %s is damaged: load refused\n", missionfile);
        missiontype = missionfailed;
        scriptset = -1;
        return this;
    }
    if (!keep) config.vehicle = uint8_t(vehiclerequest);
    dprint("reading player events\n");
    installscriptset(*set, this, gamemode);
    return this;
}

void splitlines(char *text, size_t size) {
    for (size_t i = 0; i < size && text[i]; i++) {
        if (text[i] == '\n') text[i] = 0;
    }
}

int walktextlines(const char *text, size_t size, void (*line)(const char *text, int index, void *context),
                  void *context) {
    int count = 0;
    size_t at = 0;
    while (at < size && text[at]) {
        size_t len = strnlen(text + at, size - at);
        if (at + len >= size) break;  // a line with no end inside the block is not drawn
        line(text + at, count++, context);
        at += len + 1;
    }
    return count;
}

namespace {
struct LinePlace {
    float x, y;
};
void drawoneline(const char *text, int index, void *context) {
    auto *place = static_cast<LinePlace *>(context);
    drawmissionline(place->x, place->y - 13.0f * float(index), text);
}
}  // namespace

void drawtextlines(float x, float y, const char *text, size_t size) {
    LinePlace place{x, y};
    walktextlines(text, size, drawoneline, &place);
}
