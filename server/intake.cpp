// Reading what clients send: one message per client per channel and pass,
// checked before use, then kept, relayed or both.
#include <cstdio>
#include <cstring>

#include "server/server.h"

namespace {

// One buffer per channel serves every slot, since each message is fully handled before the next
// read overwrites it. Handlers edit it in place, and the edited bytes are what gets relayed.
uint8_t tcpbuf[netmaxmessage];
uint8_t udpbuf[netmaxmessage];

// The record is filled before the observer test. An observer returns early, so its arrival is not
// relayed and does not restart the level; a pilot's join does both, clearing everyone's scores
// through resetlevel.
void handlejoin(int slot, uint8_t *buf, int len) {
    ClientRecord *c = clients[slot];
    c->joined = 1;
    c->shiptype = int8_t(buf[2]);
    // Byte 3 is the team. With autoposition the server's choice overwrites it, so the relayed join
    // shows the assigned team and not the one the client sent.
    if (autoposition)
        buf[3] = c->team;
    else
        c->team = buf[3];
    readtext(buf, len, 4, c->name, sizeof c->name);
    if (isobserver(c)) {
        serverlog(0, "lurker joined game");
        return;
    }
    char shown[4 * sizeof c->name];
    serverlog(0, "received ship type %d for client %s number %d\n", c->shiptype,
              logsafe(c->name, shown, sizeof shown), slot);
    serverlog(0, "forwarding...\n");
    sendtcpall(slot, len, buf);
    resetlevel();
}

void handledestroyed(int slot, uint8_t *buf, int len) {
    int killer = buf[2];
    // The number comes from the client, so it is bounded before it indexes the table. 0 can pass
    // too: that slot holds the Environment record. An unknown killer scores nothing, yet the
    // message is still relayed.
    if (killer <= maxslots && clients[killer]) killscore(killer, slot);
    sendtcpall(slot, len, buf);
}

void handlenamechange(int slot, uint8_t *buf, int len) {
    // Names change to at most 8 characters, in the relayed message too.
    if (len > 10) buf[10] = 0;
    readtext(buf, len, 2, clients[slot]->name, sizeof clients[slot]->name);
    sendtcpall(slot, len, buf);
}

void handleteleport(int slot, uint8_t *buf, int len) {
    clients[slot]->spherenum = buf[3];
    serverlog(0, "player %d teleported to sphere %d\n", slot, buf[3]);
    sendtcpall(slot, len, buf);
}

void handleteamchange(int slot, const uint8_t *buf) {
    clients[slot]->team = buf[2];
    serverlog(0, "got team change player %d to team %d\n", slot, buf[2]);
}

// Blocks the whole server while it sleeps: 20 ticks of 30 ms are 600 ms. Every team is cleared
// before the first is dealt, so autoteam never runs over a mix of new teams and old ones.
void redealteams() {
    sleepticks(20);
    for (int s = 0; s < tableslots; s++)
        if (clients[s]) clients[s]->team = 0;
    for (int s = 1; s <= maxslots; s++) {
        if (!clients[s]) continue;
        clients[s]->team = uint8_t(autoteam());
        const uint8_t change[3] = {msg::teamchange, uint8_t(s), clients[s]->team};
        sendtcpall(0, 3, change);
        serverlog(0, "sent teamchange packet for %d (new team %d)\n", s, clients[s]->team);
    }
    sleepticks(2);
}

void handleendcombat(uint8_t *buf, int len) {
    // While this is set, levelcheck keeps moving levelstart, so the time limit cannot run out
    // before handlecontinue or a pilot's join calls resetlevel.
    betweenlevels = 1;
    sendtcpall(0, len, buf);
    if (teammode == modeconversion) redealteams();
}

void handlecontinue(uint8_t *buf, int len) {
    sendtcpall(0, len, buf);
    resetlevel();
    serverlog(0, "forwarding continue combat packet\n");
}

void handleteamtalk(int slot, const uint8_t *buf, int len) {
    serverlog(0, "forwarding team talk event length %d from %d\n", len, slot);
    uint8_t team = clients[slot]->team;
    // The sender is on the team too and gets its own words back. Counting from 1 skips the
    // Environment record, which has no connection.
    for (int s = 1; s <= maxslots; s++)
        if (clients[s] && clients[s]->team == team) sendudpto(s, len, buf);
}

// Common checks of both channels: the type's layout, and the sender byte,
// which must be the client's own slot.
int acceptable(int slot, const uint8_t *buf, int len, const char *channel) {
    // This must come first: the sender test and the handlers read fixed offsets, mostly without
    // looking at len. Byte 0 can be logged even for a refused message, since both passes hand on
    // only n > 0.
    if (!checkclientmessage(buf, len)) {
        // Over-long messages of a legal type are the flooding kind: say so.
        int longest = maximumlength(buf[0], 0);
        verboselog("dropped %s message type %d length %d from %d%s\n", channel, buf[0], len, slot,
                   longest > 0 && len > longest ? " (longer than its type allows)" : "");
        return 0;
    }
    if (buf[1] != slot) {
        verboselog("dropped %s message type %d from %d claiming sender %d\n", channel, buf[0], slot, buf[1]);
        return 0;
    }
    return 1;
}

}  // namespace

void handletcp(int slot, uint8_t *buf, int len) {
    if (!occupied(slot) || !acceptable(slot, buf, len, "TCP")) return;
    switch (buf[0]) {
    case msg::idpacket:
        handlejoin(slot, buf, len);
        break;
    case msg::destroyed:
        handledestroyed(slot, buf, len);
        break;
    case msg::namechange:
        handlenamechange(slot, buf, len);
        break;
    case msg::teleport:
        handleteleport(slot, buf, len);
        break;
    case msg::teamchange:
        handleteamchange(slot, buf);
        break;
    case msg::endcombat:
        handleendcombat(buf, len);
        break;
    case msg::continuecombat:
        handlecontinue(buf, len);
        break;
    default:
        sendtcpall(slot, len, buf);
        break;
    }
}

void handleudp(int slot, uint8_t *buf, int len) {
    if (!occupied(slot) || !acceptable(slot, buf, len, "UDP")) return;
    // Only an accepted datagram counts as a sign of life; on TCP a frame counts before it is
    // checked.
    clients[slot]->lastheard = serverclock;
    switch (buf[0]) {
    case msg::ping:
        // pingcheck set lastping when it sent the ping. The clock moves once per pass: a ping sent
        // at 1000 and answered in the pass at 1006 gives 6 cs.
        clients[slot]->pingtime = serverclock - lastping;
        break;
    case msg::alltalk:
        serverlog(0, "forwarding all talk event length %d from %d\n", len, slot);
        sendudpall(0, len, buf);
        break;
    case msg::teamtalk:
        handleteamtalk(slot, buf, len);
        break;
    case msg::scorepacket:
        clients[slot]->reportedkills = buf[2];
        sendudpall(slot, len, buf);
        break;
    default:
        sendudpall(slot, len, buf);
        break;
    }
}

void tcppass() {
    pollhandshakes(gamelistener);
    for (int s = 1; s <= maxslots; s++) {
        ClientRecord *c = clients[s];
        if (!c || c->failed || !fdisset(c->connection)) continue;
        int n = recvframe(c->connection, tcpbuf, sizeof tcpbuf);
        if (n < 0) {
            verboselog("TCP read from %d: %s", s, socketerror);
            removeclient(s);
        } else if (n > 0) {
            c->lastheard = serverclock;
            handletcp(s, tcpbuf, n);
        }
        // Relaying can mark other clients failed, so they go now. The next turn fetches its record
        // from the table again, so it uses no pointer to one already removed.
        reapclients();
    }
}

void udppass() {
    pollhandshakes(gamelistener);
    for (int s = 1; s <= maxslots; s++) {
        ClientRecord *c = clients[s];
        if (!c || !udpisset(c->connection)) continue;
        sockaddr_in from{};
        int n = recvudp(c->connection, udpbuf, sizeof udpbuf, &from);
        // Empty datagrams and read errors (an ICMP report, a full buffer) say
        // nothing about the client: only its TCP connection ends it.
        if (n <= 0) continue;
        // The source is checked before anything in the datagram is looked at.
        if (!fromudppeer(c->connection, &from)) {
            verboselog("dropped datagram for %d from a foreign address\n", s);
            continue;
        }
        handleudp(s, udpbuf, n);
        reapclients();
    }
    flushudpall();
    timeoutpass();
}

void timeoutpass() {
    for (int s = 1; s <= maxslots; s++) {
        ClientRecord *c = clients[s];
        if (!c) continue;
        // Messages do not extend this limit: a client that keeps talking but never joins is
        // dropped as well. Times are in cs, so a wait of 3050 is logged as 30 seconds.
        int32_t waited = serverclock - c->welcometime;
        if (!c->joined && waited > joinlimit) {
            serverlog(0, "server timeout: dropped client %d, no join %d seconds after its welcome\n", s, waited / 100);
            removeclient(s);
            reapclients();
            continue;
        }
        int32_t silence = serverclock - c->lastheard;
        if (silence > silencelimit) {
            serverlog(0, "server timeout: dropped client %d after %d seconds\n", s, silence / 100);
            removeclient(s);
            reapclients();
        }
    }
}
