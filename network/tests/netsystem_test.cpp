// The system object hosting a session on loopback, with a bare machine of the network stand-in
// joined as the other player: messages are injected into the system's handler as that player
// sent them, and what the system answers arrives at the bare machine.
#include "neterror.h"
#include "netrawpeer.h"
#include "netsystem.h"
#include "nptestsupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using nptest::Received;

namespace {

std::mutex g_logLock;
std::condition_variable g_logged;
std::vector<std::string> g_log;
std::vector<std::thread::id> g_logThreads; // the thread that logged each line

void collect(const char* text) {
    {
        std::lock_guard<std::mutex> lock(g_logLock);
        g_log.push_back(text);
        g_logThreads.push_back(std::this_thread::get_id());
    }
    g_logged.notify_all();
}

// The threads that logged lines with the text.
std::vector<std::thread::id> threadsThatLogged(const std::string& text) {
    std::lock_guard<std::mutex> lock(g_logLock);
    std::vector<std::thread::id> out;
    for (size_t i = 0; i < g_log.size(); ++i)
        if (g_log[i].find(text) != std::string::npos)
            out.push_back(g_logThreads[i]);
    return out;
}

// Waits until a line with the text has been logged.
bool waitLogged(const std::string& text, int timeoutMs) {
    std::unique_lock<std::mutex> lock(g_logLock);
    return g_logged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        for (const std::string& l : g_log)
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    });
}

bool logged(const std::string& text) {
    std::lock_guard<std::mutex> lock(g_logLock);
    for (const std::string& l : g_log)
        if (l.find(text) != std::string::npos)
            return true;
    return false;
}

void clearLog() {
    std::lock_guard<std::mutex> lock(g_logLock);
    g_log.clear();
    g_logThreads.clear();
}

template <class T> std::vector<uint8_t> bytesOf(const T& m, uint32_t length) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&m);
    return std::vector<uint8_t>(p, p + length);
}

// A message as a sender's history would send it: numbered, padded, sealed.
std::vector<uint8_t> numbered(std::vector<uint8_t> m, uint32_t sequence) {
    std::memcpy(m.data() + 8, &sequence, 4);
    if (netIsHistoryType(m[0]) && (m.size() & 1))
        m.push_back(0);
    netSealMessage(m.data(), uint32_t(m.size()));
    return m;
}

std::vector<uint8_t> sync(uint8_t number, int64_t frameTime, uint32_t sequence) {
    netSyncMessage m;
    return numbered(bytesOf(m, netBuildSync(m, number, frameTime)), sequence);
}

std::vector<uint8_t> gameData(int16_t counter, int64_t frame, uint32_t owner, uint32_t sequence) {
    std::vector<uint8_t> m(64);
    const uint8_t order[5] = {1, 2, 3, 4, 5};
    m.resize(netBuildGameData(m.data(), 64, counter, frame, owner, order, sizeof order));
    return numbered(m, sequence);
}

uint32_t typeOf(const Received& r) {
    uint32_t t = 0;
    std::memcpy(&t, r.bytes.data(), 4);
    return t;
}

uint32_t u32At(const Received& r, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, r.bytes.data() + at, 4);
    return v;
}

class HostedSystem : public testing::Test {
  protected:
    void SetUp() override {
        netCSystem::enableLog();
        netCError::setErrorCallback(&collect);
        clearLog();
        config = nptest::loopbackConfig();
        if (slowHeartbeat) {
            config.heartbeatMs = 3000;
            config.silenceTimeoutMs = 10000;
        }
        npSetConfig(config);
        ASSERT_TRUE(system.create(8));
        ASSERT_EQ(system.enumerateConnections(), npOk);
        for (int i = 0; i < system.getNumConnections(); ++i)
            if (system.getConnectionInfo(i)->getGuid() == npProviderTcpIp)
                system.setCurrentConnection(i);
        system.setInternetParams("");
        ASSERT_EQ(system.createInterface(), npOk);
        netCSession settings(npGuid(), "test");
        ASSERT_EQ(system.hostSession("Host", &settings), npOk);
        // Made after the settings, which an interface takes when it is made.
        machine = std::make_unique<nptest::Machine>();
        hostId = system.getMyId();
        const std::vector<npSessionDesc> found = peer().enumerate();
        ASSERT_EQ(found.size(), 1u);
        ASSERT_EQ(peer().join(found[0].instance), npOk);
        peerId = addPeerPlayer("Peer");
        sender = system.getPlayerList().findPlayer(peerId);
        ASSERT_NE(sender, nullptr);
    }
    void TearDown() override {
        netCError::setErrorCallback(nullptr);
        system.destroy();
    }

    // Another system on the TCP provider that lists the host's session, the only one.
    static bool listHostedSession(netCSystem& client) {
        if (!client.create(8))
            return false;
        client.enumerateConnections();
        for (int i = 0; i < client.getNumConnections(); ++i)
            if (client.getConnectionInfo(i)->getGuid() == npProviderTcpIp)
                client.setCurrentConnection(i);
        return client.enumerateSessions() == npOk && client.getNumSessions() == 1;
    }
    // A further player of the bare machine, once the system lists it.
    npPlayerId addPeerPlayer(const char* name) {
        const npPlayerId id = peer().create(name);
        for (int i = 0; i < 300 && !system.getPlayerList().findPlayer(id); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_NE(system.getPlayerList().findPlayer(id), nullptr);
        // The receive thread lists a player and then sorts the colours, both under the system's
        // section: taking it once lets that end before a test changes the player.
        netStats ignored;
        system.getStats(ignored);
        return id;
    }
    void inject(const std::vector<uint8_t>& m, npPlayerId from = 0, npPlayerId to = 0) {
        system.handleApplicationMessage(m.data(), uint32_t(m.size()), from ? from : peerId,
                                        to ? to : hostId);
    }
    // Everything that reaches the bare machine within ms.
    std::vector<Received> within(int ms) {
        std::vector<Received> out;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            Received r;
            if (left.count() <= 0 || !peer().next(r, int(left.count())))
                return out;
            out.push_back(r);
        }
    }
    // The application messages of a type that reach the bare machine within ms.
    std::vector<Received> arrivals(uint32_t type, int ms = 400) {
        std::vector<Received> out;
        for (const Received& r : within(ms))
            if (r.from != 0 && typeOf(r) == type)
                out.push_back(r);
        return out;
    }
    // The numbers RESEND asked for.
    std::vector<uint32_t> resends(int ms = 400) {
        std::vector<uint32_t> asked;
        for (const Received& r : arrivals(netRESEND, ms))
            asked.push_back(u32At(r, 12));
        return asked;
    }

    struct HostileCase {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* line;
    };
    // Messages a peer may send that must be dropped and logged (the line's text), changing
    // nothing; the sender is player number 2.
    std::vector<HostileCase> hostileCases();
    // Each case from the player `from` handed over by `deliver`: dropped, logged, nothing
    // changed.
    void expectHostileDropped(npPlayerId from,
                              const std::function<void(const std::vector<uint8_t>&)>& deliver);

    npConfig config;
    bool slowHeartbeat = false; // heartbeats 3 s apart: the sockets are written by sends only
    std::unique_ptr<nptest::Machine> machine;
    nptest::Machine& peer() { return *machine; }
    netCSystem system;
    npPlayerId hostId = 0;
    npPlayerId peerId = 0;
    netCPlayer* sender = nullptr;
};

} // namespace

TEST_F(HostedSystem, AGapIsAskedForAtOnceAndClosedWhenTheMissingNumberComes) {
    for (uint32_t s : {1u, 2u, 4u, 5u})
        inject(sync(uint8_t(s), 66, s));
    EXPECT_EQ(sender->getRXPacketNumber(), 3u);
    EXPECT_EQ(sender->getRXCount(), 2);
    // Sync numbers ahead of the gap wait for it: each vouches for what was sent before it.
    EXPECT_TRUE(sender->getSync(2));
    EXPECT_FALSE(sender->getSync(4));
    EXPECT_FALSE(sender->getSync(5));
    inject(sync(3, 66, 3));
    EXPECT_EQ(sender->getRXPacketNumber(), 6u);
    EXPECT_EQ(sender->getRXCount(), 0);
    EXPECT_TRUE(sender->getSync(3));
    EXPECT_TRUE(sender->getSync(4));
    EXPECT_TRUE(sender->getSync(5));
    EXPECT_EQ(resends(), (std::vector<uint32_t>{3, 3}));
    // A second copy of 4 is a duplicate: dropped, and nobody is asked for anything.
    sender->clearSync(4);
    inject(sync(4, 66, 4));
    EXPECT_FALSE(sender->getSync(4));
    EXPECT_TRUE(resends(200).empty());
}

TEST_F(HostedSystem, GameDataAheadOfAGapIsHandledAtOnceButASecondCopyIsNot) {
    inject(gameData(0, 10, 0, 2));
    sender->setNumber(2);
    const std::vector<uint8_t> ahead = gameData(0, 10, 2, 3);
    inject(ahead);
    EXPECT_EQ(system.getStore()->getTotal(), 1);
    inject(ahead);
    EXPECT_EQ(system.getStore()->getTotal(), 1);
    EXPECT_EQ(resends(), (std::vector<uint32_t>{1, 1, 1}));
}

TEST_F(HostedSystem, ABadChecksumIsAnsweredWithTheExpectedNumberWhateverItsOwn) {
    inject(sync(1, 66, 1));
    std::vector<uint8_t> bad = sync(2, 66, 9);
    bad[20] ^= 0x40;
    inject(bad);
    EXPECT_TRUE(logged("We have a CRC error in netCSystem"));
    EXPECT_FALSE(sender->getSync(2));
    EXPECT_EQ(sender->getRXPacketNumber(), 2u);
    EXPECT_EQ(resends(), (std::vector<uint32_t>{2}));
}

TEST_F(HostedSystem, ASilentPlayerIsAskedEveryResendTimeoutWhileTheSyncWaits) {
    system.changeResendTimeOut(200);
    system.beginSync();
    std::atomic<bool> done{false};
    std::thread waiter([&] {
        system.endSync();
        done = true;
    });
    const std::vector<uint32_t> asked = resends(1100);
    EXPECT_FALSE(done.load());
    // The first wait starts the resend timer only once it completes: before that, no request.
    EXPECT_TRUE(asked.empty());
    inject(sync(1, 66, 1));
    waiter.join();
    EXPECT_TRUE(system.resendTimerStarted());

    // Now the timer runs: the second sync number waits for 1 again and is answered; the fifth
    // waits for 2, which the peer never sends.
    for (int i = 0; i < 3; ++i)
        system.updateSync();
    system.beginSync();
    done = false;
    std::thread second([&] {
        system.endSync();
        done = true;
    });
    const std::vector<uint32_t> again = resends(1100);
    EXPECT_FALSE(done.load());
    EXPECT_GE(again.size(), 4u);
    EXPECT_LE(again.size(), 6u);
    for (uint32_t n : again)
        EXPECT_EQ(n, 2u);
    inject(sync(2, 66, 2));
    second.join();
}

TEST_F(HostedSystem, ThePingingThreadHandlesTheAnswersItWaitsForAndItsSendsCompletions) {
    system.setPingLimit(1000);
    std::thread::id pingerId;
    std::thread pinger([&] {
        pingerId = std::this_thread::get_id();
        system.ping(0);
    });
    // Each answer goes over the network 50 ms into its round's wait: the waiting thread reads
    // and handles it, no other thread is woken for it.
    int answered = 0;
    for (Received r; answered < netCPlayer::kPingRounds && peer().next(r, 3000);) {
        if (r.from == 0 || typeOf(r) != netSEND_PING)
            continue;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        netPingMessage m;
        const uint32_t length = netBuildPing(m, true, r.bytes[12] - '0');
        netSealMessage(&m, length);
        ASSERT_EQ(peer().iface->send(peerId, hostId, npSendGuaranteed, &m, length), npOk);
        ++answered;
    }
    pinger.join();
    EXPECT_EQ(answered, netCPlayer::kPingRounds);
    EXPECT_EQ(threadsThatLogged("Received RETURN_PING"),
              std::vector<std::thread::id>(netCPlayer::kPingRounds, pingerId));
    EXPECT_FALSE(logged("Ping >")) << "every round was answered in time";

    // A send written at once has its completion counted by the time it returns, on the sending
    // thread, rather than by waking the receive thread.
    netStats before;
    system.getStats(before);
    netChatText text{};
    text.mask = 255;
    std::strcpy(text.text, "done");
    ASSERT_EQ(system.sendChatMessage(text), npOk);
    netStats after;
    system.getStats(after);
    EXPECT_GE(after.completions, before.completions + 1);
}

TEST_F(HostedSystem, FrameTimesOfHumanPlayersAverageAndComputerPlayersNeverBlock) {
    const npPlayerId second = addPeerPlayer("Second");
    const npPlayerId computer = addPeerPlayer("Computer");
    system.getPlayerList().findPlayer(computer)->setHuman(false);
    system.setLastFrameTime(60);
    system.beginSync();
    inject(sync(1, 70, 1));
    inject(sync(1, 81, 1), second);
    ASSERT_TRUE(system.endSync());
    EXPECT_EQ(system.getPredictedFrameTime(), 0);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(system.updateSync());
    EXPECT_EQ(system.getPredictedFrameTime(), 0);
    // Sync number 4 consumes number 1: (60 + 70 + 81) / 3.
    ASSERT_TRUE(system.updateSync());
    EXPECT_EQ(system.getPredictedFrameTime(), 70);
    EXPECT_FALSE(sender->getSync(1));
}

TEST_F(HostedSystem, FrameTimesFromPeersAreHeldWithinAMinute) {
    inject(sync(7, INT64_MAX, 1));
    EXPECT_EQ(sender->getFrameTime(7), 60000);
    inject(sync(8, -5, 2));
    EXPECT_EQ(sender->getFrameTime(8), 0);
}

TEST_F(HostedSystem, AHistoryEntryWhoseBytesWereOverwrittenIsNotResent) {
    sender->setNumber(2);
    std::vector<uint8_t> big(2048);
    std::vector<uint8_t> order(1900, 0x5A);
    uint32_t length = 0;
    for (int i = 0; i < 40; ++i) {
        length = netBuildGameData(big.data(), 2048, int16_t(i), 10, 1, order.data(),
                                  uint32_t(order.size()));
        system.sendGameData(big.data(), int(length), false);
    }
    within(300);
    netResendMessage r;
    inject(numbered(bytesOf(r, netBuildResend(r, 1)), 0));
    EXPECT_TRUE(logged("Couldn't find sq=1 in history"));
    EXPECT_TRUE(arrivals(netGDATA, 300).empty());
    inject(numbered(bytesOf(r, netBuildResend(r, 40)), 0));
    const std::vector<Received> again = arrivals(netGDATA);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(u32At(again[0], 8), 40u);
    EXPECT_TRUE(netCheckMessage(again[0].bytes.data(), uint32_t(again[0].bytes.size())));
}

TEST_F(HostedSystem, GameDataOfAKnownSenderReachesTheStoreInCounterOrder) {
    sender->setNumber(2);
    inject(gameData(1, 10, 2, 2));
    inject(gameData(0, 10, 2, 1));
    EXPECT_EQ(system.getStore()->getTotal(), 2);
    uint8_t buffer[128];
    bool late = false;
    ASSERT_EQ(system.getGameData(buffer, sizeof buffer, 10, late, 1, 2), 37);
    int16_t counter = -1;
    std::memcpy(&counter, buffer + 14, 2);
    EXPECT_EQ(counter, 0);
}

TEST_F(HostedSystem, MessagesForAComputerPlayerOfThisMachineAreDroppedButTheStartHandshake) {
    ASSERT_EQ(system.createPlayer(system.getCurrentSession(), "CPU"), npOk);
    npPlayerId cpu = 0;
    for (int i = 0; i < system.getNumPlayers(); ++i)
        if (!system.getPlayer(i)->isHuman())
            cpu = system.getPlayer(i)->getId();
    ASSERT_NE(cpu, 0u);
    system.clearStats();
    inject(sync(1, 66, 1), peerId, cpu);
    netGotIdMessage got;
    inject(numbered(bytesOf(got, netBuildGotId(got)), 0), peerId, cpu);
    netStats stats;
    system.getStats(stats);
    EXPECT_EQ(stats.dropped, 1u);
    EXPECT_EQ(stats.received, 1u);
    EXPECT_FALSE(sender->getSync(1));
}

std::vector<HostedSystem::HostileCase> HostedSystem::hostileCases() {
    std::vector<HostileCase> cases;
    cases.push_back({"shorter than a header", {1, 2, 3, 4, 5, 6, 7}, "too short"});
    {
        netSyncMessage m;
        std::vector<uint8_t> b = numbered(bytesOf(m, netBuildSync(m, 1, 66)), 1);
        b.resize(20);
        netSealMessage(b.data(), 20);
        cases.push_back({"shorter than its type", b, "too short"});
    }
    {
        std::vector<uint8_t> b = gameData(0, 10, 2, 1);
        const int16_t bad = 2000;
        std::memcpy(b.data() + 12, &bad, 2);
        netSealMessage(b.data(), uint32_t(b.size()));
        cases.push_back({"game data longer than it is", b, "Dropped GDATA"});
    }
    cases.push_back({"game data of another owner", gameData(0, 10, 3, 1), "Dropped GDATA"});
    {
        netPlayerInfoMessage m;
        netPlayerInfoEntry e{hostId, 5, 5, true, true};
        cases.push_back({"NEWID from a client",
                         numbered(bytesOf(m, netBuildPlayerInfo(m, true, &e, 1)), 0),
                         "not sent by the host"});
        cases.push_back({"COLOURS from a client",
                         numbered(bytesOf(m, netBuildPlayerInfo(m, false, &e, 1)), 0),
                         "not sent by the host"});
    }
    {
        netGameSetup setup{};
        std::strcpy(setup.mapName, "evil");
        netSetupMessage m;
        cases.push_back({"SETUP from a client", numbered(bytesOf(m, netBuildSetup(m, setup)), 0),
                         "not sent by the host"});
    }
    {
        netReadyMessage m;
        cases.push_back({"READY about another player",
                         numbered(bytesOf(m, netBuildReady(m, hostId, true)), 0),
                         "READY about another player"});
    }
    {
        netPingMessage m;
        std::vector<uint8_t> b = bytesOf(m, netBuildPing(m, false, 0));
        b[12] = 'x';
        cases.push_back({"ping without its round", numbered(b, 0), "ping without its round"});
    }
    {
        netChatMessage m;
        netChatText chat{};
        chat.mask = 255;
        std::vector<uint8_t> b = bytesOf(m, netBuildChat(m, chat));
        std::memset(b.data() + 13, 'A', 32);
        cases.push_back({"chat without its end", numbered(b, 0), "chat text without its end"});
    }
    {
        netFileMessage m;
        std::vector<uint8_t> b = bytesOf(m, netBuildFile(m, 0, 1, nullptr, 10, 0));
        const uint32_t tooLong = 1025;
        std::memcpy(b.data() + 36, &tooLong, 4);
        cases.push_back({"file chunk over 1024 bytes", numbered(b, 1), "file chunk with a bad"});
    }
    {
        netFileStartMessage m;
        cases.push_back({"file of over 64 MB",
                         numbered(bytesOf(m, netBuildFileStart(m, 0, "huge", 65u << 20, 3)), 1),
                         "Refused file 3"});
    }
    cases.push_back({"unknown type", numbered(std::vector<uint8_t>(16, 0xEE), 0), "unknown type"});

    return cases;
}

void HostedSystem::expectHostileDropped(
    npPlayerId from, const std::function<void(const std::vector<uint8_t>&)>& deliver) {
    for (const HostileCase& c : hostileCases()) {
        system.initNewGame();
        // The list went with the new game: the peer comes back as the system learns it again.
        system.enumeratePlayers(npGuid(), true);
        sender = system.getPlayerList().findPlayer(from);
        ASSERT_NE(sender, nullptr) << c.name;
        sender->setNumber(2);
        clearLog();
        deliver(c.bytes);
        EXPECT_TRUE(waitLogged(c.line, 5000)) << c.name;
        EXPECT_EQ(system.getStore()->getTotal(), 0) << c.name;
        EXPECT_EQ(system.getNumFiles(), 0) << c.name;
        EXPECT_FALSE(system.gotStart()) << c.name;
        EXPECT_FALSE(system.getPlayerList().findPlayer(hostId)->isReady()) << c.name;
        char line[64];
        EXPECT_FALSE(system.getChatMessage(line, sizeof line)) << c.name;
        EXPECT_NE(system.getPlayerList().findPlayer(hostId)->getColour(), 5) << c.name;
    }
}

TEST_F(HostedSystem, HostileMessagesAreDroppedAndLogged) {
    expectHostileDropped(peerId, [&](const std::vector<uint8_t>& bytes) { inject(bytes); });
}

TEST_F(HostedSystem, HostileMessagesOverTheNetworkAreDroppedAndLogged) {
    // A machine that speaks the frames by hand sends them as they are.
    netRawPeer raw;
    ASSERT_TRUE(raw.join(config.enumPort, netApplicationGuid, "Raw"));
    raw.keep(false);
    for (int i = 0; i < 300 && !system.getPlayerList().findPlayer(raw.id()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    expectHostileDropped(raw.id(), [&](const std::vector<uint8_t>& bytes) {
        raw.sendAsIs(bytes, hostId);
        ASSERT_TRUE(raw.flushed());
    });
}

TEST_F(HostedSystem, MessagesAreHandledWholeAndInOrderWhileTheGameThreadKeepsTakingTheSection) {
    // What arrives is handled on the network thread when the system's section is free and on
    // the receive thread when it is not: threads taking the section all the time make both
    // happen, and the two must neither lose a message nor swap two.
    sender->setNumber(2);
    netStats stats;
    system.getStats(stats); // the handlers, which take the section, see the number
    std::atomic<bool> busy{true};
    std::vector<std::thread> game;
    for (int i = 0; i < 2; ++i)
        game.emplace_back([&] {
            netStats s;
            while (busy)
                system.getStats(s);
        });
    constexpr uint32_t kMessages = 400;
    for (uint32_t s = 1; s <= kMessages; ++s) {
        const std::vector<uint8_t> m = gameData(int16_t(s - 1), 100 + int64_t(s), 2, s);
        ASSERT_EQ(
            peer().iface->send(peerId, hostId, npSendGuaranteed, m.data(), uint32_t(m.size())),
            npOk);
    }
    for (int i = 0; i < 500 && stats.received < kMessages; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        system.getStats(stats);
    }
    busy = false;
    for (std::thread& t : game)
        t.join();
    EXPECT_EQ(stats.received, kMessages);
    EXPECT_EQ(stats.gameDataQueued, kMessages);
    // In order: the next number expected is past the last, nothing waits behind a gap, and no
    // number was asked for again.
    EXPECT_EQ(sender->getRXPacketNumber(), kMessages + 1);
    EXPECT_EQ(sender->getRXCount(), 0);
    EXPECT_TRUE(resends(200).empty());
}

TEST_F(HostedSystem, TheSessionClosesWhileTheNetworkThreadIsAnsweringMessages) {
    // Pings are answered by whichever thread handles them, the network thread mostly; closing
    // joins that thread, so it must never wait for the section the closing thread holds, nor
    // be the last holder of the session.
    const struct {
        const char* name;
        std::function<void(netCSystem&)> close;
    } cases[] = {
        {"closeMe", [](netCSystem& s) { EXPECT_EQ(s.closeMe(), npOk); }},
        {"shutdownConnection", [](netCSystem& s) { EXPECT_EQ(s.shutdownConnection(), npOk); }},
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        std::atomic<bool> flooding{true};
        std::thread flood([&] {
            for (int round = 0; flooding; round = (round + 1) % 10) {
                netPingMessage m;
                const uint32_t length = netBuildPing(m, false, round);
                netSealMessage(&m, length);
                if (peer().iface->send(peerId, hostId, npSendGuaranteed, &m, length) != npOk)
                    return;
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        });
        // Answers flow before the close.
        EXPECT_FALSE(arrivals(netRETURN_PING, 200).empty());
        const auto started = std::chrono::steady_clock::now();
        c.close(system);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
        flooding = false;
        flood.join();
    }
}

TEST_F(HostedSystem, AFramesSyncAndOrdersLeaveTogetherAndAnyOtherMessageAtOnce) {
    TearDown();
    slowHeartbeat = true;
    SetUp();
    // From beginSync the frame's messages wait, to leave in one write when the frame ends.
    system.beginSync();
    for (int16_t c = 0; c < 2; ++c) {
        const std::vector<uint8_t> order = gameData(c, 10, 1, 0);
        system.sendGameData(order.data(), int(order.size()), false);
    }
    auto kinds = [&](int ms) {
        std::vector<uint32_t> out;
        for (const Received& r : within(ms))
            if (r.from != 0)
                out.push_back(typeOf(r));
        return out;
    };
    EXPECT_TRUE(kinds(300).empty());
    // A message of another kind is not held: it goes at once, after what the frame held.
    netChatText text{};
    text.mask = 255;
    std::strcpy(text.text, "hello");
    ASSERT_EQ(system.sendChatMessage(text), npOk);
    EXPECT_EQ(kinds(300), (std::vector<uint32_t>{netSYNC, netGDATA, netGDATA, netCHATSTRING}));
}

TEST_F(HostedSystem, FilesTravelAsStartChunksAndEnd) {
    std::vector<uint8_t> bytes(2500);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i);
    netCFileBuffer file;
    ASSERT_TRUE(file.loadMemory(12, "map.bin", bytes.data(), int(bytes.size())));
    EXPECT_TRUE(system.sendFile(&file));
    std::vector<std::pair<uint32_t, uint32_t>> seen; // type, data length
    for (const Received& r : within(400))
        if (r.from != 0)
            seen.push_back({typeOf(r), typeOf(r) == netFILE ? u32At(r, 36) : 0});
    EXPECT_EQ(
        seen,
        (std::vector<std::pair<uint32_t, uint32_t>>{
            {netFILESTART, 0}, {netFILE, 1024}, {netFILE, 1024}, {netFILE, 452}, {netFILEEND, 0}}));
}

TEST_F(HostedSystem, ReceivedFilesReportDuplicatesAndChunksWithoutAStart) {
    netFileMessage chunk;
    const uint8_t data[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    inject(numbered(bytesOf(chunk, netBuildFile(chunk, 0, 5, data, 10, 0)), 1));
    EXPECT_TRUE(logged("Missing header for FileData message for file 5"));
    netFileStartMessage start;
    inject(numbered(bytesOf(start, netBuildFileStart(start, 1, "a", 10, 5)), 2));
    inject(numbered(bytesOf(start, netBuildFileStart(start, 2, "b", 99, 5)), 3));
    EXPECT_TRUE(logged("Duplicate file id in FileDataStart message for file 5"));
    ASSERT_EQ(system.getNumFiles(), 1);
    EXPECT_EQ(system.getFile(0, false)->getSize(), 10);
    netFileEndMessage end;
    inject(numbered(bytesOf(end, netBuildFileEnd(end, 3, 5)), 4));
    EXPECT_TRUE(logged("Unexpected FileDataEnd message for file 5"));
    inject(numbered(bytesOf(chunk, netBuildFile(chunk, 4, 5, data, 10, 0)), 5));
    EXPECT_TRUE(system.getFile(0, false)->isComplete());
    netCFileBuffer* taken = system.getFile(0, true);
    EXPECT_EQ(system.getNumFiles(), 0);
    EXPECT_EQ(std::memcmp(taken->getData(), data, 10), 0);
    delete taken;
}

// The host changes its player count after a machine listed the session and before it joins: the
// joined machine takes the count the host has (no further update would come to correct it).
TEST_F(HostedSystem, AMachineThatJoinsTakesTheSessionAsTheHostHasItNotAsItWasListed) {
    netCSystem client;
    ASSERT_TRUE(listHostedSession(client));
    const npGuid guid = client.getSessionInfo(0)->getGuid();
    const uint32_t listed = client.getSessionInfo(0)->getMaxPlayers();
    netCSession* hosted = system.getSessionInfo(system.getCurrentSession());
    ASSERT_NE(hosted, nullptr);
    const uint32_t changed = listed == 4 ? 6 : 4;
    hosted->setMaxPlayers(changed);
    ASSERT_EQ(system.updateHostedSession(), npOk);
    ASSERT_EQ(client.joinSession(guid, "Client"), npOk);
    const netCSession* joined = client.getSessionInfo(guid);
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->getMaxPlayers(), changed) << "listed with " << listed;
    client.destroy();
}

TEST_F(HostedSystem, WhenTheHostLeavesAClientTakesOverAndItsWaitsEnd) {
    netCSystem client;
    ASSERT_TRUE(listHostedSession(client));
    ASSERT_EQ(client.joinSession(client.getSessionInfo(0)->getGuid(), "Client"), npOk);
    EXPECT_FALSE(client.amIHost());
    client.beginSync();
    std::atomic<int> result{-1};
    std::thread waiter([&] { result = client.endSync() ? 1 : 0; });
    // The host has sent no sync: the client waits.
    EXPECT_FALSE(logged("became the host"));
    EXPECT_EQ(result.load(), -1);
    // The bare machine goes first, then the host's: the client is the one machine left.
    machine.reset();
    system.destroy();
    waiter.join();
    // It carries on, hosting.
    EXPECT_EQ(result.load(), 1);
    EXPECT_FALSE(client.dplayFail());
    for (int i = 0; i < 300 && !client.amIHost(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(client.amIHost());
    EXPECT_EQ(client.getPlayerList().findPlayer(hostId), nullptr);
    client.destroy();
}

TEST_F(HostedSystem, ALostSessionEndsTheWaits) {
    system.beginSync();
    std::atomic<int> result{-1};
    std::thread waiter([&] { result = system.endSync() ? 1 : 0; });
    const npSysSessionLostMessage lost{npSysSessionLost};
    system.handleSystemMessage(&lost, sizeof lost, 0, hostId);
    waiter.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_TRUE(system.dplayFail());
    EXPECT_EQ(system.sendPlayerInfo(true), npErrSessionLost);
}

// A client in the set-up lobby: the host's set-up reaches it and its READY the host, whether it
// joined after the set-up was last sent, the first messages of both were lost, or an earlier
// set-up overtook the latest one (and the client acknowledged both), once both machines keep the
// lobby in step under the network's faults (lost, duplicated, reordered, corrupted and delayed
// messages).
TEST_F(HostedSystem, TheLobbysSetUpAndReadinessReachEveryMachineUnderTheNetworksFaults) {
    struct Case {
        const char* name;
        bool joinAfterSetUp; // the host sent its set-up before the client joined
        bool firstLost;      // every message is lost while the set-up and READY are sent
        bool overtaken;      // an earlier set-up goes just before and arrives just after it
    };
    const Case cases[] = {{"joined after the set-up", true, false, false},
                          {"the first set-up and READY lost", false, true, false},
                          {"joined after the set-up, READY lost", true, true, false},
                          {"an earlier set-up came after the latest", false, false, true}};
    npFaults mix;
    ASSERT_TRUE(npParseFaults("loss=20,dup=20,reorder=40,corrupt=10,delay=20,seed=5", mix));
    npFaults all;
    all.lossPerMille = 1000;
    // Each message is held back until the next one has come.
    npFaults swapped;
    swapped.reorderPerMille = 1000;
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string map = "MAP" + std::to_string(++round);
        netCSession* hosted = system.getSessionInfo(system.getCurrentSession());
        ASSERT_NE(hosted, nullptr);
        system.getInterface()->setFaults(npFaults());
        const auto sendSetUp = [&] {
            hosted->setMapName(map.c_str());
            ASSERT_EQ(system.sendGameSetupInfo(false), npOk);
        };
        if (c.joinAfterSetUp)
            sendSetUp();
        netCSystem client;
        ASSERT_TRUE(listHostedSession(client));
        ASSERT_EQ(client.joinSession(client.getSessionInfo(0)->getGuid(), "Client"), npOk);
        const netCSession* joined = client.getSessionInfo(client.getCurrentSession());
        ASSERT_NE(joined, nullptr);
        const uint32_t clientId = client.getMyId();
        for (int i = 0; i < 300 && !system.getPlayerList().findPlayer(clientId); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_NE(system.getPlayerList().findPlayer(clientId), nullptr);
        if (c.firstLost) {
            client.getInterface()->setFaults(all);
            system.getInterface()->setFaults(all);
        }
        if (c.overtaken) {
            client.getInterface()->setFaults(swapped);
            hosted->setMapName((map + " BEFORE").c_str());
            ASSERT_EQ(system.sendGameSetupInfo(false), npOk);
        }
        if (!c.joinAfterSetUp)
            sendSetUp();
        // As the lobby's OK does.
        ASSERT_NE(client.getMyPlayer(), nullptr);
        client.getMyPlayer()->setReady(true);
        ASSERT_EQ(client.sendPlayerReady(true), npOk);
        // What was sent so far is gone (or came) before the faults change.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (c.overtaken) {
            // The client took the latest set-up first and kept the earlier one.
            const std::string before = map + " BEFORE";
            for (int i = 0; i < 300 && before != joined->getMapName(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ASSERT_EQ(std::string(joined->getMapName()), before);
        }
        client.getInterface()->setFaults(mix);
        system.getInterface()->setFaults(mix);
        const auto inStep = [&] {
            const netCPlayer* there = system.getPlayerList().findPlayer(clientId);
            return map == joined->getMapName() && there && there->isReady();
        };
        for (int i = 0; i < 200 && !inStep(); ++i) {
            system.keepLobbyInStep();
            client.keepLobbyInStep();
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        EXPECT_EQ(std::string(joined->getMapName()), map);
        const netCPlayer* there = system.getPlayerList().findPlayer(clientId);
        ASSERT_NE(there, nullptr);
        EXPECT_TRUE(there->isReady());
        EXPECT_TRUE(client.getMyPlayer()->isReady());
        client.destroy();
        for (int i = 0; i < 300 && system.getPlayerList().findPlayer(clientId); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TEST(NetSystemSync, AloneTheWaitEndsAtOnceAndNumbersWrapFrom255To1) {
    netCSystem s;
    ASSERT_TRUE(s.updateSync());
    EXPECT_EQ(s.getPlayerList().getCurrentSync(), 1);
    s.beginSync();
    s.beginSync();
    EXPECT_EQ(s.getPlayerList().getCurrentSync(), 2);
    for (int i = 0; i < 254; ++i)
        ASSERT_TRUE(s.updateSync());
    EXPECT_EQ(s.getPlayerList().getCurrentSync(), 255);
    s.beginSync();
    EXPECT_EQ(s.getPlayerList().getCurrentSync(), 1);
}
