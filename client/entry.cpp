// zornac: the program's entry. Everything it runs lives in the client library.
#include <signal.h>

#include "client/client.h"
#include "client/startup.h"
#include "client/config/dprint.h"
#include "client/config/pilotconfig.h"
#include "client/options.h"
#include "client/seams.h"
#include "platform/window.h"

int main(int count, char **words) {
    // A peer that closes its socket must not kill the client.
    signal(SIGPIPE, SIG_IGN);
    setdprinthandler(appenddebugout);
    fillseams();
    // The options are read before any display is touched: -help prints its
    // usage and ends even where no display can be opened.
    char line[maxarguments * argumentsize];
    joincommandline(count, words, line, sizeof line);
    dprint("lpcmdline=%s\n", line);
    splitcommandline(line);
    if (parseoptions()) shutdown();
    if (!platform::videoinit(windowclass)) {
        platform::messagebox("No display could be opened", "Initialization Error", 1);
        return 1;
    }
    platform::cursorshow(0);
    screensaverwason = platform::screensaverset(0);
    setconfigdefaults();
    openclientwindow();
    programmain();
}
