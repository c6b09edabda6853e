// Navigation grids: building, carving, filling, smoothing and the cell walk.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "fixture.h"
#include "world/navgrid.h"
#include "world/tables.h"

namespace {

int countsolid(const NavGrid &g) {
    int n = 0;
    for (const GridCell &c : g.cells) n += c.density == 1.0f;
    return n;
}

int onface(int i, int j, int k) { return i == 0 || i == 31 || j == 0 || j == 31 || k == 0 || k == 31; }

class Grid : public ::testing::Test {
protected:
    std::unique_ptr<NavGrid> grid = std::make_unique<NavGrid>();
    void TearDown() override {
        resetworld();
        resethooks();
    }
};

TEST_F(Grid, ConstructedFreeAndResetSolid) {
    EXPECT_EQ(grid->side, 1.0f);
    EXPECT_EQ(countsolid(*grid), 0);
    EXPECT_EQ(grid->cell(1, 0, 0).xmin, 1.0f / 32);
    grid->reset(100.0f);
    EXPECT_EQ(countsolid(*grid), gridcells);
    const GridCell &last = grid->cell(31, 31, 31);
    EXPECT_EQ(last.xmin, 96.875f);
    EXPECT_EQ(last.xmax, 100.0f);
    EXPECT_EQ(last.ymin, 96.875f);
    EXPECT_EQ(last.zmax, 100.0f);
    // Neighbouring boxes share their faces exactly.
    EXPECT_EQ(grid->cell(6, 0, 0).xmax, grid->cell(7, 0, 0).xmin);
}

TEST_F(Grid, CarveBallFreesTheInsideOnly) {
    grid->reset(100.0f);
    grid->carveball(50, 50, 50, 50);
    EXPECT_EQ(grid->cell(0, 0, 0).density, 1.0f);
    EXPECT_EQ(grid->cell(31, 31, 31).density, 1.0f);
    EXPECT_EQ(grid->cell(15, 15, 15).density, 0.0f);
    EXPECT_EQ(grid->cell(16, 16, 16).density, 0.0f);
    // A face centre cell: corner (0, 50, 50) lies exactly on the ball, corner
    // (3.125, 50, 50) inside.
    EXPECT_EQ(grid->cell(0, 16, 16).density, 0.0f);
    // Carving again over a smaller ball makes the rest solid again.
    grid->carveball(50, 50, 50, 10);
    EXPECT_EQ(grid->cell(8, 16, 16).density, 1.0f);
    EXPECT_EQ(grid->cell(15, 15, 15).density, 0.0f);
}

TEST_F(Grid, CornerOnTheBallIsOutside) {
    // Cells of 1/32: a ball of one cell's radius about a grid corner has that
    // corner inside and its six nearest corners exactly on the surface.
    float c = 1.0f / 32;
    grid->fillball(16 * c, 16 * c, 16 * c, c);
    EXPECT_EQ(countsolid(*grid), 8);
    for (int i = 15; i <= 16; i++)
        for (int j = 15; j <= 16; j++)
            for (int k = 15; k <= 16; k++) EXPECT_EQ(grid->cell(i, j, k).density, 1.0f);
    // A ball smaller than half a cell inside one cell touches no corner.
    grid = std::make_unique<NavGrid>();
    grid->fillball(5.5f * c, 7.5f * c, 9.5f * c, 0.45f * c);
    EXPECT_EQ(countsolid(*grid), 0);
}

TEST_F(Grid, CylinderCarvesEveryLayerAlike) {
    grid->reset(64.0f);
    grid->carvecylinder(32, 32, 20);
    for (int k = 0; k < gridsize; k++) {
        EXPECT_EQ(grid->cell(16, 16, k).density, 0.0f) << k;
        EXPECT_EQ(grid->cell(0, 0, k).density, 1.0f) << k;
        // Cell (16, 5) reaches (32, 12), exactly 20 away: on the circle is out.
        EXPECT_EQ(grid->cell(16, 5, k).density, 1.0f) << k;
        EXPECT_EQ(grid->cell(16, 6, k).density, 0.0f) << k;
    }
}

TEST_F(Grid, ToroidIsABallWithACoreAndCaps) {
    capturelog();
    grid->reset(96.0f);
    grid->carvetoroid(48, 48, 48, 48);
    ASSERT_EQ(loggedlines.size(), 3u);
    EXPECT_EQ(loggedlines[0], "toroid: clearing sphere\n");
    EXPECT_EQ(loggedlines[1], "toroid: filling cylinder\n");
    EXPECT_EQ(loggedlines[2], "toroid: blocking off top and bottom z\n");
    EXPECT_EQ(grid->cell(16, 16, 16).density, 1.0f);  // the core
    EXPECT_EQ(grid->cell(4, 16, 16).density, 0.0f);   // the ring
    EXPECT_EQ(grid->cell(4, 16, 9).density, 1.0f);    // the caps
    EXPECT_EQ(grid->cell(4, 16, 22).density, 1.0f);
    EXPECT_EQ(grid->cell(4, 16, 21).density, 0.0f);
}

TEST_F(Grid, SmoothSpreadsOverTheBlockAndZeroesTheFaces) {
    // One solid cell: the 27 cells around it each sum to 1, the largest sum.
    grid->cell(10, 10, 10).density = 1.0f;
    grid->cell(0, 3, 3).density = 1.0f;  // a face cell feeds its neighbours too
    grid->smooth();
    for (int di = -1; di <= 1; di++)
        for (int dj = -1; dj <= 1; dj++)
            for (int dk = -1; dk <= 1; dk++) EXPECT_EQ(grid->cell(10 + di, 10 + dj, 10 + dk).density, 1.0f);
    EXPECT_EQ(grid->cell(12, 10, 10).density, 0.0f);
    EXPECT_EQ(grid->cell(1, 3, 3).density, 1.0f);
    EXPECT_EQ(grid->cell(0, 3, 3).density, 0.0f);  // faces are never summed
    int solid = countsolid(*grid);
    EXPECT_EQ(solid, 27 + 9);

    // Uneven sums are scaled by the largest.
    grid = std::make_unique<NavGrid>();
    grid->cell(10, 10, 10).density = 1.0f;
    grid->cell(10, 10, 12).density = 1.0f;
    grid->smooth();
    EXPECT_EQ(grid->cell(10, 10, 11).density, 1.0f);  // sees both
    EXPECT_EQ(grid->cell(10, 10, 10).density, 0.5f);
    EXPECT_EQ(grid->cell(10, 10, 13).density, 0.5f);
}

TEST_F(Grid, SmoothingAnAllFreeGridStaysFree) {
    grid->smooth();
    for (const GridCell &c : grid->cells) ASSERT_EQ(c.density, 0.0f);
}

TEST_F(Grid, BorderMakesEveryFaceSolid) {
    grid->border();
    for (int i = 0; i < gridsize; i++)
        for (int j = 0; j < gridsize; j++)
            for (int k = 0; k < gridsize; k++) ASSERT_EQ(grid->cell(i, j, k).density, onface(i, j, k) ? 1.0f : 0.0f);
}

TEST_F(Grid, FindCellWalks) {
    grid->reset(64.0f);  // cells of 2
    struct Case {
        const char *what;
        int start[3];
        float x, y, z;
        int expected[3];
    };
    const float inf = INFINITY;
    const Case cases[] = {
        {"from the corner", {0, 0, 0}, 11, 15, 19, {5, 7, 9}},
        {"from a neighbour", {6, 6, 6}, 11, 15, 19, {5, 7, 9}},
        {"on a shared face stays", {5, 7, 9}, 12, 16, 20, {5, 7, 9}},
        {"cell 0 is never returned", {3, 3, 3}, 0.5f, 0.5f, 0.5f, {1, 1, 1}},
        {"beyond the far faces", {3, 3, 3}, 100, 200, 300, {31, 31, 31}},
        {"far outside on both sides", {31, 1, 31}, -50, 500, -1e9f, {1, 31, 1}},
        {"infinite coordinates", {16, 16, 16}, -inf, inf, inf, {1, 31, 31}},
        {"indices out of range are clamped first", {-7, 99, 40}, 33, 33, 33, {16, 16, 16}},
    };
    for (const Case &c : cases) {
        int index[3] = {c.start[0], c.start[1], c.start[2]};
        NavGrid::findcell(index, *grid, c.x, c.y, c.z);
        EXPECT_EQ(index[0], c.expected[0]) << c.what;
        EXPECT_EQ(index[1], c.expected[1]) << c.what;
        EXPECT_EQ(index[2], c.expected[2]) << c.what;
    }
    int index[3] = {4, 4, 4};
    NavGrid::findcell(index, *grid, NAN, NAN, NAN);
    EXPECT_EQ(index[0], 4);
}

TEST_F(Grid, FillBoxAndFillOutside) {
    grid->reset(64.0f);
    for (GridCell &c : grid->cells) c.density = 0.0f;
    grid->fillbox(Vector(11, 15, 19), Vector(7, 17, 19));
    EXPECT_EQ(countsolid(*grid), 3 * 2 * 1);
    EXPECT_EQ(grid->cell(3, 8, 9).density, 1.0f);

    for (GridCell &c : grid->cells) c.density = 0.0f;
    grid->filloutside(32, 32, 32, 20);
    EXPECT_EQ(grid->cell(0, 0, 0).density, 1.0f);
    EXPECT_EQ(grid->cell(16, 16, 16).density, 0.0f);
    EXPECT_EQ(grid->cell(16, 16, 25).density, 0.0f);  // reaches z = 50, inside
    EXPECT_EQ(grid->cell(16, 16, 26).density, 1.0f);  // nearest corner z = 52 is on the ball
}

TEST_F(Grid, BuiltWorldHasSolidFacesAndItsRocks) {
    resetworld();
    addsphere(0, 100.0f, shapeball);
    addsphere(1, 80.0f, shapecylinder);
    addrock(0, 0, 0, 0, 20, 0);
    addrock(1, 50, 0, 0, 10, 1);
    addrock(2, -50, 0, 0, 10, 5);  // a sphere with no grid
    rocks[1]->entry = 999;         // a broken record is skipped
    buildnavgrids();
    ASSERT_NE(navgrids[0], nullptr);
    ASSERT_NE(navgrids[1], nullptr);
    EXPECT_EQ(navgrids[2], nullptr);
    for (int s = 0; s < 2; s++) {
        const NavGrid &g = *navgrids[s];
        for (int i = 0; i < gridsize; i++)
            for (int j = 0; j < gridsize; j++)
                for (int k = 0; k < gridsize; k++) {
                    float d = g.cell(i, j, k).density;
                    if (onface(i, j, k)) {
                        ASSERT_EQ(d, 1.0f);
                    }
                    ASSERT_GE(d, 0.0f);
                    ASSERT_LE(d, 1.0f);
                }
    }
    const NavGrid &g = *navgrids[0];
    EXPECT_EQ(g.side, 200.0f);
    // The same grid step by step through the public operations.
    auto manual = std::make_unique<NavGrid>();
    manual->reset(200.0f);
    manual->carveball(100, 100, 100, 100);
    manual->fillball(100, 100, 100, 20);
    for (int pass = 0; pass < 3; pass++) {
        manual->smooth();
        manual->border();
    }
    for (int n = 0; n < gridcells; n++) {
        ASSERT_EQ(g.cells[n].density, manual->cells[n].density) << n;
        ASSERT_EQ(g.cells[n].zmax, manual->cells[n].zmax) << n;
    }
    EXPECT_GT(g.cell(16, 16, 16).density, 0.9f);  // the rock at the centre
    EXPECT_EQ(g.cell(16, 16, 5).density, 0.0f);   // open space between rock and shell
    EXPECT_GT(g.cell(2, 2, 2).density, 0.9f);     // outside the shell
    // The cylinder sphere is open along z, and its broken rock was skipped.
    const NavGrid &c = *navgrids[1];
    EXPECT_EQ(c.side, 160.0f);
    // Its end faces are open until the first smoothing's border, so the
    // three smoothings carry them only two cells in.
    EXPECT_GT(c.cell(16, 16, 2).density, 0.0f);
    EXPECT_EQ(c.cell(16, 16, 3).density, 0.0f);
    EXPECT_EQ(c.cell(26, 16, 16).density, 0.0f);
}

}  // namespace
