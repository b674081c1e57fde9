// Sessions of the network stand-in with several machines in one process, on loopback:
// enumeration, joining, players, sends, receive, description changes, leaving and losing the
// host, and peers that break the rules (spoken to through raw frames).
#include "npdiscovery.h"
#include "npframe.h"
#include "npsocket.h"
#include "nptestsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <map>
#include <mutex>
#include <poll.h>
#include <set>
#include <thread>
#include <utility>
#include <vector>

using namespace nptest;

namespace {

// An interface takes the settings that are in force when it is made. Tests that change `config`
// therefore do it first and make their Machines afterwards.
class NpSession : public testing::Test {
  protected:
    void SetUp() override {
        config = loopbackConfig();
        npSetConfig(config);
    }
    // The settings interfaces made from now on take, with their own enumeration port.
    void useOwnEnumPort() {
        // Machines made before this call keep the old port, so those made after it no longer find
        // them by broadcast.
        config.enumPort = freeUdpPort();
        npSetConfig(config);
    }
    // Follows the current port. A test that wants the address of a host made earlier has to take
    // it before it calls useOwnEnumPort().
    std::string directAddress() const { return "127.0.0.1:" + std::to_string(config.enumPort); }
    npConfig config;
};

// Without a session it lists the players of the interface's own session, with one those of a
// session listed before. The result is handed out separately, since an empty list alone does not
// tell a failure from a session without players.
std::vector<npPlayerId> playerIds(npInterface& iface, const npGuid* session = nullptr,
                                  npResult* result = nullptr) {
    std::vector<npPlayerId> ids;
    const npResult r = iface.enumPlayers(
        session,
        [](npPlayerId id, const char*, uint32_t, void* ctx) {
            // The callback is a plain function pointer, so the lambda may capture nothing and gets
            // the vector through the context pointer. Returning true asks for the next player.
            static_cast<std::vector<npPlayerId>*>(ctx)->push_back(id);
            return true;
        },
        &ids);
    if (result)
        *result = r;
    return ids;
}

// The characters alone, without a terminating zero, so the size of a message equals the length of
// its text.
std::vector<uint8_t> bytesOf(const std::string& s) {
    return {s.begin(), s.end()};
}

} // namespace

TEST_F(NpSession, BroadcastListsOnlyOpenSessionsOfTheApplicationThatAreNotFull) {
    Machine open, disabled, full, other, client;
    ASSERT_EQ(open.host(sessionDesc("open", 4)), npOk);
    ASSERT_EQ(disabled.host(sessionDesc("disabled", 4, npSessionJoinDisabled)), npOk);
    ASSERT_EQ(full.host(sessionDesc("full", 1)), npOk);
    // The limit is one player, so this creation is what closes the session to others.
    ASSERT_NE(full.create("only", npPlayerServer), 0u);
    ASSERT_EQ(other.host(sessionDesc("other", 4, 0, kOtherApp)), npOk);

    const std::vector<npSessionDesc> found = client.enumerate();
    EXPECT_EQ(client.enumResult, npOk);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_STREQ(found[0].name, "open");
    EXPECT_EQ(found[0].maxPlayers, 4u);
    EXPECT_EQ(found[0].user1, 5u);
    npSessionDesc hostDesc;
    ASSERT_EQ(open.iface->getSessionDesc(hostDesc), npOk);
    // A join names the session by this instance, so the listed one must be the host's own and must
    // not be null.
    EXPECT_EQ(found[0].instance, hostDesc.instance);
    EXPECT_FALSE(npIsNullGuid(hostDesc.instance));
}

TEST_F(NpSession, AskingOneAddressFindsItsHostAndEndsWhenItAnswers) {
    Machine host;
    ASSERT_EQ(host.host(sessionDesc("direct")), npOk);
    // Taken while `config` still holds the host's port; after the next line it would name a port
    // on which nobody answers.
    const std::string address = directAddress();
    useOwnEnumPort(); // a broadcast on the client's port would find nothing
    Machine client(address.c_str());
    const uint64_t start = npNowMs();
    // The time allowed is 5000 ms but the call must be back within 2000. A question to one address
    // is over with its answer, unlike a broadcast, which cannot know how many hosts there are.
    const std::vector<npSessionDesc> found = client.enumerate(kApp, 5000);
    EXPECT_LT(npNowMs() - start, 2000u);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_STREQ(found[0].name, "direct");
}

TEST_F(NpSession, EnumerationWithoutHostsEndsWithItsTimeOut) {
    Machine client;
    int sessions = 0;
    int timedOut = 0;
    // Carries pointers to both counters through the single context pointer, as the callback cannot
    // capture them.
    struct Count {
        int* sessions;
        int* timedOut;
    } count{&sessions, &timedOut};
    const uint64_t start = npNowMs();
    EXPECT_EQ(client.iface->enumSessions(
                  kApp, 300,
                  [](const npSessionDesc*, bool t, void* ctx) {
                      Count* c = static_cast<Count*>(ctx);
                      // The flag tells the two kinds of call apart: a session found, or the time
                      // running out. The second must come exactly once even when there were no
                      // sessions.
                      ++*(t ? c->timedOut : c->sessions);
                      return true; // asking for more does not prolong it
                  },
                  &count),
              npOk);
    // 10 ms less than the 300 asked for, to allow for the rounding of the millisecond clock.
    EXPECT_GE(npNowMs() - start, 290u);
    EXPECT_EQ(sessions, 0);
    EXPECT_EQ(timedOut, 1);
}

TEST_F(NpSession, SessionsThatCloseOrFillAfterEnumerationRefuseTheJoin) {
    Machine lockedLater, fullLater, client;
    ASSERT_EQ(lockedLater.host(sessionDesc("a", 4)), npOk);
    ASSERT_EQ(fullLater.host(sessionDesc("b", 2)), npOk);
    // Both sessions are open when the client lists them. What changes afterwards is unknown to its
    // list, so the refusals below have to come from the hosts at the time of the join.
    ASSERT_EQ(client.enumerate().size(), 2u);

    npSessionDesc d;
    ASSERT_EQ(lockedLater.iface->getSessionDesc(d), npOk);
    d.flags |= npSessionJoinDisabled;
    ASSERT_EQ(lockedLater.iface->setSessionDesc(d), npOk);
    // The description was read from the host itself, so its instance is the one that the client
    // has listed.
    EXPECT_EQ(client.join(d.instance), npErrNoNewPlayers);

    npSessionDesc f;
    ASSERT_EQ(fullLater.iface->getSessionDesc(f), npOk);
    // The session takes two players. With the server player and "two" it is full, although it was
    // not when it was listed.
    fullLater.create("one", npPlayerServer);
    fullLater.create("two");
    EXPECT_EQ(client.join(f.instance), npErrNoNewPlayers);
    // An instance that no enumeration has brought up is answered with "no sessions", not with the
    // error of a closed one.
    npGuid unknown = npNewGuid();
    EXPECT_EQ(client.join(unknown), npErrNoSessions);
}

TEST_F(NpSession, AHelloForAnotherApplicationOrInstanceIsRefused) {
    Machine host;
    ASSERT_EQ(host.host(sessionDesc("x")), npOk);
    npEnumReply reply;
    // Gives the game port and the true instance, so each greeting below can be wrong in one point
    // and right in all others.
    ASSERT_TRUE(discover(config.enumPort, kApp, reply));
    // First the wrong application with the right instance, then the reverse. Each case needs a new
    // connection, because the host closes the refused one.
    for (const auto& [app, instance] :
         {std::pair{kOtherApp, reply.desc.instance}, std::pair{kApp, npNewGuid()}}) {
        RawPeer raw;
        ASSERT_TRUE(raw.connect(reply.gamePort));
        npFrame hello;
        hello.type = npFrameHello;
        hello.application = app;
        hello.instance = instance;
        raw.sendFrame(hello);
        npFrame f;
        ASSERT_TRUE(raw.read(f));
        EXPECT_EQ(f.type, npFrameRefuse);
        EXPECT_EQ(f.result, npErrNoSessions);
        EXPECT_TRUE(raw.closed());
    }
}

TEST_F(NpSession, PlayersGetUniqueIdsFromTheHostAndEveryMachineSeesThem) {
    Machine host, a, b;
    ASSERT_EQ(host.host(sessionDesc("players")), npOk);
    const npPlayerId h = host.create("Host", npPlayerServer);
    ASSERT_EQ(host.createResult, npOk);
    const std::vector<npSessionDesc> found = a.enumerate();
    ASSERT_EQ(found.size(), 1u);
    ASSERT_EQ(a.join(found[0].instance), npOk);
    ASSERT_EQ(b.enumerate().size(), 1u);
    ASSERT_EQ(b.join(found[0].instance), npOk);
    const npPlayerId a1 = a.create("Anna");
    const npPlayerId a2 = a.create("Anna's computer player");
    const npPlayerId b1 = b.create("Bert");
    const std::set<npPlayerId> ids{h, a1, a2, b1};
    // Four ids in a set mean that no two are equal, although the players were created on three
    // machines. 0 must not be among them, because it is what create() returns on failure.
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_EQ(ids.count(0), 0u);

    // Only the host's machine may have the server player, and only one.
    npPlayerId dummy;
    EXPECT_EQ(a.iface->createPlayer(dummy, "x", a.signal(), npPlayerServer), npErrAccessDenied);
    EXPECT_EQ(host.iface->createPlayer(dummy, "x", host.signal(), npPlayerServer),
              npErrCantCreatePlayer);

    // The others hear of each new player; its own machine does not.
    std::multiset<npPlayerId> heard;
    // a1, a2 and b1 were created while all three machines were in the session, so each is heard by
    // two of them, six messages in all. The host's player was there before the others joined and
    // reaches them through the list below, not as a message.
    for (Machine* m : {&host, &a, &b})
        for (const Received& r : m->drain(200))
            if (r.systemType() == npSysCreatePlayer)
                heard.insert(r.as<npSysPlayerMessage>().player);
    EXPECT_EQ(heard, (std::multiset<npPlayerId>{a1, a1, a2, a2, b1, b1}));

    for (Machine* m : {&host, &a, &b}) {
        const std::vector<npPlayerId> listed = playerIds(*m->iface);
        EXPECT_EQ(std::set<npPlayerId>(listed.begin(), listed.end()), ids);
    }
    uint32_t flags = 0;
    ASSERT_EQ(b.iface->getPlayerFlags(h, flags), npOk);
    // The local flag depends on who asks. Seen from b the host's player has just the server flag,
    // while a player of the asking machine has just the local one.
    EXPECT_EQ(flags, uint32_t(npPlayerServer));
    ASSERT_EQ(a.iface->getPlayerFlags(a2, flags), npOk);
    EXPECT_EQ(flags, uint32_t(npPlayerLocal));
    char name[32];
    // On the way in the size is the room in the buffer, on the way out the size needed. "Anna" and
    // its terminator take 5 bytes, so 4 is refused, and the 5 written back then serves for the
    // second call.
    uint32_t size = 4;
    EXPECT_EQ(b.iface->getPlayerName(a1, name, size), npErrBufferTooSmall);
    EXPECT_EQ(size, 5u);
    ASSERT_EQ(b.iface->getPlayerName(a1, name, size), npOk);
    EXPECT_STREQ(name, "Anna");
    npSessionDesc d;
    ASSERT_EQ(b.iface->getSessionDesc(d), npOk);
    EXPECT_EQ(d.currentPlayers, 4u);
}

TEST_F(NpSession, ASendToAllReachesEveryOtherPlayerOnceWithItsTrueSender) {
    Machine host, a, b;
    ASSERT_EQ(host.host(sessionDesc("all")), npOk);
    const npPlayerId h = host.create("Host", npPlayerServer);
    // at(0) throws when nothing was listed and so ends the test here, before a join with a made-up
    // instance.
    const npGuid instance = a.enumerate().at(0).instance;
    ASSERT_EQ(a.join(instance), npOk);
    ASSERT_EQ(b.enumerate().size(), 1u);
    ASSERT_EQ(b.join(instance), npOk);
    const npPlayerId a1 = a.create("a1");
    const npPlayerId a2 = a.create("a2");
    const npPlayerId b1 = b.create("b1");
    // Takes the notices about new players out of the queues, so that only the messages under test
    // are left to compare.
    for (Machine* m : {&host, &a, &b})
        m->drain(150);

    const std::vector<std::pair<Machine*, npPlayerId>> senders{
        {&host, h}, {&a, a1}, {&a, a2}, {&b, b1}};
    // The text names the sender, so a message that was relayed under another id would contradict
    // its own content.
    for (const auto& [m, id] : senders) {
        const std::string text = "from " + std::to_string(id);
        ASSERT_EQ(
            m->iface->send(id, npAllPlayers, npSendGuaranteed, text.data(), uint32_t(text.size())),
            npOk);
    }
    std::multiset<std::pair<npPlayerId, npPlayerId>> got; // (to, from)
    for (Machine* m : {&host, &a, &b})
        for (const Received& r : m->drain(300)) {
            // System messages come from player 0. None is expected any more after the draining
            // above.
            ASSERT_NE(r.from, 0u);
            EXPECT_EQ(std::string(r.bytes.begin(), r.bytes.end()),
                      "from " + std::to_string(r.from));
            got.insert({r.to, r.from});
        }
    // Four players with three others each give 12 pairs. That includes a1 and a2, which share a
    // machine. As multisets are compared, a second copy of a message is an error too.
    std::multiset<std::pair<npPlayerId, npPlayerId>> expected;
    for (npPlayerId from : {h, a1, a2, b1})
        for (npPlayerId to : {h, a1, a2, b1})
            if (to != from)
                expected.insert({to, from});
    EXPECT_EQ(got, expected);
}

TEST_F(NpSession, AMessageThatDoesNotFitStaysQueuedAndTooLargeOnesAreRefused) {
    Machine host, a;
    ASSERT_EQ(host.host(sessionDesc("big")), npOk);
    const npPlayerId h = host.create("Host", npPlayerServer);
    ASSERT_EQ(a.join(a.enumerate().at(0).instance), npOk);
    const npPlayerId p = a.create("p");
    host.drain(150);

    std::vector<uint8_t> big(npMaxMessageSize);
    // Multiplying by 7 makes neighbouring bytes differ, and the pattern repeats only after 256
    // bytes: byte 37 is 259 - 256 = 3. Pieces that were swapped or lost on the way would show in
    // the comparison.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = uint8_t(i * 7);
    ASSERT_EQ(a.iface->send(p, h, 0, big.data(), uint32_t(big.size())), npOk);
    std::vector<uint8_t> tooBig(npMaxMessageSize + 1);
    // One byte over the limit is refused at the sender, so the host's queue must hold the first
    // message alone.
    EXPECT_EQ(a.iface->send(p, h, 0, tooBig.data(), uint32_t(tooBig.size())), npErrSendTooBig);

    uint32_t count = 0;
    // Looks at the queue every 10 ms for up to 200 rounds, about two seconds, because the large
    // message needs a while to arrive whole. The message is only counted here, not taken.
    for (int i = 0; i < 200 && count == 0; ++i) {
        host.iface->getMessageCount(h, count);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(count, 1u);
    npPlayerId from = 0, to = 0;
    std::vector<uint8_t> small(100);
    uint32_t size = uint32_t(small.size());
    // The size goes in as the 100 bytes of room and comes back as the size needed. The message
    // must stay in the queue, or the retry with the larger buffer would find nothing.
    ASSERT_EQ(host.iface->receive(from, to, small.data(), size), npErrBufferTooSmall);
    EXPECT_EQ(size, npMaxMessageSize);
    host.iface->getMessageCount(0, count);
    EXPECT_EQ(count, 1u);
    std::vector<uint8_t> room(size);
    ASSERT_EQ(host.iface->receive(from, to, room.data(), size), npOk);
    EXPECT_EQ(room, big);
    EXPECT_EQ(from, p);
    EXPECT_EQ(to, h);
    // One successful receive has taken the message out, so it cannot be read a second time.
    EXPECT_EQ(host.iface->receive(from, to, room.data(), size), npErrNoMessages);
}

TEST_F(NpSession, AnAsynchronousSendCompletesToItsSender) {
    Machine host, a;
    ASSERT_EQ(host.host(sessionDesc("async")), npOk);
    const npPlayerId h = host.create("Host", npPlayerServer);
    ASSERT_EQ(a.join(a.enumerate().at(0).instance), npOk);
    const npPlayerId p = a.create("p");
    host.drain(150);
    int context = 0;
    uint32_t messageId = 0;
    const char text[] = "async";
    // The address of `context` is all that matters: it must come back unchanged in the completion.
    // The value behind it is not used. The length 5 leaves out the terminator.
    ASSERT_EQ(a.iface->send(p, npAllPlayers, npSendGuaranteed | npSendAsync, text, 5, &context,
                            &messageId),
              npPending);
    Received r;
    ASSERT_TRUE(a.nextSystem(npSysSendComplete, r));
    const auto done = r.as<npSysSendCompleteMessage>();
    // The completion is addressed to the player that sent, and its `to` field repeats the receiver
    // given to send, here all players. The message id ties it to this one call.
    EXPECT_EQ(r.to, p);
    EXPECT_EQ(done.result, npOk);
    EXPECT_EQ(done.from, p);
    EXPECT_EQ(done.to, npAllPlayers);
    EXPECT_EQ(done.messageId, messageId);
    EXPECT_EQ(done.context, &context);
    ASSERT_TRUE(host.next(r));
    EXPECT_EQ(r.from, p);
    // Sent to all, but delivered to a particular player: the receiver of the message is the host's
    // player and not the number for all.
    EXPECT_EQ(r.to, h);

    // A send that stays on the machine completes too.
    ASSERT_EQ(host.iface->send(h, h, npSendAsync, text, 5), npPending);
    ASSERT_TRUE(host.nextSystem(npSysSendComplete, r));
    EXPECT_EQ(r.as<npSysSendCompleteMessage>().result, npOk);
}

TEST_F(NpSession, TheSendsOfAWriteBatchArriveWholeInOrderAndCompleteOnceWritten) {
    // Rare heartbeats: the socket thread's own rounds, which would write what a batch left
    // behind, come a second apart.
    config.heartbeatMs = 3000;
    config.silenceTimeoutMs = 10000;
    npSetConfig(config);
    Machine host, a;
    ASSERT_EQ(host.host(sessionDesc("batch")), npOk);
    const npPlayerId h = host.create("Host", npPlayerServer);
    ASSERT_EQ(a.join(a.enumerate().at(0).instance), npOk);
    const npPlayerId p = a.create("p");
    host.drain(150);
    a.drain(150);

    // Less than a batch's worth (written only when it ends), then more than one with another
    // thread sending to the same machine meanwhile.
    const struct {
        // 20 sends carry about 20000 bytes and 120 about 120000, which puts the two cases on
        // either side of what one batch holds back.
        int sends;
        bool other;
    } cases[] = {{20, false}, {120, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sends);
        std::vector<uint8_t> payload(1000, 0x5A);
        // One element for each send, used for its address alone, so that every completion can be
        // matched to its own send.
        std::vector<int> contexts(size_t(c.sends));
        std::chrono::steady_clock::time_point ended;
        {
            // What the batch has held back is written by its destructor at the closing brace,
            // hence the inner block: the messages have to be on their way before the host is read.
            npInterface::WriteBatch batch(*a.iface);
            std::thread other([&] {
                const char text[] = "other";
                if (c.other) {
                    EXPECT_EQ(a.iface->send(p, h, npSendGuaranteed, text, 5), npOk);
                }
            });
            for (int i = 0; i < c.sends; ++i) {
                // The buffer is used again for each send, and each message must still arrive with
                // its own number, so the bytes have to be taken during the call. 120 sends fit in
                // one byte without wrapping.
                payload[0] = uint8_t(i);
                EXPECT_EQ(a.iface->send(p, h, npSendGuaranteed | npSendAsync, payload.data(),
                                        uint32_t(payload.size()), &contexts[size_t(i)]),
                          npPending);
            }
            // Joined while the batch is still open, so the other thread's send falls within it.
            // Its place among the batch's messages is left open.
            other.join();
            // Taken before the batch's destructor runs, so the time measured below includes the
            // final write.
            ended = std::chrono::steady_clock::now();
        }
        int next = 0;
        // Starts as true when no other thread sends, so the loop does not wait for a message that
        // will not come.
        bool other = !c.other;
        Received r;
        while ((next < c.sends || !other) && host.next(r)) {
            // The other thread's message may turn up at any point. It is noted and passed over,
            // and the numbering of the batch's own messages goes on as if it were not there.
            if (r.bytes == bytesOf("other")) {
                other = true;
                continue;
            }
            ASSERT_EQ(r.bytes.size(), payload.size());
            EXPECT_EQ(r.bytes[0], uint8_t(next)) << "out of order";
            EXPECT_EQ(r.from, p);
            ++next;
        }
        EXPECT_EQ(next, c.sends);
        EXPECT_TRUE(other);
        // Written when the batch ended, not at the socket thread's next round.
        EXPECT_LT(std::chrono::steady_clock::now() - ended, std::chrono::milliseconds(250));
        for (int i = 0; i < c.sends; ++i) {
            ASSERT_TRUE(a.nextSystem(npSysSendComplete, r)) << i;
            const auto done = r.as<npSysSendCompleteMessage>();
            EXPECT_EQ(done.result, npOk);
            // The completions come in the order of the sends, so the i-th one must carry the i-th
            // address.
            EXPECT_EQ(done.context, &contexts[size_t(i)]);
        }
    }
}

TEST_F(NpSession, ADestroyedPlayerGoesOnEveryMachineWhenTheMessageArrives) {
    Machine host, a;
    ASSERT_EQ(host.host(sessionDesc("leave")), npOk);
    const npPlayerId h = host.create("Host", npPlayerServer);
    ASSERT_EQ(a.join(a.enumerate().at(0).instance), npOk);
    const npPlayerId keep = a.create("keep");
    const npPlayerId gone = a.create("gone");
    host.drain(150);
    a.drain(150);

    // Right after the call the player is no longer valid as a sender, even before the machine has
    // read the message about it. Another machine's player may not be destroyed from here at all.
    ASSERT_EQ(a.iface->destroyPlayer(gone), npOk);
    EXPECT_EQ(a.iface->destroyPlayer(h), npErrAccessDenied);
    EXPECT_EQ(a.iface->send(gone, h, 0, "x", 1), npErrInvalidPlayer);
    // Unlike a creation, a destruction is also told to the machine that asked for it. The list is
    // read after the message, since that is the moment from which the player must be gone.
    for (Machine* m : {&host, &a}) {
        Received r;
        ASSERT_TRUE(m->nextSystem(npSysDestroyPlayer, r));
        const auto msg = r.as<npSysPlayerMessage>();
        EXPECT_EQ(msg.player, gone);
        // The name comes with the message because the player can no longer be looked up by its id.
        EXPECT_STREQ(msg.name, "gone");
        const std::vector<npPlayerId> left = playerIds(*m->iface);
        EXPECT_EQ(std::set<npPlayerId>(left.begin(), left.end()), (std::set<npPlayerId>{h, keep}));
    }
    EXPECT_EQ(a.iface->destroyPlayer(gone), npErrInvalidPlayer);
    EXPECT_EQ(host.iface->send(h, gone, 0, "x", 1), npErrInvalidPlayer);
}

namespace {

// The threads a receive signal fired on.
struct Firings {
    // Guards `threads`: the signal may fire on the network thread while the test reads the list.
    std::mutex lock;
    std::vector<std::thread::id> threads;
    // A static function with a context pointer, in the form in which createPlayer takes a signal.
    // It runs on whichever thread delivered the message, and that thread's id is the thing to be
    // checked.
    static void fire(void* self) {
        Firings* f = static_cast<Firings*>(self);
        std::lock_guard<std::mutex> guard(f->lock);
        f->threads.push_back(std::this_thread::get_id());
    }
    std::vector<std::thread::id> take() {
        // Empties the list in the same step under the lock, so the next call sees just the firings
        // that came after this one.
        std::lock_guard<std::mutex> guard(lock);
        return std::exchange(threads, {});
    }
};

} // namespace

TEST_F(NpSession, AThreadWaitingForMessagesReadsThemItselfAndTheNetworkThreadWhatComesAfter) {
    // Heartbeats far apart: they do not wake the network thread in time for the last check.
    config.heartbeatMs = 5000;
    config.silenceTimeoutMs = 20000;
    npSetConfig(config);
    Machine host, a, alone;
    ASSERT_EQ(host.host(sessionDesc("wait")), npOk);
    const npPlayerId h = host.create("Host", npPlayerServer);
    ASSERT_EQ(a.join(a.enumerate().at(0).instance), npOk);
    Firings firings;
    npPlayerId w = 0;
    ASSERT_EQ(a.iface->createPlayer(w, "w", {&Firings::fire, &firings}, 0), npOk);
    host.drain(150);
    a.drain(150);
    // Joining and creating the player may have fired the signal already; those firings must not
    // count for the first case.
    firings.take();
    // The player's signal is not the machine's: its messages are looked for, not waited for.
    const auto arrived = [&](Received& r, int ms) {
        for (int waited = 0; waited <= ms; waited += 5) {
            // Each look returns at once, with 5 ms between looks. With ms = 100 that makes up to
            // 21 looks.
            if (a.next(r, 0))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    };
    npWakeup wake;
    const auto since = [](std::chrono::steady_clock::time_point t) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - t)
            .count();
    };

    struct Case {
        // The times and flags of one wait. endsEarly is what the two flags should lead to: a
        // message or a raised wake-up ends the wait long before its time, otherwise the full time
        // passes.
        const char* name;
        uint32_t timeoutMs;
        bool message; // the host sends one 100 ms into the wait
        bool raise;   // the waiter's wake-up is raised 100 ms into the wait
        bool endsEarly;
    };
    const Case cases[] = {
        {"a message comes", 2000, true, false, true},
        {"its wake-up is raised", 2000, false, true, true},
        {"nothing happens", 150, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Acts 100 ms into the wait, so the test's thread is already inside serveWhileWaiting when
        // the message or the wake-up comes.
        std::thread other([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (c.message)
                host.iface->send(h, w, npSendGuaranteed, "ping", 4);
            if (c.raise)
                wake.raise();
        });
        // One round ends with any traffic (heartbeats too): the caller looks and goes on.
        const auto start = std::chrono::steady_clock::now();
        // A round that ended early is followed by one for the time that is left: 130 ms into a
        // wait of 2000 the next round gets 1870. Starting again with the full time could go on for
        // as long as there is traffic.
        for (int64_t left = c.timeoutMs; left > 0; left = c.timeoutMs - since(start)) {
            ASSERT_EQ(a.iface->serveWhileWaiting(wake.fd(), uint32_t(left)), npOk);
            // A poll with no waiting time just asks whether the wake-up is raised. It does not
            // clear it; that is done at the end of the case.
            pollfd raised{wake.fd(), POLLIN, 0};
            std::lock_guard<std::mutex> guard(firings.lock);
            if (!firings.threads.empty() || ::poll(&raised, 1, 0) == 1)
                break;
        }
        // Measured before the join, so the time that the other thread takes to finish does not
        // count.
        const int64_t took = since(start);
        other.join();
        if (c.endsEarly)
            EXPECT_LT(took, 1000);
        else
            EXPECT_GE(took, int64_t(c.timeoutMs) - 20);
        // Taken once for all cases: with a message exactly one firing on this thread, without one
        // none at all.
        const std::vector<std::thread::id> fired = firings.take();
        if (c.message) {
            ASSERT_EQ(fired.size(), 1u);
            EXPECT_EQ(fired[0], std::this_thread::get_id()) << "read by the waiting thread";
            Received r;
            ASSERT_TRUE(arrived(r, 100));
            EXPECT_EQ(r.from, h);
        } else {
            EXPECT_TRUE(fired.empty());
        }
        // A wake-up that stayed raised would end the next case's wait at once.
        wake.clear();
    }

    // After the wait the network thread reads again, a few milliseconds later at most (nobody
    // wakes it for that; long before its next heartbeat).
    ASSERT_EQ(host.iface->send(h, w, npSendGuaranteed, "late", 4), npOk);
    Received r;
    ASSERT_TRUE(arrived(r, 200));
    // The mailbox fires the signal after it has queued the message and let go of its lock, so
    // the message can be read a moment before the signal has fired.
    std::vector<std::thread::id> fired;
    // Looks again for up to about 200 ms and stops at the first firing, so the usual case is
    // quick.
    for (int waited = 0; waited <= 200 && fired.empty(); waited += 5) {
        fired = firings.take();
        if (fired.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(fired.size(), 1u);
    // Nobody is waiting now, so the message has to be read by a thread other than the test's.
    EXPECT_NE(fired[0], std::this_thread::get_id());

    // This machine has neither hosted nor joined, so there is nothing to serve and the call fails
    // instead of waiting.
    EXPECT_EQ(alone.iface->serveWhileWaiting(wake.fd(), 10), npErrNoSessions);
}

TEST_F(NpSession, TheOthersHearOfAChangedDescription) {
    Machine host, a;
    ASSERT_EQ(host.host(sessionDesc("before", 6)), npOk);
    host.create("Host", npPlayerServer);
    ASSERT_EQ(a.join(a.enumerate().at(0).instance), npOk);
    a.create("a");
    npSessionDesc d;
    // Starts from the current description, so the fields that are not touched below keep their
    // values, the instance above all.
    ASSERT_EQ(host.iface->getSessionDesc(d), npOk);
    npSetName(d.name, "after");
    d.maxPlayers = 3;
    d.user2 = 9;
    ASSERT_EQ(host.iface->setSessionDesc(d), npOk);
    // Refused with the very description that the host has just set: it is the caller that matters
    // here, not the content.
    EXPECT_EQ(a.iface->setSessionDesc(d), npErrAccessDenied);
    Received r;
    ASSERT_TRUE(a.nextSystem(npSysSessionDesc, r));
    const npSessionDesc seen = r.as<npSysSessionDescMessage>().desc;
    EXPECT_STREQ(seen.name, "after");
    EXPECT_EQ(seen.maxPlayers, 3u);
    EXPECT_EQ(seen.user2, 9u);
    EXPECT_EQ(seen.instance, d.instance);
    // The count is the session's own, the host's player and the client's, and does not suffer from
    // the change.
    EXPECT_EQ(seen.currentPlayers, 2u);
    npSessionDesc clientView;
    ASSERT_EQ(a.iface->getSessionDesc(clientView), npOk);
    EXPECT_STREQ(clientView.name, "after");
    EXPECT_FALSE(host.nextSystem(npSysSessionDesc, r, 200)); // not the host itself
}

TEST_F(NpSession, ALostHostGivesSessionLostAndADestroyForEachRemotePlayer) {
    Machine a, b;
    // Held by a pointer so that the test can end this machine in the middle, while the others live
    // on.
    auto host = std::make_unique<Machine>();
    ASSERT_EQ(host->host(sessionDesc("lost")), npOk);
    const npPlayerId h = host->create("Host", npPlayerServer);
    const npGuid instance = a.enumerate().at(0).instance;
    ASSERT_EQ(a.join(instance), npOk);
    ASSERT_EQ(b.enumerate().size(), 1u);
    ASSERT_EQ(b.join(instance), npOk);
    const npPlayerId pa = a.create("a");
    const npPlayerId pb = b.create("b");
    a.drain(150);
    host.reset(); // the host's program ends

    Received r;
    // The first message must be the loss of the session. The destructions follow it, so a program
    // knows why the players are going.
    ASSERT_TRUE(a.next(r));
    EXPECT_EQ(r.systemType(), uint32_t(npSysSessionLost));
    std::set<npPlayerId> destroyed;
    // 300 ms without a message end the loop. Anything other than a destruction in that time fails
    // the test.
    while (a.next(r, 300)) {
        ASSERT_EQ(r.systemType(), uint32_t(npSysDestroyPlayer));
        destroyed.insert(r.as<npSysPlayerMessage>().player);
    }
    EXPECT_EQ(destroyed, (std::set<npPlayerId>{h, pb}));
    // The machine's own player stays in the list, but neither sending nor creating works any more.
    EXPECT_EQ(playerIds(*a.iface), std::vector<npPlayerId>{pa});
    EXPECT_EQ(a.iface->send(pa, npAllPlayers, 0, "x", 1), npErrSessionLost);
    npPlayerId more;
    EXPECT_EQ(a.iface->createPlayer(more, "late", a.signal(), 0), npErrSessionLost);
}

TEST_F(NpSession, AMachineThatLeavesTakesItsPlayersWithIt) {
    Machine host, b;
    auto a = std::make_unique<Machine>();
    ASSERT_EQ(host.host(sessionDesc("part")), npOk);
    const npPlayerId h = host.create("Host", npPlayerServer);
    const npGuid instance = a->enumerate().at(0).instance;
    ASSERT_EQ(a->join(instance), npOk);
    ASSERT_EQ(b.enumerate().size(), 1u);
    ASSERT_EQ(b.join(instance), npOk);
    const npPlayerId a1 = a->create("a1");
    const npPlayerId a2 = a->create("a2");
    const npPlayerId pb = b.create("b");
    host.drain(150);
    b.drain(150);
    // A departure by request: the interface closes its session while the Machine object lives on.
    // The others must see the same as after a broken connection.
    ASSERT_EQ(a->iface->close(), npOk);
    for (Machine* m : {&host, &b}) {
        std::set<npPlayerId> destroyed;
        Received r;
        // Stops at two different players or when no further message comes. The set compared below
        // then tells which of them was not heard of.
        while (destroyed.size() < 2 && m->nextSystem(npSysDestroyPlayer, r))
            destroyed.insert(r.as<npSysPlayerMessage>().player);
        EXPECT_EQ(destroyed, (std::set<npPlayerId>{a1, a2}));
        const std::vector<npPlayerId> left = playerIds(*m->iface);
        EXPECT_EQ(std::set<npPlayerId>(left.begin(), left.end()), (std::set<npPlayerId>{h, pb}));
    }
}

TEST_F(NpSession, WhenAMigratingSessionsHostGoesTheFirstJoinedMachineTakesOver) {
    Machine a, b, c;
    auto host = std::make_unique<Machine>();
    ASSERT_EQ(host->host(sessionDesc("migrate", 0, npSessionMigrateHost)), npOk);
    const npPlayerId h = host->create("Host", npPlayerServer);
    const npGuid instance = a.enumerate().at(0).instance;
    std::vector<Machine*> clients{&a, &b, &c};
    std::vector<npPlayerId> ids;
    // The order of this loop is the order of joining and decides the successor: `a` comes first.
    // It has already enumerated to get the instance, so it is left out of the second enumeration.
    for (Machine* m : clients) {
        if (m != &a) {
            ASSERT_EQ(m->enumerate().size(), 1u);
        }
        ASSERT_EQ(m->join(instance), npOk);
        ids.push_back(m->create("p"));
    }
    const npPlayerId a2 = a.create("a2");
    for (Machine* m : clients)
        m->drain(150);
    host.reset(); // the host's program ends

    // The first machine that joined becomes the host; nobody loses the session.
    Received r;
    std::vector<Received> atA;
    // The messages before npSysHost are kept, because the destruction of the old host's player may
    // be among them. The loop below needs them to judge `a` by the same rules as the others.
    while (a.next(r, 8000) && r.systemType() != npSysHost)
        atA.push_back(r);
    ASSERT_EQ(r.systemType(), uint32_t(npSysHost));
    for (Machine* m : clients) {
        std::set<npPlayerId> destroyed;
        bool lost = false;
        std::vector<Received> got = m->drain(600);
        // Put back in front so that the order of arrival is kept. The npSysHost just read is not
        // among them, so any such message in the list would be a second one.
        if (m == &a)
            got.insert(got.begin(), atA.begin(), atA.end());
        for (const Received& g : got) {
            lost = lost || g.systemType() == npSysSessionLost;
            EXPECT_NE(g.systemType(), uint32_t(npSysHost)) << "a second host";
            if (g.systemType() == npSysDestroyPlayer)
                destroyed.insert(g.as<npSysPlayerMessage>().player);
        }
        EXPECT_FALSE(lost);
        EXPECT_EQ(destroyed, std::set<npPlayerId>{h});
        // `a` had two players and keeps both in its new role; the old host's player is the only
        // one gone.
        const std::vector<npPlayerId> left = playerIds(*m->iface);
        EXPECT_EQ(std::set<npPlayerId>(left.begin(), left.end()),
                  (std::set<npPlayerId>{ids[0], ids[1], ids[2], a2}));
    }
    // Messages flow through the new host, both ways, with their true senders.
    const std::vector<uint8_t> payload = bytesOf("after");
    ASSERT_EQ(b.iface->send(ids[1], npAllPlayers, 0, payload.data(), uint32_t(payload.size())),
              npOk);
    // `a` has two players, ids[0] and a2, and gets a copy for each; c has one. The loop collects
    // receivers in a set and ends early when all expected ones are there.
    for (Machine* m : {&a, &c}) {
        std::set<npPlayerId> to;
        while (to.size() < (m == &a ? 2u : 1u) && m->next(r)) {
            EXPECT_EQ(r.from, ids[1]);
            EXPECT_EQ(r.bytes, payload);
            to.insert(r.to);
        }
        EXPECT_EQ(to.size(), m == &a ? 2u : 1u);
    }
    ASSERT_EQ(a.iface->send(a2, ids[2], 0, payload.data(), uint32_t(payload.size())), npOk);
    ASSERT_TRUE(c.next(r));
    EXPECT_EQ(r.from, a2);
    // The new host takes new players; the others hear of them.
    const npPlayerId late = c.create("late");
    ASSERT_NE(late, 0u);
    ASSERT_TRUE(b.nextSystem(npSysCreatePlayer, r));
    EXPECT_EQ(r.as<npSysPlayerMessage>().player, late);
}

namespace {

// A host that speaks frames by hand, on a thread of its own: it answers enumeration, takes
// machines in (numbering them from 2, telling each where the others listen), makes their
// players, and on the test's word writes its own broadcasts to some machines and not others and
// goes, as a host killed while it writes one message to each machine in turn.
class RawHost {
  public:
    // The ids given to the machines' players start at 0x20 plus the machine number, so they cannot
    // meet this one.
    static constexpr npPlayerId kHostPlayer = 0x10;

    // Port 0 lets the system choose the game port, which comes back in port_ and goes into the
    // enumeration answers. The thread starts last, because it uses the sockets and the description
    // as soon as it runs.
    explicit RawHost(uint16_t enumPort) {
        desc = sessionDesc("raw", 0, npSessionMigrateHost);
        npGuidFromText("{11111111-2222-4333-8444-555555555555}", desc.instance);
        npBindUdp(nullptr, enumPort, true, udp_);
        npListenTcp("127.0.0.1", 0, listener_, port_);
        thread_ = std::thread([this] { serve(); });
    }
    ~RawHost() { stop(); }

    // Once `count` machines have joined and made a player each.
    bool waitMachines(size_t count) {
        // Called from the test's thread, while the lists grow on the serving one. The condition is
        // looked at under m_ when handle() signals a new player. False after five seconds without
        // enough of them.
        std::unique_lock<std::mutex> lock(m_);
        return cv_.wait_for(lock, std::chrono::seconds(5),
                            [&] { return machines_.size() >= count && players_ >= count; });
    }
    // Broadcasts 1 ... counts[i] of the host's player to the machine that joined i-th, then the
    // host is gone.
    void broadcastAndDie(const std::vector<uint32_t>& counts) {
        // The serving thread has ended after this, so machines_ can be used without the lock and
        // no other frame can get in between the broadcasts.
        stop();
        for (size_t i = 0; i < counts.size() && i < machines_.size(); ++i) {
            std::vector<uint8_t> bytes;
            // Counts from 1: a count of 3 puts "host 1", "host 2" and "host 3" in one buffer, and
            // 0 leaves it empty, so that machine sees nothing but the end of the connection.
            for (uint32_t n = 1; n <= counts[i]; ++n)
                npEncodeFrame(bytes, appFrame(kHostPlayer, 0, payloadOf(n)));
            // Blocking, so that a single send call takes the whole buffer and not just what fits
            // at the moment.
            npSetBlocking(machines_[i].socket.fd(), true);
            ::send(machines_[i].socket.fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
            // The end follows the bytes: a close with heartbeats unread could reset them away.
            ::shutdown(machines_[i].socket.fd(), SHUT_WR);
        }
    }
    static std::vector<uint8_t> payloadOf(uint32_t n) {
        // Static, so that the test can work out the expected bytes without asking the host.
        return bytesOf("host " + std::to_string(n));
    }

    npSessionDesc desc;

  private:
    struct Joined {
        // One accepted connection. `listen` starts as the address the connection came from, and
        // its port is replaced by the one the machine names in its greeting. The reader keeps the
        // part of a frame that has not arrived whole.
        npSocket socket;
        sockaddr_in listen{};
        npFrameReader reader;
        uint32_t machine = 0;
    };
    void stop() {
        // May be called more than once: broadcastAndDie() and the destructor both do, and the
        // second call finds nothing to join. The thread notices the flag within one poll time of
        // 20 ms.
        stopping_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    void send(Joined& j, const npFrame& f) {
        std::vector<uint8_t> bytes;
        npEncodeFrame(bytes, f);
        // Blocking for this one send, so that a frame goes out whole, then back again for the
        // reads of serve(). MSG_NOSIGNAL keeps a closed connection from ending the test program
        // with a signal.
        npSetBlocking(j.socket.fd(), true);
        ::send(j.socket.fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        npSetBlocking(j.socket.fd(), false);
    }
    npFrame machineFrame(const Joined& j) {
        npFrame f;
        f.type = npFrameMachine;
        f.machine = j.machine;
        // The address is copied as it stands, in network byte order, while the port is turned into
        // the host's own order.
        std::memcpy(f.address, &j.listen.sin_addr, 4);
        f.port = ntohs(j.listen.sin_port);
        return f;
    }
    void handle(size_t at, const npFrame& f) {
        Joined& j = machines_[at];
        // The newcomer is told in a fixed order: welcome, the host's player, all machines
        // including itself, end of the list. The host is machine 1, which is why the joined ones
        // are numbered from 2.
        if (f.type == npFrameHello) {
            npFrame welcome;
            welcome.type = npFrameWelcome;
            welcome.desc = desc;
            welcome.machine = j.machine;
            welcome.hostMachine = 1;
            send(j, welcome);
            npFrame host;
            host.type = npFramePlayerAdd;
            host.player = kHostPlayer;
            host.flags = npPlayerServer;
            host.machine = 1;
            npSetName(host.name, "Host");
            send(j, host);
            // Has to come before the machine frames are made, or the others would be told the port
            // of the connection instead of the one that the machine listens on.
            j.listen.sin_port = htons(f.listenPort);
            for (size_t i = 0; i <= at; ++i)
                send(j, machineFrame(machines_[i]));
            // The earlier machines learn of the newcomer. When the second one joins, it is sent
            // machines 2 and 3, and machine 2 is sent machine 3. From these frames the machines
            // know where to call when the host is gone.
            for (size_t i = 0; i < at; ++i)
                send(machines_[i], machineFrame(j));
            npFrame end;
            end.type = npFrameListEnd;
            send(j, end);
        } else if (f.type == npFrameCreateRequest) {
            npFrame add;
            add.type = npFramePlayerAdd;
            // Depends on the machine alone, 0x22 for the first and 0x23 for the second, so a
            // machine can have just one player here.
            add.player = 0x20 + j.machine;
            add.machine = j.machine;
            npSetName(add.name, f.name);
            for (size_t i = 0; i < machines_.size(); ++i) {
                // Set for the others and not for the machine that asked, in keeping with the rule
                // that a machine gets no message about a player it has created itself.
                add.announce = i != at;
                send(machines_[i], add);
            }
            // Sent after the player has been added, so the asking machine already knows the player
            // that the reply names. The request number is returned so that it can match the reply
            // to its call.
            npFrame reply;
            reply.type = npFrameCreateReply;
            reply.request = f.request;
            reply.player = add.player;
            send(j, reply);
            // Counted after the frames have gone out, so waitMachines() does not return before
            // everybody has been sent the new player.
            std::lock_guard<std::mutex> lock(m_);
            ++players_;
            cv_.notify_all();
        }
    }
    void serve() {
        while (!stopping_) {
            // Built anew in each round, since machines may have been added: 0 is enumeration, 1
            // the listener, and from 2 on each entry belongs to machines_[i - 2].
            std::vector<pollfd> fds{{udp_.fd(), POLLIN, 0}, {listener_.fd(), POLLIN, 0}};
            for (const Joined& j : machines_)
                fds.push_back({j.socket.fd(), POLLIN, 0});
            // The short wait lets the loop look at stopping_ even when there is no traffic.
            if (::poll(fds.data(), fds.size(), 20) <= 0)
                continue;
            if (fds[0].revents & POLLIN) {
                uint8_t buf[npMaxDatagram];
                sockaddr_in from{};
                socklen_t len = sizeof from;
                const ssize_t n = ::recvfrom(udp_.fd(), buf, sizeof buf, 0,
                                             reinterpret_cast<sockaddr*>(&from), &len);
                npEnumRequest q;
                if (n > 0 && npDecodeEnumRequest(buf, size_t(n), q) && q.application == kApp) {
                    npEnumReply reply;
                    // The nonce of the question is sent back, which lets the asker tell an answer
                    // to this question from others.
                    reply.nonce = q.nonce;
                    reply.gamePort = port_;
                    reply.desc = desc;
                    std::vector<uint8_t> d;
                    npEncodeEnumReply(d, reply);
                    ::sendto(udp_.fd(), d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&from),
                             len);
                }
            }
            if (fds[1].revents & POLLIN) {
                Joined j;
                if (npAccept(listener_.fd(), j.socket, j.listen)) {
                    // The number follows from the place in the list: the first machine finds it
                    // empty and becomes 2. The lock is needed for the change because the test's
                    // thread reads the size in waitMachines().
                    j.machine = uint32_t(machines_.size()) + 2;
                    std::lock_guard<std::mutex> lock(m_);
                    machines_.push_back(std::move(j));
                }
            }
            // A machine accepted in this round was added at the end and has no entry in `fds` yet,
            // so the places still match. It is served from the next round on.
            for (size_t i = 2; i < fds.size(); ++i) {
                if (!(fds[i].revents & POLLIN))
                    continue;
                uint8_t buf[4096];
                const ssize_t n = ::recv(fds[i].fd, buf, sizeof buf, 0);
                if (n <= 0)
                    continue;
                // A read may end in the middle of a frame or hold several. The reader collects the
                // bytes, and the loop takes out the frames that are complete.
                machines_[i - 2].reader.append(buf, size_t(n));
                npFrame f;
                while (machines_[i - 2].reader.next(f) == npFrameReady)
                    handle(i - 2, f);
            }
        }
    }

    npSocket udp_, listener_;
    uint16_t port_ = 0;
    // Changed by the serving thread alone while it runs, and used by the test's thread without the
    // lock only after stop().
    std::vector<Joined> machines_;
    size_t players_ = 0;
    std::mutex m_;
    std::condition_variable cv_;
    // Atomic, as it is set on the test's thread and read on the serving one.
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace

TEST_F(NpSession, AHostLostWhileWritingLeavesEveryMachineWithTheSameLastMessagesOfIt) {
    struct Case {
        uint32_t toFirst, toSecond; // the host's broadcasts that reached each machine
    };
    // The longer row on the first machine, on the second, nothing at all on the first, and both
    // alike. With {3, 1} the second machine has to get broadcasts 2 and 3 from the first; with {2,
    // 2} nothing is left to pass on.
    const Case cases[] = {{3, 1}, {1, 3}, {0, 2}, {2, 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.toFirst << " and " << k.toSecond << " broadcasts");
        // A port for each case keeps the hosts of the cases apart.
        useOwnEnumPort();
        RawHost host(config.enumPort);
        Machine first, second;
        std::vector<npPlayerId> ids;
        // The first machine joins first, so it gets the lower number and is the one to take over.
        for (Machine* m : {&first, &second}) {
            ASSERT_EQ(m->enumerate().size(), 1u);
            ASSERT_EQ(m->join(host.desc.instance), npOk);
            ids.push_back(m->create("p"));
            ASSERT_NE(ids.back(), 0u);
        }
        // Nobody may be cut off before both machines know each other and each has a player, or the
        // case would test an interrupted join.
        ASSERT_TRUE(host.waitMachines(2));
        for (Machine* m : {&first, &second})
            m->drain(100);
        host.broadcastAndDie({k.toFirst, k.toSecond});

        // Each machine gets every broadcast that any machine got, once and in order, and only
        // then hears that the host's player is gone.
        const uint32_t most = std::max(k.toFirst, k.toSecond);
        for (Machine* m : {&first, &second}) {
            std::vector<std::vector<uint8_t>> fromHost;
            bool destroyed = false;
            Received r;
            // Ends with the destruction, or when no message comes for six seconds. Other system
            // messages, such as the one about the new host, are passed over.
            while (!destroyed && m->next(r, 6000)) {
                if (r.from == RawHost::kHostPlayer) {
                    EXPECT_FALSE(destroyed);
                    fromHost.push_back(r.bytes);
                } else if (r.systemType() == npSysDestroyPlayer) {
                    EXPECT_EQ(r.as<npSysPlayerMessage>().player, RawHost::kHostPlayer);
                    destroyed = true;
                }
            }
            EXPECT_TRUE(destroyed);
            // The exact number matters: fewer would be a lost broadcast, more a broadcast
            // delivered both by the old host and by the other machine.
            ASSERT_EQ(fromHost.size(), most);
            for (uint32_t n = 1; n <= most; ++n)
                EXPECT_EQ(fromHost[n - 1], RawHost::payloadOf(n)) << "broadcast " << n;
        }
        // The game goes on between the two.
        const std::vector<uint8_t> after = bytesOf("after");
        ASSERT_EQ(second.iface->send(ids[1], npAllPlayers, 0, after.data(), uint32_t(after.size())),
                  npOk);
        Received r;
        ASSERT_TRUE(first.next(r));
        EXPECT_EQ(r.from, ids[1]);
        EXPECT_EQ(r.bytes, after);
    }
}

TEST_F(NpSession, AMachineThatDoesNotJoinTheNewHostInTimeLosesItsPlayers) {
    // Shorter than the least time checked at the end, so the wait for the other machines cannot
    // simply be the connect time.
    config.connectTimeoutMs = 300;
    npSetConfig(config);
    Machine a;
    auto host = std::make_unique<Machine>();
    ASSERT_EQ(host->host(sessionDesc("migrate", 0, npSessionMigrateHost)), npOk);
    host->create("Host", npPlayerServer);
    npGuid instance;
    ASSERT_EQ(a.join(a.enumerate().at(0).instance), npOk);
    a.create("a");
    // A machine that says it would take a call, but never makes one.
    RawPeer raw;
    ASSERT_TRUE(raw.connectToHost(config.enumPort, kApp, instance));
    std::vector<npPlayerId> listed;
    // The raw machine joins properly and gets a player, so the new host has every reason to expect
    // it.
    ASSERT_TRUE(raw.join(kApp, instance, listed, 9));
    const npPlayerId rawPlayer = raw.createPlayer("raw");
    ASSERT_NE(rawPlayer, 0u);
    a.drain(150);
    host.reset();
    Received r;
    ASSERT_TRUE(a.nextSystem(npSysHost, r, 8000));
    const uint64_t tookOver = npNowMs();
    // The next destruction after the take-over must be that of the raw machine's player, so the
    // old host's player has to be gone by then.
    ASSERT_TRUE(a.nextSystem(npSysDestroyPlayer, r, 8000));
    EXPECT_EQ(r.as<npSysPlayerMessage>().player, rawPlayer);
    // Not before the others had the time to notice and to call.
    EXPECT_GE(npNowMs() - tookOver, 1500u);
}

TEST_F(NpSession, TheHostExpelsAnotherMachineAndItsPlayersGoEverywhere) {
    Machine host, a, b;
    ASSERT_EQ(host.host(sessionDesc("expel")), npOk);
    const npPlayerId h = host.create("Host", npPlayerServer);
    const npGuid instance = a.enumerate().at(0).instance;
    ASSERT_EQ(a.join(instance), npOk);
    const npPlayerId pa = a.create("a");
    ASSERT_EQ(b.enumerate().size(), 1u);
    ASSERT_EQ(b.join(instance), npOk);
    const npPlayerId pb = b.create("b");
    // A second player on the expelled machine: the host names only pb, but the whole machine goes
    // and takes pb2 along.
    const npPlayerId pb2 = b.create("b2");
    a.drain(150);
    b.drain(150);
    // Only the host may name a player of another machine.
    EXPECT_EQ(a.iface->destroyPlayer(pb), npErrAccessDenied);
    ASSERT_EQ(host.iface->destroyPlayer(pb), npOk);
    Received r;
    // The expelled machine is told that it has lost the session, the same message as when a host
    // is gone.
    EXPECT_TRUE(b.nextSystem(npSysSessionLost, r));
    for (Machine* m : {&host, &a}) {
        std::set<npPlayerId> destroyed;
        while (destroyed.size() < 2 && m->nextSystem(npSysDestroyPlayer, r))
            destroyed.insert(r.as<npSysPlayerMessage>().player);
        EXPECT_EQ(destroyed, (std::set<npPlayerId>{pb, pb2}));
        const std::vector<npPlayerId> left = playerIds(*m->iface);
        EXPECT_EQ(std::set<npPlayerId>(left.begin(), left.end()), (std::set<npPlayerId>{h, pa}));
    }
}

TEST_F(NpSession, ALockedSessionTakesNoMachinesAndNoNewPlayersButTheHosts) {
    Machine host, a, late;
    npSessionDesc d = sessionDesc("locked");
    ASSERT_EQ(host.host(d), npOk);
    host.create("Host", npPlayerServer);
    const npGuid instance = a.enumerate().at(0).instance;
    // Lists the session while it is still open. After the lock it would not find it, and the join
    // below would fail for that reason alone.
    ASSERT_EQ(late.enumerate().size(), 1u);
    ASSERT_EQ(a.join(instance), npOk);
    ASSERT_NE(a.create("a"), 0u);
    d.flags |= npSessionJoinDisabled;
    ASSERT_EQ(host.iface->setSessionDesc(d), npOk);
    Received r;
    // Waits until the lock has reached the client, so the refusal below is not a matter of timing.
    ASSERT_TRUE(a.nextSystem(npSysSessionDesc, r));
    npPlayerId id = 0;
    EXPECT_EQ(a.iface->createPlayer(id, "second", a.signal(), 0), npErrCantAddPlayer);
    // Any error will do here. For the host's own machine the lock does not hold, as the last line
    // shows.
    EXPECT_NE(late.join(instance), npOk);
    EXPECT_NE(host.create("Computer"), 0u);
}

TEST_F(NpSession, ThePlayersOfAnotherListedSessionAreAskedOfItsHost) {
    Machine host, other, client;
    ASSERT_EQ(host.host(sessionDesc("listed")), npOk);
    const npPlayerId h = host.create("Host", npPlayerServer);
    const npPlayerId c = host.create("Computer");
    // The client lists the session but does not join, so it knows no players of its own and has to
    // ask the host for them.
    const npSessionDesc listed = client.enumerate().at(0);
    npResult r = npOk;
    const std::vector<npPlayerId> ids = playerIds(*client.iface, &listed.instance, &r);
    EXPECT_EQ(r, npOk);
    // Compared as a vector: the players come in the order in which they were created.
    EXPECT_EQ(ids, (std::vector<npPlayerId>{h, c}));
    const npGuid unknown = npNewGuid();
    // An instance that was not listed leaves nobody to ask, so the error comes back through r and
    // the list is of no interest.
    playerIds(*client.iface, &unknown, &r);
    EXPECT_EQ(r, npErrNoSessions);
    // Asking did not join: the host still has its two players and no other machine.
    EXPECT_EQ(playerIds(*host.iface).size(), 2u);
}

TEST_F(NpSession, AJoinFailsWithinTheConnectTimeWhenTheHostDoesNotAnswer) {
    // A "host" that answers enumeration but never speaks on its game port.
    npSocket listener;
    uint16_t gamePort = 0;
    // The system completes connections to a listening socket even when the program does not accept
    // them. So the client gets through and then waits for a welcome that does not come.
    ASSERT_EQ(npListenTcp("127.0.0.1", 0, listener, gamePort), npOk);
    npSocket responder;
    ASSERT_EQ(npBindUdp(nullptr, config.enumPort, true, responder), npOk);
    const npGuid instance = npNewGuid();
    std::atomic<bool> stop{false};
    std::thread fake([&] {
        while (!stop) {
            pollfd p{responder.fd(), POLLIN, 0};
            // Wakes every 50 ms to look at the flag, so the thread can be ended while nobody is
            // asking.
            if (::poll(&p, 1, 50) <= 0)
                continue;
            uint8_t buf[npMaxDatagram];
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n = ::recvfrom(responder.fd(), buf, sizeof buf, 0,
                                         reinterpret_cast<sockaddr*>(&from), &len);
            npEnumRequest q;
            if (n <= 0 || !npDecodeEnumRequest(buf, size_t(n), q))
                continue;
            npEnumReply a;
            a.nonce = q.nonce;
            a.gamePort = gamePort;
            a.desc = sessionDesc("mute");
            a.desc.instance = instance;
            std::vector<uint8_t> d;
            npEncodeEnumReply(d, a);
            ::sendto(responder.fd(), d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&from),
                     len);
        }
    });
    // Ends the thread on every way out of the test, including a failed ASSERT, as destroying a
    // thread that has not been joined would end the program. Declared after the sockets, so they
    // are still open when the thread stops.
    struct Stop {
        std::atomic<bool>& flag;
        std::thread& thread;
        ~Stop() {
            flag = true;
            thread.join();
        }
    } stopper{stop, fake};
    // Set before the client is made, which takes its settings at that time.
    config.connectTimeoutMs = 700;
    npSetConfig(config);
    Machine client;
    const std::vector<npSessionDesc> found = client.enumerate();
    ASSERT_EQ(found.size(), 1u);
    const uint64_t start = npNowMs();
    EXPECT_EQ(client.join(found[0].instance), npErrTimeout);
    const uint64_t took = npNowMs() - start;
    // The bounds allow 50 ms below the 700 set, and well over a second above for a busy computer.
    EXPECT_GE(took, 650u);
    EXPECT_LT(took, 2000u);
    // Nobody listens any more: refused at once.
    listener.reset();
    // The client still has the session in its list and so knows the port. A port without a
    // listener is refused by the system, which gives another error than the silence above.
    EXPECT_EQ(client.join(found[0].instance), npErrNoConnection);
}

// ---- peers that break the rules ----

class NpSessionRaw : public NpSession {
  protected:
    // The machines take the test's settings, so they are made after NpSession::SetUp.
    void SetUp() override {
        NpSession::SetUp();
        host = std::make_unique<Machine>();
        honest = std::make_unique<Machine>();
        ASSERT_EQ(host->host(sessionDesc("strict")), npOk);
        hostPlayer = host->create("Host", npPlayerServer);
        // The raw machine needs the game port and the instance; both come from the host's
        // enumeration answer.
        ASSERT_TRUE(discover(config.enumPort, kApp, reply));
        ASSERT_EQ(honest->join(honest->enumerate().at(0).instance), npOk);
        honestPlayer = honest->create("honest");
        ASSERT_TRUE(raw.connect(reply.gamePort));
        std::vector<npPlayerId> list;
        // From here on the raw machine sends no heartbeats, so a test has to do its part before
        // the host finds the connection silent.
        ASSERT_TRUE(raw.join(kApp, reply.desc.instance, list));
        rawPlayer = raw.createPlayer("raw");
        ASSERT_NE(rawPlayer, 0u);
        // Removes the notices about joining, so that what is read later was caused by the test.
        host->drain(150);
        honest->drain(150);
    }
    // Nobody received an application message, and both saw the raw machine's player go.
    void expectDroppedAndNothingDelivered() {
        // Checked first, because the host's decision to drop the connection is what leads to the
        // messages looked for below.
        EXPECT_TRUE(raw.closed());
        for (Machine* m : {host.get(), honest.get()}) {
            bool destroyed = false;
            for (const Received& r : m->drain(400)) {
                // System messages come from player 0, so any other sender means that a frame of
                // the raw machine was passed on.
                EXPECT_EQ(r.from, 0u) << "an application message got through";
                if (r.systemType() == npSysDestroyPlayer &&
                    r.as<npSysPlayerMessage>().player == rawPlayer)
                    destroyed = true;
            }
            EXPECT_TRUE(destroyed);
        }
    }
    // Declared before the machines, so it is there when they are made and is destroyed after them.
    SinkCapture sink;
    std::unique_ptr<Machine> host, honest;
    RawPeer raw;
    npEnumReply reply;
    npPlayerId hostPlayer = 0, honestPlayer = 0, rawPlayer = 0;
};

TEST_F(NpSessionRaw, AFrameClaimingAnotherSenderDropsItsConnectionAndReachesNoOne) {
    const std::vector<uint8_t> payload = bytesOf("forged");
    // The connection belongs to the raw machine, but the frame names the honest machine's player
    // as its sender. The host has to compare the two before it passes anything on.
    raw.sendFrame(appFrame(honestPlayer, npAllPlayers, payload));
    expectDroppedAndNothingDelivered();
    EXPECT_TRUE(sink.saw("claimed a player of another machine"));
}

TEST_F(NpSessionRaw, AFrameOfBadLengthDropsItsConnectionAndReachesNoOne) {
    const std::vector<uint8_t> payload = bytesOf("fine");
    std::vector<uint8_t> bytes;
    // A correct frame in all but its first four bytes, which hold the length. One more than the
    // longest allowed is written over them, so the length alone can be the cause of the drop.
    npEncodeFrame(bytes, appFrame(rawPlayer, npAllPlayers, payload));
    const uint32_t tooLong = npMaxFrameLength + 1;
    std::memcpy(bytes.data(), &tooLong, 4);
    raw.sendBytes(bytes);
    expectDroppedAndNothingDelivered();
    EXPECT_TRUE(sink.saw("frame of bad length"));
}

TEST_F(NpSessionRaw, ASilentConnectionIsDroppedWithItsPlayers) {
    // The raw machine sends no heartbeat.
    expectDroppedAndNothingDelivered();
    EXPECT_TRUE(sink.saw("silent"));
}

// The counterpart to the tests above: the same raw machine, keeping to the rules, gets its message
// through. Their drops are therefore due to what was sent and not to the way this peer joins.
TEST_F(NpSessionRaw, AnHonestMessageFromTheRawMachineIsRelayedWithItsSender) {
    const std::vector<uint8_t> payload = bytesOf("hello");
    raw.sendFrame(appFrame(rawPlayer, honestPlayer, payload));
    Received r;
    ASSERT_TRUE(honest->next(r));
    EXPECT_EQ(r.from, rawPlayer);
    EXPECT_EQ(r.to, honestPlayer);
    EXPECT_EQ(r.bytes, payload);
}
