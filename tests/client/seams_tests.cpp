// The program's own start-up fills every seam with its intended function:
// each hook of the world's table and each function-pointer seam the client
// declares, compared with the function that should answer it. The seams are
// found by reading the headers (seamscan.h), each by its full name, so one
// added later without being listed (here for the world, in seamlist.h for
// the client) fails; and only client/seams.cpp writes them, so no seam is
// written twice with the last writer deciding. The front end's fixture puts
// back the seams of the same lists (seamstate.h), which is checked here too.
#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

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
#include "client/seams.h"
#include "client/worldlink.h"
#include "seamlist.h"
#include "seamscan.h"
#include "seamstate.h"
#include "world/hooks.h"

namespace {

// A seam as the program writes it ("worldhooks.newsound"), whether it holds
// the function meant for it, and whether it is a function pointer (the
// client's list holds one that is not: the joystick's throttle, a float's
// address; every hook of the world's table is one).
struct Held {
    std::string seam;
    bool intended;
    bool function = true;
};
template <class T>
constexpr bool functionpointer() {
    return std::is_pointer_v<T> && std::is_function_v<std::remove_pointer_t<T>>;
}
#define HELD(seam, function) \
    Held { #seam, (seam) == (function) }

std::vector<Held> worldtable() {
    return {
        HELD(worldhooks.dprint, dprint),
        HELD(worldhooks.newsound, newsound),
        HELD(worldhooks.deletesound, deletesound),
        HELD(worldhooks.placesound, placesound),
        HELD(worldhooks.playsound, playsound),
        HELD(worldhooks.textureglname, textureglname),
        HELD(worldhooks.loadsphereskin, loadsphereskin),
        HELD(worldhooks.recordleftgame, demoleftgame),
        HELD(worldhooks.clearviewangles, clearviewangles),
        HELD(worldhooks.setchaseview, setchaseview),
        HELD(worldhooks.versiontext, versiontext),
        HELD(worldhooks.playeffect, playeffect),
        HELD(worldhooks.addlight, addworldlight),
        HELD(worldhooks.hudmessage, hudmessage),
        HELD(worldhooks.clearhudmessages, clearhudmessages),
        HELD(worldhooks.drawloadingbanner, drawloadingbanner),
        HELD(worldhooks.teamcolour, teamcolour),
        HELD(worldhooks.configuredteam, configuredteam),
        HELD(worldhooks.sendflagdrop, netflagdrop),
        HELD(worldhooks.sendflagcapture, netflagcapture),
        HELD(worldhooks.recordflagdrop, demoflagdrop),
        HELD(worldhooks.recordpowerupreturn, demopowerupreturn),
        HELD(worldhooks.playlocal, playlocaleffect),
        HELD(worldhooks.stopsound, stopsound),
        HELD(worldhooks.countfired, countfired),
        HELD(worldhooks.sendshellevent, netshellevent),
        HELD(worldhooks.recordshellevent, demoshellevent),
        HELD(worldhooks.sendhittarget, nethittarget),
        HELD(worldhooks.sendbasedamage, netbasedamage),
        HELD(worldhooks.sendteamchange, netteamchange),
        HELD(worldhooks.rundebrief, rundebrief),
        HELD(worldhooks.menuactive, menuactive),
        HELD(worldhooks.startvictoryrecording, startvictoryrecording),
        HELD(worldhooks.clearlights, clearlights),
        HELD(worldhooks.loadingline, drawloadingscreen),
        HELD(worldhooks.startmapchosen, startmapchosen),
        HELD(worldhooks.stopeffect, stopeffect),
        HELD(worldhooks.runengine, runengine),
        HELD(worldhooks.ffplay, ffplay),
        HELD(worldhooks.ffstop, ffstop),
        HELD(worldhooks.ffplaydir, ffplaydir),
        HELD(worldhooks.ffplaygain, ffplaygain),
        HELD(worldhooks.ffsetgain, ffsetgain),
        HELD(worldhooks.demoplaying, demoplaying),
        HELD(worldhooks.demorecording, demorecording),
        HELD(worldhooks.demostep, demostep),
        HELD(worldhooks.recorddestroyed, demodestroyed),
        HELD(worldhooks.recordautocannonfire, demoautocannonfire),
        HELD(worldhooks.senddestroyed, netdestroyed),
        HELD(worldhooks.sendpupgrab, netpupgrab),
        HELD(worldhooks.sendteleport, netteleport),
        HELD(worldhooks.sendautocannonfire, netautocannonfire),
        HELD(worldhooks.countstat, countstat),
        HELD(worldhooks.localdeath, localdeath),
        HELD(worldhooks.localrespawn, localrespawn),
        HELD(worldhooks.setflashtime, setflashtime),
        HELD(worldhooks.lostreplacement, lostreplacement),
        HELD(worldhooks.jumpmovie, playjumpmovie),
        HELD(worldhooks.clocknow, readclock),
        HELD(worldhooks.afterjump, afterjump),
        HELD(worldhooks.viewangles, viewangles),
        HELD(worldhooks.beginmissile, beginsalvo),
        HELD(worldhooks.addmissile, addsalvomissile),
        HELD(worldhooks.endmissile, endsalvo),
        HELD(worldhooks.sendnukemissile, netnukemissile),
        HELD(worldhooks.recordnukemissile, demonukemissile),
        HELD(worldhooks.sendhitnuke, nethitnuke),
    };
}

// The client's seams, from the one list that the front end's fixture also
// puts back (seamlist.h): the header scan below holds that list whole.
std::vector<Held> clientseams() {
#define HELDITEM(seam, function) Held{#seam, (seam) == (function), functionpointer<decltype(seam)>()},
    return {CLIENTSEAMS(HELDITEM)};
#undef HELDITEM
}
#undef HELD

// The seam's own name: the member after the object, or the global.
std::string nameof(const std::string &seam) {
    size_t dot = seam.rfind('.');
    return dot == std::string::npos ? seam : seam.substr(dot + 1);
}

// The files under a folder with a suffix, found recursively.
void files(const std::string &dir, const std::string &suffix, std::vector<std::string> *out) {
    DIR *d = opendir(dir.c_str());
    if (!d) return;
    while (dirent *e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::string path = dir + "/" + name;
        if (e->d_type == DT_DIR)
            files(path, suffix, out);
        else if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            out->push_back(path);
    }
    closedir(d);
}

std::string contents(const std::string &path) {
    std::ifstream in(path);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// The seams the headers under a folder declare, by their full names.
std::set<std::string> declaredseams(const std::string &dir) {
    std::vector<std::string> headers;
    files(dir, ".h", &headers);
    std::vector<std::string> texts;
    for (const std::string &path : headers) texts.push_back(contents(path));
    return seamscan::seams(texts);
}

// The scan of the headers, on text made for it: each way a seam can be
// declared is found by the name code writes it by, and nothing that only
// looks like one is.
TEST(Seams, TheHeaderScanFindsEachFormOfSeamByItsFullName) {
    const struct {
        const char *form;
        std::vector<std::string> texts;
        std::set<std::string> seams;
    } cases[] = {
        {"a global", {"extern void (*drawn)();"}, {"drawn"}},
        {"a return of two words", {"extern unsigned int (*counted)(int);"}, {"counted"}},
        {"a return of a pointer to const", {"extern const char *(*named)();"}, {"named"}},
        {"a return of a pointer", {"extern Player *(*found)(int slot);"}, {"found"}},
        {"a return of a struct", {"extern struct Reply (*asked)(int);", "struct Reply { int n; };"}, {"asked"}},
        {"a return of a function pointer", {"extern void (*(*chooser)(int))();"}, {"chooser"}},
        {"a const seam, an array of seams",
         {"extern void (*const fixed)();\nextern int (*table[4])(int);"},
         {"fixed", "table"}},
        {"over several lines", {"extern void\n    (*spread)(\n        int a,\n        int b);"}, {"spread"}},
        {"an alias by using", {"using Drawer = void (*)();\nextern Drawer drawer;"}, {"drawer"}},
        {"an alias by typedef", {"typedef int(*Keyed)(int key);\nextern Keyed keyed;"}, {"keyed"}},
        {"a function type's alias",
         {"typedef void Handler(int);\nextern Handler *handler;\nHandler handle;"},
         {"handler"}},
        {"an alias of an alias, in the other header", {"B second;", "using A = int (*)();\nusing B = A;"}, {"second"}},
        {"a std::function", {"extern std::function<void()> later;"}, {"later"}},
        {"a member through its object",
         {"struct Session {\n    void (*pump)();\n    int count;\n};", "extern Session session;"},
         {"session.pump"}},
        {"one member name in two structs",
         {"struct A { void (*pump)(); };\nstruct B { void (*pump)(); };\nextern A first;\nextern B second;"},
         {"first.pump", "second.pump"}},
        {"a member of a struct no object holds", {"struct Lonely { void (*call)(); };"}, {"Lonely::call"}},
        {"a static member", {"struct Table {\n    static void (*hook)();\n};\nextern Table table;"}, {"Table::hook"}},
        {"a member through a pointer", {"struct S { void (*f)(); };\nextern S *current;"}, {"current->f"}},
        {"a member of a member",
         {"struct Inner { void (*f)(); };\nstruct Outer { Inner in; int n; };\nextern Outer outer;"},
         {"outer.in.f"}},
        {"a struct declared with its object", {"struct { void (*f)(); } anon;"}, {"anon.f"}},
        {"a typedef's struct", {"typedef struct {\n    void (*f)();\n} Calls;\nextern Calls calls;"}, {"calls.f"}},
        {"a base's member",
         {"struct Base { void (*f)(); };\nstruct Derived : public Base { int x; };\nextern Derived derived;"},
         {"derived.f"}},
        {"members through an alias",
         {"using Fn = int (*)(int);\nstruct Keys { Fn key, other; Fn more[2]; };\nextern Keys keys;"},
         {"keys.key", "keys.other", "keys.more"}},
        {"members with their defaults",
         {"struct S {\n    void (*f)() = nullptr;\n    void (*g)() {};\n    Sound *(*h)(int) = hookdefaults::h;\n};\n"
          "extern S s;"},
         {"s.f", "s.g", "s.h"}},
        {"a list of its own kind", {"struct Node { void (*f)(); Node *next; };\nextern Node *head;"}, {"head->f"}},
        {"in a namespace", {"namespace audio {\nextern void (*mixed)();\n}"}, {"audio::mixed"}},
        {"parameters",
         {"void each(void (*visit)(int), int n);\nint walk(const char *t, void (*line)(const char *));"},
         {}},
        {"a function returning a function pointer", {"void (*chooser(int))();"}, {}},
        {"pointers to arrays", {"int sync(int first, const float (*vectors)[6]);\nextern const float (*rows)[3];"}, {}},
        {"comments, macros, strings",
         {"// void (*notaseam)();\n/* extern void (*nor)(); */\n#define CALL(x) \\\n    void (*x)()\n"
          "const char *text = \"void (*x)();\";\nvoid drawall();"},
         {}},
        {"a function's body", {"inline void run() {\n    void (*local)() = nullptr;\n    (void)local;\n}"}, {}},
        {"an alias as a parameter and a return",
         {"typedef void (*Sink)(const char *line);\nvoid setsink(Sink sink);\nSink getsink();"},
         {}},
        {"an enumeration, a call in an initializer",
         {"enum class Mode : int { a, b };\nextern int (*picked)(int);\nint n = (*picked)(3);"},
         {"picked"}},
    };
    for (const auto &c : cases) EXPECT_EQ(c.seams, seamscan::seams(c.texts)) << c.form;
}

TEST(Seams, EverySeamOfTheWorldAndTheClientHoldsItsIntendedFunctionAfterStartUp) {
    resethooks();
    fillseams();  // what zornac's main calls first

    std::vector<Held> world = worldtable();
    std::vector<Held> client = clientseams();
    for (const Held &h : world) EXPECT_TRUE(h.intended) << h.seam << " does not hold its own function";
    for (const Held &h : client) EXPECT_TRUE(h.intended) << h.seam << " does not hold its own function";

    // The world's headers declare the hooks of its table listed above, and
    // no seam outside it.
    std::set<std::string> listed;
    for (const Held &h : world) listed.insert(h.seam);
    std::set<std::string> declared = declaredseams(std::string(ZORNA_SOURCE_DIR) + "/world");
    ASSERT_GT(declared.size(), 10u) << "the world's headers were not read";
    for (const std::string &name : declared)
        EXPECT_EQ(listed.count(name), 1u) << name << " is declared in a world header and is no hook listed here";
    for (const std::string &name : listed)
        EXPECT_EQ(declared.count(name), 1u) << name << " is listed here and is no hook the world's headers declare";
    static_assert(sizeof(WorldHooks) % sizeof(void (*)()) == 0, "the hook table holds only function pointers");
    EXPECT_EQ(sizeof(WorldHooks) / sizeof(void (*)()), world.size()) << "a hook of the table is not listed";

    // Every seam the client's headers declare is on the one list, which the
    // front end's fixture puts back too; and every function pointer of the
    // list is among those the scan found, so the scan reads the real headers
    // as it reads its own cases.
    declared = declaredseams(std::string(ZORNA_SOURCE_DIR) + "/client");
    std::set<std::string> named;
    for (const Held &h : client) named.insert(h.seam);
    for (const std::string &name : declared)
        EXPECT_EQ(named.count(name), 1u)
            << name << " is declared in a client header and is not listed in tests/client/seamlist.h (CLIENTSEAMS)";
    for (const Held &h : client) {
        if (h.function) {
            EXPECT_EQ(declared.count(h.seam), 1u) << h.seam << " is on the list, but the scan of the headers missed it";
        }
    }
}

// What the front end's fixture keeps of the seams puts every one of them
// back: each seam emptied after it was kept holds its own function again.
TEST(Seams, TheFixturesSeamStatePutsBackEverySeam) {
    resethooks();
    fillseams();
    const SeamState found;
    resethooks();
#define EMPTY(seam, function) seam = nullptr;
    CLIENTSEAMS(EMPTY)
#undef EMPTY
    found.restore();
    for (const Held &h : worldtable()) EXPECT_TRUE(h.intended) << h.seam << " was not put back";
    for (const Held &h : clientseams()) EXPECT_TRUE(h.intended) << h.seam << " was not put back";
}

// Nothing of the client but client/seams.cpp writes a seam: a second writer
// elsewhere would decide by the order of the calls which one holds.
TEST(Seams, OnlyTheSeamsFileWritesASeam) {
    std::vector<std::string> sources;
    files(std::string(ZORNA_SOURCE_DIR) + "/client", ".cpp", &sources);
    ASSERT_GT(sources.size(), 20u) << "the client's sources were not read";
    std::vector<Held> all = worldtable();
    for (const Held &h : clientseams()) all.push_back(h);
    std::vector<std::regex> writes;
    for (const Held &h : all) {
        std::string seam = std::regex_replace(h.seam, std::regex(R"(\.)"), R"(\.)");
        writes.emplace_back("(^|[^A-Za-z0-9_.])" + seam + R"(\s*=[^=])");
    }
    for (const std::string &path : sources) {
        if (path.size() >= 10 && path.compare(path.size() - 10, 10, "/seams.cpp") == 0) continue;
        std::string text = contents(path);
        for (size_t i = 0; i < all.size(); i++) {
            if (text.find(nameof(all[i].seam)) == std::string::npos)
                continue;  // the slow search only where it may match
            EXPECT_FALSE(std::regex_search(text, writes[i])) << path << " writes " << all[i].seam;
        }
    }
}

// The client's folders from the lowest up: a folder reaches the ones above
// it only through seams, never by including them. The top of client/ is
// above them all; of its headers a folder may include only the program's
// way out, the one docs/layout.md and docs/seams.md name.
TEST(Seams, NoClientFolderIncludesAFolderAboveIt) {
    const std::vector<std::string> order = {"config", "net", "demo", "render", "media", "input", "hud", "frontend"};
    const std::string wayout = "client.h";
    for (const char *doc : {"/docs/layout.md", "/docs/seams.md"})
        EXPECT_NE(contents(std::string(ZORNA_SOURCE_DIR) + doc).find("`client/" + wayout + "`"), std::string::npos)
            << doc << " does not name the header the folders may include";
    // "client/<folder>/..." or a header of the top, "client/<name>.h".
    static const std::regex include(R"(^\s*#\s*include\s*"client/([A-Za-z0-9_]+)(/|\.h"))");
    size_t read = 0;
    for (size_t rank = 0; rank < order.size(); rank++) {
        std::vector<std::string> dirs = {std::string(ZORNA_SOURCE_DIR) + "/client/" + order[rank]};
        while (!dirs.empty()) {
            std::string dir = dirs.back();
            dirs.pop_back();
            DIR *d = opendir(dir.c_str());
            ASSERT_NE(d, nullptr) << dir;
            while (dirent *e = readdir(d)) {
                std::string name = e->d_name;
                if (name == "." || name == "..") continue;
                std::string path = dir + "/" + name;
                if (e->d_type == DT_DIR) {
                    dirs.push_back(path);
                    continue;
                }
                std::ifstream in(path);
                std::string line;
                std::smatch m;
                read++;
                while (std::getline(in, line)) {
                    if (!std::regex_search(line, m, include)) continue;
                    if (m[2] != "/") {
                        EXPECT_EQ(std::string(m[1]) + ".h", wayout) << path << " reaches the top: " << line;
                        continue;
                    }
                    auto at = std::find(order.begin(), order.end(), std::string(m[1]));
                    ASSERT_NE(at, order.end()) << path << ": " << line << " names a folder not in the order";
                    EXPECT_LE(size_t(at - order.begin()), rank) << path << " reaches up: " << line;
                }
            }
            closedir(d);
        }
    }
    ASSERT_GT(read, 20u) << "the client's sources were not read";
}

}  // namespace
