// The demo script's word reader and number reading on arbitrary text.
#include <cstddef>
#include <cstdint>

#include "formats/scr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    ScrReader r;
    r.loadtext(reinterpret_cast<const char *>(data), size);
    char word[scrwordsize];
    static volatile int sink;
    while (r.word(word, sizeof word)) sink = scrnumber(word);
    return 0;
}
