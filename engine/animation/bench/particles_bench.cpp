// Benchmark of particle effects: ten emitters of about 1,000 live particles each under a
// downward force and over a ground plane, every frame stepped (emission, the fixed 1/60 s
// physics step, bursts at the ground) and drawn (the clouds' batches through the recording
// render context as the active context).
#include "activecontext.h"
#include "oxanimator.h"
#include "oxdeflector.h"
#include "oxemitter.h"
#include "oxforce.h"
#include "oxparticlecloud.h"
#include "oxrandom.h"
#include "oxscene.h"
#include "oxviewport.h"
#include "recordingcontext.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// One scene is kept running for the whole benchmark: each iteration moves the clock on by one
// frame, draws what the physics system then holds and counts it. The constructor runs the first
// 180 frames itself, so the timed frames start from a settled load and not from empty emitters.
// The clock is never set back between iterations, and the frame counter alone decides its value.
struct Fountains {
    oxCScene scene;
    int frame = 0;

    Fountains() {
        auto* gravity = new oxCForce;
        gravity->setRotation(oxCVector3d(90, 0, 0), OX_TRANSFORM_SET);
        gravity->setStrength(9.8f);
        scene.addChild(gravity);
        auto* ground = new oxCDeflector;
        ground->setRotation(oxCVector3d(-90, 0, 0), OX_TRANSFORM_SET);
        ground->setBounce(0.4f);
        scene.addChild(ground);
        for (int i = 0; i < 10; ++i) {
            auto* e = new oxCEmitter;
            // Two rows of five, 4 units apart: emitter 7 stands at x = 2 * 4 - 8 = 0 and z = 20 +
            // 4 = 24.
            e->setTranslation(
                oxCVector3d(float(i % 5) * 4.0f - 8.0f, 1.0f, 20.0f + float(i / 5) * 4.0f),
                OX_TRANSFORM_SET);
            e->setRotation(oxCVector3d(-80, 0, 0), OX_TRANSFORM_SET);
            e->setRate(500.0f); // 2 s of life: about 1,000 alive
            e->setLifetime(2.0f);
            e->setVelocity(6.0f);
            e->setVariation(15.0f);
            e->setShapeMode(OX_EMITTER_CIRCLE);
            e->setRenderShape(OX_EMITTER_RENDER_SQUARES);
            e->setCollisionMode(OX_EMITTER_BOUNCE);
            e->setFlag(OX_EMITTER_MARKER_HIDDEN);
            e->getSequence()->insertStep(0)->size = 0.1f;
            e->getSequence()->insertStep(1)->size = 0.3f;
            scene.addChild(e);
        }
        // A fixed seed, set before the first step, starts the random sequence at the same point
        // for each new scene.
        oxSRand(1);
        oxCAnimator::setTime(0.0f, true);
        scene.update();
        while (frame < 180) // three seconds: the clouds are full
            step();
    }

    // The time is worked out from the frame count and not summed up, so rounding errors do not
    // build up over a long run.
    void step() {
        ++frame;
        oxCAnimator::setTime(float(frame) / 60.0f, false);
        scene.update();
    }

    int live() {
        int n = 0;
        for (int i = 0; i < scene.getPhysicsSystem().getNumObjects(); ++i)
            n += scene.getPhysicsSystem().getObject(i)->getSize();
        return n;
    }

    void draw(oxCRenderContext* ctx) {
        oxCPhysicsSystem& physics = scene.getPhysicsSystem();
        for (int i = 0; i < physics.getNumObjects(); ++i) {
            // Saved and restored around each cloud, so that a world matrix or clipping set while
            // drawing one does not carry over to the next.
            ctx->pushState(OX_STATE_WORLD_MATRIX | OX_STATE_CLIPPING);
            physics.getObject(i)->render(ctx);
            ctx->popState();
        }
    }
};

void BM_TenEmittersUpdatedAndDrawn(benchmark::State& state) {
    oxtest::ActiveContext active;
    if (!active.get()) {
        state.SkipWithError("the test driver module did not load");
        return;
    }
    oxtest::RecordingContext* rc = active.get();
    rc->open(nullptr, 640, 480, 3, true, 640, 480);
    oxCViewport* viewport = rc->createViewport("camera");
    rc->selectWindow(nullptr);
    rc->selectViewport(viewport);
    rc->setClipping(1, 255);
    auto world = std::make_unique<Fountains>();
    long particles = 0;
    for (auto _ : state) {
        world->step();
        world->draw(rc);
        particles += world->live();
        // The context records what is drawn; without this the log would grow with each iteration.
        rc->log().clear();
    }
    state.counters["particles/frame"] = double(particles) / double(state.iterations());
    // The scene is destroyed here, while the driver context is still open.
    world.reset();
}
BENCHMARK(BM_TenEmittersUpdatedAndDrawn)->Unit(benchmark::kMillisecond);

} // namespace
