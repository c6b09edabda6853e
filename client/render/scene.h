// The in-flight frame: the local pilot's sphere with everything in it, lit
// by the sun and the dynamic lights and fogged by the sphere's kind, the
// local ship and its cockpit model, and the HUD over it; and the animated
// effect textures the frame loop advances after showing the frame.
#pragma once

#include <cstdint>

#include "formats/mvy.h"

struct Player;

// Rocks this far off the view direction and more (cosine of 120 degrees)
// and power-ups 90 degrees off and more are not drawn.
constexpr float rockcone = -0.5f;
constexpr float powerupcone = 0.0f;

extern float sundirection[4];
extern float fogcolour[4];

// Frame of the five animated effect textures (effectframes of them, the
// movie format's), set while drawing, and the frame last uploaded.
extern int32_t animframe;
extern int32_t lastanimframe;

// The effect animations: 16 frames of 64 x 64 RGBA each. Empty until the
// animation loader fills them; an empty block leaves its texture as it is.
struct EffectFrames {
    const uint8_t *ring, *nuke, *splode, *port, *plasma;
};
extern EffectFrames effectframeblocks;

// Seam: the cockpit HUD's pictures, drawn between the HUD's set-up and the
// next frame's projection. Nothing is drawn there until the client's seams
// are filled.
extern void (*drawhudpictures)(Player &p);
// Seam: the closing crawl, drawn in the next frame's projection.
extern void (*drawhudcrawl)();

// Whether an object at point (x, y, z) lies inside the view cone of the
// given cosine around viewdir, seen from eyepos. A point at the eye is not.
int inviewcone(float x, float y, float z, float cone);

// Draws one in-flight frame. Without a local pilot nothing is drawn.
void renderscene();
// The dust points of a blue sphere drift toward +z and wrap with new
// random x and y (two draws, x first). GL-free.
void movedust();
// Uploads frame animframe of each effect animation when it changed and
// the setting asks for it.
void animateeffects();
