/*
 * Opens TCP connections and listeners, pairs each link with a UDP socket where both sides want
 * one, and moves framed messages and datagrams over them. A link starts with a greeting in each
 * direction that carries the UDP ports; the accepting side sends first. After that, pollhandshakes
 * (listener) or pollsocket (single connection) sets the readiness flags, and recvframe, recvtcp
 * and nextdatagram clear them as they read. Outgoing TCP bytes go straight to the kernel until it
 * takes no more, then wait in the link's outqueue for flushlink. A failed TCP stream sets the
 * link's broken flag, but the link stays allocated until closeconnection or removeconnection.
 */
#include "net/socket.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"

// Text of the latest failure, shared by all links and listeners. Success does not clear it, so it
// means something only right after a call has failed. A close noticed by recvtcp or readgreeting
// leaves it untouched.
char socketerror[256];

namespace {

// The attribute makes the compiler check the arguments against the format. Text longer than 255
// characters, for instance from a long host name, is cut.
__attribute__((format(printf, 1, 2))) void seterror(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(socketerror, sizeof socketerror, fmt, ap);
    va_end(ap);
}

// Must run before close() or any other call that may change errno, which is why the failure paths
// here format their message first and clean up afterwards.
const char *errtext() { return strerror(errno); }

int validkind(int kind) {
    if (kind != 1 && kind != 2) {
        seterror("Unknown socket type %d\n", kind);
        return 0;
    }
    return 1;
}

void setnodelay(int s) {
    // Game events are small and must not wait for the next segment.
    int one = 1;
    // The result is not checked: without the option the link still works, only with more delay.
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// A datagram socket bound to any address and a port the system chooses.
int openudp(uint32_t *port) {
    int s = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0) {
        seterror("Couldn't create UDP type socket, errno=%s\n", errtext());
        return -1;
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    // Port 0 makes bind pick a free port, and getsockname then writes the chosen one back into a.
    // That number is what the greeting announces.
    if (bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) < 0 ||
        getsockname(s, reinterpret_cast<sockaddr *>(&a), &len) < 0) {
        seterror("Couldn't bind udp socket, errno=%s\n", errtext());
        close(s);
        return -1;
    }
    *port = ntohs(a.sin_port);
    return s;
}

// A greeting's port is usable only when it names a real port.
int validudpport(uint32_t port) { return port >= 1 && port <= 65535; }

int waitfor(int s, short events, int timeoutms) {
    pollfd p{s, events, 0};
    for (;;) {
        // A signal restarts the wait with the full timeout, so the time limit is kept by
        // waituntil, which passes short slices and checks its deadline between them.
        int r = poll(&p, 1, timeoutms);
        if (r < 0 && errno == EINTR) continue;
        return r;
    }
}

// Waits until s shows one of the events or the deadline passes, calling step
// (when given) between waits of at most netwaitslicems. 1 when ready, 0 at
// the deadline, -1 on a failure. At the deadline the socket is asked once
// more: what arrived during the last wait or step still counts.
int waituntil(int s, short events, uint32_t deadline, void (*step)()) {
    for (;;) {
        if (step) step();
        // The signed difference stays right when the 32-bit millisecond counter wraps: with a
        // deadline of 5 and a clock of 0xFFFFFFF0, 21 ms are left. It holds for spans below 2^31
        // ms.
        int32_t left = int32_t(deadline - platform::millis());
        if (left <= 0) return waitfor(s, events, 0);
        int r = waitfor(s, events, left < netwaitslicems ? left : netwaitslicems);
        if (r != 0) return r;
    }
}

// Reads exactly n bytes by the deadline (the client's greeting read).
int readexactly(int s, uint8_t *buf, int n, uint32_t deadline, void (*step)()) {
    int have = 0;
    while (have < n) {
        int r = waituntil(s, POLLIN, deadline, step);
        if (r < 0) return -1;
        if (r == 0) {
            // Neither a timeout nor an orderly close sets errno, so one is stored here and below
            // for the message the caller builds from it.
            errno = ETIMEDOUT;
            return -1;
        }
        // Asks for the missing bytes only, so whatever follows the greeting stays in the kernel
        // for the frame reader. A short read loops again under the same deadline.
        ssize_t got = recv(s, buf + have, size_t(n - have), MSG_DONTWAIT);
        if (got == 0) {
            errno = ECONNRESET;
            return -1;
        }
        if (got < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            return -1;
        }
        have += int(got);
    }
    return have;
}

}  // namespace

// Datagrams waiting for one flushudp, packed back to back in arena: entry i is lengths[i] bytes
// from offsets[i], and used is the next free byte. After datagrams of 40 and 100 bytes the offsets
// are 0 and 40 and used is 140. The first queueudp allocates it and closelink frees it.
struct UdpBatch {
    int count;
    int used;
    int offsets[netudpbatch];
    int lengths[netudpbatch];
    uint8_t arena[netudpbatchbytes];
};

namespace {

// Releases what the link owns but not the link itself. Bytes and datagrams still queued are
// dropped. The fields are reset, so a second call does nothing.
void closelink(NetLink *c) {
    if (c->tcp >= 0) close(c->tcp);
    if (c->udp >= 0) close(c->udp);
    c->tcp = -1;
    c->udp = -1;
    free(c->outqueue);
    c->outqueue = nullptr;
    c->outlen = 0;
    delete c->udpbatch;
    c->udpbatch = nullptr;
}

// Returns n once the bytes are sent or queued, which does not mean the peer has them. If the
// kernel takes 600 of 1000 bytes, the other 400 are appended to outqueue and the result is still
// 1000.
int queuebytes(NetLink *c, const uint8_t *p, int n) {
    if (c->broken || c->tcp < 0) {
        seterror("Error sending on a closed connection\n");
        return -1;
    }
    if (n <= 0) return 0;
    // Older bytes must leave first. If some remain after this flush, the direct send below is
    // skipped and the new bytes go behind them, or the stream would be out of order.
    if (c->outlen > 0 && flushlink(c) < 0) return -1;
    int sent = 0;
    if (c->outlen == 0) {
        ssize_t r = send(c->tcp, p, size_t(n), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (r < 0) {
            if (errno != EAGAIN && errno != EINTR) {
                seterror("Error sending on socket, errno=%s\n", errtext());
                c->broken = 1;
                return -1;
            }
            r = 0;
        }
        sent = int(r);
    }
    if (sent < n) {
        int rest = n - sent;
        // The whole link fails here, not just this message: part of it may already be on the wire,
        // and leaving out the rest would put the peer's framing out of step.
        if (c->outlen + rest > netoutqueue) {
            seterror("Error: peer has not read %d bytes, dropping it\n", c->outlen + rest);
            c->broken = 1;
            return -1;
        }
        // Allocated at full size the first time a link falls behind, then kept until closelink, so
        // the size check above is the only bound needed for the copy.
        if (!c->outqueue) {
            c->outqueue = static_cast<uint8_t *>(malloc(netoutqueue));
            if (!c->outqueue) {
                seterror("Error: no memory for a send queue\n");
                c->broken = 1;
                return -1;
            }
        }
        memcpy(c->outqueue + c->outlen, p + sent, size_t(rest));
        c->outlen += rest;
    }
    return n;
}

// Reads what a pending peer's greeting still lacks, never more: the bytes
// after it belong to the first frame.
void readgreeting(NetPeer *p) {
    // The greeting may arrive in pieces over several passes; greetinglen keeps the position, and
    // the peer stays pending until all 8 bytes are in.
    ssize_t r = recv(p->tcp, p->greeting + p->greetinglen, size_t(netgreetingsize - p->greetinglen), MSG_DONTWAIT);
    if (r == 0) {
        p->broken = 1;
        return;
    }
    if (r < 0) {
        if (errno != EAGAIN && errno != EINTR) p->broken = 1;
        return;
    }
    p->greetinglen += int(r);
    if (p->greetinglen < netgreetingsize) return;
    p->pending = 0;
    PortGreeting g = decodegreeting(p->greeting);
    // Only the port comes from the greeting; the address was taken from the accepted TCP
    // connection. A port of netnoudpport fails the range test, and the link then goes on with TCP
    // alone.
    if (p->udp >= 0 && validudpport(g.udpport)) {
        p->peerudp.sin_port = htons(uint16_t(g.udpport));
        p->haspeerudp = 1;
    }
}

}  // namespace

void netstartup() {
    static int started = 0;
    if (started) return;
    started = 1;
    // Writing to a closed socket would otherwise end the process. The setting is process-wide and
    // turns the signal into an EPIPE error from the call.
    signal(SIGPIPE, SIG_IGN);
}

// Writes the word 1 and then the port, both little-endian: port 42000 (0xA410) gives 01 00 00 00
// 10 A4 00 00.
void encodegreeting(uint8_t *out, uint32_t udpport) {
    const uint32_t words[2] = {1, udpport};
    for (int w = 0; w < 2; w++)
        for (int b = 0; b < 4; b++) out[4 * w + b] = uint8_t(words[w] >> (8 * b));
}

PortGreeting decodegreeting(const uint8_t *in) {
    PortGreeting g;
    // Each byte is widened before its shift; as a plain int, a high byte of 0x80 or more shifted
    // by 24 would reach the sign bit.
    g.hello = uint32_t(in[0]) | (uint32_t(in[1]) << 8) | (uint32_t(in[2]) << 16) | (uint32_t(in[3]) << 24);
    g.udpport = uint32_t(in[4]) | (uint32_t(in[5]) << 8) | (uint32_t(in[6]) << 16) | (uint32_t(in[7]) << 24);
    return g;
}

NetConnection *connectsocket(int kind, const char *host, int port, int flags) {
    return connectsocketwithin(kind, host, port, flags, netconnecttimeoutms);
}

// Returns with the greetings exchanged, or null with socketerror set. The caller owns the result
// and frees it with closeconnection. The time limit covers the connect and the server's greeting
// together, but not the name lookup, during which step is not called either.
NetConnection *connectsocketwithin(int kind, const char *host, int port, int flags, int timeoutms, void (*step)()) {
    if (!validkind(kind)) return nullptr;
    netstartup();
    if (port < 1 || port > 65535) {
        seterror("Error connecting socket to %s %d, errno=%s\n", host, port, strerror(EINVAL));
        return nullptr;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *res = nullptr;
    int gai = getaddrinfo(host, nullptr, &hints, &res);
    if (gai != 0 || !res) {
        seterror("Couldn't find host %s, errno=%s\n", host, gai_strerror(gai));
        return nullptr;
    }
    sockaddr_in server{};
    // Takes the first address found. The AF_INET hint ensures that it is a sockaddr_in.
    memcpy(&server, res->ai_addr, sizeof server);
    freeaddrinfo(res);
    server.sin_port = htons(uint16_t(port));

    int type = (flags & netflagseqpacket) ? SOCK_SEQPACKET : SOCK_STREAM;
    int s = socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0) {
        seterror("Error creating AF_INET type socket, errno=%s\n", errtext());
        return nullptr;
    }
    uint32_t deadline = platform::millis() + uint32_t(timeoutms);
    if (connect(s, reinterpret_cast<sockaddr *>(&server), sizeof server) < 0) {
        int err = errno;
        if (err == EINPROGRESS) {
            // A non-blocking connect reports its outcome later: the socket turns writable on
            // success and on failure alike, and SO_ERROR tells which. It yields 0 when the
            // connection stands.
            int r = waituntil(s, POLLOUT, deadline, step);
            socklen_t len = sizeof err;
            if (r <= 0)
                err = r == 0 ? ETIMEDOUT : errno;
            else if (getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) < 0)
                err = errno;
        }
        if (err != 0 && err != EINPROGRESS) {
            seterror("Error connecting socket to %s %d, errno=%s\n", host, port, strerror(err));
            close(s);
            return nullptr;
        }
    }
    setnodelay(s);
    uint8_t g[netgreetingsize];
    if (readexactly(s, g, netgreetingsize, deadline, step) < 0) {
        seterror("Strange error with recv, errno=%s\n", errtext());
        close(s);
        return nullptr;
    }
    PortGreeting greeting = decodegreeting(g);
    NetConnection *c = new NetConnection;
    c->tcp = s;
    // A UDP socket is opened only when the server offers a port. Datagrams then go to the address
    // used for TCP, with the announced port in place of the game port.
    if (validudpport(greeting.udpport)) {
        uint32_t own = 0;
        c->udp = openudp(&own);
        if (c->udp < 0) {
            close(s);
            delete c;
            return nullptr;
        }
        c->ownudpport = own;
        c->peerudp = server;
        c->peerudp.sin_port = htons(uint16_t(greeting.udpport));
        c->haspeerudp = 1;
    }
    uint8_t answer[netgreetingsize];
    encodegreeting(answer, c->ownudpport);
    // The answer must follow the server's greeting and precede the first frame, because the server
    // takes the first 8 bytes it receives as the greeting. A failed send marks the link broken,
    // which fdisset reports later.
    sendtcpraw(c, answer, netgreetingsize);
    return c;
}

// Port 0 is accepted and lets the system choose; the port field holds the real number either way.
// The caller frees the listener with closelistener.
NetListener *listensocket(int kind, int port, int flags) {
    if (!validkind(kind)) return nullptr;
    netstartup();
    const char *proto = (flags & netflagseqpacket) ? "SOCK_SEQPACKET" : "SOCK_STREAM";
    int type = (flags & netflagseqpacket) ? SOCK_SEQPACKET : SOCK_STREAM;
    int s = socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0) {
        seterror("Error creating AF_INET socket, %s protocol, errno=%s\n", proto, errtext());
        return nullptr;
    }
    int one = 1;
    // Lets a restarted server bind its port while connections of the previous run are still in
    // TIME_WAIT.
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    a.sin_port = htons(uint16_t(port));
    // The range is tested before bind because the 16-bit cast would wrap: 70000 would silently
    // become port 4464.
    if (port < 0 || port > 65535 || bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) < 0) {
        seterror("Error binding AF_INET socket to port %d, %s protocol, errno=%s\n", port, proto,
                 port < 0 || port > 65535 ? strerror(EINVAL) : errtext());
        close(s);
        return nullptr;
    }
    if (listen(s, netlistenbacklog) < 0) {
        seterror("Error listening AF_INET socket, %s protocol, errno=%s\n", proto, errtext());
        close(s);
        return nullptr;
    }
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr *>(&a), &len);
    NetListener *l = new NetListener;
    l->sock = s;
    l->kind = kind;
    l->flags = flags;
    l->udpperclient = (flags & netflagudpperclient) ? 1 : 0;
    l->port = ntohs(a.sin_port);
    return l;
}

// Takes one waiting connection and returns it still pending; pollhandshakes completes the
// greeting. The peer also sits in the listener's list, so it must be freed through
// removeconnection.
NetPeer *acceptsocket(NetListener *l) {
    if (l->kind == 1) return nullptr;
    int udp = -1;
    uint32_t udpport = netnoudpport;
    if (l->udpperclient) {
        // Opened before the accept because the greeting needs its port. If it fails, the
        // connection is not taken and stays in the listen backlog.
        udp = openudp(&udpport);
        if (udp < 0) return nullptr;
    }
    sockaddr_in from{};
    socklen_t len = sizeof from;
    int s = accept4(l->sock, reinterpret_cast<sockaddr *>(&from), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    l->readable = 0;
    if (s < 0) {
        seterror("Error accepting socket, errno=%s\n", errtext());
        if (udp >= 0) close(udp);
        return nullptr;
    }
    setnodelay(s);
    NetPeer *p = new NetPeer;
    p->tcp = s;
    p->udp = udp;
    p->ownudpport = udpport;
    p->owner = l;
    p->peerudp.sin_family = AF_INET;
    p->peerudp.sin_addr = from.sin_addr;
    p->peerudp.sin_port = 0;
    inet_ntop(AF_INET, &from.sin_addr, p->address, sizeof p->address);
    p->tcpport = ntohs(from.sin_port);
    p->pending = 1;
    // New peers go to the head of the list, so following older from newest visits them from last
    // accepted to first.
    p->older = l->newest;
    if (l->newest) l->newest->newer = p;
    l->newest = p;
    uint8_t g[netgreetingsize];
    encodegreeting(g, udpport);
    sendtcpraw(p, g, netgreetingsize);
    return p;
}

// Polls the listener and its peers once without waiting. The arrays are rebuilt on each call
// because peers come and go; fds[i] belongs to fdpeers[i], and entry 0 is the listening socket
// with a null peer.
void pollhandshakes(NetListener *l) {
    l->fds.clear();
    l->fdpeers.clear();
    l->fds.push_back(pollfd{l->sock, POLLIN, 0});
    l->fdpeers.push_back(nullptr);
    for (NetPeer *p = l->newest; p; p = p->older) {
        p->tcpreadable = 0;
        p->udpreadable = 0;
        if (p->tcp >= 0) {
            short ev = POLLIN;
            // POLLOUT is asked for only while bytes are queued; an idle socket is nearly always
            // writable and would report on every pass.
            if (p->outlen > 0) ev |= POLLOUT;
            l->fds.push_back(pollfd{p->tcp, ev, 0});
            l->fdpeers.push_back(p);
        }
        if (p->udp >= 0) {
            l->fds.push_back(pollfd{p->udp, POLLIN, 0});
            l->fdpeers.push_back(p);
        }
    }
    l->readable = 0;
    int r = poll(l->fds.data(), nfds_t(l->fds.size()), 0);
    if (r <= 0) return;
    l->readable = (l->fds[0].revents & POLLIN) != 0;
    for (size_t i = 1; i < l->fds.size(); i++) {
        NetPeer *p = l->fdpeers[i];
        short re = l->fds[i].revents;
        if (!re) continue;
        // A peer can have two entries, so the descriptor tells its TCP socket from its UDP socket.
        if (l->fds[i].fd == p->tcp) {
            if (re & POLLOUT) flushlink(p);
            // Hang-ups and errors count as readable so that the next recv meets them and marks the
            // link broken.
            if (re & (POLLIN | POLLHUP | POLLERR)) p->tcpreadable = 1;
        } else if (re & (POLLIN | POLLERR)) {
            p->udpreadable = 1;
        }
    }
    for (NetPeer *p = l->newest; p; p = p->older) {
        // Greeting bytes are consumed here so they never reach the frame reader. A peer that fails
        // in this step is still reported by fdisset through its broken flag.
        if (p->pending && p->tcpreadable) {
            readgreeting(p);
            // The first message after the greeting is read in the next pass.
            p->tcpreadable = 0;
        }
    }
}

// Returns how many of the two sockets have something to read. 0 does not mean that no message
// waits: frames buffered by an earlier read show only through fdisset.
int pollsocket(NetConnection *c) {
    pollfd fds[2];
    int n = 0;
    c->tcpreadable = 0;
    c->udpreadable = 0;
    if (c->tcp >= 0) fds[n++] = pollfd{c->tcp, short(POLLIN | (c->outlen > 0 ? POLLOUT : 0)), 0};
    if (c->udp >= 0) fds[n++] = pollfd{c->udp, POLLIN, 0};
    if (n == 0) return 0;
    int r = poll(fds, nfds_t(n), 0);
    if (r < 0) {
        if (errno != EINTR) printf("Socket error\n");
        return 0;
    }
    int count = 0;
    for (int i = 0; i < n; i++) {
        if (fds[i].fd == c->tcp) {
            if (fds[i].revents & POLLOUT) flushlink(c);
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
                c->tcpreadable = 1;
                count++;
            }
        } else if (fds[i].revents & (POLLIN | POLLERR)) {
            c->udpreadable = 1;
            count++;
        }
    }
    return count;
}

int fdisset(const NetListener *l) { return l->readable; }

// A broken link counts as ready so that the caller goes on to read and learns of the failure from
// the -1.
int fdisset(const NetLink *c) { return c->broken || c->tcpreadable || c->frames.ready(); }

int udpisset(const NetLink *c) { return c->udpreadable; }

// Returns the length of one message, 0 when no whole one is there yet, or -1 when the link has
// failed. The socket is read only if no whole frame is buffered: when one recv brings three
// frames, the next two calls are served from the buffer.
int recvframe(NetLink *c, uint8_t *buf, int length) {
    if (!c->frames.ready() && !c->broken && c->tcpreadable && c->tcp >= 0) {
        int room = 0;
        uint8_t *space = c->frames.space(&room);
        if (room > 0) {
            ssize_t r = recv(c->tcp, space, size_t(room), MSG_DONTWAIT);
            if (r > 0) {
                c->frames.added(int(r));
            } else if (r == 0) {
                seterror("Connection closed by peer\n");
                c->broken = 1;
            } else if (errno != EAGAIN && errno != EINTR) {
                seterror("Error receiving on socket, errno=%s\n", errtext());
                c->broken = 1;
            }
        }
    }
    // Cleared even if the socket was not read; poll reports unread bytes again on the next pass.
    c->tcpreadable = 0;
    const uint8_t *m = nullptr;
    // Runs on a broken link too, so whole frames received before, say, a failed send are still
    // delivered.
    int n = c->frames.next(&m);
    if (n > 0) {
        if (n > length) {
            seterror("Error: frame of %d bytes exceeds the reader's %d\n", n, length);
            c->broken = 1;
            return -1;
        }
        memcpy(buf, m, size_t(n));
        return n;
    }
    if (n < 0) {
        seterror("Error: corrupt frame header\n");
        c->broken = 1;
        return -1;
    }
    return c->broken ? -1 : 0;
}

// Reads raw bytes past the frame buffer, so it must not be mixed with recvframe on one link: bytes
// already buffered there would be missed. The length must be positive, since a recv of 0 bytes
// returns 0 and would be taken for a close.
int recvtcp(NetLink *c, uint8_t *buf, int length) {
    c->tcpreadable = 0;
    if (c->broken || c->tcp < 0) return -1;
    ssize_t r = recv(c->tcp, buf, size_t(length), MSG_DONTWAIT);
    if (r > 0) return int(r);
    if (r == 0) {
        c->broken = 1;
        return -1;
    }
    if (errno == EAGAIN || errno == EINTR) return 0;
    seterror("Error receiving on socket, errno=%s\n", errtext());
    c->broken = 1;
    return -1;
}

// Returns 1 when a datagram was taken, 0 when none waits and -1 on an error, so a caller can drain
// the socket by looping while it gets 1. An error here does not break the link, whose TCP side may
// be sound.
int nextdatagram(NetLink *c, uint8_t *buf, int length, int *got, sockaddr_in *from) {
    c->udpreadable = 0;
    *got = 0;
    // A link without a UDP socket (the server offered none) never receives a
    // datagram; that is no failure of the connection.
    if (c->udp < 0) return 0;
    sockaddr_in a{};
    socklen_t len = sizeof a;
    // MSG_TRUNC makes the call return the datagram's full size even if it did not fit. With a
    // 16384-byte buffer, a datagram of 20000 bytes is consumed and gives 1 with a got of 0, so
    // draining goes on.
    ssize_t r = recvfrom(c->udp, buf, size_t(length), MSG_DONTWAIT | MSG_TRUNC, reinterpret_cast<sockaddr *>(&a), &len);
    if (from) *from = a;
    if (r < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
        seterror("Error receiving datagram, errno=%s\n", errtext());
        return -1;
    }
    if (r > length) {
        // Larger than any message: what fitted is not the whole datagram.
        seterror("Error: datagram of %d bytes exceeds the reader's %d\n", int(r), length);
        return 1;
    }
    *got = int(r);
    return 1;
}

// Here 0 covers no datagram, an empty one and an oversized one alike; a loop that drains the
// socket needs nextdatagram to tell them apart.
int recvudp(NetLink *c, uint8_t *buf, int length, sockaddr_in *from) {
    int got = 0;
    int r = nextdatagram(c, buf, length, &got, from);
    return r < 0 ? -1 : got;
}

// The UDP socket is not connected, so datagrams from other senders arrive on it too. Both sides of
// each comparison are in network byte order.
int fromudppeer(const NetLink *c, const sockaddr_in *from) {
    return c->haspeerudp && from->sin_family == AF_INET && from->sin_addr.s_addr == c->peerudp.sin_addr.s_addr &&
           from->sin_port == c->peerudp.sin_port;
}

int sendframe(NetLink *c, const uint8_t *buf, int length) {
    // Header and body go to queuebytes as one block, so they are sent or queued together. The
    // buffer is shared by all calls and may be reused at once because queuebytes copies what it
    // keeps, but two threads must not send at the same time.
    static uint8_t frame[netframeheader + netmaxmessage];
    if (!writeframeheader(frame, length)) {
        seterror("Error: message of %d bytes cannot be framed\n", length);
        return -1;
    }
    memcpy(frame + netframeheader, buf, size_t(length));
    // The result counts the header as well: a 9-byte message returns 11.
    return queuebytes(c, frame, netframeheader + length);
}

int sendtcpraw(NetLink *c, const uint8_t *buf, int length) { return queuebytes(c, buf, length); }

// Sends at once and never queues: a full socket buffer loses the datagram and gives -1, with the
// link left unbroken. Datagrams still waiting in the batch are not sent first, so this one can
// overtake them.
int sendudpraw(NetLink *c, const uint8_t *buf, int length) {
    if (c->udp < 0 || !c->haspeerudp) {
        seterror("Error: no UDP address to send to\n");
        return -1;
    }
    ssize_t r = sendto(c->udp, buf, size_t(length), MSG_NOSIGNAL | MSG_DONTWAIT,
                       reinterpret_cast<const sockaddr *>(&c->peerudp), sizeof c->peerudp);
    if (r < 0) {
        seterror("Error sending datagram, errno=%s\n", errtext());
        return -1;
    }
    return int(r);
}

// The returned length means queued, not sent; the caller must end its pass with flushudp, or the
// last datagrams stay in the batch.
int queueudp(NetLink *c, const uint8_t *buf, int length) {
    if (c->udp < 0 || !c->haspeerudp) {
        seterror("Error: no UDP address to send to\n");
        return -1;
    }
    if (length <= 0 || length > netudpbatchbytes) return sendudpraw(c, buf, length);
    if (!c->udpbatch) {
        c->udpbatch = new UdpBatch;
        // Plain new leaves the struct uninitialised, so both counters must be set before first
        // use.
        c->udpbatch->count = 0;
        c->udpbatch->used = 0;
    }
    UdpBatch *b = c->udpbatch;
    // Makes room when either limit is reached: with 32000 bytes used, a 1000-byte datagram would
    // pass 32768, so the batch goes out first and this one starts at offset 0.
    if (b->count == netudpbatch || b->used + length > netudpbatchbytes) flushudp(c);
    memcpy(b->arena + b->used, buf, size_t(length));
    b->offsets[b->count] = b->used;
    b->lengths[b->count] = length;
    b->used += length;
    b->count++;
    return length;
}

int flushudp(NetLink *c) {
    UdpBatch *b = c->udpbatch;
    if (!b || b->count == 0) return 0;
    mmsghdr msgs[netudpbatch];
    iovec iov[netudpbatch];
    for (int i = 0; i < b->count; i++) {
        iov[i].iov_base = b->arena + b->offsets[i];
        iov[i].iov_len = size_t(b->lengths[i]);
        msgs[i].msg_hdr = msghdr{};
        // One link has one peer, so all entries share its address. The vectors point into the
        // arena, which must stay unchanged until the sending loop ends.
        msgs[i].msg_hdr.msg_name = &c->peerudp;
        msgs[i].msg_hdr.msg_namelen = sizeof c->peerudp;
        msgs[i].msg_hdr.msg_iov = &iov[i];
        msgs[i].msg_hdr.msg_iovlen = 1;
        msgs[i].msg_len = 0;
    }
    int sent = 0;
    while (sent < b->count) {
        // The kernel may take fewer messages than offered; the loop then goes on from the first
        // unsent one.
        int r = sendmmsg(c->udp, msgs + sent, unsigned(b->count - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (r <= 0) {
            // What does not go out now is lost like any datagram.
            seterror("Error sending datagrams, errno=%s\n", errtext());
            break;
        }
        sent += r;
    }
    // Emptied even after a failure, as queueudp relies on a flush leaving room. The result is the
    // number of datagrams sent, never -1.
    b->count = 0;
    b->used = 0;
    return sent;
}

// Makes one attempt and returns the bytes sent, 0 when the queue is empty or the kernel is full,
// or -1 on a broken or closed link.
int flushlink(NetLink *c) {
    if (c->broken || c->tcp < 0) return -1;
    if (c->outlen == 0) return 0;
    ssize_t r = send(c->tcp, c->outqueue, size_t(c->outlen), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (r < 0) {
        if (errno == EAGAIN || errno == EINTR) return 0;
        seterror("Error sending on socket, errno=%s\n", errtext());
        c->broken = 1;
        return -1;
    }
    c->outlen -= int(r);
    // The rest moves to the front because queuebytes appends at outlen. The ranges can overlap,
    // hence memmove.
    if (c->outlen > 0) memmove(c->outqueue, c->outqueue + r, size_t(c->outlen));
    return int(r);
}

// Call again while it returns 0. At 1 the queue is empty and the sending side is shut, so the peer
// reads the remaining bytes and then the end of the stream; this side can still receive and must
// still be closed.
int finishsending(NetLink *c) {
    if (flushlink(c) < 0) return -1;
    if (c->outlen > 0) return 0;
    shutdown(c->tcp, SHUT_WR);
    return 1;
}

// Accepts null. Unsent bytes in outqueue are lost, so finishsending has to reach 1 first if they
// matter.
void closeconnection(NetConnection *c) {
    if (!c) return;
    closelink(c);
    delete c;
}

// Unlinks and frees the peer and returns its newer neighbour, null for the newest, so a walk from
// old to new can go on without touching the freed peer.
NetPeer *removeconnection(NetPeer *p) {
    NetPeer *newer = p->newer;
    if (p->newer) p->newer->older = p->older;
    if (p->older) p->older->newer = p->newer;
    if (p->owner && p->owner->newest == p) p->owner->newest = p->older;
    closelink(p);
    delete p;
    return newer;
}

// Also frees the remaining peers, so pointers to them held elsewhere become invalid. Each removal
// moves newest to the next older peer, which ends the loop.
void closelistener(NetListener *l) {
    if (!l) return;
    while (l->newest) removeconnection(l->newest);
    if (l->sock >= 0) close(l->sock);
    delete l;
}
