// The frames a fuzz target runs on the scene it read: the scene updated at each clock time and
// drawn through a render context from a camera (the scene's own, else one added for the run),
// with its trails, physics objects (particles and debris), splashes and transparencies.
#pragma once

#include "oxanimator.h"
#include "oxcamera.h"
#include "oxrendercontext.h"
#include "oxscene.h"

#include <cstddef>

namespace oxfuzz {

// One frame's drawing; nothing without a context.
inline void renderFrame(oxCScene& scene, oxCRenderContext* ctx) {
    if (!ctx)
        return;
    if (!scene.getCamera()) {
        auto* camera = new oxCCamera;
        scene.addChild(camera);
        scene.selectCamera(camera);
    }
    ctx->pushState(3);
    scene.render(ctx);
    scene.renderTrails(ctx);
    scene.renderPhysics(ctx);
    scene.renderSplashes(ctx);
    scene.renderTransparencies(ctx);
    ctx->popState();
}

// Updates and draws a frame at each of the clock times, the clock starting afresh at the first.
template <size_t N>
void runFrames(oxCScene& scene, oxCRenderContext* ctx, const float (&times)[N]) {
    oxCAnimator::setTime(times[0], true);
    for (float t : times) {
        oxCAnimator::setTime(t, false);
        scene.update();
        renderFrame(scene, ctx);
    }
}

} // namespace oxfuzz
