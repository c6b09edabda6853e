/*
 * Reads one joystick and drives one force feedback device through SDL, turning SDL's values into
 * the platform's own. Both devices are held in file-wide pointers that the open calls fill and the
 * close calls clear, so each call works on whatever is open and reports failure or does nothing
 * otherwise. Opening the joystick first lets force feedback attach to that same stick. An effect
 * is built by one shared conversion, uploaded for a handle, then updated, played, stopped or freed
 * by that handle. Close force feedback before the joystick, since SDL may release a haptic device
 * opened from a stick along with it.
 */
#include "platform/joystick.h"

#include <SDL.h>

#include <cstdio>

namespace platform {

namespace {
// Null means closed; the calls below test these pointers before using a device.
SDL_Joystick *stick = nullptr;
SDL_Haptic *haptic = nullptr;

// SDL axes run -32768..32767; the client's run 0..65535 with the same centre.
int32_t axisvalue(Sint16 v) { return int32_t(v) + 32768; }

// A kind the switch does not handle leaves the type 0, which hapticnew then refuses because it
// matches no capability bit.
SDL_HapticEffect sdleffect(const HapticEffect &e) {
    SDL_HapticEffect s;
    // Fields not set below, such as the start delay and the trigger button, must reach SDL as
    // zero.
    SDL_memset(&s, 0, sizeof s);
    SDL_HapticDirection dir;
    SDL_memset(&dir, 0, sizeof dir);
    dir.type = SDL_HAPTIC_POLAR;
    // SDL takes polar angles in hundredths of a degree. The second remainder is for negative
    // angles, as % keeps the sign: -90 gives -90, then 270, then 27000; 450 gives 90, then 9000.
    dir.dir[0] = ((e.direction % 360 + 360) % 360) * 100;
    switch (e.kind) {
    case HapticKind::constant:
        s.type = SDL_HAPTIC_CONSTANT;
        s.constant.direction = dir;
        // Length 0 means play until stopped, here and in the other kinds.
        s.constant.length = e.length ? e.length : SDL_HAPTIC_INFINITY;
        s.constant.level = e.level;
        s.constant.attack_length = e.attack;
        s.constant.attack_level = e.attacklevel;
        s.constant.fade_length = e.fade;
        s.constant.fade_level = e.fadelevel;
        break;
    case HapticKind::sine:
    case HapticKind::square:
    case HapticKind::triangle:
        s.type = e.kind == HapticKind::sine       ? SDL_HAPTIC_SINE
                 : e.kind == HapticKind::triangle ? SDL_HAPTIC_TRIANGLE
                                                  : SDL_HAPTIC_SAWTOOTHUP;
        s.periodic.direction = dir;
        s.periodic.length = e.length ? e.length : SDL_HAPTIC_INFINITY;
        // A period of 0 would describe no wave, so it becomes 100 ms.
        s.periodic.period = e.period ? e.period : 100;
        s.periodic.magnitude = e.level;
        s.periodic.attack_length = e.attack;
        s.periodic.attack_level = e.attacklevel;
        s.periodic.fade_length = e.fade;
        s.periodic.fade_level = e.fadelevel;
        break;
    case HapticKind::ramp:
        s.type = SDL_HAPTIC_RAMP;
        s.ramp.direction = dir;
        s.ramp.length = e.length ? e.length : SDL_HAPTIC_INFINITY;
        s.ramp.start = e.level;
        s.ramp.end = e.endlevel;
        s.ramp.attack_length = e.attack;
        s.ramp.attack_level = e.attacklevel;
        s.ramp.fade_length = e.fade;
        s.ramp.fade_level = e.fadelevel;
        break;
    case HapticKind::spring:
    case HapticKind::damper:
        s.type = e.kind == HapticKind::spring ? SDL_HAPTIC_SPRING : SDL_HAPTIC_DAMPER;
        s.condition.direction = dir;
        s.condition.length = e.length ? e.length : SDL_HAPTIC_INFINITY;
        for (int axis = 0; axis < 3; axis++) {
            // Full saturation on both sides leaves the coefficient alone to set the strength,
            // equal in both directions of each axis.
            s.condition.right_sat[axis] = s.condition.left_sat[axis] = 0xFFFF;
            s.condition.right_coeff[axis] = s.condition.left_coeff[axis] = e.level;
        }
        break;
    }
    return s;
}
}  // namespace

// Hundredths of a degree clockwise from up, in steps of 4500; the centre and any other bit pattern
// give hatcentred.
int32_t hatangle(uint8_t sdlhat) {
    switch (sdlhat) {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 4500;
    case SDL_HAT_RIGHT:
        return 9000;
    case SDL_HAT_RIGHTDOWN:
        return 13500;
    case SDL_HAT_DOWN:
        return 18000;
    case SDL_HAT_LEFTDOWN:
        return 22500;
    case SDL_HAT_LEFT:
        return 27000;
    case SDL_HAT_LEFTUP:
        return 31500;
    default:
        return hatcentred;
    }
}

// With a stick already open this only fills in info again.
int joystickopen(JoystickInfo *info) {
    if (!stick) {
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return 0;
        if (SDL_NumJoysticks() < 1) return 0;
        stick = SDL_JoystickOpen(0);
        if (!stick) return 0;
    }
    const char *name = SDL_JoystickName(stick);
    const char *path = SDL_JoystickPath(stick);
    std::snprintf(info->name, sizeof info->name, "%s", name ? name : "Joystick");
    std::snprintf(info->driver, sizeof info->driver, "%s", path ? path : "SDL");
    info->numaxes = SDL_JoystickNumAxes(stick);
    info->numbuttons = SDL_JoystickNumButtons(stick);
    info->hashat = SDL_JoystickNumHats(stick) > 0;
    return 1;
}

// Entries beyond the device's own axis and button counts keep what the caller had in them.
int joystickread(JoystickState *state) {
    if (!stick) return 0;
    // Fetches the current device state; the getters below only return what the last update stored.
    SDL_JoystickUpdate();
    int axes = SDL_JoystickNumAxes(stick);
    for (int i = 0; i < axes && i < joystickmaxaxes; i++) state->axes[i] = axisvalue(SDL_JoystickGetAxis(stick, i));
    int buttons = SDL_JoystickNumButtons(stick);
    for (int i = 0; i < buttons && i < joystickmaxbuttons; i++)
        state->buttons[i] = SDL_JoystickGetButton(stick, i) ? 1 : 0;
    state->hatangle = SDL_JoystickNumHats(stick) > 0 ? hatangle(SDL_JoystickGetHat(stick, 0)) : hatcentred;
    return 1;
}

void joystickclose() {
    if (stick) SDL_JoystickClose(stick);
    stick = nullptr;
}

int hapticopen(char *name, int size) {
    // When already open, name is left untouched.
    if (haptic) return 1;
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return 0;
    // The joystick that steers, when it has force feedback; else the first
    // device that has it.
    if (stick && SDL_JoystickIsHaptic(stick) == SDL_TRUE) haptic = SDL_HapticOpenFromJoystick(stick);
    // Also reached when opening from the joystick failed.
    if (!haptic && SDL_NumHaptics() > 0) haptic = SDL_HapticOpen(0);
    if (!haptic) return 0;
    const char *n = SDL_HapticName(SDL_HapticIndex(haptic));
    if (name && size > 0) std::snprintf(name, size_t(size), "%s", n ? n : "Force feedback device");
    return 1;
}

int hapticsetgain(int percent) {
    if (!haptic || !(SDL_HapticQuery(haptic) & SDL_HAPTIC_GAIN)) return 0;
    return SDL_HapticSetGain(haptic, percent) == 0;
}

// Returns SDL's effect id, or -1 when no device is open, it lacks this kind of effect, or the
// upload fails.
int hapticnew(const HapticEffect &effect) {
    if (!haptic) return -1;
    SDL_HapticEffect s = sdleffect(effect);
    if (!(SDL_HapticQuery(haptic) & s.type)) return -1;
    return SDL_HapticNewEffect(haptic, &s);
}

// The effect must keep the kind it was created with: SDL refuses to change the type, and the
// result is then 0.
int hapticupdate(int handle, const HapticEffect &effect) {
    if (!haptic || handle < 0) return 0;
    SDL_HapticEffect s = sdleffect(effect);
    return SDL_HapticUpdateEffect(haptic, handle, &s) == 0;
}

int hapticplay(int handle, int times) {
    if (!haptic || handle < 0) return 0;
    // Without the clamp a negative count would turn into a huge unsigned one; -1 would equal SDL's
    // infinity.
    return SDL_HapticRunEffect(haptic, handle, Uint32(times > 0 ? times : 1)) == 0;
}

// The effect stays uploaded and can be played again, unlike after hapticfree.
void hapticstop(int handle) {
    if (haptic && handle >= 0) SDL_HapticStopEffect(haptic, handle);
}

void hapticfree(int handle) {
    if (haptic && handle >= 0) SDL_HapticDestroyEffect(haptic, handle);
}

// Closing destroys the device's effects, so handles from hapticnew must not be used afterwards.
void hapticclose() {
    if (haptic) SDL_HapticClose(haptic);
    haptic = nullptr;
}

}  // namespace platform
