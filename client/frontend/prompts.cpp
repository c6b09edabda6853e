// The front end's one-line text prompts, their completions, and the saved
// campaign positions (".SGZ").
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "client/demo/demo.h"
#include "client/config/dprint.h"
#include "client/config/pilotconfig.h"
#include "client/frontend/frontend.h"
#include "client/hud/hud.h"
#include "client/net/netsession.h"
#include "formats/numberwords.h"
#include "formats/sgz.h"
#include "net/netconst.h"
#include "world/hooks.h"
#include "world/mapfile.h"
#include "world/player.h"
#include "world/tables.h"

namespace {

constexpr int characterenter = 13;
constexpr int characterbackspace = 8;
constexpr int characterdelete = 127;

Player *localpilot() { return validpilot(myid) ? players[myid] : nullptr; }

// The input line without its cursor.
void promptinput(const FrontEnd &f, char *out, size_t size) {
    int line = f.promptline >= 0 && f.promptline < promptlinecount ? f.promptline : 3;
    int n = f.promptcursor < 0 ? 0 : f.promptcursor >= promptlinesize ? promptlinesize - 1 : f.promptcursor;
    std::snprintf(out, size, "%.*s", n, f.promptlines[line]);
}

void setname(FrontEnd &f, const char *input) {
    std::snprintf(config.pilotname, sizeof config.pilotname, "%.8s", input);
    f.promptactive = 0;
    if (Player *me = localpilot()) std::snprintf(me->name, sizeof me->name, "%s", config.pilotname);
    if (connected) netsession.sendname();
    if (config.demorecording && netrecorder.recordnamechange) netrecorder.recordnamechange(myid, config.pilotname);
    char text[statustextsize];
    std::snprintf(text, sizeof text, "Set name to %s", config.pilotname);
    f.setstatus(text, 0.0f, 1.0f, 0.0f);
}

void serverlinestatus(FrontEnd &f) {
    char line[serverlinesize];
    f.serverarguments(line, sizeof line);
    f.setstatus(line, 0.3f, 0.3f, 1.0f);
}

void setmap(FrontEnd &f, const char *input) {
    // The name goes to the server's command line: only a bare file name.
    if (!barefilename(input)) {
        f.setstatus("Error: a map name is letters, digits, '_', '.' and '-' only", 1.0f, 0.0f, 0.0f);
        return;
    }
    std::snprintf(config.hostmap, sizeof config.hostmap, "%s.map", input);
    serverlinestatus(f);
}

// A position that could not be loaded says so, and "debug.out" says why, as
// for a failed save.
void loadposition(FrontEnd &f, const char *input) {
    std::snprintf(config.savename, sizeof config.savename, "%s", input);
    char file[64], text[statustextsize];
    uint8_t block[sgzblocksize];
    uint8_t *campaign = reinterpret_cast<uint8_t *>(&config) + campaignoffset;
    std::string why;
    f.menuinput = 0;
    if (!sgzfilename(config.savename, file, sizeof file)) {
        why = std::string("\"") + config.savename + "\" is not a bare file name";
    } else if (readsgz(file, block, &why)) {
        std::memcpy(campaign, block, sgzblocksize);
        std::snprintf(text, sizeof text, "%s: position loaded", config.savename);
        f.setstatus(text, 0.0f, 1.0f, 0.0f);
        return;
    }
    dprint("load: %s, not loaded\n", why.c_str());
    std::snprintf(text, sizeof text, "%s: position load failed", config.savename);
    f.setstatus(text, 1.0f, 0.0f, 0.0f);
}

// A save that could not be written says so, and "debug.out" says why. A
// position the player made read-only is his to keep: it is refused, as his
// settings files are.
void saveposition(FrontEnd &f, const char *input) {
    f.menuinput = 0;
    std::snprintf(config.savename, sizeof config.savename, "%s", input);
    char file[64], text[statustextsize];
    const uint8_t *campaign = reinterpret_cast<const uint8_t *>(&config) + campaignoffset;
    std::string why;
    if (!sgzfilename(config.savename, file, sizeof file)) {
        why = std::string("\"") + config.savename + "\" is not a bare file name";
    } else if (writesgz(file, campaign, &why)) {
        std::snprintf(text, sizeof text, "%s: position saved", config.savename);
        f.setstatus(text, 0.0f, 0.0f, 1.0f);
        return;
    }
    dprint("save: %s, not saved\n", why.c_str());
    std::snprintf(text, sizeof text, "%s: position save failed", config.savename);
    f.setstatus(text, 1.0f, 0.0f, 0.0f);
}

void flymission(FrontEnd &f, const char *input) {
    f.menuinput = 1;
    if (!barefilename(input)) {
        f.setstatus("Mission load failed", 1.0f, 0.0f, 0.0f);
        return;
    }
    std::snprintf(missionname, sizeof missionname, "%s", input);
    f.briefing();
}

void connectto(FrontEnd &f, const char *input, int observe) {
    std::snprintf(config.serverhost, sizeof config.serverhost, "%s", input);
    f.promptactive = 0;
    // The attract loop ends whatever comes of the attempt. The won campaign's
    // replay behind the closing crawl ends only with the game that starts:
    // an attempt that fails leaves the crawl up, and the replay behind it
    // loops on as its stop's chain has it.
    int crawlreplay = endcrawl && config.demoplaying && demo.demonum == 0;
    if (!crawlreplay) demo.endattract();
    int wasconnected = connected;
    config.nosend = uint8_t(observe);
    char text[statustextsize];
    if (connected) {
        std::snprintf(text, sizeof text, "Error: already connected to server");
    } else if (netsession.connect(config.serverhost)) {
        std::snprintf(text, sizeof text, "%s", observe ? "Connected to server (observer mode)" : "Connected to server");
    } else {
        std::snprintf(text, sizeof text, "%s",
                      netsession.failure[0] ? netsession.failure : "Error: connection to server failed");
        if (std::strncmp(text, "Error", 5)) std::snprintf(text, sizeof text, "Error: connection to server failed");
    }
    int started = std::strncmp(text, "Error", 5) != 0;
    // A welcome taken before the join failed has put the server's battle in
    // place of the replay's: it is not the replay's world to play on.
    if (crawlreplay && (started || (connected && !wasconnected))) demo.endattract();
    Player *me = localpilot();
    if (started) {
        // The battle joined is the server's: a mission the pilot left in the
        // menu would run its events and its step on the battle's pilots.
        f.dropmission();
        f.setstatus(text, 0.0f, 0.0f, 1.0f);
        worldhooks.hudmessage(config.serverhost, text);
        enterflight();
        f.menuinput = 1;
        if (!observe) {
            std::snprintf(text, sizeof text, "Server connect at echo %d game type %d", updaterate, teammode);
            if (connected) {
                worldhooks.hudmessage(config.serverhost, text);
                config.scoreboardshown = 1;
            }
        } else if (me) {
            // The observer class (16) has no entry in the class table: the
            // observer flies the first class, kept off the wire by nosend.
            me->init(myid, 0);
        }
    } else {
        f.setstatus(text, 1.0f, 0.0f, 0.0f);
        return;
    }
    me = localpilot();
    if (!me) return;
    if (observe || !autopositioning) me->setteam(config.team);
    if (!observe && (teammode == modeflaggame || teammode == modeteamgame || teammode == modeteamspawn ||
                     teammode == modeconversion))
        me->respawn();
}

void setlatency(FrontEnd &f, const char *input) {
    long v = 0;
    // Every interval the server takes, as a typed port takes every port.
    if (!wholenumber(input, netminlatency, netmaxlatency, &v)) {
        char text[statustextsize];
        std::snprintf(text, sizeof text, "Error: the frequency is a number from %d to %d", netminlatency,
                      netmaxlatency);
        f.setstatus(text, 1.0f, 0.0f, 0.0f);
        return;
    }
    config.latency = uint8_t(v);
    serverlinestatus(f);
}

void setport(FrontEnd &f, const char *input) {
    long v = 0;
    char text[statustextsize];
    if (!wholenumber(input, netminport, netmaxport, &v)) {
        std::snprintf(text, sizeof text, "Error: the port is a number from %d to %d", netminport, netmaxport);
        f.setstatus(text, 1.0f, 0.0f, 0.0f);
        return;
    }
    serverport = int(v);
    std::snprintf(text, sizeof text, "Set port to %d", serverport);
    f.setstatus(text, 0.0f, 0.0f, 1.0f);
}

void connect(FrontEnd &f, const char *input) { connectto(f, input, 0); }
void observe(FrontEnd &f, const char *input) { connectto(f, input, 1); }

// Which prompt the menu and item opened, and what Enter does with its line.
struct Completion {
    int menu, item;
    void (*run)(FrontEnd &f, const char *input);
};

const Completion completions[] = {
    {menupilot, itempilotname, setname},    {menuserver, itemlatency, setlatency},
    {menuserver, itemservermap, setmap},    {menucampaign, itemmissionname, flymission},
    {menucampaign, itemload, loadposition}, {menucampaign, itemsave, saveposition},
    {menunetwork, itemport, setport},       {menunetwork, itemconnect, connect},
    {menunetwork, itemobserve, observe},
};

void complete(FrontEnd &f, const char *input) {
    for (const Completion &c : completions)
        if (c.menu == f.menu && c.item == f.menuitem) {
            c.run(f, input);
            return;
        }
}

void putcursor(FrontEnd &f) {
    int line = f.promptline;
    int at = f.promptcursor;
    if (line < 0 || line >= promptlinecount || at < 0 || at > promptlinesize - 2) return;
    f.promptlines[line][at] = '_';
    f.promptlines[line][at + 1] = 0;
}

}  // namespace

void FrontEnd::openprompt(const char *line0, const char *line1, int inputline, const char *initial, int limit) {
    menuinput = 0;
    for (int i = 0; i < promptlinesshown; i++) {
        promptlines[i][0] = 0;
        promptcolours[i][0] = 1.0f, promptcolours[i][1] = 1.0f, promptcolours[i][2] = 0.0f;
    }
    std::snprintf(promptlines[0], promptlinesize, "%s", line0);
    std::snprintf(promptlines[1], promptlinesize, "%s", line1);
    if (limit > promptlinesize - 2) limit = promptlinesize - 2;
    int n = int(std::strlen(initial));
    if (n > limit) n = limit;
    std::snprintf(promptlines[inputline], promptlinesize, "%.*s_", n, initial);
    promptcolours[inputline][0] = 1.0f, promptcolours[inputline][1] = 0.0f, promptcolours[inputline][2] = 0.0f;
    promptline = inputline;
    promptcursor = n;
    promptmin = 0;
    promptmax = limit;
    promptactive = 1;
}

void FrontEnd::promptdone(int character) {
    if (character >= 'A' && character <= 'Z') character += 'a' - 'A';
    if (character == characterenter) {
        if (menuinput || !promptactive) return;
        char input[promptlinesize];
        promptinput(*this, input, sizeof input);
        if (promptline >= 0 && promptline < promptlinecount)
            std::snprintf(promptlines[promptline], promptlinesize, "%s", input);
        complete(*this, input);
        return;
    }
    if (character == characterbackspace || character == characterdelete) {
        if (promptcursor > promptmin) promptcursor--;
        putcursor(*this);
        return;
    }
    // The console key is ignored; a letter bound to it is lower case here
    // and types as any letter.
    if (!(character >= 'a' && character <= 'z') && isconsolekey(character)) return;
    if (promptcursor >= promptmax || promptcursor < 0) return;
    int digitsonly = menu == menunetwork && menuitem == itemport;
    int ok = digitsonly ? character >= '0' && character <= '9' : character >= 33 && character <= 122;
    if (!ok || promptline < 0 || promptline >= promptlinecount || promptcursor > promptlinesize - 3) return;
    promptlines[promptline][promptcursor] = char(character);
    promptcursor++;
    putcursor(*this);
}
