// The GL-free halves of the textures: a texture's colour from its picture,
// the effect textures' alpha, and the generated pictures the table loads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "client/config/dprint.h"
#include "client/frontend/menupictures.h"
#include "client/render/pictures.h"
#include "client/render/texture.h"
#include "formats/bytereader.h"
#include "formats/ttx.h"
#include "tests/cutgzip.h"
#include "tests/tempdir.h"

namespace {

// Pixels are interleaved bytes with no padding between rows. The cast makes the whole product a
// size_t.
SgiImage flat(int w, int h, int ch, uint8_t v) {
    return SgiImage{w, h, ch, std::vector<uint8_t>(size_t(w) * h * ch, v)};
}

TEST(TextureColour, ComesFromRow254Column2ThroughTheRealStride) {
    SgiImage img = flat(64, 256, 3, 0);  // narrower than 256: the fixed offset would overrun
    // The sample starts at byte (254 * 64 + 2) * 3 = 48774 of 49152. With a fixed width of 256 it
    // would be byte 195078, far past the end.
    uint8_t *p = img.pixels.data() + (254 * 64 + 2) * 3;
    p[0] = 128, p[1] = 64, p[2] = 32;
    float rgb[3];
    picturecolour(img, rgb);
    // The divisor is 256, not 255: 128 / 256 is exactly 0.5, while 128 / 255 would be about 0.502
    // and fail.
    EXPECT_FLOAT_EQ(rgb[0], 0.5f);
    EXPECT_FLOAT_EQ(rgb[1], 0.25f);
    EXPECT_FLOAT_EQ(rgb[2], 0.125f);
    SgiImage rgba = flat(256, 256, 4, 0);
    // With four channels the pixel step is 4, and the last + 2 picks blue: 192 / 256 = 0.75.
    rgba.pixels[(254 * 256 + 2) * 4 + 2] = 192;
    picturecolour(rgba, rgb);
    EXPECT_FLOAT_EQ(rgb[2], 0.75f);
}

TEST(TextureColour, IsBlackForPicturesOfAnotherSize) {
    // The first has no row 254 and the second no column 2. The third does hold the sampled pixel,
    // yet its height of 255 must still give black.
    const int sizes[][2] = {{256, 128}, {2, 256}, {256, 255}};
    for (auto &s : sizes) {
        // Starts at 9 so that black has to be written by the call, not merely left over.
        float rgb[3] = {9, 9, 9};
        picturecolour(flat(s[0], s[1], 3, 200), rgb);
        EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 0.0f) << s[0] << "x" << s[1];
    }
}

TEST(EffectImage, AlphaIsFourFifthsOfTheMeanWithAFloor) {
    struct Case {
        // The floor lies between the first two cases: a mean of 25 gives 25 * 4 / 5 = 20, but a
        // sum of 74 is a mean below 25 and gives 0. White gives 255 * 4 / 5 = 204.
        uint8_t r, g, b, alpha;
    } cases[] = {{25, 25, 25, 20}, {25, 25, 24, 0}, {255, 255, 255, 204}, {0, 0, 0, 0}};
    for (auto &c : cases) {
        SgiImage img{64, 64, 3, {}};
        for (int i = 0; i < 64 * 64; i++) img.pixels.insert(img.pixels.end(), {c.r, c.g, c.b});
        std::vector<uint8_t> rgba;
        ASSERT_EQ(makeeffectimage(img, &rgba), 1);
        ASSERT_EQ(rgba.size(), 64u * 64u * 4u);
        // Pixel 77 stands for all of them, as the picture is one flat colour; byte 3 of its four
        // is the alpha.
        EXPECT_EQ(rgba[4 * 77 + 3], c.alpha) << int(c.r + c.g + c.b);
        EXPECT_EQ(rgba[4 * 77], c.r);
    }
    // A grey picture of another size still gives a full 64 x 64 image.
    std::vector<uint8_t> rgba;
    // The source has 512 one-byte pixels and the result 4096 of four bytes. Checking the alpha of
    // pixel 4095, the last, shows that the image is filled to its end.
    ASSERT_EQ(makeeffectimage(flat(32, 16, 1, 255), &rgba), 1);
    EXPECT_EQ(rgba.size(), 64u * 64u * 4u);
    EXPECT_EQ(rgba[4 * 4095 + 3], 204);
}

TEST(GeneratedPictures, TeamTexturesCarryTheirColourAndMean) {
    const char *files[] = {"gray.rgb", "red.rgb", "blue.rgb", "green.rgb", "magenta.rgb", "yellow.rgb", "cyan.rgb"};
    for (const char *f : files) {
        SgiImage img;
        ASSERT_EQ(readsgi((std::string(ZORNA_DATA_DIR) + "/" + f).c_str(), &img), 1) << f;
        ASSERT_EQ(img.width, 256);
        ASSERT_EQ(img.height, 256);
        float rgb[3];
        picturecolour(img, rgb);
        double mean[3] = {0, 0, 0};
        // Taking i % 3 as the channel relies on the picture having three interleaved channels, as
        // does the divisor below.
        for (size_t i = 0; i < img.pixels.size(); i++) mean[i % 3] += img.pixels[i];
        for (int c = 0; c < 3; c++) {
            // This scales by 255 where picturecolour divides by 256. For a full channel that is
            // 1.0 against 0.996, a gap of 0.004 that the tolerance of 0.01 covers.
            mean[c] /= 256.0 * 256.0 * 255.0;
            EXPECT_NEAR(mean[c], rgb[c], 0.01) << f << " channel " << c;
        }
    }
}

TEST(GeneratedPictures, EveryStartUpPictureReads) {
    const char *files[] = {"plasma0000.rgb", "ring0000.rgb",   "port0000.rgb", "nuke0000.rgb", "HUD.rgb",
                           "hive.rgb",       "hivew.rgb",      "EMP.rgb",      "keymenu1.rgb", "keymenu2.rgb",
                           "demologo.rgb",   "loading.rgb",    "buttons.rgb",  "nova2.rgb",    "ground.rgb",
                           "nukem.rgb",      "zorna2000a.rgb", "metal.rgb",    "intro.rgb",    "header.rgb"};
    for (const char *f : files) {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0, ch = 0;
        ASSERT_EQ(readrgbimage((std::string(ZORNA_DATA_DIR) + "/" + f).c_str(), &rgba, &w, &h, &ch), 1) << f;
        // The pixels come back as four bytes each whatever the file holds; ch tells the file's own
        // channel count.
        EXPECT_EQ(rgba.size(), size_t(w) * h * 4) << f;
        // Picks the plasma, ring, port and nuke pictures. "zorna2000a.rgb" has only three zeros in
        // a row and is not caught.
        if (std::string(f).find("0000") != std::string::npos) {
            EXPECT_EQ(w, 64) << f;
            EXPECT_EQ(ch, 3) << f;
        }
    }
}

// At namespace scope because the print handler is a lambda without captures and could not reach a
// fixture member.
std::string textlog;

// A ".ttx" file that cannot be read leaves its texture as it was, so the
// player sees only an old picture: debug.out names the file and why. Each
// reader through the client's own loader: the sphere skins and platform
// pictures (loadttx, loadttx0), the menu pictures (showmenupicture).
class TtxRefusalTest : public TempDirTest {
protected:
    char home[4096] = {};
    void SetUp() override {
        TempDirTest::SetUp();
        ASSERT_NE(getcwd(home, sizeof home), nullptr);
        // The loaders are given bare file names, so the working directory decides which files they
        // open. Here that is the temporary one, where the test writes its damaged copies.
        ASSERT_EQ(chdir(dir.c_str()), 0);
        textlog.clear();
        setdprinthandler([](const char *line) { textlog += line; });
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the handler goes first, then the process leaves
        // the directory before the base class finishes with it.
        setdprinthandler(nullptr);
        EXPECT_EQ(chdir(home), 0);
        TempDirTest::TearDown();
    }
};

TEST_F(TtxRefusalTest, EveryRefusedTextureIsNamedWithWhy) {
    // ZORNA_DATA_DIR must be an absolute path, since the fixture has already changed directory and
    // these paths also become symlink targets.
    auto data = [](const char *f) { return std::string(ZORNA_DATA_DIR) + "/" + f; };
    std::vector<uint8_t> skin, menu;
    ASSERT_TRUE(readwholefile(data("crossroads.ttx").c_str(), &skin, 1 << 22));
    ASSERT_TRUE(readwholefile(data("menu1-0.ttx").c_str(), &menu, 1 << 22));
    std::vector<uint8_t> badcrc = skin;
    // A gzip stream ends with a four-byte CRC and a four-byte length, so this alters the first CRC
    // byte. The compressed data stays whole and only the check at the end can fail.
    badcrc[badcrc.size() - 8] ^= 0x55;
    std::vector<uint8_t> skinplain(ttxmipbytes);
    ASSERT_GT(readttx(data("crossroads.ttx").c_str(), skinplain.data(), skinplain.size()), 0u);
    std::vector<uint8_t> longer = skinplain;
    // Exactly 4096 bytes more than one picture holds, then packed as a sound gzip stream, so that
    // its size is the one reason to refuse it.
    longer.resize(ttxpicturebytes + 4096, 7);
    std::vector<uint8_t> toolarge;
    ASSERT_TRUE(gzipbytes(longer.data(), longer.size(), &toolarge));
    // Each case writes bytes under the name file, runs load and expects line as the entire log.
    // The load lambdas capture nothing, as a plain function pointer requires, so each repeats its
    // file name. The platform case reuses the cut sphere skin under another name.
    const struct {
        const char *what, *file;
        std::vector<uint8_t> bytes;
        int (*load)();
        const char *line;
    } cases[] = {
        {"a sphere skin cut short", "crossroads.ttx", cutgzipfile(skin, 6), [] { return loadttx("crossroads.ttx"); },
         "texture: crossroads.ttx could not be read (a damaged gzip stream), left as it was\n"},
        {"a sphere skin cut inside its first level", "crossroads.ttx", gzipcutafter(skinplain, 1000),
         [] { return loadttx("crossroads.ttx"); },
         "texture: crossroads.ttx could not be read (a damaged gzip stream), left as it was\n"},
        {"a sphere skin failing its check", "crossroads.ttx", badcrc, [] { return loadttx("crossroads.ttx"); },
         "texture: crossroads.ttx could not be read (a damaged gzip stream), left as it was\n"},
        {"a platform picture cut short", "pform0.ttx", cutgzipfile(skin, 6), [] { return loadttx0("pform0.ttx"); },
         "texture: pform0.ttx could not be read (a damaged gzip stream), left as it was\n"},
        {"a menu picture cut short", "menu1-0.ttx", cutgzipfile(menu, 6), [] { return showmenupicture(1, 0); },
         "menu picture: menu1-0.ttx could not be read (a damaged gzip stream), not shown\n"},
        {"a menu picture larger than one", "menu1-0.ttx", toolarge, [] { return showmenupicture(1, 0); },
         "menu picture: menu1-0.ttx holds more than a menu picture, not shown\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // An empty vector would mean that the damaged copy was never made, and the case would then
        // test an empty file instead.
        ASSERT_FALSE(c.bytes.empty());
        // symlink fails when the name exists, as it does from the second case on. The link keeps
        // an intact menu1-1.ttx beside the damaged menu1-0.ttx.
        unlink("menu1-1.ttx");
        ASSERT_EQ(symlink(data("menu1-1.ttx").c_str(), "menu1-1.ttx"), 0);
        unlink(c.file);
        FILE *f = std::fopen(c.file, "wb");
        ASSERT_TRUE(f);
        ASSERT_EQ(std::fwrite(c.bytes.data(), 1, c.bytes.size(), f), c.bytes.size());
        // Closing flushes the buffered bytes; the loader opens the file by name and would
        // otherwise find it shorter than intended.
        std::fclose(f);
        textlog.clear();
        EXPECT_EQ(c.load(), 0);
        // The whole log is compared, so a second message or a missing newline fails as well.
        EXPECT_EQ(textlog, c.line);
    }
}

}  // namespace
