// The client's short-lived texts: the two HUD message lines every part of
// the client writes through hudmessage. The HUD
// draws the lines and empties them when they are old.
#pragma once

#include <cstdint>

constexpr int hudlinelength = 256;

// The newest line and the one before it, with the gametime each was
// written. Lifetime: until overwritten, or emptied by the HUD 1,200 cs on.
extern char hudline[hudlinelength];
extern char hudline2[hudlinelength];
extern int32_t hudtime;
extern int32_t hudtime2;

// "who: text" becomes the newest line; the newest moves down with its own
// time. Plays the boop unless a demo is playing back. Cut to the line's
// length, whatever the caller passes.
void hudmessage(const char *who, const char *text);
// Both lines empty, their times far in the past.
void clearhudmessages();
