// Shared pieces of the weapon code: the gun's interval and the frame a
// launched projectile takes from its vectors.
//
// The launch routines of the secondary kinds (Ship::launchmissiles,
// launchmsn, launchhive, launchemd, launchnuke, startautocannon) place and
// start their projectiles, record them in a demo and, for the local pilot's
// own body, send them and count them; Ship::firesecondary decides whether a
// pull fires, sounds the launch, sets the latch and charges the ammunition
// once a launch reports that something left the body.
#pragma once

#include <cstdint>

struct Object;

// The gun fires again this many centiseconds after its last shell.
constexpr int32_t shellinterval = 50;
// The nuke launches only this many centiseconds after the owner's
// `armtime` (its respawn or its last change of secondary).
constexpr int32_t nukearming = 2000;

// 1 when a shell may leave at `now` after the last one at `last`.
int shellready(int32_t now, int32_t last);

// Builds o's orientation from its vectors: the side vector (forward x up)
// as the first column, up as the second, minus forward as the third and
// (0, 0, 0, 1) as the fourth.
void orientfromvectors(Object &o);
