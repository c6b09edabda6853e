#include "client/config/inifile.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

#include "client/config/dprint.h"
#include "client/config/pilotconfig.h"

const char inifilename[] = "zorna.ini";

uint8_t noprimarybuffer = 0;
uint8_t distressoff = 0;
// The computer pilots read this switch in the world, which defines it too:
// where the world is linked in (the client) the reader sets the world's own
// copy; alone (the launcher) the reader keeps this one.
__attribute__((weak)) uint8_t stupidstatemachines = 1;

void (*cleareyehistoryhook)() = nullptr;

namespace {

// Adds one decimal digit, saturating instead of overflowing.
int adddigit(int value, int digit, int negative) {
    if (negative) {
        if (value < (INT_MIN + digit) / 10) return INT_MIN;
        return value * 10 - digit;
    }
    if (value > (INT_MAX - digit) / 10) return INT_MAX;
    return value * 10 + digit;
}

// A number given as a word: optional sign, then the leading digits; any other
// text gives 0 (the C library's atoi, without its overflow).
int wordnumber(const char *word) {
    const char *p = word;
    while (isspace(static_cast<unsigned char>(*p))) p++;
    int negative = 0;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    int value = 0;
    while (*p >= '0' && *p <= '9') value = adddigit(value, *p++ - '0', negative);
    return value;
}

// A number read straight from the file: blanks, optional sign, at least one
// digit; the first character after the digits stays in the stream. 0 when
// no number stands there (the reading then ends).
int readnumber(FILE *f, int *out) {
    int ch;
    do {
        ch = getc(f);
    } while (ch != EOF && isspace(ch));
    int negative = 0;
    if (ch == '+' || ch == '-') {
        negative = ch == '-';
        ch = getc(f);
    }
    if (ch == EOF || ch < '0' || ch > '9') {
        if (ch != EOF) ungetc(ch, f);
        return 0;
    }
    int value = 0;
    while (ch >= '0' && ch <= '9') {
        value = adddigit(value, ch - '0', negative);
        ch = getc(f);
    }
    if (ch != EOF) ungetc(ch, f);
    *out = value;
    return 1;
}

int clampint(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// A key's argument word. At the end of the file the buffer keeps the key
// itself, so a trailing "username" names the pilot "username" and a trailing
// numeric key reads as 0.
void readargument(FILE *f, char *word) { readword(f, word, iniwordsize); }

// Applies one key. The matched key's arguments are consumed here, so they are
// never compared as keys. 0 when the file cannot be read further.
int applykey(FILE *f, char *word) {
    if (!strcmp(word, "DirectSound_Secondary_Buffer")) {
        noprimarybuffer = 1;
        dprint("disabled DS/PSB for crappy SB Live card via config file\n");
    } else if (!strcmp(word, "OGL_disable_distress_fx")) {
        distressoff = 1;
        dprint("busted distress effect, turning it off via config file\n");
    } else if (!strcmp(word, "OGL_broken_alpha")) {
        config.textureformat = glrgba4;
        dprint("busted 4-bit alpha enabled via config file\n");
    } else if (!strcmp(word, "OGL_trilinear_mipmap")) {
        config.minfilter = gllinearmipmaplinear;
        dprint("trilinear mipmapping enabled via config file\n");
    } else if (!strcmp(word, "cheesy_bluescreen_effect")) {
        readargument(f, word);
        // Only the low byte is kept.
        config.bluescreen = static_cast<int8_t>(static_cast<uint8_t>(wordnumber(word) & 0xFF));
        dprint("set cheesy bluescreen effect to %d via config file\n", config.bluescreen);
    } else if (!strcmp(word, "particle_exhaust")) {
        config.particleexhaust = 1;
        dprint("switching to partile system exhaust\n");
    } else if (!strcmp(word, "shameless_plug")) {
        config.shamelessplug = 1;
        dprint("turned on ZORNA shameless plug via config file\n");
    } else if (!strcmp(word, "no_interleaved_arrays")) {
        config.interleaved = 0;
        dprint("interleaved vertex arrays turned off via config file\n");
    } else if (!strcmp(word, "force_feedback_gain")) {
        readargument(f, word);
        int gain = wordnumber(word);
        if (gain >= 0 && gain <= maxffgain) {
            config.ffgain = gain;
            dprint("Force feedback gain set to %d/100 via config file\n", gain);
        } else {
            dprint("Error: gain values must be between 0 and 100");
        }
    } else if (!strcmp(word, "OGL_1.2_support")) {
        config.gl12 = 1;
        dprint("turned on OpenGL 1.2 support via config file\n");
    } else if (!strcmp(word, "no_warp_pointer")) {
        config.warppointer = 0;
        dprint("pointer warp disabled\n");
    } else if (!strcmp(word, "stupid_state_machines")) {
        stupidstatemachines = 0;
        dprint("enabling smarter state machines\n");
    } else if (!strcmp(word, "no_dual_pass")) {
        config.dualpass = 0;
        dprint("dual-pass blending disabled\n");
    } else if (!strcmp(word, "dynamic_lights")) {
        readargument(f, word);
        // The renderer has seven lights besides the sun.
        config.dynamiclights = clampint(wordnumber(word), 0, maxdynamiclights);
        dprint("dynamic lights set to %d by config file\n", config.dynamiclights);
    } else if (!strcmp(word, "pretty_fog")) {
        readargument(f, word);
        if (!strcmp(word, "none")) {
            config.fog = 0;
            dprint("fog disabled by config file\n");
        } else if (!strcmp(word, "ugly")) {
            config.fog = 2;
            dprint("fog made ugly by config file\n");
        } else {
            config.fog = 1;
            dprint("wooh, pretty fog\n");
        }
    } else if (!strcmp(word, "data_path")) {
        readargument(f, word);
        copytext(config.datapath, sizeof config.datapath, word);
        dprint("ini set data path to %s\n", config.datapath);
    } else if (!strcmp(word, "no_config_auto_load")) {
        config.autoload = 0;
        dprint("config auto-load disabled\n");
    } else if (!strcmp(word, "no_config_auto_save")) {
        config.autosave = 0;
        dprint("config auto-save disabled\n");
    } else if (!strcmp(word, "no_cdrom")) {
        config.cdmusic = 0;
        dprint("disabling redbook audio\n");
    } else if (!strcmp(word, "no_music")) {
        config.music = 0;
        dprint("disabling music\n");
    } else if (!strcmp(word, "fullscreen")) {
        config.fullscreen = 1;
        dprint("using full screen mode\n");
    } else if (!strcmp(word, "no_animate_textures")) {
        config.animatetextures = 0;
        dprint("bus texture animation disabled\n");
    } else if (!strcmp(word, "no_FMV")) {
        config.fmv = 0;
        dprint("Full motion video turned off via config file\n");
    } else if (!strcmp(word, "username")) {
        readargument(f, word);
        copytext(config.pilotname, sizeof config.pilotname, word);
        dprint("username set to %s\n", config.pilotname);
    } else if (!strcmp(word, "window_resolution")) {
        // A size the display cannot possibly have is brought into range
        // rather than handed to the window system.
        int w, h;
        if (!readnumber(f, &w)) return 0;
        config.windowwidth = clampint(w, minwindowwidth, maxwindowwidth);
        if (!readnumber(f, &h)) return 0;
        config.windowheight = clampint(h, minwindowheight, maxwindowheight);
        dprint("window width=%d height=%d\n", config.windowwidth, config.windowheight);
    } else if (!strcmp(word, "use_sound")) {
        config.usesound = 1;
        dprint("using sound\n");
    }
    return 1;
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
    FILE *f = fopen(inifilename, "r");
    if (f) {
        char word[iniwordsize];
        while (readword(f, word, sizeof word)) {
            if (!applykey(f, word)) break;
        }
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
