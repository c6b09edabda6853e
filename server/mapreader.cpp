// The server's own map reader: only the SPHERES section, for the teams that
// own spheres. The file is the same one every client loads, so a sphere
// record is taken or refused by the client loader's rules: a server that
// counted spheres its clients threw away would balance teams over a map
// nobody plays. One refused record refuses the whole section, as there.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "formats/filename.h"
#include "formats/mapwords.h"
#include "server/server.h"

namespace {

// One record: label, team, kind, speed divisor, radius, shape. Any kind and
// shape; a speed factor (1 / divisor) and a radius that are usable numbers.
int readsphere(MapWords &words, int32_t &team) {
    MapWord w[6];
    for (MapWord &one : w)
        if (!words.next(one)) return 0;
    int32_t kind = 0, shape = 0;
    float divisor = 0.0f, radius = 0.0f;
    if (w[0].unusable || strlen(w[0].text) >= size_t(spherelabellength) || !barefilename(w[0].text)) return 0;
    if (!mapwholenumber(w[1], team) || team < 0) return 0;
    if (!mapwholenumber(w[2], kind)) return 0;
    if (!mapfraction(w[3], divisor) || divisor == 0.0f || !std::isfinite(1.0f / divisor)) return 0;
    if (!mapfraction(w[4], radius) || !(radius > 0.0f) || radius > maxsphereradius) return 0;
    return mapwholenumber(w[5], shape);
}

// Reads the whole file, bounded like the client's loader.
int readmapfile(FILE *f, std::string &data) {
    char chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) {
        if (long(data.size() + n) > maxmapfilesize) return 0;
        data.append(chunk, n);
    }
    return !ferror(f);
}

}  // namespace

int nummapspheres;

int parsemap() {
    static const int32_t values[numshiptypes] = {300, 250, 250, 420, 425, 475, 200};
    memcpy(shipvalues, values, sizeof shipvalues);
    memset(teamspheres, 0, sizeof teamspheres);
    memset(teamcounts, 0, sizeof teamcounts);
    nummapspheres = 0;
    serverlog(0, "parsing map %s\n", mapname);
    FILE *f = fopen(mapname, "r");
    if (!f) {
        char withext[nettextsize];
        snprintf(withext, sizeof withext, "%.*s.map", int(sizeof withext) - 5, mapname);
        snprintf(mapname, sizeof mapname, "%s", withext);
        f = fopen(mapname, "r");
    }
    std::string data;
    if (f && !readmapfile(f, data)) {
        fclose(f);
        f = nullptr;
    }
    if (!f) {
        serverlog(1, "Map file %s open failed\n", mapname);
        return 0;
    }
    fclose(f);

    MapWords words = {data.data(), data.size(), 0};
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
