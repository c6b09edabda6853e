// launcher: the settings program. Builds the five windows, fills them from
// "default.cfg" and "zorna.ini" in the working directory, and runs the
// toolkit's event loop until a button ends the program or the last window
// is closed.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include "launcher/launcher.h"
#include "launcher/launcherui.h"

int main(int argc, char **argv) {
    buildwindows();
    loadsettings();
    ui.mainwindow->show(argc, argv);
    return Fl::run();
}
