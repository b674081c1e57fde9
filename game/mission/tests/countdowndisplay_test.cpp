// The on-screen countdown: showing (01:30, then 00:59), hiding the shown countdown or another,
// what a hidden display keeps, pausing, three-digit minutes, the display list and its reset,
// and the style words.
#include "dString.h"
#include "mission/countdowndisplay.h"
#include "mission/variables.h"
#include "shell/timers.h"
#include "tests/support/gameclock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

class countdownClock : public testing::Test {
  protected:
    // The game clock on its fixed step of 66 ms.
    void SetUp() override { jxtest::fixedStepGameClock(); }
    void TearDown() override { countdownDisplay::resetList(); }
    static void steps(int n) { jxtest::stepGameClock(n); }
    // The clock as the message-log panel prints it.
    static std::string shown(const countdownDisplay& d) {
        char text[32];
        std::snprintf(text, sizeof text, "%02d:%02d", d.getMinutes(), d.getSeconds());
        return text;
    }
    countdownDisplay& display = theCountdownDisplay;
    eaCCountdown raid{dCString("raid")};
    eaCCountdown other{dCString("other")};
};

TEST_F(countdownClock, AShownCountdownReadsAtOnceAndThenEveryUpdate) {
    raid.start(90);
    display.show(&raid, 1);
    EXPECT_TRUE(display.isShown());
    EXPECT_EQ(display.getStyle(), 1);
    EXPECT_EQ(shown(display), "01:30");
    const struct {
        int steps;
        const char* text;
    } path[] = {
        {15, "01:29"},  // 89010 ms left
        {448, "00:59"}, // 59442 ms left: at 59.5 s it shows 00:59
        {901, "00:00"}, // run out
    };
    for (const auto& p : path) {
        steps(p.steps);
        countdownDisplay::updateAll();
        EXPECT_EQ(shown(display), p.text) << p.steps;
    }
}

TEST_F(countdownClock, HidingAnotherCountdownChangesNothingHidingTheShownOneDropsIt) {
    raid.start(90);
    display.show(&raid, 0);
    display.hide(&other);
    EXPECT_TRUE(display.isShown());
    EXPECT_EQ(display.getCountdown(), &raid);
    display.hide(&raid);
    EXPECT_FALSE(display.isShown());
    // Detached at the next update, since it still has time.
    EXPECT_EQ(display.getCountdown(), &raid);
    countdownDisplay::updateAll();
    EXPECT_EQ(display.getCountdown(), nullptr);
    // Hiding with no countdown named hides whatever is shown.
    display.show(&other, 0);
    display.hide(nullptr);
    EXPECT_FALSE(display.isShown());
}

TEST_F(countdownClock, AHiddenDisplayKeepsACountdownThatHasRunOut) {
    raid.start(2);
    display.show(&raid, 0);
    steps(31);
    display.hide(&raid);
    countdownDisplay::updateAll();
    EXPECT_EQ(display.getCountdown(), &raid);
    EXPECT_EQ(shown(display), "00:00");
}

TEST_F(countdownClock, APausedCountdownFreezesTheClock) {
    raid.start(90);
    display.show(&raid, 0);
    steps(152); // 10032 ms
    raid.pause();
    countdownDisplay::updateAll();
    EXPECT_EQ(shown(display), "01:19");
    steps(600);
    countdownDisplay::updateAll();
    EXPECT_EQ(shown(display), "01:19");
}

TEST_F(countdownClock, MoreThan99MinutesPrintWithThreeDigits) {
    raid.start(6001);
    display.show(&raid, 0);
    EXPECT_EQ(display.getMinutes(), 100);
    EXPECT_EQ(display.getSeconds(), 1);
    EXPECT_EQ(shown(display), "100:01");
}

TEST_F(countdownClock, DisplaysFollowInListOrderAndTheResetLeavesTheGamesOneAlone) {
    raid.start(90);
    other.start(30);
    auto* second = new countdownDisplay(1, 2);
    EXPECT_EQ(countdownDisplay::getListHead(), &display);
    EXPECT_EQ(display.getNext(), second);
    EXPECT_EQ(second->getPrevious(), &display);
    display.show(&raid, 0);
    second->show(&other, 2);
    steps(152);
    countdownDisplay::updateAll();
    EXPECT_EQ(shown(display), "01:19");
    EXPECT_EQ(shown(*second), "00:19");

    countdownDisplay::resetList();
    EXPECT_EQ(countdownDisplay::getListHead(), &display);
    EXPECT_EQ(display.getNext(), nullptr);
    EXPECT_FALSE(display.isShown());
    EXPECT_EQ(display.getCountdown(), nullptr);
    // Minutes and seconds stay as they were.
    EXPECT_EQ(shown(display), "01:19");
    // The display left out is no longer linked to the game's.
    EXPECT_EQ(second->getPrevious(), nullptr);
    delete second;
    EXPECT_EQ(countdownDisplay::getListHead(), &display);
    EXPECT_EQ(display.getNext(), nullptr);

    // A display deleted while listed leaves the list whole.
    auto* a = new countdownDisplay(0, 0);
    auto* b = new countdownDisplay(0, 0);
    delete a;
    EXPECT_EQ(display.getNext(), b);
    EXPECT_EQ(b->getPrevious(), &display);
    delete b;
    EXPECT_EQ(display.getNext(), nullptr);
}

TEST(countdownStyle, Words) {
    const struct {
        const char* text;
        int32_t style;
    } cases[] = {{"style A", 0}, {"style B", 1}, {"style C", 2},
                 {"style D", 0}, {"Style B", 0}, {nullptr, 0}};
    for (const auto& c : cases) {
        const dCString text(c.text);
        EXPECT_EQ(parseCountdownStyle(c.text ? &text : nullptr), c.style)
            << (c.text ? c.text : "null");
    }
}

} // namespace
