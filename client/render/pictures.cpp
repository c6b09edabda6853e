// Effect textures and the start-up pictures.
#include "client/render/pictures.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

#include "client/config/pilotconfig.h"
#include "client/render/distress.h"
#include "client/render/texture.h"

// These names stay 0 until the loaders below fill them. The effect names among them are also the
// targets of animateeffects, which overwrites the pixels in place and keeps the name.
uint32_t plasmatexture, ringtexture, porttexture, nuketexture, nuketexture2;
uint32_t hudtexture, hivetexture, hivewtexture, emptexture, novatexture;
uint32_t keymenutexture1, keymenutexture2, demologotexture, loadingtexture, buttonstexture, striptexture;

namespace {

// A missing effect picture and a failed mipmap build end the program with
// status -1; a missing picture with 1, so a script sees the failure.
constexpr int effectfailstatus = -1;
constexpr int picturefailstatus = 1;

// Leaves the new texture bound. The level must be exactly effectsize square, because uploadframe
// later replaces its full 64 x 64 area with glTexSubImage2D, which cannot resize or create a
// level.
void loadeffect(const char *file, uint32_t *name, GLint wrap, GLint envmode) {
    glGenTextures(1, name);
    glBindTexture(GL_TEXTURE_2D, *name);
    SgiImage img;
    std::vector<uint8_t> rgba;
    // The image is converted only after a successful read; a failure of either step takes the same
    // exit with status -1.
    if (!readsgi(file, &img) || !makeeffectimage(img, &rgba)) missingpicture(file, effectfailstatus);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, config.textureformat, effectsize, effectsize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba.data());
    // One level is uploaded, so the filter must be one without mipmaps; GL's default minifying
    // filter would leave the texture incomplete and untextured.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // The environment mode belongs to the texture unit, not to this texture, so the last call
    // wins: once loadpictures has run, GL_MODULATE is in force.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, envmode);
}

// Keeps the picture's own size, unlike loadeffect, and picks the filter to match the levels it
// uploads.
void loadpicture(const char *file, uint32_t *name, int mipmaps, GLint wrap) {
    glGenTextures(1, name);
    glBindTexture(GL_TEXTURE_2D, *name);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0, components = 0;
    if (!readrgbimage(file, &rgba, &w, &h, &components)) missingpicture(file, picturefailstatus);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (mipmaps) {
        // Without a current context the mipmap build is skipped and does not count as a failure.
        if (glcontextcurrent() && !uploadmipmaps(config.textureformat, w, h, 4, rgba.data())) {
            fprintf(stderr, "zornac: cannot build the mipmaps of \"%s\"\n", file);
            std::exit(effectfailstatus);
        }
        // The configured filter may need mipmaps, so it is applied just on the branch that built
        // them.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, config.minfilter);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, config.textureformat, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

}  // namespace

// The output is cleared before the conversion, so a result of 0 leaves it empty.
int makeeffectimage(const SgiImage &img, std::vector<uint8_t> *rgba) {
    std::vector<uint8_t> rgb;
    rgba->clear();
    if (!convertsgi(img, 3, effectsize, effectsize, &rgb)) return 0;
    rgba->resize(size_t(effectsize) * effectsize * 4);
    for (size_t i = 0; i < size_t(effectsize) * effectsize; i++) {
        uint8_t r = rgb[i * 3], g = rgb[i * 3 + 1], b = rgb[i * 3 + 2];
        // Pixel (30, 30, 40) sums to 100 and gets alpha 26, which is kept; a sum of 70 gives 18,
        // under the floor of 20, and becomes 0. White reaches only about 204, so no pixel is fully
        // opaque.
        int alpha = int((r + g + b) * 0.8 * (1.0 / 3.0));
        (*rgba)[i * 4] = r;
        (*rgba)[i * 4 + 1] = g;
        (*rgba)[i * 4 + 2] = b;
        (*rgba)[i * 4 + 3] = uint8_t(alpha < effectalphafloor ? 0 : alpha);
    }
    return 1;
}

// The nuke picture is loaded under two names because animateeffects feeds them different frame
// blocks, nuke and splode.
void loadeffecttextures() {
    loadeffect("plasma0000.rgb", &plasmatexture, GL_REPEAT, GL_MODULATE);
    loadeffect("ring0000.rgb", &ringtexture, GL_CLAMP, GL_MODULATE);
    loadeffect("port0000.rgb", &porttexture, GL_CLAMP, GL_MODULATE);
    loadeffect("nuke0000.rgb", &nuketexture, GL_REPEAT, GL_DECAL);
    loadeffect("nuke0000.rgb", &nuketexture2, GL_REPEAT, GL_DECAL);
}

void loadpictures() {
    loadpicture("HUD.rgb", &hudtexture, 1, GL_REPEAT);
    loadpicture("hive.rgb", &hivetexture, 1, GL_CLAMP);
    loadpicture("hivew.rgb", &hivewtexture, 1, GL_CLAMP);
    loadpicture("EMP.rgb", &emptexture, 1, GL_REPEAT);
    loadpicture("keymenu1.rgb", &keymenutexture1, 0, GL_CLAMP);
    loadpicture("keymenu2.rgb", &keymenutexture2, 0, GL_CLAMP);
    loadpicture("demologo.rgb", &demologotexture, 0, GL_CLAMP);
    loadpicture("loading.rgb", &loadingtexture, 0, GL_CLAMP);
    loadpicture("buttons.rgb", &buttonstexture, 0, GL_CLAMP);
    loadpicture("nova2.rgb", &novatexture, 1, GL_CLAMP);
    glGenTextures(1, &noisetexture);
    glBindTexture(GL_TEXTURE_2D, noisetexture);
    makenoisetexture();
    // The same picture as novatexture, under a second name without mipmaps and with plain linear
    // filtering.
    loadpicture("nova2.rgb", &striptexture, 0, GL_CLAMP);
}
