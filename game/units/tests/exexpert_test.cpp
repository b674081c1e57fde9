// The explosives expert on its generated body and the shipped values: the enemy mines it seeks
// (three moves a search), takes up (its mines raised up to the weapon's shots) and reveals only
// where it is, a time bomb planted after the walk and the wind-up, a defused friendly building, a
// lay-mine move without mines and one that lays its mine, and a throw after its wind-up.
#include "units/combatrobot.h"
#include "units/const_rob.h"
#include "units/exexpert.h"
#include "units/tests/unitworld.h"

#include "catalogue/objinfo.h"
#include "players/orders.h"
#include "world/combat.h"
#include "world/shot.h"
#include "world/tests/testbuilding.h"

#include <functional>
#include <vector>

#include "oxlockstep.h"

namespace {

using namespace unittest;

class experts : public unitWorld {
  protected:
    exexpert* expert(player* owner, objpos at) {
        auto* e = make<exexpert>(owner, exexpert::kType, at);
        EXPECT_NE(e, nullptr);
        if (e)
            e->update();
        return e;
    }
    // A land mine of blue's at the position, laid by a blue expert far away.
    mineBullet* enemyMine(const objpos& at) {
        if (!layer)
            layer = expert(blue, objpos(60, 0, 60));
        auto* m = dynamic_cast<mineBullet*>(fireShot(layer, at, at, nullptr, exexpert::kMine));
        EXPECT_NE(m, nullptr);
        if (m && theObjectMap)
            theObjectMap->move(m);
        return m;
    }
    bool runUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit && !done(); ++i)
            frame();
        return done();
    }
    static int disarmMoves(const exexpert* e) {
        int n = 0;
        for (const order* o = e->orders.head; o; o = o->next)
            n += o->packet.type == ORDER_MOVE &&
                 (o->packet.getInt(7) & exexpert::kDisarmOnArrival) != 0;
        return n;
    }
    // The land mines in the world.
    static int mines() {
        int n = 0;
        for (jxCObjectHandler::entry* x = theObjectHandler->first(); x != theObjectHandler->end();
             x = x->next)
            n += dynamic_cast<mineBullet*>(x->object) != nullptr;
        return n;
    }
    // The shots in the world that are not land mines (the thrown charges).
    static int thrown() {
        int n = 0;
        for (jxCObjectHandler::entry* x = theObjectHandler->first(); x != theObjectHandler->end();
             x = x->next)
            n += dynamic_cast<shot*>(x->object) != nullptr &&
                 dynamic_cast<mineBullet*>(x->object) == nullptr;
        return n;
    }
    exexpert* layer = nullptr;
};

TEST_F(experts, ASearchGivesAtMostThreeDisarmMovesToEnemyMinesInSight) {
    exexpert* e = expert(red, objpos(20, 0, 20));
    ASSERT_NE(e, nullptr);
    // Within the squared distance the search compares with the unsquared range.
    const float reach = objectInfoTable[exexpert::kType]->visibleRange;
    ASSERT_GT(reach, 1.0f);
    const float near = 0.5f * std::sqrt(reach);
    for (int i = 0; i < 4; ++i)
        enemyMine(objpos(20 + near, 0, 20 + 0.1f * float(i)));
    // An own mine is no concern.
    fireShot(e, objpos(19.5f, 0, 20), objpos(19.5f, 0, 20), nullptr, exexpert::kMine);
    e->seekMinesToDisarm();
    EXPECT_EQ(disarmMoves(e), 3);
}

TEST_F(experts, TakingUpMinesRaisesItsOwnUpToTheWeaponsShots) {
    exexpert* e = expert(red, objpos(20, 0, 20));
    const int most = objectInfo::getNumShotsOf(exexpert::kShotType, exexpert::kMine);
    ASSERT_GT(most, 0);
    e->ammo[exexpert::kMine] = most - 1;
    for (int i = 0; i < 2; ++i)
        enemyMine(objpos(20, 0, 20));
    mineBullet* away = enemyMine(objpos(22, 0, 20));
    ASSERT_EQ(mines(), 3);
    e->disarmMinesHere();
    EXPECT_EQ(e->ammo[exexpert::kMine], most);
    // The two under it went; the one two away stays.
    EXPECT_EQ(mines(), 1);
    bool stays = false;
    for (jxCObjectHandler::entry* x = theObjectHandler->first(); x != theObjectHandler->end();
         x = x->next)
        stays = stays || x->object == away;
    EXPECT_TRUE(stays);
}

TEST_F(experts, EnemyMinesAreRevealedOnlyNearAnExpert) {
    exexpert* e = expert(red, objpos(20, 0, 20));
    const float reach = objectInfoTable[exexpert::kType]->visibleRange;
    mineBullet* near = enemyMine(objpos(21, 0, 20));
    mineBullet* far = enemyMine(objpos(20 + reach + 3.0f, 0, 20));
    near->revealed = far->revealed = 0;
    e->update();
    EXPECT_NE(near->revealed, 0);
    EXPECT_EQ(far->revealed, 0);
}

TEST_F(experts, ATimeBombIsPlantedAfterTheWalkAndTheWindUp) {
    auto* target = new jxtest::testBuilding(kFactory, objpos(24, 0, 20), blue);
    exexpert* e = expert(red, objpos(14, 0, 20));
    e->combat->setWeaponMount(exexpert::kTimeBomb, 0);
    e->ammo[exexpert::kTimeBomb] = 2;
    e->orders.add(orderPacket(ORDER_ATTACK_NME, target->handleRecord.handle), 0);
    ASSERT_TRUE(runUntil([&] { return e->state == GS_LAYMINE; }, 300));
    EXPECT_EQ(e->plantFlag, 1);
    EXPECT_EQ(target->chargeCount, 0);
    const int64_t began = gameClock.getTime();
    ASSERT_TRUE(runUntil([&] { return target->chargeCount > 0; }, 40));
    EXPECT_GE(gameClock.getTime() - began, exexpert::kPlantWindUp - 66);
    EXPECT_EQ(target->chargeCount, 1);
    EXPECT_EQ(target->chargePlanter, e);
}

TEST_F(experts, ADefuseAtAFriendlyBuildingZeroesItsBombs) {
    auto* own = new jxtest::testBuilding(kFactory, objpos(24, 0, 20), green);
    auto* enemy = new jxtest::testBuilding(kFactory, objpos(24, 0, 40), blue);
    own->chargeCount = 2;
    enemy->chargeCount = 1;
    exexpert* e = expert(red, objpos(14, 0, 20));
    game_object* asked = own;
    EXPECT_TRUE(e->canDisarm(&asked));
    asked = enemy;
    EXPECT_FALSE(e->canDisarm(&asked));
    own->chargeCount = 0;
    asked = own;
    EXPECT_FALSE(e->canDisarm(&asked)) << "nothing to defuse";
    own->chargeCount = 2;
    e->orders.add(orderPacket(ORDER_REPAIR_BUILDING, own->handleRecord.handle), 0);
    ASSERT_TRUE(runUntil([&] { return own->chargeCount == 0; }, 300));
    frame();
    EXPECT_EQ(e->state, GS_STAND);
}

TEST_F(experts, ALayMineMoveWithoutMinesGoesBackToRearmOrIsDropped) {
    exexpert* e = expert(red, objpos(14, 0, 20));
    e->ammo[exexpert::kMine] = 0;
    orderPacket move(ORDER_MOVE);
    move.setPositionAt(0, objpos(30, 0, 20));
    move.setInt(7, exexpert::kLayOnArrival);
    e->orders.add(move, 0);
    frames(2);
    EXPECT_EQ(e->orders.head, nullptr);
    auto* factory = new jxtest::testBuilding(35, objpos(10, 0, 40), red);
    e->serviceHandle = factory->handleRecord.handle;
    e->orders.add(move, 0);
    frames(1);
    ASSERT_NE(e->orders.head, nullptr);
    EXPECT_EQ(e->orders.head->packet.type, ORDER_RELOAD);
    EXPECT_EQ(e->orders.head->packet.getInt(0), factory->handleRecord.handle);
}

TEST_F(experts, AThrowLeavesTheHandOnlyAfterItsWindUpAndSpendsOneCharge) {
    // An unarmed enemy unit, which does not answer the throw.
    commandObj* target = make(blue, constRob::kType, objpos(18, 0, 20));
    ASSERT_NE(target, nullptr);
    target->update();
    exexpert* e = expert(red, objpos(14, 0, 20));
    // The thrown charges are unlimited (-1) on the shipped values, else counted.
    const int32_t charges = e->ammo[exexpert::kThrow];
    ASSERT_NE(charges, 0);
    e->orders.add(orderPacket(ORDER_ATTACK_NME, target->handleRecord.handle), 0);
    ASSERT_TRUE(runUntil([&] { return e->state == GS_FIRE; }, 300));
    EXPECT_EQ(e->combat->getWeaponMount(0), exexpert::kThrow);
    EXPECT_EQ(e->getSequence(), 2);
    EXPECT_EQ(thrown(), 0);
    const int64_t began = gameClock.getTime();
    ASSERT_TRUE(runUntil([&] { return thrown() > 0; }, 40));
    const int64_t took = gameClock.getTime() - began;
    EXPECT_GE(took, exexpert::kThrowWindUp - 66);
    EXPECT_LE(took, exexpert::kThrowWindUp + 2 * 66);
    EXPECT_EQ(thrown(), 1);
    EXPECT_EQ(e->ammo[exexpert::kThrow], charges < 0 ? charges : charges - 1);
    // With charges left it goes back to its attack.
    EXPECT_TRUE(e->state == GS_ATTACK || e->pendingState == GS_ATTACK);
}

TEST_F(experts, ALayMineMoveLaysAMineWhereTheExpertStopsAfterItsWindUp) {
    exexpert* e = expert(red, objpos(14, 0, 20));
    // The mine button mounts the mines, so that the pointer's move lays one on arrival.
    e->combat->setWeaponMount(exexpert::kMine, 0);
    const int32_t carried = e->ammo[exexpert::kMine];
    ASSERT_GT(carried, 0);
    orderPacket move(ORDER_MOVE);
    move.setPositionAt(0, objpos(20, 0, 20));
    move.setInt(7, exexpert::kLayOnArrival);
    e->orders.add(move, 0);
    ASSERT_TRUE(runUntil([&] { return e->state == GS_LAYMINE; }, 300));
    EXPECT_EQ(mines(), 0);
    const objpos stoppedAt = e->position;
    EXPECT_NEAR(stoppedAt.x, 20.0f, 1.0f);
    EXPECT_NEAR(stoppedAt.z, 20.0f, 1.0f);
    const int64_t began = gameClock.getTime();
    ASSERT_TRUE(runUntil([&] { return mines() > 0; }, 20));
    const int64_t took = gameClock.getTime() - began;
    EXPECT_GE(took, exexpert::kMineWindUp - 66);
    EXPECT_LE(took, exexpert::kMineWindUp + 2 * 66);
    EXPECT_EQ(mines(), 1);
    EXPECT_EQ(e->ammo[exexpert::kMine], carried - 1);
    frames(2);
    EXPECT_EQ(e->state, GS_STAND);
    // The mine lies at the expert's feet, and no second one follows.
    for (jxCObjectHandler::entry* x = theObjectHandler->first(); x != theObjectHandler->end();
         x = x->next)
        if (auto* m = dynamic_cast<mineBullet*>(x->object)) {
            EXPECT_NEAR(m->position.x, stoppedAt.x, 1.0f);
            EXPECT_NEAR(m->position.z, stoppedAt.z, 1.0f);
            EXPECT_EQ(m->owner, red);
        }
    frames(30);
    EXPECT_EQ(mines(), 1);
    EXPECT_EQ(e->ammo[exexpert::kMine], carried - 1);
}

} // namespace
