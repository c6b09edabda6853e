// The seven team flags (one per team 0..6), held in place in `flags`. They
// are the carried flags of flaggame, the bases of conversion and the mark of
// the it-player in tag and RuVOZAV. A flag shows itself as a coloured light
// at its position; the record has no model of its own to draw.
//
// A flag is unplaced (flagsphere 0) until the map loader or the network
// places it; free or carried afterwards. A dropped flag stays where it was
// dropped. Cleared by every map load and by resetworld.
#pragma once

#include <cstdint>

#include "world/object.h"

// A base's damage is counted in units of 5 percent. Values from outside are
// kept within 0..maxbasedamage so the percentage can never overflow.
constexpr int32_t basedamagepercent = 5;
constexpr int32_t maxbasedamage = 1000000;
// The flag the it-player carries: flag 5 in tag, flag 4 in RuVOZAV.
constexpr int tagflag = 5;
constexpr int ruvozavflag = 4;
// Room a reset flag or base needs around it.
constexpr float flagroom = 1.5f;
constexpr float baseroom = 6.0f;
constexpr int32_t defaultflagmodel = 108;

struct Flag : Object {
    uint8_t respawnable;    // 1 at construction
    int32_t flagmodel;      // display list of the flag model
    uint8_t isbase;         // 1: a conversion base
    int32_t basedamage;     // units of 5 percent
    int32_t lastannounced;  // basedamage at the last announcement check
    int32_t droptime;       // gametime of the last drop or reset, cs
    float flagspeed;        // the carrier's speed, kept while carried
    int8_t flagsphere;      // sphere the flag is in, 0 = not placed
    int8_t homesphere;      // sphere of its team
    int32_t flagteam;       // its own number 0..6
    int32_t carrier;        // slot of the carrier, 0 = none

    Flag();

    void setteam(int n) { flagteam = n; }
    void setposition(float x, float y, float z, int s);
    // Back to a random free place of its home sphere, undamaged; a carrier
    // drops it.
    void reset();
    // One world step: the it-mark in modes 4 and 7, following the carrier,
    // and the light (with the base's damage announcement).
    void update();
    // Called after a received damage value was stored; nothing to do.
    void damaged() {}
    // Scene passes: glow and model for flags in the viewer's sphere, base
    // for a home sphere that is the viewer's. A flag draws nothing itself.
    void drawglow() {}
    void drawmodel() {}
    void drawbase() {}

    // Values that arrive from outside (the network, demos): a carrier that
    // is not a slot 0..62 is refused (0); a damage below 0 counts as 0 and
    // one above maxbasedamage as that.
    int setcarrier(int slot);
    void setbasedamage(int32_t value);
};

// Flag n loses its carrier: the carrier's carriedflag is cleared (when its
// slot still holds a player), the drop is sent when the carrier is the
// local pilot online, recorded in a demo, and the drop time taken. A flag
// outside 0..6 is refused.
void dropflag(int n);
// Player p takes flag n (never in conversion, where flags are bases): the
// flag's carrier, the player's carriedflag and flag colour, and the capture
// sent when p is the local pilot online. A flag or a player slot that names
// nothing is refused.
void captureflag(int n, int p);

// The name of a team's texture: "neutral", "Romeo", "Bravo", "Gulf",
// "Mike", "Yankee", "Charlie"; "?" outside 0..6.
const char *teamname(int team);
