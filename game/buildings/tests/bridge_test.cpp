// The bridge: its layout and deck in the attribute map (also as the route search sees it), the
// lengths it is clamped to, the far segment's own entry, the collapse in either direction and
// the repair, a repair saved half-way, and the level's broken bridge.
#include "buildings/bridge.h"
#include "buildings/tests/classworld.h"
#include "neterror.h"
#include "shell/attributemap.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "tests/support/transportmanager.h"

#include "oxexploder.h"
#include "oxnode.h"

#include <string>

#include "oxlockstep.h"

namespace {

constexpr uint32_t kDeck = bridge::kDeckCell;

class bridges : public jxtest::classWorld {
  protected:
    void SetUp() override {
        classWorld::SetUp();
        plainModels({bridge::kEndModel, bridge::kMiddleModel, bridge::kBrokenMiddleModel,
                     bridge::kBrokenEndModel});
        oxtest::writeBytes("debris.oxs",
                           "scene ( )\nexploder ( node ( name(\"debris\") parent(\"scene\") ) )\n");
        preloadRecord r{bridge::kDebrisModel, "debris.oxs"};
        ASSERT_TRUE(engine->loadModelSlot(r, true));
        // The game clock steps a fixed frame.
        netCError::setNetERRORS_BEFORE_FLUSH(1);
    }
    // A bridge of the neutral player laid along x from about (20, 30).
    bridge* span(int32_t length, bool broken = false) {
        bridge* b = build<bridge>(neutral, objpos(24.0f, 0, 30.0f));
        b->layout(length, true, broken);
        return b;
    }
    // The deck bits of the cells of segment i.
    uint32_t deckOf(bridge* b, int i) const {
        const objpos p = segmentAt(b, i);
        return cell(int(p.x), int(p.z)) & (kDeck | bridge::kMiddleDeck | bridge::kEndDeck);
    }
    static objpos segmentAt(bridge* b, int i) {
        objpos p;
        bridge::getSegmentPosition(b, i, p);
        return p;
    }
    static bool brokenShown(bridge* b, int i) {
        const oxCNode* n = b->getSegmentNode(i);
        const int key = n ? int(n->getData(1) & 0xFFFF) : 0;
        return key == bridge::kBrokenEndModel || key == bridge::kBrokenMiddleModel;
    }
    // The bridge's updates until its collapse has ended (at most n), the animation clock moving
    // on so that the debris settles.
    void runCollapse(bridge* b, int n = 400) {
        for (int i = 0; i < n; ++i) {
            step(b);
            if (b->state == GS_WORK && b->pendingState == 0)
                return;
        }
    }
    // One running frame of the bridge: the game clock a frame on, the scene's animations (the
    // debris) with it.
    void step(bridge* b) {
        GAME_STATE = GAME_RUNNING;
        gameClock.update(false);
        oxCAnimator::setTime(float(gameClock.getTime()) * 0.001f, false);
        engine->scene->update();
        b->update();
    }
};

TEST_F(bridges, ABridgeOfLengthEightHasThreeSegmentsWithEndAndMiddleDecks) {
    bridge* b = span(8);
    ASSERT_EQ(b->getSegmentCount(), 3);
    EXPECT_EQ(deckOf(b, 0), kDeck | bridge::kEndDeck);
    EXPECT_EQ(deckOf(b, 1), kDeck | bridge::kMiddleDeck);
    EXPECT_EQ(deckOf(b, 2), kDeck | bridge::kEndDeck);
    // Each segment's four cells, two apart along x: a deck of six cells without a gap.
    const objpos first = segmentAt(b, 0);
    const int r = int(first.z);
    for (int x = int(first.x) - 1; x <= int(first.x) + 4; ++x) {
        EXPECT_NE(cell(x, r) & kDeck, 0u) << x;
        EXPECT_NE(cell(x, r - 1) & kDeck, 0u) << x;
    }
    // Nothing drives onto an end from beside it.
    EXPECT_NE(cell(int(first.x), r - 2) & attributeMap::kBlocked, 0u);
    EXPECT_NE(cell(int(first.x), r + 1) & attributeMap::kBlocked, 0u);
    // The far end files an entry of its own, tagged with its index.
    ASSERT_NE(b->segments[2].entry.cell, nullptr);
    EXPECT_EQ(b->segments[2].entry.tag, 2);
    EXPECT_EQ(b->segments[2].entry.object, b);
    // The segments carry their numbers for the shots and the pointer.
    EXPECT_EQ(b->getSegmentNode(1)->getData(1) >> 16, 2u);
    EXPECT_TRUE(b->getSegmentNode(2)->getOption(OX_NODE_BRIDGE));
}

TEST_F(bridges, LengthsAreClampedIntoSixToSixtySixCells) {
    const struct {
        int32_t asked, used, segments;
    } cases[] = {{2, 6, 2}, {-5, 6, 2}, {6, 6, 2}, {66, 66, 32}, {80, 66, 32}, {256, 66, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        bridge* b = build<bridge>(neutral, objpos(10.0f, 0, 10.0f));
        EXPECT_EQ(b->layout(c.asked, false, false), c.used);
        EXPECT_EQ(b->length, c.used);
        EXPECT_EQ(b->getSegmentCount(), c.segments);
        ASSERT_FALSE(theObjectHandler->deleteObject(b));
    }
}

TEST_F(bridges, TheDeckIsWhatTheRouteSearchSees) {
    ASSERT_TRUE(attributeMap::routeManager.initMap(kSide, 0));
    attributeMap::pushAll();
    bridge* b = span(8);
    const objpos p = segmentAt(b, 1);
    EXPECT_EQ(attributeMap::routeManager.getAttributeData(int(p.x), int(p.z)) &
                  (kDeck | bridge::kMiddleDeck),
              kDeck | bridge::kMiddleDeck);
    b->setMapAttributes(false);
    EXPECT_EQ(attributeMap::routeManager.getAttributeData(int(p.x), int(p.z)) & bridge::kMiddleDeck,
              0u);
    attributeMap::live = false;
}

TEST_F(bridges, AKilledBridgeCollapsesSegmentBySegmentAndBlocksTheWayOnlyWithItsFirst) {
    bridge* b = span(12);
    b->update();
    ASSERT_EQ(b->getSegmentCount(), 5);
    b->kill(0);
    // Without a hit recorded it breaks from segment 0: the deck goes with it.
    int updates = 0;
    while (!brokenShown(b, 0) && updates < 20) {
        b->update();
        ++updates;
    }
    EXPECT_TRUE(brokenShown(b, 0));
    EXPECT_FALSE(brokenShown(b, 1));
    EXPECT_TRUE(b->isBroken());
    EXPECT_EQ(deckOf(b, 2), kDeck);
    runCollapse(b);
    EXPECT_EQ(b->state, GS_WORK);
    EXPECT_EQ(b->health, 0.0f);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(brokenShown(b, i)) << i;
    EXPECT_TRUE(isLive(b));
}

TEST_F(bridges, ABridgeHitOnASegmentCollapsesFromTheFarEndKeepingItsDeckUntilSegmentZero) {
    bridge* b = span(12);
    b->update();
    b->setBridgeRepairer(3);
    b->kill(0);
    EXPECT_EQ(b->lastRepairer, 3);
    int broken = 0;
    for (int i = 0; i < 400 && !brokenShown(b, 0); ++i) {
        step(b);
        if (brokenShown(b, 4) && !brokenShown(b, 0)) {
            // The far end went first; the deck stands until segment 0 breaks.
            EXPECT_FALSE(b->isBroken());
            EXPECT_NE(deckOf(b, 2) & bridge::kMiddleDeck, 0u);
            ++broken;
        }
    }
    EXPECT_GT(broken, 0);
    EXPECT_TRUE(brokenShown(b, 0));
    EXPECT_EQ(deckOf(b, 2), kDeck);
}

TEST_F(bridges, ARepairedBridgeFadesBackKeepsItsHandleAndTellsTheTransportManagers) {
    bridge* b = span(8);
    b->update();
    const int32_t handle = b->handleRecord.handle;
    b->kill(0);
    runCollapse(b);
    ASSERT_EQ(b->state, GS_WORK);
    ASSERT_TRUE(b->isBroken());
    // A computer player's ride waits between the two banks this bridge joins.
    aiTransportManager* transport = jxtest::giveTransport(computer);
    attributeMap::addBridgeZone(handle, 1, 2);
    aiTransportManager::request& ride = jxtest::openRequest(transport, {0x7fff0001u}, 1, 2);
    // A construction robot's repair: under bridge repair with its health rising.
    b->setState(GS_UNDER_BRIDGE_REPAIR, "test", __LINE__);
    b->health = 0.25f * b->getMaxHealth();
    b->update();
    EXPECT_FALSE(brokenShown(b, 0));
    EXPECT_TRUE(b->isBroken());
    EXPECT_EQ(deckOf(b, 1), kDeck);
    // The kept broken ends fade out as the health rises.
    ASSERT_NE(b->segments[3].node, nullptr);
    b->update();
    EXPECT_NEAR(b->getSegmentNode(1)->getOpacityOverride(), 0.25f, 1e-4f);
    jxtest::clearJournal();
    EXPECT_TRUE(ride.inUse) << "under repair the bridge joins nothing yet";
    b->health = b->getMaxHealth();
    b->update();
    b->update();
    EXPECT_EQ(b->state, GS_WORK);
    EXPECT_FALSE(b->isBroken());
    EXPECT_EQ(deckOf(b, 1), kDeck | bridge::kMiddleDeck);
    EXPECT_EQ(b->segments[3].node, nullptr);
    EXPECT_EQ(b->handleRecord.handle, handle);
    EXPECT_FALSE(ride.inUse) << "the repaired bridge closes the ride it makes needless";
    EXPECT_EQ(transport->activeRequests, 0);
    attributeMap::clear();
}

TEST_F(bridges, ABridgeSavedInMidRepairReloadsBrokenCollapsesQuietlyAndRepairsOn) {
    bridge* b = span(8);
    b->update();
    b->kill(0);
    runCollapse(b);
    b->setState(GS_UNDER_BRIDGE_REPAIR, "test", __LINE__);
    b->health = 0.5f * b->getMaxHealth();
    b->update();
    // Its nodes are laid out by the post-load pass, not read.
    bridge* loaded = reload<bridge>(false);
    ASSERT_NE(loaded, nullptr);
    // The post-load pass: laid out again, then the quiet collapse once the terrain has decks.
    ASSERT_EQ(getBridgeState(loaded), 1);
    setUpBridge(loaded);
    EXPECT_TRUE(loaded->isBroken());
    EXPECT_EQ(loaded->health, 0.5f * loaded->getMaxHealth());
    EXPECT_EQ(deckOf(loaded, 1), kDeck);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(brokenShown(loaded, i)) << i;
    loaded->update();
    EXPECT_FALSE(brokenShown(loaded, 0));
    loaded->health = loaded->getMaxHealth();
    loaded->update();
    loaded->update();
    EXPECT_EQ(loaded->state, GS_WORK);
    EXPECT_FALSE(loaded->isBroken());
}

TEST_F(bridges, ALevelsBrokenBridgeCollapsesAtItsFirstUpdateAndWaitsForARepair) {
    bridge* b = span(8, true);
    EXPECT_EQ(b->health, 0.0f);
    EXPECT_EQ(b->pendingState, GS_UNDER_BRIDGE_REPAIR);
    b->update();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(brokenShown(b, i)) << i;
    EXPECT_TRUE(b->isBroken());
    EXPECT_EQ(deckOf(b, 1), kDeck);
    // The pending collapse has no detonation.
    const auto* debris = b->getSegmentNode(1)->getParent();
    ASSERT_NE(debris, nullptr);
    EXPECT_TRUE(debris->getOption(OX_NODE_HIDDEN));
    EXPECT_EQ(b->state, GS_UNDER_BRIDGE_REPAIR);
}

} // namespace
