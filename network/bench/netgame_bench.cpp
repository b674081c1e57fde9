// Lock-step games across processes on loopback: four machines at 15 frames a second with 20
// orders a frame each (arrival latency of game data, CPU per process), and a 1 MB file from
// one machine to another. Absolute figures; each machine is a process of the peer program.
#include "netbenchgame.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nptest::words;

namespace {

using namespace netbench;

void BM_FourMachines15FpsTwentyOrders(benchmark::State& state) {
    const int frames = int(state.range(0));
    for (auto _ : state) {
        Game g = startGame(4);
        const fs::path progress = scratch("progress");
        std::ofstream(progress, std::ios::binary) << std::string(4 * 8, '\0');
        for (size_t i = 0; i < 4; ++i)
            g.machines[i]->tell("game " + std::to_string(frames) + " 20 66 " + progress.string() +
                                " " + std::to_string(i) + " 4");
        double p50 = 0, p90 = 0, p99 = 0, worst = 0, cpu = 0, wall = 0, late = 0, executed = 0;
        for (size_t i = 0; i < 4; ++i) {
            const std::vector<std::string> lines = g.machines[i]->answer("game", 600000);
            const std::vector<std::string> w =
                lines.empty() ? std::vector<std::string>{} : words(lines[0]);
            if (w.size() < 21) {
                state.SkipWithError("a machine did not finish its game");
                return;
            }
            executed += std::stod(w[2]);
            late += std::stod(w[4]);
            p50 = std::max(p50, std::stod(w[10]));
            p90 = std::max(p90, std::stod(w[12]));
            p99 = std::max(p99, std::stod(w[14]));
            worst = std::max(worst, std::stod(w[16]));
            cpu += std::stod(w[18]);
            wall = std::max(wall, std::stod(w[20]));
        }
        // Latencies: the worst machine's percentile, in microseconds; CPU: the mean share of
        // one core per process over the game's wall time.
        state.counters["latency_p50_us"] = p50;
        state.counters["latency_p90_us"] = p90;
        state.counters["latency_p99_us"] = p99;
        state.counters["latency_max_us"] = worst;
        state.counters["cpu_per_process_pct"] = 100.0 * cpu / 4 / wall;
        state.counters["game_s"] = wall / 1e6;
        state.counters["executed"] = executed;
        state.counters["late"] = late;
    }
}
BENCHMARK(BM_FourMachines15FpsTwentyOrders)->Arg(300)->Iterations(1)->Unit(benchmark::kSecond);

void BM_OneMegabyteFile(benchmark::State& state) {
    Game g = startGame(2);
    int id = 1;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        g.machines[0]->ask("sendfile " + std::to_string(id) + " 1048576");
        const std::vector<std::string> got =
            g.machines[1]->ask("file " + std::to_string(id) + " 60000", 120000);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (got.empty() || words(got[0]).size() < 5 || words(got[0])[4] != "1") {
            state.SkipWithError("the file did not arrive whole");
            return;
        }
        state.SetIterationTime(seconds);
        ++id;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 1048576);
}
BENCHMARK(BM_OneMegabyteFile)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
