#include "client/assets.h"

#include <GL/gl.h>

#include <ctime>

#include "client/config/pilotconfig.h"
#include "client/render/glsetup.h"
#include "client/input/input.h"
#include "client/input/forcefeedback.h"
#include "client/input/joystick.h"
#include "client/media/movie.h"
#include "client/media/music.h"
#include "client/media/sound.h"
#include "client/render/models.h"
#include "client/render/pictures.h"
#include "client/render/texture.h"
#include "client/startup.h"
#include "client/worldlink.h"
#include "world/random.h"

void seedrandomfromclock() { zsrand(unsigned(std::time(nullptr))); }

// Settings in the order start-up has always taken them, the effect
// textures, pictures and texture table, then the start world; the movies,
// animations, sound and models in the places start-up has always given
// them, and the music as soon as the mixer it plays through is open.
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
    joystickmodeatstart();
    usewindowsize();
    openmovies();
    drawloadingscreen();
    loadeffecttextures();
    loadpictures();
    loadtexturetable();
    drawloadingscreen();
    loadeffectblocks();
    drawloadingscreen();
    drawloadingscreen();
    drawloadingscreen();
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    resetviewstate();
    drawloadingscreen();
    drawloadingscreen();
    initforcefeedback();
    initsound();
    seedrandomfromclock();
    // The menus' piece, once, now that the mixer it plays through is open
    // (asked for earlier it went nowhere and the intro ran in silence);
    // nothing plays without the disc or `cdmusic`.
    musicplayer.play(musicstarttrack, musicstarttrack, 0);
    drawloadingscreen();
    loadmodels();
    drawloadingscreen();
    buildstartworld();
    applypilotoptions(shipnum, teamnum);
}
