// Bitmap text: the Helvetica 10, 12 and 18 point fonts whose glyphs the
// GLUT library carries as data, drawn with glBitmap at the raster position;
// and the placing of a line of text in the flat pass, shared by every line
// the HUD, the chat, the console, the scoreboard and the menu's status line
// draw.
#pragma once

#include <cstddef>
#include <cstring>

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

// Lines in the flat pass, which spreads 640 x 480 units over the viewport.
// GL drops a whole bitmap string whose raster position lies off the screen,
// so a line centred on x 320 that is wider than the screen would vanish: a
// line starts no further left than the margin instead, and is cut, whole
// characters at a time, where it would pass the right edge less the margin.
//
// glBitmap (and FTGL's bitmap faces) draw and advance in window pixels, not
// units. Placing keeps the HUD's rule of taking a window pixel for a unit
// (a centred line in a window other than 640 wide sits where it always
// has), but the cut reads the viewport, so it falls at the window's own
// right edge at any size: a line that fits a wide window is never cut, and
// a narrow window cuts a line before GL would clip it mid-character.
constexpr float flatmargin = 4.0f;  // units
// Longer than any line the HUD, the front end or the scoreboard keeps, so
// only the width ever cuts a line.
constexpr size_t flatlinesize = 512;

// The window pixels a line starting at x (units) has before the cut at the
// right edge.
float flatroom(float x);
// The start of a line `width` window pixels wide centred on x, a pixel
// taken for a unit as the HUD has always centred.
float centredstart(float x, float width);

// Moves a start left of the margin to the margin and cuts `line` (in place)
// to what fits from there; `measure(text)` gives a text's width in window
// pixels in the face that draws it. The line goes on `shift` window pixels
// right of x (where another text ended). Returns the start.
template <typename Measure>
float fitflatline(float x, char *line, const Measure &measure, int shift = 0) {
    if (x < flatmargin) x = flatmargin;
    float room = flatroom(x) - float(shift);
    size_t n = std::strlen(line);
    while (n > 0 && measure(line) > room) line[--n] = '\0';
    return x;
}
// The same for a bitmap font: `line` (at most flatlinesize bytes) cut for
// `font`.
float fitbitmapline(float x, int font, char *line, int shift = 0);

// A line in a bitmap font at (x, y) of the flat pass, placed and cut as
// above, at the current colour.
void flattext(float x, float y, int font, const char *text);
// The same, centred on x.
void flatcentred(float x, float y, int font, const char *text);
