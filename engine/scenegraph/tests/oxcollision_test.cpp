// The scene's collision detection: which pairs are tested (masks, never a node with itself, a
// pair once however many cells it shares), the callback, the quad tree against a brute-force
// test of all pairs, the order of the reports against the walk that tests every pair of a leaf,
// and the shape tests at their edges.
#include "framenodes.h"
#include "oxcallbackqueue.h"
#include "oxscene.h"
#include "shapepair.h"
#include "testnodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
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
        return nodeIn(scene, at, objectMask, targetMask, box);
    }
    static FrameNode* nodeIn(oxCScene& in, const oxCVector3d& at, uint32_t objectMask,
                             uint32_t targetMask, const oxCBox3d& box = oxtest::unitBox()) {
        auto* n = new FrameNode(OX_NODE_TYPE_GROUP, "n");
        n->setOwnBox(box);
        in.addChild(n);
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

// Outside an update the callback is made at once, and what it moves is tested where it stands
// then: a target far from the object when the pass began meets it.
TEST_F(Collisions, ATargetTheCallbackMovesOntoTheObjectIsMetInTheSamePass) {
    static oxCNode* far;
    oxCNode::setCollisionCallback([](oxNodeCollisionMessage, oxCNode* object, oxCNode* target) {
        reported().emplace_back(object, target);
        far->setTranslation(oxCVector3d(0, 0, 0), OX_TRANSFORM_SET);
    });
    FrameNode* object = node(oxCVector3d(0, 0, 0), 0x1, 0);
    FrameNode* near = node(oxCVector3d(0.1f, 0, 0), 0, 0x1);
    far = node(oxCVector3d(50, 0, 0), 0, 0x1);
    scene.collisionDetection();
    ASSERT_EQ(reported().size(), 2u);
    EXPECT_EQ(reported()[0], (std::pair<oxCNode*, oxCNode*>(object, near)));
    EXPECT_EQ(reported()[1], (std::pair<oxCNode*, oxCNode*>(object, far)));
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

// ---- the order of the contacts ------------------------------------------------------------------

using Pair = std::pair<oxCNode*, oxCNode*>;

// The walk as the pass made it when every leaf tested all of its pairs, kept here as the
// reference for which pairs meet and in what order: the root square -64..64, cells split at
// more than 4 objects down to depth 8, each node sorted by its ground box (the world box, swept
// for the moving shapes, grown by the cube of its collision radius), and in each leaf every
// object against every target in list order, a pair that met before not tested again.
class ReferenceWalk {
  public:
    std::vector<Pair> met;
    std::map<oxCNode*, std::vector<oxCNode*>> contacts;

    explicit ReferenceWalk(const oxCScene& scene) {
        std::vector<Entry> objects, targets;
        for (int i = 0; i < scene.getCollisionObjects().count; ++i)
            objects.push_back(entry(scene.getCollisionObjects()[i]));
        for (int i = 0; i < scene.getCollisionTargets().count; ++i)
            targets.push_back(entry(scene.getCollisionTargets()[i]));
        cell(-64, -64, 64, 64, objects, targets, 0);
    }

  private:
    struct Entry {
        oxCNode* node;
        float minX, maxX, minZ, maxZ;
    };

    static Entry entry(oxCNode* node) {
        oxCBox3d box = node->getGlobalBoundingBox(false);
        const oxCollisionMethod method = node->getCollisionMethod();
        const bool moving = method == OX_COLLISION_CYLINDER || method == OX_COLLISION_LINE;
        const oxNodeCollisionBounds& b = node->getCollisionBounds();
        if (moving) {
            oxCBox3d moved = box;
            moved.addOffset(b.previousCentre - b.centre);
            box += moved;
        }
        const float reach = std::fmax(b.radius, b.scaledRadius);
        const oxCVector3d corner(reach, reach, reach);
        box += oxCBox3d(b.centre - corner, b.centre + corner);
        if (moving)
            box += oxCBox3d(b.previousCentre - corner, b.previousCentre + corner);
        return {node, box.getMinX(), box.getMaxX(), box.getMinZ(), box.getMaxZ()};
    }

    void cell(float minX, float minZ, float maxX, float maxZ, const std::vector<Entry>& objects,
              const std::vector<Entry>& targets, int depth) {
        if (objects.empty() || targets.empty())
            return;
        if (objects.size() <= 4 || depth == 8) {
            for (const Entry& o : objects)
                for (const Entry& t : targets) {
                    if (o.node == t.node ||
                        !(t.node->getCollisionTargetMask() & o.node->getCollisionObjectMask()))
                        continue;
                    std::vector<oxCNode*>& seen = contacts[o.node];
                    if (std::find(seen.begin(), seen.end(), t.node) != seen.end())
                        continue;
                    if (oxtest::shapesMeet(o.node, t.node)) {
                        seen.push_back(t.node);
                        met.emplace_back(o.node, t.node);
                    }
                }
            return;
        }
        const float midX = (minX + maxX) / 2.0f, midZ = (minZ + maxZ) / 2.0f;
        std::vector<Entry> cellObjects[4], cellTargets[4];
        const auto sort = [&](const std::vector<Entry>& from, std::vector<Entry>* into) {
            for (const Entry& e : from) {
                if (e.minX <= midX && e.minZ <= midZ)
                    into[0].push_back(e);
                if (e.maxX >= midX && e.minZ <= midZ)
                    into[1].push_back(e);
                if (e.minX <= midX && e.maxZ >= midZ)
                    into[2].push_back(e);
                if (e.maxX >= midX && e.maxZ >= midZ)
                    into[3].push_back(e);
            }
        };
        sort(objects, cellObjects);
        sort(targets, cellTargets);
        cell(minX, minZ, midX, midZ, cellObjects[0], cellTargets[0], depth + 1);
        cell(midX, minZ, maxX, midZ, cellObjects[1], cellTargets[1], depth + 1);
        cell(minX, midZ, midX, maxZ, cellObjects[2], cellTargets[2], depth + 1);
        cell(midX, midZ, maxX, maxZ, cellObjects[3], cellTargets[3], depth + 1);
    }
};

// The reference walk over the scene as it stands, then the pass of an update (its reports made
// as the pass closes).
ReferenceWalk walkThenPass(oxCScene& scene) {
    ReferenceWalk reference(scene);
    oxCCallbackQueue::Pass pass;
    scene.collisionDetection();
    return reference;
}

// Seeded crowds of every shape and mixed masks: the pass of an update reports the pairs, and
// leaves the contacts, in the order of the reference walk, however crowded its leaves are.
TEST_F(Collisions, ThePassReportsInTheOrderOfTheWalkThatTestsEveryPairOfALeaf) {
    const struct {
        const char* name;
        int nodes;
        oxCVector3d low, high;   // where the nodes stand
        float smallest, largest; // their half sizes
        float step;              // positions on a lattice of this step (0: anywhere)
        int objectEvery;         // every this many nodes is an object (the others targets)
        unsigned seed;
        size_t fewest; // pairs that meet at least
    } crowds[] = {
        {"dense within the square", 700, {10, 0, 10}, {18, 1, 18}, 0.2f, 0.8f, 0, 3, 1, 100},
        {"a 256 level past the corner", 1500, {0, 0, 0}, {256, 4, 256}, 0.5f, 2.5f, 0, 6, 2, 20},
        {"past the square's side", 900, {64, 0, -60}, {140, 2, 60}, 0.3f, 2.0f, 0, 4, 3, 20},
        {"sparse", 400, {-600, -5, -600}, {600, 5, 600}, 0.5f, 30.0f, 0, 2, 4, 3},
        {"on the cells' borders", 800, {60, 0, 60}, {72, 0, 72}, 0.25f, 0.25f, 0.25f, 3, 5, 100},
        {"far out", 800, {3000, 0, -2520}, {3030, 0, -2500}, 0.3f, 1.2f, 0, 3, 6, 100},
        // A cylinder on x = 0 moved a hair along x meets every sphere on that line, however
        // far (its test leaves the distance to rounding): none may be passed by.
        {"a row on x = 0, hair moves", 500, {0, 0, 70}, {0, 0, 260}, 0.3f, 1.0f, 0, 2, 7, 1000},
    };
    const oxCollisionMethod shapes[] = {OX_COLLISION_SPHERE, OX_COLLISION_BOX,
                                        OX_COLLISION_CYLINDER, OX_COLLISION_LINE};
    for (const auto& crowd : crowds) {
        SCOPED_TRACE(crowd.name);
        scene.clear();
        reported().clear();
        std::mt19937 random(crowd.seed);
        std::uniform_real_distribution<float> u(0.0f, 1.0f);
        const auto at = [&](float low, float high) {
            const float v = low + (high - low) * u(random);
            return crowd.step > 0.0f ? low + crowd.step * std::round((v - low) / crowd.step) : v;
        };
        std::vector<FrameNode*> nodes;
        for (int i = 0; i < crowd.nodes; ++i) {
            const float s = crowd.smallest + (crowd.largest - crowd.smallest) * u(random);
            const bool object = i % crowd.objectEvery == 0;
            // Masks of three bits, some nodes both object and target.
            const uint32_t mask = 1u << (random() % 3);
            FrameNode* n = node(
                oxCVector3d(at(crowd.low.x, crowd.high.x), at(crowd.low.y, crowd.high.y),
                            at(crowd.low.z, crowd.high.z)),
                object ? mask | (random() % 2 ? 0x4u : 0u) : 0u,
                !object || i % 7 == 0 ? mask | 0x1u : 0u,
                // On a lattice, boxes flat in y and z reach their half length exactly, so
                // their cell boxes end on the lattice, and so on the cells' midlines.
                crowd.step > 0.0f ? oxCBox3d(-s, 0, 0, s, 0, 0) : oxCBox3d(-s, -s, -s, s, s, s));
            // The objects move as shots do (cylinders, some lines and spheres); the targets
            // stand.
            const int k = i / crowd.objectEvery;
            n->setCollisionMethod(!object      ? shapes[i % 4 / 2]
                                  : k % 5 == 3 ? OX_COLLISION_LINE
                                  : k % 5 == 4 ? OX_COLLISION_SPHERE
                                               : OX_COLLISION_CYLINDER);
            nodes.push_back(n);
        }
        for (FrameNode* n : nodes)
            n->getCollisionBounds();
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (!nodes[i]->getCollisionObjectMask())
                continue;
            // A step of a shot's length; some move a hair (their test rounds coarsely).
            const size_t k = i / size_t(crowd.objectEvery);
            const float len = k % 10 == 0 ? 1e-6f : 0.6f * u(random);
            const auto along = [&] {
                return crowd.step > 0.0f ? crowd.step * float(int(random() % 3) - 1)
                                         : len * (u(random) - 0.5f);
            };
            const oxCVector3d step =
                k % 4 == 1 ? oxCVector3d(1e-30f, 0, 0) : oxCVector3d(along(), 0.0f, along());
            nodes[i]->setTranslation(step, OX_TRANSFORM_ADD);
        }
        for (FrameNode* n : nodes)
            n->getCollisionBounds();

        const ReferenceWalk reference = walkThenPass(scene);
        EXPECT_GE(reference.met.size(), crowd.fewest) << "a crowd where pairs meet";
        ASSERT_EQ(reported().size(), reference.met.size());
        EXPECT_TRUE(reported() == reference.met) << "the same pairs in the same order";
        for (FrameNode* n : nodes) {
            if (!n->getCollisionObjectMask())
                continue;
            const auto it = reference.contacts.find(n);
            const std::vector<oxCNode*> expected =
                it == reference.contacts.end() ? std::vector<oxCNode*>() : it->second;
            const oxCList<oxCNode*>& got = n->getCollisionContacts();
            ASSERT_EQ(std::vector<oxCNode*>(got.items, got.items + got.count), expected);
        }
    }
}

// A battle's frame: a few shots among many units, most of them far from every shot, on either
// side's mask bit; one shot on x = 0 moved a hair meets the units standing on that line however
// far. The pass of an update reports as the reference walk, passing by the far units.
TEST_F(Collisions, AFewObjectsAmongManyTargetsMeetAsInTheWalk) {
    std::mt19937 random(12);
    std::uniform_real_distribution<float> at(0.0f, 200.0f), size(0.5f, 1.5f), u(0.0f, 1.0f);
    std::vector<FrameNode*> units;
    for (int i = 0; i < 800; ++i) {
        const float s = size(random);
        // Every tenth on the line x = 0.
        FrameNode* n =
            node(oxCVector3d(i % 10 == 0 ? 0.0f : at(random), 2.0f * u(random), at(random)), 0,
                 i % 3 == 0 ? 0x2u : 0x1u, oxCBox3d(-s, -s, -s, s, s, s));
        n->setCollisionMethod(i % 2 ? OX_COLLISION_BOX : OX_COLLISION_SPHERE);
        units.push_back(n);
    }
    std::vector<FrameNode*> shots;
    for (int k = 0; k < 8; ++k) {
        // Beside a unit, every second one on the unit's own mask bit.
        FrameNode* unit = units[size_t(k) * 97 + 3];
        const uint32_t mask =
            k % 2 ? unit->getCollisionTargetMask() : 0x3u ^ unit->getCollisionTargetMask();
        FrameNode* n = node(
            k == 0 ? oxCVector3d(0, 1, 100) : unit->getPosition() + oxCVector3d(0.4f, 0.0f, -0.3f),
            k == 0 ? 0x2u : mask, 0, oxCBox3d(-0.1f, -0.1f, -0.1f, 0.1f, 0.1f, 0.1f));
        n->setCollisionMethod(OX_COLLISION_CYLINDER);
        shots.push_back(n);
    }
    for (FrameNode* n : units)
        n->getCollisionBounds();
    for (FrameNode* n : shots)
        n->getCollisionBounds();
    for (size_t k = 0; k < shots.size(); ++k)
        shots[k]->setTranslation(
            k == 0 ? oxCVector3d(1e-30f, 0, 0)
                   : oxCVector3d(0.6f * u(random) - 0.3f, 0, 0.6f * u(random) - 0.3f),
            OX_TRANSFORM_ADD);
    for (FrameNode* n : shots)
        n->getCollisionBounds();

    const ReferenceWalk reference = walkThenPass(scene);
    const auto metBy = [&](oxCNode* shot) {
        return std::count_if(reference.met.begin(), reference.met.end(),
                             [&](const Pair& p) { return p.first == shot; });
    };
    EXPECT_GE(metBy(shots[0]), 20) << "the hair move's line";
    EXPECT_GE(reference.met.size() - size_t(metBy(shots[0])), 4u) << "shots beside units";
    EXPECT_TRUE(reported() == reference.met) << "the same pairs in the same order";
}

// A frame's few shots, one of them beside a unit that it meets, the others kept from the units by
// their mask bit or by the ground between: that unit is met wherever its shot stands among the
// others, the last objects too (checked four at once, the last four filled up).
TEST_F(Collisions, AUnitIsMetByItsShotWhereverTheShotStandsAmongTheOthers) {
    const struct {
        const char* apart;
        uint32_t mask;  // the other shots' mask
        float distance; // how far along z the other shots stand from the units
    } others[] = {{"by the mask", 0x2u, 0.5f}, {"by the ground", 0x1u, 40.0f}};
    for (const auto& o : others)
        for (int count = 1; count <= 9; ++count)
            for (const int meeting : {0, count / 2, count - 1}) {
                oxCScene local;
                reported().clear();
                std::vector<FrameNode*> units;
                for (int i = 0; i < 12; ++i)
                    units.push_back(nodeIn(local, oxCVector3d(10.0f * float(i), 0, 0), 0, 0x1u));
                std::vector<FrameNode*> shots;
                for (int k = 0; k < count; ++k) {
                    const bool met = k == meeting;
                    shots.push_back(nodeIn(
                        local, oxCVector3d(10.0f * float(k), 0.2f, met ? 0.5f : o.distance),
                        met ? 0x1u : o.mask, 0, oxCBox3d(-0.1f, -0.1f, -0.1f, 0.1f, 0.1f, 0.1f)));
                }
                const ReferenceWalk reference = walkThenPass(local);
                const std::vector<Pair> expected = {
                    {shots[size_t(meeting)], units[size_t(meeting)]}};
                EXPECT_EQ(reference.met, expected)
                    << o.apart << ", shot " << meeting << " of " << count;
                EXPECT_EQ(reported(), expected)
                    << o.apart << ", shot " << meeting << " of " << count;
            }
}

// Nodes whose own shape is small but whose child reaches past it (a gun past the hull): the world
// box, swept along a moving node's path, sorts a node into cells beyond its cube, and the pass
// reports in the order of that walk.
TEST_F(Collisions, AChildReachingPastTheShapeSortsTheNodeAsInTheWalk) {
    std::mt19937 random(21);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    std::vector<FrameNode*> nodes;
    for (int i = 0; i < 600; ++i) {
        const bool object = i % 4 == 0;
        auto* n = new FrameNode(OX_NODE_TYPE_OBJECT, "n");
        n->setOwnBox(oxCBox3d(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f));
        auto* gun = new FrameNode(OX_NODE_TYPE_GROUP, "gun");
        const float length = 2.0f + 6.0f * u(random);
        gun->setOwnBox(i % 2 ? oxCBox3d(0, 0, -0.1f, length, 0.2f, 0.1f)
                             : oxCBox3d(-0.1f, 0, -length, 0.1f, 0.2f, 0));
        n->addChild(gun);
        scene.addChild(n);
        n->setTranslation(oxCVector3d(40.0f * u(random), 0, 40.0f * u(random)), OX_TRANSFORM_SET);
        const uint32_t mask = 1u << (i % 3);
        n->setCollisionObjectMask(object ? mask : 0);
        n->setCollisionTargetMask(object ? 0 : mask | 0x1u);
        n->setCollisionMethod(object  ? OX_COLLISION_CYLINDER
                              : i % 2 ? OX_COLLISION_BOX
                                      : OX_COLLISION_SPHERE);
        nodes.push_back(n);
    }
    for (FrameNode* n : nodes)
        n->getCollisionBounds();
    for (FrameNode* n : nodes)
        if (n->getCollisionObjectMask())
            n->setTranslation(oxCVector3d(3.0f * u(random) - 1.5f, 0, 3.0f * u(random) - 1.5f),
                              OX_TRANSFORM_ADD);
    for (FrameNode* n : nodes)
        n->getCollisionBounds();

    const ReferenceWalk reference = walkThenPass(scene);
    EXPECT_GE(reference.met.size(), 50u);
    EXPECT_TRUE(reported() == reference.met) << "the same pairs in the same order";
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
