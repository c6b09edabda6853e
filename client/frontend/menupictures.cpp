#include "client/frontend/menupictures.h"

#include <GL/gl.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "client/client.h"
#include "client/config/dprint.h"
#include "client/config/pilotconfig.h"
#include "client/frontend/frontendlimits.h"
#include "client/render/texture.h"
#include "formats/bytereader.h"

namespace {

uint8_t menupixels[menupicturebytes];
uint8_t stripbuffer[striprows * striprowbytes];
gzFile slidestream = nullptr;

// Selects a slot of the texture table; 0 before the table is loaded.
int selectslot(int slot) {
    if (!textures[slot]) return 0;
    textures[slot]->select();
    return 1;
}

// One 256 x 256 level into the front picture's slot; its smaller levels are
// never sampled.
void upload(const uint8_t *pixels, int rgba) {
    if (!selectslot(fronttexture)) return;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, rgba ? GL_RGBA : GL_RGB, 256, 256, 0, rgba ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE,
                 pixels);
}

// Reads a picture file whole into out; a short or missing one leaves zeros,
// and the log says which file and why.
int readpicture(const char *file, uint8_t *out) {
    std::vector<uint8_t> bytes;
    std::memset(out, 0, menupicturebytes);
    int failure = 0;
    if (!readgzipfile(file, &bytes, menupicturebytes, &failure)) {
        dprint("menu picture: %s, not shown\n", notreadwhy(file, failure, "a menu picture").c_str());
        return 0;
    }
    if (bytes.size() != size_t(menupicturebytes)) {
        dprint("menu picture: %s holds fewer than %d bytes, not shown\n", file, menupicturebytes);
        return 0;
    }
    std::memcpy(out, bytes.data(), menupicturebytes);
    return 1;
}

int readrow(uint8_t *row) { return slidestream ? gzread(slidestream, row, striprowbytes) : 0; }

}  // namespace

int showmenupicture(int menu, int item) {
    char name[64];
    static uint8_t highlighted[menupicturebytes];
    std::snprintf(name, sizeof name, "menu%d-0.ttx", menu);
    int ok = readpicture(name, menupixels);
    std::snprintf(name, sizeof name, "menu%d-1.ttx", menu);
    ok = readpicture(name, highlighted) && ok;
    int band = menuitemsmax - 1 - item;
    if (band >= 0 && band < menuitemsmax) {
        size_t row = size_t(band) * menubandrows * 256 * 3;
        std::memcpy(menupixels + row, highlighted + row, size_t(menubandrows) * 256 * 3);
    }
    upload(menupixels, 0);
    return ok;
}

int showplatformpicture(int vehicle) {
    char name[64];
    std::snprintf(name, sizeof name, "pform%d.ttx", vehicle);
    if (!selectslot(introtexture)) return 0;
    // One level: the slot's smaller levels still hold the loading picture.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    return loadttx0(name) == menupicturebytes;
}

int openstrip(const char *file) {
    closestrip();
    std::memset(stripbuffer, 0, sizeof stripbuffer);
    slidestream = gzopenregular(file);
    if (!slidestream) {
        dprint("slide: %s, not shown\n", notreadwhy(file, gzipnotopened, "a slide").c_str());
        return 0;
    }
    for (int r = 0; r < striprows; r++)
        if (readrow(stripbuffer + size_t(r) * striprowbytes) != striprowbytes) break;
    upload(stripbuffer, 1);
    return 1;
}

void stepstrip(const char *restart) {
    std::memmove(stripbuffer, stripbuffer + striprowbytes, size_t(striprows - 1) * striprowbytes);
    uint8_t *last = stripbuffer + size_t(striprows - 1) * striprowbytes;
    if (readrow(last) != striprowbytes) {
        // The picture loops: the file starts over with a full page.
        closestrip();
        slidestream = gzopenregular(restart);
        for (int r = 0; r < striprows; r++)
            if (readrow(stripbuffer + size_t(r) * striprowbytes) != striprowbytes) break;
    }
    upload(stripbuffer, 1);
}

void closestrip() {
    if (slidestream) gzclose(slidestream);
    slidestream = nullptr;
}

uint32_t menutexturename() { return textures[fronttexture] ? textures[fronttexture]->name : 0; }
uint32_t platformtexturename() { return textures[introtexture] ? textures[introtexture]->name : 0; }
const uint8_t *menupicturepixels() { return menupixels; }
void scissoroff() {
    glScissor(0, 0, config.windowwidth, config.windowheight);
    glDisable(GL_SCISSOR_TEST);
}

void clearwholewindow() {
    scissoroff();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    flipscreen();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void scissorletterbox() {
    // Whole fifths of twelve: 0.2083 * 480 in floating point falls a hair
    // short of the 100 that 5/24 of 480 is.
    int h = config.windowheight;
    glScissor(0, h * 5 / 24, config.windowwidth, h - h * 5 / 12);
    glEnable(GL_SCISSOR_TEST);
}
