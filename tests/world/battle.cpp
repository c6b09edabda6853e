/*
 * Builds a repeatable world from a map and a seed, steps it frame by frame, and reports the
 * outcome as a score table or a hash. All state lives in the world's globals, so there is one
 * battle at a time, and buildbattle must succeed before the other battle calls mean anything. A
 * caller that wants secondaries fired calls pullsecondaries before stepbattle in each frame.
 */
#include "battle.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "world/flag.h"
#include "world/hooks.h"
#include "world/mapfile.h"
#include "world/player.h"
#include "world/random.h"
#include "world/tables.h"
#include "world/vehicles.h"
#include "world/worldstep.h"

namespace {

// Classes of the pilots added to a battle, in turn: the fighters, the
// moving drone and the enemy fighters.
const int battleclasses[] = {0, 1, 2, 3, 4, 5, 10, 11, 13};
constexpr int numbattleclasses = sizeof battleclasses / sizeof battleclasses[0];
constexpr int battleteams = 6;  // teams 1..6

// Fails only when the file cannot be opened, and then leaves text alone; an empty file gives an
// empty text and 1.
int readmap(const std::string &path, std::string &text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return 1;
}

}  // namespace

std::string datamap(const char *name) {
#ifdef ZORNA_DATA_DIR
    return std::string(ZORNA_DATA_DIR) + "/" + name;
#else
    return name;
#endif
}

int buildbattle(const BattleOptions &options) {
    std::string text;
    // Read before the reset, so an unreadable map leaves the previous world standing.
    if (!readmap(options.mappath, text)) return 0;

    resetworld();
    // Seeded ahead of the map load and the respawns, so that draws made there follow from the seed
    // too.
    zsrand(options.seed);
    fillvehicletables();
    teammode = uint8_t(options.mode);
    gametime = 0;
    framescale = battleframescale;
    for (int n = 0; n < numflags; n++) {
        flags[n].setteam(n);
        flags[n].setposition(0.0f, 0.0f, 0.0f, 0);
    }
    loadmaptext(options.mappath.c_str(), text.data(), text.size());

    // The observer: slot 0 is the "Environment", and it is myid.
    myid = 0;
    createplayer(0, 9);
    players[0]->setname("Environment");
    players[0]->setsphere(0);

    // Slots already filled by the map load count toward options.pilots. If they reach it alone, no
    // pilot is added and none is removed.
    int occupied = 0;
    for (int slot = firstpilot; slot <= lastpilot; slot++)
        if (players[slot]) occupied++;
    int added = 0;
    for (int slot = firstpilot; slot <= lastpilot && occupied < options.pilots; slot++) {
        if (players[slot]) continue;
        // Class and team turn on added, not on slot, so occupied slots do not disturb the
        // rotation. The eighth pilot (added = 7) gets class 11 and team 2; the pairs repeat after
        // 18 pilots.
        int cls = battleclasses[added % numbattleclasses];
        createplayer(slot, cls);
        Player &p = *players[slot];
        p.setteam(1 + added % battleteams);
        // In the team modes a pilot starts where it would respawn.
        p.respawn();
        char name[32];
        std::snprintf(name, sizeof name, "%s-%d", vehicleclasses[cls].shortname, slot);
        p.setname(name);
        added++;
        occupied++;
    }
    scenestate(anysphere);
    return 1;
}

void stepbattle() {
    gametime += battleframecs;
    framescale = battleframescale;
    updateworld();
    scenestate(anysphere);
}

std::string battlescores() {
    std::string out;
    char line[160];
    for (int slot = firstpilot; slot <= lastpilot; slot++) {
        const Player *p = players[slot];
        if (!p) continue;
        // The name is padded and cut to 12 characters, which keeps the columns aligned.
        std::snprintf(line, sizeof line, "%2d %-12.12s class %2d team %d kills %3d deaths %3d score %7d\n", slot,
                      p->name, int(p->shiptype), int(p->team), int(p->kills), int(p->deaths), int(p->score));
        out += line;
    }
    return out;
}

void pullsecondaries(long f) {
    for (int slot = firstpilot; slot <= lastpilot; slot++) {
        Player *p = players[slot];
        // Slot 7 has its turn in frames 7, 157, 307 and so on, with kind 1 + 7 % 6 = 2.
        if (!p || f % 150 != slot % 150) continue;
        int kind = 1 + slot % 6;
        p->secondary = kind;
        p->inventory[kind] = 9;
        p->energy = 100.0f;
        // Dated far enough back that the nuke's arming delay has run out even at clock 0.
        p->armtime = -5000;
        // A pull on a closed latch does nothing, so the trigger is released first.
        p->ship.releasesecondary();
        p->ship.firesecondary(p->targetlock);
    }
}

namespace {

// FNV-1a over the bytes of each value, in turn.
struct Digest {
    uint64_t h = 14695981039346656037ull;
    template <class T>
    void add(const T &v) {
        // Hashes the raw bytes, so a type with padding or pointers could differ between equal
        // runs; Vector therefore has its own overload.
        const unsigned char *b = reinterpret_cast<const unsigned char *>(&v);
        for (size_t i = 0; i < sizeof v; i++) h = (h ^ b[i]) * 1099511628211ull;
    }
    void add(const Vector &v) {
        add(v.x);
        add(v.y);
        add(v.z);
    }
};

void addship(Digest &d, const Ship &s) {
    d.add(s.position);
    d.add(s.forward);
    d.add(s.up);
    d.add(s.drawpos);
    for (const Shell &x : s.shells) {
        d.add(x.state);
        d.add(x.position);
    }
    for (const AutocannonRound &x : s.rounds) {
        d.add(x.state);
        d.add(x.position);
    }
    for (const Missile &x : s.missiles) {
        d.add(x.state);
        d.add(x.target);
        d.add(x.position);
    }
    d.add(s.hive.state);
    d.add(s.hive.struck);
    d.add(s.hive.position);
    d.add(s.msn.state);
    d.add(s.msn.struck);
    d.add(s.emd.state);
    d.add(s.emd.position);
    d.add(s.nuke.state);
    d.add(s.nuke.position);
    d.add(s.nuke.blastradius);
}

}  // namespace

uint64_t battledigest() {
    Digest d;
    for (const PositionEntry &e : positions) d.add(e);
    d.add(gametime);
    for (int slot = firstpilot; slot <= lastpilot; slot++) {
        const Player *p = players[slot];
        // Added for empty slots too, so the same pilot in another slot changes the digest.
        d.add(slot);
        if (!p) continue;
        d.add(p->energy);
        d.add(p->speed);
        d.add(p->deathtimer);
        d.add(p->hitflash);
        d.add(p->kills);
        d.add(p->deaths);
        d.add(p->score);
        d.add(p->spherenum);
        d.add(p->team);
        d.add(p->target);
        d.add(p->lasthitby);
        d.add(p->disabledfor);
        d.add(p->motion.forward);
        addship(d, p->ship);
    }
    // These draws advance the generator: a digest taken in mid-battle alters what follows, so runs
    // to be compared must take it at the same frames.
    for (int k = 0; k < 4; k++) d.add(zrand());
    return d.h;
}
