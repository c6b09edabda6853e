// Bitmap text: the Helvetica 10, 12 and 18 point fonts whose glyphs the
// GLUT library carries as data, drawn with glBitmap at the raster position.
#pragma once

// The font ids, the numbers GLUT gives its bitmap fonts; any other id draws
// in the 10-point font.
constexpr int fonthelvetica10 = 6;
constexpr int fonthelvetica12 = 7;
constexpr int fonthelvetica18 = 8;

// Draws the text at the current raster position, advancing it glyph by
// glyph. Characters the font has no glyph for (codes above 127 among them)
// are skipped. The pixel-unpack state is left as it was found.
void drawtext(int font, const char *text);
// The width in pixels drawtext advances over the same text.
int textwidth(int font, const char *text);
