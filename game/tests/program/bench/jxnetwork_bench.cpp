// The game program's network play, wall time and CPU: four `jx` programs on the loopback, one
// hosting through the menus and three joining it one after another (each once the one before is
// in the lobby, and a few seconds apart), play the shipped four-player level on the fixed step
// for N frames; beside them, one program plays the same level alone with the same four human
// players and the same seed. Measured from outside the games: the time between two frames'
// checksum lines (frames per second), each process's CPU while its frames ran (from /proc) and
// over its whole life (wait4); from inside, with jx's --sync-waits, how long each machine waited
// at the lock-step barrier every frame. The four machines' world checksums must be equal frame by
// frame. BM_FourMachines/N/1 plays under JX_NET_FAULTS (its value from the environment, else
// kFaults). Built in build/, run by hand; a failed run (and every run with JX_BENCH_KEEP=1) keeps
// its folder (printed) with every machine's time-stamped output and its errors.
#include "npchild.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Loss, duplication, reordering and corruption of received messages (per mille), each delayed
// 20 ms: the faults the network check names.
constexpr const char* kFaults = "loss=20,dup=20,reorder=40,corrupt=10,delay=20,seed=5";
// Seconds between two joiners' starts at least, and what a whole run may take.
constexpr double kStaggerSeconds = 3.0;
constexpr double kRunSeconds = 900.0;
// The lobby's dialog number, as the program prints it when it comes to the front.
constexpr const char* kLobby = "45";

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The process's CPU time so far (user and system), in seconds; -1 when it cannot be read.
double processCpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    // The fields after the command's closing parenthesis: utime and stime are the 12th and
    // 13th of them.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return -1.0;
    const std::vector<std::string> w = nptest::words(stat.substr(close + 1));
    if (w.size() < 13)
        return -1.0;
    return double(std::stoll(w[11]) + std::stoll(w[12])) / double(sysconf(_SC_CLK_TCK));
}

double quantile(std::vector<double> values, double q) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(q * double(values.size() - 1) + 0.5))];
}

// The strings' characters and a null pointer after them, as the spawn call takes them.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// One game program and what its output said.
struct Machine {
    std::string name;
    pid_t pid = -1;
    int out = -1;
    std::string pending;
    std::ofstream log;
    bool inLobby = false;
    int code = -1;
    double lifeCpu = 0.0;
    // Per running frame from the first: when its checksum line came (seconds since the run's
    // start), the line, and the barrier's wait (microseconds).
    std::vector<double> frameAt;
    std::vector<std::string> checksums;
    std::vector<double> syncUs;
    // The process's CPU seconds when its first and its last frame's line came.
    double cpuFirst = -1.0;
    double cpuLast = -1.0;
};

struct Run {
    fs::path folder;
    Clock::time_point start = Clock::now();
    std::vector<Machine> machines;
    std::string failure;
};

// Starts the game program with these arguments in a user folder of its own, its output read
// through a pipe and its errors in <folder>/<name>.err.
bool startMachine(Run& run, const std::string& name, const std::vector<std::string>& arguments,
                  const std::vector<std::string>& settings) {
    Machine& m = run.machines.emplace_back();
    m.name = name;
    const fs::path home = run.folder / name;
    fs::create_directories(home / "bin");
    // A settings file, so that the game starts no set-up program.
    std::ofstream(home / "bin" / "options.qed") << "options ( )\n";
    m.log.open(run.folder / (name + ".out"));
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return false;
    std::vector<std::string> env = {"JX_HOME=" + home.string(), "SDL_AUDIODRIVER=dummy",
                                    "LIBGL_ALWAYS_SOFTWARE=1", "JX_SPLASH_MS=0"};
    env.insert(env.end(), settings.begin(), settings.end());
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        const std::string key = v.substr(0, v.find('=') + 1);
        if (key == "JX_NET_FAULTS=" || key == "JX_MODULE_DIR=" || key == "JX_ROOT=")
            continue;
        if (std::none_of(env.begin(), env.end(),
                         [&](const std::string& x) { return x.rfind(key, 0) == 0; }))
            env.push_back(v);
    }
    const std::string program = std::string(JX_STAGE_DIR) + "/" + JX_PROGRAM;
    std::vector<std::string> args = {program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = pointers(args);
    std::vector<char*> envp = pointers(env);
    const std::string errors = (run.folder / (name + ".err")).string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // A session of its own: where the scheduler shares the processors out by session
    // (autogroups), each machine then gets a share of its own, as a machine of its own would,
    // not a quarter of the benchmark's.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    const int failed =
        posix_spawn(&m.pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (failed != 0) {
        ::close(pipeEnds[0]);
        m.pid = -1;
        return false;
    }
    m.out = pipeEnds[0];
    return true;
}

void takeLine(Run& run, Machine& m, const std::string& line, int lastFrame) {
    const double at = secondsSince(run.start);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%10.3f ", at);
    m.log << stamp << line << std::endl;
    const std::vector<std::string> w = nptest::words(line);
    if (w.size() == 4 && w[0] == "step" && w[2] == "screen" && w[3] == kLobby)
        m.inLobby = true;
    if (w.size() < 5 || w[0] != "frame")
        return;
    if (w.size() == 5 && w[2] == "world" && w[3] == "checksum") {
        m.frameAt.push_back(at);
        m.checksums.push_back(line);
        if (m.checksums.size() == 1)
            m.cpuFirst = processCpuSeconds(m.pid);
        if (int(m.checksums.size()) == lastFrame)
            m.cpuLast = processCpuSeconds(m.pid);
    } else if (w.size() == 6 && w[2] == "sync" && w[3] == "wait") {
        m.syncUs.push_back(std::stod(w[4]));
    }
}

// Reads what the machines print until every one has ended; starts waiting machines in turn:
// `next(run)` is asked after every read whether to start another.
template <class Next> void readAll(Run& run, int lastFrame, Next next) {
    for (;;) {
        next(run);
        std::vector<pollfd> fds;
        std::vector<Machine*> owners;
        for (Machine& m : run.machines) {
            if (m.out >= 0) {
                fds.push_back({m.out, POLLIN, 0});
                owners.push_back(&m);
            }
        }
        if (fds.empty() && next(run) == false)
            return;
        // Late machines are asked to close, and ended 30 s later.
        const double took = secondsSince(run.start);
        if (took > kRunSeconds && (run.failure.empty() || took > kRunSeconds + 30)) {
            run.failure = "the run took longer than " + std::to_string(int(kRunSeconds)) + " s";
            for (Machine& m : run.machines)
                if (m.out >= 0 && m.pid > 0)
                    ::kill(m.pid, took > kRunSeconds + 30 ? SIGKILL : SIGTERM);
        }
        if (fds.empty()) {
            ::usleep(100000);
            continue;
        }
        ::poll(fds.data(), fds.size(), 100);
        for (size_t i = 0; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            Machine& m = *owners[i];
            char buffer[4096];
            const ssize_t got = ::read(m.out, buffer, sizeof buffer);
            if (got > 0) {
                m.pending.append(buffer, size_t(got));
                for (size_t end; (end = m.pending.find('\n')) != std::string::npos;) {
                    takeLine(run, m, m.pending.substr(0, end), lastFrame);
                    m.pending.erase(0, end + 1);
                }
                continue;
            }
            ::close(m.out);
            m.out = -1;
            int status = 0;
            rusage usage{};
            if (::wait4(m.pid, &status, 0, &usage) == m.pid) {
                m.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                m.lifeCpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                            double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
            }
            m.log << "exit " << m.code << '\n';
        }
    }
}

// Why the run failed, or "": every machine ended with code 0 after `frames` frames.
std::string verdict(const Run& run, int frames) {
    if (!run.failure.empty())
        return run.failure;
    for (const Machine& m : run.machines) {
        if (m.code != 0)
            return m.name + " ended with code " + std::to_string(m.code);
        if (int(m.checksums.size()) < frames || m.cpuFirst < 0 || m.cpuLast < 0)
            return m.name + " ran " + std::to_string(m.checksums.size()) + " frames, not " +
                   std::to_string(frames);
    }
    return "";
}

struct Figures {
    double fps = 0, frameP50 = 0, frameP95 = 0, frameMax = 0;
    double cpuPerFrameMs = 0, cpuShare = 0, lifeCpu = 0;
    double syncPerFrameMs = 0, syncShare = 0, syncMaxMs = 0;
};

// One machine's figures over its frames 1..frames.
Figures figuresOf(const Machine& m, int frames) {
    Figures f;
    std::vector<double> gaps;
    for (int i = 1; i < frames; ++i)
        gaps.push_back(1e3 * (m.frameAt[size_t(i)] - m.frameAt[size_t(i) - 1]));
    const double wall = m.frameAt[size_t(frames) - 1] - m.frameAt[0];
    f.fps = wall > 0 ? double(frames - 1) / wall : 0.0;
    f.frameP50 = quantile(gaps, 0.5);
    f.frameP95 = quantile(gaps, 0.95);
    f.frameMax = quantile(gaps, 1.0);
    f.cpuPerFrameMs = 1e3 * (m.cpuLast - m.cpuFirst) / double(frames - 1);
    f.cpuShare = wall > 0 ? (m.cpuLast - m.cpuFirst) / wall : 0.0;
    f.lifeCpu = m.lifeCpu;
    double total = 0;
    for (size_t i = 1; i < size_t(frames) && i < m.syncUs.size(); ++i) {
        total += m.syncUs[i] / 1e3;
        f.syncMaxMs = std::max(f.syncMaxMs, m.syncUs[i] / 1e3);
    }
    f.syncPerFrameMs = total / double(frames - 1);
    f.syncShare = wall > 0 ? total / 1e3 / wall : 0.0;
    return f;
}

void printFigures(const char* name, const Figures& f) {
    std::printf("  %-6s %6.2f fps, frame ms p50 %7.1f p95 %7.1f max %7.1f; CPU %6.1f ms/frame "
                "(%4.2f of a core), %6.1f s in all; barrier %6.1f ms/frame (%4.1f%%), max %7.1f "
                "ms\n",
                name, f.fps, f.frameP50, f.frameP95, f.frameMax, f.cpuPerFrameMs, f.cpuShare,
                f.lifeCpu, f.syncPerFrameMs, 100.0 * f.syncShare, f.syncMaxMs);
}

std::vector<std::string> gameArguments(int frames) {
    return {"--headless",   "--fixed-step", "--checksums",
            "--sync-waits", "--frames",     std::to_string(frames)};
}

Run makeRun(const char* tag) {
    Run run;
    char folder[64];
    std::snprintf(folder, sizeof folder, "/tmp/jxnetbench-%s.XXXXXX", tag);
    if (mkdtemp(folder))
        run.folder = folder;
    return run;
}

// A failed run keeps its folder, and so does every run with JX_BENCH_KEEP=1.
void finish(Run& run, const std::string& failure, benchmark::State& state) {
    const char* keep = std::getenv("JX_BENCH_KEEP");
    if (keep && std::string(keep) == "1")
        std::printf("  the machines' output is in %s\n", run.folder.c_str());
    if (!failure.empty()) {
        std::fprintf(stderr, "jx_network_bench: %s; the machines' output is in %s\n",
                     failure.c_str(), run.folder.c_str());
        state.SkipWithError(failure.c_str());
        return;
    }
    if (!keep || std::string(keep) != "1")
        fs::remove_all(run.folder);
}

// One program plays the level alone: humans human players (the others the computer's).
bool playAlone(int frames, int humans, Figures& figures, std::vector<std::string>& checksums,
               benchmark::State& state) {
    Run run = makeRun("alone");
    std::vector<std::string> args = gameArguments(frames);
    args.insert(args.end(), {"--level", "User/demo02.qlv", "--humans", std::to_string(humans)});
    if (run.folder.empty() || !startMachine(run, "alone", args, {})) {
        finish(run, "the game program did not start", state);
        return false;
    }
    readAll(run, frames, [](Run&) { return false; });
    const std::string failure = verdict(run, frames);
    if (failure.empty()) {
        figures = figuresOf(run.machines[0], frames);
        checksums = run.machines[0].checksums;
    }
    finish(run, failure, state);
    return failure.empty();
}

void BM_OneMachine(benchmark::State& state) {
    const int frames = int(state.range(0));
    const int humans = int(state.range(1));
    for (auto _ : state) {
        Figures f;
        std::vector<std::string> checksums;
        if (!playAlone(frames, humans, f, checksums, state))
            return;
        printFigures("alone", f);
        state.counters["fps"] = f.fps;
        state.counters["frame_p95_ms"] = f.frameP95;
        state.counters["cpu_ms_per_frame"] = f.cpuPerFrameMs;
        state.counters["cpu_share"] = f.cpuShare;
    }
}
BENCHMARK(BM_OneMachine)
    ->ArgsProduct({{300}, {1, 4}})
    ->ArgNames({"frames", "humans"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

void BM_FourMachines(benchmark::State& state) {
    const int frames = int(state.range(0));
    const bool faulty = state.range(1) != 0;
    const char* fromEnvironment = std::getenv("JX_NET_FAULTS");
    const std::string faults = fromEnvironment && *fromEnvironment ? fromEnvironment : kFaults;
    for (auto _ : state) {
        Figures alone;
        std::vector<std::string> aloneChecksums;
        if (!playAlone(frames, 4, alone, aloneChecksums, state))
            return;

        Run run = makeRun("four");
        std::vector<std::string> settings =
            nptest::withSettings(nptest::loopbackEnvironment(nptest::freeAnyUdpPort()),
                                 {"JX_NET_CONNECT_MS=5000", "JX_NET_SILENCE_MS=30000"});
        if (faulty)
            settings.push_back("JX_NET_FAULTS=" + faults);
        auto steps = [frames](const char* file) {
            std::vector<std::string> args = gameArguments(frames);
            args.insert(args.end(),
                        {"--input", std::string(JX_SOURCE_DIR) + "/" + JX_STEPS_DIR + "/" + file});
            return args;
        };
        if (run.folder.empty() ||
            !startMachine(run, "host", steps("bench/host4.steps"), settings)) {
            finish(run, "the host did not start", state);
            return;
        }
        // A joiner starts once the machine before it is in the lobby, and kStaggerSeconds after
        // it started at least.
        double lastStart = 0.0;
        std::vector<double> joinedAfter;
        bool startFailed = false;
        readAll(run, frames, [&](Run& r) {
            const Machine& before = r.machines.back();
            if (r.machines.size() >= 4 || startFailed || !r.failure.empty())
                return false;
            if (before.code >= 0) // it ended before reaching the lobby
                return false;
            if (!before.inLobby || secondsSince(r.start) - lastStart < kStaggerSeconds)
                return true;
            if (r.machines.size() > 1)
                joinedAfter.push_back(secondsSince(r.start) - lastStart);
            lastStart = secondsSince(r.start);
            const std::string name = "join" + std::to_string(r.machines.size());
            startFailed = !startMachine(r, name, steps("netjoin.steps"), settings);
            return !startFailed;
        });
        std::string failure = startFailed ? "a joiner did not start" : verdict(run, frames);
        if (failure.empty() && run.machines.size() < 4)
            failure = "only " + std::to_string(run.machines.size()) + " machines started";
        if (failure.empty()) {
            const Machine& host = run.machines[0];
            for (size_t i = 1; i < run.machines.size() && failure.empty(); ++i) {
                const Machine& m = run.machines[i];
                for (int f = 0; f < frames; ++f) {
                    if (m.checksums[size_t(f)] != host.checksums[size_t(f)]) {
                        failure = "the world checksums part at \"" + host.checksums[size_t(f)] +
                                  "\" (host) and \"" + m.checksums[size_t(f)] + "\" (" + m.name +
                                  ")";
                        break;
                    }
                }
            }
        }
        if (failure.empty()) {
            std::printf("  the four machines' world checksums are equal for their first %d "
                        "frames (%s); the game alone %s them%s\n",
                        frames, run.machines[0].checksums[size_t(frames) - 1].c_str(),
                        std::equal(aloneChecksums.begin(), aloneChecksums.begin() + frames,
                                   run.machines[0].checksums.begin())
                            ? "has"
                            : "does not have",
                        faulty ? (", with JX_NET_FAULTS=" + faults).c_str() : "");
            printFigures("alone", alone);
            Figures mean;
            double cpuShare = 0, syncPerFrame = 0, syncMax = 0, fps = 0;
            for (const Machine& m : run.machines) {
                const Figures f = figuresOf(m, frames);
                printFigures(m.name.c_str(), f);
                fps += f.fps / 4;
                cpuShare += f.cpuShare / 4;
                mean.cpuPerFrameMs += f.cpuPerFrameMs / 4;
                syncPerFrame += f.syncPerFrameMs / 4;
                syncMax = std::max(syncMax, f.syncMaxMs);
                mean.frameP95 = std::max(mean.frameP95, f.frameP95);
            }
            for (size_t i = 0; i < joinedAfter.size(); ++i)
                std::printf("  join%zu started %.1f s after the machine before it\n", i + 2,
                            joinedAfter[i]);
            state.counters["fps"] = fps;
            state.counters["fps_ratio"] = alone.fps > 0 ? fps / alone.fps : 0.0;
            state.counters["frame_p95_ms"] = mean.frameP95;
            state.counters["cpu_ms_per_frame"] = mean.cpuPerFrameMs;
            state.counters["cpu_ratio"] =
                alone.cpuPerFrameMs > 0 ? mean.cpuPerFrameMs / alone.cpuPerFrameMs : 0.0;
            state.counters["cpu_share"] = cpuShare;
            state.counters["sync_ms_per_frame"] = syncPerFrame;
            state.counters["sync_max_ms"] = syncMax;
        }
        finish(run, failure, state);
    }
}
BENCHMARK(BM_FourMachines)
    ->ArgsProduct({{300}, {0, 1}})
    ->ArgNames({"frames", "faults"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
