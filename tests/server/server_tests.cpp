// The server's logic in-process: options, the map reader, scoring, team choice,
// and the pass driven by an injected clock against real loopback sockets.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "server/server.h"
#include "serverprocess.h"

namespace {

uint32_t fakemillis;
uint32_t fakeclock() { return fakemillis; }
void nosleep(int) {}

struct ServerState : ::testing::Test {
    void SetUp() override {
        resetserver();
        servermillis = fakeclock;
        serversleep = nosleep;
        fakemillis = 1000000;
    }
    void TearDown() override { resetserver(); }
};

std::vector<char *> words(std::vector<std::string> &w) {
    std::vector<char *> v;
    for (std::string &s : w) v.push_back(&s[0]);
    return v;
}

TEST_F(ServerState, OptionsTable) {
    struct Case {
        std::vector<std::string> args;
        int port;
        int latency;
        int mode;
        int contact;
        int loglevel;
    } cases[] = {
        {{"zornad", "-port", "42001", "-silent"}, 42001, 75, 0, 1, 1},
        {{"zornad", "-latency", "300"}, 42000, 75, 0, 1, 0},  // refused, not wrapped
        {{"zornad", "-latency", "255"}, 42000, 255, 0, 1, 0},
        {{"zornad", "-latency", "0"}, 42000, 75, 0, 1, 0},
        {{"zornad", "-port", "72000"}, 42000, 75, 0, 1, 0},  // refused, not wrapped
        {{"zornad", "-port", "abc"}, 42000, 75, 0, 1, 0},
        {{"zornad", "-port"}, 42000, 75, 0, 1, 0},  // last word: ignored
        {{"zornad", "-teamplay", "ctf"}, 42000, 75, 0, 1, 0},
        {{"zornad", "-teamplay", "tag"}, 42000, 75, 4, 1, 0},
        {{"zornad", "-nomegaserver"}, 42000, 75, 0, 0, 0},
        {{"zornad", "-nometa", "-map", "x.map", "-maxplayers", "8"}, 42000, 75, 0, 0, 0},
        {{"zornad", "-meta"}, 42000, 75, 0, 1, 0},
        {{"zornad", "-port", "-silent"}, 42000, 75, 0, 1, 1},  // a value is also a word
    };
    for (Case &c : cases) {
        resetserver();
        std::vector<char *> argv = words(c.args);
        parseoptions(int(argv.size()), argv.data());
        SCOPED_TRACE(c.args.back());
        EXPECT_EQ(gameport, c.port);
        EXPECT_EQ(latency, c.latency);
        EXPECT_EQ(teammode, c.mode);
        EXPECT_EQ(contactmegaserver, c.contact);
        EXPECT_EQ(loglevel, c.loglevel);
        EXPECT_STREQ(mapname, "m2.map");
    }
    // Status queries are answered on 44001 unless the environment moves it.
    resetserver();
    EXPECT_EQ(statusport, 44001);
}

struct MapDir : ServerState {
    ServerProcess files;  // only for its temporary directory
    std::string old;
    void SetUp() override {
        ServerState::SetUp();
        char cwd[512];
        old = getcwd(cwd, sizeof cwd) ? cwd : ".";
        ASSERT_EQ(chdir(files.dir.c_str()), 0);
    }
    void TearDown() override {
        (void)!chdir(old.c_str());
        ServerState::TearDown();
    }
};

TEST_F(MapDir, SphereTeamsAreCounted) {
    files.writefile("m2.map", fixturemap());
    ASSERT_TRUE(parsemap());
    const uint8_t expect[7] = {0, 2, 1, 0, 0, 0, 0};
    for (int t = 0; t < 7; t++) EXPECT_EQ(teamspheres[t], expect[t]) << t;
}

TEST_F(MapDir, MapReaderEdges) {
    // Sections in another order, words before the keyword, a team beyond 6
    // (each client's own "next team") counted for nobody.
    files.writefile("a.map", "ROCKS 0 junk SPHERES 2 s 3 0 1 100 0 s 9 0 1 100 0");
    snprintf(mapname, sizeof mapname, "a");
    ASSERT_TRUE(parsemap());
    EXPECT_STREQ(mapname, "a.map");
    EXPECT_EQ(nummapspheres, 2);
    EXPECT_EQ(teamspheres[3], 1);
    int total = 0;
    for (int t = 0; t < 7; t++) total += teamspheres[t];
    EXPECT_EQ(total, 1);

    // As in the client's loader, one bad record or count refuses every sphere.
    const char *refused[] = {
        "ROCKS 2 1 2 3 4 0 0",                     // no SPHERES: ends at the end of the file
        "SPHERES 2 s 1 0 1 100 0 s -1 0 1 100 0",  // a negative team
        "SPHERES 2 s 1 0 1 100 0 s x 0 1 100 0",   // a team that is not a number
        "SPHERES 99999999 s 1 0 1 100 0",          // count beyond the table
        "SPHERES 2 s 1 0 1 100 0 s 2",             // the file ends inside a record
    };
    for (const char *text : refused) {
        files.writefile("b.map", text);
        snprintf(mapname, sizeof mapname, "b.map");
        ASSERT_TRUE(parsemap()) << text;
        EXPECT_EQ(nummapspheres, 0) << text;
        for (int t = 0; t < 7; t++) EXPECT_EQ(teamspheres[t], 0) << text;
    }

    snprintf(mapname, sizeof mapname, "missing");
    EXPECT_FALSE(parsemap());
    EXPECT_STREQ(mapname, "missing.map");
}

ClientRecord *record(int slot, int team, int shiptype) {
    ClientRecord *c = new ClientRecord{};
    c->team = uint8_t(team);
    c->shiptype = int8_t(shiptype);
    clients[slot] = c;
    return c;
}

TEST_F(ServerState, KillScoring) {
    ClientRecord *env = record(0, 0, 0);
    ClientRecord *a = record(1, 1, 3);
    ClientRecord *b = record(2, 2, 5);
    ClientRecord *c = record(3, 1, 0);
    killscore(1, 2);  // a kills b, other team: +475 / -475
    EXPECT_EQ(a->kills, 1);
    EXPECT_EQ(a->score, 475);
    EXPECT_EQ(b->score, -475);
    killscore(1, 3);  // same team: twice the value taken off
    EXPECT_EQ(a->score, 475 - 600);
    EXPECT_EQ(c->score, -300);
    killscore(0, 2);  // the Environment scores too
    EXPECT_EQ(env->kills, 1);
    EXPECT_EQ(b->score, -950);
    b->shiptype = 9;  // outside the table: worth nothing
    killscore(1, 2);
    EXPECT_EQ(b->score, -950);
    EXPECT_EQ(a->kills, 3);
}

TEST_F(ServerState, AutoTeamPicksTheEmptierOwningTeam) {
    teamspheres[1] = 1;
    teamspheres[2] = 1;
    record(1, 1, 0);
    EXPECT_EQ(autoteam(), 2);
    record(2, 2, 0);
    record(3, 2, 0);
    EXPECT_EQ(autoteam(), 1);
    memset(teamspheres, 0, sizeof teamspheres);
    EXPECT_EQ(autoteam(), 0);
}

// A client of the in-process server: connects before the server accepts, so a
// single thread can drive both sides.
struct RawClient {
    int tcp = -1, udp = -1;
    uint16_t udpport = 0;
    uint16_t serverudp = 0;
    FrameReader frames;

    ~RawClient() {
        if (tcp >= 0) close(tcp);
        if (udp >= 0) close(udp);
    }
    void open(int port) {
        tcp = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(port));
        ASSERT_EQ(connect(tcp, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
        // A greeting that never comes fails the test in seconds, not at the
        // harness's limit.
        timeval limit{5, 0};
        setsockopt(tcp, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        udp = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in u{};
        u.sin_family = AF_INET;
        u.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(udp, reinterpret_cast<sockaddr *>(&u), sizeof u), 0);
        socklen_t len = sizeof u;
        getsockname(udp, reinterpret_cast<sockaddr *>(&u), &len);
        udpport = ntohs(u.sin_port);
    }
    int localport() const {
        sockaddr_in a{};
        socklen_t len = sizeof a;
        getsockname(tcp, reinterpret_cast<sockaddr *>(&a), &len);
        return ntohs(a.sin_port);
    }
    // After the server's pass accepted us: read its greeting, answer it.
    void greet() {
        uint8_t g[8];
        ASSERT_EQ(recv(tcp, g, 8, MSG_WAITALL), 8);
        serverudp = uint16_t(decodegreeting(g).udpport);
        encodegreeting(g, udpport);
        ASSERT_EQ(send(tcp, g, 8, 0), 8);
    }
    // Reads every whole frame that has arrived; returns them.
    std::vector<std::vector<uint8_t>> frames_now() {
        std::vector<std::vector<uint8_t>> out;
        for (;;) {
            pollfd p{tcp, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) break;
            int room = 0;
            uint8_t *s = frames.space(&room);
            ssize_t n = recv(tcp, s, size_t(room), MSG_DONTWAIT);
            if (n <= 0) break;
            frames.added(int(n));
        }
        const uint8_t *m;
        int n;
        while ((n = frames.next(&m)) > 0) out.emplace_back(m, m + n);
        return out;
    }
    // Sends the join (the client has loaded the map of its welcome).
    void join(int slot, const char *name) {
        JoinMessage j{};
        j.slot = uint8_t(slot);
        j.shiptype = 1;
        j.team = 2;
        snprintf(j.name, sizeof j.name, "%s", name);
        static NetMessage m;
        int len = encodejoin(j, m);
        uint8_t frame[netframeheader + 64];
        ASSERT_TRUE(writeframeheader(frame, len));
        ASSERT_LE(len, 64);
        memcpy(frame + netframeheader, m.data, size_t(len));
        ASSERT_EQ(send(tcp, frame, size_t(netframeheader + len), 0), ssize_t(netframeheader + len));
    }
    // Reads and drops what the server sends until it ends the connection:
    // the bytes read, or -1 when it has not ended it within the limit.
    [[nodiscard]] int untilclosed(int timeoutms = 5000) {
        int total = 0;
        int closed = polluntil(
            [&] {
                uint8_t chunk[4096];
                ssize_t n = recv(tcp, chunk, sizeof chunk, MSG_DONTWAIT);
                if (n > 0) total += int(n);
                return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
            },
            timeoutms);
        return closed ? total : -1;
    }
    void sendudp(const uint8_t *b, int len) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(serverudp);
        sendto(udp, b, size_t(len), 0, reinterpret_cast<sockaddr *>(&a), sizeof a);
    }
};

struct LiveServer : ServerState {
    void SetUp() override {
        ServerState::SetUp();
        gameport = 0;  // any free port
        contactmegaserver = 0;
        loglevel = 1;
        ASSERT_TRUE(serverstart());
    }
    // Runs passes until the server has accepted c (its greeting waits on
    // c's socket); c's slot, 0 when it was given none.
    [[nodiscard]] int accepted(RawClient &c) {
        if (!polluntil([&] {
                serverpass();
                uint8_t g[8];
                return recv(c.tcp, g, 8, MSG_PEEK | MSG_DONTWAIT) == 8;
            }))
            return 0;
        for (int s = 1; s <= maxslots; s++)
            if (occupied(s) && clients[s]->connection->tcpport == c.localport()) return s;
        return 0;
    }
    // A connection that got its welcome and has not joined: its slot, 0
    // when it was given none.
    [[nodiscard]] int welcome(RawClient &c) {
        c.open(gamelistener->port);
        int slot = accepted(c);
        if (!slot) return 0;
        c.greet();
        if (!polluntil([&] {
                serverpass();  // reads the greeting
                return !clients[slot]->connection->pending;
            }))
            return 0;
        return slot;
    }
    // A client that joined: the join has been handled.
    [[nodiscard]] int admit(RawClient &c, const char *name = "Pilot") {
        int slot = welcome(c);
        if (!slot) return 0;
        c.join(slot, name);
        if (!polluntil([&] {
                serverpass();
                return occupied(slot) && clients[slot]->joined;
            }))
            return 0;
        return slot;
    }
    void at(int32_t cs) {
        fakemillis = clockbase * 10 + uint32_t(cs) * 10;
        serverpass();
    }
};

TEST_F(LiveServer, SilentClientDroppedAfter6000cs) {
    RawClient a, b;
    ASSERT_EQ(1, admit(a));
    ASSERT_EQ(2, admit(b));
    EXPECT_EQ(netmaster, 1);
    const uint8_t echo[5] = {msg::ping, 2, 0, 0, 0};
    b.sendudp(echo, 5);
    at(5999);
    b.sendudp(echo, 5);
    at(6000);  // silent for exactly 6,000 cs: still there
    EXPECT_TRUE(occupied(1));
    b.sendudp(echo, 5);
    at(6001);
    EXPECT_FALSE(occupied(1));
    EXPECT_TRUE(occupied(2));
    EXPECT_EQ(netmaster, 2);
    bool left = false, told = false;
    for (auto &f : b.frames_now()) {
        if (f.size() == 4 && f[0] == msg::leftgame && f[1] == 1) left = true;
        if (f.size() == 4 && f[0] == msg::netmaster && f[1] == 2) told = true;
    }
    EXPECT_TRUE(left);
    EXPECT_TRUE(told);
}

// The server pings every client each 1,000 cs; the ping time is how long
// after the last ping went out its echo came back, read off the server's clock.
TEST_F(LiveServer, PingTimeIsTheRoundTripOfTheLastPing) {
    RawClient a;
    ASSERT_EQ(1, admit(a));
    const uint8_t echo[5] = {msg::ping, 1, 0, 0, 0};
    const struct {
        int32_t sent, answered, pingtime;
    } rounds[] = {{1500, 1537, 37}, {2600, 2600, 0}, {3700, 4650, 950}};
    for (const auto &r : rounds) {
        SCOPED_TRACE(r.sent);
        at(r.sent);
        // The ping itself arrives on the client's UDP socket (other
        // datagrams may come first).
        bool pinged = false;
        for (int i = 0; i < 8 && !pinged; i++) {
            pollfd p{a.udp, POLLIN, 0};
            if (poll(&p, 1, 5000) != 1) break;
            uint8_t got[netmaxmessage];
            pinged = recv(a.udp, got, sizeof got, 0) == 2 && got[0] == msg::ping;
        }
        ASSERT_TRUE(pinged);
        a.sendudp(echo, 5);
        at(r.answered);
        EXPECT_EQ(clients[1]->pingtime, r.pingtime);
    }
}

TEST_F(LiveServer, LevelEndsByTimeAndStandsStillBetweenLevels) {
    RawClient a;
    ASSERT_EQ(1, admit(a));
    a.frames_now();
    const uint8_t echo[5] = {msg::ping, 1, 0, 0, 0};
    for (int32_t t = 5000; t <= 90000; t += 5000) {
        a.sendudp(echo, 5);
        at(t);
    }
    EXPECT_EQ(betweenlevels, 0);
    a.sendudp(echo, 5);
    at(90001);
    EXPECT_EQ(betweenlevels, 1);
    bool ended = false;
    for (auto &f : a.frames_now())
        if (f.size() == 2 && f[0] == msg::endcombat) ended = true;
    EXPECT_TRUE(ended);
    // Between levels the level clock does not run; continuecombat starts a level.
    a.sendudp(echo, 5);
    at(95000);
    EXPECT_EQ(levelstart, 95000);
    uint8_t frame[7] = {5, 0, msg::continuecombat, 1, 0, 0, 0};
    ASSERT_EQ(send(a.tcp, frame, 7, 0), 7);
    at(95100);
    EXPECT_EQ(betweenlevels, 0);
    EXPECT_EQ(levelstart, 95100);
}

TEST_F(LiveServer, SplitGreetingIsAssembled) {
    RawClient a;
    a.open(gamelistener->port);
    ASSERT_EQ(accepted(a), 1);
    uint8_t g[8];
    ASSERT_EQ(recv(a.tcp, g, 8, MSG_WAITALL), 8);
    a.serverudp = uint16_t(decodegreeting(g).udpport);
    encodegreeting(g, a.udpport);
    // Greeting in two pieces, and the first frame right behind the second piece.
    ASSERT_EQ(send(a.tcp, g, 3, 0), 3);
    serverpass();
    EXPECT_TRUE(clients[1]->connection->pending);
    uint8_t rest[5 + 2 + 9] = {};
    memcpy(rest, g + 3, 5);
    const uint8_t join[9] = {msg::idpacket, 1, 2, 3, 'Z', 'e', 'd', 0, 0};
    rest[5] = 9;
    memcpy(rest + 7, join, 9);
    ASSERT_EQ(send(a.tcp, rest, sizeof rest, 0), ssize_t(sizeof rest));
    EXPECT_TRUE(polluntil([] {
        serverpass();
        return !clients[1]->connection->pending;
    }));
    EXPECT_EQ(ntohs(clients[1]->connection->peerudp.sin_port), a.udpport);
    serverpass();
    EXPECT_STREQ(clients[1]->name, "Zed");
    EXPECT_EQ(clients[1]->team, 3);
}

// A client joins as soon as it has loaded the map of its welcome: a
// connection that has not joined 1,500 cs after its welcome is removed, and
// the others are told. A join, an observer's too, ends the wait.
TEST_F(LiveServer, AConnectionThatDoesNotJoinIsRemovedAfterItsJoinTime) {
    RawClient a, mute, late;
    ASSERT_EQ(admit(a), 1);
    ASSERT_EQ(welcome(mute), 2);
    ASSERT_EQ(welcome(late), 3);
    at(1400);
    late.join(3, "Observer");
    ASSERT_TRUE(polluntil([] {
        serverpass();
        return clients[3]->joined;
    }));
    at(1500);  // exactly the join time: still there
    EXPECT_TRUE(occupied(2));
    at(1501);
    EXPECT_FALSE(occupied(2));
    EXPECT_TRUE(occupied(1));
    EXPECT_TRUE(occupied(3));
    bool left = false;
    for (auto &f : a.frames_now())
        if (f.size() == 4 && f[0] == msg::leftgame && f[1] == 2) left = true;
    EXPECT_TRUE(left);
    // Its connection ends after the welcome it never answered.
    EXPECT_GT(mute.untilclosed(), 0);
}

// Slots go to clients that speak: one address holds only a few connections
// that wait for their join, and a newer one is closed unanswered (no welcome,
// no slot, nobody told); pilots of that address who joined do not count.
TEST_F(LiveServer, OneAddressHoldsOnlyAFewConnectionsWaitingForTheirJoin) {
    RawClient a;
    ASSERT_EQ(admit(a), 1);
    a.frames_now();  // its welcome
    RawClient waiting[maxwaitingperaddress];
    for (int i = 0; i < maxwaitingperaddress; i++) ASSERT_EQ(welcome(waiting[i]), i + 2);
    RawClient refused;
    refused.open(gamelistener->port);
    EXPECT_EQ(accepted(refused), 0);
    EXPECT_FALSE(occupied(maxwaitingperaddress + 2));
    EXPECT_EQ(refused.untilclosed(), netgreetingsize);  // the greeting, then the end
    EXPECT_TRUE(a.frames_now().empty());

    // One of them joins: the address may hold a waiting connection again.
    waiting[0].join(2, "Late");
    ASSERT_TRUE(polluntil([] {
        serverpass();
        return clients[2]->joined;
    }));
    RawClient next;
    EXPECT_EQ(welcome(next), maxwaitingperaddress + 2);
}

TEST_F(LiveServer, IdleServerRestartsItsClock) {
    at(35001);
    at(35002);
    EXPECT_LT(serverclock, 10);
    at(100);
    EXPECT_GE(lastping, 0);
    EXPECT_LE(lastping, serverclock);
}

}  // namespace
