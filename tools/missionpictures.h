// Pictures of the mission screens, drawn by the generator: 256 x 256 RGBA,
// rows from the bottom (the layout a mission file stores).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

typedef std::vector<uint8_t> Picture;

struct Rgb {
    float r, g, b;
};

// Inset pictures: transparent around the subject, so the briefing's blend
// lays them over the background.
Picture arenasphere(Rgb colour);             // a shaded sphere with its latitude grid
Picture shipsilhouette(Rgb hull, int kind);  // 0 a fighter from above, 1 a freighter
Picture ringedplanet(Rgb body, Rgb ring);    // a banded planet with a ring
Picture titlecard(const std::string &top, const std::string &bottom, Rgb colour);

// Backgrounds: one 512 x 256 scene cut into a left and a right half: a
// starfield with a large planet across the middle and a distant sun.
void backgroundhalves(Rgb planet, Rgb glow, unsigned seed, Picture &left, Picture &right);
