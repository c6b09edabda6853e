// The client's bounded waits inside connectsocketwithin: the connect and the
// greeting. The caller's step runs all through them (the client pumps its
// window there and ends on a quit), and a greeting that is waiting when the
// deadline comes is read, not thrown away.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "net/socket.h"
#include "platform/clock.h"
#include "tests/polluntil.h"

namespace {

// A listening socket on 127.0.0.1 that nobody accepts from unless a test does.
struct Listener {
    int fd = -1;
    int port = 0;
    explicit Listener(int backlog) {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 && listen(fd, backlog) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0)
            port = ntohs(a.sin_port);
    }
    ~Listener() { close(fd); }
};

// What the steps of one connection attempt saw; the steps are plain
// function pointers, so they reach it through a pointer.
struct Steps {
    int calls = 0;
};
Steps *steps = nullptr;

void countstep() { steps->calls++; }

// Runs a connection attempt that cannot succeed, counting the steps.
NetConnection *attempt(int port, int timeoutms, Steps &s) {
    steps = &s;
    NetConnection *c = connectsocketwithin(netkindstream, "127.0.0.1", port, netflagudpperclient, timeoutms, countstep);
    steps = nullptr;
    return c;
}

}  // namespace

// Both waits run the step again and again until the deadline, then give up
// with their own reason: a server that accepts and never greets (the
// greeting read), and one whose queue of connections is full, so the
// connection itself never completes (the connect).
TEST(ConnectWait, StepRunsUntilTheDeadline) {
    struct Case {
        const char *what;
        const char *reason;
        int fillqueue;
    } cases[] = {
        {"mute server", "Strange error with recv, errno=", 0},
        {"full queue", "Error connecting socket to 127.0.0.1", 1},
    };
    for (const Case &k : cases) {
        Listener l(0);
        ASSERT_GT(l.port, 0);
        NetConnection *filler = nullptr;
        if (k.fillqueue) {
            // The one connection a backlog of 0 queues; SYNs after it are dropped.
            int f = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(uint16_t(l.port));
            ASSERT_EQ(connect(f, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
            filler = new NetConnection;
            filler->tcp = f;
        }
        Steps s;
        uint32_t t0 = platform::millis();
        EXPECT_EQ(attempt(l.port, 400, s), nullptr) << k.what;
        uint32_t took = platform::millis() - t0;
        EXPECT_EQ(std::string(socketerror).rfind(k.reason, 0), 0u) << k.what << ": " << socketerror;
        EXPECT_GE(took, 400u) << k.what;
        // The step runs between short waits, not once per wait: over 400 ms
        // of waiting it runs many times (about 20 on a quiet machine).
        EXPECT_GE(s.calls, 4) << k.what;
        closeconnection(filler);
    }
}

// The step that lets the greeting in also lets the deadline pass before it
// returns: the greeting already waiting at the deadline is read, and the
// connection is made (the answer goes back with no UDP port, as offered).
TEST(ConnectWait, GreetingWaitingAtTheDeadlineIsRead) {
    static Listener *l;
    static int server;
    static const int timeoutms = 200;
    Listener here(1);
    ASSERT_GT(here.port, 0);
    l = &here;
    server = -1;
    NetConnection *c = connectsocketwithin(netkindstream, "127.0.0.1", here.port, netflagudpperclient, timeoutms, [] {
        if (server >= 0) return;
        pollfd p{l->fd, POLLIN, 0};
        if (poll(&p, 1, 0) != 1) return;
        server = accept(l->fd, nullptr, nullptr);
        uint8_t g[netgreetingsize];
        encodegreeting(g, netnoudpport);
        send(server, g, sizeof g, MSG_NOSIGNAL);
        // The wait's deadline was taken before this step ran: step past it.
        uint32_t past = platform::millis() + timeoutms + 1;
        EXPECT_TRUE(polluntil([past] { return int32_t(platform::millis() - past) >= 0; }, 10 * timeoutms))
            << "the clock stood still";
    });
    ASSERT_GE(server, 0) << "the step never saw the connection";
    ASSERT_NE(c, nullptr) << socketerror;
    EXPECT_EQ(c->udp, -1);
    uint8_t answer[netgreetingsize];
    pollfd p{server, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 5000), 1);
    ASSERT_EQ(recv(server, answer, sizeof answer, MSG_DONTWAIT), netgreetingsize);
    EXPECT_EQ(decodegreeting(answer).udpport, netnoudpport);
    closeconnection(c);
    close(server);
}
