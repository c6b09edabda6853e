// The client's only loop after start-up: one turn per displayed frame.
#pragma once
#include "client/frameclock.h"

extern FrameClock frameclock;
extern long framecount;  // turns run since the loop started

[[noreturn]] void mainloop();

// Mouse steering: the pointer's place in the window turned into control
// values. u goes to the element chosen by xaxis, v to yaxis's (the Y axis is
// written second, so it wins when both choose the same one).
void mousesteering(float rawx, float rawy, int width, int height, float xsens, float ysens, int recentre,
                   int xaxis, int xreverse, int yaxis, int yreverse, float controls[4]);
