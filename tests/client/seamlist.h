// The one list of the client's seams: each function pointer through which a
// lower folder of the client reaches one above it, with the function that
// the program's start-up puts there. The seams test checks the list against
// the seams the headers declare and against what start-up fills; the front
// end's fixture puts back every seam on it. So a seam added to a header and
// left off this list fails the seams test, and one on the list is put back.
//
// CLIENTSEAMS(X) calls X(seam, function) once per seam. The world's hooks
// are not here: they are one table (WorldHooks), copied and compared whole.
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

#define CLIENTSEAMS(X)                                   \
    X(cleareyehistoryhook, cleareyehistory)              \
    X(netsession.pump, modalpump)                        \
    X(netsession.enterflight, enterflight)               \
    X(netrecorder.recordjoin, recordnetjoin)             \
    X(netrecorder.recordnamechange, recordnetnamechange) \
    X(netrecorder.recordtalk, recordnettalk)             \
    X(netrecorder.recordnukemissile, recordnetnuke)      \
    X(netrecorder.beginmissile, recordnetbeginmissile)   \
    X(netrecorder.addmissile, recordnetaddmissile)       \
    X(netrecorder.endmissile, recordnetendmissile)       \
    X(demotargetnext, targetnext)                        \
    X(demoplaymusic, playdemotrack)                      \
    X(listenermoved, takelistener)                       \
    X(drawhudpictures, drawcockpithud)                   \
    X(drawhudcrawl, drawclosingcrawl)                    \
    X(moviepump, modalpump)                              \
    X(playmusic, playtrack)                              \
    X(screenshotconsoleline, screenshotline)             \
    X(joycommands.nextweapon, nextweapon)                \
    X(joycommands.targetinview, targetalongview)         \
    X(joycommands.targetnext, targetnext)                \
    X(joycommands.targetnearest, targetnearest)          \
    X(joycommands.nextpup, nextpup)                      \
    X(joycommands.nextport, nextport)                    \
    X(joycommands.throttle, &throttle)                   \
    X(frontendinput.key, frontendkey)                    \
    X(frontendinput.text, frontendtext)                  \
    X(frontendinput.click, frontendclick)                \
    X(drawdistress, distressoverlay)                     \
    X(cameraviewdir, viewdirection)                      \
    X(hudchatline, frontendchatline)                     \
    X(hudconsole, frontendconsole)                       \
    X(modalframehook, presentmodalframe)                 \
    X(restartgameclock, restartclock)
