// The first step of every pilot's frame: the computer pilot or the person
// sets the inputs, the triggers fire, and the inputs turn and push the ship.
#include <cmath>

#include "world/hooks.h"
#include "world/player.h"
#include "world/tables.h"
#include "world/vehicles.h"

namespace {

// A turn input acts only this far from the centre.
constexpr float deadzone = 0.1f;
// At or above this throttle input the engine gives no thrust.
constexpr float nothrust = 0.95f;

int beyonddeadzone(float input) { return std::fabs(input - 0.5f) > deadzone; }

}  // namespace

void Player::takecontrols() {
    if (!validclass(shiptype)) return;
    const VehicleClass &vc = vehicleclasses[shiptype];
    bool local = id == myid;

    if (disabledfor == 0) {
        if (!local && !connected && !worldhooks.demoplaying()) pilot.think();
        if (secondarytrigger == 0)
            ship.triggerlatch = 0;
        else
            ship.firesecondary(targetlock);
        if (vc.hasgun && primarytrigger) ship.fireshell();
        for (int k = 0; k < 4; k++) appliedcontrols[k] = controls[k];
    } else if (gametime - disabledsince > disabledfor) {
        // The disabled period is over; the throttle stays shut until the
        // pilot (or its computer pilot) moves it.
        disabledfor = 0;
        disabledsince = gametime;
        controls[2] = 1.0f;
        if (local) worldhooks.ffplay("Spring", 1);
    }

    if (deathtimer == 0.0f) {
        if (beyonddeadzone(appliedcontrols[0]))
            turnbodies(turnroll, (appliedcontrols[0] - 0.5f) * vc.rollrate * framescale);
        if (beyonddeadzone(appliedcontrols[1]))
            turnbodies(turnpitch, (0.5f - appliedcontrols[1]) * vc.pitchrate * framescale);
        // The yaw rate grows with the current throttle input, not the
        // applied one.
        if (beyonddeadzone(appliedcontrols[3]))
            turnbodies(turnyaw, (0.5f - appliedcontrols[3]) * (controls[2] + 0.2f) * vc.yawrate * framescale);
    }

    if (disabledfor != 0) return;
    if (deathtimer == 0.0f && !pilot.stationary && enginesound)
        worldhooks.runengine(enginesound, local, spherenum, ship.position.x, ship.position.y, ship.position.z);
    if (appliedcontrols[2] < nothrust) {
        thrust = (1.0f - appliedcontrols[2]) / vc.maxthrust;
        applythrust(thrust);
    }
}
