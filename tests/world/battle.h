// The headless battle: a world built from a map file, filled with computer
// pilots of several classes and teams, stepped at a fixed frame rate with a
// fixed seed and no screen. The base of the flight tests, the battle program
// and the world-step benchmark.
#pragma once

#include <cstdint>
#include <string>

struct BattleOptions {
    std::string mappath;  // a map file, read whole
    unsigned seed = 1;    // the game's generator starts here
    int pilots = 62;      // occupied pilot slots wanted (turrets count)
    int mode = 0;         // GameMode
};

// Empties the world and builds the battle; 0 when the map cannot be read.
// No pilot is the local one (myid is the "Environment" slot 0), so every
// pilot is flown by its computer pilot.
int buildbattle(const BattleOptions &options);

// Centiseconds per frame and the motion factor they give.
constexpr int32_t battleframecs = 1;
constexpr float battleframescale = 0.3f;

// One frame: the clock moves on, the world steps, and every living ship
// records where it would be drawn (a headless observer sees every sphere).
void stepbattle();

// The data directory's copy of a map, for tests run from the build tree.
std::string datamap(const char *name);

// One line per occupied pilot slot: slot, name, class, team, kills, deaths,
// score.
std::string battlescores();

// Every secondary kind in flight: in frame f, each pilot whose turn it is
// (every 150 frames, by slot) carries the kind of its slot (1 + slot mod 6)
// with ammunition and energy, and pulls its trigger afresh.
void pullsecondaries(long f);

// A digest of the world as it stands: the object table, every pilot's
// bodies, projectiles, energy and scores, the clock and the generator's next
// draws (so it takes them). Two runs that differ anywhere in what they
// decided differ here, not only in the score table.
uint64_t battledigest();
