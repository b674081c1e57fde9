// The tuning layer's game-start load of the shipped options script (read, validate, apply to the
// built-in catalogue) and the script writer over the 71 records. Run by hand from build/;
// absolute figures, CPU time per load or write.
#include "catalogue/options.h"
#include "catalogue/optionsymbols.h"
#include "shell/jx.h"

#include "oxfile.h"
#include "oxscript.h"
#include "sysfile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

void searchStagedSymbols() {
    oxCFile::resetPaths();
    oxCFile::addPath((std::string(JX_STAGE_DIR) + "/Symbols").c_str());
}

void loadAndApplyShippedScript(benchmark::State& state) {
    searchStagedSymbols();
    // A network game's load: the shipped script only, whatever copy this user saved.
    networkGame = true;
    options tuning;
    for (auto _ : state)
        tuning.loadAndApply();
    networkGame = false;
    if (!tuning.lastLoadReadScript())
        state.SkipWithError("the shipped script was not read");
}

void writeScriptOfAllRecords(benchmark::State& state) {
    searchStagedSymbols();
    options tuning;
    tuning.gatherGlobals();
    tuning.gatherAll();
    // Outside the game root, which takes no writes.
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("options_bench_" + std::to_string(::getpid()) + ".txt"))
                                 .string();
    for (auto _ : state) {
        options::loadOptionSymbols();
        oxCScript script;
        if (!script.openWrite(file.c_str(), false) || !tuning.writeScript(&script))
            state.SkipWithError("the script could not be written");
        script.close();
    }
    std::remove(file.c_str());
}

BENCHMARK(loadAndApplyShippedScript)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(writeScriptOfAllRecords)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
