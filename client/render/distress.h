// The distress effect: a damaged, flickering transmission drawn over the
// movie's letterbox band or the cockpit, from a sparse-convolution noise
// texture made once at start-up.
#pragma once
#include <cstdint>

constexpr int noisesize = 128;      // side of the noise texture
constexpr int noisecells = 32;      // impulse lattice side
constexpr int noiseimpulses = 2;    // impulses per cell
constexpr int filterentries = 401;  // kernel by squared distance, step 0.01
constexpr int flickerlinecount = 10;

struct FlickerLine {
    int32_t remaining;  // frames left; 0 = idle
    int32_t total;
    float basealpha;
    float x;
    float phase;
    float frequency;
    float amplitude;
    float grey;
};

extern uint32_t noisetexture;
extern FlickerLine flickerlines[flickerlinecount];

// Fills the impulses from the game's generator and builds the noise picture
// with all its mipmap levels into the bound texture.
void makenoisetexture();
// The noise picture alone (GL-free): noisesize x noisesize bytes.
void makenoisepicture(uint8_t *out);
// Sparse-convolution noise at a point, in [-1, 1].
float distressnoise(float x, float y, float z);
// The overlay over whatever the frame holds; the HUD and the movies reach
// it through `drawdistress` (hud.h).
void distressoverlay();
