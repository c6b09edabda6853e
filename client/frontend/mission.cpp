#include "client/frontend/mission.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "client/config/dprint.h"
#include "client/config/pilotconfig.h"
#include "client/render/text.h"
#include "formats/filename.h"
#include "formats/msn.h"
#include "world/random.h"
#include "world/tables.h"

namespace {

// A hostile file can hold tens of thousands of bad records, and each one
// would be a line of "debug.out": the first few dozen of one load are logged
// one by one, the rest are only counted and summed up in one line.
constexpr int maxloggedrecords = 32;
int badrecords = 0;  // records dropped or cut in the current load

int logbadrecord() { return ++badrecords <= maxloggedrecords; }

// Copies a text field as the reader cut it, logging the cut.
template <size_t size>
void copyfield(char *dst, const MsnText<size> &src, const char *what) {
    std::memcpy(dst, src.text, size);
    if (src.cut && logbadrecord()) dprint("mission text %s has no end within %zu bytes: cut\n", what, size);
}

// A 1,200-byte text block: cut at its first NUL (or its last byte), every
// newline before it becomes a NUL, and everything after is zeroed so the
// block ends with an empty line inside its field.
void convertblock(char *dst, const MsnText<msn::textsize> &src, const char *what) {
    copyfield(dst, src, what);
    dst[msn::textsize] = 0;
    size_t end = std::strlen(dst);
    splitlines(dst, msn::textsize);
    std::memset(dst + end, 0, size_t(missiontextsize) - end);
}

// One line of a text block in the 12-point font, its baseline at (x, y).
void drawmissionline(float x, float y, const char *line) {
    glRasterPos2f(x, y);
    drawtext(fonthelvetica12, line);
}

void stagetimed(const std::vector<MsnTimed> &list, ScriptSet *set) {
    for (const MsnTimed &r : list) {
        ScriptEvent e;
        e.id = r.id;
        e.eventtype = r.type;
        e.target = r.target;
        e.quantity = r.quantity;
        e.time = r.time;
        if (!set->addtimed(r.script, e) && logbadrecord())
            dprint("timed event %d for script %d dropped\n", e.eventtype, int(r.script));
    }
}

void stagechains(const std::vector<MsnChain> &list, ScriptSet *set) {
    for (const MsnChain &r : list) {
        int slot = r.slot;
        ScriptEvent e;
        e.id = r.player;
        e.eventtype = r.type;
        e.target = r.target;
        e.sendevent = r.send;
        e.sendtarget = r.sendtarget;
        e.sendvalue = r.sendvalue;
        if (!set->addchain(slot, e)) {
            if (logbadrecord()) dprint("player event for slot %d dropped\n", slot);
            continue;
        }
        dprint("parsed by %d, when player %d sends type %d at %d,\nexec event type=%d target=%d passvalue=%d\n", slot,
               e.id, e.eventtype, e.target, e.sendevent, e.sendtarget, e.sendvalue);
    }
}

void stageroutes(const std::vector<MsnRoute> &list, ScriptSet *set) {
    for (const MsnRoute &r : list) {
        int from = r.from, to = r.to, transport = r.transport;
        if (from >= missionspheres || to >= missionspheres || transport >= missiontransports) {
            if (logbadrecord()) dprint("route %d to %d by %d dropped\n", from, to, transport);
            continue;
        }
        set->routeset[from][to] = 1;
        set->routeto[from][to] = uint8_t(transport);
    }
}

void stagemessages(const std::vector<MsnMessage> &list, ScriptSet *set) {
    int count = 0;
    for (const MsnMessage &r : list) {
        count++;
        MissionMessage m;
        copyfield(m.sender, r.sender, "message sender");
        copyfield(m.text, r.text, "message text");
        if (!set->addmessage(m) && logbadrecord()) dprint("mission message %d dropped\n", count - 1);
    }
}

// Puts the records of the chosen set into a staged set, each checked against
// the tables (a record that fails is dropped and logged).
void stagescriptset(const MsnScriptSet &read, ScriptSet *set) {
    stagetimed(read.timed, set);
    stagechains(read.chains, set);
    stageroutes(read.routes, set);
    stagemessages(read.messages, set);
}

// Reads past the sets before the chosen one; 0 when one of them is damaged.
int skipscriptsets(ByteReader &in, int sets, MsnScriptSet *scratch) {
    for (int i = 0; i < sets; i++) {
        int ok = readmsnscriptset(in, scratch);
        if (scratch->listsread > 0) dprint("q=%d\n", int(scratch->timed.size()));
        if (!ok) return 0;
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

void Mission::beginload() {
    missiontype = 0;
    std::memset(loadout, 0, sizeof loadout);
    endflag = 0;
    scriptset = -1;
    badrecords = 0;
}

Mission *Mission::refuse() {
    missiontype = missionfailed;
    scriptset = -1;
    return this;
}

Mission *Mission::load(const char *name) {
    beginload();
    if (!barefilename(name) ||
        std::snprintf(missionfile, sizeof missionfile, "%s.msn", name) >= int(sizeof missionfile)) {
        dprint("mission name refused: not a bare file name\n");
        missionfile[0] = 0;
        return refuse();
    }
    std::vector<uint8_t> bytes;
    int failure = 0;
    if (!readmsnfile(missionfile, &bytes, &failure)) {
        // A file that is there but could not be read is no missing mission:
        // the log says what is wrong with it.
        if (notthere(failure))
            dprint("could not open mission file %s\n", missionfile);
        else
            dprint("mission file %s: load refused\n", notreadwhy(missionfile, failure, "a mission").c_str());
        return refuse();
    }
    return loadstream(bytes.data(), bytes.size());
}

static_assert(sizeof(MissionState::loadout) >= sizeof(MsnFixed::loadout), "the digits and their NUL fit");

void Mission::takefixed(const MsnFixed &f) {
    if (f.mapname.cut && logbadrecord())
        dprint("mission text %s has no end within %zu bytes: cut\n", "map name", msn::mapnamesize);
    std::snprintf(mapfile, sizeof mapfile, "%s.map", f.mapname.text);
    maxscripts = f.maxscripts;
    debriefmodel = f.debriefmodel;
    debrieftexture = f.debrieftexture;
    vehiclecount = f.vehiclecount;
    vehiclerequest = f.vehiclerequest;
    gamemode = f.gamemode;
    loadoutmode = f.loadoutmode;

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

    convertblock(briefingtext, f.briefing, "briefing");
    convertblock(successtext, f.success, "success");
    convertblock(failuretext, f.failure, "failure");
    copyfield(title, f.title, "title");
    copyfield(subtitle, f.subtitle, "subtitle");
    if (f.hasloadout)
        std::memcpy(loadout, f.loadout, sizeof f.loadout);
    else
        std::snprintf(loadout, sizeof loadout, "%s", "00000000");
}

int Mission::acceptable(const MsnFixed &f, int *keep) const {
    if (!barefilename(f.mapname.text)) {
        dprint("mission map name refused: not a bare file name\n");
        return 0;
    }
    // The mode becomes teammode, which every rule switches on: a byte that
    // names no mode marks the file damaged, as it does a welcome.
    if (!validgamemode(gamemode)) {
        dprint("mission game mode %d is not a mode of 0 to %d\n", gamemode, int(modeflaggame));
        return 0;
    }
    *keep = vehiclerequest == msn::keepvehicle;
    if (!*keep && vehiclerequest >= flyablevehicles) {
        dprint("vehicle request %d is not a flyable vehicle: kept the pilot's\n", vehiclerequest);
        *keep = 1;
    }
    return 1;
}

Mission *Mission::loadstream(const uint8_t *bytes, size_t size) {
    beginload();
    ByteReader in(bytes, size);
    std::unique_ptr<MsnFixed> fixed(new MsnFixed());
    int ok = readmsnfixed(in, fixed.get(), pictures);
    takefixed(*fixed);
    int keep = 0;
    ok = ok && acceptable(*fixed, &keep);

    std::unique_ptr<ScriptSet> set;
    if (ok) {
        dprint("weapon loadout=%s vehiclerequest=%d\n", loadout, vehiclerequest);
        int r = zrandmod(maxscripts);
        dprint("maxscripts = %d reading script %d\n", maxscripts, r);
        dprint("reading buffer scripts\n");
        MsnScriptSet read;
        ok = skipscriptsets(in, r, &read);
        if (ok) {
            dprint("reading actual time script\n");
            set.reset(new ScriptSet());
            ok = readmsnscriptset(in, &read);
            stagescriptset(read, set.get());
            scriptset = r;
        }
    }
    if (badrecords > maxloggedrecords)
        dprint("mission file %s: %d more dropped or cut records not logged\n", missionfile,
               badrecords - maxloggedrecords);

    if (!ok) {
        // Nothing of a damaged file reaches the world: the tables, the
        // routes, the mode and the pilot's vehicle stay as they were.
        dprint("mission file %s is damaged: load refused\n", missionfile);
        return refuse();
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
