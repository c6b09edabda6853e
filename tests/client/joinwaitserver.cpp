// A server that keeps a joining client waiting: it listens on a free port of
// 127.0.0.1, takes one connection and then, by its mode,
//   mute   never sends the greeting (the client waits for it), or
//   greet  greets like zornad, reads the client's answer and never sends
//          the welcome (the client waits for that).
// It prints "port N" once it listens, "accepted" once the connection is in,
// and (greet) "answered" once the client's answer has been read, each line
// flushed, so a script knows which wait the client is in. It then holds the
// connection until it is killed, or at most LIMIT seconds.
//
// Usage: joinwaitserver mute|greet [LIMIT]
#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "net/socket.h"
#include "platform/clock.h"

namespace {

constexpr int restms = 20;

int expired(uint32_t deadline) { return int32_t(deadline - platform::millis()) <= 0; }

void say(const char *line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// Holds the connection open, reading (and dropping) what the client sends.
void hold(int fd, uint32_t deadline) {
    while (!expired(deadline)) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, restms) > 0) {
            char scrap[256];
            if (recv(fd, scrap, sizeof scrap, MSG_DONTWAIT) == 0) return;
        }
    }
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2 || (std::strcmp(argv[1], "mute") && std::strcmp(argv[1], "greet"))) {
        std::fprintf(stderr, "usage: joinwaitserver mute|greet [LIMIT]\n");
        return 2;
    }
    int greet = std::strcmp(argv[1], "greet") == 0;
    int limit = argc > 2 ? std::atoi(argv[2]) : 200;
    uint32_t deadline = platform::millis() + uint32_t(limit) * 1000u;
    NetListener *l = listensocket(netkindstream, 0, netflagudpperclient);
    if (!l) {
        std::fprintf(stderr, "joinwaitserver: %s", socketerror);
        return 1;
    }
    std::printf("port %d\n", l->port);
    std::fflush(stdout);

    if (!greet) {
        // A plain accept: the kernel completed the connection, and nobody speaks.
        int fd = -1;
        while (fd < 0 && !expired(deadline)) {
            pollfd p{l->sock, POLLIN, 0};
            if (poll(&p, 1, restms) > 0) fd = accept(l->sock, nullptr, nullptr);
        }
        if (fd < 0) return 1;
        say("accepted");
        hold(fd, deadline);
        return 0;
    }

    NetPeer *peer = nullptr;
    while (!peer && !expired(deadline)) {
        pollhandshakes(l);
        if (fdisset(l)) peer = acceptsocket(l);
        if (!peer) usleep(restms * 1000);
    }
    if (!peer) return 1;
    say("accepted");
    while (peer->pending && !peer->broken && !expired(deadline)) {
        pollhandshakes(l);
        usleep(restms * 1000);
    }
    if (peer->pending) return 1;
    say("answered");
    hold(peer->tcp, deadline);
    return 0;
}
