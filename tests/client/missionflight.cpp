// Campaign missions flown to their end through the client's own front end,
// by the briefed stand-in or an idle pilot, each run in a process of its own.
#include "missionflight.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>

#include "client/config/pilotconfig.h"
#include "client/frameloop.h"
#include "client/frontend/frontend.h"
#include "client/frontend/mission.h"
#include "client/hud/messages.h"
#include "client/input/input.h"
#include "client/render/models.h"
#include "client/render/pictures.h"
#include "client/render/texture.h"
#include "client/seams.h"
#include "client/worldlink.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "tests/gl/glharness.h"
#include "tools/missionwriter.h"
#include "world/events.h"
#include "world/hooks.h"
#include "world/player.h"
#include "world/random.h"
#include "world/tables.h"
#include "world/transport.h"
#include "world/vehicles.h"

namespace {

// What the player does on a modal screen (the briefing, a debriefing).
std::function<void()> onmodalframe;
void modalframe() {
    if (onmodalframe) onmodalframe();
}

void press(int key) { frontendkey(key); }

// The client as its start-up leaves it for the campaign: the textures,
// pictures and models of the data directory, every seam the program's own,
// the keys read from SDL's queue, a pilot of team 1 at the menu. 0 after a
// line on stderr.
int openclient() {
    if (!glharness::glopen(640, 480)) return 0;
    resetworld();
    resethooks();
    fillvehicletables();
    setconfigdefaults();
    config.windowwidth = 640;
    config.windowheight = 480;
    loadtexturetable();
    textures[introtexture] = new Texture("intro.rgb", 0);
    loadpictures();
    loadmodels();
    frontend = FrontEnd();
    modalscreen = 0;
    mousex = mousey = 0;
    config.menuactive = 1;
    config.consoleactive = 0;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!platform::videoinit(nullptr)) {
        std::fprintf(stderr, "SDL's offscreen driver did not start\n");
        return 0;
    }
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    fillseams();
    loadfrontend();
    modalframehook = modalframe;
    std::snprintf(config.pilotname, sizeof config.pilotname, "ace");
    config.team = 1;
    config.vehicle = 0;
    myid = int8_t(addplayer(0, 1));
    return myid > 0;
}

// The mission deployed by its briefing's DEPLOY, the program's clock far
// from 0 before (the deployment restarts it).
int deploy(const char *name, unsigned seed) {
    clearhudmessages();
    zsrand(seed);
    onmodalframe = [] {
        mousex = 600, mousey = 470;
        press(SDLK_RETURN);  // DEPLOY
    };
    std::snprintf(missionname, missionnamesize, "%s", name);
    frameclock.timebase = platform::millis() / 10 - 1000000u;
    frontend.briefing();
    onmodalframe = nullptr;
    return frontend.mission && !config.menuactive && gametime == 0;
}

// The frame loop's turn in the runs, cs.
constexpr int32_t turn = 2;
// The mission time of the turn being flown. One run per process.
int32_t turnat;

// One turn of the frame loop, cs after the last: the input, the pilot's
// hands on the controls, the state half of drawing and the steps after the
// input. The real clock is kept at the game's, so nothing the loop reads
// from it runs ahead of the turns.
void flyturn(int32_t cs, const std::function<void()> &hands) {
    frameclock.timebase = uint32_t(int64_t(platform::millis() / 10) - (gametime + cs));
    gametime += cs;
    turnat = gametime;
    framescale = cs > 40 ? 1.8f : 0.3f * float(cs);
    readinput();
    if (hands) hands();
    refreshdrawstate();
    stepturn();
}

// --- the stand-in ---------------------------------------------------------

int enemy(const Player *p, const Player &me) {
    return p && p->team != me.team && p->spherenum != 0 && p->deathtimer == 0.0f;
}

int enemiesin(int sphere, const Player &me) {
    int n = 0;
    for (int s = firstpilot; s <= lastpilot; s++) n += enemy(players[s], me) && players[s]->spherenum == sphere;
    return n;
}

// The sphere with the most enemy craft, the pilot's own on a tie; 0: none.
int busiestsphere(const Player &me) {
    int best = 0, most = 0;
    for (int s = 1; s < maxspheres; s++) {
        int n = enemiesin(s, me);
        if (n > most || (n == most && n > 0 && s == me.spherenum)) best = s, most = n;
    }
    return best;
}

// The computer pilots' steering turns by rolling and pitching at full thrust,
// so a goal that passes close abeam can hold the ship in a circle around it
// for good: around a turret it never lines up on, or a gate it never enters.
// A player caught like that breaks off, opens the distance and comes back in
// straight; so does the stand-in, with the same steering: while the goal has
// stayed close and off the nose too long, it flies to a point well clear of
// the goal on the side of the sphere's centre (rocks and walls lie outward),
// and takes up the goal again once that far or after a while.
struct BreakOff {
    int32_t circling = 0;  // cs the goal has been close and off the nose
    int32_t until = -1;    // mission time the break ends; -1: none
    Vector point;          // where the break flies
};
BreakOff breakoff;

constexpr float closerange = 35.0f, breakrange = 80.0f, offnose = 0.5f;  // units, units, radians
constexpr int32_t circlelimit = 300, breaklimit = 600;                   // cs

void resetbreakoff() { breakoff = BreakOff(); }

// After the pilot's own step: keeps its choices but steers the break.
void breakcircling(Player &me, int32_t cs) {
    AiPilot &ai = me.pilot;
    Vector togoal = ai.goal.subtract(me.ship.position);
    const float distance = togoal.length();
    if (breakoff.until >= 0) {
        if (gametime >= breakoff.until || distance > breakrange) {
            breakoff.until = -1;
            return;
        }
        const Vector goal = ai.goal;
        ai.goal = breakoff.point;
        ai.flytogoal();
        ai.goal = goal;
        me.primarytrigger = me.secondarytrigger = 0;
        return;
    }
    togoal.normalize();
    const float cosine = std::fmax(-1.0f, std::fmin(1.0f, togoal.dot(me.ship.forward)));
    if (distance < closerange && std::acos(cosine) > offnose)
        breakoff.circling += cs;
    else
        breakoff.circling = 0;
    if (breakoff.circling < circlelimit) return;
    Vector inward = ai.goal.scale(-1.0f);
    if (inward.length() < 1.0f) inward = me.ship.forward;
    inward.normalize();
    breakoff.point = ai.goal.add(inward.scale(breakrange + 10.0f));
    breakoff.until = gametime + breaklimit;
    breakoff.circling = 0;
}

// Flies to the sphere and hunts there; the computer pilots' own modes: to
// the goal sphere through the gates (1), then hunting where it arrives (4).
void huntin(Player &me, int sphere) {
    AiPilot &ai = me.pilot;
    if (me.spherenum != sphere && !(ai.pilotmode == 1 && ai.goalsphere == sphere)) {
        ai.pilotmode = 1;
        ai.goalsphere = sphere;
        ai.goalport = 0;
        me.target = 0;
    } else if (me.spherenum == sphere && ai.pilotmode != 1 && ai.pilotmode != 4) {
        ai.pilotmode = 4;
        ai.substate = 4;  // choose a target
        me.target = 0;
    }
    ai.think();
}

float apart(const Player &a, const Player &b) { return a.ship.position.subtract(b.ship.position).length(); }

// Guards a craft of its own side as a pilot who watches it would: while no
// enemy is near, waits well out toward the gate from sphere `from`, where the
// enemy comes in, to meet each one there and clear of the craft; once one is
// near, goes after the enemy closest to the craft, looking again every few
// seconds, so a duel elsewhere never leaves the craft to the others. The
// computer pilots' hunting flies and fires. Where no gate is watched (`from`
// -1: a freighter on the move) the pilot waits beside the craft, within
// `standoff`: closing up on her without end, the steering would ram her.
constexpr int32_t guardrechoice = 300;  // cs, as often as a turret looks again
int32_t guardchosen;                    // when the guard last chose its target; one run per process
constexpr float guardout = 0.85f;       // of the way from the craft to the gate
constexpr float nothrust = 1.0f;        // the throttle the computer pilots set for no thrust
void guard(Player &me, const Player &ward, int from, float standoff) {
    AiPilot &ai = me.pilot;
    if (me.spherenum != ward.spherenum) {
        huntin(me, ward.spherenum);
        return;
    }
    int nearest = 0;
    float best = 0.0f;
    for (int s = firstpilot; s <= lastpilot; s++) {
        const Player *p = players[s];
        if (!enemy(p, me) || p->spherenum != me.spherenum) continue;
        float d = apart(*p, ward);
        if (!nearest || d < best) nearest = s, best = d;
    }
    if (!nearest) {
        me.target = 0;
        me.primarytrigger = me.secondarytrigger = 0;
        ai.goal = ward.ship.position;
        const int gate = validsphere(from) ? routes[me.spherenum][from] : 0;
        if (gate > 0 && gate < numtransports && transports[gate])
            ai.goal = ai.goal.add(transports[gate]->position.subtract(ai.goal).scale(guardout));
        ai.flytogoal();
        if (apart(me, ward) < standoff) me.controls[2] = nothrust;
        return;
    }
    if (ai.pilotmode != 4 || !me.target || !players[me.target] || gametime - guardchosen >= guardrechoice) {
        ai.pilotmode = 4;
        ai.substate = 1;  // attack
        me.target = nearest;
        guardchosen = gametime;
    }
    ai.think();
}

// A player guarding a freighter holds fire while she is in the way: ahead
// within a cone wider than the guns' and nearer than the target. The
// computer pilots' aim looks only at the target.
constexpr float lineoffire = 0.3f;  // radians
void holdfire(Player &me, const Player &friendly) {
    if (friendly.spherenum != me.spherenum) return;
    Vector to = friendly.ship.position.subtract(me.ship.position);
    const float distance = to.length();
    const Player *target = validpilot(me.target) ? players[me.target] : nullptr;
    if (target && apart(me, *target) < distance) return;
    to.normalize();
    const float cosine = std::fmax(-1.0f, std::fmin(1.0f, to.dot(me.ship.forward)));
    if (std::acos(cosine) < lineoffire) me.primarytrigger = me.secondarytrigger = 0;
}

// How far an escort lets its charge get before it closes up again, units.
constexpr float escortrange = 30.0f;

// The way out once the mission is won: an open gate that leads nowhere.
int exitgate() {
    for (int t = 1; t < maxtransports && t < numtransports; t++)
        if (transports[t] && transports[t]->destination == 0 && transports[t]->open) return t;
    return 0;
}

void gohome(Player &me) {
    const int gate = exitgate();
    if (!gate) return;
    const Transport &g = *transports[gate];
    if (me.spherenum != g.spherenum) {
        huntin(me, g.spherenum);
        return;
    }
    me.target = 0;
    me.primarytrigger = me.secondarytrigger = 0;
    me.pilot.goal = g.position;
    me.pilot.flytogoal();
}

// Goes for the nearest of the given craft still standing in the pilot's
// sphere with the computer pilots' own attack; 0 when none is left.
int strike(Player &me, std::initializer_list<int> goals) {
    int nearest = 0;
    float best = 0.0f;
    for (int s : goals) {
        const Player *p = players[s];
        if (!enemy(p, me) || p->spherenum != me.spherenum) continue;
        const float d = apart(*p, me);
        if (!nearest || d < best) nearest = s, best = d;
    }
    if (!nearest) return 0;
    AiPilot &ai = me.pilot;
    if (ai.pilotmode != 4 || me.target != nearest) {
        ai.pilotmode = 4;
        ai.substate = 1;  // attack
        me.target = nearest;
    }
    ai.think();
    return 1;
}

// The fight each briefing asks for.
void fight(const char *mission, Player &me) {
    const int relay = 2, middle = 2, far = 3, meridian = 30, station = 30, gun = 30, emd = 31;
    if (!std::strcmp(mission, "m1")) {
        huntin(me, relay);  // the turrets
    } else if (!std::strcmp(mission, "m2")) {
        // Stays with her and keeps her alive: the fighters nearest her first.
        if (players[meridian]) {
            guard(me, *players[meridian], -1, escortrange);
            holdfire(me, *players[meridian]);
        } else {
            huntin(me, me.spherenum);
        }
    } else if (!std::strcmp(mission, "m3")) {
        int sphere = busiestsphere(me);
        huntin(me, sphere ? sphere : me.spherenum);
    } else if (!std::strcmp(mission, "m4")) {
        if (players[station])
            guard(me, *players[station], far, 0.0f);
        else
            huntin(me, middle);
    } else {
        // m5: across the middle sphere, breaking the screen where it meets
        // the pilot; at the platform its two weapons, the mission's goal,
        // whatever else is about.
        if (me.spherenum == far && strike(me, {gun, emd})) return;
        huntin(me, enemiesin(me.spherenum, me) ? int(me.spherenum) : far);
    }
}

// What each briefing asks, turn by turn; the idle pilot does nothing until
// the mission is won and then flies home too: a mission that others win
// while the pilot waits is not decided by the pilot, even though it ends
// only at the gate.
void briefed(const char *mission, int flown) {
    if (!validpilot(myid) || !players[myid]) return;
    Player &me = *players[myid];
    if (me.deathtimer != 0.0f || me.spherenum == 0) return;
    if (missiondone && missionsuccess)
        gohome(me);
    else if (flown)
        fight(mission, me);
    else
        return;
    breakcircling(me, turn);
}

// The craft the mission gives the pilot to guard: kept whole until the
// plan's strike, struck down then (the player step takes it from there).
constexpr int ward = 30;
constexpr float wholeward = 250.0f;
void strikeward(int32_t strike) {
    if (strike < 0 || !players[ward] || players[ward]->deathtimer != 0.0f) return;
    players[ward]->setenergy(gametime < strike ? wholeward : -1.0f);
}

// Takes down the lines the HUD has shown since its last look: the newest,
// and the one before it when that came since too (a third pushed off
// within one turn was never drawn). One run per process.
int32_t hudlooked;
void readhud(std::vector<ReadLine> &read) {
    if (hudtime2 > hudlooked) read.push_back({hudtime2, hudline2});
    if (hudtime > hudlooked) read.push_back({hudtime, hudline});
    if (hudtime > hudlooked) hudlooked = hudtime;
}

}  // namespace

std::vector<unsigned> seedsforset(int sets, int set, int count) {
    std::vector<unsigned> seeds;
    for (unsigned seed = 1; int(seeds.size()) < count; seed++) {
        zsrand(seed);
        if (zrandmod(sets) == set) seeds.push_back(seed);
    }
    return seeds;
}

FlightOutcome flymission(const char *name, unsigned seed, const FlightPlan &plan) {
    FlightOutcome o;
    if (!openclient() || !deploy(name, seed)) return o;
    o.set = frontend.mission->scriptset;
    hudlooked = hudtime;
    int debriefs = 0;
    onmodalframe = [&] {
        // The closing crawl's blank frames come through here too: the won
        // campaign has no success debriefing.
        if (debriefs++ == 0) {
            readhud(o.read);
            o.won = frontend.menu == menudebriefsuccess || config.campaigndone;
            o.ended = turnat;
        }
        press(SDLK_TAB);
        press(SDLK_RETURN);
    };
    Player *me = players[myid];
    me->pilot = AiPilot();
    me->pilot.setowner(myid);
    me->pilot.pilotmode = 0;
    resetbreakoff();
    std::function<void()> hands = [name, plan] {
        strikeward(plan.strike);
        briefed(name, plan.flown);
    };
    while (!debriefs && frontend.mission && gametime < flightlimit) {
        flyturn(turn, hands);
        if (!debriefs) readhud(o.read);
        if (o.accomplished < 0 && missiondone && missionsuccess) o.accomplished = gametime;
        if (validpilot(myid) && players[myid]) o.kills = players[myid]->kills, o.deaths = players[myid]->deaths;
    }
    onmodalframe = nullptr;
    return o;
}

namespace {

// A run of the odds: which set and pilot.
struct Run {
    int set;
    unsigned seed;
    int flown;
};

// The run's verdict, its process's exit status.
constexpr int exitlost = 0, exitwon = 1, exitbroken = 2;

int oddsrun(const MissionSpec &mission, const Run &run, int verbose) {
    FlightPlan plan;
    plan.flown = run.flown;
    FlightOutcome o = flymission(mission.name.c_str(), run.seed, plan);
    if (verbose) {
        const char *setname =
            run.set >= 0 && run.set < int(mission.sets.size()) ? mission.sets[size_t(run.set)].name.c_str() : "?";
        if (o.set != run.set)
            std::fprintf(stderr, "%s %s seed %u: the load chose set %d\n", mission.name.c_str(), setname, run.seed,
                         o.set);
        else
            std::fprintf(stderr, "%s %s seed %u %s: %s at %d cs, objective met at %d cs, kills %d, deaths %d\n",
                         mission.name.c_str(), setname, run.seed, run.flown ? "flown" : "idle",
                         o.ended < 0 ? "no debriefing"
                         : o.won     ? "won"
                                     : "lost",
                         int(o.ended < 0 ? flightlimit : o.ended), int(o.accomplished), o.kills, o.deaths);
    }
    if (o.set != run.set) return exitbroken;
    return o.won ? exitwon : exitlost;
}

}  // namespace

std::vector<int> runapart(int count, int workers, const std::function<int(int)> &run) {
    std::vector<int> results(size_t(count < 0 ? 0 : count), -1);
    std::vector<std::pair<pid_t, int>> running;  // each process and its run
    int next = 0;
    while (next < count || !running.empty()) {
        while (next < count && int(running.size()) < std::max(workers, 1)) {
            std::fflush(nullptr);
            const pid_t pid = fork();
            if (pid == 0) {
                // The client's own lines would mix with the parent's on standard output.
                const int null = open("/dev/null", O_WRONLY);
                if (null >= 0) dup2(null, STDOUT_FILENO);
                const int result = run(next);
                std::fflush(nullptr);
                std::_Exit(result);
            }
            if (pid > 0) running.push_back({pid, next});
            next++;
        }
        if (running.empty()) continue;
        int status = 0;
        const pid_t done = waitpid(-1, &status, 0);
        if (done < 0) break;
        for (size_t i = 0; i < running.size(); i++) {
            if (running[i].first != done) continue;
            results[size_t(running[i].second)] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            running.erase(running.begin() + long(i));
            break;
        }
    }
    return results;
}

std::vector<SetOdds> missionodds(const MissionSpec &mission, int seeds, int workers, int verbose) {
    const int sets = int(mission.sets.size());
    std::vector<SetOdds> odds(static_cast<size_t>(sets));
    std::vector<Run> queue;
    for (int set = 0; set < sets; set++) {
        odds[size_t(set)].name = mission.sets[size_t(set)].name;
        odds[size_t(set)].runs = seeds;
        for (unsigned seed : seedsforset(sets, set, seeds))
            for (int flown = 1; flown >= 0; flown--) queue.push_back({set, seed, flown});
    }
    const std::vector<int> verdicts =
        runapart(int(queue.size()), workers, [&](int i) { return oddsrun(mission, queue[size_t(i)], verbose); });
    for (size_t i = 0; i < queue.size(); i++) {
        SetOdds &s = odds[size_t(queue[i].set)];
        if (verdicts[i] == exitwon) (queue[i].flown ? s.flown : s.idle)++;
        if (verdicts[i] != exitwon && verdicts[i] != exitlost) s.failed++;
    }
    return odds;
}
