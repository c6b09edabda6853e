// The main window's picture, compiled in from the generated "launcher.xpm".
#pragma once

class Fl_Pixmap;

// The picture (320 x 240), built before the main routine runs.
Fl_Pixmap *launcherpicture();
