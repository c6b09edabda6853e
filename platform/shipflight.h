// The flight of one ship at one moment, the part of a ship state that the
// ship-state message and the demo recording's ship-state entry both carry:
// the four controls, the body's position, forward and up, the direction of
// motion and the speed. Plain data, header-only and at the bottom of the
// tree because the message codec (net/) and the recording format (formats/)
// may not use each other: each adds its own fields around it and writes its
// own bytes, and the client copies it into and out of a pilot in one place.
#pragma once

struct ShipFlight {
    float controls[4];
    float position[3];
    float forward[3];
    float up[3];
    float motion[3];  // direction of motion: the motion frame's forward
    float speed;
};
