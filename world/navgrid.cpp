#include "world/navgrid.h"

#include <cstdint>

#include "world/hooks.h"
#include "world/rock.h"
#include "world/tables.h"

namespace {

constexpr int gridlines = gridsize + 1;  // corner planes along each axis

// Corner coordinates along each axis, read from the cells' own boxes so
// every test sees exactly the corners the boxes hold.
struct GridLines {
    float x[gridlines], y[gridlines], z[gridlines];
};

GridLines readlines(const NavGrid &g) {
    GridLines l;
    for (int a = 0; a < gridsize; a++) {
        l.x[a] = g.cell(a, 0, 0).xmin;
        l.y[a] = g.cell(0, a, 0).ymin;
        l.z[a] = g.cell(0, 0, a).zmin;
    }
    l.x[gridsize] = g.cell(gridsize - 1, 0, 0).xmax;
    l.y[gridsize] = g.cell(0, gridsize - 1, 0).ymax;
    l.z[gridsize] = g.cell(0, 0, gridsize - 1).zmax;
    return l;
}

void squares(const float *lines, float centre, float *out) {
    for (int a = 0; a < gridlines; a++) {
        float d = lines[a] - centre;
        out[a] = d * d;
    }
}

// For each cell column (i, j): bit k set when cell (i, j, k) has a corner
// strictly inside the ball.
struct CornerMask {
    uint64_t column[gridsize][gridsize];
};

void ballmask(const NavGrid &g, float x, float y, float z, float r, CornerMask &mask) {
    GridLines l = readlines(g);
    float dx2[gridlines], dy2[gridlines], dz2[gridlines];
    squares(l.x, x, dx2);
    squares(l.y, y, dy2);
    squares(l.z, z, dz2);
    float r2 = r * r;
    static uint64_t corners[gridlines][gridlines];  // bit c: corner (a, b, c) inside
    for (int a = 0; a < gridlines; a++) {
        for (int b = 0; b < gridlines; b++) {
            uint64_t bits = 0;
            float ab = dx2[a] + dy2[b];
            if (ab < r2) {
                for (int c = 0; c < gridlines; c++) {
                    if (ab + dz2[c] < r2) bits |= uint64_t(1) << c;
                }
            }
            corners[a][b] = bits;
        }
    }
    for (int i = 0; i < gridsize; i++) {
        for (int j = 0; j < gridsize; j++) {
            uint64_t m = corners[i][j] | corners[i + 1][j] | corners[i][j + 1] | corners[i + 1][j + 1];
            mask.column[i][j] = m | (m >> 1);
        }
    }
}

// For each column (i, j): 1 when one of its four (x, y) corners is strictly
// inside the circle.
void circlemask(const NavGrid &g, float x, float y, float r, uint8_t in[gridsize][gridsize]) {
    GridLines l = readlines(g);
    float dx2[gridlines], dy2[gridlines];
    squares(l.x, x, dx2);
    squares(l.y, y, dy2);
    float r2 = r * r;
    uint8_t corner[gridlines][gridlines];
    for (int a = 0; a < gridlines; a++) {
        for (int b = 0; b < gridlines; b++) corner[a][b] = dx2[a] + dy2[b] < r2;
    }
    for (int i = 0; i < gridsize; i++) {
        for (int j = 0; j < gridsize; j++) {
            in[i][j] = corner[i][j] | corner[i + 1][j] | corner[i][j + 1] | corner[i + 1][j + 1];
        }
    }
}

int clampindex(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

NavGrid::NavGrid() {
    reset(1.0f);
    for (GridCell &c : cells) c.density = 0.0f;
}

NavGrid::NavGrid(float newside) { reset(newside); }

void NavGrid::reset(float newside) {
    side = newside;
    float size = newside / float(gridsize);
    for (int i = 0; i < gridsize; i++) {
        for (int j = 0; j < gridsize; j++) {
            for (int k = 0; k < gridsize; k++) {
                GridCell &c = cell(i, j, k);
                c.xmin = float(i) * size;
                c.xmax = float(i + 1) * size;
                c.ymin = float(j) * size;
                c.ymax = float(j + 1) * size;
                c.zmin = float(k) * size;
                c.zmax = float(k + 1) * size;
                c.density = 1.0f;
            }
        }
    }
}

void NavGrid::fillball(float x, float y, float z, float r) {
    static CornerMask mask;
    ballmask(*this, x, y, z, r, mask);
    for (int i = 0; i < gridsize; i++) {
        for (int j = 0; j < gridsize; j++) {
            uint64_t m = mask.column[i][j];
            for (int k = 0; m != 0 && k < gridsize; k++) {
                if (m & (uint64_t(1) << k)) cell(i, j, k).density = 1.0f;
            }
        }
    }
}

void NavGrid::carveball(float x, float y, float z, float r) {
    static CornerMask mask;
    ballmask(*this, x, y, z, r, mask);
    for (int i = 0; i < gridsize; i++) {
        for (int j = 0; j < gridsize; j++) {
            uint64_t m = mask.column[i][j];
            for (int k = 0; k < gridsize; k++) {
                cell(i, j, k).density = (m & (uint64_t(1) << k)) ? 0.0f : 1.0f;
            }
        }
    }
}

void NavGrid::filloutside(float x, float y, float z, float r) {
    static CornerMask mask;
    ballmask(*this, x, y, z, r, mask);
    for (int i = 0; i < gridsize; i++) {
        for (int j = 0; j < gridsize; j++) {
            uint64_t m = mask.column[i][j];
            for (int k = 0; k < gridsize; k++) {
                if (!(m & (uint64_t(1) << k))) cell(i, j, k).density = 1.0f;
            }
        }
    }
}

void NavGrid::carvecylinder(float x, float y, float r) {
    uint8_t in[gridsize][gridsize];
    circlemask(*this, x, y, r, in);
    for (int i = 0; i < gridsize; i++) {
        for (int j = 0; j < gridsize; j++) {
            float d = in[i][j] ? 0.0f : 1.0f;
            for (int k = 0; k < gridsize; k++) cell(i, j, k).density = d;
        }
    }
}

void NavGrid::fillcylinder(float x, float y, float r) {
    uint8_t in[gridsize][gridsize];
    circlemask(*this, x, y, r, in);
    for (int i = 0; i < gridsize; i++) {
        for (int j = 0; j < gridsize; j++) {
            if (!in[i][j]) continue;
            for (int k = 0; k < gridsize; k++) cell(i, j, k).density = 1.0f;
        }
    }
}

void NavGrid::carvetoroid(float x, float y, float z, float bigr) {
    worldhooks.dprint("toroid: clearing sphere\n");
    carveball(x, y, z, bigr);
    worldhooks.dprint("toroid: filling cylinder\n");
    fillcylinder(x, y, bigr * 0.33333334f);
    worldhooks.dprint("toroid: blocking off top and bottom z\n");
    for (int i = 0; i < gridsize; i++) {
        for (int j = 0; j < gridsize; j++) {
            for (int k = 0; k < gridsize; k++) {
                if (k <= 9 || k >= 22) cell(i, j, k).density = 1.0f;
            }
        }
    }
}

void NavGrid::fillbox(const Vector &a, const Vector &b) {
    int from[3] = {0, 0, 0};
    int to[3] = {0, 0, 0};
    findcell(from, *this, a.x, a.y, a.z);
    findcell(to, *this, b.x, b.y, b.z);
    int lo[3], hi[3];
    for (int n = 0; n < 3; n++) {
        lo[n] = from[n] < to[n] ? from[n] : to[n];
        hi[n] = from[n] < to[n] ? to[n] : from[n];
    }
    for (int i = lo[0]; i <= hi[0]; i++) {
        for (int j = lo[1]; j <= hi[1]; j++) {
            for (int k = lo[2]; k <= hi[2]; k++) cell(i, j, k).density = 1.0f;
        }
    }
}

void NavGrid::border() {
    const int last = gridsize - 1;
    for (int i = 0; i < gridsize; i++) {
        for (int j = 0; j < gridsize; j++) {
            if (i == 0 || i == last || j == 0 || j == last) {
                for (int k = 0; k < gridsize; k++) cell(i, j, k).density = 1.0f;
            } else {
                cell(i, j, 0).density = 1.0f;
                cell(i, j, last).density = 1.0f;
            }
        }
    }
}

namespace {

// Densities packed in rows along k (index as NavGrid::index), with a spare
// float before and after the grid so every row can be summed over all 32
// places; the sums at a row's two ends are never used. Whole rows keep the
// loops short and vectorisable, and the grid building smooths three times
// without going through the 28-byte cells in between.
struct PackedGrid {
    float storage[gridcells + 2];
    float *density = storage + 1;
    PackedGrid() : storage() {}
    PackedGrid(const PackedGrid &) = delete;
    PackedGrid &operator=(const PackedGrid &) = delete;
};

void pack(const NavGrid &g, PackedGrid &p) {
    for (int n = 0; n < gridcells; n++) p.density[n] = g.cells[n].density;
}

void unpack(const PackedGrid &p, NavGrid &g) {
    for (int n = 0; n < gridcells; n++) g.cells[n].density = p.density[n];
}

// Each interior cell becomes the sum of its 3 x 3 x 3 block divided by the
// largest sum; the faces are never summed and become 0. The sums are taken
// one axis at a time: three cells along k, three of those along j, three of
// those along i.
void smoothpacked(PackedGrid &p) {
    static float alongk[gridcells];
    static float alongj[gridcells];
    static float sums[gridcells];  // faces stay 0: only interior cells are written
    const float *d = p.density;
    for (int row = 0; row < gridsize * gridsize; row++) {
        const float *in = d + row * gridsize;
        float *out = alongk + row * gridsize;
        for (int k = 0; k < gridsize; k++) out[k] = in[k - 1] + in[k] + in[k + 1];
    }
    for (int i = 0; i < gridsize; i++) {
        for (int j = 1; j < gridsize - 1; j++) {
            const float *a = alongk + NavGrid::index(i, j - 1, 0);
            const float *b = alongk + NavGrid::index(i, j, 0);
            const float *c = alongk + NavGrid::index(i, j + 1, 0);
            float *out = alongj + NavGrid::index(i, j, 0);
            for (int k = 0; k < gridsize; k++) out[k] = a[k] + b[k] + c[k];
        }
    }
    float largest = 0.0f;
    for (int i = 1; i < gridsize - 1; i++) {
        for (int j = 1; j < gridsize - 1; j++) {
            const float *a = alongj + NavGrid::index(i - 1, j, 0);
            const float *b = alongj + NavGrid::index(i, j, 0);
            const float *c = alongj + NavGrid::index(i + 1, j, 0);
            float *out = sums + NavGrid::index(i, j, 0);
            for (int k = 1; k < gridsize - 1; k++) {
                out[k] = a[k] + b[k] + c[k];
                if (out[k] > largest) largest = out[k];
            }
        }
    }
    // A grid with no solid cell at all has every sum 0: it stays free rather
    // than becoming 0 / 0.
    float *out = p.density;
    if (largest > 0.0f) {
        for (int n = 0; n < gridcells; n++) out[n] = sums[n] / largest;
    } else {
        for (int n = 0; n < gridcells; n++) out[n] = 0.0f;
    }
}

void borderpacked(PackedGrid &p) {
    const int last = gridsize - 1;
    for (int i = 0; i < gridsize; i++) {
        for (int j = 0; j < gridsize; j++) {
            float *row = p.density + NavGrid::index(i, j, 0);
            if (i == 0 || i == last || j == 0 || j == last) {
                for (int k = 0; k < gridsize; k++) row[k] = 1.0f;
            } else {
                row[0] = 1.0f;
                row[last] = 1.0f;
            }
        }
    }
}

PackedGrid workgrid;

}  // namespace

void NavGrid::smooth() {
    pack(*this, workgrid);
    smoothpacked(workgrid);
    unpack(workgrid, *this);
}

void NavGrid::findcell(int index[3], const NavGrid &grid, float x, float y, float z) {
    int i = index[0], j = index[1], k = index[2];
    // Each pass moves at least one index toward the point and never back, so
    // the walk ends within a few grid lengths even for wild points.
    for (int pass = 0; pass < 4 * gridsize * 3; pass++) {
        i = clampindex(i, 1, gridsize - 1);
        j = clampindex(j, 1, gridsize - 1);
        k = clampindex(k, 1, gridsize - 1);
        if (x < grid.cell(i, j, k).xmin) {
            i -= 1;
            if (i >= 1) continue;
            i = 1;
        } else if (x > grid.cell(i, j, k).xmax) {
            i += 1;
            if (i < gridsize) continue;
            i = gridsize - 1;
        }
        if (y < grid.cell(i, j, k).ymin) {
            j -= 1;
            if (j >= 1) continue;
            j = 1;
        } else if (y > grid.cell(i, j, k).ymax) {
            j += 1;
            if (j < gridsize) continue;
            j = gridsize - 1;
        }
        if (z < grid.cell(i, j, k).zmin) {
            k -= 1;
            if (k >= 1) continue;
            k = 1;
        }
        if (z <= grid.cell(i, j, k).zmax) break;
        k += 1;
        if (k < gridsize) continue;
        k = gridsize - 1;
        break;
    }
    index[0] = i;
    index[1] = j;
    index[2] = k;
}

namespace {

void carvesphere(NavGrid &grid, const Sphere &sphere) {
    float r = sphere.radius;
    float c = r;  // half the side: the sphere's centre in grid coordinates
    switch (sphere.shape) {
    case shapeball:
        grid.carveball(c, c, c, r);
        break;
    case shapecylinder:
        grid.carvecylinder(c, c, r);
        break;
    case shapetorus:
        grid.carvetoroid(c, c, c, r);
        break;
    default:
        break;
    }
}

void fillrocks(NavGrid &grid, int s) {
    float c = grid.side / 2.0f;
    for (int n = 0; n < numrocks && n < maxrocks; n++) {
        const Rock *rock = rocks[n];
        if (!rock || rock->spherenum != s || !validentry(rock->entry)) continue;
        const PositionEntry &e = positions[rock->entry];
        grid.fillball(e.x + c, e.y + c, e.z + c, rock->radius);
    }
}

}  // namespace

void buildnavgrids() {
    int count = numspheres < maxspheres ? numspheres : maxspheres;
    for (int s = 0; s < maxspheres; s++) {
        if (s >= count || !spheres[s]) {
            delete navgrids[s];
            navgrids[s] = nullptr;
            continue;
        }
        // A grid of the last map is rebuilt in place: every cell is set
        // again, and a map load costs no fresh megabyte per sphere.
        if (navgrids[s])
            navgrids[s]->reset(2.0f * spheres[s]->radius);
        else
            navgrids[s] = new NavGrid(2.0f * spheres[s]->radius);
        carvesphere(*navgrids[s], *spheres[s]);
    }
    for (int s = 0; s < count; s++) {
        if (!navgrids[s]) continue;
        fillrocks(*navgrids[s], s);
        // Three times smooth, then border, as NavGrid::smooth and
        // NavGrid::border would, without unpacking in between.
        pack(*navgrids[s], workgrid);
        for (int pass = 0; pass < 3; pass++) {
            smoothpacked(workgrid);
            borderpacked(workgrid);
        }
        unpack(workgrid, *navgrids[s]);
    }
}
