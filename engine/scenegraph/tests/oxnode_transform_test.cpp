// oxCNode's transforms: setters and their change test, locks, snapping, easing, cached world
// matrices of deep chains and their invalidation, targeting and placing a node on the ground.
#include "oxmap.h"
#include "oxnode.h"
#include "oxscene.h"
#include "testnodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

using oxtest::TestNode;
using oxtest::unitBox;

namespace {

void expectNear(const oxCVector3d& a, const oxCVector3d& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

} // namespace

TEST(oxCNodeTransform, AnUnchangedValueCallsNoOnTransformed) {
    TestNode n;
    n.setTranslation(oxCVector3d(1.0f, 2.0f, 3.0f), OX_TRANSFORM_SET);
    n.setRotation(oxCVector3d(0.0f, 45.0f, 0.0f), OX_TRANSFORM_SET);
    n.setPivot(oxCVector3d(0.5f, 0.0f, 0.0f), OX_TRANSFORM_SET);
    const int before = n.transformed;
    n.setTranslation(oxCVector3d(1.0f, 2.0f, 3.0f), OX_TRANSFORM_SET);
    n.setTranslation(oxCVector3d(), OX_TRANSFORM_ADD);
    n.setTranslation(OX_AXIS_Y, 2.0f, OX_TRANSFORM_SET);
    n.setRotation(oxCVector3d(0.0f, 45.0f, 0.0f), OX_TRANSFORM_SET);
    n.setRotation(OX_AXIS_Y, 45.0f, OX_TRANSFORM_SET);
    n.setScale(oxCVector3d(1.0f, 1.0f, 1.0f), OX_TRANSFORM_SET);
    n.setScale(OX_AXIS_Z, 1.0f, OX_TRANSFORM_SET);
    n.setPivot(oxCVector3d(0.5f, 0.0f, 0.0f), OX_TRANSFORM_SET);
    n.setTranslation(oxCVector3d(9.0f, 9.0f, 9.0f), oxTransformOp(3)); // no such operation
    n.setTranslation(oxAxis(3), 9.0f, OX_TRANSFORM_SET);               // no such axis
    EXPECT_EQ(n.transformed, before);
    n.setTranslation(OX_AXIS_X, 4.0f, OX_TRANSFORM_SET);
    EXPECT_EQ(n.transformed, before + 1);
    EXPECT_EQ(n.getTranslation(), oxCVector3d(4.0f, 2.0f, 3.0f));
}

TEST(oxCNodeTransform, ATurnComponentSetTakesTheValuesBitsAndCallsAsTheComparisonSays) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        float damping; // the setter writes the required turn while damped
        float before;  // the written component's value first
        float value;
        int calls;   // of onTransformed
        float other; // another component of the same turn
    };
    const Case cases[] = {
        {"the same value", 0.0f, 30.0f, 30.0f, 0, 0.0f},
        {"a zero of the other sign: written, equal", 0.0f, 0.0f, -0.0f, 0, 0.0f},
        {"a NaN with the same bits differs from itself", 0.0f, nan, nan, 1, 0.0f},
        {"a NaN in another component: the whole turn differs", 0.0f, 30.0f, 30.0f, 1, nan},
        {"damped: the required turn is compared, not the turn", 10.0f, 0.0f, 30.0f, 1, 0.0f},
        {"damped, the same required value", 10.0f, 30.0f, 30.0f, 0, 0.0f},
        {"damped, a NaN in another required component", 10.0f, 30.0f, 30.0f, 1, nan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestNode n;
        // The turn holds the value either way; damped, the required turn holds before.
        n.setRotation(OX_AXIS_Y, c.damping > 0.0f ? c.value : c.before, OX_TRANSFORM_SET);
        n.setRotation(OX_AXIS_Z, c.other, OX_TRANSFORM_SET);
        n.setInertialDamping(c.damping);
        if (c.damping > 0.0f)
            n.setRotation(oxCVector3d(0.0f, c.before, c.other), OX_TRANSFORM_SET);
        const int before = n.transformed;
        n.setRotation(OX_AXIS_Y, c.value, OX_TRANSFORM_SET);
        EXPECT_EQ(n.transformed, before + c.calls);
        const float written = c.damping > 0.0f ? n.getRequiredRotation().y : n.getRotation().y;
        EXPECT_EQ(std::bit_cast<uint32_t>(written), std::bit_cast<uint32_t>(c.value));
    }
}

TEST(oxCNodeTransform, LockOptionsStopTheirSettersButNotReset) {
    TestNode n;
    n.setOption(OX_NODE_LOCK_TRANSLATION | OX_NODE_LOCK_ROTATION);
    const int before = n.transformed;
    n.setTranslation(oxCVector3d(1.0f, 1.0f, 1.0f), OX_TRANSFORM_SET);
    n.setTranslation(OX_AXIS_X, 5.0f, OX_TRANSFORM_ADD);
    n.setRotation(oxCVector3d(10.0f, 0.0f, 0.0f), OX_TRANSFORM_ADD);
    n.setRotation(OX_AXIS_Z, 10.0f, OX_TRANSFORM_SET);
    EXPECT_EQ(n.getTranslation(), oxCVector3d());
    EXPECT_EQ(n.getRotation(), oxCVector3d());
    EXPECT_EQ(n.transformed, before);
    n.setScale(oxCVector3d(2.0f, 2.0f, 2.0f), OX_TRANSFORM_SET); // scale has no lock
    EXPECT_EQ(n.getScale(), oxCVector3d(2.0f, 2.0f, 2.0f));
    n.resetTransforms();
    EXPECT_EQ(n.getScale(), oxCVector3d(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(n.transformed, before + 2);
}

TEST(oxCNodeTransform, LockFlagsKeepAxesOnlyForTheVectorForm) {
    TestNode n;
    n.setRotation(oxCVector3d(1.0f, 2.0f, 3.0f), OX_TRANSFORM_SET);
    n.setLockFlag(OX_LOCK_Y);
    n.setRotation(oxCVector3d(10.0f, 20.0f, 30.0f), OX_TRANSFORM_SET);
    EXPECT_EQ(n.getRotation(), oxCVector3d(10.0f, 2.0f, 30.0f));
    n.setRotation(OX_AXIS_Y, 20.0f, OX_TRANSFORM_SET);
    EXPECT_EQ(n.getRotation(), oxCVector3d(10.0f, 20.0f, 30.0f));
    // Only the locked axis would change: nothing changes, nothing is invalidated.
    const int before = n.transformed;
    n.setLockFlag(OX_LOCK_X | OX_LOCK_Z);
    n.setRotation(oxCVector3d(5.0f, 5.0f, 5.0f), OX_TRANSFORM_ADD);
    EXPECT_EQ(n.transformed, before);
}

TEST(oxCNodeTransform, SnappingRoundsTheSumToMultiplesOfTheStep) {
    struct Case {
        float start, value, expected;
    };
    const Case cases[] = {
        {0.7f, 0.5f, 1.0f},                          // 1.2 -> nearest multiple of 0.5
        {-0.7f, -0.5f, -1.0f},                       // -1.2 -> -1.0
        {0.25f, 0.5f, 1.0f},                         // 0.75 is a half: away from zero
        {-0.25f, -0.5f, -1.0f}, {3.0f, -2.0f, 2.0f}, // 1.0 with step 2: a half, away from zero
        {0.1f, 4.0f, 4.0f},                          // 4.1 -> 4
        {0.7f, 0.0f, 0.7f},                          // no step: unchanged
    };
    for (const Case& c : cases) {
        TestNode n;
        n.setTranslation(OX_AXIS_X, c.start, OX_TRANSFORM_SET);
        n.setTranslation(OX_AXIS_X, c.value, OX_TRANSFORM_SNAP);
        EXPECT_FLOAT_EQ(n.getTranslation().x, c.expected) << c.start << " + " << c.value;
        n.setPivot(OX_AXIS_Z, c.start, OX_TRANSFORM_SET);
        n.setPivot(OX_AXIS_Z, c.value, OX_TRANSFORM_SNAP);
        EXPECT_FLOAT_EQ(n.getPivot().z, c.expected);
    }
    // The vector form only adds.
    TestNode v;
    v.setTranslation(oxCVector3d(0.7f, 0.0f, 0.0f), OX_TRANSFORM_SET);
    v.setTranslation(oxCVector3d(0.5f, 0.0f, 0.0f), OX_TRANSFORM_SNAP);
    EXPECT_FLOAT_EQ(v.getTranslation().x, 1.2f);
}

TEST(oxCNodeTransform, DampingEasesTheRotationATenthOfTheWayPerStep) {
    TestNode n;
    n.setInertialDamping(10.0f);
    n.setRotation(oxCVector3d(0.0f, 90.0f, 0.0f), OX_TRANSFORM_SET);
    EXPECT_EQ(n.getRotation(), oxCVector3d());
    EXPECT_EQ(n.getRequiredRotation(), oxCVector3d(0.0f, 90.0f, 0.0f));
    const float expected[] = {9.0f, 17.1f, 24.39f};
    for (float e : expected) {
        const int before = n.transformed;
        n.doTargeting();
        EXPECT_NEAR(n.getRotation().y, e, 1e-4f);
        EXPECT_EQ(n.transformed, before + 1);
    }
    // Setting the damping to 0 stops the easing where it is.
    n.setInertialDamping(0.0f);
    const oxCVector3d held = n.getRotation();
    n.doTargeting();
    EXPECT_EQ(n.getRotation(), held);
}

TEST(oxCNodeTransform, EasingTakesTheShortWayRoundTheCircle) {
    struct Case {
        float from, to, expected;
    };
    const Case cases[] = {
        {350.0f, 10.0f, 352.0f}, // forward through 360: delta +20
        {10.0f, 350.0f, 8.0f},   // backward through 0: delta -20
        {720.0f, 90.0f, 9.0f},   // angles are taken mod 360 first
        {0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        TestNode n;
        n.setRotation(OX_AXIS_Y, c.from, OX_TRANSFORM_SET);
        n.setInertialDamping(10.0f);
        n.setRotation(OX_AXIS_Y, c.to, OX_TRANSFORM_SET);
        const int before = n.transformed;
        n.doTargeting();
        EXPECT_NEAR(n.getRotation().y, c.expected, 1e-4f) << c.from << " -> " << c.to;
        EXPECT_EQ(n.transformed, before + (c.from == c.expected ? 0 : 1));
    }
}

TEST(oxCNodeTransform, WorldMatricesOfADeepChainAreTheProductOfTheLocalOnes) {
    TestNode root;
    std::vector<TestNode*> chain{&root};
    for (int i = 1; i < 40; ++i) {
        TestNode* n = new TestNode;
        chain.back()->addChild(n);
        chain.push_back(n);
    }
    for (size_t i = 0; i < chain.size(); ++i) {
        const float f = float(i);
        chain[i]->setTranslation(oxCVector3d(0.5f + f * 0.1f, 1.0f, -0.25f * f), OX_TRANSFORM_SET);
        chain[i]->setRotation(oxCVector3d(3.0f * f, 7.0f + f, -2.0f * f), OX_TRANSFORM_SET);
        chain[i]->setScale(oxCVector3d(1.01f, 0.99f, 1.0f), OX_TRANSFORM_SET);
        chain[i]->setPivot(oxCVector3d(0.1f, 0.0f, 0.2f), OX_TRANSFORM_SET);
    }
    auto product = [&](size_t upTo) {
        oxCMatrix4d m = chain[upTo]->getMatrix();
        for (size_t k = upTo; k-- > 0;)
            m = chain[k]->getMatrix() * m;
        return m;
    };
    TestNode* leaf = chain.back();
    EXPECT_EQ(leaf->getGlobalMatrix(), product(chain.size() - 1));
    EXPECT_EQ(leaf->getPosition(), product(chain.size() - 1).getTranslation());
    const oxCMatrix4d shouldBeIdentity = leaf->getGlobalMatrix() * leaf->getGlobalInverse();
    oxCMatrix4d identity;
    identity.identity();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(shouldBeIdentity.getElement(r, c), identity.getElement(r, c), 1e-3f);

    // Moving a node in the middle refreshes everything below it and nothing above it.
    const oxCMatrix4d above = chain[10]->getGlobalMatrix();
    chain[20]->getGlobalMatrix();
    chain[19]->setTranslation(OX_AXIS_X, 5.0f, OX_TRANSFORM_ADD);
    EXPECT_NE(chain[20]->getState() & oxCNode::kStateGlobalMatrix, oxCNode::kStateGlobalMatrix);
    EXPECT_EQ(leaf->getState() & (oxCNode::kStateGlobalMatrix | oxCNode::kStateGlobalPosition), 0u);
    EXPECT_EQ(leaf->getGlobalMatrix(), product(chain.size() - 1));
    EXPECT_EQ(chain[20]->getGlobalMatrix(), product(20));
    EXPECT_EQ(chain[10]->getGlobalMatrix(), above);

    oxCMatrix4d relative;
    leaf->getRelativeMatrix(relative, chain[30]);
    oxCMatrix4d expected = leaf->getMatrix();
    for (size_t k = chain.size() - 1; k-- > 31;)
        expected = chain[k]->getMatrix() * expected;
    EXPECT_EQ(relative, expected);
    leaf->getRelativeMatrix(relative, nullptr); // not an ancestor: up to the root
    EXPECT_EQ(relative, product(chain.size() - 1));
}

TEST(oxCNodeTransform, DirectionsAndSetMatrixFollowTheWorldTransform) {
    TestNode parent;
    TestNode* child = new TestNode;
    parent.addChild(child);
    parent.setRotation(oxCVector3d(0.0f, 90.0f, 0.0f), OX_TRANSFORM_SET);
    expectNear(child->getDirection(), oxCVector3d(1.0f, 0.0f, 0.0f));
    expectNear(child->getUpVector(), oxCVector3d(0.0f, 1.0f, 0.0f));

    oxCMatrix4d m;
    m.identity();
    m.setTranslation(oxCVector3d(0.0f, 0.0f, 4.0f));
    child->setMatrix(m);
    expectNear(child->getPosition(), oxCVector3d(4.0f, 0.0f, 0.0f));
    EXPECT_EQ(child->getTranslation(), oxCVector3d()); // the vectors are not changed
}

TEST(oxCNodeTransform, PivotAndModelAccessorsByTransformType) {
    TestNode n;
    n.setTranslation(oxCVector3d(1.0f, 2.0f, 3.0f), OX_TRANSFORM_SET);
    n.setRotation(oxCVector3d(4.0f, 5.0f, 6.0f), OX_TRANSFORM_SET);
    n.setScale(oxCVector3d(2.0f, 2.0f, 2.0f), OX_TRANSFORM_SET);
    n.setPivot(oxCVector3d(7.0f, 8.0f, 9.0f), OX_TRANSFORM_SET);
    EXPECT_EQ(n.getPivot(OX_TRANSFORM_POSITION), oxCVector3d(7.0f, 8.0f, 9.0f));
    EXPECT_EQ(n.getPivot(OX_TRANSFORM_ROTATION), oxCVector3d(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(n.getPivot(OX_TRANSFORM_SCALE), oxCVector3d(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(n.getPivot(oxTransformType(5)), oxCVector3d());
    EXPECT_EQ(n.getModel(OX_TRANSFORM_POSITION), oxCVector3d(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(n.getModel(OX_TRANSFORM_ROTATION), oxCVector3d());
    EXPECT_EQ(n.getModel(OX_TRANSFORM_SCALE), oxCVector3d(2.0f, 2.0f, 2.0f));

    n.setModel(OX_TRANSFORM_SCALE, OX_AXIS_Y, 3.0f, OX_TRANSFORM_SET);
    n.setModel(OX_TRANSFORM_ROTATION, oxCVector3d(1.0f, 1.0f, 1.0f), OX_TRANSFORM_SET); // nothing
    n.setPivot(OX_TRANSFORM_ROTATION, OX_AXIS_Z, 1.0f, OX_TRANSFORM_ADD);
    n.setPivot(OX_TRANSFORM_SCALE, oxCVector3d(), OX_TRANSFORM_SET); // nothing
    EXPECT_EQ(n.getScale(), oxCVector3d(2.0f, 3.0f, 2.0f));
    EXPECT_EQ(n.getRotation(), oxCVector3d(4.0f, 5.0f, 7.0f));
    EXPECT_EQ(n.getPivot(), oxCVector3d(7.0f, 8.0f, 9.0f));
}

TEST(oxCNodeTransform, TargetingTurnsANodeTowardsTheCentreOfItsTarget) {
    oxCScene scene;
    TestNode* gun = new TestNode(OX_NODE_TYPE_GROUP, "gun");
    TestNode* target = new TestNode(OX_NODE_TYPE_GROUP, "target");
    target->setOwnBox(oxCBox3d(-1.0f, 9.0f, -1.0f, 1.0f, 11.0f, 1.0f)); // centre 10 up
    scene.addChild(gun);
    scene.addChild(target);
    target->setTranslation(oxCVector3d(10.0f, -10.0f, 0.0f), OX_TRANSFORM_SET);
    gun->setTarget(oxCName("TARGET"));
    EXPECT_EQ(gun->getTarget(), target);
    gun->doTargeting();
    expectNear(gun->getRotation(), oxCVector3d(0.0f, 90.0f, 0.0f));
    expectNear(gun->getDirection(), oxCVector3d(1.0f, 0.0f, 0.0f));

    // A point within 0.001 of the node gives back its current rotation.
    gun->setRotation(oxCVector3d(1.0f, 2.0f, 3.0f), OX_TRANSFORM_SET);
    EXPECT_EQ(gun->getTargetingRotation(oxCVector3d(0.0005f, 0.0f, 0.0f)),
              oxCVector3d(1.0f, 2.0f, 3.0f));

    // A target that does not exist yet is looked up again at the next call.
    TestNode* late = new TestNode(OX_NODE_TYPE_GROUP, "late");
    gun->setTarget(oxCName("late"));
    EXPECT_EQ(gun->getTarget(), nullptr);
    scene.addChild(late);
    EXPECT_EQ(gun->getTarget(), late);
    late->unlink(); // unlinking drops nobody else's cache: the owner resets the name
    gun->setTarget(oxCName());
    EXPECT_EQ(gun->getTarget(), nullptr);
    delete late;
}

TEST(oxCNodeTransform, GroundPlacementWithoutAMapRestsTheLowestCornerAtTheAltitude) {
    oxCScene scene;
    TestNode* base = new TestNode(OX_NODE_TYPE_GROUP, "base");
    TestNode* unit = new TestNode(OX_NODE_TYPE_OBJECT, "unit");
    scene.addChild(base);
    base->addChild(unit);
    base->setTranslation(oxCVector3d(0.0f, 5.0f, 0.0f), OX_TRANSFORM_SET);
    unit->setOwnBox(oxCBox3d(-1.0f, -2.0f, -1.0f, 1.0f, 3.0f, 1.0f));
    unit->setTranslation(oxCVector3d(3.0f, 7.0f, 2.0f), OX_TRANSFORM_SET);
    unit->setAltitude(1.5f);
    unit->placeOnGround();
    EXPECT_FLOAT_EQ(unit->getGlobalMinY(), 1.5f);
    EXPECT_FLOAT_EQ(unit->getTranslation().y, 1.5f + 2.0f - 5.0f);
    EXPECT_EQ(unit->getTranslation().x, 3.0f);

    // Locked translation: nothing moves. Outside a scene: nothing happens.
    unit->setOption(OX_NODE_LOCK_TRANSLATION);
    unit->setAltitude(4.0f);
    unit->placeOnGround();
    EXPECT_FLOAT_EQ(unit->getGlobalMinY(), 1.5f);
    TestNode loose;
    loose.setOwnBox(unitBox());
    loose.setTranslation(oxCVector3d(0.0f, 9.0f, 0.0f), OX_TRANSFORM_SET);
    loose.placeOnGround();
    EXPECT_EQ(loose.getTranslation().y, 9.0f);
}

// ---- placing again ------------------------------------------------------------------------------

namespace {

const oxCVector3d kTankAt(4.3f, 6.0f, 5.6f);
const oxCVector3d kTankTurn(0.0f, 30.0f, 0.0f);

// A map of uneven slopes (so that every cell tilts its own way) and a tank two groups down,
// resting on it tilted to the slope.
struct GroundScene {
    oxtest::TestScene scene;
    oxtest::TestMap* map = new oxtest::TestMap;
    TestNode* outer = new TestNode(OX_NODE_TYPE_GROUP, "outer");
    TestNode* base = new TestNode(OX_NODE_TYPE_GROUP, "base");
    TestNode* tank = new TestNode(OX_NODE_TYPE_OBJECT, "tank");

    GroundScene() {
        scene.addChild(map);
        shapeMap(*map, 0);
        scene.addChild(outer);
        outer->addChild(base);
        base->addChild(tank);
        outer->setTranslation(oxCVector3d(1.0f, 2.0f, 0.5f), OX_TRANSFORM_SET);
        base->setTranslation(oxCVector3d(0.5f, -1.0f, 1.0f), OX_TRANSFORM_SET);
        base->setRotation(OX_AXIS_Y, 10.0f, OX_TRANSFORM_SET);
        tank->setOwnBox(oxCBox3d(-0.6f, -0.3f, -0.9f, 0.6f, 0.4f, 0.9f));
        tank->setAltitude(0.25f);
        tank->setOption(OX_NODE_ON_GROUND | OX_NODE_ALIGN_TO_GROUND);
        restore();
    }
    // Built, with every height of a map the same but the one at the tank's feet raised by bump.
    void shapeMap(oxtest::TestMap& m, int bump) {
        m.setGridDim(16, false);
        for (int z = 0; z <= 16; ++z)
            for (int x = 0; x <= 16; ++x)
                m.setPointHeight(x, z,
                                 70 * x + 30 * z + 90 * ((x * z) % 5) + (x == 6 && z == 7) * bump);
        m.preprocess();
        scene.refreshMap();
    }
    // The tank's own state before its first placement (a placement changes it).
    void restore() {
        tank->setTranslation(kTankAt, OX_TRANSFORM_SET);
        tank->setRotation(kTankTurn, OX_TRANSFORM_SET);
    }
};

// Bits of every float of the tank's state a placement sets or derives.
std::vector<uint32_t> stateBits(TestNode* n) {
    std::vector<uint32_t> out;
    auto add = [&out](float f) {
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        out.push_back(u);
    };
    for (const oxCVector3d& v : {n->getTranslation(), n->getRotation(), n->getRequiredRotation()})
        for (int i = 0; i < 3; ++i)
            add(v[i]);
    const oxCMatrix4d& g = n->getGlobalMatrix();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            add(g.getElement(r, c));
    return out;
}

// What a placement sets: the height, then pitch and roll (as set or as required).
std::vector<float> placed(TestNode* n) {
    return {n->getTranslation().y, n->getRotation().x, n->getRotation().z,
            n->getRequiredRotation().x, n->getRequiredRotation().z};
}

} // namespace

TEST(oxCNodeTransform, GroundPlacementAgainFromTheSameStateGivesTheFreshAnswer) {
    GroundScene warm, fresh;
    warm.tank->placeOnGround();
    const std::vector<uint32_t> first = stateBits(warm.tank);
    EXPECT_NE(warm.tank->getRotation().x, 0.0f); // tilted to the slope
    warm.restore();
    warm.tank->placeOnGround();
    fresh.tank->placeOnGround();
    EXPECT_EQ(stateBits(warm.tank), first);
    EXPECT_EQ(stateBits(warm.tank), stateBits(fresh.tank));

    // From its own placed (tilted) state the tank is tilted again from that frame, as a node
    // without a past is.
    for (int i = 0; i < 3; ++i) {
        warm.tank->placeOnGround();
        fresh.restore();
        fresh.tank->placeOnGround();
        for (int j = 0; j <= i; ++j)
            fresh.tank->placeOnGround();
        EXPECT_EQ(stateBits(warm.tank), stateBits(fresh.tank)) << "placement " << i + 2;
    }
}

TEST(oxCNodeTransform, GroundPlacementAfterAnyInputChangedGivesTheFreshAnswer) {
    using Change = std::function<void(GroundScene&)>;
    const Change none = [](GroundScene&) {};
    const struct {
        const char* input;
        Change setup; // on both scenes before anything is placed
        Change change;
    } cases[] = {
        {"translation x", none,
         [](GroundScene& g) { g.tank->setTranslation(OX_AXIS_X, 7.9f, OX_TRANSFORM_SET); }},
        {"translation y", none,
         [](GroundScene& g) { g.tank->setTranslation(OX_AXIS_Y, 40000.0f, OX_TRANSFORM_SET); }},
        {"translation z", none,
         [](GroundScene& g) { g.tank->setTranslation(OX_AXIS_Z, 2.2f, OX_TRANSFORM_SET); }},
        {"heading", none,
         [](GroundScene& g) { g.tank->setRotation(OX_AXIS_Y, 75.0f, OX_TRANSFORM_SET); }},
        {"pitch at entry", none,
         [](GroundScene& g) { g.tank->setRotation(OX_AXIS_X, 8.0f, OX_TRANSFORM_SET); }},
        {"roll at entry", none,
         [](GroundScene& g) { g.tank->setRotation(OX_AXIS_Z, -6.0f, OX_TRANSFORM_SET); }},
        {"scale", none,
         [](GroundScene& g) { g.tank->setScale(oxCVector3d(1.5f, 1.0f, 0.7f), OX_TRANSFORM_SET); }},
        {"pivot", none,
         [](GroundScene& g) {
             g.tank->setPivot(oxCVector3d(0.3f, 0.2f, -0.4f), OX_TRANSFORM_SET);
         }},
        {"matrix set directly", none,
         [](GroundScene& g) {
             oxCMatrix4d m;
             m.combined(oxCVector3d(1.0f, 1.0f, 1.0f), oxCVector3d(0.0f, 50.0f, 0.0f),
                        oxCVector3d(), kTankAt);
             g.tank->setMatrix(m);
         }},
        {"altitude", none, [](GroundScene& g) { g.tank->setAltitude(0.9f); }},
        {"alignment", none, [](GroundScene& g) { g.tank->clearOption(OX_NODE_ALIGN_TO_GROUND); }},
        {"rotation lock", none, [](GroundScene& g) { g.tank->setOption(OX_NODE_LOCK_ROTATION); }},
        {"translation lock", none,
         [](GroundScene& g) { g.tank->setOption(OX_NODE_LOCK_TRANSLATION); }},
        {"damping", none, [](GroundScene& g) { g.tank->setInertialDamping(4.0f); }},
        {"box", none,
         [](GroundScene& g) {
             g.tank->setOwnBox(oxCBox3d(-0.6f, -0.8f, -0.9f, 0.6f, 0.4f, 1.3f));
         }},
        {"parent", none,
         [](GroundScene& g) { g.base->setTranslation(OX_AXIS_X, 2.5f, OX_TRANSFORM_SET); }},
        {"grandparent", none,
         [](GroundScene& g) { g.outer->setRotation(OX_AXIS_Y, 40.0f, OX_TRANSFORM_SET); }},
        // Identities are keyed apart from other matrices: a parent moved off the identity.
        {"parent off the identity",
         [](GroundScene& g) {
             oxCMatrix4d m;
             m.identity();
             g.outer->setMatrix(m);
             g.base->setMatrix(m);
         },
         [](GroundScene& g) {
             oxCMatrix4d m;
             m.identity();
             m.getElement(0, 3) = 0.75f;
             g.base->setMatrix(m);
         }},
        {"height at the tank", none, [](GroundScene& g) { g.map->setPointHeight(6, 7, 2000); }},
        {"map scale", none,
         [](GroundScene& g) { g.map->setScale(oxCVector3d(1.1f, 1.3f, 0.9f), OX_TRANSFORM_SET); }},
        {"map height", none,
         [](GroundScene& g) {
             g.map->clearOption(OX_NODE_LOCK_TRANSLATION);
             g.map->setTranslation(OX_AXIS_Y, 3.0f, OX_TRANSFORM_SET);
         }},
        {"map replaced", none,
         [](GroundScene& g) {
             // Made the same way, one height apart: the same count of height changes.
             delete g.map;
             g.map = new oxtest::TestMap;
             g.scene.addChild(g.map);
             g.shapeMap(*g.map, 500);
         }},
        {"water",
         [](GroundScene& g) {
             g.tank->setOption(OX_NODE_ON_WATER);
             g.map->setWaterHeight(1400);
             g.map->preprocess();
             for (int z = 0; z <= 16; ++z)
                 for (int x = 0; x <= 16; ++x)
                     g.map->setPointWater(x, z, false);
         },
         // No height changes: the count of height changes stays.
         [](GroundScene& g) {
             for (int z = 0; z <= 16; ++z)
                 for (int x = 0; x <= 16; ++x)
                     g.map->setPointWater(x, z, true);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        GroundScene warm, fresh;
        c.setup(warm);
        c.setup(fresh);
        warm.tank->placeOnGround();
        const std::vector<float> before = placed(warm.tank);
        warm.restore();
        c.change(warm);
        warm.tank->placeOnGround();
        c.change(fresh);
        fresh.tank->placeOnGround();
        EXPECT_EQ(stateBits(warm.tank), stateBits(fresh.tank));
        // The change matters: the earlier answer set again would have been caught.
        EXPECT_NE(placed(fresh.tank), before);
    }
}

TEST(oxCNodeTransform, GroundPlacementFromStatesInTurnGivesEachTheFreshAnswer) {
    // Entered at these x in this order: two in turn, a third, then the first two again.
    const float xs[] = {4.3f, 7.9f, 4.3f, 7.9f, 4.3f, 2.2f, 7.9f, 4.3f, 2.2f};
    GroundScene warm;
    std::vector<float> last;
    for (float x : xs) {
        SCOPED_TRACE(x);
        warm.restore();
        warm.tank->setTranslation(OX_AXIS_X, x, OX_TRANSFORM_SET);
        warm.tank->placeOnGround();
        GroundScene fresh;
        fresh.tank->setTranslation(OX_AXIS_X, x, OX_TRANSFORM_SET);
        fresh.tank->placeOnGround();
        EXPECT_EQ(stateBits(warm.tank), stateBits(fresh.tank));
        // Each place has its own answer: one set again from the other would be caught.
        EXPECT_NE(placed(fresh.tank), last);
        last = placed(fresh.tank);
    }
}

namespace {

std::vector<uint32_t> matrixBits(const oxCMatrix4d& m) {
    std::vector<uint32_t> out(16);
    std::memcpy(out.data(), &m.getElement(0, 0), sizeof(float) * 16);
    return out;
}

// The node's local matrix made afresh from its vectors.
oxCMatrix4d madeFromVectors(const oxCNode* n) {
    oxCMatrix4d m;
    m.combined(n->getScale(), n->getRotation(), n->getPivot(), n->getTranslation());
    return m;
}

} // namespace

// The placement makes the local and world matrices again only in part after its last move; both
// must be those made from the vectors, each ancestor's product in getGlobalMatrix's order.
TEST(oxCNodeTransform, GroundPlacementLeavesTheMatricesMadeFromTheVectors) {
    using Change = std::function<void(GroundScene&)>;
    const struct {
        const char* input;
        Change setup;
        bool underIdentities = false; // of the tank's parent and grandparent
    } cases[] = {
        {"tilted to the slope", [](GroundScene&) {}},
        {"scaled",
         [](GroundScene& g) { g.tank->setScale(oxCVector3d(1.5f, 1.5f, 1.5f), OX_TRANSFORM_SET); }},
        {"scaled unevenly about a pivot",
         [](GroundScene& g) {
             g.tank->setScale(oxCVector3d(1.5f, 0.8f, 1.2f), OX_TRANSFORM_SET);
             g.tank->setPivot(oxCVector3d(0.3f, 0.2f, -0.4f), OX_TRANSFORM_SET);
         }},
        {"pivot of negative zeros",
         [](GroundScene& g) {
             g.tank->setPivot(oxCVector3d(0.0f, 1.0f, 0.0f), OX_TRANSFORM_SET);
             g.tank->setPivot(oxCVector3d(-0.0f, -0.0f, -0.0f), OX_TRANSFORM_SET);
         }},
        {"not aligned", [](GroundScene& g) { g.tank->clearOption(OX_NODE_ALIGN_TO_GROUND); }},
        {"easing its turns", [](GroundScene& g) { g.tank->setInertialDamping(3.0f); }},
        {"without a map",
         [](GroundScene& g) {
             delete g.map;
             g.map = nullptr;
             g.scene.refreshMap();
         }},
        {"under identities", [](GroundScene&) {}, true},
        {"under identities, -0 in its last column",
         [](GroundScene& g) {
             g.tank->setTranslation(OX_AXIS_X, -0.0f, OX_TRANSFORM_SET);
             g.tank->setPivot(OX_AXIS_X, 1.0f, OX_TRANSFORM_SET);
             g.tank->setPivot(OX_AXIS_X, -0.0f, OX_TRANSFORM_SET);
         },
         true},
        {"under identities, off to infinity",
         [](GroundScene& g) {
             g.tank->setTranslation(OX_AXIS_X, std::numeric_limits<float>::infinity(),
                                    OX_TRANSFORM_SET);
         },
         true},
        {"under identities, at a NaN",
         [](GroundScene& g) {
             g.tank->setTranslation(OX_AXIS_Z, std::numeric_limits<float>::quiet_NaN(),
                                    OX_TRANSFORM_SET);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        GroundScene g;
        if (c.underIdentities) {
            // One made from its vectors (a -0 among its zeros), one set.
            g.base->setTranslation(oxCVector3d(), OX_TRANSFORM_SET);
            g.base->setRotation(oxCVector3d(), OX_TRANSFORM_SET);
            oxCMatrix4d identity;
            identity.identity();
            g.outer->setMatrix(identity);
        }
        c.setup(g);
        // Placed, then driven on as a path moves it (the tilt kept), and placed again.
        for (int step = 0; step < 4; ++step) {
            SCOPED_TRACE(step);
            if (step > 0) {
                g.tank->setTranslation(OX_AXIS_X, 0.37f * float(step), OX_TRANSFORM_ADD);
                g.tank->setTranslation(OX_AXIS_Z, -0.21f * float(step), OX_TRANSFORM_ADD);
                g.tank->setRotation(OX_AXIS_Y, 17.0f, OX_TRANSFORM_ADD);
            }
            g.tank->getGlobalCentre(true);
            g.tank->placeOnGround();
            const oxCMatrix4d local = madeFromVectors(g.tank);
            oxCMatrix4d world = local;
            for (oxCNode* a = g.tank->getParent(); a; a = a->getParent())
                world = a->getMatrix() * world;
            EXPECT_EQ(matrixBits(g.tank->getMatrix()), matrixBits(local));
            EXPECT_EQ(matrixBits(g.tank->getGlobalMatrix()), matrixBits(world));
            // The centre kept before the placement is not that of the matrix it made.
            const oxCVector3d want = world * g.tank->getOwnBoundingBox().getCentre();
            const oxCVector3d got = g.tank->getGlobalCentre(true);
            EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0);
        }
    }
}

// Pitch and roll set together leave the node, its matrices and its parent's box as the two
// setters one after the other do, from every state they meet.
TEST(oxCNodeTransform, PitchAndRollSetTogetherAsEachAlone) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* input;
        oxCVector3d from;
        float pitch, roll;
        float damping = 0.0f;
        bool locked = false;
    } cases[] = {
        {"both new", oxCVector3d(3.0f, 40.0f, -2.0f), 5.0f, 7.0f},
        {"pitch alone new", oxCVector3d(3.0f, 40.0f, -2.0f), 5.0f, -2.0f},
        {"roll alone new", oxCVector3d(3.0f, 40.0f, -2.0f), 3.0f, 7.0f},
        {"neither new", oxCVector3d(3.0f, 40.0f, -2.0f), 3.0f, -2.0f},
        {"zeros of the other sign", oxCVector3d(0.0f, 40.0f, -0.0f), -0.0f, 0.0f},
        {"a NaN pitch", oxCVector3d(3.0f, 40.0f, -2.0f), nan, -2.0f},
        {"a NaN roll kept", oxCVector3d(3.0f, 40.0f, nan), 3.0f, nan},
        {"a NaN heading", oxCVector3d(3.0f, nan, -2.0f), 3.0f, -2.0f},
        {"easing its turns", oxCVector3d(3.0f, 40.0f, -2.0f), 3.0f, 7.0f, 4.0f},
        {"locked", oxCVector3d(3.0f, 40.0f, -2.0f), 5.0f, 7.0f, 0.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        struct Pair {
            TestNode parent{OX_NODE_TYPE_GROUP, "parent"};
            TestNode* node = new TestNode(OX_NODE_TYPE_OBJECT, "node");
        } alone, together;
        for (Pair* p : {&alone, &together}) {
            p->parent.addChild(p->node);
            p->node->setOwnBox(oxCBox3d(-0.6f, -0.3f, -0.9f, 0.6f, 0.4f, 0.9f));
            p->node->setTranslation(oxCVector3d(1.0f, 2.0f, 3.0f), OX_TRANSFORM_SET);
            p->node->setRotation(c.from, OX_TRANSFORM_SET);
            p->node->setInertialDamping(c.damping);
            p->node->setRotation(c.from, OX_TRANSFORM_SET);
            if (c.locked)
                p->node->setOption(OX_NODE_LOCK_ROTATION);
            // Everything made, so that whatever is left as it was shows.
            p->node->getGlobalMatrix();
            p->parent.getBoundingBox();
        }
        alone.node->setRotation(OX_AXIS_X, c.pitch, OX_TRANSFORM_SET);
        alone.node->setRotation(OX_AXIS_Z, c.roll, OX_TRANSFORM_SET);
        together.node->setPitchAndRoll(c.pitch, c.roll);
        EXPECT_EQ(stateBits(together.node), stateBits(alone.node));
        EXPECT_EQ(matrixBits(together.node->getMatrix()), matrixBits(alone.node->getMatrix()));
        const oxCBox3d a = alone.parent.getBoundingBox(), t = together.parent.getBoundingBox();
        for (const auto& [p, q] :
             {std::pair(a.getMin(), t.getMin()), std::pair(a.getMax(), t.getMax())})
            EXPECT_EQ(std::memcmp(&p, &q, sizeof p), 0);
    }
}

// Placed, the tank's corner nearest the ground or the water under it stands at its altitude
// over it: water stands over the ground in steps, at the point a position truncates to, so a
// corner over water may be the nearest though a slope bound says its ground is not.
TEST(oxCNodeTransform, GroundPlacementRestsTheNearestCornerAtTheAltitude) {
    using Change = std::function<void(GroundScene&)>;
    const auto gentle = [](GroundScene& g) {
        for (int z = 0; z <= 16; ++z)
            for (int x = 0; x <= 16; ++x)
                g.map->setPointHeight(x, z, 40 * x + 5 * z);
    };
    const struct {
        const char* ground;
        Change setup;
    } cases[] = {
        {"steep slopes", [](GroundScene&) {}},
        {"a gentle slope", gentle},
        {"level ground",
         [](GroundScene& g) {
             for (int z = 0; z <= 16; ++z)
                 for (int x = 0; x <= 16; ++x)
                     g.map->setPointHeight(x, z, 300);
         }},
        {"water at the foot of a gentle slope",
         [&](GroundScene& g) {
             gentle(g);
             g.tank->setOption(OX_NODE_ON_WATER);
             g.map->setWaterHeight(480);
             for (int z = 0; z <= 16; ++z)
                 for (int x = 0; x <= 16; ++x)
                     g.map->setPointWater(x, z, x <= 8);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ground);
        GroundScene g;
        c.setup(g);
        g.map->preprocess();
        g.scene.refreshMap();
        const oxCBox3d& box = g.tank->getOwnBoundingBox();
        // Across the map and over its edges, turned every way.
        for (int step = 0; step < 600; ++step) {
            SCOPED_TRACE(step);
            g.tank->setTranslation(
                oxCVector3d(-2.0f + 0.03f * float(step), 6.0f, 5.6f + 0.004f * float(step)),
                OX_TRANSFORM_SET);
            g.tank->setRotation(OX_AXIS_Y, 37.0f * float(step), OX_TRANSFORM_SET);
            g.tank->placeOnGround();
            oxCVector3d corners[8];
            g.tank->getGlobalMatrix().transformBox(box.getMin(), box.getMax(), corners);
            float nearest = INFINITY;
            for (const oxCVector3d& p : corners) {
                float surface = g.map->getInterpolatedHeight(p.x, p.z, false);
                if (g.tank->getOptions() & OX_NODE_ON_WATER)
                    surface = std::max(surface, g.map->getInterpolatedWaterHeight(p.x, p.z));
                nearest = std::min(nearest, p.y - surface);
            }
            ASSERT_NEAR(nearest, g.tank->getAltitude(), 1e-3f);
        }
    }
}

// On level ground the pitch and roll stay zeros: the local matrix is kept (made with zeros of
// the sign they had at entry) and the world matrix is made from it.
TEST(oxCNodeTransform, GroundPlacementOnLevelGroundKeepsTheTiltAndMakesTheWorldMatrix) {
    GroundScene g;
    for (int z = 0; z <= 16; ++z)
        for (int x = 0; x <= 16; ++x)
            g.map->setPointHeight(x, z, 300);
    g.map->preprocess();
    g.scene.refreshMap();
    for (int step = 0; step < 4; ++step) {
        SCOPED_TRACE(step);
        g.tank->setTranslation(OX_AXIS_X, 0.37f, OX_TRANSFORM_ADD);
        g.tank->setRotation(OX_AXIS_Y, 17.0f, OX_TRANSFORM_ADD);
        g.tank->placeOnGround();
        EXPECT_EQ(g.tank->getRotation().x, 0.0f);
        EXPECT_EQ(g.tank->getRotation().z, 0.0f);
        oxCMatrix4d world = g.tank->getMatrix();
        for (oxCNode* a = g.tank->getParent(); a; a = a->getParent())
            world = a->getMatrix() * world;
        EXPECT_EQ(matrixBits(g.tank->getGlobalMatrix()), matrixBits(world));
    }
}

// A matrix asked again after its vectors came back to those it was made from is not made again;
// every other way of writing it in between must leave it to be made: the matrix is the one made
// from the vectors, and the parent's box the one of a tree that never changed.
TEST(oxCNodeTransform, AMatrixAskedAgainFromTheSameVectorsIsTheFreshOne) {
    using Change = std::function<void(GroundScene&)>;
    const struct {
        const char* change;
        Change apply;
    } cases[] = {
        {"turned and turned back",
         [](GroundScene& g) {
             g.tank->setRotation(OX_AXIS_Y, 17.0f, OX_TRANSFORM_ADD);
             g.tank->getMatrix();
             g.restore();
         }},
        {"matrix set, then a move undone",
         [](GroundScene& g) {
             oxCMatrix4d m;
             m.rotationY(75.0f);
             g.tank->setMatrix(m);
             g.tank->setTranslation(OX_AXIS_X, 1.0f, OX_TRANSFORM_ADD);
             g.restore();
         }},
        {"placed on the ground, then put back",
         [](GroundScene& g) {
             g.tank->placeOnGround();
             g.restore();
         }},
        {"placed again from a kept answer, then put back",
         [](GroundScene& g) {
             g.tank->placeOnGround();
             g.restore();
             g.tank->getMatrix();
             g.tank->placeOnGround();
             g.restore();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        GroundScene fresh;
        GroundScene g;
        g.base->getBoundingBox();
        c.apply(g);
        EXPECT_EQ(matrixBits(g.tank->getMatrix()), matrixBits(madeFromVectors(g.tank)));
        const oxCBox3d got = g.base->getBoundingBox();
        const oxCBox3d want = fresh.base->getBoundingBox();
        EXPECT_EQ(std::memcmp(&got.getMin(), &want.getMin(), sizeof(oxCVector3d)), 0);
        EXPECT_EQ(std::memcmp(&got.getMax(), &want.getMax(), sizeof(oxCVector3d)), 0);
    }
}

// The world matrix passes by the product with an ancestor's identity when it is sure to leave
// the matrix as it is: each case is a local matrix for which that is not so or only just so,
// under an identity made from the vectors (a -0 among its zeros) and one set directly.
TEST(oxCNodeTransform, WorldMatricesUnderIdentitiesAreTheProductsOfTheLocalOnes) {
    const float inf = std::numeric_limits<float>::infinity();
    const float tiny = std::numeric_limits<float>::denorm_min();
    const struct {
        const char* local;
        float m[16];
    } cases[] = {
        {"numbers", {0.5f, -2, 0.25f, 7, 1, 3, -0.5f, -1, 0, 0.75f, 4, 2, 0, 0, 0, 1}},
        {"-0 above positive numbers", {-0.0f, 1, 0, 7, 2, 1, 0, 1, 3, 0, 1, 2, 0, 0, 0, 1}},
        {"-0 above negative numbers", {-0.0f, 1, 0, 7, -2, 1, 0, 1, -3, 0, 1, 2, -0.0f, 0, 0, 1}},
        {"+0 above negative numbers", {0, 1, 0, 7, -2, 1, 0, 1, -3, 0, 1, 2, -0.0f, 0, 0, 1}},
        {"an infinity", {1, 0, 0, inf, 0, 1, 0, 1, 0, 0, 1, 2, 0, 0, 0, 1}},
        {"a NaN",
         {1, 0, 0, 1, 0, std::numeric_limits<float>::quiet_NaN(), 0, 1, 0, 0, 1, 2, 0, 0, 0, 1}},
        {"a tiny number", {1, tiny, 0, 1, 0, 1, 0, 1, -tiny, 0, 1, 2, 0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.local);
        TestNode root;
        TestNode* made = new TestNode; // the identity from its vectors
        TestNode* set = new TestNode;  // the identity of +0s
        TestNode* leaf = new TestNode;
        root.addChild(made);
        made->addChild(set);
        set->addChild(leaf);
        oxCMatrix4d identity;
        identity.identity();
        set->setMatrix(identity);
        oxCMatrix4d local;
        for (int i = 0; i < 16; ++i)
            local.getElement(i / 4, i % 4) = c.m[i];
        leaf->setMatrix(local);
        oxCMatrix4d world = local;
        for (oxCNode* a = leaf->getParent(); a; a = a->getParent())
            world = a->getMatrix() * world;
        EXPECT_EQ(matrixBits(leaf->getGlobalMatrix()), matrixBits(world));
    }
}

// Whether an ancestor holds an identity is asked once its matrix is made: each change makes
// an identity of a matrix that was none, or the other way round, after a world matrix below was
// made under the old one.
TEST(oxCNodeTransform, WorldMatricesFollowAnAncestorIntoAndOutOfTheIdentity) {
    oxCMatrix4d identity;
    identity.identity();
    oxCMatrix4d turned;
    turned.combined(oxCVector3d(1.0f, 1.0f, 1.0f), oxCVector3d(0.0f, 30.0f, 0.0f), oxCVector3d(),
                    oxCVector3d());
    using Change = std::function<void(TestNode*)>;
    const struct {
        const char* name;
        Change setup;
        Change change;
    } cases[] = {
        {"moved from the identity", [](TestNode*) {},
         [](TestNode* n) { n->setTranslation(OX_AXIS_X, 2.0f, OX_TRANSFORM_SET); }},
        {"turned from the identity", [](TestNode*) {},
         [](TestNode* n) { n->setRotation(OX_AXIS_Y, 30.0f, OX_TRANSFORM_SET); }},
        {"set from the identity", [](TestNode*) {},
         [&turned](TestNode* n) { n->setMatrix(turned); }},
        {"moved back to the identity",
         [](TestNode* n) { n->setTranslation(OX_AXIS_X, 2.0f, OX_TRANSFORM_SET); },
         [](TestNode* n) { n->setTranslation(OX_AXIS_X, 0.0f, OX_TRANSFORM_SET); }},
        {"set to the identity", [&turned](TestNode* n) { n->setMatrix(turned); },
         [&identity](TestNode* n) { n->setMatrix(identity); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestNode root;
        TestNode* middle = new TestNode;
        TestNode* leaf = new TestNode;
        root.addChild(middle);
        middle->addChild(leaf);
        // Numbers an identity leaves as they are: only a matrix that is none changes them.
        oxCMatrix4d local;
        const float m[16] = {0.5f, 1, 0, 7, 2, 1, 0, 1, 3, 0, 1, 2, 0, 0, 0, 1};
        for (int i = 0; i < 16; ++i)
            local.getElement(i / 4, i % 4) = m[i];
        leaf->setMatrix(local);
        root.setMatrix(identity);
        c.setup(middle);
        leaf->getGlobalMatrix();
        c.change(middle);
        // Asked first: the reference makes the middle's matrix again.
        const std::vector<uint32_t> got = matrixBits(leaf->getGlobalMatrix());
        oxCMatrix4d world;
        leaf->getRelativeMatrix(world, nullptr); // every product made
        EXPECT_EQ(got, matrixBits(world));
    }
}

// Below an ancestor whose product is not passed by, the matrix is asked again whether the
// next identity leaves it as it is: here the product makes a -0 that the identity above turns +0.
TEST(oxCNodeTransform, AWorldMatrixIsAskedAgainAfterEachProduct) {
    TestNode root; // the identity of +0s
    TestNode* flip = new TestNode;
    TestNode* near = new TestNode; // an identity, passed by
    TestNode* leaf = new TestNode;
    root.addChild(flip);
    flip->addChild(near);
    near->addChild(leaf);
    oxCMatrix4d identity;
    identity.identity();
    root.setMatrix(identity);
    near->setMatrix(identity);
    // x mirrored, with -0 for the zeros of its first row: its first row times a column of
    // +0 over positive numbers is -0.
    oxCMatrix4d mirror = identity;
    mirror.getElement(0, 0) = -1.0f;
    for (int c = 1; c < 4; ++c)
        mirror.getElement(0, c) = -0.0f;
    flip->setMatrix(mirror);
    oxCMatrix4d local = identity;
    local.getElement(0, 0) = 0.0f;
    local.getElement(1, 0) = 2.0f;
    local.getElement(2, 0) = 3.0f;
    leaf->setMatrix(local);
    oxCMatrix4d world;
    leaf->getRelativeMatrix(world, nullptr);
    EXPECT_EQ(std::bit_cast<uint32_t>(world.getElement(0, 0)), 0u); // +0 after all
    EXPECT_EQ(matrixBits(leaf->getGlobalMatrix()), matrixBits(world));
}

TEST(oxCNodeTransform, AltitudeAndTargetChangesClearTheCaches) {
    TestNode p;
    TestNode* c = new TestNode;
    p.addChild(c);
    c->getPosition();
    p.getPosition();
    p.setAltitude(2.0f);
    EXPECT_EQ(p.getAltitude(), 2.0f);
    EXPECT_EQ(p.getState() & 0xFF, 0u);
    EXPECT_EQ(c->getState() & 0xFF, 0u);
    c->getPosition();
    p.setTarget(oxCName("x"));
    EXPECT_EQ(c->getState() & 0xFF, 0u);
    // invalidateState reaches the whole subtree.
    TestNode* g = new TestNode;
    c->addChild(g);
    g->getGlobalInverse();
    p.invalidateState(oxCNode::kStateGlobalInverse);
    EXPECT_EQ(g->getState() & oxCNode::kStateGlobalInverse, 0u);
}

// A move skips the parts of the subtree that hold no world data, so every case below first has
// world data cached at the leaves only (their ancestors cache nothing of their own), then changes
// something above or at a leaf, and checks the leaves' world data against the product of the
// local matrices, twice in a row (the second change after the leaves cached again).
TEST(oxCNodeTransform, WorldDataBelowFollowsEveryChangeWhateverTheNodesBetweenCached) {
    struct Tree {
        TestNode root;
        TestNode* other = new TestNode; // a second branch under the root
        TestNode* mid = new TestNode;
        TestNode* leaf = new TestNode;
        TestNode* quiet = new TestNode; // the leaf's sibling, its world inverse cached alone
        Tree() {
            root.addChild(other);
            root.addChild(mid);
            mid->addChild(leaf);
            mid->addChild(quiet);
            leaf->setOwnBox(
                oxCBox3d(oxCVector3d(-1.0f, 0.0f, -2.0f), oxCVector3d(1.0f, 3.0f, 2.0f)));
            quiet->setOwnBox(unitBox());
            mid->setTranslation(oxCVector3d(4.0f, 0.0f, 1.0f), OX_TRANSFORM_SET);
            leaf->setTranslation(oxCVector3d(0.0f, 1.0f, 2.0f), OX_TRANSFORM_SET);
            quiet->setRotation(oxCVector3d(0.0f, 30.0f, 0.0f), OX_TRANSFORM_SET);
        }
    };
    struct Case {
        const char* what;
        void (*change)(Tree& t, int round);
    };
    const Case cases[] = {
        {"the root moved",
         [](Tree& t, int round) {
             t.root.setTranslation(oxCVector3d(float(round + 1), 0.0f, -2.0f), OX_TRANSFORM_ADD);
         }},
        {"the root turned",
         [](Tree& t, int round) {
             t.root.setRotation(OX_AXIS_Y, 25.0f * float(round + 1), OX_TRANSFORM_ADD);
         }},
        {"the middle node's matrix set",
         [](Tree& t, int round) {
             oxCMatrix4d m;
             m.identity();
             m.setTranslation(oxCVector3d(1.0f, 2.0f + float(round), 3.0f));
             t.mid->setMatrix(m);
         }},
        {"the leaf's own change",
         [](Tree& t, int round) {
             t.leaf->setRotation(OX_AXIS_X, 10.0f + float(round), OX_TRANSFORM_ADD);
             t.quiet->setScale(OX_AXIS_Y, 2.0f + float(round), OX_TRANSFORM_SET);
         }},
        // Moving a subtree clears its caches: the leaf caches again in its new place before
        // its new parent moves.
        {"the middle node moved under the other branch, which moves",
         [](Tree& t, int round) {
             t.mid->relink(round % 2 ? &t.root : t.other);
             t.leaf->getPosition();
             t.leaf->getGlobalBoundingBox(false);
             t.other->setTranslation(OX_AXIS_Z, 6.0f, OX_TRANSFORM_ADD);
         }},
        {"the middle node unlinked and added to the other branch, which turns",
         [](Tree& t, int round) {
             t.mid->unlink();
             (round % 2 ? &t.root : t.other)->addChild(t.mid);
             t.leaf->getPosition();
             t.leaf->getGlobalBoundingBox(false);
             t.other->setRotation(OX_AXIS_Y, 40.0f, OX_TRANSFORM_ADD);
         }},
        {"the root's world data dropped, then the root scaled",
         [](Tree& t, int round) {
             t.root.invalidateState(0xFC);
             t.root.setScale(OX_AXIS_X, 1.5f + float(round), OX_TRANSFORM_SET);
         }},
    };
    // The world matrix of a node as the product of the local ones, no world cache read.
    const auto world = [](TestNode* n) {
        oxCMatrix4d m;
        n->getRelativeMatrix(m, nullptr);
        return m;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree t;
        for (int round = 0; round < 2; ++round) {
            // World data cached at the leaf alone (and its inverse at the quiet one).
            t.leaf->getPosition();
            t.leaf->getDirection();
            t.leaf->getGlobalBoundingBox(false);
            t.leaf->getCollisionBounds();
            t.leaf->getGlobalCentre(true);
            t.leaf->getGlobalCentre(false);
            t.quiet->getGlobalInverse();
            ASSERT_EQ(t.mid->getState() & 0xFCu, 0u);
            ASSERT_EQ(t.root.getState() & 0xFCu, 0u);
            c.change(t, round);
            const oxCMatrix4d g = world(t.leaf);
            EXPECT_EQ(t.leaf->getGlobalMatrix(), g);
            EXPECT_EQ(t.leaf->getPosition(), g.getTranslation());
            oxCVector3d forward = g * oxCVector3d(0.0f, 0.0f, 1.0f) - g * oxCVector3d();
            forward.normalize();
            EXPECT_EQ(t.leaf->getDirection(), forward);
            const oxCBox3d box = t.leaf->getGlobalBoundingBox(false);
            const oxCBox3d fresh = t.leaf->getGlobalBoundingBox(true); // never cached
            EXPECT_EQ(box.getMin(), fresh.getMin());
            EXPECT_EQ(box.getMax(), fresh.getMax());
            EXPECT_EQ(t.leaf->getCollisionBounds().centre,
                      g * t.leaf->getOwnBoundingBox().getCentre());
            // The centres kept before the change, asked after the world matrix was made again.
            EXPECT_EQ(t.leaf->getGlobalCentre(true), g * t.leaf->getOwnBoundingBox().getCentre());
            EXPECT_EQ(t.leaf->getGlobalCentre(false), g * t.leaf->getBoundingBox().getCentre());
            const oxCMatrix4d shouldBeIdentity = world(t.quiet) * t.quiet->getGlobalInverse();
            for (int r = 0; r < 4; ++r)
                for (int col = 0; col < 4; ++col)
                    EXPECT_NEAR(shouldBeIdentity.getElement(r, col), r == col ? 1.0f : 0.0f, 1e-4f);
        }
    }
}
