// Frames per second of the cockpit HUD alone, drawn over a cleared screen at
// 640 x 480 with the game's own pictures: a target ahead with its name tag
// and fire advice, both message lines, the status line, every read-out and
// the score, so every HUD text and window of the HUD picture is drawn.
#include <GL/gl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "client/config/pilotconfig.h"
#include "client/seams.h"
#include "client/hud/hud.h"
#include "client/hud/messages.h"
#include "client/render/camera.h"
#include "client/render/pictures.h"
#include "tests/gl/glharness.h"
#include "world/hooks.h"
#include "world/player.h"
#include "world/rock.h"
#include "world/tables.h"
#include "world/vehicles.h"

namespace {

// Read from the steady clock, so a change of the system time during a run cannot bend the result.
double seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Gives the same colour whatever the team, as the HUD asks for it through the
// worldhooks.teamcolour hook.
void green(int, float *rgb) {
    rgb[0] = 0.2f;
    rgb[1] = 0.9f;
    rgb[2] = 0.3f;
}

Player *pilot(int slot, const char *name, float x, float z) {
    createplayer(slot, 3);
    Player *p = players[slot];
    p->setsphere(1);
    p->setteam(2);
    p->setname(name);
    positions[slot].x = x;
    positions[slot].z = z;
    return p;
}

}  // namespace

int main(int argc, char **argv) {
    int frames = argc > 1 ? std::atoi(argv[1]) : 2000;
    // atoi gives 0 for a word that is no number, so that and negative counts fall back to 2000;
    // the averages below divide by it.
    if (frames <= 0) frames = 2000;
    if (!glharness::glopen(640, 480)) {
        std::fprintf(stderr, "hud_bench: no off-screen GL context\n");
        return 1;
    }
    fillvehicletables();
    setconfigdefaults();
    config.windowwidth = 640;
    config.windowheight = 480;
    config.showpointer = 0;
    worldhooks.teamcolour = green;
    fillfrontendseams();
    spheres[1] = new Sphere;
    spheres[1]->radius = 3000.0f;
    spheres[1]->shape = shapeball;
    spheres[1]->entry = sphereentry(1);
    // Counts index 0 too, though only sphere 1 is made here.
    numspheres = 2;
    myid = 1;
    myspherenum = 1;
    // Set before the messages, which are stamped with it. It stands still during the run, so they
    // never grow old and every frame draws both lines.
    gametime = 10000;
    Player *me = pilot(1, "Ardent", 0.0f, 0.0f);
    me->ship.forward = Vector(0, 0, -1);
    me->ship.up = Vector(0, 1, 0);
    me->energy = 40.0f;
    me->speed = 0.2f;
    me->hudlevel = 1.0f;
    me->secondary = 1;
    me->inventory[1] = 6;
    // The nose points along -z, so 5 across and 60 ahead is about 4.8 degrees off it, near enough
    // for a target lock.
    pilot(5, "Vesna", 5.0f, -60.0f);
    me->target = 5;
    hudmessage("Vesna", "Flag taken");
    // The newer message takes the first line and moves the one before it to the second.
    hudmessage("Server", "Welcome to the arena");
    std::snprintf(me->status, sizeof me->status, "ZORNA - press 'H' for help");
    if (chdir(ZORNA_DATA_DIR) != 0) return 1;
    // Needs the GL context opened above and the data folder as the current directory.
    loadpictures();
    auto frame = [me] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        hudview(*me);
        beginhud();
        drawcockpithud(*me);
        finishhud();
        // Waits until the drawing is done, so the time covers the rendering and not just the
        // queuing of commands.
        glFinish();
    };
    // Twenty untimed frames first, so one-time costs of the first draws stay out of the average.
    for (int i = 0; i < 20; i++) frame();
    double start = seconds();
    for (int i = 0; i < frames; i++) frame();
    double took = seconds() - start;
    std::printf("renderer: %s\n", glharness::renderername());
    // For example, 2000 frames in 4 s print as 500.0 frames per second and 2.000 ms a frame.
    std::printf("cockpit HUD: %.1f frames per second, %.3f ms a frame (%d frames)\n", frames / took,
                took * 1000.0 / frames, frames);
    return 0;
}
