// The frame loop's turn: the state half of drawing is refreshed for every
// sphere, so the world steps the same whichever sphere the viewer is in.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "client/config/pilotconfig.h"
#include "client/frameloop.h"
#include "tests/world/battle.h"
#include "world/hooks.h"
#include "world/player.h"
#include "world/tables.h"

namespace {

// A battle on the arena flown through the frame loop's turn, watched from
// one sphere: the scores and where every pilot is at the end.
std::string battleseenfrom(int viewsphere, int turns, int *spheresused) {
    resethooks();
    config.paused = 0;
    config.menuactive = 0;
    BattleOptions options;
    options.mappath = datamap("m2.map");
    options.seed = 11;
    options.pilots = 40;
    if (!buildbattle(options)) return "no map";
    std::set<int> used;
    for (int slot = firstpilot; slot <= lastpilot; slot++)
        if (players[slot]) used.insert(players[slot]->spherenum);
    *spheresused = int(used.size());
    // The viewer: what the scene would draw is the viewer's sphere.
    myspherenum = viewsphere;
    for (int i = 0; i < turns; i++) {
        gametime += battleframecs;
        framescale = battleframescale;
        refreshdrawstate();
        stepturn();
    }
    std::string out = battlescores();
    char line[96];
    for (int slot = firstpilot; slot <= lastpilot; slot++) {
        const PositionEntry &e = positions[playerentry(slot)];
        std::snprintf(line, sizeof line, "%d %.3f %.3f %.3f %g\n", slot, e.x, e.y, e.z, e.spherenum);
        out += line;
    }
    return out;
}

TEST(FrameTurn, TheWorldIsTheSameWhicheverSphereTheViewerIsIn) {
    int spheresused = 0;
    std::string first = battleseenfrom(1, 1500, &spheresused);
    ASSERT_NE(first, "no map");
    ASSERT_GE(numspheres, 2);
    // Pilots fight in more than one sphere, or the comparison shows nothing.
    EXPECT_GE(spheresused, 2);
    int last = numspheres;
    std::string other = battleseenfrom(last, 1500, &spheresused);
    EXPECT_EQ(first, other) << "seen from sphere 1 and from sphere " << last;
    resetworld();
    resethooks();
}

}  // namespace
