#include "world/hooks.h"

namespace {

void nodprint(const char *, ...) {}
void nogcb(int8_t, int8_t, int32_t, int32_t) {}

}  // namespace

WorldHooks worldhooks = {nodprint, nogcb};

void resethooks() {
    worldhooks.dprint = nodprint;
    worldhooks.gcb = nogcb;
    worldhooks.newsound = hookdefaults::newsound;
    worldhooks.deletesound = hookdefaults::deletesound;
    worldhooks.placesound = hookdefaults::placesound;
    worldhooks.textureglname = hookdefaults::textureglname;
    worldhooks.loadsphereskin = hookdefaults::loadsphereskin;
    worldhooks.recordleftgame = hookdefaults::recordleftgame;
    worldhooks.clearviewangles = hookdefaults::clearviewangles;
    worldhooks.setchaseview = hookdefaults::setchaseview;
    worldhooks.versiontext = hookdefaults::versiontext;
    worldhooks.playeffect = hookdefaults::playeffect;
    worldhooks.addlight = hookdefaults::addlight;
    worldhooks.hudmessage = hookdefaults::hudmessage;
    worldhooks.clearhudmessages = hookdefaults::clearhudmessages;
    worldhooks.drawloadingbanner = hookdefaults::drawloadingbanner;
    worldhooks.teamcolour = hookdefaults::teamcolour;
    worldhooks.configuredteam = hookdefaults::configuredteam;
    worldhooks.sendflagdrop = hookdefaults::sendflagdrop;
    worldhooks.sendflagcapture = hookdefaults::sendflagcapture;
    worldhooks.recordflagdrop = hookdefaults::recordflagdrop;
    worldhooks.recordpowerupreturn = hookdefaults::recordpowerupreturn;
    worldhooks.playlocal = hookdefaults::playlocal;
    worldhooks.stopsound = hookdefaults::stopsound;
    worldhooks.countfired = hookdefaults::countfired;
    worldhooks.sendshellevent = hookdefaults::sendshellevent;
    worldhooks.recordshellevent = hookdefaults::recordshellevent;
    worldhooks.sendhittarget = hookdefaults::sendhittarget;
    worldhooks.sendbasedamage = hookdefaults::sendbasedamage;
    worldhooks.sendteamchange = hookdefaults::sendteamchange;
    worldhooks.rundebrief = hookdefaults::rundebrief;
    worldhooks.menuactive = hookdefaults::menuactive;
    worldhooks.startvictoryrecording = hookdefaults::startvictoryrecording;
}
