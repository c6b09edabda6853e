// libFuzzer target for the mission loader. The input's first 27 bytes are
// the header and the rest is what follows the pictures (the loadout and the
// script sets); the texts and titles are the rest repeated, so inputs with
// and without NULs and newlines reach them; the pictures are zeros. The
// file is written without gzip framing, which the stream reader passes
// through as it is.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "client/mission.h"
#include "formats/msnformat.h"
#include "world/missionevents.h"
#include "world/random.h"

// The world globals the mission tables touch: the rest of the world is not
// linked into the target. A load raises no game event (only the timed step
// does), so the event entry is never reached from here.
uint8_t routes[missionspheres][missionspheres];
uint8_t teammode;
int32_t gametime;
void GCB(int, int, int32_t, int32_t) { abort(); }

namespace {

char scratch[64];

void makescratch() {
    if (scratch[0]) return;
    char name[] = "/tmp/missionfuzzXXXXXX";
    if (!mkdtemp(name)) abort();
    std::snprintf(scratch, sizeof scratch, "%s", name);
}

void writestream(const char *path, const uint8_t *data, size_t size) {
    FILE *f = std::fopen(path, "wb");
    if (!f) abort();
    size_t head = size < msn::headersize ? size : msn::headersize;
    std::fwrite(data, 1, head, f);
    if (size > msn::headersize) {
        const uint8_t *rest = data + msn::headersize;
        size_t restsize = size - msn::headersize;
        static uint8_t texts[msn::insetpicture - msn::headersize];
        for (size_t i = 0; i < sizeof texts; i++) texts[i] = rest[i % restsize];
        std::fwrite(texts, 1, sizeof texts, f);
        static uint8_t pictures[3 * msn::picturesize];
        std::fwrite(pictures, 1, sizeof pictures, f);
        std::fwrite(rest, 1, restsize, f);
    }
    std::fclose(f);
}

// The tables after any load: events packed from slot 1, cursors idle or at
// the first event.
void checktables() {
    for (int s = 0; s < numscripts; s++) {
        int n = 0;
        while (n + 1 < scriptslots && scriptevents[s][n + 1]) n++;
        for (int i = n + 1; i < scriptslots; i++) {
            if (scriptevents[s][i]) abort();
        }
        if (scriptevents[s][0] || scriptcursors[s] != (n ? 1 : 0)) abort();
    }
    for (int p = 0; p < missionslots; p++) {
        int n = 0;
        while (n + 1 < chainentries && playerevents[p][n + 1]) n++;
        for (int i = n + 1; i < chainentries; i++) {
            if (playerevents[p][i]) abort();
        }
        if (playerevents[p][0] || eventcursor[p] != (n ? 1 : 0)) abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    makescratch();
    char path[96];
    std::snprintf(path, sizeof path, "%s/f.msn", scratch);
    writestream(path, data, size);
    // The loader reads from the working directory; the fuzzer's own paths
    // may be relative, so the directory is left again at once.
    char here[4096];
    if (!getcwd(here, sizeof here) || chdir(scratch) != 0) abort();
    zsrand(unsigned(size));
    Mission *m = new Mission();
    m->load("f");
    if (chdir(here) != 0) abort();
    if (m->missiontype != 0 && m->missiontype != missionfailed) abort();
    if (m->missiontype == 0) {
        if (std::strlen(m->title) >= msn::titlesize || std::strlen(m->subtitle) >= msn::titlesize) abort();
        for (const MissionMessage &msg : m->messages) {
            if (!std::memchr(msg.sender, 0, sizeof msg.sender) || !std::memchr(msg.text, 0, sizeof msg.text)) abort();
        }
        walktextlines(m->briefingtext, sizeof m->briefingtext, [](const char *, int, void *) {}, nullptr);
    }
    checktables();
    delete m;
    return 0;
}
