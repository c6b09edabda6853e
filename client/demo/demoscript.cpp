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

}  // namespace

int Demo::readprimaryview() {
    // A word that matches no keyword, so nothing left over is taken.
    std::snprintf(word, sizeof word, "%s", "AUGH");
    while (std::strcmp(word, "PRIMARY_VIEW") != 0)
        if (!scriptin.word(word, sizeof word)) return 0;
    if (!scriptin.word(word, sizeof word)) return 0;
    int slot = scrnumber(word);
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
    nextscripthack = scrnumber(word);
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
    if (!scriptin.word(word, sizeof word)) return;
    // The tests follow one another on the word held: a COCKPIT whose next
    // word is FLYBY or CHASE runs that command as well.
    if (std::strcmp(word, "END") == 0) {
        dprint("got end\n");
        stop();
        return;
    }
    if (std::strcmp(word, "RANDOM_CHANGES") == 0) {
        scriptin.word(word, sizeof word);
        randomchanges = scrnumber(word) != 0;
        dprint("script turned off random changes\n");
    }
    if (std::strcmp(word, "PRIMARY_VIEW") == 0) {
        dprint("got change primary\n");
        scriptin.word(word, sizeof word);
        setprimary(scrnumber(word));
    }
    if (std::strcmp(word, "ORBIT") == 0) {
        scriptin.word(word, sizeof word);
        int slot = scrnumber(word);
        if (slot == 0) {
            // ORBIT 0: the fly-by camera on the primary pilot.
            hold();
            config.padlock = 0;
            config.chaseview = 0;
            config.orbitview = 0;
            config.flybyview = 1;
            models(myid, 1);
        } else if (occupiedpilot(slot)) {
            hold();
            config.padlock = 0;
            config.chaseview = 0;
            config.spintarget = slot;
            dprint("changed to spintarget %d\n", slot);
            config.orbitview = 1;
            config.flybyview = 0;
            models(slot, 1);
        }
    }
    if (std::strcmp(word, "COCKPIT") == 0) {
        hold();
        scriptin.word(word, sizeof word);
        if (std::strcmp(word, "PADLOCK") == 0) {
            scriptin.word(word, sizeof word);
            int slot = scrnumber(word);
            padlockon(slot);
            dprint("got cockpit padlock %d\n", slot);
        } else {
            config.padlock = 0;
            dprint("got cockpit no padlock\n");
        }
        config.chaseview = 0;
        config.orbitview = 0;
        config.flybyview = 0;
        models(myid, 0);
    }
    if (std::strcmp(word, "FLYBY") == 0) {
        hold();
        config.chaseview = 0;
        config.orbitview = 0;
        config.flybyview = 1;
        models(myid, 1);
    }
    if (std::strcmp(word, "CHASE") == 0) {
        hold();
        scriptin.word(word, sizeof word);
        if (std::strcmp(word, "PADLOCK") == 0) {
            scriptin.word(word, sizeof word);
            int slot = scrnumber(word);
            padlockon(slot);
            dprint("got chase %d\n", slot);
        } else {
            config.padlock = 0;
            dprint("got chase no target\n");
        }
        config.chaseview = 1;
        config.orbitview = 0;
        config.flybyview = 0;
        models(myid, 1);
    }
}

void Demo::directcamera() {
    if (!randomchanges) return;
    hold();
    config.padlock = zrand() & 1;
    int mode = zrand() & 3;
    int k = zrand() % 63;
    for (int i = 0; i < k; i++) {
        if (mode == 0 || mode == 1) {
            demotargetnext();
        } else if (mode == 2) {
            // The orbit wanders through the pilots of the primary's sphere.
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
    }
    switch (mode) {
    case 0:
        config.chaseview = 0;
        config.flybyview = 0;
        config.orbitview = 0;
        break;
    case 1:
        config.chaseview = 1;
        config.flybyview = 0;
        config.orbitview = 0;
        break;
    case 2:
        config.orbitview = 1;
        config.chaseview = 0;
        config.flybyview = 0;
        config.padlock = 0;
        models(config.spintarget, 1);
        break;
    default:
        config.flybyview = 1;
        config.chaseview = 0;
        config.orbitview = 0;
        config.padlock = 0;
        break;
    }
    models(myid, outside());
}
