// The event system on fixture grammars and levels with test-only conditions and actions:
// reading (no list, no grammar, a broken list, unknown idents, factory order and the event each
// call is for), the group words over kinds, teams and alliances, owners, all or any conditions,
// one-shot and resettable events, events without conditions, blocks, the group walk of an inner
// condition, and two runs logging the same calls.
#include "capturesink.h"
#include "cuewiretest.h"
#include "eaCuewireLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using cwtest::Ev;
using cwtest::world;
using Lines = std::vector<std::string>;

class cuewire : public testing::Test {
  protected:
    void SetUp() override {
        cwtest::addSearchPaths();
        world() = cwtest::World();
        cwtest::writeFile("jx.grm", cwtest::kGrammar);
        // Slots 1..4 take part: human, computer, computer, human; 5..8 are empty. Slots 1 and 2
        // share a team, 3 is their enemy, 4 has none.
        cwtest::fillRecords(records, {1, 2, 2, 1});
        world().team[1] = world().team[2] = 1;
        world().team[3] = 2;
    }
    void TearDown() override {
        system.reset();
        cwtest::deleteMade();
        std::filesystem::remove(cwtest::userPath("jx.grm"));
    }
    void start(const std::vector<Ev>& events, bool withList = true) {
        cwtest::writeFile("level.qlv", cwtest::levelText(events, withList));
        system = std::make_unique<eaCCuewire>(cwtest::makeCondition, cwtest::makeAction,
                                              cwtest::userPath("level.qlv").c_str(), records,
                                              eaCCuewire::kMaxPlayers);
        system->registerErrorSink(&host);
    }
    // The calls of n updates, the log then emptied.
    Lines run(int n = 1) {
        for (int i = 0; i < n; ++i)
            system->update();
        Lines out;
        out.swap(world().log);
        return out;
    }
    // The lines of the log that begin with the prefix.
    static Lines only(const Lines& lines, const std::string& prefix) {
        Lines out;
        for (const std::string& l : lines)
            if (l.rfind(prefix, 0) == 0)
                out.push_back(l);
        return out;
    }
    bool reported(const std::string& part) const {
        for (const std::string& m : sink.messages())
            if (m.find(part) != std::string::npos)
                return true;
        return false;
    }

    eCError host{"host"};
    CaptureSink sink{host};
    eaCPlayer records[eaCCuewire::kMaxPlayers];
    std::unique_ptr<eaCCuewire> system;
};

// ---- reading ---------------------------------------------------------------------------------

TEST_F(cuewire, NothingIsReadBeforeTheFirstUpdateAndALevelWithoutAListReadsNoGrammar) {
    std::filesystem::remove(cwtest::userPath("jx.grm"));
    start({}, false);
    EXPECT_FALSE(system->isRead());
    EXPECT_TRUE(run().empty());
    EXPECT_TRUE(system->isRead());
    EXPECT_EQ(system->getNumEvents(), 0);
    // No grammar was asked for: nothing is reported.
    EXPECT_TRUE(sink.messages().empty()) << sink.messages()[0];
}

TEST_F(cuewire, AMissingGrammarIsReportedToTheHost) {
    std::filesystem::remove(cwtest::userPath("jx.grm"));
    start({{"a", {"players"}, {{"SOLO", "a"}}, {{"DOIT", "", "x"}}}});
    EXPECT_TRUE(run().empty());
    EXPECT_EQ(system->getNumEvents(), 0);
    EXPECT_TRUE(reported("Grammar file \"jx.grm\" not found."));
    EXPECT_TRUE(reported("Grammar \"jx.grm\" could not be read"));
}

TEST_F(cuewire, AMissingLevelIsReported) {
    system = std::make_unique<eaCCuewire>(cwtest::makeCondition, cwtest::makeAction,
                                          "no-such-level.qlv", records, 8);
    system->registerErrorSink(&host);
    run();
    EXPECT_TRUE(reported("Level script 'no-such-level.qlv' not found"));
}

// Each call names the event being made: its name, or its place in the list when it has none.
TEST_F(cuewire, FactoriesAreCalledOncePerItemInFileOrder) {
    start({{"a", {"player 1"}, {{"SOLO", "c1"}, {"SOLO", "c2"}}, {{"DOIT", "", "a1"}}},
           {"", {"player 1"}, {{"SOLO", "c3"}}, {{"DOIT", "", "a2"}, {"DOIT", "", "a3"}}}});
    EXPECT_EQ(only(run(), "make"), (Lines{"make SOLO c1", "make SOLO c2", "make DOIT a1",
                                          "make SOLO c3", "make DOIT a2", "make DOIT a3"}));
    EXPECT_EQ(world().madeFor, (Lines{"a", "a", "a", "#2", "#2", "#2"}));
    EXPECT_EQ(eaCCuewire::eventBeingMade(), nullptr);
    EXPECT_TRUE(only(run(3), "make").empty());
    EXPECT_EQ(system->getNumEvents(), 2);
}

TEST_F(cuewire, UnknownIdentsAreReportedWithTheirEventAndDropped) {
    world().passing["a"] = {1};
    world().passing["b"] = {1};
    start({{"stuck", {"player 1"}, {{"SOLO", "a"}, {"NOPE", "?"}}, {{"DOIT", "", "never"}}},
           {"skips",
            {"player 1"},
            {{"SOLO", "b"}},
            {{"DOIT", "", "b1"}, {"NOPE", "?"}, {"DOIT", "", "b2"}}}});
    const Lines calls = run(3);
    EXPECT_EQ(only(calls, "do"), (Lines{"do b1 1", "do b2 1"}));
    // The event that lost a condition is not even tested.
    EXPECT_TRUE(only(calls, "test a").empty());
    EXPECT_TRUE(reported("Unknown condition 'NOPE' in event 'stuck': the event never fires"));
    EXPECT_TRUE(reported("Unknown action 'NOPE' in event 'skips' is skipped"));
}

TEST_F(cuewire, ABrokenListIsReportedAndTheEventsReadBeforeItRun) {
    world().passing["a"] = {1};
    std::string text =
        cwtest::levelText({{"first", {"player 1"}, {{"SOLO", "a"}}, {{"DOIT", "", "ran"}}},
                           {"second", {"player 1"}, {{"SOLO", "a"}}, {}}});
    // The second event names itself before its type: the list breaks there.
    const size_t second = text.find("eventtype", text.find("eventtype") + 1);
    text.insert(second, "eventname ( \"early\" ) ");
    cwtest::writeFile("level.qlv", text);
    system = std::make_unique<eaCCuewire>(cwtest::makeCondition, cwtest::makeAction,
                                          cwtest::userPath("level.qlv").c_str(), records, 8);
    system->registerErrorSink(&host);
    EXPECT_EQ(only(run(), "do"), (Lines{"do ran 1"}));
    EXPECT_EQ(system->getNumEvents(), 1);
    EXPECT_TRUE(reported("is broken after 1 events"));
}

// ---- groups and owners -----------------------------------------------------------------------

// Conditions that never pass visit every member of their group; actions are performed for each.
TEST_F(cuewire, GroupWordsOverKindsTeamsAndAlliances) {
    struct Case {
        const char* group;
        Lines members; // slots, in order
    };
    const Case cases[] = {
        {"current player", {"1"}},
        {"player 3", {"3"}},
        {"player 5", {}}, // an empty slot
        {"players", {"1", "2", "3", "4"}},
        {"allied players", {"2"}},
        {"enemy players", {"3"}},
        {"neutral players", {"4"}},
        {"human controlled players", {"1", "4"}},
        {"computer controlled players", {"2", "3"}},
        {"Players", {}}, // words are exact
        {"player 9", {}},
    };
    for (const Case& c : cases) {
        SetUp();
        start({{"e", {"player 1"}, {{"TEST", c.group, "k"}}, {{"DOIT", c.group, "d"}}}});
        Lines tested, done;
        for (const std::string& slot : c.members) {
            tested.push_back("test k " + slot);
            done.push_back("do d " + slot);
        }
        EXPECT_EQ(only(run(), "test"), tested) << c.group;
        // The actions' members, with the condition made to pass for the current player's group.
        system.reset();
        cwtest::deleteMade();
        world().passing["k"] = {1, 2, 3, 4};
        start({{"e", {"player 1"}, {{"SOLO", "k"}}, {{"DOIT", c.group, "d"}}}});
        EXPECT_EQ(only(run(), "do"), done) << c.group;
        TearDown();
    }
}

TEST_F(cuewire, AlliancesFollowTheLiveTeamsForConditionsAndActions) {
    world().passing["go"] = {1};
    start({{"e",
            {"player 1"},
            {{"SOLO", "go"}, {"TEST", "allied players", "k"}},
            {{"DOIT", "allied players", "d"}},
            false,
            false}});
    EXPECT_EQ(only(run(), "test k"), (Lines{"test k 2"}));
    // Slot 4 joins the team of 1 and 2 while the game runs: the records are not asked.
    world().team[4] = 1;
    world().passing["k"] = {4};
    EXPECT_EQ(only(run(), "do"), (Lines{"do d 2", "do d 4"}));
}

TEST_F(cuewire, AnEventRunsPerOwnerPlayerInSlotOrder) {
    world().passing["a"] = {1, 2, 3, 4};
    start({{"two", {"player 3", "player 1"}, {{"SOLO", "a"}}, {{"DOIT", "", "two"}}},
           {"all", {"players"}, {{"SOLO", "a"}}, {{"DOIT", "", "all"}}},
           {"computers", {"computer controlled players"}, {}, {{"DOIT", "", "cpu"}}},
           {"nobody", {}, {{"SOLO", "a"}}, {{"DOIT", "", "nobody"}}},
           {"relative", {"allied players"}, {}, {{"DOIT", "", "relative"}}}});
    EXPECT_EQ(only(run(), "do"), (Lines{"do two 1", "do two 3", "do all 1", "do all 2", "do all 3",
                                        "do all 4", "do cpu 2", "do cpu 3"}));
    EXPECT_TRUE(reported("Owner 'allied players' of event 'relative' names no player by itself"));
}

TEST_F(cuewire, OnlyActiveSlotsAreTestedAndPerformedFor) {
    records[1].active = 0; // slot 2
    system = nullptr;
    world().passing["a"] = {1, 2, 3, 4};
    start({{"e", {"players"}, {{"SOLO", "a"}}, {{"DOIT", "players", "d"}}}});
    const Lines calls = run();
    EXPECT_EQ(only(calls, "test"), (Lines{"test a 1", "test a 3", "test a 4"}));
    EXPECT_EQ(only(calls, "do").size(), 9u); // three owners, three members each
    EXPECT_TRUE(only(calls, "do d 2").empty());
}

TEST_F(cuewire, TestGroupVisitsEveryMemberWhileFalse) {
    world().passing["go"] = {1, 2};
    start({{"e", {"players"}, {{"SOLO", "go"}, {"SUMS", "current player", "players", "k"}}, {}}});
    Lines calls = run();
    // Owner 1: the inner condition is walked over its own group with 1 as current player.
    EXPECT_EQ(only(calls, "test k'"), (Lines{"test k' 1", "test k' 2", "test k' 3", "test k' 4",
                                             "test k' 1", "test k' 2", "test k' 3", "test k' 4"}));
    EXPECT_EQ(only(calls, "inner current"), (Lines{"inner current 1", "inner current 2"}));
    EXPECT_EQ(only(calls, "sum"), (Lines{"sum k 1 as 1", "sum k 2 as 2"}));

    // A member that passes ends the walk.
    system.reset();
    cwtest::deleteMade();
    world().passing["k'"] = {2};
    start({{"e", {"player 1"}, {{"SUMS", "current player", "players", "k"}}, {}}});
    EXPECT_EQ(only(run(), "test k'"), (Lines{"test k' 1", "test k' 2"}));
}

// ---- firing ----------------------------------------------------------------------------------

TEST_F(cuewire, ConditionsAreAllOrAnyWhenOred) {
    struct Case {
        bool ored;
        std::set<unsigned> a, b;
        bool fires;
        Lines tested;
    };
    const Case cases[] = {
        {false, {1}, {1}, true, {"test a 1", "test b 1"}},
        {false, {}, {1}, false, {"test a 1"}}, // the first false ends the test
        {true, {}, {1}, true, {"test a 1", "test b 1"}},
        {true, {1}, {}, true, {"test a 1"}}, // the first true ends it
        {true, {}, {}, false, {"test a 1", "test b 1"}},
    };
    for (const Case& c : cases) {
        SetUp();
        world().passing["a"] = c.a;
        world().passing["b"] = c.b;
        start({{"e", {"player 1"}, {{"SOLO", "a"}, {"SOLO", "b"}}, {{"DOIT", "", "d"}}, c.ored}});
        const Lines calls = run();
        EXPECT_EQ(only(calls, "test"), c.tested) << c.ored;
        EXPECT_EQ(only(calls, "do").size(), c.fires ? 1u : 0u) << c.ored;
        TearDown();
    }
}

TEST_F(cuewire, AOneShotEventFiresOncePerOwnerPlayer) {
    world().passing["a"] = {2};
    start({{"e", {"players"}, {{"SOLO", "a"}}, {{"DOIT", "", "d"}}}});
    EXPECT_EQ(only(run(), "do"), (Lines{"do d 2"}));
    world().passing["a"] = {1, 2};
    EXPECT_EQ(only(run(3), "do"), (Lines{"do d 1"}));
    // Fired for both: neither is tested again.
    EXPECT_EQ(only(run(), "test"), (Lines{"test a 3", "test a 4"}));
}

TEST_F(cuewire, AResettableEventFiresWheneverItHoldsAndItsQueueIsIdle) {
    world().passing["a"] = {1};
    start({{"e", {"player 1"}, {{"SOLO", "a"}}, {{"HOLD", "", "h"}}, false, false}});
    EXPECT_EQ(only(run(), "do"), (Lines{"do h 1"}));
    // Blocked: polled, neither tested nor fired.
    const Lines waiting = run(2);
    EXPECT_EQ(only(waiting, "test").size(), 0u);
    EXPECT_EQ(only(waiting, "poll"), (Lines{"poll h@1", "poll h@1"}));
    world().released.insert("h@1");
    EXPECT_EQ(run(), (Lines{"poll h@1", "end h@1"}));
    // Idle again: it fires at the next update.
    EXPECT_EQ(only(run(), "do"), (Lines{"do h 1"}));
    world().passing["a"] = {};
    EXPECT_EQ(only(run(), "do").size(), 0u); // the new block's key is still released
    EXPECT_EQ(only(run(), "do").size(), 0u);
}

TEST_F(cuewire, AnEventWithoutConditionsHoldsAtTheFirstUpdateOnly) {
    start({{"once", {"player 1"}, {}, {{"DOIT", "", "once"}}},
           {"again", {"player 1"}, {}, {{"DOIT", "", "again"}}, false, false}});
    EXPECT_EQ(only(run(), "do"), (Lines{"do once 1", "do again 1"}));
    EXPECT_TRUE(only(run(5), "do").empty());
}

TEST_F(cuewire, ActionsRunInOrderUntilOneBlocks) {
    start({{"e",
            {"player 1"},
            {},
            {{"DOIT", "", "first"}, {"HOLD", "players", "h"}, {"DOIT", "", "last"}}}});
    // The group action stops at the member that blocked; the block is polled from the next
    // update on.
    EXPECT_EQ(run(),
              (Lines{"make DOIT first", "make HOLD h", "make DOIT last", "do first 1", "do h 1"}));
    world().released.insert("h@1");
    EXPECT_EQ(run(), (Lines{"poll h@1", "end h@1", "do h 2"}));
    world().released.insert("h@2");
    world().released.insert("h@3");
    EXPECT_EQ(run(), (Lines{"poll h@2", "end h@2", "do h 3"}));
    world().released.insert("h@4");
    EXPECT_EQ(run(), (Lines{"poll h@3", "end h@3", "do h 4"}));
    EXPECT_EQ(run(), (Lines{"poll h@4", "end h@4", "do last 1"}));
    EXPECT_TRUE(run(2).empty());
}

TEST_F(cuewire, ABlockHoldsOnlyItsEventAndPlayerAndOneNeverFinishingNeverReleases) {
    world().passing["b"] = {1};
    start({{"held", {"player 1", "player 2"}, {}, {{"HOLD", "", "h"}, {"DOIT", "", "after"}}},
           {"free", {"player 1"}, {{"SOLO", "b"}}, {{"DOIT", "", "b"}}, false, false}});
    EXPECT_EQ(only(run(), "do"), (Lines{"do h 1", "do h 2", "do b 1"}));
    for (int i = 0; i < 3; ++i) {
        const Lines calls = run();
        EXPECT_EQ(only(calls, "poll"), (Lines{"poll h@1", "poll h@2"}));
        EXPECT_EQ(only(calls, "do"), (Lines{"do b 1"}));
    }
    world().released.insert("h@2");
    EXPECT_EQ(only(run(), "do"), (Lines{"do after 2", "do b 1"}));
    const Lines later = run(50);
    EXPECT_EQ(only(later, "poll h@1").size(), 50u);
    EXPECT_TRUE(only(later, "do after").empty());
    // Deleting the system deletes the block still held.
    world().log.clear();
    system.reset();
    EXPECT_EQ(world().log, (Lines{"end h@1"}));
}

// What an event's run shows from outside: firing, the next action and the blocks it waits on,
// per player slot.
TEST_F(cuewire, AnEventsRunStateShowsWhereItsActionsStandForEachSlot) {
    start({{"quiet", {"player 1"}, {{"SOLO", "never"}}, {{"DOIT", "", "q"}}},
           {"held", {"player 1", "player 2"}, {}, {{"DOIT", "", "a"}, {"HOLD", "", "h"}}}});
    run();
    struct Case {
        int event;
        unsigned slot;
        bool fired;
        bool running;
        uint32_t action;
        uint32_t blocks;
    };
    const auto expect = [this](const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE("event " + std::to_string(c.event) + " slot " + std::to_string(c.slot));
            const eaCCuewire::RunState state = system->getRunState(c.event, c.slot);
            EXPECT_EQ(state.fired, c.fired);
            EXPECT_EQ(state.running, c.running);
            EXPECT_EQ(state.action, c.action);
            EXPECT_EQ(state.blocks, c.blocks);
        }
    };
    expect({{0, 1, false, false, 0, 0},
            {1, 1, true, true, 1, 1},
            {1, 2, true, true, 1, 1},
            {1, 3, false, false, 0, 0},
            // Outside the events and the slots: all clear.
            {2, 1, false, false, 0, 0},
            {-1, 1, false, false, 0, 0},
            {1, 0, false, false, 0, 0},
            {1, 9, false, false, 0, 0}});
    world().released.insert("h@2");
    run();
    expect({{1, 1, true, true, 1, 1}, {1, 2, true, false, 0, 0}});
    EXPECT_STREQ(system->getEventName(0), "quiet");
    EXPECT_STREQ(system->getEventName(1), "held");
    EXPECT_STREQ(system->getEventName(2), "");
}

TEST_F(cuewire, TwoRunsLogTheSameCalls) {
    auto play = [this] {
        SetUp();
        world().passing["a"] = {1, 3};
        world().passing["b"] = {2};
        start({{"one",
                {"players"},
                {{"SOLO", "a"}, {"TEST", "enemy players", "b"}},
                {{"DOIT", "allied players", "x"}, {"HOLD", "", "h"}},
                true,
                false},
               {"two",
                {"computer controlled players"},
                {{"SUMS", "", "players", "b"}},
                {{"DOIT", "players", "y"}}}});
        Lines all;
        for (int i = 0; i < 12; ++i) {
            if (i == 4)
                world().released.insert("h@1");
            if (i == 7)
                world().released.insert("h@3");
            for (const std::string& l : run())
                all.push_back(std::to_string(i) + ": " + l);
        }
        TearDown();
        return all;
    };
    const Lines first = play();
    EXPECT_GT(first.size(), 40u);
    EXPECT_EQ(first, play());
}

TEST_F(cuewire, AQueueWaitsForEveryBlockItWasHanded) {
    start({{"e", {"player 1"}, {}, {{"PAIR", "", "p"}, {"DOIT", "", "after"}}}});
    EXPECT_EQ(only(run(), "do"), (Lines{"do p 1"}));
    world().released.insert("p@1'");
    EXPECT_EQ(run(), (Lines{"poll p@1", "poll p@1'", "end p@1'"}));
    world().released.insert("p@1");
    EXPECT_EQ(run(), (Lines{"poll p@1", "end p@1", "do after 1"}));

    eaCActionQueue queue;
    queue.blockActions(new cwtest::TestBlock("a"));
    queue.blockActions(new cwtest::TestBlock("b"));
    queue.blockActions(nullptr);
    EXPECT_TRUE(queue.isBlocked());
    // A queue takes at most its limit; a further block is refused and deleted.
    for (uint32_t i = 2; i < eaCActionQueue::kMaxBlocks; ++i)
        queue.blockActions(new cwtest::TestBlock("more"));
    world().log.clear();
    CaptureSink direct(cwErr);
    queue.blockActions(new cwtest::TestBlock("refused"));
    EXPECT_EQ(world().log, (Lines{"end refused"}));
    EXPECT_EQ(direct.messages().size(), 1u);
}

TEST_F(cuewire, TooManyRecordsAreCutToEightAndReported) {
    CaptureSink direct(cwErr);
    eaCPlayer many[10];
    eaCCuewire wide(cwtest::makeCondition, cwtest::makeAction, "x", many, 10);
    EXPECT_EQ(direct.messages(), (Lines{"10 player records given, the first 8 are used"}));
}

} // namespace
