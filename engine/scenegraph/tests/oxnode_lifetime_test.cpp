// Lifetimes in the scene graph: cached targets and clipping planes, the scene's map, the
// targeting list and the child walk never reach a node after it left the scene or was deleted
// (the sanitizers see any read of freed memory); renaming keeps the name table in step; a scene
// links a node once whatever its caller's view of it, and clears a hundred thousand named nodes
// quickly.
#include "framenodes.h"
#include "oxanimator.h"
#include "oxfile.h"
#include "oxkeywords.h"
#include "oxlight.h"
#include "oxplane.h"
#include "oxscene.h"
#include "oxscript.h"
#include "syspath.h"
#include "testnodes.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using oxtest::frameEvents;
using oxtest::FrameNode;
using oxtest::TestMap;
using oxtest::TestNode;

namespace {

class NodeLifetime : public testing::Test {
  protected:
    void SetUp() override {
        frameEvents().clear();
        oxCAnimator::setTime(0.0f, true);
    }
    void TearDown() override {
        oxCAnimator::setCallback(nullptr);
        oxCNode::setCollisionCallback(nullptr);
    }

    // A node of the scene at a place of its own, with a box.
    FrameNode* add(oxCNode* parent, const char* name, const oxCVector3d& at = oxCVector3d()) {
        auto* n = new FrameNode(OX_NODE_TYPE_GROUP, name);
        n->setOwnBox(oxtest::unitBox());
        parent->addChild(n);
        n->setTranslation(at, OX_TRANSFORM_SET);
        return n;
    }
    static void destroy(oxCNode* n) {
        n->unlink();
        delete n;
    }

    oxCScene scene;
};

TEST_F(NodeLifetime, ADeletedTargetIsLookedUpAgainByUpdateTargetingAndTheWriter) {
    FrameNode* aimer = add(&scene, "aimer");
    FrameNode* target = add(&scene, "tank", oxCVector3d(0, 0, 10));
    aimer->setTarget(oxCName("tank"));
    scene.update();
    ASSERT_EQ(aimer->getTarget(), target);
    EXPECT_NEAR(aimer->getRotation().y, 0.0f, 1e-3f);

    destroy(target);
    EXPECT_EQ(aimer->getTarget(), nullptr);
    scene.update(); // neither the update nor the turn reads the deleted node
    EXPECT_TRUE(scene.getTargetingNodes().count == 0);

    // A node of that name that comes later is the target from then on.
    FrameNode* other = add(&scene, "tank", oxCVector3d(10, 0, 0));
    scene.update();
    EXPECT_EQ(aimer->getTarget(), other);
    EXPECT_NEAR(aimer->getRotation().y, 90.0f, 1e-3f);
    destroy(other);

    // The script writer names no target that is gone.
    oxCFile::addPath((std::string(JX_STAGE_DIR) + "/Symbols").c_str());
    const bool loaded = oxLoadKeywords();
    oxCFile::resetPaths();
    ASSERT_TRUE(loaded);
    const std::string file = sys::userFolder() + "/aimer.oxs";
    {
        oxCScript s;
        ASSERT_TRUE(s.openWrite(file.c_str(), false));
        EXPECT_TRUE(aimer->writeScript(&s));
    }
    oxCScript::unloadSymbols();
    const std::string text = oxtest::readBytes(file);
    EXPECT_NE(text.find("aimer"), std::string::npos) << text;
    EXPECT_EQ(text.find("target"), std::string::npos) << text;
}

TEST_F(NodeLifetime, AnUnlinkedTargetOrPlaneIsNoLongerCached) {
    FrameNode* holder = add(&scene, "holder");
    FrameNode* aimer = add(holder, "aimer");
    FrameNode* target = add(&scene, "goal");
    auto* plane = new oxCPlane;
    plane->rename(oxCName("water"));
    scene.addChild(plane);
    aimer->setTarget(oxCName("goal"));
    aimer->setClippingPlane(oxCName("water"));
    ASSERT_EQ(aimer->getTarget(), target);
    ASSERT_EQ(aimer->getClippingPlane(), plane);

    target->unlink();
    EXPECT_EQ(aimer->getTarget(), nullptr);
    EXPECT_EQ(aimer->getClippingPlane(), plane) << "looked up again, and still there";
    destroy(plane);
    EXPECT_EQ(aimer->getClippingPlane(), nullptr);
    scene.addChild(target);
    EXPECT_EQ(aimer->getTarget(), target);

    // A node that leaves with its parent's subtree keeps no cache either.
    holder->unlink();
    destroy(target);
    EXPECT_EQ(aimer->getTarget(), nullptr);
    EXPECT_EQ(aimer->getClippingPlane(), nullptr);
    delete holder;
}

TEST_F(NodeLifetime, TheSceneForgetsItsMapWhenTheMapNodeGoes) {
    auto* map = new TestMap;
    scene.addChild(map);
    scene.update();
    ASSERT_EQ(scene.getMap(), map);
    destroy(map);
    EXPECT_EQ(scene.getMap(), nullptr);
    scene.setAmbientColour(oxCColour(10, 20, 30, 255)); // reaches no terrain
    EXPECT_EQ(scene.getAmbientColour(), oxCColour(10, 20, 30, 255));

    // Unlinked and kept: forgotten as well, and found again by the next update once back.
    auto* kept = new TestMap;
    scene.addChild(kept);
    scene.update();
    kept->unlink();
    EXPECT_EQ(scene.getMap(), nullptr);
    scene.addChild(kept);
    scene.update();
    EXPECT_EQ(scene.getMap(), kept);
}

TEST_F(NodeLifetime, AChildThatDeletesItsNextSiblingEndsNothingElseOfTheWalk) {
    FrameNode* a = add(&scene, "a");
    add(&scene, "b");
    add(&scene, "c");
    a->onUpdate = [](FrameNode* self) { destroy(self->getNext()); };
    scene.update();
    EXPECT_EQ(frameEvents(), (std::vector<std::string>{"update a", "update c"}));
    ASSERT_EQ(scene.getNumChildren(), 2);
    EXPECT_EQ(scene.getChild(1)->getName(), oxCName("c"));
}

// What the animator's finished message deletes.
oxCNode* g_victim = nullptr;

void deleteVictim(oxAnimatorMessage, uint32_t) {
    if (g_victim) {
        oxCNode* n = g_victim;
        g_victim = nullptr;
        n->unlink();
        delete n;
    }
}

TEST_F(NodeLifetime, AFinishedAnimationThatDeletesANodeLeavesNoStalePointerInThePass) {
    // Once the victim comes after the light (the walk's next node), once before it, recorded for
    // targeting by its own update.
    for (bool before : {false, true}) {
        SCOPED_TRACE(before ? "victim before the light" : "victim after the light");
        oxCAnimator::setTime(0.0f, true);
        oxCScene s;
        FrameNode* victim = nullptr;
        if (before) {
            victim = add(&s, "victim");
            victim->setTarget(oxCName("last"));
        }
        auto* light = new oxCLight;
        light->rename(oxCName("blinker"));
        s.addChild(light);
        light->setDuration(1.0f);
        light->setMode(oxANIMATOR_PLAYONCE);
        if (!before)
            victim = add(&s, "victim");
        FrameNode* last = add(&s, "last", oxCVector3d(0, 0, 5));
        g_victim = victim;
        oxCAnimator::setCallback(deleteVictim);
        oxCAnimator::setTime(2.0f, false);
        frameEvents().clear();
        s.update();
        EXPECT_EQ(g_victim, nullptr) << "the run finished during the update";
        EXPECT_EQ(frameEvents().back(), "update last");
        EXPECT_EQ(s.findNode(oxCName("victim")), nullptr);
        EXPECT_EQ(last->getParent(), &s);
        oxCAnimator::setCallback(nullptr);
    }
}

TEST_F(NodeLifetime, ATargetThatLeavesIsNoLongerAnyObjectsContact) {
    oxCNode::setCollisionCallback([](oxNodeCollisionMessage, oxCNode*, oxCNode*) {});
    FrameNode* shot = add(&scene, "shot");
    shot->setCollisionObjectMask(1);
    FrameNode* tank = add(&scene, "tank");
    tank->setCollisionTargetMask(1);
    scene.update();
    ASSERT_EQ(shot->getCollisionContacts().count, 1);
    EXPECT_EQ(shot->getCollisionContacts()[0], tank);
    destroy(tank);
    EXPECT_EQ(shot->getCollisionContacts().count, 0);
}

TEST_F(NodeLifetime, ADeletedLinkedNodeLeavesItsParentAndItsScene) {
    // Deleted without unlinking: the parent keeps no child pointer to it, and the scene keeps
    // none of its names, collision registrations or the map.
    FrameNode* group = add(&scene, "group");
    FrameNode* first = add(group, "first");
    FrameNode* middle = add(group, "middle");
    FrameNode* last = add(group, "last");
    FrameNode* below = add(middle, "below");
    below->setCollisionTargetMask(1);
    first->setCollisionObjectMask(1);
    auto* map = new TestMap;
    scene.addChild(map);
    scene.update();
    ASSERT_EQ(scene.getMap(), map);
    ASSERT_EQ(scene.getCollisionTargets().count, 1);

    delete middle; // and with it the node below
    EXPECT_EQ(group->getNumChildren(), 2);
    EXPECT_EQ(first->getNext(), last);
    EXPECT_EQ(last->getPrev(), first);
    EXPECT_EQ(scene.findNode(oxCName("below")), nullptr);
    EXPECT_EQ(scene.getNodeNames().find("middle"), -1);
    EXPECT_EQ(scene.getNodeNames().find("below"), -1);
    EXPECT_EQ(scene.getCollisionTargets().count, 0);
    delete last;
    EXPECT_EQ(group->getLastChild(), first);
    delete map;
    EXPECT_EQ(scene.getMap(), nullptr);
    scene.update();
    EXPECT_EQ(scene.getNodeNames().getCount(), 2);
    delete group;
    EXPECT_EQ(scene.getNumChildren(), 0);
    EXPECT_EQ(scene.getNodeNames().getCount(), 0);
}

TEST_F(NodeLifetime, RenamingATargetMakesItsAimersLookItUpAgain) {
    FrameNode* aimer = add(&scene, "aimer");
    FrameNode* tank = add(&scene, "tank", oxCVector3d(0, 0, 10));
    FrameNode* jeep = add(&scene, "jeep", oxCVector3d(10, 0, 0));
    aimer->setTarget(oxCName("tank"));
    ASSERT_EQ(aimer->getTarget(), tank);
    tank->rename(oxCName("wreck"));
    EXPECT_EQ(aimer->getTarget(), nullptr) << "no node bears the name any more";
    jeep->rename(oxCName("tank"));
    EXPECT_EQ(aimer->getTarget(), jeep);
    scene.update();
    EXPECT_NEAR(aimer->getRotation().y, 90.0f, 1e-3f);
}

// The contacts of one pass, and what their callback deletes.
struct Contact {
    std::string object, target;
};
std::vector<Contact> g_contacts;
int g_collisionAction = 0; // 0 deletes the moving node, 1 the node it touched, 2 clears
oxCScene* g_collisionScene = nullptr;

void onContact(oxNodeCollisionMessage, oxCNode* object, oxCNode* target) {
    g_contacts.push_back({object->getName().getString(), target->getName().getString()});
    switch (g_collisionAction) {
    case 0:
        delete object;
        break;
    case 1:
        delete target;
        break;
    default:
        g_collisionScene->clear();
        break;
    }
}

TEST_F(NodeLifetime, ACollisionCallbackMayDeleteEitherNodeOrClearTheScene) {
    // Two shots in two tanks: four contacts in one pass. The callback's deletion drops the
    // contacts not yet reported that name a deleted node.
    const struct {
        int action;
        std::vector<std::string> reported;
    } cases[] = {
        {0, {"shot1 tank1", "shot2 tank1"}},
        {1, {"shot1 tank1", "shot1 tank2"}},
        {2, {"shot1 tank1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        oxCScene s;
        for (const char* name : {"shot1", "shot2"})
            add(&s, name)->setCollisionObjectMask(1);
        for (const char* name : {"tank1", "tank2"})
            add(&s, name)->setCollisionTargetMask(1);
        g_contacts.clear();
        g_collisionAction = c.action;
        g_collisionScene = &s;
        oxCNode::setCollisionCallback(onContact);
        s.update();
        std::vector<std::string> reported;
        for (const Contact& contact : g_contacts)
            reported.push_back(contact.object + " " + contact.target);
        EXPECT_EQ(reported, c.reported);
        s.update(); // the next pass meets only what is left
        oxCNode::setCollisionCallback(nullptr);
    }
}

TEST_F(NodeLifetime, RenamingALinkedNodeKeepsTheNameTableInStep) {
    FrameNode* n = add(&scene, "before");
    n->rename(oxCName("after"));
    EXPECT_EQ(scene.getNodeNames().find("before"), -1);
    EXPECT_GE(scene.getNodeNames().find("after"), 0);
    EXPECT_EQ(scene.findNode(oxCName("after")), n);
    destroy(n);
    EXPECT_EQ(scene.getNodeNames().getCount(), 0);
    EXPECT_EQ(scene.getNodeNames().find("after"), -1);

    // An unlinked node keeps its table-free name until it is linked.
    TestNode loose;
    loose.rename(oxCName("loose"));
    EXPECT_EQ(scene.getNodeNames().getCount(), 0);
    EXPECT_EQ(loose.getName(), oxCName("loose"));
}

TEST_F(NodeLifetime, ASceneLinksANodeOnceWhateverTheCallersViewOfIt) {
    FrameNode* group = add(&scene, "group");
    FrameNode* inner = add(group, "inner");
    oxCNode* asNode = &scene;
    asNode->addChild(inner); // already below the scene: stays where it is
    EXPECT_EQ(inner->getParent(), group);
    EXPECT_EQ(scene.getNumChildren(), 1);
    EXPECT_EQ(scene.getNodeNames().getCount(), 2);
    scene.addChild(group);
    EXPECT_EQ(scene.getNumChildren(), 1);
    EXPECT_EQ(group->getNext(), nullptr);
}

TEST_F(NodeLifetime, AHundredThousandNamedNodesAreLinkedAndClearedInWellUnderASecondEach) {
    constexpr int kNodes = 100000;
    std::vector<TestNode*> nodes;
    nodes.reserve(kNodes);
    for (int i = 0; i < kNodes; ++i)
        nodes.push_back(new TestNode(OX_NODE_TYPE_GROUP, ("node" + std::to_string(i)).c_str()));
    const double start = oxtest::threadSeconds();
    for (TestNode* n : nodes)
        scene.addChild(n);
    const double linked = oxtest::threadSeconds();
    EXPECT_EQ(scene.getNodeNames().getCount(), kNodes);
    scene.clear();
    const double cleared = oxtest::threadSeconds();
    EXPECT_EQ(scene.getNodeNames().getCount(), 0);
    // About 0.4 s each under the sanitizers on a quiet machine; removal that moved the later
    // entries takes many seconds here. The margin is for a machine busy with other builds.
    EXPECT_LT(linked - start, 2.0);
    EXPECT_LT(cleared - linked, 2.0);
}

} // namespace
