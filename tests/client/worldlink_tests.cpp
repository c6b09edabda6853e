// What the client gives the world: the map loader's team-7 spheres follow
// the pilot's configured team through the hook the client fills.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "client/seams.h"
#include "client/assets.h"
#include "client/startup.h"
#include "client/config/pilotconfig.h"
#include "client/worldlink.h"
#include "world/hooks.h"
#include "world/mapfile.h"
#include "world/player.h"
#include "world/random.h"
#include "world/vehicles.h"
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
    fillseams();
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

// A new pilot record: the status line names the build, the look angles the
// last record left behind are cleared, and a new craft for the local pilot
// leaves the chase view (another pilot's does not).
TEST(WorldLink, ANewPilotRecordStartsFromTheCockpitWithTheVersion) {
    resethooks();
    resetworld();
    fillseams();
    fillvehicletables();
    myid = 3;
    config.viewpitch = 30;
    config.viewheading = 90;
    config.chaseview = 1;
    createplayer(5, 0);
    ASSERT_NE(players[5], nullptr);
    EXPECT_EQ(std::string(players[5]->status), std::string("ZORNA RELEASE ") + versionstring + " - press 'H' for help");
    EXPECT_EQ(config.viewpitch, 0);
    EXPECT_EQ(config.viewheading, 0);
    EXPECT_EQ(config.chaseview, 1) << "another pilot's craft leaves the view alone";
    createplayer(3, 0);
    EXPECT_EQ(config.chaseview, 0);
    resetworld();
    resethooks();
}

// The debriefing's statistics count every hit on any pilot, whoever fired
// it, by the damaged pilot's team against the local pilot's; the blow that
// destroys counts once as a kill. So the local pilot's own hits taken and
// deaths are friendly, and computer pilots' hits on each other count too.
TEST(WorldLink, DebriefStatisticsCountEveryHitByTheDamagedPilotsTeam) {
    resethooks();
    fillseams();
    resetworld();
    fillvehicletables();
    config.enemyhits = config.enemykills = config.friendlyhits = config.friendlykills = 0;
    myid = 1;
    const int teams[] = {0, 2, 2, 3};  // slot 1 the local pilot, 2 a wingman, 3 an enemy
    for (int slot = 1; slot <= 3; slot++) {
        createplayer(slot, 0);
        players[slot]->setteam(teams[slot]);
        players[slot]->energy = 100.0f;
    }
    struct Blow {
        int slot;
        float amount;
        int enemyhits, friendlyhits, enemykills, friendlykills;  // the totals after it
    } blows[] = {
        {3, 45, 1, 0, 0, 0},  {2, 45, 1, 1, 0, 0}, {1, 45, 1, 2, 0, 0}, {3, 100, 2, 2, 1, 0},  // destroyed
        {3, 45, 3, 2, 1, 0},   // the wreck's next hit is no second kill
        {1, 100, 3, 3, 1, 1},  // the local pilot's own death is a friendly loss
    };
    for (const Blow &b : blows) {
        players[b.slot]->damage(b.amount);
        EXPECT_EQ(b.enemyhits, config.enemyhits) << "slot " << b.slot << " " << b.amount;
        EXPECT_EQ(b.friendlyhits, config.friendlyhits) << "slot " << b.slot << " " << b.amount;
        EXPECT_EQ(b.enemykills, config.enemykills) << "slot " << b.slot << " " << b.amount;
        EXPECT_EQ(b.friendlykills, config.friendlykills) << "slot " << b.slot << " " << b.amount;
    }
    resetworld();
    resethooks();
}

// Start-up seeds the game's generator from the clock: the draws that follow
// are those of the current second, not of the fixed start state.
TEST(WorldLink, StartUpSeedsTheGeneratorFromTheClock) {
    auto draws = [](unsigned seed) {
        zsrand(seed);
        return std::vector<int>{zrand(), zrand(), zrand()};
    };
    const std::vector<int> unseeded = draws(1);
    unsigned before = unsigned(std::time(nullptr));
    zsrand(1);
    seedrandomfromclock();
    std::vector<int> got{zrand(), zrand(), zrand()};
    unsigned after = unsigned(std::time(nullptr));
    EXPECT_NE(got, unseeded);
    EXPECT_TRUE(got == draws(before) || got == draws(after));
}

}  // namespace
