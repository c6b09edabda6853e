// Replacing a file whole: the new bytes arrive whole or not at all, only a
// regular file is ever replaced (a link, a pipe, a directory or a device at
// the target is refused by every writer), and no temporary is left.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "formats/bytereader.h"
#include "formats/ifr.h"
#include "formats/replacefile.h"
#include "formats/scr.h"
#include "formats/sgi.h"
#include "formats/sgz.h"
#include "formats/tri.h"
#include "tests/tempdir.h"

namespace {

class ReplaceFile : public TempDirTest {
protected:
    // Every name in the directory: a temporary left behind shows here.
    std::set<std::string> names() const {
        std::set<std::string> out;
        DIR *d = opendir(dir.c_str());
        while (dirent *e = d ? readdir(d) : nullptr)
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") out.insert(e->d_name);
        if (d) closedir(d);
        return out;
    }
    void put(const char *name, const std::string &text) const {
        FILE *f = std::fopen(at(name).c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    std::string get(const char *name) const {
        std::vector<uint8_t> bytes;
        readwholefile(at(name).c_str(), &bytes, 1 << 24);
        return std::string(bytes.begin(), bytes.end());
    }
};

// Bytes that show a torn or shifted copy: no two 4-byte words alike.
std::string pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; i++) s[i] = char((i / 4 * 2654435761u) >> (8 * (i % 4)));
    return s;
}

TEST_F(ReplaceFile, NewContentArrivesWholeWithSensibleMode) {
    put("old", "the old file");
    ASSERT_EQ(chmod(at("old").c_str(), 0640), 0);
    std::string big = pattern(3 << 20);
    ASSERT_EQ(replacefile(at("old").c_str(), big.data(), big.size()), 1);
    EXPECT_EQ(get("old"), big);
    struct stat st;
    ASSERT_EQ(stat(at("old").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "a replaced file keeps its permissions";

    // A new file: 0666 less the umask, as any file the program creates.
    mode_t was = umask(027);
    int ok = replacefile(at("new").c_str(), "", 0);
    umask(was);
    ASSERT_EQ(ok, 1);
    ASSERT_EQ(stat(at("new").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_size, 0);
    EXPECT_EQ(names(), (std::set<std::string>{"old", "new"}));
}

// A write that fails halfway (the file-size limit stops it) and a
// temporary that cannot be made: the old file stays whole and no temporary
// remains.
TEST_F(ReplaceFile, AFailureLeavesTheOldFileWholeAndNoTemporary) {
    put("keep", "the old file");
    std::string big = pattern(1 << 20);
    struct rlimit was;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
    struct rlimit small = was;
    small.rlim_cur = 4096;
    void (*oldhandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    errno = 0;
    int ok = replacefile(at("keep").c_str(), big.data(), big.size());
    int why = errno;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &was), 0);
    std::signal(SIGXFSZ, oldhandler);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(why, EFBIG);
    EXPECT_EQ(get("keep"), "the old file");

    EXPECT_EQ(replacefile(at("nodir/file").c_str(), "x", 1), 0);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(names(), (std::set<std::string>{"keep"}));
}

// Every writer of a file goes through the one function, and it replaces only
// a regular file: a link standing at its path (one naming a file, a dangling
// one), a pipe, a directory and, when the test runs as root, a device node
// are refused with errno saying which, and each stays exactly what it was:
// the link names what it named and that is not touched, the pipe is a pipe,
// the device the same device.
TEST_F(ReplaceFile, EveryWriterReplacesOnlyARegularFile) {
    SgiImage picture;
    picture.width = picture.height = 2;
    picture.channels = 3;
    picture.pixels.assign(12, 200);
    TriMesh mesh;
    mesh.triangles.push_back(TriTriangle{{0, 0, 0, 1, 0, 0, 0, 1, 0}, trigreen});
    IfrEffect effect = {};
    ScrWriter script;
    script.end();
    uint8_t block[sgzblocksize] = {};
    struct Writer {
        const char *name;
        std::function<int(const char *)> write;
    } writers[] = {
        {"replacefile", [](const char *p) { return replacefile(p, "new", 3); }},
        {"writegzipfile", [](const char *p) { return writegzipfile(p, "new", 3); }},
        {"writesgz", [&](const char *p) { return writesgz(p, block); }},
        {"writesgi", [&](const char *p) { return writesgi(p, picture, 1); }},
        {"writetrifile", [&](const char *p) { return writetrifile(p, mesh); }},
        {"writeifr", [&](const char *p) { return writeifr(p, &effect, 1); }},
        {"ScrWriter::write", [&](const char *p) { return script.write(p); }},
    };
    put("target", "the link's target");
    ASSERT_EQ(symlink("target", at("link").c_str()), 0);
    ASSERT_EQ(symlink("absent", at("dangling").c_str()), 0);
    ASSERT_EQ(mkfifo(at("pipe").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(at("adir").c_str(), 0755), 0);
    put("adir/inside", "mine");
    struct Refused {
        const char *name;
        int why;
        mode_t type;
    };
    std::vector<Refused> refused = {
        {"link", ELOOP, S_IFLNK}, {"dangling", ELOOP, S_IFLNK}, {"pipe", EINVAL, S_IFIFO}, {"adir", EISDIR, S_IFDIR}};
    // Only root makes device nodes, where the machine lets it; the node is
    // the test's own, so a writer that replaced it would replace nothing of
    // the machine's.
    const dev_t device = makedev(1, 3);
    if (mknod(at("device").c_str(), S_IFCHR | 0600, device) == 0) refused.push_back({"device", EINVAL, S_IFCHR});
    const std::set<std::string> before = names();
    for (const Writer &w : writers) {
        SCOPED_TRACE(w.name);
        for (const Refused &r : refused) {
            errno = 0;
            EXPECT_EQ(w.write(at(r.name).c_str()), 0) << r.name;
            EXPECT_EQ(errno, r.why) << r.name;
            struct stat st;
            ASSERT_EQ(lstat(at(r.name).c_str(), &st), 0) << r.name;
            EXPECT_EQ(st.st_mode & S_IFMT, r.type) << r.name;
            if (r.type == S_IFCHR) {
                EXPECT_EQ(st.st_rdev, device);
            }
        }
        char named[64] = {};
        EXPECT_EQ(readlink(at("link").c_str(), named, sizeof named - 1), 6);
        EXPECT_STREQ(named, "target");
        EXPECT_EQ(get("target"), "the link's target");
        EXPECT_EQ(get("adir/inside"), "mine");
        EXPECT_EQ(names(), before);
        // The same writer, given a plain path, writes.
        EXPECT_EQ(w.write(at("plain").c_str()), 1);
        ASSERT_EQ(unlink(at("plain").c_str()), 0);
    }
}

// The player's own files (settings, saved positions) go through
// replacekeptfile: one he made read-only keeps its bytes and its mode, even
// though the folder would let a new file be renamed over it and root passes
// every access check; every refusal says why, in the words the programs log.
TEST_F(ReplaceFile, AFileThePlayerMadeReadOnlyIsKeptAndEveryRefusalSaysWhy) {
    const uint8_t block[sgzblocksize] = {0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 2, 1, 0, 0};
    struct Writer {
        const char *name;
        std::function<int(const char *, std::string *)> write;
    } writers[] = {
        {"replacekeptfile", [](const char *p, std::string *why) { return replacekeptfile(p, "new", 3, why); }},
        {"writesgz", [&](const char *p, std::string *why) { return writesgz(p, block, why); }},
    };
    put("locked", "the player's");
    ASSERT_EQ(chmod(at("locked").c_str(), 0444), 0);
    put("target", "the link's target");
    ASSERT_EQ(symlink("target", at("link").c_str()), 0);
    ASSERT_EQ(mkfifo(at("pipe").c_str(), 0600), 0);
    const struct {
        const char *name;
        std::string why;
    } refused[] = {
        {"locked", at("locked") + " is not writable"},
        {"link", at("link") + " is not a regular file"},
        {"pipe", at("pipe") + " is not a regular file"},
        {"nodir/file", at("nodir/file") + " could not be written (No such file or directory)"},
    };
    const std::set<std::string> before = names();
    for (const Writer &w : writers) {
        SCOPED_TRACE(w.name);
        for (const auto &r : refused) {
            std::string why;
            EXPECT_EQ(w.write(at(r.name).c_str(), &why), 0) << r.name;
            EXPECT_EQ(why, r.why);
        }
        EXPECT_EQ(get("locked"), "the player's");
        EXPECT_EQ(get("target"), "the link's target");
        struct stat st;
        ASSERT_EQ(stat(at("locked").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0444u);
        EXPECT_EQ(names(), before);
        // A file with a write bit is replaced, as replacefile replaces it.
        put("open", "old");
        ASSERT_EQ(chmod(at("open").c_str(), 0600), 0);
        std::string why = "untouched";
        EXPECT_EQ(w.write(at("open").c_str(), &why), 1);
        EXPECT_EQ(why, "untouched");
        EXPECT_NE(get("open"), "old");
        ASSERT_EQ(unlink(at("open").c_str()), 0);
    }
}

// Two writers replacing one file at once never share a temporary: whatever
// lands is one writer's bytes, whole.
TEST_F(ReplaceFile, TwoWritersAtOnceEachLandWhole) {
    const std::string a = pattern(256 << 10), b(256 << 10, 'b');
    std::string path = at("shared");
    int failures = 0;
    auto writer = [&](const std::string &text, int *failed) {
        for (int i = 0; i < 20; i++)
            if (!replacefile(path.c_str(), text.data(), text.size())) (*failed)++;
    };
    int failedb = 0;
    std::thread other(writer, std::cref(b), &failedb);
    writer(a, &failures);
    other.join();
    EXPECT_EQ(failures + failedb, 0);
    std::string landed = get("shared");
    EXPECT_TRUE(landed == a || landed == b) << "torn: " << landed.size() << " bytes";
    EXPECT_EQ(names(), (std::set<std::string>{"shared"}));
}

}  // namespace
