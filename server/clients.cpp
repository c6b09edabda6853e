// The client table: sends, admission, removal, the netmaster and it-player
// choice, the kill tally and team assignment.
#include <cstdio>
#include <cstring>

#include "server/server.h"

namespace {

// Connections that got their last word (a refusal or a status reply) and are
// closed once the peer has read it, or after lingerlimit at the latest.
struct Lingering {
    NetPeer *peer;
    // Compared with serverclock; lingerclose sets it to the time of entry plus lingerlimit.
    int32_t deadline;
    // 0 while output may still be waiting, 1 once finishsending reports it is through; from then
    // on the peer is only read.
    uint8_t shut;
};
// The first numlingering entries are in use, in no fixed order, since a removal moves the last one
// into the gap.
Lingering lingering[maxlingering];
int numlingering;

uint8_t itmark() { return teammode == moderuvozav ? itmarkruvozav : itmarktag; }

int itmode() { return teammode == modetag || teammode == moderuvozav; }

// Only flags the record. Removal waits for reapclients, so loops over the table and callers
// holding a record pointer stay valid across a send.
void markfailed(int slot) {
    verboselog("send to %d failed: %s", slot, socketerror);
    clients[slot]->failed = 1;
}

// Connections from this address that hold a slot and have not joined yet.
int waitingfrom(const char *address) {
    int n = 0;
    for (int s = 1; s <= maxslots; s++) {
        const ClientRecord *c = clients[s];
        if (c && !c->joined && c->connection && !strcmp(c->connection->address, address)) n++;
    }
    return n;
}

}  // namespace

int occupied(int slot) { return slot >= 1 && slot <= maxslots && clients[slot] != nullptr; }

// Slots count from 1, which leaves 0 free to mean that the server is full.
int firstfreeslot() {
    for (int s = 1; s <= maxclients && s <= maxslots; s++)
        if (!clients[s]) return s;
    return 0;
}

int isobserver(const ClientRecord *c) { return !strcmp(c->name, "Observer"); }

int highestplayer(int observersallowed) {
    for (int s = maxslots; s >= 1; s--)
        if (clients[s] && (observersallowed || !isobserver(clients[s]))) return s;
    return 0;
}

// Gives the caller no result: a failure shows only in the record's failed flag, and later sends to
// that slot are skipped.
void sendtcpto(int slot, int len, const uint8_t *buf) {
    if (!occupied(slot) || clients[slot]->failed) return;
    if (sendframe(clients[slot]->connection, buf, len) <= 0) markfailed(slot);
}

void sendudpto(int slot, int len, const uint8_t *buf) {
    if (!occupied(slot) || clients[slot]->failed) return;
    // Queued, and sent with the client's other datagrams of this pass.
    // A datagram that cannot go out (no UDP port announced yet, a full socket
    // buffer) is lost like any datagram; it does not end the client's session.
    if (queueudp(clients[slot]->connection, buf, len) <= 0)
        verboselog("datagram to %d not sent: %s", slot, socketerror);
}

void flushudpall() {
    for (int s = 1; s <= maxslots; s++)
        if (clients[s]) flushudp(clients[s]->connection);
}

void sendtcpall(int leaveout, int len, const uint8_t *buf) {
    for (int s = 1; s <= maxslots; s++)
        if (s != leaveout) sendtcpto(s, len, buf);
}

void sendudpall(int leaveout, int len, const uint8_t *buf) {
    for (int s = 1; s <= maxslots; s++)
        if (s != leaveout) sendudpto(s, len, buf);
}

// A broadcast from removeclient may fail a slot this pass has already gone by, so passes repeat
// until one finds nothing. Each earlier pass removes at least one client, so maxslots + 1 rounds
// are enough.
void reapclients() {
    // A removal tells everybody, which can find more failed connections.
    for (int round = 0; round <= maxslots; round++) {
        int found = 0;
        for (int s = 1; s <= maxslots; s++) {
            if (clients[s] && clients[s]->failed) {
                removeclient(s);
                found = 1;
            }
        }
        if (!found) return;
    }
}

void removeclient(int slot) {
    if (!occupied(slot)) return;
    ClientRecord *c = clients[slot];
    serverlog(0, "SV: Removing client from %s\n", c->connection ? c->connection->address : "?");
    if (c->connection) removeconnection(c->connection);
    delete c;
    // The slot must be empty before the broadcast and the searches below, or the leaver would be
    // written to through a deleted record, or chosen as netmaster or itguy again.
    clients[slot] = nullptr;

    const uint8_t left[4] = {msg::leftgame, uint8_t(slot), 0, 0};
    sendtcpall(0, 4, left);

    int newnetmaster = 0;
    if (slot == netmaster) {
        // Observers are passed over here, though not for itguy below. With only observers left
        // this becomes 0, and admitclient chooses again at the next connection.
        netmaster = int8_t(highestplayer(0));
        serverlog(1, "new netmaster=%d\n", netmaster);
        newnetmaster = netmaster != 0;
    }
    int newitguy = 0;
    if (itmode() && slot == itguy) {
        itguy = int8_t(highestplayer(1));
        serverlog(1, "new itguy=%d\n", itguy);
        newitguy = itguy != 0;
    }
    if (newnetmaster) {
        const uint8_t nm[4] = {msg::netmaster, uint8_t(netmaster), 0, 0};
        sendudpto(netmaster, 4, nm);
        sendtcpto(netmaster, 4, nm);
        serverlog(1, "sent netmaster to %d\n", netmaster);
    }
    if (newitguy) {
        // The record chosen above still exists, because the sends in between only mark failures
        // and never remove a client.
        clients[itguy]->itflag = itmark();
        const uint8_t cap[4] = {msg::flagcapture, uint8_t(itguy), itmark(), 0};
        sendudpall(0, 4, cap);
        sendtcpall(0, 4, cap);
        serverlog(1, "sent itguy to all\n");
    }
}

// Both arguments index the table directly and must lie within it; an empty slot makes the call do
// nothing. With a ship worth 100, a killer on another team gains 100 and the victim loses 100. On
// the same team the killer loses 200 and the victim still loses 100, so a client recorded as its
// own killer loses 300.
void killscore(int killer, int victim) {
    ClientRecord *k = clients[killer];
    ClientRecord *v = clients[victim];
    if (!k || !v) return;
    int victimtype = v->shiptype;
    int32_t worth = (victimtype >= 0 && victimtype < numshiptypes) ? shipvalues[victimtype] : 0;
    int32_t value = worth;
    if (k->team == v->team) value = -2 * value;
    k->kills = uint8_t(k->kills + 1);
    k->score += value;
    v->score -= worth;
}

// Picks the least populated team that has spheres, or 0 when none has. With spheres on teams 1 to
// 3 and counts 2, 0, 1, the passes choose 1, then 3, then 2. The second pass decides ties: counts
// 1, 1, 1 give 3, while three empty teams give 1.
int autoteam() {
    memset(teamcounts, 0, sizeof teamcounts);
    for (int s = 1; s <= maxslots; s++)
        if (clients[s] && clients[s]->team < numteams) teamcounts[clients[s]->team]++;
    int choice = 0;
    for (int t = 1; t < numteams; t++) {
        if (teamspheres[t] > 0) {
            choice = t;
            break;
        }
    }
    for (int t = 1; t < numteams; t++)
        if (teamspheres[t] > 0 && teamcounts[t] > 0) choice = t;
    for (int t = 1; t < numteams; t++)
        if (teamspheres[t] > 0 && teamcounts[t] < teamcounts[choice]) choice = t;
    return choice;
}

// Entries are packed, so a client is identified by e.id and not by its index. The caller's array
// needs room for every slot that is not an observer.
int buildnamelist(NameEntry *out, int usereportedkills) {
    int n = 0;
    for (int s = 1; s <= maxslots; s++) {
        ClientRecord *c = clients[s];
        if (!c || isobserver(c)) continue;
        NameEntry &e = out[n++];
        memset(&e, 0, sizeof e);
        e.id = uint8_t(s);
        e.shiptype = uint8_t(c->shiptype);
        e.pingtime = uint8_t(c->pingtime);
        e.kills = usereportedkills ? uint8_t(c->reportedkills) : c->kills;
        e.team = c->team;
        e.spherenum = c->spherenum;
        e.flag = c->itflag;
        e.score = c->score;
        snprintf(e.name, sizeof e.name, "%s", c->name);
    }
    return n;
}

void sendfullwelcome(NetPeer *p, int framed) {
    static Welcome w;
    static NetMessage m;
    memset(&w, 0, sizeof w);
    // Real slots start at 1, so 0 tells the peer it was given none.
    w.slot = 0;
    w.updaterate = latency;
    w.serverrev = serverrevision;
    w.spherenum = 0;
    w.teammode = uint8_t(teammode + (autoposition ? autopositionmark : 0));
    w.netmaster = uint8_t(netmaster);
    w.itguy = uint8_t(itguy);
    w.maxclients = uint8_t(maxclients);
    snprintf(w.world, sizeof w.world, "%s", mapname);
    w.numnames = buildnamelist(w.names, 0);
    int len = encodewelcome(w, m);
    if (framed)
        sendframe(p, m.data, len);
    else
        sendtcpraw(p, m.data, len);
}

namespace {

void refusefull(NetPeer *p, int framed) {
    // The welcome has to go first: lingerclose may close the connection at once when its table is
    // full.
    sendfullwelcome(p, framed);
    serverlog(0, "SV: Removing client from %s\n", p->address);
    lingerclose(p);
    serverlog(1, "augh, server full\n");
}

}  // namespace

void admitclient() {
    int slot = firstfreeslot();
    if (netmaster == 0) netmaster = int8_t(highestplayer(0));
    if (slot == 0) {
        // Accepted even with no slot free, so that the peer can be told.
        NetPeer *p = acceptsocket(gamelistener);
        if (p) refusefull(p, 1);
        return;
    }
    NetPeer *p = acceptsocket(gamelistener);
    if (!p) {
        verboselog("%s", socketerror);
        return;
    }
    // Slots are for clients that speak: connections that never join must not
    // lock the players out, so one address holds only a few that wait.
    if (waitingfrom(p->address) >= maxwaitingperaddress) {
        serverlog(1, "SV: Refusing client from %s: %d of its connections have not joined\n", p->address,
                  maxwaitingperaddress);
        lingerclose(p);
        return;
    }
    // Still 0 only if the search above found no client but observers, so the newcomer takes the
    // role and the level time restarts.
    if (netmaster == 0) {
        netmaster = int8_t(slot);
        levelstart = serverclock;
        serverlog(1, "reset time in level\n");
    }
    ClientRecord *c = new ClientRecord{};
    c->connection = p;
    c->lastheard = serverclock;
    c->welcometime = serverclock;
    c->spherenum = 1;
    // The record must be in the table before autoteam, buildnamelist and sendtcpto run, as all
    // three look clients up there.
    clients[slot] = c;
    if (itmode()) {
        if (itguy == 0) {
            itguy = int8_t(slot);
            c->itflag = itmark();
        }
    } else {
        c->itflag = 0;
    }
    if (autoposition) c->team = uint8_t(autoteam());
    serverlog(1, "itguy=%d\n", itguy);
    serverlog(0, "SV: New client from %s\n", p->address);

    static Welcome w;
    static NetMessage m;
    memset(&w, 0, sizeof w);
    w.slot = uint8_t(slot);
    w.updaterate = latency;
    w.serverrev = serverrevision;
    w.spherenum = c->spherenum;
    w.teammode = uint8_t(teammode + (autoposition ? autopositionmark : 0));
    serverlog(1, autoposition ? "sent autoposition\n" : "send manual position\n");
    w.netmaster = uint8_t(netmaster);
    w.itguy = uint8_t(itguy);
    w.maxclients = uint8_t(maxclients);
    snprintf(w.world, sizeof w.world, "%s", mapname);
    serverlog(0, "composing namelist for new player\n");
    w.numnames = buildnamelist(w.names, 0);
    int len = encodewelcome(w, m);
    sendtcpto(slot, len, m.data);
    // reapclients deletes this record, so c must not be used after it.
    if (c->failed)
        reapclients();
    else
        serverlog(0, "SV-NAME:sent ID packet w/ id=%d size=%d\n", slot, len);
}

// Takes over the connection: the caller must not use p afterwards. With the table full it is
// closed immediately, without waiting for the peer to read.
void lingerclose(NetPeer *p) {
    if (numlingering >= maxlingering) {
        removeconnection(p);
        return;
    }
    lingering[numlingering++] = Lingering{p, serverclock + lingerlimit, 0};
}

void servelingering() {
    uint8_t sink[512];
    for (int i = 0; i < numlingering;) {
        Lingering &l = lingering[i];
        int done = 0;
        if (!l.shut) {
            // 0 means output is still waiting, and the next call tries again.
            int r = finishsending(l.peer);
            if (r < 0) done = 1;
            if (r > 0) l.shut = 1;
        }
        if (!done && l.shut) {
            // Whatever the peer still sends is read and dropped until it hangs up.
            for (int k = 0; k < 8; k++) {
                int r = recvtcp(l.peer, sink, sizeof sink);
                if (r < 0) done = 1;
                if (r <= 0) break;
            }
        }
        // The second test catches a clock that was set back. With a lingerlimit of 100, an entry
        // made at 1000 has deadline 1100 and is dropped above 1100 or below 900.
        if (serverclock - l.deadline > 0 || serverclock < l.deadline - 2 * lingerlimit) done = 1;
        if (done) {
            // l refers to this array element, so the peer is closed before the last entry
            // overwrites it. i stays put so that the moved entry is served too.
            removeconnection(l.peer);
            lingering[i] = lingering[--numlingering];
        } else {
            i++;
        }
    }
}

// Closes everything at once, whether or not the last words have gone out.
void closelingering() {
    for (int i = 0; i < numlingering; i++) removeconnection(lingering[i].peer);
    numlingering = 0;
}
