// The generator's ".wav" writer and the sample helpers behind its sounds.
#include <algorithm>
#include <cmath>

#include "tools/audio.h"
#include "tools/filewrite.h"

namespace audio {

// Negative samples count by their size, so the scaling is the same for a trough as for a crest.
// The early return covers silence and an empty vector, where there is no peak to divide by.
void normalise(std::vector<double> &samples, double peak) {
    double top = 0.0;
    for (double s : samples) top = std::max(top, std::fabs(s));
    if (top <= 0.0) return;
    for (double &s : samples) s *= peak / top;
}

void softedges(std::vector<double> &samples, int rate, double seconds) {
    // Capping the fade at half the length keeps the two ramps from overlapping: 100 samples at
    // 44100 Hz with 0.01 s ask for 441 but get 50.
    size_t n = std::min(samples.size() / 2, size_t(rate * seconds));
    for (size_t i = 0; i < n; i++) {
        double g = double(i) / double(n);
        samples[i] *= g;
        samples[samples.size() - 1 - i] *= g;
    }
}

namespace {
void put16(std::vector<uint8_t> &out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t> &out, uint32_t v) {
    put16(out, v & 0xffffu);
    put16(out, v >> 16);
}
void puttag(std::vector<uint8_t> &out, const char *tag) { out.insert(out.end(), tag, tag + 4); }
}  // namespace

int writewave(const std::string &path, const std::vector<double> &samples, int rate) {
    std::vector<uint8_t> out;
    uint32_t databytes = uint32_t(samples.size() * 2);
    puttag(out, "RIFF");
    // The RIFF size leaves out the tag and this field itself: 36 header bytes follow, then the
    // samples.
    put32(out, 36 + databytes);
    puttag(out, "WAVE");
    puttag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);
    put16(out, 1);
    put32(out, uint32_t(rate));
    put32(out, uint32_t(rate * 2));
    put16(out, 2);
    put16(out, 16);
    puttag(out, "data");
    put32(out, databytes);
    for (double s : samples) {
        // Clamping first keeps the 16-bit cast in range: 1.5 becomes 32767 and -1.5 becomes
        // -32767.
        double c = std::max(-1.0, std::min(1.0, s));
        put16(out, uint16_t(int16_t(std::lround(c * 32767.0))));
    }
    return writewholefile(path, out.data(), out.size());
}

}  // namespace audio
