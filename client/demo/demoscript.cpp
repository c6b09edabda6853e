// The camera direction of a playback: the ".SCR" script's timed commands
// and the random director. Both write the view settings that the camera
// reads (viewslot, chaseview, orbitview, flybyview, spintarget, padlock) and
// choose the primary pilot's model set. Slots named by a script are used
// only when they are 1..62 and hold a pilot; anything else is ignored.
#include <cstdio>
#include <cstring>

#include "client/config/dprint.h"
#include "client/config/pilotconfig.h"
#include "client/demo/demo.h"
#include "client/net/netapply.h"
#include "formats/numberwords.h"
#include "world/hooks.h"
#include "world/player.h"
#include "world/random.h"
#include "world/rock.h"
#include "world/tables.h"

namespace {

Player *pilot(int slot) { return occupiedpilot(slot) ? players[slot] : nullptr; }

void models(int slot, int exterior) {
    if (Player *p = pilot(slot)) p->selectmodels(uint8_t(exterior));
}

int outside() { return config.orbitview || config.chaseview || config.flybyview; }

void hold() {
    demo.camerahold = zrand() % demoholdspread + demoholdmin;
    demo.holdbase = gametime;
}

void loadskin(int slot) {
    Player *p = pilot(slot);
    if (p && loadedsphere(p->spherenum)) worldhooks.loadsphereskin(spheres[p->spherenum]->label);
}

// The primary pilot's target, padlocked by a script: only a present pilot;
// any other slot leaves the view without a padlock.
void padlockon(int slot) {
    Player *p = pilot(myid);
    config.padlock = p && occupiedpilot(slot);
    if (config.padlock) p->target = slot;
}

// The four camera views, numbered as the director draws them. The three
// outside-view flags are always set together, so at most one of them holds
// (none: the cockpit).
constexpr int viewcockpit = 0;
constexpr int viewchase = 1;
constexpr int vieworbit = 2;
constexpr int viewflyby = 3;

void setview(int view) {
    config.chaseview = view == viewchase;
    config.orbitview = view == vieworbit;
    config.flybyview = view == viewflyby;
}

// The words of a script command, read into the demo's word.
int nextword(Demo &d) { return d.scriptin.word(d.word, sizeof d.word); }
int wordis(const Demo &d, const char *keyword) { return std::strcmp(d.word, keyword) == 0; }

// After COCKPIT or CHASE: PADLOCK and a slot padlocks the target; any other
// word leaves no padlock. 1 when PADLOCK was named, with its slot.
int readpadlock(Demo &d, int *slot) {
    nextword(d);
    if (!wordis(d, "PADLOCK")) {
        config.padlock = 0;
        return 0;
    }
    nextword(d);
    *slot = wordnumber(d.word);
    padlockon(*slot);
    return 1;
}

void randomchangescommand(Demo &d) {
    nextword(d);
    d.randomchanges = wordnumber(d.word) != 0;
    dprint("script turned off random changes\n");
}

// ORBIT 0 is the fly-by camera on the primary pilot; ORBIT of a present
// pilot circles that pilot; any other slot changes nothing.
void orbitcommand(Demo &d) {
    nextword(d);
    int slot = wordnumber(d.word);
    if (slot != 0 && !occupiedpilot(slot)) return;
    hold();
    config.padlock = 0;
    if (slot == 0) {
        setview(viewflyby);
        models(myid, 1);
        return;
    }
    config.spintarget = slot;
    dprint("changed to spintarget %d\n", slot);
    setview(vieworbit);
    models(slot, 1);
}

void cockpitcommand(Demo &d) {
    hold();
    int slot = 0;
    if (readpadlock(d, &slot))
        dprint("got cockpit padlock %d\n", slot);
    else
        dprint("got cockpit no padlock\n");
    setview(viewcockpit);
    models(myid, 0);
}

void flybycommand() {
    hold();
    setview(viewflyby);
    models(myid, 1);
}

void chasecommand(Demo &d) {
    hold();
    int slot = 0;
    if (readpadlock(d, &slot))
        dprint("got chase %d\n", slot);
    else
        dprint("got chase no target\n");
    setview(viewchase);
    models(myid, 1);
}

// The director's orbit wanders through the pilots of the primary's sphere.
void nextorbittarget() {
    const Player *me = pilot(myid);
    int next = 0;
    int from = config.spintarget >= 0 && config.spintarget < lastpilot ? config.spintarget + 1 : lastpilot + 1;
    for (int s = from; me && s <= lastpilot; s++) {
        if (s >= firstpilot && players[s] && players[s]->spherenum == me->spherenum) {
            next = s;
            break;
        }
    }
    config.spintarget = next;
}

}  // namespace

int Demo::readprimaryview() {
    // A word that matches no keyword, so nothing left over is taken.
    std::snprintf(word, sizeof word, "%s", "AUGH");
    while (std::strcmp(word, "PRIMARY_VIEW") != 0)
        if (!scriptin.word(word, sizeof word)) return 0;
    if (!scriptin.word(word, sizeof word)) return 0;
    int slot = wordnumber(word);
    return occupiedpilot(slot) ? slot : 0;
}

void Demo::readtimehack() {
    if (!scriptin.open) return;
    std::snprintf(word, sizeof word, "%s", "AUGH");
    while (std::strcmp(word, "TIMEHACK") != 0) {
        if (!scriptin.word(word, sizeof word)) {
            scriptin.close();
            return;
        }
    }
    if (!scriptin.word(word, sizeof word)) {
        scriptin.close();
        return;
    }
    nextscripthack = wordnumber(word);
}

void Demo::setprimary(int slot) {
    if (!occupiedpilot(slot)) return;
    models(myid, 1);
    config.viewslot = slot;
    myid = int8_t(slot);
    loadskin(slot);
    models(slot, outside());
}

void Demo::scriptcommand() {
    if (!nextword(*this)) return;
    // The tests follow one another on the word held: a COCKPIT whose next
    // word is FLYBY or CHASE runs that command as well.
    if (wordis(*this, "END")) {
        dprint("got end\n");
        stop();
        return;
    }
    if (wordis(*this, "RANDOM_CHANGES")) randomchangescommand(*this);
    if (wordis(*this, "PRIMARY_VIEW")) {
        dprint("got change primary\n");
        nextword(*this);
        setprimary(wordnumber(word));
    }
    if (wordis(*this, "ORBIT")) orbitcommand(*this);
    if (wordis(*this, "COCKPIT")) cockpitcommand(*this);
    if (wordis(*this, "FLYBY")) flybycommand();
    if (wordis(*this, "CHASE")) chasecommand(*this);
}

void Demo::directcamera() {
    if (!randomchanges) return;
    hold();
    config.padlock = zrand() & 1;
    int mode = zrand() & 3;
    int k = zrand() % 63;
    for (int i = 0; i < k; i++) {
        if (mode == viewcockpit || mode == viewchase)
            demotargetnext();
        else if (mode == vieworbit)
            nextorbittarget();
    }
    setview(mode);
    if (mode == vieworbit || mode == viewflyby) config.padlock = 0;
    if (mode == vieworbit) models(config.spintarget, 1);
    models(myid, outside());
}
