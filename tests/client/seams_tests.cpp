// After the client's own start-up links, every seam is filled: each hook of
// the world's table and each function-pointer seam the client declares. The
// client's seams are found by reading its headers, so a seam added later
// without being filled (or without being listed here) fails this test. Its
// own program: the seams' first values are read before anything links.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "client/config/inifile.h"
#include "client/config/pilotconfig.h"
#include "client/demo/demo.h"
#include "client/frameloop.h"
#include "client/frontend/frontend.h"
#include "client/hud/hud.h"
#include "client/hud/targeting.h"
#include "client/input/forcefeedback.h"
#include "client/input/input.h"
#include "client/input/joystick.h"
#include "client/media/music.h"
#include "client/media/screenshot.h"
#include "client/net/netsession.h"
#include "client/render/camera.h"
#include "client/render/glsetup.h"
#include "client/render/scene.h"
#include "client/worldlink.h"
#include "tests/gl/glharness.h"
#include "world/hooks.h"
#include "world/tables.h"

// The movie player's seam (client/media/movie.h, whose effect-frame count
// collides with the scene header's here).
extern void (*moviepump)();

namespace {

// A seam's place and its value before start-up. Most seams start empty or
// doing nothing and are filled by start-up; a few are given the program's
// own function where they are defined, and need only be set.
struct Seam {
    const void *slot;
    size_t size;
    std::vector<uint8_t> first;
    int filledwheredefined;
};

template <class F>
Seam seam(F *slot, int filledwheredefined = 0) {
    const uint8_t *b = reinterpret_cast<const uint8_t *>(slot);
    return Seam{slot, sizeof(F), std::vector<uint8_t>(b, b + sizeof(F)), filledwheredefined};
}

bool filled(const Seam &s) {
    std::vector<uint8_t> none(s.size, 0);
    if (std::memcmp(s.slot, none.data(), s.size) == 0) return false;
    return s.filledwheredefined || std::memcmp(s.slot, s.first.data(), s.size) != 0;
}

// Every seam the client declares, by the name its header gives it.
std::map<std::string, Seam> clientseams() {
    return {
        {"cameraviewdir", seam(&cameraviewdir)},
        {"drawdistress", seam(&drawdistress, 1)},
        {"pump", seam(&netsession.pump)},
        {"enterflight", seam(&netsession.enterflight)},
        {"recordjoin", seam(&netrecorder.recordjoin)},
        {"recordnamechange", seam(&netrecorder.recordnamechange)},
        {"recordtalk", seam(&netrecorder.recordtalk)},
        {"recordnukemissile", seam(&netrecorder.recordnukemissile)},
        {"beginmissile", seam(&netrecorder.beginmissile)},
        {"addmissile", seam(&netrecorder.addmissile)},
        {"endmissile", seam(&netrecorder.endmissile)},
        {"cleareyehistoryhook", seam(&cleareyehistoryhook)},
        {"playmusic", seam(&playmusic)},
        {"hudchatline", seam(&hudchatline)},
        {"hudconsole", seam(&hudconsole)},
        {"moviepump", seam(&moviepump)},
        {"key", seam(&frontendinput.key)},
        {"text", seam(&frontendinput.text)},
        {"click", seam(&frontendinput.click)},
        {"screenshotconsoleline", seam(&screenshotconsoleline)},
        {"frontendstatus", seam(&frontendstatus)},
        {"frontendmenuinput", seam(&frontendmenuinput)},
        {"listenermoved", seam(&listenermoved)},
        {"drawhudpictures", seam(&drawhudpictures)},
        {"drawhudcrawl", seam(&drawhudcrawl)},
        {"nextweapon", seam(&joycommands.nextweapon)},
        {"targetinview", seam(&joycommands.targetinview)},
        {"targetnext", seam(&joycommands.targetnext)},
        {"targetnearest", seam(&joycommands.targetnearest)},
        {"nextpup", seam(&joycommands.nextpup)},
        {"nextport", seam(&joycommands.nextport)},
        {"demotargetnext", seam(&demotargetnext)},
        {"demoplaymusic", seam(&demoplaymusic)},
    };
}

// The names of the function pointers declared in the headers under a
// folder: "extern R (*name)(...)" and struct members "R (*name)(...)".
void declaredseams(const std::string &dir, std::set<std::string> *names) {
    static const std::regex declaration(
        R"(^\s*(extern\s+)?[A-Za-z_][A-Za-z0-9_:]*(\s*\*)*\s*\(\*\s*([A-Za-z0-9_]+)\)\s*\()");
    DIR *d = opendir(dir.c_str());
    if (!d) return;
    while (dirent *e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::string path = dir + "/" + name;
        if (e->d_type == DT_DIR) {
            declaredseams(path, names);
            continue;
        }
        if (name.size() < 3 || name.compare(name.size() - 2, 2, ".h") != 0) continue;
        std::ifstream in(path);
        std::string line;
        std::smatch m;
        while (std::getline(in, line))
            if (std::regex_search(line, m, declaration)) names->insert(m[3]);
    }
    closedir(d);
}

TEST(Seams, EverySeamOfTheWorldAndTheClientIsFilledAfterStartUp) {
    // The first values, before anything links.
    std::map<std::string, Seam> seams = clientseams();
    const WorldHooks defaults{};

    // Every seam the client's headers declare is in the list above.
    std::set<std::string> declared;
    declaredseams(std::string(ZORNA_SOURCE_DIR) + "/client", &declared);
    ASSERT_GT(declared.size(), 10u) << "the client's headers were not read";
    for (const std::string &name : declared) EXPECT_EQ(seams.count(name), 1u) << name << " is not listed here";
    // The world's only seams are its hook table.
    std::set<std::string> world;
    declaredseams(std::string(ZORNA_SOURCE_DIR) + "/world", &world);
    std::set<std::string> table;
    std::vector<std::string> order;  // the table's members as declared
    {
        std::ifstream in(std::string(ZORNA_SOURCE_DIR) + "/world/hooks.h");
        std::string line;
        std::smatch m;
        static const std::regex member(R"(\(\*\s*([A-Za-z0-9_]+)\)\s*\()");
        while (std::getline(in, line))
            if (std::regex_search(line, m, member)) {
                table.insert(m[1]);
                order.push_back(m[1]);
            }
    }
    for (const std::string &name : world) EXPECT_EQ(table.count(name), 1u) << name << " is outside the hook table";

    // The client's own start-up, as the program runs it: the world's link,
    // force feedback (here without a device), the front end (over the
    // generated data) and the loop's first turn.
    ASSERT_TRUE(glharness::glopen(640, 480)) << "no off-screen GL context";
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(ZORNA_DATA_DIR), 0);
    setconfigdefaults();
    config.windowwidth = 640;
    config.windowheight = 480;
    resetworld();
    linkworld();
    initglstate();
    initforcefeedback();
    installfrontend();
    installloophooks();
    ASSERT_EQ(chdir(here), 0);

    for (const auto &s : seams) EXPECT_TRUE(filled(s.second)) << s.first << " is never filled";
    EXPECT_NE(worldhooks.dprint, nullptr) << "dprint is never filled";
    // The table compared slot by slot with its defaults, so a hook added to
    // it later is checked without being named here.
    constexpr size_t slots = sizeof(WorldHooks) / sizeof(void (*)());
    static_assert(sizeof(WorldHooks) % sizeof(void (*)()) == 0, "the hook table holds only function pointers");
    const uint8_t *now = reinterpret_cast<const uint8_t *>(&worldhooks);
    const uint8_t *was = reinterpret_cast<const uint8_t *>(&defaults);
    ASSERT_EQ(order.size(), slots) << "every slot of the table is a hook declared on its own line";
    for (size_t i = 0; i < slots; i++) {
        size_t at = i * sizeof(void (*)());
        EXPECT_NE(std::memcmp(now + at, was + at, sizeof(void (*)())), 0)
            << "world hook " << order[i] << " is never filled";
    }
}

// The client's folders from the lowest up: a folder reaches the ones above
// it only through seams, never by including them.
TEST(Seams, NoClientFolderIncludesAFolderAboveIt) {
    const std::vector<std::string> order = {"config", "net", "demo", "render", "media", "input", "hud", "frontend"};
    static const std::regex include(R"(^\s*#\s*include\s*"client/([A-Za-z0-9_]+)/)");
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
