// The weather centre's lightning storm with 128 points (absolute figure): one step of the strike
// as the update runs it, its three fading segment lists aged from the earlier steps, on an open
// map without a render context (the draws, the segments and the triangles kept for the render
// pass are made all the same). The game clock stands still, so the strike's first bolt is the
// living one of every step and the strike never ends.
#include "buildings/weathercent.h"
#include "catalogue/builtin.h"
#include "catalogue/objinfo.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "shell/attributemap.h"
#include "shell/gametime.h"
#include "world/combat.h"
#include "world/objecthandler.h"
#include "world/objectmap.h"

#include <benchmark/benchmark.h>

#include <vector>

#include "oxlockstep.h"

namespace {

constexpr int kSide = 256;

struct weatherField {
    weatherField() {
        if (!objectInfoTable[10])
            installBuiltInCatalogue();
        cells.assign(size_t(kSide) * kSide, attributeMap::kLand);
        attributeMap::cells = cells.data();
        attributeMap::mapSide = kSide;
        theObjectMap = new ObjectMap(16, float(kSide));
        theObjectHandler = new jxCObjectHandler();
        neutral = cJxGamePlayers::addPlayer(0, 0, 8);
        owner = cJxGamePlayers::addPlayer(1, 0, 2);
        cJxGamePlayers::setLocalPlayer(owner->getPlayerNumber());
        gameClock.init();
    }
    ~weatherField() {
        delete theObjectHandler;
        theObjectHandler = nullptr;
        for (player* p : {owner, neutral}) {
            cJxGamePlayers::removePlayer(p);
            delete p;
        }
        cJxGamePlayers::setLocalPlayer(0);
        delete theObjectMap;
        theObjectMap = nullptr;
        attributeMap::cells = nullptr;
        attributeMap::mapSide = 0;
    }
    std::vector<uint32_t> cells;
    player* neutral = nullptr;
    player* owner = nullptr;
};

void BM_LightningStepWith128Points(benchmark::State& state) {
    weatherField field;
    objectInfo* record = objectInfoTable[weatherCentre::kWeaponRecord];
    const int oldShots = record->getNumShots(0);
    record->setNumShots(weatherCentre::kMaxPoints, 0);
    auto* centre = new weatherCentre(objpos(100.5f, 0.0f, 100.5f), field.owner);
    field.owner->storeObject(centre);
    centre->update();
    centre->combat->weaponMount[0] = weatherCentre::kLightning;
    centre->beginStrike(objpos(140.0f, 0.0f, 140.0f));
    centre->update();
    for (auto _ : state) {
        centre->strikeMode = weatherCentre::kLightning;
        centre->attackState();
        benchmark::DoNotOptimize(centre->newestSegments.count);
    }
    state.counters["segments"] = double(centre->middleSegments.count) / 2.0;
    record->setNumShots(oldShots, 0);
}

} // namespace

BENCHMARK(BM_LightningStepWith128Points);
