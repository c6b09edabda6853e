// The step's scans: the grid of the object table hands every contact and hit
// scan each entry its test can pass, however the table is filled and moved;
// the cone limits answer as the arc cosine does for every float; and whole
// battles decide the same with the grid as with every entry of the sphere.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "battle.h"
#include "fixture.h"
#include "world/cone.h"
#include "world/hooks.h"
#include "world/player.h"
#include "world/projectile.h"
#include "world/scangrid.h"
#include "world/tables.h"
#include "world/vehicles.h"
#include "world/worldstep.h"

namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// A small generator of the test's own, so the cases are the same each run.
struct Draws {
    uint32_t state;
    explicit Draws(uint32_t seed) : state(seed) {}
    uint32_t next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    float uniform(float lo, float hi) { return lo + (hi - lo) * float(next() % 1000000u) / 1000000.0f; }
    template <class T, size_t n>
    T pick(const T (&table)[n]) {
        return table[next() % n];
    }
};

// --- the grid ----------------------------------------------------------------

// Entries the scans' own ball test passes for a probe of radius r at p in
// sphere s, walking the whole table.
std::vector<int> passing(int s, const Vector &p, float r) {
    std::vector<int> out;
    for (int i = 1; i < scannedentries; i++) {
        const PositionEntry &e = positions[i];
        if (e.spherenum == float(s) && entryreaches(e, r, p)) out.push_back(i);
    }
    return out;
}

class ScanGrid : public ::testing::Test {
protected:
    void SetUp() override { resetworld(); }
    void TearDown() override {
        dropscangrid();
        scangridcells = 1;
        resetworld();
    }

    // Every entry the full walk passes is among the grid's candidates, for
    // probes about each entry's rim, inside and just beyond it, and at
    // random points. Returns the number of probes tried.
    int expectcovered(Draws &d, const char *when) {
        const float probes[] = {0.3f, 0.5f, 0.8f, 1.0f};
        int tried = 0;
        for (int k = 0; k < 4000; k++) {
            const PositionEntry &e = positions[1 + d.next() % (scannedentries - 1)];
            float r = d.pick(probes);
            Vector dir(d.uniform(-1, 1), d.uniform(-1, 1), d.uniform(-1, 1));
            dir.normalize();
            float reach = std::fabs(e.radius) + r;
            // On the rim, a hair inside or outside, or anywhere near.
            float along = k % 4 == 0   ? reach
                          : k % 4 == 1 ? reach * 0.99999f
                          : k % 4 == 2 ? reach * 1.00001f
                                       : d.uniform(0, 2) * reach;
            if (!std::isfinite(along)) along = 1.0f;
            Vector p(e.x + dir.x * along, e.y + dir.y * along, e.z + dir.z * along);
            for (int s = 0; s < 4; s++) {
                EntrySet near = nearentries(s, p, r);
                for (int i : passing(s, p, r)) {
                    EXPECT_TRUE(near.has(i))
                        << when << ": entry " << i << " at (" << positions[i].x << ", " << positions[i].y << ", "
                        << positions[i].z << ") radius " << positions[i].radius << ", probe " << r << " at (" << p.x
                        << ", " << p.y << ", " << p.z << ") sphere " << s;
                    if (HasFailure()) return tried;
                }
                // Nothing of another sphere comes along.
                for (int i = near.next(0); i >= 0; i = near.next(i)) EXPECT_EQ(positions[i].spherenum, float(s));
                tried++;
            }
        }
        return tried;
    }
};

// Pilots, rocks of every size, entries on the cells' edges, entries too big
// or too far to file in cells, broken values: a full walk finds nothing the
// grid leaves out, after the build, after moves the step reports and after
// writes it never heard of.
TEST_F(ScanGrid, EveryEntryTheBallTestPassesIsACandidate) {
    Draws d(2026);
    const float radii[] = {0.0f, 1.0f, 1.0f, 2.0f, 10.0f, 21.0f, 63.9f, 300.0f, -4.0f, nan};
    const float spheres[] = {0.0f, 1.0f, 2.0f, 3.0f, -0.0f, 1.5f, 40.0f, -1.0f, nan};
    auto fill = [&](int i) {
        PositionEntry &e = positions[i];
        // Half the entries on a multiple of 32 (a cell's edge or centre),
        // give or take a hair; the rest anywhere in a big sphere.
        auto coordinate = [&]() {
            if (d.next() % 2) return float(int(d.next() % 31) - 15) * 32.0f + d.uniform(-0.002f, 0.002f);
            return d.uniform(-420.0f, 420.0f);
        };
        e.x = coordinate();
        e.y = coordinate();
        e.z = coordinate();
        e.radius = i < playerslots ? 1.0f : d.pick(radii);
        e.state = float(d.next() % 3);
        e.spherenum = d.next() % 4 ? float(d.next() % 4) : d.pick(spheres);
        if (d.next() % 50 == 0) e.x = d.next() % 2 ? inf : 3.0e9f;
    };
    for (int i = 1; i < scannedentries; i++) fill(i);
    buildscangrid();
    EXPECT_GT(expectcovered(d, "built"), 0);

    for (int k = 0; k < 80; k++) {
        int i = 1 + int(d.next() % (scannedentries - 1));
        fill(i);
        entrymoved(i);
    }
    EXPECT_GT(expectcovered(d, "moved in the step"), 0);

    dropscangrid();
    for (int k = 0; k < 80; k++) fill(1 + int(d.next() % (scannedentries - 1)));
    buildscangrid();
    EXPECT_GT(expectcovered(d, "written between steps"), 0);
}

// A pilot and a rock moved in small steps across a span wider than any
// cell, each move reported as the step reports it: probes a hair inside
// their rims, straight out along each axis and along the diagonals, find
// them wherever the rim falls against the cells' edges.
TEST_F(ScanGrid, AnEntrySweptAcrossTheCellsIsFoundFromEverySide) {
    buildscangrid();
    const Vector ways[] = {{1, 0, 0},
                           {-1, 0, 0},
                           {0, 1, 0},
                           {0, -1, 0},
                           {0, 0, 1},
                           {0, 0, -1},
                           {0.57735f, 0.57735f, 0.57735f},
                           {-0.57735f, -0.57735f, 0.57735f}};
    const struct {
        int entry;
        float radius;
        float probe;
    } movers[] = {{5, 1.0f, 1.0f}, {90, 17.3f, 0.3f}, {91, 2.0f, 0.8f}};
    int found = 0;
    for (const auto &m : movers) {
        for (int k = 0; k < 9000; k++) {
            float at = -150.0f + float(k) * 0.0333f;
            positions[m.entry] = {at, 0.37f * at, -0.61f * at, m.radius, 1.0f, 0.0f, 2.0f};
            entrymoved(m.entry);
            const PositionEntry &e = positions[m.entry];
            for (const Vector &w : ways) {
                float d = (m.radius + m.probe) * 0.99999f;
                Vector p(e.x + w.x * d, e.y + w.y * d, e.z + w.z * d);
                if (!entryreaches(e, m.probe, p)) continue;
                found++;
                ASSERT_TRUE(nearentries(2, p, m.probe).has(m.entry))
                    << "entry " << m.entry << " at (" << e.x << ", " << e.y << ", " << e.z << "), probe at (" << p.x
                    << ", " << p.y << ", " << p.z << ")";
            }
        }
    }
    EXPECT_GT(found, 9000 * 3 * 4);
}

TEST_F(ScanGrid, NarrowsTheScanAndFallsBackToTheSphere) {
    for (int i = 1; i < 40; i++) positions[i] = {float(i) * 100.0f - 2000.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
    positions[100] = {0.0f, 0.0f, 0.0f, 500.0f, 1.0f, 0.0f, 1.0f};  // too big for cells
    buildscangrid();
    const Vector far(0.0f, 3000.0f, 0.0f);
    auto entries = [](const EntrySet &s) {
        std::vector<int> out;
        for (int i = s.next(0); i >= 0; i = s.next(i)) out.push_back(i);
        return out;
    };
    // Far from every pilot only the wide entry is a candidate; beside a
    // pilot, that pilot too.
    EXPECT_EQ(entries(nearentries(1, far, 1.0f)), std::vector<int>({100}));
    EXPECT_EQ(entries(nearentries(1, Vector(-1900.0f, 0.5f, 0.0f), 1.0f)), std::vector<int>({1, 100}));
    std::vector<int> sphere1 = entries(insphere(1));
    ASSERT_EQ(sphere1.size(), 40u);
    // A probe the cells were not grown for, a point with no cell, or the
    // grid switched off: the whole sphere, in order.
    EXPECT_EQ(entries(nearentries(1, far, 1.5f)), sphere1);
    EXPECT_EQ(entries(nearentries(1, Vector(nan, 0.0f, 0.0f), 1.0f)), sphere1);
    EXPECT_EQ(entries(nearentries(1, Vector(0.0f, -inf, 0.0f), 1.0f)), sphere1);
    scangridcells = 0;
    EXPECT_EQ(entries(nearentries(1, far, 1.0f)), sphere1);
    scangridcells = 1;
    // A sphere out of the table, or no step running: every entry.
    EXPECT_EQ(entries(nearentries(-3, far, 1.0f)).size(), size_t(scannedentries - 1));
    dropscangrid();
    EXPECT_EQ(entries(nearentries(1, far, 1.0f)).size(), size_t(scannedentries - 1));
}

// --- cone limits -----------------------------------------------------------------

TEST(ScanCone, TheCosineLimitAnswersAsTheArcCosine) {
    const float pi = float(M_PI);
    const float angles[] = {pi * 0.05f,
                            pi * 0.008333334f,
                            pi * 0.016666668f,  // the cones of the game
                            2.0f * pi * 0.016666668f,
                            10.0f * pi * 0.016666668f,
                            21.0f * pi * 0.016666668f,
                            pi * 0.5f,
                            1e-7f,
                            0.0f,
                            -1.0f,
                            pi,
                            std::acos(-1.0f),
                            3.5f,
                            nan};
    Draws d(7);
    for (float angle : angles) {
        float limit = conecosine(angle);
        SCOPED_TRACE("angle " + std::to_string(angle));
        auto agrees = [&](float c) {
            bool outside = std::acos(c) >= angle;
            EXPECT_EQ(outside, c <= limit) << "cosine " << c << " limit " << limit;
            if (!std::isnan(angle)) {
                EXPECT_EQ(std::acos(c) < angle, c > limit) << "cosine " << c << " limit " << limit;
            }
        };
        // The limit and its neighbours on both sides, a run of floats about
        // it, the ends, NaN, and floats spread over [-1, 1].
        float c = limit;
        if (c > -1.0f && c < 1.0f)
            for (int k = 0; k < 2000; k++) c = std::nextafter(c, -2.0f);
        else
            c = limit >= 1.0f ? 0.999f : -1.0f;
        for (int k = 0; k < 4000 && c <= 1.0f; k++, c = std::nextafter(c, 2.0f)) agrees(c);
        for (float end : {-1.0f, -0.0f, 0.0f, 1.0f, nan}) agrees(end);
        for (int k = 0; k < 20000; k++) agrees(d.uniform(-1.0f, 1.0f));
        if (HasFailure()) return;
    }
}

// --- whole steps -------------------------------------------------------------

class ScanStep : public ::testing::Test {
protected:
    void SetUp() override {
        resetworld();
        resethooks();
        fillvehicletables();
        addsphere(1, 200.0f, shapeball);
        gametime = 1000;
        framescale = 0.3f;
    }
    void TearDown() override {
        resetworld();
        resethooks();
    }
    // A pilot at rest at p in sphere 1, its inputs kept (computer pilot
    // idle), its entry where it was drawn.
    Player &pilot(int slot, Vector p) { return restingpilot(slot, 3, p); }
};

// A pilot's entry moves to where it was drawn at the end of its own step;
// a later pilot's shell in the same step must find it there, not where the
// entry stood when the step began.
TEST_F(ScanStep, AShellFindsAPilotWhereItsStepLeftIt) {
    Player &victim = pilot(1, Vector(0.0f, 0.0f, 100.0f));
    positions[1].z = -150.0f;  // the entry still holds last frame's place
    Player &firer = pilot(2, Vector(0.0f, 0.0f, 150.0f));
    Shell &s = firer.ship.shells[0];
    s.setowner(2);
    s.forward = Vector(0.0f, 0.0f, -1.0f);
    s.fire(0.0f, 0.0f, 100.5f);

    updateworld();
    EXPECT_FLOAT_EQ(positions[1].z, 100.0f);
    EXPECT_EQ(s.exploded, 1);
    EXPECT_EQ(positions[1].state, float(hitshell));
    EXPECT_EQ(positions[1].lasthit, 2.0f);
    EXPECT_EQ(victim.lasthitby, 2);
}

// Whole battles, each game mode and every secondary kind, step for step the
// same with the grid's cells as with every entry of the sphere.
TEST(ScanBattle, TheGridDecidesWhatTheWholeSphereDecides) {
    struct Case {
        int mode;
        bool secondaries;
        unsigned seed;
    } cases[] = {{modefree, true, 5},        {modefree, false, 9},    {modeteamgame, false, 3}, {modetag, true, 4},
                 {modeconversion, false, 5}, {moderuvozav, false, 6}, {modeflaggame, true, 8}};
    for (const Case &c : cases) {
        std::vector<uint64_t> digests[2];
        for (int cells = 0; cells < 2; cells++) {
            scangridcells = cells;
            BattleOptions options;
            options.mappath = datamap("m2.map");
            options.seed = c.seed;
            options.mode = c.mode;
            ASSERT_TRUE(buildbattle(options));
            for (int f = 0; f < 2400; f++) {
                if (c.secondaries) pullsecondaries(f);
                stepbattle();
                if (f % 200 == 199) digests[cells].push_back(battledigest());
            }
        }
        scangridcells = 1;
        ASSERT_EQ(digests[0].size(), digests[1].size());
        for (size_t k = 0; k < digests[0].size(); k++)
            ASSERT_EQ(digests[0][k], digests[1][k])
                << "mode " << c.mode << " seed " << c.seed << ", frame " << (k + 1) * 200;
    }
}

}  // namespace
