#include "client/net/netapply.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "client/config/pilotconfig.h"
#include "client/net/netsession.h"
#include "world/flag.h"
#include "world/hooks.h"
#include "world/player.h"
#include "world/powerup.h"
#include "world/random.h"
#include "world/rock.h"
#include "world/scoring.h"
#include "world/soundslots.h"
#include "world/tables.h"
#include "world/transport.h"
#include "world/vehicles.h"

namespace {

// Volumes of the sounds of the events a remote pilot causes.
constexpr int eventvolume = 127;
constexpr int teleportvolume = 120;

// HUD lines are formatted into this many bytes.
constexpr int hudlinesize = 320;

// Kinds of autocannonfire.
enum { firemsn = 2, firehive = 3, fireemd = 4, fireautocannon = 5, firenothing = 6, fireoffradar = 7, firecheat = 42 };

// Numbered flags that the wire can name (flag 0 is the neutral one and is never carried).
int wireflag(int n) { return n >= 1 && n < numflags; }
int tableflag(int n) { return n >= 0 && n < numflags; }
int itmode() { return teammode == modetag || teammode == moderuvozav; }

void copyvector(Vector &to, const float *v) { to.set(v[0], v[1], v[2]); }

// A received forward and up become the frame: forward, up, and the
// orientation whose columns are right = forward x up, up and -forward.
void setframe(Object &o, const float *f, const float *u) {
    copyvector(o.forward, f);
    copyvector(o.up, u);
    Vector r = o.forward.cross(o.up);
    float m[16] = {r.x,          r.y,          r.z,          0.0f, o.up.x, o.up.y, o.up.z, 0.0f,
                   -o.forward.x, -o.forward.y, -o.forward.z, 0.0f, 0.0f,   0.0f,   0.0f,   1.0f};
    std::memcpy(o.orientation.m, m, sizeof m);
}

void hud(const char *sender, const char *text) { worldhooks.hudmessage(sender, text); }

void giveflagmark(int slot, int flag) {
    Player *p = players[slot];
    p->carriedflag = flag;
    worldhooks.teamcolour(flag, p->flagcolour);
}

void playat(int effect, int sphere, const Vector &at, int volume) {
    worldhooks.playeffect(effect, sphere, at.x, at.y, at.z, volume);
}

void playatentry(int effect, int slot) {
    const PositionEntry &e = positions[playerentry(slot)];
    worldhooks.playeffect(effect, int(e.spherenum), e.x, e.y, e.z, eventvolume);
}

// A sphere a message may put a pilot in: 0 (between levels, in a jump) or
// one the loaded map defines.
int wiresphere(int s) { return s == 0 || loadedsphere(s); }

// An object index of a hit: a present pilot, or a power-up, rock or gate
// that the loaded map has. Spheres cannot be named.
int hitobject(int n) {
    if (n < 0 || n >= sphereentries) return 0;
    if (n < powerupentries) return occupiedpilot(n);
    if (n < rockentries) return n - powerupentries < numpowerups;
    if (n < transportentries) return n - rockentries < numrocks;
    return n - transportentries < numtransports;
}

// The record whose ship states were last accepted for each slot; a new
// record (a join, a rebuilt roster) starts its sequence afresh. The record's
// address alone cannot tell: a new one often has the address of the last.
const Player *sequenceowner[playerslots];

// Demo playback may put a recorded pilot in the local slot; the network
// never may: only the client that flies a pilot speaks for it.
int playbackmode = 0;
int localpilot(int slot) { return !playbackmode && slot == myid; }

int hitcode(int code) {
    return code == hitmissile || code == hitshell || code == hithive || code == hitmsn || code == hitemd;
}

// The checks of every ship state, received or recorded (a hostile server or
// a damaged recording can send anything): a remote pilot in a sphere of the
// loaded map, and numbers that are all finite. The pilot, or none.
Player *flightpilot(int slot, int sphere, const ShipFlight &f) {
    if (!occupiedpilot(slot) || localpilot(slot) || !wiresphere(sphere)) return nullptr;
    for (float c : f.controls)
        if (!std::isfinite(c)) return nullptr;
    if (!finitevector(f.position) || !finitevector(f.forward) || !finitevector(f.up) || !finitevector(f.motion) ||
        !std::isfinite(f.speed))
        return nullptr;
    return players[slot];
}

void putflight(Player &p, const ShipFlight &f) {
    std::memcpy(p.controls, f.controls, sizeof p.controls);
    copyvector(p.ship.position, f.position);
    setframe(p.ship, f.forward, f.up);
    copyvector(p.motion.forward, f.motion);
    p.speed = f.speed;
}

}  // namespace

int occupiedpilot(int slot) { return validpilot(slot) && players[slot] != nullptr; }

int floattoint(float f, int lo, int hi, int *out) {
    if (!std::isfinite(f)) return 0;
    if (f < float(lo) - 0.5f || f >= float(hi) + 1.0f) return 0;
    long v = std::lround(std::trunc(f));
    if (v < lo || v > hi) return 0;
    *out = int(v);
    return 1;
}

int finitevector(const float *v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

int sequencenewer(uint16_t a, uint16_t b) { return a != b && uint16_t(a - b) < 0x8000u; }

void newshiprecord(int slot) {
    if (validpilot(slot)) sequenceowner[slot] = nullptr;
}

int applyjoin(int slot, int shiptype, int team, const char *name) {
    if (!validpilot(slot) || localpilot(slot) || !validclass(shiptype) || !validteam(team)) return 0;
    if (!createplayer(slot, shiptype)) return 0;
    Player *p = players[slot];
    newshiprecord(slot);
    p->setteam(team);
    p->kills = 0;
    p->score = 0;
    char cut[netpilotnamelength + 1];
    std::snprintf(cut, sizeof cut, "%s", name);
    p->setname(cut);
    p->pingtime = 0;
    hud(p->name, "Joined game");
    // The next level starts the way continuecombat starts it: in flight, so
    // the pause of endcombat ends too.
    if (betweenlevels) netsession.newlevel();
    return 1;
}

int applydestroyed(int victim, int killer) {
    // Only the client that flies a pilot declares its death.
    if (!occupiedpilot(victim) || localpilot(victim) || !validslot(killer)) return 0;
    if (killer != 0 && !occupiedpilot(killer)) killer = 0;
    positions[playerentry(victim)].lasthit = float(killer);
    if (worldhooks.demorecording()) worldhooks.recorddestroyed(victim);
    if (!itmode()) {
        char text[hudlinesize];
        std::snprintf(text, sizeof text, "Destroyed player %.255s", players[victim]->name);
        hud(killer ? players[killer]->name : "Environment", text);
    }
    droptargetson(playerentry(victim));
    scorekill(killer, victim);
    if (!players[victim]) return 1;
    players[victim]->die();
    players[victim]->hitflash = 0.0f;
    positions[playerentry(victim)].state = float(statedestroyed);
    return 1;
}

int applyleftgame(int slot) {
    if (!occupiedpilot(slot) || localpilot(slot)) return 0;
    char text[hudlinesize];
    std::snprintf(text, sizeof text, "Left game with %d kills", players[slot]->kills);
    hud(players[slot]->name, text);
    return removeplayer(slot);
}

int applynamechange(int slot, const char *name) {
    if (!occupiedpilot(slot)) return 0;
    char cut[netpilotnamelength + 1];
    std::snprintf(cut, sizeof cut, "%s", name);
    std::snprintf(netsession.nametext, sizeof netsession.nametext, "Player %d", slot);
    std::snprintf(netsession.eventtext, sizeof netsession.eventtext, "Changed name to %s", cut);
    players[slot]->setname(cut);
    hud(netsession.nametext, netsession.eventtext);
    return 1;
}

int applyteleport(int slot, int gate, int sphere) {
    if (!occupiedpilot(slot) || localpilot(slot) || !wiresphere(sphere)) return 0;
    if (gate < 0 || gate >= numtransports || !transports[gate]) return 0;
    Player *p = players[slot];
    Transport *t = transports[gate];
    playat(soundteleport, p->spherenum, p->ship.position, teleportvolume);
    p->spherenum = int8_t(sphere);
    positions[playerentry(slot)].spherenum = float(sphere);
    p->ship.position = t->position;
    p->motion.position = t->position;
    p->motion.forward = t->forward;
    p->speed = 2.0f * vehicleclasses[p->shiptype].maxvelocity;
    p->lastjump = gametime;
    playat(soundteleport, sphere, p->ship.position, teleportvolume);
    return 1;
}

int applyflagcapture(int flag, int slot) {
    if (!wireflag(flag) || !occupiedpilot(slot)) return 0;
    captureflag(flag, slot);
    if (itmode()) itguy = int8_t(slot);
    return 1;
}

int applyflagdrop(int flag, const float *position, const float *forward, float speed) {
    if (!wireflag(flag) || !finitevector(position) || !finitevector(forward) || !std::isfinite(speed)) return 0;
    dropflag(flag);
    Flag &f = flags[flag];
    copyvector(f.position, position);
    copyvector(f.forward, forward);
    f.flagspeed = speed;
    f.droptime = gametime;
    return 1;
}

int applypupgrab(int index) {
    if (index < 0 || index >= numpowerups || !powerups[index]) return 0;
    powerups[index]->respawn();
    return 1;
}

int applyteamchange(int slot, int team) {
    if (!occupiedpilot(slot) || !validteam(team)) return 0;
    return players[slot]->setteam(team);
}

int applybasedamage(int flag, int damage) {
    if (!tableflag(flag)) return 0;
    flags[flag].setbasedamage(damage);
    flags[flag].damaged();
    return 1;
}

int applyendcombat() {
    betweenlevels = 1;
    endcombattime = gametime;
    for (int s = firstpilot; s <= lastpilot; s++)
        if (players[s]) players[s]->setsphere(0);
    if (occupiedpilot(myid)) {
        // The local pilot's debris becomes the sparks of the results screen.
        for (Particle &d : players[myid]->debris) {
            d.colour[2] = 1.0f;
            float x = float(zrand() % 100) * 0.01f - 0.5f;
            float y = float(zrand() % 100) * 0.01f - 0.5f;
            float z = float(zrand() % 100) * 0.01f - 0.5f;
            d.direction.set(x, y, z);
            d.direction.normalize();
            d.position.set(0.0f, 0.0f, 0.0f);
            d.lastposition = d.position;
            d.speed = float(zrand() % 50) * 0.01f;
            d.life = float(zrand() % 150 + 100);
            d.birth = gametime;
        }
    }
    // A pause the pilot already had is his own; only this one is undone
    // when the server goes before the next level.
    levelendpause = !config.paused;
    config.paused = 1;
    return 1;
}

void leaveresults() {
    // The world stood still on the results screen: the it-player's timed
    // score counts from the moment he flies again, not from the level's end.
    lastitscore = gametime;
    if (!occupiedpilot(myid)) return;
    Player *me = players[myid];
    me->setsphere(1);
    me->respawn();
    for (Particle &d : me->debris) d.colour[2] = 0.0f;
}

void applynewlevel() {
    betweenlevels = 0;
    levelendpause = 0;
    leaveresults();
    for (int s = 0; s < playerslots; s++) {
        if (!players[s]) continue;
        players[s]->kills = 0;
        players[s]->deaths = 0;
        players[s]->score = 0;
    }
}

int applyitplayer(int it) {
    if (!validslot(it)) return 0;
    if (itmode())
        for (int s = firstpilot; s <= lastpilot; s++)
            if (players[s] && s != it) players[s]->carriedflag = 0;
    itguy = int8_t(it);
    if (itmode() && occupiedpilot(it)) {
        int mark = teammode == modetag ? tagflag : ruvozavflag;
        players[it]->carriedflag = 0;
        giveflagmark(it, mark);
        flags[mark].setcarrier(it);
    }
    return 1;
}

int applypupsync(int it, int count, const PowerupSync *records) {
    if (!validslot(it) || count < 0 || count > numpowerups) return 0;
    for (int i = 0; i < count; i++) {
        if (!powerups[i] || !finitevector(records[i].position)) return 0;
        if (records[i].delay < 0 || records[i].amount < 0) return 0;
    }
    applyitplayer(it);
    for (int i = 0; i < count; i++) {
        Powerup *p = powerups[i];
        copyvector(p->position, records[i].position);
        PositionEntry &e = positions[powerupentry(i)];
        e.x = p->position.x;
        e.y = p->position.y;
        e.z = p->position.z;
        p->spawntime = records[i].placed;
        p->respawndelay = records[i].delay;
        p->amount = records[i].amount;
    }
    return 1;
}

int applyflagsync(const FlagSync &s) {
    if (!validslot(s.it) || s.numloose < 0 || s.numloose > numflags) return 0;
    for (int n = 1; n < numflags; n++)
        if (!validslot(s.carrier[n])) return 0;
    for (int i = 0; i < s.numloose; i++) {
        const LooseFlag &l = s.loose[i];
        if (!wireflag(l.number) || !finitevector(l.position) || !std::isfinite(l.speed)) return 0;
        if (l.speed > 0.0f && !finitevector(l.forward)) return 0;
    }
    applyitplayer(s.it);
    for (int n = 1; n < numflags; n++) {
        Flag &f = flags[n];
        f.setbasedamage(s.damage[n]);
        int c = s.carrier[n];
        if (c == 0 || c == f.carrier) continue;
        if (occupiedpilot(f.carrier)) players[f.carrier]->carriedflag = 0;
        if (occupiedpilot(c)) giveflagmark(c, n);
        f.setcarrier(c);
    }
    for (int i = 0; i < s.numloose; i++) {
        const LooseFlag &l = s.loose[i];
        Flag &f = flags[l.number];
        if (f.carrier != 0) worldhooks.dprint("ERROR: flag ownership inconsistancy, add more code\n");
        copyvector(f.position, l.position);
        f.flagspeed = l.speed;
        if (l.speed > 0.0f) copyvector(f.forward, l.forward);
    }
    return 1;
}

int applymissile(int sender, int target, int count, const float (*forwards)[3], const float *up, const float *position,
                 float speed) {
    // The target is the firer's lock: any object below the spheres, read
    // unsigned (a rock or a gate is as good a lock as a pilot).
    if (!occupiedpilot(sender) || localpilot(sender) || target < 0 || target >= sphereentries) return 0;
    if (count < 1 || count > netmissilesalvo || !finitevector(up) || !finitevector(position) || !std::isfinite(speed))
        return 0;
    for (int i = 0; i < count; i++)
        if (!finitevector(forwards[i])) return 0;
    // Ship::remotemissile warns the local pilot when it is the target.
    Vector u(up[0], up[1], up[2]);
    Vector at(position[0], position[1], position[2]);
    int recording = config.demorecording != 0;
    if (recording) {
        players[sender]->targetlock = target;
        netrecorder.beginmissile(sender);
    }
    for (int i = 0; i < count; i++) {
        Vector f(forwards[i][0], forwards[i][1], forwards[i][2]);
        players[sender]->ship.remotemissile(target, f, u, at, speed);
        // The recorder takes the direction that was received, whatever
        // missile slot of the body the launch found free.
        if (recording) netrecorder.addmissile(sender, forwards[i]);
    }
    if (recording) netrecorder.endmissile(sender);
    playatentry(soundmissile, sender);
    return 1;
}

int applyshellevent(int sender, int slot, const float *forward, const float *position) {
    if (!occupiedpilot(sender) || localpilot(sender) || slot < 0 || slot >= numshellslots) return 0;
    if (!finitevector(forward) || !finitevector(position)) return 0;
    Vector f(forward[0], forward[1], forward[2]);
    Vector at(position[0], position[1], position[2]);
    Player *p = players[sender];
    p->ship.remoteshell(int8_t(slot), f, at);
    p->ship.position = at;
    p->ship.forward = f;
    playat(soundcannon, p->spherenum, at, eventvolume);
    return 1;
}

int applyhittarget(int sender, int object, int code) {
    if (!occupiedpilot(sender) || localpilot(sender) || !hitobject(object) || !hitcode(code)) return 0;
    positions[object].state = float(code);
    positions[object].lasthit = float(sender);
    playatentry(soundshield, sender);
    return 1;
}

int applynukemissile(int sender, float speed, const float *forward, const float *position) {
    if (!occupiedpilot(sender) || localpilot(sender) || !std::isfinite(speed)) return 0;
    if (!finitevector(forward) || !finitevector(position)) return 0;
    Player *p = players[sender];
    copyvector(p->ship.position, position);
    copyvector(p->ship.forward, forward);
    p->ship.remotenuke(speed, p->ship.forward, p->ship.position);
    return 1;
}

int applyautocannonfire(int sender, int target, int kind, const float *position, const float *forward,
                        const float *up) {
    if (!occupiedpilot(sender) || localpilot(sender) || !validslot(target)) return 0;
    if (!finitevector(position) || !finitevector(forward) || !finitevector(up)) return 0;
    Player *p = players[sender];
    Ship &ship = p->ship;
    std::memcpy(netsession.cannonpos, position, sizeof netsession.cannonpos);
    copyvector(ship.position, position);
    copyvector(ship.forward, forward);
    copyvector(ship.up, up);
    const float *c = netsession.cannonpos;
    if (worldhooks.demorecording() && kind >= firemsn && kind != firenothing)
        worldhooks.recordautocannonfire(sender, kind == fireoffradar || kind == firecheat ? 0 : target, kind);
    switch (kind) {
    case firemsn:
        setframe(ship.msn, forward, up);
        ship.msn.fire(c[0], c[1], c[2]);
        playatentry(soundmsn, sender);
        break;
    case firehive:
        setframe(ship.hive, forward, up);
        ship.hive.launch(ship.drawmatrix, c[0], c[1], c[2]);
        playatentry(soundhive, sender);
        break;
    case fireemd:
        setframe(ship.emd, forward, up);
        ship.emd.fire(ship.drawmatrix, c[0], c[1], c[2]);
        playatentry(soundemd, sender);
        break;
    case fireautocannon:
        ship.cannontarget = target;
        ship.burststart = gametime;
        if (p->minigunsound) {
            const PositionEntry &e = positions[playerentry(sender)];
            worldhooks.playsound(p->minigunsound, p->spherenum, e.x, e.y, e.z, 127);
        }
        break;
    case fireoffradar:
        hud(p->name, "Dropped off of radar");
        p->inventory[7] = 1;
        break;
    case firecheat:
        hud(p->name, "Tried to cheat.  MAKE HIM PAY.");
        break;
    case firenothing:
    default:
        break;
    }
    return 1;
}

void takeflight(const Player &p, ShipFlight &f) {
    std::memcpy(f.controls, p.controls, sizeof f.controls);
    const Vector *from[4] = {&p.ship.position, &p.ship.forward, &p.ship.up, &p.motion.forward};
    float *to[4] = {f.position, f.forward, f.up, f.motion};
    for (int k = 0; k < 4; k++) {
        to[k][0] = from[k]->x;
        to[k][1] = from[k]->y;
        to[k][2] = from[k]->z;
    }
    f.speed = p.speed;
}

int applyshipstate(const ShipState &s) {
    Player *p = flightpilot(s.sender, s.spherenum, s);
    if (!p || !validteam(s.team)) return 0;
    // A pilot's counter runs for its whole program run, so the first state
    // after a (re)join may carry any number; only later ones must be newer.
    if (sequenceowner[s.sender] == p) {
        if (!sequencenewer(s.sequence, p->lastsequence)) return -1;
    } else {
        sequenceowner[s.sender] = p;
    }
    p->lastsequence = s.sequence;
    putflight(*p, s);
    p->setsphere(s.spherenum);
    p->energy = float(s.energy);
    p->team = uint8_t(s.team);
    return 1;
}

int applyscore(int sender, int kills, int deaths, float score) {
    int value = 0;
    // The local pilot's score is kept here, never taken from the wire.
    if (!occupiedpilot(sender) || localpilot(sender)) return 0;
    if (!floattoint(score, INT32_MIN / 2, INT32_MAX / 2, &value)) return 0;
    players[sender]->score = value;
    players[sender]->kills = uint8_t(kills);
    players[sender]->deaths = uint8_t(deaths);
    return 1;
}

int applyportsync(int first, int count, const float (*vectors)[6]) {
    if (first < 0 || count < 0 || first + count > numtransports) return 0;
    for (int i = 0; i < count; i++)
        if (!transports[first + i] || !finitevector(vectors[i]) || !finitevector(vectors[i] + 3)) return 0;
    for (int i = 0; i < count; i++) setframe(*transports[first + i], vectors[i], vectors[i] + 3);
    return 1;
}

int applytalk(int sender, const char *text) {
    if (!occupiedpilot(sender)) return 0;
    char line[hudlinesize];
    std::snprintf(line, sizeof line, "%s", text);
    hud(players[sender]->name, line);
    return 1;
}

void setapplyplayback(int on) { playbackmode = on != 0; }

int applyrecordedship(int slot, const ShipFlight &f, int sphere) {
    Player *p = flightpilot(slot, sphere, f);
    if (!p) return 0;
    PositionEntry &e = positions[playerentry(slot)];
    putflight(*p, f);
    copyvector(p->motion.position, f.position);
    e.x = f.position[0];
    e.y = f.position[1];
    e.z = f.position[2];
    p->spherenum = int8_t(sphere);
    e.spherenum = float(sphere);
    return 1;
}

int applypowerupback(int index) {
    if (index < 0 || index >= numpowerups || !powerups[index]) return 0;
    Powerup *p = powerups[index];
    positions[powerupentry(index)].state = float(statepresent);
    playat(soundpowerup, p->spherenum, p->position, eventvolume);
    p->spawntime = gametime;
    return 1;
}

int applypowerupplaces(int it, int count, const float (*places)[3]) {
    if (!validslot(it) || count < 0 || count > numpowerups) return 0;
    for (int i = 0; i < count; i++)
        if (!powerups[i] || !finitevector(places[i])) return 0;
    applyitplayer(it);
    for (int i = 0; i < count; i++) copyvector(powerups[i]->position, places[i]);
    return 1;
}

int applyflagstate(int flag, const float *position, const float *forward, float speed, int sphere, int carrier) {
    if (!wireflag(flag) || !finitevector(position) || !finitevector(forward) || !std::isfinite(speed)) return 0;
    if (!wiresphere(sphere) || !validslot(carrier)) return 0;
    Flag &f = flags[flag];
    copyvector(f.position, position);
    copyvector(f.forward, forward);
    f.flagspeed = speed;
    f.flagsphere = int8_t(sphere);
    f.setcarrier(carrier);
    return 1;
}
