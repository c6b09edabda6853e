// The three TrueType faces of the HUD and the front end.
#pragma once

class FTFont;

extern FTFont *hanzfont;      // "hanz.ttf", filled polygons, 14 point
extern FTFont *arialfont;     // "arial.ttf", filled polygons, 9 point
extern FTFont *robotypefont;  // "robotype.ttf", bitmap, 14 point

// Opens the faces in the working directory; a face that does not open is
// logged and left out.
void openfonts();
void closefonts();
