// Frames per second of the busiest in-flight scene of "m2.map" (62 pilots,
// every effect, 640 x 480) next to a plain scene of 50 lit, fogged display
// lists, in the same run and context, so the ratio says what the game's own
// drawing costs over what the renderer does anyway.
#include <GL/gl.h>
#include <GL/glu.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "client/config/pilotconfig.h"
#include "client/render/scene.h"
#include "tests/client/scenefixture.h"
#include "tests/gl/glharness.h"
#include "world/player.h"
#include "world/tables.h"

namespace {

constexpr int width = 640;
constexpr int height = 480;
constexpr int rocklist = 13;

double seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// 50 rocks in a ring, lit by the sun and fogged, as a plain GL program
// would draw them.
void plainframe(int frame) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60.0, double(width) / height, 1.0, 400.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0.1f, 0.1f, 0.2f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const float sun[4] = {-4, -1, 1, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, sun);
    const float fog[4] = {0.1f, 0.1f, 0.2f, 1.0f};
    glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_END, 200.0f);
    glFogfv(GL_FOG_COLOR, fog);
    glEnable(GL_NORMALIZE);
    for (int i = 0; i < 50; i++) {
        glPushMatrix();
        glRotatef(float(i) * 7.2f + float(frame), 0, 1, 0);
        glTranslatef(0, float(i % 5) * 6.0f - 12.0f, -60.0f - float(i % 7) * 10.0f);
        glScalef(4, 4, 4);
        glCallList(rocklist);
        glPopMatrix();
    }
    glDisable(GL_FOG);
}

template <typename Draw>
double framespersecond(int frames, Draw draw) {
    for (int i = 0; i < 10; i++) draw(i);
    glFinish();
    double start = seconds();
    for (int i = 0; i < frames; i++) {
        draw(i);
        glFinish();  // a swap waits for the frame in the same way
    }
    return frames / (seconds() - start);
}

}  // namespace

int main(int argc, char **argv) {
    int frames = argc > 1 ? std::atoi(argv[1]) : 300;
    if (frames <= 0) frames = 300;
    if (!openscene(width, height) || !buildscene(7, 62, 400)) {
        std::fprintf(stderr, "scene_bench: no context or no map\n");
        return 1;
    }
    setsceneview(viewchase);
    alleffects();
    int local = 0;
    for (int slot = firstpilot; slot <= lastpilot; slot++)
        local += players[slot] && players[slot]->spherenum == myspherenum;
    double busy = framespersecond(frames, [](int i) {
        if (i % 60 == 0) alleffects();
        sceneframe();
    });
    double plain = framespersecond(frames, plainframe);
    std::printf("renderer: %s\n", glharness::renderername());
    std::printf("busiest m2 scene (62 pilots, %d in view's sphere, every effect): %.1f fps\n", local, busy);
    std::printf("plain scene (50 lit fogged display lists): %.1f fps\n", plain);
    std::printf("ratio busy / plain: %.2f\n", busy / plain);
    return 0;
}
