/*
 * Picks the direction a ship should fly and turns it into roll, pitch and throttle. Neighbouring
 * cells are scored by how empty they are and how well they agree with the way to the goal, and the
 * winner may replace that way. The cell and the threshold carry over between steps, so each pilot
 * needs its own Steering.
 */
#include "world/steering.h"

#include <cmath>

#include "world/navgrid.h"
#include "world/tables.h"

namespace {

// The goal within this angle of the nose (pi / 40) counts as straight ahead;
// the same margin decides whether it lies in the plane of forward and up.
constexpr double aheadangle = 0.0785398163375;
constexpr double halfpi = M_PI / 2.0;

// Frame axes are never renormalised, so a dot product of two "unit" vectors
// can stray a hair past 1; acos would then give NaN.
double safeacos(float cosine) {
    double c = cosine;
    if (c > 1.0) c = 1.0;
    if (c < -1.0) c = -1.0;
    return std::acos(c);
}

// Keeps the ship's cell in 1..30, so that its neighbours at -1 and +1 stay in 0..31.
int clampcell(int v) { return v < 1 ? 1 : (v > 30 ? 30 : v); }

}  // namespace

Steering::Steering() : owner(0), forward(0.0f, 0.0f, -1.0f), up(0.0f, 1.0f, 0.0f), speed(0.0f), threshold(0.9f) {
    cell[0] = cell[1] = cell[2] = 0;
    for (int dx = -1; dx <= 1; dx++) {
        for (int dy = -1; dy <= 1; dy++) {
            for (int dz = -1; dz <= 1; dz++) {
                Vector d{float(dx), float(dy), float(dz)};
                // The middle entry, 13, stays a zero vector, so the ship's own cell scores 0 and
                // is not picked.
                d.normalize();
                directions[(dx + 1) * 9 + (dy + 1) * 3 + (dz + 1)] = d;
            }
        }
    }
}

void Steering::setgoal(float x, float y, float z) { goal.set(x, y, z); }

float Steering::steer(const NavGrid &grid, float &pitch, float &roll, float &yaw, float &throttle) {
    PilotView view;
    if (!readpilotview(owner, &view)) return 0.0f;
    return steerfrom(grid, view, pitch, roll, yaw, throttle);
}

float Steering::steerfrom(const NavGrid &grid, const PilotView &view, float &pitch, float &roll, float &yaw,
                          float &throttle) {
    position = view.position;
    up = view.up;
    forward = view.forward;
    speed = view.speed;

    float half = grid.side / 2.0f;
    int where[3] = {cell[0], cell[1], cell[2]};
    NavGrid::findcell(where, grid, position.x + half, position.y + half, position.z + half);
    for (int n = 0; n < 3; n++) cell[n] = clampcell(where[n]);

    Vector g = goal.subtract(position);
    g.normalize();

    float density[27];
    float score[27];
    for (int dx = -1; dx <= 1; dx++) {
        for (int dy = -1; dy <= 1; dy++) {
            for (int dz = -1; dz <= 1; dz++) {
                int n = (dx + 1) * 9 + (dy + 1) * 3 + (dz + 1);
                float d = grid.cell(cell[0] + dx, cell[1] + dy, cell[2] + dz).density;
                if (d >= threshold) d = 1.0f;
                density[n] = d;
                score[n] = (1.0f - d) * directions[n].dot(g);
            }
        }
    }
    int best = 0;
    float bestscore = 0.0f;
    for (int n = 0; n < 27; n++) {
        if (score[n] > bestscore) {
            bestscore = score[n];
            best = n;
        }
    }

    // Stored after the scoring, so it marks solid cells only in the next step. At top speed it is
    // 1 - 1 / 1.2, about 0.17, and at rest 1: a faster ship avoids thinner cells.
    threshold = view.stationary ? 0.9f : 1.0f - view.speed / (view.maxvelocity * 1.2f);

    // From 0.95 up the goal already lies close to an open neighbour, so the ship heads for the
    // goal itself. With a threshold of 0.17, an empty cell 30 degrees off scores 0.87 and takes
    // over.
    if (threshold < score[best] && score[best] < 0.95f) g = directions[best];

    Vector right = forward.cross(up);
    if (std::fabs(safeacos(forward.dot(g))) < aheadangle) {
        pitch = roll = yaw = 0.5f;
        throttle = 0.05f;
        return density[best];
    }
    g.normalize();
    double aup = safeacos(up.dot(g));
    double aside = safeacos(right.dot(g));
    yaw = 0.5f;
    // When right is square to the target direction, pitch alone can reach it; otherwise the ship
    // rolls first.
    if (std::fabs(aside - halfpi) < aheadangle) {
        roll = 0.5f;
        throttle = 0.2f;
        pitch = aup < halfpi ? 1.0f : (aup > halfpi ? 0.0f : 0.5f);
    } else {
        pitch = 0.5f;
        throttle = 0.1f;
        roll = aside < halfpi ? 1.0f : 0.0f;
    }
    return density[best];
}
