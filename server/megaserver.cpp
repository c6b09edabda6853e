// The meta-server notice at start-up and the status port's replies.
#include <cstdio>
#include <cstring>

#include "server/server.h"

void notifymegaserver() {
    if (!contactmegaserver) return;
    if (!megaserverhost[0]) {
        // No meta-server is built in: the operator names one, or none is told.
        serverlog(1, "no megaserver set (ZORNA_MEGASERVER), not announcing\n");
        return;
    }
    serverlog(1, "Notifying MegaServer...\n");
    // Bounded: a meta-server that accepts and never greets must not hold start-up.
    NetConnection *c =
        connectsocketwithin(netkindstream, megaserverhost, megaserverport, netflagudpperclient, megaservertimeoutms);
    if (!c) {
        serverlog(1, "Tavik/Net: megaserver connect failed\n");
        fprintf(stderr, "%s", socketerror);
        return;
    }
    flushlink(c);
    serversleep(megaservernoticems);
    flushlink(c);
    serverlog(1, "Tavik/Net: Contacted megaserver\n");
    closeconnection(c);
}

// A query on the status port is answered and closed: it is not a client, so it
// takes no slot, gets no relays, and is never netmaster or it-player.
void servestatusport() {
    if (!statuslistener) return;
    pollhandshakes(statuslistener);
    if (!fdisset(statuslistener)) return;
    NetPeer *p = acceptsocket(statuslistener);
    if (!p) return;
    int slot = firstfreeslot();
    if (slot == 0) {
        sendfullwelcome(p, 0);
        lingerclose(p);
        serverlog(1, "augh, server full\n");
        return;
    }
    serverlog(0, "SV: Status query from %s\n", p->address);
    static StatusReply r;
    static NetMessage m;
    memset(&r, 0, sizeof r);
    r.slot = uint8_t(slot);  // the slot a player connecting now would get
    r.updaterate = latency;
    r.serverrev = serverrevision;
    r.maxclients = uint8_t(maxclients);
    r.teammode = uint8_t(teammode + (autoposition ? autopositionmark : 0));
    serverlog(1, autoposition ? "sent autoposition\n" : "send manual position\n");
    r.port = gamelistener ? gamelistener->port : gameport;
    snprintf(r.world, sizeof r.world, "%s", mapname);
    serverlog(0, "composing namelist for new player\n");
    r.numnames = buildnamelist(r.names, 1);
    int len = encodestatus(r, m);
    if (sendtcpraw(p, m.data, len) > 0) serverlog(0, "SV-NAME:sent ID packet w/ id=%d size=%d\n", slot, len);
    lingerclose(p);
}
