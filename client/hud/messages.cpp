/*
 * Keeps a two-line history of short texts: a new message pushes the newest line and its gametime
 * down one place, and what stood in the older line is lost. The copy down must come before the new
 * text is formatted over the newest line.
 */
#include "client/hud/messages.h"

#include <climits>
#include <cstdio>

#include "client/config/pilotconfig.h"
#include "world/hooks.h"
#include "world/soundslots.h"
#include "world/tables.h"

char hudline[hudlinelength];
char hudline2[hudlinelength];
int32_t hudtime = 0;
int32_t hudtime2 = 0;

namespace {
constexpr int boopvolume = 100;
// A cleared line's time: old enough to be expired at any gametime.
constexpr int32_t longago = INT32_MIN / 2;
}  // namespace

void hudmessage(const char *who, const char *text) {
    std::snprintf(hudline2, sizeof hudline2, "%s", hudline);
    std::snprintf(hudline, sizeof hudline, "%s: %s", who ? who : "", text ? text : "");
    hudtime2 = hudtime;
    hudtime = gametime;
    if (!config.demoplaying) worldhooks.playlocal(soundboop, boopvolume);
}

void clearhudmessages() {
    hudline[0] = 0;
    hudline2[0] = 0;
    hudtime = longago;
    hudtime2 = longago;
}
