// The seven team flags (one per team 0..6), held in place in `flags`. They
// are the carried flags of flaggame, the bases of conversion and the mark of
// the it-player in tag and RuVOZAV. This header holds the record; its rules
// live with the flag code.
#pragma once

#include <cstdint>

#include "world/object.h"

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
};
