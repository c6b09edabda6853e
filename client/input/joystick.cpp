/*
 * Reads the game controller into a Joystick record and turns that record into the local pilot's
 * controls, triggers and commands. joyinit has to fill the record first; after that joystickframe
 * polls and then applies, so apply works on the newest read. A press is found by comparing with
 * lastjoybuttons, which runcommands rewrites at its end. Commands owned by other code are reached
 * through joycommands, whose pointers may be null.
 */
#include "client/input/joystick.h"

#include <cstdio>
#include <cstring>

#include "client/config/dprint.h"
#include "client/config/pilotconfig.h"
#include "world/flag.h"
#include "world/hooks.h"
#include "world/player.h"
#include "world/rock.h"
#include "world/soundslots.h"
#include "world/tables.h"
#include "world/vehicles.h"

Joystick *joystick = nullptr;
uint8_t lastjoybuttons[joystickcommands];
JoystickCommands joycommands = {};

namespace {

constexpr float throttlestep = 0.2f;

// Commands by their place in the button map.
enum JoyCommand {
    // The order is the index into config.joybuttons, so an entry moved here would shift the
    // pilot's saved mapping.
    joyprimary = 0,
    joysecondary,
    joynextweapon,
    joytargetinview,
    joydropflag,
    joytargetnext,
    joytargetnearest,
    joynextpup,
    joynextport,
    joypadlock,
    joythrottledown,
    joythrottleup
};

// Limits before narrowing: a count of 300 cast straight to uint8_t would wrap to 44, here it
// becomes 16.
uint8_t clampcount(int n, int most) { return uint8_t(n < 0 ? 0 : n > most ? most : n); }

// Scales 0..65535 to just under 1: 16384 gives 0.25, or 0.75 when reversed.
float axisvalue(const Joystick &j, int axis, int reverse) {
    float v = float(j.axes[axis]) / 65536.0f;
    return reverse ? 1.0f - v : v;
}

// A map entry names one of the 16 axes; anything beyond is unmapped and
// leaves the control alone.
void mapaxis(const Joystick &j, int map, float *control) {
    int axis = config.joyaxes[map];
    if (axis >= joystickaxes) return;
    *control = axisvalue(j, axis, config.joyreverse[map]);
}

// The state of the button a command is mapped to; a map entry beyond the 16
// buttons is never pressed.
uint8_t mapped(const Joystick &j, int command) {
    int b = config.joybuttons[command];
    return b < joystickbuttons ? j.buttons[b] : 0;
}

void run(void (*command)()) {
    if (command) command();
}

// Targeting in a blue sphere needs the sensor.
int maytarget(const Player &me) {
    // A sphere that is not loaded counts as not blue, so targeting stays allowed there.
    int s = myspherenum;
    int blue = loadedsphere(s) && spheres[s]->kind == sphereblue;
    return !blue || me.inventory[kindseeoffradar] != 0;
}

void stepthrottle(float delta) {
    float *t = joycommands.throttle;
    if (!t) return;
    *t += delta;
    // Holds the shared throttle in 0..1: a step of 0.2 from 0.9 is stored as 1.
    if (*t < 0.0f) *t = 0.0f;
    if (*t > 1.0f) *t = 1.0f;
}

void runcommands(const Joystick &j, Player &me) {
    uint8_t b[joystickcommands];
    uint8_t pressed[joystickcommands];
    for (int k = 0; k < joystickcommands; k++) {
        b[k] = mapped(j, k);
        // Set only on the change from up to down: a button held for three passes gives 1, 0, 0.
        pressed[k] = b[k] && !lastjoybuttons[k];
    }
    // Between levels the triggers stay off, as the mouse's do: a shot fired
    // on the results screen would reach the other pilots' battle.
    me.primarytrigger = b[joyprimary] && !betweenlevels;
    me.secondarytrigger = b[joysecondary] && !betweenlevels;
    if (pressed[joynextweapon])
        run(joycommands.nextweapon);
    else
        me.switchlatch = 0;
    if (pressed[joytargetinview]) run(joycommands.targetinview);
    // Tests the held state, not the press, so a flag picked up with the button already down is
    // dropped too.
    if (b[joydropflag] && me.carriedflag != 0) dropflag(me.carriedflag);
    if (pressed[joytargetnext]) {
        if (maytarget(me)) run(joycommands.targetnext);
        // The beep sounds even when maytarget refuses the command.
        worldhooks.playlocal(soundbeep, 100);
    }
    if (pressed[joytargetnearest] && maytarget(me)) run(joycommands.targetnearest);
    // These two need the sensor in every sphere, while maytarget asks for it only in blue ones.
    int sensor = me.inventory[kindseeoffradar] != 0;
    if (pressed[joynextpup] && sensor) run(joycommands.nextpup);
    if (pressed[joynextport] && sensor) run(joycommands.nextport);
    // Padlock follows the held button. Without the count check, a map entry the device lacks would
    // clear the keyboard's padlock toggle on every pass.
    if (config.joybuttons[joypadlock] < j.numbuttons) config.padlock = b[joypadlock];
    if (pressed[joythrottledown]) stepthrottle(-throttlestep);
    if (pressed[joythrottleup]) stepthrottle(throttlestep);
    std::memcpy(lastjoybuttons, b, sizeof b);
}

}  // namespace

void joyinit(Joystick *j) {
    dprint("into joyinit\n");
    // Defaults go in before the device is opened, so a failed open still leaves a centred record
    // with zero counts.
    std::memset(j->buttons, 0, sizeof j->buttons);
    for (int32_t &a : j->axes) a = joystickcentre;
    std::snprintf(j->description, sizeof j->description, "Unknown");
    j->hashat = 0;
    j->numaxes = 0;
    j->numbuttons = 0;
    std::memset(lastjoybuttons, 0, sizeof lastjoybuttons);
    platform::JoystickInfo info;
    if (platform::joystickopen(&info)) {
        std::snprintf(j->description, sizeof j->description, "%s - %s", info.name, info.driver);
        // The record holds 16 of each; a device that reports more keeps the
        // first 16, so no count can lead past the tables.
        j->numaxes = clampcount(info.numaxes, joystickaxes);
        j->numbuttons = clampcount(info.numbuttons, joystickbuttons);
        j->hashat = info.hashat ? 1 : 0;
        j->read();
    }
    dprint("hashat=%d\n", j->hashat);
    if (j->numaxes < 2) std::snprintf(j->description, sizeof j->description, "None detected");
}

// Keeps the first four axes but drops the buttons, which stay clear until the first poll.
void Joystick::read() {
    platform::JoystickState s;
    for (int32_t &a : s.axes) a = joystickcentre;
    std::memset(s.buttons, 0, sizeof s.buttons);
    if (!platform::joystickread(&s)) return;
    for (int i = 0; i < joystickreadaxes; i++) axes[i] = s.axes[i];
}

void Joystick::poll() {
    platform::JoystickState s;
    // Starts from the record's own values; a failed read returns before changing anything, so
    // apply goes on with the last good state.
    for (int i = 0; i < joystickaxes; i++) s.axes[i] = axes[i];
    std::memcpy(s.buttons, buttons, sizeof buttons);
    if (!platform::joystickread(&s)) return;
    // The hat angle is in hundredths of a degree and runs opposite to the heading: 9000 gives 270,
    // the look-right view. A centred hat leaves the view where it was.
    if (hashat && config.usepovhat && s.hatangle != platform::hatcentred) config.viewheading = 360 - s.hatangle / 100;
    for (int i = 0; i < joystickreadaxes; i++) axes[i] = s.axes[i];
    std::memcpy(buttons, s.buttons, sizeof buttons);
}

void Joystick::apply() {
    Player *me = validpilot(myid) ? players[myid] : nullptr;
    if (!me) return;
    // The yaw and throttle maps must name an axis the device has.
    if (config.joyaxes[2] < numaxes) mapaxis(*this, 2, &me->controls[3]);
    // The indexes cross over: map 2 feeds controls[3] and map 3 feeds controls[2]. Both run before
    // the two-axis test, so a one-axis device can still drive them.
    if (config.joyaxes[3] < numaxes) mapaxis(*this, 3, &me->controls[2]);
    if (numaxes < 2) return;
    mapaxis(*this, 0, &me->controls[0]);
    mapaxis(*this, 1, &me->controls[1]);
    runcommands(*this, *me);
}

void joystickframe() {
    if (!joystick) return;
    joystick->poll();
    joystick->apply();
}

int joystickfound() { return joystick && joystick->numaxes >= 2; }

void joystickmodeatstart() {
    if (!config.joystickmode || joystickfound()) return;
    // Logged before the mode is cleared, since the message prints its old value.
    dprint("no joystick: joystick mode %d set aside for this run\n", int(config.joystickmode));
    config.joystickmode = 0;
}

void joystickloadingline(char *out, int size) {
    const Joystick *j = joystick;
    std::snprintf(out, size_t(size), "    (%s -- %d axis, %d buttons)", j ? j->description : "", j ? j->numaxes : 0,
                  j ? j->numbuttons : 0);
}
