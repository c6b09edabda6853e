// The force-feedback project "ZORNA.IFR": one effect for each name the game
// plays, shaped for what it stands for.
#include <cstdio>
#include <string>

#include "formats/ifr.h"
#include "tools/filewrite.h"
#include "tools/generator.h"

namespace {

IfrEffect effect(const char *name, const char *kind, uint32_t length, uint16_t level, uint16_t period, uint16_t attack,
                 uint16_t fade) {
    IfrEffect e = {};
    std::snprintf(e.name, sizeof e.name, "%s", name);
    std::snprintf(e.kind, sizeof e.kind, "%s", kind);
    e.length = length;
    e.level = level;
    e.period = period;
    e.attack = attack;
    e.fade = fade;
    return e;
}

}  // namespace

int writeforceproject(const std::string &dir) {
    const IfrEffect effects[] = {
        // The stick's centring while flying: held until stopped.
        effect("Spring", "spring", 0, 20000, 0, 0, 0),
        // A long shudder that dies away.
        effect("Death", "sine", 1500, 32000, 60, 0, 1200),
        // The cluster missile's kick and the autocannon's rattle.
        effect("HiVE", "constant", 250, 26000, 0, 0, 150),
        effect("Autocannon", "square", 120, 14000, 30, 0, 0),
        // A light bump on taking a power-up, the gate's turbulence.
        effect("Pickup", "sine", 200, 12000, 50, 0, 100),
        effect("Turbulence", "triangle", 800, 10000, 90, 200, 300),
        // Hits and collisions push from where they came.
        effect("Damage", "constant", 200, 30000, 0, 0, 120),
        effect("Collision", "ramp", 300, 32000, 0, 0, 0),
    };
    std::string path = dir + "/ZORNA.IFR";
    return wrote(path, writeifr(path.c_str(), effects, int(sizeof effects / sizeof effects[0])));
}
