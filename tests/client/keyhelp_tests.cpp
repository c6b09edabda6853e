// The key help's rows follow the bindings they are made from: the keys,
// the mouse button map and the mouse axes, each row under the way of
// flying in which its key acts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/config/pilotconfig.h"
#include "client/input/keybindings.h"
#include "client/input/keyhelp.h"

namespace {

// A page as "heading: key=action" lines, each row under its heading.
std::vector<std::string> lines(const PilotConfig &c, int page) {
    // The call passes no array size, so the buffer has to be keyhelpmaxrows long; only the first n
    // rows it returns are read.
    KeyHelpRow rows[keyhelpmaxrows];
    int n = keyhelppage(c, page, rows);
    std::vector<std::string> out;
    std::string heading;
    for (int i = 0; i < n; i++) {
        if (!rows[i].key[0])
            heading = rows[i].action;
        else
            out.push_back(heading + ": " + rows[i].key + "=" + rows[i].action);
    }
    // A row with an empty key only sets the heading for the rows after it and adds no line itself.
    // Rows before any heading get an empty one, so their lines start with ": ".
    return out;
}

// Compares whole lines, so heading, key and action must all match exactly. Order and repeated
// lines go unnoticed.
bool has(const std::vector<std::string> &v, const std::string &line) {
    for (const std::string &s : v)
        if (s == line) return true;
    return false;
}

std::string dump(const std::vector<std::string> &v) {
    std::string s;
    for (const std::string &l : v) s += l + "\n";
    return s;
}

// These must equal the heading rows' text letter for letter, as the expected lines are built from
// them.
const std::string mouse = "MOUSE FLIGHT (AT START)", keyboard = "KEYBOARD FLIGHT (AFTER K)", either = "EITHER WAY";

// Resets the global config first, then returns a copy, so a test can rebind keys in its copy
// without touching the global.
PilotConfig startbindings() {
    resetrunstate();
    return config;
}

TEST(KeyHelp, ANewPilotReadsTheMouseFlightHeFliesAndTheKeyThatSwitches) {
    std::vector<std::string> page = lines(startbindings(), 0);
    // These rows must be present, but others may be too: a new row on the page does not fail this
    // list.
    const char *const expected[] = {
        "MOUSE FLIGHT (AT START): Mouse=Steer: roll and pitch",
        "MOUSE FLIGHT (AT START): Left button=Fire guns",
        "MOUSE FLIGHT (AT START): Right button=Thrust (hold)",
        "MOUSE FLIGHT (AT START): K=Keyboard flight (no mouse)",
        "MOUSE FLIGHT (AT START): J=Joystick flight (lasts)",
        "KEYBOARD FLIGHT (AFTER K): Arrows=Pitch and roll",
        "KEYBOARD FLIGHT (AFTER K): W / X=More / less thrust",
        "KEYBOARD FLIGHT (AFTER K): 0=Full thrust",
        "KEYBOARD FLIGHT (AFTER K): 6 7 8 9=Thrust off, 1/4, 1/2, 3/4",
        "EITHER WAY: A / D=Yaw left / right",
        "EITHER WAY: Shift=Fire guns",
        "EITHER WAY: Space=Fire weapon",
        "EITHER WAY: /=Next weapon",
    };
    for (const char *line : expected) EXPECT_TRUE(has(page, line)) << line << "\n" << dump(page);
    // The window never reports the middle button: the help does not offer it.
    for (const std::string &l : page) EXPECT_EQ(l.find("Middle"), std::string::npos) << l;
    EXPECT_TRUE(has(lines(startbindings(), 1), ": T / R=Next / nearest target"));
}

// Other bindings, other help: each change moves or renames the rows it
// touches.
TEST(KeyHelp, TheRowsFollowTheBindings) {
    // bind is a plain function pointer, so the lambdas in the table cannot capture anything.
    struct Case {
        const char *what;
        void (*bind)(PilotConfig *c);
        std::vector<std::string> expected;
    };
    // Without a thrust button the mouse pilot needs the thrust keys as well, so "W / X" moves from
    // the keyboard heading to "EITHER WAY". With the mouse on yaw, "A / D" goes the other way. The
    // key bound as 'z' is expected as "Z".
    const Case cases[] = {
        {"throttle keys rebound",
         [](PilotConfig *c) { c->keys[keythrottleup] = 'Q', c->keys[keythrottledown] = 'z'; },
         {keyboard + ": Q / Z=More / less thrust"}},
        {"buttons swapped",
         [](PilotConfig *c) { c->mousebuttonmap[0] = buttonthrust, c->mousebuttonmap[1] = buttongun; },
         {mouse + ": Left button=Thrust (hold)", mouse + ": Right button=Fire guns"}},
        {"no thrust button",
         [](PilotConfig *c) { c->mousebuttonmap[1] = buttonsecondary; },
         {mouse + ": Right button=Fire weapon", either + ": W / X=More / less thrust", either + ": 0=Full thrust"}},
        {"mouse yaws",
         [](PilotConfig *c) { c->xaxis = axisyaw; },
         {mouse + ": Mouse=Steer: yaw and pitch", keyboard + ": A / D=Yaw left / right"}},
        {"fire key rebound", [](PilotConfig *c) { c->keys[keyfire2] = 'G'; }, {either + ": G=Fire weapon"}},
    };
    for (const Case &c : cases) {
        // Fresh bindings for each case, so one case's change does not carry into the next.
        PilotConfig bindings = startbindings();
        c.bind(&bindings);
        std::vector<std::string> page = lines(bindings, 0);
        for (const std::string &line : c.expected)
            EXPECT_TRUE(has(page, line)) << c.what << ": " << line << "\n" << dump(page);
    }
    // Rebinding one key of a pair changes only its half of the row: "T / R" becomes "N / R".
    PilotConfig bindings = startbindings();
    bindings.keys[keynext] = 'N';
    EXPECT_TRUE(has(lines(bindings, 1), ": N / R=Next / nearest target"));
}

}  // namespace
