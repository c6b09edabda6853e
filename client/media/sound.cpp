// The sound effects over the mixer layer: the effect table, the plays of
// `Sound`, the listener, and the world's sound hooks.
#include "client/media/sound.h"

#include <cmath>
#include <cstring>

#include "client/config/dprint.h"
#include "client/config/inifile.h"
#include "client/config/pilotconfig.h"
#include "client/render/camera.h"
#include "world/player.h"
#include "world/soundslots.h"
#include "world/tables.h"

using namespace platform;

Sound *sounds[soundslots];
SoundMixer *mixer;
SoundDistanceMap distancemap = {sounddistancemapsize, sounddefaultnear, sounddefaultfar, 1.0f};
float sourcepos[3];
float listenerpos[3];
float listenerfwd[3] = {0.0f, 0.0f, -1.0f};
float listenerup[3] = {0.0f, 1.0f, 0.0f};
float listenervel[3];

namespace {

// The effects loaded at start-up, by slot.
struct EffectEntry {
    int slot;
    const char *file;
    int loop;
    float nearrange, farrange;
};

const EffectEntry effecttable[] = {
    {soundshell, "shell.wav", 0, 10, 150},
    {soundrocket, "rocket.wav", 0, 10, 150},
    {soundshield, "shield.wav", 0, 10, 150},
    {soundcannon, "cannon2a.wav", 0, 10, 150},
    {soundexplosion, "explode2b.wav", 0, 60, 400},
    {soundmissile, "missle1a.wav", 0, 10, 200},
    {soundimpact, "shield2a.wav", 0, 5, 100},
    {soundengine, "engine.wav", 1, 10, 150},
    {soundbeep, "beep.wav", 0, 10, 150},
    {soundboop, "boop.wav", 0, 10, 150},
    {soundnuke, "nuke-8.wav", 0, 300, 500},
    {soundteleport, "teleport.wav", 0, 10, 250},
    {soundhive, "hive-8.wav", 0, 10, 250},
    {soundmsn, "meson-8.wav", 0, 10, 250},
    {soundshieldwarning, "warnshield-8.wav", 0, 10, 150},
    {soundpickup, "pickup1-11.wav", 0, 10, 100},
    {soundpowerup, "pupin-8.wav", 0, 10, 200},
    {soundemd, "emp-8.wav", 0, 10, 150},
    {soundkill, "targdestroy.wav", 0, 10, 150},
    {sounddepleted, "weapondepleted.wav", 0, 10, 150},
};

int soundon() { return config.usesound != 0; }

// The sphere the local pilot is in; sounds of any other sphere are not heard.
int localsphere() {
    if (myid > 0 && myid < playerslots && players[myid]) return players[myid]->spherenum;
    return myspherenum;
}

Sound *effectat(int effect) {
    if (effect < 0 || effect >= soundslots) return nullptr;
    return sounds[effect];
}

// Within this of the local pilot's ship a sound is on the ship itself: its
// ball and the widest ball of a projectile that can touch it.
constexpr float ownshipreach = 2.0f;

// A sound of the local pilot's own ship while his ear sits in its cockpit:
// his gun, launches and autocannon, the hits on him, his impacts, pickups
// and jumps. The listener travels with the ship, so a source left at the
// world point where the sound began falls behind the moving ear within the
// sound's length and pans to whichever side the ship drifts or turns from
// it (his held gun came several dB louder from the left). Such a sound plays
// on the listener instead, straight ahead and at the full volume it had
// there. The ship moves during the step that plays the sound, so the reach
// grows by that step's travel.
int ownship(int sphere, float x, float y, float z) {
    if (config.chaseview || config.orbitview || config.flybyview) return 0;
    if (!validpilot(myid) || !players[myid] || sphere != players[myid]->spherenum) return 0;
    const Player &me = *players[myid];
    float reach = ownshipreach + std::fabs(me.speed * framescale);
    float dx = x - me.ship.position.x, dy = y - me.ship.position.y, dz = z - me.ship.position.z;
    return dx * dx + dy * dy + dz * dz <= reach * reach;
}

// A volume of 0..127 in the mixer's units.
int mixervolume(int volume) {
    if (volume < 0) volume = 0;
    if (volume > 127) volume = 127;
    return volume * soundvolumestep;
}

}  // namespace

Sound::Sound(const char *file, int loop, int, float nearrange, float farrange) {
    if (!soundon()) return;
    this->loop = uint8_t(loop != 0);
    this->nearrange = nearrange;
    this->farrange = farrange;
    wave = QMDX_OpenWave(nullptr, file, nullptr, soundwavefromfile);
}

void Sound::updatelistener() {
    QMDX_SetListenerOrientation(mixer, listenerfwd, listenerup, 0);
    QMDX_SetListenerPosition(mixer, listenerpos, 0);
    QMDX_SetListenerVelocity(mixer, listenervel, 0);
}

void Sound::playat(int sphere, float x, float y, float z, int) {
    if (!soundon()) return;
    updatelistener();
    if (sphere != localsphere() || !wave) return;
    source[0] = x;
    source[1] = y;
    source[2] = z;
    channel = QMDX_FindChannel(mixer, soundfindlru, nullptr);
    if (ownship(sphere, x, y, z)) {
        QMDX_PlayEx(mixer, channel, soundplayatlistener, wave, loop ? -1 : 0, nullptr);
        return;
    }
    distancemap.near = nearrange;
    distancemap.far = farrange;
    QMDX_SetDistanceMapping(mixer, channel, soundsetnext | soundsetnow, &distancemap);
    QMDX_SetSourcePosition(mixer, channel, soundsetnext | soundsetnow, source);
    QMDX_PlayEx(mixer, channel, soundplaypositioned, wave, loop ? -1 : 0, nullptr);
}

void Sound::playlocal(int volume) {
    if (!soundon()) return;
    updatelistener();
    if (!wave) return;
    channel = QMDX_FindChannel(mixer, soundfindlru, nullptr);
    QMDX_SetSourcePosition(mixer, channel, soundsetnext | soundsetnow, listenerpos);
    QMDX_SetVolume(mixer, channel, soundsetnext | soundsetnow, mixervolume(volume));
    QMDX_PlayEx(mixer, channel, soundplayatlistener, wave, loop ? -1 : 0, nullptr);
}

void Sound::playvolume(int volume) {
    if (!soundon() || !wave) return;
    channel = QMDX_FindChannel(mixer, soundfindlru, nullptr);
    QMDX_SetVolume(mixer, channel, soundsetnext | soundsetnow, mixervolume(volume));
    QMDX_PlayEx(mixer, channel, soundplayatlistener, wave, loop ? -1 : 0, nullptr);
}

void Sound::playlooped(int volume, int loop) {
    if (!soundon()) return;
    this->loop = uint8_t(loop != 0);
    playlocal(volume);
}

// A channel handed to another sound since this one's play carries a newer
// generation: the mixer ignores the stale handle, so nothing else stops.
void Sound::stop() {
    if (!soundon() || channel == 0) return;
    QMDX_StopChannel(mixer, channel, 0);
}

void Sound::freewave() {
    if (!soundon() || !wave) return;
    QMDX_FreeWave(mixer, wave);
    wave = nullptr;
    channel = 0;
}

void Sound::setvolume(int volume) {
    if (!soundon()) return;
    updatelistener();
    QMDX_SetVolume(mixer, channel, soundsetnow, mixervolume(volume));
    this->volume = volume;
}

void Sound::setfrequency(int frequency) {
    if (!soundon()) return;
    updatelistener();
    QMDX_SetFrequency(mixer, channel, soundsetnow, frequency);
}

void Sound::setpan() { dprint("shouldn't see this setpan\n"); }

// A sound on the local pilot's own ship follows him whichever view it began
// in: in the cockpit it sits on his ear, as it would have begun there (a
// burst begun in the chase view and left at its last point would fall
// behind the ear and pan to one side for the rest of the burst); in any
// other view it moves with the ship.
void Sound::place(float x, float y, float z) {
    if (!soundon() || channel == 0) return;
    if (ownship(localsphere(), x, y, z)) {
        soundchannelonlistener(mixer, channel);
        return;
    }
    sourcepos[0] = x;
    sourcepos[1] = y;
    sourcepos[2] = z;
    QMDX_SetSourcePosition(mixer, channel, soundsetnow, sourcepos);
}

int Sound::done() const { return channel == 0 || QMDX_IsChannelDone(mixer, channel); }

namespace {

// The mixer's own lines ("no audio device, running silent", a refused wave)
// belong in "debug.out" with the rest of the program's.
void soundlogline(const char *line) { dprint("%s\n", line); }

}  // namespace

void initsound() {
    appenddebugout("init sound\n");
    soundmixersetlog(soundlogline);
    if (!soundon()) return;
    SoundMixerConfig block;
    std::memset(&block, 0, sizeof block);
    block.size = soundconfigsize;
    block.flags = noprimarybuffer ? 0 : soundprimarybuffer;
    block.channels = soundchannels;
    mixer = QMDX_InitEx(&block);
    QMDX_Activate(mixer, 1);
    QMDX_OpenChannel(mixer, 0, soundopenall);
    QMDX_SetVolume(mixer, QMDX_FindChannel(mixer, soundfindlru, nullptr), soundsetall, soundfullmixer);
    distancemap = {sounddistancemapsize, sounddefaultnear, sounddefaultfar, 1.0f};
    QMDX_SetDistanceMapping(mixer, QMDX_FindChannel(mixer, soundfindlru, nullptr), soundsetall, &distancemap);
}

void loadsoundeffects() {
    for (Sound *&s : sounds) {
        if (s) {
            s->freewave();
            delete s;
        }
        s = nullptr;
    }
    for (const EffectEntry &e : effecttable) sounds[e.slot] = new Sound(e.file, e.loop, 0, e.nearrange, e.farrange);
}

void playeffect(int effect, int sphere, float x, float y, float z, int volume) {
    if (Sound *s = effectat(effect)) s->playat(sphere, x, y, z, volume);
}

void playlocaleffect(int effect, int volume) {
    if (Sound *s = effectat(effect)) s->playlocal(volume);
}

void stopeffect(int effect) {
    if (Sound *s = effectat(effect)) s->stop();
}

void closesound() {
    for (Sound *&s : sounds) {
        if (s) {
            s->freewave();
            delete s;
        }
        s = nullptr;
    }
    soundmixerclose(mixer);
    mixer = nullptr;
}

// The world's sound hooks.
Sound *newsound(const char *file, int loop, int size, float nearrange, float farrange) {
    return new Sound(file, loop, size, nearrange, farrange);
}

void deletesound(Sound *sound) {
    sound->freewave();
    delete sound;
}

void placesound(Sound *sound, float x, float y, float z) { sound->place(x, y, z); }

void stopsound(Sound *sound) { sound->stop(); }

// The engine of a pilot loops while it is heard, its channel following the
// ship, and stops once it is not: out of the local pilot's sphere, beyond
// its far distance from the listener (so distant engines hold no channel),
// or the local pilot's own engine outside the fly-by view. A loop has no
// seam to click at, where a restart once the wave ends would.
void runengine(Sound *sound, int local, int sphere, float x, float y, float z) {
    float dx = x - listenerpos[0], dy = y - listenerpos[1], dz = z - listenerpos[2];
    float reach = sound->farrange;
    int heard = (!local || config.flybyview) && sphere == localsphere() && dx * dx + dy * dy + dz * dz < reach * reach;
    if (!heard) {
        if (!sound->done()) sound->stop();
        return;
    }
    if (!sound->done()) {
        sound->place(x, y, z);
        return;
    }
    sound->playat(sphere, x, y, z, 100);
}

void playsound(Sound *sound, int sphere, float x, float y, float z, int volume) {
    sound->playat(sphere, x, y, z, volume);
}

// The camera's listener of this frame becomes the mixer's: every play sends
// it, so sounds are placed and panned from the pilot's eye.
void takelistener(const ListenerView &l) {
    const Vector *from[4] = {&l.position, &l.forward, &l.up, &l.velocity};
    float *to[4] = {listenerpos, listenerfwd, listenerup, listenervel};
    for (int i = 0; i < 4; i++) {
        to[i][0] = from[i]->x;
        to[i][1] = from[i]->y;
        to[i][2] = from[i]->z;
    }
    if (soundon() && mixer) Sound::updatelistener();
}
