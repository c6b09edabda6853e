// zornad: the dedicated server's entry. Runs in the directory that holds "m2.map".
#include <signal.h>

#include <cstdio>
#include <cstdlib>

#include "server/server.h"

namespace {

void onstop(int) { stoprequested = 1; }

}  // namespace

int main(int argc, char **argv) {
    // Lines reach a log or a pipe as they are printed.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    netstartup();
    struct sigaction sa {};
    sa.sa_handler = onstop;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no restart: the pass's sleep ends at once
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);

    resetserver();
    readenvironment();
    snprintf(mapname, sizeof mapname, "%s", "m2.map");
    parseoptions(argc, argv);
    if (!parsemap()) return -1;
    if (!serverstart()) return -1;

    serverloop();
    servershutdown();
    return 0;
}
