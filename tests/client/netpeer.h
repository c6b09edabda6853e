// Headless network clients for tests: each runs in its own forked process
// (the world is one set of globals per process) and drives the real session
// and receiver, with no window and no GL. The test talks to each through two
// pipes: commands in, result lines out.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "client/seams.h"
#include "client/config/pilotconfig.h"
#include "client/frameclock.h"
#include "client/frameloop.h"
#include "client/net/netsession.h"
#include "platform/clock.h"
#include "world/hooks.h"
#include "world/player.h"
#include "world/tables.h"
#include "world/vehicles.h"

// HUD lines the world and the session showed in this process ("sender|text").
inline std::vector<std::string> &hudlines() {
    static std::vector<std::string> lines;
    return lines;
}

inline int sawhud(const char *text) {
    for (const std::string &l : hudlines())
        if (l.find(text) != std::string::npos) return 1;
    return 0;
}

// The client side of a peer, inside the forked process.
struct PeerSide {
    int in = -1;
    int out = -1;
    uint32_t start = 0;
    int32_t skip = 0;  // centiseconds added to the clock (time-out tests)
    // Frames run the frame loop's own turn (what arrived, the world step
    // unless paused, what leaves) at the motion factor of the time passed,
    // instead of the network steps alone.
    int stepworld = 0;
    FrameClock clock;  // the motion factor of those turns
    std::string pending;

    // The headless frame: the clock, then the frame loop's network steps.
    void frame() {
        gametime = 100000 + int32_t((platform::millis() - start) / 10) + skip;
        if (stepworld) {
            if (clock.timebase == 0) clockstart(clock, platform::millis());
            clockstep(clock, platform::millis());
            framescale = clock.framescale;
            stepturn();
            usleep(2000);
            return;
        }
        if (connected) netsession.receive();
        if (connected) {
            netsession.sendscore();
            netsession.checktimeout();
        }
        if (connected) {
            netsession.sendshipstate();
            netsession.syncworld();
        }
        usleep(2000);
    }

    [[nodiscard]] int until(const std::function<bool()> &done, int ms = 8000) {
        uint32_t deadline = platform::millis() + uint32_t(ms);
        while (int32_t(deadline - platform::millis()) > 0) {
            frame();
            if (done()) return 1;
        }
        return 0;
    }

    // Frames for this long, whatever happens meanwhile.
    void pump(int ms) {
        uint32_t end = platform::millis() + uint32_t(ms);
        while (int32_t(end - platform::millis()) > 0) frame();
    }

    // Whether the test has sent this command line since the last call; the
    // lines before it are passed over. Never waits.
    int told(const char *cmd) {
        char chunk[256];
        ssize_t n = read(in, chunk, sizeof chunk);
        if (n > 0) pending.append(chunk, size_t(n));
        size_t nl;
        while ((nl = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, nl);
            pending.erase(0, nl + 1);
            if (line == cmd) return 1;
        }
        return 0;
    }

    // Runs frames until the test sends this command line.
    [[nodiscard]] int waitcmd(const char *cmd, int ms = 15000) {
        return until([&] { return told(cmd) != 0; }, ms);
    }

    void say(const char *format, ...) __attribute__((format(printf, 2, 3))) {
        char line[512];
        va_list args;
        va_start(args, format);
        int n = vsnprintf(line, sizeof line - 1, format, args);
        va_end(args);
        if (n < 0) return;
        if (n > int(sizeof line) - 2) n = int(sizeof line) - 2;
        line[n++] = '\n';
        ssize_t w = write(out, line, size_t(n));
        (void)w;
    }
};

// Sets up a fresh world and session in the child and connects.
inline int peerconnect(PeerSide &p, const char *dir, int port, const char *name, int timeoutms = 5000) {
    if (chdir(dir) != 0) return 0;
    resetworld();
    fillvehicletables();
    resethooks();
    fillnetseams();
    // A forked child starts with the lines a test showed in the parent
    // before it: this peer's world shows none yet.
    hudlines().clear();
    worldhooks.hudmessage = [](const char *sender, const char *text) {
        hudlines().push_back(std::string(sender) + "|" + text);
    };
    setconfigdefaults();
    std::snprintf(config.pilotname, sizeof config.pilotname, "%s", name);
    config.vehicle = 0;
    config.team = 2;
    config.nosend = 0;
    serverport = port;
    netsession.welcometimeoutms = timeoutms;
    p.start = platform::millis();
    gametime = 100000;
    return netsession.connect("127.0.0.1");
}

// The test's end of a peer.
struct Peer {
    pid_t pid = -1;
    int tochild = -1;
    int fromchild = -1;
    std::string buffered;

    Peer() = default;
    Peer(const Peer &) = delete;
    Peer &operator=(const Peer &) = delete;
    ~Peer() { stop(); }

    void start(const std::function<void(PeerSide &)> &role) {
        int down[2], up[2];
        if (pipe(down) != 0 || pipe(up) != 0) return;
        fflush(stdout);
        fflush(stderr);
        pid = fork();
        if (pid == 0) {
            close(down[1]);
            close(up[0]);
            fcntl(down[0], F_SETFL, O_NONBLOCK);
            PeerSide side;
            side.in = down[0];
            side.out = up[1];
            role(side);
            side.say("end");
            _exit(0);
        }
        close(down[0]);
        close(up[1]);
        tochild = down[1];
        fromchild = up[0];
    }

    void tell(const char *cmd) {
        std::string line = std::string(cmd) + "\n";
        ssize_t w = write(tochild, line.data(), line.size());
        (void)w;
    }

    // The next line that starts with prefix (earlier lines are skipped), or
    // the child's own "failed <reason>" line when that comes first, so a
    // check of the line shows why the child gave up; empty on time-out or
    // when the child ended.
    [[nodiscard]] std::string expect(const char *prefix, int ms = 15000) {
        uint32_t deadline = platform::millis() + uint32_t(ms);
        for (;;) {
            size_t nl;
            while ((nl = buffered.find('\n')) != std::string::npos) {
                std::string line = buffered.substr(0, nl);
                buffered.erase(0, nl + 1);
                if (line.rfind(prefix, 0) == 0 || line.rfind("failed ", 0) == 0) return line;
            }
            int32_t left = int32_t(deadline - platform::millis());
            if (left <= 0) return "";
            pollfd p{fromchild, POLLIN, 0};
            if (poll(&p, 1, left) <= 0) return "";
            char chunk[512];
            ssize_t n = read(fromchild, chunk, sizeof chunk);
            if (n <= 0) return "";
            buffered.append(chunk, size_t(n));
        }
    }

    void stop() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
        if (tochild >= 0) close(tochild);
        if (fromchild >= 0) close(fromchild);
        tochild = fromchild = -1;
    }
};
