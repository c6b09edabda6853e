// The front end's pictures on the GL side: the menu picture with its
// highlighted band (texture slot 13 of the front end), the vehicle's
// platform picture (slot 14) and the scrolling strip that can replace the
// menu picture, all in the texture table's slots. Each is read whole from
// its ".ttx" file before it is uploaded; a menu picture that cannot be read
// shows dark, a missing platform picture leaves the slot as it was.
#pragma once
#include <cstdint>

// Reads "menu%d-0.ttx" and "menu%d-1.ttx" and uploads the first with the
// item's band of rows taken from the second. Result 1 when both were read.
int showmenupicture(int menu, int item);
// Reads "pform%d.ttx" into the platform picture. Result 1 when read.
int showplatformpicture(int vehicle);
// The scrolling strip: opens the file and uploads its first 256 rows.
int openstrip(const char *file);
// One scroll step: the rows move up by one and the next row of the file
// comes in at the bottom; at the file's end it starts over from `restart`.
void stepstrip(const char *restart);
void closestrip();
// The GL names of the pictures (0 before the first upload).
uint32_t menutexturename();
uint32_t platformtexturename();
// The menu picture's pixels as uploaded (256 x 256 RGB, rows from the
// bottom), for the tests.
const uint8_t *menupicturepixels();
// The scissor test off, its box the whole window (the closing crawl
// switches it on).
void scissoroff();
// The whole window cleared in both buffers of the double-buffered window
// (the one cleared first is shown meanwhile), the scissor test off: what a
// frame drawn only in the letterbox's band leaves dark around it.
void clearwholewindow();
// The closing crawl's letterbox: the band between the lower 5/24 and the
// upper 5/24 of the window, the scissor test on.
void scissorletterbox();
