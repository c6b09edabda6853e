#include "client/input/input.h"

#include "client/config/dprint.h"
#include "client/config/pilotconfig.h"
#include "client/input/keybindings.h"
#include "client/input/keyboard.h"
#include "client/media/music.h"
#include "platform/window.h"

int mousemoved = 0;
float rawmousex = 0.0f, rawmousey = 0.0f;
float mousex = 0.0f, mousey = 0.0f;
int mousebuttons[3] = {0, 0, 0};
int lastmousebuttons[3] = {0, 0, 0};
float clicklatch = 0.0f;
int flightinput = 0;
int windowclosed = 0;
FrontEndInput frontendinput = {[](int) { return 0; }, [](const char *) {}, [] {}};

namespace {

void pointermoved(float x, float y) {
    mousemoved = 1;
    rawmousex = x;
    rawmousey = y;
    mousex = rawmousex * 640.0f / float(config.windowwidth);
    mousey = rawmousey * 480.0f / float(config.windowheight);
    if (config.mouselook) {
        config.viewpitch = 90 - int(mousey * 0.375f);
        config.viewheading = -180 - int(mousex * 0.5625f);
    }
}

void buttonpressed(int button) {
    if (button >= mousebuttonsread) return;
    if (button == 0) {
        dprint("setting button 0/2\n");
        mousebuttons[0] = 1;
    } else if (button == 1) {
        dprint("setting button 1\n");
        mousebuttons[1] = 1;
    }
    // The latch makes a held button one click; the front end decides
    // whether a menu or a briefing's button takes it.
    clicklatch = 1.0f;
    frontendinput.click();
}

void buttonreleased(int button) {
    if (button >= mousebuttonsread) return;
    mousebuttons[button] = 0;
    clicklatch = 0.0f;
}

// The window procedure: one reaction per kind of window event.
void windowevent(const platform::WindowEvent &e) {
    switch (e.kind) {
    case platform::EventKind::close:
        // The window stays until shutdown: whatever runs now (start-up, a
        // movie) may still draw into its context.
        windowclosed = 1;
        break;
    case platform::EventKind::destroy:
        windowclosed = 1;
        break;
    case platform::EventKind::keydown: {
        // The front end's keys first (menu, prompts, console, chat); a held
        // key repeats its key-down, as the keyboard's own repeat sends it.
        if (frontendinput.key(e.key)) break;
        int vk, ch;
        translatekey(e.key, &vk, &ch);
        keydown(vk, ch);
        break;
    }
    case platform::EventKind::text:
        frontendinput.text(e.text);
        break;
    case platform::EventKind::keyup: {
        int vk, ch;
        translatekey(e.key, &vk, &ch);
        keyup(vk);
        break;
    }
    case platform::EventKind::mousemove:
        pointermoved(e.x, e.y);
        break;
    case platform::EventKind::buttondown:
        buttonpressed(e.button);
        break;
    case platform::EventKind::buttonup:
        buttonreleased(e.button);
        break;
    }
}

}  // namespace

void pumpwindowevents() {
    platform::WindowEvent e;
    while (platform::pollwindowevent(&e)) windowevent(e);
}

void readinput() {
    musicplayer.poll();
    readgunkey();
    pumpwindowevents();
    recentrepointer();
    readmousebuttons();
    stepkeyboardaxes();
}
