// How fast the library goes on loopback, each beside plain TCP where there is a baseline: eight
// machines (processes) running the lock-step loop as fast as it goes with two orders a frame;
// a small message's round trip (a ping round: SEND_PING answered by RETURN_PING) between two
// systems in this process against a plain TCP echo of the same size (and one that waits as the
// library's threads do, in poll, before each read); a 1 MB file between them
// against plain TCP writing the same pieces, one at a time and as many at a time as the
// library writes them.
#include "netbenchgame.h"
#include "netsystem.h"
#include "nptestsupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <poll.h>
#include <set>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace netbench;
using nptest::readExactly;
using nptest::TcpPair;

void BM_EightMachinesAsFastAsTheyGo(benchmark::State& state) {
    const int frames = int(state.range(0));
    for (auto _ : state) {
        Game g = startGame(8, false);
        const fs::path progress = scratch("progress8");
        std::ofstream(progress, std::ios::binary) << std::string(8 * 8, '\0');
        for (size_t i = 0; i < 8; ++i)
            g.machines[i]->tell("game " + std::to_string(frames) + " 2 0 " + progress.string() +
                                " " + std::to_string(i) + " 8");
        double wall = 0, cpu = 0;
        std::set<std::string> digests;
        for (size_t i = 0; i < 8; ++i) {
            const std::vector<std::string> lines = g.machines[i]->answer("game", 600000);
            const std::vector<std::string> w =
                lines.empty() ? std::vector<std::string>{} : words(lines[0]);
            if (w.size() < 21 || std::stoi(w[2]) != 8 * 2 * (frames - 6)) {
                state.SkipWithError("a machine did not finish its game whole");
                return;
            }
            digests.insert(w[8]);
            cpu += std::stod(w[18]);
            wall = std::max(wall, std::stod(w[20]));
        }
        state.SetIterationTime(wall / 1e6);
        state.counters["frames_per_s"] = frames / (wall / 1e6);
        state.counters["cpu_per_process_pct"] = 100.0 * cpu / 8 / wall;
        state.counters["digests_equal"] = digests.size() == 1 ? 1 : 0;
    }
}
BENCHMARK(BM_EightMachinesAsFastAsTheyGo)
    ->Arg(4000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Two systems of this process in one session on loopback: a host and a client.
struct TwoSystems {
    TwoSystems() {
        npSetConfig(nptest::loopbackConfig());
        ok = open(host) && host.hostSession("Host", &settings) == npOk && open(client) &&
             client.enumerateSessions() == npOk && client.getNumSessions() == 1 &&
             client.joinSession(client.getSessionInfo(0)->getGuid(), "Client") == npOk;
        for (int i = 0; ok && i < 500 && host.getNumPlayers() < 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ok = ok && host.getNumPlayers() == 2;
    }
    static bool open(netCSystem& s) {
        if (!s.create(8) || s.enumerateConnections() != npOk)
            return false;
        for (int i = 0; i < s.getNumConnections(); ++i)
            if (s.getConnectionInfo(i)->getGuid() == npProviderTcpIp)
                s.setCurrentConnection(i);
        s.setInternetParams("");
        return s.createInterface() == npOk;
    }
    netCSession settings{npGuid(), "bench"};
    netCSystem host, client;
    bool ok = false;
};

void BM_LibraryRoundTrip(benchmark::State& state) {
    TwoSystems s;
    if (!s.ok) {
        state.SkipWithError("no session");
        return;
    }
    s.host.setPingLimit(2000);
    for (auto _ : state)
        s.host.ping(0);
    // Each ping is ten rounds.
    state.SetItemsProcessed(int64_t(state.iterations()) * netCPlayer::kPingRounds);
    state.counters["round_trip_us"] =
        benchmark::Counter(double(state.iterations()) * netCPlayer::kPingRounds,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LibraryRoundTrip)->UseRealTime()->MinTime(2.0)->Unit(benchmark::kMicrosecond);

// The bytes of a ping round on the wire: the message in an application frame.
constexpr size_t kPingFrame = 4 + 1 + 8 + 26;

void BM_PlainTcpEchoRoundTrip(benchmark::State& state) {
    TcpPair pair;
    std::thread echo([&] {
        uint8_t buf[kPingFrame];
        while (readExactly(pair.far.fd(), buf, kPingFrame))
            ::send(pair.far.fd(), buf, kPingFrame, MSG_NOSIGNAL);
    });
    uint8_t message[kPingFrame] = {};
    for (auto _ : state) {
        ::send(pair.near.fd(), message, kPingFrame, MSG_NOSIGNAL);
        readExactly(pair.near.fd(), message, kPingFrame);
    }
    ::shutdown(pair.near.fd(), SHUT_RDWR);
    echo.join();
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["round_trip_us"] = benchmark::Counter(
        double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainTcpEchoRoundTrip)->UseRealTime()->MinTime(2.0)->Unit(benchmark::kMicrosecond);

// The same echo with the library's shape of waiting: each side sleeps in poll on its socket and
// a wake-up descriptor (the socket thread and the waiting thread do), then reads. The floor of a
// round trip with that structure, without the library's own work.
void BM_PolledTcpEchoRoundTrip(benchmark::State& state) {
    TcpPair pair;
    npWakeup nearWake, farWake;
    const auto waitFor = [](int fd, const npWakeup& wake) {
        pollfd p[2] = {{wake.fd(), POLLIN, 0}, {fd, POLLIN, 0}};
        return ::poll(p, 2, -1) > 0 && p[1].revents != 0;
    };
    std::thread echo([&] {
        uint8_t buf[kPingFrame];
        while (waitFor(pair.far.fd(), farWake) && readExactly(pair.far.fd(), buf, kPingFrame))
            ::send(pair.far.fd(), buf, kPingFrame, MSG_NOSIGNAL);
    });
    uint8_t message[kPingFrame] = {};
    for (auto _ : state) {
        ::send(pair.near.fd(), message, kPingFrame, MSG_NOSIGNAL);
        waitFor(pair.near.fd(), nearWake);
        readExactly(pair.near.fd(), message, kPingFrame);
    }
    ::shutdown(pair.near.fd(), SHUT_RDWR);
    echo.join();
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["round_trip_us"] = benchmark::Counter(
        double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PolledTcpEchoRoundTrip)->UseRealTime()->MinTime(2.0)->Unit(benchmark::kMicrosecond);

constexpr int kFileBytes = 1 << 20;

void BM_LibraryFileOneMegabyte(benchmark::State& state) {
    TwoSystems s;
    if (!s.ok) {
        state.SkipWithError("no session");
        return;
    }
    std::vector<uint8_t> bytes(kFileBytes, 0x5A);
    int id = 1;
    for (auto _ : state) {
        netCFileBuffer file;
        file.loadMemory(id, "bench", bytes.data(), kFileBytes);
        s.host.sendFile(&file);
        for (;;) {
            const int at = s.client.findFile(id);
            const netCFileBuffer* f = at >= 0 ? s.client.getFile(at, false) : nullptr;
            if (f && f->isComplete())
                break;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        delete s.client.getFile(s.client.findFile(id), true);
        ++id;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileBytes);
}
BENCHMARK(BM_LibraryFileOneMegabyte)->UseRealTime()->MinTime(2.0)->Unit(benchmark::kMillisecond);

// The same pieces as the library sends: a FILE message in its frame, range(0) of them per
// write (the library writes a file's chunks 64 at a time).
constexpr size_t kFilePiece = 4 + 1 + 8 + 1072;

void BM_PlainTcpFileOneMegabyte(benchmark::State& state) {
    TcpPair pair;
    const size_t pieces = kFileBytes / 1024;
    const size_t perWrite = size_t(state.range(0));
    std::thread reader([&] {
        std::vector<uint8_t> buf(kFilePiece);
        uint8_t done = 1;
        for (;;) {
            for (size_t i = 0; i < pieces; ++i)
                if (!readExactly(pair.far.fd(), buf.data(), kFilePiece))
                    return;
            ::send(pair.far.fd(), &done, 1, MSG_NOSIGNAL);
        }
    });
    std::vector<uint8_t> piece(kFilePiece * perWrite, 0x5A);
    for (auto _ : state) {
        for (size_t i = 0; i < pieces; i += perWrite) {
            const size_t n = kFilePiece * std::min(perWrite, pieces - i);
            for (size_t at = 0; at < n;) {
                const ssize_t w = ::send(pair.near.fd(), piece.data() + at, n - at, MSG_NOSIGNAL);
                if (w <= 0)
                    break;
                at += size_t(w);
            }
        }
        uint8_t done = 0;
        readExactly(pair.near.fd(), &done, 1);
    }
    ::shutdown(pair.near.fd(), SHUT_RDWR);
    reader.join();
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileBytes);
}
BENCHMARK(BM_PlainTcpFileOneMegabyte)
    ->Arg(1)
    ->Arg(64)
    ->UseRealTime()
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);

} // namespace
