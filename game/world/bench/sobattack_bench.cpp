// The ring search for a firing spot at its worst: every candidate is free and in the weapon's
// band, but none sees the target, so the search walks every ring to the range's edge and tests
// the line of sight of each candidate: the walk, the ground tests, the eye points and each
// line's grid walk over flat low ground and terrain test (which the eye marker fails by sinking
// its centre under the flat terrain).
#include "catalogue/builtin.h"
#include "catalogue/objinfo.h"
#include "oxdummy.h"
#include "oxmap.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "tests/support/testsob.h"
#include "world/combat.h"
#include "world/sobattack.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "oxlockstep.h"

namespace {

constexpr OBJ_TYPE kShot = 93;
constexpr int kTank = 12;
constexpr int kSide = 256;

// The eye marker: the terrain test asks for its box once per line; it counts them and answers
// a box far under the ground, so that the terrain blocks every line.
class sunkenEye : public oxCDummy {
  public:
    const oxCBox3d& getOwnBoundingBox() override {
        ++tests;
        const oxCBox3d& own = oxCDummy::getOwnBoundingBox();
        const oxCVector3d down(0.0f, 1000.0f, 0.0f);
        box = oxCBox3d(own.getMin() - down, own.getMax() - down);
        return box;
    }
    long tests = 0;

  private:
    oxCBox3d box;
};

void BM_FindFiringSpotAroundWorst(benchmark::State& state) {
    if (!objectInfoTable[kShot] || !objectInfoTable[kTank])
        installBuiltInCatalogue();
    const float range = float(state.range(0));
    objectInfo* shot = objectInfoTable[kShot];
    shot->setTargetMinRange(0.0f, 0);
    shot->setTargetMaxRange(range, 0);
    shot->setMovementType(0, 0);

    C3dEngine engine;
    sunkenEye markerA;
    oxCDummy markerB;
    oxCMap terrain;
    terrain.setGridDim(kSide, false);
    terrain.preprocess();
    engine.map = &terrain;
    engine.markerNodes[0] = &markerA;
    engine.markerNodes[1] = &markerB;
    engine.gridSize[0] = kSide;
    the3dEngine = &engine;
    attributeMap::cells = new uint32_t[size_t(kSide) * size_t(kSide)];
    attributeMap::mapSide = kSide;
    std::fill_n(attributeMap::cells, size_t(kSide) * size_t(kSide), attributeMap::kLand);
    player* owner = cJxGamePlayers::addPlayer(1, 0, 2);
    {
        jxtest::testSob mover(owner, kTank);
        mover.position = mover.centre = objpos(100, 0, 128);
        // As the owner's object factory does.
        owner->storeObject(&mover);
        auto* c = new ::combat;
        c->attachTo(&mover);
        c->weaponType = kShot;
        jxtest::testSob target(nullptr, kTank);
        target.position = target.centre = objpos(128, 0, 128);

        bool found = false;
        for (auto _ : state) {
            objpos spot;
            found = sob::findFiringSpotAround(&mover, &target, spot, -1) || found;
            benchmark::DoNotOptimize(spot);
        }
        state.counters["sight tests/search"] =
            benchmark::Counter(double(markerA.tests) / double(state.iterations()));
        if (found)
            state.SkipWithError("a spot was found");
    }
    cJxGamePlayers::removePlayer(owner);
    delete owner;
    delete[] attributeMap::cells;
    attributeMap::cells = nullptr;
    attributeMap::mapSide = 0;
    engine.map = nullptr;
    the3dEngine = nullptr;
}
BENCHMARK(BM_FindFiringSpotAroundWorst)->Arg(10)->Arg(30)->Arg(60)->Unit(benchmark::kMicrosecond);

} // namespace
