// The camera of the in-flight scene: the eye history that the chase view
// trails, the cockpit, chase, fly-by and orbit views, and the view values
// the rest of the client reads (eye, view direction, backdrop anchor).
// The HUD's share of the bookkeeping (eye and listener for the cockpit and
// chase views, the backdrop turn) and the projection of the next frame are
// here too, so every view gets them whoever draws the HUD's pictures.
#pragma once

#include "client/config/configlimits.h"
#include "world/vector.h"

struct Player;

constexpr int eyehistorysize = 60;
// The fly-by eye's start: far from anything, so the first frame jumps.
constexpr float flybystart = 999.0f;

struct EyeEntry {
    Vector position;
    Vector up;
};

// The history ring: cleared by the settings reader, never during play.
extern EyeEntry eyehistory[eyehistorysize];
extern int eyehistoryindex;
// The fly-by eye; kept across frames, back to the origin at a jump and at
// the local pilot's death.
extern Vector chasecampos;
// Written every frame by the camera and the HUD bookkeeping.
extern Vector eyepos;
extern Vector viewdir;   // unit
extern Vector viewpos;   // anchor of the view-aligned fog squares
extern Vector viewaxis;  // with viewangle (degrees): turns (0, 0, -1) onto viewdir
extern float viewangle;

// The sound listener as the HUD bookkeeping leaves it each frame.
struct ListenerView {
    Vector position, forward, up, velocity;
};
extern ListenerView listenerview;
// Seam: the sound layer takes the listener from here (filled with the
// client's seams).
extern void (*listenermoved)(const ListenerView &listener);

// One gluLookAt of a view.
struct LookAt {
    Vector eye, centre, up;
};

// The GL-free half of Player::setview: records the history entry and works
// out the views that are on (cockpit or fly-by, chase, orbit, in that
// order), updating the camera state. Returns how many looks were written.
int placecamera(Player &p, LookAt looks[3]);

// The HUD's bookkeeping, GL-free: eye, listener, viewdir and the backdrop
// turn for the view that is on.
void hudview(Player &p);
// The HUD's set-up before its pictures: 2-D state and the 640 x 480 box.
void beginhud();
// The 3-D state and projection for the next frame (60 degrees, near 1,
// far twice the local sphere's reach).
void nextframeprojection();
// The state every frame starts from: white, depth test, modulated
// textures, smoothing and lighting on.
void finishhud();
// Far plane of the projection for sphere s: 2R, 2R sqrt(3.25) for a
// cylinder; 0 when s is no loaded sphere (no projection is set then).
double farplane(int s);

// Empties the eye history (the settings reader's hook).
void cleareyehistory();
// The chase camera starts over: the fly-by eye back to the origin.
void resetchasecamera();
// Puts every camera value back to the program's start (tests).
void resetcamera();
