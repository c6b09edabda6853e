// The recording side of the demo: the script a new recording writes for
// itself, the ".DGZ" header block, the periodic ship and world states, and
// the event records. Every record is assembled in the one recordbuffer and
// goes to the stream with one write; write errors of the stream are ignored
// and the recording goes on.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "client/config/dprint.h"
#include "client/config/pilotconfig.h"
#include "client/demo/demo.h"
#include "client/net/netapply.h"
#include "formats/replacefile.h"
#include "platform/readablefile.h"
#include "world/flag.h"
#include "world/hooks.h"
#include "world/player.h"
#include "world/powerup.h"
#include "world/tables.h"

Demo demo;

namespace {

Player *pilotat(int slot) { return validpilot(slot) ? players[slot] : nullptr; }

void putvector(DgzBuffer &b, const Vector &v) {
    float f[3] = {v.x, v.y, v.z};
    b.vec(f);
}

void copyvector(float *to, const Vector &v) {
    to[0] = v.x;
    to[1] = v.y;
    to[2] = v.z;
}

// Flags 1..6 as the header block and the flag-state record both store them.
void putflagstates(DgzBuffer &b) {
    for (int n = 1; n <= dgzflags; n++) {
        const Flag &f = flags[n];
        DgzFlag d{};
        copyvector(d.position, f.position);
        copyvector(d.forward, f.forward);
        d.speed = f.flagspeed;
        d.sphere = f.flagsphere;
        d.carrier = f.carrier;
        dgzputflag(b, d);
    }
}

int recording() { return config.demorecording && demo.demofile; }

// Opens a recording's stream to write without cutting it: the file must
// stay as it was until the script beside it has been written. The stream
// grows for the whole battle, so it cannot be replaced in one step like the
// script; like it, it is never written through a link standing under its
// name in the data directory, and only into a regular file: a pipe there
// would hold the battle until something read it, a device would take the
// recording. *created tells a file this call made from an earlier one.
int openrecordingstream(const char *path, int *created) {
    int fd = platform::openregularfile(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
    *created = fd >= 0;
    if (fd < 0 && errno == EEXIST) fd = platform::openregularfile(path, O_WRONLY | O_NOFOLLOW);
    return fd;
}

// A recording refused: logged, and handed to a caller that says it where
// the log is not read (the generator).
int notrecorded(const std::string &why, std::string *refused) {
    dprint("demo: %s, not recorded\n", why.c_str());
    if (refused) *refused = why;
    return 0;
}

}  // namespace

// The world's recording hooks: they are called whether or not a recording runs.
void demoleftgame(int slot) {
    if (recording()) demo.recordleftgame(slot);
}
void demoflagdrop(int carrier, int flag) {
    if (recording()) demo.recordflagdrop(carrier, flag);
}
void demopowerupreturn(int index) {
    if (recording()) demo.recordpuprespawn(index);
}
void demoshellevent(int owner, int slot, const Vector &forward, const Vector &position) {
    if (recording()) demo.recordshellevent(owner, slot, forward, position);
}
void demodestroyed(int slot) {
    if (recording()) demo.recorddestroyed(slot);
}
void demoautocannonfire(int slot, int target, int kind) {
    if (recording()) demo.recordautocannonfire(slot, target, kind);
}
// Every body's salvo is recorded, the computer pilots' too.
void demobeginmissile(int owner) {
    if (recording()) demo.beginmissile(owner);
}
void demoaddmissile(int owner, int slot) {
    if (!recording() || !pilotat(owner) || slot < 0 || slot >= shipmissiles) return;
    demo.addmissile(players[owner]->ship.missiles[slot].forward);
}
void demoendmissile(int) {
    if (recording()) demo.endmissile();
}
void demonukemissile(int owner, float speed, const Vector &forward, const Vector &position) {
    if (recording()) demo.recordnukemissile(owner, speed, forward, position);
}
int demorecording() { return config.demorecording; }
int demoplaying() { return config.demoplaying; }

Demo::Demo()
    : demofile(nullptr),
      recordtype(0),
      missileslot(0),
      missilecount(0),
      randomchanges(1),
      nextscripthack(0),
      numplayers(0),
      updaterate(demoupdaterate),
      timeoffset(0),
      lastrecord(0),
      lastworldrecord(0),
      recordtime(0),
      playbase(0),
      camerahold(0),
      holdbase(0),
      demonum(0),
      recordsplayed(0),
      emptyplaybacks(0),
      playpath(),
      playcut(0) {
    word[0] = '\0';
    std::memset(&record, 0, sizeof record);
}

void Demo::head(uint8_t type) {
    recordbuffer.clear();
    dgzputhead(recordbuffer, uint32_t(gametime), type);
}

void Demo::writerecord() {
    if (demofile && recordbuffer.length > 0 && !recordbuffer.overflow)
        gzwrite(demofile, recordbuffer.data, unsigned(recordbuffer.length));
    recordbuffer.clear();
}

int Demo::openrecording(const char *name, std::string *refused) {
    // A second recording closes the first, so no stream is ever lost open.
    if (demofile) closerecording();
    // The stream is opened first and the script written only once it has:
    // a recording refused (a pipe, a device or a link under either name, or
    // either file made read-only by the player, who keeps it so whoever runs
    // the program) leaves the script and the stream of an earlier recording
    // as they were, and one that starts replaces both.
    char dgzpath[demopathsize], scrpath[demopathsize];
    std::snprintf(dgzpath, sizeof dgzpath, "%s.DGZ", name);
    std::snprintf(scrpath, sizeof scrpath, "%s.SCR", name);
    std::string why;
    int created = 0, fd = -1;
    if (keptfilewritable(dgzpath, &why)) {
        fd = openrecordingstream(dgzpath, &created);
        if (fd < 0) why = notwrittenwhy(dgzpath, errno);
    }
    if (fd < 0) return notrecorded(why, refused);
    // The script played with the recording: the recording pilot's view,
    // the random director off after the first second, then the fly-by.
    long t = long(gametime) + 100;
    ScrWriter script;
    script.primaryview(myid);
    script.timehack(t, "RANDOM_CHANGES", 0);
    script.timehack(t, "FLYBY");
    script.end();
    if (!replacekeptfile(scrpath, script.text.data(), script.text.size(), &why)) {
        // The earlier stream has not been cut yet; a new empty one would be
        // a recording without its script.
        if (created) unlink(dgzpath);
        close(fd);
        return notrecorded(why, refused);
    }
    if (ftruncate(fd, 0) != 0) fd = platform::closefailed(fd);
    demofile = fd >= 0 ? gzdopen(fd, "wb") : nullptr;
    if (!demofile) {
        why = notwrittenwhy(dgzpath, errno);
        if (fd >= 0) close(fd);
        return notrecorded(why, refused);
    }
    return 1;
}

void Demo::startrecording() {
    if (!demofile) return;
    DgzBuffer &b = recordbuffer;
    b.clear();
    timeoffset = gametime;
    DgzHeader h{};
    h.revision = dgzrevision;
    h.updaterate = updaterate;
    h.teammode = teammode;
    h.itguy = uint8_t(itguy);
    h.timeoffset = uint32_t(timeoffset);
    for (int s = firstpilot; s <= lastpilot; s++)
        if (players[s]) h.numplayers++;
    h.numturrets = 0;
    std::snprintf(h.worldname, sizeof h.worldname, "%.59s", config.world);
    dgzputheader(b, h);
    for (int s = firstpilot; s <= lastpilot; s++) {
        Player *p = players[s];
        if (!p) continue;
        // The name is cut in the record itself, so the recording and the
        // world agree on it.
        char cut[dgznamesize];
        std::snprintf(cut, sizeof cut, "%.8s", p->name);
        p->setname(cut);
        DgzPlayer e{};
        e.slot = uint32_t(s);
        e.team = p->team;
        e.shiptype = uint32_t(p->shiptype);
        e.energy = p->energy;
        e.spherenum = uint8_t(p->spherenum);
        e.kills = p->kills;
        e.deaths = p->deaths;
        std::snprintf(e.name, sizeof e.name, "%s", cut);
        dgzputplayer(b, e);
    }
    for (int i = 0; i < numpowerups && i < maxpowerups; i++) {
        Vector at = powerups[i] ? powerups[i]->position : Vector();
        putvector(b, at);
    }
    if (teammode == dgzflaggame) putflagstates(b);
    writerecord();
    config.demorecording = 1;
    lastrecord = lastworldrecord = gametime;
}

void Demo::recordstep() {
    if (gametime - lastrecord > int32_t(updaterate)) recordships();
}

void Demo::recordships() {
    int count = 0;
    for (int s = firstpilot; s <= lastpilot; s++)
        if (players[s]) count++;
    head(dgzships);
    recordbuffer.u32(uint32_t(count));
    for (int s = firstpilot; s <= lastpilot; s++) {
        const Player *p = players[s];
        if (!p) continue;
        DgzShip e{};
        takeflight(*p, e);
        e.sphere = float(p->spherenum);
        dgzputship(recordbuffer, e);
    }
    writerecord();
    lastrecord = gametime;
    if (gametime - lastworldrecord > demoworldinterval) {
        recordworld();
        lastworldrecord = gametime;
    }
}

void Demo::recordworld() {
    if (teammode == dgzflaggame) {
        head(dgzflagstates);
        putflagstates(recordbuffer);
        writerecord();
    }
    head(dgzpowerups);
    recordbuffer.u32(uint32_t(int32_t(itguy)));
    for (int i = 0; i < numpowerups && i < maxpowerups; i++)
        putvector(recordbuffer, powerups[i] ? powerups[i]->position : Vector());
    writerecord();
}

void Demo::closerecording() {
    if (demofile) gzclose(demofile);
    demofile = nullptr;
    config.demorecording = 0;
}

void Demo::recordjoin(int slot) {
    Player *p = pilotat(slot);
    if (!p) return;
    head(dgzjoin);
    recordbuffer.u8(uint8_t(slot));
    recordbuffer.u8(uint8_t(p->shiptype));
    recordbuffer.u8(p->team);
    recordbuffer.u8(uint8_t(p->spherenum));
    char name[dgznamesize] = {};
    std::snprintf(name, sizeof name, "%.8s", p->name);
    recordbuffer.bytes(name, dgznamesize);
    writerecord();
}

void Demo::beginmissile(int slot) {
    Player *p = pilotat(slot);
    missilecount = 0;
    missileslot = uint8_t(slot);
    head(dgzmissile);
    if (!p) {
        // Nothing of a salvo without a firer is written.
        recordbuffer.overflow = 1;
        return;
    }
    dprint("targetlock=%d\n", p->targetlock);
    recordbuffer.u8(uint8_t(slot));
    recordbuffer.u8(uint8_t(p->targetlock));
    putvector(recordbuffer, p->ship.up);
    putvector(recordbuffer, p->ship.position);
    recordbuffer.f32(p->speed);
}

void Demo::addmissile(const Vector &direction) {
    if (missilecount >= dgzmaxsalvo) return;
    putvector(recordbuffer, direction);
    missilecount++;
}

void Demo::endmissile() {
    if (missilecount < dgzmaxsalvo) putvector(recordbuffer, Vector());
    writerecord();
}

void Demo::recordshellevent(int slot, int shellslot, const Vector &direction, const Vector &position) {
    if (!pilotat(slot)) return;
    head(dgzshell);
    recordbuffer.u8(uint8_t(slot));
    recordbuffer.u8(uint8_t(shellslot));
    putvector(recordbuffer, direction);
    putvector(recordbuffer, position);
    writerecord();
}

void Demo::recorddestroyed(int slot) {
    if (!pilotat(slot)) return;
    // The killer is the entry's last hit, a float: anything that is not a
    // slot counts as the "Environment".
    float hit = positions[playerentry(slot)].lasthit;
    int killer = 0;
    if (std::isfinite(hit) && hit >= 0.0f && hit < float(playerslots)) killer = int(hit);
    head(dgzdestroyed);
    recordbuffer.u8(uint8_t(slot));
    recordbuffer.u8(uint8_t(killer));
    writerecord();
}

void Demo::recordtalk(int slot, const char *text) {
    if (!validslot(slot) || !text) return;
    // The length travels in one byte: the text is cut to it before either
    // part is written, so the two always agree.
    size_t n = strnlen(text, dgzmaxtalk);
    head(dgztalk);
    recordbuffer.u8(uint8_t(slot));
    recordbuffer.u8(uint8_t(n));
    recordbuffer.bytes(text, int(n));
    writerecord();
}

void Demo::recordleftgame(int slot) {
    if (!validslot(slot)) return;
    head(dgzleft);
    recordbuffer.u8(uint8_t(slot));
    recordbuffer.u8(0);
    writerecord();
}

void Demo::recordnamechange(int slot) {
    Player *p = pilotat(slot);
    if (!p) return;
    head(dgzname);
    recordbuffer.u8(uint8_t(slot));
    recordbuffer.bytes(p->name, dgznamesize - 1);
    writerecord();
}

void Demo::recordnukemissile(int slot, float speed, const Vector &forward, const Vector &position) {
    if (!pilotat(slot)) return;
    head(dgznuke);
    recordbuffer.u8(uint8_t(slot));
    recordbuffer.f32(speed);
    putvector(recordbuffer, forward);
    putvector(recordbuffer, position);
    writerecord();
}

void Demo::recordautocannonfire(int slot, int argument, int kind) {
    Player *p = pilotat(slot);
    if (!p) return;
    head(dgzspecial);
    recordbuffer.u8(uint8_t(slot));
    recordbuffer.u8(uint8_t(argument));
    recordbuffer.u8(uint8_t(kind));
    putvector(recordbuffer, p->ship.position);
    putvector(recordbuffer, p->ship.forward);
    putvector(recordbuffer, p->ship.up);
    writerecord();
}

void Demo::recordflagcapture(int slot, int flag) {
    head(dgzflagcapture);
    recordbuffer.u8(uint8_t(slot));
    recordbuffer.u8(uint8_t(flag));
    writerecord();
}

void Demo::recordflagdrop(int carrier, int flag) {
    if (flag < 0 || flag >= numflags) return;
    const Flag &f = flags[flag];
    head(dgzflagdrop);
    recordbuffer.u8(uint8_t(carrier));
    recordbuffer.u8(uint8_t(flag));
    putvector(recordbuffer, f.forward);
    putvector(recordbuffer, f.position);
    recordbuffer.f32(f.flagspeed);
    writerecord();
}

void Demo::recordpuprespawn(int index) {
    head(dgzpowerupback);
    recordbuffer.u8(uint8_t(index));
    recordbuffer.u8(0);
    writerecord();
}
