// Fake of the model cache (shell/modelcache.h and its C3dEngine members) until it lands: a
// model slot loads as the id fakes::shell::state().modelId; instances are not made.
#include "shell/modelcache.h"

#include "shell/c3dengine.h"
#include "tests/fakes/shell/control.h"
#include "tests/support/journal.h"

#include <string>

#include "oxlockstep.h"

void flushDeferredNodes() {
    jxtest::note("flushDeferredNodes");
}

oxCNode* C3dEngine::createModel(float, float, float, int slot, const oxCColour&) {
    jxtest::note("C3dEngine::createModel " + std::to_string(slot));
    if (slot > 0 && slot < kModelSlots && modelIds[slot] == 0)
        modelIds[slot] = fakes::shell::state().modelId;
    return nullptr;
}

int C3dEngine::freeModel(oxCNode*, int) {
    jxtest::note("C3dEngine::freeModel");
    return 0;
}
