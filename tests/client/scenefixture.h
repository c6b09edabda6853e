// A fixed, seeded scene on the generated "m2.map" for the drawing tests and
// the scene benchmark: the off-screen context with the client's GL state,
// models and textures, a battle of computer pilots flown for a while, one
// of them the local pilot, and the views and effects a test asks for.
#pragma once

enum SceneView { viewcockpit, viewchase, viewflyby, vieworbit };

// The context and everything loaded into it; 0 when there is no context.
int openscene(int width, int height);
// Builds the battle (pilots slots, the seed) and flies it for some frames;
// the local pilot is slot 1. 0 when the map cannot be read.
int buildscene(unsigned seed, int pilots, int frames);
// Puts the camera in one view and draws a few frames so its history and
// its eye settle.
void setsceneview(SceneView view);
// Every effect at once: dying pilots before and inside their fireball,
// damage flashes, carried flags, disabled pilots, shells flying and
// bursting, vapour trails, particle exhaust on every other frame.
void alleffects();
// One frame as the frame loop draws it, with the world stepped after it.
void sceneframe();
