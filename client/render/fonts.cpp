#include "client/render/fonts.h"

#include <FTGL/ftgl.h>

#include "client/config/dprint.h"
#include "platform/readablefile.h"

FTFont *hanzfont = nullptr;
FTFont *arialfont = nullptr;
FTFont *robotypefont = nullptr;

namespace {

// FreeType opens the face by its name; a FIFO there would hold it.
int faceopens(const char *name) {
    int fd = platform::openregularfile(name);
    if (fd < 0) return 0;
    close(fd);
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
