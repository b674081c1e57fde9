// Trails by object type, the aircraft's force fields across the switch, and the engine's
// callbacks: the screen place of a drawn object, the end of a play-once animation, a splash.
#include "buildings/effectcleanup.h"
#include "buildings/effectmodels.h"
#include "buildings/explosion.h"
#include "buildings/nodeutil.h"
#include "buildings/tests/classworld.h"
#include "buildings/trails.h"
#include "catalogue/objinfo.h"
#include "shell/jx.h"
#include "shell/modelcache.h"
#include "world/vehicle.h"

#include "oxforce.h"
#include "oxsprite.h"
#include "oxtexture.h"
#include "oxtrailgenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "oxlockstep.h"

namespace {

constexpr int kSmoke = 79;

// The vehicles here are raw allocations held by the fixture, so a test may leave one outside the
// object handler's list or add it with addLast, and tear-down copes with both.
class trails : public jxtest::classWorld {
  protected:
    void SetUp() override {
        classWorld::SetUp();
        // These are the seven types of the trail table below; the models come first because the
        // tests need each vehicle to have a node as soon as it is constructed.
        plainModels({10, 11, 20, 22, 27, 132, 135});
        // Written before the preload below, so that the file is there to be read. It gives its
        // force node no strength or range, so the 2 and 8 checked later do not come from this
        // script.
        oxtest::writeBytes("heliforce.oxs",
                           "scene ( )\nforce ( node ( name(\"heliforce\") parent(\"scene\") ) )\n");
        preloadEffectModels();
    }
    // The vehicle belongs to the human player and is not added to the handler's list here; a test
    // that needs it found there calls addLast itself.
    vehicle* vehicleOf(int type, objpos at = objpos(20, 0, 20)) {
        auto* v = new vehicle(type, at, human);
        made.push_back(v);
        return v;
    }
    void TearDown() override {
        // A true result leaves the deletion to the caller, a false one means the handler has dealt
        // with the object, and deleting it again would be a double free. This runs before the base
        // tear-down, while the handler is still in use.
        for (vehicle* v : made)
            if (theObjectHandler->deleteObject(v))
                delete v; // never in the list
        classWorld::TearDown();
    }
    // Hidden force nodes are left out, so the count is of forces that show under the model, at any
    // depth the walk reaches.
    static int forcesUnder(oxCNode* model) {
        int n = 0;
        nodeUtil::forEachNode(model, [&](oxCNode* node) {
            if (node->getNodeType() == OX_NODE_TYPE_FORCE && !node->getOption(OX_NODE_HIDDEN))
                ++n;
        });
        return n;
    }
    std::vector<vehicle*> made;
};

TEST_F(trails, ATrailTakesItsLookFromTheObjectType) {
    // An untouched generator supplies the expected values wherever a type leaves a setting alone,
    // so the table does not repeat the engine's numbers.
    const oxCTrailGenerator defaults;
    // Both markers are negative because the real values in the table are not: type 135 has a taper
    // of 0, so zero could not stand for "default". They are copied unchanged, which makes the
    // exact == tests on them reliable.
    constexpr float kOwnSpeed = -1.0f, kDefault = -2.0f;
    struct Case {
        int type;
        int samples;
        float rate; // kOwnSpeed: four times the type's speed
        float lifetime;
        oxTrailPlacementMode mode;
        const char* texture; // null: none
        float opacity;
        float taper; // kDefault: the engine's
        bool flag2;
        float scale;
    } cases[] = {
        {27, 16, 4, 4, OX_TRAIL_WATER, "boatwake", 0.5f, 5, false, 0.25f},
        {10, 12, kOwnSpeed, 4, OX_TRAIL_TERRAIN, "tankTracks", 0.2f, kDefault, false, 0.25f},
        {11, 15, kOwnSpeed, 4, OX_TRAIL_TERRAIN, "tankTracks", 0.2f, kDefault, false, 0.25f},
        {20, 8, 4, 2, OX_TRAIL_FREE, "airvapor", 0.5f, 5, true, 0.05f},
        {132, 32, 8, 4, OX_TRAIL_FREE, "airvapor", 0.75f, 10, true, 0.05f},
        {135, 8, 64, 0.25f, OX_TRAIL_FREE, "airvapor", 0.5f, 0, true, 0.075f},
        // The transport helicopter's trail keeps the engine's settings.
        {22, defaults.getNumSamples(), defaults.getSampleRate(), defaults.getLifetime(),
         defaults.getPlacementMode(), nullptr, defaults.getOpacity(), kDefault, false, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        vehicle* v = vehicleOf(c.type);
        ASSERT_NE(v->node, nullptr);
        oxCTrailGenerator* t = nodeUtil::createTrail(v, c.type);
        ASSERT_NE(t, nullptr);
        // The same generator must be reachable in two ways: as the newest child of the vehicle's
        // node and as the sole entry of its trail list.
        EXPECT_EQ(v->node->getLastChild(), t);
        ASSERT_EQ(v->trails.count, 1);
        EXPECT_EQ(v->trails[0], t);
        EXPECT_EQ(t->getNumSamples(), c.samples);
        if (c.rate == kOwnSpeed) {
            // With a speed of zero the next check would compare 0 with 0 and prove nothing.
            ASSERT_GT(v->info->getMovementSpeed(), 0.0f);
            EXPECT_FLOAT_EQ(t->getSampleRate(), 4.0f * v->info->getMovementSpeed());
        } else {
            EXPECT_FLOAT_EQ(t->getSampleRate(), c.rate);
        }
        EXPECT_FLOAT_EQ(t->getLifetime(), c.lifetime);
        EXPECT_EQ(t->getPlacementMode(), c.mode);
        if (c.texture) {
            ASSERT_NE(t->getTexture(), nullptr);
            EXPECT_STRCASEEQ(t->getTexture()->getName().getString(), c.texture); // names fold case
        } else {
            EXPECT_EQ(t->getTexture(), nullptr);
        }
        EXPECT_FLOAT_EQ(t->getOpacity(), c.opacity);
        // Type 10 carries the marker and is compared with the engine's taper; type 135 is compared
        // with its own 0.
        EXPECT_FLOAT_EQ(t->getTaper(), c.taper == kDefault ? defaults.getTaper() : c.taper);
        // The first flag is expected on every row, even type 22, which otherwise keeps the
        // engine's settings; the second differs by row.
        EXPECT_TRUE(t->getFlag(0x1));
        EXPECT_EQ(t->getFlag(0x2), c.flag2);
        EXPECT_FLOAT_EQ(t->getScale().y, c.scale);
    }
    // The wake is the splash texture of the terrain features.
    ASSERT_NE(nodeUtil::getSplashTexture(), nullptr);
    EXPECT_STREQ(nodeUtil::getSplashTexture()->getName().getString(), "boatwake");
}

TEST_F(trails, AircraftCarryTheirForceOnlyWhileTheSwitchIsOn) {
    // The forces are linked to models only in a running or paused game, so the state is set before
    // the switch is used.
    GAME_STATE = GAME_RUNNING;
    vehicle* copter = vehicleOf(20);
    vehicle* tank = vehicleOf(10, objpos(30, 0, 30));
    ASSERT_EQ(copter->info->getUnitClassType(), objectInfo::UNIT_CLASS_AIR);
    // addAirUnitForces takes no vehicle, so both are listed for it to find; the tank is the
    // control that must stay without a force.
    theObjectHandler->addLast(copter);
    theObjectHandler->addLast(tank);

    addAirUnitForces();
    EXPECT_TRUE(airUnitForcesOn());
    ASSERT_EQ(forcesUnder(copter->node), 1);
    EXPECT_EQ(forcesUnder(tank->node), 0);
    oxCNode* force = nullptr;
    // The walk keeps the last force node it meets. The count of 1 asserted above makes that the
    // only visible one, and the node type test is what allows the casts below.
    nodeUtil::forEachNode(copter->node, [&](oxCNode* n) {
        if (n->getNodeType() == OX_NODE_TYPE_FORCE)
            force = n;
    });
    EXPECT_FLOAT_EQ(static_cast<oxCForce*>(force)->getStrength(), 2.0f);
    EXPECT_FLOAT_EQ(static_cast<oxCForce*>(force)->getRange(), 8.0f);
    addAirUnitForces();
    EXPECT_EQ(forcesUnder(copter->node), 1) << "one force a model";

    // A second force node someone linked: every one goes.
    oxCNode* extra = createEffectModel(343);
    ASSERT_NE(extra, nullptr);
    // Linking the extra node raises the count to 2, which shows that removal really has more than
    // one node to clear.
    extra->relink(copter->node);
    ASSERT_EQ(forcesUnder(copter->node), 2);
    removeAirUnitForces();
    EXPECT_FALSE(airUnitForcesOn());
    EXPECT_EQ(forcesUnder(copter->node), 0);

    // Outside a running or paused game only the switch moves.
    GAME_STATE = GAME_FRONTEND;
    // The helicopter is still listed, so the count of 0 below comes from the game state and not
    // from an empty list.
    addAirUnitForces();
    EXPECT_TRUE(airUnitForcesOn());
    EXPECT_EQ(forcesUnder(copter->node), 0);
}

TEST_F(trails, TheScreenPlaceIsKeptOnlyForAWorldObjectsLink) {
    auto* b = make(kPlainType, objpos(20, 0, 20), human);
    ASSERT_NE(b->node, nullptr);
    oxNodeRenderInfo info;
    info.x = 100.7f;
    info.y = 50.2f;
    info.depth = 0.5f;
    // The upper half of data word 1 is the tag: 7 << 16 is stored and screenTag must read 7.
    // Screen places lose their fraction, so 100.7 becomes 100, not 101.
    b->node->setData(uintptr_t(7) << 16, 1);
    nodeCallback::onRenderInfo(b->node, info);
    EXPECT_EQ(b->nodeLink.onScreen, 1);
    EXPECT_EQ(b->nodeLink.screenX, 100);
    EXPECT_EQ(b->nodeLink.screenY, 50);
    EXPECT_FLOAT_EQ(b->nodeLink.depth, 0.5f);
    EXPECT_EQ(b->nodeLink.screenTag, 7);

    // A strike node's -1, a stray word and an object gone: nothing is read or written.
    const objNodeLink before = b->nodeLink;
    auto* gone = make(kPlainType, objpos(30, 0, 30), human);
    // The address is taken while the object still exists, because the pointer may not be followed
    // after the deletion.
    const uintptr_t goneWord = reinterpret_cast<uintptr_t>(&gone->nodeLink);
    theObjectHandler->deleteObject(gone);
    for (uintptr_t word : {~uintptr_t(0), uintptr_t(12345), goneWord}) {
        // Data word 0 is where the callback looks for the object's link, so each bad word is put
        // there on a node that belongs to no object.
        oxCNode* other = oxCNode::createNode(OX_NODE_TYPE_GROUP);
        other->setData(word, 0);
        nodeCallback::onRenderInfo(other, info);
        delete other;
    }
    EXPECT_EQ(b->nodeLink.screenX, before.screenX);
    EXPECT_FALSE(game_object::isObjectLink(goneWord));
}

TEST_F(trails, TheEndOfAPlayOnceRunEndsItsEffectOrReturnsAnOwnerlessSprite) {
    oxtest::writeBytes("puff.oxs", jxtest::spriteModelScript("puff"));
    preloadRecord r{kSmoke, {}};
    // The record starts zero-filled and the copy stops one byte short, so the name stays
    // terminated.
    std::strncpy(r.file, "puff.oxs", sizeof r.file - 1);
    ASSERT_TRUE(engine->loadModelSlot(r, true));

    auto* effect = new genericEffect(objpos(5, 1, 5), nullptr, kSmoke, true, 0, 1.0f);
    ASSERT_NE(effect->node, nullptr);
    // The animator's data word holds the watch id, and watchedNode leads from it back to the node.
    // The finish event carries only this id, so 0 must never be a valid one.
    const uint32_t id = effect->node->getAnimator()->getAnimData();
    ASSERT_NE(id, 0u);
    EXPECT_EQ(nodeCallback::watchedNode(id), effect->node);
    EXPECT_EQ(effect->flags & game_object::kDeadFlag, 0u);
    nodeCallback::onAnimatorEvent(oxANIMATOR_MSG_FINISHED, id);
    // The event only flags the effect as dead; the object still exists, which is why it can be
    // read here and is deleted at the end of the test.
    EXPECT_NE(effect->flags & game_object::kDeadFlag, 0u);

    // Without a world object's link the sprite goes back to the database.
    oxCNode* loose = engine->createModel(0, 0, 0, kSmoke, oxCColour(0, 0, 0, 255));
    ASSERT_NE(loose, nullptr);
    // No effect object owns this sprite, so the test asks for the watch itself.
    const uint32_t looseId = nodeCallback::watchAnimation(loose);
    ASSERT_NE(looseId, 0u);
    EXPECT_NE(looseId, id);
    nodeCallback::onAnimatorEvent(oxANIMATOR_MSG_FINISHED, looseId);
    // The callback puts the sprite on the deferred list rather than freeing it on the spot, and
    // its id stops leading to a node at once.
    const oxCList<oxCNode*>& deferred = deferredReturns();
    EXPECT_NE(std::find(deferred.items, deferred.items + deferred.count, loose),
              deferred.items + deferred.count);
    EXPECT_EQ(nodeCallback::watchedNode(looseId), nullptr);
    engine->freeModel(loose, 0);

    // Ids never given and ids of returned nodes do nothing.
    nodeCallback::onAnimatorEvent(oxANIMATOR_MSG_FINISHED, 0);
    nodeCallback::onAnimatorEvent(oxANIMATOR_MSG_FINISHED, 0xFFFFFFFFu);
    oxCNode* returned = engine->createModel(0, 0, 0, kSmoke, oxCColour(0, 0, 0, 255));
    const uint32_t returnedId = nodeCallback::watchAnimation(returned);
    // Freeing the model also ends its watch, so an event that arrives late finds no node to act
    // on.
    engine->freeModel(returned, 0);
    EXPECT_EQ(nodeCallback::watchedNode(returnedId), nullptr);
    nodeCallback::onAnimatorEvent(oxANIMATOR_MSG_FINISHED, returnedId);
    theObjectHandler->deleteObject(effect);
}

} // namespace
