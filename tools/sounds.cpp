// The sound effects: every ".wav" the client loads, synthesised. A name
// ending "-8" is written at 8,000 samples a second, "-11" at 11,025, the
// others at 22,050.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tools/audio.h"
#include "tools/generator.h"

using namespace audio;

namespace {

constexpr double pi = 3.141592653589793;

int rateof(const char *name) {
    if (std::strstr(name, "-8.")) return 8000;
    if (std::strstr(name, "-11.")) return 11025;
    return 22050;
}

double expdecay(double t, double seconds) { return std::exp(-t / seconds); }

// An explosion: low-passed noise whose cut-off falls, over a rumble.
std::vector<double> explosion(int rate, double seconds, double body, uint32_t seed) {
    std::vector<double> s(size_t(rate * seconds));
    Noise n(seed);
    LowPass lp, lp2;
    for (size_t i = 0; i < s.size(); i++) {
        double t = double(i) / rate;
        double env = (t < 0.01 ? t / 0.01 : 1.0) * expdecay(t, body);
        double cutoff = 150.0 + 2500.0 * expdecay(t, 0.25);
        double crackle = lp.step(n.next(), cutoff, rate);
        double rumble = lp2.step(n.next(), 90.0, rate) * 3.0;
        double thump = std::sin(twopi * (55.0 * t - 20.0 * t * t)) * expdecay(t, 0.35);
        s[i] = env * (crackle * 1.6 + rumble) + thump * 0.8;
    }
    return s;
}

// A gun: a falling tone with a noise snap.
std::vector<double> gun(int rate, double seconds, double f0, double f1, uint32_t seed) {
    std::vector<double> s(size_t(rate * seconds));
    Noise n(seed);
    LowPass lp;
    double phase = 0.0;
    for (size_t i = 0; i < s.size(); i++) {
        double t = double(i) / rate;
        double f = f1 + (f0 - f1) * expdecay(t, 0.04);
        phase += twopi * f / rate;
        double tone = std::sin(phase) + 0.3 * std::sin(2.0 * phase);
        double snap = lp.step(n.next(), 3000.0, rate) * expdecay(t, 0.03);
        s[i] = (tone * expdecay(t, seconds / 4.0) + snap * 2.0) * (t < 0.003 ? t / 0.003 : 1.0);
    }
    return s;
}

// A whoosh: band-passed noise sweeping from f0 to f1.
std::vector<double> whoosh(int rate, double seconds, double f0, double f1, uint32_t seed) {
    std::vector<double> s(size_t(rate * seconds));
    Noise n(seed);
    BandPass bp;
    for (size_t i = 0; i < s.size(); i++) {
        double t = double(i) / rate;
        double u = t / seconds;
        double f = f0 * std::pow(f1 / f0, u);
        double env = std::sin(pi * std::min(1.0, u * 4.0) / 2.0) * (1.0 - u) * (1.0 - u);
        s[i] = bp.step(n.next(), f, 3.0, rate) * env;
    }
    return s;
}

// Notes one after another, each a sine with a little second harmonic.
std::vector<double> notes(int rate, const std::vector<double> &hertz, double each, double ring) {
    std::vector<double> s(size_t(rate * (each * hertz.size() + ring)));
    for (size_t k = 0; k < hertz.size(); k++) {
        size_t start = size_t(rate * each * k);
        for (size_t i = start; i < s.size(); i++) {
            double t = double(i - start) / rate;
            double env = (t < 0.005 ? t / 0.005 : 1.0) * expdecay(t, ring / 3.0);
            s[i] += env * (std::sin(twopi * hertz[k] * t) + 0.25 * std::sin(twopi * 2.0 * hertz[k] * t));
        }
    }
    return s;
}

// A metallic strike: a noise burst through resonances that ring on.
std::vector<double> strike(int rate, double seconds, std::vector<double> modes, uint32_t seed) {
    std::vector<double> s(size_t(rate * seconds));
    Noise n(seed);
    for (size_t i = 0; i < s.size(); i++) {
        double t = double(i) / rate;
        double v = n.next() * expdecay(t, 0.015);
        for (size_t m = 0; m < modes.size(); m++)
            v += std::sin(twopi * modes[m] * t) * expdecay(t, seconds / (2.0 + m)) * 0.5 / (1 + m);
        s[i] = v;
    }
    return s;
}

// The pilot's own gun: a gun's shot driven into saturation. Fired twice a
// second it must stand out over the flight music, and at the same peak the
// driven shot carries about ten times the energy of the plain one.
std::vector<double> cannon(int rate) {
    std::vector<double> s = gun(rate, 0.35, 420.0, 110.0, 71);
    for (double &v : s) v = std::tanh(4.0 * v);
    return s;
}

// A hit on a ship's shield: the strike driven like the gun, so that its
// ring, not only its first click, carries over the music.
std::vector<double> shieldhit(int rate) {
    std::vector<double> s = strike(rate, 0.6, {740.0, 1130.0, 1660.0}, 61);
    for (double &v : s) v = std::tanh(2.0 * v);
    return s;
}

std::vector<double> shell(int rate) {
    std::vector<double> s = gun(rate, 0.45, 320.0, 90.0, 11);
    std::vector<double> w = whoosh(rate, 0.45, 2500.0, 600.0, 12);
    for (size_t i = 0; i < s.size(); i++) s[i] += w[i] * 1.5;
    return s;
}

std::vector<double> missile(int rate, double seconds, uint32_t seed) {
    std::vector<double> s = whoosh(rate, seconds, 400.0, 3000.0, seed);
    std::vector<double> g = gun(rate, seconds, 200.0, 70.0, seed + 1);
    for (size_t i = 0; i < s.size(); i++) s[i] = s[i] * 2.0 + g[i] * 0.6;
    return s;
}

// The engine: a low pulse with a breathing filter, an exact number of cycles
// of every tone and of the breathing, and a hiss whose end runs into its
// start, so the wave repeats (the client loops it) without a seam.
std::vector<double> engine(int rate) {
    const double base = 55.0;
    const int cycles = 55;  // one second
    const size_t length = size_t(rate * cycles / base);
    const size_t blend = size_t(rate / 20);  // the hiss's cross-fade, 50 ms
    std::vector<double> hiss(length + blend);
    Noise n(21);
    LowPass lp;
    for (double &h : hiss) h = lp.step(n.next(), 1200.0, rate) * 0.25;
    // The first samples fade from the hiss that would follow the last one
    // into their own, so the last sample leads into the first as into its
    // own next.
    for (size_t i = 0; i < blend; i++) {
        double w = double(i) / double(blend);
        hiss[i] = hiss[i] * w + hiss[length + i] * (1.0 - w);
    }
    std::vector<double> s(length);
    for (size_t i = 0; i < s.size(); i++) {
        double t = double(i) / rate;
        double ph = std::fmod(base * t, 1.0);
        // A rounded saw (its first harmonics), with no step where it wraps.
        double saw = 0.0;
        for (int k = 1; k <= 6; k++) saw -= std::sin(twopi * k * ph) / (k * 1.5);
        double body = saw * 0.6 + std::sin(twopi * base * 2.0 * t) * 0.3 + std::sin(twopi * base * 3.0 * t) * 0.15;
        double wobble = 0.85 + 0.15 * std::sin(twopi * 2.0 * t);
        s[i] = (body + hiss[i]) * wobble;
    }
    return s;
}

std::vector<double> zap(int rate, double seconds, double f0, double f1, double wobble) {
    std::vector<double> s(size_t(rate * seconds));
    double phase = 0.0;
    for (size_t i = 0; i < s.size(); i++) {
        double t = double(i) / rate;
        double u = t / seconds;
        double f = f0 * std::pow(f1 / f0, u) * (1.0 + 0.15 * std::sin(twopi * wobble * t));
        phase += twopi * f / rate;
        double v = std::sin(phase + 2.0 * std::sin(phase * 0.5));
        s[i] = v * (t < 0.005 ? t / 0.005 : 1.0) * (1.0 - u);
    }
    return s;
}

std::vector<double> teleport(int rate) {
    std::vector<double> s(size_t(rate * 1.3));
    for (size_t i = 0; i < s.size(); i++) {
        double t = double(i) / rate;
        double u = t / 1.3;
        double v = 0.0;
        for (int k = 0; k < 4; k++) {
            double f = (200.0 + k * 150.0) * std::pow(6.0, u);
            v += std::sin(twopi * f * t + k) / (1 + k);
        }
        double shimmer = 0.6 + 0.4 * std::sin(twopi * 18.0 * t);
        s[i] = v * shimmer * std::sin(pi * u);
    }
    return s;
}

std::vector<double> alarm(int rate) {
    std::vector<double> s(size_t(rate * 0.7));
    for (size_t i = 0; i < s.size(); i++) {
        double t = double(i) / rate;
        double f = std::fmod(t, 0.35) < 0.175 ? 880.0 : 660.0;
        double sq = std::sin(twopi * f * t) > 0 ? 0.5 : -0.5;
        s[i] = sq * 0.6 + std::sin(twopi * f * t) * 0.4;
    }
    return s;
}

// The minigun: three seconds of rounds, twenty a second, each a snap.
std::vector<double> minigun(int rate) {
    std::vector<double> s(size_t(rate * 3.0));
    std::vector<double> round = gun(rate, 0.05, 900.0, 300.0, 31);
    for (size_t k = 0; k < 60; k++) {
        size_t start = size_t(rate * 0.05 * k);
        for (size_t i = 0; i < round.size() && start + i < s.size(); i++)
            s[start + i] += round[i] * (k == 59 ? 1.0 - double(i) / round.size() : 1.0);
    }
    return s;
}

std::vector<double> hive(int rate) {
    std::vector<double> s = whoosh(rate, 0.9, 600.0, 2000.0, 41);
    for (size_t i = 0; i < s.size(); i++) {
        double t = double(i) / rate;
        double buzz = (std::fmod(t * 120.0, 1.0) < 0.5 ? 0.3 : -0.3) * (1.0 - t / 0.9);
        s[i] = s[i] * 2.0 + buzz;
    }
    return s;
}

struct SoundFile {
    const char *name;
    std::vector<double> (*make)(int rate);
};

const SoundFile soundfiles[] = {
    {"shell.wav", shell},
    {"rocket.wav", [](int r) { return missile(r, 1.0, 51); }},
    {"shield.wav", shieldhit},
    {"cannon2a.wav", cannon},
    {"explode2b.wav", [](int r) { return explosion(r, 2.0, 0.6, 81); }},
    {"missle1a.wav", [](int r) { return missile(r, 1.2, 91); }},
    {"shield2a.wav",
     [](int r) {
         return strike(r, 0.3, {1500.0, 2300.0}, 101);
     }},
    {"engine.wav", engine},
    {"beep.wav", [](int r) { return notes(r, {1320.0}, 0.06, 0.06); }},
    {"boop.wav",
     [](int r) {
         return notes(r, {520.0, 390.0}, 0.05, 0.08);
     }},
    {"nuke-8.wav", [](int r) { return explosion(r, 3.5, 1.3, 111); }},
    {"teleport.wav", teleport},
    {"hive-8.wav", hive},
    {"meson-8.wav", [](int r) { return zap(r, 0.6, 1200.0, 300.0, 30.0); }},
    {"warnshield-8.wav", alarm},
    {"pickup1-11.wav",
     [](int r) {
         return notes(r, {523.3, 659.3, 784.0, 1046.5}, 0.06, 0.2);
     }},
    {"pupin-8.wav",
     [](int r) {
         return notes(r, {784.0, 1174.7}, 0.12, 0.4);
     }},
    {"emp-8.wav", [](int r) { return zap(r, 0.8, 1800.0, 90.0, 60.0); }},
    {"targdestroy.wav",
     [](int r) {
         return notes(r, {392.0, 493.9, 587.3, 784.0}, 0.07, 0.3);
     }},
    {"weapondepleted.wav",
     [](int r) {
         return notes(r, {330.0, 220.0}, 0.15, 0.2);
     }},
    {"minigun-8.wav", minigun},
};

}  // namespace

int writesounds(const std::string &dir) {
    int ok = 1;
    for (const SoundFile &f : soundfiles) {
        int rate = rateof(f.name);
        std::vector<double> s = f.make(rate);
        // The alarm is a square wave: at the same peak it would sound far louder.
        normalise(s, std::strcmp(f.name, "warnshield-8.wav") == 0 ? 0.4 : 0.85);
        if (std::strcmp(f.name, "engine.wav") != 0) softedges(s, rate, 0.002);
        ok = writewave(dir + "/" + f.name, s, rate) && ok;
    }
    return ok;
}
