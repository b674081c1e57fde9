// The scene's collision detection: which pairs are tested (masks, never a node with itself, a
// pair once however many cells it shares), the callback, the quad tree against a brute-force
// test of all pairs, and the shape tests at their edges.
#include "framenodes.h"
#include "oxcallbackqueue.h"
#include "oxscene.h"
#include "shapepair.h"
#include "testnodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>
#include <vector>

using oxtest::FrameNode;

namespace {

std::vector<std::pair<oxCNode*, oxCNode*>>& reported() {
    static std::vector<std::pair<oxCNode*, oxCNode*>> pairs;
    return pairs;
}

void collect(oxNodeCollisionMessage message, oxCNode* object, oxCNode* target) {
    EXPECT_EQ(message, OX_COLLISION_MESSAGE_CONTACT);
    reported().emplace_back(object, target);
}

class Collisions : public testing::Test {
  protected:
    void SetUp() override {
        reported().clear();
        oxCNode::setCollisionCallback(collect);
    }
    void TearDown() override { oxCNode::setCollisionCallback(nullptr); }

    FrameNode* node(const oxCVector3d& at, uint32_t objectMask, uint32_t targetMask,
                    const oxCBox3d& box = oxtest::unitBox()) {
        auto* n = new FrameNode(OX_NODE_TYPE_GROUP, "n");
        n->setOwnBox(box);
        scene.addChild(n);
        n->setTranslation(at, OX_TRANSFORM_SET);
        n->setCollisionObjectMask(objectMask);
        n->setCollisionTargetMask(targetMask);
        return n;
    }

    oxCScene scene;
};

// Bounds of an axis-aligned box between the two corners, in the corner order of the nodes.
oxNodeCollisionBounds boxBounds(const oxCVector3d& lo, const oxCVector3d& hi) {
    oxNodeCollisionBounds b;
    const oxCVector3d c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z},
                              {lo.x, lo.y, hi.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z},
                              {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    for (int i = 0; i < 8; ++i)
        b.corners[i] = c[i];
    b.centre = b.previousCentre = (lo + hi) / 2.0f;
    b.radius = (hi - b.centre).length();
    b.scaledRadius = b.radius * 0.717f;
    return b;
}

oxNodeCollisionBounds sphereBounds(const oxCVector3d& centre, float radius, float scaled) {
    oxNodeCollisionBounds b;
    b.centre = b.previousCentre = centre;
    b.radius = radius;
    b.scaledRadius = scaled;
    return b;
}

oxNodeCollisionBounds segmentBounds(const oxCVector3d& now, const oxCVector3d& before,
                                    float scaled) {
    oxNodeCollisionBounds b = sphereBounds(now, scaled, scaled);
    b.previousCentre = before;
    return b;
}

// The pairs that the shape tests find when every registered pair is tested.
std::set<std::pair<oxCNode*, oxCNode*>> everyPairMet(const std::vector<FrameNode*>& nodes) {
    std::set<std::pair<oxCNode*, oxCNode*>> expected;
    for (FrameNode* o : nodes) {
        if (!o->getCollisionObjectMask())
            continue;
        for (FrameNode* t : nodes) {
            if (o == t || !(t->getCollisionTargetMask() & o->getCollisionObjectMask()))
                continue;
            if (oxtest::shapesMeet(o, t))
                expected.emplace(o, t);
        }
    }
    return expected;
}

TEST_F(Collisions, APairIsTestedOnlyWhenTheTargetMaskMeetsTheObjectMask) {
    const struct {
        uint32_t objectMask, targetMask;
        bool reported;
    } cases[] = {{0x2, 0x4, false}, {0x6, 0x4, true}, {0xFFFFFFFF, 0x80000000, true}};
    for (const auto& k : cases) {
        scene.clear();
        reported().clear();
        FrameNode* object = node(oxCVector3d(0, 0, 0), k.objectMask, 0);
        FrameNode* target = node(oxCVector3d(0.1f, 0, 0), 0, k.targetMask);
        scene.collisionDetection();
        ASSERT_EQ(reported().size(), k.reported ? 1u : 0u) << k.objectMask;
        if (k.reported) {
            EXPECT_EQ(reported()[0], (std::pair<oxCNode*, oxCNode*>(object, target)));
            EXPECT_EQ(object->getCollisionContacts().count, 1);
            EXPECT_EQ(object->getCollisionContacts()[0], target);
        }
    }
}

TEST_F(Collisions, ANodeNeverCollidesWithItself) {
    node(oxCVector3d(0, 0, 0), 0x1, 0x1);
    scene.collisionDetection();
    EXPECT_TRUE(reported().empty());
    FrameNode* other = node(oxCVector3d(0.2f, 0, 0), 0x1, 0x1);
    scene.collisionDetection();
    EXPECT_EQ(reported().size(), 2u) << "each against the other, both ways";
    (void)other;
}

TEST_F(Collisions, SpheresAtExactlyTheSumOfTheirRadiiDoNotCollide) {
    const auto a = sphereBounds(oxCVector3d(0, 0, 0), 2, 1);
    EXPECT_FALSE(oxCScene::sphereSphereTest(a, sphereBounds(oxCVector3d(2, 0, 0), 2, 1)));
    EXPECT_TRUE(oxCScene::sphereSphereTest(a, sphereBounds(oxCVector3d(1.999f, 0, 0), 2, 1)));
    EXPECT_FALSE(oxCScene::sphereSphereTest(a, sphereBounds(oxCVector3d(0, 0, -2), 2, 1)));
}

TEST_F(Collisions, APairThatStraddlesCellsIsReportedOnce) {
    // Enough objects to split the root square; the pair sits on both midlines.
    for (int i = 0; i < 12; ++i)
        node(oxCVector3d(-50.0f + 8.0f * float(i), 0, 40), 0x1, 0);
    FrameNode* object = node(oxCVector3d(0, 0, 0), 0x2, 0, oxCBox3d(-3, -3, -3, 3, 3, 3));
    FrameNode* target = node(oxCVector3d(0, 0, 0), 0, 0x2, oxCBox3d(-3, -3, -3, 3, 3, 3));
    scene.collisionDetection();
    ASSERT_EQ(reported().size(), 1u);
    EXPECT_EQ(reported()[0].first, object);
    EXPECT_EQ(reported()[0].second, target);
}

TEST_F(Collisions, SpheresThatReachAcrossAMidlineFromBoxesOnEitherSideAreFound) {
    for (int i = 0; i < 6; ++i)
        node(oxCVector3d(-50.0f + 20.0f * float(i), 0, -50), 0x1, 0);
    // Cubes of half-size 1 whose boxes stay 0.05 off the midline x = 0; their scaled spheres
    // (radius 1.24 each) overlap across it.
    FrameNode* object = node(oxCVector3d(-1.05f, 0, 10), 0x2, 0, oxCBox3d(-1, -1, -1, 1, 1, 1));
    FrameNode* target = node(oxCVector3d(1.05f, 0, 10), 0, 0x2, oxCBox3d(-1, -1, -1, 1, 1, 1));
    ASSERT_TRUE(
        oxCScene::sphereSphereTest(object->getCollisionBounds(), target->getCollisionBounds()));
    scene.collisionDetection();
    ASSERT_EQ(reported().size(), 1u);
    EXPECT_EQ(reported()[0], (std::pair<oxCNode*, oxCNode*>(object, target)));
}

TEST_F(Collisions, NodesOutsideTheRootSquareStillTakePart) {
    for (int i = 0; i < 8; ++i)
        node(oxCVector3d(float(i) * 3.0f, 0, 0), 0x1, 0);
    FrameNode* object = node(oxCVector3d(500, 0, -900), 0x2, 0);
    node(oxCVector3d(500.2f, 0, -900), 0, 0x2);
    scene.collisionDetection();
    ASSERT_EQ(reported().size(), 1u);
    EXPECT_EQ(reported()[0].first, object);
}

TEST_F(Collisions, WithoutACallbackThePassDoesNothing) {
    FrameNode* object = node(oxCVector3d(0, 0, 0), 0x1, 0);
    FrameNode* target = node(oxCVector3d(0.1f, 0, 0), 0, 0x1);
    scene.collisionDetection();
    ASSERT_EQ(object->getCollisionContacts().count, 1);
    oxCNode::setCollisionCallback(nullptr);
    target->setTranslation(oxCVector3d(50, 0, 0), OX_TRANSFORM_SET);
    scene.collisionDetection();
    EXPECT_EQ(object->getCollisionContacts().count, 1) << "the last pass's contacts stay";
    oxCNode::setCollisionCallback(collect);
    scene.collisionDetection();
    EXPECT_EQ(object->getCollisionContacts().count, 0);
    EXPECT_EQ(reported().size(), 1u);
}

TEST_F(Collisions, MasksChangedByTheCallbackCountForTheRestOfThePass) {
    static oxCNode* drop;
    oxCNode::setCollisionCallback([](oxNodeCollisionMessage, oxCNode* object, oxCNode* target) {
        reported().emplace_back(object, target);
        drop->setCollisionTargetMask(0);
        object->setCollisionObjectMask(0);
    });
    FrameNode* first = node(oxCVector3d(0, 0, 0), 0x1, 0);
    FrameNode* second = node(oxCVector3d(0.1f, 0, 0), 0x1, 0);
    drop = node(oxCVector3d(0.2f, 0, 0), 0, 0x1);
    FrameNode* last = node(oxCVector3d(0.3f, 0, 0), 0, 0x1);
    scene.collisionDetection();
    // The pass walks the lists it started with, testing the masks as they stand.
    ASSERT_EQ(reported().size(), 2u);
    EXPECT_EQ(reported()[0], (std::pair<oxCNode*, oxCNode*>(first, drop)));
    EXPECT_EQ(reported()[1], (std::pair<oxCNode*, oxCNode*>(second, last)));
    EXPECT_EQ(scene.getCollisionObjects().count, 0);
    EXPECT_EQ(scene.getCollisionTargets().count, 1);
}

TEST_F(Collisions, TheQuadTreeFindsTheSamePairsAsTestingEveryPair) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> pos(-70, 70), size(0.2f, 2.5f);
    std::uniform_int_distribution<int> method(0, 3), mask(1, 7);
    std::vector<FrameNode*> nodes;
    for (int i = 0; i < 600; ++i) {
        const float s = size(random);
        FrameNode* n = node(oxCVector3d(pos(random), pos(random) / 20.0f, pos(random)),
                            i % 2 ? uint32_t(mask(random)) : 0u,
                            i % 3 ? uint32_t(mask(random)) : 0u, oxCBox3d(-s, -s, -s, s, s, s));
        n->setCollisionMethod(oxCollisionMethod(method(random)));
        nodes.push_back(n);
    }
    // A second position makes the swept shapes sweep.
    for (FrameNode* n : nodes)
        n->getCollisionBounds();
    for (FrameNode* n : nodes)
        n->setTranslation(oxCVector3d(pos(random) / 10.0f, 0, pos(random) / 10.0f),
                          OX_TRANSFORM_ADD);
    for (FrameNode* n : nodes)
        n->getCollisionBounds();
    scene.collisionDetection();

    const std::set<std::pair<oxCNode*, oxCNode*>> expected = everyPairMet(nodes);
    const std::set<std::pair<oxCNode*, oxCNode*>> found(reported().begin(), reported().end());
    EXPECT_EQ(found.size(), reported().size()) << "no pair twice";
    EXPECT_EQ(found, expected);
    EXPECT_GT(expected.size(), 20u);
}

// Rows of nodes of every shape at about the distance where they touch, each a little nearer or
// farther, near the origin and far from it (where rounding is coarser): the pass of an update,
// which passes by pairs apart on the ground, must find what testing every pair finds.
TEST_F(Collisions, NodesAboutTouchingAreFoundAsTestingEveryPairWhereverTheyStand) {
    const struct {
        const char* where;
        oxCVector3d origin;
    } places[] = {{"at the origin", {0, 0, 0}},
                  {"far out on the ground", {3000, 0, -2500}},
                  {"high above", {10, 6000, -20}},
                  {"far below", {-40, -90000, 30}}};
    const oxCollisionMethod shapes[] = {OX_COLLISION_SPHERE, OX_COLLISION_BOX,
                                        OX_COLLISION_CYLINDER};
    for (const auto& place : places) {
        SCOPED_TRACE(place.where);
        scene.clear();
        reported().clear();
        std::mt19937 random(11);
        std::uniform_real_distribution<float> size(0.3f, 1.5f), apart(0.55f, 1.25f),
            step(-0.4f, 0.4f);
        std::vector<FrameNode*> nodes;
        float x = 0.0f, last = 0.0f;
        for (int i = 0; i < 90; ++i) {
            const float s = size(random);
            // Along a row of rows, each the next one's neighbour in z.
            x += (last + s) * apart(random);
            last = s;
            const oxCVector3d at =
                place.origin + oxCVector3d(x - 60.0f * float(i / 30), 0.0f, 3.0f * float(i / 30));
            FrameNode* n =
                node(at, i % 2 ? 0x1u : 0u, i % 2 ? 0u : 0x1u, oxCBox3d(-s, -s, -s, s, s, s));
            n->setCollisionMethod(shapes[(i / 2) % 3]);
            nodes.push_back(n);
        }
        for (FrameNode* n : nodes)
            n->getCollisionBounds();
        for (FrameNode* n : nodes)
            n->setTranslation(oxCVector3d(step(random), step(random), step(random)),
                              OX_TRANSFORM_ADD);
        for (FrameNode* n : nodes)
            n->getCollisionBounds();
        {
            // As in the update: the calls wait for the pass's end.
            oxCCallbackQueue::Pass pass;
            scene.collisionDetection();
            EXPECT_TRUE(reported().empty());
        }
        const std::set<std::pair<oxCNode*, oxCNode*>> expected = everyPairMet(nodes);
        const std::set<std::pair<oxCNode*, oxCNode*>> found(reported().begin(), reported().end());
        EXPECT_EQ(found, expected);
        EXPECT_GT(expected.size(), 15u);
        EXPECT_LT(expected.size(), 70u) << "some neighbours apart";
    }
}

// A cylinder that moved a hair leaves the distance from its segment to rounding: its test finds
// a sphere far away on the ground, and so must the pass of an update.
TEST_F(Collisions, ACylinderThatMovedAHairMeetsWhatItsTestMeetsHoweverFar) {
    FrameNode* cylinder = node(oxCVector3d(0, 0, 0), 0x1, 0);
    cylinder->setCollisionMethod(OX_COLLISION_CYLINDER);
    FrameNode* sphere = node(oxCVector3d(0, 0, 100), 0, 0x1);
    cylinder->getCollisionBounds();
    cylinder->setTranslation(oxCVector3d(1e-30f, 0, 0), OX_TRANSFORM_SET);
    ASSERT_TRUE(
        oxCScene::sphereCylinderTest(sphere->getCollisionBounds(), cylinder->getCollisionBounds()));
    {
        oxCCallbackQueue::Pass pass;
        scene.collisionDetection();
    }
    ASSERT_EQ(reported().size(), 1u);
    EXPECT_EQ(reported()[0], (std::pair<oxCNode*, oxCNode*>(cylinder, sphere)));
}

// ---- shape tests --------------------------------------------------------------------------------

TEST(CollisionShapes, ASphereTouchingABoxFaceFromOutsideIsNotColliding) {
    const auto box = boxBounds(oxCVector3d(-1, -1, -1), oxCVector3d(1, 1, 1));
    // Outer spheres overlap (unscaled radius 3); the centre is exactly the scaled radius out.
    EXPECT_FALSE(oxCScene::sphereBoxTest(sphereBounds(oxCVector3d(1.5f, 0, 0), 3, 0.5f), box));
    EXPECT_TRUE(oxCScene::sphereBoxTest(sphereBounds(oxCVector3d(1.49f, 0, 0), 3, 0.5f), box));
    // The outer test uses the unscaled radii.
    EXPECT_FALSE(oxCScene::sphereBoxTest(sphereBounds(oxCVector3d(0, 0, 5), 0.1f, 10), box));
}

TEST(CollisionShapes, BoxesCollideUnlessAFaceSeparatesThem) {
    const auto a = boxBounds(oxCVector3d(0, 0, 0), oxCVector3d(2, 2, 2));
    EXPECT_TRUE(oxCScene::boxBoxTest(a, boxBounds(oxCVector3d(1, 1, 1), oxCVector3d(3, 3, 3))));
    EXPECT_FALSE(oxCScene::boxBoxTest(a, boxBounds(oxCVector3d(2, 0, 0), oxCVector3d(4, 2, 2))))
        << "touching faces";
    EXPECT_FALSE(oxCScene::boxBoxTest(a, boxBounds(oxCVector3d(0, 2.5f, 0), oxCVector3d(2, 4, 2))));
}

TEST(CollisionShapes, AStillLineHitsABoxOnlyStrictlyInside) {
    const auto box = boxBounds(oxCVector3d(-1, -1, -1), oxCVector3d(1, 1, 1));
    EXPECT_TRUE(oxCScene::boxLineTest(box, segmentBounds({0.99f, 0, 0}, {0.99f, 0, 0}, 0.1f)));
    EXPECT_FALSE(oxCScene::boxLineTest(box, segmentBounds({1, 0, 0}, {1, 0, 0}, 0.1f)));
    // A moving point that passes through the box, and one that passes beside it.
    EXPECT_TRUE(oxCScene::boxLineTest(box, segmentBounds({-5, 0, 0}, {5, 0.5f, 0}, 0.1f)));
    EXPECT_FALSE(oxCScene::boxLineTest(box, segmentBounds({-5, 2, 0}, {5, 1.5f, 0}, 0.1f)));
    EXPECT_TRUE(oxCScene::boxLineTest(box, segmentBounds({0, 0, -5}, {0, 0, 0.5f}, 0.1f)));
}

TEST(CollisionShapes, ASphereMeetsACylinderWhenNearerThanTheRadiiToItsSegment) {
    const auto cylinder = segmentBounds(oxCVector3d(0, 0, 0), oxCVector3d(10, 0, 0), 1.0f);
    const struct {
        oxCVector3d p;
        bool hit;
    } cases[] = {
        {{5, 1.9f, 0}, true},                                // between the ends
        {{5, 2.01f, 0}, false},                              // just beyond the sum of the radii
        {{-1.9f, 0, 0}, true},                               // beyond the current end
        {{-1.5f, 1.5f, 0}, false}, {{11.5f, 0, 1.0f}, true}, // beyond the previous end
        {{12.1f, 0, 0}, false},
    };
    for (const auto& k : cases)
        EXPECT_EQ(oxCScene::sphereCylinderTest(sphereBounds(k.p, 1, 1), cylinder), k.hit)
            << k.p.x << "," << k.p.y << "," << k.p.z;
    // A cylinder that did not move is a sphere.
    const auto still = segmentBounds(oxCVector3d(0, 0, 0), oxCVector3d(0, 0, 0), 1.0f);
    EXPECT_TRUE(oxCScene::sphereCylinderTest(sphereBounds({1.9f, 0, 0}, 1, 1), still));
    EXPECT_FALSE(oxCScene::sphereCylinderTest(sphereBounds({2.0f, 0, 0}, 1, 1), still));
}

TEST_F(Collisions, PairsOfShapesThatNeverCollide) {
    const oxCollisionMethod S = OX_COLLISION_SPHERE, B = OX_COLLISION_BOX,
                            C = OX_COLLISION_CYLINDER, L = OX_COLLISION_LINE;
    const std::pair<oxCollisionMethod, oxCollisionMethod> never[] = {
        {C, C}, {B, C}, {C, B}, {S, L}, {L, S}, {C, L}, {L, C}, {L, L}};
    for (const auto& k : never) {
        scene.clear();
        reported().clear();
        FrameNode* a = node(oxCVector3d(0, 0, 0), 1, 0);
        FrameNode* b = node(oxCVector3d(0.01f, 0, 0), 0, 1);
        a->setCollisionMethod(k.first);
        b->setCollisionMethod(k.second);
        scene.collisionDetection();
        EXPECT_TRUE(reported().empty()) << k.first << " against " << k.second;
    }
    const auto any = boxBounds(oxCVector3d(0, 0, 0), oxCVector3d(1, 1, 1));
    EXPECT_FALSE(oxCScene::boxCylinderTest(any, any));
    EXPECT_FALSE(oxCScene::cylinderCylinderTest(any, any));
    EXPECT_FALSE(oxCScene::sphereLineTest(any, any));
    EXPECT_FALSE(oxCScene::cylinderLineTest(any, any));
    EXPECT_FALSE(oxCScene::lineLineTest(any, any));
}

} // namespace
