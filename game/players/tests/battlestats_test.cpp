// The battle statistics: one count per target and frame, the counters' weights, the intensity's
// rise and decay with the music level it sends, and the saved form.
#include "players/battlestats.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "poArchive.h"
#include "shell/gametime.h"
#include "tests/support/playertable.h"
#include "tests/support/testsob.h"
#include "world/sob.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Makes objects for two opposing players, reports attacks between them to cBattleStats and reads
// back the counters, the intensity and the music level. Attacks first gather in each player's own
// counters; updateIntensity() then turns the local player's into the shared intensity and clears
// them. The intensity and the class counter are static, so they carry over between steps unless a
// test resets or overwrites them. Attacks on a target are counted per frame, which is why the
// tests move the game clock between rounds.
class battleStats : public testing::Test {
  protected:
    void SetUp() override {
        for (int n = 0; n <= 3; ++n)
            jxtest::playingPlayerAt(n, n == 0 ? 0 : 1);
        cJxGamePlayers::setLocalPlayer(1);
    }
    static player* local() { return cJxGamePlayers::getPlayer(1); }
    static player* enemy() { return cJxGamePlayers::getPlayer(2); }
    // An object of a type for a player.
    sob& object(player* owner, int32_t type) {
        // Each object has its own allocation, so the references handed out stay valid when the
        // vector grows.
        objects.push_back(std::make_unique<jxtest::testSob>());
        objects.back()->owner = owner;
        objects.back()->objType = type;
        return *objects.back();
    }
    static void nextFrame() { gameClock.update(true); }
    std::vector<std::unique_ptr<sob>> objects;
};

TEST_F(battleStats, ATargetCountsOncePerFrameForBothOwners) {
    sob& tank = object(local(), 5);
    sob& factory = object(local(), 40);
    sob& flag = object(local(), 138);
    sob& raider = object(enemy(), 3);
    sob& raider2 = object(enemy(), 3);
    nextFrame();
    cBattleStats::countAttack(&raider, &tank);
    cBattleStats::countAttack(&raider2, &tank); // the same target, the same frame
    cBattleStats::countAttack(&raider, &factory);
    cBattleStats::countAttack(&raider2, &flag);
    cBattleStats::countAttack(&tank, &raider);
    cBattleStats::countAttack(nullptr, &raider2); // no attacker: only the suffering counts
    // Player 2 made three counted attacks (tank, factory, flag), as the second hit on the tank
    // adds nothing for either side. Types 40 and 138 both count as buildings, which gives player 1
    // its two. These are references, so the check after the next frame reads the live counters.
    const cBattleStats& mine = *local()->getBattleStats();
    const cBattleStats& theirs = *enemy()->getBattleStats();
    EXPECT_EQ(mine.attacksMade, 1);
    EXPECT_EQ(mine.unitAttacksSuffered, 1);
    EXPECT_EQ(mine.buildingAttacksSuffered, 2);
    EXPECT_EQ(theirs.attacksMade, 3);
    EXPECT_EQ(theirs.unitAttacksSuffered, 2);
    EXPECT_EQ(theirs.buildingAttacksSuffered, 0);
    // The next frame the tank counts again.
    nextFrame();
    cBattleStats::countAttack(&raider2, &tank);
    EXPECT_EQ(mine.unitAttacksSuffered, 2);
}

TEST_F(battleStats, TheIntensityRisesWithTheLocalCountersAndDecaysByOneAFrame) {
    // One attack on a local building: c = 4.
    sob& factory = object(local(), 40);
    sob& raider = object(enemy(), 3);
    nextFrame();
    cBattleStats::countAttack(&raider, &factory);
    cBattleStats::updateIntensity();
    EXPECT_EQ(cBattleStats::getIntensity(), 4);
    EXPECT_EQ(cBattleStats::getMusicLevel(), 2);
    // Every player's counters are cleared by the frame.
    EXPECT_EQ(local()->getBattleStats()->buildingAttacksSuffered, 0);
    EXPECT_EQ(enemy()->getBattleStats()->attacksMade, 0);

    // c = 40 lifts it to 40 (level 3); eight quiet frames bring it to 32, and level 2 on the
    // eighth.
    local()->getBattleStats()->attacksMade = 40;
    cBattleStats::updateIntensity();
    EXPECT_EQ(cBattleStats::getIntensity(), 40);
    EXPECT_EQ(cBattleStats::getMusicLevel(), 3);
    // The level falls back at 32, since 40 - 7 = 33 still plays level 3 and 40 - 8 = 32 plays
    // level 2.
    for (int frame = 1; frame <= 8; ++frame) {
        cBattleStats::updateIntensity();
        EXPECT_EQ(cBattleStats::getIntensity(), 40 - frame);
        EXPECT_EQ(cBattleStats::getMusicLevel(), frame < 8 ? 3 : 2) << frame;
    }

    // The rows agree with c = made + 2 * units + 4 * buildings: the intensity loses one, gains
    // half of c, is at least c and stops at 256. From 10 with three units and one building, c is
    // 10 and the result 9 + 5 = 14; from 30 with two buildings it is 29 + 4 = 33. Level 4 belongs
    // to 256 alone here, as 255 is level 3 again.
    struct Case {
        int32_t before, made, units, buildings, after, level;
    } cases[] = {
        {0, 0, 0, 0, 0, 2},     {10, 2, 0, 0, 10, 2},    {10, 0, 3, 1, 14, 2},
        {30, 0, 0, 2, 33, 3},   {250, 0, 0, 10, 256, 4}, {0, 300, 0, 0, 256, 4},
        {256, 0, 0, 0, 255, 3}, {1, 0, 0, 0, 0, 2},
    };
    for (const Case& c : cases) {
        // Without the reset the intensity of the row before would carry over and could lie above
        // the wanted start.
        cBattleStats::resetIntensity();
        cBattleStats* s = local()->getBattleStats();
        s->attacksMade = c.before; // c = before lifts a quiet start to exactly before
        cBattleStats::updateIntensity();
        ASSERT_EQ(cBattleStats::getIntensity(), c.before);
        // The update above cleared the counters, so these three are all that the second update
        // sees.
        s->attacksMade = c.made;
        s->unitAttacksSuffered = c.units;
        s->buildingAttacksSuffered = c.buildings;
        cBattleStats::updateIntensity();
        EXPECT_EQ(cBattleStats::getIntensity(), c.after) << c.before << " " << c.made;
        EXPECT_EQ(cBattleStats::getMusicLevel(), c.level) << c.before << " " << c.made;
    }
}

TEST_F(battleStats, WithoutALocalPlayerItOnlyDecays) {
    local()->getBattleStats()->attacksMade = 20;
    cBattleStats::updateIntensity();
    // Slot 0 never counts as a local player, so the second update has no counters to add and 20
    // drops to 19.
    cJxGamePlayers::setLocalPlayer(0);
    cBattleStats::updateIntensity();
    EXPECT_EQ(cBattleStats::getIntensity(), 19);
}

TEST_F(battleStats, TheSavedFormHoldsTheClassCounterOnceAndTwoCounters) {
    cBattleStats a, b;
    a.attacksMade = 3;
    a.unitAttacksSuffered = 4;
    a.buildingAttacksSuffered = 5;
    b.attacksMade = 6;
    cBattleStats::classCounter = 9;
    poCArchive writer;
    writer.openMemory();
    writer.serialize(a, false);
    writer.serialize(b, false);
    ASSERT_TRUE(writer.close());
    cBattleStats c, d;
    // Zeroed so that the 9 expected below can come only from the archive.
    cBattleStats::classCounter = 0;
    poCArchive reader;
    ASSERT_TRUE(reader.openMemory(writer.getBytes().data(), writer.getBytes().size()));
    // Objects must be read in the order they were written, because the class counter is stored
    // only once. The 6 found in the second object shows that the reader was still at the right
    // place after the first.
    reader.serialize(c, true);
    reader.serialize(d, true);
    ASSERT_TRUE(reader.close()) << reader.getError();
    EXPECT_EQ(cBattleStats::classCounter, 9);
    EXPECT_EQ(c.attacksMade, 3);
    EXPECT_EQ(c.unitAttacksSuffered, 4);
    // The 5 set above is not part of the saved form, so a loaded object starts with none.
    EXPECT_EQ(c.buildingAttacksSuffered, 0);
    EXPECT_EQ(d.attacksMade, 6);
}

} // namespace
