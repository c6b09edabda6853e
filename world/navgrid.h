// A coarse occupancy map of one sphere for the computer pilots: 32 x 32 x 32
// cubic cells over the sphere's bounding cube, each with a density from 0
// (free) to 1 (solid). Built once per map load; the steering reads the 27
// cells around a ship every step.
#pragma once

#include "world/limits.h"
#include "world/vector.h"

struct GridCell {
    float xmin, xmax, ymin, ymax, zmin, zmax;  // the cell's box, grid coordinates
    float density;                             // 0 free .. 1 solid
};

// Grid coordinates have their origin at the cube's corner: a world point p
// of the sphere is at p + (side/2, side/2, side/2).
struct NavGrid {
    GridCell cells[gridcells];  // cell (i, j, k) at (i * 32 + j) * 32 + k
    float side;                 // edge length of the whole cube

    // side 1, every density 0.
    NavGrid();
    // The same followed by reset(side), in one pass.
    explicit NavGrid(float side);

    static int index(int i, int j, int k) { return (i * gridsize + j) * gridsize + k; }
    GridCell &cell(int i, int j, int k) { return cells[index(i, j, k)]; }
    const GridCell &cell(int i, int j, int k) const { return cells[index(i, j, k)]; }

    // New side, boxes of side / 32, everything solid.
    void reset(float newside);
    // A cell has a corner inside a ball when the corner's squared distance to
    // the centre is less than r^2; for a cylinder about a z-parallel line
    // only the four (x, y) corners count.
    void fillball(float x, float y, float z, float r);   // corner inside: solid
    void carveball(float x, float y, float z, float r);  // corner inside: free, else solid
    void carvecylinder(float x, float y, float r);       // corner inside: free, else solid
    void carvetoroid(float x, float y, float z, float bigr);
    void fillcylinder(float x, float y, float r);          // corner inside: solid
    void filloutside(float x, float y, float z, float r);  // no corner inside: solid
    // Solid on every cell whose indices lie between the cells of a and b.
    void fillbox(const Vector &a, const Vector &b);
    // Every cell on the cube's faces solid.
    void border();
    // Each interior cell becomes the sum of its 3 x 3 x 3 block divided by
    // the largest such sum; the faces become 0 (call border after).
    void smooth();

    // Walks index (i, j, k) from where it is toward the cell holding the
    // point, keeping each index within 1..31 (0 is never returned).
    static void findcell(int index[3], const NavGrid &grid, float x, float y, float z);
};

// The navigation grids of the loaded world, one per sphere: each grid is
// rebuilt solid with side 2R and the sphere's free space carved out; then,
// sphere by sphere, its rocks are filled in and the densities smoothed three
// times with a solid border.
void buildnavgrids();
