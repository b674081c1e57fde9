// One update of the event system over the event model's limit of 255 events holding 1,000
// conditions, for eight owner players: every condition but each event's last passes, so that
// every one is tested for every player each update (resettable events, which never fire). The
// figure is absolute: a game update has 66 ms, of which the script should take well under 1 ms.
#include "cuewiretest.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A condition that answers at once: the cost measured is the system's own.
class BenchCondition : public eaCGameCondition {
  public:
    explicit BenchCondition(bool p) : passes(p) {}
    bool test(unsigned) override { return passes; }
    void serialize(poCArchive&, bool) override {}
    bool passes;
};

class BenchAction : public eaCGameAction {
  public:
    bool perform(eaCActionQueue*, unsigned) override { return false; }
    void serialize(poCArchive&, bool) override {}
};

std::vector<std::unique_ptr<eaCGameCondition>> conditions;
std::vector<std::unique_ptr<eaCGameAction>> actions;

eaCGameCondition* makeCondition(eaCCondition* item) {
    const std::vector<std::string> v = cwtest::values(item);
    conditions.push_back(std::make_unique<BenchCondition>(v.back() != "last"));
    conditions.back()->setGroup(dCString(v.front().c_str()));
    return conditions.back().get();
}

eaCGameAction* makeAction(eaCAction*) {
    actions.push_back(std::make_unique<BenchAction>());
    return actions.back().get();
}

void BM_CuewireUpdate(benchmark::State& state) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "cuewire_bench";
    std::filesystem::create_directories(folder);
    oxCFile::addPath(folder.c_str());
    oxCFile::addPath((std::string(JX_SOURCE_DIR) + "/data/Symbols").c_str());
    std::ofstream(folder / "jx.grm") << cwtest::kGrammar;

    // 255 events: 235 of four conditions, 20 of three.
    std::vector<cwtest::Ev> events;
    int total = 0;
    for (int e = 0; e < 255; ++e) {
        cwtest::Ev ev;
        ev.name = "e" + std::to_string(e);
        ev.owners = {"players"};
        ev.oneShot = false;
        const int n = e < 235 ? 4 : 3;
        for (int c = 0; c < n; ++c)
            ev.conditions.push_back({"TEST", "current player", c == n - 1 ? "last" : "pass"});
        ev.actions.push_back({"DOIT", "", "never"});
        total += n;
        events.push_back(ev);
    }
    std::ofstream(folder / "level.qlv") << cwtest::levelText(events);

    eaCPlayer records[eaCCuewire::kMaxPlayers];
    cwtest::fillRecords(records, {1, 2, 2, 2, 2, 2, 2, 2});
    eaCCuewire system(makeCondition, makeAction, (folder / "level.qlv").c_str(), records,
                      eaCCuewire::kMaxPlayers);
    system.update();
    if (system.getNumEvents() != 255 || int(conditions.size()) != total || total != 1000) {
        state.SkipWithError("the fixture level was not read whole");
        return;
    }
    for (auto _ : state)
        system.update();
    state.counters["conditions tested"] =
        benchmark::Counter(double(total * eaCCuewire::kMaxPlayers) * double(state.iterations()),
                           benchmark::Counter::kIsRate);
    conditions.clear();
    actions.clear();
}
BENCHMARK(BM_CuewireUpdate)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
