#include "client/frameloop.h"

#include <time.h>

#include <cstdio>

#include "client/client.h"
#include "client/config/pilotconfig.h"
#include "client/demo/demo.h"
#include "client/frontend/frontend.h"
#include "client/hud/hud.h"
#include "client/input/input.h"
#include "client/input/joystick.h"
#include "client/net/netsession.h"
#include "client/options.h"
#include "client/render/scene.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "world/events.h"
#include "world/missionevents.h"
#include "world/player.h"
#include "world/random.h"
#include "world/rock.h"
#include "world/hooks.h"
#include "world/tables.h"
#include "world/worldstep.h"

FrameClock frameclock;
long framecount = 0;

namespace {

// A pilot waits this long in the holding sphere, cs.
constexpr int32_t holdingtime = 500;
// The computer pilot's sub-state while held: fly to its goal without thrust.
constexpr int heldsubstate = 6;
// The mission type of a fighter sweep.
constexpr int fightersweep = 1;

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

// The local pilot's controls; none before the start world has a local pilot.
float *localcontrols() {
    Player *me = validpilot(myid) ? players[myid] : nullptr;
    return me ? me->controls : nullptr;
}

void steerlocalpilot() {
    if (config.joystickmode) {
        joystickframe();
        return;
    }
    if (config.mouselook || config.menuactive || config.keyboardmode) return;
    float *controls = localcontrols();
    if (!controls) return;
    mousesteering(rawmousex, rawmousey, config.windowwidth, config.windowheight, config.xsens, config.ysens,
                  config.recentre, config.xaxis, config.xreverse, config.yaxis, config.yreverse, controls);
}

void startloop() {
    clockstart(frameclock, platform::millis());
    gametime = frameclock.gametime;
    framescale = frameclock.framescale;
    int32_t t0 = frameclock.gametime;
    config.lastheard = t0;
    config.shipstatemark = t0;
    config.loopstarttime = t0;
    config.viewslot = myid;
    config.startslot = myid;
    // Without a host from -connect the attract demo plays, and loops.
    if (connecthost[0])
        connectatstart();
    else
        demo.playdemo();
}

// The network steps around the world step: what arrived, then what leaves.
void receivenetwork() {
    if (connected) netsession.receive();
}

// A mission's fighter sweep is won when no pilot of another team is left.
void checkfightersweep() {
    Player *me = validpilot(myid) ? players[myid] : nullptr;
    if (!me || !currentmission || currentmission->missiontype != fightersweep) return;
    for (int slot = firstpilot; slot <= lastpilot; slot++)
        if (players[slot] && players[slot]->team != me->team) return;
    me->broadcastevent(eventmissiondone, 1, 1);
    std::printf("last enemy destroyed, fighter sweep success\n");
}

void sendnetwork() {
    if (!connected) return;
    netsession.sendscore();
    netsession.checktimeout();
    netsession.sendshipstate();
    netsession.syncworld();
}

// The team modes in which a pilot starts where its team respawns.
int teamrespawnmode(int mode) {
    return mode == modeteamgame || mode == modeconversion || mode == modeteamspawn || mode == modeflaggame;
}

}  // namespace

void connectatstart() {
    // A game starts: the attract loop ends, and whatever plays or records
    // is closed (clearing the flags alone would leave the streams open).
    demo.endattract();
    config.demorecording = 0;
    config.demoplaying = 0;
    std::snprintf(config.serverhost, sizeof config.serverhost, "%s", connecthost);
    config.nosend = 0;
    serverport = portoption;
    if (netsession.connect(config.serverhost)) {
        frontend.setstatus("Connected to server", 0.0f, 0.0f, 1.0f);
        worldhooks.hudmessage(config.serverhost, "Connected to server");
        if (netsession.enterflight) netsession.enterflight();
        frontend.menuinput = 1;
        if (connected) {
            char text[96];
            std::snprintf(text, sizeof text, "Server connect at echo %d game type %d", updaterate, teammode);
            worldhooks.hudmessage(config.serverhost, text);
        }
    } else {
        // The cockpit is empty without a server: the player reads why here.
        const char *why = netsession.failure[0] ? netsession.failure : "Error: connection to server failed";
        frontend.setstatus(why, 1.0f, 0.0f, 0.0f);
        worldhooks.hudmessage(config.serverhost, why);
    }
    // Whether or not the server answered: the local pilot flies for the
    // configured team (unless the server assigns teams) and, in the team
    // modes, starts where that team respawns.
    Player *me = validpilot(myid) ? players[myid] : nullptr;
    if (!me) return;
    if (!autopositioning) me->setteam(config.team);
    if (teamrespawnmode(teammode)) me->respawn();
}

void refreshdrawstate() { scenestate(anysphere); }

// The front end and the results screen draw themselves when they are up;
// every other turn shows the flight.
void drawturn() {
    if (config.menuactive) return;
    if (betweenlevels) {
        drawresults();
        return;
    }
    renderscene();
}

void stepturn() {
    receivenetwork();
    if (!config.paused) updateworld();
    sendnetwork();
    respawnwaitingpilots();
    if (currentmission) {
        releaseheldpilots();
        // The mission's timed events, on a clock that stands still while
        // the game is paused: sitting in the menu wins no mission.
        followmissionclock(config.paused);
        runtimedevents();
    }
}

// Pilots whose death timers ended wait in the holding sphere 0 until the
// mission step releases them.
void respawnwaitingpilots() {
    for (int slot = takerespawnrequest(); slot != 0; slot = takerespawnrequest()) {
        Player *p = validpilot(slot) ? players[slot] : nullptr;
        if (!p) continue;
        p->setsphere(0);
        p->respawn();
        p->setsphere(0);
        p->holdtime = gametime;
        p->pilot.substate = heldsubstate;
    }
}

// Pilots held in sphere 0 for more than the holding time leave it by their
// respawn mode: removed, back where they died, or to a random sphere.
void releaseheldpilots() {
    for (int slot = firstpilot; slot <= lastpilot; slot++) {
        Player *p = players[slot];
        if (!p || slot == myid || p->spherenum != 0 || gametime - p->holdtime <= holdingtime) continue;
        switch (p->respawnmode) {
        case 0:
            removeplayer(slot);
            checkfightersweep();
            break;
        case 1:
            p->setsphere(p->deathsphere);
            p->respawn();
            p->deathtimer = 0.0f;
            break;
        case 2: {
            // The draw can name one past the last sphere; that one has no
            // arena, so the pilot goes to the first instead.
            int s = zrand() % (numspheres > 0 ? numspheres : 1) + 1;
            if (!loadedsphere(s)) s = 1;
            p->setsphere(s);
            p->respawn();
            p->deathtimer = 0.0f;
            break;
        }
        default:
            break;
        }
    }
}

void mousesteering(float rawx, float rawy, int width, int height, float xsens, float ysens, int recentre, int xaxis,
                   int xreverse, int yaxis, int yreverse, float controls[4]) {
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
        refreshdrawstate();
        if (config.menuactive) {
            frontend.drawframe();
        } else {
            drawturn();
            // The HUD draws the console and the chat prompt over the flight;
            // the results screen between levels has no HUD.
            if (betweenlevels) drawflightoverlays();
        }
        reapchildren();
        readinput();
        mousemoved = 0;
        if (windowclosed) shutdown();
        steerlocalpilot();
        stepturn();
        platform::swapbuffers();
        animateeffects();
    }
}
