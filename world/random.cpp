/*
 * Advances one shared state per draw, so an equal seed and call order repeat the sequence.
 */
#include "world/random.h"

#include <cstdint>

namespace {

uint32_t randstate = 1;

}  // namespace

void zsrand(unsigned int seed) { randstate = seed; }

int zrand() {
    // Unsigned arithmetic wraps; from state 1 it gives 2745024, and so the value 41.
    randstate = randstate * 214013u + 2531011u;
    return int((randstate >> 16) & 0x7fff);
}

int zrandmod(int n) {
    int value = zrand();
    if (n <= 0) return 0;
    return value % n;
}
