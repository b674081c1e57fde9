// The terrain's frame through this driver, loaded as the engine loads it (the render device
// opens the staged module). A map of rolling
// hills with a flooded basin is seen from 20 camera poses as a player's camera sees it (30 units
// up, looking down at 45 degrees towards the middle, from a circle round it), one pose per
// iteration in turn:
// - BM_TerrainRenderBegin/N: the frame's level-of-detail mesh alone (renderBegin), at N = 128
//   and 256, with the vertices and fans of the frames (averages);
// - BM_TerrainFrame/R at N = 128: a whole frame (renderBegin, land, water, fog and markers, the
//   device finishing it), R = 0 with the map's own resolution, R = 1 with every block refined
//   (a huge minimum resolution), side by side.
// - BM_ComplexShadow: one 64 x 64 complex shadow texture (one blur pass) of a sphere of 2,000
//   triangles, generated from its mesh list through this driver's images (absolute);
// - BM_SceneFrameShadows/S at N = 128: the scene's whole frame with 200 objects, S = 0 without
//   a shadow-casting light, S = 1 with one (every object records its shadow on the terrain,
//   which draws them), side by side.
// Runs headless (SDL's offscreen driver, software OpenGL).
#include "gfxtesthooks.h"
#include "oxanimator.h"
#include "oxcamera.h"
#include "oxdx8context.h"
#include "oxdx8viewport.h"
#include "oxlight.h"
#include "oxmap.h"
#include "oxmaterial.h"
#include "oxmesh.h"
#include "oxmeshbuilder.h"
#include "oxobject.h"
#include "oxrenderdevice.h"
#include "oxscene.h"
#include "oxshadow.h"
#include "winwindow.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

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
            std::fprintf(stderr, "no driver or device: %s\n", winLastError());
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

void BM_ComplexShadow(benchmark::State& state) {
    TerrainScene s(16);
    auto* sun = new oxCLight;
    s.scene->addChild(sun);
    sun->setType(OX_LIGHT_DIRECTIONAL);
    sun->setRotation(oxCVector3d(55.0f, 30.0f, 0.0f), OX_TRANSFORM_SET);
    oxCShadow::setSunLight(nullptr);
    oxCMesh* ball = oxCMeshBuilder::sphere(2.0f, 40, 26, false, false, 1.0f, 1.0f, false);
    oxCMaterial* paint = s.scene->createMaterial();
    s.scene->addMesh(ball);
    s.scene->addMaterial(paint);
    const int triangles = ball->getDeviceMesh()->getFaceCount();
    oxCShadow shadow;
    shadow.setShadowMode(oxSHADOW_COMPLEX);
    shadow.setParams(64, 64, 150, 1);
    oxCMatrix4d world;
    world.translation(oxCVector3d(8.0f, 5.0f, 8.0f));
    for (auto _ : state) {
        shadow.beginMeshList(s.scene.get(), oxCBox3d(-2, -2, -2, 2, 2, 2), world);
        shadow.insertMesh(ball, paint, nullptr);
        benchmark::DoNotOptimize(shadow.getTexture());
    }
    if (!shadow.getTexture())
        state.SkipWithError("no shadow texture");
    state.SetLabel(std::to_string(triangles) + " triangles");
    oxCShadow::setSunLight(nullptr);
}
BENCHMARK(BM_ComplexShadow)->Unit(benchmark::kMillisecond);

void BM_SceneFrameShadows(benchmark::State& state) {
    TerrainScene s(128);
    s.scene->setGridMode(OX_GRID_OFF);
    auto* sun = new oxCLight;
    s.scene->addChild(sun);
    sun->setType(OX_LIGHT_DIRECTIONAL);
    sun->setRotation(oxCVector3d(55.0f, 30.0f, 0.0f), OX_TRANSFORM_SET);
    if (state.range(0) == 1)
        sun->setFlag(OX_LIGHT_SHADOW);
    oxCMesh* box = oxCMeshBuilder::box(1.5f, 2.0f, 1.5f, false, 1.0f, 1.0f, 1, 1, 1);
    oxCMaterial* paint = s.scene->createMaterial();
    paint->setShadingMode(OX_SHADING_GOURAUD);
    s.scene->addMesh(box);
    s.scene->addMaterial(paint);
    // 200 objects on a 20 x 10 grid round the middle of the map, standing on the ground.
    for (int i = 0; i < 200; ++i) {
        auto* o = new oxCObject;
        s.scene->addChild(o);
        o->addPart(box, paint);
        const float x = 34.0f + 3.0f * float(i % 20), z = 49.0f + 3.0f * float(i / 20);
        o->setTranslation(oxCVector3d(x, s.map->getInterpolatedHeight(x, z, false) + 1.0f, z),
                          OX_TRANSFORM_SET);
    }
    s.scene->update();
    // The shadow textures are made at their first frame and kept: the loop measures the frames
    // that follow.
    for (int p = 0; p < kPoses; ++p) {
        s.pose(p);
        s.ctx->beginFrame();
        s.ctx->selectViewport(s.viewport);
        s.scene->render(s.ctx);
        s.ctx->endFrame();
    }
    int i = 0;
    for (auto _ : state) {
        s.pose(i++ % kPoses);
        s.ctx->beginFrame();
        s.ctx->selectViewport(s.viewport);
        s.scene->render(s.ctx);
        s.sync();
        s.ctx->endFrame();
    }
}
BENCHMARK(BM_SceneFrameShadows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
