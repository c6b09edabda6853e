// The client's only reader of the network: each frame one TCP message, then
// every datagram that waits (in arrival order, at most netdatagramsperframe).
// Every message is checked against its layout, its sender and its indexes;
// a small decoder per message type reads its words into a record on the
// stack, and the apply layer turns the record into world operations. A
// message that fails changes nothing.
#include <cstdio>
#include <cstring>

#include "client/config/dprint.h"
#include "client/config/pilotconfig.h"
#include "client/net/netapply.h"
#include "client/net/netsession.h"
#include "world/flag.h"
#include "world/player.h"
#include "world/tables.h"

namespace {

// --- Reading words ---

void readvector3(NetMessage &m, float *v) {
    for (int i = 0; i < 3; i++) v[i] = m.readfloat();
}

// Words of the received message that are wholly present.
int wordsreceived(const NetMessage &m) { return m.length >= 4 ? (m.length - 4) / 4 : 0; }

// A word that carries a count or a time as a float; 0 when it cannot be one.
int readint(NetMessage &m, int lo, int hi, int *out) { return floattoint(m.readfloat(), lo, hi, out); }

// The messages that prove the server is still there.
void heard() { config.lastheard = gametime; }

int recording() { return config.demorecording != 0; }

// --- Decoders: words into records, 1 when every word was there and fit ---

struct FlagDrop {
    float position[3];
    float forward[3];
    float speed;
};

int decodeflagdrop(NetMessage &m, FlagDrop &f) {
    readvector3(m, f.position);
    readvector3(m, f.forward);
    f.speed = m.readfloat();
    return !m.error;
}

// The power-ups from index 0; the times move from the sender's clock to ours.
int decodepupsync(NetMessage &m, int count, PowerupSync *records) {
    if (count > numpowerups) return 0;
    int now = 0;
    if (!readint(m, -netclockrange, netclockrange, &now)) return 0;
    for (int i = 0; i < count; i++) {
        PowerupSync &r = records[i];
        readvector3(m, r.position);
        int placed = 0;
        if (!readint(m, -netclockrange, netclockrange, &placed) || !readint(m, 0, netclockrange, &r.delay) ||
            !readint(m, 0, netclockrange, &r.amount))
            return 0;
        r.placed = placed - now + gametime;
    }
    return !m.error;
}

// Damage and carrier pairs of flags 1-6 in words 1-3, then `loose` entries.
// An entry whose number names no flag is only its number word.
int decodeflagsync(NetMessage &m, int loose, int it, FlagSync &s) {
    std::memset(&s, 0, sizeof s);
    s.it = it;
    const uint8_t *pairs = m.data + 4;
    for (int f = 1; f < numflags; f++) {
        s.damage[f] = int8_t(pairs[2 * (f - 1)]);
        s.carrier[f] = pairs[2 * (f - 1) + 1];
    }
    m.readindex = 4;
    for (int i = 0; i < loose; i++) {
        int number = 0;
        if (!readint(m, -255, 255, &number)) return 0;
        if (number < 1 || number >= numflags) continue;
        // Six flags can be loose at most; more entries are a hostile list.
        if (s.numloose >= numflags - 1) return 0;
        LooseFlag &l = s.loose[s.numloose++];
        l.number = number;
        readvector3(m, l.position);
        l.speed = m.readfloat();
        if (l.speed > 0.0f) readvector3(m, l.forward);
    }
    return !m.error;
}

struct MissileSalvo {
    float up[3];
    float position[3];
    float speed;
    int count;
    float forwards[netmissilesalvo][3];
};

// The salvo is as long as the datagram: each launched missile adds one
// forward vector after the seven words of the last one launched.
int decodemissile(NetMessage &m, MissileSalvo &s) {
    readvector3(m, s.up);
    readvector3(m, s.position);
    s.speed = m.readfloat();
    s.count = (wordsreceived(m) - 7) / 3;
    if (s.count > netmissilesalvo) s.count = netmissilesalvo;
    if (s.count < 0) s.count = 0;
    for (int i = 0; i < s.count; i++) readvector3(m, s.forwards[i]);
    return !m.error;
}

struct ShipFrame {
    float position[3];
    float forward[3];
    float up[3];
};

int decodeautocannon(NetMessage &m, ShipFrame &f) {
    readvector3(m, f.position);
    readvector3(m, f.forward);
    readvector3(m, f.up);
    return !m.error;
}

// The gates of one portsync, from gate `first`; a map can have more gates
// than one message holds, so the netmaster sends them in pieces.
struct GateSync {
    int first;
    int count;
    float vectors[maxtransports][6];
};

int decodeportsync(NetMessage &m, int first, int count, GateSync &g) {
    if (first + count > numtransports) return 0;
    g.first = first;
    g.count = count;
    for (int i = 0; i < count; i++)
        for (int k = 0; k < 6; k++) g.vectors[i][k] = m.readfloat();
    return !m.error;
}

// --- TCP handlers: one per message type, 1 when the message was taken ---

int takejoin(NetSession &n, const NetMessage &m) {
    int sender = m.sender();
    JoinMessage j;
    if (!decodejoin(m.data, m.length, j) || !applyjoin(sender, j.shiptype, j.team, j.name)) return 0;
    n.setstatus("Tavik/Net: Player %s joined the game", players[sender]->name);
    heard();
    if (recording()) netrecorder.recordjoin(sender);
    return 1;
}

int takedestroyed(NetSession &n, const NetMessage &m) {
    dprint("AAAAgot destroyed packet\n");
    heard();
    return n.joined && applydestroyed(m.sender(), m.arg1());
}

int takeleftgame(NetSession &n, const NetMessage &m) { return n.joined && applyleftgame(m.sender()); }

int takenamechange(const NetMessage &m) {
    int sender = m.sender();
    char name[nettextsize];
    if (!readtext(m.data, m.length, 2, name, sizeof name) || !applynamechange(sender, name)) return 0;
    if (recording()) netrecorder.recordnamechange(sender, players[sender]->name);
    return 1;
}

int taketeleport(NetSession &n, const NetMessage &m) {
    return n.joined && applyteleport(m.sender(), m.arg1(), m.arg2());
}

int takeflagcapture(NetSession &n, const NetMessage &m) { return n.joined && applyflagcapture(m.arg1(), m.sender()); }

int takeflagdrop(NetSession &n, NetMessage &m) {
    FlagDrop f;
    return decodeflagdrop(m, f) && n.joined && applyflagdrop(m.arg1(), f.position, f.forward, f.speed);
}

// The server names this client netmaster; the broadcasts start from now.
int takenetmaster() {
    netmaster = myid;
    lastpupsync = lastflagsync = gametime;
    return 1;
}

int takepupgrab(NetSession &n, const NetMessage &m) { return n.joined && applypupgrab(m.arg1()); }

int taketeamchange(NetSession &n, const NetMessage &m) {
    dprint("got change packet\n");
    if (!n.joined || !applyteamchange(m.sender(), m.arg1())) return 0;
    dprint("GOT TEAM CHANGE DAMMIT id=%d newteam=%d\n", m.sender(), m.arg1());
    return 1;
}

int takebasedamage(const NetMessage &m) { return applybasedamage(m.arg1(), int8_t(m.arg2())); }

int takeendcombat() {
    dprint("Tavik/net: got between levels call\n");
    return applyendcombat();
}

int takecontinuecombat(NetSession &n) {
    n.newlevel();
    return 1;
}

// Syncs that arrive before the welcome's world is built are not ours to apply.
int takepupsync(NetSession &n, NetMessage &m) {
    if (!n.joined) return 1;
    PowerupSync records[maxpowerups];
    int count = m.arg1();
    return decodepupsync(m, count, records) && applypupsync(m.arg2(), count, records);
}

int takeflagsync(NetSession &n, NetMessage &m) {
    if (!n.joined) return 1;
    FlagSync s;
    return decodeflagsync(m, m.arg1(), m.arg2(), s) && applyflagsync(s);
}

// --- UDP handlers ---

int takemissile(NetSession &n, NetMessage &m) {
    heard();
    MissileSalvo s;
    return decodemissile(m, s) && n.joined &&
           applymissile(m.sender(), m.arg1(), s.count, s.forwards, s.up, s.position, s.speed);
}

int takeshellevent(NetSession &n, NetMessage &m) {
    heard();
    float forward[3], position[3];
    readvector3(m, forward);
    readvector3(m, position);
    return !m.error && n.joined && applyshellevent(m.sender(), m.arg1(), forward, position);
}

int takehittarget(NetSession &n, const NetMessage &m) {
    heard();
    return n.joined && applyhittarget(m.sender(), m.arg1(), m.arg2());
}

// Chat is recorded even before the welcome is applied; it is shown once joined.
int taketalk(NetSession &n, const NetMessage &m) {
    heard();
    int sender = m.sender();
    char text[nettextsize];
    if (!readtext(m.data, m.length, 4, text, sizeof text)) return 0;
    if (recording()) netrecorder.recordtalk(sender, text);
    return n.joined && applytalk(sender, text);
}

int takenukemissile(NetSession &n, NetMessage &m) {
    heard();
    float speed = m.readfloat();
    float forward[3], position[3];
    readvector3(m, forward);
    readvector3(m, position);
    if (m.error || !n.joined || !applynukemissile(m.sender(), speed, forward, position)) return 0;
    if (recording()) netrecorder.recordnukemissile(m.sender());
    return 1;
}

int takeautocannonfire(NetSession &n, NetMessage &m) {
    ShipFrame f;
    return decodeautocannon(m, f) && n.joined &&
           applyautocannonfire(m.sender(), m.arg1(), m.arg2(), f.position, f.forward, f.up);
}

int takeudpnetmaster(const NetMessage &m) {
    netmaster = int8_t(m.sender());
    if (m.sender() == myid) lastpupsync = lastflagsync = gametime;
    return 1;
}

int takeshippacket(NetSession &n, const NetMessage &m) {
    heard();
    ShipState s;
    if (!n.joined || !decodeshipstate(m.data, m.length, s)) return 0;
    int applied = applyshipstate(s);
    if (applied < 0) {
        n.droppedships++;
        std::printf("WARNING: ship packets received out of order, dropped %d so far\n", n.droppedships);
    }
    return applied != 0;
}

int takescore(NetSession &n, NetMessage &m) {
    float score = m.readfloat();
    return !m.error && n.joined && applyscore(m.sender(), m.arg1(), m.arg2(), score);
}

int takeportsync(NetSession &n, NetMessage &m) {
    GateSync g;
    return decodeportsync(m, m.arg2(), m.arg1(), g) && n.joined && applyportsync(g.first, g.count, g.vectors);
}

}  // namespace

void NetSession::receive() {
    if (!connection) return;
    pollsocket(connection);
    if (!receivetcp()) return;
    receivedatagrams();
}

// One whole TCP message, when one has arrived. 0 when the connection is gone.
int NetSession::receivetcp() {
    if (!fdisset(connection)) return 1;
    int n = recvframe(connection, in.data, netmaxmessage);
    if (n < 0) {
        setstatus("Tavik/Net:lost TCP receive connection\n");
        disconnectsteps();
        return 0;
    }
    if (n > 0) {
        in.length = n;
        handle(1);
    }
    return connection != nullptr;
}

// Every datagram that waits, oldest first, so a full battle's ship states
// never queue behind the frame rate and a ping is answered in the frame it
// arrives. The bound keeps a flood from holding the frame.
void NetSession::receivedatagrams() {
    for (int i = 0; i < netdatagramsperframe && connection; i++) {
        sockaddr_in from{};
        int n = 0;
        int got = nextdatagram(connection, in.data, netmaxmessage, &n, &from);
        if (got == 0) return;
        if (got < 0) {
            setstatus("Tavik/Net:lost UDP receive connection\n");
            disconnectsteps();
            return;
        }
        // An empty datagram carries nothing and ends nothing. Datagrams from
        // any other address than the server's are somebody else's.
        if (n == 0) continue;
        if (!fromudppeer(connection, &from)) {
            refused++;
            continue;
        }
        in.length = n;
        handle(0);
    }
}

void NetSession::handle(int tcp) {
    const uint8_t *d = in.data;
    int n = in.length;
    const MessageLayout *layout = n >= 1 ? messagelayout(d[0]) : nullptr;
    if (!layout || !checkservermessage(d, n) || !(layout->channels & (tcp ? channeltcp : channeludp))) {
        refused++;
        if (verbose) dprint("Tavik/Net: refused a message of %d bytes (type %d)\n", n, n >= 1 ? d[0] : -1);
        return;
    }
    int type = d[0];
    int sender = d[1];
    // A message must name a pilot, but for the welcome's type, the netmaster
    // notice and the server's ping. The server's own end of a level (its time
    // limit ran out) names slot 0, which holds none: it is taken too, so that
    // every client shows the results.
    int serverend = type == msg::endcombat && sender == 0;
    int always = tcp ? type == msg::idpacket || type == msg::netmaster || serverend : type == msg::ping;
    if (!always && !occupiedpilot(sender)) {
        refused++;
        return;
    }
    in.readindex = 1;
    in.error = 0;
    int taken = tcp ? handletcp() : handleudp();
    if (!taken) refused++;
}

int NetSession::handletcp() {
    NetMessage &m = in;
    switch (m.type()) {
    case msg::idpacket:
        return takejoin(*this, m);
    case msg::destroyed:
        return takedestroyed(*this, m);
    case msg::leftgame:
        return takeleftgame(*this, m);
    case msg::namechange:
        return takenamechange(m);
    case msg::teleport:
        return taketeleport(*this, m);
    case msg::flagcapture:
        return takeflagcapture(*this, m);
    case msg::flagdrop:
        return takeflagdrop(*this, m);
    case msg::netmaster:
        return takenetmaster();
    case msg::pupgrab:
        return takepupgrab(*this, m);
    case msg::teamchange:
        return taketeamchange(*this, m);
    case msg::basedamage:
        return takebasedamage(m);
    case msg::endcombat:
        return takeendcombat();
    case msg::continuecombat:
        return takecontinuecombat(*this);
    case msg::pupsync:
        return takepupsync(*this, m);
    case msg::flagsync:
        return takeflagsync(*this, m);
    default:
        return 1;
    }
}

int NetSession::handleudp() {
    NetMessage &m = in;
    switch (m.type()) {
    case msg::missile:
        return takemissile(*this, m);
    case msg::shellevent:
        return takeshellevent(*this, m);
    case msg::hittarget:
        return takehittarget(*this, m);
    case msg::ping:
        heard();
        answerping();
        return 1;
    case msg::alltalk:
    case msg::teamtalk:
        return taketalk(*this, m);
    case msg::nukemissile:
        return takenukemissile(*this, m);
    case msg::autocannonfire:
        return takeautocannonfire(*this, m);
    case msg::netmaster:
        return takeudpnetmaster(m);
    case msg::shippacket:
        return takeshippacket(*this, m);
    case msg::scorepacket:
        return takescore(*this, m);
    case msg::portsync:
        return takeportsync(*this, m);
    default:
        return 1;
    }
}

// The server measures the latency with these; they go out even from an
// observer, whose other messages are held back. Without a UDP socket the
// send fails and only the status says so.
void NetSession::answerping() {
    out.resetwrite();
    out.settype(msg::ping);
    uint8_t bytes[5] = {out.data[0], out.data[1], out.data[2], out.data[3], 0};
    int sent = connection ? sendudpraw(connection, bytes, sizeof bytes) : 0;
    out.resetwrite();
    setstatus(sent > 0 ? "Tavik/Net: Returned ping to server" : "Tavik/Net: Ping return error");
}
