// The flying keys: key codes turned into the game's key handlers, the
// character keys (views, throttle, steering modes, the configurable keys),
// the keyboard steering axes and the mouse buttons' triggers, stepped once
// per readinput.
#pragma once

#include <cstdint>

// Key codes the handlers take: the virtual-key numbers the game has always
// used (letters and digits are their capital ASCII codes).
enum VirtualKey {
    vktab = 9,
    vkenter = 13,
    vkshift = 16,
    vkpause = 19,
    vkesc = 27,
    vkspace = 32,
    vkleft = 37,
    vkup = 38,
    vkright = 39,
    vkdown = 40,
    vkhelp = 47,
    vka = 65,
    vkd = 68,
    // Keys with no meaning of their own here, told apart from the ones above
    // (the slash is not Help, whose number is the slash's ASCII code).
    vkpunctuation = 0xBA,
    vkother = 0x100,
};

// Program-wide input state. Lifetime: the whole run; keyboardmode and the
// throttle are never reset but by the keys.
extern float throttle;                    // 1.0 no thrust .. 0 full thrust
extern float keyroll, keypitch, keyyaw;   // keyboard axes, -0.4..0.4
extern int8_t rollkey, pitchkey, yawkey;  // direction keys held: -1, 0, +1
extern int32_t gunkey;                    // Shift held while the local pilot is alive
extern int shiftdown;                     // Shift held, from the key events themselves
extern uint32_t recentrecount;            // readinput calls counted for the re-centring
// The key help's fade, 0 (gone) to 1: its key starts it, the HUD's overlay
// pass fades it in and out. Never reset: it fades by itself.
extern float keymenulevel;

// The window's key events, after the front end's key handler has passed
// them on (it takes every key while the menu, a prompt, a briefing, the
// console or the chat is open, and Esc, the console key and the chat keys
// always). keydown first runs keychar with the key's character (0 for
// none) and then the code's own meaning.
void keydown(int vk, int ch);
void keyup(int vk);
void keychar(int ch);

// An SDL key code (printable keys are their lower-case ASCII code) as the
// virtual key and the character the handlers take.
void translatekey(int sdlkey, int *vk, int *ch);

// The once-per-call steps of readinput around the pump.
void readgunkey();
void recentrepointer();
void readmousebuttons();
void stepkeyboardaxes();
// One keyboard axis stepped by its key: with the key at 0 it falls by 0.1
// towards 0 and rests exactly there; held, it moves by 0.1 inside -0.4..0.4.
float stepaxis(float x, int key);

// Puts every input state back to how the program starts (tests).
void resetinput();
