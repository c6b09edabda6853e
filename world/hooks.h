// Calls from the world up into the program around it. The world never
// includes client headers: the client fills this table at start (all of it,
// once, in client/seams.cpp), and every hook does nothing until then, so the
// world runs on its own in tests and tools. Later parts of the world add
// their hooks here.
#pragma once

#include <cstdint>

#include "world/vector.h"

struct Sound;  // the client's sound record, opaque to the world

// Do-nothing defaults of the pilot and ship hooks.
namespace hookdefaults {
inline Sound *newsound(const char *, int, int, float, float) { return nullptr; }
inline void deletesound(Sound *) {}
inline void placesound(Sound *, float, float, float) {}
inline void playsound(Sound *, int, float, float, float, int) {}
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
inline void clearlights() {}
inline void loadingline() {}
inline void startmapchosen(const char *) {}
inline void stopeffect(int) {}
inline void runengine(Sound *, int, int, float, float, float) {}
inline void ffplay(const char *, int) {}
inline void ffstop(const char *) {}
inline void ffplaydir(const char *, int, int, int) {}
inline void ffplaygain(const char *, int, int) {}
inline void ffsetgain(int, int) {}
inline int demoplaying() { return 0; }
inline int demorecording() { return 0; }
inline void demostep() {}
inline void recorddestroyed(int) {}
inline void recordautocannonfire(int, int, int) {}
inline void senddestroyed() {}
inline void sendpupgrab(int) {}
inline void sendteleport(int, int) {}
inline void sendautocannonfire(int, int) {}
inline void countstat(int) {}
inline void localdeath() {}
inline void localrespawn(int) {}
inline void setflashtime(int32_t) {}
inline void lostreplacement() {}
inline void jumpmovie() {}
inline int32_t clocknow() { return -1; }
inline void afterjump() {}
inline int viewangles(float *, float *) { return 0; }
inline void beginmissile(int) {}
inline void addmissile(int, int) {}
inline void endmissile(int) {}
inline void sendnukemissile(float, const Vector &, const Vector &) {}
inline void recordnukemissile(int, float, const Vector &, const Vector &) {}
inline void sendhitnuke(int, float) {}
}  // namespace hookdefaults

// Debriefing statistics of the local pilot, counted through countstat.
enum PilotStat { statenemyhit = 0, statfriendlyhit, statenemykill, statfriendlykill };

struct WorldHooks {
    // The world's own debug lines (the client points it at dprint). Formats
    // are always literals of the world, never outside text.
    void (*dprint)(const char *format, ...) __attribute__((format(printf, 1, 2)));

    // Pilots and ships.
    // A looping or one-shot positional sound of a pilot (file, loop, size,
    // near and far distance); null when the program has no sound.
    Sound *(*newsound)(const char *file, int loop, int size, float nearrange, float farrange) = hookdefaults::newsound;
    // Releases the sound's wave and deletes it (never called with null).
    void (*deletesound)(Sound *sound) = hookdefaults::deletesound;
    // Moves the channel the sound plays on to a point.
    void (*placesound)(Sound *sound, float x, float y, float z) = hookdefaults::placesound;
    // Plays a pilot's own sound (the minigun) at a point of a sphere.
    void (*playsound)(Sound *sound, int sphere, float x, float y, float z, int volume) = hookdefaults::playsound;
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

    // Flight: controls, damage, death, respawn, the player and world steps.
    // The lights of the coming frame are added afresh: the list is emptied.
    void (*clearlights)() = hookdefaults::clearlights;
    // The loading screen's next line while the start world is built.
    void (*loadingline)() = hookdefaults::loadingline;
    // The start world names its map: the pilot settings' world takes it.
    void (*startmapchosen)(const char *name) = hookdefaults::startmapchosen;
    // Stops an effect of the sound table (the engine).
    void (*stopeffect)(int effect) = hookdefaults::stopeffect;
    // A pilot's engine for this step: moves its channel to the point while
    // it still plays, else starts it when the sphere is the local pilot's.
    // For the local pilot only while the fly-by view is on.
    void (*runengine)(Sound *sound, int local, int sphere, float x, float y, float z) = hookdefaults::runengine;
    // Force-feedback effects of the local pilot, by effect name.
    void (*ffplay)(const char *effect, int times) = hookdefaults::ffplay;
    void (*ffstop)(const char *effect) = hookdefaults::ffstop;
    void (*ffplaydir)(const char *effect, int times, int gain, int bearing) = hookdefaults::ffplaydir;
    void (*ffplaygain)(const char *effect, int times, int gain) = hookdefaults::ffplaygain;
    void (*ffsetgain)(int effect, int gain) = hookdefaults::ffsetgain;
    // Whether a demo is playing or being recorded.
    int (*demoplaying)() = hookdefaults::demoplaying;
    int (*demorecording)() = hookdefaults::demorecording;
    // The world step's demo recording and playback turn.
    void (*demostep)() = hookdefaults::demostep;
    // Recorded while a demo is being recorded: a death, a special-weapon
    // event (kind 7 is the off-radar state).
    void (*recorddestroyed)(int slot) = hookdefaults::recorddestroyed;
    void (*recordautocannonfire)(int slot, int target, int kind) = hookdefaults::recordautocannonfire;
    // Sent for the local pilot online: its death, a powerup it took, a jump
    // (sphere 0 before the jump-gate movie, the new sphere after), a
    // special-weapon event.
    void (*senddestroyed)() = hookdefaults::senddestroyed;
    void (*sendpupgrab)(int powerup) = hookdefaults::sendpupgrab;
    void (*sendteleport)(int transport, int sphere) = hookdefaults::sendteleport;
    void (*sendautocannonfire)(int target, int kind) = hookdefaults::sendautocannonfire;
    // One more of a debriefing statistic (PilotStat).
    void (*countstat)(int stat) = hookdefaults::countstat;
    // The local pilot died: the fly-by view, the chase camera back to its
    // start, the flash from now.
    void (*localdeath)() = hookdefaults::localdeath;
    // The local pilot respawned: the view angles and the cockpit back, the
    // outside views off unless a demo plays.
    void (*localrespawn)(int demoplaying) = hookdefaults::localrespawn;
    // The screen flash of the local pilot starts at t.
    void (*setflashtime)(int32_t t) = hookdefaults::setflashtime;
    // The local pilot of a mission used up one replacement; when none is
    // left the mission's debriefing runs.
    void (*lostreplacement)() = hookdefaults::lostreplacement;
    // The jump-gate movie, played to its end (blocking).
    void (*jumpmovie)() = hookdefaults::jumpmovie;
    // The clock read afresh after a blocking screen, cs; negative when the
    // program has no clock (the world then keeps gametime).
    int32_t (*clocknow)() = hookdefaults::clocknow;
    // After the local pilot's jump: the chase camera, the ship-state send
    // and the world syncs start over.
    void (*afterjump)() = hookdefaults::afterjump;
    // The cockpit view's pitch and heading, degrees, each first cut to its
    // remainder modulo 360; 0 without a view.
    int (*viewangles)(float *pitch, float *heading) = hookdefaults::viewangles;

    // Secondary weapons.
    // A missile salvo of a body, in three calls: the salvo begins, each
    // missile launched into its slot is added, and the salvo ends. The
    // client sends the local pilot's salvo online and records every salvo
    // while a demo is being recorded.
    void (*beginmissile)(int owner) = hookdefaults::beginmissile;
    void (*addmissile)(int owner, int slot) = hookdefaults::addmissile;
    void (*endmissile)(int owner) = hookdefaults::endmissile;
    // The local pilot's nuke left the body (its speed, the body's forward and
    // position), online.
    void (*sendnukemissile)(float speed, const Vector &forward, const Vector &position) = hookdefaults::sendnukemissile;
    // A nuke launch, recorded while a demo is being recorded.
    void (*recordnukemissile)(int owner, float speed, const Vector &forward,
                              const Vector &position) = hookdefaults::recordnukemissile;
    // The local pilot's nuke blast swept entry n with this damage, online.
    void (*sendhitnuke)(int entry, float damage) = hookdefaults::sendhitnuke;
};

extern WorldHooks worldhooks;

// Puts every hook back to its do-nothing default.
void resethooks();
