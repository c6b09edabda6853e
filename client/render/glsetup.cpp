#include "client/render/glsetup.h"
#include "client/render/models.h"
#include "client/render/pictures.h"
#include "client/render/texture.h"

#include <GL/gl.h>

#include "client/client.h"
#include "client/config/pilotconfig.h"
#include "client/render/text.h"
#include "platform/window.h"

#ifndef GL_RESCALE_NORMAL
#define GL_RESCALE_NORMAL 0x803A
#endif

float ambientcolour[4] = {0, 0, 0, 0};
float specularcolour[4] = {0, 0, 0, 0};
char loadinglines[loadingscreenlines][256];
uint8_t loadingstep = 0;
uint32_t intropicture = 0;
std::vector<uint8_t> headerimage;
int headerwidth = 0;
int headerheight = 0;

namespace {

// GL has lights 0 to 7: the sun and at most seven dynamic lights.
constexpr int gllights = 8;

void setuplights() {
    const float white[4] = {1, 1, 1, 1};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambientcolour);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specularcolour);
    glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, 0.0f);
    glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, 0.2f);
    glLightf(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, 0.0f);

    // The dynamic lights are green until the scene gives each its colour.
    const float black[4] = {0, 0, 0, 1};
    const float green[4] = {0, 5, 0, 1};
    const float origin[4] = {0, 0, 0, 1};
    int count = config.dynamiclights;
    if (count < 0) count = 0;
    if (count > gllights - 1) count = gllights - 1;
    for (int i = 0; i < count; i++) {
        GLenum light = GLenum(GL_LIGHT1 + i);
        glLightfv(light, GL_AMBIENT, black);
        glLightfv(light, GL_DIFFUSE, green);
        glLightfv(light, GL_SPECULAR, green);
        glLightfv(light, GL_POSITION, origin);
        glLightf(light, GL_CONSTANT_ATTENUATION, 0.0f);
        glLightf(light, GL_LINEAR_ATTENUATION, 0.96f);
        glLightf(light, GL_QUADRATIC_ATTENUATION, 0.0f);
        glDisable(light);
    }
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
}

void blending() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// Window pixels with y upward, centred on pixel centres.
void windowprojection() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-0.5, config.windowwidth - 0.5, -0.5, config.windowheight - 0.5, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void drawbannerquad() {
    glBindTexture(GL_TEXTURE_2D, loadingtexture);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.766f);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(1.0f, 0.766f);
    glVertex2f(128.0f, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(128.0f, 29.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(0.0f, 29.0f);
    glEnd();
}

}  // namespace

// The intro picture over the whole window and the header drawn at its top;
// a missing intro picture ends the program, a missing header is not drawn.
void loadloadingpictures() {
    textures[introtexture] = new Texture("intro.rgb", 0);
    intropicture = textures[introtexture]->name;
    glBindTexture(GL_TEXTURE_2D, intropicture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    int components = 0;
    if (!readrgbimage("header.rgb", &headerimage, &headerwidth, &headerheight, &components)) {
        headerimage.clear();
        headerwidth = headerheight = 0;
    }
}

void flatstate() {
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_FOG);
    glDisable(GL_POLYGON_SMOOTH);
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
}

void initglstate() {
    reservedisplaylists();
    glEdgeFlag(GL_FALSE);
    blending();
    glHint(GL_FOG_HINT, GL_DONT_CARE);
    glClearColor(0, 0, 0, 1);
    setuplights();
    if (config.gl12) {
        glDisable(GL_NORMALIZE);
        glEnable(GL_RESCALE_NORMAL);
    } else {
        glDisable(GL_AUTO_NORMAL);
        glEnable(GL_NORMALIZE);
    }
    glEnable(GL_POLYGON_SMOOTH);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glEnable(GL_TEXTURE_2D);
    blending();
    const float black[4] = {0, 0, 0, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
    glMaterialf(GL_FRONT, GL_SHININESS, 128.0f);
}

void drawloadingscreen() {
    if (config.gl12) glDisable(GL_RESCALE_NORMAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_FOG);
    glDisable(GL_POLYGON_SMOOTH);
    glDisable(GL_LIGHTING);
    windowprojection();
    // The intro picture covers the window; without it the lines stand on black.
    glClear(GL_COLOR_BUFFER_BIT);

    float w = float(config.windowwidth), h = float(config.windowheight);
    if (intropicture) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, intropicture);
        glColor4f(1, 1, 1, 1);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 1);
        glVertex2f(0, h);
        glTexCoord2f(1, 1);
        glVertex2f(w, h);
        glTexCoord2f(1, 0);
        glVertex2f(w, 0);
        glTexCoord2f(0, 0);
        glVertex2f(0, 0);
        glEnd();
    }

    glColor4f(1, 1, 1, 1);
    glDisable(GL_TEXTURE_2D);
    if (headerwidth > 0 && headerheight > 0 && headerimage.size() >= size_t(headerwidth) * size_t(headerheight) * 4) {
        glRasterPos2i(20, config.windowheight - 45);
        glDrawPixels(headerwidth, headerheight, GL_RGBA, GL_UNSIGNED_BYTE, headerimage.data());
    }

    glColor3f(1, 1, 0);
    // However often start-up calls, the screen has only its 18 lines.
    int lines = loadingstep < loadingscreenlines ? loadingstep : loadingscreenlines;
    for (int i = 0; i < lines; i++) {
        glRasterPos2i(80, config.windowheight - 60 - 15 * i);
        drawtext(fonthelvetica12, loadinglines[i]);
    }

    glEnable(GL_TEXTURE_2D);
    if (loadingstep < 255) loadingstep++;
    flipscreen();
    // Start-up takes seconds: a close or a termination asked for meanwhile
    // ends the program here, between two steps, rather than after them.
    if (platform::quitpending()) shutdown();
    endifquit();
}

void releaseheaderimage() {
    headerimage.clear();
    headerimage.shrink_to_fit();
    headerwidth = headerheight = 0;
}

void drawloadingbanner() {
    // Without its picture the banner would be a white box.
    if (!loadingtexture) return;
    flatstate();
    windowprojection();
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    // Drawn into both buffers, so the banner stays whichever one is shown.
    drawbannerquad();
    flipscreen();
    drawbannerquad();
    flipscreen();
}
