// Kills: draining health (an indestructible object never loses any), kill once, and the kill
// credit with the score table.
#include "audio/sfxtable.h"
#include "players/player.h"
#include "tests/fakes/players/control.h"
#include "tests/support/records.h"
#include "world/comandob.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Checks how a commandObj loses health, what a kill is worth to the shooter's owner, and how often
// a killed object is told. A target does no order work, so a test sees just the effects of the
// call it makes. Objects are built fresh per case, but the players, the unit records and the sound
// stamps are shared, which is why the stamps, the local player and the finished flag are set up
// before creditKill runs.
class target : public commandObj {
  public:
    target(int type, player* who) : commandObj(who, type) {}
    int executeOrder() override { return 0; }
};

TEST(commandKills, DrainingHealth) {
    struct Case {
        float maxHealth, health, amount;
        bool dead;
        float left;
    } cases[] = {
        {-1.0f, 50.0f, 1.0e9f, false, 50.0f}, // indestructible
        {100.0f, 50.0f, 20.0f, false, 30.0f}, {100.0f, 50.0f, 50.0f, true, 0.0f},
        {100.0f, 50.0f, 70.0f, true, 0.0f},   {100.0f, 50.0f, -10.0f, false, 60.0f},
        {0.0f, 0.0f, 0.0f, true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.maxHealth << " " << c.health << " " << c.amount);
        target t(12, nullptr);
        t.maxHealth = c.maxHealth;
        t.health = c.health;
        // The result says whether the object is dead afterwards, and health stops at 0: 50 - 70
        // gives 0, not -20. A negative amount adds health, 50 + 10 = 60. These numbers are exact
        // in a float, so plain equality works.
        EXPECT_EQ(t.drainHealth(c.amount), c.dead);
        EXPECT_EQ(t.health, c.left);
    }
}

TEST(commandKills, TheScoreTable) {
    const std::vector<std::pair<int, int>> listed = {
        {3, 350},   {4, 400},   {1, 400},   {5, 350},   {8, 350},   {2, 250},   {9, 500},
        {6, 500},   {16, 200},  {14, 750},  {55, 750},  {10, 500},  {11, 350},  {12, 400},
        {13, 450},  {15, 350},  {17, 300},  {18, 1200}, {19, 1200}, {20, 300},  {21, 400},
        {22, 450},  {24, 500},  {25, 1500}, {26, 1500}, {27, 350},  {28, 750},  {29, 500},
        {30, 1500}, {31, 1250}, {32, 600},  {33, 750},  {35, 750},  {36, 5000}, {38, 1250},
        {39, 100},  {40, 250},  {41, 100},  {42, 250},  {43, 1000}, {44, 1250}, {46, 250},
        {47, 1000}, {48, 1000}, {49, 1250}, {51, 750},  {52, 600},  {56, 1250}, {59, 200},
        {54, 400}};
    std::vector<int> points(200, 0);
    for (const auto& [type, p] : listed)
        points[type] = p;
    // Starting at -1 shows that a negative type is worth 0; the conditional keeps it from indexing
    // points.
    for (int type = -1; type < 200; ++type)
        EXPECT_EQ(commandObj::getKillPoints(type), type >= 0 ? points[type] : 0) << type;
}

TEST(commandKills, TheKillCredit) {
    player* shooterOwner = fakes::players::playerAt(1);
    player* victimOwner = fakes::players::playerAt(2);
    jxtest::placeRecord(7).setMaterialCost(123.9f);   // a Spy: not in the score table
    jxtest::placeRecord(36).setMaterialCost(2000.0f); // a Command Centre
    jxtest::placeRecord(23).setMaterialCost(10.0f);   // a Bug
    struct Case {
        int victimType;
        bool local, outOfPlay;
        int32_t value;
        // The shooter's kill line was asked for (it starts the shared kill stamp).
        bool killLine;
        int32_t points;
    } cases[] = {
        {7, false, false, 123, false, 0},
        {36, true, false, 2000, true, 5000},
        {23, true, false, 10, false, 0}, // a Bug's own sound, no kill line
        {36, true, true, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "victim " << c.victimType);
        // The second case starts the stamp and the third expects it to be 0, so the reset has to
        // come before each kill.
        resetSfxChannels();
        fakes::players::state().local = c.local ? shooterOwner : nullptr;
        shooterOwner->setFinished(c.outOfPlay);
        // The owner is shared by the cases and keeps its score, so the gain is measured as a
        // difference.
        const int32_t score = shooterOwner->getScore();
        target shooter(12, shooterOwner);
        target victim(c.victimType, victimOwner);
        shooter.creditKill(&victim);
        // The value is the victim's material cost without its fraction, 123.9 giving 123, and 0
        // once the shooter's owner is finished.
        EXPECT_EQ(shooter.killValue, c.value);
        EXPECT_EQ(sfxAnnouncementStamps[1] != 0, c.killLine);
        EXPECT_EQ(shooterOwner->getScore() - score, c.points);
    }
}

class dying : public target {
  public:
    using target::target;
    void die(int cause) override { causes.push_back(cause); }
    void onKilled() override { ++told; }
    std::vector<int> causes;
    int told = 0;
};

// The second kill still reaches die, so both causes are recorded in order, but onKilled is not
// called again.
TEST(commandKills, AKilledObjectIsToldOnce) {
    dying object(40, nullptr);
    object.kill(3);
    object.kill(5);
    EXPECT_EQ(object.causes, (std::vector<int>{3, 5}));
    EXPECT_EQ(object.told, 1);
    EXPECT_EQ(object.flags & 0x8, 0x8u);
}

} // namespace
