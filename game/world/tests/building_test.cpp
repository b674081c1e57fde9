// Buildings: the footprint and the counts at construction and destruction, the doors, the door,
// entry and exit points, construction progress and completion, damage, the defence and the call
// for help, death into a ruin (and the vanish option), and the saved form.
#include "ai/effectiveness.h"
#include "audio/sfxtable.h"
#include "buildings/commandcent.h"
#include "buildings/objeffects.h"
#include "catalogue/objinfo.h"
#include "catalogue/tuningvalues.h"
#include "oxanimator.h"
#include "oxnode.h"
#include "oxrandom.h"
#include "oxspinner.h"
#include "tests/support/effecttable.h"
#include "tests/support/worldarchive.h"
#include "world/buildeffect.h"
#include "world/cloak.h"
#include "world/comtimer.h"
#include "world/door.h"
#include "world/objindex.h"
#include "world/shot.h"
#include "world/tests/buildingtestworld.h"

#include <cmath>

namespace {

using jxtest::journalOf;
using jxtest::testBuilding;
using jxtest::testSob;

// The reload tests find their building again with a cast to testBuilding, so an archive must be
// able to create this class by the name it is registered under here.
poNDynCreate::factory<testBuilding> testBuildingFactory("testBuilding");

class buildings : public jxtest::buildingWorld {};

// ---- construction and destruction -------------------------------------------------------------

// The type's death effects replaced by a smoke (the shipped blasts make no effect object), put
// back when it goes.
class deathSmoke {
  public:
    // An entry of the object table that is not a comInfo leaves info null, and then nothing is
    // replaced or put back. The info record belongs to the type, so the smoke applies to every
    // building of that type while this object lives. It has to exist before the kill or die it is
    // meant for.
    explicit deathSmoke(int type) : info(dynamic_cast<comInfo*>(objectInfoTable[type])) {
        if (info) {
            saved = info->effectList;
            info->effectList = list;
        }
    }
    // Without this the type's record would keep pointing at the smoke list for the tests that run
    // later in the same process.
    ~deathSmoke() {
        if (info)
            info->effectList = saved;
    }
    // A copy would put the saved list back when the first of the two went, while the other was
    // still relied on.
    deathSmoke(const deathSmoke&) = delete;
    deathSmoke& operator=(const deathSmoke&) = delete;

  private:
    // Not constexpr: objpos has a virtual destructor, which g++ will not evaluate here.
    static inline const effectPlacement smoke[] = {{79, objpos(), 0}, {}};
    // The 2 is the number the death tests later pass to effectsOf to count the effects this list
    // started. Both arrays end in an empty entry.
    static inline const effectListEntry list[] = {{smoke, 2}, {nullptr, 0}};
    comInfo* info;
    const effectListEntry* saved = nullptr;
};

// Two separate rules are checked per type: whether construction blocks the ground and whether
// deletion frees it. They are independent, since type 39 marks without clearing, 43 clears without
// marking, 53 does both and 41 neither.
TEST_F(buildings, TheFootprintIsTheCellOrTheModelBoxAndOnlySomeTypesMarkAndClearIt) {
    const struct {
        int type;
        bool singleCell, marks, clears;
    } cases[] = {
        {39, true, true, false}, {41, true, false, false},        {42, true, false, false},
        {43, true, false, true}, {52, true, true, false},         {53, true, true, true},
        {54, true, true, false}, {kPlainType, false, true, true},
    };
    // The cell (20, 30) lies in every footprint: taken by the marking, given back by the clearing.
    const auto taken = [] { return (attributeMap::getCell(20, 30) & attributeMap::kBlocked) != 0; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // The map is reset each round because a type that marks without clearing leaves its cell
        // blocked, which would make the next type seem to mark it.
        cells.assign(cells.size(), attributeMap::kLand);
        auto* b = make(c.type, objpos(20.7f, 0, 30.2f), human);
        if (c.singleCell) {
            EXPECT_EQ(b->footprint.getMin(), oxCVector3d(20, 0, 30));
            EXPECT_EQ(b->footprint.getMax(), oxCVector3d(21, 1, 31));
        } else {
            // The plain type takes its box from the model, which reaches 2 to either side: 20.7 -
            // 2 = 18.7 and 30.2 + 2 = 32.2. The position is not cut down to a whole cell here, as
            // it is for the single-cell types, where 20.7 becomes 20.
            EXPECT_NEAR(b->footprint.getMin().x, 18.7f, 1e-4f);
            EXPECT_NEAR(b->footprint.getMax().z, 32.2f, 1e-4f);
        }
        EXPECT_FALSE(b->footprint.isEmpty());
        EXPECT_EQ(taken(), c.marks);
        // Blocked by hand, so that the clearing is tested even for types that did not mark the
        // cell themselves. After the deletion the cell is free exactly when the type clears.
        setCell(20, 30, attributeMap::kBlocked);
        ASSERT_FALSE(theObjectHandler->deleteObject(b));
        EXPECT_EQ(taken(), !c.clears);
    }
}

// The count moves by one at construction and back by one at deletion, so it is compared with its
// value before the building was made.
TEST_F(buildings, ABuildingCountsOnceForItsOwnerAndGetsACloakOfItsType) {
    const int before = human->getBuildingCount();
    auto* b = make(kPlainType, objpos(20, 0, 20), human);
    EXPECT_EQ(human->getBuildingCount(), before + 1);
    ASSERT_NE(b->cloakRecord, nullptr);
    EXPECT_EQ(b->cloakRecord->selfCloak, b->info->getCanCloak());
    EXPECT_EQ(b->upgradeOrdered, 0);
    EXPECT_EQ(b->rallyPoint.x, 0.0f);
    EXPECT_EQ(b->constructionEffect, nullptr);
    ASSERT_FALSE(theObjectHandler->deleteObject(b));
    EXPECT_EQ(human->getBuildingCount(), before);
}

TEST_F(buildings, ADoorLeafGivesDoorsOpenedAtOnceAndClosedAfterAHundredMilliseconds) {
    auto* b = make(kLeafType, objpos(20, 0, 30), human);
    ASSERT_NE(b->doors, nullptr);
    EXPECT_TRUE(b->doors->isOpen());
    EXPECT_EQ(b->doors->duration, 0.5f);
    // The closing time is set at construction from the game clock. The first updateDoor runs at
    // that same clock and must leave the door open; the next runs at 10100, exactly the closing
    // time, which is already late enough to close it.
    EXPECT_EQ(b->doorCloseTime, gameClock.getTime() + 100);

    b->updateDoor();
    EXPECT_TRUE(b->doors->isOpen());
    jxtest::setGameClock(10100, 40);
    b->updateDoor();
    EXPECT_FALSE(b->doors->isOpen());
    b->updateDoor(); // a closed door is left alone
    EXPECT_FALSE(b->doors->isOpen());

    // Exit nodes alone give a way out but no doors object, so code that uses doors must expect
    // null for these types.
    for (int type : {kPairType, kOneExitType, kPlainType})
        EXPECT_EQ(make(type, objpos(40, 0, 30), human)->doors, nullptr) << type;
}

// ---- the door, entry and exit points ---------------------------------------------------------

TEST_F(buildings, TheDoorPointComesFromTheLeafTheExitNodesOrBelowTheModel) {
    // The leaf building stands at z = 30 and its panel at -3, so the panel is at 27 and one unit
    // back gives 28. The exit node lies 4 in front of its building: 40 - 4 = 36. With neither, 50
    // - 1 = 49.
    objpos out;
    // The leaf's child at (0, 0, -3): one unit back towards the building.
    EXPECT_TRUE(make(kLeafType, objpos(20, 0, 30), human)->getDoorPoint(0, out));
    EXPECT_NEAR(out.x, 20.0f, 1e-3f);
    EXPECT_NEAR(out.z, 28.0f, 1e-3f);
    // One exit node: its world position.
    make(kOneExitType, objpos(20, 0, 40), human)->getDoorPoint(0, out);
    EXPECT_NEAR(out.x, 20.0f, 1e-4f);
    EXPECT_NEAR(out.z, 36.0f, 1e-4f);
    // None: the model's position moved by -1 in z.
    make(kPlainType, objpos(30, 0, 50), human)->getDoorPoint(0, out);
    EXPECT_NEAR(out.x, 30.0f, 1e-4f);
    EXPECT_NEAR(out.z, 49.0f, 1e-4f);
}

TEST_F(buildings, ALeafThatCarriesItsHingesPlaceHasItsDoorThereWhereverThePanelLies) {
    // The leaf's place on the leaf itself (the panel at the hinge, as the shipped models have
    // it), on the panel, or on both: the door is one unit back from the panel's place in the
    // world, towards the building.
    const struct {
        const char* leaf;
        const char* panel;
        float x, z;
    } cases[] = {
        {"translation(0,0,-3)", "", 20.0f, 28.0f},
        {"translation(-3,0,0)", "", 18.0f, 30.0f},
        {"translation(0,0,-2)", "translation(0,0,-2)", 20.0f, 27.0f},
        {"", "translation(3,0,0)", 22.0f, 30.0f},
    };
    // The models are kept by file name: one file each.
    int n = 0;
    // The offsets of leaf and panel add up before the step back. In the third case -2 and -2 put
    // the panel at z = 26, and the door is at 27. In the second the panel is at x = 17, so the
    // step towards the building runs along x and gives 18.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.leaf) + " / " + c.panel);
        const std::string file = "hinged" + std::to_string(++n) + ".oxs";
        // The model is written before the building is made from it. The leaf has to carry the name
        // s_door01 and hold the panel as its child, since the door point is taken from the panel's
        // place in the world.
        writeModel(kLeafType, file.c_str(), "hingedhouse",
                   std::string("group ( node ( name(\"s_door01\") parent(\"hingedhouse\") ") +
                       c.leaf + " ) )\ngroup ( node ( name(\"hingedpanel\") " +
                       "parent(\"s_door01\") " + c.panel + " ) )\n");
        objpos out;
        EXPECT_TRUE(make(kLeafType, objpos(20, 0, 30), human)->getDoorPoint(0, out));
        EXPECT_NEAR(out.x, c.x, 1e-3f);
        EXPECT_NEAR(out.z, c.z, 1e-3f);
    }
}

// The choice has to use gameRandom, which runs in step on every machine, and use it exactly once.
// A second draw, or one from another generator, would let the machines' games drift apart.
TEST_F(buildings, TwoExitsAreChosenByTheGameplayGeneratorSoThatEveryMachineAgrees) {
    auto* b = make(kPairType, objpos(20, 0, 30), human);
    int chosenA = 0, chosenB = 0;
    for (int i = 0; i < 40; ++i) {
        const int seed = 1 + i * 1637;
        gameRandom.setSeed(seed);
        oxCRandom same;
        same.setSeed(seed);
        // This repeats the choice with a generator of the same seed: a draw from 0 to 1.99 below 1
        // means the exit at +2 in x, otherwise the one at -2. For the building at 20 these are x =
        // 22 and x = 18.
        const bool expectB = same.get(0.0f, 1.99f) < 1.0f;
        objpos out;
        b->getDoorPoint(0, out);
        EXPECT_EQ(gameRandom.getSeed(), same.getSeed()) << "one draw, seed " << seed;
        EXPECT_NEAR(out.x, expectB ? 22.0f : 18.0f, 1e-4f) << seed;
        EXPECT_NEAR(out.z, 27.0f, 1e-4f);
        (expectB ? chosenB : chosenA) += 1;
    }
    // Both exits must turn up among the 40 seeds, or the comparison above would hold for only one
    // of the two branches.
    EXPECT_GT(chosenA, 0);
    EXPECT_GT(chosenB, 0);
}

// The exit node lies at z = 30 - 4 = 26. The entry point is a quarter of a unit from there towards
// the building, at 26.25, while the exit point moves the other way, away from it.
TEST_F(buildings, TheEntryPointIsAQuarterInsideAndTheExitPointStepsOffTheStructure) {
    auto* b = make(kOneExitType, objpos(20, 0, 30), human);
    EXPECT_NEAR(b->getEntryPoint().z, 26.25f, 1e-3f);
    // The door point (20, 26) and three more cells outward are taken by structures.
    for (int z = 23; z <= 26; ++z)
        setCell(20, z, 0x80000000u);
    // A copy is taken, not a reference, because the calls at the end of the test write into the
    // same storage. Callers that keep an exit point past the next call must do the same.
    const objpos exit = b->getExitPointFor(nullptr);
    EXPECT_NEAR(exit.x, 20.0f, 1e-4f);
    // The search walks outward in small steps past the blocked cells 26 to 23 and stops at the
    // first free point, just below 23. The lower bound of 22.7 keeps it from jumping further than
    // it needs to.
    EXPECT_LT(exit.z, 23.0f);
    EXPECT_GT(exit.z, 22.7f);
    // The storage is shared: a second answer overwrites the first.
    EXPECT_EQ(&b->getExitPointFor(nullptr), &b->getExitPointFor(nullptr));
}

TEST_F(buildings, TheExitPointStopsAtTheMapEdgeOnTheLastPointInside) {
    // The door point lies at z = 1 and every cell down to the edge is taken.
    auto* b = make(kOneExitType, objpos(20, 0, 5), human);
    setCell(20, 0, 0x80000000u);
    setCell(20, 1, 0x80000000u);
    // No free cell exists before the edge, so the walk ends without finding one. The answer is
    // then the last point still on the map, with z between 0 and 0.2, although its cell is taken;
    // it never goes negative.
    const objpos exit = b->getExitPointFor(nullptr);
    EXPECT_GE(exit.z, 0.0f);
    EXPECT_LT(exit.z, 0.2f);
    EXPECT_NEAR(exit.x, 20.0f, 1e-4f);
}

// ---- construction progress and completion ----------------------------------------------------

TEST_F(buildings, TheConstructionVisualFollowsTheHealthAndCompletionRaisesTheStorage) {
    tuning.maxStorage(kPlainType, 750);
    human->credits.max = 1000.0f;
    auto* b = make(kPlainType, objpos(20, 0, 20), human);
    // The state is written directly, without a state change, so that the next update already
    // treats the building as under construction and creates the effect.
    b->state = GS_BUILD;
    const float full = 200.0f;
    b->maxHealth = full;
    b->health = 0.5f * full;
    jxtest::clearJournal();
    b->update();
    ASSERT_NE(b->constructionEffect, nullptr);
    const buildEffect* effect = b->constructionEffect;
    // The visual runs ahead of the health: half the full health of 200 is shown as a progress of
    // 0.55.
    EXPECT_NEAR(effect->lastProgress, 0.55f, 1e-5f);
    EXPECT_FALSE(b->getNode()->getClippingPlaneName().isEmpty());
    EXPECT_TRUE(journalOf("restoreAfterLoad").empty());
    // At half health restoreAfterLoad was not called. By 98 percent it has been, and the journal
    // holds exactly one entry for it, while the effect object stays the one made by the first
    // update.
    b->health = 0.98f * full;
    b->update();
    EXPECT_EQ(b->constructionEffect, effect); // one effect for the whole construction
    EXPECT_EQ(journalOf("restoreAfterLoad").size(), 1u);

    // What the construction robot does at the end.
    b->setState(GS_WORK, __FILE__, __LINE__);
    // Completion does two things here: it takes the effect apart, which also removes the clipping
    // plane's name from the model, and it adds the type's storage to the owner's, 1000 + 750 =
    // 1750.
    b->onBuilt();
    EXPECT_EQ(b->constructionEffect, nullptr);
    // Taken apart: the model is whole again.
    EXPECT_TRUE(b->getNode()->getClippingPlaneName().isEmpty());
    EXPECT_EQ(human->credits.max, 1750.0f);
}

TEST_F(buildings, OnlyABuildingWithACentreSlotMarksTheOwnersCommandCentre) {
    // The plain test building answers -1 from registerWithCommandCentre, so a type with a slot is
    // imitated by overriding getCentreSlot. The return value of the registration is this slot.
    struct slotted : testBuilding {
        using testBuilding::testBuilding;
        int getCentreSlot() override { return 4; }
    };
    commandObj* centre = new commandCentre(objpos(10, 0, 10), human);
    ASSERT_NE(centre, nullptr);
    // Registration reaches the centre through the owner's stored handle, not by searching for one,
    // so the handle has to be set before the buildings register.
    human->setCommandCentreHandle(centre->handleRecord.handle);
    auto* plain = make(kPlainType, objpos(30, 0, 10), human);
    EXPECT_EQ(plain->registerWithCommandCentre(), -1);
    auto* research = new slotted(47, objpos(30, 0, 30), human);
    auto* table = dynamic_cast<commandCentre*>(centre);
    ASSERT_NE(table, nullptr);
    // Cleared by hand so that the 1 found below can only come from the explicit call, whatever
    // construction may have written.
    table->buildingTable[4] = 0;
    EXPECT_EQ(research->registerWithCommandCentre(), 4);
    EXPECT_EQ(table->buildingTable[4], 1);
    // Without a live centre the slot is still answered, and no centre is marked.
    human->setCommandCentreHandle(0);
    table->buildingTable[4] = 0;
    EXPECT_EQ(research->registerWithCommandCentre(), 4);
    EXPECT_EQ(table->buildingTable[4], 0);
}

// ---- damage --------------------------------------------------------------------------------

class buildingDamage : public jxtest::buildingWorld {
  protected:
    // The base world comes first, since it provides the two players used here. The target is put
    // in GS_WORK with health equal to maximum health, so it counts as finished and undamaged.
    void SetUp() override {
        buildingWorld::SetUp();
        shooter = unit(computer, kTank, objpos(30, 0, 30));
        target = make(kPlainType, objpos(20, 0, 20), human);
        target->state = GS_WORK;
        target->maxHealth = target->health = 1000.0f;
    }
    // The bullet was built from an object of this world, so it is deleted before the base class
    // takes the world down.
    void TearDown() override {
        delete bullet;
        bullet = nullptr;
        buildingWorld::TearDown();
    }
    // The bullet's health is the damage it does. The fixture owns one bullet at a time, so the
    // pointer returned here is dead after the next call to fire.
    genericBullet* fire(float damage) {
        delete bullet;
        bullet = new genericBullet(shooter, 100, 0);
        bullet->health = damage;
        return bullet;
    }
    testSob* shooter = nullptr;
    testBuilding* target = nullptr;
    genericBullet* bullet = nullptr;
};

// With a bullet the loss is its damage times the amount, 10 * 0.5 = 5. Without one the amount
// itself is the loss, 3, which brings the total to 8. The later steps must leave the health at
// exactly that.
TEST_F(buildingDamage, ShotsDrainAmountTimesTheirDamageButNotAKilledBuildingOrInACeaseFire) {
    const float start = target->health;
    target->takeDamage(fire(10.0f), 0.5f);
    EXPECT_FLOAT_EQ(target->health, start - 5.0f);
    target->takeDamage(nullptr, 3.0f);
    EXPECT_FLOAT_EQ(target->health, start - 8.0f);

    // The cease-fire is a global: it stops damage with and without a bullet, and it is switched
    // off again below so that the remaining steps and later tests are not affected.
    ceaseFire = 1;
    target->takeDamage(fire(10.0f), 1.0f);
    target->takeDamage(nullptr, 3.0f);
    EXPECT_FLOAT_EQ(target->health, start - 8.0f);
    ceaseFire = 0;
    target->flags |= game_object::kKilledFlag;
    target->takeDamage(fire(10.0f), 1.0f);
    EXPECT_FLOAT_EQ(target->health, start - 8.0f);

    // This building has no health left but does not carry the killed flag, so it tests a separate
    // rule: a further hit must not take the health below zero.
    auto* bridge = make(43, objpos(40, 0, 40), human);
    bridge->health = 0.0f;
    bridge->takeDamage(fire(10.0f), 1.0f);
    EXPECT_EQ(bridge->health, 0.0f);
}

TEST_F(buildingDamage, AKillingShotCountsInTheShootersKillTableAndCreditsTheShooter) {
    const int16_t before = computer->getKills(human->getPlayerNumber(), kPlainType);
    // One point more than the remaining health makes the shot kill. The hit only sets
    // pendingState; state itself changes at the next update. The kill is entered under the
    // victim's owner and type, and the shooter gains kill value.
    target->takeDamage(fire(target->health + 1.0f), 1.0f);
    EXPECT_NE(target->flags & game_object::kKilledFlag, 0u);
    EXPECT_EQ(target->pendingState, GS_DYING);
    EXPECT_EQ(computer->getKills(human->getPlayerNumber(), kPlainType), before + 1);
    EXPECT_GT(shooter->killValue, 0);

    // A shooter's owner out of play keeps no statistics.
    auto* other = make(kPlainType, objpos(40, 0, 20), human);
    other->maxHealth = other->health = 50.0f;
    computer->setFinished(true);
    other->takeDamage(fire(other->health + 1.0f), 1.0f);
    EXPECT_EQ(computer->getKills(human->getPlayerNumber(), kPlainType), before + 1);
}

TEST_F(buildingDamage, ASurvivingBuildingTakesItsAttackerAsTargetAndCallsForHelp) {
    // The weapon is tuned before the gun is made, and the assertion checks that the gun got a
    // combat object of its own. With the shared dummy the target checks would mean nothing.
    tuning.weapon(53, 0.0f, 20.0f, UNIT_TYPE(0xFF));
    auto* gun = make(53, objpos(24, 0, 24), human);
    ASSERT_NE(gun->combat, getDummyCombat());
    gun->state = GS_WORK;
    gun->maxHealth = gun->health = 1000.0f;
    gun->ammo[0] = -1;
    // Writing the position does not move the object in the object map, so the map is told
    // separately. Otherwise searches by place would still find the shooter at (30, 30).
    shooter->position = objpos(26, 0, 26);
    theObjectMap->move(shooter);
    jxtest::clearJournal();
    gun->takeDamage(fire(1.0f), 1.0f);
    EXPECT_EQ(gun->combat->getTarget(), shooter);
    // A mobile attacker leaves both restrictions unset. The next test is its counterpart: there a
    // building fires and AGGRESSION_NO_PURSUIT must be set.
    EXPECT_EQ(gun->combat->getAggression() & AGGRESSION_GUARD, 0);
    EXPECT_EQ(gun->combat->getAggression() & AGGRESSION_NO_PURSUIT, 0);
    EXPECT_EQ(human->lastHelpCallTime, gameClock.getTime());
}

TEST_F(buildingDamage, AGunShelledByAnEnemyGunTakesItAsTargetWithoutPursuitAndCallsForHelp) {
    tuning.weapon(53, 0.0f, 20.0f, UNIT_TYPE(0xFF));
    tuning.visibleRange(53, 8.0f);
    tuning.weapon(kTank, 0.0f, 20.0f, UNIT_TYPE(0xFF));
    // The matrix is derived from the weapon values, so it is built after they are tuned. The
    // assertion after it guards against an average of zero, which would leave no strength to weigh
    // helpers by.
    buildEffectivenessMatrix();
    ASSERT_GT(getTypeEffectivenessAverage(53), 0.0f);
    auto* gun = make(53, objpos(24, 0, 24), human);
    auto* enemyGun = make(53, objpos(30, 0, 24), computer);
    for (testBuilding* b : {gun, enemyGun}) {
        b->state = GS_WORK;
        b->maxHealth = b->health = 1000.0f;
        b->ammo[0] = -1;
    }
    testSob* helper = unit(human, kTank, objpos(25, 0, 21));
    jxtest::clearJournal();
    delete bullet;
    // Built directly, because fire always uses the fixture's tank as the shooter and the attacker
    // here has to be a building.
    bullet = new genericBullet(enemyGun, 100, 0);
    bullet->health = 1.0f;
    gun->takeDamage(bullet, 1.0f);
    EXPECT_EQ(gun->combat->getTarget(), enemyGun);
    EXPECT_NE(gun->combat->getAggression() & AGGRESSION_NO_PURSUIT, 0) << "a building attacker";
    ASSERT_TRUE(helper->orders.hasOrderOfType(ORDER_ATTACK_NME));
    EXPECT_EQ(helper->orders.head->packet.getInt(0), enemyGun->handleRecord.handle);
}

// The bullet names the soldier, but he cannot be reached inside his carrier, so the target becomes
// the bunker. As that is a building, pursuit is switched off just as for an enemy gun.
TEST_F(buildingDamage, ASoldierFiringFromABunkerMakesTheBunkerTheAttacker) {
    tuning.weapon(53, 0.0f, 20.0f, UNIT_TYPE(0xFF));
    auto* gun = make(53, objpos(24, 0, 24), human);
    gun->state = GS_WORK;
    gun->maxHealth = gun->health = 1000.0f;
    gun->ammo[0] = -1;
    auto* bunker = make(kPlainType, objpos(30, 0, 24), computer);
    testSob* soldier = unit(computer, 2, objpos(30, 0, 24));
    soldier->inCargo = soldier->carrierHandle = bunker->handleRecord.handle;
    delete bullet;
    bullet = new genericBullet(soldier, 100, 0);
    bullet->health = 1.0f;
    gun->takeDamage(bullet, 1.0f);
    EXPECT_EQ(gun->combat->getTarget(), bunker);
    EXPECT_NE(gun->combat->getAggression() & AGGRESSION_NO_PURSUIT, 0);
    EXPECT_EQ(human->lastHelpCallTime, gameClock.getTime());
    soldier->inCargo = soldier->carrierHandle = 0;
}

// ---- the call for help -------------------------------------------------------------------------

class helpCalls : public jxtest::buildingWorld {
  protected:
    void SetUp() override {
        buildingWorld::SetUp();
        attacker = unit(computer, kTank, objpos(40, 0, 40));
        tuning.visibleRange(kPlainType, 8.0f);
        tuning.weapon(kTank, 0.0f, 20.0f, UNIT_TYPE(0xFF));
        victim = make(kPlainType, objpos(20, 0, 20), human);
        // Without a weapon that works against a tank nobody would ever help, and the tests that
        // expect no help would pass for the wrong reason.
        ASSERT_NE(selectWeaponIndex(kTank, kTank), -1);
    }
    static bool ordered(commandObj* u) { return u->orders.hasOrderOfType(ORDER_ATTACK_NME); }
    testSob* attacker = nullptr;
    testBuilding* victim = nullptr;
};

// The need is the attacker's strength, and helpers are ordered until their summed strength reaches
// it. Five tanks stand within sight, from x = 21 to 22.2, but the first one equals the attacking
// tank, so the other four stay idle.
TEST_F(helpCalls, IdleUnitsOfTheOwnerNearbyAttackUntilTheirStrengthMeetsTheNeed) {
    buildEffectivenessMatrix();
    ASSERT_GT(getTypeEffectivenessAverage(kTank), 0.0f);
    std::vector<testSob*> near;
    for (int i = 0; i < 5; ++i)
        near.push_back(unit(human, kTank, objpos(21.0f + float(i) * 0.3f, 0, 21)));
    victim->callForHelp(attacker);
    int helping = 0;
    for (testSob* u : near)
        if (ordered(u)) {
            ++helping;
            const orderPacket& p = u->orders.head->packet;
            EXPECT_EQ(p.getInt(0), attacker->handleRecord.handle);
            EXPECT_EQ(p.positionAt(1).x, 40.0f);
            EXPECT_EQ(p.positionAt(4).z, 40.0f);
        }
    // A helper of the attacker's own type meets its strength: one helper.
    EXPECT_EQ(helping, 1);
}

// The limit belongs to the owner, not to the building: the second call comes from another building
// and is still refused at 10999, then answered at 11000. The tank stands 4.5 from both buildings,
// so distance cannot be the reason.
TEST_F(helpCalls, OneCallPerOwnerInAThousandMilliseconds) {
    // Within both buildings' sight, off the ground their footprints take: no unit helps from
    // blocked ground.
    auto* a = unit(human, kTank, objpos(24.5f, 0, 20));
    auto* other = make(kPlainType, objpos(29, 0, 20), human);
    victim->callForHelp(attacker);
    EXPECT_TRUE(ordered(a));
    // A unit that already has an attack order does not help, so the queue is emptied; otherwise
    // the refusal below could come from the unit and not from the time limit.
    a->orders.clear();
    jxtest::setGameClock(10999, 40);
    other->callForHelp(attacker);
    EXPECT_FALSE(ordered(a));
    jxtest::setGameClock(11000, 40);
    other->callForHelp(attacker);
    EXPECT_TRUE(ordered(a));
}

TEST_F(helpCalls, BusyCarriedGuardingOrForeignUnitsDoNotHelp) {
    buildEffectivenessMatrix();
    const struct {
        const char* why;
        // Each case makes a unit unfit in one way. A null function marks the case in which the
        // unit belongs to the other player. The fixture is passed along because blocking the
        // ground needs its setCell.
        void (*spoil)(testSob*, helpCalls*);
    } cases[] = {
        {"another owner", nullptr},
        {"a carrier handle", [](testSob* u, helpCalls*) { u->carrierHandle = 5; }},
        {"guarding another", [](testSob* u, helpCalls*) { u->guardHandle = 7; }},
        {"attack queued",
         [](testSob* u, helpCalls*) { u->orders.add(orderPacket(ORDER_ATTACK_NME, 0), 0); }},
        {"unrestricted move queued",
         [](testSob* u, helpCalls*) { u->orders.add(orderPacket(ORDER_MOVE_UNRESTRICTED), 0); }},
        {"blocked ground",
         [](testSob* u, helpCalls* t) {
             t->setCell(int(u->position.x), int(u->position.z), 0x80000000u);
         }},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The time of the last call is reset each round, or every round after the first would be
        // refused by the one-second limit and prove nothing about the unit.
        human->lastHelpCallTime = player::kNoHelpCall;
        // Each unit gets a cell of its own, x = 21 to 26, because units of earlier rounds stay on
        // the map. They remain unfit, so they cannot answer a later call in place of the unit
        // under test.
        auto* u = unit(c.spoil ? human : computer, kTank, objpos(21.0f + float(i++), 0, 23));
        if (c.spoil)
            c.spoil(u, this);
        // Counted after the unit has been spoiled, since two of the cases queue an order
        // themselves. Unchanged means the call added none.
        const int queued = u->orders.count;
        victim->callForHelp(attacker);
        EXPECT_EQ(u->orders.count, queued);
    }
    // Guarding this very building is no excuse.
    human->lastHelpCallTime = player::kNoHelpCall;
    auto* guard = unit(human, kTank, objpos(25, 0, 21));
    guard->guardHandle = victim->handleRecord.handle;
    victim->callForHelp(attacker);
    EXPECT_TRUE(ordered(guard));
}

// ---- death -----------------------------------------------------------------------------------

TEST_F(buildings, DeathByDamageLeavesARuinThatIsRepairedOrDiesForGoodTheSecondTime) {
    tuning.maxStorage(kPlainType, 750);
    human->credits.max = 5000.0f;
    auto* b = make(kPlainType, objpos(20, 0, 20), human);
    b->state = GS_WORK;
    b->armourLevel = 2;
    b->maxHealth = b->health = 300.0f;
    b->onBuilt();
    // Read after onBuilt, so that the comparison below is with the maximum the finished building
    // really has, whatever completion made of it.
    const float maximum = b->maxHealth;
    deathSmoke smoke(b->objType);
    jxtest::clearJournal();

    EXPECT_EQ(human->credits.max, 5750.0f);
    // The kill takes effect in two parts. Health, storage (5750 back to 5000) and the death
    // effects change at once, while the state waits in pendingState for the next update. The
    // maximum health is kept, which a later repair of the ruin needs as its measure.
    b->kill(2);
    EXPECT_EQ(b->pendingState, GS_DYING);
    EXPECT_EQ(b->health, 0.0f);
    EXPECT_EQ(b->maxHealth, maximum);
    EXPECT_EQ(human->credits.max, 5000.0f);
    EXPECT_EQ(jxtest::effectsOf(b, 2), 1);
    // Three updates lead to the ruin: the first makes GS_DYING current, the second runs that
    // state's handler, which requests GS_DESTROYED, and the third makes it current.
    b->update();
    EXPECT_EQ(b->state, GS_DYING);
    b->update(); // the ruin's handler asks for GS_DESTROYED
    b->update();
    EXPECT_EQ(b->state, GS_DESTROYED);

    // Killed again while a ruin: straight to GS_DIE, the storage untouched.
    b->kill(2);
    // A ruin has already lost its storage share, so a second kill must not subtract the 750 again;
    // it goes past GS_DYING and asks for GS_DIE.
    EXPECT_EQ(b->pendingState, GS_DIE);
    EXPECT_EQ(human->credits.max, 5000.0f);
}

// Storage goes off and on in step with the killed flag: 5750 after completion, 5000 after the
// kill, 5750 once the repair order is processed, 5000 after the second kill.
TEST_F(buildings, ARepairedRuinCountsItsStorageAgainAndDiesAgainAsAFreshBuilding) {
    tuning.maxStorage(kPlainType, 750);
    human->credits.max = 5000.0f;
    auto* b = make(kPlainType, objpos(20, 0, 20), human);
    b->state = GS_WORK;
    b->maxHealth = b->health = 300.0f;
    b->onBuilt();
    const float storage = 750.0f;
    b->kill(2);
    b->update();
    b->orders.add(orderPacket(ORDER_REPAIR), 0);
    b->orders.process();
    EXPECT_EQ(b->flags & game_object::kKilledFlag, 0u);
    EXPECT_EQ(b->pendingState, GS_UNDER_REPAIR);
    EXPECT_EQ(b->timer->kind, commandObjTimer::kRepair);
    EXPECT_EQ(human->credits.max, 5000.0f + storage);
    b->update();
    EXPECT_EQ(b->state, GS_UNDER_REPAIR);
    // The repair cleared the killed flag, so this kill follows the path of a first death to
    // GS_DYING. With the flag still set it would end in GS_DIE, as the previous test shows.
    b->kill(2);
    EXPECT_EQ(b->pendingState, GS_DYING);
    EXPECT_EQ(human->credits.max, 5000.0f);
}

TEST_F(buildings, TheVanishOptionSendsADestroyedBuildingToGsDieAtOnce) {
    // The option is a global that kill reads on the spot. It is switched off again right after the
    // kill, and the building still goes through with GS_DIE, so later changes to the option do not
    // alter a death already decided.
    destroyedBuildingsVanish = true;
    auto* b = make(kPlainType, objpos(20, 0, 20), human);
    b->state = GS_WORK;
    b->kill(2);
    destroyedBuildingsVanish = false;
    EXPECT_EQ(b->pendingState, GS_DIE);
    // This update makes GS_DIE the current state; the following one runs it and returns 1.
    b->update();
    EXPECT_EQ(b->update(), 1);
}

// The effects depend on both type and cause: type 41 keeps its pooled model but shows no effects,
// and cause 3 gives neither. Causes 2 and 0 behave alike for the plain type.
TEST_F(buildings, DeathByCauseEffectsAndModel) {
    const struct {
        int type, cause;
        bool effects, pooled;
    } cases[] = {{kPlainType, 2, true, true},
                 {kPlainType, 0, true, true},
                 {41, 2, false, true},
                 {kPlainType, 3, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " cause " + std::to_string(c.cause));
        // Installed for one round, so that a missing effect means the type or the cause suppressed
        // it, and not that the type had none to show.
        deathSmoke smoke(c.type);
        auto* b = make(c.type, objpos(20, 0, 20), human);
        b->state = GS_WORK;
        // Its work effects end first.
        static const effectPlacement dust[] = {{80, objpos(), 0}, {}};
        static const effectListEntry working = {dust, 3};
        // A running work effect is attached under 3, apart from the death effects under 2, so that
        // ending the old ones and starting the new ones can be counted separately after die.
        attachObjectEffects(b, &working, 3);
        ASSERT_EQ(jxtest::effectsOf(b, 3), 1);
        jxtest::clearJournal();
        b->die(c.cause);
        EXPECT_EQ(jxtest::effectsOf(b, 3), 0);
        EXPECT_EQ(jxtest::effectsOf(b, 2), c.effects ? 1 : 0);
        EXPECT_EQ(b->pooledModel != 0, c.pooled);
        EXPECT_EQ(b->pendingState, GS_DYING);
    }
}

TEST_F(buildings, DeathGivesBackAHumansReservationsAndEmptiesTheQueue) {
    auto* b = make(kPlainType, objpos(20, 0, 20), human);
    b->state = GS_WORK;
    human->changePendingObjects(5);
    // The allowance is read before the orders are queued. Adding an order directly to the queue
    // takes nothing from it, so the two build orders should raise it by exactly two when they are
    // given back.
    const int32_t allowance = human->getAllowance(kTank);
    b->orders.add(orderPacket(ORDER_UPGRADE), 0);
    orderPacket build(ORDER_BUILD);
    build.value = kTank;
    b->orders.add(build, 0);
    b->orders.add(build, 0);
    b->die(2);
    EXPECT_EQ(b->orders.count, 0);
    // Five pending objects less the two queued builds leaves three. The upgrade order is dropped
    // with the rest of the queue but gives back no pending object.
    EXPECT_EQ(human->getPendingObjects(), 3);
    EXPECT_EQ(human->getAllowance(kTank), allowance + 2);
    EXPECT_EQ(b->timer->kind, commandObjTimer::kIdle);
}

// ---- the saved form ----------------------------------------------------------------------------

TEST_F(buildings, SaveLoadSaveGivesTheSameBytesAndTheDoorsComeBackBound) {
    // The players are read anew: no team may point at the old ones.
    delete humanTeam;
    delete computerTeam;
    // Set to null so that nothing that follows in the fixture can use or delete the freed teams a
    // second time.
    humanTeam = computerTeam = nullptr;
    auto* b = make(kLeafType, objpos(20, 0, 30), human);
    // Fields get values that differ from a fresh building's, so one that the archive dropped would
    // show up as its default after loading.
    b->rallyPoint = objpos(5, 0, 6);
    b->reservedWords[7] = 77;
    b->reservedWord = 9;
    b->upgradeOrdered = 1;
    b->repeatBuild = 1;
    b->infect(30);
    b->doorCloseTime = 123456;
    const std::vector<unsigned char> first = jxtest::saveWorld();
    std::string error;
    ASSERT_TRUE(jxtest::reloadWorld(first, &error)) << error;
    EXPECT_EQ(jxtest::saveWorld(), first);

    testBuilding* loaded = nullptr;
    // The reload builds new objects, so the old pointer b must not be used any more. The building
    // is looked up again among the handler's objects.
    for (auto* e = theObjectHandler->first(); e != theObjectHandler->end(); e = e->next)
        if (auto* t = dynamic_cast<testBuilding*>(e->object))
            loaded = t;
    ASSERT_NE(loaded, nullptr);
    // The owners' stores are not part of this archive: filed again as a whole load does.
    loaded->owner->storeObject(loaded);
    EXPECT_EQ(loaded->rallyPoint.z, 6.0f);
    EXPECT_EQ(loaded->reservedWords[7], 77);
    EXPECT_EQ(loaded->doorCloseTime, 123456);
    EXPECT_EQ(loaded->upgradeOrdered, 1);
    ASSERT_NE(loaded->doors, nullptr);
    // The doors must point at the model of the loaded building. A pointer carried over from before
    // the save would name a node that belongs to the old one.
    EXPECT_EQ(loaded->doors->model, loaded->node);
    EXPECT_NE(loaded->spyVirus, nullptr);
    EXPECT_EQ(loaded->constructionEffect, nullptr);
    EXPECT_FALSE(loaded->footprint.isEmpty());
}

TEST_F(buildings, SavingMovesNoBuildingAndALoadedOneStandsWhereItWasSaved) {
    delete humanTeam;
    delete computerTeam;
    humanTeam = computerTeam = nullptr;
    auto* b = make(kLeafType, objpos(20, 0, 30), human);
    ASSERT_NE(b->node, nullptr);
    ASSERT_NE(b->node->getScene(), nullptr);
    // Where the scene's last update seated it, which its set-up steps would seat elsewhere.
    b->node->setOption(OX_NODE_ON_GROUND);
    // A height of 7.5 is far from where a building placed at y = 0 would be seated, so either the
    // save or the load seating it anew would be noticed.
    const oxCVector3d at(20.0f, 7.5f, 30.0f);
    b->node->setTranslation(at, OX_TRANSFORM_SET);
    const std::vector<unsigned char> saved = jxtest::saveWorld();
    EXPECT_EQ(b->node->getTranslation(), at) << "saving moved the building";
    std::string error;
    ASSERT_TRUE(jxtest::reloadWorld(saved, &error)) << error;
    building* loaded = nullptr;
    for (auto* e = theObjectHandler->first(); e != theObjectHandler->end(); e = e->next)
        if (auto* t = dynamic_cast<building*>(e->object))
            loaded = t;
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->node, nullptr);
    EXPECT_EQ(loaded->node->getTranslation(), at);
    loaded->owner->storeObject(loaded);
}

// A building saved while its door swings shut is read at another clock (a load reads the objects
// before its clock), and the read's set-up steps update its model: the leaf's panel keeps the
// turn the last update before the save gave it, which the building's box and its seat on the
// ground come from until the next update.
TEST_F(buildings, ABuildingLoadedMidSwingKeepsItsLeafsTurnUntilTheNextUpdate) {
    delete humanTeam;
    delete computerTeam;
    humanTeam = computerTeam = nullptr;
    // The plain type normally has no doors; this model gives it a leaf that is a spinner, so that
    // the panel's turn depends on the animation time. The panel hangs on the leaf and turns with
    // it.
    writeModel(kPlainType, "spinleaf.oxs", "spinhouse",
               "spinner ( node ( name(\"s_door01\") parent(\"spinhouse\") ) axis(y) "
               "startscale(0.0) maxposition(0.0) )\n"
               "group ( node ( name(\"spinpanel\") parent(\"s_door01\") "
               "translation(0,0,-3) ) )\n");
    oxCAnimator::setTime(5.0f, true);
    auto* b = make(kPlainType, objpos(20, 0, 30), human);
    ASSERT_NE(b->doors, nullptr);
    ASSERT_EQ(b->doors->leaves.count, 1);
    oxCNode* panel = b->doors->leaves[0]->getFirstChild();
    ASSERT_NE(panel, nullptr);
    // The door opened at 5.0 and takes half a second, so at 5.2 it is 0.2 / 0.5 = two fifths open.
    // With a full turn of -120 degrees that is -48.
    oxCAnimator::setTime(5.2f, false);
    b->node->update();
    const oxCVector3d turned = panel->getRotation();
    ASSERT_NEAR(turned.y, -48.0f, 1e-3f) << "the leaf is two fifths open";
    const std::vector<unsigned char> saved = jxtest::saveWorld();

    // The load runs at time 0, when the swing had not even begun. A set-up step that recomputed
    // the panel from this clock would lose the saved turn. The time then returns to 5.2 without an
    // update, so the comparison sees what the load itself left.
    oxCAnimator::setTime(0.0f, true);
    std::string error;
    ASSERT_TRUE(jxtest::reloadWorld(saved, &error)) << error;
    oxCAnimator::setTime(5.2f, false);
    building* loaded = nullptr;
    for (auto* e = theObjectHandler->first(); e != theObjectHandler->end(); e = e->next)
        if (auto* t = dynamic_cast<building*>(e->object))
            loaded = t;
    ASSERT_NE(loaded, nullptr);
    loaded->owner->storeObject(loaded);
    ASSERT_NE(loaded->doors, nullptr);
    ASSERT_EQ(loaded->doors->leaves.count, 1);
    oxCNode* loadedPanel = loaded->doors->leaves[0]->getFirstChild();
    ASSERT_NE(loadedPanel, nullptr);
    EXPECT_EQ(loadedPanel->getRotation(), turned);
    // And the swing goes on from there at the next frame.
    oxCAnimator::setTime(5.3f, false);
    loaded->node->update();
    // At 5.3 the swing is 0.3 / 0.5 = three fifths done: -120 * 0.6 = -72. The loaded spinner has
    // therefore kept its starting time as well as its angle.
    EXPECT_NEAR(loadedPanel->getRotation().y, -72.0f, 1e-3f);
    // The animation time is shared by all animators, so it is put back for the tests that follow.
    oxCAnimator::setTime(0.0f, true);
}

TEST_F(buildings, ABrokenFootprintFailsTheLoad) {
    delete humanTeam;
    delete computerTeam;
    humanTeam = computerTeam = nullptr;
    auto* b = make(kPlainType, objpos(20, 0, 30), human);
    // A box whose min x lies above its max x is none the game makes.
    b->footprint = oxCBox3d(1, 0, 1, 4, 1, 4);
    float limits[6];
    // The limits are exchanged through the raw bytes, bypassing the box's own functions. Values 0
    // and 3 are the least and greatest x, so the box then runs from 4 to 1; the assertion below
    // confirms that this layout holds.
    std::memcpy(limits, &b->footprint, sizeof limits);
    std::swap(limits[0], limits[3]);
    std::memcpy(static_cast<void*>(&b->footprint), limits, sizeof limits);
    ASSERT_GT(b->footprint.getMinX(), b->footprint.getMaxX());
    const std::vector<unsigned char> bytes = jxtest::saveWorld();
    std::string error;
    // Saving writes the bad box as it stands; the check is made on reading, which must refuse the
    // whole archive and name the footprint in its message.
    EXPECT_FALSE(jxtest::reloadWorld(bytes, &error));
    EXPECT_NE(error.find("footprint"), std::string::npos) << error;
}

} // namespace
