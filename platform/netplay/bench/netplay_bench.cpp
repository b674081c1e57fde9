// Benchmarks of the network stand-in on loopback (machines of the tests' support): 100-byte round
// trips between two joined machines (relayed by the host) beside plain TCP round trips (direct, and
// through a relay thread, as the host relays), and the time a session enumeration by address takes.
#include "npsocket.h"
#include "nptestsupport.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace nptest;

// The plain TCP threads read exactly this many bytes before they answer, so sender and echo must
// use the same size or both would wait.
constexpr size_t kMessage = 100;

void BM_StandInRoundTripRelayedByHost(benchmark::State& state) {
    npSetConfig(loopbackConfig());
    Machine host, a, b;
    host.host(sessionDesc("bench"));
    host.create("host", npPlayerServer);
    const std::vector<npSessionDesc> found = a.enumerate();
    // Joining b takes the instance that a found. Its own enumeration runs first, once a has
    // joined, and the result is dropped.
    if (found.empty() || a.join(found[0].instance) != npOk ||
        (b.enumerate(), b.join(found[0].instance)) != npOk) {
        state.SkipWithError("no session");
        return;
    }
    const npPlayerId pa = a.create("a");
    const npPlayerId pb = b.create("b");
    a.drain(100);
    std::atomic<bool> stop{false};
    // Sends each message back to the player it came from, passing over those whose sender is 0.
    // The short wait in next lets the loop look at stop again when nothing arrives.
    std::thread echo([&] {
        Received r;
        while (!stop)
            if (b.next(r, 50) && r.from != 0)
                b.iface->send(pb, r.from, npSendGuaranteed, r.bytes.data(),
                              uint32_t(r.bytes.size()));
    });
    uint8_t message[kMessage] = {};
    Received reply;
    for (auto _ : state) {
        a.iface->send(pa, pb, npSendGuaranteed, message, kMessage);
        // Ends on pb's message or when next answers false; messages from other senders are passed
        // over.
        while (a.next(reply, 2000) && reply.from != pb) {
        }
    }
    // Must be set before the join, since the echo loop ends on nothing else.
    stop = true;
    echo.join();
}
// Wall-clock time is measured because a round trip is mostly spent waiting on other threads, which
// this thread's CPU time would not show.
BENCHMARK(BM_StandInRoundTripRelayedByHost)->UseRealTime()->MinTime(2.0);

void BM_PlainTcpRoundTrip(benchmark::State& state) {
    TcpPair pair;
    std::thread echo([&] {
        uint8_t buf[kMessage];
        while (readExactly(pair.far.fd(), buf, kMessage))
            ::send(pair.far.fd(), buf, kMessage, MSG_NOSIGNAL);
    });
    uint8_t message[kMessage] = {};
    for (auto _ : state) {
        ::send(pair.near.fd(), message, kMessage, MSG_NOSIGNAL);
        readExactly(pair.near.fd(), message, kMessage);
    }
    ::shutdown(pair.near.fd(), SHUT_RDWR);
    // The shutdown above ends the stream that the echo thread reads, so its loop stops; without it
    // this join would wait forever.
    echo.join();
}
BENCHMARK(BM_PlainTcpRoundTrip)->UseRealTime()->MinTime(2.0);

void BM_PlainTcpRoundTripThroughARelay(benchmark::State& state) {
    // A message goes through toRelay, the "there" thread and fromRelay to the echo thread, and
    // returns through the "back" thread, so each round trip crosses four socket hops instead of
    // two.
    TcpPair toRelay, fromRelay;
    // When its input ends, a forwarder shuts its output down, which passes the end of stream on to
    // the next reader.
    const auto forward = [](int in, int out) {
        uint8_t buf[kMessage];
        while (readExactly(in, buf, kMessage))
            ::send(out, buf, kMessage, MSG_NOSIGNAL);
        ::shutdown(out, SHUT_RDWR);
    };
    std::thread there(forward, toRelay.far.fd(), fromRelay.near.fd());
    std::thread back(forward, fromRelay.near.fd(), toRelay.far.fd());
    std::thread echo([&] {
        uint8_t buf[kMessage];
        while (readExactly(fromRelay.far.fd(), buf, kMessage))
            ::send(fromRelay.far.fd(), buf, kMessage, MSG_NOSIGNAL);
    });
    uint8_t message[kMessage] = {};
    for (auto _ : state) {
        ::send(toRelay.near.fd(), message, kMessage, MSG_NOSIGNAL);
        readExactly(toRelay.near.fd(), message, kMessage);
    }
    ::shutdown(toRelay.near.fd(), SHUT_RDWR);
    ::shutdown(fromRelay.far.fd(), SHUT_RDWR);
    // Both outer ends are shut down by now, so every thread's blocking read ends and the three
    // joins return.
    there.join();
    back.join();
    echo.join();
}
BENCHMARK(BM_PlainTcpRoundTripThroughARelay)->UseRealTime()->MinTime(2.0);

void BM_SessionEnumerationByAddress(benchmark::State& state) {
    const npConfig config = loopbackConfig();
    npSetConfig(config);
    Machine host;
    host.host(sessionDesc("bench"));
    // Naming the host's enumeration port sends the request to that one address instead of
    // broadcasting it.
    Machine client(("127.0.0.1:" + std::to_string(config.enumPort)).c_str());
    size_t found = 0;
    for (auto _ : state)
        found += client.enumerate(kApp, 2000).size();
    // One host is running, so the total must equal the iterations: 500 enumerations have to find
    // 500 sessions.
    if (found != size_t(state.iterations()))
        state.SkipWithError("an enumeration missed the host");
}
BENCHMARK(BM_SessionEnumerationByAddress)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
