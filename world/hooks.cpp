#include "world/hooks.h"

namespace {

void nodprint(const char *, ...) {}
void nogcb(int8_t, int8_t, int32_t, int32_t) {}

}  // namespace

WorldHooks worldhooks = {nodprint, nogcb};

void resethooks() {
    worldhooks.dprint = nodprint;
    worldhooks.gcb = nogcb;
}
