// The pickups' work (absolute figures): one frame of the random pickup spawner over 256 territory
// flags with 8 pickups and 3 vacated places standing, each frame searching every flag against
// them and making one pickup (taken away again outside the timing); and one frame of 100 lying
// pickups' update, each with a body and an item node.
#include "buildings/powerup.h"
#include "catalogue/builtin.h"
#include "catalogue/objinfo.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "players/territory.h"
#include "shell/attributemap.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "world/objecthandler.h"
#include "world/objectmap.h"
#include "world/tflag.h"

#include "oxgroup.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "oxlockstep.h"

namespace {

constexpr int kSide = 256;

struct pickupField {
    pickupField() {
        if (!objectInfoTable[10])
            installBuiltInCatalogue();
        cells.assign(size_t(kSide) * kSide, attributeMap::kLand);
        attributeMap::cells = cells.data();
        attributeMap::mapSide = kSide;
        savedArea = attributeMap::playArea;
        attributeMap::playArea = oxCBox2d(0.0f, 0.0f, float(kSide), float(kSide));
        theObjectMap = new ObjectMap(16, float(kSide));
        theObjectHandler = new jxCObjectHandler();
        neutral = cJxGamePlayers::addPlayer(0, 0, 8);
        owner = cJxGamePlayers::addPlayer(1, 0, 2);
        cJxGamePlayers::setLocalPlayer(owner->getPlayerNumber());
        gameClock.init();
        resetPickups();
    }
    ~pickupField() {
        // The nodes are the field's: no object gives them back.
        for (auto* e = theObjectHandler->first(); e != theObjectHandler->end(); e = e->next)
            if (e->object)
                e->object->node = nullptr;
        delete theObjectHandler;
        theObjectHandler = nullptr;
        terrFlag::flagList.clear();
        numTerritories = 0;
        resetPickups();
        for (player* p : {owner, neutral}) {
            cJxGamePlayers::removePlayer(p);
            delete p;
        }
        cJxGamePlayers::setLocalPlayer(0);
        delete theObjectMap;
        theObjectMap = nullptr;
        attributeMap::cells = nullptr;
        attributeMap::mapSide = 0;
        attributeMap::playArea = savedArea;
    }
    // A node of the field at the position, with an item node below it when asked.
    oxCNode* body(float x, float z, bool item) {
        nodes.push_back(std::make_unique<oxCGroup>());
        oxCNode* n = nodes.back().get();
        n->setTranslation(oxCVector3d(x, 0.0f, z), OX_TRANSFORM_SET);
        if (item) {
            auto* child = new oxCGroup();
            child->rename(oxCName("poweritem"));
            n->addChild(child);
        }
        return n;
    }
    std::vector<uint32_t> cells;
    std::vector<std::unique_ptr<oxCGroup>> nodes;
    oxCBox2d savedArea;
    player* neutral = nullptr;
    player* owner = nullptr;
};

objpos flagPlace(int i) {
    return objpos(8.5f + 16.0f * float(i % 16), 0.0f, 8.5f + 16.0f * float(i / 16));
}

} // namespace

void BM_PickupSpawnerOver256Flags(benchmark::State& state) {
    pickupField f;
    for (int i = 0; i < MAX_TERRITORIES; ++i) {
        auto* flag = new terrFlag(flagPlace(i), f.neutral);
        flag->node = f.body(flagPlace(i).x, flagPlace(i).z, false);
    }
    terrFlag::buildFlagList();
    numTerritories = MAX_TERRITORIES;
    // Pickups and vacated places at the last flags: the search compares every flag with all.
    for (int i = 0; i < 8; ++i)
        new powerup(flagPlace(MAX_TERRITORIES - 1 - i), 143 + i, f.neutral);
    for (int i = 8; i < 11; ++i) {
        const objpos at = flagPlace(MAX_TERRITORIES - 1 - i);
        vacatedPickupPositions.push_back(oxCVector3d(at.x, at.y, at.z));
        vacatedPickupTimes.push_back(int64_t(1) << 40);
    }
    pickupSpawnerPending = false;
    nextPickupCheckTime = 0;
    campaignDifficulty = 0;
    gameType = 0;
    int64_t made = 0;
    for (auto _ : state) {
        updatePickupSpawner();
        state.PauseTiming();
        if (pickupList.size() > 8) {
            ++made;
            theObjectHandler->deleteObject(pickupList.back());
            vacatedPickupPositions.pop_back();
            vacatedPickupTimes.pop_back();
        }
        state.ResumeTiming();
    }
    state.counters["made"] = double(made) / double(state.iterations());
}

void BM_HundredPickupsUpdate(benchmark::State& state) {
    pickupField f;
    std::vector<powerup*> pickups;
    for (int i = 0; i < 100; ++i) {
        const objpos at = flagPlace(i);
        auto* p = new powerup(at, 143 + i % 20, f.neutral);
        p->node = f.body(at.x, at.z, true);
        pickups.push_back(p);
    }
    for (auto _ : state) {
        gameClock.update(false);
        for (powerup* p : pickups)
            benchmark::DoNotOptimize(p->update());
    }
}

BENCHMARK(BM_PickupSpawnerOver256Flags);
BENCHMARK(BM_HundredPickupsUpdate);
