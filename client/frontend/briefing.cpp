// The campaign's three full-screen screens, each running its own loop until
// a button is clicked: the briefing with the vehicle choice and the
// deployment, the debriefing after success or failure, and the letter of a
// lost squadron.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>
#include <cstring>

#include "client/client.h"
#include "client/config/dprint.h"
#include "client/config/pilotconfig.h"
#include "client/demo/demo.h"
#include "client/frontend/frontend.h"
#include "client/hud/hud.h"
#include "client/frontend/menupictures.h"
#include "client/input/input.h"
#include "client/frontend/mission.h"
#include "client/media/movie.h"
#include "client/media/music.h"
#include "client/render/text.h"
#include "client/render/texture.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "world/events.h"
#include "world/hooks.h"
#include "world/mapfile.h"
#include "world/missionevents.h"
#include "world/player.h"
#include "world/random.h"
#include "world/rock.h"
#include "world/soundslots.h"
#include "world/tables.h"
#include "world/vehicles.h"

void presentmodalframe() {
    readinput();
    if (windowclosed) shutdown();
    flipscreen();
}
void (*modalframehook)() = nullptr;
void (*restartgameclock)() = nullptr;

namespace {

const char kialetter[] =
    "FROM:        EARTH DEFENSE DIRECTORATE\0DATE:         FEBRUARY 2150\0  \0  \0"
    "WE REGRET TO INFORM YOU OF THE DEATH OF EARTH DEFENSE \0DIRECTORATE PILOT SERIAL NUMBER 86-42314269, ASSIGNED \0"
    "TO THE 424TH TACTICAL SPACE SQUADRON.  OUR RECORDS \0INDICATE THAT THE PILOT DIED WITH HONOR AND VALOR IN \0"
    "COMBAT AT THE HANDS OF ZEZIZA FORCES.  WE REGRET\0THESE TRAGIC CIRCUMSTANCES AND SYMPATHIZE WITH \0YOUR LOSS.\0";

uint32_t slotname(int slot) { return slot >= 0 && slot < texturecount && textures[slot] ? textures[slot]->name : 0; }

// The end movie of the pilot's class: the table that endmovie begins has
// one slot per flyable class and only class 0's is made.
void playendmovie(int cls) {
    Movie *m = cls == 0 ? endmovie : nullptr;
    if (!m) return;
    m->rewind();
    m->playfullscreen(0);
}

Player *localpilot() { return validpilot(myid) ? players[myid] : nullptr; }

void releasemission(FrontEnd &f) {
    if (!f.mission) return;
    delete f.mission;
    f.mission = nullptr;
    currentmission = nullptr;
    dprint("deleted mission\n");
}

int vehiclecount(const FrontEnd &f) {
    int n = f.mission ? f.mission->vehiclecount : flyablevehicles;
    return n < 1 ? 1 : n > flyablevehicles ? flyablevehicles : n;
}

// The vehicle is kept within the mission's choice before anything draws or deploys it.
void wrapvehicle(const FrontEnd &f) {
    int n = vehiclecount(f);
    if (config.vehicle == 255) config.vehicle = uint8_t(n - 1);
    config.vehicle = uint8_t(config.vehicle % n);
}

// The mission's three pictures in GL textures of the screens, uploaded from
// the pictures the mission kept when the briefing starts.
uint32_t missiontextures[missionpictures];

void uploadmissionpictures(const Mission &m) {
    if (!missiontextures[0]) glGenTextures(missionpictures, missiontextures);
    for (int i = 0; i < missionpictures; i++) {
        glBindTexture(GL_TEXTURE_2D, missiontextures[i]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, m.pictures[i]);
    }
}

void picture(int which, float x0, float y0, float x1, float y1, float s0, float s1) {
    uint32_t name = missiontextures[which];
    if (!name) return;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, name);
    glBegin(GL_QUADS);
    glTexCoord2f(s0, 0), glVertex2f(x0, y0);
    glTexCoord2f(s1, 0), glVertex2f(x1, y0);
    glTexCoord2f(s1, 1), glVertex2f(x1, y1);
    glTexCoord2f(s0, 1), glVertex2f(x0, y1);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

void text(float x, float y, int font, const char *s) {
    glRasterPos2f(x, y);
    drawtext(font, s);
}

void number(float x, float y, int v) {
    char s[32];
    std::snprintf(s, sizeof s, "%d", v);
    text(x, y, fonthelvetica10, s);
}

void background(const FrontEnd &f, float tint, float alpha) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    flatpass();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(tint, tint, tint, alpha);
    if (f.mission) {
        picture(1, 0, 0, 320, 480, 0, 0.996f);
        picture(2, 320, 0, 640, 480, 0.004f, 1);
    }
}

void titles(const FrontEnd &f) {
    if (!f.mission) return;
    glColor3f(1, 0, 0);
    text(80, 440, fonthelvetica18, f.mission->title);
    text(80, 420, fonthelvetica18, f.mission->subtitle);
}

void buttons(int briefing) {
    int right = mousey > 452 && mousex > (briefing ? 560 : 540);
    right ? glColor3f(0, 1, 0) : glColor3f(0, 0.5f, 0);
    text(briefing ? 560 : 540, 10, fonthelvetica18, briefing ? "DEPLOY" : "CONTINUE");
    if (!briefing) return;
    int left = mousey > 452 && mousex < 80;
    left ? glColor3f(1, 0, 0) : glColor3f(0.5f, 0, 0);
    text(5, 10, fonthelvetica18, "ABORT");
}

void turningmodel(int list, uint32_t texture) {
    frontperspective(3, 7);
    glEnable(GL_DEPTH_TEST);
    glClear(GL_DEPTH_BUFFER_BIT);
    gluLookAt(1.8, 5, -1.5, 1.8, -5, -1.5, 0, 0, -1);
    float sun[4] = {8, 0, -3, 0}, white[4] = {1, 1, 1, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, sun);
    glLightfv(GL_LIGHT0, GL_AMBIENT, white);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    if (texture) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    glColor3f(1, 1, 1);
    glRotatef(270, 0, 0, -1);
    glRotatef(float(gametime % 360), 0, 0, 1);
    glRotatef(90, -1, 0, 0);
    glCallList(uint32_t(list));
    glDisable(GL_TEXTURE_2D);
    flatpass();
}

void statistics(int success) {
    Player *me = localpilot();
    struct Row {
        float lx, y, vx;
        const char *label;
    };
    char v[7][48];
    std::snprintf(v[0], sizeof v[0], "%d/%d", config.mainfired, config.secondaryfired);
    std::snprintf(v[1], sizeof v[1], "%d/%d", config.enemyhits, config.enemykills);
    std::snprintf(v[2], sizeof v[2], "%d/%d", config.friendlyhits, config.friendlykills);
    std::snprintf(v[3], sizeof v[3], "%3.2f sec.", double(config.timeontarget) * 0.01);
    std::snprintf(v[4], sizeof v[4], "%d", me ? int(me->score) : 0);
    std::snprintf(v[5], sizeof v[5], "%d", config.totalscore);
    std::snprintf(v[6], sizeof v[6], "%d", config.replacements);
    const Row rows[7] = {{280, 100, 440, "MAIN/SECONDARY FIRED:"},   {280, 85, 440, "ENEMY HITS/DESTROYED:"},
                         {280, 70, 440, "FRIENDLY HITS/DESTROYED:"}, {480, 100, 580, "TIME ON TARGET:"},
                         {480, 85, 580, "MISSION SCORE:"},           {480, 70, 580, "TOTAL SCORE:"},
                         {280, 55, 440, "SQUADRON REPLACEMENTS:"}};
    for (int i = 0; i < (success ? 7 : 6); i++) {
        glColor3f(0, 1, 1);
        text(rows[i].lx, rows[i].y, fonthelvetica10, rows[i].label);
        glColor3f(1, 1, 1);
        text(rows[i].vx, rows[i].y, fonthelvetica10, v[i]);
    }
}

// The end of one frame of a modal screen: the pump, the picture shown.
void finishframe(FrontEnd &f) {
    flatpass();
    drawpointer();
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    if (config.fog) glEnable(GL_FOG);
    modalframehook();
    wrapvehicle(f);
}

void tickclock() {
    int32_t now = worldhooks.clocknow();
    if (now >= 0) gametime = now;
}

void drawbriefing(FrontEnd &f) {
    tickclock();
    background(f, 0.3f, 0.3f);
    if (f.mission) {
        glColor4f(1, 1, 1, 1);
        picture(0, 360, 30, 543, 178, 0, 1);
    }
    titles(f);
    glColor3f(1, 0, 0);
    const char *name = vehicleclasses[config.vehicle % flyablevehicles].name;
    text(160.0f - float(textwidth(fonthelvetica10, name)) / 2.0f, 40, fonthelvetica10, name);
    if (f.mission) {
        glColor3f(1, 1, 0);
        drawtextlines(120, 390, f.mission->briefingtext, sizeof f.mission->briefingtext);
    }
    glColor3f(1, 1, 1);
    text(40, 170, fonthelvetica10, "REPLACEMENTS:");
    number(140, 170, config.replacements);
    text(240, 170, fonthelvetica10, "SCORE:");
    number(300, 170, config.totalscore);
    buttons(1);
    // A refused deployment says why between the two buttons.
    if (f.statustext[0] && gametime - f.statustime < statusshowtime) {
        glColor3f(f.statuscolour[0], f.statuscolour[1], f.statuscolour[2]);
        text(320.0f - float(textwidth(fonthelvetica12, f.statustext)) / 2.0f, 14, fonthelvetica12, f.statustext);
    }
    turningmodel(vehicleclasses[config.vehicle % flyablevehicles].model,
                 slotname(config.team < teamtexturecount ? config.team : 0));
    finishframe(f);
}

void drawdebrief(FrontEnd &f, int success) {
    tickclock();
    background(f, 0.4f, 1.0f);
    titles(f);
    if (f.mission) {
        glColor3f(1, 1, 0);
        const char *block = success ? f.mission->successtext : f.mission->failuretext;
        drawtextlines(120, 390, block, sizeof f.mission->successtext);
    }
    if (success) {
        statistics(1);
        if (f.mission) turningmodel(f.mission->debriefmodel, slotname(f.mission->debrieftexture));
    }
    buttons(0);
    finishframe(f);
}

void drawkia(FrontEnd &f) {
    tickclock();
    background(f, 0.4f, 1.0f);
    titles(f);
    glColor3f(1, 1, 0);
    drawtextlines(120, 390, kialetter, sizeof kialetter);
    statistics(0);
    buttons(0);
    finishframe(f);
}

// After a debriefing the pilot waits between missions in the holding sphere.
void afterdebrief(FrontEnd &f) {
    if (Player *me = localpilot()) {
        me->init(myid, config.vehicle);
        me->setsphere(0);
    }
    f.menuinput = 1;
    f.loadmenu();
}

}  // namespace

// Another game than the campaign begins (FLY NOW, a network battle): the
// scripts and chains of the last mission go with it, flown, debriefed or
// aborted, since they would act on that game's pilots by their slot numbers.
// The campaign position stays for the next mission.
void FrontEnd::dropmission() {
    releasemission(*this);
    clearmissionevents();
}

void FrontEnd::briefing() {
    // A mission is about to be flown: a recording left open (a victory
    // raised, and a new campaign opened from the menu before the pilot flew
    // home) is closed as a whole file, and a replay still playing behind the
    // closing crawl ends, the crawl with it. The attract loop (demonum set)
    // plays on behind the briefing, as it does behind the menus, until the
    // pilot deploys.
    demo.endrecording();
    if (config.demoplaying && demo.demonum == 0) demo.endattract();
    endcrawl = 0;
    releasemission(*this);
    Mission *m = new Mission;
    mission = m->load(missionname);
    if (!mission || mission->missiontype == missionfailed) {
        delete m;
        mission = nullptr;
        currentmission = nullptr;
        setstatus("Mission load failed", 1.0f, 0.0f, 0.0f);
        return;
    }
    currentmission = mission;
    uploadmissionpictures(*mission);
    modalscreen = 1;
    menu = menubriefing;
    worldhooks.clearlights();
    wrapvehicle(*this);
    while (modalscreen) drawbriefing(*this);
    if (Player *me = localpilot()) me->init(myid, config.vehicle);
    menuinput = 1;
    loadmenu();
}

void FrontEnd::deploy() {
    wrapvehicle(*this);
    // A map that does not load changes nothing of the world: the pilot stays
    // on the briefing, told why, rather than flying the last arena.
    if (!loadmap(mission->mapfile)) {
        setstatus("Mission load failed", 1.0f, 0.0f, 0.0f);
        return;
    }
    modalscreen = 0;
    std::snprintf(config.world, sizeof config.world, "%s", missionname);
    std::snprintf(config.hostmap, sizeof config.hostmap, "%s", mission->mapfile);
    for (int slot = firstpilot; slot <= lastpilot; slot++) {
        positions[playerentry(slot)].state = stateabsent;
        if (players[slot]) removeplayer(slot);
    }
    if (restartgameclock) restartgameclock();
    gametime = 0;
    config.mainfired = config.secondaryfired = config.enemyhits = config.enemykills = 0;
    config.friendlyhits = config.friendlykills = 0;
    config.campaignword = 0;
    config.flashtime = 0;
    for (Flag &fl : flags) fl.droptime = gametime;
    int slot = addplayer(config.vehicle, 1);
    if (!slot) return;
    myid = int8_t(slot);
    config.viewslot = myid;
    Player *me = players[slot];
    std::snprintf(me->name, sizeof me->name, "%s", config.pilotname);
    me->setteam(config.team);
    me->setsphere(1);
    me->respawn();
    if (loadedsphere(1)) spheres[1]->team = me->team;
    GCB(myid, eventmissiondone, 0, 0);
    GCB(myid, eventmissionsuccess, 0, 1);
    enterflight();
    menu = menucampaign;
    config.chaseview = 0;
    me->ship.cockpit = 1;
    me->ship2.cockpit = 1;
    missionloadout();
}

void FrontEnd::abortbriefing() {
    releasemission(*this);
    menu = menucampaign;
    modalscreen = 0;
    menuinput = 1;
    menuitem = 0;
    scriptcursors[0] = 0;
}

void FrontEnd::continuecampaign(int advance) {
    modalscreen = 0;
    if (advance) config.missionnumber++;
    menuinput = 1;
    menu = menucampaign;
    menuitem = 1;
    if (Player *me = localpilot()) {
        me->setsphere(0);
        me->ship.position = Vector(0, 500, 0);
    }
}

void FrontEnd::modalclick() {
    if (mousey <= 452) return;
    if (menu == menubriefing) {
        if (mousex > 560)
            deploy();
        else if (mousex < 80)
            abortbriefing();
    } else if (menu == menudebriefsuccess) {
        if (mousex > 540)
            continuecampaign(1);
        else if (mousex < 80)
            continuecampaign(0);
    } else if (menu == menudebrieffailure) {
        if (mousex > 540) continuecampaign(0);
    }
}

void FrontEnd::modalkey(int key) {
    if (!modalscreen) return;
    if ((key == frontkeyleft || key == frontkeyright) && !connected)
        config.vehicle = uint8_t(config.vehicle + (key == frontkeyleft ? -1 : 1));
    if (key == frontkeytab) {
        // The pointer jumps onto a button: on the briefing between DEPLOY and ABORT.
        float x = (menu == menubriefing && mousex >= 320) ? 25.0f : float(config.windowwidth - 25);
        platform::cursorwarp(int(x), config.windowheight - 25);
        mousex = x * 640.0f / float(config.windowwidth);
        mousey = float(config.windowheight - 25) * 480.0f / float(config.windowheight);
    }
}

void FrontEnd::debrief(int success) {
    // The final debriefing keeps the victory's recording open until the
    // campaign is marked won below: stopping it then replays it behind the
    // crawl. Any other debriefing closes it with nothing to follow.
    const int campaignend = victory && success;
    if (!campaignend) demo.endrecording();
    worldhooks.playlocal(soundteleport, 127);
    Player *me = localpilot();
    playendmovie(me ? int(me->shiptype) : 0);
    modalscreen = 1;
    config.totalscore += me ? int(me->score) : 0;
    mousex = 615, mousey = 455;
    if (!campaignend) {
        if (victory) victory = 0;
        config.paused = 1;
        config.menuactive = 1;
        if (success) {
            menu = menudebriefsuccess;
            config.replacements = int8_t(config.replacements + pilotsrescued);
        } else {
            menu = menudebrieffailure;
        }
        worldhooks.clearlights();
        while (modalscreen) drawdebrief(*this, success);
        pilotsrescued = 0;
        afterdebrief(*this);
    } else {
        // The campaign is won: the closing crawl instead of a debriefing.
        modalscreen = 0;
        config.campaigndone = 1;
        // The mission's scripts and chains end with it: the replay's pilots
        // die and fly again under the recording's control alone.
        clearmissionevents();
        if (config.demorecording) demo.stop();
        if (playmusic) playmusic(4, 1);
        endcrawl = 1;
        // Three blank frames, then the crawl runs in its letterbox.
        for (int i = 0; i < 3; i++) {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            modalframehook();
        }
        scissorletterbox();
        config.consoleactive = 0;
    }
    releasemission(*this);
}

void FrontEnd::kiadebrief() {
    demo.endrecording();
    menu = menudebrieffailure;
    if (playmusic) playmusic(3, 0);
    if (kiamovie) {
        kiamovie->rewind();
        kiamovie->playfullscreen(0);
    }
    modalscreen = 1;
    config.menuactive = 1;
    config.paused = 1;
    config.replacements = 8;
    config.missionnumber = 1;
    worldhooks.clearlights();
    Player *me = localpilot();
    config.totalscore += me ? int(me->score) : 0;
    while (modalscreen) drawkia(*this);
    config.totalscore = 0;
    afterdebrief(*this);
    if (playmusic) playmusic(zrand() % 6 + 5, 1);
    releasemission(*this);
}
