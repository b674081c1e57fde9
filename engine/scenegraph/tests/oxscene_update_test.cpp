// The scene's frame update: its order (nodes, then targeting, then physics and collisions), the
// time-of-day clock, the targeting registration of updateChildren and ground placement.
#include "framenodes.h"
#include "oxanimator.h"
#include "oxcamera.h"
#include "oxdummy.h"
#include "oxgroup.h"
#include "oxinstance.h"
#include "oxlight.h"
#include "oxmap.h"
#include "oxobject.h"
#include "oxscene.h"
#include "testnodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using oxtest::frameEvents;
using oxtest::FrameNode;
using oxtest::IdleFrameNode;

namespace {

class SceneUpdate : public testing::Test {
  protected:
    void SetUp() override {
        frameEvents().clear();
        oxCAnimator::setTime(0.0f, true);
    }
    void TearDown() override { oxCNode::setCollisionCallback(nullptr); }
    oxCScene scene;
};

TEST_F(SceneUpdate, EveryNodeUpdatesDepthFirstAndOnlyTheMapsHiddenOptionStopsItsChildren) {
    // The scene, cameras and lights have no hidden test in their update: the children of a
    // hidden camera or light are updated, and so is everything under a hidden scene. A hidden
    // terrain map updates itself but not its children.
    auto* a = new FrameNode(OX_NODE_TYPE_GROUP, "a");
    scene.addChild(a);
    a->addChild(new FrameNode(OX_NODE_TYPE_GROUP, "b"));
    auto* camera = new oxCCamera;
    scene.addChild(camera);
    camera->addChild(new FrameNode(OX_NODE_TYPE_GROUP, "c"));
    camera->setOption(OX_NODE_HIDDEN);
    auto* light = new oxCLight;
    scene.addChild(light);
    light->addChild(new FrameNode(OX_NODE_TYPE_GROUP, "d"));
    light->setOption(OX_NODE_HIDDEN);
    auto* map = new oxCMap;
    scene.addChild(map);
    map->addChild(new FrameNode(OX_NODE_TYPE_GROUP, "under the map"));
    map->setOption(OX_NODE_HIDDEN);
    scene.addChild(new FrameNode(OX_NODE_TYPE_GROUP, "e"));
    scene.setOption(OX_NODE_HIDDEN);
    scene.update();
    EXPECT_EQ(frameEvents(), (std::vector<std::string>{"update a", "update b", "update c",
                                                       "update d", "update e"}));
    EXPECT_TRUE(light->getFlag(OX_LIGHT_SHINING)) << "the hidden light's own update ran";
}

TEST_F(SceneUpdate, TargetingTurnsTowardTheTargetsPositionAfterEveryNodeUpdated) {
    // The aiming node comes first in the tree; its target only moves during its own update.
    auto* aimer = new FrameNode(OX_NODE_TYPE_GROUP, "aimer");
    auto* target = new FrameNode(OX_NODE_TYPE_GROUP, "target");
    target->setOwnBox(oxtest::unitBox());
    scene.addChild(aimer);
    scene.addChild(target);
    target->setTranslation(oxCVector3d(0, 0, 10), OX_TRANSFORM_SET);
    aimer->setTarget(oxCName("target"));
    target->onUpdate = [](FrameNode* n) {
        n->setTranslation(oxCVector3d(10, 0, 0), OX_TRANSFORM_SET);
    };
    scene.update();
    // Heading 90 looks along +x: toward where the target stands now, not where it stood.
    EXPECT_NEAR(aimer->getRotation().y, 90.0f, 1e-3f);
    EXPECT_NEAR(aimer->getRotation().x, 0.0f, 1e-3f);
    EXPECT_TRUE(scene.getTargetingNodes().count == 0) << "the list lives for one update";
}

TEST_F(SceneUpdate, NodesAreRecordedForTargetingByTargetCameraOrDamping) {
    struct Case {
        const char* what;
        void (*set)(FrameNode*);
        bool recorded;
    };
    const Case cases[] = {
        {"nothing", [](FrameNode*) {}, false},
        {"a target", [](FrameNode* n) { n->setTarget(oxCName("other")); }, true},
        {"a target name that finds nothing", [](FrameNode* n) { n->setTarget(oxCName("none")); },
         false},
        {"at camera", [](FrameNode* n) { n->setOption(OX_NODE_AT_CAMERA); }, true},
        {"damping", [](FrameNode* n) { n->setInertialDamping(4.0f); }, true},
    };
    for (const Case& k : cases) {
        oxCScene s;
        auto* n = new FrameNode(OX_NODE_TYPE_GROUP, "n");
        s.addChild(n);
        s.addChild(new FrameNode(OX_NODE_TYPE_GROUP, "other"));
        k.set(n);
        n->updateChildren();
        EXPECT_EQ(s.getTargetingNodes().find(n) >= 0, k.recorded) << k.what;
    }
    // Without a scene nothing is recorded and nothing fails.
    FrameNode loose;
    loose.setInertialDamping(4.0f);
    loose.updateChildren();
}

// A node with a target name has work at every update, so its parent walks its children every
// time; the walk reads that from a flag beside the links, which must follow the name through
// a change to nothing and into copies.
TEST_F(SceneUpdate, ATargetNameClearedOrCopiedGivesWorkAsTheNameSays) {
    struct Case {
        const char* what;
        const char* first;  // the target name given first (null: none)
        const char* second; // then (null: none)
        bool copied;        // a copy of the node takes its place
        bool targeting;
    };
    const Case cases[] = {
        {"no target name", nullptr, nullptr, false, false},
        {"a target name", "other", nullptr, false, true},
        {"a target name that finds nothing", "none", nullptr, false, true},
        {"a target name cleared", "other", "", false, false},
        {"a copy of a node with a target name", "other", nullptr, true, true},
        {"a copy of a node whose target name was cleared", "other", "", true, false},
        {"a copy of a node without one", nullptr, nullptr, true, false},
    };
    for (const Case& k : cases) {
        oxCScene s;
        s.addChild(new FrameNode(OX_NODE_TYPE_GROUP, "other"));
        auto* top = new oxCGroup;
        s.addChild(top);
        auto* n = new oxCGroup;
        if (k.first)
            n->setTarget(oxCName(k.first));
        if (k.second)
            n->setTarget(oxCName(k.second));
        oxCNode* node = n;
        if (k.copied) {
            node = s.duplicateTree(*n);
            ASSERT_NE(node, nullptr) << k.what;
            EXPECT_EQ(node->getTargetName(), n->getTargetName()) << k.what;
            delete n;
        }
        top->addChild(node);
        top->addChild(new IdleFrameNode(OX_NODE_TYPE_GROUP, "probe"));
        frameEvents().clear();
        for (int i = 0; i < 3; ++i)
            s.update();
        EXPECT_EQ(std::count(frameEvents().begin(), frameEvents().end(), "update probe"),
                  k.targeting ? 3 : 1)
            << k.what;
        // A name that finds a node records the node for targeting.
        node->updateChildren();
        const bool found = k.targeting && std::string(k.first) == "other";
        EXPECT_EQ(s.getTargetingNodes().find(node) >= 0, found) << k.what;
    }
}

TEST_F(SceneUpdate, ANodeAtTheCameraMovesToItAfterTheUpdates) {
    auto* camera = new oxCCamera;
    scene.addChild(camera);
    camera->setTranslation(oxCVector3d(3, 4, 5), OX_TRANSFORM_SET);
    scene.selectCamera(camera);
    auto* follower = new FrameNode(OX_NODE_TYPE_GROUP, "follower");
    follower->setOption(OX_NODE_AT_CAMERA);
    follower->setAltitude(2.0f);
    scene.addChild(follower);
    scene.update();
    EXPECT_EQ(follower->getTranslation(), oxCVector3d(3, 6, 5));

    follower->setOption(OX_NODE_LOCK_TRANSLATION);
    camera->setTranslation(oxCVector3d(9, 9, 9), OX_TRANSFORM_SET);
    scene.update();
    EXPECT_EQ(follower->getTranslation(), oxCVector3d(3, 6, 5)) << "a locked node stays";
}

TEST_F(SceneUpdate, TheAutomaticClockAdvancesByDeltaTimesRateAndWrapsTheDay) {
    scene.setClock(84000.0f);
    oxCAnimator::setTime(1.0f, false); // delta 1 s
    scene.update();
    EXPECT_EQ(scene.getClock(), 84000.0f) << "the clock stands while the automatic clock is off";

    scene.setFlag(OX_SCENE_AUTO_CLOCK);
    scene.update();
    EXPECT_EQ(scene.getClock(), 1200.0f); // 87600 wrapped

    scene.setAutoClockRate(60.0f);
    oxCAnimator::setTime(3.0f, false); // delta 2 s
    scene.update();
    EXPECT_EQ(scene.getClock(), 1320.0f);
}

TEST_F(SceneUpdate, SetClockKeepsTheRemainderWithTheSignOfTheArgument) {
    const struct {
        float in, out;
    } cases[] = {{90000.0f, 3600.0f},
                 {86400.0f, 0.0f},
                 {-3600.0f, -3600.0f},
                 {-90000.0f, -3600.0f},
                 {43200.0f, 43200.0f}};
    for (const auto& k : cases) {
        scene.setClock(k.in);
        EXPECT_EQ(scene.getClock(), k.out) << k.in;
    }
}

TEST_F(SceneUpdate, WithoutAMapAnOnGroundNodeRestsItsLowestCornerAtItsAltitude) {
    auto* n = new FrameNode(OX_NODE_TYPE_GROUP, "n");
    n->setOwnBox(oxCBox3d(-1, -0.5f, -1, 1, 3, 1));
    n->setTranslation(oxCVector3d(4, 20, 4), OX_TRANSFORM_SET);
    n->setRotation(oxCVector3d(0, 0, 30), OX_TRANSFORM_SET);
    n->setAltitude(2.5f);
    n->setOption(OX_NODE_ON_GROUND);
    scene.addChild(n);
    scene.update();
    EXPECT_EQ(scene.getMap(), nullptr);
    EXPECT_NEAR(n->getGlobalMinY(), 2.5f, 1e-5f);
    EXPECT_EQ(n->getTranslation().x, 4.0f);
}

TEST_F(SceneUpdate, WithoutAMapThePhysicsAndTheCollisionsStillRun) {
    static int contacts;
    contacts = 0;
    oxCNode::setCollisionCallback([](oxNodeCollisionMessage, oxCNode*, oxCNode*) { ++contacts; });
    auto* a = new FrameNode(OX_NODE_TYPE_GROUP, "a");
    auto* b = new FrameNode(OX_NODE_TYPE_GROUP, "b");
    a->setOwnBox(oxtest::unitBox());
    b->setOwnBox(oxtest::unitBox());
    scene.addChild(a);
    scene.addChild(b);
    a->setCollisionObjectMask(1);
    b->setCollisionTargetMask(1);
    oxCAnimator::setTime(5.0f, false);
    scene.update();
    EXPECT_EQ(scene.getMap(), nullptr);
    EXPECT_EQ(scene.getPhysicsSystem().getLastStepTime(), 5.0f) << "the step clock latched";
    EXPECT_EQ(contacts, 1);
}

TEST_F(SceneUpdate, ACollisionNodeTurnedAfterTheWalkMeetsWithItsTurnedBox) {
    // The unit's world box is made as its subtree's walk ends; a node below it (its gun) or
    // above it (its carrier) turns only in the targeting after the walk, which brings the unit's
    // box onto the shot: the collision pass must see the turned box.
    static int contacts;
    oxCNode::setCollisionCallback([](oxNodeCollisionMessage, oxCNode*, oxCNode*) { ++contacts; });
    for (const bool below : {true, false}) {
        contacts = 0;
        oxCScene s;
        auto* carrier = new FrameNode(OX_NODE_TYPE_GROUP, "carrier");
        auto* unit = new FrameNode(OX_NODE_TYPE_GROUP, "unit");
        unit->setOwnBox(oxtest::unitBox());
        auto* gun = new FrameNode(OX_NODE_TYPE_GROUP, "gun");
        gun->setOwnBox(oxCBox3d(-0.1f, 0.0f, 0.0f, 0.1f, 0.2f, 6.0f)); // along +z, heading 0
        unit->addChild(gun);
        carrier->addChild(unit);
        auto* mark = new FrameNode(OX_NODE_TYPE_GROUP, "mark");
        auto* shot = new FrameNode(OX_NODE_TYPE_GROUP, "shot");
        shot->setOwnBox(oxCBox3d(-0.2f, -0.2f, -0.2f, 0.2f, 0.2f, 0.2f));
        s.addChild(carrier);
        s.addChild(mark);
        s.addChild(shot);
        if (!below)
            unit->setTranslation(oxCVector3d(0, 0, 8), OX_TRANSFORM_SET);
        mark->setTranslation(oxCVector3d(20, 0, 0), OX_TRANSFORM_SET);
        shot->setTranslation(oxCVector3d(below ? 4.0f : 8.0f, 0.1f, 0), OX_TRANSFORM_SET);
        unit->setCollisionTargetMask(1);
        unit->setCollisionMethod(OX_COLLISION_BOX);
        shot->setCollisionObjectMask(1);
        s.update();
        EXPECT_EQ(contacts, 0) << below << ": everything still looks along +z, away from the shot";
        FrameNode* turning = below ? gun : carrier;
        turning->setTarget(oxCName("mark"));
        s.update();
        EXPECT_NEAR(turning->getRotation().y, 90.0f, 1e-3f) << below << ": it looks along +x";
        EXPECT_EQ(contacts, 1) << below << ": the shot lies within the unit's turned box";
    }
}

TEST_F(SceneUpdate, TheMapIsTheFirstMapNodeOfTheTreeAtEachUpdate) {
    auto* group = new FrameNode(OX_NODE_TYPE_GROUP, "g");
    auto* deep = new oxtest::TestMap;
    auto* shallow = new oxtest::TestMap;
    scene.addChild(group);
    group->addChild(deep);
    scene.addChild(shallow);
    scene.update();
    EXPECT_EQ(scene.getMap(), deep) << "depth-first order";
    deep->unlink();
    delete deep;
    scene.update();
    EXPECT_EQ(scene.getMap(), shallow);
}

// A chain of the node types whose update is the shared step alone (object, group, instance,
// dummy) does nothing at update once walked: later passes skip it. Each change that makes a node
// of it do something at update shows at the next pass, however many passes skipped it before.
TEST_F(SceneUpdate, ANodeBelowSkippedPassesUpdatesAgainAfterEachChangeThatGivesItWork) {
    struct Tree {
        oxCScene scene;
        oxCCamera* camera = new oxCCamera;
        FrameNode* mark = new FrameNode(OX_NODE_TYPE_GROUP, "mark");
        oxCGroup* parked = new oxCGroup; // hidden: what is under it is not updated
        FrameNode* parkedNode = new FrameNode(OX_NODE_TYPE_GROUP, "parked");
        oxCObject* object = new oxCObject;
        oxCGroup* group = new oxCGroup;
        oxCInstance* instance = new oxCInstance;
        oxCDummy* deep = new oxCDummy;
        Tree() {
            scene.addChild(camera);
            camera->setTranslation(oxCVector3d(3, 4, 5), OX_TRANSFORM_SET);
            scene.selectCamera(camera);
            scene.addChild(mark);
            mark->setOwnBox(oxtest::unitBox());
            mark->setTranslation(oxCVector3d(10, 0, 0), OX_TRANSFORM_SET);
            scene.addChild(parked);
            parked->addChild(parkedNode);
            parked->setOption(OX_NODE_HIDDEN);
            scene.addChild(object);
            object->addChild(group);
            group->addChild(instance);
            instance->addChild(deep);
            deep->rename(oxCName("deep"));
            deep->setTranslation(oxCVector3d(0, 20, 0), OX_TRANSFORM_SET);
        }
    };
    struct Case {
        const char* what;
        std::function<void(Tree&)> change;
        std::function<bool(Tree&)> updated;
    };
    const auto newNodeUpdated = [](Tree&) {
        for (const std::string& e : frameEvents())
            if (e == "update new")
                return true;
        return false;
    };
    const Case cases[] = {
        {"the at-camera option set", [](Tree& t) { t.deep->setOption(OX_NODE_AT_CAMERA); },
         [](Tree& t) { return t.deep->getTranslation() == oxCVector3d(3, 4, 5); }},
        {"the on-ground option set", [](Tree& t) { t.deep->setOption(OX_NODE_ON_GROUND); },
         [](Tree& t) { return t.deep->getTranslation().y == 0.0f; }},
        {"a target", [](Tree& t) { t.deep->setTarget(oxCName("mark")); },
         [](Tree& t) { return std::fabs(t.deep->getRotation().y - 90.0f) < 1e-3f; }},
        {"damping",
         [](Tree& t) {
             t.deep->setInertialDamping(2.0f);
             t.deep->setRotation(oxCVector3d(0, 90, 0), OX_TRANSFORM_SET);
         },
         [](Tree& t) { return t.deep->getRotation().y == 45.0f; }},
        {"a first child linked",
         [](Tree& t) { t.deep->addChild(new FrameNode(OX_NODE_TYPE_GROUP, "new")); },
         newNodeUpdated},
        {"a later child linked",
         [](Tree& t) { t.group->addChild(new FrameNode(OX_NODE_TYPE_GROUP, "new")); },
         newNodeUpdated},
        {"a sibling linked",
         [](Tree& t) {
             t.deep->addSibling(new FrameNode(OX_NODE_TYPE_GROUP, "new"), OX_ORDER_BEFORE);
         },
         newNodeUpdated},
        {"a node moved under it", [](Tree& t) { t.parkedNode->relink(t.deep); },
         [](Tree&) {
             return frameEvents() == std::vector<std::string>{"update mark", "update parked"};
         }},
        {"a hidden group shown again",
         [](Tree& t) {
             t.group->setOption(OX_NODE_HIDDEN);
             t.scene.update();
             t.deep->addChild(new FrameNode(OX_NODE_TYPE_GROUP, "new"));
             t.scene.update();
             frameEvents().clear();
             t.group->clearOption(OX_NODE_HIDDEN);
         },
         newNodeUpdated},
    };
    for (const Case& k : cases) {
        Tree t;
        // Passes that find the chain idle; then the change, after which one pass shows it.
        for (int i = 0; i < 3; ++i)
            t.scene.update();
        EXPECT_EQ(frameEvents(), (std::vector<std::string>(3, "update mark"))) << k.what;
        frameEvents().clear();
        k.change(t);
        EXPECT_FALSE(k.updated(t)) << k.what << ": shown before the update";
        t.scene.update();
        EXPECT_TRUE(k.updated(t)) << k.what;
        frameEvents().clear();
    }
}

// A child deleted by its own update is not read again by its parent's walk.
TEST_F(SceneUpdate, WalksOfChangingLengthsUpdateEveryNodeOnceInOrder) {
    // The walk notes each step for the next frame's hints: walks longer and shorter than the last
    // one, one that grows while it runs and one that runs the scene's update again from inside it
    // still update every node once, in the tree's order (the nested update, woken by the node
    // linked, walks them all from inside the first node's update).
    struct Frame {
        int nodes;
        int addedDuringWalk; // by the first node's update, after it
        bool nested;         // the first node's update runs the scene's update once more
    };
    const Frame frames[] = {{600, 0, false},  {1500, 0, false}, {5, 0, false},
                            {0, 0, false},    {40, 900, false}, {100, 0, false},
                            {3000, 0, false}, {2100, 1, true},  {1200, 0, false}};
    auto* group = new oxCGroup;
    scene.addChild(group);
    int made = 0;
    for (const Frame& f : frames) {
        group->deleteChildren();
        std::vector<std::string> expected;
        const auto addNode = [&] {
            const std::string n = "n" + std::to_string(made++);
            auto* node = new FrameNode(OX_NODE_TYPE_GROUP, n.c_str());
            group->addChild(node);
            expected.push_back("update " + n);
            return node;
        };
        for (int i = 0; i < f.nodes; ++i)
            addNode();
        if (f.nodes > 0) {
            auto* first = static_cast<FrameNode*>(group->getFirstChild());
            first->onUpdate = [&, f, done = false](FrameNode*) mutable {
                if (done)
                    return;
                done = true;
                for (int i = 0; i < f.addedDuringWalk; ++i)
                    addNode();
                if (f.nested)
                    scene.update();
            };
        }
        frameEvents().clear();
        scene.update();
        if (f.nested) {
            const std::vector<std::string> inner = expected;
            expected.insert(expected.begin() + 1, inner.begin(), inner.end());
        }
        ASSERT_EQ(frameEvents(), expected) << f.nodes << " nodes";
    }
}

TEST_F(SceneUpdate, AChildThatDeletesItselfInItsUpdateIsNotReadAfterIt) {
    struct Leaving : oxCNode {
        oxNodeType getNodeType() override { return OX_NODE_TYPE_GROUP; }
        bool isAnimated() override { return false; }
        const char* getTypeString() override { return "leaving"; }
        void render(oxCRenderContext*) override {}
        void update() override { delete this; }
    };
    auto* group = new oxCGroup;
    scene.addChild(group);
    group->addChild(new Leaving);
    group->addChild(new FrameNode(OX_NODE_TYPE_GROUP, "after"));
    scene.update();
    EXPECT_EQ(frameEvents(), std::vector<std::string>{"update after"});
    EXPECT_EQ(group->getNumChildren(), 1);
}

} // namespace
