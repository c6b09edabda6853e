// Steering: the neighbour choice, the control outputs, and a pilot flown by
// it around a rock.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "fixture.h"
#include "world/navgrid.h"
#include "world/object.h"
#include "world/steering.h"
#include "world/tables.h"

namespace {

struct Outputs {
    float pitch = -1, roll = -1, yaw = -1, throttle = -1;
};

// An open grid 200 across: every cell free.
std::unique_ptr<NavGrid> opengrid() {
    auto g = std::make_unique<NavGrid>();
    g->reset(200.0f);
    for (GridCell &c : g->cells) c.density = 0.0f;
    return g;
}

PilotView freshview(float speed = 0.0f) {
    PilotView v;
    v.position = Vector(0, 0, 0);
    v.up = Vector(0, 1, 0);
    v.forward = Vector(0, 0, -1);
    v.speed = speed;
    v.maxvelocity = 0.8f;
    v.stationary = 0;
    return v;
}

Outputs steertoward(Steering &s, const NavGrid &g, const PilotView &v, Vector goal) {
    Outputs o;
    s.setgoal(goal.x, goal.y, goal.z);
    s.steerfrom(g, v, o.pitch, o.roll, o.yaw, o.throttle);
    return o;
}

TEST(Steering, NeighbourDirections) {
    Steering s;
    EXPECT_EQ(s.threshold, 0.9f);
    EXPECT_EQ(s.directions[13].length(), 0.0f);
    EXPECT_NEAR(s.directions[0].x, -1 / std::sqrt(3.0f), 1e-6f);
    EXPECT_EQ(s.directions[14].z, 1.0f);                                         // (0, 0, +1)
    EXPECT_NEAR(s.directions[1 * 9 + 2 * 3 + 2].y, 1 / std::sqrt(2.0f), 1e-6f);  // (0, 1, 1)
    for (int n = 0; n < 27; n++) {
        if (n != 13) {
            EXPECT_NEAR(s.directions[n].length(), 1.0f, 1e-6f) << n;
        }
    }
}

TEST(Steering, OutputsByWhereTheGoalLies) {
    auto g = opengrid();
    struct Case {
        const char *what;
        Vector goal;
        float pitch, roll, yaw, throttle;
    };
    const Case cases[] = {
        {"straight ahead", Vector(0, 0, -50), 0.5f, 0.5f, 0.5f, 0.05f},
        {"just within pi/40 of the nose", Vector(0, 3.5f, -50), 0.5f, 0.5f, 0.5f, 0.05f},
        {"exactly behind: no turn at all", Vector(0, 0, 50), 0.5f, 0.5f, 0.5f, 0.2f},
        {"above", Vector(0, 40, -5), 1.0f, 0.5f, 0.5f, 0.2f},
        {"below", Vector(0, -40, -5), 0.0f, 0.5f, 0.5f, 0.2f},
        {"right", Vector(40, 0, -5), 0.5f, 1.0f, 0.5f, 0.1f},
        {"left", Vector(-40, 10, -5), 0.5f, 0.0f, 0.5f, 0.1f},
    };
    for (const Case &c : cases) {
        Steering s;
        Outputs o = steertoward(s, *g, freshview(), c.goal);
        EXPECT_EQ(o.pitch, c.pitch) << c.what;
        EXPECT_EQ(o.roll, c.roll) << c.what;
        EXPECT_EQ(o.yaw, c.yaw) << c.what;
        EXPECT_EQ(o.throttle, c.throttle) << c.what;
    }
}

TEST(Steering, CellIsFoundAndKeptInsideTheBlock) {
    auto g = opengrid();  // cells of 6.25; the centre is at 100
    Steering s;
    PilotView v = freshview();
    v.position = Vector(-99.9f, 99.9f, 10.0f);  // cells 0, 31, 17
    steertoward(s, *g, v, Vector(0, 0, 0));
    EXPECT_EQ(s.cell[0], 1);
    EXPECT_EQ(s.cell[1], 30);
    EXPECT_EQ(s.cell[2], 17);
    v.position = Vector(0.1f, 0.1f, 0.1f);
    steertoward(s, *g, v, Vector(0, 0, -50));
    EXPECT_EQ(s.cell[0], 16);
    EXPECT_EQ(s.cell[1], 16);
    EXPECT_EQ(s.cell[2], 16);
    EXPECT_EQ(s.position.x, 0.1f);
}

TEST(Steering, AllSolidSteersStraightAtTheGoal) {
    auto g = std::make_unique<NavGrid>();
    g->reset(200.0f);  // everything solid
    Steering s;
    Outputs o;
    s.setgoal(0, 0, -50);
    float chosen = s.steerfrom(*g, freshview(0.0f), o.pitch, o.roll, o.yaw, o.throttle);
    EXPECT_EQ(chosen, 1.0f);
    EXPECT_EQ(o.throttle, 0.05f);
    EXPECT_EQ(s.threshold, 1.0f);  // a ship at rest counts only full cells as solid
}

TEST(Steering, SlightlyFilledCellsAreAvoidedByAFastShip) {
    auto g = opengrid();
    // The cell straight ahead is a little filled; the one up and ahead is free.
    g->cell(16, 16, 15).density = 0.3f;
    Steering s;
    PilotView slow = freshview(0.0f);
    slow.position = Vector(3, 3, 3);  // cell (16, 16, 16)
    Vector goal(3, 3, -200);
    // First call uses the start threshold 0.9: the cell counts as free,
    // scores 0.7 and is taken as a detour (straight on: all centred).
    Outputs o = steertoward(s, *g, slow, goal);
    EXPECT_EQ(o.throttle, 0.05f);
    EXPECT_EQ(s.threshold, 1.0f);
    // At 0.75 of top speed the threshold falls to about 0.22: the cell is
    // solid, and the best free way is a diagonal that leaves the nose.
    PilotView fast = slow;
    fast.speed = 0.75f * 0.8f;
    steertoward(s, *g, fast, goal);
    EXPECT_NEAR(s.threshold, 1.0f - 0.75f / 1.2f, 1e-6f);
    o = steertoward(s, *g, fast, goal);
    EXPECT_NE(o.throttle, 0.05f);
    EXPECT_EQ(o.yaw, 0.5f);
    // A turret keeps 0.9 whatever its speed.
    PilotView turret = fast;
    turret.stationary = 1;
    steertoward(s, *g, turret, goal);
    EXPECT_EQ(s.threshold, 0.9f);
}

TEST(Steering, AfterAJumpEverythingLooksSolid) {
    auto g = opengrid();
    Steering s;
    PilotView v = freshview(2.0f * 0.8f);  // twice the top speed
    // A goal between two neighbour directions: the best score is below 0.95.
    Vector goal(0, 40, -100);
    Outputs o = steertoward(s, *g, v, goal);
    EXPECT_LT(s.threshold, 0.0f);
    // Straight on (the best neighbour) instead of pitching up toward the goal.
    EXPECT_EQ(o.throttle, 0.05f);
    // Now every neighbour counts as solid: every score is 0 and the ship
    // steers along the first direction, (-1, -1, -1) / sqrt(3): to its left.
    float chosen = 0;
    s.setgoal(goal.x, goal.y, goal.z);
    chosen = s.steerfrom(*g, v, o.pitch, o.roll, o.yaw, o.throttle);
    EXPECT_EQ(chosen, 1.0f);
    EXPECT_EQ(o.roll, 0.0f);
    EXPECT_EQ(o.pitch, 0.5f);
    EXPECT_EQ(o.throttle, 0.1f);
}

TEST(Steering, DriftedAxesNeverGiveNaN) {
    auto g = opengrid();
    Steering s;
    PilotView v = freshview();
    v.forward = Vector(0, 0, -1.0000002f);  // a hair longer than unit
    Outputs o = steertoward(s, *g, v, Vector(0, 0, -50));
    EXPECT_EQ(o.throttle, 0.05f);
    v.forward = Vector(0, 0, -1);
    v.up = Vector(0, 1.0000002f, 0);
    o = steertoward(s, *g, v, Vector(0, 50, 0));
    EXPECT_EQ(o.pitch, 1.0f);
    // A goal on the ship itself has no direction.
    o = steertoward(s, *g, freshview(), Vector(0, 0, 0));
    EXPECT_FALSE(std::isnan(o.pitch) || std::isnan(o.roll) || std::isnan(o.throttle));
}

TEST(Steering, NoPilotInTheSlotLeavesTheOutputsAlone) {
    resetworld();
    auto g = opengrid();
    Steering s;
    s.owner = 5;
    Outputs o;
    EXPECT_EQ(s.steer(*g, o.pitch, o.roll, o.yaw, o.throttle), 0.0f);
    EXPECT_EQ(o.pitch, -1.0f);
    s.owner = 400;
    EXPECT_EQ(s.steer(*g, o.pitch, o.roll, o.yaw, o.throttle), 0.0f);
    EXPECT_EQ(o.throttle, -1.0f);
}

// A pilot of class 0 flown only by the steering, in a sphere with a rock
// on the straight line to its goal. The controls turn the frame as the
// player's controls do (pitch by pitchrate * (0.5 - stick), roll by
// rollrate * (stick - 0.5)), at a steady speed near the class's top speed.
// Cells here are 37.5 across and the rock a little under three cells wide.
struct Flight {
    int reached;
    int steps;
    float closest;  // nearest approach to the rock's centre
};

Flight flyaround(const Vector &start, const Vector &goal, float speed) {
    const float rollrate = 0.17f, pitchrate = -0.12f, maxvelocity = 0.8f;
    Object ship;
    ship.position = start;
    Vector heading = goal.subtract(start);
    heading.normalize();
    Vector side = heading.cross(Vector(0, 1, 0));
    side.normalize();
    ship.forward = heading;
    ship.up = side.cross(heading);
    Steering s;
    s.setgoal(goal.x, goal.y, goal.z);
    Flight f{0, 0, 1e9f};
    for (; f.steps < 3000 && !f.reached; f.steps++) {
        PilotView v{ship.position, ship.up, ship.forward, speed, maxvelocity, 0};
        Outputs o;
        s.steerfrom(*navgrids[0], v, o.pitch, o.roll, o.yaw, o.throttle);
        EXPECT_EQ(o.yaw, 0.5f);
        ship.angle[0] = pitchrate * (0.5f - o.pitch);
        ship.angle[1] = rollrate * (o.roll - 0.5f);
        ship.angle[2] = 0.0f;
        ship.rotatelocal();
        ship.moveforward(speed);
        f.closest = std::fmin(f.closest, ship.position.length());
        if (ship.position.length() > 600.0f) break;  // left the sphere
        f.reached = ship.position.subtract(goal).length() < 20.0f;
    }
    return f;
}

TEST(Steering, FliesAPilotAroundARock) {
    resetworld();
    addsphere(0, 600.0f, shapeball);
    addrock(0, 0, 0, 0, 50.0f, 0);
    buildnavgrids();
    ASSERT_NE(navgrids[0], nullptr);
    const Vector starts[] = {Vector(100, 60, 200), Vector(-120, -120, 100), Vector(60, -200, 80)};
    for (const Vector &start : starts) {
        SCOPED_TRACE(testing::Message() << start.x << ", " << start.y << ", " << start.z);
        // The straight line from start to goal runs through the rock's centre.
        Flight f = flyaround(start, start.scale(-1.0f), 0.75f);
        EXPECT_TRUE(f.reached) << "after " << f.steps << " steps";
        EXPECT_GT(f.closest, 50.0f) << "flew into the rock";
    }
    resetworld();
}

}  // namespace
