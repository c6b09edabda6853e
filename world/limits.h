// Sizes and limits of the world's fixed tables, in one place.
#pragma once

// Player slots: slot 0 is the "Environment" pseudo-pilot, pilots use 1..62.
constexpr int playerslots = 63;
constexpr int firstpilot = 1;
constexpr int lastpilot = 62;

constexpr int maxspheres = 16;
constexpr int maxrocks = 132;
constexpr int maxtransports = 40;
constexpr int maxpowerups = 20;
constexpr int numflags = 7;  // one per team 0..6
constexpr int maxstartups = 20;
constexpr int numspherepoints = 300;
constexpr int playernamelength = 50;

// The object table: every object has a fixed entry by kind and index.
constexpr int numpositions = 271;
constexpr int playerentries = 0;       // 0..62, entry = slot
constexpr int powerupentries = 63;     // 63..82
constexpr int rockentries = 83;        // 83..214
constexpr int transportentries = 215;  // 215..254
constexpr int sphereentries = 255;     // 255..270
constexpr int scannedentries = 255;    // placement scans entries below the spheres

// Text fields of the world's records.
constexpr int vehiclenamelength = 80;
constexpr int vehicleshortnamelength = 20;

constexpr int numvehicleclasses = 14;
constexpr int numequipment = 11;  // kinds 0..10

// Navigation grids: 32 cells along each axis of the sphere's bounding cube.
constexpr int gridsize = 32;
constexpr int gridcells = gridsize * gridsize * gridsize;

constexpr int trailsamples = 50;
constexpr int debrisparticles = 40;

// A debug line is formatted into at most this many bytes.
constexpr int debuglinelength = 1000;

// findfreeposition gives up after this many draws instead of spinning forever
// in a sphere that is too small or too crowded.
constexpr int freepositiontries = 10000;
