// The cockpit HUD drawn over the finished scene, in a 640 x 480 space with
// y upwards: corner icons, target markers and the lock, sight, speed strip,
// energy bar, pointer, name tags and fire advice, chat prompt, message
// lines, status, read-outs, score, the overlays, the screen flash and the
// closing crawl; and the listener the sound layer hears from.
#pragma once

#include <cstdint>

#include "world/vector.h"

struct Player;

// The sound listener. The scene's view bookkeeping writes it once per frame
// through the HUD; every positioned sound reads it.
extern Vector listenerpos, listenerfwd, listenerup, listenervel;

// GL names of the HUD's pictures, set when they are loaded; 0 draws the
// shapes untextured.
struct HudPictures {
    uint32_t hud = 0;       // sight, speed strip and marker images
    uint32_t loading = 0;   // plug and connection icons
    uint32_t demologo = 0;
    uint32_t buttons = 0;   // the mouse pointer
    uint32_t keymenu1 = 0;  // the key help's two halves
    uint32_t keymenu2 = 0;
    uint32_t strip = 0;     // the closing crawl's strip
};
extern HudPictures hudpictures;

// The frame the markers are projected in: the side and up axes of the ship
// turned by the view's look angles, and the unit view direction.
struct HudView {
    Vector side, up, viewdir;
};
// The scene's half of the HUD (its set-up, the look turn, the eye, the
// listener and the view direction, and the 3-D state for the next frame).
// Until the scene installs them the HUD sets its own flat projection and
// projects along the ship's unturned frame.
extern void (*hudviewstep)(Player &me, HudView *view);
extern void (*hudrestore3d)();
// The distress overlay drawn after the crawl.
extern void (*drawdistress)();
// The chat line being typed, from the chat; null draws an empty line.
extern const char *(*chatentry)();
// The console overlay.
extern void (*drawconsole)();

// The closing crawl: set by the campaign's final debriefing, cleared when
// a flight starts. While set the texts and overlays are hidden.
extern uint8_t endcrawl;
// Opens the crawl's strip ("tanks.ttx"); 0 when it cannot be opened, and
// the crawl then stops.
int startcrawl();
void stopcrawl();

// Marker position of an object at p seen from `from`; 0 when the direction
// is undefined (the object at the eye). Whole pixels, truncated.
int projectmarker(const HudView &view, const Vector &from, const Vector &p, int *x, int *y, float *angle);
// Where the lock image goes on the 80-pixel circle for a marker at (x, y).
void circleindicator(int x, int y, int *cx, int *cy);

// The whole HUD on the local pilot's record, the scene already drawn.
void drawhud(Player &me);

// The overlays of the message lines' part.
void drawscores();
void drawkeyhelp();
// One frame of the between-levels results screen.
void drawresults();
