// The local pilot's choice of target and secondary weapon: the six
// targeting commands of the keys, the mouse and the joystick. A target is
// an index into `positions`: a pilot 1..62, a powerup 63..82 or a jump gate
// 215..254. The lock on it (targetlock) is decided by the HUD, not here.
#pragma once

#include "world/soundslots.h"
#include "world/vector.h"

struct Player;

// Inventory entries that the targeting and the HUD read.
constexpr int inventoryoffradar = 7;  // the pilot is hidden from the radar
constexpr int inventorysensor = 8;    // the pilot sees hidden pilots, powerups and gates
// The volume of the beep that ends every command but targetnext.
constexpr int beepvolume = 100;

// The local pilot, or null when there is none.
Player *localpilot();
// A pilot another pilot may target: occupied slot 1..62, not the local one,
// alive, in the local pilot's sphere.
int candidatepilot(int slot);
int hassensor(const Player *p);
int offradar(const Player *p);
// The angle between a unit direction and the direction from a to b, radians;
// the cosine is kept to -1..1 first, so rounding never makes it NaN.
float anglebetween(const Vector &unitdir, const Vector &from, const Vector &to);

// The highest-numbered candidate within 9 degrees of the view direction.
void targetinview(const Vector &viewdir);
// The nearest candidate within 8,000 units (hidden ones only with the sensor).
void targetnearest();
// The next candidate in slot order after the target, wrapping once.
void targetnext();
// The next powerup present in the local sphere, wrapping once.
void nextpup();
// The next jump gate present in the local sphere, wrapping once.
void nextport();
// The next secondary weapon with ammunition, else none.
void nextweapon();

// The camera's view direction (unit), the HUD's viewdirection once the
// client's seams are filled (client/seams.cpp). Until then there is no view to look along, and the in-view targeting of
// the keys, the mouse and the joystick does nothing rather than guess one.
extern int (*cameraviewdir)(Vector *viewdir);
