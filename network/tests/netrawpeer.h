// A machine that speaks the network's frames and the library's messages by hand, for tests
// that play a peer breaking the rules over real sockets: it joins a host found by enumeration,
// makes one player, answers the start handshake if asked to, and sends whatever messages a
// test builds, numbered as a sender's history would number them. A thread of its own keeps the
// connection: it reads what the host sends and sends a heartbeat when idle.
#pragma once

#include "netmessage.h"
#include "nptestsupport.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

class netRawPeer {
  public:
    ~netRawPeer() { stop(); }

    // Joins the session of the application that answers on the enumeration port and makes a
    // player; false when either is refused (result tells why the player was).
    bool join(uint16_t enumPort, const npGuid& app, const char* name, npResult* result = nullptr) {
        npGuid instance;
        std::vector<npPlayerId> listed;
        if (!peer_.connectToHost(enumPort, app, instance) || !peer_.join(app, instance, listed))
            return false;
        player_ = peer_.createPlayer(name, result);
        return player_ != 0;
    }
    // A further player of this machine (0 when refused).
    npPlayerId addPlayer(const char* name, npResult* result = nullptr) {
        return peer_.createPlayer(name, result);
    }
    npPlayerId id() const { return player_; }

    // From now on the thread keeps the connection; with answerStart the host's start message
    // is acknowledged, as a machine that joins the game does.
    void keep(bool answerStart) {
        answerStart_ = answerStart;
        thread_ = std::thread([this] { run(); });
    }
    void stop() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }

    // Sends a library message to a player (0: everybody). A history type is numbered with the
    // next sequence number first (and padded to an even length); every one is sealed.
    void send(std::vector<uint8_t> message, npPlayerId to = 0) {
        uint32_t type = 0;
        std::memcpy(&type, message.data(), 4);
        if (netIsHistoryType(type)) {
            const uint32_t sequence = nextSequence_++;
            std::memcpy(message.data() + 8, &sequence, 4);
            if (message.size() & 1)
                message.push_back(0);
        }
        netSealMessage(message.data(), uint32_t(message.size()));
        sendAsIs(std::move(message), to);
    }
    // Sends the bytes as they are.
    void sendAsIs(std::vector<uint8_t> bytes, npPlayerId to = 0) {
        std::lock_guard<std::mutex> lock(lock_);
        outgoing_.push_back({to, std::move(bytes)});
    }
    // Waits until every message handed to send has been written.
    bool flushed(int timeoutMs = 30000) {
        std::unique_lock<std::mutex> lock(lock_);
        return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                 [this] { return outgoing_.empty() && !writing_; });
    }
    // Waits until a library message of the type has come from the host.
    bool received(uint32_t type, int timeoutMs = 10000) {
        std::unique_lock<std::mutex> lock(lock_);
        return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            for (uint32_t t : types_)
                if (t == type)
                    return true;
            return false;
        });
    }
    // Waits until the host has closed the connection.
    bool closedByHost(int timeoutMs) {
        std::unique_lock<std::mutex> lock(lock_);
        return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                 [this] { return closed_; });
    }

    template <class T> static std::vector<uint8_t> bytesOf(const T& m, uint32_t length) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&m);
        return std::vector<uint8_t>(p, p + length);
    }

  private:
    struct Outgoing {
        npPlayerId to;
        std::vector<uint8_t> bytes;
    };

    void run() {
        auto lastSent = std::chrono::steady_clock::now();
        while (!stop_) {
            npFrame f;
            const bool got = peer_.read(f, 20);
            const bool closed = !got && peer_.eof();
            std::vector<Outgoing> batch;
            {
                std::lock_guard<std::mutex> lock(lock_);
                if (got && f.type == npFrameApp && f.payloadSize >= 4)
                    types_.push_back(typeAtRead_);
                closed_ = closed_ || closed;
                batch.assign(outgoing_.begin(), outgoing_.end());
                outgoing_.clear();
                writing_ = !batch.empty();
            }
            changed_.notify_all();
            if (got && f.type == npFrameApp && answerStart_ && typeAtRead_ == netNEWID) {
                netGotIdMessage m;
                std::vector<uint8_t> ack = bytesOf(m, netBuildGotId(m));
                netSealMessage(ack.data(), uint32_t(ack.size()));
                batch.push_back({0, ack});
            }
            for (const Outgoing& o : batch)
                peer_.sendApp(player_, o.to, o.bytes.data(), o.bytes.size());
            if (!batch.empty() ||
                std::chrono::steady_clock::now() - lastSent > std::chrono::milliseconds(200)) {
                if (batch.empty())
                    peer_.heartbeat();
                lastSent = std::chrono::steady_clock::now();
            }
            {
                std::lock_guard<std::mutex> lock(lock_);
                writing_ = false;
            }
            changed_.notify_all();
            if (closed_)
                return;
        }
    }

    nptest::RawPeer peer_{[this](const npFrame& f) {
        typeAtRead_ = 0;
        if (f.type == npFrameApp && f.payloadSize >= 4)
            std::memcpy(&typeAtRead_, f.payload, 4);
    }};
    uint32_t typeAtRead_ = 0;
    npPlayerId player_ = 0;
    uint32_t nextSequence_ = 1;
    bool answerStart_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<Outgoing> outgoing_;
    std::vector<uint32_t> types_;
    bool writing_ = false;
    bool closed_ = false;
};
