// Watches a pilot steer as another player on the server sees him: joins the
// zornad on 127.0.0.1:PORT as an observer and reads the ship states it
// relays. It prints "seen N" at the first ship state of another pilot (slot
// N), then "up-left" once that pilot's roll and pitch controls both stand
// well below their rest (the pointer in the window's upper left, by the
// default mouse axes), and after that "down-right" once both stand well
// above it; each line flushed, so a script moves the pointer when the last
// line came. Exit 0 when all three came, 1 when LIMIT seconds ran out first.
//
// Usage: steerwatch PORT [LIMIT]
#include <cstdio>
#include <cstdlib>

#include "tests/server/testclient.h"

namespace {

constexpr float rest = 0.5f;
// How far off the rest both controls must stand: the pointer an eighth of
// the window from its corner gives 0.375.
constexpr float steered = 0.25f;

void say(const char *line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

int expired(uint32_t deadline) { return int32_t(deadline - platform::millis()) <= 0; }

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: steerwatch PORT [LIMIT]\n");
        return 2;
    }
    int port = std::atoi(argv[1]);
    int limit = argc > 2 ? std::atoi(argv[2]) : 100;
    uint32_t deadline = platform::millis() + uint32_t(limit) * 1000u;
    TestClient watcher;
    if (!watcher.connect(port) || !watcher.readwelcome() || !watcher.join(0, 0, "Observer")) {
        std::fprintf(stderr, "steerwatch: could not join the server on port %d\n", port);
        return 1;
    }
    int pilot = 0, stage = 0;  // 0: waiting for up-left, 1: for down-right
    while (!expired(deadline)) {
        int n = watcher.recvudpmsg(100);
        ShipState s{};
        if (n <= 0 || !decodeshipstate(watcher.buf, n, s) || s.sender == watcher.slot) continue;
        if (!pilot) {
            pilot = s.sender;
            char line[32];
            std::snprintf(line, sizeof line, "seen %d", pilot);
            say(line);
        }
        if (s.sender != pilot) continue;
        float roll = s.controls[0] - rest, pitch = s.controls[1] - rest;
        if (stage == 0 && roll < -steered && pitch < -steered) {
            say("up-left");
            stage = 1;
        } else if (stage == 1 && roll > steered && pitch > steered) {
            say("down-right");
            return 0;
        }
    }
    std::fprintf(stderr, "steerwatch: %s within %d s\n", !pilot ? "no pilot seen" : "the pilot did not steer", limit);
    return 1;
}
