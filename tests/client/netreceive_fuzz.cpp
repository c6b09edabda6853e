// libFuzzer target: the client's receiver. A joined session in a small world
// (three spheres, gates, power-ups, two remote pilots) takes each input as a
// run of messages from the server: byte 0 picks TCP or UDP, byte 1 the
// length of the message that follows. The world is rebuilt every so often so
// that the runs do not drift into a world with nobody in it.
#include <cstdint>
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
    "SPHERES 3\n"
    "sky0.ttx 0 1 1.0 300.0 0\n"
    "sky1.ttx 1 0 1.0 300.0 0\n"
    "sky2.ttx 2 0 1.0 300.0 1\n"
    "ROCKS 1\n40 0 0 5 1 0\n"
    "TRANSPORTS 3\n"
    "100 0 0 1 1 1 0 0\n"
    "-100 0 0 2 0 0 1 0\n"
    "0 100 0 1 0 0 0 1\n"
    "POWERUPS 2\n"
    "50 50 0 1 1 0 1\n"
    "-50 50 0 1 2 0 1\n";

int runs = 0;

void buildworld() {
    resetworld();
    fillvehicletables();
    loadmaptext("fuzz", maptext, sizeof maptext - 1);
    myid = 5;
    for (int slot : {5, 7, 9}) {
        createplayer(slot, 1);
        players[slot]->setteam(slot % 7);
        players[slot]->setsphere(1);
    }
    connected = 1;
    netsession.joined = 1;
    netsession.connection = nullptr;  // answers go nowhere
    teammode = modefree;
    gametime = 100000;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (runs++ % 500 == 0) buildworld();
    teammode = size > 0 ? uint8_t(data[0] >> 4) % 9 : 0;
    size_t at = 0;
    while (at + 2 <= size) {
        int tcp = data[at] & 1;
        size_t len = data[at + 1];
        at += 2;
        if (len > size - at) len = size - at;
        netsession.in.load(data + at, int(len));
        netsession.handle(tcp);
        at += len;
        gametime += 7;
        // The end of a level and kills may empty the world: keep pilots in it.
        if (!players[7] || !players[5]) buildworld();
        connected = 1;
    }
    return 0;
}
