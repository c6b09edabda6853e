// Small synthesis kit of the generator's sounds and music: a deterministic
// noise source, filters and a 16-bit mono PCM ".wav" writer.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace audio {

constexpr double twopi = 6.283185307179586;

// A repeatable white noise in -1..1 (its own generator, so the game's is
// never disturbed and every run writes the same bytes).
struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed) {}
    double next() {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / 8388608.0 - 1.0;
    }
};

// One-pole low-pass with a cut-off in hertz.
struct LowPass {
    double y = 0.0;
    double step(double x, double cutoff, double rate) {
        double a = 1.0 - std::exp(-twopi * cutoff / rate);
        y += a * (x - y);
        return y;
    }
};

// State-variable band-pass (resonant), cut-off in hertz, q about 1..20.
struct BandPass {
    double low = 0.0, band = 0.0;
    double step(double x, double cutoff, double q, double rate) {
        double f = 2.0 * std::sin(3.141592653589793 * std::min(cutoff, rate / 6.0) / rate);
        low += f * band;
        double high = x - low - band / q;
        band += f * high;
        return band;
    }
};

// Scales the samples so the loudest reaches `peak` of full scale.
void normalise(std::vector<double> &samples, double peak);
// Fades the first and last few milliseconds so no click starts or ends it.
void softedges(std::vector<double> &samples, int rate, double seconds);
// Writes 16-bit mono PCM; 1 on success, else reports on stderr and 0.
int writewave(const std::string &path, const std::vector<double> &samples, int rate);

}  // namespace audio
