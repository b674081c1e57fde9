// Drawn objects a frame: setPosition and getScreenRect of 5,000 objects whose models are
// instances of a shipped model in the engine's database, the front end open on the real driver
// offscreen with the staged data. Absolute figures; run by hand from build/.
#include "catalogue/objinfo.h"
#include "oxcamera.h"
#include "oxscene.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/modelcache.h"
#include "tests/support/records.h"
#include "tests/support/stagedfrontend.h"
#include "world/drawnobj.h"
#include "world/gameobject.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kObjects = 5000;
constexpr int kType = 10;

// The leaf the bench makes: a drawn object and nothing more.
class benchObject : public drawnObj {
  public:
    benchObject() : drawnObj(kType, 8) {}
};

// Holds the vectors that own the objects and their links. The nodes refer to the links by raw
// address, so `links` must neither be resized nor freed while the objects are in use.
struct World {
    std::vector<std::unique_ptr<benchObject>> objects;
    std::vector<objNodeLink> links;
    oxCCamera* camera = nullptr;
};

// The first call builds the world and later calls return the same pointer, so both benchmarks work
// on one set of objects and the front end is not opened again for it.
World* openWorld() {
    static World* world = nullptr;
    if (world)
        return world;
    if (!jxtest::openStagedFrontEnd("jx drawn object bench"))
        return nullptr;
    preloadRecord record{kType, {}};
    // Copying one byte less than the field holds keeps the zero that the empty initialiser put at
    // its end, so the name stays terminated.
    std::strncpy(record.file, "tank.oxs", sizeof record.file - 1);
    if (!the3dEngine->loadModelSlot(record, true))
        return nullptr;
    jxtest::placeRecord(kType).size = objsize(3.6f, 2.3f, 5.4f);
    world = new World;
    world->camera = new oxCCamera;
    world->camera->setFieldOfView(60);
    world->camera->setRotation(oxCVector3d(35, 20, 0), OX_TRANSFORM_SET);
    the3dEngine->scene->addChild(world->camera);
    the3dEngine->scene->selectCamera(world->camera);
    // Sized in full before the loop because each node keeps the address of its element; growing
    // the vector later would move the elements.
    world->links.resize(kObjects);
    for (int i = 0; i < kObjects; ++i) {
        world->objects.push_back(std::make_unique<benchObject>());
        oxCNode* node = world->objects.back()->node;
        if (!node)
            return nullptr;
        // Made-up screen data that varies by index: object 750 gets x 110, y 270 and depth 0.06.
        objNodeLink& link = world->links[size_t(i)];
        link.onScreen = 1;
        link.screenX = int16_t(i % 640);
        link.screenY = int16_t(i % 480);
        link.depth = 0.01f + float(i % 100) * 0.001f;
        node->setData(uintptr_t(&link), 0);
    }
    return world;
}

void BM_SetPosition(benchmark::State& state) {
    World* world = openWorld();
    if (!world) {
        state.SkipWithError("the front end or the model could not be opened on the staged data");
        return;
    }
    float t = 0.0f;
    for (auto _ : state) {
        // The growing offset gives every object a new position each frame. Rows hold 256 objects,
        // so object 300 goes to x 44 + t, z 12 + t.
        t += 0.25f;
        for (int i = 0; i < kObjects; ++i)
            world->objects[size_t(i)]->setPosition(float(i % 256) + t, 1.0f,
                                                   float(i / 256) * 12.0f + t);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

// Rectangles are taken wherever the objects stand: where BM_SetPosition left them if it ran
// earlier in the process, otherwise where they were constructed.
void BM_GetScreenRect(benchmark::State& state) {
    World* world = openWorld();
    if (!world) {
        state.SkipWithError("the front end or the model could not be opened on the staged data");
        return;
    }
    int64_t sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < kObjects; ++i) {
            rect r;
            world->objects[size_t(i)]->getScreenRect(r);
            sum += r.width;
        }
        // Using the summed widths keeps the compiler from dropping the work as unused.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

BENCHMARK(BM_SetPosition)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetScreenRect)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
