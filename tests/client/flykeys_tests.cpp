// Keys injected into one client joined to a real zornad move and turn its
// ship as a second client on the server sees it, and on the results screen
// between levels no key or button fires, and Space re-engages.
#include <gtest/gtest.h>
#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "client/input/input.h"
#include "client/input/keybindings.h"
#include "client/input/keyboard.h"
#include "client/net/netsession.h"
#include "netpeer.h"
#include "platform/window.h"
#include "tests/server/serverprocess.h"
#include "tests/server/testclient.h"
#include "world/vehicles.h"
#include "world/worldstep.h"

namespace {

const char *flightmap() {
    return "SPHERES 2\n"
           "sky0.ttx 0 1 1.0 2000.0 0\n"
           "sky1.ttx 1 0 1.0 2000.0 0\n"
           "ROCKS 0\nTRANSPORTS 0\nPOWERUPS 0\n"
           "STARTUPS 1\n0 0 0 1\n";
}

// Frames the pilot flies with the keys held, and the limit of the flight: a
// busy machine may take many times longer than a quiet one.
constexpr int flyturns = 200;
constexpr int waitms = 60000;
// The limit of a wait for the pilot's ship states at the watcher. One is
// sent every 75 cs, so this is forty of them; a wire that loses them all
// fails here and says so, well inside the test's own time limit.
constexpr int statems = 30000;
// What the test adds to a peer's own wait for the peer to report it.
constexpr int reportms = 15000;

void key(Uint32 type, SDL_Keycode sym) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.key.keysym.sym = sym;
    SDL_PushEvent(&e);
}

// A key pressed and let go, read as the frame loop reads its input.
void press(SDL_Keycode sym) {
    key(SDL_KEYDOWN, sym);
    readinput();
    key(SDL_KEYUP, sym);
    readinput();
}

// Missiles of the pilot in this slot in flight, as this client has them.
int missilesof(int slot) {
    int n = 0;
    if (players[slot])
        for (const Missile &m : players[slot]->ship.missiles) n += m.state != 0;
    return n;
}

// Shells of the pilot in this slot in flight, as this client has them.
int shellsof(int slot) {
    int n = 0;
    if (players[slot])
        for (const Shell &sh : players[slot]->ship.shells) n += sh.state != 0;
    return n;
}

// The left and right mouse buttons pressed or let go together.
void mousebuttons(Uint32 type) {
    for (Uint8 which : {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT}) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = type;
        e.button.button = which;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&e);
    }
}

// Frames of the loop, with its input read, for this many centiseconds: long
// enough for the gun to fire more than one shell. 0 when the clock never got
// that far.
[[nodiscard]] int holdfor(PeerSide &s, int32_t cs) {
    int32_t from = gametime;
    return s.until(
        [from, cs] {
            readinput();
            return gametime - from > cs;
        },
        waitms);
}

TEST(FlyKeys, AnotherClientSeesThePilotFlyAsTheKeysSay) {
    ServerProcess server;
    server.writefile("m2.map", flightmap());
    int port = freeport();
    ASSERT_TRUE(server.start({"-port", std::to_string(port), "-nomegaserver"}));
    ASSERT_TRUE(server.waitfor("Up and happy")) << server.output();
    const char *dir = server.dir.c_str();
    Peer pilot, watcher;
    pilot.start([dir, port](PeerSide &s) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (!platform::videoinit(nullptr)) return s.say("failed no SDL");
        if (!peerconnect(s, dir, port, "Pilot")) return s.say("failed %s", netsession.status);
        flightinput = 1;
        config.keyboardinput = 1;
        config.joystickmode = 0;
        config.menuactive = 0;
        s.say("welcome slot=%d", myid);
        if (!s.waitcmd("fly", waitms)) return s.say("failed never told fly");
        // K for keyboard steering, 0 for full thrust, Right held to roll.
        key(SDL_KEYDOWN, SDLK_k);
        key(SDL_KEYUP, SDLK_k);
        key(SDL_KEYDOWN, SDLK_0);
        key(SDL_KEYUP, SDLK_0);
        key(SDL_KEYDOWN, SDLK_RIGHT);
        // A fixed count of frames of the loop (input, then the world step at
        // the motion factor of a 1-cs frame), so the flight is as long on a
        // busy machine as on a quiet one; each turn's network steps send the
        // ship's state.
        int turns = 0;
        if (!s.until(
                [&turns] {
                    framescale = 0.3f;
                    readinput();
                    updateworld();
                    return ++turns >= flyturns;
                },
                waitms))
            return s.say("failed flew only %d of %d turns in %d s", turns, flyturns, waitms / 1000);
        Player *me = players[myid];
        s.say("flew turns=%d up=%g,%g,%g sphere=%d at=%g,%g,%g roll=%g throttle=%g", turns, double(me->ship.up.x),
              double(me->ship.up.y), double(me->ship.up.z), int(me->spherenum), double(me->ship.position.x),
              double(me->ship.position.y), double(me->ship.position.z), double(me->controls[0]),
              double(me->controls[2]));
        if (!s.waitcmd("leave", waitms)) return s.say("failed never told leave");
        netsession.disconnect();
    });
    std::string line = pilot.expect("welcome");
    ASSERT_NE(line.find("slot="), std::string::npos) << line;
    int slot = std::atoi(line.c_str() + line.find("slot=") + 5);
    watcher.start([dir, port, slot](PeerSide &s) {
        if (!peerconnect(s, dir, port, "Watcher")) return s.say("firststate failed %s", netsession.status);
        // The pilot's place once his first ship state has come: before it the
        // roster's entry stands anywhere, and any place would look moved.
        if (!s.until([slot] { return players[slot] != nullptr && players[slot]->lastsequence != 0; }, statems))
            return s.say("firststate none: no ship state from slot %d in %d s (%d messages refused)", slot,
                         statems / 1000, int(netsession.refused));
        Vector p0 = players[slot]->ship.position, up0 = players[slot]->ship.up;
        s.say("firststate came");
        // The pilot's states keep coming while he flies; once he has flown,
        // those that show him moved and rolled are on their way.
        if (!s.waitcmd("look", waitms + reportms)) return s.say("failed never told look");
        const int seen = s.until(
            [slot, p0, up0] {
                const Ship &sh = players[slot]->ship;
                return sh.position.subtract(p0).length() > 5.0f && sh.up.dot(up0) < 0.95f;
            },
            statems);
        const Ship &sh = players[slot]->ship;
        s.say("%s moved=%g updot=%g",
              seen ? "seen" : "failed never seen moved and rolled:", double(sh.position.subtract(p0).length()),
              double(sh.up.dot(up0)));
    });
    line = watcher.expect("firststate", statems + reportms);
    ASSERT_EQ(line, "firststate came") << "the pilot's ship state never reached the watcher: " << line;
    pilot.tell("fly");
    line = pilot.expect("flew", waitms + reportms);
    ASSERT_EQ(0u, line.rfind("flew ", 0)) << "the pilot did not fly: " << line;
    EXPECT_EQ(std::atoi(line.c_str() + line.find("turns=") + 6), flyturns) << line;
    EXPECT_GT(std::atof(line.c_str() + line.find("roll=") + 5), 0.85) << line;
    EXPECT_EQ(std::atof(line.c_str() + line.find("throttle=") + 9), 0.0) << line;
    watcher.tell("look");
    line = watcher.expect("seen", statems + reportms);
    ASSERT_EQ(0u, line.rfind("seen ", 0)) << "the watcher saw nothing: " << line;
    EXPECT_GT(std::atof(line.c_str() + line.find("moved=") + 6), 5.0) << line;
    EXPECT_LT(std::atof(line.c_str() + line.find("updot=") + 6), 0.95) << line;
    pilot.tell("leave");
}

// On the results screen no weapon fires: Space in the first 10 s does
// nothing at all, and neither do the gun key and the mouse's gun and
// secondary buttons held there, paused or not (no shell or salvo leaves,
// none reaches the other pilot's battle, which stands still on his own
// results screen). After the 10 s Space asks the server for the next
// level, and both pilots fly it.
TEST(FlyKeys, NoWeaponFiresOnTheResultsAndSpaceReEngagesAfterTheWait) {
    ServerProcess server;
    server.writefile("m2.map", flightmap());
    int port = freeport();
    // Each join starts the level again: it ends 3 s after the second.
    ASSERT_TRUE(server.start({"-port", std::to_string(port), "-nomegaserver"}, {"ZORNA_TIMELIMIT=300"}));
    ASSERT_TRUE(server.waitfor("Up and happy")) << server.output();
    const char *dir = server.dir.c_str();
    Peer pilot, watcher;
    pilot.start([dir, port](PeerSide &s) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (!platform::videoinit(nullptr)) return s.say("failed no SDL");
        resetrunstate();  // the key map of start-up: Space is the secondary's key
        if (!peerconnect(s, dir, port, "Pilot")) return s.say("failed %s", netsession.status);
        s.stepworld = 1;
        flightinput = 1;
        config.keyboardinput = 1;
        config.menuactive = 0;
        s.say("welcome slot=%d", myid);
        // Missiles ready and locked on the other pilot when the level ends.
        if (!s.until([] { return players[2] != nullptr; }, waitms)) return s.say("pressed none");
        Player *me = players[myid];
        me->secondary = kindmissile;
        me->inventory[kindmissile] = 4;
        me->targetlock = 2;
        if (!s.until([] { return betweenlevels != 0; }, waitms)) return s.say("pressed none");
        press(SDLK_SPACE);
        s.say("pressed after=%d salvo=%d missiles=%d", gametime - endcombattime, missilesof(myid),
              int(me->inventory[kindmissile]));
        // The gun key (Shift) and the mouse's gun and secondary buttons held
        // on the results as the world stands paused there, then with the
        // pilot's Pause key undoing that pause, so the world steps.
        config.mousebuttonmap[1] = buttonsecondary;
        const struct {
            const char *what;
            int shift, mouse, unpause;
        } holds[] = {{"gunkey", 1, 0, 0}, {"mouse", 0, 1, 0}, {"unpaused", 1, 1, 1}};
        for (const auto &h : holds) {
            if (h.unpause) press(SDLK_PAUSE);
            if (h.shift) key(SDL_KEYDOWN, SDLK_LSHIFT);
            if (h.mouse) mousebuttons(SDL_MOUSEBUTTONDOWN);
            if (!holdfor(s, 150)) return s.say("failed held %s: the clock stood still", h.what);
            s.say("held %s paused=%d shells=%d salvo=%d", h.what, config.paused, shellsof(myid), missilesof(myid));
            if (h.shift) key(SDL_KEYUP, SDLK_LSHIFT);
            if (h.mouse) mousebuttons(SDL_MOUSEBUTTONUP);
            if (h.unpause) press(SDLK_PAUSE);
            readinput();
        }
        if (!s.until([] { return gametime - endcombattime > 1000; }, waitms))
            return s.say("failed the results' 10 s never passed");
        press(SDLK_SPACE);
        if (!s.until([] { return betweenlevels == 0; }, waitms)) return s.say("flying none");
        s.say("flying paused=%d salvo=%d", config.paused, missilesof(myid));
        if (!s.waitcmd("leave", waitms)) return s.say("failed never told leave");
    });
    ASSERT_EQ(pilot.expect("welcome"), "welcome slot=1");
    watcher.start([dir, port](PeerSide &s) {
        if (!peerconnect(s, dir, port, "Watcher")) return s.say("flying failed %s", netsession.status);
        if (!s.until([] { return betweenlevels != 0; }, waitms)) return s.say("flying none");
        int most = 0, shells = 0;
        if (!s.until(
                [&most, &shells] {
                    most = std::max(most, missilesof(1));
                    shells = std::max(shells, shellsof(1));
                    return betweenlevels == 0;
                },
                waitms))
            return s.say("failed the next level never started: salvo=%d shells=%d", most, shells);
        s.say("flying level=%d salvo=%d shells=%d warned=%d", betweenlevels == 0, most, shells,
              sawhud("MISSILES LOCKED AND FIRED"));
        if (!s.waitcmd("leave", waitms)) return s.say("failed never told leave");
    });
    std::string line = pilot.expect("pressed", waitms + reportms);
    ASSERT_NE(line.find("after="), std::string::npos) << line;
    EXPECT_LT(std::atoi(line.c_str() + line.find("after=") + 6), 1000) << line;
    EXPECT_NE(line.find("salvo=0 missiles=4"), std::string::npos) << line;
    EXPECT_EQ(pilot.expect("held", waitms), "held gunkey paused=1 shells=0 salvo=0");
    EXPECT_EQ(pilot.expect("held", waitms), "held mouse paused=1 shells=0 salvo=0");
    EXPECT_EQ(pilot.expect("held", waitms), "held unpaused paused=0 shells=0 salvo=0");
    line = pilot.expect("flying", waitms + reportms);
    EXPECT_EQ(line, "flying paused=0 salvo=0");
    line = watcher.expect("flying", waitms + reportms);
    EXPECT_EQ(line, "flying level=1 salvo=0 shells=0 warned=0");
    EXPECT_TRUE(server.waitfor("forwarding continue combat packet"));
    EXPECT_EQ(server.count("forwarding continue combat packet"), 1);
    pilot.tell("leave");
    watcher.tell("leave");
}

}  // namespace
