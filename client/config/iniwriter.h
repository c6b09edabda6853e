// Writing the text settings file "zorna.ini": the launcher's switches turned
// into the keys the client's reader (inifile.h) understands, in a fixed order.
#pragma once

#include <cstdint>
#include <string>

// Fog accuracy as the launcher offers it; the numbers are the record's `fog`.
enum IniFog : uint8_t { inifognone = 0, inifogpixel = 1, inifogvertex = 2 };

// Every switch the launcher keeps in "zorna.ini". Booleans are 0 or 1; each
// one is what its widget shows, so "on" means the feature is on.
struct IniSettings {
    uint8_t primarybuffer;  // use the sound primary buffer
    uint8_t distressfx;     // movie distress effect
    uint8_t gl12lighting;   // OpenGL 1.2 lighting
    uint8_t trilinear;      // trilinear mipmapping
    uint8_t dualpass;       // dual-pass blending
    uint8_t interleaved;    // interleaved vertex arrays
    int32_t dynamiclights;  // light sources besides the sun
    uint8_t fog;            // IniFog
    uint8_t animatetextures;
    int32_t windowwidth;
    int32_t windowheight;
    uint8_t bluescreen;   // bluescreen teleport effect
    uint8_t warppointer;  // capture the cursor
    int32_t ffgain;       // force-feedback gain 0..100
    uint8_t usesound;     // sound effects
    uint8_t cdmusic;      // CD music
    uint8_t autosave;     // save "default.cfg" at exit
    uint8_t resetonload;  // do not load "default.cfg" at start
    uint8_t fullscreen;
    uint8_t mesaenv;  // set the Mesa environment variables (launcher only)
};

// The switches as the launcher shows them before any file is read (sound
// and music on), but windowed: a first start must not ask the display for a
// full-screen mode it may not offer. The generated data directory's
// "zorna.ini" is these, so a new player hears the game.
void launcherdefaults(IniSettings *s);

// The file's text, header included, into buf (NUL-terminated). Returns its
// length, or -1 when buf is too small.
int formatinifile(const IniSettings *s, char *buf, int size);

// Writes the file as every settings file is written (writesettingsfile), so
// a crash never leaves half a file. 1 on success.
int writeinifile(const IniSettings *s, const char *filename);

// An old settings file larger than this is not the player's settings: a
// save that would have to keep its lines is refused.
constexpr size_t inikeptbytes = 256 * 1024;

// The lines of an existing settings file that formatinifile does not write
// (the player's own keys such as "username" or "data_path", comments), each
// as it stands with its line end; the header, blank lines and every line
// whose first word is one of the launcher's keys are left out. A file that
// does not exist keeps nothing. 0 when the file is there but cannot be read
// whole (unreadable, a directory, too big): `why` then says so, for the player.
int keptinilines(const char *filename, std::string *kept, std::string *why);

// Writes the launcher's entries, then the kept lines of the file it
// replaces, so a save drops nothing the launcher does not own. 1 on success;
// 0 with the reason in `why` when the old file is kept as it is (it cannot
// be read, or is too big to be settings) or the new one could not be written
// ("zorna.ini could not be written: " and the settings writer's reason).
int writeinifilekeeping(const IniSettings *s, const char *filename, std::string *why);
