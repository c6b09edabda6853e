// Every seam of the client as it stood, put back as it was: a test that
// fills the program's seams (fillseams) leaves the next test the seams it
// found, as a fresh process has them. The client's seams are those of the
// one list (seamlist.h) that the seams test holds to the headers, so none
// is missed here.
#pragma once
#include <functional>
#include <vector>

#include "seamlist.h"
#include "world/hooks.h"

struct SeamState {
    WorldHooks world = worldhooks;
    std::vector<std::function<void()>> putback;

    SeamState() {
#define SEAMSTATE_KEEP(seam, function) putback.push_back([held = seam] { seam = held; });
        CLIENTSEAMS(SEAMSTATE_KEEP)
#undef SEAMSTATE_KEEP
    }

    void restore() const {
        worldhooks = world;
        for (const std::function<void()> &p : putback) p();
    }
};
