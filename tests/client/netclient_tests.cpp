// The client's network session: headless clients through a real zornad, a
// fake server that sends hostile messages, and the apply layer's checks.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <linux/sock_diag.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cmath>
#include <limits>
#include <thread>

#include "client/seams.h"
#include "client/frameloop.h"
#include "client/frontend/frontend.h"
#include "client/input/keyboard.h"
#include "client/net/netapply.h"
#include "client/options.h"
#include "netpeer.h"
#include "tests/server/serverprocess.h"
#include "tests/server/testclient.h"
#include "world/flag.h"
#include "world/powerup.h"
#include "world/rock.h"
#include "world/transport.h"
#include "world/worldstep.h"

namespace {

// Three spheres, gates between the first two, two power-ups.
const char *battlemap() {
    return "SPHERES 3\n"
           "sky0.ttx 0 1 1.0 500.0 0\n"
           "sky1.ttx 1 0 1.0 500.0 0\n"
           "sky2.ttx 2 0 1.0 500.0 0\n"
           "ROCKS 1\n40 0 0 5 1 0\n"
           "TRANSPORTS 3\n"
           "100 0 0 1 1 1 0 0\n"
           "-100 0 0 2 0 0 1 0\n"
           "0 100 0 1 0 0 0 1\n"
           "POWERUPS 2\n"
           "50 50 0 1 1 0 1\n"
           "-50 50 0 1 2 0 1\n"
           "STARTUPS 1\n0 100 0 1\n";
}

// Two spheres and 22 jump gates: more than one portsync message holds.
std::string gatesmap() {
    std::string text = "SPHERES 2\nsky0.ttx 0 1 1.0 500.0 0\nsky1.ttx 1 0 1.0 500.0 0\nTRANSPORTS 22\n";
    for (int i = 0; i < 22; i++)
        text += std::to_string(10 * i - 100) + " 0 0 1 " + std::to_string((i + 1) % 22) + " 1 1 0\n";
    return text + "STARTUPS 1\n0 100 0 1\n";
}

// Bytes a TCP socket has sent that its peer has not acknowledged yet, and
// bytes waiting to be read (for UDP, those of the next datagram).
int unacknowledged(int fd) {
    int n = 0;
    ioctl(fd, SIOCOUTQ, &n);
    return n;
}
int unread(int fd) {
    int n = 0;
    ioctl(fd, FIONREAD, &n);
    return n;
}

// What a socket's receive queue holds, as the kernel counts it (each
// datagram with its buffer).
uint32_t queuedbytes(int fd) {
    uint32_t mem[SK_MEMINFO_VARS] = {};
    socklen_t len = sizeof mem;
    getsockopt(fd, SOL_SOCKET, SO_MEMINFO, mem, &len);
    return mem[SK_MEMINFO_RMEM_ALLOC];
}

// What one datagram of `len` bytes sent from `from` takes in a receive
// queue: measured on a scratch socket, so a test can wait until a whole
// burst has arrived without reading any of it.
uint32_t datagramcost(int from, int len) {
    int scratch = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t alen = sizeof a;
    bind(scratch, reinterpret_cast<sockaddr *>(&a), sizeof a);
    getsockname(scratch, reinterpret_cast<sockaddr *>(&a), &alen);
    std::vector<uint8_t> bytes(size_t(len), 0);
    sendto(from, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr *>(&a), sizeof a);
    EXPECT_TRUE(polluntil([&] { return queuedbytes(scratch) > 0; })) << "a datagram to this machine never arrived";
    uint32_t cost = queuedbytes(scratch);
    close(scratch);
    return cost;
}

// The value of `key=` in a line of a child's. A line without it (the
// child's failure, nothing in time) stands whole in its place, so the check
// that reads the value shows what the child said.
std::string field(const std::string &line, const char *key) {
    size_t at = line.find(std::string(key) + "=");
    if (at == std::string::npos) return "(no " + std::string(key) + "= in \"" + line + "\")";
    at += strlen(key) + 1;
    size_t end = line.find(' ', at);
    return line.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// ---------------------------------------------------------------------------
// Three headless clients through the real server.
// ---------------------------------------------------------------------------

struct Battle : ::testing::Test {
    ServerProcess server;
    int port = 0;

    void startserver(std::vector<std::string> extra = {}, const std::string &map = battlemap(),
                     std::vector<std::string> env = {}) {
        server.writefile("m2.map", map.c_str());
        std::vector<std::string> args = {"-nomegaserver"};
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_TRUE(server.startonfreeport(port, args, env)) << server.output();
    }
};

TEST_F(Battle, ThreeClientsFightOneBattle) {
    startserver();
    const char *dir = server.dir.c_str();
    int p = port;
    Peer alpha, bravo, charlie;

    alpha.start([dir, p](PeerSide &s) {
        if (!peerconnect(s, dir, p, "Alpha")) return s.say("failed %s", netsession.status);
        s.say("welcome slot=%d netmaster=%d map=%s", myid, netmaster, config.world);
        if (!s.until([] { return players[2] && players[3]; })) return s.say("failed the two others never joined");
        s.say("joins two=%s three=%s", players[2] ? players[2]->name : "-", players[3] ? players[3]->name : "-");
        players[1]->ship.position.set(11.0f, 22.0f, 33.0f);
        // The firer decides the hit: its own entry write, then the report.
        if (!s.waitcmd("fire")) return s.say("failed never told fire");
        // A real shot of the gun: the world reports it through its hook.
        players[1]->ship.fireshell();
        s.pump(100);
        positions[playerentry(2)].state = float(hitshell);
        positions[playerentry(2)].lasthit = 1.0f;
        netsession.sendhittarget(playerentry(2), hitshell);
        if (!s.until([] { return positions[playerentry(2)].state == float(statedestroyed); }))
            return s.say("failed slot 2 was never destroyed");
        s.say("kill kills=%d score=%d deaths2=%d", players[1]->kills, players[1]->score, players[2]->deaths);
        if (!s.until([] { return flags[3].carrier == 2; })) return s.say("failed flag 3 was never taken by slot 2");
        s.say("flagtaken carrier=%d carried=%d", flags[3].carrier, players[2]->carriedflag);
        if (!s.until([] { return flags[3].carrier == 0; })) return s.say("failed flag 3 was never dropped");
        s.say("flagdropped x=%g", double(flags[3].position.x));
        if (!s.waitcmd("sync")) return s.say("failed never told sync");
        powerups[0]->position.set(7.0f, 8.0f, 9.0f);
        powerups[0]->amount = 42;
        powerups[0]->respawndelay = 1234;
        powerups[0]->spawntime = gametime - 300;
        transports[1]->forward.set(0.0f, 0.0f, 1.0f);
        transports[1]->up.set(0.0f, 1.0f, 0.0f);
        lastpupsync = gametime - 2 * netpupsyncinterval;
        lastportsync = gametime - 2 * netportsyncinterval;
        s.pump(300);
        s.say("synced");
        if (!s.waitcmd("leave")) return s.say("failed never told leave");
        netsession.disconnect();
        s.say("left connected=%d", int(connected));
    });
    std::string line = alpha.expect("welcome");
    ASSERT_EQ(field(line, "slot"), "1") << line;
    EXPECT_EQ(field(line, "netmaster"), "1");
    EXPECT_EQ(field(line, "map"), "m2.map");

    auto observer = [dir, p](const char *name) {
        return [dir, p, name](PeerSide &s) {
            if (!peerconnect(s, dir, p, name)) return s.say("failed %s", netsession.status);
            s.say("welcome slot=%d first=%s", myid, players[1] ? players[1]->name : "-");
            int me = myid;
            if (!s.until([] { return players[1] && players[2] && players[3]; }))
                return s.say("failed the three pilots were never all there");
            if (me == 2) players[2]->ship.position.set(5.0f, 6.0f, 7.0f);
            if (!s.until([] { return players[1]->ship.position.x == 11.0f; }))
                return s.say("failed Alpha's ship never moved to x 11");
            s.say("moved alpha=%g,%g,%g", double(players[1]->ship.position.x), double(players[1]->ship.position.y),
                  double(players[1]->ship.position.z));
            if (!s.until([] { return positions[playerentry(2)].state == float(hitshell); }))
                return s.say("failed slot 2 was never hit");
            int shells = 0;
            for (const Shell &sh : players[1]->ship.shells) shells += sh.state != 0;
            s.say("hit state=%g lasthit=%g shells=%d", double(positions[playerentry(2)].state),
                  double(positions[playerentry(2)].lasthit), shells);
            if (me == 2) {
                // The victim's own client declares the death, as the player step does.
                players[2]->die();
                positions[playerentry(2)].state = float(statedestroyed);
                netsession.senddestroyed();
            }
            if (!s.until([] { return players[2]->deaths == 1 && players[1]->kills == 1; }))
                return s.say("failed the kill was never scored");
            s.say("kill kills=%d score=%d deaths2=%d", players[1]->kills, players[1]->score, players[2]->deaths);
            if (me == 2) {
                captureflag(3, 2);
                s.pump(200);
                players[2]->ship.position.set(-30.0f, 4.0f, 2.0f);
                dropflag(3);
            }
            // The flag dropped where Bravo was. The others wait for it by its
            // place: the take before it may come in the same turn as the
            // drop, and until the take the flag stands free elsewhere. Bravo's
            // own drop is done; its flag follows it only in a world step,
            // which these clients do not run.
            if (!s.until([me] {
                    return flags[3].carrier == 0 && players[2]->carriedflag == 0 &&
                           (me == 2 || flags[3].position.x == -30.0f);
                }))
                return s.say("failed flag 3 never dropped at x -30: carrier=%d x=%g", flags[3].carrier,
                             double(flags[3].position.x));
            s.say("flag carrier=%d x=%g", flags[3].carrier, double(flags[3].position.x));
            if (!s.until([] { return powerups[0]->amount == 42 && transports[1]->forward.z == 1.0f; }))
                return s.say("failed the netmaster's sync never came: amount=%d gate=%g", powerups[0]->amount,
                             double(transports[1]->forward.z));
            s.say("pup x=%g amount=%d delay=%d age=%d gate=%g", double(powerups[0]->position.x), powerups[0]->amount,
                  powerups[0]->respawndelay, gametime - powerups[0]->spawntime, double(transports[1]->forward.z));
            if (!s.until([me] { return players[1] == nullptr && (netmaster == 3 || me == 2); }))
                return s.say("failed Alpha never left, or slot 3 never became netmaster: netmaster=%d", netmaster);
            s.say("gone netmaster=%d hud=%d", netmaster, sawhud("Left game with 1 kills"));
            if (!s.waitcmd("timeout")) return s.say("failed never told timeout");
            // The server is stopped: nothing is heard for longer than the limit.
            s.skip += netpingtimeout + 100;
            s.pump(100);
            s.say("timedout connected=%d hud=%d", int(connected),
                  sawhud("Tavik/Net|Disconnected from server (10-second ping timeout)"));
        };
    };
    ASSERT_TRUE(server.waitfor("for client Alpha number 1"));
    bravo.start(observer("Bravo"));
    line = bravo.expect("welcome");
    ASSERT_EQ(field(line, "slot"), "2") << line;
    EXPECT_EQ(field(line, "first"), "Alpha");
    ASSERT_TRUE(server.waitfor("for client Bravo number 2"));
    charlie.start(observer("Charlie"));
    ASSERT_EQ(field(charlie.expect("welcome"), "slot"), "3");

    line = alpha.expect("joins");
    EXPECT_EQ(field(line, "two"), "Bravo");
    EXPECT_EQ(field(line, "three"), "Charlie");

    // Ship states by UDP move the remote ship everywhere.
    for (Peer *r : {&bravo, &charlie}) EXPECT_EQ(field(r->expect("moved"), "alpha"), "11,22,33");

    alpha.tell("fire");
    for (Peer *r : {&bravo, &charlie}) {
        line = r->expect("hit");
        EXPECT_EQ(field(line, "state"), "3") << line;
        EXPECT_EQ(field(line, "lasthit"), "1");
        EXPECT_EQ(field(line, "shells"), "1");
    }

    // The victim declares its death; every client scores the same kill.
    std::string scores[3] = {alpha.expect("kill"), bravo.expect("kill"), charlie.expect("kill")};
    for (const std::string &s : scores) {
        EXPECT_EQ(field(s, "kills"), "1") << s;
        EXPECT_EQ(field(s, "score"), field(scores[0], "score")) << s;
        EXPECT_EQ(field(s, "deaths2"), "1") << s;
    }
    EXPECT_NE(field(scores[0], "score"), "0");
    // The server counts the same kill: a newcomer's roster says so.
    {
        TestClient d;
        ASSERT_TRUE(d.connect(port));
        ASSERT_TRUE(d.readwelcome());
        ASSERT_GE(d.welcome.numnames, 1);
        EXPECT_EQ(d.welcome.names[0].id, 1);
        EXPECT_EQ(d.welcome.names[0].kills, 1);
    }

    // A flag taken and carried by Bravo, then dropped where Bravo was.
    line = alpha.expect("flagtaken");
    EXPECT_EQ(field(line, "carrier"), "2");
    EXPECT_EQ(field(line, "carried"), "3");
    EXPECT_EQ(field(alpha.expect("flagdropped"), "x"), "-30");
    EXPECT_EQ(field(charlie.expect("flag"), "x"), "-30");

    // The netmaster's power-up and gate sync, applied by the others.
    alpha.tell("sync");
    for (Peer *r : {&bravo, &charlie}) {
        line = r->expect("pup");
        EXPECT_EQ(field(line, "x"), "7") << line;
        EXPECT_EQ(field(line, "amount"), "42");
        EXPECT_EQ(field(line, "delay"), "1234");
        int age = atoi(field(line, "age").c_str());
        EXPECT_GE(age, 300);
        EXPECT_LT(age, 1000);
        EXPECT_EQ(field(line, "gate"), "1");
    }

    // Alpha leaves; the server makes Charlie, the highest slot, netmaster.
    alpha.tell("leave");
    EXPECT_EQ(field(alpha.expect("left"), "connected"), "0");
    line = charlie.expect("gone");
    EXPECT_EQ(field(line, "netmaster"), "3") << line;
    EXPECT_EQ(field(line, "hud"), "1");
    line = bravo.expect("gone");
    EXPECT_EQ(field(line, "hud"), "1") << line;

    // The server stops answering: the clients give up after the ping time-out.
    kill(server.pid, SIGSTOP);
    for (Peer *r : {&bravo, &charlie}) {
        r->tell("timeout");
        line = r->expect("timedout");
        EXPECT_EQ(field(line, "connected"), "0") << line;
        EXPECT_EQ(field(line, "hud"), "1");
    }
    kill(server.pid, SIGCONT);
}

// The server ends a level when its time limit runs out, in its own name:
// both pilots are put between levels, one goes on, both fly the next level,
// and that one ends on the time limit too, a whole limit after the pilot
// went on.
TEST_F(Battle, LevelsEndOnTheServersTimeLimit) {
    // Long enough for the second pilot to join before the first level ends:
    // each join starts the level again.
    const int limit = 600;
    startserver({}, battlemap(), {"ZORNA_TIMELIMIT=" + std::to_string(limit)});
    const char *dir = server.dir.c_str();
    int p = port;
    auto pilot = [dir, p](const char *name, int goeson) {
        return [dir, p, name, goeson](PeerSide &s) {
            if (!peerconnect(s, dir, p, name)) return s.say("failed %s", netsession.status);
            s.say("welcome slot=%d", myid);
            const int waitms = 4 * limit * 10;
            if (!s.until([] { return betweenlevels != 0; }, waitms)) return s.say("ended level=none");
            Player *me = players[myid];
            int pilots = 0;
            for (int slot = firstpilot; slot <= lastpilot; slot++) pilots += players[slot] != nullptr;
            s.say("ended level=1 pilots=%d paused=%d sphere=%d", pilots, config.paused, me->spherenum);
            int32_t wenton = gametime;
            if (goeson) {
                if (!s.waitcmd("go on")) return s.say("failed never told go on");
                wenton = gametime;
                netsession.sendcontinuecombat();
            }
            if (!s.until([] { return betweenlevels == 0; }, waitms)) return s.say("flying paused=none");
            s.say("flying paused=%d sphere=%d", config.paused, me->spherenum);
            if (!s.until([] { return betweenlevels != 0; }, waitms)) return s.say("ended level=none");
            s.say("ended level=2 paused=%d lasted=%d", config.paused, gametime - wenton);
            if (!s.waitcmd("leave")) return s.say("failed never told leave");
        };
    };
    Peer alpha, bravo;
    alpha.start(pilot("Alpha", 1));
    ASSERT_EQ(field(alpha.expect("welcome"), "slot"), "1");
    bravo.start(pilot("Bravo", 0));
    ASSERT_EQ(field(bravo.expect("welcome"), "slot"), "2");

    for (Peer *c : {&alpha, &bravo}) {
        std::string line = c->expect("ended", 4 * limit * 10);
        ASSERT_EQ(field(line, "level"), "1") << line;
        EXPECT_EQ(field(line, "pilots"), "2");
        EXPECT_EQ(field(line, "paused"), "1");
        EXPECT_EQ(field(line, "sphere"), "0");
    }
    alpha.tell("go on");
    for (Peer *c : {&alpha, &bravo}) {
        std::string line = c->expect("flying", 4 * limit * 10);
        ASSERT_EQ(field(line, "paused"), "0") << line;
        EXPECT_NE(field(line, "sphere"), "0");  // respawned out of the results' sphere 0
    }
    for (Peer *c : {&alpha, &bravo}) {
        std::string line = c->expect("ended", 4 * limit * 10);
        EXPECT_EQ(field(line, "level"), "2") << line;
        EXPECT_EQ(field(line, "paused"), "1");
        // The server starts the level when the request reaches it; a
        // centisecond is lost to each clock's rounding.
        if (c == &alpha) {
            EXPECT_GE(atoi(field(line, "lasted").c_str()), limit - 2) << line;
        }
    }
    EXPECT_EQ(server.count("forwarding continue combat packet"), 1);
    alpha.tell("leave");
    bravo.tell("leave");
}

// In tag the it-player loses 500 for every 5 s of a level, on his own
// client. The results screen stands between two levels, the world step with
// it: the next level's score starts at 0 and keeps it for the first 5 s of
// that level, whatever time the pilots spent on the results.
TEST_F(Battle, TagItScoreCountsFromTheLevelsStart) {
    // Long enough for the second pilot to join, and for the it-player to
    // lose his first 500 in the next level before it ends.
    const int limit = 800;
    // Longer than one period of the timed score.
    const int results = 600;
    startserver({"-teamplay", "tag"}, battlemap(), {"ZORNA_TIMELIMIT=" + std::to_string(limit)});
    const char *dir = server.dir.c_str();
    int p = port;
    auto pilot = [dir, p](const char *name, int goeson) {
        return [dir, p, name, goeson](PeerSide &s) {
            if (!peerconnect(s, dir, p, name)) return s.say("failed %s", netsession.status);
            s.stepworld = 1;
            s.say("welcome slot=%d it=%d", myid, itguy);
            const int waitms = 4 * limit * 10;
            if (!s.until([] { return betweenlevels != 0; }, waitms)) return s.say("ended none");
            s.say("ended score=%d", players[myid]->score);
            if (goeson) {
                if (!s.until([] { return gametime - endcombattime > results; }, waitms))
                    return s.say("failed the results never stood %d cs", results);
                netsession.sendcontinuecombat();
            }
            if (!s.until([] { return betweenlevels == 0; }, waitms)) return s.say("started none");
            int32_t start = gametime;
            // The first turn of the level has stepped the world.
            s.say("started score=%d paused=%d", players[myid]->score, config.paused);
            int32_t before = 0;
            if (goeson) {
                if (!s.until(
                        [&before, start] {
                            if (players[myid]->score == 0) before = gametime - start;
                            return players[myid]->score != 0 || gametime - start > 2 * limit;
                        },
                        waitms))
                    return s.say("failed neither a score nor two time limits came");
            } else {
                if (!s.waitcmd("look", waitms)) return s.say("failed never told look");
            }
            s.say("scored score=%d after=%d zeroupto=%d", players[myid]->score, gametime - start, before);
            if (!s.waitcmd("leave")) return s.say("failed never told leave");
        };
    };
    Peer alpha, bravo;
    alpha.start(pilot("Alpha", 1));
    std::string line = alpha.expect("welcome");
    ASSERT_EQ(field(line, "slot"), "1") << line;
    EXPECT_EQ(field(line, "it"), "1");
    ASSERT_TRUE(server.waitfor("for client Alpha number 1"));
    bravo.start(pilot("Bravo", 0));
    ASSERT_EQ(field(bravo.expect("welcome"), "slot"), "2");

    // The timed score ran in the first level.
    line = alpha.expect("ended", 4 * limit * 10);
    ASSERT_EQ(0u, line.rfind("ended score=", 0)) << line;
    EXPECT_LE(atoi(field(line, "score").c_str()), -500) << line;
    line = alpha.expect("started", 4 * limit * 10);
    EXPECT_EQ(field(line, "score"), "0") << line;
    EXPECT_EQ(field(line, "paused"), "0");
    line = alpha.expect("scored", 4 * limit * 10);
    EXPECT_EQ(field(line, "score"), "-500") << line;
    EXPECT_GT(atoi(field(line, "after").c_str()), 500) << line;
    EXPECT_GE(atoi(field(line, "zeroupto").c_str()), 450) << line;
    // The other pilot's own score is never timed.
    bravo.tell("look");
    line = bravo.expect("scored", 4 * limit * 10);
    EXPECT_EQ(field(line, "score"), "0") << line;
    alpha.tell("leave");
    bravo.tell("leave");
}

// The server dies while the results are shown: the client ends its side
// and its pilot flies on in his own world, as after a server that dies in
// flight. He leaves the results' dark holding sphere 0 for sphere 1 of the
// map, lit and in its own skin, as a new level would put him; the results'
// sparks are debris again; the world steps again: his ship moves.
TEST_F(Battle, PilotFliesOnWhenTheServerDiesDuringTheResults) {
    const int limit = 300;
    startserver({}, battlemap(), {"ZORNA_TIMELIMIT=" + std::to_string(limit)});
    const char *dir = server.dir.c_str();
    int p = port;
    Peer alpha;
    alpha.start([dir, p](PeerSide &s) {
        if (!peerconnect(s, dir, p, "Alpha")) return s.say("failed %s", netsession.status);
        static std::string skin;
        worldhooks.loadsphereskin = [](const char *label) { skin = label; };
        s.stepworld = 1;
        s.say("welcome slot=%d", myid);
        if (!s.until([] { return betweenlevels != 0; }, 4 * limit * 10)) return s.say("ended none");
        Player *me = players[myid];
        s.say("ended paused=%d sphere=%d", config.paused, int(me->spherenum));
        if (!s.until([] { return connected == 0; })) return s.say("lost none");
        int sparks = 0;
        for (const Particle &d : me->debris) sparks += d.colour[2] != 0.0f;
        int sphere = me->spherenum;
        int lit = loadedsphere(sphere) && spheres[sphere]->kind != spherenolight;
        Ship &ship = me->ship;
        Vector at = ship.position;
        const int flew = s.until([&ship, at] { return ship.position.subtract(at).length() > 1.0f; }, 5000);
        s.say("lost paused=%d betweenlevels=%d sphere=%d lit=%d skin=%s sparks=%d flew=%d moved=%.2f hud=%d",
              config.paused, int(betweenlevels), sphere, lit, skin.c_str(), sparks, flew,
              double(ship.position.subtract(at).length()), sawhud("Alpha|Disconnected from server"));
    });
    ASSERT_EQ(field(alpha.expect("welcome"), "slot"), "1");
    std::string line = alpha.expect("ended", 4 * limit * 10);
    ASSERT_EQ(field(line, "paused"), "1") << line;
    ASSERT_EQ(field(line, "sphere"), "0");
    server.stop(SIGKILL);
    line = alpha.expect("lost");
    EXPECT_EQ(field(line, "paused"), "0") << line;
    EXPECT_EQ(field(line, "betweenlevels"), "0");
    EXPECT_EQ(field(line, "sphere"), "1");
    EXPECT_EQ(field(line, "lit"), "1");
    EXPECT_EQ(field(line, "skin"), "sky1.ttx");
    EXPECT_EQ(field(line, "sparks"), "0");
    EXPECT_EQ(field(line, "flew"), "1");
    EXPECT_GT(atof(field(line, "moved").c_str()), 1.0);
    EXPECT_EQ(field(line, "hud"), "1");
}

// A salvo of two missiles, a nuke and an EMD leave one client through its
// world's weapon code and arrive on the other's copy of the firer's body.
TEST_F(Battle, SecondaryLaunchesCrossTheServer) {
    startserver();
    const char *dir = server.dir.c_str();
    int p = port;
    Peer alpha, bravo;
    alpha.start([dir, p](PeerSide &s) {
        if (!peerconnect(s, dir, p, "Alpha")) return s.say("failed %s", netsession.status);
        s.say("welcome slot=%d", myid);
        if (!s.until([] { return players[2] != nullptr; })) return s.say("failed Bravo never joined");
        if (!s.waitcmd("fire")) return s.say("failed never told fire");
        Player *me = players[myid];
        Ship &ship = me->ship;
        // Eight slots still in flight: the salvo launches two.
        for (int k = 2; k < shipmissiles; k++) ship.missiles[k].state = 1;
        me->secondary = kindmissile;
        me->inventory[kindmissile] = 1;
        me->targetlock = 2;
        ship.drawmatrix = ship.orientation;
        ship.firesecondary(2);
        s.say("salvo f0=%.4f,%.4f f1=%.4f,%.4f", double(ship.missiles[0].forward.x), double(ship.missiles[0].forward.y),
              double(ship.missiles[1].forward.x), double(ship.missiles[1].forward.y));
        s.pump(200);
        ship.releasesecondary();
        me->secondary = kindnuke;
        me->inventory[kindnuke] = 1;
        me->armtime = gametime - 5000;
        ship.speed = 2.0f;
        ship.firesecondary(2);
        s.pump(200);
        ship.releasesecondary();
        me->secondary = kindemd;
        me->inventory[kindemd] = 1;
        ship.firesecondary(2);
        s.say("launched nuke=%d emd=%d", ship.nuke.state, ship.emd.state);
        if (!s.waitcmd("leave")) return s.say("failed never told leave");
    });
    ASSERT_EQ(field(alpha.expect("welcome"), "slot"), "1");
    bravo.start([dir, p](PeerSide &s) {
        if (!peerconnect(s, dir, p, "Bravo")) return s.say("failed %s", netsession.status);
        s.say("welcome slot=%d", myid);
        if (!s.until([] { return players[1] != nullptr; })) return s.say("failed Alpha was never there");
        s.say("ready");
        auto flying = [] {
            int n = 0;
            for (const Missile &m : players[1]->ship.missiles) n += m.state != 0;
            return n;
        };
        if (!s.until([&] { return flying() > 0; })) return s.say("failed no missile of Alpha's came");
        s.pump(100);
        const Ship &ship = players[1]->ship;
        s.say("salvo n=%d f0=%.4f,%.4f f1=%.4f,%.4f target=%d warned=%d", flying(), double(ship.missiles[0].forward.x),
              double(ship.missiles[0].forward.y), double(ship.missiles[1].forward.x),
              double(ship.missiles[1].forward.y), ship.missiles[0].target, sawhud("MISSILES LOCKED AND FIRED"));
        if (!s.until([] { return players[1]->ship.nuke.state != 0 && players[1]->ship.emd.state != 0; }))
            return s.say("failed Alpha's nuke and EMD never came: nuke=%d emd=%d", players[1]->ship.nuke.state,
                         players[1]->ship.emd.state);
        s.say("launched nuke=%d emd=%d", players[1]->ship.nuke.state, players[1]->ship.emd.state);
        if (!s.waitcmd("leave")) return s.say("failed never told leave");
    });
    ASSERT_EQ(field(bravo.expect("welcome"), "slot"), "2");
    ASSERT_EQ("ready", bravo.expect("ready"));
    alpha.tell("fire");
    std::string sent = alpha.expect("salvo");
    ASSERT_EQ(0u, sent.rfind("salvo ", 0)) << sent;
    std::string got = bravo.expect("salvo");
    ASSERT_EQ(0u, got.rfind("salvo ", 0)) << got << "; sent " << sent;
    EXPECT_EQ(field(got, "n"), "2") << got;
    EXPECT_EQ(field(got, "f0"), field(sent, "f0"));
    EXPECT_EQ(field(got, "f1"), field(sent, "f1"));
    EXPECT_EQ(field(got, "target"), "2");
    EXPECT_EQ(field(got, "warned"), "1");
    std::string there = bravo.expect("launched");
    ASSERT_EQ(0u, there.rfind("launched ", 0)) << there;
    EXPECT_NE(field(there, "nuke"), "0") << there;
    EXPECT_NE(field(there, "emd"), "0") << there;
    alpha.tell("leave");
    bravo.tell("leave");
}

TEST_F(Battle, ObserverJoinsNamedObserverAndStaysSilent) {
    startserver();
    const char *dir = server.dir.c_str();
    int p = port;
    Peer watcher;
    watcher.start([dir, p](PeerSide &s) {
        config.nosend = 1;
        setconfigdefaults();
        if (chdir(dir) != 0) return;
        resetworld();
        std::snprintf(config.pilotname, sizeof config.pilotname, "%s", "Watcher");
        config.nosend = 1;
        serverport = p;
        s.start = platform::millis();
        gametime = 100000;
        int ok = netsession.connect("127.0.0.1");
        int32_t before = config.lastshipsend;
        s.pump(1500);
        s.say("observer ok=%d name=%s moved=%d", ok, players[myid] ? players[myid]->name : "-",
              config.lastshipsend != before);
        // Stays connected, its frames running, while the test looks: a watcher
        // that left would free slot 1 for the newcomer, and its silence would
        // prove nothing.
        if (!s.waitcmd("leave", 30000)) return s.say("failed never told leave");
    });
    std::string line = watcher.expect("observer");
    EXPECT_EQ(field(line, "ok"), "1") << line;
    EXPECT_EQ(field(line, "name"), "Observer");
    EXPECT_EQ(field(line, "moved"), "1");
    EXPECT_TRUE(server.waitfor("lurker joined game"));
    // Nothing but the join and ping answers left the observer: no ship state was relayed.
    TestClient other;
    ASSERT_TRUE(other.connect(port));
    ASSERT_TRUE(other.readwelcome());
    // Observers are left out of the roster (the newcomer's own entry is there).
    for (int i = 0; i < other.welcome.numnames; i++) {
        EXPECT_NE(other.welcome.names[i].id, 1);
        EXPECT_STRNE(other.welcome.names[i].name, "Observer");
    }
    // Only the server's own datagrams arrive (pings, the netmaster notice).
    for (int i = 0; i < 5; i++) {
        int n = other.recvudpmsg(300);
        if (n > 0) {
            EXPECT_NE(other.buf[0], msg::shippacket);
        }
    }
    watcher.tell("leave");
    EXPECT_EQ("end", watcher.expect("end"));
}

// The netmaster's gate broadcast reaches every gate of a map with more
// gates than one message holds: the last gate turns on the other client too.
TEST_F(Battle, GateSyncCarriesEveryGate) {
    startserver({}, gatesmap());
    const char *dir = server.dir.c_str();
    int p = port;
    Peer alpha, bravo;
    alpha.start([dir, p](PeerSide &s) {
        if (!peerconnect(s, dir, p, "Alpha")) return s.say("failed %s", netsession.status);
        s.say("welcome netmaster=%d gates=%d", netmaster, numtransports);
        if (!s.waitcmd("sync")) return s.say("failed never told sync");
        for (int g : {0, 20, 21}) {
            transports[g]->forward.set(0.0f, 0.0f, 1.0f);
            transports[g]->up.set(0.0f, 1.0f, 0.0f);
        }
        lastportsync = gametime - 2 * netportsyncinterval;
        if (!s.waitcmd("leave")) return s.say("failed never told leave");
    });
    std::string line = alpha.expect("welcome");
    ASSERT_EQ(field(line, "netmaster"), "1") << line;
    EXPECT_EQ(field(line, "gates"), "22");
    ASSERT_TRUE(server.waitfor("for client Alpha number 1"));
    bravo.start([dir, p](PeerSide &s) {
        if (!peerconnect(s, dir, p, "Bravo")) return s.say("failed %s", netsession.status);
        s.say("welcome slot=%d", myid);
        if (!s.until([] { return transports[21]->forward.z == 1.0f && transports[0]->forward.z == 1.0f; }))
            return s.say("failed the gates' sync never came: first=%g last=%g", double(transports[0]->forward.z),
                         double(transports[21]->forward.z));
        s.say("gates first=%g twentyfirst=%g last=%g lastup=%g", double(transports[0]->forward.z),
              double(transports[20]->forward.z), double(transports[21]->forward.z), double(transports[21]->up.y));
    });
    ASSERT_EQ(field(bravo.expect("welcome"), "slot"), "2");
    alpha.tell("sync");
    line = bravo.expect("gates");
    EXPECT_EQ(field(line, "first"), "1") << line;
    EXPECT_EQ(field(line, "twentyfirst"), "1");
    EXPECT_EQ(field(line, "last"), "1");
    EXPECT_EQ(field(line, "lastup"), "1");
    alpha.tell("leave");
}

TEST_F(Battle, TagMarkFollowsTheItPlayer) {
    startserver({"-teamplay", "tag"});
    const char *dir = server.dir.c_str();
    int p = port;
    Peer alpha, bravo;
    alpha.start([dir, p](PeerSide &s) {
        if (!peerconnect(s, dir, p, "Alpha")) return s.say("failed %s", netsession.status);
        s.say("welcome mode=%d it=%d interval=%d", teammode, itguy, netsession.scoreinterval);
        if (!s.waitcmd("leave")) return s.say("failed never told leave");
        netsession.disconnect();
        s.say("left");
    });
    std::string line = alpha.expect("welcome");
    EXPECT_EQ(field(line, "mode"), "4") << line;
    EXPECT_EQ(field(line, "interval"), "500");
    ASSERT_TRUE(server.waitfor("for client Alpha number 1"));
    bravo.start([dir, p](PeerSide &s) {
        if (!peerconnect(s, dir, p, "Bravo")) return s.say("failed %s", netsession.status);
        s.say("welcome it=%d carrier=%d carried=%d", itguy, flags[tagflag].carrier,
              players[1] ? players[1]->carriedflag : -1);
        if (!s.until([] { return players[1] == nullptr && flags[tagflag].carrier == 2; }))
            return s.say("failed the mark never passed: carrier=%d", flags[tagflag].carrier);
        s.say("passed it=%d carrier=%d carried=%d", itguy, flags[tagflag].carrier, players[2]->carriedflag);
        if (!s.until([] { return connected == 0; })) return s.say("failed the session never ended");
        s.say("lost connected=%d hud=%d status=%s", int(connected), sawhud("Bravo|Disconnected from server"),
              netsession.status);
    });
    line = bravo.expect("welcome");
    EXPECT_EQ(field(line, "it"), "1") << line;
    EXPECT_EQ(field(line, "carrier"), "1");
    EXPECT_EQ(field(line, "carried"), "5");
    alpha.tell("leave");
    EXPECT_EQ("left", alpha.expect("left"));
    // The server hands the mark on with its own flagcapture for the new it-player.
    line = bravo.expect("passed");
    EXPECT_EQ(field(line, "it"), "2") << line;
    EXPECT_EQ(field(line, "carrier"), "2");
    EXPECT_EQ(field(line, "carried"), "5");

    // A server that dies closes the connection: the client ends its side at once.
    server.stop(SIGKILL);
    line = bravo.expect("lost");
    EXPECT_EQ(field(line, "connected"), "0") << line;
    EXPECT_EQ(field(line, "hud"), "1");
    EXPECT_NE(line.find("lost TCP receive connection"), std::string::npos);
}

// ---------------------------------------------------------------------------
// A fake server in this process: the same session, hostile input.
// ---------------------------------------------------------------------------

struct FakeServer {
    NetListener *listener = nullptr;
    NetPeer *peer = nullptr;
    std::thread thread;

    // flags 0: a server that offers no UDP port.
    explicit FakeServer(int flags = netflagudpperclient) { listener = listensocket(netkindstream, 0, flags); }
    ~FakeServer() {
        if (thread.joinable()) thread.join();
        if (listener) closelistener(listener);
    }

    // Accepts the client and finishes the greetings, then sends `first`
    // (when given) as the first message; in a thread, because the client's
    // connect waits for it.
    void serve(std::vector<uint8_t> first) {
        thread = std::thread([this, first] {
            int greeted = polluntil(
                [this] {
                    pollhandshakes(listener);
                    if (!peer && fdisset(listener)) peer = acceptsocket(listener);
                    return peer && !peer->pending;
                },
                netwelcometimeoutms);
            if (greeted && !first.empty()) sendframe(peer, first.data(), int(first.size()));
        });
    }
    void wait() {
        if (thread.joinable()) thread.join();
    }
    // 1 when the client closed its end.
    int clientclosed() {
        uint8_t buf[64];
        return polluntil([&] {
            pollhandshakes(listener);
            return recvframe(peer, buf, sizeof buf) < 0;
        });
    }
};

std::vector<uint8_t> welcomebytes(uint8_t slot, const char *world, uint8_t rev = 8, int withremote = 1,
                                  uint8_t mode = 0, uint8_t rate = 75) {
    static Welcome w;
    std::memset(&w, 0, sizeof w);
    w.slot = slot;
    w.updaterate = rate;
    w.serverrev = rev;
    w.spherenum = 1;
    w.teammode = mode;
    w.netmaster = 7;
    w.maxclients = 62;
    std::snprintf(w.world, sizeof w.world, "%s", world);
    if (withremote) {
        w.numnames = 1;
        NameEntry &e = w.names[0];
        e.id = 7;
        e.shiptype = 1;
        e.team = 3;
        e.spherenum = 1;
        e.kills = 2;
        e.score = 900;
        std::snprintf(e.name, sizeof e.name, "%s", "Remote");
    }
    static NetMessage m;
    int len = encodewelcome(w, m);
    return std::vector<uint8_t>(m.data, m.data + len);
}

struct Hostile : ::testing::Test {
    char dir[64] = "/tmp/zornac-net-XXXXXX";
    char olddir[512] = "";
    FakeServer fake;

    void SetUp() override {
        ASSERT_TRUE(mkdtemp(dir));
        ASSERT_TRUE(getcwd(olddir, sizeof olddir));
        std::string map = std::string(dir) + "/m2.map";
        FILE *f = fopen(map.c_str(), "w");
        ASSERT_TRUE(f);
        fputs(battlemap(), f);
        fclose(f);
        ASSERT_EQ(chdir(dir), 0);
        resetworld();
        resethooks();
        fillnetseams();
        setconfigdefaults();
        std::snprintf(config.pilotname, sizeof config.pilotname, "%s", "Local");
        config.nosend = 0;
        hudlines().clear();
        worldhooks.hudmessage = [](const char *sender, const char *text) {
            hudlines().push_back(std::string(sender) + "|" + text);
        };
        ASSERT_TRUE(fake.listener) << socketerror;
        serverport = fake.listener->port;
        // The session's own wait: a busy machine may take seconds to run the
        // fake server's thread. The tests of the waits set their own.
        netsession.welcometimeoutms = netwelcometimeoutms;
        gametime = 50000;
    }
    void TearDown() override {
        if (connected) netsession.disconnect();
        if (fake.peer) removeconnection(fake.peer);
        fake.peer = nullptr;
        std::string m = std::string(dir) + "/m2.map";
        remove(m.c_str());
        rmdir(dir);
        if (olddir[0]) {
            EXPECT_EQ(chdir(olddir), 0);
        }
        resetworld();
        resethooks();
    }

    int connectto(std::vector<uint8_t> first) {
        fake.serve(first);
        int r = netsession.connect("127.0.0.1");
        fake.wait();
        return r;
    }

    // Delivers one message and runs the receiver until it has taken it: by
    // TCP until the client's end has acknowledged every byte and holds none
    // unread; by UDP until the ping sent behind it has been answered (the
    // receiver takes the waiting datagrams in their order).
    void deliver(int tcp, const std::vector<uint8_t> &bytes) { deliverfrom(fake, tcp, bytes); }
    void deliverfrom(FakeServer &server, int tcp, const std::vector<uint8_t> &bytes) {
        NetPeer *peer = server.peer;
        if (tcp) {
            sendframe(peer, bytes.data(), int(bytes.size()));
            ASSERT_TRUE(polluntil([&] {
                netsession.receive();
                return !connected ||
                       (peer->outlen == 0 && unacknowledged(peer->tcp) == 0 &&
                        unread(netsession.connection->tcp) == 0 && !netsession.connection->frames.ready());
            }));
            return;
        }
        sendudpraw(peer, bytes.data(), int(bytes.size()));
        const uint8_t ping[2] = {msg::ping, 0};
        sendudpraw(peer, ping, 2);
        uint8_t answer[netmaxmessage];
        ASSERT_TRUE(polluntil([&] {
            netsession.receive();
            sockaddr_in from{};
            return !connected || recvudp(peer, answer, sizeof answer, &from) == 5;
        }));
    }
};

std::vector<uint8_t> message(uint8_t type, uint8_t sender, uint8_t a1, uint8_t a2, std::vector<float> words = {}) {
    NetMessage m;
    m.begin(type, sender);
    m.setarg1(a1);
    m.setarg2(a2);
    for (float w : words) m.addfloat(w);
    int len = m.finish();
    return std::vector<uint8_t>(m.data, m.data + len);
}

// The remote pilot 7's ship state with this sequence number, at x = the number.
std::vector<uint8_t> remoteshipstate(uint16_t sequence) {
    ShipState s{};
    s.sender = 7;
    s.sequence = sequence;
    s.position[0] = float(sequence);
    s.forward[2] = -1.0f;
    s.up[1] = 1.0f;
    s.spherenum = 1;
    s.team = 3;
    static NetMessage m;
    int len = encodeshipstate(s, m);
    return std::vector<uint8_t>(m.data, m.data + len);
}

TEST_F(Hostile, WelcomeBuildsTheWorldAndTheRoster) {
    ASSERT_EQ(connectto(welcomebytes(5, "m2.map")), 1) << netsession.status;
    EXPECT_EQ(connected, 1);
    EXPECT_EQ(netsession.joined, 1);
    EXPECT_EQ(myid, 5);
    EXPECT_EQ(netmaster, 7);
    EXPECT_EQ(updaterate, 75);
    EXPECT_EQ(numtransports, 3);
    ASSERT_TRUE(players[5]);
    ASSERT_TRUE(players[7]);
    EXPECT_STREQ(players[7]->name, "Remote");
    EXPECT_EQ(players[7]->team, 3);
    EXPECT_EQ(players[7]->kills, 2);
    EXPECT_EQ(players[7]->score, 900);
    // The join follows the welcome at once.
    uint8_t buf[256];
    int n = 0;
    ASSERT_TRUE(polluntil([&] {
        pollhandshakes(fake.listener);
        n = recvframe(fake.peer, buf, sizeof buf);
        return n != 0;
    })) << "no join after the welcome";
    JoinMessage j;
    ASSERT_TRUE(decodejoin(buf, n, j));
    EXPECT_EQ(j.slot, 5);
    EXPECT_STREQ(j.name, "Local");
    // A second connect is refused with the stored host.
    EXPECT_EQ(netsession.connect("elsewhere"), 0);
    EXPECT_STREQ(netsession.status, "Tavik/Net ERROR: Already connected to server 127.0.0.1");
}

TEST_F(Hostile, WelcomesThatAreRefused) {
    struct Case {
        const char *world;
        uint8_t slot, rev;
        const char *failure;
        uint8_t mode = 0, rate = 75;
    } cases[] = {
        {"../m2.map", 5, 8, "Error: Bad welcome from server, disconnecting"},
        {"/etc/passwd", 5, 8, "Error: Bad welcome from server, disconnecting"},
        {"nosuchmap", 5, 8, "Error: Bad welcome from server, disconnecting"},
        {"m2.map", 63, 8, "Error: Bad welcome from server, disconnecting"},
        {"m2.map", 0, 8, "Error: Server full (max clients=62)"},
        {"m2.map", 5, 7, "Error: Server using older protocol, disconnecting"},
        // A mode no game has (255 is 239 once the server's 16 is taken off),
        // and ship states due every frame.
        {"m2.map", 5, 8, "Error: Bad welcome from server, disconnecting", 255, 75},
        {"m2.map", 5, 8, "Error: Bad welcome from server, disconnecting", 9, 75},
        {"m2.map", 5, 8, "Error: Bad welcome from server, disconnecting", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.world) + " mode " + std::to_string(c.mode) + " rate " + std::to_string(c.rate));
        FakeServer fresh;
        serverport = fresh.listener->port;
        fresh.serve(welcomebytes(c.slot, c.world, c.rev, 1, c.mode, c.rate));
        EXPECT_EQ(netsession.connect("127.0.0.1"), 0) << c.world;
        fresh.wait();
        EXPECT_EQ(connected, 0) << c.world;
        EXPECT_STREQ(netsession.failure, c.failure) << c.world;
        EXPECT_EQ(netsession.connection, nullptr);
        ASSERT_TRUE(fresh.peer);
        EXPECT_TRUE(fresh.clientclosed()) << c.world;
        removeconnection(fresh.peer);
        EXPECT_FALSE(players[5]) << c.world;
    }
}

// A server that greets and never sends the welcome: the wait ends at its
// limit, pumping the window meanwhile, and closes the connection. The limit
// bounds the greeting too, so it leaves a busy machine time to greet first
// (the status line says the wait that ended was the welcome's); the welcome's
// own wait, timed from its first pump, ends well short of the session's
// default, however long the greeting took.
TEST_F(Hostile, WelcomeWaitTimesOutAndCloses) {
    const uint32_t limit = 4000;
    netsession.welcometimeoutms = int(limit);
    int pumped = 0;
    static int *counter;
    static uint32_t firstpump;
    counter = &pumped;
    netsession.pump = [] {
        if ((*counter)++ == 0) firstpump = platform::millis();
    };
    fake.serve({});
    uint32_t t0 = platform::millis();
    EXPECT_EQ(netsession.connect("127.0.0.1"), 0);
    uint32_t end = platform::millis();
    fake.wait();
    netsession.pump = nullptr;
    EXPECT_STREQ(netsession.status, "Tavik/Net: No welcome from server 127.0.0.1");
    EXPECT_GE(end - t0, limit);
    ASSERT_GT(pumped, 0);
    EXPECT_LT(end - firstpump, uint32_t(netwelcometimeoutms));
    EXPECT_STREQ(netsession.failure, "Server connection lost");
    EXPECT_EQ(connected, 0);
    EXPECT_TRUE(fake.clientclosed());
}

TEST_F(Hostile, GreetingReadTimesOutAndCloses) {
    // A listener that never greets: the kernel completes the connection, nobody speaks.
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
    ASSERT_EQ(listen(s, 1), 0);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr *>(&a), &len);
    serverport = ntohs(a.sin_port);
    netsession.welcometimeoutms = 300;
    uint32_t t0 = platform::millis();
    EXPECT_EQ(netsession.connect("127.0.0.1"), 0);
    EXPECT_LT(platform::millis() - t0, 3000u);
    EXPECT_EQ(connected, 0);
    int c = accept(s, nullptr, nullptr);
    ASSERT_GE(c, 0);
    char byte;
    pollfd p{c, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 2000), 1);
    EXPECT_EQ(recv(c, &byte, 1, 0), 0);  // the client closed its socket
    close(c);
    close(s);
}

// The session's pump is the only server here: it accepts and greets during
// the greeting wait (so that wait pumps), and once the client has answered
// it sends the welcome and lets the welcome wait's deadline pass before it
// returns. The welcome that came during the last pump is read, and the
// client joins. A second attempt started from the pump (as a menu's connect
// could be) is refused and leaves the first alone.
TEST_F(Hostile, WelcomeThatCameDuringTheLastPumpIsRead) {
    static Hostile *self;
    static int welcomed, nested;
    static std::string nestedstatus;
    static std::vector<uint8_t> welcome;
    self = this;
    welcomed = 0;
    nested = -1;
    welcome = welcomebytes(5, "m2.map");
    netsession.welcometimeoutms = 300;
    netsession.pump = [] {
        FakeServer &f = self->fake;
        if (nested < 0) {
            nested = netsession.connect("elsewhere");
            nestedstatus = netsession.status;
        }
        pollhandshakes(f.listener);
        if (!f.peer && fdisset(f.listener)) f.peer = acceptsocket(f.listener);
        if (welcomed || !f.peer || f.peer->pending) return;
        welcomed = 1;
        sendframe(f.peer, welcome.data(), int(welcome.size()));
        // The welcome wait began before the answer was read: step past its end.
        uint32_t past = platform::millis() + uint32_t(netsession.welcometimeoutms) + 1;
        EXPECT_TRUE(
            polluntil([past] { return int32_t(platform::millis() - past) >= 0; }, 10 * netsession.welcometimeoutms))
            << "the clock stood still";
    };
    int joined = netsession.connect("127.0.0.1");
    netsession.pump = nullptr;
    EXPECT_EQ(welcomed, 1) << "the pump never saw the client's greeting answer";
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(nestedstatus, "Tavik/Net ERROR: Already connecting to server 127.0.0.1");
    EXPECT_EQ(joined, 1) << netsession.status;
    EXPECT_EQ(connected, 1);
    EXPECT_EQ(myid, 5);
    EXPECT_STREQ(netsession.host, "127.0.0.1");
    // Once the attempt is over, a new one is judged afresh.
    EXPECT_EQ(netsession.connect("elsewhere"), 0);
    EXPECT_STREQ(netsession.status, "Tavik/Net ERROR: Already connected to server 127.0.0.1");
}

TEST_F(Hostile, BadMessagesAreDroppedAndTheClientGoesOn) {
    ASSERT_EQ(connectto(welcomebytes(5, "m2.map")), 1);
    std::vector<uint8_t> unterminatedjoin = {msg::idpacket, 9, 1, 2, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I'};
    std::vector<uint8_t> unterminatedname = {msg::namechange, 7, 'N', 'O', 'P', 'Q', 'R'};
    // Longer than a built message can be: written byte by byte.
    std::vector<uint8_t> bigportsync(4 + 4 * 6 * 200 + 1, 0);
    bigportsync[0] = msg::portsync;
    bigportsync[1] = 7;
    bigportsync[2] = 200;
    std::vector<uint8_t> bigpupsync = message(msg::pupsync, 7, 20, 0, std::vector<float>(1 + 6 * 20, 0.0f));
    std::vector<uint8_t> loosecount = message(msg::flagsync, 7, 255, 0, {0.0f, 0.0f, 0.0f});
    float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> state(18, 0.5f);
    state[17] = 0;
    state[4] = nan;
    std::vector<uint8_t> nanstate = message(msg::shippacket, 7, 9, 0, state);
    struct Case {
        const char *what;
        int tcp;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"join of slot 63", 1, message(msg::idpacket, 63, 1, 2, {0.0f})},
        {"join naming myid", 1, message(msg::idpacket, 5, 1, 2, {0.0f})},
        {"join with team 9", 1, message(msg::idpacket, 9, 1, 9, {0.0f})},
        {"join with class 99", 1, message(msg::idpacket, 9, 99, 2, {0.0f})},
        {"unterminated join name", 1, unterminatedjoin},
        {"unterminated new name", 1, unterminatedname},
        {"destroyed by slot 99", 1, message(msg::destroyed, 7, 99, 0)},
        {"destroyed from an empty slot", 1, message(msg::destroyed, 40, 7, 0)},
        {"flag 9 captured", 1, message(msg::flagcapture, 7, 9, 0)},
        {"power-up 19 grabbed", 1, message(msg::pupgrab, 7, 19, 0)},
        {"gate 30", 1, message(msg::teleport, 7, 30, 1)},
        {"sphere 9", 1, message(msg::teleport, 7, 1, 9)},
        {"team change to 9", 1, message(msg::teamchange, 7, 9, 0)},
        {"pupsync for 20 power-ups", 1, bigpupsync},
        {"flagsync announcing 255 loose flags", 1, loosecount},
        {"hit on entry 250", 0, message(msg::hittarget, 7, 250, 3)},
        {"hit on an empty slot", 0, message(msg::hittarget, 7, 33, 3)},
        {"hit code 99", 0, message(msg::hittarget, 7, 5, 99)},
        {"hit claimed by the local pilot", 0, message(msg::hittarget, 5, 7, 3)},
        {"portsync for 200 gates", 0, bigportsync},
        {"short portsync", 0, message(msg::portsync, 7, 3, 0, {1.0f})},
        {"ship state of the local pilot", 0, message(msg::shippacket, 5, 9, 0, std::vector<float>(18, 0.0f))},
        {"ship state with NaN", 0, nanstate},
        {"missile locked on a sphere entry", 0, message(msg::missile, 7, 255, 0, std::vector<float>(10, 0.0f))},
        {"shell slot 5", 0, message(msg::shellevent, 7, 5, 0, std::vector<float>(6, 0.0f))},
        {"score beyond an int", 0, message(msg::scorepacket, 7, 1, 1, {1e30f})},
        {"score of the local pilot", 0, message(msg::scorepacket, 5, 9, 9, {1000.0f})},
        {"unknown type", 0, message(2, 7, 0, 0)},
    };
    float x7 = players[7]->ship.position.x;
    for (const Case &c : cases) {
        int before = netsession.refused;
        deliver(c.tcp, c.bytes);
        EXPECT_EQ(netsession.refused, before + 1) << c.what;
        EXPECT_EQ(connected, 1) << c.what;
    }
    EXPECT_FALSE(players[9]);
    EXPECT_STREQ(players[7]->name, "Remote");
    EXPECT_EQ(players[7]->team, 3);
    EXPECT_EQ(players[7]->deaths, 0);
    EXPECT_EQ(players[7]->ship.position.x, x7);
    EXPECT_EQ(players[7]->score, 900);
    EXPECT_EQ(positions[playerentry(7)].state, float(statepresent));

    // A good message still works after all that.
    deliver(1, message(msg::teamchange, 7, 4, 0));
    EXPECT_EQ(players[7]->team, 4);
}

// A server that offers no UDP port: the client connects without a UDP
// socket, its datagrams fail to leave without ending anything, and what comes
// by TCP plays. But the server's pings come by UDP only, so the client hears
// nothing that says the server is there but a join or a kill by TCP, and
// 2,100 cs after the last of them its ping time-out ends the connection.
TEST_F(Hostile, ServerWithoutUdpPlaysByTcpUntilThePingTimeOut) {
    FakeServer tcponly(0);
    serverport = tcponly.listener->port;
    tcponly.serve(welcomebytes(5, "m2.map"));
    ASSERT_EQ(netsession.connect("127.0.0.1"), 1) << netsession.status;
    tcponly.wait();
    ASSERT_TRUE(tcponly.peer);
    EXPECT_EQ(netsession.connection->udp, -1);
    const int32_t welcomed = config.lastheard;
    updaterate = 10;
    // The frame loop's network steps, 20 cs a frame: ship states and scores
    // cannot leave, and that ends nothing.
    while (gametime + 20 <= welcomed + 2000) {
        gametime += 20;
        netsession.receive();
        netsession.sendscore();
        netsession.checktimeout();
        netsession.sendshipstate();
    }
    EXPECT_EQ(connected, 1);
    EXPECT_FALSE(sawhud("Disconnected from server"));

    // A team change plays, and says nothing of the server's presence.
    deliverfrom(tcponly, 1, message(msg::teamchange, 7, 4, 0));
    EXPECT_EQ(players[7]->team, 4);
    EXPECT_EQ(config.lastheard, welcomed);
    // A join does: the time-out counts from it.
    deliverfrom(tcponly, 1, {msg::idpacket, 9, 1, 2, 'N', 'e', 'w', 0});
    ASSERT_TRUE(players[9]);
    const int32_t joined = config.lastheard;
    EXPECT_EQ(joined, gametime);
    gametime = welcomed + netpingtimeout + 1;
    netsession.checktimeout();
    EXPECT_EQ(connected, 1);

    gametime = joined + netpingtimeout;
    netsession.checktimeout();
    EXPECT_EQ(connected, 1);
    gametime += 1;
    netsession.checktimeout();
    EXPECT_EQ(connected, 0);
    EXPECT_EQ(netsession.connection, nullptr);
    EXPECT_TRUE(sawhud("Tavik/Net|Disconnected from server (10-second ping timeout)"));
    EXPECT_TRUE(sawhud("Local|Disconnected from server"));
    removeconnection(tcponly.peer);
    tcponly.peer = nullptr;
}

TEST_F(Hostile, UdpOnlyFromTheServerAndEmptyDatagramsIgnored) {
    ASSERT_EQ(connectto(welcomebytes(5, "m2.map")), 1);
    ShipState s{};
    s.sender = 7;
    s.sequence = 40000;  // any first number is taken
    s.position[0] = 77.0f;
    s.forward[2] = -1.0f;
    s.up[1] = 1.0f;
    s.spherenum = 1;
    s.team = 3;
    static NetMessage m;
    int len = encodeshipstate(s, m);

    // The same datagram from another socket of this host is not the server's.
    int spoof = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(uint16_t(netsession.connection->ownudpport));
    int before = netsession.refused;
    sendto(spoof, m.data, size_t(len), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
    EXPECT_TRUE(polluntil([&] {
        netsession.receive();
        return netsession.refused == before + 1;
    }));
    close(spoof);
    EXPECT_NE(players[7]->ship.position.x, 77.0f);

    deliver(0, {});
    EXPECT_EQ(connected, 1);
    deliver(0, std::vector<uint8_t>(m.data, m.data + len));
    EXPECT_EQ(players[7]->ship.position.x, 77.0f);
    EXPECT_EQ(players[7]->ship.orientation.m[10], 1.0f);  // -forward in the third column

    // Late and repeated states are dropped and counted; the count of 16 bits
    // wraps. The session counts drops for the whole run, so only this test's
    // own count.
    int droppedbefore = netsession.droppedships;
    s.position[0] = 1.0f;
    for (uint16_t q : {uint16_t(39999), uint16_t(40000)}) {
        s.sequence = q;
        len = encodeshipstate(s, m);
        deliver(0, std::vector<uint8_t>(m.data, m.data + len));
    }
    EXPECT_EQ(netsession.droppedships - droppedbefore, 2);
    EXPECT_EQ(players[7]->ship.position.x, 77.0f);
}

// A ship state with every field a value of its own, through the encoder,
// the socket, the receiver's decoder and the apply layer: each field lands
// in its own place of the remote pilot, so one dropped or two swapped
// anywhere on the way shows.
TEST_F(Hostile, AShipStateReachesItsPilotWhole) {
    ASSERT_EQ(connectto(welcomebytes(5, "m2.map")), 1);
    Player *p = players[7];
    ASSERT_TRUE(p);
    ShipState s{};
    s.sender = 7;
    s.sequence = 0x1234;
    float value = 1.5f;
    for (float &c : s.controls) c = value++;
    for (float *v : {s.position, s.forward, s.up, s.motion})
        for (int k = 0; k < 3; k++) v[k] = value++;
    s.speed = value++;
    s.spherenum = 2;
    s.energy = -77;
    s.team = 5;
    ASSERT_NE(p->spherenum, 2);
    ASSERT_NE(p->team, 5);
    static NetMessage m;
    int len = encodeshipstate(s, m);
    deliver(0, std::vector<uint8_t>(m.data, m.data + len));

    for (int i = 0; i < 4; i++) EXPECT_EQ(p->controls[i], s.controls[i]) << "control " << i;
    const struct {
        const char *name;
        const Vector &got;
        const float *sent;
    } vectors[] = {{"position", p->ship.position, s.position},
                   {"forward", p->ship.forward, s.forward},
                   {"up", p->ship.up, s.up},
                   {"direction of motion", p->motion.forward, s.motion}};
    for (const auto &v : vectors) {
        EXPECT_EQ(v.got.x, v.sent[0]) << v.name;
        EXPECT_EQ(v.got.y, v.sent[1]) << v.name;
        EXPECT_EQ(v.got.z, v.sent[2]) << v.name;
    }
    EXPECT_EQ(p->ship.orientation.m[4], s.up[0]) << "the orientation's second column is up";
    EXPECT_EQ(p->ship.orientation.m[8], -s.forward[0]) << "and its third -forward";
    EXPECT_EQ(p->speed, s.speed);
    EXPECT_EQ(p->spherenum, 2);
    EXPECT_EQ(p->energy, -77.0f);
    EXPECT_EQ(p->team, 5);
    EXPECT_EQ(p->lastsequence, 0x1234);
}

// A pilot's counter runs for its whole program run: after a new welcome
// rebuilds the roster, the pilot's next state is taken whatever its number,
// even when its new record has the address of the one it replaces.
TEST_F(Hostile, ARebuiltRosterTakesThePilotsNextStateWhateverItsNumber) {
    ShipState s{};
    s.sender = 7;
    s.forward[2] = -1.0f;
    s.up[1] = 1.0f;
    s.spherenum = 1;
    s.team = 3;
    static NetMessage m;
    const int dropped = netsession.droppedships;
    for (uint16_t sequence : {uint16_t(10), uint16_t(40000)}) {
        if (connected) netsession.disconnect();
        if (fake.peer) removeconnection(fake.peer);
        fake.peer = nullptr;
        ASSERT_EQ(connectto(welcomebytes(5, "m2.map")), 1);
        ASSERT_TRUE(players[7]);
        s.sequence = sequence;
        s.position[0] = float(sequence);
        int len = encodeshipstate(s, m);
        deliver(0, std::vector<uint8_t>(m.data, m.data + len));
        EXPECT_EQ(players[7]->ship.position.x, float(sequence)) << "state " << sequence;
    }
    EXPECT_EQ(netsession.droppedships, dropped);
}

TEST_F(Hostile, ServerMessagesChangeTheWorld) {
    ASSERT_EQ(connectto(welcomebytes(5, "m2.map")), 1);
    deliver(1, message(msg::flagcapture, 7, 3, 0));
    EXPECT_EQ(flags[3].carrier, 7);
    EXPECT_EQ(players[7]->carriedflag, 3);
    deliver(1, message(msg::flagdrop, 7, 3, 1, {1, 2, 3, 0, 0, 1, 4}));
    EXPECT_EQ(flags[3].carrier, 0);
    EXPECT_EQ(players[7]->carriedflag, 0);
    EXPECT_EQ(flags[3].position.y, 2.0f);
    EXPECT_EQ(flags[3].flagspeed, 4.0f);

    deliver(1, message(msg::teleport, 7, 1, 2));
    EXPECT_EQ(players[7]->spherenum, 2);
    EXPECT_EQ(players[7]->ship.position.x, transports[1]->position.x);

    // A named pilot's name is cut to what the wire carries.
    std::vector<uint8_t> longname = {msg::namechange, 7};
    for (int i = 0; i < 40; i++) longname.push_back('x');
    longname.push_back(0);
    deliver(1, longname);
    EXPECT_EQ(strlen(players[7]->name), size_t(netpilotnamelength));
    EXPECT_TRUE(sawhud("Player 7|Changed name to xxx"));

    // A salvo of two missiles at the local pilot launches two, not five.
    hudlines().clear();
    deliver(0, message(msg::missile, 7, 5, 0, std::vector<float>(13, 0.5f)));
    int warnings = 0;
    for (const std::string &l : hudlines()) warnings += l == "WARNING|MISSILES LOCKED AND FIRED -- EVADE";
    EXPECT_EQ(warnings, 2);
    deliver(0, message(msg::shellevent, 7, 2, 0, {0, 0, -1, 3, 4, 5}));
    EXPECT_NE(players[7]->ship.shells[2].state, 0);
    EXPECT_EQ(players[7]->ship.position.x, 3.0f);

    deliver(0, message(msg::scorepacket, 7, 3, 1, {-250.7f}));
    EXPECT_EQ(players[7]->score, -250);
    EXPECT_EQ(players[7]->kills, 3);

    // A flagsync with one loose flag that moves: exactly its words are read.
    std::vector<float> words = {0, 0, 0, 2.0f, 10, 11, 12, 3.0f, 0, 0, 1};
    uint8_t pairs[12] = {0, 0, 0, 7, 4, 0, 0, 0, 0, 0, 0, 0};  // flag 2 carried by 7, flag 3 damage 4
    for (int w = 0; w < 3; w++) {
        uint32_t u = getu32(pairs + 4 * w);
        std::memcpy(&words[size_t(w)], &u, 4);
    }
    deliver(1, message(msg::flagsync, 7, 1, 7, words));
    EXPECT_EQ(flags[2].carrier, 7);
    EXPECT_EQ(players[7]->carriedflag, 2);
    EXPECT_EQ(flags[3].basedamage, 4);
    EXPECT_EQ(flags[2].position.x, 10.0f);
    EXPECT_EQ(flags[2].forward.z, 1.0f);
    EXPECT_EQ(itguy, 7);

    deliver(1, message(msg::endcombat, 7, 0, 0));
    EXPECT_EQ(betweenlevels, 1);
    EXPECT_EQ(players[7]->spherenum, 0);
    EXPECT_EQ(config.paused, 1);
    deliver(1, message(msg::continuecombat, 7, 0, 0));
    EXPECT_EQ(betweenlevels, 0);
    EXPECT_EQ(config.paused, 0);
    EXPECT_EQ(players[7]->score, 0);

    deliver(1, {msg::leftgame, 7, 0, 0});
    EXPECT_FALSE(players[7]);
    EXPECT_TRUE(sawhud("Left game with 0 kills"));
}

// A pilot who joins while the results are shown starts the next level, and
// the level is flown: the same path as continuecombat, so the world steps
// again. In tag the local it-player's timed score counts from that start,
// not from the end of the level before.
TEST_F(Hostile, JoinBetweenLevelsStartsTheNextLevelInFlight) {
    fillvehicletables();
    ASSERT_EQ(connectto(welcomebytes(5, "m2.map", 8, 1, modetag)), 1);
    deliver(1, {msg::flagcapture, 5, tagflag, 0});
    ASSERT_EQ(itguy, 5);
    updateworld();  // the level flown up to its end
    deliver(1, message(msg::endcombat, 7, 0, 0));
    ASSERT_EQ(betweenlevels, 1);
    ASSERT_EQ(config.paused, 1);
    ASSERT_EQ(players[5]->spherenum, 0);
    config.menuactive = 1;
    gametime += 2000;  // the results are shown for 20 s
    std::vector<uint8_t> join = {msg::idpacket, 9, 1, 2, 'N', 'e', 'w', 0};
    deliver(1, join);
    ASSERT_TRUE(players[9]);
    EXPECT_EQ(betweenlevels, 0);
    EXPECT_EQ(config.paused, 0);
    EXPECT_EQ(config.menuactive, 0);
    EXPECT_NE(players[5]->spherenum, 0);  // respawned out of the results' sphere 0
    EXPECT_EQ(players[7]->score, 0);

    int32_t start = gametime;
    for (int32_t at : {0, 250, 500}) {
        gametime = start + at;
        updateworld();
        EXPECT_EQ(players[5]->score, 0) << at << " cs into the level";
    }
    gametime = start + 501;
    updateworld();
    EXPECT_EQ(players[5]->score, -500);
}

// The server goes after a tag level's results were shown for 20 s: the
// it-pilot flies on offline, and his timed score counts from the moment he
// flies again, not from the level's end.
TEST_F(Hostile, LostServerOnTheResultsStartsTheItClockAfresh) {
    fillvehicletables();
    ASSERT_EQ(connectto(welcomebytes(5, "m2.map", 8, 1, modetag)), 1);
    deliver(1, {msg::flagcapture, 5, tagflag, 0});
    ASSERT_EQ(itguy, 5);
    updateworld();
    deliver(1, message(msg::endcombat, 7, 0, 0));
    ASSERT_EQ(betweenlevels, 1);
    int32_t score = players[5]->score;
    gametime += 2000;  // the results are shown for 20 s
    removeconnection(fake.peer);
    fake.peer = nullptr;
    ASSERT_TRUE(polluntil([] {
        netsession.receive();
        return !connected;
    }));
    ASSERT_EQ(config.paused, 0);
    int32_t start = gametime;
    for (int32_t at : {0, 500}) {
        gametime = start + at;
        updateworld();
        EXPECT_EQ(players[5]->score, score) << at << " cs after the loss";
    }
    gametime = start + 501;
    updateworld();
    EXPECT_EQ(players[5]->score, score - 500);
}

// The server goes while the results are shown: no next level will end the
// pause the level's end put on, so the lost connection ends it and the
// pilot flies on. A pause of his own (the Pause key, before the end or
// during the results) stays, and so does one in the menu. Whichever, he is
// back in sphere 1 out of the results' holding sphere, and the scores stay
// as the results showed them.
TEST_F(Hostile, LostServerOnTheResultsEndsOnlyTheResultsPause) {
    const struct {
        const char *what;
        int pausebefore;  // Pause presses in flight, before the level ends
        int pauseafter;   // Pause presses on the results
        int menu;         // the menu is up when the server goes
        int paused;       // paused after the loss
    } cases[] = {
        {"the results alone", 0, 0, 0, 0},
        {"Pause pressed in flight", 1, 0, 0, 1},
        {"Pause pressed twice on the results", 0, 2, 0, 1},
        {"Pause pressed once on the results", 0, 1, 0, 0},
        {"in the menu", 0, 0, 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        FakeServer server;
        ASSERT_TRUE(server.listener) << socketerror;
        serverport = server.listener->port;
        server.serve(welcomebytes(5, "m2.map"));
        ASSERT_EQ(netsession.connect("127.0.0.1"), 1);
        server.wait();
        config.paused = 0;
        config.menuactive = c.menu;
        for (int i = 0; i < c.pausebefore; i++) keydown(vkpause, 0);
        deliverfrom(server, 1, message(msg::endcombat, 7, 0, 0));
        ASSERT_EQ(config.paused, 1);
        for (int i = 0; i < c.pauseafter; i++) keydown(vkpause, 0);
        removeconnection(server.peer);
        server.peer = nullptr;
        ASSERT_TRUE(polluntil([] {
            netsession.receive();
            return !connected;
        }));
        EXPECT_TRUE(sawhud("Local|Disconnected from server"));
        EXPECT_EQ(betweenlevels, 0);
        EXPECT_EQ(config.paused, c.paused);
        EXPECT_EQ(players[5]->spherenum, 1);
        EXPECT_EQ(players[7]->score, 900);
        hudlines().clear();
    }
    config.menuactive = 0;
    config.paused = 0;
}

// What the server sends in its own name, byte for byte as it builds it, is
// taken: its short forms name the pilot they are about, but its end of a
// level (the time limit ran out) names slot 0, which holds no pilot, as its
// ping does. Any other message naming a slot without a pilot is refused,
// whatever its form.
TEST_F(Hostile, WhatTheServerSaysInItsOwnNameIsTaken) {
    ASSERT_EQ(connectto(welcomebytes(5, "m2.map")), 1);
    struct Refused {
        const char *what;
        std::vector<uint8_t> bytes;
    } refused[] = {
        {"end of combat from the empty slot 40", message(msg::endcombat, 40, 0, 0)},
        {"the short end of combat naming the empty slot 40", {msg::endcombat, 40}},
        {"continue combat naming slot 0", message(msg::continuecombat, 0, 0, 0)},
        {"slot 0 left the game", {msg::leftgame, 0, 0, 0}},
        {"slot 0 is the it-player", {msg::flagcapture, 0, 5, 0}},
        {"slot 0 changes team", {msg::teamchange, 0, 4}},
    };
    for (const Refused &c : refused) {
        int before = netsession.refused;
        deliver(1, c.bytes);
        EXPECT_EQ(netsession.refused, before + 1) << c.what;
        EXPECT_EQ(betweenlevels, 0) << c.what;
    }
    int before = netsession.refused;
    deliver(1, {msg::teamchange, 7, 4});
    EXPECT_EQ(players[7]->team, 4);
    deliver(1, {msg::flagcapture, 7, 5, 0});
    EXPECT_EQ(flags[5].carrier, 7);
    netmaster = 0;
    deliver(0, {msg::netmaster, 5, 0, 0});
    EXPECT_EQ(netmaster, 5);
    netmaster = 0;
    deliver(1, {msg::netmaster, 5, 0, 0});
    EXPECT_EQ(netmaster, 5);

    deliver(1, {msg::endcombat, 0});
    EXPECT_EQ(betweenlevels, 1);
    EXPECT_EQ(endcombattime, gametime);
    EXPECT_EQ(config.paused, 1);
    EXPECT_EQ(players[5]->spherenum, 0);
    EXPECT_EQ(players[7]->spherenum, 0);

    deliver(1, {msg::leftgame, 7, 0, 0});
    EXPECT_FALSE(players[7]);
    // Every datagram above was followed by the server's ping {9, 0}, answered.
    EXPECT_EQ(netsession.refused, before);
}

// The next message the client sent by TCP (0 when none came within the limit).
int takeframe(FakeServer &fake, uint8_t *buf, int size, int timeoutms = 5000) {
    int n = 0;
    return polluntil(
               [&] {
                   pollhandshakes(fake.listener);
                   n = recvframe(fake.peer, buf, size);
                   return n != 0;
               },
               timeoutms)
               ? n
               : 0;
}

int takedatagram(FakeServer &fake, uint8_t *buf, int size, int timeoutms = 5000) {
    int n = 0;
    return polluntil(
               [&] {
                   sockaddr_in from{};
                   n = recvudp(fake.peer, buf, size, &from);
                   return n > 0;
               },
               timeoutms)
               ? n
               : 0;
}

// Every datagram that waits is taken in the frame it arrives, in arrival
// order (a full battle's ship states would otherwise queue behind the frame
// rate, and the ping answer behind them); a flood is taken a bounded number
// per frame.
TEST_F(Hostile, EveryWaitingDatagramIsTakenInTheFrame) {
    ASSERT_EQ(connectto(welcomebytes(5, "m2.map")), 1);
    // Room in the client's socket for a flood past the bound.
    int room = 4 << 20;
    ASSERT_EQ(setsockopt(netsession.connection->udp, SOL_SOCKET, SO_RCVBUFFORCE, &room, sizeof room), 0);
    static uint8_t buf[netmaxmessage];
    ASSERT_GT(takeframe(fake, buf, sizeof buf), 0);  // the join

    auto state = remoteshipstate;

    // Sixty ship states, then a ping: one frame applies them all in order
    // and answers the ping.
    for (uint16_t q = 1; q <= 60; q++) {
        std::vector<uint8_t> d = state(q);
        sendudpraw(fake.peer, d.data(), int(d.size()));
    }
    const uint8_t ping[2] = {msg::ping, 0};
    sendudpraw(fake.peer, ping, 2);
    const uint32_t statecost = datagramcost(fake.peer->udp, 77);
    const uint32_t pingcost = datagramcost(fake.peer->udp, 2);
    ASSERT_TRUE(polluntil([&] { return queuedbytes(netsession.connection->udp) >= 60 * statecost + pingcost; }));
    int refused = netsession.refused;
    int dropped = netsession.droppedships;
    netsession.receive();
    EXPECT_EQ(players[7]->ship.position.x, 60.0f);
    EXPECT_EQ(netsession.droppedships, dropped);
    EXPECT_EQ(netsession.refused, refused);
    int n = takedatagram(fake, buf, sizeof buf);
    ASSERT_EQ(n, 5);
    EXPECT_EQ(buf[0], msg::ping);
    EXPECT_EQ(buf[1], 5);

    // A flood: one frame takes the bound, the next the rest.
    const int flood = netdatagramsperframe + 44;
    for (int q = 1; q <= flood; q++) {
        std::vector<uint8_t> d = state(uint16_t(100 + q));
        sendudpraw(fake.peer, d.data(), int(d.size()));
    }
    ASSERT_TRUE(polluntil([&] { return queuedbytes(netsession.connection->udp) >= flood * statecost; }));
    netsession.receive();
    EXPECT_EQ(players[7]->ship.position.x, float(100 + netdatagramsperframe));
    netsession.receive();
    EXPECT_EQ(players[7]->ship.position.x, float(100 + flood));
    EXPECT_EQ(netsession.droppedships, dropped);
    EXPECT_EQ(connected, 1);
}

// A -connect start: once the welcome is handled the local pilot flies for
// the configured team (the one its join announced), unless the server
// assigns teams, and in the team modes it respawns where its team starts.
TEST_F(Hostile, ConnectAtStartFliesForTheConfiguredTeam) {
    static int respawns;
    const struct {
        uint8_t mode;  // as the welcome carries it: 16 added = the server assigns teams
        int team;      // the local pilot's team afterwards
        int respawns;
        const char *hudline;
    } cases[] = {
        {0, 3, 0, "127.0.0.1|Server connect at echo 75 game type 0"},
        {1, 3, 1, "127.0.0.1|Server connect at echo 75 game type 1"},
        {8, 3, 1, "127.0.0.1|Server connect at echo 75 game type 8"},
        {4, 3, 0, "127.0.0.1|Server connect at echo 75 game type 4"},
        {17, 4, 1, "127.0.0.1|Server connect at echo 75 game type 1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.mode));
        if (connected) netsession.disconnect();
        if (fake.peer) removeconnection(fake.peer);
        fake.peer = nullptr;
        hudlines().clear();
        frontend = FrontEnd();
        frontend.menuinput = 0;
        respawns = 0;
        worldhooks.localrespawn = [](int) { respawns++; };
        config.team = 3;
        // The server's roster names the local slot too, with team 4: only
        // an assigning server's team counts.
        static Welcome w;
        std::memset(&w, 0, sizeof w);
        w.slot = 5;
        w.updaterate = 75;
        w.serverrev = 8;
        w.spherenum = 1;
        w.teammode = c.mode;
        w.netmaster = 5;
        w.maxclients = 62;
        std::snprintf(w.world, sizeof w.world, "%s", "m2.map");
        w.numnames = 1;
        w.names[0].id = 5;
        w.names[0].shiptype = 1;
        w.names[0].team = 4;
        w.names[0].spherenum = 1;
        std::snprintf(w.names[0].name, sizeof w.names[0].name, "%s", "Local");
        static NetMessage m;
        int len = encodewelcome(w, m);
        fake.serve(std::vector<uint8_t>(m.data, m.data + len));
        std::snprintf(connecthost, sizeof connecthost, "%s", "127.0.0.1");
        portoption = fake.listener->port;
        connectatstart();
        fake.wait();
        ASSERT_EQ(connected, 1) << netsession.status;
        ASSERT_TRUE(players[5]);
        EXPECT_EQ(players[5]->team, c.team);
        // createplayer places the new record once; the team modes place it again.
        EXPECT_EQ(respawns, 1 + c.respawns);
        uint8_t join[256];
        ASSERT_GT(takeframe(fake, join, sizeof join), 4);
        EXPECT_EQ(join[0], msg::idpacket);
        EXPECT_EQ(join[3], 3) << "the join carries the configured team";
        // The front end's status line says so in blue, and its menu takes
        // clicks again (for when the pilot opens it).
        EXPECT_STREQ(frontend.statustext, "Connected to server");
        EXPECT_EQ(frontend.statuscolour[0], 0.0f);
        EXPECT_EQ(frontend.statuscolour[1], 0.0f);
        EXPECT_EQ(frontend.statuscolour[2], 1.0f);
        EXPECT_EQ(frontend.menuinput, 1);
        EXPECT_TRUE(sawhud("127.0.0.1|Connected to server"));
        EXPECT_TRUE(sawhud(c.hudline));
    }
    connecthost[0] = 0;
}

// A -connect that fails says why, on the HUD of the empty cockpit and in the
// front end's status line: not only "Disconnected from server".
TEST_F(Hostile, FailedConnectAtStartShowsTheReason) {
    // A port where nobody listens.
    int closed = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(closed, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    getsockname(closed, reinterpret_cast<sockaddr *>(&a), &len);
    const struct {
        int serve;
        std::vector<uint8_t> welcome;
        std::string reason;
    } cases[] = {
        {1, welcomebytes(0, "m2.map"), "Error: Server full (max clients=62)"},
        {1, welcomebytes(5, "m2.map", 7), "Error: Server using older protocol, disconnecting"},
        {1, welcomebytes(5, "m2.map", 8, 1, 255), "Error: Bad welcome from server, disconnecting"},
        {0, {}, "Error connecting socket to 127.0.0.1 " + std::to_string(ntohs(a.sin_port)) + ", errno="},
    };
    std::snprintf(connecthost, sizeof connecthost, "%s", "127.0.0.1");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reason);
        hudlines().clear();
        frontend = FrontEnd();
        FakeServer fresh;
        portoption = c.serve ? fresh.listener->port : ntohs(a.sin_port);
        if (c.serve) fresh.serve(c.welcome);
        connectatstart();
        fresh.wait();
        if (fresh.peer) removeconnection(fresh.peer);
        fresh.peer = nullptr;
        EXPECT_EQ(connected, 0);
        int shown = 0;
        for (const std::string &l : hudlines()) shown += l.rfind("127.0.0.1|" + c.reason, 0) == 0;
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(std::string(frontend.statustext).rfind(c.reason, 0), 0u) << frontend.statustext;
        EXPECT_EQ(frontend.statuscolour[0], 1.0f) << "in red";
        EXPECT_EQ(frontend.statuscolour[2], 0.0f);
    }
    close(closed);
    connecthost[0] = 0;
}

TEST_F(Hostile, SendersBuildWhatTheWireCarries) {
    ASSERT_EQ(connectto(welcomebytes(5, "m2.map")), 1);
    static uint8_t buf[netmaxmessage];
    ASSERT_GT(takeframe(fake, buf, sizeof buf), 0);  // the join

    // flagsync with no loose flag: the twelve bytes of pairs only.
    teammode = modeflaggame;
    flags[2].carrier = 7;
    flags[3].basedamage = 9;
    netsession.sendflagsync();
    int n = takeframe(fake, buf, sizeof buf);
    ASSERT_EQ(n, 17);
    EXPECT_EQ(buf[0], msg::flagsync);
    EXPECT_EQ(buf[1], 5);
    EXPECT_EQ(buf[2], 0);
    EXPECT_EQ(buf[4 + 2 * 1 + 1], 7);  // flag 2's carrier
    EXPECT_EQ(buf[4 + 2 * 2], 9);      // flag 3's damage
    // A loose moving flag adds its number, position, speed and direction.
    flags[4].flagsphere = 1;
    flags[4].flagspeed = 2.0f;
    netsession.sendflagsync();
    n = takeframe(fake, buf, sizeof buf);
    EXPECT_EQ(n, 4 * 12 + 1);
    EXPECT_EQ(buf[2], 1);
    EXPECT_EQ(getf32(buf + 16), 4.0f);

    // In conversion with everybody on one team the netmaster ends the level instead.
    teammode = modeconversion;
    playercount = 2;
    players[7]->team = players[5]->team;
    netsession.sendflagsync();
    n = takeframe(fake, buf, sizeof buf);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(buf[0], msg::endcombat);

    // Ship states count on and carry the pilot's flight; an observer sends
    // none, but its clock moves.
    teammode = modefree;
    updaterate = 10;
    Player *me = players[5];
    for (int i = 0; i < 4; i++) me->controls[i] = 0.5f * float(i + 1);
    me->ship.position = Vector(1, 2, 3);
    me->ship.forward = Vector(0, 0, -1);
    me->ship.up = Vector(0, 1, 0);
    me->motion.forward = Vector(1, 0, 0);
    me->speed = 6.5f;
    me->energy = 300.0f;
    uint16_t first = netsession.shipsequence;
    for (int k = 0; k < 2; k++) {
        gametime += 20;
        netsession.sendshipstate();
        n = takedatagram(fake, buf, sizeof buf);
        ASSERT_EQ(n, 77);
        EXPECT_EQ(buf[0], msg::shippacket);
        EXPECT_EQ(buf[2] | (buf[3] << 8), uint16_t(first + k));
    }
    ShipState sent;
    ASSERT_TRUE(decodeshipstate(buf, n, sent));
    EXPECT_EQ(sent.sender, 5);
    for (int i = 0; i < 4; i++) EXPECT_EQ(sent.controls[i], me->controls[i]);
    const float want[4][3] = {{1, 2, 3}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}};
    const float *got[4] = {sent.position, sent.forward, sent.up, sent.motion};
    for (int v = 0; v < 4; v++)
        for (int k = 0; k < 3; k++) EXPECT_EQ(got[v][k], want[v][k]) << v << " " << k;
    EXPECT_EQ(sent.speed, 6.5f);
    EXPECT_EQ(sent.spherenum, uint8_t(me->spherenum));
    EXPECT_EQ(sent.energy, int8_t(300 & 0xff));  // the low byte, as the wire has always carried it
    EXPECT_EQ(sent.team, me->team);
    config.nosend = 1;
    gametime += 20;
    netsession.sendshipstate();
    EXPECT_EQ(config.lastshipsend, gametime);
    EXPECT_EQ(takedatagram(fake, buf, sizeof buf, 200), 0);
    config.nosend = 0;

    // The victim's own death: the HUD line names the killer, the message carries it.
    positions[playerentry(5)].lasthit = 7.0f;
    netsession.senddestroyed();
    n = takeframe(fake, buf, sizeof buf);
    ASSERT_EQ(n, 5);
    EXPECT_EQ(buf[0], msg::destroyed);
    EXPECT_EQ(buf[2], 7);
    EXPECT_TRUE(sawhud("Local|You were killed by Remote"));
    EXPECT_EQ(players[7]->kills, 3);  // 2 from the roster, 1 now
}

// ---------------------------------------------------------------------------
// The apply layer's own rules.
// ---------------------------------------------------------------------------

TEST(NetApply, SequenceNumbersWrap) {
    EXPECT_TRUE(sequencenewer(10, 9));
    EXPECT_FALSE(sequencenewer(7, 9));
    EXPECT_FALSE(sequencenewer(9, 9));
    EXPECT_TRUE(sequencenewer(0, 65535));
    EXPECT_TRUE(sequencenewer(5, 65530));
    EXPECT_FALSE(sequencenewer(65530, 5));
}

TEST(NetApply, FloatToIntRefusesWhatCannotConvert) {
    int v = -1;
    EXPECT_TRUE(floattoint(12.9f, 0, 62, &v));
    EXPECT_EQ(v, 12);
    EXPECT_TRUE(floattoint(-3.7f, -10, 10, &v));
    EXPECT_EQ(v, -3);
    EXPECT_FALSE(floattoint(63.0f, 0, 62, &v));
    EXPECT_FALSE(floattoint(-1.0f, 0, 62, &v));
    EXPECT_FALSE(floattoint(std::numeric_limits<float>::quiet_NaN(), 0, 62, &v));
    EXPECT_FALSE(floattoint(std::numeric_limits<float>::infinity(), 0, 62, &v));
    EXPECT_FALSE(floattoint(3e38f, INT32_MIN / 2, INT32_MAX / 2, &v));
}

}  // namespace
