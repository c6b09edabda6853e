// Pointer and button state that the window's events keep, and the pump that
// turns the platform's window events into the client's reactions.
#pragma once

extern int mousemoved;              // the pointer moved during this turn
extern float rawmousex, rawmousey;  // pointer in window pixels
extern float mousex, mousey;        // pointer in the 640 x 480 overlay space
extern int mousebuttons[3];         // left, right, middle held
extern int lastmousebuttons[3];
extern float clicklatch;  // 1.0 from a button press until its release
extern int flightinput;   // flight keys are read (set when the front end opens)
extern int windowclosed;  // the window has been destroyed

// Pumps every pending window event through the client's handlers.
// The front end's share of the window's events. The front end sits above
// the input layer: the client's seams are filled with its own at start-up;
// until then every
// key goes to flight, typed text to nobody, and a click opens nothing.
struct FrontEndInput {
    int (*key)(int key);             // 1 when the front end took the key
    void (*text)(const char *text);  // characters typed
    void (*click)();                 // a mouse button went down
};
extern FrontEndInput frontendinput;

void pumpwindowevents();
// Once per frame and in every modal screen's loop: the music poll, the gun
// key, the pump, the pointer's re-centring, the mouse buttons' triggers and
// the keyboard axes.
void readinput();
