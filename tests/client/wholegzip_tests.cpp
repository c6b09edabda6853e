// The recordings' tests tell a closed recording from one an exit cut off by
// tests/wholegzip.h: it must hold only for a gzip stream read to its trailer,
// never for what zlib reads as it stands (an empty file, plain text).
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/wholegzip.h"

namespace {

std::vector<unsigned char> fileof(const std::string &path) {
    std::vector<unsigned char> bytes;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back((unsigned char)c);
    std::fclose(f);
    return bytes;
}

void writebytes(const std::string &path, const std::vector<unsigned char> &bytes) {
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    ASSERT_EQ(std::fclose(f), 0);
}

TEST(WholeGzip, HoldsOnlyForAGzipStreamReadToItsTrailer) {
    char dir[] = "/tmp/zornawholegzipXXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    const std::string whole = std::string(dir) + "/whole.gz";
    // A stream as the recorder writes one: a few hundred kilobytes of records
    // that do not shrink to nothing, so a cut falls inside the deflate data.
    gzFile g = gzopen(whole.c_str(), "wb");
    ASSERT_TRUE(g);
    unsigned seed = 1;
    for (int i = 0; i < 200000; i++) {
        seed = seed * 214013u + 2531011u;
        ASSERT_EQ(gzputc(g, int((seed >> 16) & 0x3f)), int((seed >> 16) & 0x3f));
    }
    ASSERT_EQ(gzclose(g), Z_OK);
    const std::vector<unsigned char> stream = fileof(whole);
    ASSERT_GT(stream.size(), 1000u);

    const std::string text = "header block and records\n";
    struct Case {
        const char *what;
        std::vector<unsigned char> bytes;
        int want;
    };
    const Case cases[] = {
        {"the whole stream", stream, 1},
        {"an empty file", {}, 0},
        {"plain text", std::vector<unsigned char>(text.begin(), text.end()), 0},
        {"the magic alone", {0x1f, 0x8b}, 0},
        {"cut in the middle", std::vector<unsigned char>(stream.begin(), stream.begin() + long(stream.size() / 2)), 0},
        {"cut in the trailer", std::vector<unsigned char>(stream.begin(), stream.end() - 4), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = std::string(dir) + "/case.gz";
        writebytes(path, c.bytes);
        EXPECT_EQ(wholegzip(path.c_str()), c.want);
        std::remove(path.c_str());
    }
    EXPECT_EQ(wholegzip((std::string(dir) + "/missing.gz").c_str()), 0);
    std::remove(whole.c_str());
    EXPECT_EQ(rmdir(dir), 0);
}

}  // namespace
