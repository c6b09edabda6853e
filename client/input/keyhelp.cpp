#include "client/input/keyhelp.h"

#include <cstdio>

#include "client/input/keybindings.h"
#include "client/input/keyboard.h"

namespace {

// What a configurable key is called on the help: the space bar by name,
// every other key by its character (letters as capitals).
void keyname(char key, char *out, size_t size) {
    if (key == ' ') {
        std::snprintf(out, size, "Space");
        return;
    }
    char k = key >= 'a' && key <= 'z' ? char(key - 'a' + 'A') : key;
    std::snprintf(out, size, "%c", k);
}

struct Page {
    KeyHelpRow *rows;
    int count;
    void heading(const char *title) { add("", title); }
    void add(const char *key, const char *action) {
        if (count >= keyhelpmaxrows) return;
        KeyHelpRow &r = rows[count++];
        std::snprintf(r.key, sizeof r.key, "%s", key);
        std::snprintf(r.action, sizeof r.action, "%s", action);
    }
    // A row of a fixed key.
    void fixed(char key, const char *action) {
        char label[2] = {key, 0};
        add(label, action);
    }
    // A row of one or two configurable keys ("W / X").
    void keys(char a, char b, const char *action) {
        char one[6], two[6], label[keyhelpkeysize];
        keyname(a, one, sizeof one);
        if (b) {
            keyname(b, two, sizeof two);
            std::snprintf(label, sizeof label, "%s / %s", one, two);
        } else {
            std::snprintf(label, sizeof label, "%s", one);
        }
        add(label, action);
    }
};

const char *const axisnames[] = {"roll", "pitch", "thrust", "yaw"};
const char *const buttonnames[mousebuttonsread] = {"Left button", "Right button"};
const char *const buttonactions[] = {"Fire guns", "Fire weapon", "Thrust (hold)", "Target in view"};

const char *axisname(int axis) { return axis >= 0 && axis < 4 ? axisnames[axis] : "nothing"; }

int mousesteers(const PilotConfig &c, int axis) { return c.xaxis == axis || c.yaxis == axis; }

// A button the window reports holds the throttle every frame of mouse
// flight (pressed or not), so the throttle keys act only in keyboard flight.
int buttonthrusts(const PilotConfig &c) {
    for (int b = 0; b < mousebuttonsread; b++)
        if (c.mousebuttonmap[b] == buttonthrust) return 1;
    return 0;
}

// The keyboard's flying rows, each where it acts: in mouse flight the
// mouse writes its axes and the thrust button the throttle every frame,
// over whatever keys set.
void steeringkeys(const PilotConfig &c, Page *p, int keyboardonly) {
    if ((mousesteers(c, axisroll) || mousesteers(c, axispitch)) == keyboardonly) p->add("Arrows", "Pitch and roll");
    if (mousesteers(c, axisyaw) == keyboardonly) {
        char yaw[keyhelpkeysize];
        std::snprintf(yaw, sizeof yaw, "%c / %c", vka, vkd);
        p->add(yaw, "Yaw left / right");
    }
    if ((mousesteers(c, axisthrottle) || buttonthrusts(c)) == keyboardonly) {
        p->keys(c.keys[keythrottleup], c.keys[keythrottledown], "More / less thrust");
        p->fixed(keyfullthrust, "Full thrust");
        char steps[keyhelpkeysize];
        std::snprintf(steps, sizeof steps, "%c %c %c %c", keythrustoff, keythrustquarter, keythrusthalf,
                      keythrustthreequarters);
        p->add(steps, "Thrust off, 1/4, 1/2, 3/4");
    }
}

void flyingpage(const PilotConfig &c, Page *p) {
    p->heading("MOUSE FLIGHT (AT START)");
    char steers[keyhelpactionsize];
    if (c.xaxis == c.yaxis)
        std::snprintf(steers, sizeof steers, "Steer: %s", axisname(c.yaxis));
    else
        std::snprintf(steers, sizeof steers, "Steer: %s and %s", axisname(c.xaxis), axisname(c.yaxis));
    p->add("Mouse", steers);
    for (int b = 0; b < mousebuttonsread; b++) {
        unsigned action = c.mousebuttonmap[b];
        if (action < 4) p->add(buttonnames[b], buttonactions[action]);
    }
    p->fixed(keykeyboardflight, "Keyboard flight (no mouse)");
    // J's choice is saved, so a joystick owner starts in it next time.
    p->fixed(keyjoystickflight, "Joystick flight (lasts)");
    p->heading("KEYBOARD FLIGHT (AFTER K)");
    steeringkeys(c, p, 1);
    p->heading("EITHER WAY");
    steeringkeys(c, p, 0);
    p->add("Shift", "Fire guns");
    p->keys(c.keys[keyfire2], 0, "Fire weapon");
    p->keys(c.keys[keyweapon], 0, "Next weapon");
}

void otherpage(const PilotConfig &c, Page *p) {
    p->keys(c.keys[keynext], c.keys[keynearest], "Next / nearest target");
    p->keys(c.keys[keyinview], 0, "Target in view");
    p->keys(c.keys[keypadlock], 0, "Padlock target");
    char look[keyhelpkeysize];
    std::snprintf(look, sizeof look, "%c - %c", keylookahead, keylookup);
    p->add(look, "Look ahead/back/L/R/up");
    char views[keyhelpkeysize];
    std::snprintf(views, sizeof views, "%c / %c", keychase, keyflyby);
    p->add(views, "Chase / fly-by view");
    char camera[keyhelpkeysize];
    std::snprintf(camera, sizeof camera, "%c / %c", keycameranear, keycamerafar);
    p->add(camera, "Camera near / far");
    p->keys(c.keys[keyflag], 0, "Drop the flag");
    p->keys(c.keys[keypowerup], c.keys[keygate], "Powerup / gate (sensor)");
    p->add("[ / ]", "Talk to all / team");
    p->add("Tab", "Scoreboard");
    p->fixed(keyscreenshot, "Screenshot");
    p->keys(c.keys[keyconsole], 0, "Console");
    p->fixed(keyhelp, "Close this help");
    p->add("Esc", "Menu");
}

}  // namespace

const char *keyhelptitle(int page) {
    return page == 0 ? "KEYS  1 / 2  -  FLYING" : page == 1 ? "KEYS  2 / 2  -  TARGETS, VIEWS" : "";
}

int keyhelppage(const PilotConfig &c, int page, KeyHelpRow rows[keyhelpmaxrows]) {
    Page p = {rows, 0};
    if (page == 0) flyingpage(c, &p);
    if (page == 1) otherpage(c, &p);
    return p.count;
}
