// Keys injected into one client joined to a real zornad move and turn its
// ship as a second client on the server sees it.
#include <gtest/gtest.h>
#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "client/input/input.h"
#include "client/input/keyboard.h"
#include "netpeer.h"
#include "platform/window.h"
#include "tests/server/serverprocess.h"
#include "tests/server/testclient.h"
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
        s.waitcmd("fly", waitms);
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
        s.until(
            [&turns] {
                framescale = 0.3f;
                readinput();
                updateworld();
                return ++turns >= flyturns;
            },
            waitms);
        Player *me = players[myid];
        s.say("flew turns=%d up=%g,%g,%g sphere=%d at=%g,%g,%g roll=%g throttle=%g", turns, double(me->ship.up.x),
              double(me->ship.up.y), double(me->ship.up.z), int(me->spherenum), double(me->ship.position.x),
              double(me->ship.position.y), double(me->ship.position.z), double(me->controls[0]),
              double(me->controls[2]));
        s.waitcmd("leave", waitms);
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
        s.waitcmd("look", waitms + reportms);
        s.until(
            [slot, p0, up0] {
                const Ship &sh = players[slot]->ship;
                return sh.position.subtract(p0).length() > 5.0f && sh.up.dot(up0) < 0.95f;
            },
            statems);
        const Ship &sh = players[slot]->ship;
        s.say("seen moved=%g updot=%g", double(sh.position.subtract(p0).length()), double(sh.up.dot(up0)));
    });
    line = watcher.expect("firststate", statems + reportms);
    ASSERT_EQ(line, "firststate came") << "the pilot's ship state never reached the watcher: " << line;
    pilot.tell("fly");
    line = pilot.expect("flew", waitms + reportms);
    ASSERT_NE(line.find("turns="), std::string::npos) << "the pilot did not fly: " << line;
    EXPECT_EQ(std::atoi(line.c_str() + line.find("turns=") + 6), flyturns) << line;
    EXPECT_GT(std::atof(line.c_str() + line.find("roll=") + 5), 0.85) << line;
    EXPECT_EQ(std::atof(line.c_str() + line.find("throttle=") + 9), 0.0) << line;
    watcher.tell("look");
    line = watcher.expect("seen", statems + reportms);
    ASSERT_NE(line.find("moved="), std::string::npos) << "the watcher saw nothing: " << line;
    EXPECT_GT(std::atof(line.c_str() + line.find("moved=") + 6), 5.0) << line;
    EXPECT_LT(std::atof(line.c_str() + line.find("updot=") + 6), 0.95) << line;
    pilot.tell("leave");
}

}  // namespace
