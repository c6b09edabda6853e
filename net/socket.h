// The socket layer: a TCP connection and its UDP pair as one record, non-blocking
// sockets, and poll() over every socket so that neither program ever waits in
// its main loop. It moves bytes and frames; it knows nothing of game messages.
#pragma once
#include <netinet/in.h>
#include <poll.h>

#include <cstdint>
#include <vector>

#include "net/framing.h"
#include "net/netconst.h"

// The 8-byte exchange on a fresh TCP connection by which each side learns the
// other's UDP port (little-endian words: hello, always 1; udpport, or
// netnoudpport when the sender has no UDP socket).
struct PortGreeting {
    uint32_t hello;
    uint32_t udpport;
};
void encodegreeting(uint8_t *out, uint32_t udpport);
PortGreeting decodegreeting(const uint8_t *in);

// What a client connection and an accepted connection have in common; the
// send and receive operations take either.
struct NetLink {
    int tcp = -1;
    int udp = -1;  // -1 when there is none
    uint32_t ownudpport = netnoudpport;
    int haspeerudp = 0;     // peerudp is set
    sockaddr_in peerudp{};  // where our datagrams go, and the only source we accept
    int tcpreadable = 0;    // set by the last poll
    int udpreadable = 0;
    int broken = 0;               // the TCP side closed or failed; recvframe reports it
    FrameReader frames;           // bytes of the game port's frames, per connection
    uint8_t *outqueue = nullptr;  // TCP bytes the socket would not take yet
    int outlen = 0;
    struct UdpBatch *udpbatch = nullptr;  // datagrams queued by queueudp, until flushudp
};

// Client side: one per connection made by connectsocket.
struct NetConnection : NetLink {};

struct NetListener;

// One accepted connection, in its listener's list.
struct NetPeer : NetLink {
    NetListener *owner = nullptr;
    int pending = 1;  // until the peer's greeting has been read
    uint8_t greeting[netgreetingsize]{};
    int greetinglen = 0;  // greeting bytes received so far (a split greeting is assembled)
    char address[20]{};   // dotted decimal
    int tcpport = 0;
    NetPeer *newer = nullptr;
    NetPeer *older = nullptr;
};

// Server side: one per listening port.
struct NetListener {
    int sock = -1;
    int kind = 0;
    int flags = 0;
    int udpperclient = 0;
    int readable = 0;  // a connection waits (set by the last poll)
    int port = 0;      // the bound port, as the system reports it
    NetPeer *newest = nullptr;
    std::vector<pollfd> fds;  // scratch for the poll, rebuilt each time
    std::vector<NetPeer *> fdpeers;
};

// The last failure of the layer, formatted with the failing call and the
// system's error text; overwritten by the next failure.
extern char socketerror[256];

// Connects to host:port, reads the server's greeting and answers it (with a
// UDP socket when the server offered one). Bounded by netconnecttimeoutms.
NetConnection *connectsocket(int kind, const char *host, int port, int flags);
// The same with an explicit bound on the connect and on the greeting. While
// it waits it calls `step` (when given) between waits of at most
// netwaitslicems: the layer knows no window, so a caller that has one pumps
// it there, and may end the program from it.
NetConnection *connectsocketwithin(int kind, const char *host, int port, int flags, int timeoutms,
                                   void (*step)() = nullptr);
NetListener *listensocket(int kind, int port, int flags);
// Accepts one waiting connection and sends it the greeting; null when none waits.
NetPeer *acceptsocket(NetListener *l);
// Polls the listening socket and every connection of the list (no limit on
// their number): reads greetings, sends what is queued, marks what is readable.
void pollhandshakes(NetListener *l);
// Polls a client connection; returns how many of its sockets are readable.
int pollsocket(NetConnection *c);
// The listening socket had a connection waiting at the last poll.
int fdisset(const NetListener *l);
// A whole frame is buffered, the TCP socket is readable, or the connection broke.
int fdisset(const NetLink *c);
// The UDP socket was readable at the last poll.
int udpisset(const NetLink *c);

// The next whole game-port message: its length (> 0), copied into buf;
// 0 when no whole message has arrived yet; -1 when the connection closed,
// failed, or sent a frame that cannot be (length 0 or above netmaxmessage,
// or larger than buf).
int recvframe(NetLink *c, uint8_t *buf, int length);
// Reads raw TCP bytes once (for unframed talk such as the status port).
// > 0 bytes, 0 nothing waiting, -1 closed or failed.
int recvtcp(NetLink *c, uint8_t *buf, int length);
// Reads one datagram and its source. > 0 bytes; 0 nothing waiting, an
// empty or oversized datagram, or no UDP socket at all; -1 on a failure.
// A UDP result never means the peer left.
int recvudp(NetLink *c, uint8_t *buf, int length, sockaddr_in *from);
// The same for a reader that takes every waiting datagram: 1 when one was
// taken (*got its bytes, 0 for an empty or oversized one, which carries
// nothing), 0 when none waits (or the link has no UDP socket), -1 on a failure.
int nextdatagram(NetLink *c, uint8_t *buf, int length, int *got, sockaddr_in *from);
// 1 when `from` is the link's peer UDP address (address and port).
int fromudppeer(const NetLink *c, const sockaddr_in *from);

// Sends one message as a frame. > 0 when sent or queued; <= 0 when the
// connection has failed (or owes more than netoutqueue bytes).
int sendframe(NetLink *c, const uint8_t *buf, int length);
// Sends raw TCP bytes (greetings, the status port's unframed reply).
int sendtcpraw(NetLink *c, const uint8_t *buf, int length);
// Sends one datagram to the peer UDP address; <= 0 without one or on failure.
int sendudpraw(NetLink *c, const uint8_t *buf, int length);
// Queues one datagram for the peer UDP address; it leaves with the next
// flushudp (or at once when the batch is full). <= 0 without a peer address.
int queueudp(NetLink *c, const uint8_t *buf, int length);
// Sends the queued datagrams with one system call; returns how many went out.
int flushudp(NetLink *c);
// Tries to send what is queued; -1 when the connection has failed.
int flushlink(NetLink *c);
// Once nothing is queued, ends the sending side (the peer reads what was
// sent, then end of stream). 1 when done, 0 while bytes are still queued,
// -1 when the connection has failed.
int finishsending(NetLink *c);

void closeconnection(NetConnection *c);
// Closes and unlinks an accepted connection; returns its newer neighbour.
NetPeer *removeconnection(NetPeer *p);
void closelistener(NetListener *l);

// Ignores SIGPIPE for the whole process (every send also passes MSG_NOSIGNAL).
void netstartup();
