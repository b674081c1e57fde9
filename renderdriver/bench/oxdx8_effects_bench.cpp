// The weather and the trails through this driver, loaded as the engine loads it (the render
// device opens the staged module), one frame
// per iteration at 25 frames per second on the animation clock:
// - BM_WeatherFrame: 1,000 rain particles updated and drawn (one device particle call), with
//   the frame's begin and end; BM_WeatherUpdate: the update alone.
// - BM_TrailFrame: 200 moving carriers, each with a trail generator of 8 free ribbon samples,
//   updated through the scene and drawn by its trail pass, with the frame's begin and end;
//   BM_TrailUpdate: the scene update alone (the pass is drawn outside the timing).
// Runs headless (SDL's offscreen driver, software OpenGL).
#include "gfxtesthooks.h"
#include "oxanimator.h"
#include "oxcamera.h"
#include "oximage.h"
#include "oxrenderdevice.h"
#include "oxscene.h"
#include "oxtexture.h"
#include "oxtrailgenerator.h"
#include "oxviewport.h"
#include "oxweather.h"
#include "winwindow.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 25.0f;
constexpr int kTrails = 200;

// A carrier that moves its trail: a plain node.
class Carrier : public oxCNode {
  public:
    ~Carrier() override { deleteChildren(); }
    oxNodeType getNodeType() override { return OX_NODE_TYPE_GROUP; }
    bool isAnimated() override { return false; }
    const char* getTypeString() override { return "group"; }
    void render(oxCRenderContext* ctx) override {
        if (beginRender(ctx))
            renderChildren(ctx);
    }
    void update() override { updateChildren(); }
};

struct EffectsScene {
    EffectsScene() {
        gfxTestSetAdapters({gfxTestDefaultAdapter()});
        oxCAnimator::setTime(0.0f, true);
        window = winCreate("effects bench", 640, 480);
        device = std::make_unique<oxCRenderDevice>();
        ctx = device->createContext(0);
        if (!window || !ctx || !ctx->open(window, 640, 480, 3, true, 640, 480)) {
            std::fprintf(stderr, "no driver or device: %s\n", winLastError());
            std::exit(1);
        }
        viewport = ctx->createViewport("camera");
        scene = std::make_unique<oxCScene>();
        camera = new oxCCamera;
        camera->setFarZ(500.0f);
        scene->addChild(camera);
        scene->selectCamera(camera);

        // One soft white texture for the rain and the trails.
        oxCImage* image = ctx->createImage(oxCName("soft"));
        image->convert(OX_PIXEL_A8R8G8B8, nullptr);
        image->setSize(32, 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                image->setPixel(x, y, oxCColour(255, 255, 255, (x * 8) % 256));
        texture = scene->createTexture();
        texture->load(image, false);
        scene->addTexture(texture);
        ctx->destroyImage(image);

        weather = new oxCWeatherSystem;
        camera->addChild(weather);
        weather->setTexture(texture);
        weather->setRenderMode(OX_WEATHER_TEXTURED);
        weather->setSize(0.05f);
        weather->setVelocity(oxCVector3d(0.5f, -6.0f, 0.25f));
        weather->setVariation(20.0f);
        weather->setParticleCount(1000);

        for (int i = 0; i < kTrails; ++i) {
            auto* carrier = new Carrier;
            scene->addChild(carrier);
            carrier->setTranslation(
                oxCVector3d(float(i % 20) * 4.0f - 40.0f, float(i / 20) * 2.0f - 10.0f, 60.0f),
                OX_TRANSFORM_SET);
            auto* trail = new oxCTrailGenerator;
            carrier->addChild(trail);
            trail->setTexture(texture);
            trail->setFlag(OX_TRAIL_RIBBON | OX_TRAIL_FADE);
            trail->setNumSamples(8);
            trail->setLifetime(0.0f);
            trail->setSampleRate(25.0f);
            trail->setScale(oxCVector3d(0.3f, 1.0f, 1.0f), OX_TRANSFORM_SET);
            carriers.push_back(carrier);
        }
    }
    ~EffectsScene() {
        scene.reset();
        ctx->close();
        device->destroyContext(0);
        winDestroy(window);
    }

    void tick() {
        ++frame;
        oxCAnimator::setTime(float(frame) * kFrame, false);
    }
    // Every carrier moves on a little circle of its own.
    void moveCarriers() {
        const float a = float(frame) * 0.2f;
        for (size_t i = 0; i < carriers.size(); ++i)
            carriers[i]->setTranslation(
                oxCVector3d(0.3f * std::cos(a + float(i)), 0.0f, 0.3f * std::sin(a + float(i))),
                OX_TRANSFORM_ADD);
    }
    void beginFrame() {
        ctx->beginFrame();
        ctx->selectViewport(viewport);
        camera->copyToViewport(viewport);
        viewport->setViewMatrix(camera->getGlobalInverse());
        viewport->resetWorldMatrix();
        ctx->setClipping(1, 255);
    }

    winWindow* window = nullptr;
    std::unique_ptr<oxCRenderDevice> device;
    oxCRenderContext* ctx = nullptr;
    oxCViewport* viewport = nullptr;
    std::unique_ptr<oxCScene> scene;
    oxCCamera* camera = nullptr;
    oxCTexture* texture = nullptr;
    oxCWeatherSystem* weather = nullptr;
    std::vector<Carrier*> carriers;
    int frame = 0;
};

EffectsScene& effects() {
    static EffectsScene s;
    return s;
}

void BM_WeatherUpdate(benchmark::State& state) {
    EffectsScene& s = effects();
    for (auto _ : state) {
        s.tick();
        s.weather->update();
    }
    state.counters["particles"] = float(s.weather->getNumParticles());
}
BENCHMARK(BM_WeatherUpdate)->Unit(benchmark::kMicrosecond);

void BM_WeatherFrame(benchmark::State& state) {
    EffectsScene& s = effects();
    for (auto _ : state) {
        s.tick();
        s.weather->update();
        s.beginFrame();
        s.ctx->pushState(OX_STATE_WORLD_MATRIX | OX_STATE_CLIPPING);
        s.weather->render(s.ctx);
        s.ctx->popState();
        s.ctx->endFrame();
    }
    state.counters["particles"] = float(s.weather->getNumParticles());
}
BENCHMARK(BM_WeatherFrame)->Unit(benchmark::kMillisecond);

void BM_TrailUpdate(benchmark::State& state) {
    EffectsScene& s = effects();
    s.weather->setOption(OX_NODE_HIDDEN);
    for (auto _ : state) {
        s.tick();
        s.moveCarriers();
        s.scene->update();
        state.PauseTiming(); // the trail pass, drawn once a frame, is not measured here
        s.beginFrame();
        s.scene->renderTrails(s.ctx);
        s.ctx->endFrame();
        state.ResumeTiming();
    }
    int samples = 0;
    for (Carrier* c : s.carriers)
        samples += static_cast<oxCTrailGenerator*>(c->getFirstChild())->getActiveTrails();
    state.counters["samples"] = float(samples);
}
BENCHMARK(BM_TrailUpdate)->Unit(benchmark::kMicrosecond);

void BM_TrailFrame(benchmark::State& state) {
    EffectsScene& s = effects();
    s.weather->setOption(OX_NODE_HIDDEN);
    for (auto _ : state) {
        s.tick();
        s.moveCarriers();
        s.scene->update();
        s.beginFrame();
        s.scene->renderTrails(s.ctx);
        s.ctx->endFrame();
    }
    int samples = 0;
    for (Carrier* c : s.carriers)
        samples += static_cast<oxCTrailGenerator*>(c->getFirstChild())->getActiveTrails();
    state.counters["samples"] = float(samples);
}
BENCHMARK(BM_TrailFrame)->Unit(benchmark::kMillisecond);

} // namespace
