// The 3-D sound mixer the client plays its effects through, over OpenAL Soft.
//
// One mixer owns up to 24 channels, each an OpenAL source. Waves are PCM
// ".wav" files (8 or 16 bits, mono or stereo) loaded into memory without a
// mixer and handed to the mixer's buffers on their first play. A listener
// follows the camera; positioned plays fall off linearly between a near and a
// far distance.
//
// A channel handle names a channel and the generation of its hand-out: each
// FindChannel bumps the channel's generation, so a handle kept by a sound
// whose channel has since been given to another sound no longer matches, and
// every call with it (stop, move, volume, pitch) does nothing and "is done"
// answers yes. Handle 0 is no channel.
//
// With no audio device QMDX_InitEx logs the fact and returns no mixer; every
// call accepts the missing mixer and does nothing, so the game runs silent.
// Nothing here is thread-safe: the client calls it from its frame loop.
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

// Limits of the sound layer.
constexpr int soundmaxchannels = 24;             // one OpenAL source each
constexpr uint32_t soundconfigsize = 64;         // bytes of SoundMixerConfig
constexpr uint32_t sounddistancemapsize = 16;    // bytes of SoundDistanceMap
constexpr size_t soundmaxwavebytes = 32u << 20;  // larger files are refused
constexpr uint32_t soundminrate = 1000;          // samples per second
constexpr uint32_t soundmaxrate = 192000;
constexpr float soundmaxpitch = 16.0f;  // frequency / the wave's rate
constexpr int soundmaxloops = 64;       // repeats queued by one play
constexpr int soundloglinebytes = 512;
// The gain of the whole mix (the listener's), -12 dB: effects are made
// to peak near full scale, so a few starting together (a connection's
// beeps, a salvo and its hits, explosions near the eye over the music)
// would clip without room for about four of them at once. OpenAL Soft's
// output limiter, where it has one, eases anything beyond that.
constexpr float soundmixgain = 0.25f;
// The music source's own gain within the mix: the music sits under the
// effects. The tracks are dense (RMS about a sixth of full scale) while a
// shot is short, so at the effects' gain, or above it, the pilot's own gun
// fired twice a second barely rose over the music. At 0.7 the music is
// heard near -35 dB RMS and the held gun stands about 10 dB over it.
constexpr float soundmusicgain = 0.7f;

// Configuration flags (SoundMixerConfig::flags).
constexpr uint32_t soundprimarybuffer = 0x01;  // accepted; OpenAL has no primary buffer

// QMDX_OpenChannel flags.
constexpr int soundopenone = 0x00;  // open the named channel number
constexpr int soundopenall = 0x01;  // open every channel

// QMDX_FindChannel flags.
constexpr int soundfindfree = 0x00;  // a channel that is not playing, else none
constexpr int soundfindlru = 0x02;   // else the channel whose hand-out is oldest

// Flags of the setters (volume, distance mapping, source position, frequency)
// and of QMDX_StopChannel. A setting given for the next play lasts for that
// one play; a play given nothing falls back to the mixer's defaults (full
// volume, the default mapping, the wave's own rate, at the listener).
constexpr int soundsetall = 0x01;   // every channel, and the default of later plays
constexpr int soundsetnext = 0x08;  // kept for the channel's next play
constexpr int soundsetnow = 0x10;   // applied to the sound on the channel now
// A setter flag word with neither soundsetnext nor soundsetall applies now.

// QMDX_PlayEx flags.
constexpr int soundplaypositioned = 0x01;  // from the channel's source position
constexpr int soundplayatlistener = 0x20;  // at the listener, no distance fall-off

// QMDX_OpenWave flags.
constexpr int soundwavefromfile = 0x01;

// The 16-word configuration block of QMDX_InitEx.
struct SoundMixerConfig {
    uint32_t size;      // soundconfigsize
    uint32_t flags;     // soundprimarybuffer or 0
    uint32_t channels;  // 1 to soundmaxchannels
    uint32_t reserved[13];
};
static_assert(sizeof(SoundMixerConfig) == soundconfigsize, "16 words");

// The distance law of a channel: full volume up to near, silent beyond far,
// linear in between (scale 1.0; a larger scale falls faster).
struct SoundDistanceMap {
    uint32_t size;  // sounddistancemapsize
    float near;
    float far;
    float scale;
};
static_assert(sizeof(SoundDistanceMap) == sounddistancemapsize, "4 words");

struct SoundMixer;
struct SoundWave;

// What a loaded wave holds.
struct SoundWaveInfo {
    int channels;     // 1 or 2
    int bits;         // 8 or 16
    int rate;         // samples per second
    uint32_t frames;  // samples per channel
};

// Where the layer's log lines go (platform/ cannot call the client's debug
// output); the default, null, drops them.
using SoundLog = void (*)(const char *line);
void soundmixersetlog(SoundLog log);

// Opens the default audio device with the block's channel count. Returns
// null when the block is refused, a mixer is already open, or there is no
// device (logged: the game then runs silent).
SoundMixer *QMDX_InitEx(const SoundMixerConfig *config);
// 1 resumes the device's output, 0 pauses it.
int QMDX_Activate(SoundMixer *mixer, int active);
// Opens the channel numbered `channel` (soundopenone) or all (soundopenall);
// only open channels are handed out.
int QMDX_OpenChannel(SoundMixer *mixer, int channel, int flags);
// A handle for the next play: a channel that is not playing (the one idle
// longest), or with soundfindlru, when all are busy, the channel handed out
// longest ago, whose sound stops. 0 when there is none. `preference` is not
// used.
int QMDX_FindChannel(SoundMixer *mixer, int flags, const void *preference);
// Volume 0 (silent) to 32767 (full).
int QMDX_SetVolume(SoundMixer *mixer, int channel, int flags, int volume);
int QMDX_SetDistanceMapping(SoundMixer *mixer, int channel, int flags, const SoundDistanceMap *map);
// The wave's playback rate in samples per second; 0 or less restores the
// wave's own rate.
int QMDX_SetFrequency(SoundMixer *mixer, int channel, int flags, int frequency);
int QMDX_SetSourcePosition(SoundMixer *mixer, int channel, int flags, const float position[3]);

int QMDX_SetListenerPosition(SoundMixer *mixer, const float position[3], int flags);
// Forward need not be a unit vector nor square to up; 0 (orientation kept)
// when forward is zero or up lies along it.
int QMDX_SetListenerOrientation(SoundMixer *mixer, const float forward[3], const float up[3], int flags);
// For the Doppler shift, against OpenAL's speed of sound (343.3 units).
int QMDX_SetListenerVelocity(SoundMixer *mixer, const float velocity[3], int flags);

// Loads a PCM ".wav" file (flags soundwavefromfile). The mixer and the
// instance are not needed. Returns null (logged) for a file that cannot be
// read or is not an 8- or 16-bit mono or stereo PCM wave.
SoundWave *QMDX_OpenWave(SoundMixer *mixer, const char *name, void *instance, int flags);
// Stops every channel playing the wave, then releases it.
int QMDX_FreeWave(SoundMixer *mixer, SoundWave *wave);
// Starts the wave on the channel, stopping what it played. loops: -1 repeats
// until stopped, 0 plays once, n plays n more times (at most soundmaxloops).
int QMDX_PlayEx(SoundMixer *mixer, int channel, int flags, SoundWave *wave, int loops, const void *params);
int QMDX_StopChannel(SoundMixer *mixer, int channel, int flags);
// Nonzero when the handle's sound has finished, was stopped, or the channel
// has been handed to another sound since; 0 while it plays.
int QMDX_IsChannelDone(SoundMixer *mixer, int channel);

// Beyond the mixer's own calls: closing it (tests, program end), moving a
// playing sound onto the listener, and waves from memory (the parser behind
// QMDX_OpenWave).
void soundmixerclose(SoundMixer *mixer);
// Moves the sound playing on the channel onto the listener, where a play at
// the listener puts it: it goes wherever the listener goes until a source
// position is set again. 0 for a stale handle or no mixer.
int soundchannelonlistener(SoundMixer *mixer, int channel);
SoundWave *soundwavefrommemory(const void *bytes, size_t size, const char *name);
int soundwaveinfo(const SoundWave *wave, SoundWaveInfo *info);

// The music stream: one source beside the effect channels that plays a run of
// waves back to back with no gap (the virtual disc's tracks). It sits on the
// listener at full volume. A new run replaces the old one.
// Queues the waves in order and starts; 0 (nothing plays) without a mixer or
// when a wave cannot be queued. The waves must outlive the run or a stop.
int soundstreamplay(SoundMixer *mixer, SoundWave *const *waves, int count);
void soundstreamstop(SoundMixer *mixer);
// Frames of the run played so far; -1 when the run has ended or none was
// started.
long soundstreamposition(SoundMixer *mixer);

}  // namespace platform
