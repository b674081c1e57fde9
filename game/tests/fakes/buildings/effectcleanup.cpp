// Fake of the effect housekeeping (buildings/effectcleanup.h). It goes when "Buildings III:
// pickups, the spawner, effect housekeeping and selection visuals, weather centre, command centre,
// the object factory (`player3D`)" lands.
#include "buildings/effectcleanup.h"

#include "tests/fakes/buildings/control.h"
#include "tests/support/journal.h"
#include "tests/support/resets.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "oxlockstep.h"

void setDeferModelFrees(bool on) {
    jxtest::note(on ? "setDeferModelFrees true" : "setDeferModelFrees false");
    fakes::buildings::state().deferFrees = on;
}

bool areModelFreesDeferred() {
    return fakes::buildings::state().deferFrees;
}

void deferModelFree(oxCNode* node) {
    fakes::buildings::state().deferredFrees.push_back(node);
}

void updateRouteDisplay() {
    jxtest::note("updateRouteDisplay");
}

void endFrameEffectCleanup() {
    jxtest::note("endFrameEffectCleanup");
}

void resetEffectVisuals() {
    jxtest::note("resetEffectVisuals");
}

namespace fakes::buildings {

State& state() {
    static State s;
    return s;
}

namespace {

// Never destroyed: what the last test made stays reachable until the process ends.
std::vector<std::pair<void (*)(void*), void*>>& kept() {
    static auto* objects = new std::vector<std::pair<void (*)(void*), void*>>;
    return *objects;
}

} // namespace

void keep(void (*destroy)(void*), void* object) {
    kept().emplace_back(destroy, object);
}

void reset() {
    state() = State();
    // Moved out first: a destructor may make or keep objects of its own.
    auto objects = std::move(kept());
    kept().clear();
    for (auto& [destroy, object] : objects)
        destroy(object);
}

namespace {
jxtest::Reset registered("fakes::buildings", reset);
} // namespace

} // namespace fakes::buildings

void showRallyLine(float fromX, float fromY, float fromZ, float toX, float toY, float toZ) {
    char text[160];
    std::snprintf(text, sizeof text, "showRallyLine %g %g %g %g %g %g", double(fromX),
                  double(fromY), double(fromZ), double(toX), double(toY), double(toZ));
    jxtest::note(text);
}
