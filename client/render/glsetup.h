// The OpenGL state every later drawing assumes, the loading screen shown
// while the client starts, and the banner shown while a map loads.
#pragma once
#include <cstdint>
#include <vector>

// Progress lines the loading screen can show: start-up writes their texts
// (the joystick's into its own line), the screen shows the first ones.
constexpr int loadingscreenlines = 18;
extern char loadinglines[loadingscreenlines][256];
constexpr int joysticklinenumber = 11;

// Light 0 is the sun: its ambient colour is set by the scene each frame,
// its specular colour stays 0. Lights 1 .. dynamiclights carry the
// dynamic lights.
extern float ambientcolour[4];
extern float specularcolour[4];

// Lines the next loading screen shows; counts up from 0 at start.
extern uint8_t loadingstep;
// The loading screen's pictures: the GL texture of "intro.rgb" and the RGBA
// rows of "header.rgb" (bottom first), kept until start-up ends. A name of
// 0 or a header smaller than its size draws nothing.
extern uint32_t intropicture;
extern std::vector<uint8_t> headerimage;
extern int headerwidth;
extern int headerheight;

// The state a flat picture or 2-D screen wants: no culling, depth test,
// fog, smoothing or lighting.
void flatstate();
// Called once, on the new context, before the first loading screen.
void initglstate();
// Makes the loading screen's intro picture ("intro.rgb", which must exist)
// and reads its header ("header.rgb", drawn only when present).
void loadloadingpictures();
// Draws the loading screen with one more progress line and shows it.
void drawloadingscreen();
// Lets go of the header picture once start-up is done.
void releaseheaderimage();
// Draws the banner of the loading picture into both buffers.
void drawloadingbanner();
