// Force feedback: the device (the first haptic controller, its overall gain),
// the project of effect descriptions read from "ZORNA.IFR", and the world's
// effect hooks that play them by name. Without a device nothing plays and
// nothing fails.
#pragma once

#include "formats/ifr.h"
#include "platform/joystick.h"

constexpr int ffslots = 12;

class FFDevice {
public:
    virtual ~FFDevice();
    // Opens the first device with force feedback; false when there is none.
    bool init();
    // The device's gain 0..100; false without a device or out of range.
    virtual bool setgain(int gain);
    // The device is open and takes effects.
    virtual int device() { return acquired; }
    const char *productname() const { return name; }

private:
    int acquired = 0;
    char name[128] = {0};
};

class ForceProject {
public:
    ForceProject();
    virtual ~ForceProject();
    // Reads the effect names and descriptions of a project file; the count.
    int loadfile(const char *file);
    const char *filename() const { return file; }
    int count() const { return project->count; }
    // Name i, or null outside 0..count - 1.
    const char *name(int i) const;
    // Binds the project to a device: true when both exist.
    bool loadproject(const char *file, FFDevice *device);
    // Slot k's effect built from the named description (releasing what the
    // slot held); false when the flag is 0, there is no project, the name is
    // not in it or the device refuses the effect.
    bool createeffect(int k, const char *effectname, int flag);
    void releaseeffect(int k);
    bool built(int k) const { return k >= 0 && k < ffslots && effects[k] >= 0; }
    // Plays slot k's effect `times` times; false when times is 0 or the slot
    // is empty.
    bool start(int k, int times);
    void stop(int k);
    // The slot's strength 0..100 and direction 0..360 degrees; false on an
    // empty slot or a value out of range.
    bool setgain(int k, int gain);
    bool setdirection(int k, int degrees);

private:
    bool apply(int k);

    char *file = nullptr;
    IfrProject *project;
    bool bound = false;
    int effects[ffslots];       // device handles, -1 = empty
    int descriptions[ffslots];  // the project entry each slot was built from
    int gains[ffslots];         // 0..10000
    int directions[ffslots];    // hundredths of degrees
};

extern FFDevice *ffdevice;
extern ForceProject *forceproject;
extern int ffpresent;  // a device was found at start-up

// The device's effect for a description at a strength of gain percent; 0
// when the description names no kind the device knows.
int buildeffect(const IfrEffect &description, int gain, platform::HapticEffect *out);

// Opens the device, sets its gain and loads "ZORNA.IFR"; logs each step
// through dprint.
void initforcefeedback();
// The world's effect hooks, by effect name. They are the program's with or
// without a device: without one (or before an effect is built) they play
// nothing.
void ffplay(const char *effectname, int times);
void ffstop(const char *effectname);
void ffplaygain(const char *effectname, int times, int gain);
void ffplaydir(const char *effectname, int times, int gain, int bearing);
void ffsetgain(int effect, int gain);
// The console's gain command: the device's gain.
bool setforcegain(int gain);
// Deletes the project and the device (the shutdown path).
void closeforcefeedback();
// The effect slot the game plays a name in, or -1 for a name it never plays.
int ffslotfor(const char *effectname);
