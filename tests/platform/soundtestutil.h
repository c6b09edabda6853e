// Helpers of the sound tests: writing PCM waves, reading what OpenAL Soft's
// wave-file writer produced, and measuring a tone's level and pitch.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace soundtest {

inline void put16(std::vector<uint8_t> &out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
inline void put32(std::vector<uint8_t> &out, uint32_t v) {
    put16(out, v & 0xffffu);
    put16(out, v >> 16);
}
// Byte by byte: GCC's -O3 takes a range insert into a vector that may still
// be empty for a write past its end (-Wstringop-overflow).
inline void puttag(std::vector<uint8_t> &out, const char *tag) {
    for (int i = 0; i < 4; i++) out.push_back(uint8_t(tag[i]));
}

struct ToneShape {
    int channels;
    int bits;
    int rate;
    double hertz;
    double seconds;
    double amplitude;  // of full scale
};

// The sample bytes of a sine tone, the same on every channel.
inline std::vector<uint8_t> tonesamples(const ToneShape &t) {
    std::vector<uint8_t> data;
    int frames = int(t.rate * t.seconds);
    for (int i = 0; i < frames; i++) {
        double v = t.amplitude * std::sin(2.0 * M_PI * t.hertz * i / t.rate);
        for (int c = 0; c < t.channels; c++) {
            if (t.bits == 8)
                data.push_back(uint8_t(std::lround(128.0 + 127.0 * v)));
            else
                put16(data, uint16_t(int16_t(std::lround(32767.0 * v))));
        }
    }
    return data;
}

// A RIFF wave around sample bytes; `extra` chunks (already laid out) go
// before the format chunk.
inline std::vector<uint8_t> wavebytes(int channels, int bits, int rate, const std::vector<uint8_t> &data,
                                      const std::vector<uint8_t> &extra = {}) {
    std::vector<uint8_t> out;
    puttag(out, "RIFF");
    put32(out, 0);  // patched below
    puttag(out, "WAVE");
    out.insert(out.end(), extra.begin(), extra.end());
    puttag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);
    put16(out, uint32_t(channels));
    put32(out, uint32_t(rate));
    put32(out, uint32_t(rate * channels * bits / 8));
    put16(out, uint32_t(channels * bits / 8));
    put16(out, uint32_t(bits));
    puttag(out, "data");
    put32(out, uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() & 1u) out.push_back(0);
    uint32_t riff = uint32_t(out.size() - 8);
    memcpy(out.data() + 4, &riff, 4);  // little-endian host
    return out;
}

inline std::vector<uint8_t> tonewave(const ToneShape &t) {
    return wavebytes(t.channels, t.bits, t.rate, tonesamples(t));
}

// A fresh directory under $TMPDIR (or /tmp); "" when none can be made.
inline std::string maketempdir(const char *prefix) {
    const char *base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    return mkdtemp(name.data()) ? std::string(name.data()) : std::string();
}

inline bool writefile(const std::string &path, const std::vector<uint8_t> &bytes) {
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

inline std::vector<uint8_t> readfile(const std::string &path) {
    std::vector<uint8_t> bytes;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return bytes;
    uint8_t block[65536];
    size_t n;
    while ((n = fread(block, 1, sizeof block, f)) > 0) bytes.insert(bytes.end(), block, block + n);
    fclose(f);
    return bytes;
}

// What the device wrote: one float vector per output channel, full scale 1.
struct Capture {
    int rate = 0;
    std::vector<std::vector<float>> channels;
    std::string fault;
};

// The wave writer's file grows as OpenAL Soft mixes, at its own pace: late on
// a busy machine, then in a burst as it catches up. A test marks where the
// output stood by the file's size (0 while there is no file) and finds the
// mark in the finished capture with frameat.
inline long filesize(const std::string &path) {
    struct stat st = {};
    return stat(path.c_str(), &st) == 0 ? long(st.st_size) : 0;
}

// The frame of the capture that the writer's file had reached at `size`
// bytes, the finished file being `finished` bytes: the header is what the
// file holds beyond its 16-bit frames, and a mark taken before the first
// frame stands for the first.
inline size_t frameat(const Capture &cap, long finished, long size) {
    long framebytes = long(cap.channels.size()) * 2;
    if (framebytes == 0) return 0;
    long header = finished - long(cap.channels[0].size()) * framebytes;
    return size - header > 0 ? size_t((size - header) / framebytes) : 0;
}

inline uint32_t get16(const std::vector<uint8_t> &b, size_t at) { return b[at] | b[at + 1] << 8; }
inline uint32_t get32(const std::vector<uint8_t> &b, size_t at) { return get16(b, at) | get16(b, at + 2) << 16; }

// Reads the writer's output independently of the mixer's own wave parser.
// The writer may use the extensible format tag; 16-bit integer and 32-bit
// float samples are understood.
inline Capture readcapture(const std::string &path) {
    Capture cap;
    std::vector<uint8_t> b = readfile(path);
    if (b.size() < 12 || memcmp(b.data(), "RIFF", 4) != 0 || memcmp(b.data() + 8, "WAVE", 4) != 0) {
        cap.fault = "not a wave: " + path;
        return cap;
    }
    size_t pos = 12;
    uint32_t tag = 0, channels = 0, bits = 0;
    for (int guard = 0; guard < 64 && pos + 8 <= b.size(); guard++) {
        uint32_t size = get32(b, pos + 4);
        size_t body = pos + 8;
        if (memcmp(b.data() + pos, "fmt ", 4) == 0 && size >= 16 && body + 16 <= b.size()) {
            tag = get16(b, body);
            channels = get16(b, body + 2);
            cap.rate = int(get32(b, body + 4));
            bits = get16(b, body + 14);
            if (tag == 0xfffe && size >= 26) tag = get16(b, body + 24);  // sub-format GUID
        } else if (memcmp(b.data() + pos, "data", 4) == 0) {
            if (channels == 0 || (bits != 16 && bits != 32)) {
                cap.fault = "unexpected output format";
                return cap;
            }
            // A writer killed before its close leaves size 0; take what is there.
            size_t end = b.size();
            if (size != 0 && body + size < end) end = body + size;
            size_t frame = channels * bits / 8;
            cap.channels.assign(channels, {});
            for (size_t at = body; at + frame <= end; at += frame) {
                for (uint32_t c = 0; c < channels; c++) {
                    size_t s = at + c * bits / 8;
                    float v;
                    if (bits == 16) {
                        v = float(int16_t(uint16_t(get16(b, s)))) / 32768.0f;
                    } else if (tag == 3) {
                        uint32_t raw = get32(b, s);
                        memcpy(&v, &raw, 4);
                    } else {
                        v = float(int32_t(get32(b, s))) / 2147483648.0f;
                    }
                    cap.channels[c].push_back(v);
                }
            }
            return cap;
        }
        pos = body + size + (size & 1u);
    }
    cap.fault = "no data chunk";
    return cap;
}

// The sum of the output channels (the mono mix of what was heard).
inline std::vector<float> mixdown(const Capture &cap) {
    std::vector<float> sum;
    if (cap.channels.empty()) return sum;
    sum.assign(cap.channels[0].size(), 0.0f);
    for (const auto &ch : cap.channels)
        for (size_t i = 0; i < ch.size() && i < sum.size(); i++) sum[i] += ch[i];
    return sum;
}

inline float peak(const std::vector<float> &x, size_t from = 0, size_t to = SIZE_MAX) {
    float p = 0.0f;
    for (size_t i = from; i < to && i < x.size(); i++) p = std::fmax(p, std::fabs(x[i]));
    return p;
}

inline double rms(const std::vector<float> &x, size_t from = 0, size_t to = SIZE_MAX) {
    double sum = 0.0;
    size_t n = 0;
    for (size_t i = from; i < to && i < x.size(); i++, n++) sum += double(x[i]) * x[i];
    return n ? std::sqrt(sum / n) : 0.0;
}

// The stretch where the signal is above a fraction of its peak.
struct Span {
    size_t first = 0, last = 0;
    bool found = false;
};
inline Span sounding(const std::vector<float> &x, float fraction = 0.2f) {
    Span s;
    float level = peak(x) * fraction;
    if (level <= 0.0f) return s;
    for (size_t i = 0; i < x.size(); i++) {
        if (std::fabs(x[i]) > level) {
            if (!s.found) s.first = i;
            s.last = i;
            s.found = true;
        }
    }
    return s;
}

// The tone's frequency in [from, to) from its zero crossings, with a
// hysteresis of a third of the window's peak so that noise near zero does
// not count; 0 when fewer than two crossings are seen.
inline double pitch(const std::vector<float> &x, int rate, size_t from, size_t to) {
    if (to > x.size()) to = x.size();
    float h = peak(x, from, to) / 3.0f;
    if (h <= 0.0f) return 0.0;
    int sign = 0, flips = 0;
    size_t firstflip = 0, lastflip = 0;
    for (size_t i = from; i < to; i++) {
        int now = x[i] > h ? 1 : (x[i] < -h ? -1 : 0);
        if (now == 0 || now == sign) continue;
        if (sign != 0) {
            if (flips == 0) firstflip = i;
            lastflip = i;
            flips++;
        }
        sign = now;
    }
    if (flips < 2 || lastflip == firstflip) return 0.0;
    return (flips - 1) / 2.0 / (double(lastflip - firstflip) / rate);
}

}  // namespace soundtest
