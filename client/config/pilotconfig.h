// The pilot configuration record: the pilot's settings together with much of
// the client's run state, one global `config` for the whole program, stored
// byte for byte as "default.cfg" by the client and the launcher.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "client/config/configlimits.h"

// Layout is the file's: 1,696 bytes, little-endian, every padding byte
// spelled out so the image written is exactly what is in memory.
struct PilotConfig {
    char pilotname[pilotnamesize];    // 8 characters go on the network
    char savename[savenamesize];      // saved campaign position
    char datapath[datapathsize];      // data directory
    char serverhost[serverhostsize];  // game server for connections
    char reserved16b[256];            // emptied by the defaults, unused
    uint8_t team;                     // 0..6
    uint8_t vehicle;                  // 0..5
    uint8_t pad26d[3];
    int32_t keymenu;      // key help overlay shown
    int32_t reserved274;  // cleared at start and by a key, unread
    int32_t chaseview;
    uint8_t flybyview;
    uint8_t pad27d[3];
    int32_t viewslot;   // slot whose view is shown
    int32_t startslot;  // myid when the frame loop started
    int32_t orbitview;
    int32_t spintarget;   // slot the orbit camera circles
    int32_t reserved290;  // cleared at start, unread
    int32_t paused;
    int32_t menuactive;
    int32_t chatmode;  // 0 none, 1 team, 2 all
    uint8_t mouselook;
    uint8_t particleexhaust;
    uint8_t pad2a2[2];
    int32_t viewpitch;    // degrees
    int32_t viewheading;  // degrees
    // The campaign position, saved and loaded as one 16-byte block.
    uint8_t campaigndone;
    uint8_t pad2ad[3];
    int32_t campaignword;
    int32_t totalscore;
    uint8_t missionnumber;  // 1 = first mission
    int8_t replacements;
    uint8_t pad2ba[2];
    char hostmap[hostmapsize];  // map of a server started from the client
    char teamplay[teamplaysize];
    uint8_t latency;  // centiseconds; the server takes 1-255, so never read as a signed byte
    char teamalloc[teamallocsize];
    uint8_t pad45d[3];
    int32_t reserved460;  // set to 1 at start, unread
    int32_t reserved464;  // set to 1 at start, unread
    int32_t consoleactive;
    int32_t scoreboardshown;
    int32_t movieplaying;
    uint8_t keyboardinput;
    uint8_t pad475[3];
    int32_t windowwidth;
    int32_t windowheight;
    float ambient;
    float xsens;
    float ysens;
    uint8_t xaxis;  // 0 roll, 1 pitch, 2 yaw, 3 throttle
    uint8_t xreverse;
    uint8_t yaxis;
    uint8_t yreverse;
    uint8_t mousebuttonmap[mousebuttoncount];
    uint8_t recentre;
    uint8_t showpointer;
    uint8_t keyboardmode;
    uint8_t recentreinterval;
    uint8_t usepovhat;
    uint8_t joyaxes[joyaxismapsize];
    uint8_t joyreverse[joyaxismapsize];
    uint8_t joybuttons[joybuttonmapsize];
    uint8_t reserved4b0[12];
    char keys[keycount];  // not NUL-terminated
    uint8_t reserved4c8[32];
    int32_t reserved4e8[4];  // 32767 each in a fresh record
    int32_t reserved4f8[4];
    int32_t reserved508[4];
    uint8_t reserved518[16];
    int32_t joystickmode;
    int32_t virtualcockpit;
    int32_t padlock;
    int32_t shotnumber;      // next screenshot file
    int32_t cameradistance;  // 5..59
    int32_t flashtime;       // centiseconds, 0 none
    int32_t ffgain;          // 0..100
    uint8_t reserved544;
    char world[worldsize];  // map of the current world
    uint8_t pad645[3];
    int32_t lastheard;  // centiseconds
    int32_t lastshipsend;
    int32_t shipstatemark;
    int32_t loopstarttime;         // centiseconds: the clock when the frame loop started
    int32_t volumes[volumecount];  // the launcher's audio switches, 0 or launchervolume
    uint8_t usesound;
    uint8_t fullscreen;
    uint8_t music;
    uint8_t cdmusic;
    uint8_t autoload;
    uint8_t autosave;
    uint8_t warppointer;
    uint8_t pad66b;
    int32_t dynamiclights;  // 0..7
    int32_t textureformat;  // glrgba or glrgba4
    int32_t minfilter;      // gllinearmipmapnearest or gllinearmipmaplinear
    uint8_t dualpass;
    uint8_t interleaved;
    uint8_t fog;  // 0 none, 1 pretty, 2 ugly
    uint8_t gl12;
    uint8_t fmv;
    uint8_t animatetextures;
    uint8_t nosend;
    uint8_t demorecording;
    uint8_t demoplaying;
    uint8_t shamelessplug;
    int8_t bluescreen;
    uint8_t pad683;
    int32_t mainfired;
    int32_t secondaryfired;
    int32_t enemyhits;
    int32_t enemykills;
    int32_t friendlyhits;
    int32_t friendlykills;
    int32_t timeontarget;  // copy of gametime
};

// The campaign block starts at `campaigndone` and is saved on its own.
constexpr size_t campaignoffset = 0x2AC;
constexpr size_t campaignsize = 16;

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the record is stored little-endian as it stands in memory");
static_assert(sizeof(float) == 4, "f32 fields");
static_assert(sizeof(PilotConfig) == configrecordsize, "default.cfg is 1,696 bytes");
static_assert(offsetof(PilotConfig, savename) == 0x00B);
static_assert(offsetof(PilotConfig, datapath) == 0x01B);
static_assert(offsetof(PilotConfig, serverhost) == 0x06B);
static_assert(offsetof(PilotConfig, reserved16b) == 0x16B);
static_assert(offsetof(PilotConfig, team) == 0x26B);
static_assert(offsetof(PilotConfig, vehicle) == 0x26C);
static_assert(offsetof(PilotConfig, keymenu) == 0x270);
static_assert(offsetof(PilotConfig, chaseview) == 0x278);
static_assert(offsetof(PilotConfig, flybyview) == 0x27C);
static_assert(offsetof(PilotConfig, viewslot) == 0x280);
static_assert(offsetof(PilotConfig, spintarget) == 0x28C);
static_assert(offsetof(PilotConfig, paused) == 0x294);
static_assert(offsetof(PilotConfig, chatmode) == 0x29C);
static_assert(offsetof(PilotConfig, mouselook) == 0x2A0);
static_assert(offsetof(PilotConfig, viewpitch) == 0x2A4);
static_assert(offsetof(PilotConfig, campaigndone) == campaignoffset);
static_assert(offsetof(PilotConfig, campaignword) == 0x2B0);
static_assert(offsetof(PilotConfig, totalscore) == 0x2B4);
static_assert(offsetof(PilotConfig, missionnumber) == 0x2B8);
static_assert(offsetof(PilotConfig, replacements) == 0x2B9);
static_assert(offsetof(PilotConfig, hostmap) == campaignoffset + campaignsize);
static_assert(offsetof(PilotConfig, teamplay) == 0x3BC);
static_assert(offsetof(PilotConfig, latency) == 0x40C);
static_assert(offsetof(PilotConfig, teamalloc) == 0x40D);
static_assert(offsetof(PilotConfig, reserved460) == 0x460);
static_assert(offsetof(PilotConfig, consoleactive) == 0x468);
static_assert(offsetof(PilotConfig, movieplaying) == 0x470);
static_assert(offsetof(PilotConfig, keyboardinput) == 0x474);
static_assert(offsetof(PilotConfig, windowwidth) == 0x478);
static_assert(offsetof(PilotConfig, windowheight) == 0x47C);
static_assert(offsetof(PilotConfig, ambient) == 0x480);
static_assert(offsetof(PilotConfig, ysens) == 0x488);
static_assert(offsetof(PilotConfig, xaxis) == 0x48C);
static_assert(offsetof(PilotConfig, yreverse) == 0x48F);
static_assert(offsetof(PilotConfig, mousebuttonmap) == 0x490);
static_assert(offsetof(PilotConfig, recentre) == 0x493);
static_assert(offsetof(PilotConfig, recentreinterval) == 0x496);
static_assert(offsetof(PilotConfig, usepovhat) == 0x497);
static_assert(offsetof(PilotConfig, joyaxes) == 0x498);
static_assert(offsetof(PilotConfig, joyreverse) == 0x49E);
static_assert(offsetof(PilotConfig, joybuttons) == 0x4A4);
static_assert(offsetof(PilotConfig, keys) == 0x4BC);
static_assert(offsetof(PilotConfig, reserved4e8) == 0x4E8);
static_assert(offsetof(PilotConfig, reserved508) == 0x508);
static_assert(offsetof(PilotConfig, joystickmode) == 0x528);
static_assert(offsetof(PilotConfig, shotnumber) == 0x534);
static_assert(offsetof(PilotConfig, cameradistance) == 0x538);
static_assert(offsetof(PilotConfig, flashtime) == 0x53C);
static_assert(offsetof(PilotConfig, ffgain) == 0x540);
static_assert(offsetof(PilotConfig, reserved544) == 0x544);
static_assert(offsetof(PilotConfig, world) == 0x545);
static_assert(offsetof(PilotConfig, lastheard) == 0x648);
static_assert(offsetof(PilotConfig, loopstarttime) == 0x654);
static_assert(offsetof(PilotConfig, volumes) == 0x658);
static_assert(offsetof(PilotConfig, usesound) == 0x664);
static_assert(offsetof(PilotConfig, warppointer) == 0x66A);
static_assert(offsetof(PilotConfig, dynamiclights) == 0x66C);
static_assert(offsetof(PilotConfig, textureformat) == 0x670);
static_assert(offsetof(PilotConfig, minfilter) == 0x674);
static_assert(offsetof(PilotConfig, dualpass) == 0x678);
static_assert(offsetof(PilotConfig, fog) == 0x67A);
static_assert(offsetof(PilotConfig, nosend) == 0x67E);
static_assert(offsetof(PilotConfig, demoplaying) == 0x680);
static_assert(offsetof(PilotConfig, bluescreen) == 0x682);
static_assert(offsetof(PilotConfig, mainfired) == 0x684);
static_assert(offsetof(PilotConfig, timeontarget) == 0x69C);

// The one record of the program; it lives for the whole run.
extern PilotConfig config;

extern const char configfilename[];  // "default.cfg"

// Start-up defaults, then the settings file (`readinifile`).
void setconfigdefaults();
// The start-up defaults alone: the pilot's name, the window, the server
// options (map, team play, latency 75, allocation) and the others set before
// the settings file is first read, and the launcher's three volumes all on.
// The launcher starts from these too.
void setstartupdefaults();

// Reads up to 1,696 bytes of the file over `config` (a short file replaces
// only its leading bytes), then makes the record safe to use: text fields
// NUL-terminated, indexes and floats in range, the words the front end draws
// printable ASCII (a bad one falls back to its default).
// When the file does not open or cannot be read: the missing-file defaults,
// result 0.
int loadconfig(const char *filename);

// Writes the 1,696 bytes of `config` through a temporary file beside the file
// that is then renamed over it, so a crash never leaves half a record. A
// symbolic link is written through: the file it names is replaced and the
// link stays. An existing file that is not writable, or a pipe, a device or
// a directory where the links end, is left alone and the refusal logged.
// 1 on success; on failure `why`, when given, holds the reason as logged.
int saveconfig(const char *filename, std::string *why = nullptr);

// The same on any record (the launcher and the tests use these).
int readconfigfile(PilotConfig *c, const char *filename);
int writeconfigfile(const PilotConfig *c, const char *filename, std::string *why = nullptr);
// Writes a settings file whole through replacekeptfile
// (formats/replacefile.h), beside the target of its links: the settings
// files have fixed names, so a link standing there is the player's own
// arrangement and stays a link. A file that is not writable, and anything
// that is no regular file, is left as it is; every save that fails is logged ("config: <reason>, not
// saved"). Result 1 on success; on failure `why`, when given, holds the
// reason as logged ("default.cfg is not writable", "... is not a regular
// file", "... could not be written (<system's reason>)", "cannot follow the
// links of ..."), for a program that shows it to the player.
int writesettingsfile(const char *filename, const void *bytes, size_t size, std::string *why = nullptr);
void setmissingfiledefaults(PilotConfig *c);
// Copies at most size - 1 characters of src and always terminates dst.
void copytext(char *dst, size_t size, const char *src);
// NUL-terminates every text field and puts every index and float back in
// range; a word the front end draws (the pilot's name, the save name, the
// server's host, and the server's map and team words) that holds a byte
// outside printable ASCII, or a server word that is empty, takes its
// default. Each change is logged.
void checkconfig(PilotConfig *c);

// Start-up steps of the client around the asset loading, in the order it
// calls them:
// before "default.cfg" is read: run-state, mouse, key and joystick defaults.
void resetrunstate();
// "default.cfg" when `autoload` is on, then the settings file again (which
// wins); keys upper-cased; no demo recording, keyboard axes off. Keeps the
// steering read (`keyboardmode`, the launcher's "Steer With") and
// `joystickmode` for the exit.
void loadpilotsettings();
// The exit's "default.cfg": `config` as it stands, but with the steering
// loadpilotsettings read. K steers by keyboard for the run only; the
// launcher's choice is the lasting one. J's joystick flight lasts; a run
// that found no joystick (`joystickfound` 0) could not fly it, and keeps the
// joystick mode it read for a start that has the stick again. 1 on success.
int savepilotsettings(const char *filename, int joystickfound);
// after the models are built: every view mode and overlay off.
void resetviewstate();
// at the end of asset loading: the -shipnum and -teamnum options (1..6, 0 = absent).
void applypilotoptions(int shipnum, int teamnum);
// after asset loading, before the frame loop: the front end takes over.
void resetafterloading();
