/*
 * Supplies the fixed data of the vehicle classes and of the equipment kinds, and draws random
 * respawn delays and amounts from it. The class data sits in two private tables, one for looks and
 * weapons and one for flight, which fillvehicletables joins by class number into the shared
 * vehicleclasses, adding the kill value. It must run before anything reads the shared tables, the
 * two random functions at the end included, since they take their ranges from equipment.
 */
#include "world/vehicles.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "net/killvalues.h"
#include "world/random.h"

VehicleClass vehicleclasses[numvehicleclasses];
Equipment equipment[numequipment];

namespace {

// The rows of classlooks fill these fields by position, so a field moved or inserted here shifts
// the data of all the rows.
struct ClassLook {
    const char *name;
    const char *shortname;
    uint8_t maxmissiles;
    int32_t model, flamemodel, cockpitmodel, cockpitflamemodel;
    uint8_t defaultsecondary;
    int32_t defaultcount;
    uint8_t hasgun, firessecondary, stationary;
};

struct ClassFlight {
    float rollrate, pitchrate, yawrate, maxvelocity, maxthrust, drag;
    float flamescale, cockpitflamescale, shields, maxshields, minspeed;
};

// The row number is the class number, and row n here belongs with row n of classflights. Names
// cannot serve as keys: rows 11 and 13 are both "Enemy Fighter". A forgotten row at the end would
// still compile, zero-filled and with null names.
const ClassLook classlooks[numvehicleclasses] = {
    {"FA-24b Barrage", "FA-24b", 4, 14, 16, 17, 18, 1, 4, 1, 1, 0},
    {"EA-11 Wizard", "EA-11", 12, 98, 99, 5, 18, 4, 5, 1, 1, 0},
    {"A-13 Divine Wind", "A-13", 8, 24, 26, 5, 5, 6, 1, 1, 1, 0},
    {"F-11 Plasma Storm", "F-11", 8, 12, 15, 5, 5, 5, 1, 1, 1, 0},
    {"F-12c Whisper", "F-12c", 8, 92, 103, 5, 103, 3, 6, 1, 1, 0},
    {"FA-10 Archer", "FA-10", 8, 93, 95, 5, 5, 2, 6, 1, 1, 0},
    {"Gun Cannon", "G-1A", 8, 23, 5, 5, 5, 2, 0, 1, 0, 1},
    {"Phalanx Cannon", "G-1(AC)", 8, 30, 5, 5, 5, 5, 1, 0, 1, 1},
    {"Nuke Gun", "G-1", 8, 23, 5, 5, 5, 6, 1, 1, 1, 1},
    {"Stationary Drone", "Drone", 8, 108, 5, 5, 5, 2, 0, 0, 0, 1},
    {"Moving Drone", "Drone", 8, 1, 29, 5, 5, 2, 0, 0, 0, 0},
    {"Enemy Fighter", "EF-3A", 8, 27, 28, 5, 5, 1, 2, 1, 1, 0},
    {"EMD Turret", "G-9(E)", 8, 4, 5, 5, 5, 4, 8, 1, 1, 1},
    {"Enemy Fighter", "EF-5", 4, 8, 9, 8, 18, 1, 3, 1, 1, 0},
};

// Pitch rates are negative in each row while roll and yaw rates are positive, so a new class needs
// the same signs. The classes marked stationary have a tiny top speed, 2e-6, rather than zero, and
// minspeed stays below maxvelocity throughout.
const ClassFlight classflights[numvehicleclasses] = {
    {0.17f, -0.12f, 0.1f, 0.8f, 16.0f, 0.003f, 1.0f, 1.0f, 50.0f, 60.0f, 0.06f},
    {0.25f, -0.18f, 0.25f, 0.95f, 25.0f, 0.012f, 1.5f, 1.3f, 40.0f, 50.0f, 0.08f},
    {0.25f, -0.17f, 0.12f, 1.0f, 20.0f, 0.005f, 1.0f, 1.0f, 50.0f, 60.0f, 0.06f},
    {0.22f, -0.18f, 0.15f, 0.75f, 20.0f, 0.001f, 1.0f, 1.0f, 50.0f, 60.0f, 0.06f},
    {0.17f, -0.12f, 0.1f, 1.2f, 10.0f, 0.005f, 1.2f, 1.5f, 40.0f, 60.0f, 0.06f},
    {0.17f, -0.12f, 0.25f, 1.3f, 16.0f, 0.002f, 1.2f, 1.5f, 40.0f, 60.0f, 0.2f},
    {0.17f, -0.12f, 0.25f, 2e-6f, 40.0f, 0.012f, 1.0f, 1.5f, 95.0f, 95.0f, 1e-7f},
    {0.17f, -0.12f, 0.25f, 2e-6f, 40.0f, 0.01f, 1.0f, 1.5f, 95.0f, 95.0f, 1e-6f},
    {0.17f, -0.12f, 0.25f, 2e-6f, 40.0f, 0.01f, 1.0f, 1.5f, 95.0f, 95.0f, 1e-6f},
    {0.17f, -0.12f, 0.25f, 2e-6f, 40.0f, 0.012f, 1.0f, 1.5f, 25.0f, 25.0f, 1e-7f},
    {0.17f, -0.12f, 0.25f, 0.5f, 20.0f, 0.012f, 1.0f, 1.5f, 75.0f, 75.0f, 1e-7f},
    {0.17f, -0.12f, 0.25f, 0.6f, 20.0f, 0.012f, 1.0f, 1.5f, 40.0f, 70.0f, 1e-7f},
    {0.17f, -0.12f, 0.25f, 2e-6f, 40.0f, 0.012f, 1.0f, 1.5f, 60.0f, 60.0f, 1e-7f},
    {0.17f, -0.12f, 0.1f, 0.8f, 16.0f, 0.003f, 1.0f, 1.0f, 50.0f, 60.0f, 0.06f},
};

// Cuts a text that is too long and still ends it with a zero byte. The "%s" keeps a percent sign
// in a name from being read as a format.
void filltext(char *field, size_t size, const char *text) { std::snprintf(field, size, "%s", text); }

void fillequipment(int kind, const char *name, const char *shortname, int32_t respawnrange, int32_t amountbase,
                   int32_t amountrange, int32_t model, float minrange, float maxrange, float cone) {
    Equipment &e = equipment[kind];
    filltext(e.name, sizeof e.name, name);
    filltext(e.shortname, sizeof e.shortname, shortname);
    e.respawnrange = respawnrange;
    e.amountbase = amountbase;
    e.amountrange = amountrange;
    e.model = model;
    e.minrange = minrange;
    e.maxrange = maxrange;
    e.cone = cone;
}

}  // namespace

// killvalues is indexed by class number below, so a class added without a kill value stops the
// build here instead of reading past the array.
static_assert(killvalueclasses == numvehicleclasses, "one kill value per vehicle class");

void fillvehicletables() {
    std::memset(equipment, 0, sizeof equipment);
    // About 0.157, which is nine degrees in radians.
    const float cone = float(M_PI * 0.05);
    fillequipment(kindmissile, "SSM-25 missile rack", "Missile Racks", 15000, 1, 8, 111, 125.0f, 750.0f, cone);
    fillequipment(kindshields, "SRP-9 shield regeneration pack", "", 70000, 10, 40, 108, 0.0f, 0.0f, 0.0f);
    fillequipment(kindpilot, "MIA Replacement Pilot", "Replacement", 22000, 1, 5, 14, 0.0f, 1200.0f, cone);

    std::memset(vehicleclasses, 0, sizeof vehicleclasses);
    // Class 4, for example, takes "F-12c" from the first table and a top speed of 1.2 with shields
    // 40 of 60 from the second.
    for (int c = 0; c < numvehicleclasses; c++) {
        VehicleClass &v = vehicleclasses[c];
        const ClassLook &l = classlooks[c];
        const ClassFlight &f = classflights[c];
        filltext(v.name, sizeof v.name, l.name);
        filltext(v.shortname, sizeof v.shortname, l.shortname);
        v.maxmissiles = l.maxmissiles;
        v.model = l.model;
        v.flamemodel = l.flamemodel;
        v.cockpitmodel = l.cockpitmodel;
        v.cockpitflamemodel = l.cockpitflamemodel;
        v.defaultsecondary = l.defaultsecondary;
        v.defaultcount = l.defaultcount;
        v.rollrate = f.rollrate;
        v.pitchrate = f.pitchrate;
        v.yawrate = f.yawrate;
        v.maxvelocity = f.maxvelocity;
        v.maxthrust = f.maxthrust;
        v.drag = f.drag;
        v.flamescale = f.flamescale;
        v.cockpitflamescale = f.cockpitflamescale;
        v.shields = f.shields;
        v.maxshields = f.maxshields;
        v.minspeed = f.minspeed;
        v.scorevalue = killvalues[c];
        v.hasgun = l.hasgun;
        v.firessecondary = l.firessecondary;
        v.stationary = l.stationary;
    }
}

// For kindmissile the range is 15000, so the delay runs from 1100 to 16099. An invalid kind gives
// 0 and draws no random number.
int equipmentrespawndelay(int kind) {
    if (!validkind(kind)) return 0;
    return 1100 + zrandmod(equipment[kind].respawnrange);
}

// The range counts the possible values, so the highest is base + range - 1: 1 to 8 for
// kindmissile, 10 to 49 for kindshields and 1 to 5 for kindpilot.
int equipmentamount(int kind) {
    if (!validkind(kind)) return 0;
    return equipment[kind].amountbase + zrandmod(equipment[kind].amountrange);
}
