// Loading ".wav" files: every PCM layout the mixer plays, and malformed or
// hostile files refused without reading past what is there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/soundmixer.h"
#include "soundtestutil.h"

using namespace platform;
using namespace soundtest;

namespace {

// Lines logged since the last clear. wavelog is a free function with no state of its own, so it
// and the tests meet in this vector. The refusal tests empty it before each case, so that a count
// of one belongs to that case alone.
std::vector<std::string> waveloglines;
void wavelog(const char *line) { waveloglines.push_back(line); }

// Loads from a heap copy of exactly the given bytes, so that AddressSanitizer
// builds catch any read past them.
SoundWave *load(const std::vector<uint8_t> &bytes) {
    // `bytes` may have grown by push_back and keep spare capacity, where a read past the end could
    // go unnoticed; a fresh copy normally has none. It is freed on return, while the wave goes to
    // the caller, who releases it with QMDX_FreeWave.
    std::vector<uint8_t> copy(bytes);
    return soundwavefrommemory(copy.data(), copy.size(), "case.wav");
}

// Writes low byte first, as RIFF stores numbers: 401 (0x191) becomes 91 01 00 00. There is no
// bounds check, so at + 3 must lie inside the vector.
void set32(std::vector<uint8_t> &b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) b[at + i] = uint8_t(v >> (8 * i));
}
void set16(std::vector<uint8_t> &b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

// Offsets in a file made by wavebytes() with no extra chunks.
constexpr size_t riffsize = 4, fmtid = 12, fmtsize = 16, fmttag = 20, fmtchannels = 22, fmtrate = 24, fmtalign = 32,
                 fmtbits = 34, dataid = 36, datasize = 40;

class SoundWaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        waveloglines.clear();
        // Installed after the clear, so a test starts with only its own lines.
        soundmixersetlog(wavelog);
    }
    void TearDown() override { soundmixersetlog(nullptr); }
};

TEST_F(SoundWaveTest, PcmLayoutsLoad) {
    struct Case {
        int channels, bits, rate, frames;
    } cases[] = {{1, 8, 11025, 101},
                 {2, 8, 8000, 50},
                 {1, 16, 22050, 300},
                 {2, 16, 44100, 7},
                 {1, 16, int(soundminrate), 1},
                 {2, 16, int(soundmaxrate), 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << "x" << c.bits << " @" << c.rate);
        // The byte count follows from the frame count, and info.frames must give it back: 50
        // stereo 8-bit frames are 100 bytes. 101 mono 8-bit frames make an odd chunk, which
        // wavebytes pads, and the pad must not count as a frame.
        std::vector<uint8_t> data(size_t(c.frames * c.channels * c.bits / 8), 0x40);
        SoundWave *w = load(wavebytes(c.channels, c.bits, c.rate, data));
        // back() on an empty vector is undefined, hence the test before the last log line is shown
        // as the reason.
        ASSERT_NE(w, nullptr) << (waveloglines.empty() ? "" : waveloglines.back());
        SoundWaveInfo info;
        ASSERT_EQ(soundwaveinfo(w, &info), 1);
        EXPECT_EQ(info.channels, c.channels);
        EXPECT_EQ(info.bits, c.bits);
        EXPECT_EQ(info.rate, c.rate);
        EXPECT_EQ(info.frames, uint32_t(c.frames));
        EXPECT_EQ(QMDX_FreeWave(nullptr, w), 1);
    }
}

TEST_F(SoundWaveTest, OtherChunksAndTrailingBytesAreSkipped) {
    // An odd-sized chunk (with its pad byte) before the format, and bytes
    // after the RIFF chunk that are not part of it.
    std::vector<uint8_t> extra;
    puttag(extra, "LIST");
    // The size field says 5 although 6 bytes follow, because RIFF leaves the pad byte out of it. A
    // reader that steps by the size alone would land on the pad and miss the format chunk.
    put32(extra, 5);
    extra.insert(extra.end(), {'a', 'b', 'c', 'd', 'e', 0});
    std::vector<uint8_t> data(9, 0x80);  // 9 mono 8-bit frames: odd, padded
    std::vector<uint8_t> b = wavebytes(1, 8, 8000, data, extra);
    // Added after wavebytes has written the RIFF size, so these bytes lie outside it. They look
    // like a chunk header with a size of 0xffffffff: a reader that walked on past the RIFF end
    // would meet a size it has to refuse.
    b.insert(b.end(), {'j', 'u', 'n', 'k', 0xff, 0xff, 0xff, 0xff});
    SoundWave *w = load(b);
    ASSERT_NE(w, nullptr) << (waveloglines.empty() ? "" : waveloglines.back());
    SoundWaveInfo info;
    soundwaveinfo(w, &info);
    EXPECT_EQ(info.frames, 9u);
    QMDX_FreeWave(nullptr, w);
}

TEST_F(SoundWaveTest, MalformedWavesAreRefused) {
    // 400 bytes are 100 frames of 4 bytes. With the 44-byte header the file has 444 bytes and a
    // RIFF size of 436; the bad values in the table are measured against these.
    const std::vector<uint8_t> good = wavebytes(2, 16, 22050, std::vector<uint8_t>(400, 1));
    // It has to load unspoiled, or the refusals below could have a cause other than the changed
    // field.
    SoundWave *base = load(good);  // the base every case spoils
    ASSERT_NE(base, nullptr);
    QMDX_FreeWave(nullptr, base);
    struct Case {
        const char *what;
        size_t at;
        uint32_t value;
        int width;  // 2 or 4
    } cases[] = {
        {"not RIFF", 0, 0x46464952u + 1, 4},
        {"not WAVE", 8, 0, 4},
        {"RIFF size past the end", riffsize, 0xfffffff0u, 4},
        {"RIFF size 0", riffsize, 0, 4},
        {"RIFF size short of the WAVE tag", riffsize, 3, 4},
        {"RIFF size ends in the format chunk", riffsize, 20, 4},
        {"RIFF size one past the end", riffsize, uint32_t(good.size() - 8 + 1), 4},
        {"format chunk size past the end", fmtsize, 0xffffffffu, 4},
        {"short format chunk", fmtsize, 14, 4},
        {"compressed", fmttag, 2, 2},
        {"float", fmttag, 3, 2},
        {"no channels", fmtchannels, 0, 2},
        {"six channels", fmtchannels, 6, 2},
        {"24 bits", fmtbits, 24, 2},
        {"4 bits", fmtbits, 4, 2},
        {"zero rate", fmtrate, 0, 4},
        {"rate too high", fmtrate, soundmaxrate + 1, 4},
        {"block size lies", fmtalign, 2, 2},
        {"huge block size", fmtalign, 0xffff, 2},
        {"data size past the end", datasize, 0xffffffffu, 4},
        {"data size one past the end", datasize, 401, 4},
        {"partial frame", datasize, 398, 4},
        {"no samples", datasize, 0, 4},
        {"no format chunk", fmtid, 0x20207878u, 4},
        {"no data chunk", dataid, 0x61746164u + 1, 4},
    };
    for (const Case &c : cases) {
        // A fresh copy each time, so exactly one field is wrong per case. A data size of 398, for
        // example, fits in the file but is 99.5 frames.
        std::vector<uint8_t> b = good;
        if (c.width == 4)
            set32(b, c.at, c.value);
        else
            set16(b, c.at, c.value);
        waveloglines.clear();
        EXPECT_EQ(load(b), nullptr) << c.what;
        // Stops the test unless there is exactly one line, since the next check indexes it.
        ASSERT_EQ(waveloglines.size(), 1u) << c.what;
        EXPECT_NE(waveloglines[0].find("case.wav refused"), std::string::npos) << waveloglines[0];
    }

    // Two format or data chunks: which one is meant cannot be told.
    std::vector<uint8_t> twice = good;
    // Bytes 12 to 35, the whole format chunk: 8 of header and 16 of body.
    std::vector<uint8_t> fmt(good.begin() + fmtid, good.begin() + dataid);
    twice.insert(twice.begin() + fmtid, fmt.begin(), fmt.end());
    // The RIFF size grows from 436 to 460. Left alone, it would end inside the data chunk and the
    // file would be refused for that instead of the repeated format.
    set32(twice, riffsize, uint32_t(twice.size() - 8));
    EXPECT_EQ(load(twice), nullptr);
    std::vector<uint8_t> twodata = good;
    std::vector<uint8_t> data(good.begin() + dataid, good.end());
    twodata.insert(twodata.end(), data.begin(), data.end());
    // Without this the second data chunk would lie after the RIFF end and pass as trailing bytes,
    // which are allowed.
    set32(twodata, riffsize, uint32_t(twodata.size() - 8));
    EXPECT_EQ(load(twodata), nullptr);
}

TEST_F(SoundWaveTest, EveryTruncationIsRefused) {
    const std::vector<uint8_t> good = wavebytes(1, 16, 8000, std::vector<uint8_t>(64, 7));
    // Runs from an empty buffer to one byte short of the full 108.
    for (size_t n = 0; n < good.size(); n++) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + long(n));
        EXPECT_EQ(load(cut), nullptr) << n << " of " << good.size() << " bytes";
    }
    // Also with the RIFF size fixed up to match, so only the inner sizes lie.
    for (size_t n = 12; n < good.size(); n++) {
        // Starts at 12 because the size field and the WAVE tag must be there to be fixed up. At
        // 107 bytes the RIFF size is a true 99, but the data chunk still claims 64 bytes where 63
        // are left.
        std::vector<uint8_t> cut(good.begin(), good.begin() + long(n));
        set32(cut, riffsize, uint32_t(n - 8));
        EXPECT_EQ(load(cut), nullptr) << n << " of " << good.size() << " bytes, RIFF size fixed";
    }
}

TEST_F(SoundWaveTest, FilesThatCannotBeWavesAreRefused) {
    std::string dir = maketempdir("zorna-wave");
    ASSERT_NE(dir, "");
    std::string good = dir + "/good.wav", empty = dir + "/empty.wav", cut = dir + "/cut.wav", fifo = dir + "/fifo.wav",
                missing = dir + "/missing.wav";
    std::vector<uint8_t> bytes = tonewave({1, 16, 8000, 400.0, 0.05, 0.5});
    ASSERT_TRUE(writefile(good, bytes));
    ASSERT_TRUE(writefile(empty, {}));
    // The tone is 400 frames, so the header promises 800 sample bytes and 797 remain.
    ASSERT_TRUE(writefile(cut, std::vector<uint8_t>(bytes.begin(), bytes.end() - 3)));
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    // Shows that the path and flag work, so the refusals that follow are due to the file or the
    // argument.
    SoundWave *w = QMDX_OpenWave(nullptr, good.c_str(), nullptr, soundwavefromfile);
    EXPECT_NE(w, nullptr);
    QMDX_FreeWave(nullptr, w);
    EXPECT_EQ(QMDX_OpenWave(nullptr, good.c_str(), nullptr, 0), nullptr) << "only files are read";

    // A FIFO would block a plain open until a writer came: it must not hang.
    for (const std::string &path : {empty, cut, fifo, missing, dir}) {
        waveloglines.clear();
        EXPECT_EQ(QMDX_OpenWave(nullptr, path.c_str(), nullptr, soundwavefromfile), nullptr) << path;
        ASSERT_EQ(waveloglines.size(), 1u) << path;
        EXPECT_NE(waveloglines[0].find(path), std::string::npos) << waveloglines[0];
    }
    // Kept out of the loop, which looks for the path in the log line; here there is no path.
    EXPECT_EQ(QMDX_OpenWave(nullptr, nullptr, nullptr, soundwavefromfile), nullptr);
    EXPECT_EQ(QMDX_FreeWave(nullptr, nullptr), 0);

    // `missing` was never created and needs no unlink. The directory must be empty before rmdir
    // can remove it.
    for (const std::string &path : {good, empty, cut, fifo}) unlink(path.c_str());
    rmdir(dir.c_str());
}

}  // namespace
