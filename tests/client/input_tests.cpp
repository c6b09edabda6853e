// The flying keys and the mouse: SDL events pushed into the queue of SDL's
// offscreen driver and read by readinput, checked in the local pilot's
// controls, the settings and the world.
#include <gtest/gtest.h>
#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "client/seams.h"
#include "client/config/pilotconfig.h"
#include "client/frontend/frontend.h"
#include "client/hud/messages.h"
#include "client/hud/targeting.h"
#include "client/input/input.h"
#include "client/input/keyhelp.h"
#include "client/input/keyboard.h"
#include "client/frameloop.h"
#include "client/worldlink.h"
#include "platform/window.h"
#include "typekeys.h"
#include "world/hooks.h"
#include "world/player.h"
#include "world/random.h"
#include "world/rock.h"
#include "world/tables.h"
#include "world/vehicles.h"
#include "client/frontend/mission.h"

namespace {

int beeps = 0, boops = 0;
void countbeep(int effect, int) {
    if (effect == soundbeep) beeps++;
    if (effect == soundboop) boops++;
}
Vector viewahead(0.0f, 1.0f, 0.0f);
int lookahead(Vector *v) {
    *v = viewahead;
    return 1;
}

class Input : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        videoready = platform::videoinit(nullptr);
    }
    void SetUp() override {
        before = config;
        ASSERT_TRUE(videoready) << "SDL's offscreen driver did not start";
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        resetworld();
        resethooks();
        fillseams();  // the client's seams as start-up fills them: the front end's keys, the HUD's commands
        resetinput();
        zsrand(1);
        fillvehicletables();
        setconfigdefaults();
        resetrunstate();
        config.windowwidth = 640;
        config.windowheight = 480;
        config.keyboardinput = 1;
        config.menuactive = 0;
        config.consoleactive = 0;
        config.chatmode = 0;
        config.scoreboardshown = 0;  // Tab toggles it: a case before may have left it shown
        config.cameradistance = 25;
        config.joystickmode = 0;
        config.keyboardmode = 0;
        config.mouselook = 0;
        flightinput = 1;
        spheres[1] = new Sphere;
        spheres[1]->radius = 2000.0f;
        spheres[1]->shape = shapeball;
        spheres[1]->entry = sphereentry(1);
        numspheres = 2;
        myid = 1;
        createplayer(1, 3);
        me().setsphere(1);
        myspherenum = 1;
        gametime = 5000;
        beeps = boops = 0;
        worldhooks.playlocal = countbeep;
        frontend = FrontEnd();
        cameraviewdir = lookahead;
        clearhudmessages();
    }
    void TearDown() override {
        cameraviewdir = nullptr;
        resetinput();
        resetworld();
        resethooks();
        // The keys toggle settings (Tab's scoreboard, Pause) that the set-up
        // does not reset; the next test finds them as they were.
        config = before;
    }
    Player &me() { return *players[1]; }

    static void push(Uint32 type, SDL_Keycode key, int repeat = 0) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = Uint8(repeat);
        e.key.keysym.sym = key;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    static void press(SDL_Keycode key) { push(SDL_KEYDOWN, key); }
    static void release(SDL_Keycode key) { push(SDL_KEYUP, key); }
    // A key typed: down and up, read in one call.
    static void type(SDL_Keycode key) {
        press(key);
        release(key);
        readinput();
    }
    // Characters typed as a player types them (Shift, key, text), read in one call.
    static void typechars(const char *s) {
        pushtyped(s);
        readinput();
    }
    static void button(Uint32 type, Uint8 which) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = type;
        e.button.button = which;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    // A pilot in slot `slot`, in the local sphere, at a point.
    void pilotat(int slot, float x, float y, float z) {
        createplayer(slot, 3);
        players[slot]->setsphere(1);
        positions[slot].x = x;
        positions[slot].y = y;
        positions[slot].z = z;
    }
    static bool videoready;
    PilotConfig before;
};
bool Input::videoready = false;

TEST_F(Input, HeldArrowStepsTheRollAxisAndComesToRestAtZero) {
    press(SDLK_RIGHT);
    const float held[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.4f};
    for (float want : held) {
        readinput();
        EXPECT_NEAR(keyroll, want, 1e-5f);
    }
    EXPECT_NEAR(me().controls[0], 0.9f, 1e-5f);
    release(SDLK_RIGHT);
    const float falling[] = {0.3f, 0.2f, 0.1f, 0.0f, 0.0f, 0.0f};
    for (float want : falling) {
        readinput();
        EXPECT_NEAR(keyroll, want, 1e-5f);
    }
    EXPECT_EQ(keyroll, 0.0f) << "rests at exactly 0, never past it";
    EXPECT_EQ(me().controls[0], 0.5f);
}

TEST_F(Input, UpPitchesAndADYaw) {
    press(SDLK_UP);
    press(SDLK_a);
    readinput();
    readinput();
    EXPECT_NEAR(keypitch, 0.2f, 1e-5f);
    EXPECT_NEAR(me().controls[1], 0.3f, 1e-5f);
    EXPECT_NEAR(me().controls[3], 0.3f, 1e-5f);
    release(SDLK_a);
    press(SDLK_d);
    readinput();
    EXPECT_EQ(yawkey, 1);
    EXPECT_NEAR(keyyaw, -0.1f, 1e-5f);
}

TEST_F(Input, ThrottleKeysReachTheControls) {
    struct Case {
        SDL_Keycode key;
        float before, after;
    };
    const Case cases[] = {{SDLK_0, 1.0f, 0.0f}, {SDLK_6, 0.0f, 1.0f},  {SDLK_7, 1.0f, 0.75f},
                          {SDLK_8, 1.0f, 0.5f}, {SDLK_9, 1.0f, 0.25f}, {SDLK_w, 0.5f, 0.3f},
                          {SDLK_w, 0.1f, 0.0f}, {SDLK_x, 0.5f, 0.7f},  {SDLK_x, 0.9f, 1.0f}};
    // Without keyboard steering the thrust button of the default mouse map
    // puts the throttle back to 1.0 on every call it is not held.
    type(SDLK_0);
    EXPECT_EQ(throttle, 1.0f);
    type(SDLK_k);
    for (const Case &c : cases) {
        throttle = c.before;
        type(c.key);
        EXPECT_NEAR(throttle, c.after, 1e-5f) << SDL_GetKeyName(c.key) << " from " << c.before;
        EXPECT_NEAR(me().controls[2], c.after, 1e-5f);
    }
}

TEST_F(Input, ViewAndCameraKeys) {
    type(SDLK_2);
    EXPECT_EQ(config.viewheading, 180);
    type(SDLK_5);
    EXPECT_EQ(config.viewpitch, 30);
    EXPECT_EQ(config.viewheading, 0);
    type(SDLK_c);
    EXPECT_EQ(config.chaseview, 1);
    type(SDLK_b);
    EXPECT_EQ(config.chaseview, 0);
    EXPECT_EQ(config.flybyview, 1);
    type(SDLK_SEMICOLON);
    EXPECT_EQ(config.mouselook, 1);
    const int distances[][2] = {{5, 59}, {25, 23}};
    for (auto d : distances) {
        config.cameradistance = d[0];
        type(SDLK_MINUS);
        EXPECT_EQ(config.cameradistance, d[1]);
    }
    const int longer[][2] = {{59, 5}, {25, 27}};
    for (auto d : longer) {
        config.cameradistance = d[0];
        type(SDLK_EQUALS);
        EXPECT_EQ(config.cameradistance, d[1]);
    }
    type(SDLK_h);
    EXPECT_EQ(config.keymenu, 1);
    EXPECT_FLOAT_EQ(keymenulevel, 0.05f);
    type(SDLK_p);
    EXPECT_EQ(config.padlock, 1);
    // Tab and Pause each turn their screen on at the press and off at the
    // next one, and both keys end released: the test leaves the scoreboard
    // (whose switch the pilot's record keeps) and the pause as it found them.
    const struct {
        SDL_Keycode key;
        int32_t *on;
    } toggles[] = {{SDLK_TAB, &config.scoreboardshown}, {SDLK_PAUSE, &config.paused}};
    for (auto t : toggles) {
        press(t.key);
        readinput();
        EXPECT_EQ(*t.on, 1) << SDL_GetKeyName(t.key) << " pressed";
        release(t.key);
        readinput();
        EXPECT_EQ(*t.on, 1) << SDL_GetKeyName(t.key) << " released";
        type(t.key);
        EXPECT_EQ(*t.on, 0) << SDL_GetKeyName(t.key) << " pressed again";
    }
}

TEST_F(Input, KeyboardModeAnnouncesItselfAndStopsTheMouseButtons) {
    type(SDLK_k);
    EXPECT_EQ(config.keyboardmode, 1);
    EXPECT_NE(std::strstr(hudline, "Keyboard controls activated"), nullptr) << hudline;
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    readinput();
    EXPECT_EQ(me().primarytrigger, 0) << "the buttons do nothing in keyboard mode";
    // No joystick here: J says so and leaves the keyboard flight steering.
    type(SDLK_j);
    EXPECT_EQ(config.joystickmode, 0);
    EXPECT_EQ(config.keyboardmode, 1);
    EXPECT_NE(std::strstr(hudline, "No joystick detected"), nullptr) << hudline;
    press(SDLK_RIGHT);
    press(SDLK_UP);
    readinput();
    readinput();
    EXPECT_GT(me().controls[0], 0.5f) << "the arrows still roll";
    EXPECT_LT(me().controls[1], 0.5f) << "and pitch";
}

TEST_F(Input, ShiftFiresTheGunFromTheEventsThemselves) {
    press(SDLK_LSHIFT);
    readinput();
    readinput();  // the gun key is read before the pump, so it acts on the next call
    EXPECT_EQ(gunkey, 1);
    int flying = 0;
    for (const Shell &s : me().ship.shells) flying += s.live != 0;
    EXPECT_EQ(flying, 1);
    release(SDLK_LSHIFT);
    readinput();
    readinput();
    EXPECT_EQ(gunkey, 0);
}

TEST_F(Input, MouseButtonsByTheDefaultMap) {
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
    readinput();
    EXPECT_EQ(me().primarytrigger, 1);
    EXPECT_EQ(throttle, 0.0f) << "right button: full thrust while held";
    EXPECT_EQ(me().controls[2], 0.0f);
    button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT);
    readinput();
    EXPECT_EQ(me().primarytrigger, 0);
    EXPECT_EQ(throttle, 1.0f);
    // Action 3 on the left button: targetinview as the press begins.
    config.mousebuttonmap[0] = 3;
    pilotat(5, 0.0f, 100.0f, 0.0f);
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    readinput();
    EXPECT_EQ(me().target, 5);
}

TEST_F(Input, TargetingAndWeaponKeys) {
    pilotat(4, 0.0f, 300.0f, 0.0f);
    pilotat(7, 0.0f, 100.0f, 10.0f);
    type(SDLK_r);
    EXPECT_EQ(me().target, 7);
    type(SDLK_t);
    EXPECT_EQ(me().target, 4);
    EXPECT_EQ(beeps, 2);
    me().target = 0;
    type(SDLK_e);
    EXPECT_EQ(me().target, 7) << "both in view: the higher slot";
    for (int &count : me().inventory) count = 0;
    me().inventory[1] = 3;
    me().secondary = 1;
    type(SDLK_SLASH);
    EXPECT_EQ(me().secondary, 0);
    type(SDLK_SLASH);
    EXPECT_EQ(me().secondary, 1);
    // The blue sphere hides every pilot from the keys without the sensor,
    // but the beep still plays.
    spheres[1]->kind = sphereblue;
    me().target = 0;
    beeps = 0;
    type(SDLK_r);
    EXPECT_EQ(me().target, 0);
    EXPECT_EQ(beeps, 1);
}

TEST_F(Input, SpaceFiresTheSecondaryAndItsReleaseOpensTheLatch) {
    // An empty weapon: the pull latches the trigger (and moves to the next
    // weapon), so the latch shows that the key reached the ship.
    for (int &count : me().inventory) count = 0;
    me().secondary = kindhive;
    press(SDLK_SPACE);
    readinput();
    EXPECT_EQ(me().ship.triggerlatch, 1);
    release(SDLK_SPACE);
    readinput();
    EXPECT_EQ(me().ship.triggerlatch, 0);
    // Rebound to G: the key fires, its release leaves the latch closed.
    config.keys[0] = 'G';
    type(SDLK_g);
    EXPECT_EQ(me().ship.triggerlatch, 1);
    // Dead pilots fire nothing.
    me().ship.releasesecondary();
    me().deathtimer = 30.0f;
    type(SDLK_g);
    EXPECT_EQ(me().ship.triggerlatch, 0);
}

TEST_F(Input, ABoundKeyWithAFixedMeaningDoesBoth) {
    config.keys[9] = 'B';  // padlock on B, which is also fly-by
    type(SDLK_b);
    EXPECT_EQ(config.flybyview, 1);
    EXPECT_EQ(config.padlock, 1);
}

TEST_F(Input, WhileChattingTheFlyingKeysDoNothing) {
    type(SDLK_LEFTBRACKET);
    EXPECT_EQ(config.chatmode, 2) << "the front end opens the chat to all";
    type(SDLK_0);
    type(SDLK_h);
    press(SDLK_RIGHT);
    readinput();
    EXPECT_EQ(throttle, 1.0f);
    EXPECT_EQ(config.keymenu, 0);
    EXPECT_EQ(keyroll, 0.0f);
}

TEST_F(Input, TheMenuTakesTheArrowsAndEsc) {
    press(SDLK_ESCAPE);
    readinput();
    EXPECT_EQ(config.menuactive, 1);
    press(SDLK_UP);
    readinput();
    EXPECT_EQ(pitchkey, 0) << "the menu takes the arrows";
    config.menuactive = 0;
    press(SDLK_UP);
    readinput();
    EXPECT_EQ(pitchkey, 1);
}

TEST_F(Input, ADestroyedPilotsAxesDoNotMove) {
    positions[myid].state = statedestroyed;
    press(SDLK_RIGHT);
    readinput();
    EXPECT_EQ(keyroll, 0.0f);
}

// ---- Typing: the entries take the characters the keyboard produced ----

TEST_F(Input, ChatConsoleAndPromptsTakeShiftedCharacters) {
    typechars("[");
    ASSERT_EQ(config.chatmode, 2);
    EXPECT_STREQ(frontend.chatline, "_") << "the key that opened the chat is not typed into it";
    typechars("Hello there! Who?");
    EXPECT_STREQ(frontend.chatline, "Hello there! Who?_");
    press(SDLK_BACKSPACE);
    readinput();
    EXPECT_STREQ(frontend.chatline, "Hello there! Who_");
    press(SDLK_RETURN);
    readinput();
    EXPECT_EQ(config.chatmode, 0);

    typechars("`");
    ASSERT_EQ(config.consoleactive, 1);
    EXPECT_STREQ(frontend.consolelines[consolelinecount - 1], "_");
    typechars("~");
    EXPECT_EQ(config.consoleactive, 1) << "Shift+` types a tilde, which is not the console key";
    typechars("name ok_1");
    press(SDLK_RETURN);
    readinput();
    EXPECT_STREQ(config.pilotname, "OK_1");
    typechars("`");
    EXPECT_EQ(config.consoleactive, 0);

    // The pilot-name prompt on the menu: capitals become lower case, the
    // shifted punctuation stays, and the menu is driven by its own keys.
    press(SDLK_ESCAPE);
    readinput();
    ASSERT_EQ(config.menuactive, 1);
    frontend.menu = menupilot;
    frontend.menuitem = itempilotname;
    press(SDLK_RETURN);
    readinput();
    ASSERT_EQ(frontend.promptactive, 1);
    for (int i = 0; i < 10; i++) press(SDLK_BACKSPACE);
    readinput();
    typechars("Jo_B!");
    press(SDLK_RETURN);
    readinput();
    EXPECT_STREQ(config.pilotname, "jo_b!");
}

TEST_F(Input, ConsoleKeyReboundToALetter) {
    config.keys[8] = 'C';  // stored in capitals, as the settings hold letters
    typechars("c");
    ASSERT_EQ(config.consoleactive, 1) << "the letter opens the console";
    EXPECT_EQ(config.chaseview, 0) << "opening the console ends the key's handling";
    EXPECT_STREQ(frontend.consolelines[consolelinecount - 1], "_");
    typechars("C");
    EXPECT_EQ(config.consoleactive, 0) << "either case closes it";
    typechars("`");
    EXPECT_EQ(config.consoleactive, 0) << "the backquote is no longer the console key";
}

TEST_F(Input, TheConsoleKeyOpensTheConsoleWhileChatting) {
    typechars("]");
    ASSERT_EQ(config.chatmode, 1);
    typechars("go`");
    EXPECT_EQ(config.consoleactive, 1);
    EXPECT_EQ(config.chatmode, 1) << "the chat line stays open";
}

TEST_F(Input, MenuArrowsChooseTheCraftWithItsDefaultWeapon) {
    config.menuactive = 1;
    config.vehicle = 0;
    for (int &count : me().inventory) count = 7;
    press(SDLK_LEFT);
    readinput();
    EXPECT_EQ(config.vehicle, 5) << "Left from the first craft wraps to the last";
    EXPECT_EQ(boops, 1);
    const VehicleClass &c = vehicleclasses[5];
    EXPECT_EQ(me().secondary, int(c.defaultsecondary));
    for (int k = 0; k < inventoryslots; k++)
        EXPECT_EQ(me().inventory[k], k == int(c.defaultsecondary) ? c.defaultcount : 0) << "kind " << k;
    press(SDLK_RIGHT);
    readinput();
    EXPECT_EQ(config.vehicle, 0);

    // Nothing changes while a mission holds the choice, online, or before
    // the keyboard is taken.
    Mission loaded;
    struct Hold {
        Mission *mission;
        int connected, keyboardinput;
    } holds[] = {{&loaded, 0, 1}, {nullptr, 1, 1}, {nullptr, 0, 0}};
    for (const Hold &h : holds) {
        frontend.mission = h.mission;
        connected = h.connected;
        config.keyboardinput = uint8_t(h.keyboardinput);
        boops = 0;
        press(SDLK_RIGHT);
        readinput();
        EXPECT_EQ(config.vehicle, 0);
        EXPECT_EQ(boops, 0);
    }
    frontend.mission = nullptr;
    connected = 0;
}

TEST_F(Input, KeyOneAfterTheChaseViewShowsTheCockpitModels) {
    const VehicleClass &c = vehicleclasses[me().shiptype];
    ASSERT_NE(c.model, c.cockpitmodel);
    type(SDLK_c);
    ASSERT_EQ(config.chaseview, 1);
    EXPECT_EQ(me().ship.modellist, uint32_t(c.model));
    type(SDLK_1);
    EXPECT_EQ(config.chaseview, 0);
    EXPECT_EQ(me().ship.modellist, uint32_t(c.cockpitmodel));
    EXPECT_EQ(me().flamelist, uint32_t(c.cockpitflamemodel));
}

// Every flying row of the key help, as the start-up bindings make it, acts
// where the help says: the mouse's rows and the rows of both ways in the
// mouse flight a pilot starts in, the keyboard rows only after K. A turn is
// the loop's own order: the input, then the mouse steering (the pointer
// resting in the window's centre).
TEST_F(Input, EveryFlyingRowOfTheKeyHelpActsWhereItSays) {
    auto turn = [this] {
        readinput();
        if (!config.keyboardmode)
            mousesteering(320.0f, 240.0f, 640, 480, config.xsens, config.ysens, config.recentre, config.xaxis,
                          config.xreverse, config.yaxis, config.yreverse, me().controls);
    };
    // What one row's key or button does, as a change of one value.
    struct Probe {
        const char *key;
        int keycode, button;  // an SDL key, or else a mouse button
        float (*value)(const Player &p);
    };
    const Probe probes[] = {
        {"Arrows", SDLK_RIGHT, 0, [](const Player &p) { return p.controls[0]; }},
        {"A / D", SDLK_d, 0, [](const Player &p) { return p.controls[3]; }},
        {"W / X", SDLK_w, 0, [](const Player &p) { return p.controls[2]; }},
        {"0", SDLK_0, 0, [](const Player &p) { return p.controls[2]; }},
        {"6 7 8 9", SDLK_9, 0, [](const Player &p) { return p.controls[2]; }},
        {"Left button", 0, SDL_BUTTON_LEFT, [](const Player &p) { return float(p.primarytrigger); }},
        {"Right button", 0, SDL_BUTTON_RIGHT, [](const Player &p) { return p.controls[2]; }},
    };
    auto acts = [&](const Probe &probe) {
        turn();
        float before = probe.value(me());
        if (probe.keycode)
            press(probe.keycode);
        else
            button(SDL_MOUSEBUTTONDOWN, Uint8(probe.button));
        turn();
        turn();
        int changed = probe.value(me()) != before;
        if (probe.keycode)
            release(probe.keycode);
        else
            button(SDL_MOUSEBUTTONUP, Uint8(probe.button));
        for (int i = 0; i < 6; i++) turn();
        throttle = 1.0f;  // what 6 sets: no thrust
        turn();
        return changed;
    };
    KeyHelpRow rows[keyhelpmaxrows];
    int n = keyhelppage(config, 0, rows);
    for (int keyboardflight = 0; keyboardflight <= 1; keyboardflight++) {
        if (keyboardflight) type(SDLK_k);
        int section = -1, probed = 0;
        const char *heading = "";
        for (int i = 0; i < n; i++) {
            if (!rows[i].key[0]) {
                section++;
                heading = rows[i].action;
                continue;
            }
            const Probe *probe = nullptr;
            for (const Probe &p : probes)
                if (std::strcmp(p.key, rows[i].key) == 0) probe = &p;
            if (!probe) {
                // Firing and weapon keys of both ways, and J (it needs a
                // joystick), have tests of their own; the pointer and K are
                // what the test itself uses.
                int own = std::strcmp(rows[i].key, "Mouse") == 0 || std::strcmp(rows[i].key, "K") == 0 ||
                          std::strcmp(rows[i].key, "J") == 0;
                EXPECT_TRUE(section == 2 || own) << rows[i].key << " under " << heading << " has no probe";
                continue;
            }
            probed++;
            // Sections: 0 mouse flight, 1 keyboard flight, 2 either way.
            int expected = section == 2 || section == keyboardflight;
            EXPECT_EQ(acts(*probe), expected) << rows[i].key << " in " << (keyboardflight ? "keyboard" : "mouse")
                                              << " flight, listed under " << heading;
        }
        EXPECT_EQ(probed, int(sizeof probes / sizeof probes[0])) << "every probed row is on the help";
    }
}

}  // namespace
