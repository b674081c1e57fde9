// Particle effects and debris through this driver, loaded as the engine loads it (the render
// device opens the staged module), headless:
// - BM_TenEmittersUpdatedAndDrawn: ten emitters of about 1,000 live particles each under a
//   downward force over a ground plane they bounce off; per iteration one frame of 1/60 s:
//   emission, the physics step, and every cloud's batch drawn, the device finishing the frame;
// - BM_FragmentAModelOf5000Faces: an exploder cuts a model of 5,000 faces into 500 pieces (the
//   pieces' meshes and materials made through the driver);
// - BM_FiveSecondsOfDebris: those 500 pieces thrown up and simulated for five seconds of
//   30 frames each under gravity, bouncing off the ground.
#include "gfxtesthooks.h"
#include "oxanimator.h"
#include "oxdeflector.h"
#include "oxdevicemesh.h"
#include "oxdx8context.h"
#include "oxemitter.h"
#include "oxexploder.h"
#include "oxforce.h"
#include "oxfragmentcloud.h"
#include "oxmaterial.h"
#include "oxmesh.h"
#include "oxobject.h"
#include "oxparticlecloud.h"
#include "oxrandom.h"
#include "oxrenderdevice.h"
#include "oxscene.h"
#include "oxviewport.h"
#include "winwindow.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// The driver opened on a headless window, with a camera viewport at the origin looking along +z.
struct Driver {
    Driver() {
        gfxTestSetAdapters({gfxTestDefaultAdapter()});
        oxCAnimator::setTime(0.0f, true);
        window = winCreate("particles bench", 640, 480);
        device = std::make_unique<oxCRenderDevice>();
        ctx = device->createContext(0);
        if (!window || !ctx || !ctx->open(window, 640, 480, 3, true, 640, 480)) {
            std::fprintf(stderr, "no driver or device: %s\n", winLastError());
            std::exit(1);
        }
        viewport = ctx->createViewport("camera");
    }
    ~Driver() {
        ctx->close();
        device->destroyContext(0);
        device.reset();
        winDestroy(window);
    }
    // Waits for the device to finish what it was given.
    void sync() {
        gfxSurface* back = nullptr;
        if (gfxFailed(static_cast<oxCDX8RenderContext*>(ctx)->device()->getBackBuffer(0, &back)))
            return;
        gfxLockedRect locked;
        const gfxRect pixel{0, 0, 1, 1};
        if (gfxSucceeded(back->lockRect(&locked, &pixel, gfxLockReadOnly)))
            back->unlockRect();
        back->release();
    }

    winWindow* window = nullptr;
    std::unique_ptr<oxCRenderDevice> device;
    oxCRenderContext* ctx = nullptr;
    oxCViewport* viewport = nullptr;
};

// Gravity along -y and a ground plane through the origin.
void addGravityAndGround(oxCScene& scene, float bounce) {
    auto* gravity = new oxCForce;
    gravity->setRotation(oxCVector3d(90, 0, 0), OX_TRANSFORM_SET);
    gravity->setStrength(9.8f);
    scene.addChild(gravity);
    auto* ground = new oxCDeflector;
    ground->setRotation(oxCVector3d(-90, 0, 0), OX_TRANSFORM_SET);
    ground->setBounce(bounce);
    scene.addChild(ground);
}

void BM_TenEmittersUpdatedAndDrawn(benchmark::State& state) {
    Driver driver;
    auto scene = std::make_unique<oxCScene>();
    addGravityAndGround(*scene, 0.4f);
    for (int i = 0; i < 10; ++i) {
        auto* e = new oxCEmitter;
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
        e->setFlag(OX_EMITTER_MARKER_HIDDEN);
        e->getSequence()->insertStep(0)->size = 0.1f;
        e->getSequence()->insertStep(1)->size = 0.3f;
        scene->addChild(e);
    }
    oxSRand(1);
    int frame = 0;
    auto step = [&] {
        ++frame;
        oxCAnimator::setTime(float(frame) / 60.0f, false);
        scene->update();
    };
    scene->update();
    while (frame < 180) // three seconds: the clouds are full
        step();
    long particles = 0;
    oxCPhysicsSystem& physics = scene->getPhysicsSystem();
    for (auto _ : state) {
        step();
        driver.ctx->beginFrame();
        driver.ctx->selectViewport(driver.viewport);
        driver.viewport->resetWorldMatrix();
        driver.ctx->setClipping(1, 255);
        for (int i = 0; i < physics.getNumObjects(); ++i) {
            driver.ctx->pushState(OX_STATE_WORLD_MATRIX | OX_STATE_CLIPPING);
            physics.getObject(i)->render(driver.ctx);
            driver.ctx->popState();
            particles += physics.getObject(i)->getSize();
        }
        driver.ctx->endFrame();
        driver.sync();
    }
    state.counters["particles/frame"] = double(particles) / double(state.iterations());
}
BENCHMARK(BM_TenEmittersUpdatedAndDrawn)->Unit(benchmark::kMillisecond);

// A 50 x 50 grid of quads (5,000 faces) a metre up, below an exploder that cuts it into 500.
struct Wreck {
    oxCScene scene;
    oxCExploder* exploder = nullptr;

    Wreck() {
        addGravityAndGround(scene, 0.5f);
        oxCMaterial* material = scene.createMaterial();
        scene.addMaterial(material);
        oxCMesh* mesh = scene.createMesh();
        oxCDeviceMesh* d = mesh->getDeviceMesh();
        for (int z = 0; z < 50; ++z)
            for (int x = 0; x < 50; ++x) {
                oxCVertex a, b, c, e;
                a.setCoords(oxCVector3d(float(x) * 0.1f, 1.0f, float(z) * 0.1f));
                b.setCoords(oxCVector3d(float(x + 1) * 0.1f, 1.0f, float(z) * 0.1f));
                c.setCoords(oxCVector3d(float(x) * 0.1f, 1.0f, float(z + 1) * 0.1f));
                e.setCoords(oxCVector3d(float(x + 1) * 0.1f, 1.0f, float(z + 1) * 0.1f));
                d->addTriangle(a, b, c);
                d->addTriangle(b, e, c);
            }
        scene.addMesh(mesh);
        exploder = new oxCExploder;
        exploder->setFragmentation(500);
        exploder->setCollisionMode(OX_EXPLODER_BOUNCE);
        exploder->setMaxRebounds(1000);
        exploder->setLifetime(10.0f);
        exploder->setDensity(2.0f);
        scene.addChild(exploder);
        auto* object = new oxCObject;
        object->addPart(mesh, material);
        exploder->addChild(object);
        oxCAnimator::setTime(0.0f, true);
        scene.update();
    }
};

void BM_FragmentAModelOf5000Faces(benchmark::State& state) {
    Driver driver;
    auto wreck = std::make_unique<Wreck>();
    int pieces = 0;
    for (auto _ : state) {
        oxCPhysicsFragmentCloud cloud;
        cloud.setExploder(wreck->exploder);
        cloud.generate();
        pieces = cloud.getSize();
        cloud.setExploder(nullptr);
    }
    state.counters["pieces"] = pieces;
}
BENCHMARK(BM_FragmentAModelOf5000Faces)->Unit(benchmark::kMillisecond);

void BM_FiveSecondsOfDebris(benchmark::State& state) {
    Driver driver;
    auto wreck = std::make_unique<Wreck>();
    int left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        oxCAnimator::setTime(0.0f, true);
        wreck->exploder->detonate();
        wreck->scene.update(); // the blast: the pieces are made
        state.ResumeTiming();
        for (int frame = 1; frame <= 150; ++frame) {
            oxCAnimator::setTime(float(frame) / 30.0f, false);
            wreck->scene.update();
        }
        left = wreck->exploder->getActiveFragments();
    }
    state.counters["pieces after 5 s"] = left;
}
BENCHMARK(BM_FiveSecondsOfDebris)->Unit(benchmark::kMillisecond);

} // namespace
