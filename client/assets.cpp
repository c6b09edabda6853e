#include "client/assets.h"

#include "client/client.h"
#include "client/config/pilotconfig.h"
#include "client/render/glsetup.h"
#include "client/input.h"
#include "client/media/movie.h"
#include "client/media/sound.h"
#include "client/render/models.h"
#include "client/worldlink.h"

// Settings in the order start-up has always taken them, then the start world;
// the movies, pictures, textures, animations, sound and models join this
// sequence as their loaders arrive.
void loadassets(int shipnum, int teamnum) {
    rawmousex = rawmousey = 0.0f;
    clicklatch = 0.0f;
    resetrunstate();
    readinput();
    drawloadingscreen();
    drawloadingscreen();
    drawloadingscreen();
    drawloadingscreen();
    openintromovie();
    loadpilotsettings();
    openmovies();
    drawloadingscreen();
    loadeffectblocks();
    drawloadingscreen();
    resetviewstate();
    initsound();
    loadmodels();
    drawloadingscreen();
    buildstartworld();
    applypilotoptions(shipnum, teamnum);
}
