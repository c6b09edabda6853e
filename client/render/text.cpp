#include "client/render/text.h"

#include <GL/gl.h>

#include <cstdio>

// The font record of the GLUT library (freeglut), whose three Helvetica
// fonts are exported data. Unlike the classic GLUT tables it keeps one
// height and one origin for the whole font; each glyph is a width byte that
// is also its advance, then `height` rows of (width + 7) / 8 bytes, bottom
// row first. The library is never initialised: only these tables are read.
struct GlutBitmapFont {
    const char *name;
    int quantity;  // glyphs for codes 0 .. quantity - 1
    int height;
    const unsigned char **characters;
    float xorigin;
    float yorigin;
};

extern "C" {
extern const GlutBitmapFont fgFontHelvetica10;
extern const GlutBitmapFont fgFontHelvetica12;
extern const GlutBitmapFont fgFontHelvetica18;
}

namespace {

const GlutBitmapFont &fontof(int font) {
    switch (font) {
    case fonthelvetica12:
        return fgFontHelvetica12;
    case fonthelvetica18:
        return fgFontHelvetica18;
    default:
        return fgFontHelvetica10;
    }
}

// The glyph of a character, or null when the font has none. Characters are
// signed, so codes above 127 are negative and never index the table; the
// blank placeholders the library keeps for the control codes and DEL are no
// glyphs either, as in the fonts' original tables.
const unsigned char *glyphof(const GlutBitmapFont &font, char character) {
    int code = static_cast<signed char>(character);
    if (code < 32 || code == 127 || code >= font.quantity) return nullptr;
    return font.characters[code];
}

}  // namespace

void drawtext(int font, const char *text) {
    const GlutBitmapFont &f = fontof(font);
    GLint swapbytes, lsbfirst, rowlength, skiprows, skippixels, alignment;
    glGetIntegerv(GL_UNPACK_SWAP_BYTES, &swapbytes);
    glGetIntegerv(GL_UNPACK_LSB_FIRST, &lsbfirst);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowlength);
    glGetIntegerv(GL_UNPACK_SKIP_ROWS, &skiprows);
    glGetIntegerv(GL_UNPACK_SKIP_PIXELS, &skippixels);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);

    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (const char *c = text; *c; c++) {
        const unsigned char *glyph = glyphof(f, *c);
        if (!glyph) continue;
        glBitmap(glyph[0], f.height, f.xorigin, f.yorigin, glyph[0], 0.0f, glyph + 1);
    }
    glPixelStorei(GL_UNPACK_SWAP_BYTES, swapbytes);
    glPixelStorei(GL_UNPACK_LSB_FIRST, lsbfirst);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowlength);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, skiprows);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, skippixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

int textwidth(int font, const char *text) {
    const GlutBitmapFont &f = fontof(font);
    int width = 0;
    for (const char *c = text; *c; c++) {
        const unsigned char *glyph = glyphof(f, *c);
        if (glyph) width += glyph[0];
    }
    return width;
}

float flatroom(float x) {
    GLint viewport[4] = {0, 0, 640, 480};
    glGetIntegerv(GL_VIEWPORT, viewport);
    float pixelsperunit = viewport[2] > 0 ? float(viewport[2]) / 640.0f : 1.0f;
    return (640.0f - flatmargin - x) * pixelsperunit;
}

float centredstart(float x, float width) { return float(int(x) - int(width) / 2); }

float fitbitmapline(float x, int font, char *line, int shift) {
    auto width = [font](const char *s) { return float(textwidth(font, s)); };
    return fitflatline(x, line, width, shift);
}

void flattext(float x, float y, int font, const char *text) {
    char line[flatlinesize];
    std::snprintf(line, sizeof line, "%s", text);
    glRasterPos2f(fitbitmapline(x, font, line), y);
    drawtext(font, line);
}

void flatcentred(float x, float y, int font, const char *text) {
    flattext(centredstart(x, float(textwidth(font, text))), y, font, text);
}
