#include "world/hooks.h"

namespace {

void nodprint(const char *, ...) {}

}  // namespace

WorldHooks worldhooks = {nodprint};

void resethooks() {
    worldhooks.dprint = nodprint;
}
