// Starts the real zornad in a temporary directory that holds a fixture map, and
// stops it again. The binary's path comes from the build (ZORNAD_PATH).
#pragma once
#include <arpa/inet.h>
#include <signal.h>
#include <fcntl.h>
#include <ftw.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/polluntil.h"

extern char **environ;

// A port that was free a moment ago. Another process may take it before
// the server binds it: ServerProcess::startonfreeport tries again then.
inline int freeport() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr *>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

// A small map in the text format: three spheres owned by teams 1, 1 and 2.
inline const char *fixturemap() {
    return "SPHERES 3\n"
           "sky1.ttx 1 0 1.0 500.0 0\n"
           "sky2.ttx 1 1 1.0 500.0 0\n"
           "sky3.ttx 2 2 2.0 400.0 1\n"
           "ROCKS 1\n0 0 0 20 0 0\n";
}

struct ServerProcess {
    pid_t pid = -1;
    std::string dir;
    int status = -1;

    ServerProcess() {
        char templ[] = "/tmp/zornad-test-XXXXXX";
        dir = mkdtemp(templ) ? templ : "/tmp";
    }
    ~ServerProcess() {
        stop(SIGKILL);
        if (dir.rfind("/tmp/zornad-test-", 0) == 0)
            nftw(
                dir.c_str(), [](const char *path, const struct stat *, int, FTW *) { return remove(path); }, 8,
                FTW_DEPTH | FTW_PHYS);
    }

    void writefile(const char *name, const char *text) {
        std::string path = dir + "/" + name;
        FILE *f = fopen(path.c_str(), "w");
        if (!f) return;
        fputs(text, f);
        fclose(f);
    }

    // Starts zornad with these words (the program name is added) and extra
    // environment entries ("NAME=value").
    [[nodiscard]] int start(const std::vector<std::string> &args, const std::vector<std::string> &env = {}) {
        std::vector<std::string> words = {ZORNAD_PATH};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char *> argv;
        for (std::string &w : words) argv.push_back(&w[0]);
        argv.push_back(nullptr);
        std::vector<std::string> envs;
        for (char **e = environ; *e; e++)
            if (strncmp(*e, "ZORNA_", 6) != 0) envs.push_back(*e);
        envs.insert(envs.end(), env.begin(), env.end());
        std::vector<char *> envp;
        for (std::string &e : envs) envp.push_back(&e[0]);
        envp.push_back(nullptr);

        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
        std::string out = dir + "/zornad.out";
        posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
        int r = posix_spawn(&pid, ZORNAD_PATH, &fa, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&fa);
        if (r != 0) pid = -1;
        return pid > 0;
    }

    // Starts zornad with "-port" and a free port before these words, and
    // waits for `ready` in its output. A server whose port was taken between
    // the choice and its bind ends at once; it is started again on a fresh
    // port. 1 when `ready` was seen; the port it serves is in `port`.
    [[nodiscard]] int startonfreeport(int &port, const std::vector<std::string> &args,
                                      const std::vector<std::string> &env = {}, const char *ready = "Up and happy") {
        for (int attempt = 0; attempt < 20; attempt++) {
            port = freeport();
            std::vector<std::string> words = {"-port", std::to_string(port)};
            words.insert(words.end(), args.begin(), args.end());
            if (!start(words, env)) return 0;
            if (waitfor(ready)) return 1;
            if (running() || output().find("Address already in use") == std::string::npos) return 0;
        }
        return 0;
    }

    std::string output() const {
        std::string text;
        FILE *f = fopen((dir + "/zornad.out").c_str(), "r");
        if (!f) return text;
        char chunk[4096];
        size_t n;
        while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
        fclose(f);
        return text;
    }

    // Waits until the output holds `text`; 0 on time-out or when the server
    // ended. Generous: a busy machine can be slow to start a process.
    [[nodiscard]] int waitfor(const char *text, int timeoutms = 20000) {
        return polluntil([&] { return !running() || output().find(text) != std::string::npos; }, timeoutms, 5000) &&
               output().find(text) != std::string::npos;
    }

    // How many times the output holds `text` so far.
    int count(const char *text) const {
        std::string out = output();
        int n = 0;
        for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) n++;
        return n;
    }

    int running() {
        if (pid <= 0) return 0;
        int st = 0;
        pid_t r = waitpid(pid, &st, WNOHANG);
        if (r == pid) {
            status = st;
            pid = -1;
            return 0;
        }
        return 1;
    }

    // Sends the signal and waits (at most 5 s) for the end; returns the wait status.
    int stop(int sig = SIGTERM) {
        if (pid <= 0) return status;
        kill(pid, sig);
        if (!polluntil([&] { return !running(); }, 5000, 2000)) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            pid = -1;
        }
        return status;
    }
};
