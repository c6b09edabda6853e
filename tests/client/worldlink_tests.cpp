// What the client gives the world: the map loader's team-7 spheres follow
// the pilot's configured team through the hook the client fills.
#include <gtest/gtest.h>

#include <cstring>

#include "client/config/pilotconfig.h"
#include "client/worldlink.h"
#include "world/hooks.h"
#include "world/mapfile.h"
#include "world/rock.h"
#include "world/tables.h"

namespace {

TEST(WorldLink, TeamSevenSpheresFollowTheConfiguredTeam) {
    // Sphere 1 names the team after the pilot's; sphere 2 has a team of its own.
    const char *map = "SPHERES 3 a.ttx 0 1 1 100 0 b.ttx 7 0 1 100 0 c.ttx 3 0 1 100 0";
    struct Case {
        int configured, expect;
    } cases[] = {{0, 1}, {3, 4}, {5, 6}, {6, 1}};
    resethooks();
    linkworld();
    for (const Case &c : cases) {
        resetworld();
        config.team = uint8_t(c.configured);
        loadmaptext("t.map", map, std::strlen(map));
        ASSERT_EQ(numspheres, 3);
        EXPECT_EQ(spheres[1]->team, c.expect) << "configured team " << c.configured;
        EXPECT_EQ(spheres[2]->team, 3);
    }
    resetworld();
    resethooks();
}

}  // namespace
