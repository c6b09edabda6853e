// The front end's record, its menus and their actions, the keys it owns,
// and starting a server from the menus.
#include "client/frontend/frontend.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "client/client.h"
#include "client/config/pilotconfig.h"
#include "client/demo/demo.h"
#include "client/frontend/menupictures.h"
#include "client/hud/hud.h"
#include "client/input/input.h"
#include "client/media/music.h"
#include "client/frontend/mission.h"
#include "client/net/netsession.h"
#include "world/events.h"
#include "world/hooks.h"
#include "world/mapfile.h"
#include "world/player.h"
#include "world/random.h"
#include "world/tables.h"
#include "world/vehicles.h"
#include "world/worldstep.h"

extern char **environ;

FrontEnd frontend;
uint8_t modalscreen = 0;
char missionname[missionnamesize] = "m1";
int32_t serverstarted = 0;

namespace {

const int32_t itemcounts[menucount] = {0, 6, 6, 4, 0, 6, 6, 6};

// Items of a menu: menus without a table (4, the modal screens, anything a
// bad value names) have none, so nothing ever indexes past the table.
int itemcount(int menu) { return menu >= 0 && menu < menucount ? itemcounts[menu] : 0; }

void boop(int volume) { worldhooks.playlocal(soundboop, volume); }

// The local pilot, when the start world has one.
Player *localpilot() { return validpilot(myid) ? players[myid] : nullptr; }

void gotomenu(FrontEnd &f, int menu) {
    f.menu = menu;
    f.menuitem = 0;
    f.loadmenu();
}

// Play starts: the attract demos stop, and the first pilot present is ours.
void stopattract() {
    // Closed properly, so a later recording's end replays it, not the attract
    // demo. The replay of a won campaign ends here too, and the closing crawl
    // over it.
    demo.endattract();
    endcrawl = 0;
    for (int slot = firstpilot; slot <= lastpilot; slot++)
        if (players[slot]) {
            myid = int8_t(slot);
            break;
        }
    enterlocalsphere();
}

// Menu 1 item 1: the campaign menu, the attract demo stopped.
void opencampaign(FrontEnd &f) {
    stopattract();
    gotomenu(f, menucampaign);
}

void newcampaign(FrontEnd &f) {
    config.replacements = 4;
    config.missionnumber = 1;
    config.totalscore = 0;
    std::snprintf(missionname, sizeof missionname, "m1");
    f.briefing();
}

void continuecampaignmission(FrontEnd &f) {
    std::snprintf(missionname, sizeof missionname, "m%d", config.missionnumber);
    f.briefing();
}

void disconnectaction(FrontEnd &f) {
    if (connected) {
        netsession.disconnect();
        f.setstatus("Disconnected from server", 0.0f, 0.0f, 1.0f);
    } else {
        f.setstatus("Error: not connected to server", 1.0f, 0.0f, 0.0f);
    }
}

void showserverline(FrontEnd &f) {
    char line[serverlinesize];
    f.serverarguments(line, sizeof line);
    f.setstatus(line, 0.3f, 0.3f, 1.0f);
}

void cycleteam() {
    if (connected) return;
    config.team = uint8_t((config.team + 1) % teamcount);
    if (Player *me = localpilot()) me->setteam(config.team);
}

void portprompt(FrontEnd &f) {
    char port[16];
    std::snprintf(port, sizeof port, "%d", serverport);
    f.openprompt("Enter network port (default is 42000):", "", 3, port, 5);
}

void savepromptaction(FrontEnd &f, int load) {
    if (f.mission) {
        f.setstatus(
            load ? "Position can only be loaded between missions" : "Position can only be saved between missions", 1.0f,
            0.0f, 0.0f);
        return;
    }
    f.openprompt(load ? "Enter game file to load (no extension):" : "Enter save game file name (no extension):", "", 3,
                 config.savename, 8);
}

void runmainmenu(FrontEnd &f, int item) {
    switch (item) {
    case 0:
        gotomenu(f, menunewgame);
        break;
    case 1:
        opencampaign(f);
        break;
    case 2:
        gotomenu(f, menunetwork);
        break;
    case 3:
        gotomenu(f, menupilot);
        break;
    case 4:
        f.scrollpicture("story.ttx");
        break;
    case 5:
        shutdown();
    default:
        break;
    }
}

void runnetworkmenu(FrontEnd &f, int item) {
    switch (item) {
    case 0:
        f.openprompt("Connect to network game", "Enter network address:", 3, config.serverhost, 77);
        break;
    case 1:
        f.openprompt("Watch a network game as an observer", "Enter network address:", 3, config.serverhost, 77);
        break;
    case 2:
        disconnectaction(f);
        break;
    case 3:
        gotomenu(f, menuserver);
        showserverline(f);
        break;
    case 4:
        portprompt(f);
        break;
    case 5:
        gotomenu(f, menumain);
        break;
    default:
        break;
    }
}

void runpilotmenu(FrontEnd &f, int item) {
    switch (item) {
    case 0:
        f.openprompt("Enter pilot name:", "", 3, config.pilotname, 8);
        break;
    case 1:
        cycleteam();
        break;
    case 2:
        f.scrollpicture("tanks2.ttx");
        break;
    case 3:
        gotomenu(f, menumain);
        break;
    default:
        break;
    }
}

// Joins the server this client started, on this machine.
void joinlocalserver(FrontEnd &f) {
    std::snprintf(config.serverhost, sizeof config.serverhost, "%s", "127.0.0.1");
    f.menu = menunetwork;
    f.menuitem = 0;
    f.promptactive = 1;
    f.menuinput = 0;
    f.promptline = 3;
    f.promptcursor = int32_t(std::strlen(config.serverhost));
    std::snprintf(f.promptlines[3], promptlinesize, "%s_", config.serverhost);
    f.promptdone(13);
}

void runservermenu(FrontEnd &f, int item) {
    switch (item) {
    case 0:
        f.startserver();
        break;
    case 1: {
        char map[hostmapsize];
        std::snprintf(map, sizeof map, "%s", config.hostmap);
        if (char *dot = std::strstr(map, ".map")) *dot = 0;
        f.openprompt("Enter the map the server plays", "(name without extension, e.g. m2):", 3, map, mapnamemax);
        break;
    }
    case 2:
        std::snprintf(config.teamplay, sizeof config.teamplay, "%s",
                      std::strcmp(config.teamplay, "free") ? "free" : "tag");
        showserverline(f);
        break;
    case 3: {
        char latency[8];
        std::snprintf(latency, sizeof latency, "%d", config.latency);
        f.openprompt("Enter transient frequency", "(ethernet=10, local=25, fast modem=75, slow modem=125", 4, latency,
                     3);
        break;
    }
    case 4:
        joinlocalserver(f);
        break;
    case 5:
        gotomenu(f, menunetwork);
        break;
    default:
        break;
    }
}

void runcampaignmenu(FrontEnd &f, int item) {
    switch (item) {
    case 0:
        newcampaign(f);
        break;
    case 1:
        continuecampaignmission(f);
        break;
    case 2:
        savepromptaction(f, 0);
        break;
    case 3:
        savepromptaction(f, 1);
        break;
    case 4:
        f.openprompt("Enter mission file to fly (no extension):", "", 3, missionname, missionnamemax);
        break;
    case 5:
        gotomenu(f, menumain);
        break;
    default:
        break;
    }
}

// Computer pilots who fight the local battle, and the classes they fly.
constexpr int localbattlepilots = 6;

// The local battle: the start map, the pilot's chosen craft and team, and
// computer pilots of the other teams, in the free game.
void buildlocalbattle() {
    for (int slot = firstpilot; slot <= lastpilot; slot++) {
        positions[playerentry(slot)].state = stateabsent;
        if (players[slot]) removeplayer(slot);
    }
    teammode = modefree;
    loadmap(startmapname);
    int slot = addplayer(config.vehicle, 1);
    if (!slot) return;
    config.viewslot = myid;
    Player *me = players[slot];
    me->setname(config.pilotname);
    me->setteam(config.team);
    me->respawn();
    for (int i = 0; i < localbattlepilots; i++) {
        int cls = i % flyablevehicles;
        int other = addplayer(cls, 0);
        if (!other) break;
        Player *p = players[other];
        char name[32];
        std::snprintf(name, sizeof name, "%s-%d", vehicleclasses[cls].shortname, other);
        p->setname(name);
        // The six teams other than the pilot's, in turn (0 is neutral).
        int team = 1 + i % (teamcount - 1);
        if (team == config.team) team = team % (teamcount - 1) + 1;
        p->setteam(team);
        p->respawn();
    }
}

// NEW GAME, FLY NOW: the attract demo stops as for the campaign, and the
// pilot flies at once. Online the game already running is rejoined.
void flynow(FrontEnd &f) {
    if (!connected) {
        stopattract();
        f.dropmission();
        buildlocalbattle();
    }
    enterflight();
}

// The new-game menu: fly at once in a local battle, or go where a game begins.
void runnewgamemenu(FrontEnd &f, int item) {
    switch (item) {
    case 0:
        flynow(f);
        break;
    case 1:
        stopattract();
        newcampaign(f);
        break;
    case 2:
        gotomenu(f, menuserver);
        showserverline(f);
        break;
    case 3:
        f.menu = menunetwork;
        f.menuitem = 0;
        runnetworkmenu(f, 0);
        break;
    case 4:
        gotomenu(f, menupilot);
        break;
    case 5:
        gotomenu(f, menumain);
        break;
    default:
        break;
    }
}

// The vehicle arrows: consumed whenever clicked; they turn the carousel only offline.
int arrowclick() {
    if (mousey <= 180.0f || mousey >= 205.0f) return 0;
    int step = 0;
    if (mousex > 100.0f && mousex < 150.0f) step = -1;
    if (mousex > 490.0f && mousex < 540.0f) step = 1;
    if (!step) return 0;
    if (!connected) {
        boop(80);
        config.vehicle = uint8_t((config.vehicle + flyablevehicles + step) % flyablevehicles);
        loadplatform();
    }
    return 1;
}

}  // namespace

int serverpid = 0;

FrontEnd::FrontEnd()
    : consolecursor(0),
      chatcursor(0),
      parsepos(0),
      promptline(13),
      promptcursor(5),
      promptmin(3),
      promptmax(77),
      statustime(0),
      slideshow(0),
      mission(nullptr),
      menuinput(1),
      promptactive(0),
      menuitem(0),
      menu(1),
      carouselspin(0),
      carouselangle(0),
      endcombattime(0) {
    std::memcpy(menuitemcount, itemcounts, sizeof menuitemcount);
    std::memset(consolelines, 0, sizeof consolelines);
    std::snprintf(consolelines[consolelinecount - 1], consolelinesize, "_");
    std::memset(word, 0, sizeof word);
    std::memset(consolemessage, 0, sizeof consolemessage);
    std::memset(statustext, 0, sizeof statustext);
    statuscolour[0] = statuscolour[1] = statuscolour[2] = 0.0f;
    std::memset(promptlines, 0, sizeof promptlines);
    for (auto &c : promptcolours) c[0] = 0.0f, c[1] = 1.0f, c[2] = 0.0f;
    std::snprintf(chatline, sizeof chatline, "_");
}

void FrontEnd::setstatus(const char *text, float red, float green, float blue) {
    // A longer text (a server line with a long map name) is cut to the line.
    copytext(statustext, sizeof statustext, text);
    statuscolour[0] = red, statuscolour[1] = green, statuscolour[2] = blue;
    statustime = gametime;
    boop(100);
}

void FrontEnd::loadmenu() {
    if (slideshow) closestrip();
    slideshow = 0;
    menuinput = 1;
    int last = itemcount(menu) - 1;
    if (menuitem > last) menuitem = last;
    if (menuitem < 0) menuitem = 0;
    showmenupicture(menu, menuitem);
}

void FrontEnd::menuaction() {
    if (modalscreen) {
        modalclick();
        return;
    }
    if (arrowclick() || !menuinput) {
        menuinput = 1;
        return;
    }
    switch (menu) {
    case menumain:
        runmainmenu(*this, menuitem);
        break;
    case menunetwork:
        runnetworkmenu(*this, menuitem);
        break;
    case menupilot:
        runpilotmenu(*this, menuitem);
        break;
    case menuserver:
        runservermenu(*this, menuitem);
        break;
    case menucampaign:
        runcampaignmenu(*this, menuitem);
        break;
    case menunewgame:
        runnewgamemenu(*this, menuitem);
        break;
    default:
        break;
    }
}

namespace {

// The server's options as words, made in one place: the argument line the
// menu shows and the argument list START SERVER passes are the same words.
constexpr int serveroptionwords = 10;
struct ServerOptions {
    char port[16];
    char latency[16];
    const char *words[serveroptionwords];
};

void serveroptions(ServerOptions &o) {
    std::snprintf(o.port, sizeof o.port, "%d", serverport);
    std::snprintf(o.latency, sizeof o.latency, "%d", config.latency);
    const char *words[serveroptionwords] = {"-port",      o.port,           "-map",      config.hostmap,
                                            "-teamalloc", config.teamalloc, "-teamplay", config.teamplay,
                                            "-latency",   o.latency};
    std::memcpy(o.words, words, sizeof words);
}

}  // namespace

void FrontEnd::serverarguments(char *out, int size) {
    ServerOptions o;
    serveroptions(o);
    int at = 0;
    out[0] = 0;
    for (int i = 0; i < serveroptionwords && at < size; i++) {
        int n = std::snprintf(out + at, size_t(size - at), i ? " %s" : "%s", o.words[i]);
        if (n < 0) break;
        at += n;
    }
}

const char *serverprogram = nullptr;

int serverpath(char *out, int size) {
    if (serverprogram) return std::snprintf(out, size_t(size), "%s", serverprogram) < size;
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 0;
    self[n] = 0;
    char *slash = std::strrchr(self, '/');
    if (!slash) return 0;
    *slash = 0;
    int written = std::snprintf(out, size_t(size), "%s/zornad", self);
    return written > 0 && written < size;
}

int startprocess(const char *const *argv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The server reads nothing from the client's terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, &attr, const_cast<char *const *>(argv), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return 0;
    serverpid = pid;
    return 1;
}

namespace {

// The server this client started has ended (on a busy port it ends at once):
// the player is told how, and START SERVER may start another.
void serverended(int status) {
    char text[statustextsize];
    if (WIFSIGNALED(status))
        std::snprintf(text, sizeof text, "zornad ended by signal %d", WTERMSIG(status));
    else
        std::snprintf(text, sizeof text, "zornad ended with exit status %d", WEXITSTATUS(status));
    serverpid = 0;
    serverstarted = 0;
    frontend.setstatus(text, 1.0f, 0.0f, 0.0f);
}

}  // namespace

void reapchildren() {
    int status = 0;
    pid_t pid;
    while ((pid = waitpid(-1, &status, WNOHANG)) > 0)
        if (pid == serverpid) serverended(status);
}

void FrontEnd::startserver() {
    if (serverstarted) {
        setstatus("Error: zornad already running", 1.0f, 0.0f, 0.0f);
        return;
    }
    char path[4096];
    ServerOptions o;
    serveroptions(o);
    const char *argv[serveroptionwords + 3] = {path, "-silent"};
    std::memcpy(argv + 2, o.words, sizeof o.words);
    argv[serveroptionwords + 2] = nullptr;
    if (serverpath(path, sizeof path) && startprocess(argv)) {
        char arguments[serverlinesize], text[serverlinesize + 32];
        serverarguments(arguments, sizeof arguments);
        std::snprintf(text, sizeof text, "Started zornad -silent %s", arguments);
        setstatus(text, 0.0f, 1.0f, 0.0f);
        serverstarted = 1;
    } else {
        setstatus("Failed to start server", 0.0f, 1.0f, 0.0f);
    }
}

void FrontEnd::togglemenu() {
    if (modalscreen) return;
    config.menuactive = !config.menuactive;
    config.paused = config.menuactive && !connected;
    if (config.menuactive) {
        // The menu screen is whole, even over the closing crawl.
        scissoroff();
        holdpointer();
        loadmenu();
    } else {
        scissoroff();
        if (endcrawl) {
            // The menu drew over the crawl's bars, and the band's scissor
            // keeps every frame after this one out of them: they go dark
            // again first, as at the crawl's start.
            clearwholewindow();
            scissorletterbox();
        }
        menuinput = 1;
    }
}

void FrontEnd::menumove(int step) {
    if (modalscreen || !config.menuactive) return;
    menuitem += step;
    holdpointer();
    loadmenu();
}

// Enter on the menu screen. The Enter that completes a prompt only hides its
// lines: running the selected item too would, on the campaign menu, start a
// new campaign over the one just loaded.
void FrontEnd::enterkey() {
    if (modalscreen) {
        menuaction();
        return;
    }
    if (!config.menuactive) {
        typed(13);
        return;
    }
    if (promptactive && !menuinput) {
        promptdone(13);
        menuinput = 1;
        return;
    }
    menuaction();
}

void FrontEnd::typed(int character) {
    if (modalscreen) return;
    if (config.menuactive) {
        if (promptactive) promptdone(character);
        return;
    }
    // The chat line takes the character and handling goes on: the console,
    // when open, takes it too, and the console key still opens the console.
    if (config.chatmode) chatkey(character);
    if (config.consoleactive) {
        consolekey(character);
        return;
    }
    if (config.chatmode && isconsolekey(character)) config.consoleactive = 1;
}

void openconsole() {
    if (config.menuactive || config.chatmode) return;
    config.consoleactive = !config.consoleactive;
}

void openchat(int mode) {
    if (config.menuactive || config.consoleactive) return;
    config.chatmode = mode == 1 ? 1 : 2;
}

void loadplatform() {
    if (config.vehicle > 254) config.vehicle = 5;
    if (config.vehicle > 5) config.vehicle = 0;
    showplatformpicture(config.vehicle);
}

void enterflight() {
    int track = zrand() % 6 + 5;
    if (playmusic) playmusic(track, 1);
    victory = 0;
    betweenlevels = 0;
    endcrawl = 0;
    scissoroff();
    // No status line from before is shown again. Stamping it 0 would not
    // do: a mission's deployment has just restarted the clock at 0, and an
    // old line would come back for the first seconds of the flight.
    frontend.statustime = gametime - statusshowtime;
    enterflightstate();
    if (Player *me = localpilot()) me->selectmodels(0);
    config.flashtime = gametime;
}

void rundebrief(int success) {
    // A mission that ends while the menu is open closes it first.
    config.menuactive = 0;
    frontend.promptactive = 0;
    frontend.menuinput = 1;
    frontend.debrief(success);
}
// A pilot of an offline mission who dies with no replacement left loses the squadron.
void lostreplacement() {
    config.replacements = int8_t(config.replacements - 1);
    if (config.replacements < 0 && currentmission && !connected) frontend.kiadebrief();
}
void frontendchatline() { frontend.drawchatline(); }
void frontendconsole() { frontend.drawconsole(); }
// A click on an open menu (or a briefing's button) runs once per press.
void frontendclick() {
    if (config.menuactive || modalscreen) frontend.menuaction();
}

void loadfrontend() {
    frontend.loadmenu();
    loadplatform();
}
