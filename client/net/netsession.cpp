#include "client/net/netsession.h"

#include <poll.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "client/config/dprint.h"
#include "client/config/pilotconfig.h"
#include "client/net/netapply.h"
#include "platform/clock.h"
#include "world/events.h"
#include "world/flag.h"
#include "world/hooks.h"
#include "world/mapfile.h"
#include "world/player.h"
#include "world/rock.h"
#include "world/tables.h"
#include "world/vehicles.h"

NetSession netsession;
NetRecorder netrecorder = {
    [](int) {}, [](int, const char *) {}, [](int, const char *) {}, [](int) {}, [](int) {}, [](int, const float *) {},
    [](int) {}};
int32_t serverport = defaultgameport;
uint8_t updaterate = netdefaultupdaterate;
uint8_t autopositioning = 0;
int32_t lastpupsync = 0, lastportsync = 0, lastflagsync = 0;
int32_t endcombattime = 0;
uint8_t levelendpause = 0;

namespace {

constexpr int eventallgatesopen = 72;
constexpr int teamsbyserver = 16;  // added to the welcome's mode when the server assigns teams

int teamflagmode() {
    return teammode == modeteamgame || teammode == modeconversion || teammode == modeteamspawn ||
           teammode == modeflaggame;
}

// The local pilot's name for HUD lines, also before its record exists.
const char *localname() { return occupiedpilot(myid) ? players[myid]->name : config.pilotname; }

// Places the it-mark of tag or RuVOZAV on the it-player alone.
void setitmark(int mark) {
    for (int n = 1; n < numflags; n++) {
        flags[n].flagsphere = 0;
        flags[n].homesphere = 0;
        flags[n].carrier = 0;
    }
    for (int s = firstpilot; s <= lastpilot; s++)
        if (players[s]) players[s]->carriedflag = 0;
    flags[mark].setcarrier(itguy);
    flags[mark].flagspeed = 0.0f;
    if (occupiedpilot(itguy)) {
        players[itguy]->carriedflag = mark;
        worldhooks.teamcolour(mark, players[itguy]->flagcolour);
    }
}

// One roster entry of the welcome. An entry that names a class, team or
// sphere the world does not have is left out whole.
void applyrosterentry(const NameEntry &e) {
    int id = e.id;
    if (!validpilot(id) || !validteam(e.team)) return;
    int sphereok = e.spherenum == 0 || loadedsphere(e.spherenum);
    if (id == myid) {
        if (autopositioning) players[id]->setteam(e.team);
        players[id]->pingtime = int8_t(e.pingtime);
    } else if (players[id]) {
        if (!validclass(e.shiptype) || !sphereok) return;
        Player *p = players[id];
        p->shiptype = e.shiptype;
        p->kills = e.kills;
        p->setname(e.name);
        p->setteam(e.team);
        p->setsphere(e.spherenum);
        p->score = e.score;
        p->pingtime = int8_t(e.pingtime);
    } else {
        if (!validclass(e.shiptype) || !sphereok || !createplayer(id, e.shiptype)) return;
        newshiprecord(id);
        Player *p = players[id];
        p->pingtime = int8_t(e.pingtime);
        p->kills = e.kills;
        p->setteam(e.team);
        p->setsphere(e.spherenum);
        p->score = e.score;
        p->setname(e.name);
    }
    int f = e.flag;
    if (f >= 1 && f < numflags) {
        std::printf("gave flag %d to %d\n", f, id);
        flags[f].setcarrier(id);
        flags[f].flagspeed = 0.0f;
        players[id]->carriedflag = f;
        worldhooks.teamcolour(f, players[id]->flagcolour);
    }
}

// The socket layer's reason as a line for the player: one line, starting
// with "Error" like the other failures of a connection attempt.
void keepsocketfailure(char *out, size_t size) {
    char reason[sizeof socketerror];
    std::snprintf(reason, sizeof reason, "%s", socketerror);
    reason[std::strcspn(reason, "\r\n")] = 0;
    std::snprintf(out, size, std::strncmp(reason, "Error", 5) ? "Error: %s" : "%s", reason);
}

// The welcome's game mode (16 added when the server assigns teams) names
// one of ours, and ship states are due after some time, not every frame.
int playablewelcome(const Welcome &w) {
    int mode = w.teammode >= teamsbyserver ? w.teammode - teamsbyserver : w.teammode;
    return validgamemode(mode) && w.updaterate > 0;
}

}  // namespace

NetSession::NetSession()
    : joined(0),
      host{},
      status{},
      shipsequence(0),
      connection(nullptr),
      droppedships(0),
      serverrev(0),
      scratch(0),
      nametext{},
      eventtext{},
      cannonpos{},
      maxclients(0),
      lastscoresend(0),
      scoreinterval(netscoreinterval),
      failure{},
      welcometimeoutms(netwelcometimeoutms),
      pump(nullptr),
      enterflight(enterflightstate),
      refused(0),
      verbose(0),
      connecting(0) {
    config.lastshipsend = 0;
}

void NetSession::setstatus(const char *format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(status, sizeof status, format, args);
    va_end(args);
}

void NetSession::disconnectsteps() {
    int results = betweenlevels;
    betweenlevels = 0;
    // No next level will come to end the results' pause; one in the menu
    // stays until the menu closes.
    if (levelendpause && !config.menuactive) config.paused = 0;
    levelendpause = 0;
    if (connection) closeconnection(connection);
    connection = nullptr;
    worldhooks.hudmessage(localname(), "Disconnected from server");
    netmaster = 0;
    lastpupsync = lastflagsync = lastportsync = 0;
    connected = 0;
    // No next level will take the pilot out of the results' dark holding
    // sphere: he flies on in the map, as after a server lost in flight.
    // Offline by now, so his respawn keeps him in sphere 1 (outside the
    // team modes' own spheres). The scores stay as the results showed them.
    if (results) leaveresults();
}

void NetSession::disconnect() { disconnectsteps(); }

void NetSession::checktimeout() {
    if (!connected || gametime - config.lastheard <= netpingtimeout) return;
    worldhooks.hudmessage("Tavik/Net", "Disconnected from server (10-second ping timeout)");
    disconnectsteps();
}

void enterflightstate() {
    betweenlevels = 0;
    config.paused = 0;
    config.menuactive = 0;
    config.chaseview = 0;
    config.flybyview = 0;
    config.padlock = 0;
    config.orbitview = 0;
    config.flashtime = gametime;
}

void NetSession::newlevel() {
    dprint("Tavik/net: got new level starty thing\n");
    betweenlevels = 0;
    if (enterflight) enterflight();
    applynewlevel();
}

// Waits for the first whole message on the new connection, pumping window
// events meanwhile so the window keeps answering (and a quit ends the
// program: the client's pump sees to that). Its length; 0 on time-out; -1
// when the connection closed or failed. At the deadline the connection is
// read once more, so a welcome that came during the last pump still counts.
int NetSession::waitwelcome(uint8_t *buf, int size) {
    uint32_t deadline = platform::millis() + uint32_t(welcometimeoutms);
    for (;;) {
        if (pump) pump();
        int32_t left = int32_t(deadline - platform::millis());
        if (left > 0) {
            pollfd p{connection->tcp, POLLIN, 0};
            poll(&p, 1, left < netwaitslicems ? left : netwaitslicems);
        }
        pollsocket(connection);
        if (fdisset(connection)) {
            int n = recvframe(connection, buf, size);
            if (n != 0) return n;
        }
        if (left <= 0) return 0;
    }
}

int NetSession::connect(const char *hostname) {
    lastscoresend = gametime;
    if (connected) {
        setstatus("Tavik/Net ERROR: Already connected to server %s", host);
        return 0;
    }
    if (connecting) {
        setstatus("Tavik/Net ERROR: Already connecting to server %s", host);
        return 0;
    }
    connecting = 1;
    int result = join(hostname);
    connecting = 0;
    return result;
}

// The attempt itself: the greetings, the welcome, the join.
int NetSession::join(const char *hostname) {
    failure[0] = 0;
    std::snprintf(host, sizeof host, "%s", hostname);
    connection = connectsocketwithin(netkindstream, host, serverport, netflagudpperclient, welcometimeoutms, pump);
    if (!connection) {
        std::fprintf(stderr, "%s\n", socketerror);
        setstatus("Tavik/Net: %s", socketerror);
        keepsocketfailure(failure, sizeof failure);
        joined = 0;
        return 0;
    }
    setstatus("Tavik/Net: Connected to server %s", host);

    int n = waitwelcome(in.data, netmaxmessage);
    in.length = n > 0 ? n : 0;
    in.readindex = 1;
    if (n <= 0) {
        std::snprintf(failure, sizeof failure, "%s", "Server connection lost");
        if (n == 0) setstatus("Tavik/Net: No welcome from server %s", host);
        closeconnection(connection);
        connection = nullptr;
        connected = 0;
        joined = 0;
        return 0;
    }
    if (in.data[0] != msg::idpacket) {
        setstatus("shouldn't ever see this.");
        closeconnection(connection);
        connection = nullptr;
        joined = 0;
        return 0;
    }
    static Welcome w;
    int whole = decodewelcome(in.data, n, w);
    if (n >= 9 && in.data[1] == 0) {
        connected = 0;
        joined = 0;
        disconnectsteps();
        maxclients = in.data[8];
        std::snprintf(failure, sizeof failure, "Error: Server full (max clients=%d)", maxclients);
        return 0;
    }
    if (n >= 4 && in.data[3] < netlowestrevision) {
        std::snprintf(failure, sizeof failure, "%s", "Error: Server using older protocol, disconnecting");
        disconnectsteps();
        joined = 0;
        return 0;
    }
    // A hostile server can name any path as its map or any slot as ours:
    // only a bare map name in the data directory and a pilot slot are taken,
    // and only a game mode and an update rate the client can play by.
    if (!whole || !validpilot(w.slot) || !barefilename(w.world) || !playablewelcome(w) || !acceptwelcome(w)) {
        std::snprintf(failure, sizeof failure, "%s", "Error: Bad welcome from server, disconnecting");
        setstatus("Tavik/Net: Refused the welcome of server %s", host);
        disconnectsteps();
        joined = 0;
        return 0;
    }

    int result = 1;
    sendjoin(&result);
    config.lastheard = gametime;
    scoreinterval = teammode == modetag || teammode == moderuvozav ? netscoreintervalfast : netscoreinterval;
    if (teammode == moderuvozav) {
        setitmark(ruvozavflag);
        dprint("set smear flag\n");
    } else if (teammode == modetag) {
        setitmark(tagflag);
        dprint("set tag flag\n");
    }
    if (occupiedpilot(myid) && loadedsphere(players[myid]->spherenum))
        worldhooks.loadsphereskin(spheres[players[myid]->spherenum]->label);
    if (connected) GCB(myid, eventallgatesopen, 0, 0);
    config.lastshipsend = gametime;
    return result;
}

// Everything of the welcome that changes the world. 0, with the world left
// as it was, when the map cannot be loaded.
int NetSession::acceptwelcome(const Welcome &w) {
    uint8_t oldmode = teammode;
    teammode = w.teammode;
    int positioning = 0;
    if (teammode >= teamsbyserver) {
        teammode = uint8_t(teammode - teamsbyserver);
        positioning = 1;
    }
    if (!loadmap(w.world)) {
        teammode = oldmode;
        return 0;
    }
    std::snprintf(config.world, sizeof config.world, "%s", w.world);
    connected = 1;
    autopositioning = uint8_t(positioning);
    dprint(positioning ? "auto-positioning team\n" : "manual positioning team\n");
    for (int s = firstpilot; s <= lastpilot; s++)
        if (players[s]) removeplayer(s);
    myid = int8_t(w.slot);
    out.setsender(uint8_t(myid));
    config.viewslot = myid;
    int vehicle = validclass(config.vehicle) ? config.vehicle : 0;
    createplayer(myid, vehicle);
    if (!teamflagmode() && loadedsphere(w.spherenum)) players[myid]->setsphere(w.spherenum);
    players[myid]->setname(config.pilotname);
    updaterate = w.updaterate;
    serverrev = int8_t(w.serverrev);
    netmaster = validslot(w.netmaster) ? int8_t(w.netmaster) : 0;
    itguy = validslot(w.itguy) ? int8_t(w.itguy) : 0;
    maxclients = w.maxclients;
    if (netmaster == myid) lastpupsync = lastflagsync = gametime;
    setstatus("Tavik/Net: Receved User ID %d from server revision %d at default latency %d", myid, serverrev,
              updaterate);
    dprint("update rate = %d teammode=%d serverrev = %d world=%s netmaster=%d\n", updaterate, teammode, serverrev,
           config.world, netmaster);
    dprint("receiving names\n");
    config.lastheard = gametime;
    for (int i = 0; i < w.numnames; i++) applyrosterentry(w.names[i]);
    joined = 1;
    return 1;
}

void NetSession::sendjoin(int *result) {
    JoinMessage j{};
    j.slot = uint8_t(myid);
    j.shiptype = config.vehicle;
    j.team = config.team;
    char name[netpilotnamelength + 1];
    std::snprintf(name, sizeof name, "%s", config.nosend ? "Observer" : config.pilotname);
    if (occupiedpilot(myid)) players[myid]->setname(name);
    std::snprintf(j.name, sizeof j.name, "%s", name);
    // The join goes out even from an observer: the server needs the name.
    int len = encodejoin(j, out);
    int sent = len > 0 && connection ? sendframe(connection, out.data, len) : 0;
    out.resetwrite();
    if (sent > 0) {
        setstatus("Tavik/Net: Sent username %s with shiptype %d", name, config.vehicle);
    } else {
        setstatus("Tavik/Net: Name send error");
        *result = 0;
    }
}
