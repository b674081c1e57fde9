// Fake of the scene aids (shell/sceneaids.h and their C3dEngine members) until they land: the
// drawing aids noted in the journal.
#include "shell/sceneaids.h"

#include "shell/c3dengine.h"
#include "tests/support/journal.h"

#include "oxlockstep.h"

void C3dEngine::drawPlacementGrid() {
    jxtest::note("C3dEngine::drawPlacementGrid");
}

void C3dEngine::drawBuildCursors() {
    jxtest::note("C3dEngine::drawBuildCursors");
}
