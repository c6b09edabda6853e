// The launcher driven in-process under Xvfb: its windows, the widgets'
// values landing in "default.cfg" and "zorna.ini" as the client reads them,
// and a real zornad started from the server window.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Value_Input.H>
#include <FL/Fl_Value_Slider.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "client/config/inifile.h"
#include "launcher/launcher.h"
#include "launcher/launcherui.h"
#include "tests/client/inifiles.h"
#include "tests/server/serverprocess.h"
#include "tests/server/testclient.h"

#include "launcher.xpm"

namespace {

std::vector<std::string> messages, alerts, exits;

void recordmessage(const char *text) { messages.push_back(text); }
void recordalert(const char *text) { alerts.push_back(text); }
void recordexit(int status) { exits.push_back(std::to_string(status)); }

std::string readfile(const char *name) {
    std::string text;
    FILE *f = fopen(name, "rb");
    if (!f) return text;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
    fclose(f);
    return text;
}

int fileexists(const char *name) { return access(name, F_OK) == 0; }

void settle() {
    for (int i = 0; i < 5; i++) Fl::wait(0.02);
    Fl::flush();
}

// A real click: press and release the left button over the widget's middle,
// through the toolkit's own event dispatch.
void click(Fl_Widget *w) {
    Fl_Window *win = w->window();
    ASSERT_TRUE(win && win->shown());
    Fl::e_x = w->x() + w->w() / 2;
    Fl::e_y = w->y() + w->h() / 2;
    Fl::e_x_root = win->x() + Fl::e_x;
    Fl::e_y_root = win->y() + Fl::e_y;
    Fl::e_keysym = FL_Button + 1;
    Fl::e_state = FL_BUTTON1;
    Fl::e_clicks = 0;
    Fl::handle(FL_PUSH, win);
    Fl::e_state = 0;
    Fl::handle(FL_RELEASE, win);
    settle();
}

// Types text into a focused input as keystrokes, then ends the typing with
// `end` (Enter, or Tab to move the focus on).
void type(Fl_Widget *w, const char *text, int end) {
    Fl_Window *win = w->window();
    ASSERT_TRUE(win && win->shown());
    Fl::focus(w);
    w->handle(FL_FOCUS);
    // Select what is there, so the keystrokes replace it.
    Fl::e_keysym = 'a';
    Fl::e_state = FL_CTRL;
    Fl::e_text = const_cast<char *>("");
    Fl::e_length = 0;
    Fl::handle(FL_KEYBOARD, win);
    Fl::e_state = 0;
    for (const char *p = text; *p; p++) {
        char one[2] = {*p, 0};
        Fl::e_keysym = static_cast<unsigned char>(*p);
        Fl::e_text = one;
        Fl::e_length = 1;
        Fl::handle(FL_KEYBOARD, win);
    }
    Fl::e_keysym = end;
    Fl::e_text = const_cast<char *>(end == FL_Enter ? "\r" : "\t");
    Fl::e_length = 1;
    Fl::handle(FL_KEYBOARD, win);
    Fl::e_text = const_cast<char *>("");
    Fl::e_length = 0;
    settle();
}

class Launcher : public ::testing::Test {
protected:
    std::string dir;
    char oldcwd[4096] = {};

    void SetUp() override {
        ASSERT_TRUE(getcwd(oldcwd, sizeof oldcwd));
        char templ[] = "/tmp/launcher-test-XXXXXX";
        ASSERT_TRUE(mkdtemp(templ));
        dir = templ;
        ASSERT_EQ(chdir(dir.c_str()), 0);
        launchermessage = recordmessage;
        launcheralert = recordalert;
        endlauncher = recordexit;
        freshlauncher();
    }

    void TearDown() override {
        destroywindows();
        ASSERT_EQ(chdir(oldcwd), 0);
        nftw(
            dir.c_str(), [](const char *path, const struct stat *, int, FTW *) { return remove(path); }, 8,
            FTW_DEPTH | FTW_PHYS);
    }

    void destroywindows() {
        Fl_Window *windows[] = {ui.mainwindow, ui.configwindow, ui.serverwindow, ui.joystickwindow, ui.keyboardwindow};
        for (Fl_Window *w : windows) {
            w->hide();
            delete w;
        }
        ui = LauncherUi{};
        settle();
    }

    // A new run of the launcher in the same directory.
    void freshlauncher() {
        if (ui.mainwindow) destroywindows();
        memset(&config, 0, sizeof config);
        messages.clear();
        alerts.clear();
        exits.clear();
        buildwindows();
    }

    // Starts as the program does and walks to a window as a player would.
    void start() {
        loadsettings();
        ui.mainwindow->show();
        settle();
    }
    void openconfig() {
        click(ui.optionsbutton);
        ASSERT_TRUE(ui.configwindow->shown());
    }
};

// --- Windows ---

TEST_F(Launcher, WindowsHaveTheirTitlesAndSizesAndMoveBetweenEachOther) {
    struct Case {
        Fl_Window *w;
        const char *title;
        int width, height;
    } cases[] = {
        {ui.mainwindow, "ZORNA Loader", 530, 270}, {ui.configwindow, "ZORNA Configuration", 730, 470},
        {ui.serverwindow, nullptr, 680, 410},      {ui.joystickwindow, nullptr, 730, 390},
        {ui.keyboardwindow, nullptr, 440, 440},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.w->w(), c.width);
        EXPECT_EQ(c.w->h(), c.height);
        if (c.title)
            EXPECT_STREQ(c.w->label(), c.title);
        else
            EXPECT_EQ(c.w->label(), nullptr);
        EXPECT_FALSE(c.w->shown());
    }
    start();
    // main -> Server -> Cancel -> main -> Options -> Joystick -> Cancel ->
    // Keyboard/Mouse -> Done -> Cancel -> main: one window shown at a time.
    struct Step {
        Fl_Widget *press;
        Fl_Window *shows;
    } steps[] = {
        {ui.serverbutton, ui.serverwindow},       {ui.servercancel, ui.mainwindow},
        {ui.optionsbutton, ui.configwindow},      {ui.joystickbutton, ui.joystickwindow},
        {ui.joystickcancel, ui.configwindow},     {ui.keyboardbutton, ui.keyboardwindow},
        {ui.keyboarddonebutton, ui.configwindow}, {ui.configcancel, ui.mainwindow},
    };
    for (const Step &s : steps) {
        click(s.press);
        for (const Case &c : cases) EXPECT_EQ(c.w->shown() != 0, c.w == s.shows) << s.press->label();
    }
    click(ui.exitbutton);
    EXPECT_EQ(exits, std::vector<std::string>{"0"});
    // Nothing was saved on the way.
    EXPECT_FALSE(fileexists("default.cfg"));
    EXPECT_FALSE(fileexists("zorna.ini"));
}

// Screenshots of every window for a person to look at; the main window's
// picture is checked against the compiled-in image pixel for pixel.
TEST_F(Launcher, ScreenshotsShowEveryWindowAndThePicture) {
    start();
    mkdir(SHOTS_DIR, 0755);
    struct Shot {
        Fl_Window *w;
        const char *name;
    } shots[] = {{ui.mainwindow, "main"},
                 {ui.configwindow, "configuration"},
                 {ui.serverwindow, "server"},
                 {ui.joystickwindow, "joystick"},
                 {ui.keyboardwindow, "keyboard"}};
    for (const Shot &s : shots) {
        s.w->show();
        settle();
        s.w->redraw();
        settle();
        s.w->make_current();
        uchar *rgb = fl_read_image(nullptr, 0, 0, s.w->w(), s.w->h());
        ASSERT_TRUE(rgb);
        std::string path = std::string(SHOTS_DIR) + "/" + s.name + ".ppm";
        FILE *f = fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        fprintf(f, "P6\n%d %d\n255\n", s.w->w(), s.w->h());
        fwrite(rgb, 3, size_t(s.w->w()) * s.w->h(), f);
        fclose(f);
        // Whatever the window, something besides the background is drawn.
        int differing = 0;
        for (int i = 0; i < s.w->w() * s.w->h(); i++) differing += memcmp(rgb + 3 * i, rgb, 3) != 0;
        EXPECT_GT(differing, s.w->w() * s.w->h() / 50) << s.name;
        if (s.w == ui.mainwindow) {
            // The compact colour map: one character and three colour bytes per entry.
            const unsigned char *map = reinterpret_cast<const unsigned char *>(launcher_xpm[1]);
            unsigned char colours[256][3] = {};
            for (int i = 0; i < 252; i++) memcpy(colours[map[4 * i]], map + 4 * i + 1, 3);
            int mismatched = 0, checked = 0;
            for (int y = 0; y < 240; y += 7)
                for (int x = 0; x < 320; x += 5) {
                    const unsigned char *want = colours[static_cast<unsigned char>(launcher_xpm[2 + y][x])];
                    const uchar *got = rgb + 3 * ((15 + y) * s.w->w() + 20 + x);
                    checked++;
                    mismatched += memcmp(want, got, 3) != 0;
                }
            EXPECT_EQ(mismatched, 0) << "of " << checked;
            EXPECT_EQ(strcmp(launcher_xpm[0], "320 240 -252 1"), 0);
        }
        delete[] rgb;
        s.w->hide();
    }
}

TEST_F(Launcher, OtherResolutionInputsFollowTheRadios) {
    start();
    openconfig();
    EXPECT_FALSE(ui.otherwidth->active());
    click(ui.resolution[3]);
    EXPECT_TRUE(ui.otherwidth->active());
    EXPECT_TRUE(ui.otherheight->active());
    ui.otherwidth->value(1152);
    click(ui.resolution[1]);
    EXPECT_FALSE(ui.otherwidth->active());
    EXPECT_FALSE(ui.otherheight->active());
    EXPECT_EQ(ui.otherwidth->value(), 1152);
    EXPECT_TRUE(ui.resolution[1]->value());
    EXPECT_FALSE(ui.resolution[3]->value());
}

TEST_F(Launcher, CenterDelayFollowsAutoCenterWhenTheWindowOpens) {
    start();
    openconfig();
    click(ui.keyboardbutton);
    EXPECT_FALSE(ui.autocenter->value());  // a fresh record does not re-centre
    EXPECT_FALSE(ui.centerdelay->active());
    click(ui.autocenter);
    EXPECT_TRUE(ui.centerdelay->active());
    click(ui.keyboarddonebutton);
    EXPECT_EQ(config.recentre, 1);
    EXPECT_EQ(config.showpointer, 0);
    click(ui.keyboardbutton);
    click(ui.autocenter);
    EXPECT_FALSE(ui.centerdelay->active());
    click(ui.keyboarddonebutton);
    click(ui.keyboardbutton);
    EXPECT_FALSE(ui.centerdelay->active());
    EXPECT_EQ(config.recentre, 0);
    EXPECT_EQ(config.showpointer, 1);
}

// --- zorna.ini ---

struct IniCase {
    const char *name;
    void (*set)();
    const char *text;
};

void flipeverything() {
    Fl_Light_Button *toggles[] = {ui.gl12lighting, ui.interleaved, ui.dualpass,   ui.animatetextures, ui.distressfx,
                                  ui.trilinear,    ui.bluescreen,  ui.fullscreen, ui.primarybuffer,   ui.capturecursor,
                                  ui.mesaenv,      ui.soundfx,     ui.cdmusic,    ui.autosave,        ui.resetonload};
    for (Fl_Light_Button *b : toggles) click(b);
    click(ui.fognone);
    ui.lightsources->value(7);
    ui.forcefeedback->value(12);
    click(ui.resolution[3]);
    ui.otherwidth->value(1152);
    ui.otherheight->value(864);
}

// Full screen, so the size is saved and read back as chosen on any display.
void vertexfog() {
    click(ui.fogvertex);
    click(ui.resolution[2]);
    click(ui.fullscreen);
    click(ui.soundfx);
    ui.lightsources->value(1);
}

// Without a "zorna.ini" the switches are what the client reads from none: a
// 640 x 480 window.
const IniCase inicases[] = {
    {"as built", [] {},
     "ZORNA.INI generated by ZORNA startup program\n**EDIT AT YOUR OWN RISK**\n\n"
     "dynamic_lights 3\n\npretty_fog pretty\n\nwindow_resolution 640 480\n\ncheesy_bluescreen_effect 2\n\n"
     "force_feedback_gain 80\n\nuse_sound\n\n"},
    {"every switch flipped", flipeverything,
     "ZORNA.INI generated by ZORNA startup program\n**EDIT AT YOUR OWN RISK**\n\n"
     "DirectSound_Secondary_Buffer\n\nOGL_disable_distress_fx\n\nOGL_1.2_support 1\n\nOGL_trilinear_mipmap\n\n"
     "no_dual_pass\n\nno_interleaved_arrays\n\ndynamic_lights 7\n\npretty_fog none\n\nno_animate_textures\n\n"
     "window_resolution 1152 864\n\ncheesy_bluescreen_effect 0\n\nno_warp_pointer\n\nforce_feedback_gain 12\n\n"
     "no_cdrom\n\nno_music\n\nno_config_auto_save\n\nno_config_auto_load\n\nfullscreen\n\nset_mesa_env_vars\n\n"},
    {"vertex fog", vertexfog,
     "ZORNA.INI generated by ZORNA startup program\n**EDIT AT YOUR OWN RISK**\n\n"
     "dynamic_lights 1\n\npretty_fog ugly\n\nwindow_resolution 1024 768\n\ncheesy_bluescreen_effect 2\n\n"
     "force_feedback_gain 80\n\nfullscreen\n\n"},
};

TEST_F(Launcher, SaveAndExitWritesZornaIniThatTheClientAndTheLauncherReadBack) {
    for (const IniCase &c : inicases) {
        SCOPED_TRACE(c.name);
        remove("zorna.ini");
        remove("default.cfg");
        freshlauncher();
        start();
        openconfig();
        c.set();
        IniSettings chosen = inisettingsfromwidgets();
        click(ui.saveexitbutton);
        EXPECT_TRUE(ui.mainwindow->shown());
        EXPECT_FALSE(ui.configwindow->shown());
        EXPECT_TRUE(exits.empty());  // the program goes on
        ASSERT_EQ(readfile("zorna.ini"), c.text);

        // The client's own reader.
        PilotConfig launcherrecord = config;
        memset(&config, 0, sizeof config);
        readinifile();
        EXPECT_EQ(noprimarybuffer, !chosen.primarybuffer);
        EXPECT_EQ(distressoff, !chosen.distressfx);
        EXPECT_EQ(config.gl12, chosen.gl12lighting);
        EXPECT_EQ(config.minfilter, chosen.trilinear ? gllinearmipmaplinear : gllinearmipmapnearest);
        EXPECT_EQ(config.dualpass, chosen.dualpass);
        EXPECT_EQ(config.interleaved, chosen.interleaved);
        EXPECT_EQ(config.dynamiclights, chosen.dynamiclights);
        EXPECT_EQ(config.fog, chosen.fog);
        EXPECT_EQ(config.animatetextures, chosen.animatetextures);
        EXPECT_EQ(config.windowwidth, chosen.windowwidth);
        EXPECT_EQ(config.windowheight, chosen.windowheight);
        EXPECT_EQ(config.bluescreen, chosen.bluescreen ? 2 : 0);
        EXPECT_EQ(config.warppointer, chosen.warppointer);
        EXPECT_EQ(config.ffgain, chosen.ffgain);
        EXPECT_EQ(config.usesound, chosen.usesound);
        EXPECT_EQ(config.cdmusic, chosen.cdmusic);
        EXPECT_EQ(config.music, chosen.cdmusic);
        EXPECT_EQ(config.autosave, chosen.autosave);
        EXPECT_EQ(config.autoload, !chosen.resetonload);
        EXPECT_EQ(config.fullscreen, chosen.fullscreen);

        // "default.cfg" holds the launcher's record with the three volumes.
        std::string bytes = readfile("default.cfg");
        ASSERT_EQ(bytes.size(), size_t(configrecordsize));
        EXPECT_EQ(memcmp(bytes.data(), &launcherrecord, sizeof launcherrecord), 0);
        PilotConfig stored{};
        ASSERT_TRUE(readconfigfile(&stored, "default.cfg"));
        EXPECT_EQ(stored.volumes[1], chosen.usesound ? 100 : 0);
        EXPECT_EQ(stored.volumes[2], chosen.cdmusic ? 100 : 0);

        // A new launcher shows the same switches.
        freshlauncher();
        start();
        IniSettings reread = inisettingsfromwidgets();
        char a[2048], b[2048];
        ASSERT_GT(formatinifile(&chosen, a, sizeof a), 0);
        ASSERT_GT(formatinifile(&reread, b, sizeof b), 0);
        EXPECT_STREQ(a, b);
        EXPECT_EQ(ui.soundfx->value(), chosen.usesound);
        EXPECT_EQ(ui.otherwidth->active(), 0);  // an uncommon size selects "other (" but stays greyed
    }
}

TEST_F(Launcher, TheGeneratedZornaIniIsTheLaunchersSaveOfItsDefaults) {
    std::string generated = readfile(ZORNA_DATA_DIR "/zorna.ini");
    ASSERT_FALSE(generated.empty());
    // The client's reader hears sound and music from it.
    FILE *f = fopen("zorna.ini", "wb");
    ASSERT_NE(f, nullptr);
    fwrite(generated.data(), 1, generated.size(), f);
    fclose(f);
    memset(&config, 0, sizeof config);
    readinifile();
    EXPECT_EQ(config.usesound, 1);
    EXPECT_EQ(config.music, 1);
    EXPECT_EQ(config.cdmusic, 1);
    EXPECT_EQ(config.fullscreen, 0);
    // The launcher reads it and saves it back unchanged.
    freshlauncher();
    start();
    openconfig();
    click(ui.saveexitbutton);
    EXPECT_EQ(readfile("zorna.ini"), generated);
    // With no file at all, or one it cannot read (a directory), the client
    // opens a 640 x 480 window: the launcher shows its own defaults, that
    // window among them, and an untouched save writes the same text (the
    // unreadable file it leaves alone).
    remove("default.cfg");
    for (int unreadable = 0; unreadable < 2; unreadable++) {
        SCOPED_TRACE(unreadable ? "unreadable" : "none");
        remove("zorna.ini");
        if (unreadable) {
            ASSERT_EQ(mkdir("zorna.ini", 0755), 0);
        }
        freshlauncher();
        start();
        EXPECT_FALSE(ui.fullscreen->value());
        EXPECT_TRUE(ui.resolution[0]->value());
        IniSettings shown = inisettingsfromwidgets();
        char text[2048];
        ASSERT_GT(formatinifile(&shown, text, sizeof text), 0);
        EXPECT_EQ(text, generated);
        if (unreadable) {
            ASSERT_EQ(rmdir("zorna.ini"), 0);
        } else {
            openconfig();
            click(ui.saveexitbutton);
            EXPECT_EQ(readfile("zorna.ini"), generated);
        }
    }
}

TEST_F(Launcher, IniReaderEdgeCases) {
    FILE *f = fopen("zorna.ini", "w");
    ASSERT_TRUE(f);
    fputs(
        "pretty_fog ugly pretty_fog Pixel force_feedback_gain 100 dynamic_lights 5 "
        "window_resolution 600 400 OGL_1.2_support 1 cheesy_bluescreen_effect 0\n",
        f);
    fclose(f);
    testing::internal::CaptureStdout();
    start();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(ui.fogvertex->value());  // "Pixel" is no fog word: the radios stay
    EXPECT_FALSE(ui.fogpixel->value());
    EXPECT_EQ(ui.forcefeedback->value(), 100);
    EXPECT_EQ(ui.lightsources->value(), 5);
    EXPECT_TRUE(ui.resolution[3]->value());  // a size that fits any display
    EXPECT_EQ(ui.otherwidth->value(), 600);
    EXPECT_EQ(ui.otherheight->value(), 400);
    EXPECT_TRUE(ui.gl12lighting->value());
    EXPECT_FALSE(ui.bluescreen->value());

    f = fopen("zorna.ini", "w");
    fputs("force_feedback_gain 101 force_feedback_gain -1", f);
    fclose(f);
    testing::internal::CaptureStdout();
    readlauncherini("zorna.ini");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error: gain values must be between 0 and 100\nError: gain values must be between 0 and 100\n");
    EXPECT_EQ(ui.forcefeedback->value(), 100);

    // The client's own keys take their words here too, so the launcher and
    // the client never read a different key out of the same file.
    f = fopen("zorna.ini", "w");
    fputs("username fullscreen data_path no_dual_pass no_warp_pointer", f);
    fclose(f);
    ui.dualpass->value(1);
    ui.capturecursor->value(1);
    readlauncherini("zorna.ini");
    EXPECT_FALSE(ui.fullscreen->value());
    EXPECT_TRUE(ui.dualpass->value());
    EXPECT_FALSE(ui.capturecursor->value());
    memset(&config, 0, sizeof config);
    readinifile();
    EXPECT_STREQ(config.pilotname, "fullscreen");
    EXPECT_EQ(config.fullscreen, 0);
    EXPECT_EQ(config.dualpass, 1);
    EXPECT_EQ(config.warppointer, 0);
}

// The size of a window as the client opens it on this display: held to the
// display unless full screen (a full-screen one takes a display mode of its
// size).
void opened(int fullscreen, int *width, int *height) {
    int x, y, w, h;
    Fl::screen_xywh(x, y, w, h, 0);
    if (fullscreen) return;
    *width = std::min(*width, w);
    *height = std::min(*height, h);
}

// The launcher ends with what the client reads from the same file (the
// client's side of the table is in config_tests), shows it, and saves it so
// that the client reads it back unchanged. A window larger than the display
// shows, and is saved, as the window the client opens.
TEST_F(Launcher, ReadsEverySharedFileAsTheClientDoes) {
    for (const IniFile &read : inifiles) {
        SCOPED_TRACE(read.text);
        FILE *f = fopen("zorna.ini", "w");
        ASSERT_TRUE(f);
        fprintf(f, "%s%s", inifileprefix, read.text);
        fclose(f);
        remove("default.cfg");
        freshlauncher();
        start();
        IniFile k = read;
        opened(k.fullscreen, &k.width, &k.height);
        expectrecordread(k);
        // "Light Sources" offers 1 to 7: a 0 shows (and is saved) as 1.
        const int lightsshown = k.dynamiclights < 1 ? 1 : k.dynamiclights;
        IniSettings shown = inisettingsfromwidgets();
        EXPECT_EQ(shown.windowwidth, k.width);
        EXPECT_EQ(shown.windowheight, k.height);
        EXPECT_EQ(shown.dynamiclights, lightsshown);
        EXPECT_EQ(shown.ffgain, k.ffgain);
        EXPECT_EQ(shown.bluescreen, k.bluescreen != 0);
        EXPECT_EQ(shown.fullscreen, k.fullscreen);

        openconfig();
        click(ui.saveexitbutton);
        memset(&config, 0, sizeof config);
        readinifile();
        EXPECT_EQ(config.windowwidth, k.width);
        EXPECT_EQ(config.windowheight, k.height);
        EXPECT_EQ(config.dynamiclights, lightsshown);
        EXPECT_EQ(config.ffgain, k.ffgain);
        EXPECT_EQ(config.bluescreen, k.bluescreen ? 2 : 0);
        EXPECT_EQ(config.fullscreen, k.fullscreen);
    }
}

// The player's own lines survive a save; the launcher's keys are rewritten
// from its switches, once, however often it saves.
TEST_F(Launcher, SaveKeepsTheLinesTheLauncherDoesNotWrite) {
    FILE *f = fopen("zorna.ini", "w");
    ASSERT_TRUE(f);
    fputs(
        "ZORNA.INI generated by ZORNA startup program\n**EDIT AT YOUR OWN RISK**\n\n"
        "username Maverick\r\n"
        "  fullscreen\n"
        "data_path /srv/zorna\n"
        "no_FMV\n\n"
        "dynamic_lights 6\n"
        "shameless_plug\n"
        "# lights for the slow machine\n"
        "no_music",
        f);
    fclose(f);
    start();
    openconfig();
    click(ui.fullscreen);  // off: the file's own "fullscreen" line must go
    click(ui.saveexitbutton);
    EXPECT_TRUE(alerts.empty());
    const std::string kept =
        "username Maverick\r\ndata_path /srv/zorna\nno_FMV\nshameless_plug\n"
        "# lights for the slow machine\n";
    std::string first = readfile("zorna.ini");
    EXPECT_EQ(first,
              "ZORNA.INI generated by ZORNA startup program\n**EDIT AT YOUR OWN RISK**\n\n"
              "dynamic_lights 6\n\npretty_fog pretty\n\nwindow_resolution 640 480\n\ncheesy_bluescreen_effect 2\n\n"
              "force_feedback_gain 80\n\nuse_sound\n\n" +
                  kept);

    // The client reads the player's keys and the launcher's switches.
    memset(&config, 0, sizeof config);
    readinifile();
    EXPECT_STREQ(config.pilotname, "Maverick");
    EXPECT_STREQ(config.datapath, "/srv/zorna");
    EXPECT_EQ(config.fmv, 0);
    EXPECT_EQ(config.shamelessplug, 1);
    EXPECT_EQ(config.fullscreen, 0);
    EXPECT_EQ(config.dynamiclights, 6);

    // Saved again by a new launcher: the same file, nothing doubled.
    freshlauncher();
    start();
    openconfig();
    click(ui.saveexitbutton);
    EXPECT_EQ(readfile("zorna.ini"), first);
}

// Save and Exit never replaces a "zorna.ini" it cannot read whole, nor one
// the player made read-only: the file stays as it was, the alert says why (a
// file too big to be settings is "too big", not a failed write; a read-only
// one gives the reason the client logs), and the window stays up with the
// switches the player set.
TEST_F(Launcher, SaveLeavesAZornaIniItCannotReadOrWriteAndSaysWhy) {
    const std::string toobig = "username Maverick\n" + std::string(inikeptbytes, '#');
    const std::string mine = "username Maverick\n";
    struct Case {
        const char *name;
        std::function<void()> make;
        const char *alert;
        std::function<bool()> unchanged;
    };
    const Case cases[] = {
        {"a directory", [] { mkdir("zorna.ini", 0755); },
         "Error: zorna.ini could not be read (Is a directory); it was left as it is",
         [] {
             struct stat st;
             return stat("zorna.ini", &st) == 0 && S_ISDIR(st.st_mode);
         }},
        {"a loop of links", [] { symlink("zorna.ini", "zorna.ini"); },
         "Error: zorna.ini could not be read (Too many levels of symbolic links); it was left as it is",
         [] {
             struct stat st;
             return lstat("zorna.ini", &st) == 0 && S_ISLNK(st.st_mode);
         }},
        {"too big",
         [&] {
             FILE *f = fopen("zorna.ini", "wb");
             fwrite(toobig.data(), 1, toobig.size(), f);
             fclose(f);
         },
         "Error: zorna.ini is too big to be settings; it was left as it is",
         [&] { return readfile("zorna.ini") == toobig; }},
        {"read-only",
         [&] {
             FILE *f = fopen("zorna.ini", "wb");
             fwrite(mine.data(), 1, mine.size(), f);
             fclose(f);
             chmod("zorna.ini", 0444);
         },
         "Error: zorna.ini could not be written: zorna.ini is not writable",
         [&] {
             struct stat st;
             return readfile("zorna.ini") == mine && stat("zorna.ini", &st) == 0 && (st.st_mode & 07777) == 0444;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        freshlauncher();
        start();
        openconfig();
        click(ui.trilinear);
        click(ui.saveexitbutton);
        EXPECT_EQ(alerts, std::vector<std::string>{c.alert});
        EXPECT_TRUE(c.unchanged());
        EXPECT_TRUE(ui.configwindow->shown());
        EXPECT_FALSE(ui.mainwindow->shown());
        EXPECT_TRUE(ui.trilinear->value());
        remove("zorna.ini");
    }
}

// --- default.cfg ---

// A new player's first save, from a directory without "default.cfg": the
// record holds the client's own defaults, so the mouse pitches, the buttons
// and keys fire and target, and a server started from the client gets a map,
// a mode and a latency.
TEST_F(Launcher, WithoutDefaultCfgTheFirstSaveWritesTheClientsDefaults) {
    start();
    EXPECT_STREQ(ui.mapname->value(), "tag2.map");
    EXPECT_EQ(ui.latencytimer->value(), 75);
    EXPECT_TRUE(ui.teamplay[0]->value());
    EXPECT_TRUE(ui.manualteams->value());
    EXPECT_EQ(ui.yaxis->value(), 1);  // "Pitch"
    EXPECT_STREQ(ui.keys[0]->value(), " ");
    EXPECT_FALSE(ui.usepovhat->value());
    EXPECT_EQ(config.menuactive, 1);
    EXPECT_FALSE(fileexists("default.cfg"));

    openconfig();
    click(ui.saveexitbutton);
    std::string bytes = readfile("default.cfg");
    ASSERT_EQ(bytes.size(), size_t(configrecordsize));
    const unsigned char *b = reinterpret_cast<const unsigned char *>(bytes.data());
    EXPECT_EQ(std::string(bytes.data() + 0x000), "PILOT");
    EXPECT_EQ(std::string(bytes.data() + 0x2BC), "tag2.map");
    EXPECT_EQ(std::string(bytes.data() + 0x3BC), "free");
    EXPECT_EQ(b[0x40C], 75);
    EXPECT_EQ(std::string(bytes.data() + 0x40D), "manual");
    float sens[2];
    memcpy(sens, b + 0x484, sizeof sens);
    EXPECT_EQ(sens[0], 1.0f);
    EXPECT_EQ(sens[1], 1.0f);
    // xaxis roll, yaxis pitch, buttons gun / secondary / thrust, no re-centring,
    // the pointer shown, mouse steering, re-centre every 5, no hat.
    const unsigned char mouse[] = {0, 0, 1, 0, 0, 2, 3, 0, 1, 0, 5, 0};  // 0x48C..0x497
    EXPECT_EQ(memcmp(b + 0x48C, mouse, sizeof mouse), 0);
    const unsigned char joyaxes[] = {0, 1, 2, 3, 4, 5};
    EXPECT_EQ(memcmp(b + 0x498, joyaxes, sizeof joyaxes), 0);
    for (int i = 0; i < joybuttonmapsize; i++) EXPECT_EQ(b[0x4A4 + i], i);
    EXPECT_EQ(memcmp(b + 0x4BC, " /ETRYUF`PWX", 12), 0);

    // The client's start-up takes the record as it stands: these are its own controls.
    memset(&config, 0, sizeof config);
    config.autoload = 1;
    loadpilotsettings();
    EXPECT_EQ(config.yaxis, 1);
    EXPECT_EQ(config.mousebuttonmap[0], 0);
    EXPECT_EQ(config.mousebuttonmap[1], 2);
    EXPECT_EQ(memcmp(config.keys, " /ETRYUF`PWX", 12), 0);
    EXPECT_EQ(config.latency, 75);
}

// A "default.cfg" the player made read-only, a pipe, or a link of his to a
// pipe: Done and Save and Exit say that it could not be written and why, in
// the words the client logs (the launcher keeps no log, so the alert is the
// only place the player learns it), as Save and Exit says it of "zorna.ini";
// their window stays up with what the player set, and the file stays as it
// was (the pipe a pipe, never replaced by the record). Once the file can be
// written the same press saves it and moves on.
TEST_F(Launcher, ARecordThatCannotBeWrittenIsReportedAndItsWindowStays) {
    const struct {
        const char *window;
        std::function<void()> edit;
        Fl_Window *LauncherUi::*shown;
        Fl_Button *LauncherUi::*press;
        std::function<bool()> kept;
        std::function<bool(const PilotConfig &)> saved;
    } cases[] = {
        {"server", [] { ui.mapname->value("my.map"); }, &LauncherUi::serverwindow, &LauncherUi::serverdonebutton,
         [] { return !strcmp(ui.mapname->value(), "my.map"); },
         [](const PilotConfig &c) { return !strcmp(c.hostmap, "my.map"); }},
        {"options", [] { click(ui.soundfx); }, &LauncherUi::configwindow, &LauncherUi::saveexitbutton,
         [] { return !ui.soundfx->value(); }, [](const PilotConfig &c) { return c.volumes[1] == 0; }},
    };
    // What stands as "default.cfg": made, checked as it was after the
    // refused save, then made writable.
    std::string before;
    const struct {
        const char *what;
        std::function<void()> make;
        const char *alert;
        std::function<bool()> unchanged;
        std::function<void()> writable;
    } files[] = {
        {"read-only",
         [&] {
             setstartupdefaults();
             ASSERT_TRUE(writeconfigfile(&config, "default.cfg"));
             ASSERT_EQ(chmod("default.cfg", 0444), 0);
             before = readfile("default.cfg");
         },
         "Error: default.cfg could not be written: default.cfg is not writable",
         [&] { return readfile("default.cfg") == before; }, [] { ASSERT_EQ(chmod("default.cfg", 0644), 0); }},
        {"a pipe", [] { ASSERT_EQ(mkfifo("default.cfg", 0600), 0); },
         "Error: default.cfg could not be written: default.cfg is not a regular file",
         [] {
             struct stat st;
             return lstat("default.cfg", &st) == 0 && S_ISFIFO(st.st_mode);
         },
         [] { ASSERT_EQ(unlink("default.cfg"), 0); }},
        // The reason names the file the link ends at, as the client's log does.
        {"a link to a pipe",
         [] {
             ASSERT_EQ(mkfifo("pilot.fifo", 0600), 0);
             ASSERT_EQ(symlink("pilot.fifo", "default.cfg"), 0);
         },
         "Error: default.cfg could not be written: pilot.fifo is not a regular file",
         [] {
             struct stat st;
             return lstat("pilot.fifo", &st) == 0 && S_ISFIFO(st.st_mode) && lstat("default.cfg", &st) == 0 &&
                    S_ISLNK(st.st_mode);
         },
         [] { ASSERT_EQ(unlink("pilot.fifo"), 0); }},
    };
    for (const auto &f : files) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(f.what) + ", " + c.window);
            f.make();
            freshlauncher();
            start();
            click(c.shown == &LauncherUi::serverwindow ? ui.serverbutton : ui.optionsbutton);
            ASSERT_TRUE((ui.*c.shown)->shown());
            c.edit();
            click(ui.*c.press);
            EXPECT_EQ(alerts, std::vector<std::string>{f.alert});
            EXPECT_TRUE((ui.*c.shown)->shown());
            EXPECT_FALSE(ui.mainwindow->shown());
            EXPECT_TRUE(c.kept());
            EXPECT_TRUE(f.unchanged());

            f.writable();
            alerts.clear();
            click(ui.*c.press);
            EXPECT_TRUE(alerts.empty());
            EXPECT_TRUE(ui.mainwindow->shown());
            PilotConfig now{};
            ASSERT_TRUE(readconfigfile(&now, "default.cfg"));
            EXPECT_TRUE(c.saved(now));
            remove("default.cfg");
            remove("pilot.fifo");
            remove("zorna.ini");
        }
    }
}

// A record cut short in zeros, or one that stored a latency of 0: the server
// window shows the map, mode, allocation and latency the client would start
// a server with, not empty words and a latency the server refuses.
TEST_F(Launcher, AnEmptyOrCutRecordShowsTheServerWordsTheClientUses) {
    FILE *f = fopen("default.cfg", "wb");
    ASSERT_TRUE(f);
    const std::string zeros(1100, '\0');  // through the latency and into the allocation
    fwrite(zeros.data(), 1, zeros.size(), f);
    fclose(f);
    start();
    EXPECT_STREQ(ui.mapname->value(), "tag2.map");
    EXPECT_EQ(ui.latencytimer->value(), 75);
    EXPECT_TRUE(ui.teamplay[0]->value());
    EXPECT_TRUE(ui.manualteams->value());
}

TEST_F(Launcher, TeamPlayKeywordsFromDefaultCfg) {
    struct Case {
        const char *teamplay, *teamalloc;
        int radio;
        int manual;
    } cases[] = {{"rover", "manual", 3, 1}, {"tag", "auto", 4, 0}, {"Tag", "Auto", 0, 0}, {"bogus", "Manual", 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.teamplay);
        PilotConfig rec{};
        copytext(rec.teamplay, sizeof rec.teamplay, c.teamplay);
        copytext(rec.teamalloc, sizeof rec.teamalloc, c.teamalloc);
        ASSERT_TRUE(writeconfigfile(&rec, "default.cfg"));
        freshlauncher();
        start();
        for (int i = 0; i < teamplayradios; i++) EXPECT_EQ(ui.teamplay[i]->value(), i == c.radio) << i;
        EXPECT_EQ(ui.manualteams->value(), c.manual);
        EXPECT_EQ(ui.autoteams->value(), !c.manual);
    }
}

TEST_F(Launcher, ControlAndServerSettingsLandInDefaultCfgAsTheClientReadsThem) {
    // A record with unterminated text fields: the launcher must not run past them.
    PilotConfig old{};
    memset(old.hostmap, 'q', sizeof old.hostmap);
    memset(old.teamplay, 'r', sizeof old.teamplay);
    ASSERT_TRUE(writeconfigfile(&old, "default.cfg"));
    start();
    EXPECT_EQ(strlen(ui.mapname->value()), size_t(hostmapsize - 1));

    openconfig();
    click(ui.keyboardbutton);
    ui.xaxis->value(2);
    click(ui.xreverse);
    ui.yaxis->value(3);
    click(ui.yreverse);
    ui.mousebuttons[0]->value(1);
    ui.mousebuttons[1]->value(3);
    ui.mousebuttons[2]->value(2);
    ui.steerwith->value(1);
    ui.centerdelay->value(7.6);
    ui.xsens->value(2.5);
    ui.ysens->value(0.75);
    const char *keys = "abcdefghijk";
    for (int i = 0; i < keycount - 1; i++) {
        char k[2] = {keys[i], 0};
        ui.keys[i]->value(k);
    }
    ui.keys[keycount - 1]->value("");
    click(ui.keyboarddonebutton);

    click(ui.joystickbutton);
    for (int i = 0; i < joyaxiswidgets; i++) ui.joyaxes[i]->value(15 - i);
    click(ui.joyreverse[1]);
    click(ui.joyreverse[3]);
    for (int i = 0; i < joybuttonmapsize; i++) ui.joybuttons[i]->value(i + 4);
    click(ui.usepovhat);
    click(ui.joystickdonebutton);
    EXPECT_FALSE(fileexists("default.cfg.tmp"));
    click(ui.configcancel);

    click(ui.serverbutton);
    ui.mapname->value("my map.map");
    ui.latencytimer->value(200);
    click(ui.teamplay[3]);  // Red Rover
    click(ui.manualteams);
    click(ui.serverdonebutton);
    EXPECT_TRUE(ui.mainwindow->shown());

    std::string bytes = readfile("default.cfg");
    ASSERT_EQ(bytes.size(), size_t(configrecordsize));
    EXPECT_EQ(memcmp(bytes.data(), &config, sizeof config), 0);
    const unsigned char *b = reinterpret_cast<const unsigned char *>(bytes.data());
    EXPECT_EQ(std::string(bytes.data() + 0x2BC), "my map.map");
    EXPECT_EQ(std::string(bytes.data() + 0x3BC), "rover");
    EXPECT_EQ(b[0x40C], 200);
    EXPECT_EQ(std::string(bytes.data() + 0x40D), "manual");
    const unsigned char mouse[] = {2, 1, 3, 1, 1, 3, 2, 0, 1, 1, 7, 1};  // 0x48C..0x497
    EXPECT_EQ(memcmp(b + 0x48C, mouse, sizeof mouse), 0);
    const unsigned char joy[] = {15, 14, 13, 12};
    EXPECT_EQ(memcmp(b + 0x498, joy, sizeof joy), 0);
    const unsigned char rev[] = {0, 1, 0, 1};
    EXPECT_EQ(memcmp(b + 0x49E, rev, sizeof rev), 0);
    for (int i = 0; i < joybuttonmapsize; i++) EXPECT_EQ(b[0x4A4 + i], i + 4);
    EXPECT_EQ(memcmp(b + 0x4BC, "abcdefghijk\0", 12), 0);

    // The client's loader takes the same record.
    PilotConfig launcherrecord = config;
    memset(&config, 0, sizeof config);
    ASSERT_TRUE(loadconfig("default.cfg"));
    EXPECT_EQ(memcmp(&config, &launcherrecord, sizeof config), 0);
    EXPECT_FLOAT_EQ(config.xsens, 2.5f);
    EXPECT_FLOAT_EQ(config.ysens, 0.75f);

    // A new launcher shows what was stored, the latency included.
    freshlauncher();
    start();
    EXPECT_EQ(ui.latencytimer->value(), 200);
    EXPECT_STREQ(ui.mapname->value(), "my map.map");
    EXPECT_TRUE(ui.teamplay[3]->value());
    EXPECT_EQ(ui.joyaxes[0]->value(), 15);
    EXPECT_TRUE(ui.usepovhat->value());
    EXPECT_FALSE(ui.autocenter->value());
    EXPECT_STREQ(ui.keys[0]->value(), "a");
    EXPECT_STREQ(ui.keys[keycount - 1]->value(), "");
    EXPECT_EQ(ui.xsens->value(), 2.5);
}

// --- A new player's first save ---

// The generated data copied into the working directory, fonts linked as the
// data directory links them.
void copydata() {
    DIR *d = opendir(ZORNA_DATA_DIR);
    ASSERT_TRUE(d);
    while (dirent *e = readdir(d)) {
        std::string from = std::string(ZORNA_DATA_DIR "/") + e->d_name;
        struct stat st;
        if (lstat(from.c_str(), &st) != 0) continue;
        if (S_ISLNK(st.st_mode)) {
            char target[4096];
            ssize_t n = readlink(from.c_str(), target, sizeof target - 1);
            ASSERT_GT(n, 0);
            target[n] = 0;
            ASSERT_EQ(symlink(target, e->d_name), 0);
        } else if (S_ISREG(st.st_mode)) {
            std::string bytes = readfile(from.c_str());
            FILE *f = fopen(e->d_name, "wb");
            ASSERT_TRUE(f);
            ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
            fclose(f);
        }
    }
    closedir(d);
}

// The real client in the working directory, drawing off screen (or, given
// "x11", in a window of the launcher's display) and playing into "out.wav"
// through OpenAL Soft's wave writer; no intro film.
pid_t startclient(const char *videodriver = "offscreen") {
    FILE *f = fopen("alsoft.conf", "w");
    if (!f) return -1;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return -1;
    fprintf(f,
            "[general]\ndrivers = wave\nchannels = stereo\nsample-type = int16\nfrequency = 44100\n"
            "[wave]\nfile = %s/out.wav\n",
            cwd);
    fclose(f);
    std::vector<std::string> env;
    for (char **e = environ; *e; e++) env.push_back(*e);
    env.push_back(std::string("SDL_VIDEODRIVER=") + videodriver);
    env.push_back("ALSOFT_DRIVERS=wave");
    env.push_back(std::string("ALSOFT_CONF=") + cwd + "/alsoft.conf");
    env.push_back("INTRO_MOVIE=none");
    std::vector<char *> envp;
    for (std::string &e : env) envp.push_back(&e[0]);
    envp.push_back(nullptr);
    char program[] = ZORNAC_PATH;
    char *argv[] = {program, nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "zornac.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    pid_t pid = -1;
    int r = posix_spawn(&pid, ZORNAC_PATH, &fa, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&fa);
    return r == 0 ? pid : -1;
}

int logholds(const char *text) { return readfile("debug.out").find(text) != std::string::npos; }

// Waits for the client to play its attract demo, past the loading (an end
// asked for during the loading saves nothing); a busy machine may take long.
// 0 when it did not, or ended first.
int clientplaying(pid_t pid) {
    const char *playing = "loaded demo header:";
    return polluntil([&] { return logholds(playing) || waitpid(pid, nullptr, WNOHANG) != 0; }, 120000, 20000) &&
           logholds(playing);
}

// Asks the client to end as a closed window does; its status, or -1 when it
// did not end within the limit (it is killed then).
int endclient(pid_t pid) {
    kill(pid, SIGTERM);
    int status = 0;
    if (!polluntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 60000, 20000)) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// RMS level in dB of the 16-bit stereo samples of `bytes` in [from, to) (the
// offsets count from the start of the wave file, header included).
double rmsdb(const std::string &bytes, size_t from, size_t to) {
    size_t data = bytes.find("data");
    if (data == std::string::npos || to > bytes.size()) return -1000;
    size_t start = data + 8;
    from = start + (from > start ? (from - start) / 4 * 4 : 0);
    double sum = 0;
    size_t n = 0;
    for (size_t at = from; at + 2 <= to; at += 2, n++) {
        int16_t v;
        memcpy(&v, bytes.data() + at, 2);
        sum += double(v) * v;
    }
    return n ? 10 * log10(sum / n / (32768.0 * 32768.0) + 1e-30) : -1000;
}

// A new player plays once and quits (the client writes "default.cfg"), then
// opens the launcher's options and saves them untouched: the sound and the
// music stay on, and the next game is heard.
TEST_F(Launcher, AnUntouchedSaveAfterTheFirstGameKeepsTheSoundOn) {
    copydata();
    ASSERT_FALSE(fileexists("default.cfg"));
    pid_t pid = startclient();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(clientplaying(pid)) << readfile("debug.out");
    ASSERT_EQ(endclient(pid), 0);
    std::string record = readfile("default.cfg");
    ASSERT_EQ(record.size(), size_t(configrecordsize));
    int32_t volumes[3];
    memcpy(volumes, record.data() + 0x658, sizeof volumes);
    EXPECT_EQ(volumes[0], 100);
    EXPECT_EQ(volumes[1], 100);
    EXPECT_EQ(volumes[2], 100);

    start();
    openconfig();
    EXPECT_TRUE(ui.masteraudio->value());
    EXPECT_TRUE(ui.soundfx->value());
    EXPECT_TRUE(ui.cdmusic->value());
    click(ui.saveexitbutton);
    std::string ini = readfile("zorna.ini");
    EXPECT_NE(ini.find("\nuse_sound\n"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("no_cdrom"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("no_music"), std::string::npos) << ini;

    // The next game: sound and music on, and heard in the attract demo.
    remove("debug.out");
    remove("out.wav");
    pid = startclient();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(clientplaying(pid)) << readfile("debug.out");
    EXPECT_TRUE(logholds("using sound\n"));
    EXPECT_FALSE(logholds("disabling music"));
    EXPECT_FALSE(logholds("disabling redbook audio"));
    if (!logholds("sound: mixer open on")) {
        endclient(pid);
        FAIL() << "the client started silent";
    }
    size_t mark = readfile("out.wav").size();
    const size_t second = 44100 * 4;
    int grown = polluntil([&] { return readfile("out.wav").size() >= mark + 3 * second; }, 60000, 20000);
    std::string wave = readfile("out.wav");
    EXPECT_EQ(endclient(pid), 0);
    ASSERT_TRUE(grown) << "the wave writer stopped at " << wave.size() << " bytes";
    double level = rmsdb(wave, mark + second, mark + 3 * second);
    printf("figure: the game after the launcher's save: %.1f dB RMS\n", level);
    EXPECT_GT(level, -45.0);  // music alone sits near -35 dB
}

// The launcher shows, and saves, the window the client opens with the same
// two files. A real 800 x 600 game saves "default.cfg"; beside that record
// come no "zorna.ini" (the player reset his settings), one that names no
// size, one cut short after the width, and one larger than the display. The
// client runs on the launcher's display with the same files and saves the
// size it drew with; after an untouched Save and Exit it opens that window
// again.
TEST_F(Launcher, ShowsTheWindowSizeTheClientOpens) {
    copydata();
    auto writetext = [](const char *name, const std::string &text) {
        FILE *f = fopen(name, "wb");
        ASSERT_TRUE(f);
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    };
    writetext("zorna.ini", "window_resolution 800 600\n");
    pid_t pid = startclient();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(clientplaying(pid)) << readfile("debug.out");
    ASSERT_EQ(endclient(pid), 0);
    const std::string game = readfile("default.cfg");
    ASSERT_EQ(game.size(), size_t(configrecordsize));
    // The size and the full-screen switch of the window the client drew in,
    // from the record its exit saved.
    auto savedwindow = [](int *w, int *h, int *fullscreen) {
        PilotConfig saved{};
        ASSERT_TRUE(readconfigfile(&saved, "default.cfg"));
        *w = saved.windowwidth;
        *h = saved.windowheight;
        *fullscreen = saved.fullscreen;
    };
    int w = 0, h = 0, fullscreen = 0;
    savedwindow(&w, &h, &fullscreen);
    ASSERT_EQ(w, 800);
    ASSERT_EQ(h, 600);

    struct {
        const char *ini;  // none: no file
        int width, height;
    } cases[] = {
        {nullptr, 640, 480},
        {"use_sound\n", 640, 480},
        {"window_resolution 1024 fullscreen\n", 1024, 480},
        {"window_resolution 100000 100000\n", 100000, 100000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ini ? c.ini : "no zorna.ini");
        int width = c.width, height = c.height;
        opened(0, &width, &height);
        writetext("default.cfg", game);
        remove("zorna.ini");
        if (c.ini) writetext("zorna.ini", c.ini);
        freshlauncher();
        start();
        IniSettings shown = inisettingsfromwidgets();
        EXPECT_EQ(shown.windowwidth, width);
        EXPECT_EQ(shown.windowheight, height);
        EXPECT_EQ(shown.fullscreen, 0);

        // The client with the same files, then with the files the launcher
        // saved untouched: the same window both times.
        for (int run = 0; run < 2; run++) {
            SCOPED_TRACE(run ? "after the save" : "before the save");
            if (run) {
                openconfig();
                click(ui.saveexitbutton);
                char line[64];
                snprintf(line, sizeof line, "\nwindow_resolution %d %d\n", width, height);
                std::string ini = readfile("zorna.ini");
                EXPECT_NE(ini.find(line), std::string::npos) << ini;
                EXPECT_EQ(ini.find("fullscreen"), std::string::npos) << ini;
            }
            remove("debug.out");
            pid = startclient("x11");
            ASSERT_GT(pid, 0);
            if (!clientplaying(pid)) {
                // A display mode it cannot have leaves it at an error box.
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
                FAIL() << readfile("debug.out");
            }
            ASSERT_EQ(endclient(pid), 0);
            savedwindow(&w, &h, &fullscreen);
            EXPECT_EQ(w, width);
            EXPECT_EQ(h, height);
            EXPECT_EQ(fullscreen, 0);
        }
    }
}

// --- Starting programs ---

TEST_F(Launcher, ClientThatCannotStartIsReported) {
    start();
    click(ui.runbutton);  // no zornac stands beside the test binary
    EXPECT_EQ(alerts, std::vector<std::string>{"Failed to start client"});
    EXPECT_TRUE(exits.empty());
    const char *const withpath[] = {"/bin/true", nullptr};
    EXPECT_EQ(launchprocess(withpath), -1);  // only programs beside the launcher
}

int cmdlineargs(pid_t pid, std::vector<std::string> *args) {
    std::string text = readfile(("/proc/" + std::to_string(pid) + "/cmdline").c_str());
    args->clear();
    size_t start = 0;
    for (size_t i = 0; i < text.size(); i++)
        if (text[i] == 0) {
            args->push_back(text.substr(start, i - start));
            start = i + 1;
        }
    return !args->empty();
}

[[nodiscard]] int waitreaped(int timeoutms) {
    for (int i = 0; i < timeoutms / 10; i++) {
        if (!runningserver()) return 1;
        usleep(10000);
    }
    return 0;
}

// Connects once the spawned server listens and reads its welcome, however
// long a busy machine takes to start it.
[[nodiscard]] int welcomedby(TestClient &client, int port) {
    return polluntil(
        [&] {
            if (client.connect(port, 200) && client.readwelcome(2000)) return true;
            client.close();
            return false;
        },
        30000, 30000);
}

TEST_F(Launcher, SpawnServerStartsAZornadThatAClientJoins) {
    FILE *f = fopen("m2.map", "w");
    ASSERT_TRUE(f);
    fputs(fixturemap(), f);
    fclose(f);
    int stray = open("/dev/null", O_RDONLY);  // not close-on-exec: must not reach the server
    ASSERT_GE(stray, 3);
    start();
    click(ui.serverbutton);
    int port = freeport();
    ui.portnumber->value(port);
    ui.mapname->value("my 100% map");
    click(ui.contactquillon);
    click(ui.spawnbutton);
    close(stray);
    ASSERT_TRUE(alerts.empty()) << alerts[0];
    std::string expect = "Started zornad -silent -port " + std::to_string(port) +
                         " -maxplayers 24 -map my 100% map -teamalloc manual -teamplay free -latency 75 -nometa";
    ASSERT_EQ(messages, std::vector<std::string>{expect});
    EXPECT_TRUE(ui.serverwindow->shown());
    pid_t pid = runningserver();
    ASSERT_GT(pid, 0);
    EXPECT_EQ(getsid(pid), pid);  // detached into its own session
    std::vector<std::string> args;
    ASSERT_TRUE(cmdlineargs(pid, &args));
    ASSERT_EQ(args.size(), 15u);
    EXPECT_EQ(args[7], "my 100% map");  // one argument, blanks and all
    char link[256] = {};
    std::string fdpath = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(stray);
    if (readlink(fdpath.c_str(), link, sizeof link - 1) > 0) {
        EXPECT_STRNE(link, "/dev/null");
    }

    TestClient client;
    ASSERT_TRUE(welcomedby(client, port));
    EXPECT_GE(client.slot, 1);
    EXPECT_TRUE(client.join(1, 2, "LAUNCH"));
    client.close();

    // A second press while it runs starts nothing.
    click(ui.spawnbutton);
    EXPECT_EQ(alerts, std::vector<std::string>{"Error: zornad already running"});
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(runningserver(), pid);

    // Once it has ended it is reaped and a new one can start.
    kill(pid, SIGTERM);
    ASSERT_TRUE(waitreaped(5000));
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1);  // no zombie left
    click(ui.spawnbutton);
    ASSERT_EQ(messages.size(), 2u);
    pid_t second = runningserver();
    ASSERT_GT(second, 0);
    kill(second, SIGTERM);
    ASSERT_TRUE(waitreaped(5000));
}

// The server window takes only what the server takes: a number typed past
// the range comes back in range when the typing ends, and the server is
// started with that number (the server would fall back to its own without a word).
TEST_F(Launcher, ServerInputsAreHeldToWhatTheServerTakes) {
    start();
    click(ui.serverbutton);
    const struct {
        Fl_Value_Input **input;
        const char *typed;
        int end;
        double held;
    } cases[] = {
        {&ui.latencytimer, "300", FL_Enter, 255}, {&ui.latencytimer, "0", FL_Tab, 10},
        {&ui.latencytimer, "125", FL_Enter, 125}, {&ui.portnumber, "0", FL_Enter, 1},
        {&ui.portnumber, "72000", FL_Tab, 65535}, {&ui.portnumber, "42001", FL_Enter, 42001},
        {&ui.maxplayers, "63", FL_Enter, 62},     {&ui.maxplayers, "1", FL_Tab, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string((*c.input)->label()) + " " + c.typed);
        type(*c.input, c.typed, c.end);
        EXPECT_EQ((*c.input)->value(), c.held);
    }

    // Set past the range without typing, the values are held when used:
    // the real server then runs with them, as its welcome shows.
    FILE *f = fopen("m2.map", "w");
    ASSERT_TRUE(f);
    fputs(fixturemap(), f);
    fclose(f);
    int port = freeport();
    ui.portnumber->value(port);
    ui.latencytimer->value(300);
    ui.maxplayers->value(99);
    ui.mapname->value("m2");
    click(ui.contactquillon);
    click(ui.spawnbutton);
    ASSERT_TRUE(alerts.empty()) << alerts[0];
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(" -maxplayers 62 "), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find(" -latency 255 "), std::string::npos) << messages[0];
    EXPECT_EQ(ui.latencytimer->value(), 255);
    pid_t pid = runningserver();
    ASSERT_GT(pid, 0);
    TestClient client;
    int welcomed = welcomedby(client, port);
    client.close();
    kill(pid, SIGTERM);
    ASSERT_TRUE(waitreaped(5000));
    ASSERT_TRUE(welcomed);
    EXPECT_EQ(client.welcome.updaterate, 255);

    // What Done stores is held too.
    ui.latencytimer->value(5);
    click(ui.serverdonebutton);
    EXPECT_EQ(config.latency, 10);
}

TEST_F(Launcher, SpawnServerRefusesAPortAnotherServerHolds) {
    int port = freeport();
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    a.sin_port = htons(uint16_t(port));
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
    ASSERT_EQ(listen(s, 1), 0);
    start();
    click(ui.serverbutton);
    ui.portnumber->value(port);
    click(ui.spawnbutton);
    close(s);
    EXPECT_EQ(alerts, std::vector<std::string>{"Error: zornad already running"});
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(runningserver(), 0);
}

}  // namespace
