// The launcher's windows: every widget with its label, place, range and
// starting state, and the callbacks that only move between windows or grey
// widgets. What the buttons store, save and start lives in launcherfiles.cpp
// and launchprocess.cpp.
#include "launcher/launcherui.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Pixmap.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Value_Input.H>
#include <FL/Fl_Value_Slider.H>
#include <FL/Fl_Window.H>

#include "launcher/launcher.h"
#include "launcher/launcherpicture.h"
#include "net/netconst.h"

// Builds the launcher's five FLTK windows and keeps pointers to their widgets in one shared
// record, through which the callbacks and the settings code reach them. The build must therefore
// run before settings are loaded or a callback fires. FLTK puts each new widget into the group
// that is open at that moment, so the build functions rely on strict nesting: open a window, open
// a frame, create its children, then end each group in turn. Once built, moving between windows
// only shows one and hides the other, and the widgets keep their values meanwhile.
LauncherUi ui;

// Runs in step with ui.teamplay and the labels in buildserver: one index ties a radio button, its
// label and the word saved in the record. The third button, "Capture the Flag", saves "ctf".
// Change the order in all of them or in none.
const char *const teamplaykeywords[teamplayradios] = {"free", "CVI", "ctf", "rover", "tag", "spaal"};

namespace {

// FLTK splits the text at each '|'. The record stores an item's position, not its words, so "Axis
// 3" is saved as 2; reordering the items would change what existing settings mean.
const char *const axisitems =
    "Axis 1 (X)|Axis 2 (Y)|Axis 3|Axis 4|Axis 5|Axis 6|Axis 7|Axis 8|Axis 9|Axis 10|"
    "Axis 11|Axis 12|Axis 13|Axis 14|Axis 15|Axis 16";
const char *const buttonitems =
    "Button 1|Button 2|Button 3|Button 4|Button 5|Button 6|Button 7|Button 8|"
    "Button 9|Button 10|Button 11|Button 12|Button 13|Button 14|Button 15|Button 16";
const char *const mouseaxisitems = "Roll|Pitch|Yaw|Throttle";
// Saved by position as well: 0 is "Primary", 3 is "Target".
const char *const mousebuttonitems = "Primary|Secondary|Thrust|Target";
const char *const steeringitems = "Mouse|Keyboard";

// Callbacks that carry their two windows in the widget's user data would
// need a pair; one small function per move reads more plainly.
void showmain(Fl_Widget *w, void *) { movewindow(w->window(), ui.mainwindow); }

// Takes the window to hide from the clicked widget, so one callback serves both "Options" in the
// main window and "Cancel" in the joystick window.
void showconfig(Fl_Widget *w, void *) { movewindow(w->window(), ui.configwindow); }

void showserver(Fl_Widget *, void *) { movewindow(ui.mainwindow, ui.serverwindow); }

void showjoystick(Fl_Widget *, void *) { movewindow(ui.configwindow, ui.joystickwindow); }

void showkeyboard(Fl_Widget *, void *) {
    movewindow(ui.configwindow, ui.keyboardwindow);
    // Loading the settings sets the switch from code, which does not run its callback, so the
    // slider is brought into line each time the window opens.
    autocentertoggled();
}

// The pointer is read at the click, so a replacement set after the windows are built still takes
// effect.
void exitlauncher(Fl_Widget *, void *) { endlauncher(0); }

void fixedresolutioncb(Fl_Widget *, void *) { fixedresolution(); }

void otherresolutioncb(Fl_Widget *, void *) { otherresolution(); }

void autocentercb(Fl_Widget *, void *) { autocentertoggled(); }

// Calls a settings action that takes no widget.
void actioncb(Fl_Widget *, void *action) { reinterpret_cast<void (*)()>(action)(); }

// The function's address travels in the widget's user data, and actioncb casts it back to the same
// type before the call. A widget set up here cannot use its user data for anything else.
void setaction(Fl_Widget *w, void (*action)()) { w->callback(actioncb, reinterpret_cast<void *>(action)); }

Fl_Button *button(int x, int y, int w, int h, const char *label, Fl_Callback *cb = nullptr) {
    Fl_Button *b = new Fl_Button(x, y, w, h, label);
    // Without a callback here the caller is expected to attach one, as "Save and Exit" does
    // through setaction.
    if (cb) b->callback(cb);
    return b;
}

Fl_Light_Button *toggle(int x, int y, int w, int h, const char *label, int on) {
    Fl_Light_Button *b = new Fl_Light_Button(x, y, w, h, label);
    // The switches stand 25 pixels apart but are 30 tall: without a box of
    // their own the column reads as a clean list of lights. The narrow ones
    // beside a choice keep theirs, or the light alone would be lost.
    if (w > 20) b->box(FL_NO_BOX);
    b->value(on);
    return b;
}

// A 20-pixel button of radio type, labelled to its right.
Fl_Button *radio(int x, int y, const char *label, int on) {
    Fl_Button *b = new Fl_Button(x, y, 20, 20, label);
    // FLTK turns off the other radio buttons of the same parent group when one is clicked. Each
    // independent set therefore needs a group of its own.
    b->type(FL_RADIO_BUTTON);
    b->box(FL_ROUND_UP_BOX);
    b->down_box(FL_ROUND_DOWN_BOX);
    b->selection_color(FL_DARK_GREEN);
    b->align(FL_ALIGN_RIGHT);
    b->value(on);
    return b;
}

// A 20-pixel on/off button labelled to its right.
Fl_Button *smalltoggle(int x, int y, const char *label, int on) {
    Fl_Button *b = new Fl_Button(x, y, 20, 20, label);
    // Unlike a radio button this one flips on each click and leaves its neighbours alone.
    b->type(FL_TOGGLE_BUTTON);
    b->down_box(FL_DOWN_BOX);
    b->selection_color(FL_DARK_GREEN);
    b->align(FL_ALIGN_RIGHT);
    b->value(on);
    return b;
}

// A section title: the label stands left of the box, wrapped.
void caption(int x, int y, int w, int h, const char *label) {
    Fl_Box *b = new Fl_Box(x, y, w, h, label);
    // Without an "inside" flag FLTK draws the label outside the box, so x marks where the text
    // ends, not where it starts. A caption at 120 fills the space to the left of 120.
    b->align(FL_ALIGN_LEFT | FL_ALIGN_WRAP);
}

Fl_Group *frame(int x, int y, int w, int h, const char *label, Fl_Boxtype box) {
    // The new group is left open on purpose: widgets made after this call become its children
    // until the caller ends it. Every call needs its matching end().
    Fl_Group *g = new Fl_Group(x, y, w, h, label);
    g->box(box);
    if (!label) g->labeltype(FL_NO_LABEL);
    return g;
}

Fl_Group *titledframe(int x, int y, int w, int h, const char *label) {
    Fl_Group *g = frame(x, y, w, h, label, FL_SHADOW_BOX);
    g->labelfont(FL_BOLD);
    return g;
}

Fl_Value_Slider *slider(int x, int y, int w, int h, const char *label, double value, double lo, double hi, double step,
                        Fl_Align align, int nice) {
    Fl_Value_Slider *s = new Fl_Value_Slider(x, y, w, h, label);
    s->type(nice ? FL_HOR_NICE_SLIDER : FL_HOR_SLIDER);
    s->range(lo, hi);
    s->step(step);
    // FLTK stores this value without checking it against the range, so the starting value passed
    // in must already lie between lo and hi.
    s->value(value);
    s->align(align);
    return s;
}

// The cast holds because valueinput is the one place that installs this callback. The returned
// number is not needed here, only the corrected display.
void holdcb(Fl_Widget *w, void *) { heldvalue(static_cast<Fl_Value_Input *>(w)); }

// Typed values are held to the range, like the slider's: the toolkit takes
// any number typed, so the input puts it back in range once the typing ends
// (Enter, or the focus leaving), and every reader takes it through heldvalue.
Fl_Value_Input *valueinput(int x, int y, int w, int h, const char *label, double value, double lo, double hi) {
    Fl_Value_Input *v = new Fl_Value_Input(x, y, w, h, label);
    v->range(lo, hi);
    v->step(1);
    // With soft on, FLTK lets a repeated drag go past the ends of the range; this makes them hard
    // stops.
    v->soft(0);
    v->value(value);
    v->when(FL_WHEN_RELEASE | FL_WHEN_ENTER_KEY);
    v->callback(holdcb);
    return v;
}

Fl_Choice *choice(int x, int y, int w, int h, const char *label, const char *items) {
    Fl_Choice *c = new Fl_Choice(x, y, w, h, label);
    c->add(items);
    // Gives every list a chosen item from the start. With none chosen FLTK reports -1, which the
    // Done handlers would store in a byte as 255.
    c->value(0);
    return c;
}

Fl_Input *keyinput(int x, int y, const char *label) {
    Fl_Input *in = new Fl_Input(x, y, 20, 25, label);
    in->textsize(12);
    // The record keeps a single character per key, and an emptied field is saved as '\0'.
    in->maximum_size(1);
    return in;
}

// Returns its argument so that creating, styling and storing a button fit in one expression.
Fl_Button *mainbutton(Fl_Button *b) {
    b->labelfont(FL_BOLD);
    b->labelcolor(FL_WHITE);
    b->color(fl_rgb_color(24, 40, 88));
    return b;
}

void buildmain() {
    ui.mainwindow = new Fl_Window(530, 270, "ZORNA Loader");
    ui.mainwindow->color(FL_BLACK);
    ui.runbutton = mainbutton(new Fl_Return_Button(360, 10, 160, 30, "Run ZORNA"));
    setaction(ui.runbutton, runclient);
    ui.picturebox = new Fl_Box(20, 15, 320, 240);
    // The box only refers to the picture and does not own it. The picture is a static object, so
    // it outlives the window's use of it.
    ui.picturebox->image(launcherpicture());
    ui.serverbutton = mainbutton(button(360, 55, 160, 30, "Server", showserver));
    ui.optionsbutton = mainbutton(button(360, 100, 160, 30, "Options", showconfig));
    ui.exitbutton = mainbutton(button(360, 145, 160, 30, "Exit", exitlauncher));
    // Without this the next window would be created as a child inside this one.
    ui.mainwindow->end();
}

void buildconfig() {
    ui.configwindow = new Fl_Window(730, 470, "ZORNA Configuration");

    titledframe(10, 20, 350, 395, "OpenGL Options");
    frame(20, 30, 330, 165, nullptr, FL_ENGRAVED_FRAME);
    caption(120, 40, 30, 30, "Compatability Options");
    // The last argument is what the switch shows when "zorna.ini" has no line for it, since the
    // reader changes just the keys it finds. "Full Screen" is the exception: it is cleared before
    // the file is read.
    ui.gl12lighting = toggle(120, 35, 200, 30, "OpenGL 1.2 Lighting", 0);
    ui.interleaved = toggle(120, 60, 210, 30, "Interleaved Vertex Arrays", 1);
    ui.dualpass = toggle(120, 85, 210, 30, "Dual-Pass Blending", 1);
    ui.animatetextures = toggle(120, 110, 170, 30, "Animated Textures", 1);
    ui.distressfx = toggle(120, 135, 170, 30, "Movie Distress Effect", 1);
    caption(120, 160, 30, 30, "Fog Accuracy");
    // A group of its own keeps the three fog buttons one exclusive set. It is closed before the
    // frame around it.
    Fl_Group *fog = new Fl_Group(130, 150, 220, 45);
    ui.fogpixel = radio(130, 165, "Pixel", 1);
    ui.fogvertex = radio(200, 165, "Vertex", 0);
    ui.fognone = radio(280, 165, "None", 0);
    fog->end();
    // The frame's pointer was not kept, so it is closed as the innermost group still open. An
    // extra or missing end() here would put the widgets that follow into the wrong parent.
    Fl_Group::current()->end();

    frame(20, 200, 330, 85, nullptr, FL_ENGRAVED_FRAME);
    caption(120, 210, 30, 25, "Performance Options");
    // The loader clamps to these ends, so a 0 in "zorna.ini" shows as 1 here.
    ui.lightsources = slider(130, 210, 110, 20, "Light Sources", 3, 1, 7, 1, FL_ALIGN_RIGHT, 1);
    ui.trilinear = toggle(120, 230, 200, 30, "Trilinear Mipmapping", 0);
    ui.bluescreen = toggle(120, 255, 200, 30, "Bluescreen Teleport FX", 1);
    Fl_Group::current()->end();

    frame(20, 290, 330, 115, nullptr, FL_ENGRAVED_FRAME);
    caption(100, 300, 30, 25, "Resolution");
    // Buttons 0 to 2 must stay in the order of the size table in inisettingsfromwidgets and of the
    // tests in setresolution. The last one means that the two inputs give the size.
    ui.resolution[0] = radio(130, 300, "640x480", 1);
    ui.resolution[1] = radio(130, 325, "800x600", 0);
    ui.resolution[2] = radio(130, 350, "1024x768", 0);
    ui.resolution[3] = radio(130, 375, "other (", 0);
    for (int i = 0; i < resolutionradios - 1; i++) ui.resolution[i]->callback(fixedresolutioncb);
    ui.resolution[3]->callback(otherresolutioncb);
    ui.otherwidth = valueinput(200, 375, 50, 25, "value:", 512, 320, 3200);
    ui.otherwidth->labeltype(FL_NO_LABEL);
    // Starts grey because "640x480" is the button that starts on. An inactive input still holds
    // its value, and code can still read or set it.
    ui.otherwidth->deactivate();
    caption(240, 375, 30, 25, "x");
    ui.otherheight = valueinput(260, 375, 50, 25, "value:", 384, 200, 32000);
    ui.otherheight->labeltype(FL_NO_LABEL);
    ui.otherheight->deactivate();
    caption(300, 375, 30, 25, ")");
    Fl_Group::current()->end();
    Fl_Group::current()->end();  // "OpenGL Options"

    titledframe(370, 20, 350, 395, "System Options");
    frame(380, 25, 330, 90, nullptr, FL_ENGRAVED_FRAME);
    caption(450, 45, 30, 25, "Windows 95/98/NT Options");
    ui.fullscreen = toggle(460, 30, 100, 30, "Full Screen", 1);
    ui.primarybuffer = toggle(460, 55, 230, 30, "Use DirectSound Primary Buffer", 1);
    ui.forcefeedback = slider(470, 85, 110, 25, "Force Feedback", 80, 0, 99, 1, FL_ALIGN_RIGHT, 1);
    Fl_Group::current()->end();

    frame(380, 125, 330, 65, nullptr, FL_ENGRAVED_FRAME);
    caption(450, 135, 30, 25, "Linux Options");
    ui.capturecursor = toggle(460, 130, 200, 30, "Capture Cursor", 1);
    ui.mesaenv = toggle(460, 155, 220, 30, "Set Mesa Environment Vars", 0);
    Fl_Group::current()->end();

    // These switches sit directly in the "System Options" frame, so no inner group is opened or
    // closed around them.
    caption(450, 215, 30, 25, "Misc Options");
    ui.masteraudio = toggle(460, 205, 200, 30, "Master Audio On", 1);
    ui.soundfx = toggle(460, 230, 200, 30, "Sound FX On", 1);
    ui.cdmusic = toggle(460, 255, 200, 30, "CD Music On", 1);
    ui.autosave = toggle(460, 280, 200, 30, "Auto-Save Config Changes", 1);
    ui.resetonload = toggle(460, 305, 220, 30, "Reset Configuration on Load", 0);

    frame(380, 350, 330, 55, nullptr, FL_ENGRAVED_BOX);
    caption(450, 365, 30, 25, "Configure Controls");
    ui.joystickbutton = button(470, 360, 70, 35, "Joystick", showjoystick);
    ui.keyboardbutton = button(550, 360, 130, 35, "Keyboard/Mouse", showkeyboard);
    Fl_Group::current()->end();
    Fl_Group::current()->end();  // "System Options"

    ui.saveexitbutton = button(10, 425, 140, 35, "Save and Exit");
    setaction(ui.saveexitbutton, saveandexit);
    ui.configcancel = button(630, 425, 90, 35, "Cancel", showmain);
    ui.configwindow->end();
}

void buildserver() {
    ui.serverwindow = new Fl_Window(680, 410);

    titledframe(10, 20, 660, 340, "Server Options");
    caption(130, 45, 30, 25, "Parameters");
    // Drawn inside its own box, right after "Parameters" rather than over it.
    Fl_Box *map = new Fl_Box(150, 45, 30, 25, "Map");
    map->align(FL_ALIGN_INSIDE | FL_ALIGN_RIGHT);
    ui.browsebutton = button(190, 45, 50, 25, "Browse");
    setaction(ui.browsebutton, browsemap);
    ui.mapname = new Fl_Input(240, 45, 100, 25, "Map Name");
    ui.mapname->labeltype(FL_NO_LABEL);
    // Leaves room for the ending zero when serverdone copies the name into the record's text
    // field.
    ui.mapname->maximum_size(hostmapsize - 1);
    // The server fields are held to what zornad takes.
    ui.portnumber = valueinput(240, 75, 100, 25, "Port Number", defaultgameport, netminport, netmaxport);
    // The upper end has to fit in one byte, because serverdone stores the held value as a uint8_t.
    ui.latencytimer = valueinput(240, 105, 100, 25, "Latency Timer", defaultlatency, launcherminlatency, netmaxlatency);
    ui.maxplayers = valueinput(240, 135, 100, 25, "Max Players", 24, 2, netmaxclients);

    // Holds the three ways a game can end as one exclusive set, apart from the team buttons in the
    // frames beside it.
    Fl_Group *completion = frame(30, 170, 310, 90, nullptr, FL_ENGRAVED_FRAME);
    caption(130, 185, 30, 25, "Completion Criteria");
    ui.timelimit = radio(140, 180, "Time Limit", 1);
    ui.minutes = valueinput(240, 180, 40, 25, "minutes", 15, 2, 60);
    ui.minutes->align(FL_ALIGN_RIGHT);
    ui.maxkills = radio(140, 210, "Max Kills", 0);
    ui.victories = valueinput(240, 210, 40, 25, "victories", 50, 1, 250);
    ui.victories->align(FL_ALIGN_RIGHT);
    ui.epicbattle = radio(140, 240, "Epic Battle", 0);
    completion->end();

    Fl_Group *teamplay = frame(360, 30, 300, 165, nullptr, FL_ENGRAVED_FRAME);
    caption(470, 45, 30, 25, "Team Play Mode");
    static const char *const teamplaylabels[teamplayradios] = {
        "Free For All", "Cowboys and Indians", "Capture the Flag", "Red Rover", "Tag", "SPAAL"};
    // Rows are 25 pixels apart, so the sixth button stands at 40 + 125 = 165 and ends at 185,
    // inside the frame that ends at 195. The first mode starts on; loading also falls back to it
    // when the record's word matches no keyword.
    for (int i = 0; i < teamplayradios; i++) ui.teamplay[i] = radio(480, 40 + 25 * i, teamplaylabels[i], i == 0);
    teamplay->end();

    Fl_Group *assignment = frame(360, 205, 300, 65, nullptr, FL_ENGRAVED_FRAME);
    caption(470, 220, 30, 25, "Team Assignments");
    ui.manualteams = radio(480, 215, "Manual", 0);
    // Loading picks this one for any stored word other than "manual".
    ui.autoteams = radio(480, 240, "Auto", 1);
    assignment->end();

    frame(360, 280, 300, 70, nullptr, FL_ENGRAVED_BOX);
    ui.contactquillon = smalltoggle(480, 290, "Contact Quillon", 1);
    ui.allowai = smalltoggle(480, 320, "Allow AI opponents", 0);
    ui.allowai->deactivate();
    Fl_Group::current()->end();
    Fl_Group::current()->end();  // "Server Options"

    ui.serverdonebutton = button(10, 370, 80, 30, "Done");
    setaction(ui.serverdonebutton, serverdone);
    ui.servercancel = button(100, 370, 100, 30, "Cancel", showmain);
    // A return button also answers the Enter key while its window has the focus.
    ui.spawnbutton = new Fl_Return_Button(210, 370, 140, 30, "Spawn Server");
    ui.spawnbutton->labelfont(FL_BOLD);
    setaction(ui.spawnbutton, spawnserver);
    ui.serverwindow->end();
}

void buildjoystick() {
    ui.joystickwindow = new Fl_Window(730, 390);

    titledframe(10, 20, 710, 360, "Joystick Configuration");
    frame(20, 25, 690, 215, nullptr, FL_ENGRAVED_FRAME);
    // Window order: three columns; record order differs (see the table).
    struct Place {
        int x, y;
        const char *label;
        // Index into ui.joybuttons or ui.joyaxes, and by that into the record. Position and label
        // affect the screen alone, so a widget may be moved freely, but a new slot changes which
        // stored setting it edits.
        int slot;
    };
    // Slots 0 to 11 must each appear once, because the settings code walks the array by index and
    // uses every pointer. "Padlock View" shows the difference in order: it is the fifth row here
    // but slot 9 in the record.
    static const Place buttons[joybuttonmapsize] = {
        {140, 30, "Fire Primary", 0},     {140, 70, "Fire Secondary", 1},  {140, 110, "Cycle Secondary", 2},
        {140, 150, "Target Front", 3},    {140, 190, "Padlock View", 9},   {360, 30, "Drop Flag", 4},
        {360, 70, "Target Next", 5},      {360, 110, "Target Nearest", 6}, {360, 150, "Target Powerup", 7},
        {360, 190, "Target Teleport", 8}, {590, 30, "Increment Up", 10},   {590, 70, "Throttle Back", 11},
    };
    // A point smaller, the longest labels fit between the columns.
    for (const Place &p : buttons) {
        ui.joybuttons[p.slot] = choice(p.x, p.y, 110, 30, p.label, buttonitems);
        ui.joybuttons[p.slot]->labelsize(13);
    }
    ui.usepovhat = toggle(590, 110, 20, 30, "Use POV Hat", 0);
    // Places the label outside the light, which at 20 pixels wide has no room for text.
    ui.usepovhat->align(FL_ALIGN_RIGHT);
    Fl_Group::current()->end();

    frame(20, 245, 690, 85, nullptr, FL_ENGRAVED_FRAME);
    static const Place axes[joyaxiswidgets] = {
        {140, 255, "Roll/Aileron ", 0},
        {140, 290, "Pitch/Elevator ", 1},
        {510, 255, "Yaw/Rudder ", 2},
        {510, 290, "Throttle/Thrust ", 3},
    };
    for (const Place &p : axes) {
        ui.joyaxes[p.slot] = choice(p.x, p.y, 110, 30, p.label, axisitems);
        // Starts at the right edge of its choice: 140 + 110 = 250. Both share a slot, so the
        // switch reverses the axis chosen beside it.
        ui.joyreverse[p.slot] = toggle(p.x + 110, p.y, 20, 30, "Reverse ", 0);
        ui.joyreverse[p.slot]->align(FL_ALIGN_RIGHT);
    }
    Fl_Group::current()->end();
    Fl_Group::current()->end();  // "Joystick Configuration"

    ui.joystickdonebutton = button(20, 335, 80, 35, "Done");
    setaction(ui.joystickdonebutton, joystickdone);
    // Goes back without calling joystickdone, so the record keeps its old values.
    ui.joystickcancel = button(110, 335, 100, 35, "Cancel", showconfig);
    ui.joystickwindow->end();
}

void buildkeyboard() {
    ui.keyboardwindow = new Fl_Window(440, 440);

    titledframe(10, 15, 420, 190, "Mouse Configuration");
    // The chosen position goes into the record as a byte: "Pitch" is 1.
    ui.xaxis = choice(70, 25, 90, 25, "X Axis", mouseaxisitems);
    ui.xreverse = toggle(160, 25, 20, 25, "Reverse ", 0);
    ui.xreverse->align(FL_ALIGN_RIGHT);
    ui.yaxis = choice(70, 60, 90, 25, "Y Axis", mouseaxisitems);
    ui.yreverse = toggle(160, 60, 20, 25, "Reverse ", 0);
    ui.yreverse->align(FL_ALIGN_RIGHT);
    ui.autocenter = toggle(160, 95, 20, 25, "Auto Center Control", 1);
    // Left of its light: to the right it would run into "Button 3".
    ui.autocenter->align(FL_ALIGN_LEFT);
    ui.autocenter->callback(autocentercb);
    // Whole steps from 0 to 20 suit the record, which keeps the delay as a byte.
    ui.centerdelay = slider(120, 130, 100, 25, "Center Delay", 0, 0, 20, 1, FL_ALIGN_LEFT, 0);
    // The loader checks a stored sensitivity against these limits and shows 1.0 for one outside
    // them, so changing the range also changes which saved values are accepted.
    ui.xsens = slider(120, 165, 100, 25, "X Sensitivity", 1.0, 0.25, 5, 0.25, FL_ALIGN_LEFT, 0);
    ui.mousebuttons[0] = choice(310, 25, 100, 25, "Button 1", mousebuttonitems);
    ui.mousebuttons[1] = choice(310, 60, 100, 25, "Button 2", mousebuttonitems);
    ui.mousebuttons[2] = choice(310, 95, 100, 25, "Button 3", mousebuttonitems);
    // Saved as the keyboard mode: 0 steers with the mouse, 1 with the keyboard.
    ui.steerwith = choice(310, 130, 100, 25, "Steer With", steeringitems);
    ui.ysens = slider(310, 165, 100, 25, "Y Sensitivity", 1.0, 0.25, 5, 0.25, FL_ALIGN_LEFT, 0);
    Fl_Group::current()->end();

    titledframe(10, 230, 420, 205, "Keyboard Configuration");
    caption(90, 240, 30, 35, "Buttons");
    struct Place {
        int x, y;
        const char *label;
        // Index into ui.keys and config.keys.
        int slot;
    };
    // As with the joystick buttons, slots 0 to 11 must each appear once, and screen order is not
    // record order: "Drop Flag" is third in its column but slot 7.
    static const Place keys[keycount] = {
        {220, 245, "Fire Secondary", 0}, {220, 275, "Cycle Secondary", 1}, {220, 305, "Drop Flag", 7},
        {220, 335, "Toggle Console", 8}, {220, 365, "Throttle Up", 10},    {220, 395, "Throttle Down", 11},
        {380, 245, "Target Front", 2},   {380, 275, "Target Next", 3},     {380, 305, "Target Nearest", 4},
        {380, 335, "Target Powerup", 5}, {380, 365, "Target Teleport", 6}, {380, 395, "Padlock Toggle", 9},
    };
    for (const Place &p : keys) ui.keys[p.slot] = keyinput(p.x, p.y, p.label);
    ui.keyboarddonebutton = button(30, 395, 80, 30, "Done");
    setaction(ui.keyboarddonebutton, keyboarddone);
    // Closes the keyboard frame, which also holds the Done button.
    Fl_Group::current()->end();
    ui.keyboardwindow->end();
}

}  // namespace

// Creates the windows but shows none of them. Their order is free, because each builder ends its
// own window and the callbacks look up their target windows when clicked.
void buildwindows() {
    buildmain();
    buildconfig();
    buildserver();
    buildjoystick();
    buildkeyboard();
}

void movewindow(Fl_Window *from, Fl_Window *to) {
    // Shown before the other is hidden, so one window is up throughout; FLTK's event loop runs
    // only while a window is shown. The two must differ, or the window would end up hidden.
    to->show();
    from->hide();
    to->redraw();
}

// Greys the inputs but keeps their numbers, so going back to "other (" finds the last size again.
void fixedresolution() {
    ui.otherwidth->deactivate();
    ui.otherheight->deactivate();
}

void otherresolution() {
    ui.otherwidth->activate();
    ui.otherheight->activate();
}

void autocentertoggled() {
    // Works from the switch's present state and not from a click, so it can be called at any time
    // after the windows are built.
    if (ui.autocenter->value())
        ui.centerdelay->activate();
    else
        ui.centerdelay->deactivate();
    ui.keyboardwindow->redraw();
}

int heldvalue(Fl_Value_Input *v) {
    // Pulls a typed number to the nearest end of the range: a width of 5000 becomes 3200.
    double held = v->clamp(v->value());
    // Every comparison with a NaN is false, so the test asks whether the value is inside and
    // negates that. Asking whether it is below or above the range would let a NaN through.
    if (!(held >= v->minimum() && held <= v->maximum()))  // not a number
        held = v->minimum();
    // Drops the fraction, so 75.9 becomes 75. This comes after the range check because converting
    // a NaN or a huge number to an integer is undefined.
    held = static_cast<double>(static_cast<long long>(held));
    // Writes the corrected number back, so the input shows exactly what the caller receives.
    if (held != v->value()) v->value(held);
    return static_cast<int>(held);
}
