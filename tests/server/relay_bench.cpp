// Relay benchmark: 62 clients on loopback, each sending its ship state by UDP
// every 10 cs (the LAN update rate) and a TCP event now and then, while zornad
// relays to the 61 others with its 30 ms pass. The same load then runs through a
// minimal recvfrom/sendto relay (one socket per client, woken by poll for every
// datagram). Reports each relay's CPU use, CPU per relayed datagram, messages
// lost and the relay delay (median, 99th percentile).
//
// Usage: relay_bench [seconds per relay, default 20]
#include <arpa/inet.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "serverprocess.h"
#include "testclient.h"

namespace {

// Sets the load: 62 clients at 10 ship states a second send 620 datagrams a second, which the
// relay turns into 61 copies each, 37820 a second.
const int numclients = 62;
const int periodus = 100000;     // 10 cs between ship states
const int tcpeveryus = 2000000;  // one TCP event per client every 2 s

// The monotonic clock does not jump when the wall clock is set. Send and receive times are both
// taken in this process, so their difference is a true delay.
uint64_t nowus() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000u + uint64_t(ts.tv_nsec) / 1000u;
}

// CPU time of a process in microseconds (scheduler statistics, else ticks).
uint64_t cpuus(pid_t pid) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/schedstat", int(pid));
    FILE *f = fopen(path, "r");
    // The first number in schedstat is the time spent on the CPU in nanoseconds; the rest of the
    // line is not needed.
    unsigned long long ns = 0;
    if (f) {
        int ok = fscanf(f, "%llu", &ns) == 1;
        fclose(f);
        if (ok) return ns / 1000u;
    }
    snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    f = fopen(path, "r");
    if (!f) return 0;
    char buf[1024];
    size_t n = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    buf[n] = 0;
    // The command name stands in parentheses and may itself hold spaces or a ')', so fields are
    // counted from the last one.
    char *p = strrchr(buf, ')');
    unsigned long long ut = 0, st = 0;
    // p + 2 steps over the parenthesis and the space to the state letter. Eleven fields are
    // skipped, then come user and system time in clock ticks.
    if (p) sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &ut, &st);
    // At 100 ticks a second, 3 ticks give 30000 us, so this path resolves only 10 ms.
    return (ut + st) * 1000000u / uint64_t(sysconf(_SC_CLK_TCK));
}

// One simulated pilot: where its datagrams go and where it hears the others.
struct Pilot {
    // Descriptors and the connection are borrowed: copying or dropping a Pilot closes nothing, and
    // their owner must outlive the drive.
    int udp = -1;
    sockaddr_in to{};
    uint8_t slot = 0;
    NetConnection *tcp = nullptr;  // zornad only
};

// Totals of one relay's run. `expected` grows by n - 1 for each ship state sent, `cpu` is in
// microseconds, and `delays` holds one entry in microseconds per copy received.
struct Result {
    const char *name;
    double seconds;
    uint64_t cpu;
    uint64_t sent;
    uint64_t expected;
    uint64_t received;
    uint64_t tcpsent, tcpexpected, tcpreceived;
    std::vector<uint32_t> delays;
};

// Drives the load for `seconds`, then drains for 300 ms.
void drive(std::vector<Pilot> &pilots, pid_t relay, double seconds, Result &r) {
    int n = int(pilots.size());
    std::vector<uint64_t> nextship(static_cast<size_t>(n)), nexttcp(static_cast<size_t>(n));
    uint64_t start = nowus();
    for (int i = 0; i < n; i++) {
        // Spreads the clients evenly over one period, about 1.6 ms apart, so the relay sees a
        // steady stream: client 31 of 62 starts 50 ms in. The TCP events are spread likewise over
        // their 2 s, after a half-second lead.
        nextship[size_t(i)] = start + uint64_t(i) * periodus / uint64_t(n);
        nexttcp[size_t(i)] = start + 500000u + uint64_t(i) * tcpeveryus / uint64_t(n);
    }
    std::vector<uint16_t> sequence(size_t(n), 0);
    std::vector<pollfd> fds;
    // UDP sockets go first, so for k < n entry k belongs to pilots[k]; the receive loop depends on
    // that. The TCP sockets behind them serve only to wake the poll.
    for (Pilot &p : pilots) fds.push_back(pollfd{p.udp, POLLIN, 0});
    for (Pilot &p : pilots)
        if (p.tcp) fds.push_back(pollfd{p.tcp->tcp, POLLIN, 0});
    uint64_t cpu0 = cpuus(relay);
    uint64_t end = start + uint64_t(seconds * 1e6);
    uint64_t drainend = end + 300000;
    static uint8_t buf[netmaxmessage];
    static NetMessage m;
    for (;;) {
        uint64_t now = nowus();
        if (now >= drainend) break;
        uint64_t wake = drainend;
        // Sending stops at `end`, but the outer loop goes on receiving until `drainend`, so copies
        // still under way are not counted as lost.
        for (int i = 0; i < n && now < end; i++) {
            Pilot &p = pilots[size_t(i)];
            if (now >= nextship[size_t(i)]) {
                ShipState s{};
                s.sender = p.slot;
                s.sequence = sequence[size_t(i)]++;
                uint64_t t = nowus();
                // The relay has to pass these words on unchanged, since the receiver takes the
                // delay from them.
                memcpy(&s.controls[0], &t, sizeof t);  // the send time rides in two words
                s.spherenum = 1;
                int len = encodeshipstate(s, m);
                sendto(p.udp, m.data, size_t(len), 0, reinterpret_cast<sockaddr *>(&p.to), sizeof p.to);
                // Counted whatever sendto returns, so a datagram the kernel refuses shows up as n
                // - 1 lost copies.
                r.sent++;
                r.expected += uint64_t(n - 1);
                // Steps from the planned time, not from `now`, so a late pass does not lower the
                // rate. A client that is several periods behind sends one state per pass, and its
                // past due time makes the poll below return at once until it has caught up.
                nextship[size_t(i)] += periodus;
            }
            if (p.tcp && now >= nexttcp[size_t(i)]) {
                const uint8_t pup[5] = {msg::pupgrab, p.slot, uint8_t(i % 20), 0, 0};
                sendframe(p.tcp, pup, 5);
                r.tcpsent++;
                r.tcpexpected += uint64_t(n - 1);
                nexttcp[size_t(i)] += tcpeveryus;
            }
            wake = std::min(wake, nextship[size_t(i)]);
            if (p.tcp) wake = std::min(wake, nexttcp[size_t(i)]);
        }
        // Rounds down to whole milliseconds: with 1900 us left it waits 1 ms, and with less than
        // 1000 us it does not wait, so a send is not overslept by rounding.
        int timeout = int((wake > now ? wake - now : 0) / 1000);
        int ready = poll(fds.data(), nfds_t(fds.size()), timeout);
        // Nothing to read: back to the top, where due sends and the end of the run are checked.
        if (ready <= 0) continue;
        for (size_t k = 0; k < size_t(n); k++) {
            if (!(fds[k].revents & POLLIN)) continue;
            // Empties the socket on each wake, since copies from many clients can be queued by
            // then.
            for (;;) {
                ssize_t got = recv(fds[k].fd, buf, sizeof buf, MSG_DONTWAIT);
                if (got <= 0) break;
                // Answers the server's two-byte ping and leaves it out of the figures. The test
                // comes before the decoding, which is for ship states only.
                if (got == 2 && buf[0] == msg::ping) {
                    const uint8_t echo[5] = {msg::ping, pilots[k].slot, 0, 0, 0};
                    sendto(pilots[k].udp, echo, 5, 0, reinterpret_cast<sockaddr *>(&pilots[k].to), sizeof pilots[k].to);
                    continue;
                }
                ShipState s{};
                if (!decodeshipstate(buf, int(got), s)) continue;
                uint64_t t;
                memcpy(&t, &s.controls[0], sizeof t);
                r.received++;
                // Includes the time the copy waited here for this loop to reach it, for both
                // relays alike. 32 bits of microseconds last over 71 minutes, far beyond a run.
                r.delays.push_back(uint32_t(nowus() - t));
            }
        }
        for (Pilot &p : pilots) {
            if (!p.tcp) continue;
            // Every TCP connection is served on each wake, whichever socket caused it. Other
            // messages are read and dropped, so they do not pile up in front of the counted
            // events.
            pollsocket(p.tcp);
            while (fdisset(p.tcp)) {
                int got = recvframe(p.tcp, buf, sizeof buf);
                if (got <= 0) break;
                if (buf[0] == msg::pupgrab) r.tcpreceived++;
            }
        }
    }
    // Taken after the drain, so the figure covers `seconds` plus 300 ms; report() divides by the
    // same span.
    r.cpu = cpuus(relay) - cpu0;
    r.seconds = seconds;
}

void report(Result &r) {
    // Sorts in place, because the percentiles are read by position: of 200 delays the median is
    // entry 100 and the 99th percentile entry 198. With no delays, all of them print as 0.
    std::sort(r.delays.begin(), r.delays.end());
    double median = r.delays.empty() ? 0 : r.delays[r.delays.size() / 2] / 1000.0;
    double p99 = r.delays.empty() ? 0 : r.delays[std::min(r.delays.size() - 1, r.delays.size() * 99 / 100)] / 1000.0;
    double relayed = double(r.received);
    // 406 ms of CPU in a 20 s run is 2.00%, as the divisor is 20.3 s.
    printf("%-14s CPU %.2f%% of one core (%.0f ms in %.1f s), %.2f us per relayed datagram\n", r.name,
           100.0 * double(r.cpu) / (r.seconds * 1e6 + 300000.0), r.cpu / 1000.0, r.seconds,
           relayed > 0 ? double(r.cpu) / relayed : 0.0);
    // The loss is a signed difference, so duplicated copies would show as a negative number and
    // not as a huge one.
    printf("%-14s datagrams: %llu sent, %llu relayed copies expected, %llu received, %lld lost\n", "",
           (unsigned long long)r.sent, (unsigned long long)r.expected, (unsigned long long)r.received,
           (long long)r.expected - (long long)r.received);
    // The minimal relay's pilots have no TCP connection, so the line is left out for it.
    if (r.tcpsent)
        printf("%-14s TCP events: %llu sent, %llu expected, %llu received\n", "", (unsigned long long)r.tcpsent,
               (unsigned long long)r.tcpexpected, (unsigned long long)r.tcpreceived);
    printf("%-14s relay delay: median %.2f ms, 99th percentile %.2f ms, max %.2f ms\n", "", median, p99,
           r.delays.empty() ? 0 : r.delays.back() / 1000.0);
}

// The minimal relay: one UDP socket per client; every datagram that arrives on
// socket i goes to every other client from that client's socket.
[[noreturn]] void minimalrelay(const std::vector<int> &socks) {
    int n = int(socks.size());
    std::vector<sockaddr_in> peers(static_cast<size_t>(n));
    // Set once a client has been heard from; until then there is no address to send its copies to.
    std::vector<int> known(size_t(n), 0);
    std::vector<pollfd> fds;
    for (int s : socks) fds.push_back(pollfd{s, POLLIN, 0});
    static uint8_t buf[netmaxmessage];
    // The loop has no exit of its own. If the parent dies before killing it, SIGALRM ends this
    // process after 600 s, twice the longest run main() allows.
    alarm(600);
    for (;;) {
        if (poll(fds.data(), nfds_t(n), -1) <= 0) continue;
        for (int i = 0; i < n; i++) {
            if (!(fds[size_t(i)].revents & POLLIN)) continue;
            sockaddr_in from{};
            socklen_t len = sizeof from;
            // Takes one datagram per ready socket. More on the same socket leave it readable, so
            // the next poll returns at once.
            ssize_t got =
                recvfrom(socks[size_t(i)], buf, sizeof buf, MSG_DONTWAIT, reinterpret_cast<sockaddr *>(&from), &len);
            if (got <= 0) continue;
            peers[size_t(i)] = from;
            known[size_t(i)] = 1;
            if (got == 1) continue;  // a hello that tells the relay where the client is
            for (int k = 0; k < n; k++)
                if (k != i && known[size_t(k)])
                    sendto(socks[size_t(k)], buf, size_t(got), 0, reinterpret_cast<sockaddr *>(&peers[size_t(k)]),
                           sizeof peers[size_t(k)]);
        }
    }
}

int udpsocket(uint16_t *port) {
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still 0 here, so the kernel picks a free one; getsockname then tells which.
    bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr *>(&a), &len);
    // Asks for 1 MiB, so bursts wait in the kernel while the reader is busy; the system's limit
    // may make it less.
    int big = 1 << 20;
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    if (port) *port = ntohs(a.sin_port);
    return s;
}

}  // namespace

int main(int argc, char **argv) {
    double seconds = argc > 1 ? atof(argv[1]) : 20.0;
    // atof gives 0 for text that is no number, which also ends up as 20 s. The upper bound keeps a
    // run well inside the minimal relay's alarm.
    if (seconds <= 0 || seconds > 300) seconds = 20.0;
    // Writing to a TCP connection whose server has died would otherwise kill the benchmark before
    // it could report.
    signal(SIGPIPE, SIG_IGN);

    // --- zornad ---
    ServerProcess server;
    server.writefile("m2.map", fixturemap());
    int port = freeport();
    if (!server.start({"-port", std::to_string(port), "-nomegaserver", "-silent"})) return 1;
    std::vector<std::unique_ptr<TestClient>> clients;
    for (int i = 0; i < numclients; i++) {
        auto c = std::make_unique<TestClient>();
        // Connecting is retried for up to 3 s, as the server may not be listening yet. The signed
        // difference stays right when the millisecond counter wraps.
        uint32_t deadline = platform::millis() + 3000;
        while (!c->connect(port, 1000) && int32_t(deadline - platform::millis()) > 0) usleep(10000);
        if (!c->conn || !c->readwelcome()) {
            fprintf(stderr, "client %d could not join: %s\n", i, socketerror);
            return 1;
        }
        char name[16];
        snprintf(name, sizeof name, "bench%d", i);
        c->join(1, uint8_t(i % 7), name);
        // The same receive buffer as udpsocket() asks for, so losses of the two relays can be
        // compared.
        int big = 1 << 20;
        setsockopt(c->conn->udp, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
        clients.push_back(std::move(c));
    }
    // Lets the traffic of 62 joins arrive; the loop below then reads it away, so it does not fall
    // into the measured run.
    usleep(500000);
    static uint8_t sink[netmaxmessage];
    for (auto &c : clients)
        while (c->recvtcpmsg(5) > 0) {
        }
    (void)sink;
    std::vector<Pilot> pilots;
    for (auto &c : clients) {
        // Uses the sockets of `clients`, which therefore may be cleared only after drive() has
        // returned.
        Pilot p;
        p.udp = c->conn->udp;
        p.to = c->conn->peerudp;
        p.slot = uint8_t(c->slot);
        p.tcp = c->conn;
        pilots.push_back(p);
    }
    // The pass itself, with 62 clients connected and nothing to relay.
    uint64_t idle0 = cpuus(server.pid);
    usleep(3000000);
    // Microseconds of CPU over a 3 s wait: 30000 us would be 1%.
    double idlepercent = double(cpuus(server.pid) - idle0) / 3e6 * 100.0;
    Result zr{"zornad", 0, 0, 0, 0, 0, 0, 0, 0, {}};
    drive(pilots, server.pid, seconds, zr);
    // Asked before stop(), after which the answer would say nothing about whether the server
    // survived the load.
    int alive = server.running();
    server.stop();
    clients.clear();

    // --- minimal relay ---
    std::vector<int> relaysocks;
    std::vector<Pilot> mpilots;
    for (int i = 0; i < numclients; i++) {
        uint16_t rport = 0;
        // Made before the fork, so the child inherits the sockets and the parent already knows
        // their ports.
        relaysocks.push_back(udpsocket(&rport));
        Pilot p;
        p.udp = udpsocket(nullptr);
        p.to.sin_family = AF_INET;
        p.to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        p.to.sin_port = htons(rport);
        p.slot = uint8_t(i + 1);
        mpilots.push_back(p);
    }
    pid_t child = fork();
    // minimalrelay never returns, so the child cannot run on into the measuring code.
    if (child == 0) minimalrelay(relaysocks);
    // Closes only the parent's copies; the child's stay open.
    for (int s : relaysocks) close(s);
    // The relay has to know all addresses before the load starts. A ship state sent earlier would
    // reach fewer than 61 clients, and the rest would count as lost.
    for (Pilot &p : mpilots) sendto(p.udp, "h", 1, 0, reinterpret_cast<sockaddr *>(&p.to), sizeof p.to);
    usleep(200000);
    Result mr{"minimal relay", 0, 0, 0, 0, 0, 0, 0, 0, {}};
    drive(mpilots, child, seconds, mr);
    // drive() has already read the CPU time, which is gone from /proc once the child is reaped.
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);

    printf("%d clients, ship state every %d ms, one TCP event per client every %d s, %.0f s per relay\n", numclients,
           periodus / 1000, tcpeveryus / 1000000, seconds);
    printf("zornad idle with %d clients connected: CPU %.2f%% of one core\n", numclients, idlepercent);
    report(zr);
    report(mr);
    // CPU per copy delivered, or 0 when none arrived; a zero for the minimal relay prints the
    // ratio as 0. With 3 us against 2 us it prints 1.50.
    double zper = zr.received ? double(zr.cpu) / double(zr.received) : 0;
    double mper = mr.received ? double(mr.cpu) / double(mr.received) : 0;
    printf("zornad / minimal CPU per datagram: %.2f; zornad %s\n", mper > 0 ? zper / mper : 0.0,
           alive ? "still running" : "DIED");
    return 0;
}
