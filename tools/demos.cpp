// The attract demo "DEMO1": a headless battle of computer pilots on the
// generated arena m2, recorded by the client's own recorder, and the script
// "DEMO1.SCR" that shows it: the view follows the pilots who score, chases
// them with a padlock on their victims, orbits the victor after each kill
// and fills the quiet stretches with fly-bys.
//
// Computer pilots fire only missiles as secondaries (the equipment table
// gives no other kind a range to fire in), so the battle is staged like a
// mission would stage it: a pilot whose class carries another secondary
// (EMD, nuke, autocannon, HiVE, MSN) is made to fire it with the "fire
// secondary" game event when its target is ahead and within that weapon's
// reach. The shots then go through the world's own firing rules and the
// recorder like any other launch.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "client/config/pilotconfig.h"
#include "client/demo/demo.h"
#include "formats/scr.h"
#include "tools/filewrite.h"
#include "tools/generator.h"
#include "world/events.h"
#include "world/flag.h"
#include "world/hooks.h"
#include "world/mapfile.h"
#include "world/player.h"
#include "world/random.h"
#include "world/tables.h"
#include "world/vehicles.h"
#include "world/worldstep.h"

namespace {

constexpr unsigned demoseed = 1998;
constexpr int demopilots = 14;
// Centiseconds per frame: about a display's frame, and the motion factor.
constexpr int32_t framecs = 2;
constexpr float framemotion = 0.6f;
// The battle settles for this long before the recording starts, then runs
// for the recording's length (cs).
constexpr int32_t warmup = 600;
constexpr int32_t length = 9000;
// Classes flown: the fighters and the enemy fighters.
const int democlasses[] = {0, 1, 2, 3, 4, 5, 13};
constexpr int numdemoclasses = sizeof democlasses / sizeof democlasses[0];
// A shot of the script lasts this long at least (cs).
constexpr int32_t shotlength = 700;

struct Kill {
    int32_t time;
    int killer;
    int victim;
};
std::vector<Kill> kills;

// The staged secondaries: when a pilot may fire its class's secondary
// (target ahead within cone radians, distance in the world's units between
// nearest and farthest), at most once per gap cs per pilot.
struct Staging {
    int kind;
    float nearest, farthest, cone;
    int32_t gap;
};
const Staging stagings[] = {
    {kindmsn, 10.0f, 80.0f, 0.35f, 900},   {kindhive, 10.0f, 90.0f, 0.35f, 900},
    {kindemd, 0.0f, 15.0f, 3.2f, 1200},    {kindautocannon, 0.0f, 60.0f, 0.25f, 500},
    {kindnuke, 30.0f, 100.0f, 0.3f, 3000},
};
int32_t laststaged[playerslots];
int stagedshots[numequipment];

const Staging *stagingof(int kind) {
    for (const Staging &s : stagings)
        if (s.kind == kind) return &s;
    return nullptr;
}

void stagesecondaries() {
    for (int slot = firstpilot; slot <= lastpilot; slot++) {
        Player *p = players[slot];
        if (!p || p->deathtimer != 0.0f || p->spherenum == 0) continue;
        const Staging *st = stagingof(p->secondary);
        if (!st || p->inventory[st->kind] == 0 || gametime - laststaged[slot] < st->gap) continue;
        int t = p->target;
        Player *tp = validpilot(t) ? players[t] : nullptr;
        if (!tp || tp->deathtimer != 0.0f || tp->spherenum != p->spherenum) continue;
        Vector d = tp->ship.position.subtract(p->ship.position);
        float reach = d.length();
        if (reach <= st->nearest || reach >= st->farthest) continue;
        d.normalize();
        if (d.dot(p->ship.forward) < std::cos(st->cone)) continue;
        laststaged[slot] = gametime;
        p->targetlock = t;
        raiseevent(slot, eventfiresecondary, 0, st->kind);
        stagedshots[st->kind]++;
    }
}

// A death, a chain: noted for the script, then recorded.
void notedestroyed(int slot) {
    float hit = positions[playerentry(slot)].lasthit;
    int killer = hit >= 1.0f && hit <= float(lastpilot) ? int(hit) : 0;
    if (killer != 0 && killer != slot) kills.push_back({gametime, killer, slot});
    demodestroyed(slot);
}

// The world's hooks this program answers: the client's demo recorder, each
// written once (the generator has no screen, sound or network).
void fillrecorderhooks() {
    worldhooks.beginmissile = demobeginmissile;
    worldhooks.addmissile = demoaddmissile;
    worldhooks.endmissile = demoendmissile;
    worldhooks.recordnukemissile = demonukemissile;
    worldhooks.recordleftgame = demoleftgame;
    worldhooks.recordflagdrop = demoflagdrop;
    worldhooks.recordpowerupreturn = demopowerupreturn;
    worldhooks.recordshellevent = demoshellevent;
    worldhooks.recorddestroyed = notedestroyed;
    worldhooks.recordautocannonfire = demoautocannonfire;
    worldhooks.demorecording = demorecording;
    worldhooks.demoplaying = demoplaying;
    worldhooks.demostep = demostep;
}

int readfile(const std::string &path, std::string &text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return 1;
}

int buildworld(const std::string &mappath) {
    std::string text;
    if (!readfile(mappath, text)) return 0;
    resetworld();
    zsrand(demoseed);
    fillvehicletables();
    teammode = modefree;
    gametime = 0;
    framescale = framemotion;
    for (int n = 0; n < numflags; n++) {
        flags[n].setteam(n);
        flags[n].setposition(0.0f, 0.0f, 0.0f, 0);
    }
    loadmaptext(mappath.c_str(), text.data(), text.size());
    myid = 0;
    createplayer(0, 9);
    players[0]->setname("Environment");
    players[0]->setsphere(0);
    int added = 0;
    for (int slot = firstpilot; slot <= lastpilot && added < demopilots; slot++) {
        if (players[slot]) continue;
        int cls = democlasses[added % numdemoclasses];
        createplayer(slot, cls);
        Player &p = *players[slot];
        p.setteam(1 + added % 6);
        // The class's own secondary in the racks.
        p.respawn();
        char name[16];
        std::snprintf(name, sizeof name, "%s%d", vehicleclasses[cls].shortname, slot);
        p.setname(name);
        added++;
    }
    scenestate(anysphere);
    return 1;
}

void step() {
    gametime += framecs;
    framescale = framemotion;
    stagesecondaries();
    updateworld();
    scenestate(anysphere);
}

// The script: a kill is shown from a chase behind the killer with the
// padlock on its victim, then an orbit of the killer; between kills, the
// fly-by and the cockpit of the pilot with most kills so far.
ScrWriter directscript(int32_t start, int32_t end, int first) {
    ScrWriter s;
    s.primaryview(first);
    s.timehack(start, "RANDOM_CHANGES", 0);
    s.timehack(start + 1, "FLYBY");
    int32_t next = start + shotlength / 2;
    int primary = first;
    int tally[playerslots] = {};
    int flip = 0;
    for (const Kill &k : kills) {
        if (k.time < start || k.time >= end) continue;
        tally[k.killer]++;
        int32_t chase = k.time - 400;
        if (chase < next) continue;  // still showing the last one
        // Quiet stretch before it: the best pilot so far, alternately from
        // its cockpit and a fly-by.
        if (chase - next > shotlength) {
            int best = primary;
            for (int s2 = firstpilot; s2 <= lastpilot; s2++)
                if (tally[s2] > tally[best]) best = s2;
            if (best != primary) s.timehack(next, "PRIMARY_VIEW", best);
            primary = best;
            s.timehack(next + 1, flip ? "FLYBY" : "COCKPIT FREE");
            flip = !flip;
        }
        if (k.killer != primary) s.timehack(chase, "PRIMARY_VIEW", k.killer);
        primary = k.killer;
        s.timehack(chase + 1, "CHASE", "PADLOCK", k.victim);
        s.timehack(k.time + 150, "ORBIT", k.killer);
        next = k.time + 150 + shotlength;
    }
    if (next < end) s.timehack(next, "FLYBY");
    s.end();
    return s;
}

}  // namespace

int writedemos(const std::string &dir) {
    kills.clear();
    for (int32_t &t : laststaged) t = 0;
    for (int &n : stagedshots) n = 0;
    if (!buildworld(dir + "/m2.map")) {
        std::fprintf(stderr, "zornagen: the attract demo needs %s/m2.map\n", dir.c_str());
        return 0;
    }
    std::snprintf(config.world, sizeof config.world, "%s", "m2.map");
    fillrecorderhooks();
    for (int32_t t = 0; t < warmup; t += framecs) step();
    std::string name = dir + "/DEMO1";
    // The recorder keeps a stream or a script the player made read-only; its
    // reason names the file it kept, in the words the client logs, and the
    // generator shows no log.
    std::string why;
    if (!demo.openrecording(name.c_str(), &why)) {
        std::fprintf(stderr, "zornagen: cannot record %s: %s\n", name.c_str(), why.c_str());
        return 0;
    }
    demo.startrecording();
    int32_t start = gametime;
    while (gametime - start < length) step();
    demo.closerecording();
    int first = firstpilot;
    while (first < lastpilot && !players[first]) first++;
    for (const Kill &k : kills)
        if (k.time >= start) {
            first = k.killer;
            break;
        }
    ScrWriter script = directscript(start, gametime, first);
    std::string scriptpath = name + ".SCR";
    int ok = wrote(scriptpath, script.write(scriptpath.c_str()));
    resethooks();
    resetworld();
    return ok;
}
