// oxCNode's bounds: the subtree box in the node's frame and in the world, what a parent's box
// leaves out, the collision shape with its radii and swept path, and the ray test against the
// node's own box.
#include "oxnode.h"
#include "oxscene.h"
#include "testnodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

using oxtest::TestNode;
using oxtest::unitBox;

namespace {

void expectBox(const oxCBox3d& b, const oxCVector3d& lo, const oxCVector3d& hi, float tol = 1e-5f) {
    EXPECT_FALSE(b.isEmpty());
    EXPECT_NEAR(b.getMinX(), lo.x, tol);
    EXPECT_NEAR(b.getMinY(), lo.y, tol);
    EXPECT_NEAR(b.getMinZ(), lo.z, tol);
    EXPECT_NEAR(b.getMaxX(), hi.x, tol);
    EXPECT_NEAR(b.getMaxY(), hi.y, tol);
    EXPECT_NEAR(b.getMaxZ(), hi.z, tol);
}

// A group with two unit-box children at x = -5 and x = +5.
struct TwoChildren {
    TestNode group{OX_NODE_TYPE_GROUP, "group"};
    TestNode* left = new TestNode(OX_NODE_TYPE_OBJECT, "left");
    TestNode* right = new TestNode(OX_NODE_TYPE_OBJECT, "right");
    TwoChildren() {
        group.addChild(left);
        group.addChild(right);
        left->setOwnBox(unitBox());
        right->setOwnBox(unitBox());
        left->setTranslation(oxCVector3d(-5.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
        right->setTranslation(oxCVector3d(5.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
    }
};

} // namespace

TEST(oxCNodeBounds, AGroupsBoxHoldsItsChildrensBoxes) {
    TwoChildren t;
    expectBox(t.group.getBoundingBox(), oxCVector3d(-5.5f, -0.5f, -0.5f),
              oxCVector3d(5.5f, 0.5f, 0.5f));
    EXPECT_TRUE(t.group.getOwnBoundingBox().isEmpty());

    // Moving a child invalidates the parent's box.
    t.right->setTranslation(OX_AXIS_Y, 2.0f, OX_TRANSFORM_SET);
    expectBox(t.group.getBoundingBox(), oxCVector3d(-5.5f, -0.5f, -0.5f),
              oxCVector3d(5.5f, 2.5f, 0.5f));

    // World boxes follow the group's own transform.
    t.group.setTranslation(oxCVector3d(0.0f, 0.0f, 10.0f), OX_TRANSFORM_SET);
    expectBox(t.group.getGlobalBoundingBox(false), oxCVector3d(-5.5f, -0.5f, 9.5f),
              oxCVector3d(5.5f, 2.5f, 10.5f));
    expectBox(t.right->getGlobalBoundingBox(true), oxCVector3d(4.5f, 1.5f, 9.5f),
              oxCVector3d(5.5f, 2.5f, 10.5f));
    EXPECT_FLOAT_EQ(t.group.getGlobalMinY(), -0.5f);
    const oxCVector3d centre = t.group.getGlobalCentre(false);
    EXPECT_FLOAT_EQ(centre.y, 1.0f);
    EXPECT_FLOAT_EQ(centre.z, 10.0f);
}

TEST(oxCNodeBounds, PlaneChildrenNeverCountAndHiddenOnesLeaveAfterInvalidation) {
    TwoChildren t;
    TestNode* plane = new TestNode(OX_NODE_TYPE_PLANE, "water");
    plane->setOwnBox(oxCBox3d(-100.0f, 0.0f, -100.0f, 100.0f, 0.0f, 100.0f));
    t.group.addChild(plane);
    expectBox(t.group.getBoundingBox(), oxCVector3d(-5.5f, -0.5f, -0.5f),
              oxCVector3d(5.5f, 0.5f, 0.5f));

    t.right->setOption(OX_NODE_HIDDEN);
    // The cached box keeps the hidden child until the group's box is invalidated.
    EXPECT_FLOAT_EQ(t.group.getBoundingBox().getMaxX(), 5.5f);
    t.group.invalidateBoundingBox(false);
    expectBox(t.group.getBoundingBox(), oxCVector3d(-5.5f, -0.5f, -0.5f),
              oxCVector3d(-4.5f, 0.5f, 0.5f));
}

TEST(oxCNodeBounds, AChildWithoutGeometryAddsItsOrigin) {
    TestNode group;
    TestNode* empty = new TestNode;
    group.addChild(empty);
    empty->setTranslation(oxCVector3d(3.0f, 4.0f, 5.0f), OX_TRANSFORM_SET);
    const oxCBox3d t = empty->getTransformedBoundingBox();
    expectBox(t, oxCVector3d(3.0f, 4.0f, 5.0f), oxCVector3d(3.0f, 4.0f, 5.0f));
    expectBox(group.getBoundingBox(), oxCVector3d(3.0f, 4.0f, 5.0f), oxCVector3d(3.0f, 4.0f, 5.0f));
}

TEST(oxCNodeBounds, RotatingANodeEnlargesItsTransformedBox) {
    TestNode n;
    n.setOwnBox(unitBox());
    n.setRotation(oxCVector3d(0.0f, 45.0f, 0.0f), OX_TRANSFORM_SET);
    const float r = std::sqrt(0.5f);
    expectBox(n.getTransformedBoundingBox(), oxCVector3d(-r, -0.5f, -r), oxCVector3d(r, 0.5f, r));
}

namespace {

// A group holding a box at x = -5 and a turned group at x = +5 with a box of its own below.
struct Nested {
    TestNode group{OX_NODE_TYPE_GROUP, "group"};
    TestNode* box = new TestNode(OX_NODE_TYPE_OBJECT, "box");
    TestNode* turned = new TestNode(OX_NODE_TYPE_GROUP, "turned");
    TestNode* leaf = new TestNode(OX_NODE_TYPE_OBJECT, "leaf");
    Nested() {
        group.addChild(box);
        group.addChild(turned);
        turned->addChild(leaf);
        box->setOwnBox(unitBox());
        leaf->setOwnBox(oxCBox3d(-0.5f, 0.0f, -1.5f, 0.5f, 2.0f, 1.5f));
        box->setTranslation(oxCVector3d(-5.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
        turned->setTranslation(oxCVector3d(5.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
        turned->setRotation(OX_AXIS_Y, 30.0f, OX_TRANSFORM_SET);
        leaf->setTranslation(oxCVector3d(0.0f, 1.0f, 0.0f), OX_TRANSFORM_SET);
    }
};

uint32_t bitsOf(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

void expectSameBits(const oxCBox3d& got, const oxCBox3d& want) {
    EXPECT_EQ(got.isEmpty(), want.isEmpty());
    EXPECT_EQ(bitsOf(got.getMinX()), bitsOf(want.getMinX()));
    EXPECT_EQ(bitsOf(got.getMinY()), bitsOf(want.getMinY()));
    EXPECT_EQ(bitsOf(got.getMinZ()), bitsOf(want.getMinZ()));
    EXPECT_EQ(bitsOf(got.getMaxX()), bitsOf(want.getMaxX()));
    EXPECT_EQ(bitsOf(got.getMaxY()), bitsOf(want.getMaxY()));
    EXPECT_EQ(bitsOf(got.getMaxZ()), bitsOf(want.getMaxZ()));
}

// The box around a box's eight corners under a matrix, made corner by corner.
oxCBox3d boxAroundCorners(const oxCMatrix4d& m, const oxCBox3d& b) {
    oxCVector3d corners[8];
    m.transformBox(b.getMin(), b.getMax(), corners);
    oxCBox3d box;
    for (const oxCVector3d& c : corners)
        box += c;
    return box;
}

// The world box of a node with its own box and a matrix set outright.
oxCBox3d worldBoxOf(const oxCMatrix4d& m, const oxCBox3d& own) {
    TestNode n(OX_NODE_TYPE_OBJECT);
    n.setOwnBox(own);
    n.setMatrix(m);
    return n.getGlobalBoundingBox(true);
}

oxCMatrix4d matrixOf(const float rows[12]) {
    oxCMatrix4d m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            m.getElement(r, c) = rows[4 * r + c];
    return m;
}

} // namespace

namespace {

// The bits of every node's world centres, of its own box and of its subtree's, as asked.
std::vector<uint32_t> askedCentres(Nested& t) {
    std::vector<uint32_t> out;
    for (TestNode* n : {&t.group, t.box, t.turned, t.leaf})
        for (bool own : {true, false}) {
            const oxCVector3d c = n->getGlobalCentre(own);
            out.insert(out.end(), {bitsOf(c.x), bitsOf(c.y), bitsOf(c.z)});
        }
    return out;
}

// The same made afresh: the world matrix times the box centre.
std::vector<uint32_t> madeCentres(Nested& t) {
    std::vector<uint32_t> out;
    for (TestNode* n : {&t.group, t.box, t.turned, t.leaf})
        for (bool own : {true, false}) {
            const oxCBox3d& b = own ? n->getOwnBoundingBox() : n->getBoundingBox();
            const oxCVector3d c = n->getGlobalMatrix() * b.getCentre();
            out.insert(out.end(), {bitsOf(c.x), bitsOf(c.y), bitsOf(c.z)});
        }
    return out;
}

// Every way that a box or a world matrix in a Nested tree changes.
struct NestedChange {
    const char* change;
    void (*apply)(Nested&);
};
const NestedChange kChanges[] = {
    {"moved",
     [](Nested& t) { t.turned->setTranslation(oxCVector3d(5.0f, 1.0f, 2.0f), OX_TRANSFORM_SET); }},
    {"moved along an axis",
     [](Nested& t) { t.box->setTranslation(OX_AXIS_Z, 3.0f, OX_TRANSFORM_ADD); }},
    {"snapped", [](Nested& t) { t.box->setTranslation(OX_AXIS_X, 0.75f, OX_TRANSFORM_SNAP); }},
    {"turned", [](Nested& t) { t.turned->setRotation(OX_AXIS_Y, 75.0f, OX_TRANSFORM_SET); }},
    {"scaled",
     [](Nested& t) { t.turned->setScale(oxCVector3d(2.0f, 1.0f, 1.0f), OX_TRANSFORM_SET); }},
    {"pivot moved",
     [](Nested& t) { t.turned->setPivot(oxCVector3d(0.5f, 0.0f, 0.0f), OX_TRANSFORM_SET); }},
    {"transforms reset", [](Nested& t) { t.turned->resetTransforms(); }},
    {"own geometry changed",
     [](Nested& t) { t.box->setOwnBox(oxCBox3d(-1.0f, 0.0f, -1.0f, 1.0f, 3.0f, 1.0f)); }},
    {"a node below moved",
     [](Nested& t) { t.leaf->setTranslation(oxCVector3d(1.0f, 1.0f, 4.0f), OX_TRANSFORM_SET); }},
    {"a node below grew",
     [](Nested& t) { t.leaf->setOwnBox(oxCBox3d(-2.0f, 0.0f, -2.0f, 2.0f, 5.0f, 2.0f)); }},
    // A matrix set outright does not tell the parent: its box is invalidated by hand.
    {"matrix set",
     [](Nested& t) {
         oxCMatrix4d m;
         m.rotationY(75.0f);
         t.turned->setMatrix(m);
         t.group.invalidateBoundingBox(false);
     }},
};

} // namespace

// Each child keeps its box in the parent's frame for the parent's next box, and every node its
// world centres: every way that a box or a world matrix changes, made after they were taken,
// gives the boxes and centres of a tree that never took them.
TEST(oxCNodeBounds, AChildsBoxInItsParentsFrameAndTheWorldCentresFollowEveryChange) {
    for (const auto& c : kChanges) {
        SCOPED_TRACE(c.change);
        Nested fresh;
        c.apply(fresh);
        const oxCBox3d want = fresh.group.getBoundingBox();
        Nested cached;
        cached.group.getBoundingBox();
        const std::vector<uint32_t> before = askedCentres(cached);
        c.apply(cached);
        expectSameBits(cached.group.getBoundingBox(), want);
        const std::vector<uint32_t> centres = askedCentres(cached);
        EXPECT_EQ(centres, madeCentres(fresh));
        EXPECT_NE(centres, before); // the change moved a centre that was kept
    }
}

// A child's box made again at the child's own asking, between two of its parent's: the parent's
// box takes the new one, as in a tree that never kept one.
TEST(oxCNodeBounds, AChildsBoxMadeAgainBeforeItsParentsCountsInTheParentsBox) {
    const struct {
        const char* way;
        void (*ask)(TestNode*);
    } asks[] = {
        {"its box", [](TestNode* n) { n->getBoundingBox(); }},
        {"its world box", [](TestNode* n) { n->getGlobalBoundingBox(false); }},
        {"its world centre", [](TestNode* n) { n->getGlobalCentre(false); }},
        {"its collision shape", [](TestNode* n) { n->getCollisionBounds(); }},
    };
    for (const auto& c : kChanges)
        for (const auto& a : asks) {
            SCOPED_TRACE(std::string(c.change) + ", then " + a.way);
            Nested fresh;
            c.apply(fresh);
            const oxCBox3d want = fresh.group.getBoundingBox();
            Nested cached;
            cached.group.getBoundingBox();
            c.apply(cached);
            for (TestNode* child : {cached.box, cached.turned})
                a.ask(child);
            expectSameBits(cached.group.getBoundingBox(), want);
        }
}

// A world box is the box around the eight transformed corners, bit for bit: a zero limit keeps
// the sign of the first corner that reaches it, and limits that are not finite come out as the
// corners give them.
TEST(oxCNodeBounds, AWorldBoxIsTheBoxAroundItsCornersBitForBit) {
    const float inf = INFINITY;
    const struct {
        const char* name;
        float rows[12];
        oxCBox3d box;
    } cases[] = {
        {"turned and moved",
         {0.8660254f, 0.0f, 0.5f, 3.0f, 0.0f, 1.0f, 0.0f, -2.0f, -0.5f, 0.0f, 0.8660254f, 7.0f},
         oxCBox3d(-1.0f, 0.0f, -2.0f, 1.5f, 2.0f, 0.5f)},
        {"resting on zero", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}, oxCBox3d(-1, 0, -1, 1, 2, 1)},
        // Every corner is zero; the first is -0, so both limits are.
        {"all corners zero, the first negative",
         {1, 0, 0, -0.0f, 0, 1, 0, -0.0f, 0, 0, 1, -0.0f},
         oxCBox3d(-0.0f, -0.0f, -0.0f, 0.0f, 0.0f, 0.0f)},
        // The smallest terms sum to -0, but the first corner at zero (x1, y0, z1) sums to +0.
        {"a zero reached first by a corner of mixed signs",
         {1, 1, -1, -0.0f, 0, 1, 0, 0, 0, 0, 1, 0},
         oxCBox3d(-0.0f, -0.0f, -1, 0.0f, 2, 0.0f)},
        {"zero from a zero column",
         {0, 1, 0, -0.0f, 1, 0, 0, 0, 0, 0, 0, -0.0f},
         oxCBox3d(-1, -0.0f, -3, 2, 0.0f, 4)},
        {"sums cancelling to zero",
         {1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0},
         oxCBox3d(-2, 2, 0, -1, 3, 1)},
        {"overflowing terms",
         {1e30f, 1e30f, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0},
         oxCBox3d(-1e10f, -1e10f, 0, 1e10f, 1e10f, 1)},
        {"an infinite limit",
         {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0},
         oxCBox3d(-inf, 0, -1, 1, inf, 1)},
        {"zero times infinity",
         {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0},
         oxCBox3d(-1, -1, -1, inf, 1, 1)},
        {"a NaN in the matrix",
         {NAN, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0},
         oxCBox3d(-1, -1, -1, 1, 1, 1)},
        {"a NaN corner after the first",
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0},
         oxCBox3d(-1, 1, -1, 1, inf, 1)},
        {"scaled by -0 and turned",
         {0, 0, -0.0f, 1, -0.0f, 0, 0, 0, 0, 2, 0, -0.0f},
         oxCBox3d(-1, -2, 0.5f, 3, -0.0f, 4)},
        {"an empty box", {0.5f, 0, 0, 1, 0, 2, 0, -1, 0, 0, -1, -0.0f}, oxCBox3d()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const oxCMatrix4d m = matrixOf(c.rows);
        expectSameBits(worldBoxOf(m, c.box), boxAroundCorners(m, c.box));
    }

    // Matrices and boxes drawn from values that make zeros, ties, overflow and NaNs likely.
    std::mt19937 random(1234);
    const float special[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 3.0f, 1e30f, -1e30f, inf, -inf, NAN};
    auto draw = [&] {
        const unsigned pick = random() % 40;
        if (pick < std::size(special))
            return special[pick];
        return std::uniform_real_distribution<float>(-4.0f, 4.0f)(random);
    };
    for (int i = 0; i < 20000; ++i) {
        float rows[12];
        for (float& v : rows)
            v = draw();
        const oxCBox3d box(draw(), draw(), draw(), draw(), draw(), draw());
        const oxCMatrix4d m = matrixOf(rows);
        const oxCBox3d want = boxAroundCorners(m, box);
        const oxCBox3d got = worldBoxOf(m, box);
        SCOPED_TRACE(i);
        expectSameBits(got, want);
        if (HasFailure())
            break;
    }
}

TEST(oxCNodeBounds, ScaleChangesInvalidateTheParentsBox) {
    TwoChildren t;
    t.group.getBoundingBox();
    t.right->setScale(oxCVector3d(3.0f, 1.0f, 1.0f), OX_TRANSFORM_SET);
    EXPECT_FLOAT_EQ(t.group.getBoundingBox().getMaxX(), 6.5f);
}

TEST(oxCNodeBounds, CollisionRadiusFollowsTheBoxAndTheScaleFactor) {
    struct Case {
        oxCBox3d box;
        oxNodeType type;
        float factor;
        float radius;
    };
    const Case cases[] = {
        {oxCBox3d(-1, -1, -1, 1, 1, 1), OX_NODE_TYPE_OBJECT, 0.717f, std::sqrt(3.0f)},
        {oxCBox3d(0, 0, 0, 2, 2, 2), OX_NODE_TYPE_OBJECT, 0.5f, std::sqrt(3.0f)},
        {oxCBox3d(-3, 0, 0, 3, 0, 0), OX_NODE_TYPE_OBJECT, 1.0f, 3.0f},
        // A sprite's shape is the cube around every way it may face.
        {oxCBox3d(-3, 0, 0, 3, 0, 0), OX_NODE_TYPE_SPRITE, 1.0f, std::sqrt(27.0f)},
    };
    for (const Case& c : cases) {
        TestNode n(c.type);
        n.setOwnBox(c.box);
        n.setCollisionScaleFactor(c.factor);
        n.setTranslation(oxCVector3d(10.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
        const oxNodeCollisionBounds& b = n.getCollisionBounds();
        EXPECT_TRUE(n.isCollisionBoundsValid());
        EXPECT_NEAR(b.radius, c.radius, 1e-5f);
        EXPECT_NEAR(b.scaledRadius, c.radius * c.factor, 1e-5f);
        EXPECT_EQ(b.centre.x, 10.0f + c.box.getCentre().x);
    }
    TestNode unit;
    unit.setOwnBox(oxCBox3d(-1, -1, -1, 1, 1, 1));
    EXPECT_NEAR(unit.getCollisionBounds().scaledRadius, 1.2419f, 1e-4f);
    EXPECT_EQ(unit.getCollisionBounds().corners[0], oxCVector3d(-1.0f, -1.0f, -1.0f));
    EXPECT_EQ(unit.getCollisionBounds().corners[2], oxCVector3d(1.0f, -1.0f, 1.0f));
    EXPECT_EQ(unit.getCollisionBounds().corners[6], oxCVector3d(1.0f, 1.0f, 1.0f));
}

// Turned, scaled and moved far out, a box's corners lie at distances that differ in their last
// bits: the radius is the largest of them, bit for bit.
TEST(oxCNodeBounds, TheCollisionRadiusIsTheFarthestCornersDistanceBitForBit) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int i = 0; i < 300; ++i) {
        TestNode n(OX_NODE_TYPE_OBJECT);
        n.setOwnBox(oxCBox3d(u(random), u(random), u(random), 1.5f + u(random), 1.5f + u(random),
                             1.5f + u(random)));
        n.setCollisionScaleFactor(0.717f);
        n.setRotation(oxCVector3d(180.0f * u(random), 180.0f * u(random), 180.0f * u(random)),
                      OX_TRANSFORM_SET);
        n.setScale(oxCVector3d(1.0f + u(random) / 2.0f, 1.0f, 1.0f + u(random) / 2.0f),
                   OX_TRANSFORM_SET);
        n.setTranslation(oxCVector3d(3000.0f * u(random), 50.0f * u(random), 3000.0f * u(random)),
                         OX_TRANSFORM_SET);
        const oxNodeCollisionBounds& b = n.getCollisionBounds();
        float farthest = 0.0f;
        for (const oxCVector3d& c : b.corners)
            farthest = std::max(farthest, (c - b.centre).length());
        ASSERT_EQ(bitsOf(b.radius), bitsOf(farthest)) << i;
        ASSERT_EQ(bitsOf(b.scaledRadius), bitsOf(farthest * 0.717f)) << i;
    }
}

TEST(oxCNodeBounds, AGroupsCollisionShapeIsItsWholeBox) {
    TwoChildren t;
    EXPECT_NEAR(t.group.getCollisionBounds().radius, std::sqrt(5.5f * 5.5f + 0.5f), 1e-5f);
    TestNode object(OX_NODE_TYPE_OBJECT);
    object.addChild(new TestNode(OX_NODE_TYPE_OBJECT));
    object.getFirstChild()->setTranslation(oxCVector3d(50.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
    object.setOwnBox(unitBox());
    EXPECT_NEAR(object.getCollisionBounds().radius, std::sqrt(0.75f), 1e-6f); // own box only
}

TEST(oxCNodeBounds, TheLineMethodSpansTheLastMove) {
    TestNode n(OX_NODE_TYPE_OBJECT);
    n.setOwnBox(unitBox());
    n.setTranslation(oxCVector3d(1.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
    n.getCollisionBounds();
    n.setCollisionMethod(OX_COLLISION_LINE);
    const oxNodeCollisionBounds& first = n.getCollisionBounds(); // still valid: no reset yet
    EXPECT_EQ(first.centre, oxCVector3d(1.0f, 0.0f, 0.0f));
    n.setTranslation(oxCVector3d(2.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
    const oxNodeCollisionBounds& fresh = n.getCollisionBounds();
    EXPECT_EQ(fresh.previousCentre, fresh.centre); // the reset mark starts the path afresh
    n.setTranslation(OX_AXIS_X, 10.0f, OX_TRANSFORM_ADD);
    const oxNodeCollisionBounds& moved = n.getCollisionBounds();
    EXPECT_EQ(moved.previousCentre, oxCVector3d(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(moved.centre, oxCVector3d(12.0f, 0.0f, 0.0f));
    EXPECT_EQ(n.getCollisionMethod(), OX_COLLISION_LINE);
    n.setCollisionMethod(oxCollisionMethod(9)); // no such shape: kept as it was
    EXPECT_EQ(n.getCollisionMethod(), OX_COLLISION_LINE);
}

TEST(oxCNodeBounds, ParentMovesInvalidateTheChildsWorldBoxes) {
    TestNode p;
    TestNode* c = new TestNode(OX_NODE_TYPE_OBJECT);
    p.addChild(c);
    c->setOwnBox(unitBox());
    EXPECT_FLOAT_EQ(c->getGlobalBoundingBox(false).getMinX(), -0.5f);
    EXPECT_FLOAT_EQ(c->getCollisionBounds().centre.x, 0.0f);
    p.setTranslation(oxCVector3d(7.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
    EXPECT_FALSE(c->isCollisionBoundsValid());
    EXPECT_FLOAT_EQ(c->getGlobalBoundingBox(false).getMinX(), 6.5f);
    EXPECT_FLOAT_EQ(c->getCollisionBounds().centre.x, 7.0f);
}

TEST(oxCNodeBounds, HitTestFindsTheEntryAndTheExitFace) {
    TestNode n;
    n.setOwnBox(unitBox());
    n.setTranslation(oxCVector3d(0.0f, 0.0f, 5.0f), OX_TRANSFORM_SET);
    int face = 9, edge = 9, part = 9;
    float distance = 0.0f;
    oxCVector3d point;
    // A ray along +z through the middle of the box.
    ASSERT_TRUE(n.hitTest(oxCVector3d(0.1f, 0.1f, 0.0f), oxCVector3d(0.0f, 0.0f, 1.0f), face, edge,
                          part, distance, point, true));
    EXPECT_EQ(face, 2); // z = z0
    EXPECT_EQ(part, 2);
    EXPECT_EQ(edge, -1);
    EXPECT_NEAR(distance, 4.5f, 1e-5f);
    EXPECT_NEAR(point.z, -0.5f, 1e-5f); // in the node's frame
    ASSERT_TRUE(n.hitTest(oxCVector3d(0.1f, 0.1f, 0.0f), oxCVector3d(0.0f, 0.0f, 1.0f), face, edge,
                          part, distance, point, false));
    EXPECT_EQ(face, 4);
    EXPECT_NEAR(distance, 5.5f, 1e-5f);
    // Near an edge of the entry face: the box edge is reported.
    ASSERT_TRUE(n.hitTest(oxCVector3d(0.0f, -0.45f, 0.0f), oxCVector3d(0.0f, 0.0f, 1.0f), face,
                          edge, part, distance, point, true));
    EXPECT_EQ(face, 2);
    EXPECT_EQ(edge, 0);
    // A miss leaves the start distance.
    EXPECT_FALSE(n.hitTest(oxCVector3d(3.0f, 0.0f, 0.0f), oxCVector3d(0.0f, 0.0f, 1.0f), face, edge,
                           part, distance, point, true));
    EXPECT_EQ(face, -1);
    EXPECT_EQ(edge, -1);
    EXPECT_EQ(distance, 100000.0f);
    EXPECT_FALSE(n.hitTest(oxCVector3d(3.0f, 0.0f, 0.0f), oxCVector3d(0.0f, 0.0f, 1.0f), face, edge,
                           part, distance, point, false));
    EXPECT_EQ(distance, -99999.0f);
}
