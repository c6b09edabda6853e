// The joystick through SDL's virtual joystick: the record joyinit builds,
// the axes, hat and buttons mapped onto the local pilot, and the limits on
// what a device or a settings file can name.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "client/config/pilotconfig.h"
#include "client/input/joystick.h"
#include "client/input/keyboard.h"
#include "platform/joystick.h"
#include "world/flag.h"
#include "world/hooks.h"
#include "world/player.h"
#include "world/random.h"
#include "world/rock.h"
#include "world/tables.h"
#include "world/vehicles.h"

namespace {

int commandruns[6];
void runnextweapon() { commandruns[0]++; }
void runtargetinview() { commandruns[1]++; }
void runtargetnext() { commandruns[2]++; }
void runtargetnearest() { commandruns[3]++; }
void runnextpup() { commandruns[4]++; }
void runnextport() { commandruns[5]++; }
int beeps = 0;
void countbeep(int, int) { beeps++; }

class VirtualStick : public ::testing::Test {
protected:
    void SetUp() override {
        resetworld();
        resethooks();
        zsrand(1);
        fillvehicletables();
        spheres[1] = new Sphere;
        spheres[1]->kind = spheretinted;
        numspheres = 2;
        myid = 1;
        createplayer(1, 3);
        myspherenum = 1;
        me = players[1];
        for (int i = 0; i < 6; i++) config.joyaxes[i] = uint8_t(i);
        std::memset(config.joyreverse, 0, sizeof config.joyreverse);
        for (int i = 0; i < 12; i++) config.joybuttons[i] = uint8_t(i);
        config.usepovhat = 1;
        config.viewheading = 7;
        config.padlock = 0;
        std::memset(commandruns, 0, sizeof commandruns);
        joycommands = JoystickCommands{runnextweapon, runtargetinview, runtargetnext, runtargetnearest,
                                       runnextpup,    runnextport,     &throttle};
        beeps = 0;
        worldhooks.playlocal = countbeep;
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    }
    void TearDown() override {
        unplug();
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        joycommands = JoystickCommands{};
        resetworld();
    }
    // Takes the device away and drops the record built from it.
    void unplug() {
        platform::joystickclose();
        if (device) SDL_JoystickClose(device);
        if (index >= 0) SDL_JoystickDetachVirtual(index);
        device = nullptr;
        index = -1;
        delete joystick;
        joystick = nullptr;
    }
    // Plugs in a virtual device and builds the record from it.
    void plug(int axes, int buttons, int hats) {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = uint16_t(axes);
        desc.nbuttons = uint16_t(buttons);
        desc.nhats = uint16_t(hats);
        desc.name = "Test Stick";
        index = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(index, 0) << SDL_GetError();
        device = SDL_JoystickOpen(index);
        ASSERT_NE(device, nullptr) << SDL_GetError();
        joystick = new Joystick;
        joyinit(joystick);
    }
    void axis(int n, int16_t v) { SDL_JoystickSetVirtualAxis(device, n, v); }
    void button(int n, int down) { SDL_JoystickSetVirtualButton(device, n, uint8_t(down)); }
    void hat(uint8_t v) { SDL_JoystickSetVirtualHat(device, 0, v); }

    SDL_Joystick *device = nullptr;
    int index = -1;
    Player *me = nullptr;
    float throttle = 0.5f;
};

TEST_F(VirtualStick, TheRecordNamesTheDeviceAndItsCounts) {
    plug(6, 12, 1);
    EXPECT_EQ(std::string(joystick->description).rfind("Test Stick - ", 0), 0u) << joystick->description;
    EXPECT_EQ(joystick->numaxes, 6);
    EXPECT_EQ(joystick->numbuttons, 12);
    EXPECT_EQ(joystick->hashat, 1);
    char line[256];
    joystickloadingline(line, sizeof line);
    EXPECT_NE(std::strstr(line, "Test Stick - "), nullptr) << line;
    EXPECT_NE(std::strstr(line, " -- 6 axis, 12 buttons)"), nullptr) << line;
    EXPECT_EQ(std::strncmp(line, "    (", 5), 0);
}

TEST_F(VirtualStick, NoDeviceIsNoneDetected) {
    joystick = new Joystick;
    joyinit(joystick);
    EXPECT_STREQ(joystick->description, "None detected");
    EXPECT_EQ(joystick->numaxes, 0);
    EXPECT_EQ(joystickfound(), 0);
    me->controls[0] = 0.3f;
    joystickframe();
    EXPECT_FLOAT_EQ(me->controls[0], 0.3f);
}

// Joystick flight, whether J asks for it or "default.cfg" brings it from an
// earlier run, is taken only with a joystick that steers; without one the
// pilot keeps the steering he has.
TEST_F(VirtualStick, JoystickFlightOnlyWithAJoystickThatSteers) {
    const PilotConfig before = config;
    config.menuactive = config.chatmode = config.consoleactive = 0;
    const struct {
        const char *what;
        int axes;  // -1: no device at all
        int flies;
    } table[] = {{"no device", -1, 0}, {"one axis", 1, 0}, {"two axes", 2, 1}};
    for (const auto &row : table) {
        if (row.axes < 0) {
            joystick = new Joystick;
            joyinit(joystick);
        } else {
            plug(row.axes, 4, 0);
        }
        EXPECT_EQ(joystickfound(), row.flies) << row.what;
        config.joystickmode = 1;  // as a saved J leaves it
        joystickmodeatstart();
        EXPECT_EQ(config.joystickmode, row.flies) << row.what << ", at start";
        config.joystickmode = 0;
        keychar('j');
        EXPECT_EQ(config.joystickmode, row.flies) << row.what << ", J";
        unplug();
    }
    config = before;
}

TEST_F(VirtualStick, CountsBeyondTheRecordAreClampedTo16) {
    plug(20, 24, 0);
    EXPECT_EQ(joystick->numaxes, 16);
    EXPECT_EQ(joystick->numbuttons, 16);
    button(20, 1);  // beyond what the record keeps: read nowhere
    config.joybuttons[0] = 15;
    button(15, 1);
    joystickframe();
    EXPECT_EQ(me->primarytrigger, 1);
}

TEST_F(VirtualStick, AxesSteerRollPitchYawAndThrottle) {
    plug(6, 12, 1);
    axis(0, -32768);  // 0
    axis(1, 32767);   // 65535
    axis(2, 0);       // 32768
    axis(3, 16384);   // 49152
    joystickframe();
    EXPECT_FLOAT_EQ(me->controls[0], 0.0f);
    EXPECT_FLOAT_EQ(me->controls[1], 65535.0f / 65536.0f);
    EXPECT_FLOAT_EQ(me->controls[3], 0.5f);
    EXPECT_FLOAT_EQ(me->controls[2], 0.75f);
    config.joyreverse[0] = 1;
    config.joyreverse[3] = 1;
    joystickframe();
    EXPECT_FLOAT_EQ(me->controls[0], 1.0f);
    EXPECT_FLOAT_EQ(me->controls[2], 0.25f);
    // Axes 4 and 5 are never read: a map naming them reads the centre.
    axis(4, 32767);
    config.joyaxes[0] = 4;
    config.joyreverse[0] = 0;
    joystickframe();
    EXPECT_FLOAT_EQ(me->controls[0], 32767.0f / 65536.0f);
    EXPECT_EQ(joystickfound(), 1);
}

TEST_F(VirtualStick, AMapIndexOf16OrMoreIsUnmapped) {
    plug(4, 12, 0);
    config.joyaxes[0] = 16;
    config.joyaxes[1] = 255;
    config.joybuttons[0] = 16;
    config.joybuttons[1] = 200;
    me->controls[0] = 0.3f;
    me->controls[1] = 0.6f;
    for (int b = 0; b < 12; b++) button(b, 1);
    axis(0, 32767);
    axis(1, -32768);
    joystickframe();
    EXPECT_FLOAT_EQ(me->controls[0], 0.3f);
    EXPECT_FLOAT_EQ(me->controls[1], 0.6f);
    EXPECT_EQ(me->primarytrigger, 0);
    EXPECT_EQ(me->secondarytrigger, 0);
}

TEST_F(VirtualStick, OneAxisLeavesRollAndPitchToTheKeyboard) {
    plug(1, 4, 0);
    EXPECT_STREQ(joystick->description, "None detected");
    EXPECT_EQ(joystickfound(), 0);
    config.joyaxes[2] = 0;  // yaw on axis 0, the one the device has
    me->controls[0] = 0.3f;
    me->controls[1] = 0.6f;
    me->controls[2] = 0.9f;
    axis(0, 32767);
    button(0, 1);
    joystickframe();
    EXPECT_FLOAT_EQ(me->controls[3], 65535.0f / 65536.0f);
    EXPECT_FLOAT_EQ(me->controls[2], 0.9f);  // throttle maps to axis 3: none
    EXPECT_FLOAT_EQ(me->controls[0], 0.3f);
    EXPECT_FLOAT_EQ(me->controls[1], 0.6f);
    EXPECT_EQ(me->primarytrigger, 0);
}

TEST_F(VirtualStick, TheHatTurnsTheViewByItsEightDirections) {
    plug(4, 12, 1);
    struct {
        uint8_t sdl;
        int heading;
    } table[] = {{SDL_HAT_UP, 360},   {SDL_HAT_RIGHTUP, 315},  {SDL_HAT_RIGHT, 270}, {SDL_HAT_RIGHTDOWN, 225},
                 {SDL_HAT_DOWN, 180}, {SDL_HAT_LEFTDOWN, 135}, {SDL_HAT_LEFT, 90},   {SDL_HAT_LEFTUP, 45}};
    for (auto &row : table) {
        hat(row.sdl);
        joystickframe();
        EXPECT_EQ(config.viewheading, row.heading) << int(row.sdl);
    }
    hat(SDL_HAT_CENTERED);
    joystickframe();
    EXPECT_EQ(config.viewheading, 45);  // a centred hat leaves the view
    config.usepovhat = 0;
    hat(SDL_HAT_RIGHT);
    joystickframe();
    EXPECT_EQ(config.viewheading, 45);
}

TEST_F(VirtualStick, ButtonsFireHoldAndPressOnce) {
    plug(4, 12, 0);
    button(0, 1);
    button(1, 1);
    button(2, 1);
    me->switchlatch = 1;
    joystickframe();
    EXPECT_EQ(me->primarytrigger, 1);
    EXPECT_EQ(me->secondarytrigger, 1);
    joystickframe();  // still held: the weapon changes once
    EXPECT_EQ(commandruns[0], 1);
    EXPECT_EQ(me->switchlatch, 0);  // not a new press: the latch is cleared
    button(0, 0);
    button(2, 0);
    joystickframe();
    EXPECT_EQ(me->primarytrigger, 0);
    button(2, 1);
    joystickframe();
    EXPECT_EQ(commandruns[0], 2);

    // Padlock while held; throttle steps by 0.2 within 0..1.
    button(9, 1);
    joystickframe();
    EXPECT_EQ(config.padlock, 1);
    button(9, 0);
    for (int i = 0; i < 4; i++) {
        button(11, 1);
        joystickframe();
        button(11, 0);
        joystickframe();
    }
    EXPECT_FLOAT_EQ(throttle, 1.0f);
    EXPECT_EQ(config.padlock, 0);
    button(10, 1);
    joystickframe();
    EXPECT_NEAR(throttle, 0.8f, 1e-6);
}

// On the results screen between levels the fire buttons set no trigger:
// once the pilot's Pause key lets the world step there, a shot would reach
// the other pilots' battle.
TEST_F(VirtualStick, FireButtonsSetNoTriggerBetweenLevels) {
    plug(4, 12, 0);
    button(0, 1);
    button(1, 1);
    betweenlevels = 1;
    joystickframe();
    EXPECT_EQ(me->primarytrigger, 0);
    EXPECT_EQ(me->secondarytrigger, 0);
    betweenlevels = 0;
    joystickframe();
    EXPECT_EQ(me->primarytrigger, 1);
    EXPECT_EQ(me->secondarytrigger, 1);
}

TEST_F(VirtualStick, TargetingButtonsNeedTheSensorInABlueSphere) {
    plug(4, 12, 0);
    auto press = [this](int b) {
        button(b, 1);
        joystickframe();
        button(b, 0);
        joystickframe();
    };
    press(3);
    press(5);
    press(6);
    press(7);  // no sensor: no power-up or gate targeting
    press(8);
    EXPECT_EQ(commandruns[1], 1);
    EXPECT_EQ(commandruns[2], 1);
    EXPECT_EQ(commandruns[3], 1);
    EXPECT_EQ(commandruns[4] + commandruns[5], 0);
    spheres[1]->kind = sphereblue;
    press(5);
    press(6);
    EXPECT_EQ(commandruns[2], 1);
    EXPECT_EQ(commandruns[3], 1);
    EXPECT_EQ(beeps, 2);  // the beep sounds on every press of target-next
    me->inventory[kindseeoffradar] = 1;
    press(5);
    press(7);
    press(8);
    EXPECT_EQ(commandruns[2], 2);
    EXPECT_EQ(commandruns[4], 1);
    EXPECT_EQ(commandruns[5], 1);
}

TEST_F(VirtualStick, TheFlagButtonDropsTheCarriedFlag) {
    plug(4, 12, 0);
    captureflag(3, 1);
    ASSERT_EQ(me->carriedflag, 3);
    button(4, 1);
    joystickframe();
    EXPECT_EQ(me->carriedflag, 0);
}

}  // namespace
