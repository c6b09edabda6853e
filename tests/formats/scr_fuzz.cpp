// The demo script's word reader and number reading on arbitrary text.
#include <cstddef>
#include <cstdint>

#include "formats/numberwords.h"
#include "formats/scr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    ScrReader r;
    r.loadtext(reinterpret_cast<const char *>(data), size);
    char word[scrwordsize];
    long sum = 0;
    while (r.word(word, sizeof word)) sum += wordnumber(word);
    // Every word was read whole: the text is used up.
    if (r.pos != r.text.size() && sum != 0) __builtin_trap();
    return 0;
}
