// The launcher's settings: "default.cfg" through the client's own record
// code, the launcher's keys of "zorna.ini" read into the widgets, and the
// button callbacks that copy the widgets back and write both files.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Value_Input.H>
#include <FL/Fl_Value_Slider.H>
#include <FL/Fl_Window.H>
#include <FL/filename.H>
#include <FL/Fl_File_Chooser.H>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "client/config/inifile.h"
#include "launcher/launcher.h"
#include "launcher/launcherui.h"
#include "platform/readablefile.h"

namespace {

// Choices hold indexes; a record value past the list shows the first item.
void setchoice(Fl_Choice *c, int value) { c->value(value >= 0 && value < c->size() - 1 ? value : 0); }

// A value from a file that is no number, or lies outside the slider, falls
// back to the slider's own starting value.
void setslider(Fl_Value_Slider *s, double value, double fallback) {
    if (!std::isfinite(value) || value < s->minimum() || value > s->maximum()) value = fallback;
    s->value(value);
}

void setkey(Fl_Input *in, char key) {
    char text[2] = {key, '\0'};
    in->value(text);
}

char firstchar(const Fl_Input *in) { return in->value()[0]; }

uint8_t on(const Fl_Button *b) { return b->value() ? 1 : 0; }

int whole(double v) { return static_cast<int>(v); }

int clampint(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

void setresolution(int w, int h) {
    int pick = resolutionradios - 1;
    if (w == 640 && h == 480)
        pick = 0;
    else if (w == 800 && h == 600)
        pick = 1;
    else if (w == 1024 && h == 768)
        pick = 2;
    ui.resolution[pick]->setonly();
    // The inputs take the values but stay as they were (inactive) until
    // "other (" is clicked.
    ui.otherwidth->value(ui.otherwidth->clamp(w));
    ui.otherheight->value(ui.otherheight->clamp(h));
}

// The client holds a window larger than the display to the display (a
// full-screen one takes a display mode of exactly its size instead): a
// larger size shows, and is saved, as the window it opens.
void fitwindowtoscreen() {
    if (config.fullscreen) return;
    int x, y, w, h;
    Fl::screen_xywh(x, y, w, h, 0);
    if (w <= 0 || h <= 0 || (config.windowwidth <= w && config.windowheight <= h)) return;
    if (config.windowwidth > w) config.windowwidth = w;
    if (config.windowheight > h) config.windowheight = h;
    setresolution(config.windowwidth, config.windowheight);
}

// Applies one key of "zorna.ini" (the keys only the client reads change
// nothing here). An entry means here what it means to the client: a numeric
// key that ends the file sets 0, and a window size cut short keeps the width
// it has.
void applylauncherkey(const IniEntry &e) {
    switch (e.key) {
    case inisecondarybuffer:
        ui.primarybuffer->value(0);
        break;
    case ininodistress:
        ui.distressfx->value(0);
        break;
    case inimesaenv:
        ui.mesaenv->value(1);
        break;
    case initrilinear:
        ui.trilinear->value(1);
        config.minfilter = gllinearmipmaplinear;
        break;
    case inibluescreen:
        config.bluescreen = static_cast<int8_t>(static_cast<uint8_t>(e.number & 0xFF));
        ui.bluescreen->value(e.number != 0);
        break;
    case ininointerleaved:
        ui.interleaved->value(0);
        config.interleaved = 0;
        break;
    case iniffgain:
        if (e.number >= 0 && e.number <= maxffgain) {
            config.ffgain = e.number;
            ui.forcefeedback->value(e.number);
        } else {
            printf("Error: gain values must be between 0 and 100\n");
            fflush(stdout);
        }
        break;
    case inigl12:
        ui.gl12lighting->value(1);
        config.gl12 = 1;
        break;
    case ininowarppointer:
        ui.capturecursor->value(0);
        config.warppointer = 0;
        break;
    case ininodualpass:
        ui.dualpass->value(0);
        config.dualpass = 0;
        break;
    case inidynamiclights: {
        // The renderer has seven lights besides the sun; the client holds
        // the value to that range too.
        int n = clampint(e.number, 0, maxdynamiclights);
        config.dynamiclights = n;
        ui.lightsources->value(ui.lightsources->clamp(n));
        break;
    }
    case iniprettyfog:
        if (!strcmp(e.word, "pretty"))
            ui.fogpixel->setonly();
        else if (!strcmp(e.word, "ugly"))
            ui.fogvertex->setonly();
        else if (!strcmp(e.word, "none"))
            ui.fognone->setonly();
        break;
    case ininoautoload:
        ui.resetonload->value(1);
        config.autoload = 0;
        break;
    case ininoautosave:
        ui.autosave->value(0);
        config.autosave = 0;
        break;
    case inifullscreen:
        ui.fullscreen->value(1);
        config.fullscreen = 1;
        break;
    case ininoanimate:
        ui.animatetextures->value(0);
        config.animatetextures = 0;
        break;
    case iniresolution:
        // The same limits as the client's window. A size cut short keeps
        // the height the client's window has before the file names one.
        if (e.numbers == 0) break;
        config.windowwidth = clampint(e.size[0], minwindowwidth, maxwindowwidth);
        if (e.numbers == 2) config.windowheight = clampint(e.size[1], minwindowheight, maxwindowheight);
        setresolution(config.windowwidth, config.windowheight);
        break;
    default:
        // The audio switches come from "default.cfg" alone; the other keys
        // are the client's.
        break;
    }
}

}  // namespace

void (*endlauncher)(int status) = exit;

namespace {

void showmessage(const char *text) { fl_message("%s", text); }

void showalert(const char *text) { fl_alert("%s", text); }

}  // namespace

void (*launchermessage)(const char *text) = showmessage;
void (*launcheralert)(const char *text) = showalert;

void loadsettings() {
    loadlauncherconfig();
    readlauncherini(inifilename);
}

void loadlauncherconfig() {
    // The record starts as the client's own does before it reads the file:
    // without a file the launcher then has the client's missing-file record
    // (the mouse's Y axis on pitch, the buttons and keys bound, latency 75,
    // a host map and team play, the three volumes on), so its first save
    // writes what the client would. A file replaces all of it.
    setstartupdefaults();
    resetrunstate();
    // The reader ends every text field inside its field and puts indexes
    // back in range, so nothing below can run past a field or a list.
    if (!loadconfig(configfilename)) config.usepovhat = 0;

    ui.masteraudio->value(config.volumes[0] / launchervolume != 0);
    ui.soundfx->value(config.volumes[1] / launchervolume != 0);
    ui.cdmusic->value(config.volumes[2] / launchervolume != 0);
    for (int i = 0; i < joyaxiswidgets; i++) {
        setchoice(ui.joyaxes[i], config.joyaxes[i]);
        ui.joyreverse[i]->value(config.joyreverse[i] != 0);
    }
    for (int i = 0; i < joybuttonmapsize; i++) setchoice(ui.joybuttons[i], config.joybuttons[i]);
    ui.usepovhat->value(config.usepovhat != 0);
    setchoice(ui.xaxis, config.xaxis);
    ui.xreverse->value(config.xreverse != 0);
    setchoice(ui.yaxis, config.yaxis);
    ui.yreverse->value(config.yreverse != 0);
    for (int i = 0; i < mousebuttoncount; i++) setchoice(ui.mousebuttons[i], config.mousebuttonmap[i]);
    setslider(ui.xsens, config.xsens, 1.0);
    setslider(ui.ysens, config.ysens, 1.0);
    ui.autocenter->value(config.recentre != 0);
    setchoice(ui.steerwith, config.keyboardmode);
    setslider(ui.centerdelay, config.recentreinterval, 0);
    for (int i = 0; i < keycount; i++) setkey(ui.keys[i], config.keys[i]);

    ui.mapname->value(config.hostmap);
    ui.latencytimer->value(config.latency);
    heldvalue(ui.latencytimer);
    Fl_Button *mode = ui.teamplay[0];
    for (int i = 0; i < teamplayradios; i++)
        if (!strcmp(config.teamplay, teamplaykeywords[i])) mode = ui.teamplay[i];
    mode->setonly();
    (strcmp(config.teamalloc, "manual") ? ui.autoteams : ui.manualteams)->setonly();
}

void readlauncherini(const char *filename) {
    // The client sizes its window from this file alone, starting from its
    // own start-up size: "default.cfg"'s size is only what the last window
    // had, and the size shown must be the one the client opens.
    config.windowwidth = startwindowwidth;
    config.windowheight = startwindowheight;
    // "Full Screen" is on as built and the file only ever says "fullscreen";
    // a file without the word, or no file the client can read, means a
    // window (the client reads it so), and the switch must say so or the
    // next save would turn full screen on.
    ui.fullscreen->value(0);
    config.fullscreen = 0;
    if (FILE *f = platform::fopenregularfile(filename, "r")) {
        readinientries(f, applylauncherkey);
        fclose(f);
    }
    fitwindowtoscreen();
}

int savelauncherconfig() {
    // The launcher keeps no debug log: the reason the settings writer gives
    // is shown in the alert instead, in the words the client logs.
    std::string why;
    if (saveconfig(configfilename, &why)) return 1;
    launcheralert((std::string("Error: ") + configfilename + " could not be written: " + why).c_str());
    return 0;
}

IniSettings inisettingsfromwidgets() {
    IniSettings s{};
    s.primarybuffer = on(ui.primarybuffer);
    s.distressfx = on(ui.distressfx);
    s.gl12lighting = on(ui.gl12lighting);
    s.trilinear = on(ui.trilinear);
    s.dualpass = on(ui.dualpass);
    s.interleaved = on(ui.interleaved);
    s.dynamiclights = whole(ui.lightsources->value());
    s.fog = ui.fognone->value() ? inifognone : ui.fogpixel->value() ? inifogpixel : inifogvertex;
    s.animatetextures = on(ui.animatetextures);
    static const int sizes[resolutionradios - 1][2] = {{640, 480}, {800, 600}, {1024, 768}};
    s.windowwidth = whole(ui.otherwidth->value());
    s.windowheight = whole(ui.otherheight->value());
    for (int i = 0; i < resolutionradios - 1; i++) {
        if (ui.resolution[i]->value()) {
            s.windowwidth = sizes[i][0];
            s.windowheight = sizes[i][1];
        }
    }
    s.bluescreen = on(ui.bluescreen);
    s.warppointer = on(ui.capturecursor);
    s.ffgain = whole(ui.forcefeedback->value());
    s.usesound = on(ui.soundfx);
    s.cdmusic = on(ui.cdmusic);
    s.autosave = on(ui.autosave);
    s.resetonload = on(ui.resetonload);
    s.fullscreen = on(ui.fullscreen);
    s.mesaenv = on(ui.mesaenv);
    return s;
}

void keyboarddone() {
    config.xaxis = static_cast<uint8_t>(ui.xaxis->value());
    config.xreverse = on(ui.xreverse);
    config.yaxis = static_cast<uint8_t>(ui.yaxis->value());
    config.yreverse = on(ui.yreverse);
    for (int i = 0; i < mousebuttoncount; i++)
        config.mousebuttonmap[i] = static_cast<uint8_t>(ui.mousebuttons[i]->value());
    config.recentre = on(ui.autocenter);
    config.showpointer = static_cast<uint8_t>(1 - config.recentre);
    config.keyboardmode = static_cast<uint8_t>(ui.steerwith->value());
    config.xsens = static_cast<float>(ui.xsens->value());
    config.ysens = static_cast<float>(ui.ysens->value());
    config.recentreinterval = static_cast<uint8_t>(whole(ui.centerdelay->value()));
    for (int i = 0; i < keycount; i++) config.keys[i] = firstchar(ui.keys[i]);
    movewindow(ui.keyboardwindow, ui.configwindow);
}

void joystickdone() {
    for (int i = 0; i < joyaxiswidgets; i++) {
        config.joyaxes[i] = static_cast<uint8_t>(ui.joyaxes[i]->value());
        config.joyreverse[i] = on(ui.joyreverse[i]);
    }
    for (int i = 0; i < joybuttonmapsize; i++) config.joybuttons[i] = static_cast<uint8_t>(ui.joybuttons[i]->value());
    config.usepovhat = on(ui.usepovhat);
    movewindow(ui.joystickwindow, ui.configwindow);
}

void serverdone() {
    copytext(config.hostmap, sizeof config.hostmap, ui.mapname->value());
    // Held to 10-255: the record's byte keeps it whole.
    config.latency = static_cast<uint8_t>(heldvalue(ui.latencytimer));
    for (int i = 0; i < teamplayradios; i++)
        if (ui.teamplay[i]->value()) copytext(config.teamplay, sizeof config.teamplay, teamplaykeywords[i]);
    copytext(config.teamalloc, sizeof config.teamalloc, ui.manualteams->value() ? "manual" : "auto");
    // A save that failed keeps the window up with what the player set, so
    // nothing is lost behind the alert and Done can be pressed again.
    if (savelauncherconfig()) movewindow(ui.serverwindow, ui.mainwindow);
}

void saveandexit() {
    config.volumes[0] = launchervolume * on(ui.masteraudio);
    config.volumes[1] = launchervolume * on(ui.soundfx);
    config.volumes[2] = launchervolume * on(ui.cdmusic);
    int saved = savelauncherconfig();
    IniSettings s = inisettingsfromwidgets();
    // The player's own lines ("username", "data_path", ...) stay in the file;
    // a file that cannot be read is not replaced.
    std::string why;
    if (!writeinifilekeeping(&s, inifilename, &why)) {
        launcheralert(("Error: " + why).c_str());
        saved = 0;
    }
    // As in the server window: a file not saved keeps the window up with the
    // player's switches.
    if (saved) movewindow(ui.configwindow, ui.mainwindow);
}

void browsemap() {
    // The server reads its map from its own directory, so only the file's
    // name is kept.
    const char *chosen = fl_file_chooser("Select server map file", "*.map", nullptr);
    ui.mapname->value(chosen ? fl_filename_name(chosen) : "");
}
