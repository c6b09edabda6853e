// The real zornad on 127.0.0.1 with scripted clients speaking the protocol.
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

#include "server/serverlimits.h"
#include "serverprocess.h"
#include "testclient.h"

namespace {

const int waitms = 5000;  // generous: only a failing check waits this long

struct Zornad : ::testing::Test {
    ServerProcess server;
    int port = 0;

    void startserver(std::vector<std::string> extra = {}, std::vector<std::string> env = {}) {
        server.writefile("m2.map", fixturemap());
        std::vector<std::string> args = {"-nomegaserver"};
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_TRUE(server.startonfreeport(port, args, env)) << server.output();
    }

    std::unique_ptr<TestClient> joined(const char *name, uint8_t team = 0, uint8_t ship = 1) {
        auto c = std::make_unique<TestClient>();
        EXPECT_TRUE(c->connect(port)) << socketerror;
        EXPECT_TRUE(c->readwelcome());
        EXPECT_TRUE(c->join(ship, team, name));
        EXPECT_TRUE(joinseen(*c, name));
        return c;
    }

    // The server has handled the join (later arrivals see it in their roster).
    int joinseen(const TestClient &c, const char *name) {
        std::string line = strcmp(name, "Observer") == 0
                               ? std::string("lurker joined game")
                               : "for client " + std::string(name) + " number " + std::to_string(c.slot) + "\n";
        return server.waitfor(line.c_str());
    }

    // A ship state that names its sender and a marker in its sequence number.
    int shipstate(const TestClient &c, uint16_t sequence, NetMessage &m) {
        ShipState s{};
        s.sender = uint8_t(c.slot);
        s.sequence = sequence;
        s.position[0] = 1.5f * sequence;
        s.speed = 3.0f;
        s.spherenum = 1;
        s.energy = -3;
        s.team = 2;
        return encodeshipstate(s, m);
    }
};

// Asks a status port: greeting, reply, end of stream. 1 with the reply
// decoded; 0 when nothing listens there or nothing sensible came back.
int statusquery(int statusport, StatusReply &r) {
    int q = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(uint16_t(statusport));
    if (connect(q, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        close(q);
        return 0;
    }
    timeval tv{2, 0};
    setsockopt(q, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::vector<uint8_t> got;
    uint8_t chunk[4096];
    ssize_t n;
    while ((n = recv(q, chunk, sizeof chunk, 0)) > 0) got.insert(got.end(), chunk, chunk + n);
    close(q);
    return got.size() > size_t(netgreetingsize) &&
           decodestatus(got.data() + netgreetingsize, int(got.size()) - netgreetingsize, r);
}

TEST_F(Zornad, WelcomeCarriesIdentityAndRoster) {
    startserver({"-latency", "10"});
    TestClient a;
    ASSERT_TRUE(a.connect(port)) << socketerror;
    // The server offered a UDP port, the client opened its own.
    EXPECT_NE(a.conn->udp, -1);
    EXPECT_TRUE(a.conn->haspeerudp);
    EXPECT_NE(a.conn->ownudpport, netnoudpport);
    ASSERT_TRUE(a.readwelcome());
    EXPECT_EQ(a.welcome.slot, 1);
    EXPECT_EQ(a.welcome.updaterate, 10);
    EXPECT_EQ(a.welcome.serverrev, 8);
    EXPECT_EQ(a.welcome.spherenum, 1);
    EXPECT_EQ(a.welcome.teammode, 0);
    EXPECT_EQ(a.welcome.netmaster, 1);
    EXPECT_EQ(a.welcome.itguy, 0);
    EXPECT_EQ(a.welcome.maxclients, 62);
    EXPECT_STREQ(a.welcome.world, "m2.map");
    ASSERT_EQ(a.welcome.numnames, 1);
    EXPECT_EQ(a.welcome.names[0].id, 1);
    ASSERT_TRUE(a.join(3, 2, "Alpha"));
    ASSERT_TRUE(joinseen(a, "Alpha"));

    TestClient b;
    ASSERT_TRUE(b.connect(port));
    ASSERT_TRUE(b.readwelcome());
    EXPECT_EQ(b.welcome.slot, 2);
    EXPECT_EQ(b.welcome.netmaster, 1);
    ASSERT_EQ(b.welcome.numnames, 2);
    EXPECT_EQ(b.welcome.names[0].id, 1);
    EXPECT_STREQ(b.welcome.names[0].name, "Alpha");
    EXPECT_EQ(b.welcome.names[0].shiptype, 3);
    EXPECT_EQ(b.welcome.names[0].team, 2);
    EXPECT_EQ(b.welcome.names[0].spherenum, 1);
    EXPECT_EQ(b.welcome.names[1].id, 2);
    EXPECT_STREQ(b.welcome.names[1].name, "");

    // B's join reaches A, unchanged; A's own join never came back to it.
    ASSERT_TRUE(b.join(4, 1, "Bravo"));
    int n = a.recvtcpmsg(waitms);
    JoinMessage j{};
    ASSERT_TRUE(decodejoin(a.buf, n, j));
    EXPECT_EQ(j.slot, 2);
    EXPECT_EQ(j.shiptype, 4);
    EXPECT_EQ(j.team, 1);
    EXPECT_STREQ(j.name, "Bravo");
    EXPECT_EQ(b.recvtcpmsg(200), 0);

    // An observer's join is kept from the others and from later rosters.
    TestClient o;
    ASSERT_TRUE(o.connect(port));
    ASSERT_TRUE(o.readwelcome());
    ASSERT_TRUE(o.join(0, 0, "Observer"));
    ASSERT_TRUE(joinseen(o, "Observer"));
    EXPECT_EQ(a.recvtcpmsg(300), 0);
    TestClient d;
    ASSERT_TRUE(d.connect(port));
    ASSERT_TRUE(d.readwelcome());
    for (int i = 0; i < d.welcome.numnames; i++) EXPECT_NE(d.welcome.names[i].id, o.slot);
}

TEST_F(Zornad, RelaysUdpToOthersAndTalkToAll) {
    startserver();
    auto a = joined("Alpha", 2), b = joined("Bravo", 2), c = joined("Charlie", 3);
    // Joins arrive at the earlier clients; read them away.
    ASSERT_GT(a->recvtcpmsg(waitms), 0);
    ASSERT_GT(a->recvtcpmsg(waitms), 0);
    ASSERT_GT(b->recvtcpmsg(waitms), 0);

    static NetMessage m;
    int len = shipstate(*a, 7, m);
    ASSERT_EQ(len, 77);
    ASSERT_TRUE(a->sendudp(m.data, len));
    for (TestClient *r : {b.get(), c.get()}) {
        int n = r->recvudpmsg(waitms);
        ASSERT_EQ(n, len);
        EXPECT_EQ(memcmp(r->buf, m.data, size_t(len)), 0);
        ShipState s{};
        ASSERT_TRUE(decodeshipstate(r->buf, n, s));
        EXPECT_EQ(s.sequence, 7);
        EXPECT_EQ(s.energy, -3);
    }
    EXPECT_EQ(a->recvudpmsg(200), 0);

    // All-talk comes back to the sender too.
    m.begin(msg::alltalk, uint8_t(b->slot));
    m.addstring("hello all");
    len = m.finish();
    ASSERT_TRUE(b->sendudp(m.data, len));
    for (TestClient *r : {a.get(), b.get(), c.get()}) {
        int n = r->recvudpmsg(waitms);
        ASSERT_EQ(n, len);
        EXPECT_STREQ(reinterpret_cast<char *>(r->buf + 4), "hello all");
    }

    // Team talk reaches the sender's team only, the sender included.
    m.begin(msg::teamtalk, uint8_t(b->slot));
    m.addstring("team two");
    len = m.finish();
    ASSERT_TRUE(b->sendudp(m.data, len));
    ASSERT_EQ(a->recvudpmsg(waitms), len);
    ASSERT_EQ(b->recvudpmsg(waitms), len);
    EXPECT_EQ(c->recvudpmsg(300), 0);

    // A new name is cut to 8 characters, in the relayed message too.
    ASSERT_GT(encodenamechange(uint8_t(b->slot), "Longername", m), 0);
    ASSERT_TRUE(b->sendtcp(m.data, m.length));
    ASSERT_EQ(a->recvtcpmsg(waitms), m.length);
    EXPECT_STREQ(reinterpret_cast<char *>(a->buf + 2), "Longerna");

    // TCP events are relayed to the others with the length they arrived with.
    const uint8_t pup[5] = {msg::pupgrab, uint8_t(c->slot), 7, 0, 0};
    ASSERT_TRUE(c->sendtcp(pup, 5));
    for (TestClient *r : {a.get(), b.get()}) {
        ASSERT_EQ(r->recvtcpmsg(waitms), 5);
        EXPECT_EQ(memcmp(r->buf, pup, 5), 0);
    }
}

TEST_F(Zornad, LeavingNetmasterHandsOver) {
    startserver();
    auto a = joined("Alpha"), b = joined("Bravo"), c = joined("Charlie");
    ASSERT_EQ(a->welcome.netmaster, 1);
    ASSERT_GT(b->recvtcpmsg(waitms), 0);  // Charlie's join
    a->close();
    for (TestClient *r : {b.get(), c.get()}) {
        ASSERT_EQ(r->recvtcpmsg(waitms), 4);
        EXPECT_EQ(r->buf[0], msg::leftgame);
        EXPECT_EQ(r->buf[1], 1);
    }
    // The highest slot that is no observer becomes netmaster and is told on both channels.
    ASSERT_EQ(c->recvtcpmsg(waitms), 4);
    EXPECT_EQ(c->buf[0], msg::netmaster);
    EXPECT_EQ(c->buf[1], 3);
    ASSERT_EQ(c->recvudpmsg(waitms), 4);
    EXPECT_EQ(c->buf[0], msg::netmaster);
    EXPECT_EQ(b->recvtcpmsg(200), 0);
    EXPECT_TRUE(server.waitfor("new netmaster=3"));

    // A newcomer learns the new netmaster from its welcome.
    TestClient d;
    ASSERT_TRUE(d.connect(port));
    ASSERT_TRUE(d.readwelcome());
    EXPECT_EQ(d.welcome.slot, 1);
    EXPECT_EQ(d.welcome.netmaster, 3);
}

TEST_F(Zornad, TagModeHandsTheItPlayerOn) {
    startserver({"-teamplay", "tag"});
    auto a = joined("Alpha"), b = joined("Bravo");
    EXPECT_EQ(a->welcome.teammode, 4);
    EXPECT_EQ(a->welcome.itguy, 1);
    ASSERT_EQ(b->welcome.numnames, 2);
    EXPECT_EQ(b->welcome.names[0].flag, 5);
    a->close();
    ASSERT_EQ(b->recvtcpmsg(waitms), 4);  // leftgame
    ASSERT_EQ(b->recvtcpmsg(waitms), 4);  // netmaster
    ASSERT_EQ(b->recvtcpmsg(waitms), 4);
    EXPECT_EQ(b->buf[0], msg::flagcapture);
    EXPECT_EQ(b->buf[1], 2);
    EXPECT_EQ(b->buf[2], 5);
}

// ZORNA_TIMELIMIT sets a level's length in cs: when it runs out the server
// ends the level in its own name, {28, 0}. A value that is no such time is
// reported and the 15-minute level kept.
TEST_F(Zornad, TimeLimitFromTheEnvironment) {
    startserver({}, {"ZORNA_TIMELIMIT=150"});
    auto a = joined("Alpha");
    ASSERT_EQ(a->recvtcpmsg(20 * waitms), 2);
    EXPECT_EQ(a->buf[0], msg::endcombat);
    EXPECT_EQ(a->buf[1], 0);
    for (const char *bad : {"ten", "-5", "2147483648", "150cs", ""}) {
        SCOPED_TRACE(bad);
        ServerProcess s;
        s.writefile("m2.map", fixturemap());
        int p = 0;
        ASSERT_TRUE(s.startonfreeport(p, {"-nomegaserver"}, {std::string("ZORNA_TIMELIMIT=") + bad})) << s.output();
        std::string line = std::string("Error: ZORNA_TIMELIMIT ") + bad +
                           " is not a time in cs (0-2147483647), keeping " + std::to_string(defaulttimelimit) + "\n";
        EXPECT_NE(s.output().find(line), std::string::npos) << s.output();
    }
}

TEST_F(Zornad, SixtyThirdClientIsRefused) {
    startserver();
    // 62 pilots from one address: those who joined are not limited.
    std::vector<std::unique_ptr<TestClient>> all;
    for (int i = 0; i < 62; i++) {
        std::string name = "P" + std::to_string(i + 1);
        all.push_back(joined(name.c_str()));
        ASSERT_EQ(all.back()->slot, i + 1);
    }
    TestClient extra;
    ASSERT_TRUE(extra.connect(port));
    ASSERT_TRUE(extra.readwelcome());
    EXPECT_EQ(extra.welcome.slot, 0);
    EXPECT_EQ(extra.welcome.spherenum, 0);
    EXPECT_EQ(extra.welcome.maxclients, 62);
    char line[64];
    snprintf(line, sizeof line, "Error: Server full (max clients=%d)", extra.welcome.maxclients);
    EXPECT_STREQ(line, "Error: Server full (max clients=62)");
    EXPECT_EQ(extra.recvtcpmsg(waitms), -1);  // and then closed
    EXPECT_TRUE(server.waitfor("augh, server full"));
    // Nobody heard of it, and the first client is still served (the others' joins aside).
    int n;
    while ((n = all[0]->recvtcpmsg(100)) > 0) EXPECT_EQ(all[0]->buf[0], msg::idpacket);
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(server.running());
}

// A connection from `source` that never says a word: its socket, or -1.
int silentconnection(int port, const char *source) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, source, &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(uint16_t(port));
    if (bind(s, reinterpret_cast<sockaddr *>(&from), sizeof from) != 0 ||
        connect(s, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0) {
        close(s);
        return -1;
    }
    return s;
}

// What the server made of a silent connection: the slot of the welcome it
// sent, 0 when it ended the connection without one, -1 when neither
// happened within the limit.
int silentoutcome(int s, int timeoutms) {
    std::vector<uint8_t> got;
    int closed = 0;
    auto framed = [&] {
        const size_t head = size_t(netgreetingsize + netframeheader);
        return got.size() >= head && got.size() >= head + size_t(got[8] | got[9] << 8);
    };
    if (!polluntil(
            [&] {
                uint8_t chunk[4096];
                ssize_t n = recv(s, chunk, sizeof chunk, MSG_DONTWAIT);
                if (n > 0) got.insert(got.end(), chunk, chunk + n);
                closed = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
                return closed || framed();
            },
            timeoutms))
        return -1;
    static Welcome w;
    if (framed() && decodewelcome(got.data() + 10, got[8] | got[9] << 8, w)) return w.slot;
    return closed ? 0 : -1;
}

// Connections that never speak cannot lock the players out: one address holds
// only a few that wait for their join; the others are closed unanswered, and
// the slots stay free for pilots who speak, as many from one address as join.
TEST_F(Zornad, SilentConnectionsLeaveTheSlotsToPlayers) {
    startserver();
    std::vector<int> silent;
    int welcomed = 0;
    for (int i = 0; i < 62; i++) {
        int s = silentconnection(port, "127.0.0.2");
        ASSERT_GE(s, 0) << i << ": " << strerror(errno);
        silent.push_back(s);
        int slot = silentoutcome(s, waitms);
        ASSERT_GE(slot, 0) << i;
        if (slot > 0) {
            EXPECT_EQ(slot, ++welcomed);
        }
    }
    EXPECT_EQ(welcomed, maxwaitingperaddress);
    EXPECT_EQ(server.count("SV: Refusing client from 127.0.0.2"), 62 - maxwaitingperaddress);

    // Pilots from another address get slots, more than that limit of them.
    std::vector<std::unique_ptr<TestClient>> pilots;
    for (int i = 0; i < maxwaitingperaddress + 2; i++) {
        std::string name = "Pilot" + std::to_string(i);
        pilots.push_back(joined(name.c_str()));
        EXPECT_EQ(pilots.back()->slot, maxwaitingperaddress + 1 + i);
    }
    EXPECT_EQ(server.count("augh, server full"), 0);
    for (int s : silent) close(s);
}

// A connection that got its welcome and never joins is removed 15 s after it
// (a client joins as soon as it has loaded the map), and the pilots are told.
TEST_F(Zornad, AConnectionThatNeverJoinsIsRemovedAfterItsJoinTime) {
    startserver();
    auto a = joined("Alpha");
    uint32_t before = platform::millis();
    TestClient mute;
    ASSERT_TRUE(mute.connect(port));
    ASSERT_TRUE(mute.readwelcome());
    // Pings come by UDP: nothing comes by TCP until the end of the stream.
    ASSERT_TRUE(polluntil([&] { return mute.recvtcpmsg(100) < 0; }, 3 * joinlimit * 10));
    uint32_t took = platform::millis() - before;
    // The server counts whole centiseconds from its welcome, which came after `before`.
    EXPECT_GE(took, uint32_t(joinlimit * 10 - 10));
    ASSERT_EQ(a->recvtcpmsg(waitms), 4);
    EXPECT_EQ(a->buf[0], msg::leftgame);
    EXPECT_EQ(a->buf[1], mute.slot);
    char line[96];
    snprintf(line, sizeof line, "dropped client %d, no join %d seconds after its welcome", mute.slot, joinlimit / 100);
    EXPECT_TRUE(server.waitfor(line)) << server.output();
    EXPECT_TRUE(server.running());
}

TEST_F(Zornad, HostileClientsDisturbNobody) {
    startserver({"-verbose"});
    auto a = joined("Alpha"), b = joined("Bravo");
    ASSERT_GT(a->recvtcpmsg(waitms), 0);

    // A client that connects and never greets.
    int mute = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(uint16_t(port));
    ASSERT_EQ(connect(mute, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);

    auto h = joined("Hostile");
    ASSERT_GT(a->recvtcpmsg(waitms), 0);
    ASSERT_GT(b->recvtcpmsg(waitms), 0);
    int hs = h->slot;

    // Spoofed sender, too short for its type, a server-only code, an unused
    // code, a join whose name has no NUL: all dropped.
    const uint8_t spoofed[5] = {msg::pupgrab, uint8_t(a->slot), 1, 0, 0};
    const uint8_t shortdrop[9] = {msg::flagdrop, uint8_t(hs), 1, 1, 0, 0, 0, 0, 0};
    const uint8_t fakemaster[4] = {msg::netmaster, uint8_t(hs), 0, 0};
    const uint8_t unused[5] = {2, uint8_t(hs), 0, 0, 0};
    const uint8_t nonul[12] = {msg::idpacket, uint8_t(hs), 1, 1, 'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A'};
    const struct {
        const uint8_t *bytes;
        int len;
    } bad[] = {{spoofed, 5}, {shortdrop, 9}, {fakemaster, 4}, {unused, 5}, {nonul, 12}};
    for (const auto &b : bad) ASSERT_TRUE(h->sendtcp(b.bytes, b.len));
    // The same on UDP, plus an empty datagram and one from a foreign socket.
    const uint8_t shortship[20] = {msg::shippacket, uint8_t(hs)};
    ASSERT_TRUE(h->sendudp(shortship, sizeof shortship));
    ASSERT_TRUE(h->sendudp(spoofed, 5));
    ASSERT_EQ(sendto(h->conn->udp, "", 0, 0, reinterpret_cast<sockaddr *>(&h->conn->peerudp), sizeof h->conn->peerudp),
              0);
    int foreign = socket(AF_INET, SOCK_DGRAM, 0);
    static NetMessage m;
    int len = shipstate(*h, 1, m);
    ASSERT_EQ(sendto(foreign, m.data, size_t(len), 0, reinterpret_cast<sockaddr *>(&h->conn->peerudp),
                     sizeof h->conn->peerudp),
              len);
    close(foreign);

    // None of it reaches the honest clients, who still get what honest clients send.
    EXPECT_EQ(a->recvtcpmsg(300), 0);
    EXPECT_EQ(b->recvudpmsg(100), 0);
    len = shipstate(*a, 9, m);
    ASSERT_TRUE(a->sendudp(m.data, len));
    ASSERT_EQ(b->recvudpmsg(waitms), len);
    EXPECT_EQ(b->buf[1], a->slot);
    EXPECT_EQ(h->recvudpmsg(waitms), len);

    // A frame header that announces more than any message: the sender is dropped.
    const uint8_t huge[4] = {0xff, 0xff, 1, 2};
    ASSERT_EQ(sendtcpraw(h->conn, huge, 4), 4);
    for (TestClient *r : {a.get(), b.get()}) {
        ASSERT_EQ(r->recvtcpmsg(waitms), 4);
        EXPECT_EQ(r->buf[0], msg::leftgame);
        EXPECT_EQ(r->buf[1], hs);
    }
    // A frame cut short by a hang-up changes nothing either.
    TestClient t;
    ASSERT_TRUE(t.connect(port));
    ASSERT_TRUE(t.readwelcome());
    const uint8_t partial[6] = {40, 0, msg::pupgrab, uint8_t(t.slot), 0, 0};
    ASSERT_EQ(sendtcpraw(t.conn, partial, 6), 6);
    t.close();
    for (TestClient *r : {a.get(), b.get()}) {
        ASSERT_EQ(r->recvtcpmsg(waitms), 4);
        EXPECT_EQ(r->buf[0], msg::leftgame);
    }

    const uint8_t pup[5] = {msg::pupgrab, uint8_t(b->slot), 3, 0, 0};
    ASSERT_TRUE(b->sendtcp(pup, 5));
    ASSERT_EQ(a->recvtcpmsg(waitms), 5);
    EXPECT_EQ(memcmp(a->buf, pup, 5), 0);
    EXPECT_TRUE(server.running());
    EXPECT_NE(server.output().find("claiming sender"), std::string::npos);
    close(mute);
}

// A pilot's name is the peer's own text: the log shows its control and high
// bytes as escapes, so it cannot clear the operator's screen or forge a line,
// while the other clients still get the name as it was sent.
TEST_F(Zornad, APeersNameCannotActOnTheLog) {
    startserver();
    auto a = joined("Alpha");
    const char name[] = "X\x1b[2J\a\nFORGED\xff\\";
    TestClient h;
    ASSERT_TRUE(h.connect(port));
    ASSERT_TRUE(h.readwelcome());
    ASSERT_TRUE(h.join(1, 0, name));
    std::string line = "received ship type 1 for client X\\x1b[2J\\x07\\x0aFORGED\\xff\\x5c number " +
                       std::to_string(h.slot) + "\n";
    ASSERT_TRUE(server.waitfor(line.c_str())) << server.output();
    int n = a->recvtcpmsg(waitms);
    JoinMessage j{};
    ASSERT_TRUE(decodejoin(a->buf, n, j));
    EXPECT_STREQ(j.name, name);
    for (unsigned char c : server.output())
        EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f)) << "byte " << int(c) << " in:\n" << server.output();
}

// A client pushing long messages of legal types must not load everyone's
// link: whatever is longer than the largest form of its type is dropped (and
// said at the verbose level), what fits is relayed.
TEST_F(Zornad, OverlongMessagesAreNotRelayed) {
    startserver({"-verbose"});
    auto a = joined("Alpha"), b = joined("Bravo");
    ASSERT_GT(a->recvtcpmsg(waitms), 0);
    static uint8_t big[netmaxmessage];

    // TCP: a power-up grab padded to 16,000 bytes, then the real thing.
    memset(big, 0, sizeof big);
    big[0] = msg::pupgrab;
    big[1] = uint8_t(a->slot);
    big[2] = 4;
    ASSERT_TRUE(a->sendtcp(big, 16000));
    EXPECT_EQ(b->recvtcpmsg(300), 0);
    ASSERT_TRUE(a->sendtcp(big, 5));
    ASSERT_EQ(b->recvtcpmsg(waitms), 5);
    EXPECT_EQ(b->buf[2], 4);

    // UDP: all-talk one byte past the word limit, then at it; a ship state
    // of 8,000 bytes.
    memset(big, 'x', sizeof big);
    big[0] = msg::alltalk;
    big[1] = uint8_t(a->slot);
    big[513] = 0;
    ASSERT_TRUE(a->sendudp(big, 514));
    static NetMessage m;
    int len = shipstate(*a, 5, m);
    memcpy(big + 1000, m.data, size_t(len));
    ASSERT_TRUE(a->sendudp(big + 1000, 8000));
    EXPECT_EQ(b->recvudpmsg(300), 0);
    big[512] = 0;
    ASSERT_TRUE(a->sendudp(big, 513));
    ASSERT_EQ(b->recvudpmsg(waitms), 513);
    ASSERT_TRUE(a->sendudp(m.data, len));
    ASSERT_EQ(b->recvudpmsg(waitms), len);

    std::string out = server.output();
    EXPECT_NE(out.find("dropped TCP message type 21 length 16000"), std::string::npos) << out;
    EXPECT_NE(out.find("dropped UDP message type 10 length 514"), std::string::npos);
    EXPECT_NE(out.find("dropped UDP message type 32 length 8000"), std::string::npos);
    EXPECT_NE(out.find("longer than its type allows"), std::string::npos);
}

TEST_F(Zornad, SilentOptionAndSignalEndCleanly) {
    server.writefile("m2.map", fixturemap());
    port = freeport();
    ASSERT_TRUE(server.start({"-port", std::to_string(port), "-silent", "-nometa", "-latency", "300"}));
    TestClient a;
    ASSERT_TRUE(polluntil([&] { return a.connect(port, 500); }, waitms, 10000)) << "zornad never took a connection";
    ASSERT_TRUE(a.conn);
    ASSERT_TRUE(a.readwelcome());
    EXPECT_EQ(a.welcome.updaterate, 75);  // 300 was refused, the default kept
    int status = server.stop(SIGINT);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::string out = server.output();
    EXPECT_EQ(out.find("Up and happy"), std::string::npos);
    EXPECT_NE(out.find("not attempting to contact megaserver"), std::string::npos);
    EXPECT_NE(out.find("latency 300 is outside 1-255"), std::string::npos);
    EXPECT_EQ(a.recvtcpmsg(waitms), -1);
}

TEST_F(Zornad, MissingMapEndsWithStatusMinusOne) {
    port = freeport();
    ASSERT_TRUE(server.start({"-port", std::to_string(port)}));
    ASSERT_TRUE(polluntil([&] { return !server.running(); }, waitms, 5000)) << "zornad never ended";
    ASSERT_TRUE(WIFEXITED(server.status));
    EXPECT_EQ(WEXITSTATUS(server.status), 255);
    EXPECT_NE(server.output().find("Map file m2.map.map open failed"), std::string::npos);
}

// A stand-in meta-server: greets the notice, then asks the status port.
TEST_F(Zornad, MetaServerNoticeAndStatusQuery) {
    NetListener *meta = listensocket(netkindstream, 0, 0);
    ASSERT_TRUE(meta) << socketerror;
    int statusport = freeport();
    port = freeport();
    ServerProcess &announced = server;
    announced.writefile("m2.map", fixturemap());
    ASSERT_TRUE(announced.start({"-port", std::to_string(port)},
                                {"ZORNA_MEGASERVER=127.0.0.1", "ZORNA_MEGASERVER_PORT=" + std::to_string(meta->port),
                                 "ZORNA_STATUSPORT=" + std::to_string(statusport)}));
    // The notice: the server connects, reads our greeting, answers with its own.
    NetPeer *notice = nullptr;
    ASSERT_TRUE(polluntil(
        [&] {
            pollhandshakes(meta);
            if (fdisset(meta)) notice = acceptsocket(meta);
            return notice != nullptr;
        },
        waitms, 2000))
        << "the server never connected to the meta-server";
    EXPECT_TRUE(polluntil(
        [&] {
            pollhandshakes(meta);
            return !notice->pending;
        },
        waitms, 2000));
    ASSERT_TRUE(announced.waitfor("Tavik/Net: Contacted megaserver")) << announced.output();
    ASSERT_TRUE(announced.waitfor("Up and happy"));

    auto a = joined("Alpha", 2, 5);
    ASSERT_GT(a->slot, 0);
    // The status query: greeting, reply, end of stream; it takes no slot.
    for (int round = 0; round < 2; round++) {
        static StatusReply r;
        ASSERT_TRUE(statusquery(statusport, r));
        EXPECT_EQ(r.slot, 2);
        EXPECT_EQ(r.serverrev, 8);
        EXPECT_EQ(r.maxclients, 62);
        EXPECT_EQ(r.port, port);
        EXPECT_STREQ(r.world, "m2.map");
        ASSERT_EQ(r.numnames, 1);
        EXPECT_STREQ(r.names[0].name, "Alpha");
        EXPECT_EQ(r.names[0].team, 2);
    }
    // The client heard nothing of the queries, and the next client gets slot 2.
    EXPECT_EQ(a->recvtcpmsg(200), 0);
    TestClient b;
    ASSERT_TRUE(b.connect(port));
    ASSERT_TRUE(b.readwelcome());
    EXPECT_EQ(b.welcome.slot, 2);
    EXPECT_EQ(b.welcome.netmaster, 1);
    closelistener(meta);
}

// The status port listens unless the operator says otherwise or its bind
// fails; naming no meta-server only means nobody is told of the server.
TEST_F(Zornad, StatusPortListensByDefault) {
    const struct {
        std::vector<std::string> words;
        int occupied;  // something else holds the status port already
        int answers;
    } cases[] = {
        {{}, 0, 1},
        {{"-nomegaserver"}, 0, 0},
        {{"-nometa"}, 0, 0},
        {{}, 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.words.empty() ? (c.occupied ? "port taken" : "default") : c.words[0]);
        ServerProcess s;
        s.writefile("m2.map", fixturemap());
        NetListener *squatter = c.occupied ? listensocket(netkindstream, 0, 0) : nullptr;
        int statusport = squatter ? squatter->port : freeport();
        ASSERT_TRUE(s.startonfreeport(port, c.words, {"ZORNA_STATUSPORT=" + std::to_string(statusport)}))
            << s.output();
        if (squatter) {
            closelistener(squatter);
            EXPECT_NE(s.output().find("WARNING: Couldn't start megaserver connect port"), std::string::npos);
        }
        static StatusReply r;
        EXPECT_EQ(statusquery(statusport, r), c.answers);
        if (c.answers) {
            EXPECT_EQ(r.port, port);
            EXPECT_STREQ(r.world, "m2.map");
        }
        // Without a named meta-server nobody is told; the game port serves regardless.
        EXPECT_EQ(s.output().find("Notifying MegaServer"), std::string::npos);
        TestClient t;
        ASSERT_TRUE(t.connect(port));
        EXPECT_TRUE(t.readwelcome());
    }
}

TEST_F(Zornad, SilentMetaServerCannotHoldStartUp) {
    NetListener *meta = listensocket(netkindstream, 0, 0);  // accepts (backlog) and never greets
    ASSERT_TRUE(meta);
    server.writefile("m2.map", fixturemap());
    port = freeport();
    ASSERT_TRUE(server.start({"-port", std::to_string(port)},
                             {"ZORNA_MEGASERVER=127.0.0.1", "ZORNA_MEGASERVER_PORT=" + std::to_string(meta->port),
                              "ZORNA_STATUSPORT=" + std::to_string(freeport())}));
    ASSERT_TRUE(server.waitfor("Up and happy", 8000)) << server.output();
    EXPECT_NE(server.output().find("Tavik/Net: megaserver connect failed"), std::string::npos);
    closelistener(meta);
}

}  // namespace
