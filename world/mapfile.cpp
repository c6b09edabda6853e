/*
 * Loads a map's text into the world in two passes. The first pass reads and checks the sections
 * into a heap-held MapPlan and leaves the world's tables alone; the second clears the object table
 * and copies the plan into spheres, rocks, gates, powerups, start points, turrets and flags.
 * Spheres come first in both passes, because the other records name them by number. loadmap adds
 * the file handling and the navigation grids around these two passes, while readmaptext runs them
 * alone.
 */
#include "world/mapfile.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "formats/bytereader.h"
#include "formats/mapwords.h"
#include "world/flag.h"
#include "world/hooks.h"
#include "world/missionevents.h"
#include "world/navgrid.h"
#include "world/player.h"
#include "world/powerup.h"
#include "world/rock.h"
#include "world/scangrid.h"
#include "world/tables.h"
#include "world/transport.h"
#include "world/vehicles.h"

namespace {

// A coordinate or size that lies where a sphere can be.
int mapcoordinate(const MapWord &w, float &out) { return mapfraction(w, out) && std::fabs(out) <= maxmapcoordinate; }

// Reads one record of `fields` words into the array (always consuming them
// all); 0 when the text ended before the last one.
int readfields(MapWords &t, MapWord *words, int fields) {
    // The callers check values only after the whole record has been consumed. A refused rock
    // therefore does not shift the words of the rock after it.
    for (int f = 0; f < fields; f++) {
        if (!t.next(words[f])) return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// The map as read, before anything of the world changes.
// ---------------------------------------------------------------------------

struct RockRecord {
    float x, y, z, radius;
    int32_t sphere, kind;
};

struct TransportRecord {
    float x, y, z;
    // The destination is the index of another gate in the same section, not a sphere; the sphere a
    // gate leads to is found through that gate's own record.
    int32_t sphere, destination;
    float colour[3];
};

struct PowerupRecord {
    float x, y, z;
    int32_t sphere, kind, fixedamount, randomrespawn;
};

struct TurretRecord {
    float x, y, z;
    int32_t sphere, team, cls;
};

// Only the entries below each count are valid. The entry at the count may hold leftovers of a
// refused record, since the readers fill fields in place while they check them.
struct MapPlan {
    MapSphere spheres[maxspheres];
    int numspheres;
    RockRecord rocks[maxrocks];
    int numrocks;
    int hastransports;  // 0 when the section is missing or refused
    TransportRecord transports[maxtransports];
    int numtransports;
    PowerupRecord powerups[maxpowerups];
    int numpowerups;
    StartPoint startups[maxstartups];
    int numstartups;
    TurretRecord turrets[maxturrets];
    int numturrets;
};

// Finds a section and reads its count. 0 when the section is missing, its
// count is not a number, or the count is negative or beyond the capacity;
// then the section counts as empty. `capacity` < 0 accepts any count
// (the records beyond the table are left out by the reader).
int opensection(MapWords &t, const char *keyword, int capacity, int &count) {
    // Zeroed before anything can fail, so the early returns hand back an empty section.
    count = 0;
    if (!t.find(keyword)) {
        worldhooks.dprint("map: no %s section, none loaded\n", keyword);
        return 0;
    }
    MapWord w;
    int32_t n = 0;
    if (!t.next(w) || !mapwholenumber(w, n) || n < 0) {
        worldhooks.dprint("map: %s count is not a number of records, none loaded\n", keyword);
        return 0;
    }
    if (capacity >= 0 && n > capacity) {
        worldhooks.dprint("map: %d %s is more than the %d places, none loaded\n", int(n), keyword, capacity);
        return 0;
    }
    count = int(n);
    return 1;
}

int readsphere(MapWords &t, MapSphere &r) {
    MapWord w[spherefields];
    if (readmapsphere(t, r, w)) return 1;
    // refused can equal spherefields, one past the last word, so word 0 stands in and the array is
    // not read beyond its end.
    const MapWord &bad = w[r.refused == spherefields ? 0 : r.refused];
    const char *text = bad.unusable ? "(unusable word)" : bad.text;
    if (r.refused == spherelabel)
        worldhooks.dprint("map: sphere label is not a bare file name of at most %d characters\n",
                          spherelabellength - 1);
    else if (r.refused == spheredivisor)
        worldhooks.dprint("map: sphere speed divisor %s refused\n", text);
    else if (r.refused == sphereradius)
        worldhooks.dprint("map: sphere radius %s refused (above 0, at most %g)\n", text, double(maxsphereradius));
    // Refusals of other fields add no detail here; readspheres logs the sphere's number for every
    // refusal.
    return 0;
}

// Every record must be good: other sections name spheres by number.
void readspheres(MapWords &t, MapPlan &plan) {
    int count = 0;
    // The count stays 0 until every record has passed. A refusal halfway leaves filled entries
    // behind, but with a count of 0 plannedsphere accepts none of them.
    plan.numspheres = 0;
    if (!opensection(t, "SPHERES", maxspheres, count)) return;
    for (int s = 0; s < count; s++) {
        if (!readsphere(t, plan.spheres[s])) {
            worldhooks.dprint("map: sphere %d refused: no spheres loaded\n", s);
            return;
        }
    }
    plan.numspheres = count;
}

// Tests against the spheres accepted in this plan, not those of the world still loaded. With three
// spheres 0, 1 and 2 pass; when the sphere section was refused nothing passes, so the records of
// the other sections are refused too.
int plannedsphere(const MapPlan &plan, int32_t s) { return s >= 0 && s < plan.numspheres; }

int readrock(MapWords &t, const MapPlan &plan, RockRecord &r) {
    MapWord w[6];
    if (!readfields(t, w, 6)) return 0;
    // The order of the tests matters: mapwholenumber has to fill r.sphere before plannedsphere
    // looks at it, and && stops at the first failure. mapcoordinate also accepts negative numbers
    // and zero, hence the separate test of the radius.
    return mapcoordinate(w[0], r.x) && mapcoordinate(w[1], r.y) && mapcoordinate(w[2], r.z) &&
           mapcoordinate(w[3], r.radius) && r.radius > 0.0f && mapwholenumber(w[4], r.sphere) &&
           plannedsphere(plan, r.sphere) && mapwholenumber(w[5], r.kind);
}

void readrocks(MapWords &t, MapPlan &plan) {
    int count = 0;
    plan.numrocks = 0;
    if (!opensection(t, "ROCKS", maxrocks, count)) return;
    for (int i = 0; i < count; i++) {
        // A refused record does not advance numrocks, so the next one overwrites its place. If
        // record 1 of 0, 1, 2 is bad, records 0 and 2 become rocks 0 and 1, while the log names
        // the record's number in the file.
        RockRecord &r = plan.rocks[plan.numrocks];
        if (readrock(t, plan, r))
            plan.numrocks++;
        else
            worldhooks.dprint("map: rock %d refused\n", i);
    }
}

int readtransport(MapWords &t, const MapPlan &plan, int count, TransportRecord &r) {
    MapWord w[8];
    if (!readfields(t, w, 8)) return 0;
    // The destination is checked against the declared count because the gate it names may not have
    // been read yet. That is enough, as one bad record empties the section. Colours only have to
    // be numbers; no range is applied to them.
    return mapcoordinate(w[0], r.x) && mapcoordinate(w[1], r.y) && mapcoordinate(w[2], r.z) &&
           mapwholenumber(w[3], r.sphere) && plannedsphere(plan, r.sphere) && mapwholenumber(w[4], r.destination) &&
           r.destination >= 0 && r.destination < count && mapfraction(w[5], r.colour[0]) &&
           mapfraction(w[6], r.colour[1]) && mapfraction(w[7], r.colour[2]);
}

// Every record must be good: gates name each other by index.
void readtransports(MapWords &t, MapPlan &plan) {
    int count = 0;
    plan.numtransports = 0;
    plan.hastransports = 0;
    if (!opensection(t, "TRANSPORTS", maxtransports, count)) return;
    for (int i = 0; i < count; i++) {
        if (!readtransport(t, plan, count, plan.transports[i])) {
            worldhooks.dprint("map: transport %d refused: no transports loaded\n", i);
            return;
        }
    }
    // Set only after the last record has passed, so every destination below this count names a
    // gate that was read.
    plan.numtransports = count;
    plan.hastransports = 1;
}

int readpowerup(MapWords &t, const MapPlan &plan, PowerupRecord &r) {
    MapWord w[7];
    if (!readfields(t, w, 7)) return 0;
    // Kind 0 is "none": a pickup of it would fill the inventory's empty
    // place. A fixed amount below 0 would take equipment away.
    return mapcoordinate(w[0], r.x) && mapcoordinate(w[1], r.y) && mapcoordinate(w[2], r.z) &&
           mapwholenumber(w[3], r.sphere) && plannedsphere(plan, r.sphere) && mapwholenumber(w[4], r.kind) &&
           r.kind >= kindmissile && r.kind <= kindpilot && mapwholenumber(w[5], r.fixedamount) && r.fixedamount >= 0 &&
           mapwholenumber(w[6], r.randomrespawn);
}

void readpowerups(MapWords &t, MapPlan &plan) {
    int count = 0;
    plan.numpowerups = 0;
    if (!opensection(t, "POWERUPS", maxpowerups, count)) return;
    for (int i = 0; i < count; i++) {
        PowerupRecord &r = plan.powerups[plan.numpowerups];
        if (readpowerup(t, plan, r))
            plan.numpowerups++;
        else
            worldhooks.dprint("map: powerup %d refused\n", i);
    }
}

int readstartup(MapWords &t, const MapPlan &plan, StartPoint &p) {
    MapWord w[4];
    if (!readfields(t, w, 4)) return 0;
    // The sphere is a float in the file: a whole number naming a sphere.
    return mapcoordinate(w[0], p.x) && mapcoordinate(w[1], p.y) && mapcoordinate(w[2], p.z) &&
           mapfraction(w[3], p.sphere) && p.sphere == std::floor(p.sphere) && p.sphere >= 0.0f &&
           p.sphere < float(plan.numspheres);
}

// More points than places: the extra points are left out.
void readstartups(MapWords &t, MapPlan &plan) {
    int count = 0;
    plan.numstartups = 0;
    if (!opensection(t, "STARTUPS", -1, count)) return;
    if (count > maxstartups) worldhooks.dprint("map: %d start points, the first %d kept\n", count, maxstartups);
    // The limit is on points kept, not on records read. With 25 records and two bad ones among the
    // first 22, records 0 to 21 are read to fill the 20 places.
    for (int i = 0; i < count && plan.numstartups < maxstartups; i++) {
        if (readstartup(t, plan, plan.startups[plan.numstartups]))
            plan.numstartups++;
        else
            worldhooks.dprint("map: start point %d refused\n", i);
    }
}

int readturret(MapWords &t, const MapPlan &plan, TurretRecord &r) {
    MapWord w[6];
    if (!readfields(t, w, 6)) return 0;
    return mapcoordinate(w[0], r.x) && mapcoordinate(w[1], r.y) && mapcoordinate(w[2], r.z) &&
           mapwholenumber(w[3], r.sphere) && plannedsphere(plan, r.sphere) && mapwholenumber(w[4], r.team) &&
           validteam(r.team) && mapwholenumber(w[5], r.cls) && validclass(r.cls);
}

void readturrets(MapWords &t, MapPlan &plan) {
    int count = 0;
    plan.numturrets = 0;
    if (!opensection(t, "TURRETS", maxturrets, count)) return;
    for (int k = 0; k < count; k++) {
        // The place in the plan, not the number in the file, later decides the player slot and the
        // name, so a refused turret moves the ones after it down a slot.
        TurretRecord &r = plan.turrets[plan.numturrets];
        if (readturret(t, plan, r))
            plan.numturrets++;
        else
            worldhooks.dprint("map: turret %d refused\n", k);
    }
}

// ---------------------------------------------------------------------------
// Putting the plan into the world, in the fixed order of the sections.
// ---------------------------------------------------------------------------

// Team 7 or more: the team after the pilot's configured one, never team 0.
int resolveteam(int32_t team) {
    // Example: configured team 3 gives 4. The last team gives 1, because a plain wrap would land
    // on team 0, and an invalid configured team counts as 0 and also gives 1.
    if (team < numteams) return team;
    int configured = worldhooks.configuredteam();
    if (!validteam(configured)) configured = 0;
    return configured == numteams - 1 ? 1 : (configured + 1) % numteams;
}

void clearentries() {
    // Covers pilots, powerups, rocks and gates, entries 0 to 254; the sphere entries above them
    // are left alone. Without this, rocks of a previous, larger map would stay in the table beyond
    // the new count.
    for (int n = 0; n < sphereentries; n++) {
        PositionEntry &e = positions[n];
        e.x = e.y = e.z = 0.0f;
        e.radius = 0.0f;
        e.state = float(stateabsent);
        e.spherenum = 0.0f;
    }
    entriesreset();
    // placeflags fills these in again only for two modes and only sets isbase, so the values of an
    // earlier map or mode have to be cleared here.
    for (Flag &f : flags) {
        f.carrier = 0;
        f.flagsphere = 0;
        f.homesphere = 0;
        f.isbase = 0;
        f.droptime = 0;
    }
}

void applyspheres(const MapPlan &plan) {
    numspheres = plan.numspheres;
    worldhooks.dprint("number of spheres = %d\n", numspheres);
    for (int s = 0; s < plan.numspheres; s++) {
        const MapSphere &r = plan.spheres[s];
        // Objects are created once and reused by later loads. After a smaller map the surplus ones
        // stay allocated, so the count, not a non-null pointer, tells which belong to the map.
        if (!spheres[s]) spheres[s] = new Sphere;
        Sphere *sphere = spheres[s];
        std::snprintf(sphere->label, sizeof sphere->label, "%s", r.label);
        sphere->setentry(sphereentry(s));
        sphere->place(0.0f, 0.0f, 0.0f, r.radius, s);
        int team = resolveteam(r.team);
        sphere->setup(sphereskintexture, spheremodel, team, r.kind, r.divisor);
        if (r.team > 0) worldhooks.dprint("set sphere %d to color %s\n", s, teamname(team));
        // Comes after setup, which is handed spheremodel whatever the shape; a cylinder then gets
        // its own model.
        if (r.shape == shapeball) {
            sphere->shape = shapeball;
            sphere->model = spheremodel;
        } else if (r.shape == shapecylinder) {
            sphere->shape = shapecylinder;
            sphere->model = cylindermodel;
        }
    }
}

void applyrocks(const MapPlan &plan) {
    worldhooks.dprint("loading roids\n");
    numrocks = plan.numrocks;
    for (int i = 0; i < plan.numrocks; i++) {
        const RockRecord &r = plan.rocks[i];
        if (!rocks[i]) rocks[i] = new Rock;
        Rock *rock = rocks[i];
        rock->setentry(rockentry(i));
        rock->place(r.x, r.y, r.z, r.radius, r.sphere);
        if (r.kind == 0) rock->setlook(rockmodelsmooth, rocktexturesmooth);
        if (r.kind == 1) rock->setlook(rockmodelmetal, rocktexturemetal);
        // Needs applyspheres to have run: the pointer is used without a test, and it exists
        // because readrock accepted only sphere numbers below the plan's count.
        if (spheres[r.sphere]->kind == sphereblue) rock->spinspeed = 0.0f;
    }
    worldhooks.dprint("finished loading roids\n");
}

void applytransports(const MapPlan &plan) {
    // A loaded mission brought its own routes.
    if (!currentmission) std::memset(routes, 0, sizeof routes);
    numtransports = plan.numtransports;
    for (int i = 0; i < plan.numtransports; i++) {
        const TransportRecord &r = plan.transports[i];
        if (!transports[i]) transports[i] = new Transport;
        Transport *gate = transports[i];
        gate->init(transportentry(i), r.sphere, r.destination);
        for (int c = 0; c < 3; c++) gate->colour[c] = r.colour[c];
        gate->place(r.x, r.y, r.z);
    }
    // A later gate overwrites an earlier one for the same pair; a closed
    // gate names the way toward transport 0's sphere.
    for (int i = 0; i < plan.numtransports; i++) {
        // Indexed by the sphere a gate stands in, then the sphere it leads to. Gate 3 in sphere 0
        // whose destination gate 5 stands in sphere 2 gives routes[0][2] = 3. This also runs with
        // a mission loaded, replacing its route for that pair. A 0 in the table can mean gate 0 or
        // a pair that was not filled in.
        const TransportRecord &r = plan.transports[i];
        routes[r.sphere][plan.transports[r.destination].sphere] = uint8_t(i);
    }
    worldhooks.dprint("finished transports\n");
}

void applypowerups(const MapPlan &plan) {
    numpowerups = plan.numpowerups;
    for (int i = 0; i < plan.numpowerups; i++) {
        const PowerupRecord &r = plan.powerups[i];
        if (!powerups[i]) powerups[i] = new Powerup;
        Powerup *p = powerups[i];
        p->fixedamount = r.fixedamount;
        // Any nonzero number in the file, 5 or -1 alike, is stored as 1.
        p->randomrespawn = r.randomrespawn != 0 ? 1 : 0;
        p->setkind(powerupentry(i), r.kind);
        p->place(r.x, r.y, r.z, r.sphere);
    }
    worldhooks.dprint("finished pups\n");
}

void applystartups(const MapPlan &plan) {
    for (int i = 0; i < plan.numstartups; i++) startups[i] = plan.startups[i];
}

void applyturrets(const MapPlan &plan) {
    myid = 0;
    numturrets = plan.numturrets;
    for (int k = 0; k < plan.numturrets; k++) {
        const TurretRecord &r = plan.turrets[k];
        // Plan entry 0 takes slot 2 and entry 60, the last that maxturrets allows, takes slot 62,
        // which is lastpilot.
        int slot = k + firstturretslot;
        // Whoever holds the slot is removed first, whether a turret of the last map or a pilot.
        if (players[slot]) removeplayer(slot);
        // A turret that cannot be created is skipped but still counted in numturrets, so a slot in
        // the turret range can be empty and has to be tested before use.
        if (!createplayer(slot, r.cls) || !players[slot]) continue;
        Player *turret = players[slot];
        turret->ship.position = Vector(r.x, r.y, r.z);
        turret->ship2.position = Vector(r.x, r.y, r.z);
        turret->setsphere(r.sphere);
        turret->setteam(r.team);
        char name[namelength];
        std::snprintf(name, sizeof name, "%s-%d", vehicleclasses[r.cls].shortname, k);
        turret->setname(name);
    }
}

// Conversion and flaggame: one flag per team sphere, reset to a free place
// there; in conversion the flags are the teams' bases.
void placeflags() {
    if (teammode != modeconversion && teammode != modeflaggame) return;
    for (int s = 0; s < numspheres; s++) {
        int t = spheres[s]->team;
        // Team 0 spheres get no flag. Flags are indexed by team, so when spheres 0 and 2 both
        // belong to team 1, flag 1 ends up in sphere 2.
        if (t <= 0 || t >= numflags) continue;
        Flag &f = flags[t];
        f.flagsphere = int8_t(s);
        f.homesphere = int8_t(s);
        f.carrier = 0;
        // Called once the flag's sphere is set and after the rocks, gates and powerups have been
        // placed, since a free place depends on what already stands there.
        f.reset();
        if (teammode == modeconversion) f.isbase = 1;
        std::printf("positioned flag %d\n", t);
    }
}

void readplan(MapWords &t, MapPlan &plan) {
    // Has to run first, because the other five readers check against plan.numspheres. Among
    // themselves those five do not depend on each other.
    readspheres(t, plan);
    readrocks(t, plan);
    readtransports(t, plan);
    readpowerups(t, plan);
    readstartups(t, plan);
    readturrets(t, plan);
}

void applyplan(const MapPlan &plan) {
    // Has to come before the apply steps, or it would wipe the entries of the objects they have
    // just placed.
    clearentries();
    applyspheres(plan);
    applyrocks(plan);
    applytransports(plan);
    applypowerups(plan);
    applystartups(plan);
    applyturrets(plan);
    placeflags();
    worldhooks.dprint("finished load: turrets=%d pups=%d ports=%d roids=%d\n", numturrets, numpowerups, numtransports,
                      numrocks);
}

}  // namespace

int mapfilename(const char *name, char *out, size_t size) {
    if (!barefilename(name) || size == 0) return 0;
    size_t n = std::strlen(name);
    // The length test keeps name + n - 4 from pointing before the start of a short name. "arena"
    // becomes "arena.map", "arena.map" stays as it is, and "arena.MAP" becomes "arena.MAP.map".
    int suffixed = n >= 4 && std::strcmp(name + n - 4, ".map") == 0;
    int written = std::snprintf(out, size, suffixed ? "%s" : "%s.map", name);
    // snprintf returns the length the full name needs, without the terminator, so a result equal
    // to size was already cut. With 256 bytes the longest name that fits has 255 characters. A cut
    // name could open a different file, so out is emptied.
    if (written < 0 || size_t(written) >= size) {
        out[0] = '\0';
        return 0;
    }
    return 1;
}

int readmaptext(const char *name, const char *text, size_t length) {
    // The plan is large (every record of every section): it lives on the
    // heap, read before anything of the world changes.
    worldhooks.clearhudmessages();
    worldhooks.drawloadingbanner();
    worldhooks.dprint("loading map %s\n", name);
    // The parentheses zero the whole plan, and the pointer frees it on return.
    std::unique_ptr<MapPlan> plan(new MapPlan());
    MapWords t = {text, length, 0};
    readplan(t, *plan);
    applyplan(*plan);
    // Bad content is no failure: a text without one good section still replaces the old world,
    // with zero spheres, and returns 1.
    return 1;
}

int loadmaptext(const char *name, const char *text, size_t length) {
    readmaptext(name, text, length);
    // Runs last, once the spheres and rocks of the new map are in the tables.
    buildnavgrids();
    return 1;
}

int loadmap(const char *name) {
    char path[mapnamelength];
    if (!mapfilename(name, path, sizeof path)) {
        worldhooks.dprint("Map name refused: not a bare file name\n");
        return 0;
    }
    // Nothing in the world has changed up to the end of the read, so both failure returns keep the
    // current map. The bytes have to outlive the loadmaptext call, which reads the text straight
    // from this buffer.
    std::vector<uint8_t> data;
    int toolarge = 0;
    if (!readwholefile(path, &data, maxmapfilesize, &toolarge)) {
        // A file over the limit logs two lines, this reason and then the general open failure.
        if (toolarge) worldhooks.dprint("map: %s is larger than %zu bytes\n", path, maxmapfilesize);
        worldhooks.dprint("Map file %s open failed\n", path);
        return 0;
    }
    return loadmaptext(path, reinterpret_cast<const char *>(data.data()), data.size());
}
