#include "client/glsetup.h"

// Seams: the GL state and the loading screen arrive with the renderer; until
// then the window stays as the driver made it.
void initglstate() {}
void drawloadingscreen() {}
