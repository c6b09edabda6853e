// SGI pictures: writer-to-reader round trips and a table of hostile files.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "formats/sgi.h"

namespace {

// Pixels are interleaved, row after row, w * h * ch bytes in all. The same arguments give the same
// picture, so a test can compare against it byte for byte.
SgiImage pattern(int w, int h, int ch) {
    SgiImage img{w, h, ch, {}};
    img.pixels.resize(size_t(w) * h * ch);
    for (size_t i = 0; i < img.pixels.size(); i++) {
        // Runs and noise both, so the encoder emits both packet kinds.
        size_t x = i / ch % w;
        // At 256 wide, columns 0 to 127 hold bands of 0, 40 and 80, each seven bytes long across
        // the channels, and columns 128 to 255 hold scattered values. At width 1 the left half is
        // empty and the picture is all noise.
        img.pixels[i] = x < size_t(w) / 2 ? uint8_t(i / 7 % 3 * 40) : uint8_t(i * 2654435761u >> 13);
    }
    return img;
}

TEST(Sgi, RoundTripsThroughFileInBothStorages) {
    // A packet covers at most 127 bytes, so a row of 300 needs three or more. 300 and 256 also
    // need both bytes of a header field, and 1 x 1 is the smallest picture there is.
    const int sizes[][3] = {{256, 256, 3}, {64, 64, 4}, {255, 3, 1}, {1, 1, 2}, {300, 17, 3}};
    for (auto &s : sizes) {
        for (int rle = 0; rle <= 1; rle++) {
            SgiImage img = pattern(s[0], s[1], s[2]);
            std::string path = testing::TempDir() + "/roundtrip.rgb";
            ASSERT_EQ(writesgi(path.c_str(), img, rle), 1);
            SgiImage back;
            ASSERT_EQ(readsgi(path.c_str(), &back), 1) << sgierror();
            EXPECT_EQ(back.width, s[0]);
            EXPECT_EQ(back.height, s[1]);
            EXPECT_EQ(back.channels, s[2]);
            EXPECT_EQ(back.pixels, img.pixels) << s[0] << "x" << s[1] << "x" << s[2] << " rle " << rle;
            remove(path.c_str());
        }
    }
}

TEST(Sgi, VerbatimRgbFileHasTheLayoutOfItsPlanes) {
    SgiImage img = pattern(256, 256, 3);
    std::vector<uint8_t> bytes;
    // Storage 0 writes whole planes after the 512-byte header, while memory interleaves the
    // channels. Column 9 of green row 5 is therefore file byte 67337 but pixel byte 3868.
    ASSERT_EQ(encodesgi(img, 0, &bytes), 1);
    ASSERT_EQ(bytes.size(), 512u + 196608u);
    // Row 5 of the green plane starts at 512 + (5 + 1 * 256) * 256.
    EXPECT_EQ(bytes[512 + (5 + 256) * 256 + 9], img.pixels[(5 * 256 + 9) * 3 + 1]);
    SgiImage back;
    ASSERT_EQ(readsgibytes(bytes.data(), bytes.size(), &back), 1);
    EXPECT_EQ(back.pixels.size(), 196608u);
}

TEST(Sgi, ReadsLittleEndianFiles) {
    // A 2 x 1 grey picture, header written low byte first.
    std::vector<uint8_t> bytes(514, 0);
    // The fields are magic, type, number of dimensions, width, height and channels. 474 is 0x01DA
    // and lands as DA 01, from which the reader has to tell the byte order.
    const uint16_t header[] = {474, 0x0001, 2, 2, 1, 1};
    for (int i = 0; i < 6; i++) {
        bytes[2 * i] = uint8_t(header[i]);
        bytes[2 * i + 1] = uint8_t(header[i] >> 8);
    }
    bytes[512] = 10;
    bytes[513] = 200;
    SgiImage img;
    ASSERT_EQ(readsgibytes(bytes.data(), bytes.size(), &img), 1);
    EXPECT_EQ(img.width, 2);
    EXPECT_EQ(img.pixels, (std::vector<uint8_t>{10, 200}));
}

// Builds a header with the high byte first and zeros after its six fields. The type holds two
// values: the high byte is the storage (0 verbatim, 1 run-length) and the low byte the bytes per
// channel, so 0x0201 is storage 2 with one byte per channel.
std::vector<uint8_t> header(uint16_t magic, uint16_t type, uint16_t w, uint16_t h, uint16_t ch) {
    std::vector<uint8_t> b(512, 0);
    const uint16_t v[] = {magic, type, 3, w, h, ch};
    for (int i = 0; i < 6; i++) {
        b[2 * i] = uint8_t(v[i] >> 8);
        b[2 * i + 1] = uint8_t(v[i]);
    }
    return b;
}

// High byte first, as the run-length tables need to match the headers made above.
void append32(std::vector<uint8_t> *b, uint32_t v) {
    for (int i = 0; i < 4; i++) b->push_back(uint8_t(v >> (24 - 8 * i)));
}

TEST(Sgi, RefusesHeadersOutsideTheLimits) {
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"short header", {0x01, 0xDA, 0x00}},
        {"wrong magic", header(475, 1, 4, 4, 3)},
        {"two bytes per channel", header(474, 2, 4, 4, 3)},
        {"unknown storage", header(474, 0x0201, 4, 4, 3)},
        {"zero width", header(474, 1, 0, 4, 3)},
        {"zero height", header(474, 1, 4, 0, 3)},
        {"too wide", header(474, 1, 4097, 4, 3)},
        {"too high", header(474, 1, 4, 65535, 3)},
        {"no channels", header(474, 1, 4, 4, 0)},
        {"five channels", header(474, 1, 4, 4, 5)},
    };
    // The limits are tested one step out where that matters: 4097 is refused here, while 4096 is
    // accepted in a later test. A refused picture must also come back without pixels.
    for (auto &c : cases) {
        SgiImage img;
        EXPECT_EQ(readsgibytes(c.bytes.data(), c.bytes.size(), &img), 0) << c.what;
        EXPECT_TRUE(img.pixels.empty()) << c.what;
    }
}

TEST(Sgi, HostileRunLengthRowsStayInsideTheirBounds) {
    // A 4 x 2 grey encoded picture; each case supplies the tables and data.
    struct Case {
        const char *what;
        // The offset counts from the start of the file. The two tables take 2 rows * 2 tables * 4
        // bytes = 16 bytes after the header, which puts the data at 528.
        uint32_t offset0, length0;
        std::vector<uint8_t> data;  // placed right after the tables, at 528
        std::vector<uint8_t> row0;
    } cases[] = {
        {"empty row", 528, 1, {0x00}, {0, 0, 0, 0}},
        {"run longer than the row", 528, 2, {0x7F, 9}, {9, 9, 9, 9}},
        {"literal longer than the row", 528, 9, {0x86, 1, 2, 3, 4, 5, 6, 0}, {1, 2, 3, 4}},
        {"literal past the row's length", 528, 3, {0x84, 1, 2, 3, 4}, {1, 2, 0, 0}},
        {"repeat without its value", 528, 1, {0x03, 7}, {0, 0, 0, 0}},
        {"offset past the file", 100000, 4, {0x82, 1, 1}, {0, 0, 0, 0}},
        {"length past the file", 528, 0xFFFFFFFF, {0x82, 5, 6}, {5, 6, 0, 0}},
        {"offset into the header", 0, 8, {}, {0, 0, 0, 0}},
    };
    // A damaged row does not refuse the picture: it is cut at the row's width, its stated length
    // or the end of the file, and what is left stays zero. In a packet the low seven bits count
    // and the high bit marks literals, so 0x7F, 9 asks for 127 nines and gets four. With length
    // 0xFFFFFFFF, offset plus length would wrap to 527 in 32 bits.
    for (auto &c : cases) {
        std::vector<uint8_t> b = header(474, 0x0101, 4, 2, 1);
        // All offsets come first, then all lengths; they are not stored in pairs.
        append32(&b, c.offset0);
        append32(&b, 0);  // row 1 at offset 0 with length 0: empty
        append32(&b, c.length0);
        append32(&b, 0);
        b.insert(b.end(), c.data.begin(), c.data.end());
        SgiImage img;
        ASSERT_EQ(readsgibytes(b.data(), b.size(), &img), 1) << c.what;
        ASSERT_EQ(img.pixels.size(), 8u) << c.what;
        EXPECT_EQ(std::vector<uint8_t>(img.pixels.begin(), img.pixels.begin() + 4), c.row0) << c.what;
        // Row 1 must stay zero, which shows that a run too long for row 0 did not spill into it.
        EXPECT_EQ(std::vector<uint8_t>(img.pixels.begin() + 4, img.pixels.end()), std::vector<uint8_t>(4, 0)) << c.what;
    }
}

TEST(Sgi, ShortFilesReadAsZeros) {
    SgiImage img = pattern(8, 8, 3);
    for (int rle = 0; rle <= 1; rle++) {
        std::vector<uint8_t> bytes;
        ASSERT_EQ(encodesgi(img, rle, &bytes), 1);
        // The verbatim file is 512 + 192 = 704 bytes, so half of it, 352, ends inside the header
        // block. The six fields sit in the first 12 bytes and survive, which is enough for a
        // picture of full size.
        bytes.resize(bytes.size() / 2);
        SgiImage back;
        ASSERT_EQ(readsgibytes(bytes.data(), bytes.size(), &back), 1);
        ASSERT_EQ(back.pixels.size(), img.pixels.size());
        // The blue plane is in the missing half: all of it reads as zero.
        for (size_t i = 2; i < back.pixels.size(); i += 3) EXPECT_EQ(back.pixels[i], 0) << i;
    }
}

// A few hundred bytes claiming 4096 x 4096 x 4 are refused at once; an
// honest run-length file of a large empty picture, whose rows pack 127 bytes
// into two, is still read.
TEST(Sgi, AHeaderClaimingFarMoreThanItsFileHoldsIsRefused) {
    // The claim is 64 MiB of pixels. Even at 127 bytes packed into two, that takes over a million
    // bytes of file, against 700 here.
    for (uint16_t type : {uint16_t(1), uint16_t(0x0101)}) {
        std::vector<uint8_t> bytes = header(474, type, 4096, 4096, 4);
        bytes.resize(700, 0x55);
        SgiImage img;
        EXPECT_EQ(readsgibytes(bytes.data(), bytes.size(), &img), 0) << type;
        EXPECT_TRUE(img.pixels.empty());
        EXPECT_STREQ(sgierror(), "picture larger than its file can hold");
    }
    // The opposite bound: each row of 4096 zeros fits in 33 packets, so the file is far smaller
    // than its 1 MiB of pixels and a stricter size check would refuse it.
    SgiImage blank{4096, 64, 4, std::vector<uint8_t>(size_t(4096) * 64 * 4, 0)};
    std::vector<uint8_t> bytes;
    ASSERT_EQ(encodesgi(blank, 1, &bytes), 1);
    SgiImage back;
    ASSERT_EQ(readsgibytes(bytes.data(), bytes.size(), &back), 1) << sgierror();
    EXPECT_EQ(back.pixels, blank.pixels);
}

TEST(Sgi, MissingFileAndBadPicturesAreRefused) {
    SgiImage img;
    EXPECT_EQ(readsgi("/nonexistent/none.rgb", &img), 0);
    EXPECT_STRNE(sgierror(), "");
    // 10 bytes where 4 * 4 * 3 = 48 are needed; writing it would read past the vector.
    SgiImage wrong{4, 4, 3, std::vector<uint8_t>(10)};
    EXPECT_EQ(writesgi((testing::TempDir() + "/bad.rgb").c_str(), wrong, 0), 0);
    // The pixel count matches the size here, so only the width can be the reason to refuse.
    SgiImage toolarge{5000, 1, 1, std::vector<uint8_t>(5000)};
    std::vector<uint8_t> bytes;
    EXPECT_EQ(encodesgi(toolarge, 1, &bytes), 0);
}

}  // namespace

namespace {

TEST(SgiConvert, ExpandsEveryChannelCountToRgbaAndRgb) {
    struct Case {
        int channels;
        std::vector<uint8_t> pixel, rgba;
    } cases[] = {
        {1, {90}, {90, 90, 90, 255}},
        {2, {90, 30}, {90, 90, 90, 30}},
        {3, {1, 2, 3}, {1, 2, 3, 255}},
        {4, {1, 2, 3, 4}, {1, 2, 3, 4}},
    };
    // Grey is copied to all three colours, a second channel becomes alpha, and a picture without
    // alpha gets 255.
    for (auto &c : cases) {
        SgiImage img{1, 1, c.channels, c.pixel};
        std::vector<uint8_t> out;
        ASSERT_EQ(convertsgi(img, 4, 1, 1, &out), 1);
        EXPECT_EQ(out, c.rgba) << c.channels;
        // The same vector is used again, so the three bytes must replace the earlier four and not
        // follow them.
        ASSERT_EQ(convertsgi(img, 3, 1, 1, &out), 1);
        EXPECT_EQ(out, std::vector<uint8_t>(c.rgba.begin(), c.rgba.begin() + 3)) << c.channels;
    }
}

TEST(SgiConvert, ResamplesToTheSizeAsked) {
    // A 2 x 1 black-white picture stretched to 4 x 2: ends keep their
    // colours, the middle blends, and every row is the same.
    SgiImage img{2, 1, 1, {0, 255}};
    std::vector<uint8_t> out;
    ASSERT_EQ(convertsgi(img, 3, 4, 2, &out), 1);
    ASSERT_EQ(out.size(), 24u);
    // Bytes 0, 3, 6 and 9 are the red values of the four columns in the first row, and a row is 4
    // * 3 = 12 bytes.
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[9], 255);
    EXPECT_GT(out[3], 0);
    EXPECT_LT(out[6], 255);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 12, out.begin() + 12));
    // Shrinking an even colour must not shift it by rounding. Pixel 100 is column 4 of row 6, with
    // blue at + 2 and the added alpha at + 3.
    SgiImage big = {64, 64, 3, std::vector<uint8_t>(64 * 64 * 3, 77)};
    ASSERT_EQ(convertsgi(big, 4, 16, 16, &out), 1);
    EXPECT_EQ(out[4 * 100 + 2], 77);
    EXPECT_EQ(out[4 * 100 + 3], 255);
    // The converter checks the pixel count itself: 5 bytes can't fill 4 x 4 x 3.
    SgiImage broken{4, 4, 3, std::vector<uint8_t>(5)};
    EXPECT_EQ(convertsgi(broken, 4, 4, 4, &out), 0);
}

}  // namespace
