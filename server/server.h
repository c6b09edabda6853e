// zornad: the dedicated server. One thread, one loop: accept, read one message
// per client per channel and relay it, drop silent clients, end levels by time,
// ping everybody, sleep 30 ms.
#pragma once
#include <csignal>
#include <cstdint>

#include "net/message.h"
#include "net/socket.h"
#include "server/serverlimits.h"

// One per occupied slot; lives from admission to removal.
struct ClientRecord {
    NetPeer *connection;
    char name[netnamesize];  // cut to 15 characters
    int8_t shiptype;
    int32_t pingtime;       // last ping round trip, cs
    uint8_t kills;          // the server's own tally
    int32_t reportedkills;  // from the pilot's last scorepacket
    int32_t score;
    uint8_t team;
    int32_t lastheard;  // clock of the last message read from it
    uint8_t spherenum;
    uint8_t itflag;
    int32_t welcometime;  // clock when its welcome went out
    uint8_t joined;       // its join has arrived (observers included)
    uint8_t failed;       // a send failed: removed at the end of the current step
};

// --- Settings (options and environment), kept for the life of the process ---
extern int gameport;
extern uint8_t latency;
extern int maxclients;
extern int timelimit;
extern uint8_t contactmegaserver;  // keep the status port, and tell a named meta-server
extern uint8_t teammode;
extern uint8_t autoposition;
extern int loglevel;  // 0 every event line, 1 (-silent) only the lines always printed
extern int verbose;   // -verbose: also every dropped message
extern char mapname[nettextsize];
extern char megaserverhost[nettextsize];
extern int megaserverport;
extern int statusport;

// --- Run state ---
extern uint32_t clockbase;
extern int32_t serverclock;  // cs since clockbase, taken once per pass
extern int32_t levelstart;
extern uint8_t betweenlevels;
extern int32_t lastping;
extern int8_t netmaster;
extern int8_t itguy;
extern ClientRecord *clients[tableslots];
extern int32_t shipvalues[numshiptypes];
extern uint8_t teamspheres[numteams];
extern int nummapspheres;  // spheres of the map, as the clients load them
extern uint8_t teamcounts[numteams];
extern NetListener *gamelistener;
extern NetListener *statuslistener;

// The clock and the sleep, replaceable so that tests can drive time.
extern uint32_t (*servermillis)();
extern void (*serversleep)(int ms);
// Set by SIGINT and SIGTERM; the loop ends after the current pass.
extern volatile sig_atomic_t stoprequested;

__attribute__((format(printf, 2, 3))) void serverlog(int always, const char *fmt, ...);
__attribute__((format(printf, 1, 2))) void verboselog(const char *fmt, ...);
// A peer's text as the log may show it: every byte outside printable ASCII,
// and the backslash that introduces the escapes, is written as \xHH, so a
// name can neither drive the operator's terminal nor begin a log line of its
// own. Returns out, cut to size like snprintf.
const char *logsafe(const char *text, char *out, size_t size);

// Closes everything and restores every global to its default (tests call it between cases).
void resetserver();
// The kill values of ship types 0-6, and no sphere or pilot counted for any
// team: as at start-up and before every reading of the map.
void resetteamtables();
// Reads the settings that are not options: ZORNA_MEGASERVER, ZORNA_MEGASERVER_PORT, ZORNA_STATUSPORT,
// ZORNA_TIMELIMIT.
void readenvironment();
void parseoptions(int argc, char **argv);
// Reads the teams of the map's spheres (server/mapreader.cpp), taking or
// refusing the SPHERES section by the client loader's rules. 0 when the map
// cannot be opened or is larger than any map.
int parsemap();
// Opens the ports and announces the server. 0 when the game port cannot be opened.
int serverstart();
void serverpass();
void serverloop();
void servershutdown();
void updateclock();
void sleepticks(int n);
void resetlevel();

// Client table, sends, admission and removal.
int occupied(int slot);
int firstfreeslot();
int highestplayer(int observersallowed);
int isobserver(const ClientRecord *c);
void sendtcpto(int slot, int len, const uint8_t *buf);
void sendudpto(int slot, int len, const uint8_t *buf);
void sendtcpall(int leaveout, int len, const uint8_t *buf);
void sendudpall(int leaveout, int len, const uint8_t *buf);
// Sends every client's queued datagrams (at the end of the UDP step and of each pass).
void flushudpall();
void removeclient(int slot);
void reapclients();
void killscore(int killer, int victim);
int autoteam();
void admitclient();
int buildnamelist(NameEntry *out, int usereportedkills);
// The welcome that tells a connection the server is full (slot 0), framed
// on the game port or raw on the status port.
void sendfullwelcome(NetPeer *p, int framed);
void lingerclose(NetPeer *p);
void servelingering();
void closelingering();

// Message intake.
void tcppass();
void udppass();
void timeoutpass();
void handletcp(int slot, uint8_t *buf, int len);
void handleudp(int slot, uint8_t *buf, int len);

// Meta-server notice and status port.
void notifymegaserver();
void servestatusport();
