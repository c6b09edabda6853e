/*
 * Runs a pickup's cycle: a placement writes its table entry as absent, update makes it present
 * once the delay has passed, and a later respawn starts over. The entry number has to be set
 * before placing, as setkind does, because the table is reached through it. One clock, spawntime,
 * serves both phases: it times the delay while absent and the age once present.
 */
#include "world/powerup.h"

#include "world/hooks.h"
#include "world/placement.h"
#include "world/random.h"
#include "world/scangrid.h"
#include "world/tables.h"
#include "world/vehicles.h"

namespace {

// How far back a map placement dates the powerup: far enough that it is due
// at its first update.
constexpr int32_t mapplacementage = 180000;

const float glowcolour[3] = {0.5f, 5.0f, 0.5f};

}  // namespace

Powerup::Powerup()
    : spin(0),
      randomrespawn(1),
      respawndelay(0),
      spawntime(0),
      spherenum(0),
      kind(kindnuke),
      amount(1),
      entry(0),
      fixedamount(0) {}

namespace {

void chooseamount(Powerup &p) { p.amount = p.fixedamount != 0 ? p.fixedamount : equipmentamount(p.kind); }

void writeentry(const Powerup &p) {
    if (!validentry(p.entry)) return;
    PositionEntry &e = positions[p.entry];
    e.x = p.position.x;
    e.y = p.position.y;
    e.z = p.position.z;
    e.radius = powerupradius;
    e.state = float(stateabsent);
    e.spherenum = float(p.spherenum);
    // Last, so that the scan grid refiles the entry from its finished values.
    entrymoved(p.entry);
}

}  // namespace

void Powerup::setkind(int n, int k) {
    // Set before respawn, which writes the table through entry and draws delay and amount by kind.
    entry = n;
    kind = k;
    respawn();
}

void Powerup::place(float x, float y, float z, int s) {
    position = Vector(x, y, z);
    spherenum = uint8_t(s);
    writeentry(*this);
    spawntime = gametime - mapplacementage;
    respawndelay = 0;
    chooseamount(*this);
}

void Powerup::respawn() {
    position = findfreeposition(powerupradius, spherenum);
    writeentry(*this);
    spawntime = gametime;
    respawndelay = randomrespawn ? equipmentrespawndelay(kind) : powerupnorespawn;
    chooseamount(*this);
}

void Powerup::update() {
    if (connected && gametime - spawntime > powerupmoveafter) respawn();
    spin = (spin + 3) % 360;
    if (!validentry(entry)) return;
    PositionEntry &e = positions[entry];
    // Strictly later: with spawntime 1000 and a delay of 500, the first update at 1501 or after
    // brings it in.
    if (e.state == float(stateabsent) && gametime > spawntime + respawndelay) {
        e.state = float(statepresent);
        worldhooks.playeffect(powerupsound, spherenum, position.x, position.y, position.z, powerupsoundvolume);
        worldhooks.recordpowerupreturn(entry - powerupentries);
        // Restarts the clock at the appearance: one that appears at 5000 throbs from 21501 and,
        // online, moves once gametime passes 23000.
        spawntime = gametime;
    }
    if (e.state == float(statepresent)) {
        e.x = position.x;
        e.y = position.y;
        e.z = position.z;
        float level = 1.0f;
        if (connected && gametime - spawntime >= powerupthrobafter) level = pulse;
        worldhooks.addlight(position.x, position.y, position.z, spherenum, glowcolour[0] * level, glowcolour[1] * level,
                            glowcolour[2] * level, 1.0f);
    }
}

void clearpowerups() {
    // By reference, so the table's own slot is nulled and keeps no dangling pointer.
    for (Powerup *&p : powerups) {
        delete p;
        p = nullptr;
    }
    numpowerups = 0;
}

float Powerup::glowalpha() const { return gametime - spawntime < powerupthrobafter ? 1.0f : pulse; }
