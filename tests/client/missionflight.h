// Campaign missions flown to their end through the client's own front end,
// and their odds over many seeds: the code of the `missionodds` program, of
// the tests that guard the odds and of those that read what a run told the
// pilot.
//
// A run is the real path of a player: the client's start-up in the GL
// harness (its seams fill every hook, its data comes from the generated
// directory), the briefing's DEPLOY, the frame loop's turns, and the
// debriefing the mission ends on. The pilot either sits idle in the staging
// sphere (until the mission is won without it: then it flies home, as a
// player who waited would) or is flown by a stand-in that does what the
// briefing says: the
// computer pilots' own logic (`AiPilot::think`) at the local craft's
// controls, with nothing the enemies lack: the same steering, the same
// triggers, the same energy.
//
// A battle is chaotic: whatever an earlier run left in the process would
// change the next one's course. So every run flies in a process of its own,
// forked from a parent that has done nothing but wait, and the same seed
// gives the same verdict whichever runs came before it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct MissionSpec;

// A line the HUD showed the pilot: "who: text", and the mission time it was
// written, cs.
struct ReadLine {
    int32_t time;
    std::string text;
};

struct FlightOutcome {
    int set = -1;                // the script set the load chose
    int won = 0;                 // the success debriefing (or the closing crawl) came
    int32_t ended = -1;          // mission time of the turn the debriefing opened in, cs; -1: none within the limit
    int32_t accomplished = -1;   // mission time the objective was met (success before the way home), cs
    int kills = 0, deaths = 0;   // the pilot's, at the end
    std::vector<ReadLine> read;  // every line the HUD showed, in order, up to the debriefing
};

// How long a run may last, mission time in cs: past the longest timed
// mission (the relief at Tannhauser at six minutes) with room to fly home.
constexpr int32_t flightlimit = 42000;

// The seeds, from 1 up, whose load of a mission of `sets` script sets picks
// `set`: the choice is the load's first draw.
std::vector<unsigned> seedsforset(int sets, int set, int count);

// How a run is flown. `flown` 1 puts the briefed stand-in at the controls,
// 0 leaves the pilot idle until the mission is won (then it flies home like
// the stand-in). With `strike` at 0 or more, the craft the mission gives
// the pilot to guard (slot 30: the freighter, the station) is kept whole
// until that mission time, cs, and struck down then.
struct FlightPlan {
    int flown = 0;
    int32_t strike = -1;
};

// Flies the mission `name` ("m1" .. "m5") on `seed` in this process, from
// the client's start-up in the current (data) directory. For a process of
// its own: the start-up opens a GL context and fills every global.
FlightOutcome flymission(const char *name, unsigned seed, const FlightPlan &plan);

// Runs `run`(0 .. count - 1) each in a forked process, `workers` at a time
// (at least 1); the result of each is its process's exit status, 0..255, or
// -1 when the process ended without one.
std::vector<int> runapart(int count, int workers, const std::function<int(int)> &run);

struct SetOdds {
    std::string name;
    int runs = 0;    // seeds flown, and as many idle
    int flown = 0;   // wins of the briefed stand-in
    int idle = 0;    // wins of the idle pilot
    int failed = 0;  // runs whose process did not give a verdict
};

// Every script set of the mission flown `seeds` times by the stand-in and
// `seeds` times idle, each run in a forked process, `workers` at a time;
// with `verbose` each run tells its verdict on stderr.
std::vector<SetOdds> missionodds(const MissionSpec &mission, int seeds, int workers, int verbose);
