// The message log panel's frame, run by hand from build/ (absolute figures, and the ratio of the
// two: the log wraps its history again every frame):
// - BM_MessageLogFrame/1 and /3: the panel drawn with six messages of one or of three wrapped
//   lines and six screen messages, then routed (the fence drawn and cleared, the text queue
//   flushed) through the real driver offscreen.
#include "ingame/inventory.h"
#include "players/player.h"
#include "shell/bench/benchfrontend.h"
#include "shell/fence.h"
#include "shell/gateway.h"
#include "tests/support/playertable.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kMessages = 6;
constexpr int kScreenMessages = 6;

bool openLogGame() {
    static const bool opened = [] {
        if (!openBenchFrontEnd() || !jxtest::localPlayerAt(1))
            return false;
        GAME_STATE = GAME_RUNNING;
        return true;
    }();
    return opened;
}

void BM_MessageLogFrame(benchmark::State& state) {
    if (!openLogGame()) {
        state.SkipWithError("the front end did not open");
        return;
    }
    const bool threeLines = state.range(0) == 3;
    inventory log(inventory::layoutRecord());
    // The log wraps at 216 pixels: a short report, or one long enough for three lines.
    const std::string text =
        threeLines ? "Reinforcements have landed on the northern beach and are waiting for "
                     "orders beside the old bridge, out of reach of the enemy guns"
                   : "Unit under attack";
    for (int i = 0; i < kMessages; ++i)
        log.addObjectMessage((text + " " + std::to_string(i)).c_str(), nullptr);
    for (int i = 0; i < kScreenMessages; ++i)
        log.addScreenMessage(("Screen message " + std::to_string(i)).c_str(), 3600000);
    if (log.history().size() != size_t(kMessages)) {
        state.SkipWithError("the log did not keep the messages");
        return;
    }
    for (auto _ : state) {
        log.draw(0);
        fence::draw();
        fence::clear();
        theGateway.flushTextQueue();
    }
    state.counters["display_lines"] = double(log.displayLines().size());
}
BENCHMARK(BM_MessageLogFrame)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

} // namespace
