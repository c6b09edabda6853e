// The generator run whole into a folder of the test's own, as the build runs
// it into the data directory: what it says on stderr when it cannot write a
// file the player kept.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/tempdir.h"
#include "tests/polluntil.h"

extern char **environ;

namespace {

class Zornagen : public TempDirTest {
protected:
    static std::string textof(const std::string &path) {
        std::string text;
        FILE *f = std::fopen(path.c_str(), "rb");
        if (!f) return text;
        char chunk[4096];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
        std::fclose(f);
        return text;
    }
    // Runs zornagen into `data`, its stderr into `err`; 1 when it ended
    // within the limit, with its status in *status.
    static int generate(std::string data, const std::string &err, int *status) {
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::string program = ZORNAGEN_PATH;
        std::vector<char *> argv = {&program[0], &data[0], nullptr};
        pid_t pid = -1;
        int r = posix_spawn(&pid, ZORNAGEN_PATH, &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        if (r != 0) return 0;
        // A whole run takes seconds; a busy machine is given minutes.
        int ended = polluntil([&] { return waitpid(pid, status, WNOHANG) == pid; }, 180000, 10000);
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, status, 0);
        }
        return ended;
    }
};

// The attract demo's stream or script made read-only by the player is kept,
// and the generator names the file it kept and why, in the words the client
// logs for a refused recording, never a file it did not keep.
TEST_F(Zornagen, ADemoFileKeptReadOnlyIsNamedWithItsReason) {
    const struct {
        const char *kept;
        const char *other;  // the demo's other file
    } cases[] = {
        {"DEMO1.SCR", "DEMO1.DGZ"},
        {"DEMO1.DGZ", "DEMO1.SCR"},
    };
    int row = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kept);
        const std::string data = dir + "/data" + std::to_string(row), err = dir + "/err" + std::to_string(row);
        row++;
        ASSERT_EQ(mkdir(data.c_str(), 0755), 0);
        const std::string kept = data + "/" + c.kept, keptbytes = "the player's own\n";
        FILE *f = std::fopen(kept.c_str(), "wb");
        ASSERT_TRUE(f);
        ASSERT_GE(std::fputs(keptbytes.c_str(), f), 0);
        ASSERT_EQ(std::fclose(f), 0);
        ASSERT_EQ(chmod(kept.c_str(), 0444), 0);
        int status = 0;
        ASSERT_TRUE(generate(data, err, &status)) << "zornagen did not end";
        std::string said = textof(err);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
        EXPECT_NE(said.find("zornagen: cannot record " + data + "/DEMO1: " + kept + " is not writable\n"),
                  std::string::npos)
            << said;
        EXPECT_EQ(said.find(c.other), std::string::npos) << said;
        EXPECT_EQ(textof(kept), keptbytes) << "the kept file was written";
        EXPECT_NE(access((data + "/" + c.other).c_str(), F_OK), 0) << "a recording refused leaves no other file";
        EXPECT_EQ(access((data + "/m2.map").c_str(), F_OK), 0) << "the other assets are written";
    }
}

}  // namespace
