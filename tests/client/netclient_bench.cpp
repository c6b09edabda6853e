// Benchmarks of the client's per-frame network path: a ship state checked
// and applied by the receiver, and the local ship state built and sent by
// UDP on loopback.
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "client/config/pilotconfig.h"
#include "client/net/netsession.h"
#include "world/hooks.h"
#include "world/mapfile.h"
#include "world/player.h"
#include "world/tables.h"
#include "world/vehicles.h"

namespace {

const char maptext[] =
    "SPHERES 2\n"
    "sky0.ttx 0 1 1.0 300.0 0\n"
    "sky1.ttx 1 0 1.0 300.0 0\n";

void buildworld() {
    resetworld();
    fillvehicletables();
    loadmaptext("bench", maptext, sizeof maptext - 1);
    myid = 1;
    for (int slot = firstpilot; slot <= lastpilot; slot++) {
        createplayer(slot, slot % 6);
        players[slot]->setsphere(1);
    }
    connected = 1;
    netsession.joined = 1;
    gametime = 100000;
}

int shipstate(uint16_t sequence, int sender, NetMessage &m) {
    ShipState s{};
    s.sender = uint8_t(sender);
    s.sequence = sequence;
    s.position[0] = float(sequence);
    s.forward[2] = -1.0f;
    s.up[1] = 1.0f;
    s.speed = 3.0f;
    s.spherenum = 1;
    s.team = 2;
    return encodeshipstate(s, m);
}

void BM_ApplyShipState(benchmark::State &state) {
    buildworld();
    static NetMessage m;
    uint16_t sequence = 0;
    int sender = 2;
    for (auto _ : state) {
        int len = shipstate(++sequence, sender, m);
        netsession.in.load(m.data, len);
        netsession.handle(0);
        if (++sender > lastpilot) sender = 2;
    }
    benchmark::DoNotOptimize(players[2]->ship.position.x);
}
BENCHMARK(BM_ApplyShipState);

void BM_SendShipState(benchmark::State &state) {
    buildworld();
    config.nosend = 0;
    updaterate = 0;
    // A UDP socket on loopback stands for the server; what arrives there is
    // drained now and then so the socket's buffer never fills.
    int server = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(server, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(server, reinterpret_cast<sockaddr *>(&a), &len);
    static NetConnection conn;
    conn.udp = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    conn.haspeerudp = 1;
    conn.peerudp = a;
    netsession.connection = &conn;
    uint8_t sink[256];
    int n = 0;
    for (auto _ : state) {
        gametime++;
        netsession.sendshipstate();
        if (++n % 64 == 0)
            while (recv(server, sink, sizeof sink, 0) > 0) {
            }
    }
    netsession.connection = nullptr;
    close(conn.udp);
    close(server);
    benchmark::DoNotOptimize(netsession.shipsequence);
}
BENCHMARK(BM_SendShipState);

}  // namespace

BENCHMARK_MAIN();
