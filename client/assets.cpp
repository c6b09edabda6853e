#include "client/assets.h"

#include "client/client.h"
#include "client/config/pilotconfig.h"
#include "client/glsetup.h"
#include "client/input.h"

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
    applypilotoptions(shipnum, teamnum);
}
