// The joystick record: the first game controller's axes, buttons and hat,
// read once per frame and mapped onto the local pilot's controls, triggers
// and commands by the pilot settings' maps.
#pragma once
#include <cstdint>

#include "client/config/configlimits.h"
#include "platform/joystick.h"

static_assert(joystickaxes == platform::joystickmaxaxes && joystickbuttons == platform::joystickmaxbuttons,
              "the record keeps what the device layer reads");
// Axes read from the device: X, Y, Z and R; the rest stay centred.
constexpr int joystickreadaxes = 4;
constexpr int32_t joystickcentre = 32767;
// The twelve joystick commands of the button map.
constexpr int joystickcommands = joybuttonmapsize;

struct Joystick {
    uint8_t hashat;
    uint8_t buttons[joystickbuttons];  // 1 = pressed
    int32_t axes[joystickaxes];        // 0..65535
    char description[256];
    uint8_t numbuttons;  // as reported, at most 16
    uint8_t numaxes;

    // Reads the device: the hat turns the view, axes 0 to 3 and the buttons
    // are kept.
    void poll();
    // Maps the last read onto the local pilot.
    void apply();
    // Reads the device and throws the values away.
    void read();
};

extern Joystick *joystick;
// The mapped buttons' states of the previous apply (a press is a change from
// clear to set).
extern uint8_t lastjoybuttons[joystickcommands];

// Builds the record from the first device: "None detected" unless it has at
// least two axes. Logs through dprint.
void joyinit(Joystick *j);
// The frame loop's joystick step: poll, then apply.
void joystickframe();
// Whether start-up found a joystick that steers: a device with at least two
// axes (anything less is "None detected"). Joystick flight is taken only
// with one.
int joystickfound();
// Once the settings are read: a run without a joystick flies with joystick
// mode off, whatever "default.cfg" holds, so a J saved on another machine or
// with the stick unplugged never starts the pilot with a dead mouse and still
// arrow keys. The exit saves the mode as it was read (savepilotsettings).
void joystickmodeatstart();
// The loading screen's line for the joystick.
void joystickloadingline(char *out, int size);

// The commands the joystick's buttons and the keys reach, served by the
// code that owns them (the HUD's targeting and weapons, the keyboard's
// throttle) once the client's seams are filled. Each does nothing until
// then.
struct JoystickCommands {
    void (*nextweapon)();
    void (*targetinview)();
    void (*targetnext)();
    void (*targetnearest)();
    void (*nextpup)();
    void (*nextport)();
    float *throttle;  // the keyboard throttle 0..1 that buttons 10 and 11 step
};
extern JoystickCommands joycommands;
