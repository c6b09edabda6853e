// A full battle against the real client: a fake server welcomes a zornac
// started under Xvfb into a game of 62 pilots, pings it every 100 ms (one
// ping out at a time) and times each echo once it answers: first with the
// other 61 pilots standing still, then while their ship states arrive at 610
// a second (ten each a second, the "ethernet" latency), then after the load. A client that reads one datagram a frame
// falls behind under that load and its echoes come seconds late; one that
// reads what waits answers as fast as when idle.
//
// Usage: fullbattle WORKDIR ZORNAC [LOADSECONDS]
// WORKDIR holds the game data (the client runs there). Prints the echo
// times of each phase and the client's frame rate; exit 0 when the loaded
// echoes stay within two frames of the idle ones and at most two pings of a
// phase are lost.
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "net/message.h"
#include "net/socket.h"
#include "tests/polluntil.h"

namespace {

constexpr int pilots = 62;
constexpr int statespersecond = 610;
constexpr int pingintervalms = 100;
constexpr int lostafterms = 3000;

double nowms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

struct Phase {
    const char *name;
    std::vector<double> echoes;
    int lost = 0;
    int sent = 0;

    explicit Phase(const char *n) : name(n) {}

    double at(double q) const {
        if (echoes.empty()) return NAN;
        std::vector<double> v = echoes;
        std::sort(v.begin(), v.end());
        return v[size_t(q * double(v.size() - 1) + 0.5)];
    }
    void print() const {
        std::printf("%-6s pings=%3d echoes=%3zu lost=%d  echo ms: median %.1f  p90 %.1f  max %.1f\n", name, sent,
                    echoes.size(), lost, at(0.5), at(0.9),
                    echoes.empty() ? NAN : *std::max_element(echoes.begin(), echoes.end()));
    }
};

pid_t startclient(const char *dir, const char *zornac, int port) {
    pid_t pid = fork();
    if (pid != 0) {
        setpgid(pid, pid);  // both sides, so the group exists whichever runs first
        return pid;
    }
    // A process group of its own, so it can be stopped whole, but in the
    // test's session: a new session would put it in a scheduling group of
    // its own, apart from the suite, and a busy machine could leave it
    // runnable but unrun for half a minute.
    setpgid(0, 0);
    if (chdir(dir) != 0) _exit(127);
    setenv("INTRO_MOVIE", "none", 1);
    std::string p = std::to_string(port);
    execlp("xvfb-run", "xvfb-run", "-a", "-s", "-screen 0 800x600x24", zornac, "-connect", "127.0.0.1", "-port",
           p.c_str(), static_cast<char *>(nullptr));
    _exit(127);
}

// The client itself among the processes of the group (xvfb-run, Xvfb,
// zornac): it is asked to end first, so it closes the way a player's does
// and logs its frame count while its display is still there.
pid_t findclient(pid_t group) {
    DIR *d = opendir("/proc");
    if (!d) return -1;
    pid_t found = -1;
    while (dirent *e = readdir(d)) {
        int pid = std::atoi(e->d_name);
        if (pid <= 0) continue;
        std::string path = "/proc/" + std::string(e->d_name) + "/stat";
        FILE *f = std::fopen(path.c_str(), "r");
        if (!f) continue;
        char comm[64] = {};
        char state;
        int ppid, pgrp;
        int n = std::fscanf(f, "%*d (%63[^)]) %c %d %d", comm, &state, &ppid, &pgrp);
        std::fclose(f);
        if (n == 4 && pgrp == group && !std::strcmp(comm, "zornac")) found = pid;
    }
    closedir(d);
    return found;
}

// The process started (xvfb-run) reaped within the limit: 1, or 0 if it runs on.
int reapedwithin(pid_t pid, int ms) {
    return polluntil([pid] { return waitpid(pid, nullptr, WNOHANG) == pid; }, ms, 50000);
}

// Once the client has ended, xvfb-run stops its Xvfb and removes its folder in
// /tmp; a signal in that clean-up would leave the folder behind, so the group
// is signalled only when it does not end by itself.
void stopclient(pid_t pid) {
    pid_t zornac = findclient(pid);
    if (zornac > 0) kill(zornac, SIGTERM);
    if (reapedwithin(pid, 10000)) return;
    kill(-pid, SIGTERM);
    if (reapedwithin(pid, 5000)) return;
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

int sendwelcome(NetPeer *peer) {
    static Welcome w;
    std::memset(&w, 0, sizeof w);
    w.slot = 1;
    w.updaterate = 75;
    w.serverrev = 8;
    w.spherenum = 1;
    w.teammode = 0;
    w.maxclients = pilots;
    std::snprintf(w.world, sizeof w.world, "%s", "m2.map");
    for (int slot = 2; slot <= pilots; slot++) {
        NameEntry &e = w.names[w.numnames++];
        e.id = uint8_t(slot);
        e.shiptype = uint8_t(slot % 6);
        e.team = uint8_t(1 + slot % 6);
        e.spherenum = 1;
        std::snprintf(e.name, sizeof e.name, "Pilot%02d", slot);
    }
    static NetMessage m;
    int len = encodewelcome(w, m);
    return len > 0 && sendframe(peer, m.data, len) > 0;
}

// The next ship state of the pilots in turn: each circles slowly at its own
// height, its sequence counting up.
int nextstate(NetMessage &m, int k) {
    static uint16_t sequence[pilots + 1];
    int slot = 2 + k % (pilots - 1);
    ShipState s{};
    s.sender = uint8_t(slot);
    s.sequence = ++sequence[slot];
    float a = 0.01f * float(s.sequence) + float(slot);
    s.position[0] = 150.0f * std::cos(a);
    s.position[1] = float(slot * 4 - 120);
    s.position[2] = 150.0f * std::sin(a);
    s.forward[0] = -std::sin(a);
    s.forward[2] = std::cos(a);
    s.up[1] = 1.0f;
    std::memcpy(s.motion, s.forward, sizeof s.motion);
    s.speed = 2.0f;
    s.spherenum = 1;
    s.energy = 100;
    s.team = uint8_t(1 + slot % 6);
    return encodeshipstate(s, m);
}

// The client's frame rate from its log: frames run over the flight's time
// (0 when the log has no count).
double printframes(const char *dir, double seconds) {
    std::string path = std::string(dir) + "/debug.out";
    FILE *f = std::fopen(path.c_str(), "r");
    if (!f) return 0.0;
    char line[512];
    long frames = -1;
    while (std::fgets(line, sizeof line, f)) {
        long n;
        if (std::sscanf(line, "frames run=%ld", &n) == 1) frames = n;
    }
    std::fclose(f);
    if (frames <= 0 || seconds <= 0.0) return 0.0;
    double rate = double(frames) / seconds;
    std::printf("client: %ld frames in about %.0f s of flight, %.1f frames a second\n", frames, seconds, rate);
    return rate;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: fullbattle WORKDIR ZORNAC [LOADSECONDS]\n");
        return 2;
    }
    const char *dir = argv[1];
    const char *zornac = argv[2];
    double loadms = (argc > 3 ? std::atof(argv[3]) : 10.0) * 1000.0;
    netstartup();
    NetListener *listener = listensocket(netkindstream, 0, netflagudpperclient);
    if (!listener) {
        std::fprintf(stderr, "%s", socketerror);
        return 1;
    }
    pid_t client = startclient(dir, zornac, listener->port);
    double start = nowms();

    // The client loads its data first: a minute and a half at most.
    NetPeer *peer = nullptr;
    int status = 0;
    while (nowms() - start < 90000.0 && !(peer && !peer->pending)) {
        if (waitpid(client, &status, WNOHANG) == client) {
            std::fprintf(stderr, "fullbattle: the client ended before it connected (status %d)\n", status);
            return 1;
        }
        pollhandshakes(listener);
        if (!peer && fdisset(listener)) peer = acceptsocket(listener);
        usleep(5000);
    }
    // Each way to fail names its stage: a client never accepted did not get
    // as far as the network (loading, or held off its core); one accepted but
    // never joined stopped in the greetings or the welcome; one that joined
    // and lost its pings stalled in flight.
    if (!peer) {
        std::fprintf(stderr, "fullbattle: never accepted: the client did not connect within %.0f s\n",
                     (nowms() - start) / 1000.0);
        stopclient(client);
        return 1;
    }
    if (peer->pending || !peer->haspeerudp || !sendwelcome(peer)) {
        std::fprintf(stderr, "fullbattle: accepted but not joined: %s\n",
                     peer->pending ? "the greetings did not finish" : "no UDP port or the welcome was not sent");
        stopclient(client);
        return 1;
    }
    double flight = nowms();

    // Settling (the world is built, the first frames draw) lasts until the
    // client has answered settledpings pings in a row; then idle, load, after.
    const int settledpings = 10;
    const double settlelimitms = 60000.0, idlems = 6000.0, afterms = 4000.0;
    Phase idle("idle"), load("load"), after("after");
    Phase *phases[3] = {&idle, &load, &after};
    double bounds[4] = {};
    int settled = 0, answered = 0, joined = 0, echoed = 0, pinged = 0, longest = 0;
    // One ping is out at a time: the echo names no ping, so with several out
    // a ping lost to a full receive queue (the client held off its core for
    // a moment) would charge every later echo with its predecessor's wait.
    struct Ping {
        double sent;
        Phase *phase;
    } out{};
    int waiting = 0;
    double lastping = 0.0;
    long states = 0;
    static uint8_t buf[netmaxmessage];
    static NetMessage m;
    int broken = 0;
    for (;;) {
        double t = nowms() - flight;
        if (settled && t >= bounds[3] && !waiting) break;
        if (!settled && t >= settlelimitms) break;
        Phase *phase = nullptr;
        for (int i = 0; settled && i < 3; i++)
            if (t >= bounds[i] && t < bounds[i + 1]) phase = phases[i];
        // The client's own messages: read and dropped, as a relay would
        // (a TCP backlog would stall its sends).
        pollhandshakes(listener);
        for (int i = 0; i < 16; i++) {
            int n = recvframe(peer, buf, sizeof buf);
            if (n < 0) broken = 1;
            if (n <= 0) break;
            if (buf[0] == msg::idpacket) joined = 1;
        }
        if (broken) break;
        for (;;) {
            int got = 0;
            sockaddr_in from{};
            if (nextdatagram(peer, buf, sizeof buf, &got, &from) <= 0) break;
            if (got == 5 && buf[0] == msg::ping && waiting) {
                waiting = 0;
                // Settling pings are counted but not timed.
                if (out.phase) out.phase->echoes.push_back(nowms() - out.sent);
                echoed++;
                longest = std::max(longest, answered + 1);
                if (!settled && ++answered >= settledpings) {
                    settled = 1;
                    double base = nowms() - flight;
                    double lengths[3] = {idlems, loadms, afterms};
                    bounds[0] = base;
                    for (int i = 0; i < 3; i++) bounds[i + 1] = bounds[i] + lengths[i];
                }
            }
        }
        double now = nowms();
        if (waiting && now - out.sent > lostafterms) {
            waiting = 0;
            answered = 0;
            if (out.phase) out.phase->lost++;
        }
        // A ping every 100 ms while the echoes keep up (also while settling,
        // so the client is heard); none after the last phase.
        if (!waiting && now - lastping >= pingintervalms && !(settled && t >= bounds[3])) {
            const uint8_t ping[2] = {msg::ping, 0};
            sendudpraw(peer, ping, 2);
            pinged++;
            lastping = now;
            if (phase) phase->sent++;
            out = {now, phase};
            waiting = 1;
        }
        if (phase == &load) {
            long due = long((t - bounds[1]) * statespersecond / 1000.0);
            while (states < due) {
                int len = nextstate(m, int(states++));
                if (len > 0) sendudpraw(peer, m.data, len);
            }
        }
        usleep(500);
    }
    double seconds = (nowms() - flight) / 1000.0;
    stopclient(client);
    removeconnection(peer);
    closelistener(listener);
    if (broken) {
        std::fprintf(stderr, "fullbattle: %s: the client closed the connection\n",
                     joined ? "joined" : "accepted but not joined");
        return 1;
    }
    if (!joined) {
        std::fprintf(stderr, "fullbattle: accepted but not joined: no join message within %.0f s of the welcome\n",
                     settlelimitms / 1000.0);
        return 1;
    }
    if (!settled) {
        std::fprintf(stderr,
                     "fullbattle: joined with pings lost: %d of %d pings answered, at most %d in a row, "
                     "never %d in a row\n",
                     echoed, pinged, longest, settledpings);
        return 1;
    }

    std::printf("ship states sent: %ld in %.0f s (%.0f a second) from %d pilots\n", states, loadms / 1000.0,
                double(states) * 1000.0 / loadms, pilots - 1);
    idle.print();
    load.print();
    after.print();
    double rate = printframes(dir, seconds);
    // The loaded and the later medians stay within two of the client's own
    // frames of idle: 100 ms for a slow software-rendered client, more when a
    // busy machine gives it fewer frames a second. A machine busy with other
    // work may hold a frame now and then, so the 90th percentile gets more
    // room and a ping or two may be late; a client that falls behind answers
    // seconds late and loses most pings.
    const double twoframes = std::max(100.0, rate > 0.0 ? 2000.0 / rate : 0.0);
    std::printf("allowance over idle: %.0f ms (two frames)\n", twoframes);
    const int late = 2;
    int ok = idle.echoes.size() > 10 && load.lost <= late && after.lost <= late &&
             load.at(0.5) <= idle.at(0.5) + twoframes && load.at(0.9) <= idle.at(0.9) + 2.5 * twoframes &&
             after.at(0.5) <= idle.at(0.5) + twoframes;
    std::printf("%s\n", ok ? "echo under load as idle" : "FAIL: the client falls behind under load");
    return ok ? 0 : 1;
}
