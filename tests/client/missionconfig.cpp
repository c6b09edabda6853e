// The pilot settings the mission tests read and write, in a unit of their
// own: the settings headers and the world's table headers each name the
// player-slot count, so one file cannot include both.
#include "client/config/pilotconfig.h"

int pilotvehicle() { return config.vehicle; }
void setpilotvehicle(int vehicle) { config.vehicle = uint8_t(vehicle); }
