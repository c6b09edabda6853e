// Starting the client and the dedicated server: programs found beside the
// launcher, started with an argument list (never through a shell), detached
// into a session of their own; the server this launcher started is reaped.
#include <FL/Fl.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Value_Input.H>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "launcher/launcher.h"
#include "launcher/launcherui.h"

extern char **environ;

namespace {

// The server started by this run and not yet reaped; 0 when none.
pid_t serverpid = 0;

constexpr int pathsize = 4096;
constexpr int commandlinesize = 1024;
constexpr double reapinterval = 1.0;  // seconds between checks on the server

// Joins the words with blanks, for showing the command line to the player.
void joinwords(const char *const *argv, char *out, size_t size) {
    out[0] = '\0';
    size_t len = 0;
    for (int i = 0; argv[i]; i++) {
        int n = snprintf(out + len, size - len, "%s%s", i ? " " : "", argv[i]);
        if (n < 0 || static_cast<size_t>(n) >= size - len) return;  // cut: the display line is only for reading
        len += static_cast<size_t>(n);
    }
}

// The server keeps running after "Spawn Server"; checking once a second
// reaps it soon after it ends, so no zombie stays behind and a new one can
// be started.
void reapcb(void *) {
    if (runningserver()) Fl::repeat_timeout(reapinterval, reapcb);
}

// Another server (started from the client, a shell or another launcher) may
// already hold the game port; starting a second one would only fail.
int portinuse(int port) {
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return 0;
    int one = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    a.sin_port = htons(static_cast<uint16_t>(port));
    int busy = bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 && errno == EADDRINUSE;
    close(s);
    return busy;
}

}  // namespace

const char *launcherdirectory() {
    static char dir[pathsize];
    static int found = 0;
    if (!found) {
        ssize_t n = readlink("/proc/self/exe", dir, sizeof dir - 1);
        if (n <= 0) {
            dir[0] = '\0';
            return dir;
        }
        dir[n] = '\0';
        char *slash = strrchr(dir, '/');
        if (slash) slash[1] = '\0';
        found = 1;
    }
    return dir;
}

pid_t launchprocess(const char *const *argv) {
    char path[pathsize];
    const char *dir = launcherdirectory();
    if (!dir[0] || strchr(argv[0], '/')) return -1;
    if (snprintf(path, sizeof path, "%s%s", dir, argv[0]) >= static_cast<int>(sizeof path)) return -1;

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own session: the child outlives the launcher and its terminal.
    // Signal state is the child's own, whatever the launcher blocks.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // Only the standard three descriptors are handed on (not the display
    // connection or any file the launcher has open).
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    pid_t pid = -1;
    int r = posix_spawn(&pid, path, &actions, &attr, const_cast<char *const *>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    return r == 0 ? pid : -1;
}

pid_t runningserver() {
    if (serverpid > 0) {
        int status;
        pid_t r = waitpid(serverpid, &status, WNOHANG);
        if (r == serverpid || (r < 0 && errno == ECHILD)) serverpid = 0;
    }
    return serverpid;
}

void runclient() {
    static const char *const argv[] = {"zornac", nullptr};
    if (launchprocess(argv) > 0) {
        endlauncher(0);
        return;
    }
    fprintf(stderr, "Failed to start client\n");
    launcheralert("Failed to start client");
}

void spawnserver() {
    char port[16], players[16], latency[16];
    // Only values the server takes reach its command line: it would fall
    // back to its own port or latency for the others without a word.
    int portnumber = heldvalue(ui.portnumber);
    snprintf(port, sizeof port, "%d", portnumber);
    snprintf(players, sizeof players, "%d", heldvalue(ui.maxplayers));
    snprintf(latency, sizeof latency, "%d", heldvalue(ui.latencytimer));
    const char *teamplay = teamplaykeywords[0];
    for (int i = 0; i < teamplayradios; i++)
        if (ui.teamplay[i]->value()) teamplay = teamplaykeywords[i];
    const char *alloc = ui.manualteams->value() ? "manual" : "auto";
    const char *meta = ui.contactquillon->value() ? "-meta" : "-nometa";
    // The map name is one word however many blanks it holds.
    const char *const argv[] = {
        "zornad",     "-silent", "-port",     port,     "-maxplayers", players, "-map", ui.mapname->value(),
        "-teamalloc", alloc,     "-teamplay", teamplay, "-latency",    latency, meta,   nullptr};
    char commandline[commandlinesize];
    joinwords(argv, commandline, sizeof commandline);

    if (runningserver() || portinuse(portnumber)) {
        launcheralert("Error: zornad already running");
        return;
    }
    pid_t pid = launchprocess(argv);
    if (pid <= 0) {
        launcheralert("Failed to start server");
        return;
    }
    serverpid = pid;
    Fl::add_timeout(reapinterval, reapcb);
    char text[commandlinesize + 16];
    snprintf(text, sizeof text, "Started %s", commandline);
    launchermessage(text);
}
