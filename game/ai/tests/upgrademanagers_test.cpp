// The upgrade managers: the timed upgrade after each tech level, the answers to the other
// players' command centres (delay codes -1 and -2, a negative delay that starts in answer), the
// upgrade wanted only once, the upgrade to a target level, suspension at the limits, and the
// upgrade manager through an archive in the middle of its countdown.
#include "ai/upgrademanagers.h"

#include "ai/resourcemanager.h"
#include "ai/tests/aiworld.h"
#include "shell/jx.h"
#include "world/comtimer.h"

#include <climits>

namespace {

using aitest::kCommandCentre;
using aitest::unit;

class upgrades : public aitest::world {
  protected:
    void SetUp() override {
        aitest::world::SetUp();
        manager = giveAi(red);
        managers = new aiBoltOnManagerManager();
        red->setBoltOns(managers);
    }
    // The frames until the game time (each runs red's managers); the time of the first frame
    // at which red wanted the command centre's upgrade, or -1.
    int64_t runUntil(int64_t ms) {
        int64_t wanted = -1;
        while (gameClock.getTime() < ms) {
            gameClock.update(false);
            managers->process(red);
            if (wanted < 0 && manager->isCommandCentreUpgradeWanted())
                wanted = gameClock.getTime();
        }
        return wanted;
    }
    aiUpgradeManager* upgradeManager(int32_t periodSeconds = 0) {
        return dynamic_cast<aiUpgradeManager*>(managers->addBoltOn(18, periodSeconds, 0));
    }
    int32_t upgradesWanted() const {
        return static_cast<upgradeResourceTable*>(manager->table(resourceTable::kUpgrades))
            ->entryOf(kCommandCentre)
            ->value;
    }
    // Blue's command centre, at its tech level, working at an upgrade or not.
    void blueCentre(int32_t techLevel, bool upgrading) {
        unit* centre = make(blue, kCommandCentre, objpos(50, 0, 50));
        blue->setCommandCentreHandle(centre->handleRecord.handle);
        blue->setTechLevel(techLevel);
        centre->timer->kind = upgrading ? commandObjTimer::kUpgrade : commandObjTimer::kIdle;
    }
    aiResourceManager* manager = nullptr;
    aiBoltOnManagerManager* managers = nullptr;
};

TEST_F(upgrades, WithTheDefaultsAPlayerAtLevelTwoAsksSixtySecondsAfterReachingIt) {
    red->setTechLevel(2);
    aiUpgradeManager* m = upgradeManager();
    ASSERT_NE(m, nullptr);
    // The first run comes a second after the start and starts the level's countdown.
    const int64_t wanted = runUntil(70000);
    EXPECT_GE(wanted, 61000);
    EXPECT_LT(wanted, 62000);
    EXPECT_EQ(m->currentDelay, 60000);
    EXPECT_EQ(m->lastLevel, 2u);
    EXPECT_EQ(upgradesWanted(), 1) << "asked once, however long it stays wanted";
}

TEST_F(upgrades, TheDelayCodesAnswerTheOtherPlayersCommandCentres) {
    const struct {
        const char* what;
        int32_t delay; // the parameter for tech level 1
        int32_t blueLevel;
        bool blueUpgrading;
        bool wanted;
    } cases[] = {
        {"-1: another at the same level upgrades", -1, 1, true, true},
        {"-1: another ahead upgrades", -1, 2, true, true},
        {"-1: another ahead, not upgrading", -1, 2, false, false},
        {"-2: another ahead", -2, 2, false, true},
        {"-2: another at the same level upgrading", -2, 1, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        red->setBoltOns(nullptr);
        delete managers;
        managers = new aiBoltOnManagerManager();
        red->setBoltOns(managers);
        ASSERT_FALSE(manager->isCommandCentreUpgradeWanted());
        aiUpgradeManager* m = upgradeManager();
        m->setParameter(1, c.delay);
        EXPECT_EQ(m->levelDelay[0], c.delay) << "a code is kept as it is";
        blueCentre(c.blueLevel, c.blueUpgrading);
        EXPECT_EQ(runUntil(gameClock.getTime() + 1100) >= 0, c.wanted);
        if (manager->isCommandCentreUpgradeWanted())
            manager->upgradeDone(kCommandCentre);
        blue->setCommandCentreHandle(0);
        removeUnit(units.back().get());
    }
}

TEST_F(upgrades, ANegativeDelayStartsItsCountdownOnceAnotherPlayerIsAhead) {
    aiUpgradeManager* m = upgradeManager();
    m->setParameter(1, -30);
    EXPECT_EQ(m->levelDelay[0], -30000);
    // Nobody ahead: the countdown waits.
    EXPECT_LT(runUntil(40000), 0);
    blueCentre(2, false);
    const int64_t ahead = gameClock.getTime();
    const int64_t wanted = runUntil(ahead + 40000);
    EXPECT_EQ(m->currentDelay, 30000);
    EXPECT_GE(wanted, ahead + 30000);
    EXPECT_LT(wanted, ahead + 32000);
}

TEST_F(upgrades, TheParametersSetThePeriodAndTheDelaysWithinThirtyTwoBits) {
    aiUpgradeManager* m = upgradeManager();
    const struct {
        int32_t index, value;
        int32_t period;
        int32_t delay; // of level index - 1 when the index is 1..6
    } cases[] = {
        {0, 5, 5000, 0},
        {0, 0, 1000, 0},
        {0, INT32_MAX, 2147483000, 0},
        {3, 4, 0, 4000},
        {6, -2, 0, -2},
        {2, -7, 0, -7000},
        {5, INT32_MIN, 0, INT32_MIN / 1000 * 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const int32_t periodBefore = m->periodMs;
        m->setParameter(c.index, c.value);
        if (c.index == 0) {
            EXPECT_EQ(m->periodMs, c.period);
            EXPECT_EQ(m->timer.getPeriod(), 1000) << "the next run comes after a second";
        } else {
            EXPECT_EQ(m->periodMs, periodBefore);
            EXPECT_EQ(m->levelDelay[c.index - 1], c.delay);
        }
    }
    // Other indexes change nothing.
    int32_t delays[aiUpgradeManager::kLevels];
    std::copy(std::begin(m->levelDelay), std::end(m->levelDelay), delays);
    m->setParameter(7, 99);
    m->setParameter(-1, 99);
    EXPECT_TRUE(std::equal(std::begin(delays), std::end(delays), std::begin(m->levelDelay)));
}

TEST_F(upgrades, AtTheTechLimitOrLevelSevenTheUpgradeManagerSuspendsItself) {
    const struct {
        int32_t level, limit;
        bool suspended;
    } cases[] = {{4, 4, true}, {3, 4, false}, {7, 8, true}, {6, 8, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        maxTechLevel = c.limit;
        red->setTechLevel(c.level);
        aiUpgradeManager* m = upgradeManager();
        runUntil(gameClock.getTime() + 1100);
        EXPECT_EQ(m->suspended, c.suspended);
        managers->removeBoltOn(18);
    }
}

TEST_F(upgrades, TheUpgradeToLevelManagerAsksUntilItsTargetIsReached) {
    auto* m = dynamic_cast<aiUpgradeToLevelManager*>(managers->addBoltOn(19, 0, 0));
    ASSERT_NE(m, nullptr);
    m->setParameter(1, 3);
    m->setParameter(0, 2);
    EXPECT_EQ(m->periodMs, 2000);
    red->setTechLevel(2);
    EXPECT_GE(runUntil(1100), 0);
    EXPECT_EQ(upgradesWanted(), 1);
    // Still wanted: not asked again.
    runUntil(gameClock.getTime() + 4100);
    EXPECT_EQ(upgradesWanted(), 1);
    EXPECT_FALSE(m->suspended);
    // At the target: it suspends itself on its next run.
    red->setTechLevel(3);
    runUntil(gameClock.getTime() + 2100);
    EXPECT_TRUE(m->suspended);
    // A player already at the target level suspends it on the first run.
    auto* second = dynamic_cast<aiUpgradeToLevelManager*>(managers->addBoltOn(19, 0, 1));
    second->setParameter(1, 3);
    runUntil(gameClock.getTime() + 1100);
    EXPECT_TRUE(second->suspended);
}

TEST_F(upgrades, AnUpgradeManagerComesBackWithThePlayerAndAsksAtTheSameFrame) {
    red->setTechLevel(2);
    aiUpgradeManager* m = upgradeManager();
    m->setParameter(2, 20);
    runUntil(6000);
    ASSERT_TRUE(m->countdown.isCounting());
    std::string error;
    std::unique_ptr<player> read = load(save(red), &error);
    ASSERT_NE(read, nullptr) << error;
    ASSERT_NE(read->getBoltOns(), nullptr);
    auto* readManager = dynamic_cast<aiUpgradeManager*>(read->getBoltOns()->find(18, 0));
    ASSERT_NE(readManager, nullptr);
    EXPECT_EQ(readManager->levelDelay[1], 20000);
    EXPECT_EQ(readManager->currentDelay, 20000);
    read->setTechLevel(2);
    aiResourceManager* readResources = read->getResourceManager();
    ASSERT_NE(readResources, nullptr);
    int64_t wanted[2] = {-1, -1};
    while (gameClock.getTime() < 30000) {
        gameClock.update(false);
        managers->process(red);
        read->getBoltOns()->process(read.get());
        if (wanted[0] < 0 && manager->isCommandCentreUpgradeWanted())
            wanted[0] = gameClock.getTime();
        if (wanted[1] < 0 && readResources->isCommandCentreUpgradeWanted())
            wanted[1] = gameClock.getTime();
    }
    EXPECT_GT(wanted[0], 20000);
    EXPECT_EQ(wanted[0], wanted[1]);
}

} // namespace
