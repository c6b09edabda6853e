// What the flying keys and the mouse are bound to: the configurable keys'
// places in `keys`, the actions of `mousebuttonmap`, the control axes the
// mouse can steer, and the fixed keys. The key handlers and the key help
// both read these, so the help says what the handlers do.
#pragma once

// Indexes of the configurable keys in config.keys.
enum KeySlot {
    keyfire2 = 0,
    keyweapon = 1,
    keyinview = 2,
    keynext = 3,
    keynearest = 4,
    keypowerup = 5,
    keygate = 6,
    keyflag = 7,
    keyconsole = 8,
    keypadlock = 9,
    keythrottleup = 10,
    keythrottledown = 11,
};

// Mouse button actions of mousebuttonmap.
enum ButtonAction { buttongun = 0, buttonsecondary = 1, buttonthrust = 2, buttoninview = 3 };

// The buttons the window reports, by their index in mousebuttonmap: left
// and right. The middle one is never read, whatever the map gives it.
constexpr int mousebuttonsread = 2;

// The elements of `controls` the mouse's axes may be mapped to.
enum ControlAxis { axisroll = 0, axispitch = 1, axisthrottle = 2, axisyaw = 3 };

// The fixed character keys (capitals: letters arrive upper-cased).
enum FixedKey {
    keykeyboardflight = 'K',
    keykeyboardflight2 = '\'',
    keyjoystickflight = 'J',
    keycameranear = '-',
    keycamerafar = '=',
    keyfullthrust = '0',
    keythrustoff = '6',
    keythrustquarter = '7',
    keythrusthalf = '8',
    keythrustthreequarters = '9',
    keylookahead = '1',
    keylookback = '2',
    keylookleft = '3',
    keylookright = '4',
    keylookup = '5',
    keymouselook = ';',
    keyflyby = 'B',
    keychase = 'C',
    keyhelp = 'H',
    keyscreenshot = 'V',
};
