// Pointer and button state that the window's events keep, and the pump that
// turns the platform's window events into the client's reactions.
#pragma once

extern int mousemoved;          // the pointer moved during this turn
extern float rawmousex, rawmousey;  // pointer in window pixels
extern float mousex, mousey;    // pointer in the 640 x 480 overlay space
extern int mousebuttons[3];     // left, right, middle held
extern int lastmousebuttons[3];
extern float clicklatch;        // 1.0 from a button press until its release
extern int flightinput;         // flight keys are read (set when the front end opens)
extern int windowclosed;        // the window has been destroyed

// Pumps every pending window event through the client's handlers.
void pumpwindowevents();
// Once per frame and in every modal screen's loop: the music poll, the gun
// key, the pump, the pointer's re-centring, the mouse buttons' triggers and
// the keyboard axes.
void readinput();
