// The shots over the real model cache on the game clock's fixed 66 ms frames: the class and
// model of each type, damage and difficulty, scatter and spread against an independent draw of
// the gameplay generator, the flight models against independent computations, detonation, the
// lead aim against the closed-form intercept, and the archive forms.
#include "buildings/alife.h"
#include "buildings/antimissilegun.h"
#include "buildings/effectmodels.h"
#include "buildings/terrfeat.h"
#include "catalogue/objinfo.h"
#include "neterror.h"
#include "oxdummy.h"
#include "oxfile.h"
#include "oxkeywords.h"
#include "oxrandom.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/modelcache.h"
#include "tests/support/frontend.h"
#include "tests/support/journal.h"
#include "tests/support/playertable.h"
#include "tests/support/stagedeffects.h"
#include "tests/support/testsob.h"
#include "tests/support/worldarchive.h"
#include "units/disrupteffect.h"
#include "units/sambullet.h"
#include "units/shockv.h"
#include "world/combat.h"
#include "world/objecthandler.h"
#include "world/objectmap.h"
#include "world/shot.h"
#include "world/shothit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

constexpr int kTank = 12;
// A unit type without a model in the tests.
constexpr int kBare = 13;
constexpr int kRobot = 2;
constexpr int64_t kFrame = tiCGameTime::kFixedFrame;
constexpr double kRadians = 3.14159265358979323846 / 180.0;

// The model slots the shots use, each with a file of its own so that a node names its slot.
const std::map<int, const char*> kSlots = {
    {76, "landmine.oxs"},  {95, "laserbolt.oxs"}, {249, "detpack.oxs"}, {250, "dpak.oxs"},
    {252, "grenadei.oxs"}, {254, "qaba.oxs"},     {255, "rocket.oxs"},  {256, "shellround.oxs"},
    {257, "missile.oxs"},  {258, "torpedo.oxs"},  {259, "plasma.oxs"},  {260, "robotlaser.oxs"},
    {263, "bomblet.oxs"},  {265, "grenade.oxs"},  {266, "polaris.oxs"}, {268, "seamine.oxs"},
    {kTank, "htank.oxs"}};

// An armed unit standing where it is put, firing the combat component's weapon type.
class shooterUnit : public jxtest::testSob {
  public:
    shooterUnit(player* owner, int type, objpos at) : testSob(owner, type) {
        if (this->owner)
            this->owner->storeObject(this);
        position = at;
        centre = at;
        if (node)
            node->setTranslation(oxCVector3d(at.x, at.y, at.z), OX_TRANSFORM_SET);
        auto* c = new ::combat;
        c->attachTo(this);
    }
};

class shots : public jxtest::FrontEndTest {
  protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        armBlastWatch();
        engine = the3dEngine;
        ASSERT_NE(engine, nullptr);
        oxCFile::addPath((std::string(JX_STAGE_DIR) + "/Symbols").c_str());
        oxCFile::addPath((std::string(JX_STAGE_DIR) + "/GfxData/Common/oxModels").c_str());
        ASSERT_TRUE(oxLoadKeywords());
        for (const auto& [slot, file] : kSlots) {
            preloadRecord r{slot, {}};
            std::strncpy(r.file, file, sizeof r.file - 1);
            ASSERT_TRUE(engine->loadModelSlot(r, true)) << slot;
        }
        engine->gridSize[0] = 256;
        theObjectMap = new ObjectMap(16, 256.0f);
        theObjectHandler = new jxCObjectHandler();
        neutral = cJxGamePlayers::addPlayer(0, 0, 8);
        red = cJxGamePlayers::addPlayer(1, 0, 2);
        blue = cJxGamePlayers::addPlayer(2, 0, 5);
        cJxGamePlayers::setLocalPlayer(1);
        GAME_STATE = GAME_RUNNING;
        netCError::setNetERRORS_BEFORE_FLUSH(1); // the fixed 66 ms frame
        gameClock.init();
        gameClock.update(false);
        gameRandom.setSeed(12345);
        jxtest::clearJournal();
    }
    void TearDown() override {
        delete theObjectHandler;
        theObjectHandler = nullptr;
        units.clear();
        delete theObjectMap;
        theObjectMap = nullptr;
        jxtest::clearPlayersTable();
        engine->gridSize[0] = 64;
        FrontEndTest::TearDown();
    }

    shooterUnit* unitAt(objpos at, int weaponType, player* owner = nullptr, int type = kBare) {
        units.push_back(std::make_unique<shooterUnit>(owner ? owner : red, type, at));
        units.back()->combat->weaponType = weaponType;
        return units.back().get();
    }
    std::string fileOf(oxCNode* n) { return engine->database.getFileName(n).getString(); }
    static void frames(int n) {
        for (int i = 0; i < n; ++i)
            gameClock.update(false);
    }
    // One live-object pass for the shot alone: its update; true when it asks to be deleted.
    // A blast scares the wildlife: with the last disturbance long past, the next blast is
    // recorded wherever it goes off.
    static void armBlastWatch() {
        qALife::lastDisturbance = objpos(-1000.0f, 0.0f, -1000.0f);
        qALife::lastDisturbanceTime = -1000000000;
    }
    static bool blasted() { return qALife::lastDisturbance.x != -1000.0f; }
    static bool step(shot* s) {
        gameClock.update(false);
        return s->update() == 1;
    }
    static oxCVector3d nodeAt(shot* s) { return s->node->getPosition(); }
    // A weapon of the type: speed, movement, accuracy, range and timeout (100 ms units).
    static objectInfo* tune(int type, int weapon, float speed, int movement, float accuracy = 0.0f,
                            float range = 100.0f, int timeout = 50) {
        objectInfo* r = objectInfoTable[type];
        r->setMovementSpeed(speed, weapon);
        r->setMovementType(movement, weapon);
        r->setShotAccuracy(accuracy, weapon);
        r->setTargetMaxRange(range, weapon);
        r->setTimeout(timeout, weapon);
        return r;
    }

    // The saved world of one shot of type 93 whose shooter is gone, changed by `change` first.
    std::vector<unsigned char> savedShot(const std::function<void(genericBullet&)>& change) {
        theObjectHandler->deleteAll();
        shooterUnit* u = unitAt(objpos(50, 0, 50), 93, cJxGamePlayers::getPlayer(1));
        auto* s = dynamic_cast<genericBullet*>(
            fireShot(u, objpos(50, 3, 50), objpos(60, 3, 55), nullptr, 0));
        units.clear();
        if (!s) {
            ADD_FAILURE() << "no shot fired";
            return {};
        }
        change(*s);
        return jxtest::saveWorld();
    }
    // The load fails with the error named and leaves no object behind.
    static void expectRefused(const std::vector<unsigned char>& bytes, const char* what) {
        std::string error;
        EXPECT_FALSE(jxtest::reloadWorld(bytes, &error)) << what;
        EXPECT_NE(error.find(what), std::string::npos) << error;
        EXPECT_EQ(theObjectHandler->getCount(), 0) << what;
        EXPECT_NE(cJxGamePlayers::getPlayer(1), nullptr) << "the players were read before";
    }

    C3dEngine* engine = nullptr;
    player* neutral = nullptr;
    player* red = nullptr;
    player* blue = nullptr;
    std::vector<std::unique_ptr<shooterUnit>> units;
};

// ---- Classes and models ----

TEST_F(shots, TheClassFollowsTheShotTypeAndTheWeaponIndex) {
    struct Case {
        int type, weapon;
        const std::type_info* made; // null: none
        int weaponIndex;
    } cases[] = {
        {93, 4, &typeid(genericBullet), 4},
        {94, 1, &typeid(flameBullet), 1},
        {96, 0, &typeid(sniperBullet), 0},
        {97, 0, &typeid(genericBullet), 0},
        {97, 2, &typeid(mineBullet), 2},
        {97, 1, nullptr, 0},
        {97, 3, nullptr, 0},
        {115, 2, &typeid(shockvBullet), 2},
        {116, 0, &typeid(disruptorBullet), 0},
        {117, 0, &typeid(genericBullet), 0},
        {117, 3, &typeid(seaMineBullet), 3},
        {129, 3, &typeid(samBullet), 3},
        {132, 2, &typeid(samBullet), 0},
        {137, 1, &typeid(antimissilegunBullet), 1},
        {136, 5, &typeid(genericBullet), 5},
        {0, 0, nullptr, 0},
        {150, 0, nullptr, 0},
    };
    shooterUnit* u = unitAt(objpos(50, 0, 50), 0);
    u->level = 3;
    for (const Case& c : cases) {
        u->combat->weaponType = c.type;
        std::unique_ptr<genericBullet> s(createShot(u, c.weapon));
        ASSERT_EQ(s != nullptr, c.made != nullptr) << c.type << "/" << c.weapon;
        if (!s)
            continue;
        genericBullet& made = *s;
        EXPECT_EQ(typeid(made), *c.made) << c.type << "/" << c.weapon;
        EXPECT_EQ(s->weaponIndex, c.weaponIndex) << c.type << "/" << c.weapon;
        EXPECT_EQ(s->objType, c.type == 129 ? 132 : c.type);
        EXPECT_EQ(s->owner, red);
        EXPECT_EQ(s->shooterHandle, u->handleRecord.handle);
        EXPECT_EQ(s->isFlame(), c.type == 94);
        EXPECT_EQ(s->isSniper(), c.type == 96);
        EXPECT_FALSE(s->isStun());
        if (auto* sniper = dynamic_cast<sniperBullet*>(s.get())) {
            EXPECT_EQ(sniper->shooterLevel, 3);
        }
    }
    EXPECT_TRUE(stunBullet().isStun());
    // Nothing is fired for a type without a class (the missiles deleted above burst into their
    // sub-munitions, the shock vehicle's projectile left its shock wave and the disruptor
    // projectile its ground wave: those are the live list's).
    const int live = theObjectHandler->getCount();
    EXPECT_EQ(live, 2 * samBullet::kSubmunitions + 2);
    int shockWaves = 0, groundWaves = 0;
    for (jxCObjectHandler::entry* e = theObjectHandler->first(); e != theObjectHandler->end();
         e = e->next) {
        shockWaves += dynamic_cast<shockWave*>(e->object) ? 1 : 0;
        groundWaves += dynamic_cast<disruptEffect*>(e->object) ? 1 : 0;
    }
    EXPECT_EQ(shockWaves, 1);
    EXPECT_EQ(groundWaves, 1);
    u->combat->weaponType = 97;
    EXPECT_EQ(fireShot(u, objpos(50, 1, 50), objpos(60, 1, 50), nullptr, 1), nullptr);
    EXPECT_EQ(theObjectHandler->getCount(), live);
}

TEST_F(shots, TheModelFollowsTheTypeTableAndOnlyEightTypesStayFiled) {
    struct Case {
        int type, weapon, main, child;
        bool smallChild, filed;
    } cases[] = {
        {92, 0, 260, 0, false, false},  {108, 0, 260, 0, false, false},
        {93, 0, 249, 0, false, false},  {121, 0, 249, 0, false, false},
        {95, 0, 95, 250, false, true},  {135, 0, 95, 250, false, true},
        {111, 0, 95, 250, false, true}, {105, 0, 95, 250, false, false},
        {97, 0, 265, 250, true, true},  {97, 2, 76, 0, false, true},
        {101, 0, 255, 0, false, false}, {136, 0, 255, 0, false, false},
        {102, 0, 259, 0, false, false}, {103, 0, 256, 0, false, false},
        {120, 0, 257, 0, false, false}, {115, 0, 254, 0, false, false},
        {116, 0, 252, 0, false, false}, {117, 0, 95, 250, false, false},
        {117, 1, 268, 0, false, false}, {125, 0, 263, 0, false, true},
        {127, 0, 263, 0, false, true},  {129, 0, 263, 0, false, true},
        {131, 0, 258, 0, false, false}, {132, 0, 266, 250, false, true},
        {99, 0, 0, 0, false, false},    {137, 0, 0, 0, false, false},
    };
    shooterUnit* u = unitAt(objpos(50, 0, 50), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.weapon));
        std::unique_ptr<genericBullet> s(new genericBullet(u, c.type, c.weapon));
        EXPECT_EQ(s->mapEntry.category, OBJMAP_SHOT);
        EXPECT_EQ(s->mapEntry.cell != nullptr, c.filed);
        ASSERT_NE(s->node, nullptr);
        EXPECT_EQ(s->spent, 0);
        if (c.main == 0) {
            // No model: an invisible node of its own in the scene, which flies as any shot.
            ASSERT_EQ(s->node->getNodeType(), OX_NODE_TYPE_DUMMY);
            EXPECT_TRUE(static_cast<oxCDummy*>(s->node)->getFlag(OX_DUMMY_INVISIBLE));
            EXPECT_EQ(s->node->getParent(), engine->scene);
            EXPECT_EQ(s->node->getData(0), reinterpret_cast<uintptr_t>(&s->nodeLink));
            continue;
        }
        EXPECT_EQ(fileOf(s->node), kSlots.at(c.main));
        EXPECT_EQ(s->node->getData(0), reinterpret_cast<uintptr_t>(&s->nodeLink));
        EXPECT_EQ(s->nodeLink.object, s.get());
        EXPECT_EQ(s->spent, 0);
        oxCNode* child = nullptr;
        for (int i = 0; oxCNode* n = s->node->getChild(i); ++i)
            if (fileOf(n) == kSlots.at(250))
                child = n;
        ASSERT_EQ(child != nullptr, c.child != 0);
        if (!child)
            continue;
        EXPECT_FALSE(child->getOption(OX_NODE_PICKABLE));
        EXPECT_FALSE(child->getOption(OX_NODE_ON_GROUND));
        EXPECT_FLOAT_EQ(child->getScale().x, c.smallChild ? 0.125f : 1.0f);
    }
}

TEST_F(shots, DamageGrowsWithTheShootersLevelAndFollowsTheCampaignDifficulty) {
    objectInfoTable[93]->setDamage(40.0f, 1);
    struct Case {
        bool computer;
        int32_t mode, difficulty;
        float damage;
    } cases[] = {
        {false, 1, 0, 52.0f}, {true, 1, 0, 41.6f}, {true, 1, 1, 52.0f},
        {true, 1, 2, 65.0f},  {true, 0, 0, 52.0f}, {true, 2, 2, 52.0f},
    };
    const int32_t savedMode = gameType, savedDifficulty = campaignDifficulty;
    for (const Case& c : cases) {
        shooterUnit* u = unitAt(objpos(50, 0, 50), 93, c.computer ? blue : red);
        u->damageLevel = 2; // 1 + 0.15 x 2
        gameType = c.mode;
        campaignDifficulty = c.difficulty;
        std::unique_ptr<genericBullet> s(createShot(u, 1));
        ASSERT_NE(s, nullptr);
        EXPECT_FLOAT_EQ(s->health, c.damage) << c.computer << " " << c.mode << " " << c.difficulty;
    }
    gameType = savedMode;
    campaignDifficulty = savedDifficulty;
    // Shooters of types 2, 11 and 20 answer every second shot, the others every shot.
    shooterUnit* pair = unitAt(objpos(50, 0, 50), 93, red, kRobot);
    shooterUnit* tank = unitAt(objpos(50, 0, 50), 93, red, kTank);
    std::vector<bool> toggles;
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<genericBullet> a(createShot(pair, 0)), b(createShot(tank, 0));
        toggles.push_back(pair->fireResponseToggle);
        EXPECT_FALSE(tank->fireResponseToggle);
    }
    EXPECT_EQ(toggles, (std::vector<bool>{false, true, false}));
}

// ---- Aim ----

TEST_F(shots, ALobbedShotScattersAroundTheTargetByTheGameplayGenerator) {
    tune(93, 0, 50.0f, genericBullet::kArc, 0.3f, 40.0f);
    shooterUnit* u = unitAt(objpos(50, 0, 50), 93);
    const objpos from(50, 1, 50), target(70, 0, 65);
    shot* s = fireShot(u, from, target, nullptr, 0);
    ASSERT_NE(s, nullptr);
    // The same two draws from an independent generator seeded as the game seeds it.
    oxCRandom reference;
    reference.setSeed(12345);
    const double rMax = (20.0 * 20.0 + 15.0 * 15.0) / (40.0 * 40.0) * 0.3 * 10.0;
    const double angle = reference.get(0.0f, 359.99f) * kRadians;
    const double r = reference.get(float(rMax));
    EXPECT_NEAR(s->flightLine.end.x, 70.0 + r * std::cos(angle), 1e-3);
    EXPECT_NEAR(s->flightLine.end.z, 65.0 + r * std::sin(angle), 1e-3);
    EXPECT_EQ(s->flightLine.end.y, 0.0f);
    EXPECT_GT(r, 0.1) << "the draw scattered the shot";
    EXPECT_EQ(s->targetPosition.x, 70.0f);
    EXPECT_EQ(gameRandom.getSeed(), reference.getSeed());
}

TEST_F(shots, ALobbedShotOfAWeaponWithoutRangeLandsOnTheTarget) {
    // The scatter divides by the squared range: with range 0 it scatters by 0, from afar and
    // from straight above the target (0 / 0), and still takes its two draws so that every
    // machine's generator stays in step.
    struct Case {
        int movement;
        objpos from, target;
    } cases[] = {
        {genericBullet::kArc, objpos(50, 1, 50), objpos(70, 0, 65)},
        {genericBullet::kBouncing, objpos(50, 1, 50), objpos(58, 0, 44)},
        {genericBullet::kArc, objpos(50, 4, 50), objpos(50, 0, 50)},
    };
    shooterUnit* u = unitAt(objpos(50, 0, 50), 93);
    for (const Case& c : cases) {
        SCOPED_TRACE("movement " + std::to_string(c.movement) + " at " +
                     std::to_string(c.target.x));
        tune(93, 0, 20.0f, c.movement, 0.3f, 0.0f);
        oxCRandom reference;
        reference.setSeed(gameRandom.getSeed());
        reference.get(0.0f, 359.99f);
        reference.get(1.0f);
        auto* s = dynamic_cast<genericBullet*>(fireShot(u, c.from, c.target, nullptr, 0));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->flightLine.end.x, c.target.x);
        EXPECT_EQ(s->flightLine.end.z, c.target.z);
        EXPECT_EQ(gameRandom.getSeed(), reference.getSeed());
        ASSERT_TRUE(std::isfinite(s->apexPoint.y));
        for (int frame = 0; frame < 3; ++frame) {
            step(s);
            const oxCVector3d p = nodeAt(s);
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << frame;
        }
        theObjectHandler->deleteObject(s);
    }
}

TEST_F(shots, ADirectShotFliesOnAtOnePointThreeTimesTheDistanceWithinItsSpread) {
    tune(93, 0, 50.0f, 0, 0.4f);
    shooterUnit* u = unitAt(objpos(50, 0, 50), 93);
    u->level = 3; // spread x (1 - 0.05 x 2)
    const objpos from(50, 2, 50), target(62, 2, 59);
    shot* s = fireShot(u, from, target, nullptr, 0);
    ASSERT_NE(s, nullptr);
    oxCRandom reference;
    reference.setSeed(12345);
    const float spread = 0.4f * 10.0f * 0.5f * 0.9f;
    oxCVector3d dir = oxCVector3d(12, 0, 9).normalized();
    float pitch = 0, heading = 0;
    dir.toAngles(pitch, heading);
    pitch += reference.get(0.0f, spread) - spread / 2.0f;
    heading += reference.get(0.0f, spread) - spread / 2.0f;
    dir.fromAngles(pitch, heading);
    dir.normalize();
    const float reach = 1.3f * 15.0f;
    EXPECT_NEAR(s->flightLine.end.x, 50.0f + dir.x * reach, 1e-3);
    EXPECT_NEAR(s->flightLine.end.y, 2.0f + dir.y * reach, 1e-3);
    EXPECT_NEAR(s->flightLine.end.z, 50.0f + dir.z * reach, 1e-3);
    EXPECT_GT(std::fabs(heading - std::atan2(12.0f, 9.0f) / float(kRadians)), 0.01f);

    // Accuracy 0 along a barrel: exactly the barrel's direction.
    tune(93, 0, 50.0f, 0, 0.0f);
    std::unique_ptr<oxCNode> barrel(oxCNode::createNode(OX_NODE_TYPE_GROUP));
    barrel->setRotation(oxCVector3d(0.0f, 90.0f, 0.0f), OX_TRANSFORM_SET);
    const oxCVector3d along = barrel->getDirection().normalized();
    shot* b = fireShot(u, from, target, barrel.get(), 0);
    ASSERT_NE(b, nullptr);
    EXPECT_NEAR(b->flightLine.end.x, 50.0f + along.x * reach, 1e-3);
    EXPECT_NEAR(b->flightLine.end.z, 50.0f + along.z * reach, 1e-3);
    // The laser is never lobbed, whatever its movement type.
    tune(92, 0, 50.0f, genericBullet::kArc, 0.0f);
    u->combat->weaponType = 92;
    shot* laser = fireShot(u, from, target, nullptr, 0);
    ASSERT_NE(laser, nullptr);
    EXPECT_NEAR(laser->flightLine.end.x, 50.0f + 12.0f * 1.3f, 1e-3);
}

// ---- Flight models ----

TEST_F(shots, AStraightShotMovesAlongItsLineByGameTime) {
    tune(93, 0, 80.0f, 0); // 0.05 units per ms
    shooterUnit* u = unitAt(objpos(50, 0, 50), 93);
    shot* s = fireShot(u, objpos(50, 3, 50), objpos(50, 3, 60), nullptr, 0);
    ASSERT_NE(s, nullptr);
    for (int frame = 1; frame <= 3; ++frame) {
        ASSERT_FALSE(step(s));
        EXPECT_NEAR(nodeAt(s).z, 50.0 + 0.05 * double(frame * kFrame), 1e-3);
        EXPECT_NEAR(nodeAt(s).y, 3.0, 1e-4);
    }
}

TEST_F(shots, AnArcFliesAParabolaOverItsApex) {
    tune(93, 0, 20.0f, genericBullet::kArc, 0.0f); // 0.0125 units per ms
    shooterUnit* u = unitAt(objpos(50, 0, 50), 93);
    const objpos from(50, 1, 50), to(58, 0, 56);
    auto* s = dynamic_cast<genericBullet*>(fireShot(u, from, to, nullptr, 0));
    ASSERT_NE(s, nullptr);
    const double length = std::sqrt(8.0 * 8.0 + 1.0 + 6.0 * 6.0);
    EXPECT_NEAR(s->apexPoint.y, 1.0 - 0.5 + length, 1e-4); // half way down, raised by the length
    for (int frame = 1; frame <= 6; ++frame) {
        ASSERT_FALSE(step(s));
        const double t = 0.0125 * double(frame * kFrame) / length;
        ASSERT_LE(t, 1.0);
        EXPECT_NEAR(nodeAt(s).x, 50.0 + 8.0 * t, 1e-3) << frame;
        EXPECT_NEAR(nodeAt(s).z, 50.0 + 6.0 * t, 1e-3) << frame;
        EXPECT_NEAR(nodeAt(s).y, 1.0 - t + (length - 0.5) * t * (1.0 - t), 1e-3) << frame;
    }
}

TEST_F(shots, AHomingShotTurnsTowardItsTargetAndEndsWithinATenth) {
    // A rocket (its model centred on its origin) after a target without a model.
    tune(101, 0, 10.0f, genericBullet::kHoming, 0.0f); // 0.1 units per substep
    shooterUnit* u = unitAt(objpos(50, 0, 50), 101);
    shooterUnit* target = unitAt(objpos(60, 2, 50), 0, blue, 13);
    ASSERT_EQ(target->node, nullptr);
    u->combat->lastTargetHandle = target->handleRecord.handle;
    auto* s =
        dynamic_cast<genericBullet*>(fireShot(u, objpos(50, 2, 50), objpos(60, 2, 50), nullptr, 0));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->homingTargetHandle, target->handleRecord.handle);
    EXPECT_FLOAT_EQ(s->turnRate, 0.2f);
    // Straight at the target: three substeps of 0.1 per update.
    for (int frame = 1; frame <= 4; ++frame) {
        ASSERT_FALSE(step(s));
        EXPECT_NEAR(nodeAt(s).x, 50.0 + 0.3 * frame, 1e-4);
        EXPECT_NEAR(nodeAt(s).z, 50.0, 1e-4);
    }
    // The target moves aside: the shot turns after it, closer every update, and its flight
    // ends within a tenth of it; the update after that detonates it.
    target->centre = objpos(53, 2, 53);
    double last = 1e9;
    int updates = 0;
    while (s->flightLine.isMoving() && updates < 200) {
        ASSERT_FALSE(step(s));
        const oxCVector3d p = nodeAt(s);
        const double d = std::hypot(p.x - 53.0, p.z - 53.0);
        EXPECT_LE(d, last + 1e-4);
        last = d;
        ++updates;
    }
    EXPECT_FALSE(s->flightLine.isMoving());
    EXPECT_EQ(s->spent, 1);
    EXPECT_LT(last, 0.1 + 0.1);
    EXPECT_EQ(s->targetPosition.z, 53.0f);
    EXPECT_TRUE(step(s));
    EXPECT_TRUE(blasted()) << "the blast";
    theObjectHandler->deleteObject(s);
}

TEST_F(shots, AHeldShotStaysAndEveryTimedFlightEndsWithItsDuration) {
    tune(93, 0, 10.0f, genericBullet::kHeld, 0.0f, 100.0f, 2); // 200 ms
    shooterUnit* u = unitAt(objpos(50, 0, 50), 93);
    auto* s =
        dynamic_cast<genericBullet*>(fireShot(u, objpos(50, 2, 50), objpos(60, 2, 50), nullptr, 0));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->flightFlags & 1, 1);
    EXPECT_EQ(s->flightDuration, 200);
    for (int i = 0; i < 5; ++i)
        ASSERT_FALSE(step(s));
    EXPECT_EQ(nodeAt(s).x, 50.0f);
    EXPECT_TRUE(s->flightLine.isMoving()) << "held in place, not timed";
    // Homing and bouncing flights end when their time is up.
    for (int movement : {genericBullet::kHoming, genericBullet::kBouncing}) {
        tune(93, 0, 1.0f, movement, 0.0f, 100.0f, 2);
        auto* t = dynamic_cast<genericBullet*>(
            fireShot(u, objpos(50, 20, 50), objpos(90, 20, 50), nullptr, 0));
        ASSERT_NE(t, nullptr);
        for (int i = 0; i < 3; ++i)
            ASSERT_FALSE(step(t)) << movement; // 198 ms
        EXPECT_TRUE(t->flightLine.isMoving()) << movement;
        ASSERT_FALSE(step(t));
        EXPECT_FALSE(t->flightLine.isMoving()) << movement;
        EXPECT_EQ(t->spent, 1) << movement;
    }
}

TEST_F(shots, ABouncingShotLosesTwoPercentAndFallsATenthOfATenthPerSubstep) {
    tune(93, 0, 10.0f, genericBullet::kBouncing, 0.0f, 100.0f, 100);
    shooterUnit* u = unitAt(objpos(50, 0, 50), 93);
    auto* s =
        dynamic_cast<genericBullet*>(fireShot(u, objpos(50, 5, 50), objpos(80, 5, 50), nullptr, 0));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->bouncePhase, 1);
    EXPECT_FLOAT_EQ(s->bounceFactor, 0.5f);
    // Straight into the bounce: one substep of 1/30 s per 66 ms frame (1.98 rounded down).
    s->bouncePhase = 2;
    s->bounceFactor = 0.5f;
    s->velocity = oxCVector3d(0.1f, 0.0f, 0.0f);
    s->lastStepTime = gameClock.getTime();
    ASSERT_FALSE(step(s));
    EXPECT_NEAR(nodeAt(s).x, 50.1, 1e-5);
    EXPECT_NEAR(nodeAt(s).y, 5.0, 1e-5);
    EXPECT_FLOAT_EQ(s->bounceFactor, 0.49f);
    EXPECT_FLOAT_EQ(s->velocity.y, -0.01f);
    EXPECT_FLOAT_EQ(s->velocity.x, 0.099f);
    // At the ground it is reflected on the flat ground's normal and scaled by the factor.
    s->setPosition(60.0f, 0.05f, 50.0f);
    s->velocity = oxCVector3d(0.0f, -0.2f, 0.0f);
    s->bounceFactor = 0.5f;
    s->lastStepTime = gameClock.getTime();
    ASSERT_FALSE(step(s));
    const double touch = 0.05 + 0.05 * (0.0 - 0.05); // 5 percent of the way to the ground
    const double up = 0.5 * 0.2;                     // reflected and scaled by the factor
    EXPECT_NEAR(nodeAt(s).y, touch + up, 1e-5);
    EXPECT_NEAR(s->velocity.y, up * 0.98 - 0.01, 1e-5);
    EXPECT_FLOAT_EQ(s->bounceFactor, 0.49f);
}

// ---- Spent and detonation ----

TEST_F(shots, AShotDetonatesTheUpdateAfterItsFlightEnds) {
    jxtest::stagedEffectModels models(*engine);
    tune(93, 0, 200.0f, 0); // 0.125 units per ms
    shooterUnit* u = unitAt(objpos(50, 0, 50), 93);
    // 10 units away: the line (13 units) ends in the second frame.
    shot* s = fireShot(u, objpos(50, 3, 50), objpos(50, 3, 60), nullptr, 0);
    ASSERT_NE(s, nullptr);
    ASSERT_FALSE(step(s));
    EXPECT_TRUE(s->flightLine.isMoving());
    ASSERT_FALSE(step(s));
    EXPECT_FALSE(s->flightLine.isMoving());
    EXPECT_EQ(s->spent, 0);
    ASSERT_FALSE(step(s));
    EXPECT_EQ(s->spent, 1);
    EXPECT_FALSE(blasted());
    EXPECT_TRUE(step(s));
    EXPECT_TRUE(blasted()) << "the blast";
    EXPECT_EQ(s->pooledModel, 1);
    theObjectHandler->deleteObject(s);
    EXPECT_EQ(explodersInFlight().count + hitEmittersInFlight().count, 1) << "one impact effect";

    // A node tagged 116 makes no blast.
    jxtest::clearJournal();
    armBlastWatch();
    shot* tagged = fireShot(u, objpos(50, 3, 50), objpos(50, 3, 51), nullptr, 0);
    ASSERT_NE(tagged, nullptr);
    tagged->node->setData(116, 1);
    tagged->markSpent();
    EXPECT_TRUE(step(tagged));
    EXPECT_FALSE(blasted());
    theObjectHandler->deleteObject(tagged);
}

TEST_F(shots, AFlameWithoutAModelFliesUnseenAndSetsTheSceneryAlightWhereItLands) {
    tune(94, 0, 200.0f, 0); // 0.125 units per ms
    shooterUnit* u = unitAt(objpos(50, 0, 50), 94);
    shot* flame = fireShot(u, objpos(50, 3, 50), objpos(50, 3, 60), nullptr, 0);
    ASSERT_NE(flame, nullptr);
    // Its type has no model: it flies on an invisible node of its own in the scene.
    ASSERT_NE(flame->node, nullptr);
    ASSERT_EQ(flame->node->getNodeType(), OX_NODE_TYPE_DUMMY);
    EXPECT_TRUE(static_cast<oxCDummy*>(flame->node)->getFlag(OX_DUMMY_INVISIBLE));
    EXPECT_EQ(flame->node->getParent(), engine->scene);
    EXPECT_NE(flame->node->getCollisionObjectMask(), 0u);
    // The line of 13 units: 8.25 in the first frame, the rest in the second.
    ASSERT_FALSE(step(flame));
    EXPECT_NEAR(nodeAt(flame).z, 50.0 + 8.25, 1e-3);
    EXPECT_TRUE(flame->flightLine.isMoving());
    ASSERT_FALSE(step(flame));
    EXPECT_FALSE(flame->flightLine.isMoving());
    const oxCVector3d landing = nodeAt(flame);
    EXPECT_NEAR(landing.z, 63.0, 1e-3);
    ASSERT_NE(engine->database.addModel(oxCName("tree.oxs")), uint32_t(-1));
    auto* tree = new CTerrFeat(objpos(landing.x + 0.5f, 0.0f, landing.z), false, 0, "tree.oxs");
    tree->setFlammable(true);
    auto* farTree = new CTerrFeat(objpos(landing.x + 10.0f, 0.0f, landing.z), false, 0, "tree.oxs");
    farTree->setFlammable(true);
    ASSERT_FALSE(step(flame));
    EXPECT_EQ(flame->spent, 1);
    // Spent, it sets fire to the scenery within 1 of where it landed, instead of a blast.
    EXPECT_TRUE(step(flame));
    EXPECT_EQ(tree->getIgnition(), CTerrFeat::kIgnited);
    EXPECT_EQ(farTree->getIgnition(), CTerrFeat::kNotBurning);
    EXPECT_FALSE(blasted());
    theObjectHandler->deleteObject(flame);

    // On its way it hits what it touches as any shot does.
    auto* target = unitAt(objpos(50, 0, 55), 93, blue, kTank);
    shot* second = fireShot(u, objpos(50, 3, 50), objpos(50, 3, 60), nullptr, 0);
    ASSERT_NE(second, nullptr);
    ASSERT_FALSE(step(second));
    shotCollisionHandler(OX_COLLISION_MESSAGE_CONTACT, second->node, target->node);
    EXPECT_NE(second->flags & game_object::kDeadFlag, 0u);
    EXPECT_EQ(second->getTarget(), target);
    theObjectHandler->deleteObject(second);
}

TEST_F(shots, AShotMeetsTheUnitsOfEveryOtherPlayerButNotItsOwnSides) {
    // A unit's node is a collision target by its owner's bit; the engine lets a shot meet a node
    // when the shot's object mask shares a bit with it.
    shooterUnit* shooter = unitAt(objpos(50, 0, 50), 101, red, kTank);
    shooterUnit* comrade = unitAt(objpos(54, 0, 50), 101, red, kTank);
    shooterUnit* enemy = unitAt(objpos(50, 0, 56), 101, blue, kTank);
    shooterUnit* neutralOne = unitAt(objpos(46, 0, 50), 101, neutral, kTank);
    ASSERT_NE(enemy->node, nullptr);
    shot* s = fireShot(shooter, objpos(50, 1, 50), objpos(50, 1, 56), nullptr, 0);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->node, nullptr);
    const uint32_t mask = s->node->getCollisionObjectMask();
    EXPECT_NE(mask & enemy->node->getCollisionTargetMask(), 0u);
    EXPECT_NE(mask & neutralOne->node->getCollisionTargetMask(), 0u);
    EXPECT_EQ(mask & comrade->node->getCollisionTargetMask(), 0u);
    EXPECT_EQ(mask & shooter->node->getCollisionTargetMask(), 0u);
    // The shot is no pickup.
    EXPECT_EQ(mask & 0x20000u, 0u);
    theObjectHandler->deleteObject(s);
}

TEST_F(shots, AStillLineEndsQuietlyAndAShotWithoutAModelFliesAllTheSame) {
    // Firing point and aim equal: not moving, spent on the first update, gone on the second.
    tune(93, 0, 200.0f, 0);
    shooterUnit* u = unitAt(objpos(50, 0, 50), 93);
    shot* still = fireShot(u, objpos(50, 3, 50), objpos(50, 3, 50), nullptr, 0);
    ASSERT_NE(still, nullptr);
    EXPECT_FALSE(still->flightLine.isMoving());
    EXPECT_FALSE(step(still));
    EXPECT_EQ(still->spent, 1);
    EXPECT_TRUE(step(still));
    theObjectHandler->deleteObject(still);
    // No model: it flies its line and detonates after it, as the shots with a model do.
    jxtest::clearJournal();
    tune(99, 0, 200.0f, 0);
    u->combat->weaponType = 99;
    shot* bare = fireShot(u, objpos(50, 3, 50), objpos(50, 3, 60), nullptr, 0);
    ASSERT_NE(bare, nullptr);
    int updates = 1;
    while (!step(bare) && updates < 10)
        ++updates;
    EXPECT_EQ(updates, 4) << "two frames of flight, spent, detonated";
    EXPECT_TRUE(blasted()) << "the blast";
    theObjectHandler->deleteObject(bare);
}

TEST_F(shots, TheLiveObjectListDetonatesAndDeletesAShot) {
    tune(93, 0, 200.0f, 0);
    shooterUnit* u = unitAt(objpos(50, 0, 50), 93);
    ASSERT_NE(fireShot(u, objpos(50, 3, 50), objpos(50, 3, 51), nullptr, 0), nullptr);
    EXPECT_EQ(theObjectHandler->getCount(), 1);
    int passes = 0;
    while (theObjectHandler->getCount() > 0 && passes < 10) {
        gameClock.update(false);
        theObjectHandler->update();
        ++passes;
    }
    EXPECT_EQ(passes, 3) << "flight ends, spent, detonated";
    EXPECT_TRUE(blasted());
}

// ---- Lead aim ----

TEST_F(shots, TheLeadPointIsTheClosedFormIntercept) {
    objectInfo* weapon = objectInfoTable[93];
    weapon->setUsesleadingtarget(true, 0);
    tune(93, 0, 4.0f, 0, 0.0f, 60.0f);
    objectInfoTable[kTank]->setMovementSpeed(1.0f);
    shooterUnit* u = unitAt(objpos(50, 0, 50), 93);
    shooterUnit* t = unitAt(objpos(70, 0, 50), 0, blue, kTank);
    ASSERT_NE(t->node, nullptr);
    t->node->setRotation(oxCVector3d(0.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
    t->state = GS_DRIVE;
    const oxCVector3d v = t->node->getDirection().normalized() * 1.8f;
    objpos aim(70, 0, 50);
    float heading = -1.0f;
    ASSERT_TRUE(predictLeadAim(u, objpos(50, 0, 50), t, aim, 93, 0, &heading, 10.0f));
    // |(20, 0, 0) + v t| = 4 t.
    const double px = 20, py = 0, pz = 0;
    const double a = double(v.lengthSquared()) - 16.0;
    const double b = 2.0 * (px * v.x + py * v.y + pz * v.z);
    const double c = px * px + py * py + pz * pz;
    const double time = (-b - std::sqrt(b * b - 4 * a * c)) / (2 * a);
    ASSERT_GT(time, 0.0);
    EXPECT_NEAR(aim.x, 70.0 + v.x * time, 1e-2);
    EXPECT_NEAR(aim.z, 50.0 + v.z * time, 1e-2);
    EXPECT_NEAR(heading, direction::headingBetween(objpos(50, 0, 50), aim) - 10.0f, 1e-3);

    // Out of range or outside the map: false, the rejected point kept.
    tune(93, 0, 4.0f, 0, 0.0f, 10.0f);
    aim = objpos(70, 0, 50);
    EXPECT_FALSE(predictLeadAim(u, objpos(50, 0, 50), t, aim, 93, 0, &heading, 0.0f));
    EXPECT_NE(aim.z, 50.0f);

    // Early answers: true, aim and heading untouched.
    shooterUnit* building = unitAt(objpos(70, 0, 50), 0, blue, 40);
    building->state = GS_DRIVE;
    struct Case {
        commandObj* target;
        uint16_t state;
        bool leads;
    } cases[] = {{nullptr, GS_DRIVE, true},
                 {u, GS_DRIVE, true},
                 {building, GS_DRIVE, true},
                 {t, GS_STAND, true},
                 {t, GS_DRIVE, false}};
    for (const Case& c : cases) {
        t->state = c.state;
        weapon->setUsesleadingtarget(c.leads, 0);
        objpos same(70, 0, 50);
        float untouched = -7.0f;
        EXPECT_TRUE(predictLeadAim(u, objpos(50, 0, 50), c.target, same, 93, 0, &untouched, 0));
        EXPECT_EQ(same.z, 50.0f);
        EXPECT_EQ(untouched, -7.0f);
    }
    EXPECT_EQ(getWeaponTerrainMask(0, 0), 0u);
    EXPECT_EQ(getWeaponTerrainMask(93, 2), objectInfoTable[93]->getTerrainCanShoot(2));
}

// ---- Archive forms ----

TEST_F(shots, EveryShotClassSavesLoadsAndSavesTheSameBytes) {
    tune(93, 0, 20.0f, genericBullet::kArc, 0.2f);
    tune(94, 0, 20.0f, 0, 0.1f);
    tune(96, 0, 20.0f, genericBullet::kHoming);
    tune(116, 0, 20.0f, genericBullet::kBouncing);
    tune(117, 1, 20.0f, 0);
    shooterUnit* u = unitAt(objpos(50, 0, 50), 93);
    u->level = 4;
    const std::vector<std::pair<int, int>> fired = {{93, 0}, {94, 0}, {96, 0}, {116, 0}, {117, 1}};
    for (auto [type, weapon] : fired) {
        u->combat->weaponType = type;
        ASSERT_NE(fireShot(u, objpos(50, 3, 50), objpos(60, 3, 55), nullptr, weapon), nullptr);
    }
    ASSERT_NE(layMine(objpos(40, 0, 40)), nullptr);
    frames(2);
    for (auto* e = theObjectHandler->first(); e != theObjectHandler->end(); e = e->next)
        static_cast<shot*>(e->object)->update();
    // The shooter is gone before the save: the shots keep only its handle.
    units.clear();
    // The flame's type has no model: its node is an invisible stand-in.
    auto modelled = [](const game_object* o) {
        return o->node && o->node->getNodeType() != OX_NODE_TYPE_DUMMY;
    };
    std::vector<bool> modelledBefore;
    for (auto* e = theObjectHandler->first(); e != theObjectHandler->end(); e = e->next) {
        EXPECT_NE(e->object->node, nullptr);
        modelledBefore.push_back(modelled(e->object));
    }
    EXPECT_EQ(modelledBefore, (std::vector<bool>{true, false, true, true, true, true}));
    const std::vector<unsigned char> first = jxtest::saveWorld();
    std::string error;
    ASSERT_TRUE(jxtest::reloadWorld(first, &error)) << error;
    std::vector<std::string> classes;
    for (auto* e = theObjectHandler->first(); e != theObjectHandler->end(); e = e->next) {
        auto* s = dynamic_cast<genericBullet*>(e->object);
        ASSERT_NE(s, nullptr);
        genericBullet& loaded = *s;
        classes.push_back(typeid(loaded).name());
        ASSERT_LE(classes.size(), modelledBefore.size());
        ASSERT_NE(s->node, nullptr);
        EXPECT_EQ(modelled(s), bool(modelledBefore[classes.size() - 1]))
            << "the model is attached again";
        EXPECT_EQ(s->mapEntry.category, OBJMAP_SHOT);
    }
    EXPECT_EQ(classes,
              (std::vector<std::string>{typeid(genericBullet).name(), typeid(flameBullet).name(),
                                        typeid(sniperBullet).name(), typeid(disruptorBullet).name(),
                                        typeid(seaMineBullet).name(), typeid(mineBullet).name()}));
    EXPECT_EQ(jxtest::saveWorld(), first);
}

// The archive with the one object record of class `from` put under class `to`: its name's
// length and characters, as the archive writes a class name the first time.
std::vector<unsigned char> underClass(const std::vector<unsigned char>& bytes,
                                      const std::string& from, const std::string& to) {
    auto named = [](const std::string& name) {
        const uint32_t n = uint32_t(name.size());
        std::vector<unsigned char> out(reinterpret_cast<const unsigned char*>(&n),
                                       reinterpret_cast<const unsigned char*>(&n) + 4);
        out.insert(out.end(), name.begin(), name.end());
        return out;
    };
    const std::vector<unsigned char> old = named(from);
    auto at = std::search(bytes.begin(), bytes.end(), old.begin(), old.end());
    EXPECT_NE(at, bytes.end()) << from;
    if (at == bytes.end())
        return bytes;
    EXPECT_EQ(std::search(at + 1, bytes.end(), old.begin(), old.end()), bytes.end()) << from;
    std::vector<unsigned char> out(bytes.begin(), at);
    const std::vector<unsigned char> name = named(to);
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), at + std::ptrdiff_t(old.size()), bytes.end());
    return out;
}

TEST_F(shots, AStunShotsRecordLoadsAndSavesTheSameBytes) {
    // The game never fires one: its record is a plain shot's record (the stun shot adds no
    // field) under the stun shot's class name.
    tune(93, 0, 20.0f, genericBullet::kBouncing, 0.2f);
    // Saved in flight, two frames after it was fired.
    const auto flown = [](genericBullet& s) {
        frames(2);
        s.update();
    };
    const std::vector<unsigned char> stun =
        underClass(savedShot(flown), "genericBullet", "stunBullet");
    std::string error;
    ASSERT_TRUE(jxtest::reloadWorld(stun, &error)) << error;
    ASSERT_EQ(theObjectHandler->getCount(), 1);
    auto* loaded = dynamic_cast<genericBullet*>(theObjectHandler->first()->object);
    ASSERT_NE(loaded, nullptr);
    genericBullet& made = *loaded;
    EXPECT_EQ(typeid(made), typeid(stunBullet));
    EXPECT_TRUE(loaded->isStun());
    EXPECT_FALSE(loaded->isFlame() || loaded->isSniper());
    EXPECT_EQ(loaded->objType, 93);
    EXPECT_EQ(loaded->movementType, genericBullet::kBouncing);
    ASSERT_NE(loaded->node, nullptr) << "the model is attached again";
    EXPECT_EQ(fileOf(loaded->node), kSlots.at(249));
    EXPECT_EQ(loaded->mapEntry.category, OBJMAP_SHOT);
    EXPECT_EQ(jxtest::saveWorld(), stun);
}

TEST_F(shots, ABadValueInAStunShotsRecordFailsItsLoad) {
    tune(93, 0, 20.0f, 0);
    struct Case {
        std::function<void(genericBullet&)> spoil;
        int16_t version; // the stun shot's stored version
        const char* error;
    } cases[] = {
        {[](genericBullet&) {}, 1, "stunBullet of version 1"},
        {[](genericBullet& s) { s.bouncePhase = 7; }, 0, "bounce phase 7"},
        {[](genericBullet& s) { s.movementType = 6; }, 0, "movement type 6"},
        {[](genericBullet& s) { s.weaponIndex = -1; }, 0, "weapon index -1"},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> bytes =
            underClass(savedShot(c.spoil), "genericBullet", "stunBullet");
        // The version follows the class name behind its one-byte tag.
        const std::string name = "stunBullet";
        auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
        ASSERT_NE(at, bytes.end());
        std::memcpy(&*(at + std::ptrdiff_t(name.size()) + 1), &c.version, sizeof c.version);
        expectRefused(bytes, c.error);
    }
}

TEST_F(shots, ASavedIndexOutsideItsTableFailsTheLoad) {
    tune(93, 0, 20.0f, 0);
    struct Case {
        std::function<void(genericBullet&)> spoil;
        const char* error;
    } cases[] = {
        {[](genericBullet& s) { s.weaponIndex = 6; }, "weapon index 6"},
        {[](genericBullet& s) { s.movementType = -1; }, "movement type -1"},
        {[](genericBullet& s) { s.bouncePhase = 4; }, "bounce phase 4"},
        {[](genericBullet& s) { s.targetFilter = 9; }, "target filter 9"},
    };
    for (const Case& c : cases)
        expectRefused(savedShot(c.spoil), c.error);
}

} // namespace
