// The command panel, the overlays and the keyboard, run by hand from build/ (absolute figures):
// - BM_OverlaysOf500: one frame's overlays of 500 command objects through the real driver
//   offscreen: every object's bars (the lead's block, the hovered one's block with its name box,
//   the short bars of the rest) and the enemy bars, then the overlay drawn and cleared;
// - BM_KeysPoll64: the keyboard's poll with 64 buffered events (32 presses and releases of a key
//   that runs no command);
// - BM_OpenConstructionRobotPanel: the panel opened for a construction robot on the shipped
//   tuning values (its buildings and commands, copied and laid out) and closed again.
#include "catalogue/objinfo.h"
#include "catalogue/options.h"
#include "ingame/keys.h"
#include "ingame/overlays.h"
#include "ingame/userinterface.h"
#include "players/player.h"
#include "shell/bench/benchfrontend.h"
#include "shell/fence.h"
#include "shell/gateway.h"
#include "tests/support/playertable.h"
#include "tests/support/testkeys.h"
#include "tests/support/testpointer.h"
#include "tests/support/testsob.h"
#include "world/selectunit.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kObjects = 500;
constexpr int kTank = 12;
constexpr int kConstructionRobot = 9;
// Caps Lock: no command and no character.
constexpr int32_t kQuietKey = 0x3A;

// A unit whose place on the screen the bench gives.
class placedUnit : public jxtest::testSob {
  public:
    placedUnit(player* owner, int type, rect screen) : testSob(owner, type) {
        this->screen = screen;
        nodeLink.onScreen = 1;
        maxHealth = 100.0f;
        health = 60.0f;
        if (owner)
            owner->storeObject(this);
    }
    void getScreenRect(rect& out) override { out = screen; }
    rect screen;
};

struct benchGame {
    player* own = nullptr;
    player* enemy = nullptr;
    std::vector<std::unique_ptr<placedUnit>> units;
};

benchGame* openGame() {
    static benchGame* game = []() -> benchGame* {
        if (!openBenchFrontEnd())
            return nullptr;
        auto* g = new benchGame();
        g->own = jxtest::localPlayerAt(1);
        g->enemy = jxtest::playingPlayerAt(2, 2);
        if (!g->own || !g->enemy)
            return nullptr;
        theTuning = new options();
        theTuning->loadAndApply();
        g->own->setTechLevel(7);
        for (int type = 1; type <= 70; ++type)
            g->own->setTypeLimit(type, 20);
        GAME_STATE = GAME_RUNNING;
        return g;
    }();
    return game;
}

void BM_OverlaysOf500(benchmark::State& state) {
    benchGame* game = openGame();
    if (!game) {
        state.SkipWithError("the front end did not open");
        return;
    }
    std::vector<std::unique_ptr<placedUnit>> units;
    for (int i = 0; i < kObjects; ++i) {
        const rect r{10 + (i % 25) * 24, 20 + (i / 25) * 22, 16 + i % 8, 18};
        units.push_back(
            std::make_unique<placedUnit>(i % 5 == 4 ? game->enemy : game->own, kTank, r));
    }
    commandObj::selectionList.count = 0;
    commandObj::selectionList.add(uint32_t(units[0]->handleRecord.handle));
    hoverHandle = units[1]->handleRecord.handle;
    for (auto _ : state) {
        for (auto& u : units) {
            u->nodeLink.onScreen = 1;
            if (u->owner == game->enemy)
                drawHealthBar(u.get());
            else
                drawOverheadBars(u.get());
        }
        benchmark::DoNotOptimize(fence::getShapeCount());
        fence::draw();
        fence::clear();
        theGateway.flushTextQueue();
    }
    commandObj::selectionList.count = 0;
    hoverHandle = 0;
    state.counters["objects"] = double(kObjects);
}
BENCHMARK(BM_OverlaysOf500)->Unit(benchmark::kMicrosecond);

void BM_KeysPoll64(benchmark::State& state) {
    if (!openGame() || !jxtest::startKeyboard()) {
        state.SkipWithError("the keyboard did not start");
        return;
    }
    keysRelease keyboard;
    // The events must reach the keyboard, or the poll would time an empty buffer.
    jxtest::pushKey(kQuietKey, true);
    jxtest::pumpPointerEvents();
    keyboard.poll();
    const bool arrived = keyboard.isKeyDown(kQuietKey);
    jxtest::pushKey(kQuietKey, false);
    jxtest::pumpPointerEvents();
    keyboard.poll();
    if (!arrived) {
        state.SkipWithError("no key event reached the keyboard");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 32; ++i) {
            jxtest::pushKey(kQuietKey, true);
            jxtest::pushKey(kQuietKey, false);
        }
        // The window's events reach the device's buffer.
        jxtest::pumpPointerEvents();
        state.ResumeTiming();
        keyboard.poll();
    }
}
BENCHMARK(BM_KeysPoll64)->Unit(benchmark::kMicrosecond);

void BM_OpenConstructionRobotPanel(benchmark::State& state) {
    benchGame* game = openGame();
    if (!game) {
        state.SkipWithError("the front end did not open");
        return;
    }
    placedUnit robot(game->own, kConstructionRobot, rect{300, 220, 30, 30});
    userInterface panel;
    theJx.panel = &panel;
    int64_t entries = 0;
    for (auto _ : state) {
        panel.openFor(robot.handleRecord.handle);
        entries += panel.menu()->copies.count;
        panel.resetForGame();
    }
    theJx.panel = nullptr;
    state.counters["entries"] =
        benchmark::Counter(double(entries) / double(std::max<int64_t>(state.iterations(), 1)));
}
BENCHMARK(BM_OpenConstructionRobotPanel)->Unit(benchmark::kMicrosecond);

} // namespace
