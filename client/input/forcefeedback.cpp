/*
 * Plays named force effects on a haptic device, each built from a description in a loaded IFR
 * project. initforcefeedback opens the device, loads the project and binds the two. After that a
 * play call finds the name's slot, creates the effect there on first use and starts it through
 * ForceProject. A change of gain or direction rebuilds the effect from its project description and
 * sends it to the device again. The global pointers and ffpresent link these stages, and play
 * calls do nothing until they are set.
 */
#include "client/input/forcefeedback.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "client/config/dprint.h"
#include "client/config/pilotconfig.h"
#include "client/input/joystick.h"
#include "client/render/glsetup.h"

FFDevice *ffdevice = nullptr;
ForceProject *forceproject = nullptr;
// Set only when the device has opened. forceproject alone does not show that, since it is created
// before the device is tried, so readyslot tests both.
int ffpresent = 0;

namespace {

// The slot of each effect the game plays; slot 3 is the spring whose
// strength the player step follows with the ship's speed.
const char *const slotnames[ffslots] = {"Damage", "Collision",  "Death", "Spring", "HiVE",  "Autocannon",
                                        "Pickup", "Turbulence", nullptr, nullptr,  nullptr, nullptr};

// Ties a kind's name in the project to the platform's kind. A name without an entry makes
// buildeffect fail, and the effect is then not created.
struct KindName {
    const char *name;
    platform::HapticKind kind;
};
const KindName kinds[] = {
    {"constant", platform::HapticKind::constant}, {"sine", platform::HapticKind::sine},
    {"square", platform::HapticKind::square},     {"triangle", platform::HapticKind::triangle},
    {"ramp", platform::HapticKind::ramp},         {"spring", platform::HapticKind::spring},
    {"damper", platform::HapticKind::damper},
};

// Takes gain per cent of a 16-bit level and caps it at the int16_t maximum: 40000 at 50 gives
// 20000, but at 100 it gives 32767.
int16_t scaled(uint16_t level, int gain) {
    long v = long(level) * gain / 100;
    return int16_t(v > 32767 ? 32767 : v);
}

// The hooks' effect by name, created in its slot on first use.
int readyslot(const char *effectname) {
    // The result -1 covers an unknown name, a missing project or device and a failed creation, so
    // callers need one test before they use forceproject.
    int k = ffslotfor(effectname);
    if (k < 0 || !forceproject || !ffpresent) return -1;
    if (forceproject->built(k)) return k;
    return forceproject->createeffect(k, effectname, 1) ? k : -1;
}

}  // namespace

void ffplay(const char *effectname, int times) {
    int k = readyslot(effectname);
    if (k >= 0) forceproject->start(k, times);
}

// Looks the slot up directly instead of through readyslot, so that stopping an effect never
// creates it.
void ffstop(const char *effectname) {
    int k = ffslotfor(effectname);
    if (k >= 0 && forceproject) forceproject->stop(k);
}

void ffplaygain(const char *effectname, int times, int gain) {
    int k = readyslot(effectname);
    if (k < 0) return;
    // Clamped here because ForceProject::setgain refuses values outside 0..100 instead of limiting
    // them. The gain stays with the slot, so a later plain ffplay uses it too.
    forceproject->setgain(k, gain < 0 ? 0 : gain > 100 ? 100 : gain);
    forceproject->start(k, times);
}

void ffplaydir(const char *effectname, int times, int gain, int bearing) {
    int k = readyslot(effectname);
    if (k < 0) return;
    forceproject->setgain(k, gain < 0 ? 0 : gain > 100 ? 100 : gain);
    // The remainder of a negative number is negative in C++, hence the second step: -90 becomes
    // 270, and 450 becomes 90.
    forceproject->setdirection(k, ((bearing % 360) + 360) % 360);
    forceproject->start(k, times);
}

void ffsetgain(int k, int gain) {
    if (forceproject) forceproject->setgain(k, gain);
}

// The match is exact, including case. Spare slots hold null and must be skipped before strcmp.
int ffslotfor(const char *effectname) {
    if (!effectname) return -1;
    for (int k = 0; k < ffslots; k++)
        if (slotnames[k] && std::strcmp(slotnames[k], effectname) == 0) return k;
    return -1;
}

// Returns 0 and leaves out untouched when the kind is unknown. The gain, in per cent, scales the
// four levels; times and direction are copied as they are.
int buildeffect(const IfrEffect &d, int gain, platform::HapticEffect *out) {
    const KindName *kind = nullptr;
    for (const KindName &k : kinds)
        if (std::strcmp(k.name, d.kind) == 0) kind = &k;
    if (!kind) return 0;
    *out = platform::HapticEffect{};
    out->kind = kind->kind;
    out->length = d.length;
    out->level = scaled(d.level, gain);
    out->endlevel = scaled(d.endlevel, gain);
    out->period = d.period;
    out->attack = d.attack;
    out->fade = d.fade;
    out->attacklevel = uint16_t(scaled(d.attacklevel, gain));
    out->fadelevel = uint16_t(scaled(d.fadelevel, gain));
    out->direction = d.direction;
    return 1;
}

FFDevice::~FFDevice() {
    platform::hapticclose();
    acquired = 0;
}

// Closing first lets init be called again on a device that is already open.
bool FFDevice::init() {
    platform::hapticclose();
    acquired = platform::hapticopen(name, int(sizeof name));
    return acquired != 0;
}

bool FFDevice::setgain(int gain) {
    if (!acquired || gain < 0 || gain > 100) return false;
    return platform::hapticsetgain(gain) != 0;
}

ForceProject::ForceProject() : project(new IfrProject) {
    for (int k = 0; k < ffslots; k++) {
        // -1 marks a slot without a device effect or a project entry. Gains and directions are
        // kept in hundredths: 10000 is 100 per cent, and 9000 is 90 degrees.
        effects[k] = -1;
        descriptions[k] = -1;
        gains[k] = 10000;
        directions[k] = 0;
    }
}

ForceProject::~ForceProject() {
    for (int k = 0; k < ffslots; k++) releaseeffect(k);
    delete[] file;
    delete project;
}

// Reads the project and keeps an own copy of the file name, which lasts until the next load or the
// destructor.
int ForceProject::loadfile(const char *filename) {
    if (!filename) return 0;
    delete[] file;
    size_t n = std::strlen(filename);
    file = new char[n + 1];
    std::memcpy(file, filename, n + 1);
    // Without a project the device is there but nothing is felt: the log
    // says which file was refused and why.
    std::string why;
    int count = loadifr(file, project, &why);
    if (!count) dprint("force feedback: %s, no effects\n", why.c_str());
    return count;
}

const char *ForceProject::name(int i) const {
    return i >= 0 && i < project->count ? project->effects[i].name : nullptr;
}

// Reads no file: it only sets bound, without which createeffect and start refuse to work. It
// therefore has to follow a loadfile that found effects and a successful device init.
bool ForceProject::loadproject(const char *filename, FFDevice *device) {
    bound = filename && device && device->device() && project->count > 0;
    return bound;
}

bool ForceProject::createeffect(int k, const char *effectname, int flag) {
    if (!flag || !bound || k < 0 || k >= ffslots) return false;
    // The old effect goes before the search, so a name missing from the project leaves the slot
    // empty.
    releaseeffect(k);
    for (int i = 0; i < project->count; i++) {
        if (std::strcmp(project->effects[i].name, effectname) != 0) continue;
        platform::HapticEffect e;
        if (!buildeffect(project->effects[i], 100, &e)) return false;
        effects[k] = platform::hapticnew(e);
        if (effects[k] < 0) return false;
        descriptions[k] = i;
        gains[k] = 10000;
        // A new effect starts at full gain and with the project's own direction, replacing
        // whatever was set for the slot before.
        directions[k] = project->effects[i].direction * 100;
        return true;
    }
    return false;
}

void ForceProject::releaseeffect(int k) {
    if (k < 0 || k >= ffslots || effects[k] < 0) return;
    platform::hapticfree(effects[k]);
    effects[k] = -1;
    descriptions[k] = -1;
}

bool ForceProject::start(int k, int times) {
    if (!times || !bound || k < 0 || k >= ffslots || effects[k] < 0) return false;
    return platform::hapticplay(effects[k], times) != 0;
}

void ForceProject::stop(int k) {
    if (k >= 0 && k < ffslots && effects[k] >= 0) platform::hapticstop(effects[k]);
}

// 35 is stored as 3500, and apply divides it back to 35. The new value is kept even if the device
// then rejects the update.
bool ForceProject::setgain(int k, int gain) {
    if (k < 0 || k >= ffslots || effects[k] < 0 || gain < 0 || gain > 100) return false;
    gains[k] = gain * 100;
    return apply(k);
}

bool ForceProject::setdirection(int k, int degrees) {
    if (k < 0 || k >= ffslots || effects[k] < 0 || degrees < 0 || degrees > 360) return false;
    directions[k] = degrees * 100;
    return apply(k);
}

// The slot's description rebuilt with its gain and direction.
bool ForceProject::apply(int k) {
    platform::HapticEffect e;
    // Starting from the project's description keeps gains from compounding: setting 50 twice still
    // gives half the original level. descriptions[k] is valid here because both callers first
    // check that the slot holds an effect.
    if (!buildeffect(project->effects[descriptions[k]], gains[k] / 100, &e)) return false;
    // Must follow buildeffect, which has just filled in the project's direction.
    e.direction = directions[k] / 100;
    return platform::hapticupdate(effects[k], e) != 0;
}

// Both objects are created before the device is tried, so without a device they still exist, but
// no project is loaded and ffpresent stays 0. loadfile has to run before loadproject, which needs
// the effect count.
void initforcefeedback() {
    dprint("starting FF init\n");
    forceproject = new ForceProject;
    ffdevice = new FFDevice;
    ffpresent = ffdevice->init() ? 1 : 0;
    dprint("FF init %d\n", ffpresent);
    if (!ffpresent) return;
    if (joystick) {
        std::snprintf(joystick->description, sizeof joystick->description, "%s - Gain %%%d", ffdevice->productname(),
                      config.ffgain);
        joystickloadingline(loadinglines[joysticklinenumber], int(sizeof loadinglines[0]));
    }
    dprint("DI product name %s\n", ffdevice->productname());
    dprint("set gain %d\n", ffdevice->setgain(config.ffgain) ? 1 : 0);
    dprint("loading IForce file\n");
    int n = forceproject->loadfile("ZORNA.IFR");
    dprint("IFR load %d\n", n);
    dprint("num forces=%d\n", forceproject->count());
    for (int i = 0; i < forceproject->count(); i++) dprint("force %d is called %s\n", i, forceproject->name(i));
    dprint("Loading project %s\n", forceproject->filename());
    forceproject->loadproject(forceproject->filename(), ffdevice);
    dprint("finished FF section\n");
}

bool setforcegain(int gain) { return ffdevice && ffdevice->setgain(gain); }

// The project goes first, because its destructor frees its effects on the device, which the
// FFDevice destructor then closes. Clearing the pointers lets later calls find nothing to play.
void closeforcefeedback() {
    delete forceproject;
    delete ffdevice;
    forceproject = nullptr;
    ffdevice = nullptr;
    ffpresent = 0;
}
