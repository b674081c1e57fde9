// The receive queue: order, messages that do not fit, counts, signals, and each test fault.
#include "npmailbox.h"
#include "npsocket.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// A received message with its text copied out, so it does not depend on the receive buffer.
struct Got {
    npPlayerId from, to;
    std::string text;
};

// Empties the queue until receive returns something other than npOk. A message over 256 bytes
// would end the loop too and stay in the queue, so the tests keep theirs shorter.
std::vector<Got> takeAll(npMailbox& box) {
    std::vector<Got> all;
    for (;;) {
        char buf[256];
        // Set anew in each round: receive replaces it with the message's length, and a short
        // message would otherwise shrink the room for the next one.
        uint32_t size = sizeof buf;
        Got g{};
        if (box.receive(g.from, g.to, buf, size) != npOk)
            return all;
        g.text.assign(buf, size);
        all.push_back(g);
    }
}

// Sends the characters without a closing zero, so "a" is a message of one byte and sizes equal
// text lengths.
void post(npMailbox& box, npPlayerId from, npPlayerId to, const std::string& text) {
    box.postApp(from, to, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

std::vector<std::string> texts(const std::vector<Got>& got) {
    std::vector<std::string> t;
    for (const Got& g : got)
        t.push_back(g.text);
    return t;
}

} // namespace

TEST(NpMailbox, MessagesComeOutOldestFirstAndOneThatDoesNotFitStays) {
    npMailbox box;
    int fired = 0;
    // The signal is tied to player 2 and counts its calls through the context pointer.
    box.setSignal(2, {[](void* c) { ++*static_cast<int*>(c); }, &fired});
    post(box, 1, 2, "first message");
    const uint32_t sys = 3;
    box.postSystem(2, &sys, sizeof sys);
    post(box, 1, 9, "for somebody without a signal");
    // One for the application message and one for the system message; the one for player 9 fires
    // nothing here.
    EXPECT_EQ(fired, 2);
    // Id 0 asks for the whole queue, any other id for that player's messages.
    uint32_t count = box.count(0);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(box.count(2), 2u);

    npPlayerId from = 0, to = 0;
    char small[4];
    uint32_t size = sizeof small;
    EXPECT_EQ(box.receive(from, to, small, size), npErrBufferTooSmall);
    // The needed size comes back with the error: "first message" has 13 characters.
    EXPECT_EQ(size, 13u);
    size = 0;
    EXPECT_EQ(box.receive(from, to, nullptr, size), npErrBufferTooSmall);
    EXPECT_EQ(size, 13u);
    // All three are still there, so the two refused attempts took nothing out.
    const std::vector<Got> all = takeAll(box);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].text, "first message");
    // System messages carry 0 as their sender.
    EXPECT_EQ(all[1].from, 0u);
    EXPECT_EQ(all[2].to, 9u);
    char buf[8];
    size = sizeof buf;
    EXPECT_EQ(box.receive(from, to, buf, size), npErrNoMessages);
}

TEST(NpMailbox, AGonePlayersApplicationMessagesAreDroppedButNotItsSystemMessages) {
    npMailbox box;
    post(box, 1, 2, "a");
    const uint32_t sys = 2;
    box.postSystem(2, &sys, sizeof sys);
    post(box, 1, 3, "b");
    // Of the three messages just "a" goes: the system message for player 2 stays, and "b" belongs
    // to player 3.
    box.dropFor(2);
    const std::vector<Got> left = takeAll(box);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].from, 0u);
    EXPECT_EQ(left[1].text, "b");
}

TEST(NpMailbox, EachFaultDoesWhatItSays) {
    std::vector<std::string> sent;
    for (int i = 0; i < 200; ++i)
        sent.push_back("message " + std::to_string(i));

    npFaults loss;
    // 1000 per mille hits each message, which makes the outcome exact whatever the random numbers
    // are.
    loss.lossPerMille = 1000;
    npFaults dup;
    dup.duplicatePerMille = 1000;
    npFaults corrupt;
    corrupt.corruptPerMille = 1000;
    npFaults some;
    some.lossPerMille = 300;
    some.seed = 11;

    {
        npMailbox box;
        box.setFaults(loss);
        for (const std::string& s : sent)
            post(box, 1, 2, s);
        EXPECT_TRUE(takeAll(box).empty());
    }
    {
        npMailbox box;
        box.setFaults(dup);
        for (const std::string& s : sent)
            post(box, 1, 2, s);
        const std::vector<std::string> got = texts(takeAll(box));
        ASSERT_EQ(got.size(), 400u);
        // Each copy directly follows its original: message 5 is found at 10 and 11.
        for (size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(got[2 * i], sent[i]);
            EXPECT_EQ(got[2 * i + 1], sent[i]);
        }
    }
    {
        npMailbox box;
        box.setFaults(corrupt);
        for (const std::string& s : sent)
            post(box, 1, 2, s);
        const std::vector<std::string> got = texts(takeAll(box));
        ASSERT_EQ(got.size(), sent.size());
        for (size_t i = 0; i < sent.size(); ++i) {
            // Has to stop the test when it fails, because the loop below indexes both texts with
            // one length.
            ASSERT_EQ(got[i].size(), sent[i].size());
            int bits = 0;
            // The cast to uint8_t keeps a negative char from being widened with ones, which would
            // add bits to the count that were never flipped.
            for (size_t k = 0; k < got[i].size(); ++k)
                bits += __builtin_popcount(unsigned(uint8_t(got[i][k] ^ sent[i][k])));
            EXPECT_EQ(bits, 1) << i;
        }
    }
    {
        // The same seed loses the same messages.
        std::vector<std::string> runs[2];
        // Each run needs a new mailbox, so that the sequence of random numbers starts from the
        // seed again.
        for (auto& run : runs) {
            npMailbox box;
            box.setFaults(some);
            for (const std::string& s : sent)
                post(box, 1, 2, s);
            run = texts(takeAll(box));
        }
        EXPECT_EQ(runs[0], runs[1]);
        // A loss of 300 per mille leaves about 140 of 200; the bounds are wide enough not to
        // depend on one particular sequence.
        EXPECT_GT(runs[0].size(), 100u);
        EXPECT_LT(runs[0].size(), 180u);
    }
}

TEST(NpMailbox, DelayedAndReorderedMessagesComeOutWhenDue) {
    npMailbox box;
    npFaults delay;
    delay.delayMs = 80;
    box.setFaults(delay);
    int timerChanges = 0;
    box.setTimerChanged(&box, [&] { ++timerChanges; });
    // Read before posting, so the due time can be this plus 80 or a little later, but not earlier.
    const uint64_t start = npNowMs();
    post(box, 1, 2, "late");
    EXPECT_EQ(timerChanges, 1);
    EXPECT_EQ(box.count(0), 0u);
    EXPECT_GE(box.nextDueMs(), start + 80);
    // Time is passed in by hand, so the test need not sleep: 10 ms is too early, the mailbox's own
    // due time is enough.
    box.releaseDue(start + 10);
    EXPECT_EQ(box.count(0), 0u);
    box.releaseDue(box.nextDueMs());
    EXPECT_EQ(texts(takeAll(box)), std::vector<std::string>{"late"});

    npMailbox swap;
    npFaults reorder;
    reorder.reorderPerMille = 1000;
    swap.setFaults(reorder);
    post(swap, 1, 2, "a"); // held back
    post(swap, 1, 2, "b"); // overtakes it; c is held back in turn
    post(swap, 1, 2, "c");
    EXPECT_EQ(texts(takeAll(swap)), (std::vector<std::string>{"b", "a"}));
    // The hold is counted from now, which is later than the moment c was held back, so c is surely
    // due.
    swap.releaseDue(npNowMs() + npMailbox::kReorderHoldMs); // nothing overtook c: it goes on
    EXPECT_EQ(texts(takeAll(swap)), std::vector<std::string>{"c"});
    // The callback refers to timerChanges, which is destroyed before the mailbox, so it is taken
    // out first.
    box.clearTimerChanged(&box);
}

TEST(NpMailbox, TheFaultTextOfTheEnvironmentIsReadStrictly) {
    npFaults f;
    ASSERT_TRUE(npParseFaults("loss=50,dup=10,reorder=100,corrupt=5,delay=20,seed=7", f));
    EXPECT_EQ(f.lossPerMille, 50u);
    EXPECT_EQ(f.duplicatePerMille, 10u);
    EXPECT_EQ(f.reorderPerMille, 100u);
    EXPECT_EQ(f.corruptPerMille, 5u);
    EXPECT_EQ(f.delayMs, 20u);
    EXPECT_EQ(f.seed, 7u);
    // A refused text must leave the earlier values alone. In "loss=5;dup=1" the start looks valid,
    // and a reader that stored as it went would turn 50 into 5.
    const npFaults before = f;
    for (const char* bad :
         {"loss=1001", "loss", "loss=", "loss=-1", "jitter=5", "loss=5;dup=1", "delay=99999999"}) {
        EXPECT_FALSE(npParseFaults(bad, f)) << bad;
        EXPECT_EQ(f.lossPerMille, before.lossPerMille) << bad;
    }
}

TEST(NpMailbox, SignalsHeldBackOnAThreadFireWhenTheOutermostHoldEnds) {
    npMailbox box;
    int fired = 0;
    box.setSignal(2, {[](void* c) { ++*static_cast<int*>(c); }, &fired});
    {
        npMailbox::DeferSignals outer;
        {
            npMailbox::DeferSignals inner;
            post(box, 1, 2, "a");
        }
        // The inner hold has ended by now, yet the outer one still keeps both signals back.
        post(box, 1, 2, "b");
        EXPECT_EQ(fired, 0);
        EXPECT_EQ(box.count(2), 2u); // queued at once; only the signal waits
    }
    // Held signals are not merged: two messages give two calls.
    EXPECT_EQ(fired, 2);
    post(box, 1, 2, "c");
    EXPECT_EQ(fired, 3);
}
