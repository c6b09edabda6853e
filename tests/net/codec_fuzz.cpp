// libFuzzer target: the frame reader and every decoder of the codec take any
// bytes without reading outside them, and what decodes re-encodes to the same.
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "net/framing.h"
#include "net/message.h"

namespace {

int samenames(const NameEntry *a, const NameEntry *b, int n) {
    for (int i = 0; i < n; i++) {
        if (a[i].id != b[i].id || a[i].shiptype != b[i].shiptype || a[i].pingtime != b[i].pingtime ||
            a[i].kills != b[i].kills || a[i].team != b[i].team || a[i].spherenum != b[i].spherenum ||
            a[i].flag != b[i].flag || a[i].score != b[i].score || strcmp(a[i].name, b[i].name) != 0)
            return 0;
    }
    return 1;
}

void checkone(const uint8_t *m, int n) {
    // Nothing accepted is longer than the longest form of its type.
    if (checkclientmessage(m, n) && n > maximumlength(m[0], 0)) __builtin_trap();
    if (checkservermessage(m, n) && n > maximumlength(m[0], 1)) __builtin_trap();
    minimumlength(m, n, 0);
    minimumlength(m, n, 1);

    static NetMessage built;
    static Welcome w, w2;
    if (decodewelcome(m, n, w)) {
        int len = encodewelcome(w, built);
        // Whatever a welcome holds, its encoding is one the receiver accepts.
        if (!checkservermessage(built.data, len)) __builtin_trap();
        if (!decodewelcome(built.data, len, w2) || w2.numnames != w.numnames || strcmp(w.world, w2.world) != 0 ||
            !samenames(w.names, w2.names, w.numnames))
            __builtin_trap();
    }
    static StatusReply s, s2;
    if (decodestatus(m, n, s)) {
        int len = encodestatus(s, built);
        if (!decodestatus(built.data, len, s2) || s2.port != s.port || s2.numnames != s.numnames ||
            !samenames(s.names, s2.names, s.numnames))
            __builtin_trap();
    }
    JoinMessage j;
    decodejoin(m, n, j);
    ShipState st, st2;
    if (decodeshipstate(m, n, st)) {
        int len = encodeshipstate(st, built);
        if (!decodeshipstate(built.data, len, st2) || memcmp(&st, &st2, sizeof st) != 0) __builtin_trap();
    }
    static NetMessage reader;
    reader.load(m, n);
    for (int i = 0; i < 200 && !reader.error; i++) reader.readfloat();
    char text[netnamesize];
    for (int offset : {2, 4, 9, 10}) readtext(m, n, offset, text, sizeof text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    // The input as a TCP stream, arriving in pieces of a size the input picks.
    FrameReader fr;
    size_t piece = size_t(data[0] % 17) + 1;
    size_t pos = 1;
    while (pos < size) {
        size_t want = size - pos < piece ? size - pos : piece;
        int took = fr.feed(data + pos, int(want));
        pos += size_t(took);
        const uint8_t *m;
        int n;
        while ((n = fr.next(&m)) > 0) checkone(m, n);
        if (n < 0 || took == 0) break;
    }
    // And as one message or datagram.
    checkone(data, size > size_t(netmaxmessage) ? netmaxmessage : int(size));
    return 0;
}
