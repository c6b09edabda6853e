#include "client/assets.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/client.h"
#include "client/config/pilotconfig.h"
#include "client/glsetup.h"
#include "client/input.h"

namespace {

// A pilot who never chose a name flies under the login name (the world's
// start takes this step once it arrives).
void takelogname() {
    const char* login = std::getenv("LOGNAME");
    if (login && std::strcmp(config.pilotname, "PILOT") == 0)
        std::snprintf(config.pilotname, sizeof config.pilotname, "%s", login);
}

}  // namespace

// Settings in the order start-up has always taken them; the movies, pictures,
// textures, animations, sound, models and the start world join this sequence
// as their loaders arrive.
void loadassets(int shipnum, int teamnum) {
    rawmousex = rawmousey = 0.0f;
    clicklatch = 0.0f;
    resetrunstate();
    readinput();
    drawloadingscreen();
    drawloadingscreen();
    drawloadingscreen();
    drawloadingscreen();
    loadpilotsettings();
    resetviewstate();
    takelogname();
    applypilotoptions(shipnum, teamnum);
}
