// libFuzzer target: any bytes as a force-feedback project. Nothing may be
// read out of bounds, and every kept text ends within its field.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "formats/ifr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static IfrProject project;
    int n = parseifr(data, size, &project);
    if (n < 0 || n > ifrmaxeffects || n != project.count) std::abort();
    for (int i = 0; i < n; i++) {
        if (strnlen(project.effects[i].name, ifrnamelength) >= size_t(ifrnamelength)) std::abort();
        if (strnlen(project.effects[i].kind, ifrkindlength) >= size_t(ifrkindlength)) std::abort();
    }
    return 0;
}
