// The world tables, the object table's layout and the reset tests rely on.
#include <gtest/gtest.h>

#include "fixture.h"
#include "world/navgrid.h"
#include "world/tables.h"

namespace {

// Each kind takes the block right after the one before: 20 powerups in 63 to 82, 132 rocks in 83
// to 214, 40 transports in 215 to 254 and 16 spheres in 255 to 270. Raising one limit shifts every
// block behind it.
TEST(Tables, EntryRangesCoverTheObjectTableWithoutOverlap) {
    EXPECT_EQ(playerentry(62), 62);
    EXPECT_EQ(powerupentry(0), 63);
    EXPECT_EQ(powerupentry(maxpowerups - 1), 82);
    EXPECT_EQ(rockentry(0), 83);
    EXPECT_EQ(rockentry(maxrocks - 1), 214);
    EXPECT_EQ(transportentry(0), 215);
    EXPECT_EQ(transportentry(maxtransports - 1), 254);
    EXPECT_EQ(sphereentry(0), 255);
    EXPECT_EQ(sphereentry(maxspheres - 1), numpositions - 1);
    // Pins the entry size as well as the count, so a field added to the record fails here.
    EXPECT_EQ(sizeof positions, 271 * 28u);
}

TEST(Tables, IndexChecksRefuseWhatNamesNothing) {
    EXPECT_TRUE(validentry(0) && validentry(270));
    EXPECT_FALSE(validentry(-1) || validentry(271));
    EXPECT_TRUE(validslot(0) && validslot(62));
    EXPECT_FALSE(validslot(63) || validslot(-1));
    // Slot 0 passes validslot but is not a pilot, so the two checks are not interchangeable.
    EXPECT_FALSE(validpilot(0));
    EXPECT_TRUE(validpilot(1) && validpilot(62));
    EXPECT_FALSE(validsphere(16) || validsphere(-1));
    // The codes have gaps at 4 and 6, so a plain 0 to 12 range check would not do.
    const int good[] = {0, 1, 2, 3, 5, 7, 8, 9, 10, 11, 12};
    const int bad[] = {-1, 4, 6, 13, 255};
    for (int code : good) EXPECT_TRUE(validstate(code)) << code;
    for (int code : bad) EXPECT_FALSE(validstate(code)) << code;
}

TEST(Tables, LoadedSphereNeedsARecordWithinTheCount) {
    resetworld();
    EXPECT_FALSE(loadedsphere(0));
    // Adding at index 2 in an empty world lifts the count to 3 and leaves 0 and 1 without records.
    addsphere(2, 100.0f, shapeball);
    EXPECT_EQ(numspheres, 3);
    EXPECT_TRUE(loadedsphere(2));
    EXPECT_FALSE(loadedsphere(1));  // within the count but no record
    numspheres = 2;
    EXPECT_FALSE(loadedsphere(2));  // a record left beyond the count
    resetworld();
}

TEST(Tables, RecordDefaults) {
    Flag f;
    EXPECT_EQ(f.respawnable, 1);
    EXPECT_EQ(f.flagmodel, 108);
    EXPECT_EQ(f.carrier, 0);
    EXPECT_EQ(f.flagsphere, 0);
    EXPECT_EQ(f.forward.z, -1.0f);

    Rock r;
    // A rock starts out in sphere 1, while flags and spheres start at 0.
    EXPECT_EQ(r.spherenum, 1);
    EXPECT_EQ(r.spinspeed, 0.0f);

    Sphere s;
    EXPECT_EQ(s.shape, shapeball);
    EXPECT_EQ(s.speedfactor, 1.0f);
    EXPECT_EQ(s.texture, 8);
    EXPECT_EQ(s.model, 2);
    EXPECT_EQ(s.spherenum, 0);
    EXPECT_EQ(s.label[0], '\0');
}

TEST(Tables, ResetEmptiesEverything) {
    addsphere(0, 50.0f, shapeball);
    addrock(3, 1, 2, 3, 4, 0);
    navgrids[0] = new NavGrid;
    positions[10] = {1, 2, 3, 1, float(statedestroyed), 4, 0};
    flags[2].carrier = 9;
    routes[1][2] = 5;
    startups[3] = {1, 2, 3, 1};
    playernames[4][0] = 'X';
    myid = 5;
    teammode = modeflaggame;
    gametime = 1234;
    framescale = 1.5f;
    scratchframe.turn(turnyaw, 1.0f);

    resetworld();

    for (int s = 0; s < maxspheres; s++) {
        EXPECT_EQ(spheres[s], nullptr);
        EXPECT_EQ(navgrids[s], nullptr);
    }
    for (Rock *r : rocks) EXPECT_EQ(r, nullptr);
    EXPECT_EQ(numspheres, 0);
    EXPECT_EQ(numrocks, 0);
    for (const PositionEntry &e : positions) EXPECT_EQ(e.state, 0.0f);
    EXPECT_EQ(positions[10].lasthit, 0.0f);
    EXPECT_EQ(flags[2].carrier, 0);
    // A reset flag holds its default model 108, so clearing the record to zero bytes would fail
    // here.
    EXPECT_EQ(flags[2].flagmodel, 108);
    EXPECT_EQ(routes[1][2], 0);
    EXPECT_EQ(startups[3].x, 0.0f);
    EXPECT_EQ(playernames[4][0], '\0');
    EXPECT_EQ(myid, 0);
    EXPECT_EQ(teammode, modefree);
    EXPECT_EQ(gametime, 0);
    EXPECT_EQ(scratchframe.forward.z, -1.0f);
}

}  // namespace

// A pilot already waiting is not queued again: 5, 9, 5 gives 5, then 9, then 0. That 0 can mean
// "nobody waiting" because slot 0 is refused as a request, as is 63.
TEST(Tables, RespawnRequestsQueueEveryPilotOnce) {
    resetworld();
    requestrespawn(5);
    requestrespawn(9);  // a second pilot whose timer ended in the same step
    requestrespawn(5);  // already waiting
    requestrespawn(0);  // "Environment" is never a pilot
    requestrespawn(63);
    EXPECT_EQ(takerespawnrequest(), 5);
    EXPECT_EQ(takerespawnrequest(), 9);
    EXPECT_EQ(takerespawnrequest(), 0);
    // All 62 pilots can wait at once without loss, and the repeated 7 adds no 63rd entry.
    for (int slot = 1; slot <= 62; slot++) requestrespawn(slot);
    requestrespawn(7);
    for (int slot = 1; slot <= 62; slot++) EXPECT_EQ(takerespawnrequest(), slot);
    EXPECT_EQ(takerespawnrequest(), 0);
    // A request left pending must not outlive a reset, or the next world would respawn pilot 3.
    requestrespawn(3);
    resetworld();
    EXPECT_EQ(takerespawnrequest(), 0);
}
