// OpenGL state and the loading screen shown while the client starts.
#pragma once

// GL state of the whole run; the renderer fills it in.
void initglstate();
// Advances the loading screen by one progress line.
void drawloadingscreen();
