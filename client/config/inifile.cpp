#include "client/config/inifile.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "client/config/dprint.h"
#include "client/config/pilotconfig.h"
#include "formats/numberwords.h"
#include "platform/readablefile.h"

const char inifilename[] = "zorna.ini";

uint8_t noprimarybuffer = 0;
uint8_t distressoff = 0;
// The computer pilots read this switch in the world, which defines it too:
// where the world is linked in (the client) the reader sets the world's own
// copy; alone (the launcher) the reader keeps this one.
__attribute__((weak)) uint8_t stupidstatemachines = 1;

void (*cleareyehistoryhook)() = nullptr;

const IniKeyInfo inikeys[inikeycount] = {
    {"DirectSound_Secondary_Buffer", iniargnone, 1},
    {"OGL_disable_distress_fx", iniargnone, 1},
    {"OGL_broken_alpha", iniargnone, 0},
    {"OGL_trilinear_mipmap", iniargnone, 1},
    {"cheesy_bluescreen_effect", iniargnumber, 1},
    {"particle_exhaust", iniargnone, 0},
    {"shameless_plug", iniargnone, 0},
    {"no_interleaved_arrays", iniargnone, 1},
    {"force_feedback_gain", iniargnumber, 1},
    {"OGL_1.2_support", iniargnone, 1},
    {"no_warp_pointer", iniargnone, 1},
    {"stupid_state_machines", iniargnone, 0},
    {"no_dual_pass", iniargnone, 1},
    {"dynamic_lights", iniargnumber, 1},
    {"pretty_fog", iniargword, 1},
    {"data_path", iniargword, 0},
    {"no_config_auto_load", iniargnone, 1},
    {"no_config_auto_save", iniargnone, 1},
    {"no_cdrom", iniargnone, 1},
    {"no_music", iniargnone, 1},
    {"fullscreen", iniargnone, 1},
    {"no_animate_textures", iniargnone, 1},
    {"no_FMV", iniargnone, 0},
    {"username", iniargword, 0},
    {"window_resolution", iniargsize, 1},
    {"use_sound", iniargnone, 1},
    {"set_mesa_env_vars", iniargnone, 1},
};

int findinikey(const char *word) {
    for (int k = 0; k < inikeycount; k++)
        if (!strcmp(word, inikeys[k].word)) return k;
    return -1;
}

namespace {

int clampint(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Applies one key of the file.
void applykey(const IniEntry &e) {
    switch (e.key) {
    case inisecondarybuffer:
        noprimarybuffer = 1;
        dprint("disabled DS/PSB for crappy SB Live card via config file\n");
        break;
    case ininodistress:
        distressoff = 1;
        dprint("busted distress effect, turning it off via config file\n");
        break;
    case inibrokenalpha:
        config.textureformat = glrgba4;
        dprint("busted 4-bit alpha enabled via config file\n");
        break;
    case initrilinear:
        config.minfilter = gllinearmipmaplinear;
        dprint("trilinear mipmapping enabled via config file\n");
        break;
    case inibluescreen:
        // Only the low byte is kept.
        config.bluescreen = static_cast<int8_t>(static_cast<uint8_t>(e.number & 0xFF));
        dprint("set cheesy bluescreen effect to %d via config file\n", config.bluescreen);
        break;
    case iniparticleexhaust:
        config.particleexhaust = 1;
        dprint("switching to partile system exhaust\n");
        break;
    case inishamelessplug:
        config.shamelessplug = 1;
        dprint("turned on ZORNA shameless plug via config file\n");
        break;
    case ininointerleaved:
        config.interleaved = 0;
        dprint("interleaved vertex arrays turned off via config file\n");
        break;
    case iniffgain:
        if (e.number >= 0 && e.number <= maxffgain) {
            config.ffgain = e.number;
            dprint("Force feedback gain set to %d/100 via config file\n", e.number);
        } else {
            dprint("Error: gain values must be between 0 and 100");
        }
        break;
    case inigl12:
        config.gl12 = 1;
        dprint("turned on OpenGL 1.2 support via config file\n");
        break;
    case ininowarppointer:
        config.warppointer = 0;
        dprint("pointer warp disabled\n");
        break;
    case inismarterpilots:
        stupidstatemachines = 0;
        dprint("enabling smarter state machines\n");
        break;
    case ininodualpass:
        config.dualpass = 0;
        dprint("dual-pass blending disabled\n");
        break;
    case inidynamiclights:
        // The renderer has seven lights besides the sun.
        config.dynamiclights = clampint(e.number, 0, maxdynamiclights);
        dprint("dynamic lights set to %d by config file\n", config.dynamiclights);
        break;
    case iniprettyfog:
        if (!strcmp(e.word, "none")) {
            config.fog = 0;
            dprint("fog disabled by config file\n");
        } else if (!strcmp(e.word, "ugly")) {
            config.fog = 2;
            dprint("fog made ugly by config file\n");
        } else {
            config.fog = 1;
            dprint("wooh, pretty fog\n");
        }
        break;
    case inidatapath:
        copytext(config.datapath, sizeof config.datapath, e.word);
        dprint("ini set data path to %s\n", config.datapath);
        break;
    case ininoautoload:
        config.autoload = 0;
        dprint("config auto-load disabled\n");
        break;
    case ininoautosave:
        config.autosave = 0;
        dprint("config auto-save disabled\n");
        break;
    case ininocdrom:
        config.cdmusic = 0;
        dprint("disabling redbook audio\n");
        break;
    case ininomusic:
        config.music = 0;
        dprint("disabling music\n");
        break;
    case inifullscreen:
        config.fullscreen = 1;
        dprint("using full screen mode\n");
        break;
    case ininoanimate:
        config.animatetextures = 0;
        dprint("bus texture animation disabled\n");
        break;
    case ininofmv:
        config.fmv = 0;
        dprint("Full motion video turned off via config file\n");
        break;
    case iniusername:
        copytext(config.pilotname, sizeof config.pilotname, e.word);
        dprint("username set to %s\n", config.pilotname);
        break;
    case iniresolution:
        // A size the display cannot possibly have is brought into range
        // rather than handed to the window system.
        if (e.numbers > 0) config.windowwidth = clampint(e.size[0], minwindowwidth, maxwindowwidth);
        if (e.numbers < 2) break;
        config.windowheight = clampint(e.size[1], minwindowheight, maxwindowheight);
        dprint("window width=%d height=%d\n", config.windowwidth, config.windowheight);
        break;
    case iniusesound:
        config.usesound = 1;
        dprint("using sound\n");
        break;
    case inimesaenv:
    case inikeycount:
        break;
    }
}

// The switches the file can set go back to their defaults on every reading,
// so a switch stored in "default.cfg" but absent from the file is undone.
void resetiniswitches() {
    if (config.cameradistance < mincameradistance || config.cameradistance > maxcameradistance)
        config.cameradistance = resetcameradistance;
    config.interleaved = 1;
    config.shamelessplug = 0;
    config.dualpass = 1;
    config.fog = 1;
    config.usesound = 0;
    config.fullscreen = 0;
    config.fmv = 1;
    config.bluescreen = 2;
    config.warppointer = 1;
    config.animatetextures = 1;
    config.music = 1;
    config.cdmusic = 1;
    config.autoload = 1;
    config.autosave = 1;
    config.particleexhaust = 0;
    config.minfilter = gllinearmipmapnearest;
    config.textureformat = glrgba;
    noprimarybuffer = 0;
    distressoff = 0;
}

}  // namespace

void readinifile() {
    if (cleareyehistoryhook) cleareyehistoryhook();
    resetiniswitches();
    dprint("CONFIG START:\n");
    FILE *f = platform::fopenregularfile(inifilename, "r");
    if (f) {
        readinientries(f, applykey);
        fclose(f);
    }
    dprint("CONFIG END\n");
}

// Reads the next whitespace-separated word into buf (size bytes, NUL
// included). A longer word is cut; its remaining characters are consumed so
// they never show up as a word of their own. 0 at the end of the file.
int readword(FILE *f, char *buf, int size) {
    int ch;
    do {
        ch = getc(f);
    } while (ch != EOF && isspace(ch));
    if (ch == EOF) return 0;
    int n = 0;
    while (ch != EOF && !isspace(ch)) {
        if (n < size - 1) buf[n++] = static_cast<char>(ch);
        ch = getc(f);
    }
    buf[n] = '\0';
    if (ch != EOF) ungetc(ch, f);
    return 1;
}

namespace {

// A number read straight from the file: blanks, an optional sign, the
// digits; the first character after them stays in the stream for the next
// read. 0 when no digit stands there. Digits beyond the buffer are still
// consumed: the value is held at the end of an int long before.
int readnumber(FILE *f, int *out) {
    int ch;
    do {
        ch = getc(f);
    } while (ch != EOF && isspace(ch));
    char digits[iniwordsize];
    int n = 0;
    if (ch == '+' || ch == '-') {
        digits[n++] = static_cast<char>(ch);
        ch = getc(f);
    }
    for (; ch >= '0' && ch <= '9'; ch = getc(f))
        if (n < static_cast<int>(sizeof digits) - 1) digits[n++] = static_cast<char>(ch);
    if (ch != EOF) ungetc(ch, f);
    digits[n] = '\0';
    int found = 0;
    *out = wordnumber(digits, &found);
    return found;
}

}  // namespace

int readinientry(FILE *f, IniEntry *e) {
    int key;
    do {
        if (!readword(f, e->word, sizeof e->word)) return 0;
        key = findinikey(e->word);
    } while (key < 0);
    e->key = static_cast<IniKey>(key);
    e->number = 0;
    e->numbers = 0;
    e->last = 0;
    switch (inikeys[key].arguments) {
    case iniargnone:
        break;
    case iniargnumber:
    case iniargword:
        // At the end of the file the word keeps the key itself.
        readword(f, e->word, sizeof e->word);
        e->number = wordnumber(e->word);
        break;
    case iniargsize:
        while (e->numbers < 2 && readnumber(f, &e->size[e->numbers])) e->numbers++;
        e->last = e->numbers < 2;
        break;
    }
    return 1;
}

void readinientries(FILE *f, void (*apply)(const IniEntry &e)) {
    IniEntry e;
    while (readinientry(f, &e)) {
        apply(e);
        if (e.last) break;
    }
}
