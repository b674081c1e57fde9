// The duel table's full run, wall time: the runner fights the table's six parts one after
// another, each in a process of its own as the test command runs them (level load, the duels,
// the check against the table). BM_DuelTable reports the whole run's wall time; the counter
// "part s" is the mean wall time of a part. Run by hand from build/.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// The ground table's four and the air table's two.
constexpr int kParts = 6;

// Runs the runner on one part with its own user folder; its exit code, or -1.
int runPart(int part, const std::string& home) {
    const std::string partText = std::to_string(part) + "/" + std::to_string(kParts);
    const std::string runner = std::string(JX_STAGE_DIR) + "/" + JX_RUNNER;
    std::vector<std::string> args = {runner, "--duels", "--duel-part", partText};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"JX_HOME=" + home};
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("JX_HOME=", 0) != 0)
            env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", 1, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", 1, 0);
    pid_t child = 0;
    const int failed =
        posix_spawn(&child, runner.c_str(), &quiet, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&quiet);
    if (failed != 0)
        return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

void BM_DuelTable(benchmark::State& state) {
    char folder[] = "/tmp/jxduels.XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no user folder for the runner");
        return;
    }
    double partSeconds = 0.0;
    int64_t parts = 0;
    for (auto _ : state) {
        for (int part = 0; part < kParts; ++part) {
            const auto start = std::chrono::steady_clock::now();
            const int code = runPart(part, folder);
            partSeconds +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            ++parts;
            if (code != 0) {
                state.SkipWithError(("the runner failed on part " + std::to_string(part) +
                                     " (exit " + std::to_string(code) + ")")
                                        .c_str());
                return;
            }
        }
    }
    state.counters["part s"] = partSeconds / double(parts > 0 ? parts : 1);
}

BENCHMARK(BM_DuelTable)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace

BENCHMARK_MAIN();
