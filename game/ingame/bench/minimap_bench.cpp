// The minimap's frame and the path markers, run by hand from build/:
// - BM_MinimapUpdate/64 and /1024: one running frame of the minimap through the real driver
//   offscreen: 1,024 objects noted (64 Radars of the local player and 960 enemy units spread over
//   the map), then the update redrawing the overlay. With 1024 the enemy units are mobile radars,
//   so each enemy entry's visibility scan runs over 1,024 sources instead of 64 (side by side,
//   for their ratio; the first is asked to stay under 0.5 ms);
// - BM_PathMarkers50x12: 50 groups of 12 units laid out as marker loops (absolute).
#include "buildings/sharedtextures.h"
#include "ingame/minimap.h"
#include "ingame/pathmarkers.h"
#include "players/player.h"
#include "shell/bench/benchfrontend.h"
#include "shell/c3dengine.h"
#include "tests/support/playertable.h"
#include "tests/support/testsob.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kObjects = 1024;
constexpr int kOwnRadars = 64;
constexpr int kRadarBuilding = 32;
constexpr int kMobileRadar = 17;
constexpr int kTank = 12;

// A unit or building of the bench: a radar when asked, working.
class benchObject : public jxtest::testSob {
  public:
    benchObject(player* owner, int type, float x, float z, bool radar)
        : testSob(owner, type), radar(radar) {
        position = objpos(x, 0.0f, z);
        state = GS_WORK;
        owner->storeObject(this);
    }
    bool isRadar() override { return radar; }
    float getVisibleRange() override { return 10.0f; }
    bool radar;
};

// A player's colour gives at most 4096 / 9 handles: the enemy objects are spread over three
// enemy players.
struct benchGame {
    player* own = nullptr;
    player* enemies[3] = {};
};

benchGame* openGame() {
    static benchGame* game = []() -> benchGame* {
        if (!openBenchFrontEnd() || !the3dEngine || !the3dEngine->scene)
            return nullptr;
        auto* g = new benchGame();
        jxtest::playingPlayerAt(0, 0);
        g->own = jxtest::localPlayerAt(1);
        for (int i = 0; i < 3; ++i)
            if (!(g->enemies[i] = jxtest::playingPlayerAt(2 + i, 2)))
                return nullptr;
        if (!g->own)
            return nullptr;
        loadSharedTextures(the3dEngine->scene);
        GAME_STATE = GAME_RUNNING;
        return g;
    }();
    return game;
}

void BM_MinimapUpdate(benchmark::State& state) {
    benchGame* game = openGame();
    if (!game || !minimap::overlayTexture()) {
        state.SkipWithError("the front end or the overlay texture is missing");
        return;
    }
    const bool enemyRadars = state.range(0) > kOwnRadars;
    std::vector<std::unique_ptr<benchObject>> objects;
    for (int i = 0; i < kObjects; ++i) {
        const float x = float(8 + (i * 37) % 240), z = float(8 + (i * 91) % 240);
        if (i < kOwnRadars)
            objects.push_back(std::make_unique<benchObject>(game->own, kRadarBuilding, x, z, true));
        else
            objects.push_back(std::make_unique<benchObject>(
                game->enemies[i % 3], enemyRadars ? kMobileRadar : kTank, x, z, enemyRadars));
    }
    minimap map;
    map.scaleX = map.scaleZ = 0.5f;
    int sources = 0;
    for (auto _ : state) {
        for (auto& o : objects)
            map.updateObject(o.get(), 0);
        sources = map.radarCount;
        map.update();
    }
    state.counters["sources"] = double(sources);
    state.counters["entries"] = double(kObjects);
    minimap::hasRadar = false;
}
BENCHMARK(BM_MinimapUpdate)->Arg(kOwnRadars)->Arg(kObjects)->Unit(benchmark::kMicrosecond);

void BM_PathMarkers50x12(benchmark::State& state) {
    benchGame* game = openGame();
    if (!game) {
        state.SkipWithError("the front end did not open");
        return;
    }
    std::vector<std::unique_ptr<benchObject>> units;
    for (int i = 0; i < 50 * 12; ++i)
        units.push_back(std::make_unique<benchObject>(
            game->enemies[i % 3], kTank, float(10 + i % 200), float(10 + i / 3), false));
    for (auto _ : state) {
        for (int g = 0; g < 50; ++g) {
            oxCList<commandObj*>* group = addPathMarkerGroup();
            for (int k = 0; k < 12; ++k) {
                benchObject* u = units[size_t(g * 12 + k)].get();
                group->add(u);
                u->markerGroup = group;
            }
        }
        updatePathMarkers();
    }
    clearPathMarkers();
    state.counters["groups"] = 50;
}
BENCHMARK(BM_PathMarkers50x12)->Unit(benchmark::kMicrosecond);

} // namespace
