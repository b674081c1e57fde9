// The condition base: its own test holds for any player, and the relations between two player
// slots as the second slot's player sees the first (false for an empty slot).
#include "dString.h"
#include "mission/jxgamecondition.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "players/teams.h"
#include "poArchive.h"
#include "tests/support/playertable.h"

#include <gtest/gtest.h>

namespace {

TEST(conditionBase, TheBaseTestHoldsForAnyPlayer) {
    jxGameCondition base;
    for (unsigned p : {0u, 1u, 8u, 99u})
        EXPECT_TRUE(base.test(p)) << p;
}

TEST(conditionBase, RelationsOfTwoSlots) {
    // Slots 1 and 2 share a team, 3 has another, 4 none; 5 is empty.
    jxtest::playingPlayerAt(0, 0);
    CTeam* blue = new CTeam();
    CTeam* red = new CTeam();
    theTeamList->addTeam(blue);
    theTeamList->addTeam(red);
    blue->addPlayer(jxtest::playingPlayerAt(1, 1));
    blue->addPlayer(jxtest::playingPlayerAt(2, 2));
    red->addPlayer(jxtest::playingPlayerAt(3, 2));
    jxtest::playingPlayerAt(4, 1);
    jxGameCondition c;
    const struct {
        unsigned a, b;
        bool ally, enemy;
    } cases[] = {
        {1, 2, true, false},  {2, 1, true, false},  {1, 3, false, true},  {3, 1, false, true},
        {1, 1, true, false},  {1, 4, false, false}, {4, 3, false, false}, {0, 1, false, false},
        {1, 5, false, false}, {5, 1, false, false}, {1, 9, false, false}, {99, 1, false, false},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(c.isAlly(k.a, k.b), k.ally) << k.a << " " << k.b;
        EXPECT_EQ(c.isEnemy(k.a, k.b), k.enemy) << k.a << " " << k.b;
        EXPECT_EQ(missionPlayersAreAllies(k.a, k.b), k.ally);
        EXPECT_EQ(missionPlayersAreEnemies(k.a, k.b), k.enemy);
    }
}

TEST(conditionBase, TheBasePartKeepsTheGroup) {
    jxGameCondition c;
    c.setGroup(dCString("enemy players"));
    poCArchive out;
    out.openMemory();
    c.serialize(out, false);
    ASSERT_TRUE(out.close());
    jxGameCondition read;
    poCArchive in;
    ASSERT_TRUE(in.openMemory(out.getBytes().data(), out.getBytes().size()));
    read.serialize(in, true);
    ASSERT_TRUE(in.close()) << in.getError();
    EXPECT_STREQ(read.getGroupText(), "enemy players");
    EXPECT_EQ(read.getGroup().getKind(), eaPlayerGroup::ENEMY);
}

} // namespace
