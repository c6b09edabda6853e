#include "launcher/launcherpicture.h"

#include <FL/Fl_Pixmap.H>

// Written by the asset generator into the data directory (see CMakeLists.txt).
#include "launcher.xpm"

namespace {

// Built at start-up and released at exit with the program's statics.
Fl_Pixmap picture(launcher_xpm);

}  // namespace

Fl_Pixmap *launcherpicture() { return &picture; }
