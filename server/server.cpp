/*
 * Holds the settings and run state that the whole server shares, and drives it in timed passes on
 * one thread. resetserver must run first, since it overwrites every setting with its default; the
 * environment and the options then replace some of them, and serverstart opens the ports and
 * starts the clock. From there serverloop repeats serverpass until a signal sets stoprequested.
 * Each pass takes the time once into serverclock, in hundredths of a second, and the level, ping
 * and timeout checks all measure against that value.
 */
#include "server/server.h"

#include <time.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "formats/numberwords.h"
#include "net/killvalues.h"
#include "platform/clock.h"

int gameport;
uint8_t latency;
int maxclients;
int timelimit;
uint8_t contactmegaserver;
uint8_t teammode;
uint8_t autoposition;
int loglevel;
int verbose;
char mapname[nettextsize];
char megaserverhost[nettextsize];
int megaserverport;
int statusport;

uint32_t clockbase;
int32_t serverclock;
int32_t levelstart;
uint8_t betweenlevels;
int32_t lastping;
int8_t netmaster;
int8_t itguy;
// Players sit in slots 1 to maxslots, and a null entry is free. Slot 0 holds the Environment
// record that serverstart makes; it has no connection.
ClientRecord *clients[tableslots];
int32_t shipvalues[numshiptypes];
uint8_t teamspheres[numteams];
uint8_t teamcounts[numteams];
NetListener *gamelistener;
NetListener *statuslistener;
volatile sig_atomic_t stoprequested;

namespace {

uint32_t realmillis() { return platform::millis(); }

void realsleep(int ms) {
    // A signal cuts the sleep short so that SIGINT and SIGTERM end the loop at once.
    timespec ts{ms / 1000, long(ms % 1000) * 1000000L};
    // The nanosecond part must stay below one second, hence the split: 1500 ms is 1 s and
    // 500000000 ns.
    nanosleep(&ts, nullptr);
}

}  // namespace

uint32_t (*servermillis)() = realmillis;
void (*serversleep)(int ms) = realsleep;

void serverlog(int always, const char *fmt, ...) {
    if (!always && loglevel > 0) return;
    va_list ap;
    va_start(ap, fmt);
    vprintf(fmt, ap);
    va_end(ap);
    // Some lines have no line end; an operator's log must still show them now.
    fflush(stdout);
}

void verboselog(const char *fmt, ...) {
    if (!verbose) return;
    va_list ap;
    va_start(ap, fmt);
    vprintf(fmt, ap);
    va_end(ap);
}

const char *logsafe(const char *text, char *out, size_t size) {
    if (size == 0) return out;
    size_t n = 0;
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(text); *c; c++) {
        char shown[5];
        int plain = *c >= 0x20 && *c < 0x7f && *c != '\\';
        int w = plain ? snprintf(shown, sizeof shown, "%c", *c) : snprintf(shown, sizeof shown, "\\x%02x", *c);
        // The test keeps one byte for the terminator: with size 8 and 4 bytes written, another
        // escape of 4 would fill the buffer, so the text ends there.
        if (n + size_t(w) >= size) break;  // never half an escape
        memcpy(out + n, shown, size_t(w));
        n += size_t(w);
    }
    out[n] = 0;
    return out;
}

// Also works as the first call of the process, when the globals are still zero and there is
// nothing to free. Each connection is closed before its record is deleted, because the record
// holds the pointer to it.
void resetserver() {
    for (int i = 0; i < tableslots; i++) {
        if (clients[i]) {
            if (clients[i]->connection) removeconnection(clients[i]->connection);
            delete clients[i];
            clients[i] = nullptr;
        }
    }
    closelingering();
    closelistener(gamelistener);
    closelistener(statuslistener);
    gamelistener = nullptr;
    statuslistener = nullptr;
    gameport = defaultgameport;
    latency = defaultlatency;
    maxclients = maxslots;
    timelimit = defaulttimelimit;
    contactmegaserver = 1;
    teammode = modefree;
    autoposition = 0;
    loglevel = 0;
    verbose = 0;
    snprintf(mapname, sizeof mapname, "%s", "m2.map");
    megaserverhost[0] = 0;
    megaserverport = defaultmegaserverport;
    statusport = defaultstatusport;
    clockbase = 0;
    serverclock = 0;
    levelstart = 0;
    betweenlevels = 0;
    lastping = 0;
    netmaster = 0;
    itguy = 0;
    resetteamtables();
    stoprequested = 0;
}

static_assert(numshiptypes <= killvalueclasses, "every ship type the server scores has a kill value");

void resetteamtables() {
    // The size is the destination's, so the source table must be at least as long, which the
    // assertion above ensures.
    memcpy(shipvalues, killvalues, sizeof shipvalues);
    memset(teamspheres, 0, sizeof teamspheres);
    memset(teamcounts, 0, sizeof teamcounts);
}

// --- Settings ---

void readenvironment() {
    const char *host = getenv("ZORNA_MEGASERVER");
    if (host) snprintf(megaserverhost, sizeof megaserverhost, "%s", host);
    long v = 0;
    const char *port = getenv("ZORNA_MEGASERVER_PORT");
    if (port) {
        if (wholenumber(port, netminport, netmaxport, &v))
            megaserverport = int(v);
        else
            fprintf(stderr, "Error: ZORNA_MEGASERVER_PORT %s is not a port (%d-%d), keeping %d\n", port, netminport,
                    netmaxport, megaserverport);
    }
    port = getenv("ZORNA_STATUSPORT");
    if (port) {
        if (wholenumber(port, netminport, netmaxport, &v))
            statusport = int(v);
        else
            fprintf(stderr, "Error: ZORNA_STATUSPORT %s is not a port (%d-%d), keeping %d\n", port, netminport,
                    netmaxport, statusport);
    }
    // A level's length has no option; the environment can shorten it for a
    // quick battle, or for a test of the level's end.
    const char *limit = getenv("ZORNA_TIMELIMIT");
    // 0 is accepted and switches the time limit off in levelcheck; 6000 is one minute.
    if (limit) {
        if (wholenumber(limit, 0, maxtimelimit, &v))
            timelimit = int(v);
        else
            fprintf(stderr, "Error: ZORNA_TIMELIMIT %s is not a time in cs (0-%d), keeping %d\n", limit, maxtimelimit,
                    timelimit);
    }
}

// Each word is tested against every option, and a value is not skipped after use: "-port -silent"
// reports a bad port and still turns silence on. Unknown words are ignored, as is an option that
// lacks its value at the end.
void parseoptions(int argc, char **argv) {
    for (int i = 0; i < argc; i++) {
        const char *word = argv[i];
        const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
        // The launcher passes -nometa for the same wish.
        if (!strcmp(word, "-nomegaserver") || !strcmp(word, "-nometa")) {
            contactmegaserver = 0;
            serverlog(1, "not attempting to contact megaserver\n");
        }
        if (!strcmp(word, "-teamplay") && value) {
            if (!strcmp(value, "free")) {
                teammode = modefree;
                autoposition = 0;
            } else if (!strcmp(value, "tag")) {
                teammode = modetag;
                autoposition = 0;
            }
            serverlog(0, "Team play mode = %d\n", teammode);
        }
        long v = 0;
        if (!strcmp(word, "-latency") && value) {
            if (wholenumber(value, netminlatency, netmaxlatency, &v)) {
                latency = uint8_t(v);
                serverlog(0, "Latency timer = %d\n", latency);
            } else {
                fprintf(stderr, "Error: latency %s is outside %d-%d, keeping %d\n", value, netminlatency, netmaxlatency,
                        latency);
            }
        }
        if (!strcmp(word, "-port") && value) {
            if (wholenumber(value, netminport, netmaxport, &v)) {
                gameport = int(v);
                serverlog(0, "Port = %d\n", gameport);
            } else {
                fprintf(stderr, "Error: port %s is outside %d-%d, keeping %d\n", value, netminport, netmaxport,
                        gameport);
            }
        }
        // Works from this word on: a "-port" before it is still logged, one after it is not.
        if (!strcmp(word, "-silent")) loglevel = 1;
        if (!strcmp(word, "-verbose")) verbose = 1;
    }
}

// --- Start-up, the pass and the loop ---

void updateclock() { serverclock = int32_t(servermillis() / 10 - clockbase); }

void sleepticks(int n) { serversleep(n * passms); }

void resetlevel() {
    levelstart = serverclock;
    betweenlevels = 0;
    for (int i = 0; i < tableslots; i++) {
        if (!clients[i]) continue;
        clients[i]->kills = 0;
        clients[i]->score = 0;
        clients[i]->reportedkills = 0;
    }
}

int serverstart() {
    gamelistener = listensocket(netkindstream, gameport, netflagudpperclient);
    if (!gamelistener) {
        fprintf(stderr, "%s", socketerror);
        return 0;
    }
    // The status port answers queries whether or not a meta-server is told of
    // the server: anyone may ask a running battle for its roster.
    if (contactmegaserver) {
        statuslistener = listensocket(netkindstream, statusport, 0);
        if (!statuslistener) {
            fprintf(stderr, "%s", socketerror);
            serverlog(1, "WARNING: Couldn't start megaserver connect port\n");
            // The server runs on without a status port. Clearing this stops the notice below and
            // keeps serverpass from serving the status port.
            contactmegaserver = 0;
        }
    }
    notifymegaserver();
    serverlog(0, "Tavik/Net: Up and happy.  Port %d.\n", gamelistener->port);
    // Taken after the notice, which can wait on a connect and a sleep; that time would otherwise
    // count against the first level.
    clockbase = servermillis() / 10;
    serverclock = 0;
    lastping = 0;
    ClientRecord *env = new ClientRecord{};
    snprintf(env->name, sizeof env->name, "%s", "Environment");
    clients[0] = env;
    levelstart = serverclock;
    return 1;
}

namespace {

void checkidle() {
    for (int s = 1; s <= maxslots; s++)
        if (clients[s]) return;
    // updateclock runs next and brings the clock back to about 0, so it does not keep growing on
    // an empty server. levelstart and lastping keep their old, larger values: a pilot's join
    // renews the first, pingcheck the second.
    if (serverclock > idlerestart) clockbase = servermillis() / 10;
}

void levelcheck() {
    if (betweenlevels) levelstart = serverclock;
    // The limit must be exceeded: with timelimit 6000 and levelstart 1000, the level still runs at
    // 7000 and ends at 7001.
    if (timelimit != 0 && serverclock - levelstart > timelimit) {
        betweenlevels = 1;
        const uint8_t endcombat[2] = {msg::endcombat, 0};
        sendtcpall(0, 2, endcombat);
        levelstart = serverclock;
        reapclients();
    }
}

void pingcheck() {
    // After an idle restart lastping can lie ahead of the clock. With 5000 against 0, pings would
    // otherwise stop until the clock had caught up.
    if (serverclock - lastping < 0) lastping = serverclock;
    if (serverclock - lastping > pingperiod) {
        lastping = serverclock;
        const uint8_t ping[2] = {msg::ping, 0};
        sendudpall(0, 2, ping);
    }
}

}  // namespace

// The order matters. The idle check precedes the clock update so that a new base counts at once,
// and admission precedes the reads. udppass has already flushed when pingcheck queues its pings,
// so the last flush sends them in this pass.
void serverpass() {
    checkidle();
    updateclock();
    if (contactmegaserver) servestatusport();
    pollhandshakes(gamelistener);
    if (fdisset(gamelistener)) admitclient();
    servelingering();
    tcppass();
    udppass();
    levelcheck();
    pingcheck();
    flushudpall();
}

void serverloop() {
    while (!stoprequested) {
        // Passes start every 30 ms: the time a pass takes is not added to the
        // wait of a datagram that arrives just after the UDP step.
        uint32_t start = servermillis();
        serverpass();
        if (stoprequested) break;
        int32_t spent = int32_t(servermillis() - start);
        // A pass of 12 ms sleeps 18; one of 45 sleeps 0, and the lost time is not made up. The
        // unsigned difference stays right when the millisecond counter wraps.
        serversleep(spent >= 0 && spent < passms ? passms - spent : 0);
    }
}

// Call it only once the loop has ended: resetserver also sets stoprequested back to 0.
void servershutdown() {
    serverlog(1, "zornad: shutting down\n");
    resetserver();
}
