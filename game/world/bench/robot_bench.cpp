// 300 idle robots looking around at every call (veterans of level 6 check on every idle call):
// a computer player's robots 1.5 apart on a 20 x 15 grid, four neutral flags among them (the
// robots within reach of one already told to take it), mission objects that computer players
// leave lying, and neutral vehicles too weak to be worth a capture. Every scan runs to its end
// and nothing new is queued, so each pass is the same: the territory look-up and the object-map
// queries of each robot (the flag's robots, with an order, skip the capture scan).
#include "ai/effectiveness.h"
#include "catalogue/builtin.h"
#include "catalogue/objinfo.h"
#include "players/gameplayers.h"
#include "players/orders.h"
#include "players/player.h"
#include "players/territory.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "tests/support/playertable.h"
#include "world/objectmap.h"
#include "world/robot.h"
#include "world/tests/testobjects.h"
#include "world/tflag.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "oxlockstep.h"

namespace {

constexpr int kSide = 64;
constexpr int kLaser = 1;
constexpr int kTank = 12;
constexpr int kMissionObject = 72;

// A mission object lying in the world.
class lyingObject : public game_object {
  public:
    lyingObject(int type, const objpos& at) : game_object(nullptr, type) {
        position = at;
        theObjectMap->move(this);
        fileUnder(OBJMAP_PICKUP);
    }
    int executeOrder() override { return 0; }
};

void BM_IdleRobotsScanning(benchmark::State& state) {
    if (!objectInfoTable[kLaser] || !objectInfoTable[kTank])
        installBuiltInCatalogue();
    std::vector<uint32_t> cells(size_t(kSide) * kSide, attributeMap::kLand);
    attributeMap::cells = cells.data();
    attributeMap::mapSide = kSide;
    // The ground test answers only inside the engine's map.
    C3dEngine engine;
    for (int32_t& id : engine.modelIds)
        id = -1; // no models: the robots have no bodies
    engine.gridSize[0] = engine.gridSize[1] = engine.gridSize[2] = kSide;
    the3dEngine = &engine;
    theObjectMap = new ObjectMap(16, float(kSide));
    player* neutral = cJxGamePlayers::addPlayer(0, 0, 8);
    player* owner = cJxGamePlayers::addPlayer(1, 0, 2);
    owner->setKind(2);
    // The catalogue's strengths: a tank is worth capturing for a laser robot.
    buildEffectivenessMatrix();
    if (!(getTypeEffectivenessAverage(kTank) > getTypeEffectivenessAverage(kLaser)))
        state.SkipWithError("a tank is no stronger than a laser robot");
    gameClock.init();
    gameClock.update(false);
    {
        std::vector<std::unique_ptr<robot>> robots;
        for (int row = 0; row < 15; ++row)
            for (int column = 0; column < 20; ++column) {
                const objpos at(10.0f + 1.5f * float(column), 0.0f, 10.0f + 1.5f * float(row));
                robots.push_back(std::make_unique<robot>(kLaser, at, owner));
                robot* r = robots.back().get();
                theObjectMap->move(r);
                owner->storeObject(r);
                r->level = 6;
                r->state = GS_STAND;
            }
        // Four neutral territories, each flag already being taken by the robot nearest to it.
        for (int i = 0; i < 4; ++i) {
            const float x = 10.0f + 15.0f * float(i % 2), z = 10.0f + 11.0f * float(i / 2);
            const objpos flagAt(x + 7.0f, 0.0f, z + 5.0f);
            auto* land = new territory(objpos(x, 0, z), objpos(x + 15.0f, 0, z + 11.0f), 0, flagAt);
            terrFlag* flag = land->currentFlag;
            flag->position = flagAt;
            theObjectMap->move(flag);
            for (const auto& r : robots)
                if (r->position.distanceSquaredXZ(flagAt) <= 25.0f)
                    r->orders.add(orderPacket(ORDER_GRAB_FLAG, flag->handleRecord.handle), 0);
        }
        int ordered = 0;
        for (const auto& r : robots)
            ordered += r->orders.count;
        std::vector<std::unique_ptr<game_object>> lying;
        for (int i = 0; i < 30; ++i) {
            const objpos at(11.0f + float(i % 10) * 3.0f, 0.0f, 11.0f + float(i / 10) * 7.0f);
            lying.push_back(std::make_unique<lyingObject>(kMissionObject, at));
            auto* tank = new jxtest::testCommand(neutral, kTank, "tank", objpos(at.x, 0, at.z + 2));
            tank->health = 1.0f;
            lying.emplace_back(tank);
        }

        for (auto _ : state)
            for (const auto& r : robots)
                r->idleUpdate();
        state.counters["robots/s"] = benchmark::Counter(
            double(robots.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
        int queued = 0;
        for (const auto& r : robots)
            queued += r->orders.count;
        if (queued != ordered)
            state.SkipWithError("an idle robot queued an order");
        // The scans did run: sturdy vehicles are worth a capture.
        for (const auto& o : lying)
            if (o->objType == kTank)
                o->health = 1.0e6f;
        robots[1]->idleUpdate();
        if (robots[1]->orders.countOrders(ORDER_CAPTURE, 0) != 1)
            state.SkipWithError("the idle scan found nothing");
        lying.clear();
        robots.clear();
    }
    resetTerritories();
    delete theObjectMap;
    theObjectMap = nullptr;
    jxtest::clearPlayersTable();
    attributeMap::cells = nullptr;
    attributeMap::mapSide = 0;
    the3dEngine = nullptr;
}
BENCHMARK(BM_IdleRobotsScanning)->Unit(benchmark::kMicrosecond);

} // namespace
