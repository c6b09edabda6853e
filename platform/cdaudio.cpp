// The virtual compact disc. See cdaudio.h for the contract.
#include "platform/cdaudio.h"

#include <cstdio>

#include <sys/stat.h>

#include "platform/clock.h"

namespace platform {

namespace {

uint32_t millisof(const SoundWave *wave) {
    SoundWaveInfo info = {};
    if (!soundwaveinfo(wave, &info) || info.rate <= 0) return 0;
    return uint32_t(uint64_t(info.frames) * 1000u / uint32_t(info.rate));
}

// The file of a track; false when the directory's name leaves no room for it.
bool trackpath(char (&path)[cdpathsize], const char *directory, int track) {
    int n = snprintf(path, sizeof path, "%s/track%02d.wav", directory, track);
    return n >= 0 && n < int(sizeof path);
}

}  // namespace

CdAudio::CdAudio() {}

CdAudio::~CdAudio() { close(); }

int CdAudio::open(const char *directory) {
    close();
    if (!directory) return 0;
    char path[cdpathsize];
    int found = 0;
    for (int track = cdfirstaudiotrack; track <= cdmaxtracks; track++) {
        // A name present, even a link to nothing, makes the track part of
        // the disc; numbers past the last file are not on it.
        struct stat st;
        if (trackpath(path, directory, track) && lstat(path, &st) == 0) found = track;
    }
    // Every track up to the last is read; the mixer logs each file it cannot
    // open or refuses, and that track stays silent.
    for (int track = cdfirstaudiotrack; track <= found; track++)
        if (trackpath(path, directory, track)) waves[track] = QMDX_OpenWave(nullptr, path, nullptr, soundwavefromfile);
    tracks = found;
    head = 1;
    return tracks;
}

void CdAudio::close() {
    stop();
    for (SoundWave *&wave : waves) {
        if (wave) QMDX_FreeWave(nullptr, wave);
        wave = nullptr;
    }
    tracks = 0;
}

uint32_t CdAudio::tracklength(int track) const {
    if (track < cdfirstaudiotrack || track > tracks) return 0;
    return millisof(waves[track]);
}

uint32_t CdAudio::length() const {
    uint32_t total = 0;
    for (int track = cdfirstaudiotrack; track <= tracks; track++) total += tracklength(track);
    return total;
}

int CdAudio::play(SoundMixer *out, int from, int to) {
    if (from < cdfirstaudiotrack || from > tracks || to < from) return 0;
    if (to > tracks) to = tracks;
    stop();
    first = from;
    last = to;
    // The stream gets the range's sounding tracks only: a silent one takes
    // no time, so the position still adds up track by track.
    SoundWave *run[cdmaxtracks + 1];
    int count = 0;
    for (int track = from; track <= to; track++)
        if (waves[track]) run[count++] = waves[track];
    mixer = count > 0 && soundstreamplay(out, run, count) ? out : nullptr;
    startms = millis();
    running = true;
    return 1;
}

void CdAudio::stop() {
    if (running && mixer) soundstreamstop(mixer);
    running = false;
    mixer = nullptr;
    head = 1;
}

uint32_t CdAudio::elapsed(bool *ended) {
    uint32_t range = 0;
    for (int track = first; track <= last; track++) range += tracklength(track);
    uint32_t ms = 0;
    if (mixer) {
        long frames = soundstreamposition(mixer);
        *ended = frames < 0;
        // The run shares its first wave's rate (the stream refuses others).
        SoundWaveInfo info = {};
        if (frames > 0 && soundwaveinfo(firstwave(), &info) && info.rate > 0)
            ms = uint32_t(uint64_t(frames) * 1000u / uint32_t(info.rate));
    } else {
        ms = millis() - startms;
        *ended = ms >= range;
    }
    if (*ended) ms = range;
    return ms;
}

const SoundWave *CdAudio::firstwave() const {
    for (int track = first; track <= last; track++)
        if (waves[track]) return waves[track];
    return nullptr;
}

void CdAudio::position(int *track, uint32_t *ms) {
    *track = 0;
    *ms = 0;
    if (!tracks) return;
    if (running) {
        bool ended = false;
        uint32_t at = elapsed(&ended);
        if (ended) {
            // The drive stops at the end of the range.
            if (mixer) soundstreamstop(mixer);
            running = false;
            mixer = nullptr;
            head = last + 1;
        } else {
            for (int t = first; t <= last; t++) {
                uint32_t span = tracklength(t);
                if (at < span || t == last) {
                    *track = t;
                    *ms = at < span ? at : span;
                    return;
                }
                at -= span;
            }
        }
    }
    *track = head;
}

int CdAudio::currenttrack() {
    int track = 0;
    uint32_t ms = 0;
    position(&track, &ms);
    return track;
}

int CdAudio::playing() {
    currenttrack();
    return running;
}

}  // namespace platform
