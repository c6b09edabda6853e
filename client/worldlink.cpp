#include "client/worldlink.h"

#include <unistd.h>

#include <cstdio>

#include "client/startup.h"
#include "client/config/dprint.h"
#include "client/config/pilotconfig.h"
#include "client/render/camera.h"
#include "client/frameloop.h"
#include "client/frontend/frontend.h"
#include "client/net/netsession.h"
#include "platform/clock.h"
#include "world/hooks.h"
#include "world/tables.h"
#include "world/missionevents.h"
#include "world/worldstep.h"

void startmapchosen(const char *name) { std::snprintf(config.world, sizeof config.world, "%s", name); }

void localdeath() {
    config.flybyview = 1;
    config.chaseview = 0;
    config.flashtime = gametime;
    resetchasecamera();
}

void localrespawn(int demoplaying) {
    config.virtualcockpit = 0;
    config.viewheading = 0;
    config.viewpitch = 0;
    if (demoplaying) return;
    config.orbitview = 0;
    config.chaseview = 0;
    config.flybyview = 0;
}

void setflashtime(int32_t t) { config.flashtime = t; }

int32_t readclock() { return clocknow(frameclock, platform::millis()); }

void restartclock() {
    int32_t now = readclock();
    frameclock.timebase += uint32_t(now > 0 ? now : 0);
}

void afterjump() {
    resetchasecamera();
    config.lastshipsend = 0;
    if (connected && lastpupsync != 0) {
        lastpupsync = gametime;
        lastflagsync = gametime;
    }
}

// The cockpit view's angles, each first kept to its remainder modulo 360.
int viewangles(float *pitch, float *heading) {
    config.viewpitch %= 360;
    config.viewheading %= 360;
    *pitch = float(config.viewpitch);
    *heading = float(config.viewheading);
    return 1;
}

void countstat(int stat) {
    switch (stat) {
    case statenemyhit:
        config.enemyhits++;
        break;
    case statfriendlyhit:
        config.friendlyhits++;
        break;
    case statenemykill:
        config.enemykills++;
        break;
    case statfriendlykill:
        config.friendlykills++;
        break;
    default:
        break;
    }
}

// The local pilot's shots for the debriefing: the gun, or a secondary.
void countfired(int secondary) {
    if (secondary)
        config.secondaryfired++;
    else
        config.mainfired++;
}

// Whether the open menu holds back the local pilot's exit from a level. An
// offline mission's end does not wait for it: the campaign's missions end on
// timed events, and the debriefing closes the menu itself.
int menuactive() { return config.menuactive != 0 && !(currentmission && !connected); }

// A new pilot record looks straight ahead: whatever the previous record's
// look keys left behind is not carried over.
void clearviewangles() {
    config.viewpitch = 0;
    config.viewheading = 0;
}

// A new craft for the local pilot: the view goes back to the cockpit.
void setchaseview(int on) { config.chaseview = on; }

// The status line a new pilot record starts with names the build.
const char *versiontext() { return versionstring; }

// The screenshot key's outcome, as the player reads it on the console.
void screenshotline(const char *text) { frontend.consoleprint(text); }

// A map's team-7 spheres become the team after this one (the map loader
// resolves it): the pilot's own choice, whatever the world's pilot holds now.
int configuredteam() { return config.team; }

void buildstartworld() {
    pilotsettings.vehicle = config.vehicle;
    pilotsettings.team = config.team;
    std::snprintf(pilotsettings.name, sizeof pilotsettings.name, "%s", config.pilotname);
    if (!initgamedata()) {
        // Without its map the world is empty space: a player who started the
        // client outside its data directory must be told where it looked.
        char here[4096];
        if (!getcwd(here, sizeof here)) std::snprintf(here, sizeof here, "%s", "the working directory");
        std::fprintf(stderr, "zornac: could not open the map %s in %s\n", startmapname, here);
        dprint("could not open the map %s in %s\n", startmapname, here);
    }
    // The login name may have replaced a pilot name never chosen.
    std::snprintf(config.pilotname, sizeof config.pilotname, "%.*s", int(sizeof config.pilotname) - 1,
                  pilotsettings.name);
}
