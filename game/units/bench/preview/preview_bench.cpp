// The construction robot's building preview, one call per iteration as the pointer makes it every
// frame: a Wall Tower job with a chain of 15 posts (the next post snapped, 15 alignment tests, the
// strips and their cost, the model placed, the footprint judged, the name queued), the front end
// open on the real driver offscreen with the staged data and the shipped tuning values. Absolute
// figures; run by hand from build/.
#include "catalogue/objinfo.h"
#include "catalogue/options.h"
#include "ingame/mouse3d.h"
#include "ingame/mousep.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "players/territory.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/modelcache.h"
#include "tests/support/landmap.h"
#include "tests/support/stagedfrontend.h"
#include "units/const_rob.h"
#include "world/objecthandler.h"
#include "world/objectmap.h"

#include "oxrendercontext.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

constexpr int kSide = 64;
constexpr int32_t kWallTower = 39;
constexpr int kPosts = 15;

// The game's pointer, over the ground point the benchmark gives it.
struct groundPointer : cMouse3d {
    void getGroundPoint(objpos& out) const override { out = ground; }
    void pick(objpos& out) override { out = ground; }
    objpos ground;
};

struct World {
    jxtest::landMap land{kSide};
    groundPointer pointer;
    constRob* robot = nullptr;
};

bool loadSlot(int slot, const char* file) {
    preloadRecord record{slot, {}};
    std::strncpy(record.file, file, sizeof record.file - 1);
    return the3dEngine->loadModelSlot(record, true);
}

World* openWorld() {
    static World* world = nullptr;
    if (world)
        return world;
    if (!jxtest::openStagedFrontEnd("jx building preview bench"))
        return nullptr;
    theGateway.loadFonts();
    theTuning = new options();
    theTuning->loadAndApply();
    if (!loadSlot(constRob::kType, "aconst_b.oxs") || !loadSlot(kWallTower, "radar.oxs"))
        return nullptr;
    world = new World;
    the3dEngine->gridSize[0] = the3dEngine->gridSize[1] = the3dEngine->gridSize[2] = kSide;
    attributeMap::playArea = oxCBox2d(0.0f, 0.0f, float(kSide), float(kSide));
    theObjectMap = new ObjectMap(16, float(kSide));
    theObjectHandler = new jxCObjectHandler();
    // Slot 0 is the neutral player's; the robot's owner plays in slot 1.
    cJxGamePlayers::addPlayer(0, 0, 8);
    player* owner = cJxGamePlayers::addPlayer(1, 0, 2);
    if (!owner)
        return nullptr;
    cJxGamePlayers::setLocalPlayer(owner->getPlayerNumber());
    new territory(objpos(0, 0, 0), objpos(float(kSide), 0, float(kSide)), owner->getPlayerNumber(),
                  objpos(4, 0, 60));
    GAME_STATE = GAME_RUNNING;
    activePointer = &world->pointer;
    world->robot = new constRob(objpos(10, 0, 10), owner);
    constRob& r = *world->robot;
    r.buildJob = r.jobType = kWallTower;
    // An open chain winding over the land in steps of two and four, every turn square.
    float x = 20.0f, z = 20.0f;
    for (int i = 0; i < kPosts; ++i) {
        r.posts[i].position = objpos(x, 0.0f, z);
        if (i % 4 == 0)
            x += 4.0f;
        else if (i % 4 == 1)
            z += 2.0f;
        else if (i % 4 == 2)
            x += 2.0f;
        else
            z += 2.0f;
    }
    r.postCount = kPosts;
    r.wallMode = 1;
    r.placementDone = 0;
    // The pointer beyond the last post, in line with several earlier ones.
    world->pointer.ground = objpos(x + 3.2f, 0.0f, z + 3.1f);
    return world;
}

void BM_PlacementPreviewFifteenPosts(benchmark::State& state) {
    World* world = openWorld();
    if (!world) {
        state.SkipWithError("the front end or the models could not be opened on the staged data");
        return;
    }
    renderContext->beginFrame();
    int64_t allowedCount = 0;
    for (auto _ : state) {
        bool allowed = false;
        benchmark::DoNotOptimize(world->robot->updatePlacementPreview(allowed));
        allowedCount += allowed ? 1 : 0;
        // The frame's text queue is emptied as each frame's drawing empties it.
        theGateway.flushTextQueue();
    }
    renderContext->endFrame();
    state.counters["allowed"] = double(allowedCount) / double(state.iterations());
}

BENCHMARK(BM_PlacementPreviewFifteenPosts)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
