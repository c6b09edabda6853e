// The virtual compact disc the client's music plays from: there are no CD
// drives, so the numbered track files "track02.wav", "track03.wav", ... of a
// directory are the disc's audio tracks. Track 1 is the disc's data track (no
// file, length 0). The tracks run from 2 up to the highest number with a file;
// with no track file there is no disc, and every call fails quietly. A track
// whose file is missing below that, or is not a wave the mixer takes, is
// logged by the mixer and left silent (length 0): the others keep their
// numbers and play, so one damaged file costs only its own track.
//
// A play runs from the start of one track to the end of another with no gap,
// through the sound mixer's music stream, and then the drive stops with its
// head at the start of the following track, as a drive stops after a ranged
// play. Without a mixer (sound off, no device) the disc still turns: its
// position follows the clock, so the status answers are the same.
#pragma once
#include <cstdint>

#include "platform/soundmixer.h"

namespace platform {

constexpr int cdmaxtracks = 99;       // track numbers are two digits
constexpr int cdfirstaudiotrack = 2;  // track 1 holds data
constexpr int cdpathsize = 512;       // bytes of a track file's path

class CdAudio {
public:
    CdAudio();
    ~CdAudio();
    CdAudio(const CdAudio &) = delete;
    CdAudio &operator=(const CdAudio &) = delete;

    // Stops any play, then reads the tracks found in `directory`; returns the
    // number of tracks (0: no disc).
    int open(const char *directory);
    // Stops any play and lets the disc go.
    void close();

    // The status queries.
    int mediapresent() const { return tracks > 0; }
    int numberoftracks() const { return tracks; }
    // Milliseconds of a track (0 for the data track and numbers not on the
    // disc) and of the whole disc.
    uint32_t tracklength(int track) const;
    uint32_t length() const;
    // The track under the head: the one playing; after a play has run out,
    // the one after its range; 1 when stopped or never started; 0 with no
    // disc.
    int currenttrack();
    // The track under the head and milliseconds into it (0, 0 with no disc).
    void position(int *track, uint32_t *ms);
    int playing();

    // Plays tracks first to last (last is cut to the disc) through the
    // mixer's music stream, or silently when `mixer` is null; a silent track
    // of the range takes no time. 0 and nothing changes when first is not an
    // audio track of the disc or last < first.
    int play(SoundMixer *mixer, int first, int last);
    // Stops the play; the head goes back to the start of the disc.
    void stop();

private:
    // Milliseconds played of the current run; sets `ended` once it is over.
    uint32_t elapsed(bool *ended);
    // The first track of the run that has a wave (null when none has).
    const SoundWave *firstwave() const;

    int tracks = 0;
    SoundWave *waves[cdmaxtracks + 1] = {};  // by track number; [0], [1] unused, null: silent
    SoundMixer *mixer = nullptr;             // the stream the run plays on; null: silent
    bool running = false;
    int first = 0, last = 0;
    uint32_t startms = 0;  // clock of the start of a silent run
    int head = 1;          // where the head rests when not running
};

}  // namespace platform
