// The sound effects: the `Sound` record over one loaded wave, the table of
// effects loaded at start-up, the mixer they play through and the listener
// the camera and HUD move each frame. Everything here does nothing while
// `usesound` is off: no mixer is opened and every call returns at once.
#pragma once
#include <cstdint>

#include "platform/soundmixer.h"

constexpr int soundslots = 30;             // slots of the effect table
constexpr int soundchannels = 24;          // mixer channels opened at start
constexpr int soundfullmixer = 32767;      // volume of the whole mixer
constexpr float sounddefaultnear = 20.0f;  // default distance mapping
constexpr float sounddefaultfar = 200.0f;
constexpr int soundvolumestep = 256;  // a volume of 0..127 times this

struct Sound {
    float nearrange = 0.0f;  // full volume up to here
    float farrange = 0.0f;   // silent beyond here
    uint8_t loop = 0;        // 1: a play repeats the wave until stopped
    int32_t volume = 0;      // last set with setvolume (0..127)
    platform::SoundWave *wave = nullptr;
    float source[3] = {0.0f, 0.0f, 0.0f};  // where the last positioned play was
    int32_t reserved[3] = {0, 0, 0};
    int32_t channel = 0;  // mixer handle of the last play; 0 = none yet

    // Loads the wave (with `usesound`). The loop argument is kept: the
    // engine (loop 1) repeats without a seam while it is heard and the
    // engine hook stops it once it is not; every other sound plays once.
    Sound(const char *file, int loop, int size, float nearrange, float farrange);

    // At a point of a sphere; heard only in the local pilot's sphere.
    void playat(int sphere, float x, float y, float z, int volume);
    // At the listener, with a volume of 0..127.
    void playlocal(int volume);
    void playvolume(int volume);
    void playlooped(int volume, int loop);
    void stop();
    void freewave();
    void setvolume(int volume);
    void setfrequency(int frequency);
    void setpan();
    // Moves the channel of a sound still playing (the engine, the minigun);
    // one on the local pilot's own ship seen from his cockpit goes onto the
    // listener, whatever view it began in.
    void place(float x, float y, float z);
    int done() const;

    // Sends the listener to the mixer, as every play does first.
    static void updatelistener();
};

extern Sound *sounds[soundslots];
extern platform::SoundMixer *mixer;
extern platform::SoundDistanceMap distancemap;
extern float sourcepos[3];

// The listener, written once per frame by the camera and the HUD.
extern float listenerpos[3];
extern float listenerfwd[3];
extern float listenerup[3];
extern float listenervel[3];

// Opens the mixer with all its channels and the default distance mapping.
void initsound();
// Empties the table and loads the effects.
void loadsoundeffects();
// Effect plays by number; a number outside the table or an empty slot plays
// nothing (the numbers can come from the network and from demos).
void playeffect(int effect, int sphere, float x, float y, float z, int volume);
void playlocaleffect(int effect, int volume);
void stopeffect(int effect);
// The world's sound hooks (client/seams.cpp fills them): a pilot's own
// sounds, made, placed, played and stopped through the mixer.
Sound *newsound(const char *file, int loop, int size, float nearrange, float farrange);
void deletesound(Sound *sound);
void placesound(Sound *sound, float x, float y, float z);
void stopsound(Sound *sound);
// The engine of a pilot loops while it is heard, its channel following the
// ship, and stops once it is not.
void runengine(Sound *sound, int local, int sphere, float x, float y, float z);
void playsound(Sound *sound, int sphere, float x, float y, float z, int volume);
// The camera's listener of this frame becomes the mixer's (the camera's
// listenermoved seam).
struct ListenerView;
void takelistener(const ListenerView &listener);
// Closes the mixer and frees the table (tests, between cases).
void closesound();
