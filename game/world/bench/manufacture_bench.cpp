// 20 factories producing: each of one player's weapons factories on a 256-unit map of land
// makes tanks one after another with its repeat switch on, paid from a frame's 40 ms of work;
// each finished tank is made at the door, sent to a free spot by the rally point and asks for
// its route, and the repeat's BUILD is carried out by the frame's order messages. The figure is
// one frame of the 20 factories (their updates and the messages); absolute. A second run pays
// every tank in one frame, so that a factory finishes one every other frame (the next build
// starts the frame after its BUILD is carried out). The tanks made are taken away, outside the
// timing, whenever 200 stand.
#include "catalogue/builtin.h"
#include "catalogue/objinfo.h"
#include "players/gameplayers.h"
#include "players/multorder.h"
#include "players/orders.h"
#include "players/player.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "tests/support/landmap.h"
#include "tests/support/playerstores.h"
#include "world/building.h"
#include "world/objectmap.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "oxlockstep.h"

namespace {

constexpr int kTank = 10;
constexpr int kWeaponsFactory = 33;
constexpr int kSide = 256;
constexpr int kFactories = 20;
// Tanks kept at most (the owner's handles run out at about 450).
constexpr size_t kTanksKept = 200;

// A factory as the building classes make one: manufacture in GS_MANUFACTURE, the common step.
class benchFactory : public building {
  public:
    benchFactory(const objpos& at, player* owner) : building(kWeaponsFactory, at, owner) {
        if (theObjectMap && mapEntry.cell)
            theObjectMap->move(this);
        owner->storeObject(this);
        state = GS_WORK;
    }
    int update() override {
        takeOverState();
        runStateHandler(kStates, 1);
        updateDoor();
        return 0;
    }
    int manufactureStep() {
        processManufacture();
        return 0;
    }
    static const stateHandler kStates[1];
};

const commandObj::stateHandler benchFactory::kStates[1] = {
    {static_cast<int (commandObj::*)()>(&benchFactory::manufactureStep), GS_MANUFACTURE},
};

struct base {
    base() {
        if (!objectInfoTable[kTank])
            installBuiltInCatalogue();
        theObjectMap = new ObjectMap(16, float(kSide));
        engine.gridSize[0] = engine.gridSize[1] = engine.gridSize[2] = kSide;
        savedEngine = the3dEngine;
        the3dEngine = &engine;
        neutral = cJxGamePlayers::addPlayer(0, 0, 8);
        owner = cJxGamePlayers::addPlayer(1, 0, 2);
        cJxGamePlayers::setLocalPlayer(owner->getPlayerNumber());
        owner->setTypeLimit(kTank, 60000);
        owner->setMaxUnits(1000000);
        owner->credits.max = 1e8f;
        for (int i = 0; i < kFactories; ++i) {
            const objpos at(32.5f + 48.0f * float(i % 5), 0.0f, 40.5f + 48.0f * float(i / 5));
            factories.push_back(std::make_unique<benchFactory>(at, owner));
            benchFactory* f = factories.back().get();
            f->rallyPoint = objpos(at.x + 8.0f, 0.0f, at.z - 8.0f);
            f->repeatBuild = 1;
            orderPacket build(ORDER_BUILD);
            build.value = kTank;
            f->orders.add(build, 0);
            owner->changeAllowance(kTank, -1);
            owner->changePendingObjects(1);
        }
    }
    // The tanks (the bench owns them: there is no live-object list) go before their factories.
    ~base() {
        jxtest::deletePlayersUnits();
        factories.clear();
        for (player* p : {owner, neutral}) {
            cJxGamePlayers::removePlayer(p);
            delete p;
        }
        cJxGamePlayers::setLocalPlayer(0);
        the3dEngine = savedEngine;
        delete theObjectMap;
        theObjectMap = nullptr;
        MultOrder::resetAll();
    }

    void frame(float work) {
        // The account never runs dry (and stays where a float still counts single credits).
        owner->setCredits(10000000);
        for (auto& f : factories) {
            owner->workBudget = work;
            f->update();
        }
        theJx.orders.processFrame();
    }

    jxtest::landMap ground{kSide};
    C3dEngine engine;
    C3dEngine* savedEngine = nullptr;
    player* neutral = nullptr;
    player* owner = nullptr;
    std::vector<std::unique_ptr<benchFactory>> factories;
};

void BM_TwentyFactoriesProducing(benchmark::State& state) {
    base field;
    int frames = 0;
    size_t made = 0;
    for (auto _ : state) {
        field.frame(float(state.range(0)));
        ++frames;
        if (jxtest::playersUnits().size() >= kTanksKept) {
            state.PauseTiming();
            made += jxtest::playersUnits().size();
            jxtest::deletePlayersUnits();
            state.ResumeTiming();
        }
    }
    made += jxtest::playersUnits().size();
    state.counters["tanks/frame"] = double(made) / double(frames > 0 ? frames : 1);
}
// The ms of paid work each frame: a frame of the game, and enough for a whole tank.
BENCHMARK(BM_TwentyFactoriesProducing)->Arg(40)->Arg(1000000)->Unit(benchmark::kMicrosecond);

} // namespace
