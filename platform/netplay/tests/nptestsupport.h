// Helpers of the network stand-in's tests: free ports, settings of a test's own, and a machine
// (an interface with a waiting receive) for tests that run several machines in one process.
#pragma once

#include "npaddress.h"
#include "npconfig.h"
#include "npdiscovery.h"
#include "npframe.h"
#include "npinterface.h"
#include "npsocket.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace nptest {

// The application the tests host and look for, and another one.
inline const npGuid kApp = [] {
    npGuid g;
    npGuidFromText("{A569BB80-575D-11D1-9C11-008048A9B101}", g);
    return g;
}();
inline const npGuid kOtherApp = [] {
    npGuid g;
    npGuidFromText("{0BADC0DE-0000-4000-8000-000000000001}", g);
    return g;
}();

// A UDP port nobody uses right now (the kernel picks it).
inline uint16_t freeUdpPort() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// Settings for loopback: a fresh enumeration port, any game port, broadcast on 127.255.255.255,
// short waits.
inline npConfig loopbackConfig() {
    npConfig c;
    c.listenAddress = "127.0.0.1";
    c.gamePort = 0;
    c.enumPort = freeUdpPort();
    c.broadcastAddress = "127.255.255.255";
    c.enumTimeoutMs = 400;
    c.connectTimeoutMs = 2000;
    c.heartbeatMs = 200;
    c.silenceTimeoutMs = 1500;
    return c;
}

// A TCP/IP compound address with the given address text.
inline std::vector<uint8_t> tcpAddress(const char* inet) {
    uint8_t guid[16];
    npGuidToBytes(npProviderTcpIp, guid);
    const npAddressElement e[2] = {{npAddrServiceProvider, guid, 16},
                                   {npAddrInet, inet, uint32_t(std::strlen(inet) + 1)}};
    uint32_t size = 0;
    npCreateCompoundAddress(e, 2, nullptr, size);
    std::vector<uint8_t> block(size);
    npCreateCompoundAddress(e, 2, block.data(), size);
    return block;
}

inline npSessionDesc sessionDesc(const char* name, uint32_t maxPlayers = 0, uint32_t flags = 0,
                                 const npGuid& app = kApp) {
    npSessionDesc d;
    d.application = app;
    d.flags = flags;
    d.maxPlayers = maxPlayers;
    d.user1 = 5;
    d.user2 = 0;
    npSetName(d.name, name);
    return d;
}

// One received message.
struct Received {
    npPlayerId from = 0;
    npPlayerId to = 0;
    std::vector<uint8_t> bytes;
    uint32_t systemType() const {
        uint32_t t = 0;
        if (from == 0 && bytes.size() >= 4)
            std::memcpy(&t, bytes.data(), 4);
        return t;
    }
    template <class T> T as() const {
        T v{};
        std::memcpy(&v, bytes.data(), std::min(sizeof v, bytes.size()));
        return v;
    }
};

// An interface whose players share one receive signal, as a game's do.
class Machine {
  public:
    explicit Machine(const char* inet = "") : iface(std::make_unique<npInterface>()) {
        const std::vector<uint8_t> a = tcpAddress(inet);
        initResult = iface->initializeConnection(a.data(), uint32_t(a.size()));
    }
    // The interface goes first: its thread may still fire the signal, which uses the members.
    ~Machine() { iface.reset(); }

    npReceiveSignal signal() { return {&Machine::fire, this}; }

    npResult host(const npSessionDesc& d) { return iface->open(d, npOpenCreate); }

    std::vector<npSessionDesc> enumerate(const npGuid& app = kApp, uint32_t timeoutMs = 0) {
        std::vector<npSessionDesc> list;
        enumResult = iface->enumSessions(
            app, timeoutMs,
            [](const npSessionDesc* d, bool timedOut, void* ctx) {
                if (!timedOut)
                    static_cast<std::vector<npSessionDesc>*>(ctx)->push_back(*d);
                return !timedOut;
            },
            &list);
        return list;
    }

    npResult join(const npGuid& instance) {
        npSessionDesc d;
        d.instance = instance;
        return iface->open(d, npOpenJoin);
    }

    npPlayerId create(const char* name, uint32_t flags = 0) {
        npPlayerId id = 0;
        createResult = iface->createPlayer(id, name, signal(), flags);
        return id;
    }

    // The next message, waiting up to timeoutMs for one.
    bool next(Received& out, int timeoutMs = 2000) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        std::vector<uint8_t> buffer(4096);
        for (;;) {
            uint32_t size = uint32_t(buffer.size());
            const npResult r = iface->receive(out.from, out.to, buffer.data(), size);
            if (r == npOk) {
                out.bytes.assign(buffer.begin(), buffer.begin() + size);
                return true;
            }
            std::unique_lock<std::mutex> lock(m_);
            if (fired_ == 0 &&
                cv_.wait_until(lock, deadline, [this] { return fired_ > 0; }) == false)
                return false;
            fired_ = 0;
        }
    }

    // Messages until none comes for quietMs.
    std::vector<Received> drain(int quietMs = 300) {
        std::vector<Received> all;
        Received r;
        while (next(r, quietMs))
            all.push_back(r);
        return all;
    }

    // The next system message of the type, skipping others; false when none comes in time.
    bool nextSystem(uint32_t type, Received& out, int timeoutMs = 3000) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !next(out, int(left.count())))
                return false;
            if (out.systemType() == type)
                return true;
        }
    }

    std::unique_ptr<npInterface> iface;
    npResult initResult = npOk;
    npResult enumResult = npOk;
    npResult createResult = npOk;

  private:
    static void fire(void* self) {
        Machine* m = static_cast<Machine*>(self);
        std::lock_guard<std::mutex> lock(m->m_);
        ++m->fired_;
        m->cv_.notify_all();
    }
    std::mutex m_;
    std::condition_variable cv_;
    int fired_ = 0;
};

// Collects what the stand-in sends to its message sink while it exists.
class SinkCapture {
  public:
    SinkCapture() {
        {
            std::lock_guard<std::mutex> lock(mutex());
            store().clear();
        }
        npSetMessageSink(&SinkCapture::take);
    }
    ~SinkCapture() { npSetMessageSink(nullptr); }
    // True when a line containing the text arrives within timeoutMs.
    bool saw(const char* text, int timeoutMs = 3000) const {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        do {
            {
                std::lock_guard<std::mutex> lock(mutex());
                for (const std::string& line : store())
                    if (line.find(text) != std::string::npos)
                        return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }

  private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& store() {
        static std::vector<std::string> lines;
        return lines;
    }
    static void take(const char* text) {
        std::lock_guard<std::mutex> lock(mutex());
        store().push_back(text);
    }
};

// A machine that speaks frames by hand.
class RawPeer {
  public:
    RawPeer() = default;
    // onFrame sees every frame read, its payload still there.
    explicit RawPeer(std::function<void(const npFrame&)> onFrame) : onFrame_(std::move(onFrame)) {}
    // The host closed the connection (seen by a read).
    bool eof() const { return eof_; }
    bool connect(uint16_t port) {
        sockaddr_in to{};
        npResolve("127.0.0.1", port, to);
        return npConnectTcp(to, 2000, sock_) == npOk;
    }
    // Connects to the host that answers enumeration for the application on the port.
    bool connectToHost(uint16_t enumPort, const npGuid& app, npGuid& instance);
    bool sendFrame(const npFrame& f) {
        std::vector<uint8_t> bytes;
        npEncodeFrame(bytes, f);
        return sendBytes(bytes);
    }
    // False when the bytes could not all be written.
    bool sendBytes(const std::vector<uint8_t>& bytes) {
        npSetBlocking(sock_.fd(), true);
        const ssize_t n = ::send(sock_.fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        npSetBlocking(sock_.fd(), false);
        return n == ssize_t(bytes.size());
    }
    // The next frame (copied: no payload). False on time-out or when the host closed.
    bool read(npFrame& f, int timeoutMs = 2000) {
        for (;;) {
            if (reader_.next(f) == npFrameReady) {
                if (onFrame_)
                    onFrame_(f);
                f.payload = nullptr;
                return true;
            }
            if (!fill(timeoutMs))
                return false;
        }
    }
    // True when the host closes the connection within the time (frames before are skipped).
    bool closed(int timeoutMs = 3000) {
        const uint64_t deadline = npNowMs() + uint64_t(timeoutMs);
        while (npNowMs() < deadline) {
            if (!fill(int(deadline - npNowMs())))
                return eof_;
        }
        return false;
    }
    // Joins (hello for the application and instance, saying it listens on listenPort) and
    // reads the list; the host's players.
    bool join(const npGuid& app, const npGuid& instance, std::vector<npPlayerId>& players,
              uint16_t listenPort = 0) {
        npFrame hello;
        hello.type = npFrameHello;
        hello.application = app;
        hello.instance = instance;
        hello.listenPort = listenPort;
        sendFrame(hello);
        npFrame f;
        if (!read(f) || f.type != npFrameWelcome)
            return false;
        while (read(f)) {
            if (f.type == npFrameListEnd)
                return true;
            if (f.type == npFramePlayerAdd)
                players.push_back(f.player);
        }
        return false;
    }
    // A new player of this machine; 0 when refused (result tells why).
    npPlayerId createPlayer(const char* name, npResult* result = nullptr) {
        npFrame q;
        q.type = npFrameCreateRequest;
        q.request = 9;
        npSetName(q.name, name);
        sendFrame(q);
        npFrame f;
        while (read(f))
            if (f.type == npFrameCreateReply) {
                if (result)
                    *result = npResult(f.result);
                return f.player;
            }
        return 0;
    }
    // An application message from `from` (a player of this machine) to `to`.
    bool sendApp(npPlayerId from, npPlayerId to, const void* data, size_t size) {
        npFrame f;
        f.type = npFrameApp;
        f.from = from;
        f.to = to;
        f.payload = static_cast<const uint8_t*>(data);
        f.payloadSize = uint32_t(size);
        return sendFrame(f);
    }
    bool heartbeat() {
        npFrame f;
        f.type = npFrameHeartbeat;
        return sendFrame(f);
    }

  private:
    bool fill(int timeoutMs) {
        pollfd p{sock_.fd(), POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            return false;
        uint8_t buf[4096];
        const ssize_t n = ::recv(sock_.fd(), buf, sizeof buf, 0);
        if (n <= 0) {
            eof_ = n == 0 || errno == ECONNRESET;
            return false;
        }
        reader_.append(buf, size_t(n));
        return true;
    }
    std::function<void(const npFrame&)> onFrame_;
    npSocket sock_;
    npFrameReader reader_;
    bool eof_ = false;
};

// An application frame; the payload must outlive it.
inline npFrame appFrame(npPlayerId from, npPlayerId to, const std::vector<uint8_t>& payload) {
    npFrame f;
    f.type = npFrameApp;
    f.from = from;
    f.to = to;
    f.payload = payload.data();
    f.payloadSize = uint32_t(payload.size());
    return f;
}

// Asks the hosts on the enumeration port directly, as a machine would, and returns the first
// answer.
inline bool discover(uint16_t enumPort, const npGuid& app, npEnumReply& reply,
                     int timeoutMs = 1000) {
    npSocket s;
    if (npBindUdp(nullptr, 0, false, s) != npOk)
        return false;
    npEnumRequest q;
    q.nonce = 77;
    q.application = app;
    std::vector<uint8_t> d;
    npEncodeEnumRequest(d, q);
    sockaddr_in to{};
    npResolve("127.0.0.1", enumPort, to);
    ::sendto(s.fd(), d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    pollfd p{s.fd(), POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0)
        return false;
    uint8_t buf[npMaxDatagram];
    const ssize_t n = ::recv(s.fd(), buf, sizeof buf, 0);
    return n > 0 && npDecodeEnumReply(buf, size_t(n), reply) && reply.nonce == 77;
}

inline bool RawPeer::connectToHost(uint16_t enumPort, const npGuid& app, npGuid& instance) {
    npEnumReply reply;
    if (!discover(enumPort, app, reply))
        return false;
    instance = reply.desc.instance;
    return connect(reply.gamePort);
}

// Plain TCP on loopback, the baseline the benchmarks measure the stand-in against: a connected
// pair of blocking sockets (Nagle's delay off, as every connection the stand-in makes).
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

// Reads n bytes from a blocking socket; false when it closes first.
inline bool readExactly(int fd, uint8_t* p, size_t n) {
    while (n) {
        const ssize_t got = ::recv(fd, p, n, 0);
        if (got <= 0)
            return false;
        p += got;
        n -= size_t(got);
    }
    return true;
}

} // namespace nptest
