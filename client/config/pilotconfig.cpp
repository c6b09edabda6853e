#include "client/config/pilotconfig.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "client/config/dprint.h"
#include "client/config/inifile.h"
#include "formats/replacefile.h"
#include "net/netconst.h"
#include "platform/readablefile.h"

PilotConfig config;

const char configfilename[] = "default.cfg";

namespace {

// The server's words a fresh record holds; START SERVER passes them on.
const char defaulthostmap[] = "tag2.map";
const char defaultteamplay[] = "free";
const char defaultteamalloc[] = "manual";
// The words the start-up gives the pilot, his saved position and his server.
const char defaultpilotname[] = "PILOT";
const char defaultsavename[] = "save0";
const char defaultserverhost[] = "localhost";

void terminate(char *field, size_t size) { field[size - 1] = '\0'; }

// A field outside [lo, hi] takes its default; the change is logged because a
// record from another program or a damaged file is worth knowing about.
template <typename T>
void checkrange(T *field, int lo, int hi, int fallback, const char *name) {
    int v = *field;
    if (v < lo || v > hi) {
        dprint("config: %s %d out of range, using %d\n", name, v, fallback);
        *field = static_cast<T>(fallback);
    }
}

// The float fields reach the flight and the lights unguarded: a NaN or an
// absurd value from a damaged file would spread through every frame (and be
// saved again at exit), so anything not finite and within [lo, hi] falls back.
void checkfloat(float *field, float lo, float hi, float fallback, const char *name) {
    float v = *field;
    if (!std::isfinite(v) || v < lo || v > hi) {
        dprint("config: %s %g out of range, using %g\n", name, static_cast<double>(v), static_cast<double>(fallback));
        *field = fallback;
    }
}

// A word replaced whole: no byte of the damaged one stays behind its end to
// be saved again.
void replaceword(char *field, size_t size, const char *fallback) {
    memset(field, 0, size);
    copytext(field, size, fallback);
}

int printableascii(const char *text) {
    for (const char *c = text; *c; c++)
        if (*c < 0x20 || *c > 0x7E) return 0;
    return 1;
}

// The front end draws these words (the prompts, the status line, the HUD's
// lines, the name tags) and the client only ever writes what was typed,
// which is printable ASCII: a byte outside it means a damaged word, and FTGL,
// which reads the status line as UTF-8, crashes on a stray one. Such a word
// takes its default. An empty word is the pilot's own choice and stays.
void checkprintable(char *field, size_t size, const char *fallback, const char *name) {
    if (printableascii(field)) return;
    dprint("config: %s holds a byte outside printable ASCII, using %s\n", name, fallback);
    replaceword(field, size, fallback);
}

// START SERVER passes these fields to the server as words, and the server
// menu's status line shows them: an empty one (a record cut short in zeros,
// or one that never held a map) would reach the server as an empty word, so
// it takes the word a fresh record has, as a damaged one does.
void checkword(char *field, size_t size, const char *fallback, const char *name) {
    if (field[0]) {
        checkprintable(field, size, fallback, name);
        return;
    }
    dprint("config: %s empty, using %s\n", name, fallback);
    replaceword(field, size, fallback);
}

void checkchoice(int32_t *field, int32_t a, int32_t b, const char *name) {
    if (*field != a && *field != b) {
        dprint("config: %s 0x%x unknown, using 0x%x\n", name, static_cast<unsigned>(*field), static_cast<unsigned>(a));
        *field = a;
    }
}

}  // namespace

void copytext(char *dst, size_t size, const char *src) {
    if (size == 0) return;
    size_t n = strnlen(src, size - 1);
    memcpy(dst, src, n);
    dst[n] = '\0';
}

void checkconfig(PilotConfig *c) {
    // Text fields come from a file: every one must end inside its field.
    terminate(c->pilotname, sizeof c->pilotname);
    terminate(c->savename, sizeof c->savename);
    terminate(c->datapath, sizeof c->datapath);
    terminate(c->serverhost, sizeof c->serverhost);
    terminate(c->reserved16b, sizeof c->reserved16b);
    terminate(c->hostmap, sizeof c->hostmap);
    terminate(c->teamplay, sizeof c->teamplay);
    terminate(c->teamalloc, sizeof c->teamalloc);
    terminate(c->world, sizeof c->world);

    // Every field below indexes a table or a ring somewhere in the client.
    checkrange(&c->team, 0, teamcount - 1, 0, "team");
    checkrange(&c->vehicle, 0, flyablevehicles - 1, 0, "vehicle");
    checkrange(&c->viewslot, 0, viewableslots - 1, 0, "viewslot");
    checkrange(&c->spintarget, 0, viewableslots - 1, 1, "spintarget");
    checkrange(&c->chatmode, 0, chatmodes - 1, 0, "chatmode");
    checkrange(&c->xaxis, 0, mouseaxischoices - 1, 0, "xaxis");
    checkrange(&c->yaxis, 0, mouseaxischoices - 1, 1, "yaxis");
    static const int buttondefaults[mousebuttoncount] = {0, 2, 3};
    for (int i = 0; i < mousebuttoncount; i++)
        checkrange(&c->mousebuttonmap[i], 0, mousebuttonactions - 1, buttondefaults[i], "mousebuttonmap");
    for (int i = 0; i < joyaxismapsize; i++) checkrange(&c->joyaxes[i], 0, joystickaxes - 1, i, "joyaxes");
    for (int i = 0; i < joybuttonmapsize; i++) checkrange(&c->joybuttons[i], 0, joystickbuttons - 1, i, "joybuttons");
    checkrange(&c->cameradistance, mincameradistance, maxcameradistance, resetcameradistance, "cameradistance");
    checkrange(&c->dynamiclights, 0, maxdynamiclights, 1, "dynamiclights");
    checkrange(&c->ffgain, 0, maxffgain, 99, "ffgain");
    checkrange(&c->windowwidth, minwindowwidth, maxwindowwidth, startwindowwidth, "windowwidth");
    checkrange(&c->windowheight, minwindowheight, maxwindowheight, startwindowheight, "windowheight");
    // The server takes its latency timer only within this range.
    checkrange(&c->latency, netminlatency, netmaxlatency, defaultlatency, "latency");
    checkword(c->hostmap, sizeof c->hostmap, defaulthostmap, "hostmap");
    checkword(c->teamplay, sizeof c->teamplay, defaultteamplay, "teamplay");
    checkword(c->teamalloc, sizeof c->teamalloc, defaultteamalloc, "teamalloc");
    checkprintable(c->pilotname, sizeof c->pilotname, defaultpilotname, "pilotname");
    checkprintable(c->savename, sizeof c->savename, defaultsavename, "savename");
    checkprintable(c->serverhost, sizeof c->serverhost, defaultserverhost, "serverhost");
    checkfloat(&c->ambient, minambient, maxambient, 0.1f, "ambient");
    checkfloat(&c->xsens, minmousesens, maxmousesens, 1.0f, "xsens");
    checkfloat(&c->ysens, minmousesens, maxmousesens, 1.0f, "ysens");
    checkchoice(&c->textureformat, glrgba, glrgba4, "textureformat");
    checkchoice(&c->minfilter, gllinearmipmapnearest, gllinearmipmaplinear, "minfilter");
}

int readconfigfile(PilotConfig *c, const char *filename) {
    FILE *f = platform::fopenregularfile(filename, "rb");
    if (!f) return 0;
    // A short file replaces only its leading bytes; the rest stays.
    unsigned char image[sizeof(PilotConfig)];
    memcpy(image, c, sizeof image);
    size_t n = fread(image, 1, sizeof image, f);
    int failed = ferror(f);
    fclose(f);
    if (failed) return 0;  // unreadable counts as missing
    memcpy(c, image, n);
    checkconfig(c);
    return 1;
}

// Follows a chain of symbolic links from name to the file they finally name
// (which may not exist yet), so a save replaces the target and the link stays
// a link. A relative link target counts from the link's own directory.
int resolvelinks(const char *name, char *out, size_t size) {
    if (snprintf(out, size, "%s", name) >= static_cast<int>(size)) return 0;
    for (int depth = 0; depth < maxconfiglinks; depth++) {
        struct stat st;
        if (lstat(out, &st) != 0 || !S_ISLNK(st.st_mode)) return 1;
        char link[4096];
        ssize_t n = readlink(out, link, sizeof link - 1);
        if (n < 0) return 0;
        link[n] = '\0';
        if (link[0] == '/') {
            if (snprintf(out, size, "%s", link) >= static_cast<int>(size)) return 0;
            continue;
        }
        const char *slash = strrchr(out, '/');
        int dirlength = slash ? static_cast<int>(slash - out + 1) : 0;
        char joined[4096];
        if (snprintf(joined, sizeof joined, "%.*s%s", dirlength, out, link) >= static_cast<int>(sizeof joined) ||
            snprintf(out, size, "%s", joined) >= static_cast<int>(size))
            return 0;
    }
    return 0;  // a loop of links
}

int writesettingsfile(const char *filename, const void *bytes, size_t size, std::string *why) {
    std::string reason;
    char target[4096];
    // The links are resolved, so the target is the file itself; should a
    // link appear there meanwhile, replacekeptfile refuses it, as it refuses
    // a pipe, a device or a directory where the links end, and a settings
    // file the player made read-only.
    if (!resolvelinks(filename, target, sizeof target))
        reason = std::string("cannot follow the links of ") + filename;
    else if (replacekeptfile(target, bytes, size, &reason))
        return 1;
    dprint("config: %s, not saved\n", reason.c_str());
    if (why) *why = reason;
    return 0;
}

int writeconfigfile(const PilotConfig *c, const char *filename, std::string *why) {
    return writesettingsfile(filename, c, sizeof *c, why);
}

void setmissingfiledefaults(PilotConfig *c) {
    copytext(c->pilotname, sizeof c->pilotname, defaultpilotname);
    c->team = 0;
    c->vehicle = 0;
    c->keymenu = 0;
    c->reserved274 = 0;
    c->chaseview = 0;
    c->reserved290 = 0;
    c->paused = 0;
    c->menuactive = 1;
    c->consoleactive = 0;
    c->scoreboardshown = 0;
    c->movieplaying = 0;
    c->windowwidth = startwindowwidth;
    c->windowheight = startwindowheight;
    c->ambient = 0.1f;
    for (int i = 0; i < 4; i++) {
        c->reserved4e8[i] = 32767;
        c->reserved4f8[i] = 32767;
        c->reserved508[i] = 32767;
    }
    c->joystickmode = 0;
    c->virtualcockpit = 0;
    c->padlock = 0;
    c->shotnumber = 0;
    c->cameradistance = 5;
    c->viewslot = 0;
    c->flashtime = 0;
    c->reserved544 = 0;
    copytext(c->world, sizeof c->world, "sphere1.map");
    copytext(c->datapath, sizeof c->datapath, ".");
    c->lastheard = 0;
    c->lastshipsend = 0;
    c->shipstatemark = 0;
    c->loopstarttime = 0;
    c->nosend = 0;
    c->demorecording = 0;
    c->demoplaying = 0;
    c->usesound = 1;
    c->fullscreen = 1;
    c->music = 1;
    c->cdmusic = 1;
    c->autoload = 1;
    c->autosave = 1;
    c->fmv = 1;
    c->animatetextures = 1;
}

void setconfigdefaults() {
    setstartupdefaults();
    readinifile();
}

void setstartupdefaults() {
    copytext(config.pilotname, sizeof config.pilotname, defaultpilotname);
    copytext(config.savename, sizeof config.savename, defaultsavename);
    config.windowwidth = startwindowwidth;
    config.windowheight = startwindowheight;
    config.ambient = 0.1f;
    config.mouselook = 0;
    config.missionnumber = 1;
    config.replacements = 4;
    copytext(config.datapath, sizeof config.datapath, ".");
    copytext(config.serverhost, sizeof config.serverhost, defaultserverhost);
    copytext(config.reserved16b, sizeof config.reserved16b, "");
    copytext(config.hostmap, sizeof config.hostmap, defaulthostmap);
    copytext(config.teamplay, sizeof config.teamplay, defaultteamplay);
    config.latency = defaultlatency;
    copytext(config.teamalloc, sizeof config.teamalloc, defaultteamalloc);
    config.dynamiclights = 1;
    config.gl12 = 0;
    config.shamelessplug = 0;
    config.ffgain = 99;
    // The client never changes the volumes, but it saves them with the rest
    // of the record, and the launcher sets its audio switches from them: they
    // start as the launcher's own first save has them (all on), so a record
    // the client wrote keeps sound and music on while volumes the player
    // turned off in the launcher stay off.
    for (int i = 0; i < volumecount; i++) config.volumes[i] = launchervolume;
}

int loadconfig(const char *filename) {
    if (readconfigfile(&config, filename)) return 1;
    setmissingfiledefaults(&config);
    return 0;
}

int saveconfig(const char *filename, std::string *why) { return writeconfigfile(&config, filename, why); }

namespace {
// The steering and the joystick mode the client read at start; lifetime:
// the run.
uint8_t startsteering = 0;
int32_t startjoystickmode = 0;
}  // namespace

void resetrunstate() {
    config.flashtime = 0;
    config.keymenu = 0;
    config.reserved274 = 0;
    config.reserved290 = 0;
    config.flybyview = 0;
    config.orbitview = 0;
    config.chaseview = 0;
    config.paused = 0;
    config.consoleactive = 0;
    config.virtualcockpit = 0;
    config.padlock = 0;
    config.lastheard = 0;
    config.nosend = 0;
    config.shotnumber = 0;
    config.demoplaying = 0;
    config.demorecording = 0;
    config.campaigndone = 0;
    config.spintarget = 1;
    config.reserved460 = 1;
    config.reserved464 = 1;
    config.xaxis = 0;
    config.xreverse = 0;
    config.yaxis = 1;
    config.yreverse = 0;
    config.mousebuttonmap[0] = 0;
    config.mousebuttonmap[1] = 2;
    config.mousebuttonmap[2] = 3;
    config.recentre = 0;
    config.showpointer = 1;
    config.keyboardmode = 0;
    config.recentreinterval = 5;
    config.xsens = 1.0f;
    config.ysens = 1.0f;
    static const char defaultkeys[keycount] = {' ', '/', 'E', 'T', 'R', 'Y', 'U', 'F', '`', 'P', 'W', 'X'};
    memcpy(config.keys, defaultkeys, sizeof config.keys);
    config.keyboardinput = 0;
    config.usepovhat = 1;
    for (int i = 0; i < joyaxismapsize; i++) {
        config.joyaxes[i] = static_cast<uint8_t>(i);
        config.joyreverse[i] = 0;
    }
    for (int i = 0; i < joybuttonmapsize; i++) config.joybuttons[i] = static_cast<uint8_t>(i);
}

void loadpilotsettings() {
    if (config.autoload) loadconfig(configfilename);
    readinifile();
    for (int i = 0; i < keycount; i++)
        config.keys[i] = static_cast<char>(toupper(static_cast<unsigned char>(config.keys[i])));
    config.demorecording = 0;
    config.keyboardinput = 0;
    startsteering = config.keyboardmode;
    startjoystickmode = config.joystickmode;
}

int savepilotsettings(const char *filename, int joystickfound) {
    PilotConfig saved = config;
    saved.keyboardmode = startsteering;
    if (!joystickfound) saved.joystickmode = startjoystickmode;
    return writeconfigfile(&saved, filename);
}

void resetviewstate() {
    config.flybyview = 0;
    config.paused = 0;
    config.orbitview = 0;
    config.chaseview = 0;
    config.keymenu = 0;
    config.virtualcockpit = 0;
    config.padlock = 0;
}

void applypilotoptions(int shipnum, int teamnum) {
    // The option parser admits 1..6 only; anything else means "not given".
    if (shipnum > 0 && shipnum <= maxpilotoption) config.vehicle = static_cast<uint8_t>(shipnum - 1);
    if (teamnum > 0 && teamnum <= maxpilotoption) config.team = static_cast<uint8_t>(teamnum - 1);
}

void resetafterloading() {
    config.menuactive = 0;
    config.keyboardinput = 1;
    config.consoleactive = 0;
    config.reserved274 = 0;
    config.keymenu = 0;
}
