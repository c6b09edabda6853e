// The pictures start-up uploads itself: the five animated effect textures
// and the HUD, menu and logo pictures, each a GL texture name the drawing
// code binds directly.
#pragma once
#include <cstdint>
#include <vector>

#include "formats/sgi.h"

constexpr int effectsize = 64;        // effect textures are 64 x 64 RGBA
constexpr int effectalphafloor = 20;  // fainter pixels are fully clear

extern uint32_t plasmatexture, ringtexture, porttexture, nuketexture, nuketexture2;
extern uint32_t hudtexture, hivetexture, hivewtexture, emptexture, novatexture;
extern uint32_t keymenutexture1, keymenutexture2, demologotexture, loadingtexture, buttonstexture, striptexture;

// The 64 x 64 RGBA image of an effect picture: colour from the picture
// (converted to RGB at 64 x 64 when it is not already), alpha 0.8 of the
// mean brightness, cut to 0 below the floor. Result 0 for an empty picture.
int makeeffectimage(const SgiImage &img, std::vector<uint8_t> *rgba);

// Start-up steps: the effect textures, then the pictures (a missing one
// ends the program, naming it).
void loadeffecttextures();
void loadpictures();
