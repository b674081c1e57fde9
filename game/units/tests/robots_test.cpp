// The hand-weapon robots on their generated bodies and the shipped values: the sequence each class
// plays for each step of a fight, the crouch and prone draws against a model of the gameplay
// generator, the turns, the fight from stand to shot and back, the tough robot's shot along its
// facing, the pyro's heat and its fire at a position, the hunt's reach, a stunned robot, the
// sniper's prone fire, and the psycho hero's model across a save.
#include "units/combatrobot.h"
#include "units/tests/unitworld.h"

#include "buildings/alife.h"
#include "buildings/objburn.h"
#include "players/heroes.h"
#include "world/combat.h"
#include "world/drawnobj.h"
#include "world/shot.h"
#include "world/turret.h"

#include "oxmorph.h"
#include "oxnode.h"
#include "oxpath.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "oxlockstep.h"

namespace {

using namespace unittest;

// The gameplay generator as the game defines it: state = state x 43 + 1509 mod 65536, and a
// draw between a and b is a + (b - a) x state / 65535.
struct generatorModel {
    uint32_t state;
    float get(float a, float b) {
        state = (state * 43u + 1509u) % 65536u;
        return a + (b - a) * float(state) / 65535.0f;
    }
};

class robots : public unitWorld {
  protected:
    template <class T> T* robot(int type, objpos at, player* owner) {
        auto* r = make<T>(owner, type, at);
        EXPECT_NE(r, nullptr) << type;
        if (r)
            r->update();
        return r;
    }
    // The state taken over at the next update, its entry actions run.
    // An attack's handler would lower the weapon at once without a target: the robot is
    // stunned for it, so that only the entry actions show.
    static void enter(combatRobot* r, uint16_t s) {
        r->state = GS_NO_STATE;
        r->setState(s, __FILE__, __LINE__);
        if (s == GS_ATTACK && !r->getStun())
            r->stun(60000);
        r->update();
    }
    static int bodySequence(combatRobot* r) {
        auto* body = static_cast<oxCMorph*>(r->getNode());
        return body && body->getNodeType() == OX_NODE_TYPE_MORPH ? body->getCurrentSequence() : -2;
    }
    static void finishSequenceOf(combatRobot* r) {
        static_cast<oxCMorph*>(r->getNode())->setMode(oxANIMATOR_FINISHED);
    }
    // A point in the middle of the robot's weapon band at the heading's side (degrees off its
    // facing), attacked as a position.
    static objpos attackPointAt(combatRobot* r, float offDegrees) {
        objectInfo* weapon = r->combat->weaponInfo();
        const float reach =
            weapon ? 0.5f * (weapon->getTargetMinRange(0) + weapon->getTargetMaxRange(0)) : 4.0f;
        const float rad = (r->getHeading() + offDegrees) * 3.14159265f / 180.0f;
        const objpos at = r->updatePosition();
        const objpos p(at.x + reach * std::sin(rad), 0.0f, at.z + reach * std::cos(rad));
        r->combat->setGuardPointFrom(p);
        r->combat->addAggression(AGGRESSION_GUARD);
        return p;
    }
    // The number of shots in flight.
    static int shotsInFlight() {
        int n = 0;
        for (jxCObjectHandler::entry* e = theObjectHandler->first(); e != theObjectHandler->end();
             e = e->next)
            n += dynamic_cast<shot*>(e->object) != nullptr;
        return n;
    }
};

TEST_F(robots, EachClassPlaysItsSequenceForEachStepOfAFight) {
    enum role { idle, walk, dying, raise };
    struct Case {
        int type;
        int variant;
        int prone;
        role step;
        int sequence;
    } cases[] = {
        {1, 0, 0, idle, 1},   {1, 0, 0, walk, 16},  {1, 0, 0, dying, 18}, {1, 0, 0, raise, 2},
        {1, 1, 0, raise, 11}, {2, 0, 0, idle, 1},   {2, 0, 0, walk, 13},  {2, 0, 0, dying, 15},
        {2, 0, 0, raise, 2},  {2, 1, 0, raise, 8},  {3, 0, 0, idle, 0},   {3, 0, 0, walk, 9},
        {3, 0, 0, dying, 11}, {3, 0, 0, raise, 1},  {3, 1, 0, raise, 4},  {4, 0, 0, idle, 0},
        {4, 0, 0, walk, 10},  {4, 0, 0, dying, 12}, {4, 0, 0, raise, 1},  {4, 1, 0, raise, 5},
        {5, 0, 0, idle, 1},   {5, 0, 0, walk, 19},  {5, 0, 0, dying, 21}, {5, 0, 0, raise, 2},
        {5, 1, 0, raise, 14}, {5, 0, 1, raise, 8},
    };
    const uint16_t states[] = {GS_WAIT_FOR_PATH, GS_WALK, GS_DYING, GS_ATTACK};
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " variant " + std::to_string(c.variant) +
                     " prone " + std::to_string(c.prone) + " step " + std::to_string(c.step));
        auto* r = robot<combatRobot>(c.type, objpos(10, 0, 10), red);
        ASSERT_NE(r, nullptr);
        r->variant = uint8_t(c.variant);
        if (auto* s = dynamic_cast<sniper*>(r))
            s->proneFlag = uint8_t(c.prone);
        r->playSequence(r->sequences().walk, 0.0f, true);
        enter(r, states[c.step]);
        EXPECT_EQ(r->getSequence(), c.sequence);
        // The body holds the number.
        EXPECT_EQ(bodySequence(r), c.sequence);
        if (c.step == raise) {
            // The tough robot's standing raise counts as done at once; every other plays.
            EXPECT_EQ(r->isSequenceFinished(), c.type == 4 && c.variant == 0);
            // A firing sequence already playing is not raised again (the pyro always raises).
            const int fire = r->sequences().fire[r->currentStance()];
            r->playSequence(fire, 0.0f, false);
            enter(r, GS_ATTACK);
            EXPECT_EQ(r->getSequence(), c.type == 3 ? c.sequence : fire);
        }
        theObjectHandler->deleteObject(r);
    }
}

TEST_F(robots, CrouchAndProneFollowTheGameplayGeneratorAndChooseTheFireNode) {
    int crouched = 0, prone = 0;
    const int seeds = 60;
    for (int seed = 1; seed <= seeds; ++seed) {
        for (int type : {1, 5}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " type " + std::to_string(type));
            gameRandom.setSeed(seed * 1093);
            generatorModel model{uint32_t(seed * 1093) & 0xFFFFu};
            const bool crouch = model.get(0.0f, 1.0f) > 0.6f;
            const bool lies = type == 5 && model.get(0.0f, 1.0f) > 0.8f;
            auto* r = make<combatRobot>(red, type, objpos(10, 0, 10));
            ASSERT_NE(r, nullptr);
            const bool expectCrouch = crouch && !lies;
            EXPECT_EQ(r->variant != 0, expectCrouch);
            const std::string pattern = lies           ? "fireground"
                                        : expectCrouch ? "firecrouch"
                                                       : "firestraight";
            ASSERT_NE(r->mount, nullptr);
            ASSERT_NE(r->mount->getNode(), nullptr);
            EXPECT_EQ(std::string(r->mount->getNode()->getName().getString()).rfind(pattern, 0), 0u)
                << r->mount->getNode()->getName().getString();
            if (type == 5) {
                EXPECT_EQ(static_cast<sniper*>(r)->proneFlag != 0, lies);
                prone += lies;
            } else {
                crouched += crouch;
            }
            theObjectHandler->deleteObject(r);
        }
    }
    // About four in ten crouch, about one sniper in five lies prone.
    EXPECT_GT(crouched, seeds / 5);
    EXPECT_LT(crouched, seeds * 3 / 5);
    EXPECT_GT(prone, 0);
    EXPECT_LT(prone, seeds * 2 / 5);
}

TEST_F(robots, ALaserTurnsAQuarterOfTheWayAPsychoAtOnceAndAStunnedRobotNeither) {
    struct Case {
        int type;
        bool stunned;
        float expected;
    } cases[] = {{1, false, 22.5f}, {2, false, 90.0f}, {1, true, 0.0f}, {2, true, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + (c.stunned ? " stunned" : ""));
        auto* r = robot<combatRobot>(c.type, objpos(10, 0, 10), red);
        ASSERT_NE(r, nullptr);
        const float heading = r->getHeading();
        attackPointAt(r, 90.0f);
        if (c.stunned)
            r->stun(5000);
        r->state = GS_ATTACK;
        const int shots = shotsInFlight();
        r->attackHandler();
        float turned = r->getHeading() - heading;
        while (turned > 180.0f)
            turned -= 360.0f;
        while (turned < -180.0f)
            turned += 360.0f;
        EXPECT_NEAR(std::fabs(turned), c.expected, 0.5f);
        EXPECT_EQ(shotsInFlight(), shots);
        EXPECT_NE(r->pendingState, GS_FIRE);
        theObjectHandler->deleteObject(r);
    }
}

// The heading the point lies at seen from the robot, in (-180, 180] of the robot's facing.
float offFacing(combatRobot* r, const objpos& from, const objpos& to) {
    float d = direction::headingBetween(from, to) - r->getHeading();
    while (d > 180.0f)
        d -= 360.0f;
    while (d <= -180.0f)
        d += 360.0f;
    return d;
}

TEST_F(robots, ALaserFightsFromStandToShotAndLowersItsWeaponWhenTheTargetIsGone) {
    for (int variant : {0, 1}) {
        SCOPED_TRACE(variant);
        auto* r = robot<laser>(1, objpos(10, 0, 10), red);
        ASSERT_NE(r, nullptr);
        r->variant = uint8_t(variant);
        r->bindFireNode();
        enter(r, GS_STAND);
        ASSERT_EQ(r->state, GS_STAND);
        attackPointAt(r, 0.0f);
        // The guard point is taken on the next stand: raise, fire once reloaded, back to attack.
        r->combat->setTargetObject(nullptr);
        bool fired = false, raised = false;
        for (int i = 0; i < 60 && !fired; ++i) {
            if (r->state == GS_STAND)
                r->setState(GS_ATTACK, __FILE__, __LINE__);
            // The shot is counted as the robot's own update makes it, before the frame moves it.
            if (r->pendingState == GS_FIRE) {
                const int before = shotsInFlight();
                r->update();
                fired = shotsInFlight() == before + 1;
                break;
            }
            frame();
            raised = raised || r->getSequence() == (variant ? 11 : 2);
        }
        EXPECT_TRUE(raised);
        ASSERT_TRUE(fired);
        EXPECT_EQ(r->getSequence(), variant ? 12 : 3);
        EXPECT_EQ(r->pendingState == GS_ATTACK || r->state == GS_ATTACK, true);
        // No target left: standing, the weapon lowered, then idle.
        r->combat->removeAggression(AGGRESSION_GUARD);
        r->combat->setGuardPoint(0.0f, 0.0f, 0.0f);
        for (int i = 0; i < 3 && r->state != GS_STAND; ++i)
            frame();
        EXPECT_EQ(r->state, GS_STAND);
        bool lowered = false;
        for (int i = 0; i < 60 && r->getSequence() != 1; ++i) {
            lowered = lowered || r->getSequence() == (variant ? 13 : 4);
            frame();
        }
        EXPECT_TRUE(lowered);
        EXPECT_EQ(r->getSequence(), 1);
        theObjectHandler->deleteObject(r);
    }
}

TEST_F(robots, AToughShotLeavesAlongItsFacingALaserShotTowardItsAim) {
    for (int type : {4, 1}) {
        SCOPED_TRACE(type);
        auto* r = robot<combatRobot>(type, objpos(10, 0, 10), red);
        ASSERT_NE(r, nullptr);
        r->variant = 0;
        r->bindFireNode();
        objectInfo* weapon = r->combat->weaponInfo();
        ASSERT_NE(weapon, nullptr);
        const float accuracy = weapon->getShotAccuracy(0);
        weapon->setShotAccuracy(0.0f, 0);
        // The aim point lies 4 degrees aside: still in the line of fire.
        const objpos aim = attackPointAt(r, 4.0f);
        r->state = GS_FIRE;
        r->combat->setGuardPointFrom(aim);
        finishSequenceOf(r);
        const int shots = shotsInFlight();
        r->fireHandler();
        weapon->setShotAccuracy(accuracy, 0);
        ASSERT_EQ(shotsInFlight(), shots + 1);
        shot* fired = nullptr;
        for (jxCObjectHandler::entry* e = theObjectHandler->first(); e != theObjectHandler->end();
             e = e->next)
            if (auto* s = dynamic_cast<shot*>(e->object))
                fired = s;
        ASSERT_NE(fired, nullptr);
        objpos from;
        r->mount->getPosition(from);
        const float off = offFacing(r, from, fired->flightLine.end);
        if (type == 4)
            EXPECT_NEAR(off, 0.0f, 0.5f);
        else
            EXPECT_NEAR(off, offFacing(r, from, aim), 0.5f);
        EXPECT_EQ(r->pendingState, GS_ATTACK);
        theObjectHandler->deleteObject(r);
    }
}

TEST_F(robots, APyrosHeatFollowsUpgradeUnitClassAndCampaignDifficulty) {
    auto* p = robot<pyro>(3, objpos(10, 0, 10), blue);
    auto* unitTarget = robot<laser>(1, objpos(12, 0, 10), red);
    commandObj* house = make(red, kRadar, objpos(20, 0, 20));
    ASSERT_NE(p, nullptr);
    ASSERT_NE(unitTarget, nullptr);
    ASSERT_NE(house, nullptr);
    objectInfo* weapon = objectInfoTable[p->combat->getWeaponType()];
    ASSERT_NE(weapon, nullptr);
    const int mount = p->combat->getWeaponMount(0);
    const float damage = weapon->getDamage(mount);
    ASSERT_GT(damage, 0.0f);
    const float unitFactor =
        weapon->getShotUnitDamageModifier(objectInfoTable[1]->getUnitClassType(), mount);
    const int32_t savedType = gameType, savedDifficulty = campaignDifficulty;
    struct Case {
        int game;
        int difficulty;
        int upgrade;
        bool computer;
        float factor;
    } cases[] = {{1, 0, 0, true, 0.8f},  {1, 1, 0, true, 1.0f},  {1, 2, 0, true, 1.25f},
                 {1, 2, 2, true, 1.25f}, {1, 0, 0, false, 1.0f}, {0, 0, 0, true, 1.0f},
                 {0, 2, 3, true, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("game " + std::to_string(c.game) + " difficulty " +
                     std::to_string(c.difficulty) + " upgrade " + std::to_string(c.upgrade) +
                     (c.computer ? " computer" : " human"));
        gameType = c.game;
        campaignDifficulty = c.difficulty;
        p->damageLevel = c.upgrade;
        blue->setKind(c.computer ? 2 : 0);
        const float base = damage * (1.0f + 0.15f * float(c.upgrade)) * c.factor;
        EXPECT_FLOAT_EQ(p->flameHeat(house), base);
        EXPECT_FLOAT_EQ(p->flameHeat(unitTarget), base * unitFactor);
    }
    gameType = savedType;
    campaignDifficulty = savedDifficulty;
    blue->setKind(2);
}

TEST_F(robots, APyroBurnsItsTargetEveryTickAndSetsFireAroundAPositionItAttacks) {
    auto* p = robot<pyro>(3, objpos(10, 0, 10), red);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->flame, nullptr);
    ASSERT_NE(p->flameTarget, nullptr);
    p->variant = 0;
    const objpos aim = attackPointAt(p, 0.0f);
    // One robot stands in the fire's reach at the aim point, one just beyond it.
    auto* near = robot<laser>(1, aim, blue);
    auto* beyond = robot<laser>(1, objpos(aim.x + pyro::kGroundFireRadius + 1.0f, 0, aim.z), blue);
    ASSERT_TRUE(near && beyond);
    enter(p, GS_ATTACK);
    p->removeStun();
    EXPECT_EQ(p->getSequence(), 1);
    finishSequenceOf(p);
    for (int tick = 0; tick < 3; ++tick) {
        p->update();
        EXPECT_EQ(p->state, GS_ATTACK);
        // The standing flame, looping; the flame shows at the aim point.
        EXPECT_EQ(p->getSequence(), 2);
        EXPECT_FALSE(p->flame->getOption(OX_NODE_HIDDEN));
        EXPECT_FLOAT_EQ(p->flameTarget->getTranslation().x, aim.x);
        EXPECT_FLOAT_EQ(p->flameTarget->getTranslation().z, aim.z);
    }
    // The ground fire at the aim point: the robot in its reach has a fire lit by the pyro.
    ASSERT_NE(near->burn, nullptr);
    EXPECT_EQ(near->burn->getIgniter(), uint32_t(p->handleRecord.handle));
    EXPECT_EQ(beyond->burn, nullptr);
    // The target gone: standing, the flame hidden, lowered.
    p->combat->removeAggression(AGGRESSION_GUARD);
    p->update();
    EXPECT_EQ(p->pendingState, GS_STAND);
    EXPECT_TRUE(p->flame->getOption(OX_NODE_HIDDEN));
    EXPECT_EQ(p->getSequence(), 3);
}

TEST_F(robots, TheHuntReachesCreaturesCloserThanSixAndUsesTheStandingSequences) {
    struct Case {
        float distance;
        bool hunts;
    } cases[] = {{6.0f, false}, {5.9f, true}, {20.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        auto* r = robot<laser>(1, objpos(10, 0, 10), red);
        ASSERT_NE(r, nullptr);
        r->variant = 1;
        qALife::deleteAll();
        new dillo(objpos(10 + c.distance, 0, 10));
        r->playSequence(1, 0.0f, true);
        r->state = robot::kIdleTimerState;
        r->huntHandler();
        EXPECT_EQ(r->pendingState == GS_STAND, !c.hunts);
        // Crouched or not, the hunt raises the standing weapon.
        EXPECT_EQ(r->getSequence(), c.hunts ? 2 : 1);
        theObjectHandler->deleteObject(r);
    }
    qALife::deleteAll();
    auto* r = robot<laser>(1, objpos(10, 0, 10), red);
    r->playSequence(1, 0.0f, true);
    r->state = robot::kIdleTimerState;
    EXPECT_EQ(r->huntHandler(), 0);
    EXPECT_EQ(r->pendingState, GS_STAND);
}

TEST_F(robots, AProneSniperFiresInAQuarterSecondThenLowersRisesAndIdles) {
    auto* s = robot<sniper>(5, objpos(10, 0, 10), red);
    ASSERT_NE(s, nullptr);
    s->variant = 0;
    s->proneFlag = 1;
    s->bindFireNode();
    EXPECT_EQ(std::string(s->mount->getNode()->getName().getString()).rfind("fireground", 0), 0u);
    attackPointAt(s, 0.0f);
    s->state = GS_FIRE;
    finishSequenceOf(s);
    const int shots = shotsInFlight();
    s->fireHandler();
    EXPECT_EQ(shotsInFlight(), shots + 1);
    EXPECT_EQ(s->getSequence(), 11);
    EXPECT_FLOAT_EQ(static_cast<oxCMorph*>(s->getNode())->getDuration(), 0.25f);
    // After the fight: lower (12), rise (9), idle (1).
    s->state = GS_STAND;
    s->pendingState = 0;
    s->combat->removeAggression(AGGRESSION_GUARD);
    for (int expected : {12, 9, 1}) {
        finishSequenceOf(s);
        s->stand();
        EXPECT_EQ(s->getSequence(), expected);
    }
}

} // namespace

namespace {

class robotsArchive : public unittest::archiveWorld {};

TEST_F(robotsArchive, ASavedFirstHeroPsychoKeepsItsModelPhaseAndPlaceOnItsPath) {
    heroInfo::clearAll();
    ASSERT_EQ(heroInfo::add("Hero", 0, 0, 100, 0, 0), 0);
    auto* r = make<psycho>(red, 2, objpos(10, 0, 10));
    ASSERT_NE(r, nullptr);
    r->heroIndex = 0;
    r->update();
    r->startPathTo(objpos(30, 0, 10), true);
    for (int i = 0; i < 4 && r->state != GS_WALK; ++i)
        frame();
    ASSERT_EQ(r->state, GS_WALK);
    ASSERT_NE(r->path, nullptr);
    ASSERT_EQ(r->getNode()->getParent(), static_cast<oxCNode*>(r->path->getPathNode()));
    auto* body = static_cast<oxCMorph*>(r->getNode());
    body->setPhase(0.37f);
    const std::vector<unsigned char> bytes = save(r, {neutral, red, blue, green});
    // The same robot as no hero, saved before any copy joins the world.
    r->heroIndex = -1;
    const std::vector<unsigned char> plain = save(r, {neutral, red, blue, green});
    auto* back = dynamic_cast<psycho*>(load(bytes));
    ASSERT_NE(back, nullptr);
    oxCNode* node = back->getNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(engine->database.getFileName(node), oxCName("kem_b.oxs"));
    ASSERT_EQ(node->getNodeType(), OX_NODE_TYPE_MORPH);
    auto* heroBody = static_cast<oxCMorph*>(node);
    EXPECT_EQ(heroBody->getCurrentSequence(), body->getCurrentSequence());
    EXPECT_FLOAT_EQ(heroBody->getPhase(), body->getPhase());
    EXPECT_TRUE(heroBody->getFlag(OX_MORPH_HIGHLIGHT));
    EXPECT_TRUE(node->getOption(OX_NODE_RENDER_INFO));
    ASSERT_NE(back->path, nullptr);
    EXPECT_EQ(node->getParent(), static_cast<oxCNode*>(back->path->getPathNode()));
    // The fire node is found on the new body.
    EXPECT_NE(back->mount->getNode(), nullptr);
    EXPECT_EQ(std::string(back->mount->getNode()->getName().getString()).rfind("fire", 0), 0u);

    // A psycho that is not the first hero keeps its own model; bad hero bytes fail the load.
    auto* ordinary = dynamic_cast<psycho*>(load(plain));
    ASSERT_NE(ordinary, nullptr);
    EXPECT_EQ(engine->database.getFileName(ordinary->getNode()), oxCName("apsycho_b.oxs"));
    // The hero byte: where the plain form's tail and the hero's part ways (the hero's form has
    // the byte of its place on the path after it).
    size_t tail = 0;
    while (tail < plain.size() && tail < bytes.size() &&
           plain[plain.size() - 1 - tail] == bytes[bytes.size() - 1 - tail])
        ++tail;
    ASSERT_LT(tail + 2, bytes.size());
    EXPECT_EQ(bytes[bytes.size() - 1 - tail], 1) << "on the path";
    EXPECT_EQ(plain[plain.size() - 1 - tail], 0) << "no hero";
    std::vector<unsigned char> forged = plain;
    forged[plain.size() - 1 - tail] = 7;
    std::string error;
    EXPECT_EQ(load(forged, &error), nullptr);
    EXPECT_NE(error.find("hero byte"), std::string::npos) << error;
    heroInfo::clearAll();
}

} // namespace
