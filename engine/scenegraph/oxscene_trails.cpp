// oxCScene: the trail pass: the trail generators that hold samples record themselves during the
// update, and the frame render draws them after the tree.
#include "oxrendercontext.h"
#include "oxscene.h"
#include "oxtrailgenerator.h"

void oxCScene::recordTrail(oxCTrailGenerator* generator) {
    if (generator)
        trails.add(generator);
}

void oxCScene::removeTrail(oxCTrailGenerator* generator) {
    trails.removeAll(generator);
}

void oxCScene::renderTrails(oxCRenderContext* ctx) {
    if (!ctx || trails.count == 0)
        return;
    const int depth = ctx->getDepthMode();
    ctx->setDepthMode(1);
    for (int i = 0; i < trails.count; ++i) {
        ctx->pushState(OX_STATE_WORLD_MATRIX | OX_STATE_CLIPPING);
        trails[i]->renderTrails(ctx);
        ctx->popState();
    }
    ctx->setDepthMode(depth);
    trails.count = 0;
}
