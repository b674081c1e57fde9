/*
 * Lends an engine what the effect models need and takes it back when the helper ends. The
 * constructor makes the engine current, gives it a scene if it has none, and sets the search paths
 * before loading keywords and models. The destructor empties the effect lists before it clears a
 * lent database. Helpers that overlap must end in reverse order, since each restores the engine it
 * found.
 */
#include "tests/support/stagedeffects.h"

#include "buildings/effectmodels.h"
#include "oxfile.h"
#include "oxkeywords.h"
#include "oxnode.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"

#include <cmath>
#include <string>

#include "oxlockstep.h"

namespace jxtest {

void addSearchPathOnce(const std::string& dir) {
    bool known = false;
    for (int i = 0; i < oxCFile::getPathCount(); ++i)
        known = known || dir == oxCFile::getPath(i);
    if (!known)
        oxCFile::addPath(dir.c_str());
}

stagedEffectModels::stagedEffectModels(C3dEngine& e)
    : engine(e), savedEngine(the3dEngine), savedScene(e.scene) {
    the3dEngine = &engine;
    if (!engine.scene) {
        engine.scene = &scene;
        engine.database.initialize(&scene, nullptr);
    }
    // The engine's symbols read the model scripts.
    addSearchPathOnce(std::string(JX_STAGE_DIR) + "/Symbols");
    oxLoadKeywords();
    addSearchPathOnce(std::string(JX_STAGE_DIR) + "/GfxData/Common/oxModels");
    resetRangeRings();
    preloadEffectModels();
}

stagedEffectModels::~stagedEffectModels() {
    resetRangeRings();
    explodersInFlight().count = 0;
    hitEmittersInFlight().count = 0;
    // True only when the constructor lent its own scene; an engine that came with a scene keeps
    // its database and its loaded models.
    if (engine.scene == &scene) {
        engine.database.clear();
        engine.scene = savedScene;
    }
    the3dEngine = savedEngine;
}

placedRing placedRingOf(int set, int ring) {
    placedRing out;
    oxCList<oxCNode*>& models = rangeRing(set, ring);
    if (models.count < 2)
        return out;
    const oxCVector3d a = models[0]->getTranslation();
    // The model halfway through the list stands opposite the first when the count is even. With 8
    // models, numbers 0 and 4 at x 10 and -10, both at z 0, give centre 0 and radius 10.
    const oxCVector3d b = models[models.count / 2]->getTranslation();
    out.x = (a.x + b.x) * 0.5f;
    out.z = (a.z + b.z) * 0.5f;
    out.radius = std::hypot(a.x - b.x, a.z - b.z) * 0.5f;
    out.hidden = models[0]->getOption(OX_NODE_HIDDEN);
    return out;
}

} // namespace jxtest
