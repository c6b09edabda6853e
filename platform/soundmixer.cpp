// The sound mixer over OpenAL Soft. See soundmixer.h for the contract.
#include "platform/soundmixer.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/readablefile.h"

namespace platform {

struct SoundWave {
    SoundWaveInfo info;
    // Samples in the host's byte order, kept after the upload so that a wave
    // outlives a mixer that is closed and opened again.
    std::vector<uint8_t> pcm;
    ALuint buffer;      // 0 until the first play
    SoundMixer *owner;  // the mixer whose device holds `buffer`
};

namespace {

// Settings given for a channel's next play; cleared by the play and by each
// hand-out of the channel (they belonged to the previous holder).
struct NextPlay {
    bool hasposition;
    float position[3];
    bool hasgain;
    float gain;
    bool hasmap;
    SoundDistanceMap map;
    bool hasfrequency;
    int frequency;
};

struct Channel {
    ALuint source;
    bool open;
    // Bumped at each hand-out; handles with another generation are stale.
    // 0 means never handed out, so no handle can name the channel yet.
    uint32_t generation;
    uint64_t handedout;  // mixer clock of the last hand-out (for the LRU choice)
    SoundWave *wave;     // the wave attached to the source, if any
    NextPlay next;
};

// A handle is generation << 5 | (channel index + 1); 24 channels fit in 5 bits
// and the generation keeps the handle a positive int.
constexpr int handleindexbits = 5;
constexpr uint32_t handleindexmask = (1u << handleindexbits) - 1;
constexpr uint32_t maxgeneration = (1u << (31 - handleindexbits)) - 1;
static_assert(soundmaxchannels < int(handleindexmask), "channel index fits the handle");

constexpr int fullvolume = 32767;
constexpr SoundDistanceMap startmap = {sounddistancemapsize, 20.0f, 200.0f, 1.0f};

SoundLog soundlog = nullptr;

__attribute__((format(printf, 1, 2))) void logline(const char *format, ...) {
    if (!soundlog) return;
    char line[soundloglinebytes];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    soundlog(line);
}

}  // namespace

struct SoundMixer {
    ALCdevice *device;
    ALCcontext *context;
    int channelcount;
    Channel channels[soundmaxchannels];
    float defaultgain;
    SoundDistanceMap defaultmap;
    uint64_t clock;
    std::vector<SoundWave *> uploaded;  // waves whose buffers live on this device
    LPALCDEVICEPAUSESOFT pause;
    LPALCDEVICERESUMESOFT resume;
    ALuint stream;                      // the music source; 0 when it could not be made
    std::vector<ALuint> streambuffers;  // buffers of the current run, in play order
};

namespace {

// OpenAL's current context belongs to the process, so one mixer at a time.
SoundMixer *openmixer = nullptr;

bool finite3(const float *v) { return v && std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

bool appliesnow(int flags) { return (flags & soundsetnow) || !(flags & (soundsetnext | soundsetall)); }

int makehandle(int index, uint32_t generation) { return int((generation << handleindexbits) | uint32_t(index + 1)); }

Channel *channelof(SoundMixer *mixer, int handle) {
    if (!mixer || handle <= 0) return nullptr;
    int index = int(uint32_t(handle) & handleindexmask) - 1;
    uint32_t generation = uint32_t(handle) >> handleindexbits;
    if (index < 0 || index >= mixer->channelcount || generation == 0) return nullptr;
    Channel &channel = mixer->channels[index];
    if (!channel.open || channel.generation != generation) return nullptr;
    return &channel;
}

bool playing(const Channel &channel) {
    ALint state = AL_STOPPED;
    alGetSourcei(channel.source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED;
}

bool validmap(const SoundDistanceMap *map) {
    return map && map->size == sounddistancemapsize && std::isfinite(map->near) && std::isfinite(map->far) &&
           std::isfinite(map->scale) && map->near >= 0.0f && map->far > map->near && map->scale >= 0.0f;
}

void applymap(ALuint source, const SoundDistanceMap &map) {
    alSourcef(source, AL_REFERENCE_DISTANCE, map.near);
    alSourcef(source, AL_MAX_DISTANCE, map.far);
    alSourcef(source, AL_ROLLOFF_FACTOR, map.scale);
}

void applyposition(ALuint source, const float *position) {
    static const float origin[3] = {0.0f, 0.0f, 0.0f};
    // No position: the sound sits on the listener, wherever it moves.
    alSourcei(source, AL_SOURCE_RELATIVE, position ? AL_FALSE : AL_TRUE);
    alSourcefv(source, AL_POSITION, position ? position : origin);
}

// The channel's pitch for a playback rate in samples per second; 0 or less is
// the wave's own rate.
void applyfrequency(const Channel &channel, int frequency) {
    float pitch = 1.0f;
    if (frequency > 0 && channel.wave) {
        pitch = float(frequency) / float(channel.wave->info.rate);
        if (pitch > soundmaxpitch) pitch = soundmaxpitch;
        if (pitch < 1.0f / soundmaxpitch) pitch = 1.0f / soundmaxpitch;
    }
    alSourcef(channel.source, AL_PITCH, pitch);
}

// Detaches whatever the channel plays so that its buffer may be deleted.
void clearchannel(Channel &channel) {
    alSourceStop(channel.source);
    alSourcei(channel.source, AL_BUFFER, 0);
    alSourcei(channel.source, AL_LOOPING, AL_FALSE);
    channel.wave = nullptr;
}

bool upload(SoundMixer *mixer, SoundWave *wave) {
    if (wave->owner == mixer && wave->buffer) return true;
    if (wave->owner) return false;  // held by another device: cannot happen with one open mixer
    ALenum format = wave->info.channels == 1 ? (wave->info.bits == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16)
                                             : (wave->info.bits == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16);
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) {
        logline("sound: no buffer for a wave");
        return false;
    }
    alBufferData(buffer, format, wave->pcm.data(), ALsizei(wave->pcm.size()), wave->info.rate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        logline("sound: wave upload failed");
        return false;
    }
    wave->buffer = buffer;
    wave->owner = mixer;
    mixer->uploaded.push_back(wave);
    return true;
}

void releasebuffer(SoundWave *wave) {
    SoundMixer *mixer = wave->owner;
    if (!mixer) return;
    for (int i = 0; i < mixer->channelcount; i++) {
        if (mixer->channels[i].wave == wave) clearchannel(mixer->channels[i]);
    }
    alDeleteBuffers(1, &wave->buffer);
    for (size_t i = 0; i < mixer->uploaded.size(); i++) {
        if (mixer->uploaded[i] == wave) {
            mixer->uploaded[i] = mixer->uploaded.back();
            mixer->uploaded.pop_back();
            break;
        }
    }
    wave->buffer = 0;
    wave->owner = nullptr;
}

// Bounded little-endian reader with a sticky error flag: once a read would
// pass the end, every later read gives 0 and `bad` stays set.
struct ByteReader {
    const uint8_t *bytes;
    size_t size;
    size_t pos;
    bool bad;

    bool need(size_t n) {
        if (bad || pos > size || n > size - pos) {
            bad = true;
            return false;
        }
        return true;
    }
    uint32_t u16() {
        if (!need(2)) return 0;
        uint32_t v = uint32_t(bytes[pos]) | uint32_t(bytes[pos + 1]) << 8;
        pos += 2;
        return v;
    }
    uint32_t u32() {
        if (!need(4)) return 0;
        uint32_t v = uint32_t(bytes[pos]) | uint32_t(bytes[pos + 1]) << 8 | uint32_t(bytes[pos + 2]) << 16 |
                     uint32_t(bytes[pos + 3]) << 24;
        pos += 4;
        return v;
    }
    bool tag(const char *four) {
        if (!need(4)) return false;
        bool same = memcmp(bytes + pos, four, 4) == 0;
        pos += 4;
        return same;
    }
};

struct WaveFormat {
    uint32_t tag, channels, rate, blockalign, bits;
};

// Checks the RIFF layout and finds the format and data chunks. Every size
// comes from the file, so each is checked against what is really there.
const char *parsewave(const uint8_t *bytes, size_t size, WaveFormat *format, size_t *dataoffset, size_t *datasize) {
    ByteReader reader = {bytes, size, 0, false};
    if (!reader.tag("RIFF")) return "not a RIFF file";
    uint64_t end = uint64_t(reader.u32()) + 8;
    if (!reader.tag("WAVE")) return "not a WAVE file";
    if (end > size) return "truncated";
    if (end < 12) return "RIFF size too small";
    reader.size = size_t(end);  // trailing bytes after the RIFF chunk are not ours
    bool hasformat = false, hasdata = false;
    // Each pass consumes at least the 8-byte chunk header, so this ends.
    while (reader.pos <= reader.size && reader.size - reader.pos >= 8) {
        char id[4];
        memcpy(id, bytes + reader.pos, 4);
        reader.pos += 4;
        uint32_t chunksize = reader.u32();
        if (chunksize > reader.size - reader.pos) return "chunk runs past the end";
        size_t body = reader.pos;
        if (memcmp(id, "fmt ", 4) == 0) {
            if (hasformat) return "two format chunks";
            if (chunksize < 16) return "short format chunk";
            format->tag = reader.u16();
            format->channels = reader.u16();
            format->rate = reader.u32();
            reader.u32();  // bytes per second: derived, not trusted
            format->blockalign = reader.u16();
            format->bits = reader.u16();
            hasformat = true;
        } else if (memcmp(id, "data", 4) == 0) {
            if (hasdata) return "two data chunks";
            *dataoffset = body;
            *datasize = chunksize;
            hasdata = true;
        }
        // Chunks are padded to an even size; a missing pad byte at the very end is harmless.
        size_t next = body + chunksize + (chunksize & 1u);
        reader.pos = next < reader.size ? next : reader.size;
    }
    if (reader.bad) return "truncated";
    if (!hasformat) return "no format chunk";
    if (!hasdata) return "no data chunk";
    if (format->tag != 1) return "not PCM";
    if (format->channels != 1 && format->channels != 2) return "not mono or stereo";
    if (format->bits != 8 && format->bits != 16) return "not 8 or 16 bits";
    if (format->rate < soundminrate || format->rate > soundmaxrate) return "rate out of range";
    if (format->blockalign != format->channels * format->bits / 8) return "bad block size";
    if (*datasize == 0) return "no samples";
    if (*datasize % format->blockalign != 0) return "partial sample frame";
    return nullptr;
}

}  // namespace

void soundmixersetlog(SoundLog log) { soundlog = log; }

SoundWave *soundwavefrommemory(const void *bytes, size_t size, const char *name) {
    if (!name) name = "(memory)";
    static const uint8_t none = 0;
    if (!bytes) {
        if (size != 0) return nullptr;
        bytes = &none;  // an empty file: refused below like any short one
    }
    if (size > soundmaxwavebytes) {
        logline("sound: wave %s refused: too large", name);
        return nullptr;
    }
    WaveFormat format = {};
    size_t dataoffset = 0, datasize = 0;
    const uint8_t *in = static_cast<const uint8_t *>(bytes);
    const char *fault = parsewave(in, size, &format, &dataoffset, &datasize);
    if (fault) {
        logline("sound: wave %s refused: %s", name, fault);
        return nullptr;
    }
    SoundWave *wave = new SoundWave();
    wave->info.channels = int(format.channels);
    wave->info.bits = int(format.bits);
    wave->info.rate = int(format.rate);
    wave->info.frames = uint32_t(datasize / format.blockalign);
    wave->pcm.resize(datasize);
    if (format.bits == 8) {
        memcpy(wave->pcm.data(), in + dataoffset, datasize);  // unsigned bytes, as OpenAL takes them
    } else {
        // The file is little-endian; OpenAL takes 16-bit samples in host order.
        for (size_t i = 0; i + 1 < datasize; i += 2) {
            int16_t sample = int16_t(uint16_t(in[dataoffset + i] | in[dataoffset + i + 1] << 8));
            memcpy(wave->pcm.data() + i, &sample, 2);
        }
    }
    wave->buffer = 0;
    wave->owner = nullptr;
    return wave;
}

int soundwaveinfo(const SoundWave *wave, SoundWaveInfo *info) {
    if (!wave || !info) return 0;
    *info = wave->info;
    return 1;
}

SoundWave *QMDX_OpenWave(SoundMixer *, const char *name, void *, int flags) {
    if (!name) return nullptr;
    if (flags != soundwavefromfile) {
        logline("sound: wave %s refused: only files are read", name);
        return nullptr;
    }
    int fd = openregularfile(name);
    if (fd < 0) {
        if (notregularfile(errno))
            logline("sound: wave %s refused: not a regular file", name);
        else
            logline("sound: wave %s open failed: %s", name, strerror(errno));
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_size < 0 || uint64_t(st.st_size) > soundmaxwavebytes) {
        close(fd);
        logline("sound: wave %s refused: too large", name);
        return nullptr;
    }
    std::vector<uint8_t> bytes(size_t(st.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
        ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // shrank while reading: parsed as what arrived
        got += size_t(n);
    }
    close(fd);
    bytes.resize(got);
    return soundwavefrommemory(bytes.data(), bytes.size(), name);
}

int QMDX_FreeWave(SoundMixer *, SoundWave *wave) {
    // The buffer is released on the device that holds it, whichever mixer
    // the caller names.
    if (!wave) return 0;
    releasebuffer(wave);
    delete wave;
    return 1;
}

SoundMixer *QMDX_InitEx(const SoundMixerConfig *config) {
    if (!config || config->size != soundconfigsize || config->channels < 1 ||
        config->channels > uint32_t(soundmaxchannels)) {
        logline("sound: mixer configuration refused");
        return nullptr;
    }
    if (openmixer) {
        logline("sound: a mixer is already open");
        return nullptr;
    }
    ALCdevice *device = alcOpenDevice(nullptr);
    if (!device) {
        logline("sound: no audio device, running silent");
        return nullptr;
    }
    // OpenAL Soft's limiter eases the gain down where the mix would pass
    // full scale, so even a pile of explosions near the eye does not clip.
    const ALCint limited[] = {ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE, 0};
    ALCcontext *context =
        alcCreateContext(device, alcIsExtensionPresent(device, "ALC_SOFT_output_limiter") ? limited : nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        logline("sound: no audio context, running silent");
        return nullptr;
    }
    SoundMixer *mixer = new SoundMixer();
    mixer->device = device;
    mixer->context = context;
    mixer->defaultgain = 1.0f;
    mixer->defaultmap = startmap;
    alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
    alListenerf(AL_GAIN, soundmixgain);
    alGetError();
    for (uint32_t i = 0; i < config->channels; i++) {
        Channel &channel = mixer->channels[i];
        alGenSources(1, &channel.source);
        if (alGetError() != AL_NO_ERROR) break;
        applyposition(channel.source, nullptr);
        applymap(channel.source, mixer->defaultmap);
        mixer->channelcount++;
    }
    if (mixer->channelcount == 0) {
        logline("sound: no sources, running silent");
        openmixer = mixer;
        soundmixerclose(mixer);
        return nullptr;
    }
    alGenSources(1, &mixer->stream);
    if (alGetError() == AL_NO_ERROR) {
        applyposition(mixer->stream, nullptr);
        alSourcef(mixer->stream, AL_ROLLOFF_FACTOR, 0.0f);
        alSourcef(mixer->stream, AL_MAX_GAIN, soundmusicgain);
        alSourcef(mixer->stream, AL_GAIN, soundmusicgain);
    } else {
        mixer->stream = 0;
        logline("sound: no music source");
    }
    if (alcIsExtensionPresent(device, "ALC_SOFT_pause_device")) {
        mixer->pause = reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(device, "alcDevicePauseSOFT"));
        mixer->resume = reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(device, "alcDeviceResumeSOFT"));
    }
    const ALCchar *devicename = alcGetString(device, ALC_DEVICE_SPECIFIER);
    logline("sound: mixer open on %s with %d of %u channels", devicename ? devicename : "?", mixer->channelcount,
            config->channels);
    openmixer = mixer;
    return mixer;
}

void soundmixerclose(SoundMixer *mixer) {
    if (!mixer || mixer != openmixer) return;
    for (int i = 0; i < mixer->channelcount; i++) {
        clearchannel(mixer->channels[i]);
        alDeleteSources(1, &mixer->channels[i].source);
    }
    soundstreamstop(mixer);
    if (mixer->stream) alDeleteSources(1, &mixer->stream);
    // The waves stay loaded; their buffers die with the device.
    for (SoundWave *wave : mixer->uploaded) {
        alDeleteBuffers(1, &wave->buffer);
        wave->buffer = 0;
        wave->owner = nullptr;
    }
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(mixer->context);
    alcCloseDevice(mixer->device);
    openmixer = nullptr;
    delete mixer;
}

int QMDX_Activate(SoundMixer *mixer, int active) {
    if (!mixer || !mixer->pause || !mixer->resume) return 0;
    if (active)
        mixer->resume(mixer->device);
    else
        mixer->pause(mixer->device);
    return 1;
}

int QMDX_OpenChannel(SoundMixer *mixer, int channel, int flags) {
    if (!mixer) return 0;
    if (flags & soundopenall) {
        for (int i = 0; i < mixer->channelcount; i++) mixer->channels[i].open = true;
        return 1;
    }
    if (channel < 0 || channel >= mixer->channelcount) return 0;
    mixer->channels[channel].open = true;
    return 1;
}

int QMDX_FindChannel(SoundMixer *mixer, int flags, const void *) {
    if (!mixer) return 0;
    int found = -1;
    // The idle channel handed out longest ago: a finished sound's handle
    // stays answerable for as long as possible.
    for (int i = 0; i < mixer->channelcount; i++) {
        const Channel &channel = mixer->channels[i];
        if (!channel.open || playing(channel)) continue;
        if (found < 0 || channel.handedout < mixer->channels[found].handedout) found = i;
    }
    if (found < 0 && (flags & soundfindlru)) {
        for (int i = 0; i < mixer->channelcount; i++) {
            const Channel &channel = mixer->channels[i];
            if (!channel.open) continue;
            if (found < 0 || channel.handedout < mixer->channels[found].handedout) found = i;
        }
        // Taken from its old sound now, so that nothing set for the new
        // holder moves or changes the old one.
        if (found >= 0) alSourceStop(mixer->channels[found].source);
    }
    if (found < 0) return 0;
    Channel &channel = mixer->channels[found];
    channel.generation = channel.generation >= maxgeneration ? 1 : channel.generation + 1;
    channel.handedout = ++mixer->clock;
    channel.next = NextPlay();
    return makehandle(found, channel.generation);
}

int QMDX_SetVolume(SoundMixer *mixer, int channel, int flags, int volume) {
    if (!mixer) return 0;
    if (volume < 0) volume = 0;
    if (volume > fullvolume) volume = fullvolume;
    float gain = float(volume) / float(fullvolume);
    if (flags & soundsetall) {
        mixer->defaultgain = gain;
        for (int i = 0; i < mixer->channelcount; i++) alSourcef(mixer->channels[i].source, AL_GAIN, gain);
        return 1;
    }
    Channel *target = channelof(mixer, channel);
    if (!target) return 0;
    if (appliesnow(flags)) alSourcef(target->source, AL_GAIN, gain);
    if (flags & soundsetnext) {
        target->next.hasgain = true;
        target->next.gain = gain;
    }
    return 1;
}

int QMDX_SetDistanceMapping(SoundMixer *mixer, int channel, int flags, const SoundDistanceMap *map) {
    if (!mixer) return 0;
    if (!validmap(map)) return 0;
    if (flags & soundsetall) {
        mixer->defaultmap = *map;
        for (int i = 0; i < mixer->channelcount; i++) applymap(mixer->channels[i].source, *map);
        return 1;
    }
    Channel *target = channelof(mixer, channel);
    if (!target) return 0;
    if (appliesnow(flags)) applymap(target->source, *map);
    if (flags & soundsetnext) {
        target->next.hasmap = true;
        target->next.map = *map;
    }
    return 1;
}

int QMDX_SetFrequency(SoundMixer *mixer, int channel, int flags, int frequency) {
    Channel *target = channelof(mixer, channel);
    if (!target || (flags & soundsetall)) return 0;
    if (appliesnow(flags)) applyfrequency(*target, frequency);
    if (flags & soundsetnext) {
        target->next.hasfrequency = true;
        target->next.frequency = frequency;
    }
    return 1;
}

int QMDX_SetSourcePosition(SoundMixer *mixer, int channel, int flags, const float position[3]) {
    Channel *target = channelof(mixer, channel);
    if (!target || (flags & soundsetall) || !finite3(position)) return 0;
    if (appliesnow(flags)) applyposition(target->source, position);
    if (flags & soundsetnext) {
        target->next.hasposition = true;
        memcpy(target->next.position, position, sizeof target->next.position);
    }
    return 1;
}

int QMDX_SetListenerPosition(SoundMixer *mixer, const float position[3], int) {
    if (!mixer || !finite3(position)) return 0;
    alListenerfv(AL_POSITION, position);
    return 1;
}

int QMDX_SetListenerOrientation(SoundMixer *mixer, const float forward[3], const float up[3], int) {
    if (!mixer || !finite3(forward) || !finite3(up)) return 0;
    // The camera passes its forward unscaled and the ship's up, which need
    // not be square to it: keep only the part of up across forward. With no
    // such part (a zero vector, or up along forward) the old orientation stays.
    double f[3] = {forward[0], forward[1], forward[2]};
    double flen = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    if (!(flen > 1e-12)) return 0;
    for (double &c : f) c /= flen;
    double along = up[0] * f[0] + up[1] * f[1] + up[2] * f[2];
    double u[3] = {up[0] - along * f[0], up[1] - along * f[1], up[2] - along * f[2]};
    double ulen = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    double uplen = std::sqrt(double(up[0]) * up[0] + double(up[1]) * up[1] + double(up[2]) * up[2]);
    if (!(ulen > 1e-6 * uplen) || !(ulen > 1e-12)) return 0;
    float orientation[6] = {float(f[0]),        float(f[1]),        float(f[2]),
                            float(u[0] / ulen), float(u[1] / ulen), float(u[2] / ulen)};
    alListenerfv(AL_ORIENTATION, orientation);
    return 1;
}

int QMDX_SetListenerVelocity(SoundMixer *mixer, const float velocity[3], int) {
    if (!mixer || !finite3(velocity)) return 0;
    alListenerfv(AL_VELOCITY, velocity);
    return 1;
}

int QMDX_PlayEx(SoundMixer *mixer, int channel, int flags, SoundWave *wave, int loops, const void *) {
    Channel *target = channelof(mixer, channel);
    if (!target || !wave || loops < -1) return 0;
    if (!upload(mixer, wave)) return 0;
    ALuint source = target->source;
    clearchannel(*target);
    target->wave = wave;
    const NextPlay &next = target->next;
    bool positioned = !(flags & soundplayatlistener) && next.hasposition;
    applyposition(source, positioned ? next.position : nullptr);
    alSourcef(source, AL_GAIN, next.hasgain ? next.gain : mixer->defaultgain);
    applymap(source, next.hasmap ? next.map : mixer->defaultmap);
    applyfrequency(*target, next.hasfrequency ? next.frequency : 0);
    target->next = NextPlay();
    alGetError();
    if (loops < 0) {
        alSourcei(source, AL_BUFFER, ALint(wave->buffer));
        alSourcei(source, AL_LOOPING, AL_TRUE);
    } else {
        ALuint queue[soundmaxloops + 1];
        int count = (loops < soundmaxloops ? loops : soundmaxloops) + 1;
        for (int i = 0; i < count; i++) queue[i] = wave->buffer;
        alSourceQueueBuffers(source, count, queue);
    }
    alSourcePlay(source);
    if (alGetError() != AL_NO_ERROR) {
        clearchannel(*target);
        logline("sound: play failed");
        return 0;
    }
    return 1;
}

int QMDX_StopChannel(SoundMixer *mixer, int channel, int flags) {
    if (!mixer) return 0;
    if (flags & soundsetall) {
        for (int i = 0; i < mixer->channelcount; i++) alSourceStop(mixer->channels[i].source);
        return 1;
    }
    Channel *target = channelof(mixer, channel);
    if (!target) return 0;
    alSourceStop(target->source);
    return 1;
}

int QMDX_IsChannelDone(SoundMixer *mixer, int channel) {
    Channel *target = channelof(mixer, channel);
    return target && playing(*target) ? 0 : 1;
}

int soundchannelonlistener(SoundMixer *mixer, int channel) {
    Channel *target = channelof(mixer, channel);
    if (!target) return 0;
    applyposition(target->source, nullptr);
    return 1;
}

// A stream call naming a mixer that has since closed does nothing.
void soundstreamstop(SoundMixer *mixer) {
    if (!mixer || mixer != openmixer || !mixer->stream) return;
    alSourceStop(mixer->stream);
    alSourcei(mixer->stream, AL_BUFFER, 0);
    if (!mixer->streambuffers.empty())
        alDeleteBuffers(ALsizei(mixer->streambuffers.size()), mixer->streambuffers.data());
    mixer->streambuffers.clear();
}

int soundstreamplay(SoundMixer *mixer, SoundWave *const *waves, int count) {
    soundstreamstop(mixer);
    if (!mixer || mixer != openmixer || !mixer->stream || !waves || count <= 0) return 0;
    alGetError();
    for (int i = 0; i < count; i++) {
        const SoundWave *wave = waves[i];
        if (!wave) break;
        ALenum format = wave->info.channels == 1 ? (wave->info.bits == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16)
                                                 : (wave->info.bits == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16);
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        if (alGetError() != AL_NO_ERROR) break;
        alBufferData(buffer, format, wave->pcm.data(), ALsizei(wave->pcm.size()), wave->info.rate);
        // A queue takes only buffers of one format; a track that differs
        // from the first ends the run there.
        alSourceQueueBuffers(mixer->stream, 1, &buffer);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &buffer);
            logline("sound: music track %d not queued", i);
            break;
        }
        mixer->streambuffers.push_back(buffer);
    }
    if (mixer->streambuffers.empty()) return 0;
    alSourcePlay(mixer->stream);
    return 1;
}

long soundstreamposition(SoundMixer *mixer) {
    if (!mixer || mixer != openmixer || !mixer->stream || mixer->streambuffers.empty()) return -1;
    ALint state = AL_STOPPED, offset = 0;
    alGetSourcei(mixer->stream, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING && state != AL_PAUSED) return -1;
    // The buffers stay queued once played, so the offset counts from the
    // start of the run.
    alGetSourcei(mixer->stream, AL_SAMPLE_OFFSET, &offset);
    return long(offset);
}

}  // namespace platform
