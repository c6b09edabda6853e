#include "client/input/keyboard.h"

#include <cstdio>

#include "client/config/configlimits.h"
#include "client/config/dprint.h"
#include "client/config/pilotconfig.h"
#include "client/input/input.h"
#include "client/input/keybindings.h"
#include "client/input/joystick.h"
#include "client/media/screenshot.h"
#include "client/net/netsession.h"
#include "platform/window.h"
#include "world/flag.h"
#include "world/hooks.h"
#include "world/missionevents.h"
#include "world/player.h"
#include "world/rock.h"
#include "world/soundslots.h"
#include "world/tables.h"
#include "world/vehicles.h"

float throttle = 1.0f;
float keymenulevel = 0.0f;
float keyroll = 0.0f, keypitch = 0.0f, keyyaw = 0.0f;
int8_t rollkey = 0, pitchkey = 0, yawkey = 0;
int32_t gunkey = 0;
int shiftdown = 0;
uint32_t recentrecount = 0;

namespace {

constexpr float throttlestep = 0.2f;
constexpr float axisstep = 0.1f;
// The axes stop at 0.4; a hair below it so that float sums of tenths
// (0.1 four times is a little off 0.4) never take a fifth step.
constexpr float axislimit = 0.4f - 0.001f;
constexpr float keymenufadestart = 0.05f;
// Space re-engages only this long after the level ended, cs.
constexpr int32_t continuedelay = 1000;

// Modifier keys' SDL codes: the keyboard's scan code bit plus the key.
constexpr int sdlscancodebit = 1 << 30;
constexpr int sdlleftshift = sdlscancodebit | 0xE1;
constexpr int sdlrightshift = sdlscancodebit | 0xE5;
constexpr int sdlpause = sdlscancodebit | 0x48;
constexpr int sdlright = sdlscancodebit | 0x4F;
constexpr int sdlleft = sdlscancodebit | 0x50;
constexpr int sdldown = sdlscancodebit | 0x51;
constexpr int sdlup = sdlscancodebit | 0x52;
constexpr int sdlhelp = sdlscancodebit | 0x75;

// The volume of a targeting key's beep.
constexpr int beepvolume = 100;

Player *localpilot() { return validpilot(myid) ? players[myid] : nullptr; }

int hassensor(const Player *p) { return p->inventory[kindseeoffradar] != 0; }

// The targeting and weapon commands belong to the HUD, above the input
// layer: the keys reach them through the joystick's command seams, and do
// nothing until those are filled.
void run(void (*command)()) {
    if (command) command();
}

Player *alivepilot() {
    Player *me = localpilot();
    return me && me->deathtimer == 0.0f ? me : nullptr;
}

const char *classname(int vehicle) {
    return vehicle >= 0 && vehicle < numvehicleclasses ? vehicleclasses[vehicle].name : "";
}

// The local sphere is of the blue kind, where the radar shows nothing
// without the sensor.
int blindsphere() { return loadedsphere(myspherenum) && spheres[myspherenum]->kind == sphereblue; }

void localmodels(int exterior) {
    Player *me = localpilot();
    if (me) me->selectmodels(uint8_t(exterior));
}

// The cockpit views. Back in the cockpit from the chase view, the pilot sees
// the cockpit model set again, not the hull seen from outside.
void lookahead(int pitch, int heading) {
    int wasoutside = config.chaseview;
    config.chaseview = 0;
    config.virtualcockpit = 0;
    config.viewpitch = pitch;
    config.viewheading = heading;
    if (wasoutside && !config.flybyview && !config.orbitview) localmodels(0);
}

// The fixed character keys (views, throttle, steering modes, chat).
void characterkey(int k) {
    switch (k) {
    case keykeyboardflight2:
    case keykeyboardflight:
        config.keyboardmode = 1;
        keyroll = keypitch = keyyaw = 0.0f;
        rollkey = pitchkey = yawkey = 0;
        config.joystickmode = 0;
        worldhooks.hudmessage(classname(config.vehicle), "Keyboard controls activated");
        break;
    case keyjoystickflight:
        // Joystick mode takes roll and pitch from the mouse and the arrows,
        // and the exit saves it: with no joystick to give them back the
        // pilot would fly with nothing, this run and the next.
        if (!joystickfound()) {
            dprint("J: no joystick, steering unchanged\n");
            worldhooks.hudmessage(classname(config.vehicle), "No joystick detected");
            break;
        }
        config.joystickmode = 1;
        worldhooks.hudmessage(classname(config.vehicle), "Joystick controls activated");
        break;
    case keycameranear:
        config.cameradistance -= 2;
        if (config.cameradistance < mincameradistance) config.cameradistance = maxcameradistance;
        break;
    case keycamerafar:
        config.cameradistance += 2;
        if (config.cameradistance > maxcameradistance) config.cameradistance = mincameradistance;
        break;
    case keyfullthrust:
        throttle = 0.0f;
        break;
    case keythrustoff:
        throttle = 1.0f;
        break;
    case keythrustquarter:
        throttle = 0.75f;
        break;
    case keythrusthalf:
        throttle = 0.5f;
        break;
    case keythrustthreequarters:
        throttle = 0.25f;
        break;
    case keylookahead:
        lookahead(0, 0);
        break;
    case keylookback:
        lookahead(0, 180);
        break;
    case keylookleft:
        lookahead(0, 90);
        break;
    case keylookright:
        lookahead(0, 270);
        break;
    case keylookup:
        lookahead(30, 0);
        break;
    case keymouselook:
        config.mouselook = !config.mouselook;
        break;
    case keyflyby:
        config.chaseview = 0;
        config.orbitview = 0;
        config.flybyview = !config.flybyview;
        localmodels(config.flybyview);
        break;
    case keychase:
        config.flybyview = 0;
        config.orbitview = 0;
        config.chaseview = !config.chaseview;
        localmodels(config.chaseview);
        break;
    case keyhelp:
        config.keymenu = !config.keymenu;
        if (config.keymenu) keymenulevel = keymenufadestart;
        break;
    case keyscreenshot:
        takescreenshot(config.windowwidth, config.windowheight);
        break;
    default:
        break;
    }
}

int iskey(int k, int slot) {
    int bound = (unsigned char)config.keys[slot];
    if (bound >= 'a' && bound <= 'z') bound -= 'a' - 'A';
    return k == bound;
}

// Secondary fire, or between levels the request to go on fighting. Between
// levels it fires nothing: the other pilots' battle stands still on their
// results screens, and a salvo sent there would arrive in it.
void firekey() {
    if (betweenlevels) {
        if (gametime - endcombattime > continuedelay) netsession.sendcontinuecombat();
        return;
    }
    if (config.demoplaying) return;
    Player *me = alivepilot();
    if (me) me->ship.firesecondary(me->targetlock);
}

// A targeting key: nothing in a blind sphere without the sensor; the beep
// plays in every case, once (targetnearest beeps itself).
void radarkey(void (*command)(), int commandbeeps) {
    Player *me = localpilot();
    if (!me) return;
    int blind = blindsphere() && !hassensor(me);
    if (!blind) run(command);
    if (blind || !commandbeeps) worldhooks.playlocal(soundbeep, beepvolume);
}

void configurablekey(int k) {
    Player *me = localpilot();
    if (iskey(k, keyfire2)) firekey();
    if (iskey(k, keythrottledown)) throttle = throttle + throttlestep > 1.0f ? 1.0f : throttle + throttlestep;
    if (iskey(k, keythrottleup)) throttle = throttle - throttlestep < 0.0f ? 0.0f : throttle - throttlestep;
    if (iskey(k, keypadlock)) config.padlock = !config.padlock;
    if (iskey(k, keyweapon)) run(joycommands.nextweapon);
    if (iskey(k, keyflag) && me && me->carriedflag) dropflag(me->carriedflag);
    if (iskey(k, keynext)) radarkey(joycommands.targetnext, 0);
    if (iskey(k, keynearest)) radarkey(joycommands.targetnearest, 1);
    if (iskey(k, keypowerup) && me && hassensor(me)) run(joycommands.nextpup);
    if (iskey(k, keygate) && me && hassensor(me)) run(joycommands.nextport);
    if (iskey(k, keyinview)) run(joycommands.targetinview);
}

// Left and Right roll, Up and Down pitch (on the menu the front end has
// taken them already).
void sidekey(int step) {
    if (config.keyboardinput) rollkey = int8_t(step);
}

}  // namespace

void keychar(int k) {
    if (k >= 'a' && k <= 'z') k -= 'a' - 'A';
    if (config.menuactive || config.chatmode != 0 || config.consoleactive) return;
    characterkey(k);
    configurablekey(k);
}

void keydown(int vk, int ch) {
    if (vk == vkshift) shiftdown = 1;
    if (ch) keychar(ch);
    switch (vk) {
    case vktab:
        config.scoreboardshown = !config.scoreboardshown;
        break;
    case vkpause:
        config.paused = !config.paused;
        levelendpause = 0;  // the pause is the pilot's own now
        break;
    case vkleft:
        sidekey(-1);
        break;
    case vkright:
        sidekey(1);
        break;
    case vkup:
        pitchkey = 1;
        break;
    case vkdown:
        pitchkey = -1;
        break;
    case vkhelp:
        run(joycommands.nextweapon);
        break;
    case vka:
        if (!config.consoleactive) yawkey = -1;
        break;
    case vkd:
        if (!config.consoleactive) yawkey = 1;
        break;
    default:
        break;
    }
}

void keyup(int vk) {
    Player *me = localpilot();
    switch (vk) {
    case vkshift:
        shiftdown = 0;
        break;
    case vkspace:
        if (me) me->ship.releasesecondary();
        break;
    case vkleft:
    case vkright:
        rollkey = 0;
        break;
    case vkup:
    case vkdown:
        pitchkey = 0;
        break;
    case vkhelp:
        if (me) me->switchlatch = 0;
        break;
    case vka:
    case vkd:
        yawkey = 0;
        break;
    default:
        break;
    }
}

void translatekey(int sdlkey, int *vk, int *ch) {
    *ch = 0;
    if (sdlkey >= 'a' && sdlkey <= 'z') {
        *vk = sdlkey - 'a' + 'A';
        *ch = *vk;
        return;
    }
    if ((sdlkey >= '0' && sdlkey <= '9') || sdlkey == vkspace) {
        *vk = sdlkey;
        *ch = sdlkey;
        return;
    }
    switch (sdlkey) {
    case '\t':
        *vk = vktab;
        return;
    case '\r':
        *vk = vkenter;
        return;
    case 27:
        *vk = vkesc;
        return;
    case sdlleftshift:
    case sdlrightshift:
        *vk = vkshift;
        return;
    case sdlpause:
        *vk = vkpause;
        return;
    case sdlleft:
        *vk = vkleft;
        return;
    case sdlright:
        *vk = vkright;
        return;
    case sdlup:
        *vk = vkup;
        return;
    case sdldown:
        *vk = vkdown;
        return;
    case sdlhelp:
        *vk = vkhelp;
        return;
    default:
        break;
    }
    // The punctuation keys carry their own character; their key codes are
    // kept away from the codes above (the slash is not Help).
    if (sdlkey > ' ' && sdlkey < 127) {
        *vk = vkpunctuation;
        *ch = sdlkey;
        return;
    }
    *vk = vkother;
}

void readgunkey() {
    if (!flightinput) return;
    gunkey = alivepilot() && shiftdown ? 1 : 0;
}

void recentrepointer() {
    if (!flightinput || mousemoved) return;
    int cx = config.windowwidth / 2, cy = config.windowheight / 2;
    if (int(rawmousex) == cx && int(rawmousey) == cy) return;
    recentrecount++;
    if (recentrecount > config.recentreinterval) recentrecount = 0;
    if (recentrecount == 0 && config.recentre && !config.menuactive) platform::cursorwarp(cx, cy);
    readgunkey();
    pumpwindowevents();
}

void readmousebuttons() {
    if (!flightinput || config.keyboardmode) return;
    Player *me = localpilot();
    // Between levels the triggers stay off: the world steps on the results
    // screen once the pilot's Pause key undoes its pause, and a shot fired
    // there would reach the other pilots' battle, standing still.
    int armed = !betweenlevels;
    for (int b = 0; b < mousebuttoncount; b++) {
        int pressed = mousebuttons[b] != 0;
        switch (config.mousebuttonmap[b]) {
        case buttongun:
            if (me) me->primarytrigger = armed && pressed;
            break;
        case buttonsecondary:
            if (me) me->secondarytrigger = armed && pressed;
            break;
        case buttonthrust:
            if (me) me->controls[2] = pressed ? 0.0f : 1.0f;
            throttle = pressed ? 0.0f : 1.0f;
            break;
        case buttoninview:
            if (pressed && !lastmousebuttons[b]) run(joycommands.targetinview);
            break;
        default:
            break;
        }
    }
    for (int b = 0; b < 3; b++) lastmousebuttons[b] = mousebuttons[b];
}

float stepaxis(float x, int key) {
    if (key == 0) {
        if (x < 0.0f) return x + axisstep > 0.0f ? 0.0f : x + axisstep;
        if (x > 0.0f) return x - axisstep < 0.0f ? 0.0f : x - axisstep;
        return x;
    }
    if (x > -axislimit && x < axislimit) return x + axisstep * float(key);
    return x;
}

void stepkeyboardaxes() {
    if (!config.keyboardinput || !validpilot(myid) || positions[myid].state == statedestroyed) return;
    Player *me = localpilot();
    int demo = config.demoplaying;
    if (config.joystickmode < 4) {
        keyyaw = stepaxis(keyyaw, yawkey);
        if (!demo && me) me->controls[3] = keyyaw + 0.5f;
    }
    if (config.joystickmode < 3 && !demo && me) me->controls[2] = throttle;
    if (config.joystickmode != 0) return;
    keyroll = stepaxis(keyroll, rollkey);
    keypitch = stepaxis(keypitch, pitchkey);
    if (gunkey) {
        if (demo) return;
        // Between levels the gun fires nothing, nor does Space: the shells
        // would reach the other pilots' battle, standing still on their
        // results screens.
        if (me && !betweenlevels) me->ship.fireshell();
    }
    if (demo || !me) return;
    me->controls[0] = keyroll + 0.5f;
    me->controls[1] = 0.5f - keypitch;
}

void resetinput() {
    throttle = 1.0f;
    keyroll = keypitch = keyyaw = 0.0f;
    rollkey = pitchkey = yawkey = 0;
    gunkey = 0;
    shiftdown = 0;
    recentrecount = 0;
    for (int b = 0; b < 3; b++) mousebuttons[b] = lastmousebuttons[b] = 0;
}
