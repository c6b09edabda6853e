// The start world, built once when the program starts.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "world/flag.h"
#include "world/hooks.h"
#include "world/mapfile.h"
#include "world/player.h"
#include "world/random.h"
#include "world/tables.h"
#include "world/vehicles.h"
#include "world/worldstep.h"

PilotSettings pilotsettings = {0, defaultteam, "PILOT"};

namespace {

// The "Environment" pseudo-pilot: the killer of every death no pilot caused.
constexpr int environmentclass = 9;
constexpr const char *environmentname = "Environment";

// A pilot who never chose a name flies under the login name, cut to the
// name field's width.
void takeloginname() {
    const char *login = std::getenv("LOGNAME");
    if (!login || std::strcmp(pilotsettings.name, unnamedpilot) != 0) return;
    std::snprintf(pilotsettings.name, loginnamelength + 1, "%s", login);
}

int firstfreeslot() {
    for (int slot = firstpilot; slot <= lastpilot; slot++)
        if (!players[slot]) return slot;
    return 0;
}

void fillspherepoints() {
    for (auto &point : spherepoints)
        for (float &c : point) c = float(zrand() % 200 - 100) * 0.01f;
}

}  // namespace

int initgamedata() {
    fillvehicletables();
    worldhooks.loadingline();
    worldhooks.startmapchosen(startmapname);
    gametime = 0;
    for (int n = 0; n < numflags; n++) {
        flags[n].setteam(n);
        flags[n].setposition(0.0f, 0.0f, 0.0f, 0);
    }
    int loaded = loadmap(startmapname);
    worldhooks.loadingline();

    int slot = firstfreeslot();
    if (slot != 0) {
        myid = int8_t(slot);
        createplayer(slot, validclass(pilotsettings.vehicle) ? pilotsettings.vehicle : 0);
        takeloginname();
        players[slot]->setname(pilotsettings.name);
        players[slot]->setteam(pilotsettings.team);
    }

    createplayer(0, environmentclass);
    players[0]->setname(environmentname);
    players[0]->setsphere(0);
    fillspherepoints();
    return loaded;
}
