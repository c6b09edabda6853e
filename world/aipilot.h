// Settings of the computer pilots that the client copies in from its
// configuration (the world never reads client headers).
#pragma once

#include <cstdint>

// Target choice walks the pilots after the current target with the class
// tests and a random number of tries (1, the default); 0 takes the next
// pilot in the sphere without tests.
extern uint8_t stupidstatemachines;
