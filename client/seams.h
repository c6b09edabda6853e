// Every seam of the client in one place: the world's hook table
// (world/hooks.h) and the function pointers through which a lower folder of
// the client reaches one above it. client/seams.cpp fills each of them once,
// with the program's own function; docs/seams.md lists where each is
// declared.
#pragma once

// Fills every seam. zornac's main calls it first, before the window, the
// world or any asset exists, so nothing in start-up decides what a seam
// holds; the seams test calls it too. It fills the groups below in their
// order, the folder that answers from the lowest up; no seam is in two
// groups, so the order is only the order of reading.
void fillseams();

// The groups, by the folder that answers. A test of one part fills the
// groups it needs (the program's own functions), after resethooks.
// The top of client/: the pilot settings, the clock and the views
// (client/worldlink.h), the deployment's clock restart, the debug output,
// the modal pump (the movies' and the connection wait's), the console's
// screenshot line.
void fillprogramseams();
// client/render: texture names, team colours, sphere skins, lights, the
// loading screen, the camera's eye history, the distress overlay.
void fillrenderseams();
// client/media: the sound effects and the listener, the music, the
// jump-gate movie.
void fillmediaseams();
// client/input: force feedback, the keyboard's throttle.
void fillinputseams();
// client/hud: the HUD's messages, pictures and crawl, the targeting.
void fillhudseams();
// client/net: the senders, and the missile salvo's chain (below).
void fillnetseams();
// client/demo: the recorder, the playback turn, the receiver's recorder.
void filldemoseams();
// client/frontend: the debriefings, the window's keys, text and clicks, the
// chat line and console, entering flight, the modal frame.
void fillfrontendseams();

// A missile salvo of a body, a chain: the network sender first (it sends
// the local pilot's own salvo online), then the demo recorder (it records
// every salvo while a recording runs).
void beginsalvo(int owner);
void addsalvomissile(int owner, int slot);
void endsalvo(int owner);
