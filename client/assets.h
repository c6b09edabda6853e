// The long start-up step between the loading screen's first lines and the
// front end: settings, then (as they arrive) movies, pictures, sound, models
// and the start world.
#pragma once

void loadassets(int shipnum, int teamnum);
