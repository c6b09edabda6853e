// Calls from the world up into the program around it. The world never
// includes client headers: the client fills this table at start, and every
// hook does nothing until then, so the world runs on its own in tests and
// tools. Later parts of the world add their hooks here.
#pragma once

#include <cstdint>

#include "world/vector.h"

struct Sound;  // the client's sound record, opaque to the world

// Do-nothing defaults of the pilot and ship hooks.
namespace hookdefaults {
inline Sound *newsound(const char *, int, int, float, float) { return nullptr; }
inline void deletesound(Sound *) {}
inline void placesound(Sound *, float, float, float) {}
inline uint32_t textureglname(int) { return 0; }
inline void loadsphereskin(const char *) {}
inline void recordleftgame(int) {}
inline void clearviewangles() {}
inline void setchaseview(int) {}
inline const char *versiontext() { return ""; }
inline void playeffect(int, int, float, float, float, int) {}
inline void addlight(float, float, float, int, float, float, float, float) {}
inline void hudmessage(const char *, const char *) {}
inline void clearhudmessages() {}
inline void drawloadingbanner() {}
inline void teamcolour(int, float *) {}
inline int configuredteam() { return 0; }
inline void sendflagdrop(int) {}
inline void sendflagcapture(int) {}
inline void recordflagdrop(int, int) {}
inline void recordpowerupreturn(int) {}
inline void playlocal(int, int) {}
inline void stopsound(Sound *) {}
inline void countfired(int) {}
inline void sendshellevent(int, const Vector &, const Vector &) {}
inline void recordshellevent(int, int, const Vector &, const Vector &) {}
inline void sendhittarget(int, int) {}
inline void sendbasedamage(int, int32_t) {}
inline void sendteamchange(int) {}
inline void rundebrief(int) {}
inline int menuactive() { return 0; }
inline void startvictoryrecording() {}
}  // namespace hookdefaults

struct WorldHooks {
    // The world's own debug lines (the client points it at dprint). Formats
    // are always literals of the world, never outside text.
    void (*dprint)(const char *format, ...) __attribute__((format(printf, 1, 2)));
    // The game-event callback, for the mission's timed events until the
    // world performs game events itself.
    void (*gcb)(int8_t id, int8_t eventtype, int32_t target, int32_t quantity);

    // Pilots and ships.
    // A looping or one-shot positional sound of a pilot (file, loop, size,
    // near and far distance); null when the program has no sound.
    Sound *(*newsound)(const char *file, int loop, int size, float nearrange,
                       float farrange) = hookdefaults::newsound;
    // Releases the sound's wave and deletes it (never called with null).
    void (*deletesound)(Sound *sound) = hookdefaults::deletesound;
    // Moves the channel the sound plays on to a point.
    void (*placesound)(Sound *sound, float x, float y, float z) = hookdefaults::placesound;
    // GL name of the texture table entry (team textures are 0..6); 0 = none.
    uint32_t (*textureglname)(int index) = hookdefaults::textureglname;
    // The local pilot entered a sphere: bind the sphere skin and load the
    // texture file named by the sphere's label.
    void (*loadsphereskin)(const char *label) = hookdefaults::loadsphereskin;
    // A pilot left its slot: recorded while a demo is being recorded.
    void (*recordleftgame)(int slot) = hookdefaults::recordleftgame;
    // A player record was built: the pilot settings' view pitch and heading
    // go back to 0.
    void (*clearviewangles)() = hookdefaults::clearviewangles;
    // The local pilot was created: the chase view setting takes the value.
    void (*setchaseview)(int on) = hookdefaults::setchaseview;
    // The program's version text for the status banner.
    const char *(*versiontext)() = hookdefaults::versiontext;

    // Places: rocks, spheres, gates, powerups, flags and map loading.
    // Plays an effect of the sound table in a sphere at a point.
    void (*playeffect)(int effect, int sphere, float x, float y, float z, int volume) = hookdefaults::playeffect;
    // A dynamic light for this frame at a point of a sphere.
    void (*addlight)(float x, float y, float z, int sphere, float r, float g, float b,
                     float alpha) = hookdefaults::addlight;
    // A two-line HUD message (sender, text).
    void (*hudmessage)(const char *sender, const char *text) = hookdefaults::hudmessage;
    // Both HUD message lines empty, their time stamps far in the past.
    void (*clearhudmessages)() = hookdefaults::clearhudmessages;
    // The progress banner shown while a map loads.
    void (*drawloadingbanner)() = hookdefaults::drawloadingbanner;
    // The mean colour of team texture 0..6 into rgb; left alone without one.
    void (*teamcolour)(int team, float *rgb) = hookdefaults::teamcolour;
    // The team of the pilot settings (a map's team 7 means the next one).
    int (*configuredteam)() = hookdefaults::configuredteam;
    // The local pilot dropped or took flag n online.
    void (*sendflagdrop)(int flag) = hookdefaults::sendflagdrop;
    void (*sendflagcapture)(int flag) = hookdefaults::sendflagcapture;
    // Recorded while a demo is being recorded: a flag drop, a powerup's return.
    void (*recordflagdrop)(int carrier, int flag) = hookdefaults::recordflagdrop;
    void (*recordpowerupreturn)(int index) = hookdefaults::recordpowerupreturn;

    // Weapons, scoring and game events.
    // Plays an effect of the sound table at the listener (interface sounds).
    void (*playlocal)(int effect, int volume) = hookdefaults::playlocal;
    // Stops the channel a pilot's own sound plays on (never called with null).
    void (*stopsound)(Sound *sound) = hookdefaults::stopsound;
    // The local pilot fired: the gun (0) or a secondary (1), counted for the
    // debriefing statistics.
    void (*countfired)(int secondary) = hookdefaults::countfired;
    // The local pilot's shell left from a slot, online.
    void (*sendshellevent)(int slot, const Vector &forward, const Vector &position) = hookdefaults::sendshellevent;
    // A shell launch, recorded while a demo is being recorded.
    void (*recordshellevent)(int owner, int slot, const Vector &forward,
                             const Vector &position) = hookdefaults::recordshellevent;
    // The local pilot's projectile hit entry n with a hit code, online.
    void (*sendhittarget)(int entry, int code) = hookdefaults::sendhittarget;
    // The local pilot's shell struck a conversion base, online.
    void (*sendbasedamage)(int flag, int32_t damage) = hookdefaults::sendbasedamage;
    // The local pilot changed team, online.
    void (*sendteamchange)(int team) = hookdefaults::sendteamchange;
    // The front end leaves the game for the mission debriefing (menu input
    // 1), with the mission's success.
    void (*rundebrief)(int success) = hookdefaults::rundebrief;
    // 1 while the front end's menu is up.
    int (*menuactive)() = hookdefaults::menuactive;
    // Opens the demo recording "VICTORY" and starts recording.
    void (*startvictoryrecording)() = hookdefaults::startvictoryrecording;
};

extern WorldHooks worldhooks;

// Puts every hook back to its do-nothing default.
void resethooks();
