// The first game controller and its force feedback, over SDL's joystick and
// haptic subsystems: the device's names and counts, one read of its axes,
// buttons and hat, and effects uploaded, played and stopped by handle.
#pragma once
#include <cstdint>

namespace platform {

// The most axes and buttons the client keeps of a device.
constexpr int joystickmaxaxes = 16;
constexpr int joystickmaxbuttons = 16;
// The hat's angle when it is centred (hundredths of degrees otherwise).
constexpr int hatcentred = 65535;

struct JoystickInfo {
    char name[128];    // the product name
    char driver[120];  // where the system found it (its device path)
    int numaxes;       // as the device reports them (not clamped)
    int numbuttons;
    int hashat;
};

struct JoystickState {
    int32_t axes[joystickmaxaxes];  // 0..65535, 32768 centred
    uint8_t buttons[joystickmaxbuttons];
    int32_t hatangle;  // hundredths of degrees clockwise from forward, or hatcentred
};

// Starts the joystick subsystem and opens the first device. 0 when there is
// none (the info is then left alone).
int joystickopen(JoystickInfo *info);
// Reads the open device: every axis and button it has up to the limits (the
// rest of the state is left alone) and the first hat. 0 without a device.
int joystickread(JoystickState *state);
void joystickclose();

// SDL reports a hat as one of eight directions or centred; the angle is the
// direction's bearing in hundredths of degrees clockwise from forward.
int32_t hatangle(uint8_t sdlhat);

// One force-feedback effect as the device plays it. Levels are 0..32767,
// times in milliseconds, the direction in degrees clockwise from ahead.
enum class HapticKind { constant, sine, square, triangle, ramp, spring, damper };
struct HapticEffect {
    HapticKind kind;
    uint32_t length;   // ms; 0 plays until stopped
    int16_t level;     // strength (the start level of a ramp)
    int16_t endlevel;  // a ramp's end level
    uint16_t period;   // periodic effects, ms
    uint16_t attack;   // envelope: the rise from attacklevel, ms
    uint16_t fade;     // and the fall to fadelevel, ms
    uint16_t attacklevel;
    uint16_t fadelevel;
    int32_t direction;  // degrees
};

// Starts the haptic subsystem and opens the first device with force
// feedback (the product name into name). 0 when there is none.
int hapticopen(char *name, int size);
// The device's overall strength in percent; 0 without a device or support.
int hapticsetgain(int percent);
// Uploads an effect: its handle (0 or more), or -1 when the device refuses it.
int hapticnew(const HapticEffect &effect);
// Changes an uploaded effect in place (its kind stays). 0 on failure.
int hapticupdate(int handle, const HapticEffect &effect);
int hapticplay(int handle, int times);
void hapticstop(int handle);
void hapticfree(int handle);
void hapticclose();

}  // namespace platform
