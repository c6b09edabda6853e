// Demo playback: the attract loop, the header block that rebuilds the
// recorded battle, and the records fed to the world in step with the game
// clock. Every record goes through the validated apply layer that the
// network receiver uses, in its playback mode (a recorded pilot may sit in
// the local slot); a record that fails its checks is read and ignored.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "client/config/dprint.h"
#include "client/config/pilotconfig.h"
#include "client/demo/demo.h"
#include "client/net/netapply.h"
#include "client/net/netsession.h"
#include "formats/filename.h"
#include "world/events.h"
#include "world/flag.h"
#include "world/hooks.h"
#include "world/mapfile.h"
#include "world/player.h"
#include "world/powerup.h"
#include "world/random.h"
#include "world/rock.h"
#include "world/tables.h"
#include "world/vehicles.h"

namespace {

// Bumped at every playback start, so a turn that restarted the loop stops
// playing the records of the new playback in the same frame.
int32_t playbackserial = 0;

void hud(const char *sender, const char *text) { worldhooks.hudmessage(sender, text); }

int firstoccupied() {
    for (int s = firstpilot; s <= lastpilot; s++)
        if (players[s]) return s;
    return 0;
}

// The sphere skin of the viewed pilot's sphere.
void loadviewskin() {
    if (!occupiedpilot(myid)) return;
    int s = players[myid]->spherenum;
    if (loadedsphere(s)) worldhooks.loadsphereskin(spheres[s]->label);
}

// A recorded sphere a pilot may be put in: 0 or one the map has.
int recordedsphere(int s) { return s == 0 || loadedsphere(s); }

void applyentry(const DgzPlayer &e) {
    int slot = int(e.slot);
    // Entries that name no pilot slot, class, team or sphere are skipped.
    if (e.slot > uint32_t(lastpilot) || !validpilot(slot)) return;
    if (e.shiptype >= uint32_t(numvehicleclasses) || !validteam(e.team) || !recordedsphere(e.spherenum)) return;
    if (!std::isfinite(e.energy)) return;
    if (!createplayer(slot, int(e.shiptype))) return;
    Player *p = players[slot];
    p->energy = e.energy;
    p->setteam(e.team);
    p->setsphere(e.spherenum);
    p->kills = e.kills;
    p->deaths = e.deaths;
    p->setname(e.name);
}

void applyships(const DgzRecord &r) {
    int slot = firstpilot;
    for (int i = 0; i < r.count; i++) {
        while (slot <= lastpilot && !players[slot]) slot++;
        if (slot > lastpilot) return;
        const DgzShip &e = r.ships[i];
        // The sphere is stored as a float: one that is no sphere number
        // leaves this entry alone.
        int sphere = 0;
        if (floattoint(e.sphere, 0, maxspheres - 1, &sphere)) applyrecordedship(slot, e, sphere);
        slot++;
    }
}

}  // namespace

void (*demotargetnext)() = [] {};
void (*demoplaymusic)(int) = [](int) {};

int Demo::openplayback(const char *name) {
    std::snprintf(playpath, sizeof playpath, "%s.DGZ", name);
    playcut = 0;
    playdata.clear();
    reader = ByteReader(nullptr, 0);
    // The recorder writes its stream in place for a whole battle, so a
    // client killed meanwhile leaves it cut short. Its records up to the cut
    // are the recorder's own and play; the one the cut falls in fails the
    // reader's bounds and ends the playback unapplied, as at the end of a
    // whole recording. Damage of any other kind refuses the recording.
    int failure = 0;
    if (!readgzipprefix(playpath, &playdata, dgzmaxfile, &playcut, &failure)) {
        // No recording there is the normal case of no demo (no victory
        // recorded yet, or none shipped); anything else is the file's fault
        // and the player is told which file and why.
        if (!notthere(failure)) dprint("demo: %s, not played\n", notreadwhy(playpath, failure, "a recording").c_str());
        playdata.clear();
        return 0;
    }
    reader = ByteReader(playdata);
    return 1;
}

void Demo::openscript(const char *name) {
    char script[demonamesize + 8];
    std::snprintf(script, sizeof script, "%s.SCR", name);
    int failure = 0;
    if (scriptin.load(script, &failure))
        dprint("opened script file %s\n", script);
    else if (!notthere(failure))
        // A script is optional: the recording plays under the random
        // director alone, and the log says which file was passed over.
        dprint("demo: %s, played without it\n", notreadwhy(script, failure, "a demo script").c_str());
}

void Demo::playdemo() {
    demonum = 1;
    if (connected) netsession.disconnect();
    char name[demonamesize];
    std::snprintf(name, sizeof name, "DEMO%d", demonum);
    dprint("demonum=%d\n", demonum);
    openscript(name);
    if (openplayback(name)) startplayback();
}

int Demo::refuseheader(const char *why) {
    dprint("demo: %s %s, not played\n", playpath, why);
    playdata.clear();
    reader = ByteReader(nullptr, 0);
    scriptin.close();
    return 0;
}

namespace {

// Why the header block was refused: a recording that ran out inside it
// (cut short by a killed recorder, or simply too short), or the field that
// lies outside what a recording holds.
std::string headerwhy(const ByteReader &r, int cut, const DgzHeaderBlock &block, int numpowerups) {
    if (r.bad) return cut ? "was cut short inside its header" : "ends inside its header";
    const DgzHeader &h = block.header;
    char why[160];
    if (h.numplayers > uint32_t(dgzmaxships))
        std::snprintf(why, sizeof why, "header refused (%u pilots, more than %d)", unsigned(h.numplayers), dgzmaxships);
    else if (!barefilename(h.worldname))
        std::snprintf(why, sizeof why, "header refused (its map name is no bare file name)");
    else if (numpowerups > dgzmaxpowerups)
        std::snprintf(why, sizeof why, "header refused (its map has %d power-ups, more than %d)", numpowerups,
                      dgzmaxpowerups);
    else
        std::snprintf(why, sizeof why, "header refused (%u turrets, more than %d)", unsigned(h.numturrets),
                      dgzmaxships);
    return why;
}

}  // namespace

int Demo::startplayback() {
    static DgzHeaderBlock block;
    std::memset(&block, 0, sizeof block);
    // A map name from a file is a bare name in the data directory, or the
    // recording is refused before anything of the world changes.
    if (!dgzreadplayers(reader, &block) || !barefilename(block.header.worldname))
        return refuseheader(headerwhy(reader, playcut, block, 0).c_str());
    const DgzHeader &h = block.header;
    updaterate = h.updaterate;
    teammode = h.teammode;
    itguy = int8_t(h.itguy);
    timeoffset = int32_t(h.timeoffset);
    numplayers = block.numplayers;
    std::snprintf(config.world, sizeof config.world, "%s", h.worldname);
    dprint("loaded demo header:\n");
    dprint("revision=%d updaterate=%d timeoffset=%d\n", h.revision, h.updaterate, timeoffset);
    dprint("numplayers=%d numturrets=%d worldname=%s\n", numplayers, int(h.numturrets), config.world);
    if (!loadmap(config.world)) {
        std::string why = std::string("header refused (its map ") + config.world + " could not be loaded)";
        return refuseheader(why.c_str());
    }
    // The rest of the header block (its size is the map's power-up count) is
    // read whole before a pilot changes: a recording cut inside it leaves the
    // pilots as they were.
    if (!dgzreadworld(reader, numpowerups, &block))
        return refuseheader(headerwhy(reader, playcut, block, numpowerups).c_str());
    // Only now is the cut known to fall among the records: one inside the
    // header refused the recording above, and no record of it plays.
    if (playcut) dprint("demo: %s was cut short, its whole records play\n", playpath);
    randomchanges = 1;
    for (int s = firstpilot; s <= lastpilot; s++)
        if (players[s]) removeplayer(s);
    for (int i = 0; i < block.numplayers; i++) applyentry(block.players[i]);
    for (int s = firstpilot; s <= lastpilot; s++) {
        const Player *p = players[s];
        if (!p) continue;
        dprint("ID=%d name=%s shiptype=%d team=%d\n", s, p->name, p->shiptype, p->team);
        dprint("kills=%d deaths=%d spherenum=%d\n", p->kills, p->deaths, p->spherenum);
    }
    for (int i = 0; i < numpowerups; i++) {
        const float *v = block.powerups[i];
        if (powerups[i] && finitevector(v)) powerups[i]->position.set(v[0], v[1], v[2]);
    }
    numturrets = 0;
    config.demoplaying = 1;
    setapplyplayback(1);
    playbackserial++;
    recordsplayed = 0;
    if (teammode == dgzflaggame)
        for (int n = 1; n <= dgzflags; n++) {
            const DgzFlag &f = block.flags[n - 1];
            applyflagstate(n, f.position, f.forward, f.speed, int8_t(f.sphere), f.carrier);
        }
    if (teammode == modetag || teammode == moderuvozav) applyitplayer(itguy);
    if (scriptin.open) {
        int slot = readprimaryview();
        if (occupiedpilot(slot)) {
            myid = int8_t(slot);
            config.viewslot = slot;
            loadviewskin();
        }
    }
    readtimehack();
    dprint("nextscripthack = %d\n", nextscripthack);
    if (!occupiedpilot(myid)) {
        myid = int8_t(firstoccupied());
        config.viewslot = myid;
    }
    loadviewskin();
    int32_t now = worldhooks.clocknow();
    if (now >= 0) gametime = now;
    directcamera();
    nextrecord();
    playbase = gametime;
    if (!config.campaigndone && config.demoplaying) demoplaymusic(zrand() % 6 + 5);
    config.flashtime = gametime;
    return 1;
}

void Demo::nextrecord() {
    if (!config.demoplaying) return;
    uint32_t time = 0;
    uint8_t type = 0;
    if (!dgzreadhead(reader, &time, &type)) {
        stop();
        return;
    }
    recordtime = int32_t(time);
    recordtype = type;
    if (scriptin.open && nextscripthack < recordtime) {
        scriptcommand();
        readtimehack();
    }
}

void Demo::playrecord() {
    if (!config.demoplaying) return;
    DgzRecord &r = record;
    if (!dgzreadpayload(reader, recordtype, numpowerups, &r)) {
        stop();
        return;
    }
    recordsplayed++;
    int slot = r.slot;
    switch (recordtype) {
    case dgzjoin:
        if (applyjoin(slot, r.arg, r.team, r.name)) {
            Player *p = players[slot];
            p->deaths = 0;
            if (recordedsphere(r.sphere)) p->setsphere(r.sphere);
            config.lastheard = gametime;
            numplayers++;
        }
        break;
    case dgzmissile: {
        int lock = int8_t(r.arg);
        if (occupiedpilot(slot) && validslot(lock)) {
            players[slot]->target = lock;
            players[slot]->targetlock = lock;
        }
        applymissile(slot, lock, r.count, r.directions, r.up, r.position, r.speed);
        break;
    }
    case dgzshell:
        applyshellevent(slot, r.arg, r.forward, r.position);
        break;
    case dgzdestroyed:
        applydestroyed(slot, r.arg);
        break;
    case dgztalk:
    case dgzteamtalk:
        applytalk(slot, r.text);
        break;
    case dgzleft:
        if (applyleftgame(slot)) {
            numplayers--;
            // The viewed pilot left: the view goes to the first one left.
            if (!occupiedpilot(myid)) {
                myid = int8_t(firstoccupied());
                config.viewslot = myid;
            }
        }
        break;
    case dgzname:
        applynamechange(slot, r.name);
        break;
    case dgznuke:
        applynukemissile(slot, r.speed, r.forward, r.position);
        break;
    case dgzspecial:
        applyautocannonfire(slot, r.arg, r.kind, r.position, r.forward, r.up);
        break;
    case dgzflagcapture:
        dprint("tmp=%d owner=%d flag=%d\n", dgzheadsize + 2, slot, r.arg);
        applyflagcapture(r.arg, slot);
        break;
    case dgzflagdrop:
        applyflagdrop(r.arg, r.position, r.forward, r.speed);
        break;
    case dgzpowerupback:
        applypowerupback(slot);
        break;
    case dgzships:
        applyships(r);
        break;
    case dgzpowerups:
        applypowerupplaces(int8_t(r.itguy & 0xff), r.count, r.powerups);
        break;
    case dgzflagstates:
        for (int n = 1; n <= dgzflags; n++) {
            const DgzFlag &f = r.flags[n - 1];
            applyflagstate(n, f.position, f.forward, f.speed, int8_t(f.sphere), f.carrier);
        }
        break;
    default:
        break;
    }
    lastrecord = gametime;
}

void Demo::playstep() {
    if (holdbase + camerahold < gametime) directcamera();
    int32_t serial = playbackserial;
    // A record that ends the playback (one cut short) restarts the loop from
    // inside playrecord, and that start reads the first head of the new pass:
    // a head read after it would come out of the middle of the first record.
    auto playnext = [&] {
        playrecord();
        if (serial == playbackserial) nextrecord();
    };
    while (config.demoplaying && serial == playbackserial && gametime - playbase > recordtime - timeoffset) playnext();
    // A gap in the recording passes at one record per update interval.
    if (config.demoplaying && serial == playbackserial && gametime - lastrecord > int32_t(updaterate)) playnext();
}

void Demo::stop() { finish(1); }

void Demo::finish(int follow) {
    if (!config.demorecording && !config.demoplaying) return;
    int played = config.demoplaying;
    // A playback that ended before its first record must not chain into
    // another: the victory replay of an empty recording would otherwise
    // restart itself from inside its own start without end.
    int empty = played && recordsplayed == 0;
    config.demoplaying = 0;
    scriptin.close();
    closerecording();
    playdata.clear();
    reader = ByteReader(nullptr, 0);
    setapplyplayback(0);
    updaterate = demoupdaterate;
    if (demonum != 0 && empty) {
        // A recording with no playable record would restart without end.
        dprint("demo %d has no records: the loop ends\n", demonum);
        demonum = 0;
    }
    if (demonum != 0)
        playdemo();
    else
        hud("DEMO", "Complete");
    if (follow && config.campaigndone && victory && missionsuccess && !config.demoplaying && !empty) {
        openscript("VICTORY");
        if (openplayback("VICTORY"))
            startplayback();
        else
            scriptin.close();
    }
    // No playback follows: the pilot last viewed flies on as ours, and the
    // playback moved it between spheres without the local sphere following.
    if (played && !config.demoplaying) enterlocalsphere();
}

void Demo::endattract() {
    demonum = 0;
    // The won campaign's replay loops through the same chain as the attract
    // demo: a game that starts ends it too, rather than restarting it.
    finish(0);
}

void Demo::endrecording() {
    // Only a recording: a playback running meanwhile is not this caller's
    // to end, and no stop's chain follows (a replay of VICTORY started here
    // would play behind a briefing or a failed mission's debriefing).
    if (!config.demorecording) return;
    closerecording();
    updaterate = demoupdaterate;
}

// The world step's demo turn: the recording's step, then the playback's.
void demostep() {
    if (config.demorecording && demo.demofile) demo.recordstep();
    if (config.demoplaying) demo.playstep();
}

void startvictoryrecording() {
    if (demo.openrecording("VICTORY")) demo.startrecording();
}

// The network receiver's events, kept by a recording.
void recordnetjoin(int slot) { demo.recordjoin(slot); }
void recordnetnamechange(int slot, const char *) { demo.recordnamechange(slot); }
void recordnettalk(int slot, const char *text) { demo.recordtalk(slot, text); }
void recordnetnuke(int slot) {
    if (!occupiedpilot(slot)) return;
    const Ship &s = players[slot]->ship;
    demo.recordnukemissile(slot, s.nuke.speed, s.forward, s.position);
}
void recordnetbeginmissile(int slot) { demo.beginmissile(slot); }
void recordnetaddmissile(int, const float *d) { demo.addmissile(Vector(d[0], d[1], d[2])); }
void recordnetendmissile(int) { demo.endmissile(); }
