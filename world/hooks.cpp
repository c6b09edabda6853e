/*
 * Holds the one table of function pointers through which world code calls up into the program, and
 * the routine that empties it again. The table is filled with do-nothing functions from the start,
 * so a world call through it needs no null check, whether or not a client has installed its own.
 * Installing means assigning members of this shared global, and the next call through a member
 * uses whatever was stored last. Nothing here locks the table, so swap hooks only while no other
 * thread is calling through them.
 */
#include "world/hooks.h"

namespace {

// Lives here because dprint, unlike the other hooks, has no default in the struct. The arguments
// are dropped unread, but the caller still evaluates them.
void nodprint(const char *, ...) {}

}  // namespace

// The single initializer lands on dprint, the first member, and the rest take their member
// defaults. Keep dprint first, or nodprint would be matched to another hook.
WorldHooks worldhooks = {nodprint};

// Each member is restored by hand, so a hook added to the struct needs a line here too; without it
// the client's function would survive the reset.
void resethooks() {
    worldhooks.dprint = nodprint;
    worldhooks.newsound = hookdefaults::newsound;
    worldhooks.deletesound = hookdefaults::deletesound;
    worldhooks.placesound = hookdefaults::placesound;
    worldhooks.playsound = hookdefaults::playsound;
    worldhooks.textureglname = hookdefaults::textureglname;
    worldhooks.loadsphereskin = hookdefaults::loadsphereskin;
    worldhooks.recordleftgame = hookdefaults::recordleftgame;
    worldhooks.clearviewangles = hookdefaults::clearviewangles;
    worldhooks.setchaseview = hookdefaults::setchaseview;
    worldhooks.versiontext = hookdefaults::versiontext;
    worldhooks.playeffect = hookdefaults::playeffect;
    worldhooks.addlight = hookdefaults::addlight;
    // A message swallowed by the default is not repeated later: flag.cpp stores lastannounced
    // before calling, so base damage 4 (20 percent) counts as announced.
    worldhooks.hudmessage = hookdefaults::hudmessage;
    worldhooks.clearhudmessages = hookdefaults::clearhudmessages;
    worldhooks.drawloadingbanner = hookdefaults::drawloadingbanner;
    // The default leaves rgb unwritten, which is why flag.cpp zeroes its colour array before the
    // call.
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
    worldhooks.clearlights = hookdefaults::clearlights;
    worldhooks.loadingline = hookdefaults::loadingline;
    worldhooks.startmapchosen = hookdefaults::startmapchosen;
    worldhooks.stopeffect = hookdefaults::stopeffect;
    worldhooks.runengine = hookdefaults::runengine;
    worldhooks.ffplay = hookdefaults::ffplay;
    worldhooks.ffstop = hookdefaults::ffstop;
    worldhooks.ffplaydir = hookdefaults::ffplaydir;
    worldhooks.ffplaygain = hookdefaults::ffplaygain;
    worldhooks.ffsetgain = hookdefaults::ffsetgain;
    worldhooks.demoplaying = hookdefaults::demoplaying;
    worldhooks.demorecording = hookdefaults::demorecording;
    worldhooks.demostep = hookdefaults::demostep;
    worldhooks.recorddestroyed = hookdefaults::recorddestroyed;
    worldhooks.recordautocannonfire = hookdefaults::recordautocannonfire;
    worldhooks.senddestroyed = hookdefaults::senddestroyed;
    worldhooks.sendpupgrab = hookdefaults::sendpupgrab;
    worldhooks.sendteleport = hookdefaults::sendteleport;
    worldhooks.sendautocannonfire = hookdefaults::sendautocannonfire;
    worldhooks.countstat = hookdefaults::countstat;
    worldhooks.localdeath = hookdefaults::localdeath;
    worldhooks.localrespawn = hookdefaults::localrespawn;
    worldhooks.setflashtime = hookdefaults::setflashtime;
    worldhooks.lostreplacement = hookdefaults::lostreplacement;
    worldhooks.jumpmovie = hookdefaults::jumpmovie;
    // The default is -1 rather than 0, since 0 would pass for a real clock reading.
    worldhooks.clocknow = hookdefaults::clocknow;
    worldhooks.afterjump = hookdefaults::afterjump;
    // Returns 0 and writes neither angle, so a caller must test the result or preset both.
    worldhooks.viewangles = hookdefaults::viewangles;
    worldhooks.beginmissile = hookdefaults::beginmissile;
    worldhooks.addmissile = hookdefaults::addmissile;
    worldhooks.endmissile = hookdefaults::endmissile;
    worldhooks.sendnukemissile = hookdefaults::sendnukemissile;
    worldhooks.recordnukemissile = hookdefaults::recordnukemissile;
    worldhooks.sendhitnuke = hookdefaults::sendhitnuke;
}
