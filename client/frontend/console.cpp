// The console's ten lines and its commands, and the chat line that goes to
// every pilot or to the pilot's team through the network's talk messages.
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/config/dprint.h"
#include "client/config/pilotconfig.h"
#include "client/client.h"
#include "client/frontend/frontend.h"
#include "client/input/forcefeedback.h"
#include "client/net/netsession.h"
#include "client/render/text.h"
#include "formats/numberwords.h"
#include "world/hooks.h"
#include "world/player.h"
#include "world/tables.h"

namespace {

// Keeps the console's rows as a scrolling array whose last row is being typed, and runs a finished
// row as a command. Enter scrolls that row up by one, and the command parser then reads it from
// there, word by word, through a shared parse position. Command output is written to the emptied
// last row and scrolled up the same way. The chat line is edited separately, with its own cursor
// and buffer, and on Enter goes to the network session or, offline, to a running demo recording.
constexpr int characterenter = 13;
constexpr int characterbackspace = 8;
constexpr int characterdelete = 127;
constexpr int inputline = consolelinecount - 1;

const char *const teamnames[teamcount] = {"neutral", "Romeo", "Bravo", "Gulf", "Mike", "Yankee", "Charlie"};

// Both edited lines carry their cursor as a visible underscore, so the terminator sits one past
// it. A position without room for both characters leaves the line unchanged.
void putcursor(char *line, int at, int size) {
    if (at < 0 || at > size - 2) return;
    line[at] = '_';
    line[at + 1] = 0;
}

void ffgain(FrontEnd &f) {
    const char *w = f.nextword();
    // A typed word: only a whole number in range sets the gain.
    long n = 0;
    if (wholenumber(w, 0, maxffgain, &n)) {
        config.ffgain = int(n);
        std::snprintf(f.consolemessage, sizeof f.consolemessage, "Force feedback gain set to %ld/100", n);
        f.consoleprint(f.consolemessage);
        setforcegain(int(n));
    } else {
        f.consoleprint("Error: gain values must be between 0 and 100");
    }
}

// With no name given it only reports the current one. Two blanks after NAME count as no name,
// since nextword() then returns an empty word.
void namecommand(FrontEnd &f) {
    const char *w = f.nextword();
    if (!w[0]) {
        std::snprintf(f.consolemessage, sizeof f.consolemessage, "Tavik Console: current name is %s", config.pilotname);
        f.consoleprint(f.consolemessage);
        return;
    }
    std::snprintf(config.pilotname, sizeof config.pilotname, "%.8s", w);
    std::snprintf(f.consolemessage, sizeof f.consolemessage, "Tavik Console: set user name to %s", config.pilotname);
    f.consoleprint(f.consolemessage);
    // The range test must come first because myid indexes players. Without a local pilot only the
    // setting changes.
    if (validpilot(myid) && players[myid])
        std::snprintf(players[myid]->name, sizeof players[myid]->name, "%s", config.pilotname);
    // Sending and recording are independent here: a connected client that is recording does both.
    if (connected) netsession.sendname();
    if (config.demorecording && netrecorder.recordnamechange) netrecorder.recordnamechange(myid, config.pilotname);
}

}  // namespace

// Each step drops the top row and empties the last. The cursor returns to 0, so a caller that
// still needs its position must use it before scrolling.
void FrontEnd::consolescroll(int n) {
    for (int k = 0; k < n; k++) {
        std::memmove(consolelines[0], consolelines[1], sizeof consolelines[0] * (consolelinecount - 1));
        consolelines[inputline][0] = 0;
    }
    consolecursor = 0;
}

// Overwrites the last row, then lifts it to the row nextword() reads. A command must therefore
// fetch its words before it prints.
void FrontEnd::consoleprint(const char *text) {
    std::snprintf(consolelines[inputline], consolelinesize, "%s", text);
    consolescroll(1);
}

void FrontEnd::clearconsole() {
    consolescroll(consolelinecount - 1);
    std::snprintf(consolelines[inputline], consolelinesize, "_");
}

// Reads the row just above the input row, where Enter has put the command. The result lives in the
// shared word buffer and lasts until the next call. At the end of the row it is an empty string,
// not null.
const char *FrontEnd::nextword() {
    const char *line = consolelines[inputline - 1];
    int n = 0;
    int len = int(strnlen(line, consolelinesize));
    while (parsepos < len && line[parsepos] != ' ' && n < consolelinesize - 1) word[n++] = line[parsepos++];
    word[n] = 0;
    if (parsepos < len) parsepos++;  // past the blank
    return word;
}

// Matching is exact and in capitals, which works because consolekey() has already raised the
// letters. An unknown word does nothing.
void FrontEnd::consolecommand() {
    parsepos = 0;
    const char *w = nextword();
    if (!w[0]) return;
    if (!std::strcmp(w, "QUIT")) {
        shutdown();
    } else if (!std::strcmp(w, "FF-GAIN")) {
        ffgain(*this);
    } else if (!std::strcmp(w, "KLOMPZ44WE")) {
        setdprinthandler(appenddebugout);
    } else if (!std::strcmp(w, "NAME")) {
        namecommand(*this);
    }
}

void FrontEnd::consolekey(int character) {
    if (isconsolekey(character)) {
        config.consoleactive = 1 - config.consoleactive;
        return;
    }
    // The stored text is all capitals, so a pilot name set from the console is too.
    if (character >= 'a' && character <= 'z') character -= 'a' - 'A';
    char *line = consolelines[inputline];
    if (character == characterenter) {
        // Cuts off the underscore before scrolling resets the cursor: "NAME BOB_" with the cursor
        // at 8 becomes "NAME BOB".
        if (consolecursor >= 0 && consolecursor < consolelinesize) line[consolecursor] = 0;
        consolescroll(1);
        consolecommand();
        std::snprintf(consolelines[inputline], consolelinesize, "_");
        return;
    }
    if (character == characterbackspace || character == characterdelete) {
        if (consolecursor > 0) consolecursor--;
        putcursor(line, consolecursor, consolelinesize);
        return;
    }
    // The upper bound is 95 because letters are already raised; what lies above, such as braces,
    // is dropped.
    if (consolecursor >= consoleinputmax || character < 32 || character > 95) return;
    line[consolecursor++] = char(character);
    putcursor(line, consolecursor, consolelinesize);
}

// Unlike the console, chat keeps lower case. Enter on an empty line sends nothing but still closes
// the entry.
void FrontEnd::chatkey(int character) {
    if (character == characterenter) {
        if (chatcursor > 0) {
            chatline[chatcursor] = 0;
            char text[nettextsize];
            int team = validpilot(myid) && players[myid] ? players[myid]->team : 0;
            // Keeps the index inside teamnames; a team out of range is shown as neutral.
            if (team < 0 || team >= teamcount) team = 0;
            if (config.chatmode == 1)
                std::snprintf(text, sizeof text, "[%s TEAM] %.*s", teamnames[team], chatinputmax, chatline);
            else
                std::snprintf(text, sizeof text, "[ALL] %.*s", chatinputmax, chatline);
            // Only one path runs: the recorder is called directly only when there is no
            // connection.
            if (connected)
                netsession.sendtalk(text, config.chatmode == 1);
            else if (config.demorecording && netrecorder.recordtalk)
                netrecorder.recordtalk(myid, text);
            chatcursor = 0;
            std::snprintf(chatline, sizeof chatline, "_");
        }
        config.chatmode = 0;
        return;
    }
    if (character == characterbackspace || character == characterdelete) {
        if (chatcursor > 0) chatcursor--;
        putcursor(chatline, chatcursor, chatlinesize);
        return;
    }
    if (character < 32 || character > 126 || chatcursor >= chatinputmax) return;
    chatline[chatcursor++] = char(character);
    putcursor(chatline, chatcursor, chatlinesize);
}

void FrontEnd::drawconsole() {
    glDisable(GL_TEXTURE_2D);
    glColor4f(0.75f, 0.0f, 0.0f, 0.25f);
    glBegin(GL_QUADS);
    glVertex2f(50, 30);
    glVertex2f(590, 30);
    glVertex2f(590, 150);
    glVertex2f(50, 150);
    glEnd();
    glColor3f(1, 1, 1);
    // Rows are 10 units apart with y growing upwards: row 0 is drawn at 130 and the input row, 9,
    // at 40, inside the box from 30 to 150.
    for (int i = 0; i < consolelinecount; i++) flattext(60, float((13 - i) * 10), fonthelvetica10, consolelines[i]);
    glEnable(GL_TEXTURE_2D);
}

// The chat prompt in the HUD's flat pass: white, centred, the line being
// typed under its heading; a line wider than the screen shows cut at its
// right edge.
void FrontEnd::drawchatline() {
    // The same test as in chatkey(): 1 means team, and any other mode, such as the 2 openchat()
    // stores, means everyone.
    const char *heading = config.chatmode == 1 ? "Message to team:" : "Message to all:";
    glColor3f(1, 1, 1);
    flatcentred(320, 435, fonthelvetica12, heading);
    flatcentred(320, 420, fonthelvetica12, chatline);
}
