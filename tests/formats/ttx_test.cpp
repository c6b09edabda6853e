// ".ttx" textures: the writers' sizes and layouts read back through the reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "formats/bytereader.h"
#include "formats/ttx.h"

namespace {

// Red holds x and green holds y, so every pixel of the 256 x 256 picture differs from the others
// and a shifted or swapped one shows in a comparison. Blue is a check of 16-pixel squares: x = 16,
// y = 0 gives 255, and x = 16, y = 16 gives 0.
std::vector<uint8_t> gradient() {
    std::vector<uint8_t> rgb(ttxpicturebytes);
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++) {
            rgb[(y * 256 + x) * 3] = uint8_t(x);
            rgb[(y * 256 + x) * 3 + 1] = uint8_t(y);
            rgb[(y * 256 + x) * 3 + 2] = uint8_t((x / 16 + y / 16) % 2 * 255);
        }
    return rgb;
}

std::string temp(const char *name) { return testing::TempDir() + "/" + name; }

TEST(Ttx, LevelOffsetsMatchTheFileLayout) {
    // Each level has half the side of the one before, at 3 bytes a pixel: 256 * 256 * 3 = 196608,
    // and 128 * 128 * 3 = 49152 more gives 245760.
    const size_t offsets[] = {0, 196608, 245760, 258048, 261120};
    for (int l = 0; l < ttxlevels; l++) EXPECT_EQ(ttxleveloffset(l), offsets[l]) << l;
    EXPECT_EQ(ttxleveloffset(ttxlevels), ttxmipbytes);
}

TEST(Ttx, MipFileRoundTripsWithAveragedLevels) {
    std::vector<uint8_t> rgb = gradient();
    std::string path = temp("skin.ttx");
    ASSERT_EQ(writettx(path.c_str(), rgb.data()), 1);
    // The 100 extra bytes lie beyond the capacity given to readttx; their 0xAA shows at the end
    // whether it kept to it.
    std::vector<uint8_t> back(ttxmipbytes + 100, 0xAA);
    ASSERT_EQ(readttx(path.c_str(), back.data(), ttxmipbytes), ttxmipbytes);
    EXPECT_TRUE(std::equal(rgb.begin(), rgb.end(), back.begin()));
    // Level 1 pixel (3, 5) averages level 0's (6..7, 10..11): red 6.5 -> 7.
    const uint8_t *l1 = back.data() + ttxleveloffset(1);
    EXPECT_EQ(l1[(5 * 128 + 3) * 3], 7);
    // Rows 10 and 11 average 10.5 in green, which rounds up like the red.
    EXPECT_EQ(l1[(5 * 128 + 3) * 3 + 1], 11);
    // The 16 x 16 level of 16-pixel checks is an even grey everywhere.
    const uint8_t *l4 = back.data() + ttxleveloffset(4);
    EXPECT_EQ(l4[2], l4[(15 * 16 + 15) * 3 + 2]);
    EXPECT_EQ(back[ttxmipbytes], 0xAA) << "the reader wrote past its capacity";
    remove(path.c_str());
}

TEST(Ttx, PictureAndStripRoundTrip) {
    std::vector<uint8_t> rgb = gradient();
    std::string path = temp("picture.ttx");
    ASSERT_EQ(writettxpicture(path.c_str(), rgb.data()), 1);
    std::vector<uint8_t> back(ttxmipbytes);
    // The buffer has room for all the levels, so the smaller count comes from the file: it holds
    // the full-size picture alone.
    EXPECT_EQ(readttx(path.c_str(), back.data(), ttxmipbytes), ttxpicturebytes);
    EXPECT_TRUE(std::equal(rgb.begin(), rgb.end(), back.begin()));

    std::vector<uint8_t> strip(3 * ttxstriprowbytes);
    // The pattern wraps at 256 and repeats every 256 bytes, so a shift by fewer bytes than that
    // changes the strip.
    for (size_t i = 0; i < strip.size(); i++) strip[i] = uint8_t(i * 7);
    std::string strippath = temp("strip.ttx");
    ASSERT_EQ(writettxstrip(strippath.c_str(), strip.data(), 3), 1);
    std::vector<uint8_t> rows;
    size_t count = 0;
    ASSERT_EQ(readttxstrip(strippath.c_str(), &rows, &count), 1);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(rows, strip);
    remove(path.c_str());
    remove(strippath.c_str());
}

TEST(Ttx, ShortAndMissingFilesLeaveNoStaleBytes) {
    std::vector<uint8_t> half(1000, 0x55);
    std::string path = temp("short.ttx");
    ASSERT_EQ(writegzipfile(path.c_str(), half.data(), half.size()), 1);
    // Filled with 0xEE so that the zeros checked past byte 1000 must have been put there by
    // readttx.
    std::vector<uint8_t> back(ttxmipbytes, 0xEE);
    EXPECT_EQ(readttx(path.c_str(), back.data(), back.size()), 1000u);
    EXPECT_EQ(back[999], 0x55);
    EXPECT_EQ(back[1000], 0);
    EXPECT_EQ(back[ttxmipbytes - 1], 0);
    EXPECT_EQ(readttx("/nonexistent/none.ttx", back.data(), back.size()), 0u);

    // A strip ending in half a row keeps only its whole rows.
    std::vector<uint8_t> ragged(ttxstriprowbytes + 10, 1);
    ASSERT_EQ(writegzipfile(path.c_str(), ragged.data(), ragged.size()), 1);
    std::vector<uint8_t> rows;
    // Starts at a wrong value, so the 1 expected below has to come from readttxstrip.
    size_t count = 9;
    ASSERT_EQ(readttxstrip(path.c_str(), &rows, &count), 1);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(rows.size(), ttxstriprowbytes);
    remove(path.c_str());
}

}  // namespace
