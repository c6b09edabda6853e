// The client's one network session: the connection to the server, the
// message being built and the one last received, and the state that the
// receiver and the senders share. It needs no window and no GL, so tests
// drive the same code headless against a real server.
//
// Lifetime: the record lives as long as the program (`netsession`); the
// connection from a successful connect to the disconnect steps; joined stays
// 1 after a disconnect until the next failed attempt.
#pragma once

#include <cstdint>

#include "net/message.h"
#include "net/socket.h"
#include "world/vector.h"

// Limits and times of the client's network session (centiseconds of gametime
// unless named ms).
constexpr int netstatussize = 256;
constexpr int nethostsize = 256;
// The welcome wait and the greeting read give up after this long.
constexpr int netwelcometimeoutms = 10000;
// Silence from the server after which the connection counts as lost.
constexpr int32_t netpingtimeout = 2100;
constexpr int32_t netscoreinterval = 1000;
constexpr int32_t netscoreintervalfast = 500;  // tag and RuVOZAV
constexpr int32_t netportsyncinterval = 1400;
constexpr int32_t netpupsyncinterval = 1000;
constexpr int32_t netflagsyncinterval = 700;
constexpr int32_t netshipstatemarkinterval = 100;
constexpr int netdefaultupdaterate = 100;
constexpr int netlowestrevision = 8;
// A pilot name goes on the wire cut to this many characters (the server keeps 15).
constexpr int netpilotnamelength = netnamesize - 1;
// Words a message can hold: one portsync carries at most this many gates,
// and a map with more is sent in several.
constexpr int netportsyncgates = netmaxsyncgates;
// Datagrams read in one frame at most. A full battle brings 61 pilots' ship
// states ten times a second, about ten a frame at 60 Hz, and each costs
// well under a microsecond to apply; the bound only keeps a flood from
// holding the picture.
constexpr int netdatagramsperframe = 256;
constexpr int netmissilesalvo = 5;
constexpr int numshellslots = 5;
// Times and counts that arrive as floats must lie within this many cs / units.
constexpr int netclockrange = 1 << 30;

// Who may send what, and what the session does when a connection goes.
struct NetSession {
    uint8_t joined;
    NetMessage out;  // outbuf: the message being built (sender byte = myid)
    NetMessage in;   // inbuf: the message last received
    char host[nethostsize];
    char status[netstatussize];  // the last "Tavik/Net: ..." line; nothing shows it
    // Counts up by one per ship state for the whole run, across reconnections;
    // the receivers compare sequence numbers modulo 2^16.
    uint16_t shipsequence;
    NetConnection *connection;
    int32_t droppedships;
    int8_t serverrev;
    int32_t scratch;  // last missile added to a salvo / loose flags counted
    char nametext[256];
    char eventtext[256];
    float cannonpos[3];
    uint8_t maxclients;
    int32_t lastscoresend;
    int32_t scoreinterval;

    // The line the front end's status shows after a failed connection
    // attempt ("Server connection lost", "Error: Server full ..."), kept
    // here until the front end reads it; empty after a success.
    char failure[netstatussize];
    // Bound on the greeting and the welcome wait (ms); tests shorten it.
    int welcometimeoutms;
    // Called while the greeting and the welcome are awaited (between waits
    // of at most netwaitslicems), so the window keeps answering; the client's pump ends
    // the program when the window was closed or a quit asked for. Null when
    // there is no window (tests, headless runs).
    void (*pump)();
    // Leaves the menus for flight at a new level; the client's seams put
    // the front end's own here. The default does the part that is pilot state (no pause, no
    // menu, the plain cockpit view) so a level never stays paused.
    void (*enterflight)();
    // Messages refused by the receiver's checks since the start.
    int32_t refused;
    // Refused messages are logged only when set: a hostile server must not
    // be able to fill the debug file.
    int verbose;
    // Set while connect waits for the server: the pump runs the window's
    // keys and clicks, and a menu must not start a second attempt inside it.
    int connecting;

    NetSession();

    // 1 when joined; 0 when refused, failed, or asked for while connected
    // or while an attempt is already waiting for its server.
    int connect(const char *hostname);
    void disconnect();
    void checktimeout();
    void newlevel();

    // One TCP message and then every datagram waiting (at most
    // netdatagramsperframe), each checked and applied in arrival order.
    void receive();
    // Handles one received message (already in `in`) as if it came by TCP
    // (tcp 1) or UDP (tcp 0): the dispatcher the fuzz target drives.
    void handle(int tcp);

    // The message builder.
    void resetwrite() { out.writeindex = 1; }
    void settype(uint8_t type) { out.settype(type); }
    void setsender(uint8_t slot) { out.setsender(slot); }
    void addword(uint32_t v) { out.addword(v); }
    void addvector(const float *v) { out.addvector(v); }
    void addwords(const uint32_t *w, int count) { out.addwords(w, count); }
    void addstring(const char *text) { out.addstring(text); }
    void resetread() { in.resetread(); }
    float readfloat() { return in.readfloat(); }
    int sendudp();
    int sendtcp();

    // Event senders.
    void sendname();
    void sendcontinuecombat();
    void sendbasedamage(int base, int damage);
    void sendteamchange();
    void sendpupgrab(int index);
    void sendteleport(int gate, int sphere);
    void senddestroyed();
    void sendhittarget(int object, int code);
    void sendflagdrop(int flag);
    void sendflagcapture(int flag);
    void sendautocannonfire(int target, int kind);
    void sendhitnuke(int object, float damage);
    void beginmissile();
    void addmissile(int i);
    void sendmissile();
    void sendshellevent(int slot, const float *values);
    void sendnukemissile(const float *values);
    void sendtalk(const char *text, int team);

    // Periodic senders, every frame while connected.
    void sendscore();
    void sendshipstate();
    void syncworld();
    void sendportsync();
    void sendpupsync();
    void sendflagsync();

    // Sets `status`, the last network line (nothing displays it).
    void setstatus(const char *format, ...) __attribute__((format(printf, 2, 3)));

private:
    void disconnectsteps();
    int join(const char *hostname);
    int waitwelcome(uint8_t *buf, int size);
    int acceptwelcome(const Welcome &w);
    void sendjoin(int *result);
    void answerping();
    int receivetcp();
    void receivedatagrams();
    int handletcp();
    int handleudp();
    int begin(uint8_t type);
    int finishsend(int udp, const char *ok, const char *failed, int debug);
};

extern NetSession netsession;

// Globals of the network part.
extern int32_t serverport;       // TCP port of connect (-port, the port prompt)
extern uint8_t updaterate;       // cs between ship states; from the welcome
extern uint8_t autopositioning;  // the server assigns teams
extern int32_t lastpupsync, lastportsync, lastflagsync;
// When the last endcombat arrived; the front end allows continuecombat 1,000 cs later.
extern int32_t endcombattime;
// Set while the game stands paused only because the level ended: the Pause
// key takes the pause over, the next level ends it, and a lost connection
// undoes it so the pilot flies on.
extern uint8_t levelendpause;

// Received events that a demo being recorded keeps. Null until the client's
// seams are filled; called only while config.demorecording is set.
struct NetRecorder {
    void (*recordjoin)(int slot);
    void (*recordnamechange)(int slot, const char *name);
    void (*recordtalk)(int slot, const char *text);
    void (*recordnukemissile)(int slot);
    void (*beginmissile)(int slot);
    void (*addmissile)(int slot, const float *direction);
    void (*endmissile)(int slot);
};
extern NetRecorder netrecorder;

// The pilot-state half of entering flight (the default of enterflight).
void enterflightstate();

// The world's network hooks: each sends for the local pilot through
// `netsession` (the senders themselves send only while connected).
void netflagdrop(int flag);
void netflagcapture(int flag);
void netshellevent(int slot, const Vector &forward, const Vector &position);
void nethittarget(int entry, int code);
void netbasedamage(int flag, int32_t damage);
void netteamchange(int team);
void netdestroyed();
void netpupgrab(int index);
void netteleport(int gate, int sphere);
void netautocannonfire(int target, int kind);
void nethitnuke(int entry, float damage);
void netnukemissile(float speed, const Vector &forward, const Vector &position);
// A missile salvo of a body: only the local pilot's own, online, is sent.
void netbeginmissile(int owner);
void netaddmissile(int owner, int slot);
void netendmissile(int owner);
