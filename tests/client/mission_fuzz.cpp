// libFuzzer target for the mission loader. The input's first 27 bytes are
// the header and the rest is what follows the pictures (the loadout and the
// script sets); the texts and titles are the rest repeated, so inputs with
// and without NULs and newlines reach them; the pictures are zeros. The
// stream is built in memory and handed to the loader as the inflated file,
// so each input costs no file and no inflating.
#include <stdlib.h>

#include <cstdint>
#include <vector>
#include <cstdio>
#include <cstring>

#include "client/frontend/mission.h"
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

// The stream: header, texts, pictures (zeros, never written), then the
// rest of the input. Kept between inputs so only its changing parts are
// written.
std::vector<uint8_t> stream(msn::loadout);

size_t buildstream(const uint8_t *data, size_t size) {
    size_t head = size < msn::headersize ? size : msn::headersize;
    if (head) std::memcpy(stream.data(), data, head);
    if (size <= msn::headersize) return head;
    const uint8_t *rest = data + msn::headersize;
    size_t restsize = size - msn::headersize;
    for (size_t at = msn::headersize; at < msn::insetpicture; at += restsize) {
        size_t n = msn::insetpicture - at < restsize ? msn::insetpicture - at : restsize;
        std::memcpy(stream.data() + at, rest, n);
    }
    stream.resize(msn::loadout);
    stream.insert(stream.end(), rest, rest + restsize);
    return stream.size();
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
    size_t length = buildstream(data, size);
    zsrand(unsigned(size));
    static Mission *m = new Mission();
    m->loadstream(stream.data(), length);
    if (m->missiontype != 0 && m->missiontype != missionfailed) abort();
    if (m->missiontype == 0) {
        if (std::strlen(m->title) >= msn::titlesize || std::strlen(m->subtitle) >= msn::titlesize) abort();
        for (const MissionMessage &msg : m->messages) {
            if (!std::memchr(msg.sender, 0, sizeof msg.sender) || !std::memchr(msg.text, 0, sizeof msg.text)) abort();
        }
        walktextlines(
            m->briefingtext, sizeof m->briefingtext, [](const char *, int, void *) {}, nullptr);
    }
    checktables();
    return 0;
}
