// The live tuning values: their built-in defaults, and the game start's reset of the tech level
// values over what a tuning record applied.
#include "catalogue/tuningvalues.h"

#include <gtest/gtest.h>

namespace {

// Checks the tuning globals directly, first as the program starts with them and then after
// resetTechLevelsForGame has run over changed values. Both tests share those globals and neither
// restores them, so the defaults test has to run before the one that writes. gtest runs them in
// the order they are defined unless told to shuffle.
TEST(liveTuning, BuiltInDefaults) {
    struct {
        const char* name;
        int32_t value, expected;
    } ints[] = {{"startCredits", startCredits, 10000},
                {"maxCredits", maxCredits, 10000},
                {"manufactureCreditsPerMinute", manufactureCreditsPerMinute, 2500},
                {"upgradeCreditsPerMinute", upgradeCreditsPerMinute, 2500},
                {"repairCreditsPerMinute", repairCreditsPerMinute, 2500},
                {"sellCreditsPerMinute", sellCreditsPerMinute, 50000},
                {"upgradeCostPercent", upgradeCostPercent, 50},
                {"repairCostPercent", repairCostPercent, 50},
                {"sellCostPercent", sellCostPercent, 100},
                {"territoryCreditsPerMinute", territoryCreditsPerMinute, 1000},
                {"percentPerExtraTerritory", percentPerExtraTerritory, 50},
                {"secondsPerCreditBlock", secondsPerCreditBlock, 60},
                {"currentTechLevel", currentTechLevel, 0}};
    for (const auto& c : ints)
        EXPECT_EQ(c.value, c.expected) << c.name;
    // The table holds no thousands yet; they appear once resetTechLevelsForGame has run.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(techLevelTable[i], 0) << i;
    EXPECT_FALSE(useTerritorySizeMultiplier);
    EXPECT_FALSE(useCreditReceiptDelay);
    EXPECT_FALSE(robotDiesOnFlagCapture);
    EXPECT_FALSE(robotDiesOnBuildingManufacture);
    EXPECT_FALSE(buildingRemovedOnZeroEnergy);
    EXPECT_FLOAT_EQ(cameraMinAngle, 30.0f);
    EXPECT_FLOAT_EQ(cameraMaxAngle, 70.0f);
}

TEST(liveTuning, TheGameStartResetsTheTechLevelsAndKeepsTheRest) {
    // What applying a designer's tuning record does: every value written.
    for (int i = 0; i < 7; ++i)
        techLevelTable[i] = 7 - i;
    // Neither the built-in 0 nor the reset's 1, so a reset that skipped this value would show.
    currentTechLevel = 5;
    // This value and the three after it differ from their defaults, so a reset that restored
    // defaults would fail below.
    startCredits = 2000;
    territoryCreditsPerMinute = 333;
    robotDiesOnFlagCapture = true;
    cameraMaxAngle = 80.0f;

    resetTechLevelsForGame();

    // Slot 0 goes from 7 to 0 and slot 6 from 1 to 6000, so a slot left unwritten fails.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(techLevelTable[i], i * 1000) << i;
    EXPECT_EQ(currentTechLevel, 1);
    EXPECT_EQ(startCredits, 2000);
    EXPECT_EQ(territoryCreditsPerMinute, 333);
    EXPECT_TRUE(robotDiesOnFlagCapture);
    EXPECT_FLOAT_EQ(cameraMaxAngle, 80.0f);
}

} // namespace
