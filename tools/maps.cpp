// The maps "m1.map" .. "m5.map": the campaign's five battlefields, and "m2"
// is also the start world of the client and the dedicated server's map.
//
// Every map keeps the layout the campaign's missions rely on: sphere 0 is a
// small holding sphere; spheres 1 (staging), 2 (middle) and 3 (far) exist;
// the first six gates are
//   transport 0: sphere 0, destination 1 (where a pilot leaving the level lands)
//   transport 1: sphere 1, destination 2      transport 2: sphere 2, destination 1
//   transport 3: sphere 2, destination 4      transport 4: sphere 3, destination 3
//   transport 5: sphere 1, destination 0 (the exit, closed until a mission opens it)
// and on the campaign maps there is no direct gate between spheres 1 and 3:
// the missions route their computer pilots from one to the other across
// sphere 2. Every other pair of arena spheres (1 and up) is joined by a pair
// of gates, because the loader records only direct routes and a computer
// pilot sent to a sphere follows them. The arena "m2" joins 1 and 3 too:
// its pilots start everywhere. Turrets stand in the side spheres; a
// mission's deployment and a network game clear them away, so they only
// meet a pilot flying the start world alone, and the headless battles.
//
// The layout is checked before a file is written: everything lies inside
// its shell with room to spare and apart from everything else, every count
// is within the world's capacity, and each gate's destination is a gate of
// the sphere it is meant to reach.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/filewrite.h"
#include "tools/generator.h"

namespace {

// Capacities of the world's tables.
constexpr int capspheres = 16, caprocks = 132, capgates = 40, cappowerups = 20, capstarts = 20, capturrets = 61;
// Sphere shapes and kinds.
constexpr int ball = 0, cylinder = 1;
constexpr int tinted = 0, grey = 1, blue = 2, unlit = 3, spinning = 4;
// Team 7 in a map is "the team after the pilot's": the enemy's home.
constexpr int enemyteam = 7;
// Rock looks.
constexpr int stone = 0, metal = 1;
// Equipment kinds of powerups.
constexpr int missiles = 1, msn = 2, hive = 3, emd = 4, autocannon = 5, nuke = 6, cloak = 7, sensor = 8, shields = 9,
              pilot = 10;
// Turret classes, and the enemy fighter a map can park as a raider.
constexpr int guncannon = 6, phalanx = 7, nukegun = 8, drone = 9, emdturret = 12, raider = 11;
// The raiders' team: one that owns no sphere of m2.
constexpr int raiders = 3;

constexpr float gateradius = 10.0f;
constexpr float shipradius = 1.0f;
constexpr float pupradius = 1.0f;
// The loader's wall test keeps 7 units plus the radius free; placement adds
// another 4.
constexpr float wallroom = 11.0f;
constexpr double pi = 3.14159265358979;

struct Point {
    float x, y, z;
};

struct SphereSpec {
    const char *label;
    int team, kind;
    float divisor, radius;
    int shape;
};

struct Gate {
    Point p;
    int sphere, destination;
    float r, g, b;
};

struct RockSpec {
    Point p;
    float radius;
    int sphere, kind;
};

struct Pup {
    Point p;
    int sphere, kind, amount, random;
};

struct Start {
    Point p;
    int sphere;
};

struct Turret {
    Point p;
    int sphere, team, cls;
};

// Everything placed so far, for the clearance checks.
struct Body {
    Point p;
    float radius;
    int sphere;
};

struct Design {
    const char *file;
    const char *title;
    std::vector<SphereSpec> spheres;
    std::vector<Gate> gates;
    std::vector<RockSpec> rocks;
    std::vector<Pup> pups;
    std::vector<Start> starts;
    std::vector<Turret> turrets;
    std::vector<Body> bodies;
    unsigned seed;
    int failed;
};

// The tool's own deterministic sequence (the game's generator is not used
// here: nothing in play depends on it).
float draw(Design &d) {
    d.seed = d.seed * 1103515245u + 12345u;
    return float((d.seed >> 8) & 0xffffff) / float(0x1000000);
}

float between(Design &d, float lo, float hi) { return lo + (hi - lo) * draw(d); }

float length(const Point &p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }

// Inside the shell of sphere s with `room` to spare, and within the
// navigation grid's cube (a cylinder's grid reaches R along z).
int inside(const Design &d, int s, const Point &p, float r, float room) {
    const SphereSpec &sp = d.spheres[size_t(s)];
    float big = sp.radius;
    if (sp.shape == ball) return length(p) + r + wallroom + room <= big;
    float across = std::sqrt(p.x * p.x + p.y * p.y);
    return across + r + wallroom + room <= big && std::fabs(p.z) + r + room <= big;
}

// Apart from every body of the sphere by the placement test's 1.2 times
// both radii, plus `room`.
int clear(const Design &d, int s, const Point &p, float r, float room) {
    for (const Body &b : d.bodies) {
        if (b.sphere != s) continue;
        float dx = b.p.x - p.x, dy = b.p.y - p.y, dz = b.p.z - p.z;
        float reach = 1.2f * (b.radius + r) + room;
        if (dx * dx + dy * dy + dz * dz < reach * reach) return 0;
    }
    return 1;
}

int fits(const Design &d, int s, const Point &p, float r, float room) {
    return inside(d, s, p, r, room) && clear(d, s, p, r, room);
}

void occupy(Design &d, int s, const Point &p, float r) { d.bodies.push_back({p, r, s}); }

void fail(Design &d, const char *what, int s) {
    std::fprintf(stderr, "zornagen: %s: %s in sphere %d does not fit\n", d.file, what, s);
    d.failed = 1;
}

int sphere(Design &d, const SphereSpec &spec) {
    d.spheres.push_back(spec);
    return int(d.spheres.size()) - 1;
}

// ---------------------------------------------------------------------------
// Gates. Positions are given out once every gate is known, spread evenly
// round each sphere so no two crowd one another.
// ---------------------------------------------------------------------------

int gate(Design &d, int s, int destination, float r, float g, float b) {
    d.gates.push_back({{0.0f, 0.0f, 0.0f}, s, destination, r, g, b});
    return int(d.gates.size()) - 1;
}

// A pair of gates joining spheres a and b, each leading to the other. The
// colour tells the pilot where a gate goes: the colour of its far side.
void link(Design &d, int a, int b, const float *colours) {
    int ga = int(d.gates.size());
    gate(d, a, ga + 1, colours[3 * b], colours[3 * b + 1], colours[3 * b + 2]);
    gate(d, b, ga, colours[3 * a], colours[3 * a + 1], colours[3 * a + 2]);
}

// The six gates every map begins with, then a pair for each extra link.
void gates(Design &d, const std::vector<std::pair<int, int>> &extra, const float *colours) {
    gate(d, 0, 1, 1.0f, 1.0f, 1.0f);   // 0: holding sphere, into the staging sphere
    link(d, 1, 2, colours);            // 1, 2
    link(d, 2, 3, colours);            // 3, 4
    gate(d, 1, 0, 1.0f, 0.85f, 0.3f);  // 5: the exit, closed
    for (const auto &l : extra) link(d, l.first, l.second, colours);
}

void layoutgates(Design &d) {
    for (size_t s = 0; s < d.spheres.size(); s++) {
        std::vector<size_t> here;
        for (size_t i = 0; i < d.gates.size(); i++)
            if (d.gates[i].sphere == int(s)) here.push_back(i);
        const SphereSpec &sp = d.spheres[s];
        float ring = sp.shape == ball ? 0.58f * sp.radius : 0.5f * sp.radius;
        if (int(s) == 0) ring = 0.0f;
        for (size_t k = 0; k < here.size(); k++) {
            double a = 2.0 * pi * double(k) / double(here.size()) + 0.37 * double(s);
            float lift = sp.shape == ball ? 0.22f * sp.radius : 0.35f * sp.radius;
            Point p = {float(ring * std::cos(a)), float(ring * std::sin(a)), (k % 2 ? lift : -lift)};
            if (int(s) == 0) p = {0.0f, 0.0f, 0.0f};
            if (!fits(d, int(s), p, gateradius, 20.0f)) fail(d, "a gate", int(s));
            occupy(d, int(s), p, gateradius + 15.0f);  // room to arrive and leave
            d.gates[here[k]].p = p;
        }
    }
}

// ---------------------------------------------------------------------------
// Ships, turrets, powerups and rocks, each placed at a free point.
// ---------------------------------------------------------------------------

// A free point within `spread` of centre, or the centre's sphere fails.
int freepoint(Design &d, int s, const Point &centre, float spread, float r, float room, Point &out) {
    for (int tries = 0; tries < 4000; tries++) {
        Point p = {centre.x + between(d, -spread, spread), centre.y + between(d, -spread, spread),
                   centre.z + between(d, -spread, spread)};
        if (fits(d, s, p, r, room)) {
            out = p;
            return 1;
        }
    }
    return 0;
}

void starts(Design &d, int s, int count) {
    float spread = 0.55f * d.spheres[size_t(s)].radius;
    for (int i = 0; i < count; i++) {
        Point p;
        if (!freepoint(d, s, {0.0f, 0.0f, 0.0f}, spread, shipradius, 12.0f, p)) return fail(d, "a start point", s);
        occupy(d, s, p, shipradius + 6.0f);
        d.starts.push_back({p, s});
    }
}

void turrets(Design &d, int s, int team, const std::vector<int> &classes) {
    float spread = 0.7f * d.spheres[size_t(s)].radius;
    for (int cls : classes) {
        Point p;
        if (!freepoint(d, s, {0.0f, 0.0f, 0.0f}, spread, shipradius, 15.0f, p)) return fail(d, "a turret", s);
        occupy(d, s, p, shipradius + 8.0f);
        d.turrets.push_back({p, s, team, cls});
    }
}

// amount 0 is the kind's random amount: only kinds 1, 9 and 10 have one.
void pup(Design &d, int s, int kind, int amount, int random) {
    float spread = 0.6f * d.spheres[size_t(s)].radius;
    Point p;
    if (!freepoint(d, s, {0.0f, 0.0f, 0.0f}, spread, pupradius, 8.0f, p)) return fail(d, "a powerup", s);
    occupy(d, s, p, pupradius + 4.0f);
    d.pups.push_back({p, s, kind, amount, random});
}

void rock(Design &d, int s, const Point &p, float r, int kind) {
    occupy(d, s, p, r);
    d.rocks.push_back({p, r, s, kind});
}

// Rocks scattered through a ball round a centre: a debris field.
void field(Design &d, int s, int count, const Point &centre, float spread, float rmin, float rmax, int kind) {
    for (int i = 0; i < count; i++) {
        float r = between(d, rmin, rmax);
        Point p;
        if (!freepoint(d, s, centre, spread, r, 4.0f, p)) return fail(d, "a rock of a field", s);
        rock(d, s, p, r, kind);
    }
}

// Rocks round a ring in the plane z = 0: an asteroid belt to weave through.
void belt(Design &d, int s, int count, float ring, float width, float rmin, float rmax, int kind) {
    for (int i = 0; i < count; i++) {
        float r = between(d, rmin, rmax);
        int placed = 0;
        for (int tries = 0; tries < 4000 && !placed; tries++) {
            double a = 2.0 * pi * (double(i) + double(between(d, -0.3f, 0.3f))) / double(count);
            float rho = ring + between(d, -width, width);
            Point p = {float(rho * std::cos(a)), float(rho * std::sin(a)), between(d, -width, width) * 0.5f};
            if (fits(d, s, p, r, 4.0f)) {
                rock(d, s, p, r, kind);
                placed = 1;
            }
        }
        if (!placed) return fail(d, "a rock of a belt", s);
    }
}

// Columns of rocks along z at points of a circle: pillars in a cylinder.
void pillars(Design &d, int s, int columns, int stack, float ring, float r, int kind) {
    float big = d.spheres[size_t(s)].radius;
    for (int c = 0; c < columns; c++) {
        double a = 2.0 * pi * double(c) / double(columns) + 0.4;
        for (int k = 0; k < stack; k++) {
            float z = (float(k) + 0.5f) / float(stack) * 1.3f * big - 0.65f * big;
            Point p = {float(ring * std::cos(a)), float(ring * std::sin(a)), z};
            // A column leaves a gap where a gate or a wall is too near.
            if (fits(d, s, p, r, 2.0f)) rock(d, s, p, r, kind);
        }
    }
}

// ---------------------------------------------------------------------------
// Checking and writing.
// ---------------------------------------------------------------------------

int check(Design &d) {
    if (d.failed) return 0;
    int ok = int(d.spheres.size()) <= capspheres && int(d.rocks.size()) <= caprocks &&
             int(d.gates.size()) <= capgates && int(d.pups.size()) <= cappowerups &&
             int(d.starts.size()) <= capstarts && int(d.turrets.size()) <= capturrets;
    for (size_t i = 0; i < d.gates.size(); i++) {
        const Gate &g = d.gates[i];
        if (g.destination < 0 || size_t(g.destination) >= d.gates.size()) ok = 0;
        if (g.destination == int(i)) ok = 0;
    }
    if (!ok) std::fprintf(stderr, "zornagen: %s: a count or a gate is out of range\n", d.file);
    return ok;
}

void line(std::string &out, const char *format, ...) __attribute__((format(printf, 2, 3)));
void line(std::string &out, const char *format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    out += buffer;
    out += '\n';
}

std::string text(const Design &d) {
    std::string out;
    line(out, "%s", d.title);
    line(out, "SPHERES %zu", d.spheres.size());
    for (const SphereSpec &s : d.spheres)
        line(out, "%s %d %d %.2f %.1f %d", s.label, s.team, s.kind, double(s.divisor), double(s.radius), s.shape);
    line(out, "ROCKS %zu", d.rocks.size());
    for (const RockSpec &r : d.rocks)
        line(out, "%.1f %.1f %.1f %.1f %d %d", double(r.p.x), double(r.p.y), double(r.p.z), double(r.radius), r.sphere,
             r.kind);
    line(out, "TRANSPORTS %zu", d.gates.size());
    for (const Gate &g : d.gates)
        line(out, "%.1f %.1f %.1f %d %d %.2f %.2f %.2f", double(g.p.x), double(g.p.y), double(g.p.z), g.sphere,
             g.destination, double(g.r), double(g.g), double(g.b));
    line(out, "POWERUPS %zu", d.pups.size());
    for (const Pup &p : d.pups)
        line(out, "%.1f %.1f %.1f %d %d %d %d", double(p.p.x), double(p.p.y), double(p.p.z), p.sphere, p.kind, p.amount,
             p.random);
    line(out, "STARTUPS %zu", d.starts.size());
    for (const Start &s : d.starts)
        line(out, "%.1f %.1f %.1f %d", double(s.p.x), double(s.p.y), double(s.p.z), s.sphere);
    line(out, "TURRETS %zu", d.turrets.size());
    for (const Turret &t : d.turrets)
        line(out, "%.1f %.1f %.1f %d %d %d", double(t.p.x), double(t.p.y), double(t.p.z), t.sphere, t.team, t.cls);
    return out;
}

int writedesign(const std::string &dir, Design &d) {
    if (!check(d)) return 0;
    std::string body = text(d);
    return writewholefile(dir + "/" + d.file, body.data(), body.size());
}

Design begin(const char *file, const char *title, unsigned seed) {
    Design d;
    d.file = file;
    d.title = title;
    d.seed = seed;
    d.failed = 0;
    return d;
}

// The holding sphere: small and dark, where pilots wait between lives and
// land when they leave the level.
const SphereSpec holding = {"hold.ttx", 0, unlit, 1.0f, 60.0f, ball};

// Gate colours by the sphere they lead to (r, g, b per sphere).
const float gatecolours[] = {
    1.0f, 1.0f,  1.0f,   // 0 holding
    0.3f, 0.3f,  1.0f,   // 1 staging: blue
    0.3f, 1.0f,  0.4f,   // 2 middle: green
    1.0f, 0.35f, 0.25f,  // 3 far: red
    1.0f, 0.8f,  0.2f,   // 4 side: amber
    0.8f, 0.35f, 1.0f,   // 5 side: violet
    0.2f, 0.9f,  0.9f,   // 6 side: cyan
};

// ---------------------------------------------------------------------------
// The five maps.
// ---------------------------------------------------------------------------

// Kestrel-4: a quiet staging sphere, the relay station in a tall cylinder
// hung with metal masts, a blue debris field outside, and a firing range of
// drones and gun turrets off to the side.
int writem1(const std::string &dir) {
    Design d = begin("m1.map", "m1 Kestrel-4 relay", 101);
    sphere(d, holding);
    sphere(d, {"kestrel-staging.ttx", 0, grey, 1.0f, 260.0f, ball});
    sphere(d, {"kestrel-relay.ttx", enemyteam, tinted, 1.0f, 200.0f, cylinder});
    sphere(d, {"kestrel-outer.ttx", 0, blue, 1.5f, 340.0f, ball});
    sphere(d, {"kestrel-range.ttx", 0, unlit, 1.0f, 220.0f, ball});
    gates(d, {{1, 4}, {2, 4}, {3, 4}}, gatecolours);
    layoutgates(d);
    starts(d, 1, 6);
    starts(d, 2, 3);
    starts(d, 3, 3);
    starts(d, 4, 2);
    turrets(d, 4, 0, {drone, drone, drone, drone, guncannon, guncannon});
    pup(d, 1, missiles, 0, 1);
    pup(d, 1, shields, 0, 1);
    pup(d, 2, shields, 0, 1);
    pup(d, 2, missiles, 0, 1);
    pup(d, 3, hive, 1, 1);
    pup(d, 3, missiles, 0, 1);
    pup(d, 3, pilot, 0, 0);
    pup(d, 4, shields, 0, 1);
    field(d, 1, 10, {0.0f, 0.0f, 0.0f}, 180.0f, 6.0f, 16.0f, stone);
    pillars(d, 2, 4, 5, 70.0f, 9.0f, metal);
    field(d, 3, 36, {0.0f, 0.0f, 0.0f}, 260.0f, 4.0f, 22.0f, stone);
    field(d, 4, 8, {0.0f, 0.0f, 0.0f}, 150.0f, 8.0f, 14.0f, metal);
    return writedesign(dir, d);
}

// The Halden run, and the start world: a wide hub ringed by an asteroid
// belt, a spinning tube in the middle, slow blue Halden beyond, and two
// team bases, Romeo and Bravo, each guarded by its own guns: the flag
// spheres of conversion and flaggame.
//
// In the team modes a pilot comes back to life in its team's base and a
// computer pilot hunts only in its own sphere, so each base also holds a
// wing of raiders of a team that owns no sphere: they stay where they are
// through every death, and the base's pilots always have someone to fight
// (and, in conversion, to convert). A computer pilot looks for a target
// among the first few pilots of its sphere in slot order, and turret k
// takes slot k + 2: the raiders come first so they are the ones it finds.
int writem2(const std::string &dir) {
    Design d = begin("m2.map", "m2 Halden crossroads", 202);
    sphere(d, holding);
    sphere(d, {"crossroads.ttx", 0, tinted, 1.0f, 420.0f, ball});
    sphere(d, {"halden-tube.ttx", 0, spinning, 1.0f, 220.0f, cylinder});
    sphere(d, {"halden.ttx", 0, blue, 2.0f, 320.0f, ball});
    sphere(d, {"romeo-base.ttx", 1, tinted, 1.0f, 240.0f, ball});
    sphere(d, {"bravo-base.ttx", 2, tinted, 1.0f, 240.0f, ball});
    gates(d, {{1, 3}, {1, 4}, {1, 5}, {2, 4}, {2, 5}, {3, 4}, {3, 5}, {4, 5}}, gatecolours);
    layoutgates(d);
    starts(d, 1, 6);
    starts(d, 2, 2);
    starts(d, 3, 2);
    starts(d, 4, 4);
    starts(d, 5, 4);
    turrets(d, 4, raiders, {raider, raider, raider});
    turrets(d, 5, raiders, {raider, raider, raider});
    turrets(d, 4, 1, {guncannon, phalanx, emdturret});
    turrets(d, 5, 2, {guncannon, phalanx, emdturret});
    pup(d, 1, missiles, 0, 1);
    pup(d, 1, missiles, 0, 1);
    pup(d, 1, shields, 0, 1);
    pup(d, 1, msn, 2, 1);
    pup(d, 1, sensor, 1, 1);
    pup(d, 2, autocannon, 2, 1);
    pup(d, 2, shields, 0, 1);
    pup(d, 3, nuke, 1, 1);
    pup(d, 3, cloak, 1, 1);
    pup(d, 3, pilot, 0, 1);
    pup(d, 3, hive, 1, 1);
    pup(d, 4, shields, 0, 1);
    pup(d, 4, missiles, 0, 1);
    pup(d, 5, shields, 0, 1);
    pup(d, 5, missiles, 0, 1);
    pup(d, 2, emd, 1, 1);
    belt(d, 1, 34, 300.0f, 26.0f, 8.0f, 20.0f, stone);
    field(d, 1, 4, {0.0f, 0.0f, 0.0f}, 120.0f, 14.0f, 24.0f, stone);
    pillars(d, 2, 3, 4, 80.0f, 10.0f, metal);
    field(d, 3, 30, {0.0f, 0.0f, 0.0f}, 240.0f, 6.0f, 26.0f, stone);
    field(d, 4, 8, {0.0f, 0.0f, 0.0f}, 160.0f, 6.0f, 14.0f, metal);
    field(d, 5, 8, {0.0f, 0.0f, 0.0f}, 160.0f, 6.0f, 14.0f, metal);
    return writedesign(dir, d);
}

// The Vesta approach: a huge slow nebula thick with rock in the middle, the
// Zeziza base in a cylinder beyond, and a fast spinning furnace off to the
// side with nuke and EMD guns.
int writem3(const std::string &dir) {
    Design d = begin("m3.map", "m3 Vesta approach", 303);
    sphere(d, holding);
    sphere(d, {"vesta-staging.ttx", 0, grey, 1.0f, 250.0f, ball});
    sphere(d, {"vesta-nebula.ttx", 0, blue, 2.5f, 520.0f, ball});
    sphere(d, {"vesta-base.ttx", enemyteam, tinted, 1.0f, 260.0f, cylinder});
    sphere(d, {"furnace.ttx", 0, spinning, 0.7f, 200.0f, ball});
    gates(d, {{1, 4}, {2, 4}, {3, 4}}, gatecolours);
    layoutgates(d);
    starts(d, 1, 5);
    starts(d, 2, 5);
    starts(d, 3, 4);
    starts(d, 4, 2);
    turrets(d, 4, 0, {nukegun, emdturret, emdturret});
    turrets(d, 3, 0, {guncannon, guncannon});
    pup(d, 1, missiles, 0, 1);
    pup(d, 1, shields, 0, 1);
    pup(d, 2, missiles, 0, 1);
    pup(d, 2, missiles, 0, 1);
    pup(d, 2, shields, 0, 1);
    pup(d, 2, hive, 1, 1);
    pup(d, 2, cloak, 1, 1);
    pup(d, 3, shields, 0, 1);
    pup(d, 3, msn, 2, 1);
    pup(d, 4, nuke, 1, 0);
    field(d, 1, 6, {0.0f, 0.0f, 0.0f}, 160.0f, 6.0f, 14.0f, stone);
    field(d, 2, 70, {0.0f, 0.0f, 0.0f}, 420.0f, 6.0f, 34.0f, stone);
    pillars(d, 3, 6, 3, 120.0f, 12.0f, metal);
    field(d, 4, 8, {0.0f, 0.0f, 0.0f}, 130.0f, 8.0f, 16.0f, stone);
    return writedesign(dir, d);
}

// Outpost Tannhauser: the station, a knot of metal in a dark sphere, holds
// the middle; the Zeziza gather in the far sphere; beside them lie a mined
// field of small rocks watched by phalanx guns and a narrow dark tube.
int writem4(const std::string &dir) {
    Design d = begin("m4.map", "m4 Outpost Tannhauser", 404);
    sphere(d, holding);
    sphere(d, {"tann-staging.ttx", 0, grey, 1.0f, 240.0f, ball});
    sphere(d, {"tannhauser.ttx", 0, unlit, 1.0f, 300.0f, ball});
    sphere(d, {"tann-zeziza.ttx", enemyteam, tinted, 1.0f, 280.0f, ball});
    sphere(d, {"minefield.ttx", 0, grey, 1.2f, 260.0f, ball});
    sphere(d, {"tann-tube.ttx", 0, unlit, 0.9f, 180.0f, cylinder});
    gates(d, {{1, 4}, {1, 5}, {2, 4}, {2, 5}, {3, 4}, {3, 5}, {4, 5}}, gatecolours);
    layoutgates(d);
    // The station first, so everything else keeps clear of it.
    field(d, 2, 14, {0.0f, 0.0f, 0.0f}, 45.0f, 7.0f, 12.0f, metal);
    starts(d, 1, 5);
    starts(d, 2, 5);
    starts(d, 3, 4);
    starts(d, 4, 3);
    starts(d, 5, 3);
    turrets(d, 4, 0, {phalanx, phalanx, phalanx, guncannon});
    turrets(d, 5, 0, {emdturret, drone});
    pup(d, 1, missiles, 0, 1);
    pup(d, 1, shields, 0, 1);
    pup(d, 2, shields, 0, 1);
    pup(d, 2, shields, 0, 1);
    pup(d, 2, missiles, 0, 1);
    pup(d, 2, autocannon, 2, 1);
    pup(d, 3, missiles, 0, 1);
    pup(d, 4, hive, 1, 1);
    pup(d, 4, pilot, 0, 0);
    pup(d, 5, emd, 1, 1);
    field(d, 1, 6, {0.0f, 0.0f, 0.0f}, 160.0f, 6.0f, 14.0f, stone);
    field(d, 3, 12, {0.0f, 0.0f, 0.0f}, 190.0f, 8.0f, 22.0f, stone);
    field(d, 4, 60, {0.0f, 0.0f, 0.0f}, 200.0f, 3.0f, 7.0f, stone);
    pillars(d, 5, 3, 4, 60.0f, 8.0f, metal);
    return writedesign(dir, d);
}

// Corva: cross the spinning screen, break into the far sphere where the
// command platform stands among metal, with the Zeziza yard, a still blue
// nebula and a small dark eye all around.
int writem5(const std::string &dir) {
    Design d = begin("m5.map", "m5 Corva gate", 505);
    sphere(d, holding);
    sphere(d, {"corva-staging.ttx", 0, grey, 1.0f, 260.0f, ball});
    sphere(d, {"corva-screen.ttx", 0, spinning, 1.0f, 380.0f, cylinder});
    sphere(d, {"corva.ttx", enemyteam, tinted, 1.0f, 420.0f, ball});
    sphere(d, {"zeziza-yard.ttx", enemyteam, tinted, 1.0f, 240.0f, ball});
    sphere(d, {"corva-nebula.ttx", 0, blue, 2.0f, 300.0f, ball});
    sphere(d, {"corva-eye.ttx", 0, unlit, 1.0f, 150.0f, ball});
    gates(d, {{1, 4}, {1, 5}, {1, 6}, {2, 4}, {2, 5}, {2, 6}, {3, 4}, {3, 5}, {3, 6}, {4, 5}, {4, 6}, {5, 6}},
          gatecolours);
    layoutgates(d);
    // The platform first, at the heart of the far sphere.
    field(d, 3, 18, {0.0f, 0.0f, 0.0f}, 70.0f, 8.0f, 16.0f, metal);
    starts(d, 1, 5);
    starts(d, 2, 4);
    starts(d, 3, 4);
    starts(d, 4, 3);
    starts(d, 5, 2);
    starts(d, 6, 2);
    turrets(d, 4, 0, {guncannon, phalanx, nukegun, emdturret});
    turrets(d, 6, 0, {drone, drone});
    pup(d, 1, missiles, 0, 1);
    pup(d, 1, shields, 0, 1);
    pup(d, 2, missiles, 0, 1);
    pup(d, 2, shields, 0, 1);
    pup(d, 3, shields, 0, 1);
    pup(d, 3, missiles, 0, 1);
    pup(d, 3, nuke, 1, 1);
    pup(d, 4, hive, 1, 1);
    pup(d, 5, cloak, 1, 1);
    pup(d, 5, sensor, 1, 1);
    pup(d, 5, pilot, 0, 1);
    pup(d, 6, msn, 2, 1);
    field(d, 1, 6, {0.0f, 0.0f, 0.0f}, 160.0f, 6.0f, 14.0f, stone);
    pillars(d, 2, 5, 4, 200.0f, 14.0f, metal);
    field(d, 3, 16, {0.0f, 0.0f, 0.0f}, 300.0f, 10.0f, 26.0f, stone);
    field(d, 4, 10, {0.0f, 0.0f, 0.0f}, 160.0f, 6.0f, 14.0f, metal);
    field(d, 5, 28, {0.0f, 0.0f, 0.0f}, 220.0f, 6.0f, 24.0f, stone);
    field(d, 6, 4, {0.0f, 0.0f, 0.0f}, 70.0f, 6.0f, 10.0f, stone);
    return writedesign(dir, d);
}

}  // namespace

int writemaps(const std::string &dir) {
    int ok = 1;
    ok = writem1(dir) && ok;
    ok = writem2(dir) && ok;
    ok = writem3(dir) && ok;
    ok = writem4(dir) && ok;
    ok = writem5(dir) && ok;
    return ok;
}
