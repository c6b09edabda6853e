// Shells: the gun's projectile. A shell flies straight along the firer's
// forward vector, hits the first present object of its sphere that its
// small ball touches or bursts at the sphere's wall (or, in conversion, on
// a team base), and then plays out a twelve-step explosion in place.
//
// Online the hit belongs to the owner's client alone: every client flies
// every shell and shows its explosion, but only the owner's own client
// writes the hit code and reports it.
#include "world/flag.h"
#include "world/hooks.h"
#include "world/placement.h"
#include "world/player.h"
#include "world/projectile.h"
#include "world/ship.h"
#include "world/soundslots.h"
#include "world/tables.h"

namespace {

constexpr int32_t shelllife = 65;       // state at launch
constexpr int32_t explosionsteps = 12;  // state at a hit, down by one per step
constexpr float shellspeed = 4.0f;
constexpr float shellradius = 1.0f;      // for hits and the wall
constexpr float baseradius = 5.0f;       // a conversion base ...
constexpr float shellbaseradius = 0.3f;  // ... and the shell against it
constexpr float lightscale = 8.0f;
constexpr float fadeperstate = 0.08333f;  // 1 / 12: the light fades with the explosion
constexpr int hitvolume = 110;

// The shell's ball touches the entry's: the test of ballsoverlap, written
// out because it runs for every entry of the sphere for every shell.
inline int reaches(const PositionEntry &e, const Vector &p) {
    float reach = e.radius + shellradius;
    float dx = e.x - p.x, dy = e.y - p.y, dz = e.z - p.z;
    return reach * reach >= dx * dx + dy * dy + dz * dz;
}

}  // namespace

void Shell::fire(float x, float y, float z) {
    // The colour of the owner's team; a team that is not one of the seven
    // (a record filled from outside) takes the neutral colour.
    float c[3] = {0.0f, 0.0f, 0.0f};
    Player *p = validslot(owner) ? players[owner] : nullptr;
    int team = p && validteam(p->team) ? p->team : 0;
    worldhooks.teamcolour(team, c);
    // Kept in the order r, b, g.
    lightcolour[0] = c[0] * lightscale;
    lightcolour[1] = c[2] * lightscale;
    lightcolour[2] = c[1] * lightscale;
    live = 1;
    firetime = gametime;
    state = shelllife;
    exploded = 0;
    position = Vector(x, y, z);
    mode = 1;
    speed = shellspeed;
}

namespace {

void burst(Shell &s) {
    s.live = 0;
    s.state = explosionsteps;
    s.exploded = 1;
}

}  // namespace

void Shell::update() {
    age = gametime - firetime;
    testpoint = position;
    // The hit test compares spheres as the object table holds them.
    int own = validslot(owner) ? owner : 0;
    float ownsphere = positions[playerentry(own)].spherenum;
    Player *firer = players[own];
    int sphere = firer ? firer->spherenum : int(ownsphere);

    if (!exploded) {
        state = int32_t(float(shelllife) - float(age) * lifeperage);

        // Entries 1..254 in the firer's sphere, powerups (63..82) excepted.
        // Once the shell has hit, no later entry can be hit, so the scan
        // stops there.
        int listed = int(ownsphere);
        EntrySet near = nearentries(float(listed) == ownsphere ? listed : -1, testpoint, shellradius);
        for (int i = near.next(0); i >= 0 && live; i = near.next(i)) {
            if (i >= powerupentries && i < rockentries) continue;
            PositionEntry &e = positions[i];
            if (e.spherenum != ownsphere || e.state == 0.0f || i == owner) continue;
            if (!reaches(e, testpoint)) continue;
            burst(*this);
            if (!connected) {
                e.state = float(hitshell);
            } else if (owner == myid) {
                e.state = float(hitshell);
                worldhooks.sendhittarget(i, hitshell);
            }
            e.lasthit = float(owner);
            // Only a pilot who is still there keeps the name of its hitter.
            if (i < playerslots && players[i]) players[i]->lasthitby = owner;
            worldhooks.playeffect(soundshield, sphere, testpoint.x, testpoint.y, testpoint.z, hitvolume);
        }

        if (live && outsideshell(sphere, testpoint.x, testpoint.y, testpoint.z, shellradius)) {
            burst(*this);
            // Step back so that the move below leaves the burst where the
            // step began.
            position = position.subtract(forward.scale(speed * framescale));
            worldhooks.playeffect(soundshield, sphere, testpoint.x, testpoint.y, testpoint.z, hitvolume);
        }

        if (teammode == modeconversion) {
            for (int j = 1; j < numflags && live; j++) {
                Flag &f = flags[j];
                if (f.flagsphere != sphere) continue;
                if (!ballsoverlap(f.position.x, f.position.y, f.position.z, baseradius, testpoint.x, testpoint.y,
                                  testpoint.z, shellbaseradius))
                    continue;
                if (owner == myid && connected) worldhooks.sendbasedamage(j, f.basedamage);
                burst(*this);
                worldhooks.playeffect(soundimpact, sphere, testpoint.x, testpoint.y, testpoint.z, hitvolume);
            }
        }

        position = position.add(forward.scale(speed * framescale));
    } else {
        state -= 1;
    }

    if (state < 0) state = 0;
    // At the end of its range a shell that hit nothing dies without a burst.
    if (state < explosionsteps && !exploded) state = 0;

    // The light in r, g, b (the record keeps r, b, g).
    float r = lightcolour[0], g = lightcolour[2], b = lightcolour[1];
    if (exploded) {
        float fade = float(state) * fadeperstate;
        r *= fade;
        g *= fade;
        b *= fade;
    }
    worldhooks.addlight(testpoint.x, testpoint.y, testpoint.z, sphere, r, g, b, 1.0f);
}
