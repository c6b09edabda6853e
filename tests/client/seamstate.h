// Every seam of the client as it stood, put back as it was: a test that
// fills the program's seams (fillseams) leaves the next test the seams it
// found, as a fresh process has them.
#pragma once
#include "client/config/inifile.h"
#include "client/demo/demo.h"
#include "client/frontend/frontend.h"
#include "client/hud/hud.h"
#include "client/hud/targeting.h"
#include "client/input/input.h"
#include "client/input/joystick.h"
#include "client/media/movie.h"
#include "client/media/music.h"
#include "client/media/screenshot.h"
#include "client/net/netsession.h"
#include "client/render/camera.h"
#include "client/render/scene.h"
#include "world/hooks.h"

struct SeamState {
    WorldHooks world = worldhooks;
    decltype(cleareyehistoryhook) eyehistory = cleareyehistoryhook;
    decltype(netsession.pump) pump = netsession.pump;
    decltype(netsession.enterflight) enterflight = netsession.enterflight;
    NetRecorder recorder = netrecorder;
    decltype(demotargetnext) targetnext = demotargetnext;
    decltype(demoplaymusic) demomusic = demoplaymusic;
    decltype(listenermoved) listener = listenermoved;
    decltype(drawhudpictures) hudpictures = drawhudpictures;
    decltype(drawhudcrawl) hudcrawl = drawhudcrawl;
    decltype(moviepump) movies = moviepump;
    decltype(playmusic) music = playmusic;
    decltype(screenshotconsoleline) screenshot = screenshotconsoleline;
    JoystickCommands joystick = joycommands;
    FrontEndInput input = frontendinput;
    decltype(drawdistress) distress = drawdistress;
    decltype(cameraviewdir) viewdir = cameraviewdir;
    decltype(hudchatline) chatline = hudchatline;
    decltype(hudconsole) console = hudconsole;
    decltype(modalframehook) modalframe = modalframehook;
    decltype(restartgameclock) clockrestart = restartgameclock;

    void restore() const {
        worldhooks = world;
        cleareyehistoryhook = eyehistory;
        netsession.pump = pump;
        netsession.enterflight = enterflight;
        netrecorder = recorder;
        demotargetnext = targetnext;
        demoplaymusic = demomusic;
        listenermoved = listener;
        drawhudpictures = hudpictures;
        drawhudcrawl = hudcrawl;
        moviepump = movies;
        playmusic = music;
        screenshotconsoleline = screenshot;
        joycommands = joystick;
        frontendinput = input;
        drawdistress = distress;
        cameraviewdir = viewdir;
        hudchatline = chatline;
        hudconsole = console;
        modalframehook = modalframe;
        restartgameclock = clockrestart;
    }
};
