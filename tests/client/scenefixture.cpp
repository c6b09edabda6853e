#include "tests/client/scenefixture.h"

#include <GL/gl.h>
#include <unistd.h>

#include "client/seams.h"
#include "client/config/pilotconfig.h"
#include "client/render/camera.h"
#include "client/render/glsetup.h"
#include "client/render/lights.h"
#include "client/render/models.h"
#include "client/render/pictures.h"
#include "client/render/scene.h"
#include "client/render/texture.h"
#include "tests/gl/glharness.h"
#include "tests/world/battle.h"
#include "world/hooks.h"
#include "world/player.h"
#include "world/tables.h"

int openscene(int width, int height) {
    if (!glharness::glopen(width, height)) return 0;
    // The client's own start-up settings (texture format, filters, ...)
    // before the few this scene fixes; every view mode off, as start-up
    // leaves them (an earlier test may have left the orbit view on).
    setconfigdefaults();
    resetviewstate();
    config.windowwidth = width;
    config.windowheight = height;
    config.dynamiclights = 4;
    config.fog = 1;
    config.ambient = 0.2f;
    config.gl12 = 1;
    config.dualpass = 1;
    config.particleexhaust = 0;
    config.animatetextures = 1;
    config.cameradistance = 25;
    config.menuactive = 0;
    config.paused = 0;
    char here[4096];
    if (!getcwd(here, sizeof here) || chdir(ZORNA_DATA_DIR) != 0) return 0;
    initglstate();
    loadmodels();
    loadtexturetable();
    loadeffecttextures();
    loadpictures();
    return chdir(here) == 0;
}

int buildscene(unsigned seed, int pilots, int frames) {
    BattleOptions options;
    options.mappath = datamap("m2.map");
    options.seed = seed;
    options.pilots = pilots;
    // The client's render seams before the world is built, as start-up
    // fills them: the pilots take their teams' textures and the spheres
    // their skins from them, whatever an earlier test left in the hooks.
    resethooks();
    fillrenderseams();
    if (!buildbattle(options)) return 0;
    myid = 1;
    config.viewslot = 1;
    for (int i = 0; i < frames; i++) stepbattle();
    if (!players[myid]) return 0;
    myspherenum = players[myid]->spherenum;
    resetcamera();
    nextframeprojection();
    return 1;
}

void setsceneview(SceneView view) {
    config.chaseview = view == viewchase;
    config.flybyview = view == viewflyby;
    config.orbitview = view == vieworbit;
    config.spintarget = 0;
    players[myid]->selectmodels(view != viewcockpit);
    for (int i = 0; i < 30; i++) sceneframe();
}

void alleffects() {
    int n = 0;
    for (int slot = firstpilot; slot <= lastpilot; slot++) {
        Player *p = players[slot];
        if (!p || slot == myid) continue;
        switch (n++ % 7) {
        case 0:
            if (p->deathtimer == 0.0f) p->die();
            p->deathtimer = 30.0f;
            break;
        case 1:
            if (p->deathtimer == 0.0f) p->die();
            p->deathtimer = 64.0f;
            break;
        case 2:
            p->hitflash = 0.6f;
            break;
        case 3:
            p->carriedflag = 1 + slot % 6;
            p->flagcolour[0] = 1.0f;
            p->flagcolour[1] = 0.5f;
            break;
        case 4:
            p->disabledfor = 500;
            p->disabledsince = gametime;
            break;
        default:
            p->ship.fireshell();
            break;
        }
    }
}

void sceneframe() {
    renderscene();
    stepbattle();
    myspherenum = players[myid] ? players[myid]->spherenum : myspherenum;
    animateeffects();
}
