// The virtual disc's music: "track02.wav" to "track10.wav", short pieces
// composed here from a seeded random walk over each track's chords. Track 2
// is the menus' calm theme, 3 the lament of a lost squadron, 4 the victory
// fanfare, 5 to 10 the flight music (driving bass, drums, a lead). Mono
// 16-bit at 11,025 samples a second keeps the disc small; every voice stays
// well below the 5.5 kHz the rate can carry.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/audio.h"
#include "tools/generator.h"

using namespace audio;

namespace {

constexpr int musicrate = 11025;
constexpr double musicpeak = 0.7;  // of full scale: loud enough, never clipped

struct Mood {
    int track;
    double tempo;   // beats a minute
    int bars;       // of four beats
    int root;       // MIDI note of the key
    int scale[7];   // semitones of the mode
    int chords[4];  // scale degrees of the progression, one a bar
    double padlevel;
    double basslevel;
    double leadlevel;
    double drumlevel;
    int leadsteps;  // lead notes a beat
    uint32_t seed;
};

double hertz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// The scale note `degree` steps above the root (degrees past 7 climb octaves).
int notein(const Mood &m, int degree) {
    int octave = degree >= 0 ? degree / 7 : -((6 - degree) / 7);
    int step = degree - octave * 7;
    return m.root + 12 * octave + m.scale[step];
}

// Adds a voice of `seconds` at `start`: a few harmonics under an envelope.
void addnote(std::vector<double> &out, double start, double seconds, double note, double level, int harmonics,
             double attack, double release) {
    size_t from = size_t(start * musicrate);
    size_t count = size_t((seconds + release) * musicrate);
    double f = hertz(note);
    for (size_t i = 0; i < count && from + i < out.size(); i++) {
        double t = double(i) / musicrate;
        double env = t < attack ? t / attack : 1.0;
        if (t > seconds) env *= std::exp(-(t - seconds) / (release * 0.3));
        double v = 0.0;
        for (int h = 1; h <= harmonics; h++) {
            if (f * h > musicrate * 0.4) break;
            v += std::sin(twopi * f * h * t + h) / (h * h * 0.6 + 0.4);
        }
        out[from + i] += v * env * level;
    }
}

void addkick(std::vector<double> &out, double start, double level) {
    size_t from = size_t(start * musicrate);
    for (size_t i = 0; i < size_t(0.25 * musicrate) && from + i < out.size(); i++) {
        double t = double(i) / musicrate;
        out[from + i] +=
            std::sin(twopi * (50.0 * t + 60.0 * (1.0 - std::exp(-t * 30.0)) / 30.0)) * std::exp(-t * 14.0) * level;
    }
}

void addhat(std::vector<double> &out, double start, double level, Noise &noise) {
    size_t from = size_t(start * musicrate);
    BandPass bp;
    for (size_t i = 0; i < size_t(0.06 * musicrate) && from + i < out.size(); i++) {
        double t = double(i) / musicrate;
        out[from + i] += bp.step(noise.next(), 4200.0, 3.0, musicrate) * std::exp(-t * 70.0) * level;
    }
}

std::vector<double> compose(const Mood &m) {
    double beat = 60.0 / m.tempo;
    double seconds = m.bars * 4 * beat;
    std::vector<double> out(size_t((seconds + 1.5) * musicrate), 0.0);
    Noise noise(m.seed);
    int leaddegree = 7;
    for (int bar = 0; bar < m.bars; bar++) {
        int chord = m.chords[bar % 4];
        double barstart = bar * 4 * beat;
        // Pad: the chord's triad held for the bar, soft attack.
        for (int k = 0; k < 3; k++)
            addnote(out, barstart, 4 * beat, notein(m, chord + 2 * k) + 12, m.padlevel, 4, 0.4, 0.6);
        // Bass: root on each beat, the fifth on the off-beats of busy tracks.
        for (int b = 0; b < 4; b++) {
            int degree = chord - 7 + (m.drumlevel > 0.0 && b % 2 ? 4 : 0);
            addnote(out, barstart + b * beat, beat * 0.8, notein(m, degree), m.basslevel, 3, 0.01, 0.08);
        }
        // Lead: a walk over the scale that leans to the chord's tones.
        for (int s = 0; s < 4 * m.leadsteps; s++) {
            double r = noise.next();
            if (r > 0.75 && s % m.leadsteps) continue;  // rests keep it breathing
            int step = int(std::lround(noise.next() * 2.0));
            leaddegree += step;
            if (leaddegree < chord + 5) leaddegree += 2;
            if (leaddegree > chord + 12) leaddegree -= 3;
            double len = beat / m.leadsteps;
            addnote(out, barstart + s * len, len * 0.9, notein(m, leaddegree) + 12, m.leadlevel, 3, 0.02, 0.15);
        }
        if (m.drumlevel > 0.0) {
            for (int b = 0; b < 4; b++) {
                if (b % 2 == 0) addkick(out, barstart + b * beat, m.drumlevel);
                addhat(out, barstart + (b + 0.5) * beat, m.drumlevel * 0.5, noise);
            }
        }
    }
    // A gentle low-pass evens the harmonics, then the level is set.
    LowPass lp;
    for (double &s : out) s = lp.step(s, 3500.0, musicrate);
    normalise(out, musicpeak);
    softedges(out, musicrate, 0.8);
    return out;
}

const Mood moods[] = {
    // track, tempo, bars, key, mode (major, minor or dorian), chords, the
    // levels of pad, bass, lead and drums, lead notes a beat, seed
    {2, 84.0, 21, 57, {0, 2, 4, 5, 7, 9, 11}, {0, 5, 3, 4}, 0.25, 0.35, 0.30, 0.0, 2, 2u},
    {3, 60.0, 15, 50, {0, 2, 3, 5, 7, 8, 10}, {0, 3, 5, 4}, 0.30, 0.30, 0.25, 0.0, 1, 3u},
    {4, 120.0, 30, 60, {0, 2, 4, 5, 7, 9, 11}, {0, 3, 4, 0}, 0.20, 0.40, 0.35, 0.6, 2, 4u},
    {5, 132.0, 33, 52, {0, 2, 3, 5, 7, 8, 10}, {0, 5, 3, 6}, 0.15, 0.45, 0.30, 0.8, 2, 5u},
    {6, 140.0, 35, 55, {0, 2, 3, 5, 7, 9, 10}, {0, 6, 3, 4}, 0.15, 0.45, 0.30, 0.8, 4, 6u},
    {7, 126.0, 32, 50, {0, 2, 3, 5, 7, 8, 10}, {0, 3, 4, 4}, 0.18, 0.45, 0.28, 0.7, 2, 7u},
    {8, 150.0, 38, 57, {0, 2, 3, 5, 7, 9, 10}, {0, 2, 3, 6}, 0.12, 0.50, 0.30, 0.9, 4, 8u},
    {9, 118.0, 30, 53, {0, 2, 3, 5, 7, 8, 10}, {0, 5, 6, 4}, 0.20, 0.40, 0.30, 0.6, 2, 9u},
    {10, 136.0, 34, 48, {0, 2, 3, 5, 7, 9, 10}, {0, 3, 6, 5}, 0.15, 0.45, 0.30, 0.8, 4, 10u},
};

}  // namespace

int writemusic(const std::string &dir) {
    int ok = 1;
    for (const Mood &m : moods) {
        char name[32];
        snprintf(name, sizeof name, "/track%02d.wav", m.track);
        ok = writewave(dir + name, compose(m), musicrate) && ok;
    }
    return ok;
}
