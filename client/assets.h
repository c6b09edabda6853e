// The long start-up step between the loading screen's first lines and the
// front end: settings, then (as they arrive) movies, pictures, sound, models
// and the start world.
#pragma once

void loadassets(int shipnum, int teamnum);

// Seeds the game's generator with the current time in seconds, so no two
// runs repeat the same respawn spheres, script choices and flicker.
// Start-up calls it once; tests and the generator seed explicitly instead.
void seedrandomfromclock();
