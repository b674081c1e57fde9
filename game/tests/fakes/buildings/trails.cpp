// Fake of the trails, engine callbacks and air-unit forces (buildings/trails.h), and of the
// splash texture and the vehicles' trail generators of buildings/nodeutil.h. It goes when
// "Buildings II: effect models and range rings, trails and engine callbacks, attached effects,
// fire, radiation, wildlife, the teleporter, garrisons and radar" lands.
#include "buildings/trails.h"

#include "buildings/nodeutil.h"
#include "tests/fakes/buildings/control.h"
#include "tests/support/journal.h"
#include "tests/support/resets.h"

#include <string>
#include <utility>
#include <vector>

#include "oxlockstep.h"

void nodeCallback::onRenderInfo(oxCNode*, oxNodeRenderInfo&) {}

void nodeCallback::onAnimatorEvent(oxAnimatorMessage, uint32_t) {}

void nodeCallback::onSplash(oxCVector3d) {
    jxtest::note("nodeCallback::onSplash");
}

oxCNode* nodeUtil::createTrail(vehicle*, int type) {
    jxtest::note("nodeUtil::createTrail " + std::to_string(type));
    return nullptr;
}

void addAirUnitForces() {
    jxtest::note("addAirUnitForces");
}

void removeAirUnitForces() {
    jxtest::note("removeAirUnitForces");
}

bool airUnitForcesOn() {
    return fakes::buildings::state().airUnitForces;
}

oxCTexture* nodeUtil::getSplashTexture() {
    jxtest::note("nodeUtil::getSplashTexture");
    return fakes::buildings::state().splashTexture;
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
