// The terrain's frame through this driver, loaded as the engine loads it (the render device
// opens the module; run with JX_MODULE_DIR pointing at the stage's bin folder). A map of rolling
// hills with a flooded basin is seen from 20 camera poses as a player's camera sees it (30 units
// up, looking down at 45 degrees towards the middle, from a circle round it), one pose per
// iteration in turn:
// - BM_TerrainRenderBegin/N: the frame's level-of-detail mesh alone (renderBegin), at N = 128
//   and 256, with the vertices and fans of the frames (averages);
// - BM_TerrainFrame/R at N = 128: a whole frame (renderBegin, land, water, fog and markers, the
//   device finishing it), R = 0 with the map's own resolution, R = 1 with every block refined
//   (a huge minimum resolution), side by side.
// Runs headless (SDL's offscreen driver, software OpenGL).
#include "gfxtesthooks.h"
#include "oxanimator.h"
#include "oxcamera.h"
#include "oxdx8context.h"
#include "oxdx8viewport.h"
#include "oxmap.h"
#include "oxrenderdevice.h"
#include "oxscene.h"
#include "winwindow.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kPoses = 20;

// The frame's sizes, read from the map.
class BenchMap : public oxCMap {
  public:
    int vertices() const { return vertex_count; }
    int fans() const {
        int n = 0;
        for (int at = 0; fan_store[size_t(at)] != 0; at += fan_store[size_t(at)] + 2)
            ++n;
        return n;
    }
};

struct TerrainScene {
    explicit TerrainScene(int n) : grid(n) {
        gfxTestSetAdapters({gfxTestDefaultAdapter()});
        oxCAnimator::setTime(0.0f, true); // no present at the frame end
        window = winCreate("terrain bench", 640, 480);
        device = std::make_unique<oxCRenderDevice>();
        ctx = device->createContext(0);
        if (!window || !ctx || !ctx->open(window, 640, 480, 3, true, 640, 480)) {
            std::fprintf(stderr, "no driver or device (JX_MODULE_DIR?): %s\n", winLastError());
            std::exit(1);
        }
        viewport = static_cast<oxCDX8Viewport*>(ctx->createViewport("camera"));
        scene = std::make_unique<oxCScene>();
        camera = new oxCCamera;
        camera->setFarZ(1000.0f);
        scene->addChild(camera);
        scene->selectCamera(camera);
        map = new BenchMap;
        scene->addChild(map);
        map->setGridDim(n, false);
        map->setHeightScale(0.02f);
        for (int z = 0; z <= n; ++z) {
            for (int x = 0; x <= n; ++x) {
                const float u = float(x) / float(n) * 6.2831853f;
                const float v = float(z) / float(n) * 6.2831853f;
                const float h = 320.0f + 220.0f * std::sin(u * 1.3f) * std::cos(v * 0.9f) +
                                140.0f * std::sin(1.7f * v + 0.6f * u) +
                                60.0f * std::cos(3.1f * u - 2.3f * v);
                map->setPointHeight(x, z, int(h));
                map->setPointWater(x, z, false);
                map->setPointBlend(OX_MAP_LAYER_LAND2, x, z, h > 400 ? 255 : 0);
            }
        }
        map->setWaterHeight(150);
        map->addWater(n / 4, n / 2);
        map->showLayer(OX_MAP_LAYER_FOG, true);
        map->showLayer(OX_MAP_LAYER_MARKERS, true);
        map->update();
    }
    ~TerrainScene() {
        scene.reset();
        ctx->close();
        device->destroyContext(0);
        device.reset();
        winDestroy(window);
    }

    // Pose i: 0.35 N from the map's middle on a circle, 30 units up, looking down at 45
    // degrees towards the middle.
    void pose(int i) {
        const float a = float(i) / float(kPoses) * 6.2831853f;
        const float r = 0.35f * float(grid), c = 0.5f * float(grid);
        camera->setTranslation(oxCVector3d(c - r * std::sin(a), 30.0f, c - r * std::cos(a)),
                               OX_TRANSFORM_SET);
        camera->setRotation(oxCVector3d(45.0f, a * 57.29578f, 0.0f), OX_TRANSFORM_SET);
    }
    void beginFrame() {
        ctx->beginFrame();
        ctx->selectViewport(viewport);
        camera->copyToViewport(viewport);
        viewport->setViewMatrix(camera->getGlobalInverse());
        viewport->resetWorldMatrix();
        scene->createLightList();
    }
    void endFrame() {
        scene->destroyLightList();
        ctx->endFrame();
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

    int grid;
    winWindow* window = nullptr;
    std::unique_ptr<oxCRenderDevice> device;
    oxCRenderContext* ctx = nullptr;
    oxCDX8Viewport* viewport = nullptr;
    std::unique_ptr<oxCScene> scene;
    oxCCamera* camera = nullptr;
    BenchMap* map = nullptr;
};

void BM_TerrainRenderBegin(benchmark::State& state) {
    TerrainScene s(int(state.range(0)));
    double vertices = 0.0, fans = 0.0;
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.pose(i++ % kPoses);
        s.beginFrame();
        state.ResumeTiming();
        s.map->renderBegin(s.ctx);
        state.PauseTiming();
        vertices += s.map->vertices();
        fans += s.map->fans();
        s.endFrame();
        state.ResumeTiming();
    }
    state.counters["vertices"] = vertices / double(state.iterations());
    state.counters["fans"] = fans / double(state.iterations());
}
BENCHMARK(BM_TerrainRenderBegin)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);

void BM_TerrainFrame(benchmark::State& state) {
    TerrainScene s(128);
    if (state.range(0) == 1) {
        s.map->setMinimumGlobalRes(1e9f); // every block refined
        s.map->update();
    }
    double vertices = 0.0;
    int i = 0;
    for (auto _ : state) {
        s.pose(i++ % kPoses);
        s.beginFrame();
        s.map->renderBegin(s.ctx);
        s.map->renderLand();
        s.map->renderWater();
        s.map->adjustForFogAndMarkers();
        s.map->renderFogAndMarkers();
        s.map->renderEnd(s.ctx);
        s.sync();
        vertices += s.map->vertices();
        s.endFrame();
    }
    state.counters["vertices"] = vertices / double(state.iterations());
}
BENCHMARK(BM_TerrainFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
