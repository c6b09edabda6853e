// Everything the client puts on the wire besides the join and the ping
// answer: the message builder, one sender per world event, the periodic
// ship state and score, and the netmaster's broadcasts of gates, power-ups
// and flags. Nothing leaves while nosend is set (observers, demo playback).
#include <cstdio>
#include <cstring>

#include "client/config/dprint.h"
#include "client/config/pilotconfig.h"
#include "client/net/netapply.h"
#include "client/net/netsession.h"
#include "world/flag.h"
#include "world/hooks.h"
#include "world/player.h"
#include "world/powerup.h"
#include "world/scoring.h"
#include "world/tables.h"
#include "world/transport.h"

namespace {

// Writes three words, x, y, z. The missile and flag layouts below count on exactly three words a
// vector.
void addvec(NetMessage &m, const Vector &v) {
    m.addfloat(v.x);
    m.addfloat(v.y);
    m.addfloat(v.z);
}

// Null while myid has no occupied slot, so a sender that reads the pilot's record has to test the
// result before using it.
Player *localpilot() { return occupiedpilot(myid) ? players[myid] : nullptr; }

// In these two modes a death is scored and sent as usual, but senddestroyed shows no "killed by"
// line.
int itmode() { return teammode == modetag || teammode == moderuvozav; }

}  // namespace

// The buffer is reset even when nothing went out, so an unsendable message is dropped rather than
// kept for later. Returns 1 only if the socket layer reported bytes sent.
int NetSession::sendudp() {
    int sent = 0;
    if (!config.nosend && connection) {
        int len = out.finish();
        if (len > 0) sent = sendudpraw(connection, out.data, len);
    }
    out.resetwrite();
    return sent > 0;
}

// Same contract as sendudp, but the message goes as a frame on the stream connection. Used here
// for events such as kills and grabs, where a lost packet would not be replaced by a later one.
int NetSession::sendtcp() {
    int sent = 0;
    if (!config.nosend && connection) {
        int len = out.finish();
        if (len > 0) sent = sendframe(connection, out.data, len);
    }
    out.resetwrite();
    return sent > 0;
}

// Starts a message from the local pilot; 0 when nothing may be sent.
int NetSession::begin(uint8_t type) {
    out.begin(type, uint8_t(myid));
    return !config.nosend && connection != nullptr;
}

// Sends what the caller has built in out and leaves the outcome in status. The caller formats ok
// beforehand, and it is copied through "%s", so a percent sign in it does no harm.
int NetSession::finishsend(int udp, const char *ok, const char *failed, int debug) {
    int sent = udp ? sendudp() : sendtcp();
    std::snprintf(status, sizeof status, "%s", sent ? ok : failed);
    if (debug) dprint("%s\n", status);
    return sent;
}

void NetSession::sendname() {
    if (!begin(msg::namechange)) return;
    char name[netpilotnamelength + 1];
    std::snprintf(name, sizeof name, "%s", config.pilotname);
    // The encoder builds the whole message in out and gives its length, so it goes straight to
    // sendframe instead of through sendtcp, which would call finish. That is also why the buffer
    // is reset by hand.
    int len = encodenamechange(uint8_t(myid), name, out);
    if (len > 0) sendframe(connection, out.data, len);
    out.resetwrite();
}

void NetSession::sendcontinuecombat() {
    if (begin(msg::continuecombat)) sendtcp();
}

void NetSession::sendbasedamage(int base, int damage) {
    if (!begin(msg::basedamage)) return;
    out.setarg1(uint8_t(base));
    out.setarg2(uint8_t(damage));
    sendtcp();
}

// The team is read from the local pilot's record, so the record must hold the new team before this
// is called.
void NetSession::sendteamchange() {
    Player *me = localpilot();
    if (!me || !begin(msg::teamchange)) return;
    out.setarg1(me->team);
    sendtcp();
}

void NetSession::sendpupgrab(int index) {
    if (!begin(msg::pupgrab)) return;
    out.setarg1(uint8_t(index));
    sendtcp();
    dprint("sent pup %d grab\n", index);
}

void NetSession::sendteleport(int gate, int sphere) {
    if (!begin(msg::teleport)) return;
    out.setarg1(uint8_t(gate));
    out.setarg2(uint8_t(sphere));
    char ok[netstatussize];
    std::snprintf(ok, sizeof ok, "Tavik/Net: teleported to port %d", gate);
    finishsend(0, ok, "Tavik/Net: teleport send failed", 0);
}

void NetSession::senddestroyed() {
    Player *me = localpilot();
    if (!me) return;
    int killer = 0;
    // lasthit is a float that may hold no usable slot. Anything that does not convert into 0 to
    // lastpilot becomes 0, which keeps the players[killer] lookup within bounds.
    if (!floattoint(positions[playerentry(myid)].lasthit, 0, lastpilot, &killer)) killer = 0;
    if (!itmode()) {
        char text[256];
        // Killer 0 has no pilot record but killername can still name it. A slot whose pilot is
        // gone is shown by its number.
        if (killer == 0 || players[killer])
            std::snprintf(text, sizeof text, "You were killed by %s", killername(killer));
        else
            std::snprintf(text, sizeof text, "You were killed by player %d", killer);
        worldhooks.hudmessage(me->name, text);
    }
    if (begin(msg::destroyed)) {
        out.setarg1(uint8_t(killer));
        sendtcp();
    }
    // Outside the begin test on purpose of order: the kill is counted locally even when nothing
    // may be sent.
    scorekill(killer, myid);
}

void NetSession::sendhittarget(int object, int code) {
    if (!begin(msg::hittarget)) return;
    out.setarg1(uint8_t(object));
    out.setarg2(uint8_t(code));
    char ok[netstatussize];
    std::snprintf(ok, sizeof ok, "Tavik/Net: sent hit-target %d damage %d", object, code);
    finishsend(1, ok, "Tavik/Net: hit-target send failed", 1);
}

// Seven floats follow the args: position, direction of motion and speed. The direction comes from
// motion.forward, whereas the autocannon message takes ship.forward.
void NetSession::sendflagdrop(int flag) {
    Player *me = localpilot();
    if (!me || !begin(msg::flagdrop)) return;
    out.setarg1(uint8_t(flag));
    out.setarg2(uint8_t(me->spherenum));
    addvec(out, me->ship.position);
    addvec(out, me->motion.forward);
    out.addfloat(me->speed);
    char ok[netstatussize];
    std::snprintf(ok, sizeof ok, "Tavik/Net: sent dropped flag %d", flag);
    finishsend(0, ok, "Tavik/Net: send flag drop failed", 1);
}

void NetSession::sendflagcapture(int flag) {
    if (!begin(msg::flagcapture)) return;
    out.setarg1(uint8_t(flag));
    char ok[netstatussize];
    std::snprintf(ok, sizeof ok, "Tavik/Net: sent capture flag %d", flag);
    finishsend(0, ok, "Tavik/Net: send flag capture failed", 1);
}

void NetSession::sendautocannonfire(int target, int kind) {
    Player *me = localpilot();
    if (!me || !begin(msg::autocannonfire)) return;
    out.setarg1(uint8_t(target));
    out.setarg2(uint8_t(kind));
    addvec(out, me->ship.position);
    addvec(out, me->ship.forward);
    addvec(out, me->ship.up);
    char ok[netstatussize];
    std::snprintf(ok, sizeof ok, "Tavik/Net: sent autocannon fire at target %d", target);
    finishsend(1, ok, "Tavik/Net: autocannon fire failed", 1);
}

void NetSession::sendhitnuke(int object, float damage) {
    if (!begin(msg::hitnuke)) return;
    out.setarg1(uint8_t(object));
    out.addfloat(damage);
    char ok[netstatussize];
    std::snprintf(ok, sizeof ok, "Tavik/Net: sent hit-nuke on %d damage %f", object, double(damage));
    finishsend(1, ok, "Tavik/Net: hit-nuke send failed", 1);
}

// Opens a salvo that addmissile extends and sendmissile closes. The three share out and scratch
// across calls, so no other message may be built in between. It skips the nosend and connection
// tests, which sendmissile makes at the end.
void NetSession::beginmissile() {
    out.begin(msg::missile, uint8_t(myid));
    Player *me = localpilot();
    out.setarg1(uint8_t(me ? me->targetlock : 0));
    // Words 1-7 describe the last missile and are filled by sendmissile.
    out.writeindex = 8;
    // Minus one marks an empty salvo; sendmissile drops the message if no missile was added.
    scratch = -1;
}

void NetSession::addmissile(int i) {
    Player *me = localpilot();
    // Each missile takes three words from word 8 on. With a netmissilesalvo of 4 the writes start
    // at 8, 11, 14 and 17, and at 20 a further missile is refused. scratch then still names the
    // last one accepted.
    if (!me || i < 0 || i >= shipmissiles || out.writeindex > 8 + 3 * (netmissilesalvo - 1)) return;
    addvec(out, me->ship.missiles[i].forward);
    scratch = i;
}

void NetSession::sendmissile() {
    Player *me = localpilot();
    if (!me || scratch < 0 || config.nosend || !connection) {
        // sendudp is not reached on this path, so the half-built salvo has to be cleared here.
        out.resetwrite();
        return;
    }
    const Missile &last = me->ship.missiles[scratch];
    int end = out.writeindex;
    // Steps back to fill the words beginmissile left free: up in 1 to 3, position in 4 to 6, speed
    // in 7. The index then returns to the end of the forwards before the message is finished.
    out.writeindex = 1;
    addvec(out, last.up);
    addvec(out, last.position);
    out.addfloat(last.speed);
    out.writeindex = end;
    finishsend(1, "Tavik/Net: sent missile packet", "Tavik/Net: missile packet send failed", 1);
}

// values must hold six floats, forward then position, as netshellevent lays them out.
void NetSession::sendshellevent(int slot, const float *values) {
    if (!begin(msg::shellevent)) return;
    out.setarg1(uint8_t(slot));
    for (int i = 0; i < 6; i++) out.addfloat(values[i]);
    finishsend(1, "Tavik/Net: Sent shell event packet", "Tavik/Net: Shell event packet error", 0);
}

// values must hold seven floats: speed, forward, position, in the order netnukemissile fills them.
void NetSession::sendnukemissile(const float *values) {
    if (!begin(msg::nukemissile)) return;
    for (int i = 0; i < 7; i++) out.addfloat(values[i]);
    finishsend(1, "Tavik/Net: Sent nuke missile event packet", "Tavik/Net: Shell nuke missile packet error", 0);
}

// Sets the header fields itself instead of calling begin; sendudp still makes the nosend and
// connection tests. Text longer than nettextsize - 1 characters is cut.
void NetSession::sendtalk(const char *text, int team) {
    out.resetwrite();
    out.setsender(uint8_t(myid));
    out.setarg1(0);
    out.setarg2(0);
    out.error = 0;
    char line[nettextsize];
    std::snprintf(line, sizeof line, "%s", text);
    out.addstring(line);
    out.settype(team ? msg::teamtalk : msg::alltalk);
    sendudp();
}

void NetSession::sendscore() {
    if (gametime - lastscoresend <= scoreinterval) return;
    Player *me = localpilot();
    if (me && begin(msg::scorepacket)) {
        out.setarg1(me->kills);
        out.setarg2(me->deaths);
        out.addfloat(float(me->score));
        sendudp();
    }
    // The clock moves on even if no score was sent, so a missing pilot or connection means a wait
    // of another full interval.
    lastscoresend = gametime;
}

void NetSession::sendshipstate() {
    // updaterate is the gap in gametime units between states, so a larger value means fewer
    // packets.
    if (gametime - config.lastshipsend > updaterate) {
        Player *me = localpilot();
        if (me && !config.nosend && connection) {
            ShipState s{};
            s.sender = uint8_t(myid);
            s.sequence = shipsequence++;
            takeflight(*me, s);
            s.spherenum = uint8_t(me->spherenum);
            // The low byte of the energy, as the wire has always carried it.
            int energy = 0;
            if (!floattoint(me->energy, -netclockrange, netclockrange, &energy)) energy = 0;
            // An energy of 200 travels as the byte 0xC8, which reads as -56 in the signed field;
            // 300 keeps only its low byte, 44. An energy that cannot be converted is sent as 0.
            s.energy = int8_t(uint8_t(energy & 0xFF));
            s.team = me->team;
            int len = encodeshipstate(s, out);
            if (len > 0) sendudpraw(connection, out.data, len);
            out.resetwrite();
        }
        config.lastshipsend = gametime;
    }
    if (gametime - config.shipstatemark > netshipstatemarkinterval) config.shipstatemark = gametime;
}

void NetSession::syncworld() {
    // Only the netmaster describes the shared world. Disconnecting sets netmaster to 0, so the
    // test on myid keeps a client in slot 0 from matching it.
    if (netmaster != myid || betweenlevels || myid == 0) return;
    if (gametime - lastportsync > netportsyncinterval) {
        sendportsync();
        lastportsync = gametime;
    }
    if (gametime - lastpupsync > netpupsyncinterval) {
        sendpupsync();
        lastpupsync = gametime;
    }
    if (teammode != modefree && teammode != modeteamgame && gametime - lastflagsync > netflagsyncinterval) {
        sendflagsync();
        lastflagsync = gametime;
    }
}

// Every gate's frame. One message holds 21 gates; a map with more sends the
// rest in further messages, each naming its first gate in arg2 (0 for the
// first, so a map of up to 21 gates sends exactly the one message it always did).
void NetSession::sendportsync() {
    int gates = 0;
    while (gates < numtransports && transports[gates]) gates++;
    // The first pass runs even with no gates and sends a count of 0. With 50 gates the messages
    // start at 0, 21 and 42 and hold 21, 21 and 8. begin is repeated inside because sendudp resets
    // the buffer.
    for (int first = 0; first == 0 || first < gates; first += netportsyncgates) {
        if (!begin(msg::portsync)) return;
        int count = gates - first < netportsyncgates ? gates - first : netportsyncgates;
        for (int i = first; i < first + count; i++) {
            addvec(out, transports[i]->forward);
            addvec(out, transports[i]->up);
        }
        out.setarg1(uint8_t(count));
        out.setarg2(uint8_t(first));
        sendudp();
    }
}

void NetSession::sendpupsync() {
    if (!begin(msg::pupsync)) return;
    int count = 0;
    out.setarg2(uint8_t(itguy));
    out.addfloat(float(gametime));
    for (int i = 0; i < numpowerups && powerups[i]; i++, count++) {
        const Powerup *p = powerups[i];
        addvec(out, p->position);
        out.addfloat(float(p->spawntime));
        out.addfloat(float(p->respawndelay));
        out.addfloat(float(p->amount));
    }
    // Known only after the loop, which stops at the first empty entry. Each power-up counted takes
    // six words.
    out.setarg1(uint8_t(count));
    sendtcp();
}

void NetSession::sendflagsync() {
    scratch = 0;
    Player *me = localpilot();
    if (!me) return;
    // Conversion ends when no pilot is left on another team: three pilots all on team 2 leave
    // scratch at 0, and endcombat goes out in place of the flags. A lone pilot would meet that at
    // once, hence the playercount test.
    if (teammode == modeconversion && playercount > 1) {
        for (int s = firstpilot; s <= lastpilot; s++) {
            if (!players[s]) continue;
            dprint("team[%d]=%d\n", s, players[s]->team);
            if (players[s]->team != me->team) scratch++;
        }
        if (!betweenlevels && scratch == 0) {
            if (begin(msg::endcombat)) sendtcp();
            dprint("getting into endcombat\n");
            return;
        }
    }
    if (!begin(msg::flagsync)) return;
    // Two bytes each for flags 1 to 6, base damage then carrier: flag 1 fills bytes 0 and 1, flag
    // 6 bytes 10 and 11. numflags may therefore not exceed 7.
    uint8_t pairs[12];
    for (int n = 1; n < numflags; n++) {
        pairs[2 * (n - 1)] = uint8_t(flags[n].basedamage & 0xFF);
        pairs[2 * (n - 1) + 1] = uint8_t(flags[n].carrier & 0xFF);
    }
    for (int w = 0; w < 3; w++) out.addword(getu32(pairs + 4 * w));
    out.setarg2(uint8_t(itguy));
    int loose = 0;
    for (int n = 1; n < numflags; n++) {
        const Flag &f = flags[n];
        // Carried flags are already covered by the carrier byte, and a flag in sphere 0 is not
        // placed in the world.
        if (f.flagsphere == 0 || f.carrier != 0) continue;
        loose++;
        out.addfloat(float(n));
        addvec(out, f.position);
        out.addfloat(f.flagspeed);
        // A resting flag takes five words and a moving one eight, so a reader must look at the
        // speed to find where the next flag starts.
        if (f.flagspeed > 0.0f) addvec(out, f.forward);
    }
    out.setarg1(uint8_t(loose));
    sendtcp();
}

// The world's network hooks: each sends for the local pilot through the session.
void netflagdrop(int flag) { netsession.sendflagdrop(flag); }
void netflagcapture(int flag) { netsession.sendflagcapture(flag); }
void netshellevent(int slot, const Vector &forward, const Vector &position) {
    float values[6] = {forward.x, forward.y, forward.z, position.x, position.y, position.z};
    netsession.sendshellevent(slot, values);
}
void nethittarget(int entry, int code) { netsession.sendhittarget(entry, code); }
void netbasedamage(int flag, int32_t damage) { netsession.sendbasedamage(flag, damage); }
// The argument is ignored; sendteamchange reads the team from the pilot's record.
void netteamchange(int) { netsession.sendteamchange(); }
void netdestroyed() { netsession.senddestroyed(); }
void netpupgrab(int index) { netsession.sendpupgrab(index); }
void netteleport(int gate, int sphere) { netsession.sendteleport(gate, sphere); }
void netautocannonfire(int target, int kind) { netsession.sendautocannonfire(target, kind); }
void nethitnuke(int entry, float damage) { netsession.sendhitnuke(entry, damage); }
void netnukemissile(float speed, const Vector &forward, const Vector &position) {
    float values[7] = {speed, forward.x, forward.y, forward.z, position.x, position.y, position.z};
    netsession.sendnukemissile(values);
}

// Every body's salvo passes through these; only the local pilot's own goes
// on the wire (the sender reads the local body's missiles).
void netbeginmissile(int owner) {
    // The same test guards all three salvo hooks, so another body's missiles cannot slip into the
    // local pilot's open message.
    if (connected && owner == myid) netsession.beginmissile();
}
void netaddmissile(int owner, int slot) {
    if (connected && owner == myid) netsession.addmissile(slot);
}
void netendmissile(int owner) {
    if (connected && owner == myid) netsession.sendmissile();
}
