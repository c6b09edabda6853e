// Which entries of the object table a contact or hit scan has to try.
//
// Every step, each pilot tests its ship against everything in its sphere,
// and every shell, round, missile and nuke tests its point the same way: a
// ball about the point against each entry's ball. Walking all of a sphere's
// entries for each of them is most of the step's time in a full battle, so
// the entries are filed in a grid of cubic cells per sphere, and a scan
// takes the entries filed in its point's cell. The world step brings the
// grid up to date with the table once per step, before the pilots step:
// every entry whose place, size or sphere is no longer what it was filed by
// (whoever wrote it: the step, the network, a demo, a test) is filed again,
// and the rest stay where they are, so a map's rocks cost nothing. An entry
// is filed in every cell its ball reaches, grown by the largest probe a
// scan uses (scanreach), so a scan's cell holds every entry its test can
// pass. The scans go on applying their own tests to the entries as they
// stand, in ascending entry order, so they decide exactly what a walk over
// the whole table decides.
//
// The grid is live only inside the pilots' part of the step. An entry that
// moves, changes sphere or is placed while it is live is filed again at
// once (entrymoved), so a pilot that moved earlier in the step is found
// where it now is. Outside the step, and for a sphere out of the table,
// every entry below the spheres is a candidate.
#pragma once

#include <cstdint>

#include "world/vector.h"

// A set of object-table entries (0..255), walked in ascending order.
struct EntrySet {
    uint64_t words[4];
    // The lowest entry above `after` (0 or more), or -1 when none is left.
    int next(int after) const {
        int i = after + 1;
        if (i >= 256) return -1;
        int w = i >> 6;
        uint64_t bits = words[w] & (~uint64_t(0) << (i & 63));
        while (!bits) {
            if (++w == 4) return -1;
            bits = words[w];
        }
        return w * 64 + __builtin_ctzll(bits);
    }
    int has(int i) const { return i >= 0 && i < 256 && ((words[i >> 6] >> (i & 63)) & 1u); }
};

// The largest probe radius the grid serves; a scan with a larger ball about
// its point takes its whole sphere.
constexpr float scanreach = 1.0f;

// The entries whose ball, grown by r (at most scanreach), can hold p and
// whose sphere can be s.
EntrySet nearentries(int s, const Vector &p, float r);
// Every entry that can lie in sphere s: for scans whose reach is not a ball
// about one point (cones, blasts).
EntrySet insphere(int s);

// Built by the world step before the pilots step, dropped after.
void buildscangrid();
void dropscangrid();
// Entry i was moved, placed or sent to another sphere: a live grid files it
// again. For a change of many entries at once (a map load), entriesreset.
void entrymoved(int i);
void entriesreset();

// 1 (the default): scans use the grid's cells. 0: every scan of a live step
// takes its whole sphere, the reference the grid must agree with.
extern int scangridcells;
