// The variable, timing and hero actions the factories make: what each does to its variables,
// the display and the queue, the waits' blocks on game time, and the hero alight blocks' list
// with its notice and its archive form.
#include "eaActionQueue.h"
#include "eaGameAction.h"
#include "mission/countdowndisplay.h"
#include "mission/factories.h"
#include "mission/heroblocks.h"
#include "mission/tests/scriptitems.h"
#include "mission/variableactions.h"
#include "mission/variables.h"
#include "poArchive.h"
#include "tests/support/gameclock.h"

#include <gtest/gtest.h>

namespace {

using missiontest::scriptItems;

// Builds one action through the factory under test. A failed creation is reported with EXPECT_NE,
// since gtest's fatal ASSERT macros cannot be used in a function that returns a value; a null
// result therefore still reaches the caller, and several callers check it again after their cast.
eaCGameAction* make(scriptItems& items, const char* ident, std::vector<std::string> values) {
    eaCGameAction* made = createGameAction(items.action(ident, values));
    EXPECT_NE(made, nullptr) << ident;
    return made;
}

// These actions are performed with a null queue, because they act on their variable alone. The
// steps run in order on one counter, so each expected value builds on the one before it.
TEST(missionActions, CounterAndFlagActionsChangeTheirVariable) {
    scriptItems items;
    auto* dctr = dynamic_cast<eaCDecCounter*>(make(items, "DCTR", {"lonely"}));
    ASSERT_NE(dctr, nullptr);
    // Made at 0 when the level is read.
    ASSERT_NE(dctr->getVariable(), nullptr);
    EXPECT_EQ(dctr->getVariable()->get(), 0);
    dctr->perform(nullptr, 1);
    EXPECT_EQ(dctr->getVariable()->get(), -1);

    // From 2147483647, ICTR wraps to -2147483648, adding 10 gives -2147483638, and taking away 11
    // wraps back to 2147483647. Reordering the rows would change the expected values.
    struct Step {
        const char* ident;
        std::vector<std::string> values;
        int32_t counter;
    } steps[] = {
        {"SCTR", {"c", "2147483647"}, 2147483647},
        {"ICTR", {"c"}, -2147483647 - 1}, // wraps
        {"INCT", {"c", "10"}, -2147483638},
        {"DECT", {"c", "11"}, 2147483647},
        {"SCTR", {"c", "-4"}, -4},
    };
    eaCCounter* counter = nullptr;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.ident);
        eaCGameAction* a = make(items, s.ident, s.values);
        a->perform(nullptr, 1);
        // The variable is fetched from the first action only. Later actions are separate objects
        // that name the same "c", so checking their effect through this one pointer also proves
        // that equal names lead to one shared counter.
        if (!counter)
            counter = dynamic_cast<eaCVariableAction<eaCCounter>*>(a)->getVariable();
        EXPECT_EQ(counter->get(), s.counter);
    }

    // Two toggles are needed to show both directions: the flag begins false, becomes true, then
    // returns to false.
    eaCGameAction* toggle = make(items, "XFLG", {"door"});
    auto* flag = dynamic_cast<eaCToggleFlag*>(toggle)->getVariable();
    toggle->perform(nullptr, 1);
    EXPECT_TRUE(flag->get());
    toggle->perform(nullptr, 1);
    EXPECT_FALSE(flag->get());
}

// Four separate actions drive the one countdown named "bomb", observed through the start action's
// variable. Time moves only where the test steps the clock, so the remaining time can be compared
// exactly.
TEST(missionActions, CountdownActionsStartPauseResumeAndStop) {
    jxtest::fixedStepGameClock();
    scriptItems items;
    eaCGameAction* start = make(items, "SCDW", {"bomb", "60"});
    eaCGameAction* pause = make(items, "PCDW", {"bomb"});
    eaCGameAction* resume = make(items, "RCDW", {"bomb"});
    eaCGameAction* stop = make(items, "HCDW", {"bomb"});
    eaCCountdown* bomb = dynamic_cast<eaCStartCountdown*>(start)->getVariable();
    // Paused while not running: nothing.
    pause->perform(nullptr, 1);
    EXPECT_FALSE(bomb->isRunning());
    start->perform(nullptr, 1);
    ASSERT_TRUE(bomb->isRunning());
    EXPECT_EQ(bomb->getRemainingMs(), 60000);
    pause->perform(nullptr, 1);
    // These 150 steps of 66 ms must not count. Only the 10 steps after the resume do, which leaves
    // 60000 - 660 = 59340 ms.
    jxtest::stepGameClock(150); // 9.9 s paused
    resume->perform(nullptr, 1);
    jxtest::stepGameClock(10);
    EXPECT_EQ(bomb->getRemainingMs(), 60000 - 660);
    stop->perform(nullptr, 1);
    EXPECT_FALSE(bomb->isRunning());
    // A resume must not revive a stopped countdown. The remaining time also stays at 59340 ms
    // through ten further steps, so stopping neither clears it nor lets it run on.
    resume->perform(nullptr, 1);
    jxtest::stepGameClock(10);
    EXPECT_FALSE(bomb->isRunning());
    EXPECT_EQ(bomb->getRemainingMs(), 60000 - 660);
}

TEST(missionActions, ShowAndHideTheOnScreenCountdown) {
    jxtest::fixedStepGameClock();
    scriptItems items;
    auto* show = dynamic_cast<eaCShowCountdown*>(make(items, "VCDW", {"bomb", "style B"}));
    // A style text that is not recognised falls back to style 0 instead of making the creation
    // fail, while "style B" gives 1.
    auto* odd = dynamic_cast<eaCShowCountdown*>(make(items, "VCDW", {"bomb", "style Z"}));
    eaCGameAction* hideOther = make(items, "ICDW", {"other"});
    eaCGameAction* hide = make(items, "ICDW", {"bomb"});
    ASSERT_TRUE(show && odd);
    EXPECT_EQ(show->getStyle(), 1);
    EXPECT_EQ(odd->getStyle(), 0);
    show->perform(nullptr, 1);
    EXPECT_TRUE(theCountdownDisplay.isShown());
    EXPECT_EQ(theCountdownDisplay.getCountdown(), show->getVariable());
    EXPECT_EQ(theCountdownDisplay.getStyle(), 1);
    // Hiding takes effect only when the named countdown is the one on display, so the action for
    // "other" leaves "bomb" visible.
    hideOther->perform(nullptr, 1);
    EXPECT_TRUE(theCountdownDisplay.isShown());
    hide->perform(nullptr, 1);
    EXPECT_FALSE(theCountdownDisplay.isShown());
    countdownDisplay::resetList();
}

TEST(missionActions, AWaitBlocksItsQueueForItsDurationOfGameTime) {
    jxtest::fixedStepGameClock();
    scriptItems items;
    auto* wait = dynamic_cast<eaCWait*>(make(items, "WAIT", {"3"}));
    auto* mill = dynamic_cast<eaCWaitMill*>(make(items, "WMIL", {"250"}));
    ASSERT_TRUE(wait && mill);
    EXPECT_EQ(wait->getDuration(), 3000);
    EXPECT_EQ(mill->getDuration(), 250);
    eaCActionQueue queue;
    // The wait returns false and leaves a block on the queue it was given, so unlike the variable
    // actions it needs a real queue here.
    EXPECT_FALSE(wait->perform(&queue, 1));
    EXPECT_TRUE(queue.isBlocked());

    // The block itself, on the game clock: 3 000 ms are 46 steps of 66 ms.
    struct Case {
        // The count is the last whole step at which the block still holds. For 250 ms, three steps
        // make 198 ms and the fourth makes 264 ms, which ends it. Zero and negative durations are
        // finished at once, without a step.
        int64_t duration;
        int stepsUnfinished;
    } cases[] = {{3000, 45}, {250, 3}, {0, 0}, {-5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        eaCWaitBlock block;
        block.timer.start(c.duration);
        for (int i = 0; i < c.stepsUnfinished; ++i) {
            EXPECT_FALSE(block.isFinished()) << i;
            jxtest::stepGameClock(1);
        }
        // Checks both sides of the boundary: still unfinished after exactly the listed number of
        // steps, finished one step later.
        if (c.stepsUnfinished > 0) {
            EXPECT_FALSE(block.isFinished());
            jxtest::stepGameClock(1);
        }
        EXPECT_TRUE(block.isFinished());
    }
}

TEST(missionActions, AWaitsDurationIsClampedAndAMissingNumberIsZero) {
    scriptItems items;
    // WAIT takes seconds and stores milliseconds. This is the smallest whole number whose product
    // with 1000 exceeds INT64_MAX, so it must clamp rather than overflow; the negative value below
    // clamps to INT64_MIN in the same way.
    auto* huge = dynamic_cast<eaCWait*>(make(items, "WAIT", {"9223372036854776"}));
    auto* word = dynamic_cast<eaCWaitMill*>(make(items, "WMIL", {"soon"}));
    auto* negative = dynamic_cast<eaCWait*>(make(items, "WAIT", {"-9223372036854775807"}));
    ASSERT_TRUE(huge && word && negative);
    EXPECT_EQ(huge->getDuration(), INT64_MAX);
    EXPECT_EQ(word->getDuration(), 0);
    EXPECT_EQ(negative->getDuration(), INT64_MIN);
}

// ---- the hero blocks ---------------------------------------------------------------------------

TEST(missionActions, HeroActionsOnUnknownHeroesMakeNoBlockExceptTakeOff) {
    scriptItems items;
    const struct {
        const char* ident;
        std::vector<std::string> values;
        bool blocks;
    } cases[] = {
        {"WARP", {"Nobody", "Nothing"}, false},
        {"BOAR", {"Nobody", "Nothing"}, false},
        {"ALIG", {"Nobody"}, false},
        {"LAND", {"Nobody"}, false},
        // A take-off waits for a hero that is no helicopter, for the rest of the level.
        {"TOFF", {"Nobody"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ident);
        eaCActionQueue queue;
        make(items, c.ident, c.values)->perform(&queue, 1);
        EXPECT_EQ(queue.isBlocked(), c.blocks);
        // The list head is global, so this also relies on the other tests leaving it empty when
        // they end.
        EXPECT_EQ(heroAlightBlockList, nullptr);
    }
}

// Blocks are linked in by hand at the head, newest first, and their deletion unlinks them. The
// test checks that links, head and finished state survive an archive round trip, then that a
// circular chain is refused on reading.
TEST(missionActions, TheAlightListKeepsItsLinksAndRefusesACircle) {
    auto* older = new eaCHeroAlightBlock();
    older->hero = 7;
    older->carrier = 9;
    older->next = heroAlightBlockList;
    heroAlightBlockList = older;
    auto* newer = new eaCHeroAlightBlock();
    newer->hero = 7;
    newer->carrier = 9;
    newer->finished = true;
    newer->next = heroAlightBlockList;
    heroAlightBlockList = newer;

    poCArchive out;
    out.openMemory();
    // The older block is written first although it is the tail, so the newer block's link refers
    // to an object already in the archive.
    out.serialize(older, false);
    out.serialize(newer, false);
    ASSERT_TRUE(out.close()) << out.getError();
    const std::vector<unsigned char> bytes = out.getBytes();
    // Deleting the head must move the list on to the next block.
    delete newer;
    EXPECT_EQ(heroAlightBlockList, older);
    delete older;
    EXPECT_EQ(heroAlightBlockList, nullptr);

    poCArchive in;
    ASSERT_TRUE(in.openMemory(bytes.data(), bytes.size()));
    eaCHeroAlightBlock* readOlder = nullptr;
    eaCHeroAlightBlock* readNewer = nullptr;
    in.serialize(readOlder, true);
    in.serialize(readNewer, true);
    // The blocks are claimed from the archive before it closes, and the test then deletes them
    // itself.
    ASSERT_TRUE(in.claim(readOlder) && in.claim(readNewer));
    ASSERT_TRUE(in.close()) << in.getError();
    EXPECT_EQ(heroAlightBlockList, readNewer);
    EXPECT_EQ(readNewer->next, readOlder);
    EXPECT_EQ(readOlder->next, nullptr);
    EXPECT_TRUE(readNewer->isFinished());
    EXPECT_FALSE(readOlder->isFinished());
    EXPECT_EQ(readOlder->carrier, 9);
    // This time the tail goes first, so unlinking must also work behind the head. If the newer
    // block kept its link to the deleted one, the head would not end up null.
    delete readOlder;
    delete readNewer;
    EXPECT_EQ(heroAlightBlockList, nullptr);

    // A forged archive whose older block links back to the newer one fails.
    std::vector<unsigned char> forged = bytes;
    {
        auto* a = new eaCHeroAlightBlock();
        auto* b = new eaCHeroAlightBlock();
        b->next = a;
        heroAlightBlockList = b;
        a->next = b; // a circle, as a forged save would hold
        poCArchive circle;
        circle.openMemory();
        // Writing one block is enough, since its link brings in the other, whose link leads back
        // to the first.
        circle.serialize(a, false);
        ASSERT_TRUE(circle.close());
        forged = circle.getBytes();
        // The circle is cut before the deletes; otherwise the remaining block would still point to
        // the freed one, and the head could not become null.
        a->next = nullptr;
        delete b;
        delete a;
    }
    EXPECT_EQ(heroAlightBlockList, nullptr);
    poCArchive bad;
    ASSERT_TRUE(bad.openMemory(forged.data(), forged.size()));
    eaCHeroAlightBlock* read = nullptr;
    bad.serialize(read, true);
    EXPECT_FALSE(bad.close());
    EXPECT_NE(std::string(bad.getError()).find("circle"), std::string::npos) << bad.getError();
    // A refused read may leave the global head set, so it is cleared for whichever test runs next.
    heroAlightBlockList = nullptr;
}

} // namespace
