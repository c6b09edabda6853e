#include "client/assets.h"

#include <GL/gl.h>

#include "client/client.h"
#include "client/config/pilotconfig.h"
#include "client/render/glsetup.h"
#include "client/input.h"
#include "client/render/models.h"
#include "client/render/pictures.h"
#include "client/render/texture.h"
#include "client/worldlink.h"

// Settings in the order start-up has always taken them, the effect
// textures, pictures and texture table, then the start world; the movies,
// animations, sound and models join this sequence as their loaders arrive.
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
    drawloadingscreen();
    loadeffecttextures();
    loadpictures();
    loadtexturetable();
    drawloadingscreen();
    // The effect animations' place: their screen line keeps the count.
    drawloadingscreen();
    drawloadingscreen();
    drawloadingscreen();
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    resetviewstate();
    drawloadingscreen();
    drawloadingscreen();
    loadmodels();
    drawloadingscreen();
    buildstartworld();
    applypilotoptions(shipnum, teamnum);
}
