// The cockpit HUD drawn over the finished scene, in a 640 x 480 space with
// y upwards: corner icons, target markers and the lock, sight, speed strip,
// energy bar, pointer, name tags and fire advice, message lines, status,
// read-outs, score, the key help and scoreboard, the screen flash, and the
// closing crawl. (The console and the chat line are the front end's.)
#pragma once

#include <cstdint>

#include "world/vector.h"

struct Player;

// The frame the markers are projected in: the side and up axes of the ship
// turned by the view's look angles, and the unit view direction.
struct HudView {
    Vector side, up, viewdir;
};
// The distress overlay drawn after the crawl and over a movie that asks
// for it: the overlay of client/render/distress.h (null draws none).
extern void (*drawdistress)();

// The closing crawl is running: set by the front end's last debriefing and
// by startcrawl, cleared by stopcrawl and when the front end opens.
extern uint8_t endcrawl;
// One scrolling picture (the crawl's strip, the front end's slide show): the
// time of its last step, and the steps' interval in cs.
extern int32_t striptime;
constexpr int32_t stripinterval = 6;

// The front end's chat line and console, drawn inside the HUD at their place
// in its order. The front end sits above the HUD: the client's seams are
// filled with its own at start-up; until then the HUD draws neither.
extern void (*hudchatline)();
extern void (*hudconsole)();

// The closing crawl's strip ("tanks.ttx"), opened when the front end's
// endcrawl is first seen set; 0 when it cannot be opened, and the crawl
// then stops (endcrawl cleared) rather than reading a stream that is not there.
int startcrawl();
void stopcrawl();

// Marker position of an object at p seen from `from`; 0 when the direction
// is undefined (the object at the eye). Whole pixels, truncated.
int projectmarker(const HudView &view, const Vector &from, const Vector &p, int *x, int *y, float *angle);
// Where the lock image goes on the 80-pixel circle for a marker at (x, y).
void circleindicator(int x, int y, int *cx, int *cy);

// The HUD's pictures and texts on the local pilot's record, between the
// scene's HUD set-up (its view bookkeeping and the flat 640 x 480 box) and
// the next frame's projection; markers are projected in the view the
// bookkeeping left (viewdir and the listener's up).
void drawcockpithud(Player &me);
// The closing crawl, in the next frame's projection, while endcrawl is set.
void drawclosingcrawl();
// The view direction the HUD's bookkeeping left (the targeting's
// cameraviewdir); always 1.
int viewdirection(Vector *viewdir);
// The in-view targeting of the keys, the mouse and the joystick: the
// candidate nearest the camera's view direction, none without a view.
void targetalongview();

// The overlays of the message lines' part.
void drawscores();
void drawkeyhelp();
// One frame of the between-levels results screen.
void drawresults();
