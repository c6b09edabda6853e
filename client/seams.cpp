// The seams' one filling. Each line names the seam and the function that
// answers it; each group is the folder that answers (client/seams.h).
#include "client/seams.h"

#include "client/startup.h"
#include "client/config/dprint.h"
#include "client/config/inifile.h"
#include "client/demo/demo.h"
#include "client/frameloop.h"
#include "client/frontend/frontend.h"
#include "client/hud/hud.h"
#include "client/hud/messages.h"
#include "client/hud/targeting.h"
#include "client/input/forcefeedback.h"
#include "client/input/input.h"
#include "client/input/joystick.h"
#include "client/input/keyboard.h"
#include "client/media/movie.h"
#include "client/media/music.h"
#include "client/media/screenshot.h"
#include "client/media/sound.h"
#include "client/net/netsession.h"
#include "client/render/camera.h"
#include "client/render/distress.h"
#include "client/render/glsetup.h"
#include "client/render/lights.h"
#include "client/render/scene.h"
#include "client/render/texture.h"
#include "client/worldlink.h"
#include "world/hooks.h"

// A hook holds one function, so this wrapper lets two listeners hear the same salvo. The three
// wrappers belong together: begin, one add for each missile, then end, all with the same owner.
void beginsalvo(int owner) {
    netbeginmissile(owner);
    demobeginmissile(owner);
}
void addsalvomissile(int owner, int slot) {
    netaddmissile(owner, slot);
    demoaddmissile(owner, slot);
}
void endsalvo(int owner) {
    netendmissile(owner);
    demoendmissile(owner);
}

// These are plain assignments: nothing is called, so no window or world is needed yet, and a
// second fill stores the same values again. A group that is not filled leaves its seams as they
// were.
void fillprogramseams() {
    worldhooks.dprint = dprint;
    worldhooks.clearviewangles = clearviewangles;
    worldhooks.setchaseview = setchaseview;
    worldhooks.versiontext = versiontext;
    worldhooks.configuredteam = configuredteam;
    worldhooks.countfired = countfired;
    worldhooks.countstat = countstat;
    worldhooks.menuactive = menuactive;
    worldhooks.startmapchosen = startmapchosen;
    worldhooks.localdeath = localdeath;
    worldhooks.localrespawn = localrespawn;
    worldhooks.setflashtime = setflashtime;
    // The hook gets readclock, which takes no arguments, and not the clocknow(frameclock, ...)
    // that readclock itself calls with the program's frame clock.
    worldhooks.clocknow = readclock;
    // The two sync times move to now only while connected and once lastpupsync is set; otherwise
    // the jump leaves them alone.
    worldhooks.afterjump = afterjump;
    // The remainder keeps its sign: 370 becomes 10, but -370 becomes -10, so a caller must accept
    // negative angles.
    worldhooks.viewangles = viewangles;
    moviepump = modalpump;
    // restartclock adds the present reading to the time base: a reading of 5000 moves it on by
    // 5000, a negative one by nothing.
    restartgameclock = restartclock;
    // A join waits for the server: a quit meanwhile ends the program at once.
    netsession.pump = modalpump;
    screenshotconsoleline = screenshotline;
}

void fillrenderseams() {
    worldhooks.textureglname = textureglname;
    worldhooks.teamcolour = teamcolour;
    worldhooks.loadsphereskin = loadsphereskin;
    worldhooks.addlight = addworldlight;
    worldhooks.clearlights = clearlights;
    worldhooks.loadingline = drawloadingscreen;
    worldhooks.drawloadingbanner = drawloadingbanner;
    // This pointer and the next stand outside worldhooks, so a reset of that table alone would not
    // touch them.
    cleareyehistoryhook = cleareyehistory;
    drawdistress = distressoverlay;
}

void fillmediaseams() {
    worldhooks.newsound = newsound;
    worldhooks.deletesound = deletesound;
    worldhooks.placesound = placesound;
    worldhooks.playsound = playsound;
    worldhooks.stopsound = stopsound;
    worldhooks.playeffect = playeffect;
    worldhooks.playlocal = playlocaleffect;
    worldhooks.stopeffect = stopeffect;
    worldhooks.runengine = runengine;
    worldhooks.jumpmovie = playjumpmovie;
    listenermoved = takelistener;
    // Ordinary music and a demo's music are separate seams with different functions; they are not
    // interchangeable.
    playmusic = playtrack;
    demoplaymusic = playdemotrack;
}

void fillinputseams() {
    worldhooks.ffplay = ffplay;
    worldhooks.ffstop = ffstop;
    worldhooks.ffplaydir = ffplaydir;
    worldhooks.ffplaygain = ffplaygain;
    worldhooks.ffsetgain = ffsetgain;
    // joycommands is filled in two places: the throttle here, the weapon and targeting commands in
    // fillhudseams. A test that uses the whole table needs both groups.
    joycommands.throttle = &throttle;
}

void fillhudseams() {
    worldhooks.hudmessage = hudmessage;
    worldhooks.clearhudmessages = clearhudmessages;
    drawhudpictures = drawcockpithud;
    drawhudcrawl = drawclosingcrawl;
    cameraviewdir = viewdirection;
    joycommands.nextweapon = nextweapon;
    joycommands.targetinview = targetalongview;
    joycommands.targetnext = targetnext;
    joycommands.targetnearest = targetnearest;
    joycommands.nextpup = nextpup;
    joycommands.nextport = nextport;
    // targetnext also answers joycommands.targetnext, so a change to it alters both the pilot's
    // command and the demo's.
    demotargetnext = targetnext;
}

void fillnetseams() {
    worldhooks.sendflagdrop = netflagdrop;
    worldhooks.sendflagcapture = netflagcapture;
    worldhooks.sendshellevent = netshellevent;
    worldhooks.sendhittarget = nethittarget;
    worldhooks.sendbasedamage = netbasedamage;
    worldhooks.sendteamchange = netteamchange;
    worldhooks.senddestroyed = netdestroyed;
    worldhooks.sendpupgrab = netpupgrab;
    worldhooks.sendteleport = netteleport;
    worldhooks.sendautocannonfire = netautocannonfire;
    worldhooks.sendnukemissile = netnukemissile;
    worldhooks.sendhitnuke = nethitnuke;
    // The salvo has one hook for sender and recorder together. Events such as the flag drop have
    // two instead, a send hook here and a record hook in filldemoseams. Setting
    // worldhooks.beginmissile again in that later group would cut the sender off.
    worldhooks.beginmissile = beginsalvo;
    worldhooks.addmissile = addsalvomissile;
    worldhooks.endmissile = endsalvo;
}

void filldemoseams() {
    worldhooks.demoplaying = demoplaying;
    worldhooks.demorecording = demorecording;
    worldhooks.demostep = demostep;
    worldhooks.startvictoryrecording = startvictoryrecording;
    worldhooks.recordleftgame = demoleftgame;
    worldhooks.recordflagdrop = demoflagdrop;
    worldhooks.recordpowerupreturn = demopowerupreturn;
    worldhooks.recordshellevent = demoshellevent;
    worldhooks.recorddestroyed = demodestroyed;
    worldhooks.recordautocannonfire = demoautocannonfire;
    worldhooks.recordnukemissile = demonukemissile;
    // netrecorder is a table of its own beside worldhooks. Both have a recordnukemissile, with
    // different functions: demonukemissile for the world's hook, recordnetnuke for this one.
    netrecorder.recordjoin = recordnetjoin;
    netrecorder.recordnamechange = recordnetnamechange;
    netrecorder.recordtalk = recordnettalk;
    netrecorder.recordnukemissile = recordnetnuke;
    netrecorder.beginmissile = recordnetbeginmissile;
    netrecorder.addmissile = recordnetaddmissile;
    netrecorder.endmissile = recordnetendmissile;
}

void fillfrontendseams() {
    worldhooks.rundebrief = rundebrief;
    worldhooks.lostreplacement = lostreplacement;
    frontendinput.key = frontendkey;
    frontendinput.text = frontendtext;
    frontendinput.click = frontendclick;
    hudchatline = frontendchatline;
    hudconsole = frontendconsole;
    // netsession too is shared between groups: its pump comes from fillprogramseams, so a test
    // that joins a game and enters flight needs both.
    netsession.enterflight = enterflight;
    modalframehook = presentmodalframe;
}

// All eight groups write to worldhooks, so leaving out a call leaves gaps in that table; a new
// group must be added here.
void fillseams() {
    fillprogramseams();
    fillrenderseams();
    fillmediaseams();
    fillinputseams();
    fillhudseams();
    fillnetseams();
    filldemoseams();
    fillfrontendseams();
}
