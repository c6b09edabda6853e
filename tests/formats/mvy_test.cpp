// Movies ".mvy" and effect blocks: the writer against the reader, and
// hostile headers and short files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "formats/bytereader.h"
#include "formats/mvy.h"
#include "tests/cutgzip.h"

namespace {

// The process id keeps two test runs going at once from writing over each other's files.
std::string temppath(const char *name) { return "/tmp/mvy_test_" + std::to_string(getpid()) + "_" + name; }

// Packs the four fields low byte first, in the order width, height, count, interval, so 257
// becomes 01 01 00 00. The result is 16 bytes, one more than the short header refused below.
std::vector<uint8_t> header(uint32_t w, uint32_t h, uint32_t n, uint32_t iv) {
    std::vector<uint8_t> b;
    for (uint32_t v : {w, h, n, iv})
        for (int k = 0; k < 4; k++) b.push_back(uint8_t(v >> (8 * k)));
    return b;
}

TEST(MvyTest, WrittenMoviesReadBackFrameByFrame) {
    MvyHeader h = {5, 3, 4, 10};
    std::vector<uint8_t> frames;
    // A frame is 5 * 3 * 3 = 45 bytes. Steps of 7 repeat only after 256 values, so all 180 bytes
    // differ and a skipped, repeated or shifted frame can't compare equal.
    for (int i = 0; i < 4 * 45; i++) frames.push_back(uint8_t(i * 7));
    std::string path = temppath("round.mvy");
    ASSERT_TRUE(writemvy(path.c_str(), h, frames));
    MvyStream s;
    ASSERT_TRUE(s.open(path.c_str()));
    EXPECT_EQ(s.header.width, 5u);
    EXPECT_EQ(s.header.height, 3u);
    EXPECT_EQ(s.header.count, 4u);
    EXPECT_EQ(s.header.interval, 10u);
    std::vector<uint8_t> frame(mvyframebytes(s.header));
    for (int i = 0; i < 4; i++) {
        ASSERT_EQ(s.readframe(frame.data()), 45);
        EXPECT_EQ(std::vector<uint8_t>(frames.begin() + i * 45, frames.begin() + (i + 1) * 45), frame);
    }
    // Past the end: short reads, the buffer keeps the last frame.
    EXPECT_EQ(s.readframe(frame.data()), 0);
    unlink(path.c_str());
}

// A movie cut short inside a frame (a copy that stopped) plays its whole
// frames and ends on the last of them: the part of a frame before the cut is
// never shown over the rest of the one before.
TEST(MvyTest, AMovieCutInsideAFrameEndsOnItsLastWholeFrame) {
    std::vector<uint8_t> bytes = header(5, 3, 4, 10);
    for (int i = 0; i < 4 * 45; i++) bytes.push_back(uint8_t(i * 7 + 1));
    std::string path = temppath("cut.mvy");
    // The stream keeps the header, two whole frames of 45 bytes and 20 bytes of the third.
    const size_t cutat = mvyheaderbytes + 2 * 45 + 20;  // inside the third frame
    std::vector<uint8_t> cut = gzipcutafter(bytes, cutat);
    ASSERT_FALSE(cut.empty());
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    ASSERT_EQ(std::fwrite(cut.data(), 1, cut.size(), f), cut.size());
    ASSERT_EQ(std::fclose(f), 0);
    MvyStream s;
    ASSERT_TRUE(s.open(path.c_str()));
    std::vector<uint8_t> frame(mvyframebytes(s.header));
    for (int i = 0; i < 2; i++) ASSERT_EQ(s.readframe(frame.data()), 45) << i;
    const std::vector<uint8_t> second(bytes.begin() + mvyheaderbytes + 45, bytes.begin() + mvyheaderbytes + 90);
    EXPECT_EQ(frame, second);
    // The return value counts the bytes the stream still had, so a caller knows a cut frame by a
    // result under 45. The buffer must not change: a reader that unpacked straight into it would
    // leave 20 new bytes over the second frame.
    EXPECT_EQ(s.readframe(frame.data()), 20);
    EXPECT_EQ(frame, second) << "the frame cut short was shown";
    EXPECT_EQ(s.readframe(frame.data()), 0);
    EXPECT_EQ(frame, second);
    unlink(path.c_str());
}

TEST(MvyTest, HeadersOutsideTheMovieTextureAreRefused) {
    struct Case {
        std::vector<uint8_t> bytes;
        int accepted;
    } cases[] = {
        {header(256, 256, 2, 5), 1},
        {header(1, 1, 0, 0), 1},  // playable or not is the player's business
        {header(257, 16, 2, 5), 0},
        {header(16, 257, 2, 5), 0},
        {header(0, 16, 2, 5), 0},
        {header(0xFFFFFFFF, 0xFFFFFFFF, 2, 5), 0},  // would wrap in 32-bit sizes
        {std::vector<uint8_t>(15, 1), 0},           // short header
        {{}, 0},
    };
    // The last case has size 0 and its data pointer may be null, so the size has to be checked
    // before a byte is read.
    for (const Case &c : cases) {
        MvyHeader h;
        EXPECT_EQ(parsemvyheader(c.bytes.data(), c.bytes.size(), &h), c.accepted);
    }
    // 256 * 256 * 3, the frame of the largest header accepted above.
    EXPECT_EQ(mvyframebytes(MvyHeader{256, 256, 1, 1}), size_t(196608));
}

TEST(MvyTest, MissingAndHostileFilesDoNotOpen) {
    MvyStream s;
    EXPECT_FALSE(s.open("/nonexistent/none.mvy"));
    std::string path = temppath("huge.mvy");
    // The gzip stream itself is well formed and holds a header without frames, so it is the stated
    // size, about 30 GB a frame, that has to stop the open.
    std::vector<uint8_t> b = header(100000, 100000, 5, 5);
    ASSERT_TRUE(writegzipfile(path.c_str(), b.data(), b.size()));
    EXPECT_FALSE(s.open(path.c_str()));
    // A refused open leaves no handle behind in the stream object.
    EXPECT_EQ(s.file, nullptr);
    unlink(path.c_str());
}

TEST(MvyTest, EffectBlocksRoundTripAndShortOnesKeepTheRest) {
    std::vector<uint8_t> block(effectblockbytes);
    for (size_t i = 0; i < block.size(); i++) block[i] = uint8_t(i * 31 + 5);
    std::string path = temppath("block.mvy");
    ASSERT_TRUE(writeeffectblock(path.c_str(), block));
    std::vector<uint8_t> out(effectblockbytes, 0);
    EXPECT_TRUE(readeffectblock(path.c_str(), out.data()));
    EXPECT_EQ(out, block);
    // A block of the wrong length is refused by the writer, so a short one has to be made with
    // writegzipfile below.
    EXPECT_FALSE(writeeffectblock(path.c_str(), std::vector<uint8_t>(100)));

    std::vector<uint8_t> shortblock(1000, 9);
    ASSERT_TRUE(writegzipfile(path.c_str(), shortblock.data(), shortblock.size()));
    std::vector<uint8_t> kept(effectblockbytes, 0);
    // Unlike readframe, a short read here does change the caller's buffer: the 1000 bytes present
    // are stored, the rest keeps its old value, and the result is still false. Callers that need
    // defaults must fill the buffer first.
    EXPECT_FALSE(readeffectblock(path.c_str(), kept.data()));
    EXPECT_EQ(kept[999], 9);
    EXPECT_EQ(kept[1000], 0);
    EXPECT_FALSE(readeffectblock("/nonexistent/none.mvy", kept.data()));
    unlink(path.c_str());
}

}  // namespace
