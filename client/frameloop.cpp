#include "client/frameloop.h"

#include <time.h>

#include <cstdio>

#include "client/client.h"
#include "client/config/pilotconfig.h"
#include "client/input.h"
#include "client/netsession.h"
#include "client/options.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "world/missionevents.h"
#include "world/hooks.h"
#include "world/tables.h"

FrameClock frameclock;
long framecount = 0;

namespace {

// Control element chosen by a mouse axis: roll, pitch, yaw, throttle.
const int axiselement[4] = {0, 1, 3, 2};

float clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

void setaxis(float value, int axis, int reverse, float controls[4]) {
    if (axis < 0 || axis > 3) return;
    int element = axiselement[axis];
    controls[element] = reverse ? 1.0f - value : value;
}

// Never two turns in one centisecond: a turn with no elapsed time would move
// nothing and divide by nothing in the rates that use it.
void waitfornextcentisecond() {
    while (clocknow(frameclock, platform::millis()) == frameclock.gametime) {
        timespec pause{0, 500000};
        nanosleep(&pause, nullptr);
    }
}

// The local pilot's controls; the ship arrives with the world's player records.
float* localcontrols() { return nullptr; }

void steerlocalpilot() {
    if (config.joystickmode) return;  // the joystick step arrives with the joystick layer
    if (config.mouselook || config.menuactive || config.keyboardmode) return;
    float* controls = localcontrols();
    if (!controls) return;
    mousesteering(rawmousex, rawmousey, config.windowwidth, config.windowheight, config.xsens, config.ysens,
                  config.recentre, config.xaxis, config.xreverse, config.yaxis, config.yreverse, controls);
}

// Pilots whose death timers ended wait in the holding sphere until the
// mission step releases them; moving them there arrives with the player step.
void respawnwaitingpilots() {
    while (takerespawnrequest() != 0) {
    }
}

void startloop() {
    clockstart(frameclock, platform::millis());
    gametime = frameclock.gametime;
    framescale = frameclock.framescale;
    int32_t t0 = frameclock.gametime;
    config.lastheard = t0;
    config.shipstatemark = t0;
    config.reserved654 = t0;
    config.viewslot = myid;
    config.startslot = myid;
    installnethooks();
    netsession.pump = readinput;
    // Without a host from -connect the attract demo would start here.
    if (connecthost[0]) {
        config.demorecording = 0;
        config.demoplaying = 0;
        std::snprintf(config.serverhost, sizeof config.serverhost, "%s", connecthost);
        config.nosend = 0;
        serverport = portoption;
        if (netsession.connect(config.serverhost)) {
            worldhooks.hudmessage(config.serverhost, "Connected to server");
            if (connected) {
                char text[96];
                std::snprintf(text, sizeof text, "Server connect at echo %d game type %d", updaterate, teammode);
                worldhooks.hudmessage(config.serverhost, text);
            }
        }
    }
}

// The network steps around the world step: what arrived, then what leaves.
void receivenetwork() {
    if (connected) netsession.receive();
}

void sendnetwork() {
    if (!connected) return;
    netsession.sendscore();
    netsession.checktimeout();
    netsession.sendshipstate();
    netsession.syncworld();
}

}  // namespace

void mousesteering(float rawx, float rawy, int width, int height, float xsens, float ysens, int recentre,
                   int xaxis, int xreverse, int yaxis, int yreverse, float controls[4]) {
    if (width <= 0 || height <= 0) return;
    float u = (rawx / float(width) - 0.5f) * xsens + 0.5f;
    float v = (rawy / float(height) - 0.5f) * ysens + 0.5f;
    float lo = recentre ? -0.5f : 0.0f;
    float hi = recentre ? 1.5f : 1.0f;
    u = clamp(u, lo, hi);
    v = clamp(v, lo, hi);
    setaxis(u, xaxis, xreverse, controls);
    setaxis(v, yaxis, yreverse, controls);
}

void mainloop() {
    startloop();
    for (;;) {
        // The world sets the clock itself when it builds a world or ends the
        // jump-gate movie; this turn's time is measured from what it set.
        frameclock.gametime = gametime;
        waitfornextcentisecond();
        clockstep(frameclock, platform::millis());
        gametime = frameclock.gametime;
        framescale = frameclock.framescale;
        config.timeontarget = gametime;
        framecount++;
        readinput();
        mousemoved = 0;
        if (windowclosed) shutdown();
        steerlocalpilot();
        receivenetwork();
        sendnetwork();
        respawnwaitingpilots();
        if (currentmission) runtimedevents();  // the mission's timed events
        platform::swapbuffers();
    }
}
