// The client's only loop after start-up: one turn per displayed frame.
#pragma once
#include "client/frameclock.h"

extern FrameClock frameclock;
extern long framecount;  // turns run since the loop started

[[noreturn]] void mainloop();

// Before the first turn, when -connect named a host: connect to it, show
// that it worked, and put the local pilot in its configured team (unless the
// server assigns teams), respawned where that team starts in the team modes.
void connectatstart();

// The state half of the draw step, each turn: every living ship in every
// sphere records where it is drawn, so the world steps the same whichever
// sphere the viewer is in.
void refreshdrawstate();
// The draw step of a turn: the flight scene unless the front end or the
// results screen is up.
void drawturn();
// The rest of a turn after the input: what arrived, the world step unless
// paused, what leaves, the held pilots and the mission's timed events (whose
// clock stands still while the game is paused).
void stepturn();

// Mouse steering: the pointer's place in the window turned into control
// values. u goes to the element chosen by xaxis, v to yaxis's (the Y axis is
// written second, so it wins when both choose the same one).
void mousesteering(float rawx, float rawy, int width, int height, float xsens, float ysens, int recentre, int xaxis,
                   int xreverse, int yaxis, int yreverse, float controls[4]);

// Pilots whose death ended with no respawn of their own (respawn mode 0)
// are moved to the holding sphere 0 and respawned there, held from now.
void respawnwaitingpilots();
// While a mission is loaded: every pilot but the local one held in sphere
// 0 for more than 500 cs leaves by its respawn mode (0 removed, 1 back to
// the sphere it died in, 2 to a random sphere).
void releaseheldpilots();
