// The selection: one pass of the picking test over 1,000 objects on screen (a point pick and a
// band), and a 100-unit group move in the square formation (100 move messages built and queued,
// then drained). Absolute figures.
#include "catalogue/builtin.h"
#include "catalogue/objinfo.h"
#include "ingame/mousep.h"
#include "netsystem.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "shell/attributemap.h"
#include "shell/jx.h"
#include "tests/support/sentorders.h"
#include "tests/support/testpointer.h"
#include "tests/support/testsob.h"
#include "world/comandob.h"
#include "world/objectmap.h"
#include "world/selectunit.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "oxlockstep.h"

namespace {

// Times the picking test of theSelectUnit and the group move of commandObj over randomly placed
// units. A field puts the world that both need into globals (object map, attribute cells, players)
// and its destructor takes these away again, so only one field may live at a time. pickPass sets
// the drag state once and then offers every unit to the test in each iteration. The group move
// works from handles in the shared selection list instead, and its queued orders are drained
// between runs.
constexpr int kTank = 12;

class benchUnit : public jxtest::testSob {
  public:
    benchUnit(player* who, float x, float z, int sx, int sy) : testSob(who, kTank) {
        position = centre = objpos(x, 0.0f, z);
        // The screen point is written straight into the link, since no frame is drawn here that
        // could work it out.
        nodeLink.screenX = int16_t(sx);
        nodeLink.screenY = int16_t(sy);
        if (owner)
            owner->storeObject(this);
    }
};

struct field {
    explicit field(int count) {
        // The destructor leaves the catalogue installed, so a later field finds the entry and
        // skips this.
        if (!objectInfoTable[kTank])
            installBuiltInCatalogue();
        theObjectMap = new ObjectMap(16, 256.0f);
        // Each colour has its own handle range (about 450): four players hold the 1,000.
        players[0] = cJxGamePlayers::addPlayer(0, 0, 8);
        for (int i = 1; i < kPlayers; ++i)
            players[i] = cJxGamePlayers::addPlayer(i == 1 ? 1 : 2, 0, i + 1);
        cJxGamePlayers::setLocalPlayer(1);
        cells.assign(size_t(256 * 256), 0u);
        // Borrowed from the vector, which must not be resized while the field lives.
        attributeMap::cells = cells.data();
        attributeMap::mapSide = 256;
        std::mt19937 random(1000);
        std::uniform_real_distribution<float> at(20.0f, 236.0f);
        std::uniform_int_distribution<int> screen(0, 639);
        // Units are dealt in turn to players[1] to players[4], and players[0] gets none: 1,000
        // units make 250 each, 400 make 100 each. Screen y is a draw of its own scaled by 3/4, so
        // 639 becomes 479 and the points spread over 640 x 480.
        for (int i = 0; i < count; ++i)
            units.push_back(std::make_unique<benchUnit>(players[1 + i % (kPlayers - 1)], at(random),
                                                        at(random), screen(random),
                                                        screen(random) * 3 / 4));
        pointer.pickedPoint = objpos(128, 0, 128);
        pointer.bandGround[0] = objpos(60, 0, 60);
        pointer.bandGround[1] = objpos(200, 0, 50);
        pointer.bandGround[2] = objpos(210, 0, 200);
        pointer.bandGround[3] = objpos(50, 0, 190);
    }
    // The order matters: the units go while the object map and their owners still exist, and the
    // cell pointer is cleared before the vector behind it is freed.
    ~field() {
        commandObj::selectionList.count = 0;
        units.clear();
        attributeMap::cells = nullptr;
        attributeMap::mapSide = 0;
        delete theObjectMap;
        theObjectMap = nullptr;
        for (player* p : players) {
            cJxGamePlayers::removePlayer(p);
            delete p;
        }
    }
    static constexpr int kPlayers = 5;
    player* players[kPlayers] = {};
    std::vector<uint32_t> cells;
    std::vector<std::unique_ptr<benchUnit>> units;
    jxtest::testPointer pointer;
};

void pickPass(benchmark::State& state, bool band) {
    field f(1000);
    // The band spans 440 x 320 pixels; the point is the middle of the 640 x 480 area.
    if (band) {
        theSelectUnit.beginDrag(100, 80);
        theSelectUnit.setDragCorner(540, 400);
    } else {
        theSelectUnit.endDrag();
        theSelectUnit.setDragCorner(320, 240);
    }
    long accepted = 0;
    for (auto _ : state) {
        theSelectUnit.beginPass();
        for (auto& u : f.units)
            accepted += theSelectUnit.testObject(u.get()) ? 1 : 0;
    }
    // theSelectUnit outlives the field, so the drag is ended for whichever benchmark runs next.
    theSelectUnit.endDrag();
    theSelectUnit.beginPass();
    state.counters["accepted/pass"] =
        benchmark::Counter(double(accepted) / double(state.iterations()));
    state.counters["objects"] = 1000;
}

void BM_TestObjectPointPick(benchmark::State& state) {
    pickPass(state, false);
}
BENCHMARK(BM_TestObjectPointPick)->Unit(benchmark::kMicrosecond);

void BM_TestObjectBand(benchmark::State& state) {
    pickPass(state, true);
}
BENCHMARK(BM_TestObjectBand)->Unit(benchmark::kMicrosecond);

void BM_GroupMove100(benchmark::State& state) {
    // The local player's 100 of 400.
    field f(400);
    commandObj::selectionList.count = 0;
    // The list takes handles, not pointers; the destructor empties it before the units go.
    for (auto& u : f.units)
        if (u->owner == getLocalPlayer())
            commandObj::selectionList.add(uint32_t(u->handleRecord.handle));
    commandObj::currentGroup = -1;
    commandObj::looseFormation = commandObj::kFormationSquare;
    networkSystem().createSP(2);
    size_t sent = 0;
    for (auto _ : state) {
        commandObj::groupFormationMove();
        // Draining is kept out of the timing, and doing it each run stops the queue from growing
        // across iterations.
        state.PauseTiming();
        sent += jxtest::takeSentOrders().size();
        state.ResumeTiming();
    }
    state.counters["moves/run"] = benchmark::Counter(double(sent) / double(state.iterations()));
}
BENCHMARK(BM_GroupMove100)->Unit(benchmark::kMicrosecond);

} // namespace
