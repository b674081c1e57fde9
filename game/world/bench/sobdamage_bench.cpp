// The per-frame escape check of every unit (leaveBlockedCell) for a crowd of units: on open
// ground, where each frame only remembers the free position, and enclosed by a structure's
// footprint, where every second frame sends each unit out (the frame pair is one iteration, and
// the escape order is taken off again so that the next pair starts as the first did).
#include "catalogue/builtin.h"
#include "catalogue/objinfo.h"
#include "players/gameplayers.h"
#include "players/orders.h"
#include "players/player.h"
#include "shell/attributemap.h"
#include "tests/support/testsob.h"
#include "world/sobdamage.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "oxlockstep.h"

namespace {

constexpr int kTank = 12;
constexpr int kSide = 256;
constexpr uint32_t kFootprint = 0x10000000u;
constexpr int kOwners = 4;

// A level of land with the units standing in a grid, one unit per 4 x 4 cells; enclosed puts
// each of them inside a footprint of 3 x 3 cells with a move under way.
class crowd {
  public:
    crowd(int count, bool enclosed) {
        if (!objectInfoTable[kTank])
            installBuiltInCatalogue();
        attributeMap::cells = new uint32_t[size_t(kSide) * size_t(kSide)];
        attributeMap::mapSide = kSide;
        std::fill_n(attributeMap::cells, size_t(kSide) * size_t(kSide), attributeMap::kLand);
        // A player's handles run out past 455 objects: four players share the crowd.
        for (int colour = 1; colour <= kOwners; ++colour)
            owners.push_back(cJxGamePlayers::addPlayer(1, 0, colour));
        for (int i = 0; i < count; ++i) {
            player* owner = owners[size_t(i % kOwners)];
            const int x = 4 * (i % 60) + 6, z = 4 * (i / 60) + 6;
            units.push_back(std::make_unique<jxtest::testSob>(owner, kTank));
            jxtest::testSob& u = *units.back();
            // As the owner's object factory does.
            owner->storeObject(&u);
            u.position = objpos(float(x) + 0.5f, 0.0f, float(z) + 0.5f);
            u.lastFreePosition = objpos(float(x) - 2.5f, 0.0f, float(z) + 0.5f);
            if (!enclosed)
                continue;
            for (int dz = -1; dz <= 1; ++dz)
                for (int dx = -1; dx <= 1; ++dx)
                    attributeMap::cells[size_t(x + dx) + size_t(kSide) * size_t(z + dz)] |=
                        kFootprint;
            orderPacket move(ORDER_MOVE);
            move.setPositionAt(0, objpos(200, 0, 200));
            u.orders.add(move, 0);
        }
    }
    ~crowd() {
        units.clear();
        for (player* owner : owners) {
            cJxGamePlayers::removePlayer(owner);
            delete owner;
        }
        delete[] attributeMap::cells;
        attributeMap::cells = nullptr;
        attributeMap::mapSide = 0;
    }
    crowd(const crowd&) = delete;
    crowd& operator=(const crowd&) = delete;

    std::vector<player*> owners;
    std::vector<std::unique_ptr<jxtest::testSob>> units;
};

void BM_LeaveBlockedCellOpenGround(benchmark::State& state) {
    crowd world(int(state.range(0)), false);
    for (auto _ : state)
        for (auto& u : world.units)
            u->leaveBlockedCell();
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_LeaveBlockedCellOpenGround)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_LeaveBlockedCellEnclosedFramePair(benchmark::State& state) {
    crowd world(int(state.range(0)), true);
    int64_t escapes = 0;
    for (auto _ : state) {
        for (auto& u : world.units)
            u->leaveBlockedCell();
        for (auto& u : world.units) {
            u->leaveBlockedCell();
            escapes += u->orders.count - 1;
            u->orders.nextOrder(ORDER_MOVE_UNRESTRICTED);
        }
    }
    if (escapes != int64_t(state.iterations()) * state.range(0))
        state.SkipWithError("not every unit escaped on the second frame");
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_LeaveBlockedCellEnclosedFramePair)->Arg(500)->Unit(benchmark::kMicrosecond);

} // namespace
