// The gzip readers against streams cut short: zlib hands over what it
// inflated before the cut as if the stream had ended there, so every reader
// of a whole file must see the cut as damage, while a plain file (which zlib
// passes through) still reads as it stands.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "formats/bytereader.h"
#include "formats/ifr.h"
#include "formats/msn.h"
#include "formats/mvy.h"
#include "formats/scr.h"
#include "formats/sgz.h"
#include "formats/ttx.h"
#include "tests/tempdir.h"
#include "tests/cutgzip.h"

namespace {

class GzipRead : public TempDirTest {
protected:
    static void put(const std::string &path, const std::vector<uint8_t> &bytes) {
        FILE *f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        EXPECT_EQ(std::fclose(f), 0);
    }
    static std::vector<uint8_t> fileof(const std::string &path) {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(readwholefile(path.c_str(), &bytes, size_t(64) << 20));
        return bytes;
    }
};

// Bytes that do not shrink to nothing (64 symbols from the game's own
// generator), so a cut in the middle falls inside the deflate data.
std::vector<uint8_t> noisy(size_t n) {
    std::vector<uint8_t> bytes(n);
    unsigned seed = 1;
    for (uint8_t &b : bytes) {
        seed = seed * 214013u + 2531011u;
        b = uint8_t((seed >> 16) & 0x3f);
    }
    return bytes;
}

TEST_F(GzipRead, AStreamCutShortIsDamagedAndAPlainFileReadsAsItStands) {
    const std::vector<uint8_t> plain = noisy(200000);
    ASSERT_TRUE(writegzipfile(at("whole.gz").c_str(), plain.data(), plain.size()));
    const std::vector<uint8_t> stream = fileof(at("whole.gz"));
    ASSERT_GT(stream.size(), 1000u);
    // Two whole reads of 64 KiB: the last one ends just as the data does,
    // and zlib's own reader then never looks for the missing trailer.
    const std::vector<uint8_t> evenplain(plain.begin(), plain.begin() + 131072);
    ASSERT_TRUE(writegzipfile(at("even.gz").c_str(), evenplain.data(), evenplain.size()));
    const std::vector<uint8_t> even = fileof(at("even.gz"));
    std::vector<uint8_t> badcheck = stream;
    badcheck[badcheck.size() - 8] ^= 1;  // the trailer's CRC-32
    const std::string text = "PRIMARY_VIEW 3\nEND\n";
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
        int failure;     // readgzipfile's: 0 when it reads
        size_t size;     // the bytes it reads (readgzipfile, or readgzipprefix of a cut)
        int prefixread;  // readgzipprefix: 1 read as far as it goes, with *cut
    };
    const Case cases[] = {
        {"the whole stream", stream, 0, plain.size(), 0},
        {"plain text", std::vector<uint8_t>(text.begin(), text.end()), 0, text.size(), 0},
        {"an empty file", {}, 0, 0, 0},
        {"the trailer's last 6 bytes missing", cutgzipfile(stream, 6), gzipdamaged, plain.size(), 1},
        {"the trailer's last byte missing", cutgzipfile(stream, 1), gzipdamaged, plain.size(), 1},
        {"the whole trailer missing", cutgzipfile(stream, 8), gzipdamaged, plain.size(), 1},
        {"the last 6 bytes missing after two whole reads", cutgzipfile(even, 6), gzipdamaged, evenplain.size(), 1},
        {"cut in the middle", cutgzipfile(stream, stream.size() / 2), gzipdamaged, 0, 1},
        {"cut inside the gzip header", cutgzipfile(stream, stream.size() - 5), gzipdamaged, 0, 1},
        {"a wrong checksum", badcheck, gzipdamaged, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = at("case.gz");
        put(path, c.bytes);
        std::vector<uint8_t> out(3, 7);
        int failure = -1;
        EXPECT_EQ(readgzipfile(path.c_str(), &out, plain.size(), &failure), c.failure == 0);
        EXPECT_EQ(failure, c.failure);
        if (c.failure == 0) {
            EXPECT_EQ(out.size(), c.size);
        } else {
            EXPECT_TRUE(out.empty()) << "a refused file leaves nothing to use";
        }

        // The reader of a stream written in place reads a cut one as far as
        // it goes: its bytes are the writer's own, never more of them.
        int cut = -1;
        failure = -1;
        int read = readgzipprefix(path.c_str(), &out, plain.size(), &cut, &failure);
        EXPECT_EQ(cut, c.prefixread);
        if (c.failure == 0 || c.prefixread) {
            EXPECT_TRUE(read);
            EXPECT_EQ(failure, 0);
            ASSERT_LE(out.size(), plain.size());
            if (c.failure == 0 && c.bytes.size() == text.size()) {
                EXPECT_EQ(std::string(out.begin(), out.end()), text);
            } else {
                EXPECT_TRUE(std::equal(out.begin(), out.end(), plain.begin()));
            }
            if (c.prefixread && c.size) {
                EXPECT_EQ(out.size(), c.size);
            }
            if (c.prefixread && !c.size) {
                EXPECT_LT(out.size(), plain.size());
            }
        } else {
            EXPECT_FALSE(read);
            EXPECT_EQ(failure, gzipdamaged);
        }
    }
}

// A file that grows past its reader's limit (a small gzip stream that
// inflates to far more, a bomb) is refused, and the buffer it was read into
// never held nor reserved more than the limit: growing by the vector's own
// doubling from a first chunk of no particular size reserves nearly twice
// it. A file of exactly the limit still reads whole.
TEST_F(GzipRead, AFilePastItsLimitIsRefusedWithinTheLimit) {
    const size_t limit = (size_t(5) << 20) + 123;
    const struct {
        const char *what;
        size_t bytes;
        int gzip;
        int read;
    } cases[] = {
        {"a stream inflating to 24 MiB", size_t(24) << 20, 1, 0},  // refused
        {"a stream one byte past the limit", limit + 1, 1, 0},     // refused
        {"a stream of exactly the limit", limit, 1, 1},            // read whole
        {"a plain file of 6 MiB", size_t(6) << 20, 0, 0},          // refused
        {"a plain file of exactly the limit", limit, 0, 1},        // read whole
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = at("big");
        std::vector<uint8_t> content(c.bytes, 0);
        if (c.gzip)
            ASSERT_TRUE(writegzipfile(path.c_str(), content.data(), content.size()));
        else
            put(path, content);
        std::vector<uint8_t> out;
        int failure = -1;
        EXPECT_EQ(readgzipfile(path.c_str(), &out, limit, &failure), c.read);
        EXPECT_EQ(failure, c.read ? 0 : gziptoolarge);
        EXPECT_EQ(out.size(), c.read ? c.bytes : 0u);
        EXPECT_LE(out.capacity(), limit);
        std::vector<uint8_t> prefix;
        int cut = -1;
        EXPECT_EQ(readgzipprefix(path.c_str(), &prefix, limit, &cut, &failure), c.read);
        EXPECT_EQ(failure, c.read ? 0 : gziptoolarge);
        EXPECT_EQ(cut, 0);
        EXPECT_LE(prefix.capacity(), limit);
    }
}

// Every reader of a whole gzip file refuses one cut short as it refuses a
// damaged one; each reads its own file whole first, so the refusal is the
// cut's.
TEST_F(GzipRead, EveryWholeFileReaderRefusesAStreamCutShort) {
    const std::vector<uint8_t> mip = noisy(ttxmipbytes);
    const std::vector<uint8_t> strip = noisy(40 * ttxstriprowbytes);
    const std::vector<uint8_t> block = noisy(effectblockbytes);
    const std::vector<uint8_t> mission = noisy(30000);
    std::string script;
    for (int i = 0; i < 400; i++) script += "TIMEHACK " + std::to_string(i * 150) + " FLYBY\n";
    script += "END\n";
    IfrEffect effects[12] = {};
    for (int i = 0; i < 12; i++) {
        std::snprintf(effects[i].name, sizeof effects[i].name, "effect%d", i);
        std::snprintf(effects[i].kind, sizeof effects[i].kind, "%s", "sine");
        effects[i].level = uint16_t(1000 * i);
    }
    const uint8_t position[sgzblocksize] = {0, 0, 0, 0, 1, 2, 3, 4, 10, 0, 0, 0, 3, 2, 0, 0};
    struct Reader {
        const char *what;
        std::function<int(const std::string &)> write;  // the reader's own writer
        std::function<int(const std::string &)> read;   // 1 when the reader takes the file
    };
    const Reader readers[] = {
        {"a mipmapped texture", [&](const std::string &p) { return writegzipfile(p.c_str(), mip.data(), mip.size()); },
         [&](const std::string &p) {
             std::vector<uint8_t> out(ttxmipbytes);
             size_t got = readttx(p.c_str(), out.data(), out.size());
             EXPECT_TRUE(got == 0 || out == mip);
             return got == ttxmipbytes;
         }},
        {"a texture strip",
         [&](const std::string &p) { return writettxstrip(p.c_str(), strip.data(), strip.size() / ttxstriprowbytes); },
         [&](const std::string &p) {
             std::vector<uint8_t> rows;
             size_t count = 0;
             return readttxstrip(p.c_str(), &rows, &count) && rows == strip;
         }},
        {"an effect block", [&](const std::string &p) { return writeeffectblock(p.c_str(), block); },
         [&](const std::string &p) {
             std::vector<uint8_t> out(effectblockbytes, 0xEE);
             int whole = readeffectblock(p.c_str(), out.data());
             if (!whole) {
                 EXPECT_EQ(out, std::vector<uint8_t>(effectblockbytes, 0xEE)) << "a damaged block changed";
             }
             return whole && out == block;
         }},
        {"a mission", [&](const std::string &p) { return writegzipfile(p.c_str(), mission.data(), mission.size()); },
         [&](const std::string &p) {
             std::vector<uint8_t> bytes;
             return readmsnfile(p.c_str(), &bytes) && bytes == mission;
         }},
        {"a demo script", [&](const std::string &p) { return writegzipfile(p.c_str(), script.data(), script.size()); },
         [&](const std::string &p) {
             ScrReader r;
             return r.load(p.c_str()) && r.text == script;
         }},
        // The generator writes the project and the scripts plain; their
        // readers take a gzip stream as well.
        {"a force-feedback project",
         [&](const std::string &p) {
             std::vector<uint8_t> bytes = encodeifr(effects, 12);
             return writegzipfile(p.c_str(), bytes.data(), bytes.size());
         },
         [&](const std::string &p) {
             static IfrProject project;
             return loadifr(p.c_str(), &project) == 12;
         }},
        {"a saved position", [&](const std::string &p) { return writesgz(p.c_str(), position); },
         [&](const std::string &p) {
             uint8_t out[sgzblocksize] = {};
             std::string why;
             int read = readsgz(p.c_str(), out, &why);
             if (!read) {
                 EXPECT_EQ(why, p + " could not be read (a damaged gzip stream)");
             }
             return read && std::memcmp(out, position, sgzblocksize) == 0;
         }},
    };
    for (const Reader &r : readers) {
        SCOPED_TRACE(r.what);
        std::string path = at("file");
        ASSERT_TRUE(r.write(path));
        EXPECT_TRUE(r.read(path)) << "the whole file";
        const std::vector<uint8_t> stream = fileof(path);
        for (size_t drop : {size_t(6), size_t(1), stream.size() / 2}) {
            SCOPED_TRACE("the last " + std::to_string(drop) + " of " + std::to_string(stream.size()) + " bytes cut");
            put(path, cutgzipfile(stream, drop));
            EXPECT_FALSE(r.read(path));
        }
    }
}

}  // namespace
