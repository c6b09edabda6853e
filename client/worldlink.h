// What the client gives the world: the hooks through which the world's
// pilots reach the pilot settings, the clock and the views, and the
// settings the start world reads.
#pragma once

// Points the world's flight hooks at the client. Called once at start-up,
// after the world's tables are emptied.
void linkworld();

// Builds the start world from the pilot settings (vehicle, team, name) and
// takes back the name it settled on.
void buildstartworld();
