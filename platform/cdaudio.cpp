// The virtual compact disc. See cdaudio.h for the contract.
#include "platform/cdaudio.h"

#include <cstdio>

#include "platform/clock.h"

namespace platform {

namespace {

uint32_t millisof(const SoundWave *wave) {
    SoundWaveInfo info = {};
    if (!soundwaveinfo(wave, &info) || info.rate <= 0) return 0;
    return uint32_t(uint64_t(info.frames) * 1000u / uint32_t(info.rate));
}

}  // namespace

CdAudio::CdAudio() {}

CdAudio::~CdAudio() { close(); }

int CdAudio::open(const char *directory) {
    close();
    if (!directory) return 0;
    int found = 0;
    for (int track = cdfirstaudiotrack; track <= cdmaxtracks; track++) {
        char path[cdpathsize];
        int n = snprintf(path, sizeof path, "%s/track%02d.wav", directory, track);
        if (n < 0 || n >= int(sizeof path)) break;
        // Quietly: a missing track ends the disc, it is not a fault.
        FILE *probe = fopen(path, "rb");
        if (!probe) break;
        fclose(probe);
        SoundWave *wave = QMDX_OpenWave(nullptr, path, nullptr, soundwavefromfile);
        if (!wave) break;
        waves[track] = wave;
        found = track;
    }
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
    mixer = soundstreamplay(out, waves + from, to - from + 1) ? out : nullptr;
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
        // The run shares the first track's rate (the stream refuses others).
        SoundWaveInfo info = {};
        if (frames > 0 && soundwaveinfo(waves[first], &info) && info.rate > 0)
            ms = uint32_t(uint64_t(frames) * 1000u / uint32_t(info.rate));
    } else {
        ms = millis() - startms;
        *ended = ms >= range;
    }
    if (*ended) ms = range;
    return ms;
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
