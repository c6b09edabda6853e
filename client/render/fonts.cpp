#include "client/render/fonts.h"

#include <FTGL/ftgl.h>
#include <cstdio>

#include "client/config/dprint.h"

FTFont *hanzfont = nullptr;
FTFont *arialfont = nullptr;
FTFont *robotypefont = nullptr;

namespace {

int faceopens(const char *name) {
    std::FILE *f = std::fopen(name, "rb");
    if (!f) return 0;
    std::fclose(f);
    return 1;
}

// FreeType opens the face and FTGL makes the font from it in one step; a
// face that is missing and a font that fails are told apart for the log.
template <class Font>
FTFont *openfont(const char *name, unsigned points) {
    if (!faceopens(name)) {
        dprint("unable to open ttf file\n");
        return nullptr;
    }
    FTFont *font = new Font(name);
    if (font->Error() || !font->FaceSize(points)) {
        dprint("unable to create bitmapped font\n");
        delete font;
        return nullptr;
    }
    return font;
}

}  // namespace

void openfonts() {
    hanzfont = openfont<FTPolygonFont>("hanz.ttf", 14);
    arialfont = openfont<FTPolygonFont>("arial.ttf", 9);
    robotypefont = openfont<FTBitmapFont>("robotype.ttf", 14);
}

void closefonts() {
    delete hanzfont;
    delete arialfont;
    delete robotypefont;
    hanzfont = arialfont = robotypefont = nullptr;
}
