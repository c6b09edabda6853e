// What the client gives the world: the hooks through which the world's
// pilots reach the pilot settings, the clock and the views, and the
// settings the start world reads. client/seams.cpp puts these in the world's
// hook table; the world documents each in world/hooks.h.
#pragma once

#include <cstdint>

// The start world names its map: the pilot settings' world takes it.
void startmapchosen(const char *name);
// The local pilot died: the fly-by view, the chase camera back to its
// start, the flash from now.
void localdeath();
// The local pilot respawned: the view angles and the cockpit back, the
// outside views off unless a demo plays.
void localrespawn(int demoplaying);
void setflashtime(int32_t t);
// The clock read afresh after a blocking screen, cs.
int32_t readclock();
// The clock restarted: from now on it reads from 0 (a mission's deployment;
// the front end's restartgameclock).
void restartclock();
// After the local pilot's jump: the chase camera, the ship-state send and
// the world syncs start over.
void afterjump();
// The cockpit view's pitch and heading, degrees, each first kept to its
// remainder modulo 360.
int viewangles(float *pitch, float *heading);
// One more of a debriefing statistic (PilotStat of world/hooks.h).
void countstat(int stat);
// The local pilot's shots for the debriefing: the gun (0), or a secondary.
void countfired(int secondary);
// Whether the open menu holds back the local pilot's exit from a level.
int menuactive();
// A new pilot record looks straight ahead.
void clearviewangles();
// A new craft for the local pilot: the chase view setting takes the value.
void setchaseview(int on);
// The program's version text for a new pilot record's status line.
const char *versiontext();
// A map's team-7 spheres become the team after the pilot's own choice.
int configuredteam();
// The screenshot key's outcome, as the player reads it on the console (the
// screenshot's seam).
void screenshotline(const char *text);

// Builds the start world from the pilot settings (vehicle, team, name) and
// takes back the name it settled on.
void buildstartworld();
