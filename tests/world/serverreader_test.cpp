// The dedicated server reads the SPHERES section of the same map file its
// clients load: the real zornad and the world's loader must take the same
// spheres with the same teams, and refuse the same records.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/server/serverprocess.h"
#include "world/hooks.h"
#include "world/mapfile.h"
#include "world/rock.h"
#include "world/tables.h"
#include "world/vehicles.h"

namespace {

struct SphereList {
    int count = -1;          // -1: no count seen
    std::vector<int> teams;  // as the reader holds them, sphere by sphere
};

// The server's view: its log lines for the map, from a real zornad started
// on the file as "m2.map".
SphereList serverspheres(const std::string &text) {
    SphereList out;
    ServerProcess server;
    std::string path = server.dir + "/m2.map";
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return out;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    if (!server.start({"-nomegaserver", "-port", std::to_string(43000 + getpid() % 1000)})) return out;
    // A map the server refuses ends it before that line; one it neither
    // reads nor ends on is a hang.
    const int parsed = server.waitfor("finished parsing spheres");
    EXPECT_TRUE(parsed || !server.running()) << "zornad neither read the map nor ended:\n" << server.output();
    server.stop();
    std::string log = server.output();
    size_t at = log.find("zornad found ");
    if (at == std::string::npos) return out;
    out.count = std::atoi(log.c_str() + at + 13);
    for (int i = 0; i < out.count; i++) {
        std::string line = "sphere " + std::to_string(i) + " teamnum ";
        size_t l = log.find(line);
        out.teams.push_back(l == std::string::npos ? -1 : std::atoi(log.c_str() + l + line.size()));
    }
    return out;
}

// The client's view: the world's loader on the same bytes.
SphereList worldspheres(const std::string &text) {
    resetworld();
    resethooks();
    fillvehicletables();
    loadmaptext("m2.map", text.data(), text.size());
    SphereList out;
    out.count = numspheres;
    for (int s = 0; s < numspheres; s++) out.teams.push_back(spheres[s]->team);
    resetworld();
    return out;
}

TEST(ServerMapReader, AgreesWithTheWorldsLoader) {
    const std::string label300(300, 'x');
    struct Case {
        const char *what;
        std::string text;
        int spheres;
    } cases[] = {
        {"odd kinds and tiny radii",
         "title words SPHERES 6\n"
         "hold.ttx 0 3 1 60 0\n"
         "a.ttx 1 5 1 0.001 0\n"
         "b.ttx 2 -3 0.5 19 1\n"
         "c.ttx 1 200 1 1e-30 7\n"
         "d.ttx 9 4 1 1e-40 0\n"
         "e.ttx 6 2147483647 2 100000 1\n"
         "ROCKS 0\n",
         6},
        {"radius 0", "SPHERES 2 a.ttx 1 0 1 100 0 b.ttx 2 0 1 0 0", 0},
        {"negative radius", "SPHERES 1 a.ttx 1 0 1 -1 0", 0},
        {"radius not a number", "SPHERES 1 a.ttx 1 0 1 nan 0", 0},
        {"radius beyond every arena", "SPHERES 1 a.ttx 1 0 1 100001 0", 0},
        {"speed divisor 0", "SPHERES 1 a.ttx 1 0 0 100 0", 0},
        {"kind not a number", "SPHERES 1 a.ttx 1 k 1 100 0", 0},
        {"negative team", "SPHERES 1 a.ttx -1 0 1 100 0", 0},
        {"label that is a path", "SPHERES 1 ../x.ttx 1 0 1 100 0", 0},
        {"300-character label", "SPHERES 1 " + label300 + " 1 0 1 100 0", 0},
        {"label holding a NUL", std::string("SPHERES 1 a\0b 1 0 1 100 0", 25), 0},
        {"keyword holding a NUL", std::string("SPHERES\0 1 a 1 0 1 100 0", 24), 0},
        {"seventeen spheres", "SPHERES 17 a 1 0 1 100 0", 0},
        {"file ends inside a record", "SPHERES 2 a.ttx 1 0 1 100 0 b.ttx 2", 0},
        {"no section", "ROCKS 1 0 0 0 5 0 0", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SphereList server = serverspheres(c.text);
        SphereList world = worldspheres(c.text);
        EXPECT_EQ(world.count, c.spheres);
        ASSERT_EQ(server.count, world.count);
        for (int s = 0; s < world.count; s++) {
            // A team of 7 or more is the team after the pilot's (team 0
            // here): each client resolves it, the server counts no team.
            int team = server.teams[size_t(s)];
            EXPECT_EQ(world.teams[size_t(s)], team < numflags ? team : 1) << "sphere " << s;
        }
    }
}

}  // namespace
