// The server's own map reader: only the SPHERES section, for the teams that
// own spheres. The file is the same one every client loads, so a sphere
// record is taken or refused by the client loader's rules: a server that
// counted spheres its clients threw away would balance teams over a map
// nobody plays. One refused record refuses the whole section, as there.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "formats/bytereader.h"
#include "formats/mapwords.h"
#include "server/server.h"

namespace {

// One record, by the client loader's rules; only its team is kept.
int readsphere(MapWords &words, int32_t &team) {
    MapSphere r;
    MapWord w[spherefields];
    if (!readmapsphere(words, r, w)) return 0;
    team = r.team;
    return 1;
}

}  // namespace

int nummapspheres;

int parsemap() {
    resetteamtables();
    nummapspheres = 0;
    serverlog(0, "parsing map %s\n", mapname);
    // A name the server cannot read as it stands is tried with ".map"; a
    // file larger than any map is refused under its own name.
    std::vector<uint8_t> data;
    int toolarge = 0;
    int read = readwholefile(mapname, &data, maxmapfilesize, &toolarge);
    if (!read && !toolarge) {
        char withext[nettextsize];
        snprintf(withext, sizeof withext, "%.*s.map", int(sizeof withext) - 5, mapname);
        snprintf(mapname, sizeof mapname, "%s", withext);
        read = readwholefile(mapname, &data, maxmapfilesize);
    }
    if (!read) {
        serverlog(1, "Map file %s open failed\n", mapname);
        return 0;
    }

    MapWords words = {reinterpret_cast<const char *>(data.data()), data.size(), 0};
    MapWord w;
    int found = words.find("SPHERES");
    int32_t count = 0;
    int32_t teams[maxspheres];
    if (!found) {
        serverlog(1, "map %s has no SPHERES section\n", mapname);
    } else if (!words.next(w) || !mapwholenumber(w, count) || count < 0 || count > maxspheres) {
        serverlog(1, "map %s: the sphere count is not a number of 0 to %d spheres, none read\n", mapname, maxspheres);
        count = 0;
    } else {
        for (int i = 0; i < count; i++) {
            if (!readsphere(words, teams[i])) {
                serverlog(1, "map %s: sphere %d refused: no spheres read\n", mapname, i);
                count = 0;
                break;
            }
        }
    }
    nummapspheres = count;
    serverlog(0, "zornad found %d spheres\n", int(count));
    for (int i = 0; i < count; i++) {
        serverlog(0, "sphere %d teamnum %d\n", i, int(teams[i]));
        if (teams[i] < numteams) teamspheres[teams[i]]++;
    }
    serverlog(0, "finished parsing spheres\n");
    return 1;
}
