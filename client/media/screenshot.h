// Screenshots: the window's picture read from the frame buffer and written
// as an RGB TIFF with libtiff, and the screenshot key's numbered files.
#pragma once

// The key's description and compression (5, LZW).
constexpr const char *screenshotdescription = "ZORNA screen shot";
constexpr int screenshotcompression = 5;
// How far past `shotnumber` the key looks for a free file name.
constexpr int screenshotsearch = 10000;
// File numbers run from 0 to one below this, then start again at 0.
constexpr int screenshotlimit = 100000000;

// Writes the rectangle of the current frame buffer, top row first. The file
// is created anew: an existing file of that name is left alone and the
// result is 1, as it is when the file cannot be made or a row not written.
// 0 when written.
int writescreenshot(const char *filename, const char *description, int x, int y, int width, int height,
                    int compression);

// The screenshot key: the whole window into the first "zorscn%d.tif" from
// `shotnumber` on at which nothing stands yet (no file, no link even if it
// leads nowhere, no pipe or folder), `shotnumber` moved past it, and
// the outcome on the console and in the debug output. Returns
// writescreenshot's result (1 also when no free name was found).
int takescreenshot(int width, int height);

// The console's line (filled with the client's seams); until then the
// outcome goes to the debug output only.
extern void (*screenshotconsoleline)(const char *text);
