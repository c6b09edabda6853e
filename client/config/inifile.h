// The text settings file "zorna.ini": whitespace-separated keys and values
// written by the launcher, read by the client at start, twice.
#pragma once

#include <cstdint>
#include <cstdio>

#include "client/config/configlimits.h"

extern const char inifilename[];  // "zorna.ini"

// Program-wide switches the settings file sets besides the record. They live
// for the whole run; each reading resets the first two.
extern uint8_t noprimarybuffer;      // sound start-up: no primary buffer
extern uint8_t distressoff;          // distress overlay without its noise pass
extern uint8_t stupidstatemachines;  // 1 at start; computer pilots' simpler choices

// Called first by every reading to clear the camera's eye history (the
// camera's, filled with the client's seams). Nothing is called while it is
// null.
extern void (*cleareyehistoryhook)();

// The keys of "zorna.ini", in the order the client compares them: the one
// list the client's reader, the launcher's reader and the launcher's writer
// share, so none of them can know a key, or its arguments, the others do not.
enum IniKey {
    inisecondarybuffer,  // "DirectSound_Secondary_Buffer"
    ininodistress,       // "OGL_disable_distress_fx"
    inibrokenalpha,      // "OGL_broken_alpha"
    initrilinear,        // "OGL_trilinear_mipmap"
    inibluescreen,       // "cheesy_bluescreen_effect" n
    iniparticleexhaust,  // "particle_exhaust"
    inishamelessplug,    // "shameless_plug"
    ininointerleaved,    // "no_interleaved_arrays"
    iniffgain,           // "force_feedback_gain" n
    inigl12,             // "OGL_1.2_support"
    ininowarppointer,    // "no_warp_pointer"
    inismarterpilots,    // "stupid_state_machines"
    ininodualpass,       // "no_dual_pass"
    inidynamiclights,    // "dynamic_lights" n
    iniprettyfog,        // "pretty_fog" word
    inidatapath,         // "data_path" word
    ininoautoload,       // "no_config_auto_load"
    ininoautosave,       // "no_config_auto_save"
    ininocdrom,          // "no_cdrom"
    ininomusic,          // "no_music"
    inifullscreen,       // "fullscreen"
    ininoanimate,        // "no_animate_textures"
    ininofmv,            // "no_FMV"
    iniusername,         // "username" word
    iniresolution,       // "window_resolution" w h
    iniusesound,         // "use_sound"
    inimesaenv,          // "set_mesa_env_vars": the launcher's own, the client skips it
    inikeycount
};

// What follows a key: nothing, one number, one word, or two numbers.
enum IniArguments { iniargnone, iniargnumber, iniargword, iniargsize };

struct IniKeyInfo {
    const char *word;
    IniArguments arguments;
    uint8_t launcherwrites;  // the launcher writes it: an old line of it is rewritten from the switches
};
extern const IniKeyInfo inikeys[inikeycount];

// The key a word spells, or -1 (keys are compared exactly, case-sensitive).
int findinikey(const char *word);

// One key of the file with its arguments. Both programs apply the same
// entries, so an odd or unfinished file means the same to each.
struct IniEntry {
    IniKey key;
    // The argument word of a key that takes one. When the file ends first it
    // keeps the key itself: a trailing "username" names the pilot "username"
    // and a trailing numeric key reads as 0.
    char word[iniwordsize];
    int number;   // iniargnumber: the word read as a number
    int size[2];  // iniargsize: width and height, the first `numbers` of them read
    int numbers;  // iniargsize: how many of the two numbers stood there
    // The reading ends after this key: a window size whose two numbers did
    // not both stand in the file. What it and the keys before it set stays.
    int last;
};

// Reads the words up to the next key and then its arguments, which are
// consumed even when they spell a key; every other word is skipped. The
// window size's numbers are read straight from the file, as the other
// arguments are not: each ends at its last digit ("800 600use_sound" is the
// size and then a key), and a place without one ("640x 480") ends the
// reading. 0 at the end of the file.
int readinientry(FILE *f, IniEntry *e);

// Applies every entry of an open file in order, up to the end of the file
// or the entry that ends the reading: the one loop of the client's reader and
// the launcher's.
void readinientries(FILE *f, void (*apply)(const IniEntry &e));

// Resets the switches the file can set, then applies "zorna.ini" in the
// working directory to `config` and the switches above, logging each key.
void readinifile();
// Reads the next whitespace-separated word into buf (size bytes, NUL
// included); a longer word is cut and its rest consumed. 0 at the end.
int readword(FILE *f, char *buf, int size);
