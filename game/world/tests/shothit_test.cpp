// Hits and blasts of the projectiles with test units and buildings: the collision callback's
// cases (pickups, walls, shields crossed either way, the sniper, mines sparing their layers'
// kinds, ground contacts, the laser passing through units), the splash over an area (the centre,
// the rim, the spared victim, the flag, cease-fire, a survivor calling for help mid-blast), mine
// chains, blast marks, the mines' own frame and saved form, and the impact effects.
#include "buildings/effectcleanup.h"
#include "buildings/effectmodels.h"
#include "buildings/powerup.h"
#include "buildings/sharedtextures.h"
#include "catalogue/objinfo.h"
#include "neterror.h"
#include "oxgroup.h"
#include "oxmap.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "poArchive.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "tests/support/effectmodelfiles.h"
#include "tests/support/journal.h"
#include "tests/support/playertable.h"
#include "tests/support/stagedeffects.h"
#include "world/objectmap.h"
#include "world/shield.h"
#include "world/shot.h"
#include "world/tests/testobjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using jxtest::testCommand;

// Type numbers index objectInfoTable, so a figure set there for a number holds for the objects
// later made with it.
constexpr int kExpert = 6;
constexpr int kTank = 12;
constexpr int kCruiser = 28;
constexpr int kTower = 40;
constexpr int kWall = 41;
constexpr int kPickup = 150;
constexpr int kMissionObject = 72;
constexpr int32_t kLaser = 92;
constexpr int32_t kShell = 93;
constexpr int32_t kSniperShot = 96;
constexpr int32_t kLandMine = 97;
constexpr int32_t kSeaMine = 117;

// A victim that notes each damage: its name, the source's damage times the scale (the amount
// itself without a source).
class victim : public testCommand {
  public:
    // The health set here never drops, because the override of takeDamage only takes notes. A
    // victim therefore stands through repeated hits unless a test sets kKilledFlag itself.
    victim(player* owner, int type, const char* label, objpos at)
        : testCommand(owner, type, label, at) {
        centre = at;
        health = 1000.0f;
    }
    // A shot's health is the damage it carries, so a shell tuned to 8 with a splash multiplier of
    // 2 is noted as 16. With no source, the scale already is the whole amount. The note is written
    // before onDamage runs, so whatever the hook does comes later in the journal.
    void takeDamage(game_object* source, float scale) override {
        char text[96];
        // The g format drops trailing zeros, so the tests can compare whole amounts as text, such
        // as "takeDamage u1 40". It keeps only six significant digits, so fractional amounts need
        // a tolerance.
        std::snprintf(text, sizeof text, "takeDamage %s %g", name.c_str(),
                      double(source ? source->health * scale : scale));
        jxtest::note(text);
        if (onDamage)
            onDamage(*this);
    }
    void makeNeutral() override { jxtest::note("makeNeutral " + name); }
    // Optional hook run in the middle of the damage call, while the caller may still be walking
    // its list of victims.
    std::function<void(victim&)> onDamage;
};

// A node standing for an object's model at a position, naming the object.
struct model {
    // The node's data holds the address of the object's nodeLink, which is how the collision
    // callback gets from a bare node back to the object. The object's node field points into this
    // struct, so a model must not be copied or moved.
    explicit model(game_object& o, const oxCVector3d& at = {}) : of(&o) {
        node.setTranslation(at, OX_TRANSFORM_SET);
        node.setData(uintptr_t(&o.nodeLink), 0);
        o.node = &node;
    }
    // Writes through the object, so the object has to outlive its model. Tests that clear victims
    // or shots inside a loop close the models' scope first.
    ~model() { of->node = nullptr; }
    oxCGroup node;
    game_object* of;
};

// Red is the local player and the shooter's side, and blue is usually the foe. A test that needs
// the shooter on another side changes shooter->owner before firing, since the shot is built from
// the shooter.
class hits : public ::testing::Test {
  protected:
    void SetUp() override {
        // The map and the players come first, because the shooter built further down needs an
        // owner and fired shots are filed in the map.
        theObjectMap = new ObjectMap(16, 256.0f);
        neutral = cJxGamePlayers::addPlayer(0, 0, 8);
        red = cJxGamePlayers::addPlayer(1, 0, 2);
        blue = cJxGamePlayers::addPlayer(2, 0, 5);
        cJxGamePlayers::setLocalPlayer(1);
        savedSide = attributeMap::mapSide;
        // The side is a static shared with other tests, hence the saved value. With 256 here, a
        // contact at 255.8 counts as the map's edge.
        attributeMap::mapSide = 256;
        GAME_STATE = GAME_RUNNING;
        netCError::setNetERRORS_BEFORE_FLUSH(1);
        gameClock.init();
        gameClock.update(false);
        shooter = std::make_unique<victim>(red, kTank, "shooter", objpos(200, 0, 200));
        // Cleared last, so that nothing noted during the setting up shows in a test's journal.
        jxtest::clearJournal();
    }
    void TearDown() override {
        // The objects go first, while the map they were filed in and the players that own them
        // still exist.
        shots.clear();
        victims.clear();
        shooter.reset();
        attributeMap::mapSide = savedSide;
        delete theObjectMap;
        theObjectMap = nullptr;
        jxtest::clearPlayersTable();
    }

    // The fixture owns the victim. The pointer stays good when the vector grows, since only the
    // unique_ptr moves, but it ends with victims.clear().
    victim* make(player* owner, int type, const char* label, objpos at) {
        victims.push_back(std::make_unique<victim>(owner, type, label, at));
        return victims.back().get();
    }
    // A shot of the type and weapon fired by the shooter, at the position.
    template <class T = genericBullet> T* fire(int32_t type, int weapon, objpos at) {
        // T picks the class under test, such as mineBullet or sniperBullet, while the shots list
        // owns it as a genericBullet. The pointer handed back is good until shots.clear().
        auto s = std::make_unique<T>(shooter.get(), type, weapon);
        T* raw = s.get();
        // The tests' shots have no model, which spends a shot at once: they stay unspent here.
        raw->spent = 0;
        raw->position = at;
        raw->centre = at;
        // Filed only once the position is set, so that radius queries find the shot where it
        // stands. The mine chain depends on this.
        theObjectMap->move(raw);
        shots.push_back(std::move(s));
        return raw;
    }
    // Writes to the shared table, which TearDown does not put back, so a test sets the figures it
    // relies on itself. The radius given here is twice the blast's reach: 6 makes a blast of
    // radius 3. The default limits let the damage fade from full at the centre to nothing at the
    // rim.
    static void tune(int32_t type, int weapon, float damage, float radius, float upper = 1.0f,
                     float lower = 0.0f) {
        objectInfo* info = objectInfoTable[type];
        info->setDamage(damage, weapon);
        info->setShotDamageRadius(radius, weapon);
        info->setShotDamageRadiusUpperLimit(upper, weapon);
        info->setShotDamageRadiusLowerLimit(lower, weapon);
    }

    player* neutral = nullptr;
    player* red = nullptr;
    player* blue = nullptr;
    int32_t savedSide = 0;
    std::unique_ptr<victim> shooter;
    std::vector<std::unique_ptr<victim>> victims;
    std::vector<std::unique_ptr<genericBullet>> shots;
};

// ---- the splash ----------------------------------------------------------------------------

TEST_F(hits, TheSplashGivesTheUpperMultiplierAtTheCentreAndNothingFromTheRimOutward) {
    // Radius 4 between multipliers 2 and 0.5, damage 10: the amount is U - (d/r)^2 (U - L).
    struct Case {
        // At 3.9 the square of 3.9/4 is 0.950625. Times 1.5 and taken from 2 that leaves
        // 0.5740625, and times the damage of 10 it is 5.740625. At 4.0 the formula would still
        // give 5, but the rim itself is out of reach, so no call is expected at all.
        float dx;
        float noShot; // the amount without a shot: times the damage
        bool reached;
    } cases[] = {{0.0f, 20.0f, true},
                 {2.0f, 16.25f, true},
                 {3.9f, 5.740625f, true},
                 {4.0f, 0.0f, false},
                 {5.0f, 0.0f, false}};
    for (const Case& c : cases) {
        jxtest::clearJournal();
        make(blue, kTank, "v", objpos(100 + c.dx, 0, 100));
        applySplashDamage(nullptr, nullptr, objpos(100, 0, 100), 4.0f, 2.0f, 0.5f, 10.0f);
        const std::vector<std::string> taken = jxtest::journalOf("takeDamage");
        // An assertion that ends the test, because the lines below read the first entry.
        ASSERT_EQ(taken.size(), c.reached ? 1u : 0u) << c.dx;
        if (c.reached) {
            const float amount = std::stof(taken[0].substr(std::string("takeDamage v ").size()));
            // The tolerance covers the digits lost when the amount was printed as text.
            EXPECT_NEAR(amount, c.noShot, 1e-4) << c.dx;
        }
        // Without this the victims of earlier cases would still stand in reach of the next blast
        // and add entries of their own.
        victims.clear();
    }
    // With a shot the multiplier is the amount: the victim scales the shot's own damage.
    tune(kShell, 0, 8.0f, 0.0f);
    // The damage of 10 passed to the splash below must not count once a shot is given: 8 times 2
    // makes 16, where the argument would have made 20.
    genericBullet* s = fire(kShell, 0, objpos(50, 0, 50));
    make(blue, kTank, "centre", objpos(50, 0, 50));
    jxtest::clearJournal();
    applySplashDamage(s, nullptr, objpos(50, 0, 50), 4.0f, 2.0f, 0.5f, 10.0f);
    EXPECT_EQ(jxtest::journalOf("takeDamage"), std::vector<std::string>{"takeDamage centre 16"});
}

TEST_F(hits, TheSplashSparesTheGivenObjectTheFlagAndTheKilledAndNothingUnderCeaseFire) {
    // The four stand at most 1.42 from the centre of a blast of radius 3, so distance spares none
    // of them. Equal limits of 1 take out the falloff, which leaves the plain 5 for the one that
    // is hit.
    victim* spared = make(blue, kTank, "spared", objpos(10, 0, 10));
    victim* flag = make(blue, game_object::kFlagType, "flag", objpos(10, 0, 11));
    victim* killed = make(blue, kTank, "killed", objpos(11, 0, 10));
    killed->flags |= game_object::kKilledFlag;
    make(red, kTank, "friend", objpos(11, 0, 11));
    applySplashDamage(nullptr, spared, objpos(10, 0, 10), 3.0f, 1.0f, 1.0f, 5.0f);
    // Friend and foe alike: the blast has no owner.
    EXPECT_EQ(jxtest::journalOf("takeDamage"), std::vector<std::string>{"takeDamage friend 5"});
    (void)flag;

    ceaseFire = 1;
    jxtest::clearJournal();
    // Laid at the very centre of the blast, where it would be set off if cease-fire stopped only
    // the damage to units and not the chain.
    auto* mine = fire<mineBullet>(kLandMine, 2, objpos(10, 0, 10));
    applySplashDamage(nullptr, nullptr, objpos(10, 0, 10), 3.0f, 1.0f, 1.0f, 5.0f);
    EXPECT_TRUE(jxtest::journalOf("takeDamage").empty());
    EXPECT_EQ(mine->spent, 0) << "no chain either";
}

TEST_F(hits, ASurvivorCallingForHelpMidBlastDoesNotCutTheBlastShort) {
    std::vector<victim*> inRange;
    // They stand at 30, 30.5, 31 and 31.5, well inside the blast's radius of 5, so a missing entry
    // can only mean that the walk was cut short.
    for (int i = 0; i < 4; ++i)
        inRange.push_back(make(blue, kTank, std::string("v").append(std::to_string(i)).c_str(),
                               objpos(30.0f + float(i) * 0.5f, 0, 30)));
    // Each victim looks for help around itself while the blast is still going.
    int helpers = 0;
    for (victim* v : inRange)
        v->onDamage = [&helpers](victim& self) {
            // The query's state lives in the object map itself, as nextInRadius takes no handle.
            // Running this one to its end would ruin a blast that was still stepping through a
            // query of its own, so the blast has to keep its victims apart from it.
            theObjectMap->beginRadiusQuery(self.position, 20.0f, OBJMAP_COMMAND);
            float d2 = 0.0f;
            while (theObjectMap->nextInRadius(&d2))
                ++helpers;
        };
    applySplashDamage(nullptr, nullptr, objpos(30, 0, 30), 5.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(jxtest::journalOf("takeDamage").size(), 4u);
    // Guards the test itself: with no helper found, the nested queries would have proved nothing.
    EXPECT_GT(helpers, 0);
}

TEST_F(hits, ABlastSetsOffTheMinesInReachOnTheirNextUpdateAndTheyChain) {
    tune(kLandMine, 2, 50.0f, 6.0f); // blast radius 3
    auto* first = fire<mineBullet>(kLandMine, 2, objpos(60, 0, 60));
    auto* near = fire<mineBullet>(kLandMine, 2, objpos(62, 0, 60));
    auto* far = fire<mineBullet>(kLandMine, 2, objpos(64.5f, 0, 60));
    // Only marks the mine. The blast comes from the update that finds it spent.
    first->markSpent();
    EXPECT_EQ(first->update(), 1) << "a spent mine blasts and goes";
    // The blast marks the neighbour but does not blow it up on the spot, so a chain moves on by
    // one mine per update and does not recurse.
    EXPECT_EQ(near->spent, 1);
    EXPECT_EQ(far->spent, 0) << "4.5 away: beyond the first blast";
    EXPECT_EQ(near->update(), 1);
    EXPECT_EQ(far->spent, 1) << "2.5 from the second mine";
}

// ---- the collision callback ----------------------------------------------------------------

TEST_F(hits, AHitDamagesTheVictimOnceAndTheBlastThatFollowsSparesIt) {
    // Equal limits keep the blast at full strength over its radius of 4. With a lower limit of 0
    // the neighbour, 1 away, would take 30 times 15/16, or 28.125.
    tune(kShell, 0, 30.0f, 8.0f, 1.0f, 1.0f);
    genericBullet* s = fire(kShell, 0, objpos(80, 0, 80));
    victim* hitOne = make(blue, kTank, "hit", objpos(80, 0, 80));
    make(blue, kTank, "beside", objpos(81, 0, 80));
    // The callback is given nodes only, so both sides of a contact need a model.
    model shotModel(*s, oxCVector3d(80, 0, 80));
    model victimModel(*hitOne, oxCVector3d(80, 0, 80));
    shotCollisionHandler(oxNodeCollisionMessage(), &shotModel.node, &victimModel.node);
    // The order matters too: the direct hit is noted first and the blast second. The victim stands
    // at the blast's centre, so a second entry for it would mean that it was not spared.
    EXPECT_EQ(jxtest::journalOf("takeDamage"),
              (std::vector<std::string>{"takeDamage hit 30", "takeDamage beside 30"}));
    EXPECT_TRUE(s->flags & game_object::kDeadFlag);
    EXPECT_TRUE(shotModel.node.getOption(OX_NODE_HIDDEN));
    // The shot keeps both the node it met and its victim's handle.
    EXPECT_EQ(s->hitNode, &victimModel.node);
    EXPECT_EQ(s->targetHandle, hitOne->handleRecord.handle);
    // A second contact of the same shot does nothing.
    jxtest::clearJournal();
    shotCollisionHandler(oxNodeCollisionMessage(), &shotModel.node, &victimModel.node);
    EXPECT_TRUE(jxtest::journalOf("takeDamage").empty());
}

TEST_F(hits, AShotTouchingItsOwnShooterFliesOn) {
    // A radius of 0 leaves out the blast, so an entry in the journal can only come from a direct
    // hit.
    tune(kShell, 0, 30.0f, 0.0f);
    genericBullet* s = fire(kShell, 0, objpos(200, 0, 200));
    model shotModel(*s, oxCVector3d(200, 0, 200));
    model shooterModel(*shooter, oxCVector3d(200, 0, 200));
    shotCollisionHandler(oxNodeCollisionMessage(), &shotModel.node, &shooterModel.node);
    EXPECT_TRUE(jxtest::journalOf("takeDamage").empty());
    // The contact must leave no trace on the shot. A dead flag or a recorded node here would keep
    // it from hitting what it meets next.
    EXPECT_FALSE(s->flags & game_object::kDeadFlag);
    EXPECT_EQ(s->hitNode, nullptr);
    // Out of its shooter, the same shot still hits the next object it meets.
    victim* next = make(blue, kTank, "next", objpos(201, 0, 200));
    model nextModel(*next, oxCVector3d(201, 0, 200));
    shotCollisionHandler(oxNodeCollisionMessage(), &shotModel.node, &nextModel.node);
    EXPECT_EQ(jxtest::journalOf("takeDamage"), (std::vector<std::string>{"takeDamage next 30"}));
    EXPECT_TRUE(s->flags & game_object::kDeadFlag);
}

TEST_F(hits, TheLaserPassesThreeUnitsAtFullHalfAndAQuarterAndStopsAtABuilding) {
    tune(kLaser, 0, 40.0f, 0.0f);
    genericBullet* laser = fire(kLaser, 0, objpos(20, 0, 20));
    model laserModel(*laser, oxCVector3d(20, 0, 20));
    // Held by pointer, because each object's node field points into its model and would dangle if
    // the growing vector moved the models.
    std::vector<std::unique_ptr<model>> models;
    for (const char* name : {"u1", "u2", "u3"})
        models.push_back(std::make_unique<model>(*make(blue, kTank, name, objpos(20, 0, 20))));
    models.push_back(std::make_unique<model>(*make(blue, kTower, "b", objpos(20, 0, 20))));
    models.push_back(std::make_unique<model>(*make(blue, kTank, "after", objpos(20, 0, 20))));
    // The contacts arrive in list order. Each unit passed halves what is left, 40, 20, 10, so the
    // tower takes 5 and ends the shot, and the unit behind it gets nothing.
    for (auto& m : models)
        shotCollisionHandler(oxNodeCollisionMessage(), &laserModel.node, &m->node);
    EXPECT_EQ(jxtest::journalOf("takeDamage"),
              (std::vector<std::string>{"takeDamage u1 40", "takeDamage u2 20", "takeDamage u3 10",
                                        "takeDamage b 5"}));
    EXPECT_TRUE(laser->flags & game_object::kDeadFlag);
}

TEST_F(hits, ShieldsStopEnemyShotsCrossingEitherWayButNeverTheirOwnersShots) {
    // The shield's centre: its object's model, here at the origin; size 10 reaches 9.
    victim* owner = make(blue, kTower, "owner", objpos(0, 0, 0));
    model ownerModel(*owner);
    owner->addShield(10.0f, 500.0f);
    owner->shield->strength = 500.0f;
    // Marks the contact as one with the shield and not with the owner's body, which stands at the
    // same node.
    ownerModel.node.setCollisionTargetMask(shield::kTargetMask);
    // A stopped shot costs the shield the maxHealth of its type, not its damage. The two stops
    // among the cases take the strength from 500 to 465 and then to 430.
    objectInfoTable[kShell]->maxHealth = 35.0f;
    struct Case {
        player* side;
        float before, now; // distances from the centre along x
        bool stops;
    } cases[] = {
        {red, 12.0f, 8.0f, true},   // in from outside
        {red, 3.0f, 9.5f, true},    // out from inside
        {red, 12.0f, 10.0f, false}, // outside all along
        {red, 2.0f, 5.0f, false},   // inside all along
        {blue, 12.0f, 8.0f, false}, // the owner's own
    };
    float strength = 500.0f;
    for (const Case& c : cases) {
        // The shooter changes sides before firing and the shot's own owner is set as well, so the
        // two agree on whose shot it is.
        shooter->owner = c.side;
        genericBullet* s = fire(kShell, 0, objpos(c.now, 0, 0));
        s->owner = c.side;
        s->flightLine.moving = 1;
        // The crossing is judged from the previous position to the present one against the reach
        // of 9: 12 to 8 and 3 to 9.5 pass it, while 12 to 10 and 2 to 5 stay on one side.
        s->previousPosition[0] = c.before;
        model shotModel(*s, oxCVector3d(c.now, 0, 0));
        jxtest::clearJournal();
        shotCollisionHandler(oxNodeCollisionMessage(), &shotModel.node, &ownerModel.node);
        // A stop at the shield shows in the flight line alone. The callback does not mark the shot
        // dead, as the last check of the loop confirms.
        EXPECT_EQ(!s->flightLine.isMoving(), c.stops) << c.before << " " << c.now;
        if (c.stops)
            strength -= 35.0f;
        EXPECT_EQ(owner->shield->strength, strength) << c.before << " " << c.now;
        EXPECT_TRUE(jxtest::journalOf("takeDamage").empty())
            << "the shield takes it, not the owner";
        EXPECT_EQ(s->flags & game_object::kDeadFlag, 0u);
    }
    shooter->owner = red;
}

TEST_F(hits, TheSniperEitherNeutralisesASnipableEnemyVehicleOrDamagesIt) {
    objectInfoTable[kTank]->setSnipable(true);
    // The tower is made snipable as well, so that in its case only its not being a vehicle can
    // save it from being neutralised.
    objectInfoTable[kTower]->setSnipable(true);
    tune(kSniperShot, 0, 12.0f, 0.0f);
    struct Case {
        int chance; // percent, the sniper bullet's weapon 0 timeout
        int type;
        // Null stands for blue, the ordinary enemy.
        player* owner;
        bool neutralised;
    } cases[] = {{100, kTank, nullptr, true},
                 {0, kTank, nullptr, false},
                 {100, kTower, nullptr, false}, // not a vehicle
                 {100, kTank, neutral, false}};
    for (const Case& c : cases) {
        // At 100 and 0 percent the draw cannot go the other way, so the outcomes do not hang on
        // the seed.
        objectInfoTable[kSniperShot]->setTimeout(c.chance, 0);
        gameRandom.setSeed(12345);
        victim* v = make(c.owner ? c.owner : blue, c.type, "v", objpos(5, 0, 5));
        auto* s = fire<sniperBullet>(kSniperShot, 0, objpos(5, 0, 5));
        {
            // The inner scope ends the models before victims.clear(), since a model's destructor
            // writes to its object.
            model shotModel(*s), victimModel(*v);
            jxtest::clearJournal();
            shotCollisionHandler(oxNodeCollisionMessage(), &shotModel.node, &victimModel.node);
        }
        EXPECT_EQ(jxtest::journalOf("makeNeutral").size(), c.neutralised ? 1u : 0u) << c.type;
        // Exactly one of the two happens: a shot that does not neutralise falls back to plain
        // damage. It is used up either way.
        EXPECT_EQ(jxtest::journalOf("takeDamage").size(), c.neutralised ? 0u : 1u) << c.type;
        EXPECT_TRUE(s->flags & game_object::kDeadFlag);
        victims.clear();
    }
}

TEST_F(hits, MinesSpareTheirLayersKindsAndTheGroundCountsOnlyAtTheMapsEdge) {
    struct Case {
        int32_t shotType;
        int weapon;
        int victimType;
        objpos at;
        bool damages;
        // Sparing a victim and ignoring a contact differ. A mine touched by its layer's kind does
        // no harm and lives on but still records the node, while ground met inside the map leaves
        // nothing on the shot.
        bool keepsHitNode;
    } cases[] = {
        {kLandMine, 2, kExpert, {40, 0, 40}, false, true},
        {kLandMine, 2, kTank, {40, 0, 40}, true, true},
        {kSeaMine, 1, kCruiser, {40, 0, 40}, false, true},
        {kSeaMine, 1, kExpert, {40, 0, 40}, true, true},
        // The ground: inside the map the shot's own height test sees it.
        {kShell, 0, 0, {40, 0, 40}, false, false},
        {kShell, 0, 0, {255.8f, 0, 40}, true, true},
        {kShell, 0, 0, {40, 0, 255.7f}, true, true},
    };
    for (const Case& c : cases) {
        tune(c.shotType, c.weapon, 9.0f, 0.0f);
        victim* v = make(blue, c.victimType, "v", c.at);
        // Mines need their own class here, because the choice of whom to spare is tested through
        // the same callback that shells go through.
        genericBullet* s = c.shotType == kShell ? fire(c.shotType, c.weapon, c.at)
                                                : fire<mineBullet>(c.shotType, c.weapon, c.at);
        {
            model shotModel(*s, oxCVector3d(c.at.x, c.at.y, c.at.z)), victimModel(*v);
            jxtest::clearJournal();
            shotCollisionHandler(oxNodeCollisionMessage(), &shotModel.node, &victimModel.node);
            EXPECT_EQ(s->hitNode != nullptr, c.keepsHitNode) << c.shotType << " " << c.at.x;
            // The node belongs to a model that dies with this scope, so the shot must not be left
            // pointing at it.
            s->hitNode = nullptr;
        }
        EXPECT_EQ(jxtest::journalOf("takeDamage").size(), c.damages ? 1u : 0u)
            << c.shotType << " " << c.victimType << " " << c.at.x;
        // A contact without damage must leave the shot alive, whether it was a spared victim or
        // ground inside the map.
        EXPECT_EQ((s->flags & game_object::kDeadFlag) != 0, c.damages) << c.at.x;
        victims.clear();
        shots.clear();
    }
}

TEST_F(hits, PickupsAreCollectedByCommandObjectsAndWallsLetOnlyTheirOwnShotsStop) {
    // A command object takes a pickup with its effect; anything else uses a pickup up without
    // one and leaves a mission object lying.
    powerup taken(objpos(1, 0, 1), kPickup, neutral), usedUp(objpos(1, 0, 1), kPickup, neutral);
    powerup missionObject(objpos(1, 0, 1), kMissionObject, neutral);
    victim collector(red, kTank, "collector", objpos(1, 0, 1));
    victim ground(neutral, 0, "ground", objpos(1, 0, 1));
    model takenModel(taken), usedUpModel(usedUp), missionModel(missionObject);
    model collectorModel(collector), groundModel(ground);
    for (model* m : {&takenModel, &usedUpModel, &missionModel})
        m->node.setCollisionObjectMask(powerup::kCollisionMask);
    shotCollisionHandler(oxNodeCollisionMessage(), &takenModel.node, &collectorModel.node);
    shotCollisionHandler(oxNodeCollisionMessage(), &usedUpModel.node, &groundModel.node);
    shotCollisionHandler(oxNodeCollisionMessage(), &missionModel.node, &groundModel.node);
    EXPECT_TRUE(taken.collected);
    EXPECT_EQ(taken.effectBits, powerup::kHealthGold);
    EXPECT_EQ(taken.collectorHandle, collector.handleRecord.handle);
    EXPECT_TRUE(usedUp.collected);
    // Being collected is not enough to tell the two apart: a pickup used up by the ground is
    // marked collected too, but carries no effect.
    EXPECT_EQ(usedUp.effectBits, 0);
    EXPECT_FALSE(missionObject.collected);

    // A contact off the wall's body is none; on it, a shot of the wall's owner without a blast
    // radius stops without harm, any other hits.
    victim* piece = make(red, kWall, "wall", objpos(2, 0, 2));
    model wallModel(*piece);
    // The radius must be 0 here, since a shot of the wall's owner stops without harm only when it
    // has no blast.
    tune(kShell, 0, 6.0f, 0.0f);
    struct Case {
        bool onWall;
        player* side;
        bool hits;
    } cases[] = {{false, blue, false}, {true, red, false}, {true, blue, true}};
    for (const Case& c : cases) {
        genericBullet* s = fire(kShell, 0, objpos(2, 0, 2));
        s->owner = c.side;
        // Set moving by hand, so that a stop at the wall can be told from a shot that stood still
        // all along.
        s->flightLine.moving = 1;
        // The wall's model stands unturned and unscaled at the origin: its body reaches 1.25
        // across and 1.15 along.
        model shotModel(*s, c.onWall ? oxCVector3d(1.2f, 0, 1.1f) : oxCVector3d(1.3f, 0, 0));
        jxtest::clearJournal();
        shotCollisionHandler(oxNodeCollisionMessage(), &shotModel.node, &wallModel.node);
        EXPECT_EQ(jxtest::journalOf("takeDamage").size(), c.hits ? 1u : 0u) << c.onWall;
        // Only the owner's own shot has its flight stopped. The enemy's shot does its damage with
        // the flight line still moving.
        EXPECT_EQ(s->flightLine.isMoving(), c.onWall && c.side == red ? false : true) << c.onWall;
        // A wall records the very node it was hit on.
        EXPECT_EQ(s->hitNode, c.hits ? &wallModel.node : nullptr);
    }
}

// ---- blast marks ------------------------------------------------------------------------------

TEST_F(hits, BlastMarksNumberTwiceTheRadiusSquaredWithinTheRadiusTaggedFromAFifthUp) {
    genericBullet* s = fire(kShell, 0, objpos(70, 0, 70));
    struct Case {
        // The count is the square of twice the radius, cut to a whole number and held within 1 to
        // 40. For 1.3 that is 2.6 squared, 6.76, so 6 marks; 0.1 would give none and is raised to
        // 1; 10 would give 400 and is capped.
        float r;
        size_t count;
        int32_t tag;
    } cases[] = {{0.1f, 1, 0},
                 {0.5f, 1, kShell},
                 {1.3f, 6, kShell},
                 {2.0f, 16, kShell},
                 {10.0f, 40, kShell}};
    for (const Case& c : cases) {
        clearBlastMarks();
        const int gameplay = gameRandom.getSeed();
        s->scatterBlastMarks(c.r);
        // A draw from gameRandom for something that is only seen would shift the gameplay draws
        // that follow.
        EXPECT_EQ(gameRandom.getSeed(), gameplay) << "marks only show";
        ASSERT_EQ(blastMarks().size(), c.count) << c.r;
        for (const blastMark& m : blastMarks()) {
            // The small factor allows for rounding on marks that land right at the rim.
            EXPECT_LE(std::hypot(m.x - 70.0f, m.z - 70.0f), c.r * 1.0001f) << c.r;
            EXPECT_EQ(m.tag, c.tag) << c.r;
        }
    }
}

TEST_F(hits, EachBlastMarkLaysAFadingScorchOnTheGroundSizedByTheBlast) {
    // Fired before the engine exists: the shot has no model of its own.
    genericBullet* s = fire(kShell, 0, objpos(70, 0, 70));
    C3dEngine engine;
    jxtest::stagedEffectModels models(engine);
    auto* ground = new oxCMap;
    ASSERT_TRUE(ground->setGridDim(128, false));
    engine.scene->addChild(ground);
    engine.scene->update();
    engine.map = ground;
    loadSharedTextures(engine.scene);
    ASSERT_NE(getSharedTexture(1), nullptr);
    // Half the decal's side: 0.15 of the radius, within 0.05..0.4.
    const struct {
        // For 0.1 the share is 0.015, raised to 0.05; for 2 it is 0.3 as it stands; for 10 it is
        // 1.5, held to 0.4.
        float r;
        int count;
        float halfSide;
    } cases[] = {{0.1f, 1, 0.05f}, {2.0f, 16, 0.3f}, {10.0f, 40, 0.4f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.r);
        clearBlastMarks();
        // Marks and decals are emptied together, as the loop below pairs them by index.
        ground->clearDetails();
        s->scatterBlastMarks(c.r);
        ASSERT_EQ(ground->getNumDetails(), c.count);
        ASSERT_EQ(blastMarks().size(), size_t(c.count));
        // The map puts a decal in front of the others of its texture: the newest mark first.
        for (int i = 0; i < c.count; ++i) {
            // With 16 marks, mark 0 is therefore decal 15 and mark 15 is decal 0.
            const oxCMapDetailRecord* d = ground->getDetail(c.count - 1 - i);
            const blastMark& m = blastMarks()[size_t(i)];
            EXPECT_EQ(d->texture, getSharedTexture(1));
            EXPECT_EQ(d->type, OX_DETAIL_TIMED);
            // Centred on its mark, corner0 half a diagonal away.
            const float cx = 0.5f * (d->corner1.x + d->corner2.x);
            const float cz = 0.5f * (d->corner1.z + d->corner2.z);
            EXPECT_NEAR(cx, m.x, 1e-3f);
            EXPECT_NEAR(cz, m.z, 1e-3f);
            EXPECT_NEAR(std::hypot(d->corner0.x - cx, d->corner0.z - cz),
                        c.halfSide * std::sqrt(2.0f), 1e-3f);
        }
    }
    // Without a terrain the marks are kept all the same.
    ground->unlink();
    engine.scene->update();
    engine.map = nullptr;
    clearBlastMarks();
    s->scatterBlastMarks(2.0f);
    EXPECT_EQ(blastMarks().size(), 16u);
    // Still the 40 of the last case: the marks made without a terrain laid no decals on the old
    // one.
    EXPECT_EQ(ground->getNumDetails(), 40);
    delete ground;
}

// ---- mines ------------------------------------------------------------------------------------

TEST_F(hits, AMineChecksInItsCellsFrameAndOnlyItsQuerysFirstObject) {
    tune(kLandMine, 2, 50.0f, 4.0f);
    tune(kSeaMine, 1, 50.0f, 4.0f);
    struct Case {
        int32_t type;
        int weapon;
        // The order of filing is part of the case. In the last one an enemy is in reach too, but
        // the mine looks only at the friend that the query gives first.
        std::vector<std::pair<player*, int>> comers; // in filing order
        bool goesOff;
    } cases[] = {
        {kLandMine, 2, {{red, kTank}}, true},
        {kLandMine, 2, {{blue, kTank}}, false}, // the mine's owner's own
        {kLandMine, 2, {{red, kExpert}}, false},
        {kSeaMine, 1, {{red, kCruiser}}, false},
        {kSeaMine, 1, {{red, kExpert}}, true},
        {kLandMine, 2, {{blue, kTank}, {red, kTank}}, false}, // a friend comes first
    };
    for (const Case& c : cases) {
        shooter->owner = blue;
        mineBullet* mine = c.type == kSeaMine ? fire<seaMineBullet>(c.type, c.weapon, {90, 0, 93})
                                              : fire<mineBullet>(c.type, c.weapon, {90, 0, 93});
        mine->owner = blue;
        for (const auto& [side, type] : c.comers)
            make(side, type, "comer", objpos(91, 0, 93));
        // The mine's cell gives phase (90 + 93) mod 16 = 7: it looks in frames 9, 25, ...
        EXPECT_EQ(mineCheckPhase(mine->position), 7);
        // Stops one frame short of the mine's turn. With phase 7 that is a frame such as 8, where
        // 8 + 7 is 15; the next, 9, makes 16 and so 0 modulo 16.
        while ((gameClock.getFrameCount() + 7) % 16 != 15)
            gameClock.update(false);
        mine->update();
        EXPECT_EQ(mine->spent, 0) << "not its frame";
        gameClock.update(false);
        mine->update();
        // Going off only marks the mine here; the blast would follow on its next update.
        EXPECT_EQ(mine->spent, c.goesOff ? 1 : 0) << c.type << " " << c.comers.size();
        victims.clear();
        shots.clear();
    }
    shooter->owner = red;
}

TEST_F(hits, AnEnemyMineIsShownHalfSeenForTheFramesItIsRevealedOnly) {
    shooter->owner = blue;
    auto* mine = fire<mineBullet>(kLandMine, 2, objpos(7, 0, 7));
    mine->owner = blue;
    model mineModel(*mine);
    // Hidden by hand, so that the update has something to undo.
    mineModel.node.setOption(OX_NODE_HIDDEN);
    mine->reveal();
    EXPECT_EQ(mine->update(), 0);
    EXPECT_EQ(mine->shown, 1);
    EXPECT_FALSE(mineModel.node.getOption(OX_NODE_HIDDEN));
    EXPECT_FLOAT_EQ(mine->nodeAlpha(), 0.5f);
    // The update uses the reveal up. A mine stays in sight only while it is revealed anew before
    // each update, and the second update below hides it again.
    EXPECT_EQ(mine->revealed, 0);
    EXPECT_TRUE(mine->flags & game_object::kKeptFlag);
    mine->update();
    EXPECT_EQ(mine->shown, 0);
    EXPECT_TRUE(mineModel.node.getOption(OX_NODE_HIDDEN));
    // The local player's own mines are never hidden or shown by this.
    mine->owner = red;
    mine->reveal();
    mine->update();
    EXPECT_EQ(mine->shown, 0);
    shooter->owner = red;
}

TEST_F(hits, AMineSavesWhetherItIsRevealedAndShownAndChecksTheBytes) {
    auto* mine = fire<seaMineBullet>(kSeaMine, 1, objpos(7, 0, 7));
    mine->shown = 1;
    poCArchive out;
    out.openMemory();
    // Saved through a pointer to the base class, so the archive itself has to record which class
    // to build. The dynamic_cast after loading checks that it did.
    mineBullet* written = mine;
    written->owner = nullptr;
    out.serialize(written, false);
    ASSERT_TRUE(out.close());
    const std::vector<unsigned char> bytes = out.getBytes();
    poCArchive in;
    ASSERT_TRUE(in.openMemory(bytes.data(), bytes.size()));
    mineBullet* back = nullptr;
    ASSERT_TRUE(in.serialize(back, true)) << in.getError();
    ASSERT_NE(dynamic_cast<seaMineBullet*>(back), nullptr);
    // Takes the loaded mine over from the archive, which is why the test deletes it at the end.
    ASSERT_TRUE(in.claim(back));
    EXPECT_EQ(back->shown, 1);
    EXPECT_EQ(back->revealed, 0);
    EXPECT_EQ(back->weaponIndex, 1);
    delete back;
}

// ---- impact effects ---------------------------------------------------------------------------

TEST_F(hits, TheImpactShowsAnEffectByShotTypeAndWhetherItDamagedACommandObject) {
    C3dEngine engine;
    jxtest::stagedEffectModels models(engine);
    victim* target = make(blue, kTank, "target", objpos(3, 0, 3));
    struct Case {
        int32_t type;
        bool damagedSomething;
        bool explosion;           // else a hit emitter
        std::set<std::string> of; // the models it may be
    } cases[] = {
        {kShell, true, false, {"w_hit_smallemit"}},
        {kShell, false, false, {"w_hit_emitb"}},
        {kLandMine, false, true, {"w_hit_groundshell", "w_hit_groundshellb", "w_hit_groundshellc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Both lists are shared and may hold effects from an earlier case, so they are emptied to
        // let the counts below speak for this shot alone.
        explodersInFlight().count = 0;
        hitEmittersInFlight().count = 0;
        // Built here and not through fire(), because the effect starts when the shot is destroyed
        // and the test has to choose that moment.
        auto s = std::make_unique<genericBullet>(shooter.get(), c.type, 0);
        // Marks the node as a pooled one, so the shot hands it to the deferred returns and does
        // not destroy it. The test can then compare it and delete it itself.
        s->pooledModel = 1;
        auto* n = new oxCGroup;
        s->node = n;
        if (c.damagedSomething)
            s->targetHandle = target->handleRecord.handle;
        s.reset();
        oxCList<oxCNode*>& started = c.explosion ? explodersInFlight() : hitEmittersInFlight();
        // The sum shows that the other list stayed empty, and the next check that the effect went
        // to the expected one.
        EXPECT_EQ(explodersInFlight().count + hitEmittersInFlight().count, 1);
        ASSERT_EQ(started.count, 1);
        // A set, since the ground blast may pick one of three models.
        EXPECT_EQ(c.of.count(jxtest::baseNameOf(started[0])), 1u)
            << started[0]->getName().getString();
        // The node went to the returns after the frame.
        oxCList<oxCNode*>& returned = deferredReturns();
        ASSERT_GT(returned.count, 0);
        EXPECT_EQ(returned[returned.count - 1], n);
        delete n;
        // The list still names the node just deleted, so it is emptied before anything can read
        // it.
        returned.count = 0;
    }
}

} // namespace
