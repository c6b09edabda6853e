// The client's only reader of the network: at most one TCP message and one
// UDP datagram per frame. Every message is checked against its layout, its
// sender and its indexes before the apply layer turns it into world
// operations; a message that fails changes nothing.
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

void readvector3(NetMessage &m, float *v) {
    for (int i = 0; i < 3; i++) v[i] = m.readfloat();
}

// Words of the received message that are wholly present.
int wordsreceived(const NetMessage &m) { return m.length >= 4 ? (m.length - 4) / 4 : 0; }

// The messages that prove the server is still there.
void heard() { config.lastheard = gametime; }

int recording() { return config.demorecording != 0; }

}  // namespace

void NetSession::receive() {
    if (!connection) return;
    pollsocket(connection);
    if (fdisset(connection)) {
        int n = recvframe(connection, in.data, netmaxmessage);
        if (n < 0) {
            setstatus("Tavik/Net:lost TCP receive connection\n");
            disconnectsteps();
            return;
        }
        if (n > 0) {
            in.length = n;
            in.readindex = 1;
            handle(1);
        }
    }
    if (!connection) return;
    sockaddr_in from{};
    int n = recvudp(connection, in.data, netmaxmessage, &from);
    if (n < 0) {
        setstatus("Tavik/Net:lost UDP receive connection\n");
        disconnectsteps();
        return;
    }
    // An empty datagram carries nothing and ends nothing. Datagrams from any
    // other address than the server's are somebody else's.
    if (n == 0) return;
    if (!fromudppeer(connection, &from)) {
        refused++;
        return;
    }
    in.length = n;
    in.readindex = 1;
    handle(0);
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
    int always = tcp ? type == msg::idpacket || type == msg::netmaster : type == msg::ping;
    if (!always && !occupiedpilot(sender)) {
        refused++;
        return;
    }
    in.readindex = 1;
    in.error = 0;
    if (tcp)
        handletcp();
    else
        handleudp();
}

void NetSession::handletcp() {
    NetMessage &m = in;
    const uint8_t *d = m.data;
    int sender = d[1], arg1 = d[2], arg2 = d[3];
    int ok = 1;
    switch (d[0]) {
    case msg::idpacket: {
        static JoinMessage j;
        ok = decodejoin(d, m.length, j) && applyjoin(sender, j.shiptype, j.team, j.name);
        if (ok) {
            setstatus("Tavik/Net: Player %s joined the game", players[sender]->name);
            heard();
            if (recording()) netrecorder.recordjoin(sender);
        }
        break;
    }
    case msg::destroyed:
        dprint("AAAAgot destroyed packet\n");
        heard();
        ok = joined && applydestroyed(sender, arg1);
        break;
    case msg::leftgame:
        ok = joined && applyleftgame(sender);
        break;
    case msg::namechange: {
        char name[nettextsize];
        ok = readtext(d, m.length, 2, name, sizeof name) && applynamechange(sender, name);
        if (ok && recording()) netrecorder.recordnamechange(sender, players[sender]->name);
        break;
    }
    case msg::teleport:
        ok = joined && applyteleport(sender, arg1, arg2);
        break;
    case msg::flagcapture:
        ok = joined && applyflagcapture(arg1, sender);
        break;
    case msg::flagdrop: {
        float position[3], forward[3];
        readvector3(m, position);
        readvector3(m, forward);
        float speed = m.readfloat();
        ok = joined && !m.error && applyflagdrop(arg1, position, forward, speed);
        break;
    }
    case msg::netmaster:
        netmaster = myid;
        lastpupsync = lastflagsync = gametime;
        break;
    case msg::pupgrab:
        ok = joined && applypupgrab(arg1);
        break;
    case msg::teamchange:
        dprint("got change packet\n");
        ok = joined && applyteamchange(sender, arg1);
        if (ok) dprint("GOT TEAM CHANGE DAMMIT id=%d newteam=%d\n", sender, arg1);
        break;
    case msg::basedamage:
        ok = applybasedamage(arg1, int8_t(arg2));
        break;
    case msg::endcombat:
        dprint("Tavik/net: got between levels call\n");
        ok = applyendcombat();
        break;
    case msg::continuecombat:
        newlevel();
        break;
    case msg::pupsync: {
        if (!joined) break;
        static PowerupSync records[maxpowerups];
        int count = arg1;
        int now = 0;
        if (count > numpowerups) {
            ok = 0;
            break;
        }
        ok = floattoint(m.readfloat(), -netclockrange, netclockrange, &now);
        for (int i = 0; ok && i < count && !m.error; i++) {
            PowerupSync &r = records[i];
            readvector3(m, r.position);
            int placed = 0;
            ok = floattoint(m.readfloat(), -netclockrange, netclockrange, &placed) &&
                 floattoint(m.readfloat(), 0, netclockrange, &r.delay) &&
                 floattoint(m.readfloat(), 0, netclockrange, &r.amount);
            r.placed = placed - now + gametime;
        }
        ok = ok && !m.error && applypupsync(arg2, count, records);
        break;
    }
    case msg::flagsync: {
        if (!joined) break;
        static FlagSync s;
        std::memset(&s, 0, sizeof s);
        s.it = arg2;
        for (int f = 1; f < numflags; f++) {
            s.damage[f] = int8_t(d[4 + 2 * (f - 1)]);
            s.carrier[f] = d[5 + 2 * (f - 1)];
        }
        m.readindex = 4;
        for (int i = 0; ok && i < arg1; i++) {
            int number = 0;
            ok = floattoint(m.readfloat(), -255, 255, &number);
            if (!ok || number < 1 || number >= numflags) continue;
            // Six flags can be loose at most; more entries are a hostile list.
            if (s.numloose >= numflags - 1) {
                ok = 0;
                break;
            }
            LooseFlag &l = s.loose[s.numloose++];
            l.number = number;
            readvector3(m, l.position);
            l.speed = m.readfloat();
            if (l.speed > 0.0f) readvector3(m, l.forward);
        }
        ok = ok && !m.error && applyflagsync(s);
        break;
    }
    default:
        break;
    }
    if (!ok) refused++;
}

void NetSession::handleudp() {
    NetMessage &m = in;
    const uint8_t *d = m.data;
    int sender = d[1], arg1 = d[2], arg2 = d[3];
    int ok = 1;
    switch (d[0]) {
    case msg::missile: {
        heard();
        float up[3], position[3];
        static float forwards[netmissilesalvo][3];
        readvector3(m, up);
        readvector3(m, position);
        float speed = m.readfloat();
        // The salvo is as long as the datagram: each launched missile adds
        // one forward vector.
        int count = (wordsreceived(m) - 7) / 3;
        if (count > netmissilesalvo) count = netmissilesalvo;
        for (int i = 0; i < count; i++) readvector3(m, forwards[i]);
        ok = joined && !m.error && applymissile(sender, arg1, count, forwards, up, position, speed);
        break;
    }
    case msg::shellevent: {
        heard();
        float forward[3], position[3];
        readvector3(m, forward);
        readvector3(m, position);
        ok = joined && !m.error && applyshellevent(sender, arg1, forward, position);
        break;
    }
    case msg::hittarget:
        heard();
        ok = joined && applyhittarget(sender, arg1, arg2);
        break;
    case msg::ping:
        heard();
        answerping();
        break;
    case msg::alltalk:
    case msg::teamtalk: {
        heard();
        char text[nettextsize];
        ok = readtext(d, m.length, 4, text, sizeof text);
        if (ok && recording()) netrecorder.recordtalk(sender, text);
        ok = ok && joined && applytalk(sender, text);
        break;
    }
    case msg::nukemissile: {
        heard();
        float speed = m.readfloat();
        float forward[3], position[3];
        readvector3(m, forward);
        readvector3(m, position);
        ok = joined && !m.error && applynukemissile(sender, speed, forward, position);
        if (ok && recording()) netrecorder.recordnukemissile(sender);
        break;
    }
    case msg::autocannonfire: {
        float position[3], forward[3], up[3];
        readvector3(m, position);
        readvector3(m, forward);
        readvector3(m, up);
        ok = joined && !m.error && applyautocannonfire(sender, arg1, arg2, position, forward, up);
        break;
    }
    case msg::netmaster:
        netmaster = int8_t(sender);
        if (sender == myid) lastpupsync = lastflagsync = gametime;
        break;
    case msg::shippacket: {
        heard();
        ShipState s;
        if (!joined || !decodeshipstate(d, m.length, s)) {
            ok = 0;
            break;
        }
        RemoteShip r;
        r.sender = sender;
        r.sequence = s.sequence;
        std::memcpy(r.controls, s.controls, sizeof r.controls);
        std::memcpy(r.position, s.position, sizeof r.position);
        std::memcpy(r.forward, s.forward, sizeof r.forward);
        std::memcpy(r.up, s.up, sizeof r.up);
        std::memcpy(r.motion, s.motion, sizeof r.motion);
        r.speed = s.speed;
        r.sphere = s.spherenum;
        r.energy = s.energy;
        r.team = s.team;
        int applied = applyshipstate(r);
        if (applied < 0) {
            droppedships++;
            std::printf("WARNING: ship packets received out of order, dropped %d so far\n", droppedships);
        }
        ok = applied != 0;
        break;
    }
    case msg::scorepacket: {
        float score = m.readfloat();
        ok = joined && !m.error && applyscore(sender, arg1, arg2, score);
        break;
    }
    case msg::portsync: {
        static float vectors[maxtransports][6];
        int count = arg1;
        if (count > numtransports) {
            ok = 0;
            break;
        }
        for (int i = 0; i < count && !m.error; i++)
            for (int k = 0; k < 6; k++) vectors[i][k] = m.readfloat();
        ok = joined && !m.error && applyportsync(count, vectors);
        break;
    }
    default:
        break;
    }
    if (!ok) refused++;
}

// The server measures the latency with these; they go out even from an
// observer, whose other messages are held back.
void NetSession::answerping() {
    out.resetwrite();
    out.settype(msg::ping);
    uint8_t bytes[5] = {out.data[0], out.data[1], out.data[2], out.data[3], 0};
    int sent = connection ? sendudpraw(connection, bytes, sizeof bytes) : 0;
    out.resetwrite();
    setstatus(sent > 0 ? "Tavik/Net: Returned ping to server" : "Tavik/Net: Ping return error");
}
