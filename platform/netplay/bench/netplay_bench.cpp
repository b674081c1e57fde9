// Benchmarks of the network stand-in on loopback: 100-byte round trips between two joined
// machines (relayed by the host) beside plain TCP round trips (direct, and through a relay
// thread, as the host relays), and the time a session enumeration by address takes.
#include "npaddress.h"
#include "npconfig.h"
#include "npinterface.h"
#include "npsocket.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kMessage = 100;

npGuid application() {
    npGuid g;
    npGuidFromText("{A569BB80-575D-11D1-9C11-008048A9B101}", g);
    return g;
}

uint16_t freeUdpPort() {
    npSocket s;
    npBindUdp(0, s);
    sockaddr_in a{};
    socklen_t len = sizeof a;
    getsockname(s.fd(), reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}

void useLoopback() {
    npConfig c;
    c.listenAddress = "127.0.0.1";
    c.gamePort = 0;
    c.enumPort = freeUdpPort();
    c.broadcastAddress = "127.255.255.255";
    c.enumTimeoutMs = 500;
    npSetConfig(c);
}

std::vector<uint8_t> tcpAddress(const std::string& inet) {
    uint8_t guid[16];
    npGuidToBytes(npProviderTcpIp, guid);
    const npAddressElement e[2] = {{npAddrServiceProvider, guid, 16},
                                   {npAddrInet, inet.c_str(), uint32_t(inet.size() + 1)}};
    uint8_t block[256];
    uint32_t size = sizeof block;
    npCreateCompoundAddress(e, 2, block, size);
    return std::vector<uint8_t>(block, block + size);
}

// An interface with a waiting receive.
struct Node {
    explicit Node(const std::string& inet = "") {
        const std::vector<uint8_t> a = tcpAddress(inet);
        iface.initializeConnection(a.data(), uint32_t(a.size()));
    }
    ~Node() { iface.close(); }
    npReceiveSignal signal() { return {&Node::fire, this}; }
    static void fire(void* self) {
        Node* n = static_cast<Node*>(self);
        std::lock_guard<std::mutex> lock(n->m);
        ++n->fired;
        n->cv.notify_one();
    }
    // Blocks until a message comes; false when stop is set.
    bool receive(npPlayerId& from, uint8_t* buf, uint32_t& size, const std::atomic<bool>& stop) {
        for (;;) {
            npPlayerId to;
            uint32_t n = size;
            if (iface.receive(from, to, buf, n) == npOk) {
                size = n;
                return true;
            }
            std::unique_lock<std::mutex> lock(m);
            cv.wait_for(lock, std::chrono::milliseconds(50), [&] { return fired > 0 || stop; });
            fired = 0;
            if (stop)
                return false;
        }
    }
    npInterface iface;
    std::mutex m;
    std::condition_variable cv;
    int fired = 0;
};

npGuid joinFirst(Node& node) {
    npGuid found{};
    node.iface.enumSessions(
        application(), 0,
        [](const npSessionDesc* d, bool timedOut, void* ctx) {
            if (!timedOut)
                *static_cast<npGuid*>(ctx) = d->instance;
            return false;
        },
        &found);
    npSessionDesc d;
    d.instance = found;
    node.iface.open(d, npOpenJoin);
    return found;
}

void BM_StandInRoundTripRelayedByHost(benchmark::State& state) {
    useLoopback();
    Node host, a, b;
    npSessionDesc desc;
    desc.application = application();
    host.iface.open(desc, npOpenCreate);
    npPlayerId hostPlayer, pa, pb;
    host.iface.createPlayer(hostPlayer, "host", host.signal(), npPlayerServer);
    joinFirst(a);
    joinFirst(b);
    if (a.iface.createPlayer(pa, "a", a.signal(), 0) != npOk ||
        b.iface.createPlayer(pb, "b", b.signal(), 0) != npOk) {
        state.SkipWithError("no session");
        return;
    }
    std::atomic<bool> stop{false};
    std::thread echo([&] {
        uint8_t buf[npMaxMessageSize];
        npPlayerId from;
        uint32_t size = sizeof buf;
        while (b.receive(from, buf, size, stop)) {
            if (from != 0)
                b.iface.send(pb, from, npSendGuaranteed, buf, size);
            size = sizeof buf;
        }
    });
    uint8_t message[kMessage] = {};
    uint8_t reply[npMaxMessageSize];
    for (auto _ : state) {
        a.iface.send(pa, pb, npSendGuaranteed, message, kMessage);
        npPlayerId from = 0;
        do {
            uint32_t size = sizeof reply;
            a.receive(from, reply, size, stop);
        } while (from != pb);
    }
    stop = true;
    echo.join();
}
BENCHMARK(BM_StandInRoundTripRelayedByHost)->UseRealTime()->MinTime(2.0);

// Plain TCP on loopback: a connected pair of sockets.
struct TcpPair {
    TcpPair() {
        npSocket listener;
        uint16_t port = 0;
        npListenTcp("127.0.0.1", 0, listener, port);
        sockaddr_in to{};
        npResolve("127.0.0.1", port, to);
        npConnectTcp(to, 1000, near);
        pollfd p{listener.fd(), POLLIN, 0};
        poll(&p, 1, 1000);
        sockaddr_in peer{};
        npAccept(listener.fd(), far, peer);
        npSetBlocking(near.fd(), true);
        npSetBlocking(far.fd(), true);
    }
    npSocket near, far;
};

bool readExactly(int fd, uint8_t* p, size_t n) {
    while (n) {
        const ssize_t got = ::recv(fd, p, n, 0);
        if (got <= 0)
            return false;
        p += got;
        n -= size_t(got);
    }
    return true;
}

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
    echo.join();
}
BENCHMARK(BM_PlainTcpRoundTrip)->UseRealTime()->MinTime(2.0);

void BM_PlainTcpRoundTripThroughARelay(benchmark::State& state) {
    TcpPair toRelay, fromRelay;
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
    there.join();
    back.join();
    echo.join();
}
BENCHMARK(BM_PlainTcpRoundTripThroughARelay)->UseRealTime()->MinTime(2.0);

void BM_SessionEnumerationByAddress(benchmark::State& state) {
    useLoopback();
    Node host;
    npSessionDesc desc;
    desc.application = application();
    host.iface.open(desc, npOpenCreate);
    Node client("127.0.0.1:" + std::to_string(npGetConfig().enumPort));
    int found = 0;
    for (auto _ : state) {
        client.iface.enumSessions(
            application(), 2000,
            [](const npSessionDesc*, bool timedOut, void* ctx) {
                if (!timedOut)
                    ++*static_cast<int*>(ctx);
                return true;
            },
            &found);
    }
    if (found != int(state.iterations()))
        state.SkipWithError("an enumeration missed the host");
}
BENCHMARK(BM_SessionEnumerationByAddress)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
