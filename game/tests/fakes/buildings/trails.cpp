// Fake of the trails, shared textures and engine callbacks (buildings/trails.h) until they land.
#include "buildings/trails.h"

#include "tests/fakes/buildings/control.h"
#include "tests/support/journal.h"
#include "tests/support/resets.h"

#include "oxlockstep.h"

void nodeCallback::onRenderInfo(oxCNode*, oxNodeRenderInfo&) {}

void nodeCallback::onAnimatorEvent(oxAnimatorMessage, uint32_t) {}

void nodeCallback::onSplash(oxCVector3d) {
    jxtest::note("nodeCallback::onSplash");
}

void loadSharedTextures(oxCScene*) {
    jxtest::note("loadSharedTextures");
}

oxCTexture* getSharedTexture(int index) {
    return index >= 0 && index < 16 ? fakes::buildings::state().sharedTextures[index] : nullptr;
}

void resetTrailTextures() {
    jxtest::note("resetTrailTextures");
}

namespace fakes::buildings {

State& state() {
    static State s;
    return s;
}

void reset() {
    state() = State();
}

namespace {
jxtest::Reset registered("fakes::buildings", reset);
} // namespace

} // namespace fakes::buildings
