// libFuzzer target: the server's message intake. Three clients are connected to
// an in-process server over loopback; each input is a run of messages that the
// clients send (with their own or a forged sender byte), handed to the TCP and
// UDP handlers, or written raw into a client's TCP stream to reach the framing.
#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "server/server.h"

namespace {

uint32_t fakems = 1000000;
uint32_t fakeclock() { return fakems; }
void nosleep(int) {}

struct FuzzClient {
    int tcp = -1;
    int udp = -1;
    int slot = 0;
};
FuzzClient fuzzclients[3];

int readfully(int s, uint8_t *buf, int n) {
    int have = 0;
    for (int tries = 0; have < n && tries < 200; tries++) {
        pollfd p{s, POLLIN, 0};
        if (poll(&p, 1, 10) <= 0) continue;
        ssize_t r = recv(s, buf + have, size_t(n - have), MSG_DONTWAIT);
        if (r <= 0) return 0;
        have += int(r);
    }
    return have == n;
}

void disconnect(FuzzClient &c) {
    if (c.tcp >= 0) close(c.tcp);
    if (c.udp >= 0) close(c.udp);
    c = FuzzClient{};
}

void connectclient(FuzzClient &c) {
    disconnect(c);
    c.tcp = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(gamelistener->port));
    if (connect(c.tcp, reinterpret_cast<sockaddr *>(&a), sizeof a) < 0) return;
    c.udp = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in u{};
    u.sin_family = AF_INET;
    u.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(c.udp, reinterpret_cast<sockaddr *>(&u), sizeof u);
    socklen_t len = sizeof u;
    getsockname(c.udp, reinterpret_cast<sockaddr *>(&u), &len);
    for (int i = 0; i < 5; i++) serverpass();
    uint8_t g[8];
    if (!readfully(c.tcp, g, 8)) return;
    encodegreeting(g, ntohs(u.sin_port));
    send(c.tcp, g, 8, MSG_NOSIGNAL);
    uint8_t head[4];
    if (!readfully(c.tcp, head, 4)) return;  // the welcome's frame header, type and slot
    c.slot = head[3];
    serverpass();
}

void drain() {
    uint8_t sink[65536];
    for (FuzzClient &c : fuzzclients) {
        if (c.tcp >= 0)
            while (recv(c.tcp, sink, sizeof sink, MSG_DONTWAIT) > 0) {
            }
        if (c.udp >= 0)
            while (recv(c.udp, sink, sizeof sink, MSG_DONTWAIT) > 0) {
            }
    }
}

void setup() {
    if (!freopen("/dev/null", "w", stdout)) return;
    resetserver();
    servermillis = fakeclock;
    serversleep = nosleep;
    gameport = 0;
    contactmegaserver = 0;
    loglevel = 1;
    if (!serverstart()) __builtin_trap();
    teamspheres[1] = teamspheres[2] = 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static int ready = (setup(), 1);
    (void)ready;
    if (size < 1) return 0;
    static const uint8_t modes[4] = {modefree, modetag, modeconversion, moderuvozav};
    teammode = modes[data[0] & 3];
    autoposition = (data[0] >> 2) & 1;
    for (FuzzClient &c : fuzzclients)
        if (c.slot == 0 || !occupied(c.slot)) connectclient(c);

    static uint8_t buf[netmaxmessage];
    size_t pos = 1;
    while (pos + 2 <= size) {
        uint8_t ctl = data[pos];
        size_t n = data[pos + 1];
        pos += 2;
        if (n > size - pos) n = size - pos;
        FuzzClient &c = fuzzclients[ctl % 3];
        memcpy(buf, data + pos, n);
        pos += n;
        if (c.slot == 0 || !occupied(c.slot)) continue;
        if (!(ctl & 0x80) && n >= 2) buf[1] = uint8_t(c.slot);  // mostly honest senders
        switch ((ctl >> 4) & 3) {
        case 0:
            handletcp(c.slot, buf, int(n));
            break;
        case 1:
            handleudp(c.slot, buf, int(n));
            break;
        case 2:  // raw bytes into the stream: frame headers of any value
            send(c.tcp, buf, n, MSG_NOSIGNAL);
            serverpass();
            break;
        default:  // a datagram from the client's own UDP socket, through the real pass
            if (clients[c.slot]) {
                sockaddr_in to{};
                to.sin_family = AF_INET;
                to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                to.sin_port = htons(uint16_t(clients[c.slot]->connection->ownudpport));
                sendto(c.udp, buf, n, 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
                serverpass();
            }
            break;
        }
        reapclients();
        drain();
    }
    fakems += 10;
    serverpass();
    drain();
    return 0;
}
