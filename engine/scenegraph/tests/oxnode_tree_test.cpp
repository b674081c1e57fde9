// oxCNode's tree: linking, unlinking, moving and swapping siblings with consistent links, the
// registration of names and collision data with the scene, copies, the factory, options, host
// data, dummies and the animator part.
#include "oxnode.h"
#include "oxnodeiterator.h"
#include "oxscene.h"
#include "testnodes.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

using oxtest::TestAnimatedNode;
using oxtest::TestNode;

namespace {

// The children's names in order, after checking that the links agree in both directions.
std::string children(oxCNode* parent) {
    // Walks forward only, but checks the parent and previous links of each node on the way, so a
    // link broken in either direction fails even when the names come out right. EXPECT is used
    // because the ASSERT macros can't return from a function that yields a string.
    std::string forward;
    oxCNode* last = nullptr;
    for (oxCNode* c = parent->getFirstChild(); c; c = c->getNext()) {
        EXPECT_EQ(c->getParent(), parent) << c->getName().getString();
        // last is still null at the first child, so this also checks that the head has no previous
        // sibling.
        EXPECT_EQ(c->getPrev(), last) << c->getName().getString();
        if (!forward.empty())
            forward += ',';
        forward += c->getName().getString();
        last = c;
    }
    // With no children last stays null, so an empty parent must report a null last child as well.
    EXPECT_EQ(parent->getLastChild(), last);
    return forward;
}

// Holds one case's tree. Nodes linked under parent are left to it; a node that ends up unlinked
// has to go into loose, which owns it. The nodes map only looks nodes up by name and owns nothing.
// Members are destroyed in reverse order, so the loose nodes go before the parent.
struct TreeFixture {
    TestNode parent{OX_NODE_TYPE_GROUP, "p"};
    std::map<std::string, TestNode*> nodes;
    std::vector<std::unique_ptr<TestNode>> loose; // nodes a case unlinks

    // The new node is not linked to anything yet. Names have to be unique within a case, because a
    // second node of the same name would replace the first in the map.
    TestNode* make(const char* n) {
        TestNode* node = new TestNode(OX_NODE_TYPE_GROUP, n);
        nodes[n] = node;
        return node;
    }
    // at() throws for a name that was never made, where the map's own operator[] would quietly
    // insert a null pointer.
    TestNode* operator[](const char* n) { return nodes.at(n); }
    // Unlinks before loose takes the node, so it has one owner at a time. The map keeps its
    // pointer, which stays valid while the fixture lives.
    void drop(const char* n) {
        nodes.at(n)->unlink();
        loose.emplace_back(nodes.at(n));
    }
};

} // namespace

// Each row builds a sibling list from initial, runs one operation on it and compares the resulting
// order. children() checks the links at the same time, so a new row needs no link checks of its
// own.
TEST(oxCNodeTree, SiblingAndUnlinkOperationsKeepTheLinksConsistent) {
    struct Case {
        const char* what;
        const char* initial;
        // Receives the case's own fixture, so a row can make nodes, look them up by name and move
        // them without affecting other rows.
        std::function<void(TreeFixture&)> op;
        const char* expected;
    };
    // initial and expected are comma-separated names in sibling order; an empty string means no
    // children.
    const Case cases[] = {
        {"addChild on a childless node", "", [](TreeFixture& f) { f.parent.addChild(f.make("a")); },
         "a"},
        {"second addChild appends", "a", [](TreeFixture& f) { f.parent.addChild(f.make("b")); },
         "a,b"},
        {"before the first child", "a,b",
         [](TreeFixture& f) { f["a"]->addSibling(f.make("n"), OX_ORDER_BEFORE); }, "n,a,b"},
        {"before a middle child", "a,b,c",
         [](TreeFixture& f) { f["b"]->addSibling(f.make("n"), OX_ORDER_BEFORE); }, "a,n,b,c"},
        {"after a middle child", "a,b,c",
         [](TreeFixture& f) { f["b"]->addSibling(f.make("n"), OX_ORDER_AFTER); }, "a,b,n,c"},
        {"after the last child", "a,b",
         [](TreeFixture& f) { f["b"]->addSibling(f.make("n"), OX_ORDER_AFTER); }, "a,b,n"},
        {"first from a later child", "a,b,c",
         [](TreeFixture& f) { f["c"]->addSibling(f.make("n"), OX_ORDER_FIRST); }, "n,a,b,c"},
        {"last from an earlier child", "a,b,c",
         [](TreeFixture& f) { f["a"]->addSibling(f.make("n"), OX_ORDER_LAST); }, "a,b,c,n"},
        {"an invalid order links nothing", "a",
         [](TreeFixture& f) {
             // The node stays unlinked here, so the row hands it to loose itself. That frees it
             // and also puts it through the null link checks at the end of the loop.
             TestNode* n = f.make("n");
             f["a"]->addSibling(n, oxOrder(7));
             EXPECT_EQ(n->getParent(), nullptr);
             f.loose.emplace_back(n);
         },
         "a"},
        {"unlink the only child", "a", [](TreeFixture& f) { f.drop("a"); }, ""},
        {"unlink the first child", "a,b,c", [](TreeFixture& f) { f.drop("a"); }, "b,c"},
        {"unlink a middle child", "a,b,c", [](TreeFixture& f) { f.drop("b"); }, "a,c"},
        {"unlink the last child", "a,b,c", [](TreeFixture& f) { f.drop("c"); }, "a,b"},
        {"swapWithPrev on the first child", "a,b", [](TreeFixture& f) { f["a"]->swapWithPrev(); },
         "a,b"},
        {"swapWithNext on the last child", "a,b", [](TreeFixture& f) { f["b"]->swapWithNext(); },
         "a,b"},
        {"swapWithPrev of the last child", "a,b,c", [](TreeFixture& f) { f["c"]->swapWithPrev(); },
         "a,c,b"},
        {"swapWithNext of the first child", "a,b,c", [](TreeFixture& f) { f["a"]->swapWithNext(); },
         "b,a,c"},
        {"swapWithNext of two children", "a,b", [](TreeFixture& f) { f["a"]->swapWithNext(); },
         "b,a"},
    };
    for (const Case& c : cases) {
        // Adds the row's description to any failure below, including those raised inside
        // children().
        SCOPED_TRACE(c.what);
        TreeFixture f;
        std::string init = c.initial;
        // The condition only guards against an empty list; otherwise the loop ends at the break.
        // For "a,b" the first pass finds the comma at 1, adds "a" and moves pos to 2; the second
        // finds none, adds "b" and stops.
        for (size_t pos = 0; !init.empty();) {
            const size_t comma = init.find(',', pos);
            // Without a further comma the length is npos, which makes substr take the rest of the
            // string.
            const std::string n =
                init.substr(pos, comma == std::string::npos ? comma : comma - pos);
            f.parent.addChild(f.make(n.c_str()));
            if (comma == std::string::npos)
                break;
            pos = comma + 1;
        }
        c.op(f);
        EXPECT_EQ(children(&f.parent), c.expected);
        // An unlinked node must not keep pointers to its old neighbours, even though the remaining
        // list already looks right without it.
        for (auto& l : f.loose) {
            EXPECT_EQ(l->getParent(), nullptr);
            EXPECT_EQ(l->getPrev(), nullptr);
            EXPECT_EQ(l->getNext(), nullptr);
        }
    }
}

// A negative index gives the first child, while an index past the end gives null, so the two ends
// are handled differently.
TEST(oxCNodeTree, GetChildCountsFromZeroAndClampsNegativeIndexes) {
    TestNode p;
    EXPECT_EQ(p.getChild(0), nullptr);
    TestNode* a = new TestNode(OX_NODE_TYPE_GROUP, "a");
    TestNode* b = new TestNode(OX_NODE_TYPE_GROUP, "b");
    p.addChild(a);
    p.addChild(b);
    EXPECT_EQ(p.getChild(-3), a);
    EXPECT_EQ(p.getChild(0), a);
    EXPECT_EQ(p.getChild(1), b);
    // The count is 2 here, so this asks for index 2, one past the last child.
    EXPECT_EQ(p.getChild(p.getNumChildren()), nullptr);
    EXPECT_EQ(p.getNumChildren(), 2);
    EXPECT_EQ(b->getFirstSibling(), a);
    EXPECT_EQ(a->getLastSibling(), b);
    EXPECT_TRUE(p.hasChildren());
}

// FIRST and LAST refer to the ends of the whole chain, not to the node they are called on. Adding
// b last gives a,b; adding c first through b then gives c,a,b, with c ahead of a rather than
// directly before b.
TEST(oxCNodeTree, UnlinkedSiblingChainsAreWalkedWithoutAParent) {
    TestNode a(OX_NODE_TYPE_GROUP, "a"), b(OX_NODE_TYPE_GROUP, "b"), c(OX_NODE_TYPE_GROUP, "c");
    a.addSibling(&b, OX_ORDER_LAST);
    b.addSibling(&c, OX_ORDER_FIRST);
    EXPECT_EQ(a.getFirstSibling(), &c);
    EXPECT_EQ(c.getLastSibling(), &b);
    EXPECT_EQ(c.getNext(), &a);
    // Leave them as found so that the destructors see unlinked nodes.
    c.unlink();
    // With c already gone the chain is a,b, so removing b must leave a with no neighbour on either
    // side.
    b.unlink();
    EXPECT_EQ(a.getNext(), nullptr);
    EXPECT_EQ(a.getPrev(), nullptr);
}

TEST(oxCNodeTree, LinkingASubtreeRegistersEveryNameAndUnlinkingRemovesThem) {
    oxCScene scene;
    TestNode* root = new TestNode(OX_NODE_TYPE_GROUP, "tank");
    TestNode* turret = new TestNode(OX_NODE_TYPE_GROUP, "turret");
    TestNode* gun = new TestNode(OX_NODE_TYPE_GROUP, "gun");
    // The subtree is assembled before it meets the scene, so the single addChild on the scene has
    // to register all three levels.
    turret->addChild(gun);
    root->addChild(turret);
    gun->setCollisionObjectMask(4); // not in a scene yet: no registration
    EXPECT_EQ(scene.getCollisionObjects().count, 0);
    EXPECT_EQ(gun->getScene(), nullptr);

    scene.addChild(root);
    // Kept as a reference so that the same table can be read again after the unlink.
    const oxCNameTable& names = scene.getNodeNames();
    EXPECT_EQ(names.getCount(), 3);
    // find() gives an index here, so zero counts as found.
    for (const char* n : {"tank", "turret", "gun"})
        EXPECT_GE(names.find(n), 0) << n;
    EXPECT_EQ(gun->getScene(), &scene);
    // An ASSERT, because the next line reads element 0.
    ASSERT_EQ(scene.getCollisionObjects().count, 1);
    EXPECT_EQ(scene.getCollisionObjects()[0], gun);
    EXPECT_TRUE(gun->getOption(OX_NODE_IN_COLLISION_OBJECTS));

    // Only the root is unlinked, yet the gun two levels down must lose its name entry, its
    // collision entry, its option bit and its scene.
    root->unlink();
    EXPECT_EQ(names.getCount(), 0);
    EXPECT_EQ(scene.getCollisionObjects().count, 0);
    EXPECT_FALSE(gun->getOption(OX_NODE_IN_COLLISION_OBJECTS));
    EXPECT_EQ(gun->getScene(), nullptr);
    // Once unlinked, the subtree no longer goes with the scene, so the test has to delete it.
    delete root;
}

TEST(oxCNodeTree, RelinkMovesASubtreeInsideTheSceneWithoutReregistering) {
    oxCScene scene;
    TestNode* a = new TestNode(OX_NODE_TYPE_GROUP, "a");
    TestNode* b = new TestNode(OX_NODE_TYPE_GROUP, "b");
    TestNode* moved = new TestNode(OX_NODE_TYPE_GROUP, "moved");
    scene.addChild(a);
    scene.addChild(b);
    a->addChild(moved);
    moved->setTranslation(oxCVector3d(1.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
    a->setTranslation(oxCVector3d(10.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
    b->setTranslation(oxCVector3d(0.0f, 0.0f, 20.0f), OX_TRANSFORM_SET);
    // The parent's offset of 10 plus the node's own 1 gives 11 on x.
    EXPECT_EQ(moved->getPosition(), oxCVector3d(11.0f, 0.0f, 0.0f));

    moved->relink(b);
    EXPECT_EQ(children(a), "");
    EXPECT_EQ(children(b), "moved");
    EXPECT_EQ(scene.getNodeNames().getCount(), 3); // no second entry
    // The local translation is kept and the world position is not: (1,0,0) under b at (0,0,20)
    // gives (1,0,20).
    EXPECT_EQ(moved->getPosition(), oxCVector3d(1.0f, 0.0f, 20.0f));

    // A node never moves under its own subtree.
    b->relink(moved);
    // The node itself counts as part of its own subtree, so this call must change nothing either.
    b->relink(b);
    EXPECT_EQ(b->getParent(), &scene);
    EXPECT_EQ(children(b), "moved");

    // A node without a parent is simply added.
    TestNode* fresh = new TestNode(OX_NODE_TYPE_GROUP, "fresh");
    fresh->relink(a);
    EXPECT_EQ(children(a), "fresh");
    // a, b and moved, plus the newly added node.
    EXPECT_EQ(scene.getNodeNames().getCount(), 4);
}

TEST(oxCNodeTree, DeleteChildrenUnregistersTheWholeSubtree) {
    oxCScene scene;
    TestNode* group = new TestNode(OX_NODE_TYPE_GROUP, "g");
    scene.addChild(group);
    for (int i = 0; i < 3; ++i) {
        // All three children share one name, so the cleanup also has to cope with duplicate names.
        TestNode* c = new TestNode(OX_NODE_TYPE_GROUP, "c");
        group->addChild(c);
        c->setCollisionTargetMask(1);
    }
    EXPECT_EQ(scene.getCollisionTargets().count, 3);
    group->deleteChildren();
    EXPECT_FALSE(group->hasChildren());
    EXPECT_EQ(scene.getCollisionTargets().count, 0);
    // Only the group's own name is left.
    EXPECT_EQ(scene.getNodeNames().getCount(), 1);
}

TEST(oxCNodeTree, ACopyIsUnnamedUnlinkedAndOutOfTheCollisionLists) {
    oxCScene scene;
    TestNode* src = new TestNode(OX_NODE_TYPE_GROUP, "wheel");
    scene.addChild(src);
    src->setCollisionObjectMask(2);
    src->setCollisionTargetMask(8);
    src->setTranslation(oxCVector3d(1.0f, 2.0f, 3.0f), OX_TRANSFORM_SET);
    src->setInertialDamping(4.0f);
    src->setRotation(oxCVector3d(0.0f, 90.0f, 0.0f), OX_TRANSFORM_SET); // eased: required only
    src->setData(77, 1);
    src->setDummy(oxCName("hook"), oxCVector3d(0.0f, 1.0f, 0.0f));
    src->setOption(OX_NODE_HIDDEN);
    src->setTarget(oxCName("other"));
    ASSERT_TRUE(src->getOption(OX_NODE_IN_COLLISION_OBJECTS | OX_NODE_IN_COLLISION_TARGETS));

    TestNode copy(*src);
    EXPECT_TRUE(copy.getName().isEmpty());
    EXPECT_EQ(copy.getParent(), nullptr);
    EXPECT_EQ(copy.getScene(), nullptr);
    // The masks are copied but the membership bits are not: those bits say that a node is in a
    // scene's list, and the copy is in none.
    EXPECT_FALSE(copy.getOption(OX_NODE_IN_COLLISION_OBJECTS));
    EXPECT_FALSE(copy.getOption(OX_NODE_IN_COLLISION_TARGETS));
    // Hidden was set on the source; pickable is there by default.
    EXPECT_TRUE(copy.getOption(OX_NODE_HIDDEN | OX_NODE_PICKABLE));
    EXPECT_EQ(copy.getCollisionObjectMask(), 2u);
    EXPECT_EQ(copy.getCollisionTargetMask(), 8u);
    EXPECT_EQ(copy.getTranslation(), oxCVector3d(1.0f, 2.0f, 3.0f));
    // The source was asked to turn 90 degrees, but the copy starts with no pending rotation.
    EXPECT_EQ(copy.getRequiredRotation(), oxCVector3d());
    EXPECT_EQ(copy.getInertialDamping(), 4.0f);
    EXPECT_EQ(copy.getData(1), 77u);
    EXPECT_EQ(copy.getTargetName(), oxCName("other"));
    EXPECT_EQ(copy.getState(), 0u);
    oxCVector3d hook;
    ASSERT_TRUE(copy.getDummy(oxCName("hook"), hook));
    EXPECT_EQ(hook, oxCVector3d(0.0f, 1.0f, 0.0f));
    // Still just the source: copying a node with a collision mask adds no entry.
    EXPECT_EQ(scene.getCollisionObjects().count, 1);
}

TEST(oxCNodeTree, ANewNodeHasTheDocumentedDefaults) {
    TestNode n;
    EXPECT_EQ(n.getName(), oxCName("unnamed"));
    EXPECT_EQ(n.getOptions(), uint32_t(OX_NODE_PICKABLE));
    EXPECT_EQ(n.getScale(), oxCVector3d(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(n.getOpacityOverride(), 1.0f);
    EXPECT_EQ(n.getPaletteOverride(), -1);
    EXPECT_EQ(n.getCollisionScaleFactor(), 0.717f);
    EXPECT_EQ(n.getCollisionMethod(), OX_COLLISION_SPHERE);
    EXPECT_EQ(n.getBoundingBoxColour(), oxCColour(0, 255, 0, 255));
    EXPECT_EQ(n.getState(), 0u);
    EXPECT_EQ(n.getLightList(), nullptr);
    EXPECT_TRUE(n.getTargetName().isEmpty());
}

TEST(oxCNodeTree, FactoryMakesTheScenesAndNothingForTypesWithoutAClass) {
    std::unique_ptr<oxCNode> scene(oxCNode::createNode(OX_NODE_TYPE_SCENE));
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getNodeType(), OX_NODE_TYPE_SCENE);
    EXPECT_STREQ(scene->getTypeString(), "scene");
    // The numbers are cast without a check, so the factory itself has to answer null for negative
    // and large values. A type that gains a class must be taken out of this list.
    for (int t : {2, 14, 16, 19, 35, -1, 36, 1000})
        EXPECT_EQ(oxCNode::createNode(oxNodeType(t)), nullptr) << t;
}

TEST(oxCNodeTree, DataWordsAndDummiesIgnoreBadIndexes) {
    TestNode n;
    // The value comes first and the index second. Index 7 is out of range, so the write is dropped
    // and reading it back gives 0.
    n.setData(5, 7);
    EXPECT_EQ(n.getData(7), 0u);
    n.setData(9, 2);
    EXPECT_EQ(n.getData(2), 9u);
    EXPECT_EQ(n.getData(-1), 0u);

    n.setDummy(oxCName("Muzzle"), oxCVector3d(1.0f, 0.0f, 0.0f));
    n.setDummy(oxCName("exhaust"), oxCVector3d(0.0f, 0.0f, -1.0f));
    n.setDummy(oxCName("muzzle"), oxCVector3d(2.0f, 0.0f, 0.0f)); // same name: replaced
    // "Muzzle" and "muzzle" count as one name, so three calls leave two entries, and the replaced
    // one keeps index 0.
    EXPECT_EQ(n.getNumDummies(), 2);
    oxCName dn;
    oxCVector3d pos;
    ASSERT_TRUE(n.getDummy(0, dn, pos));
    EXPECT_EQ(dn, oxCName("muzzle"));
    EXPECT_EQ(pos, oxCVector3d(2.0f, 0.0f, 0.0f));
    // With two entries, index 2 is the first one past the end.
    EXPECT_FALSE(n.getDummy(2, dn, pos));
    EXPECT_FALSE(n.getDummy(-1, dn, pos));
    EXPECT_FALSE(n.getDummy(oxCName("none"), pos));
    n.clearDummyList();
    EXPECT_EQ(n.getNumDummies(), 0);
}

TEST(oxCNodeTree, OptionsInvalidateCachesAndTheBridgeBitRebuildsTheShadow) {
    TestNode p;
    TestNode* c = new TestNode;
    p.addChild(c);
    // Called for the side effect: computing the matrices sets the cache bits that the option
    // change must clear.
    p.getGlobalMatrix();
    c->getGlobalMatrix();
    ASSERT_NE(p.getState() & oxCNode::kStateGlobalMatrix, 0u);
    p.setOption(OX_NODE_DRAW_BOUNDS);
    EXPECT_EQ(p.getState() & 0xFF, 0u);
    // The child's global matrix depends on its parent, so the change has to reach the child's
    // cache too.
    EXPECT_EQ(c->getState() & 0xFF, 0u);
    // A query with several bits is true when any of them is set: bounds is on here while hidden is
    // off.
    EXPECT_TRUE(p.getOption(OX_NODE_DRAW_BOUNDS | OX_NODE_HIDDEN));
    EXPECT_FALSE(p.getOption(OX_NODE_HIDDEN));
    EXPECT_EQ(p.shadowsDestroyed, 0);
    p.setOption(OX_NODE_BRIDGE);
    EXPECT_EQ(p.shadowsDestroyed, 1);
    p.clearOption(OX_NODE_BRIDGE | OX_NODE_DRAW_BOUNDS); // not exactly the bridge bit
    EXPECT_EQ(p.shadowsDestroyed, 1);
    // Both bits are cleared all the same; only the shadow is left alone.
    EXPECT_FALSE(p.getOption(OX_NODE_BRIDGE | OX_NODE_DRAW_BOUNDS));

    p.setLockFlag(OX_LOCK_X | OX_LOCK_Z);
    EXPECT_TRUE(p.getLockFlag(OX_LOCK_Z));
    p.clearLockFlag(OX_LOCK_Z);
    EXPECT_FALSE(p.getLockFlag(OX_LOCK_Z));
    EXPECT_TRUE(p.getLockFlag(OX_LOCK_X));
}

TEST(oxCNodeTree, OnlyAnimatedNodesHandOutTheirAnimator) {
    TestAnimatedNode spinner;
    // The cast gives the address of the node's animator base, which need not be the address of the
    // node itself.
    EXPECT_EQ(spinner.getAnimator(), static_cast<oxCAnimator*>(&spinner));
    TestNode group;
    EXPECT_EQ(group.getAnimator(), nullptr);
    oxtest::TestMap map; // animator part, but not an animated type
    EXPECT_EQ(map.getAnimator(), nullptr);
    oxCScene scene;
    EXPECT_EQ(scene.getAnimator(), nullptr);
}

TEST(oxCNodeTree, ResourceUseAsksTheSubtreeOnlyWhenAsked) {
    // A node that uses every resource it is asked about.
    class User : public TestNode {
      public:
        // Only the texture query is overridden, so the material, mesh and keyframe queries below
        // still find no user.
        bool usesTexture(oxCTexture*, bool) override { return true; }
    };
    TestNode root;
    TestNode* mid = new TestNode;
    root.addChild(mid);
    EXPECT_FALSE(root.usesTexture(nullptr, true));
    mid->addChild(new User);
    // The user sits two levels down, so without the subtree flag the root answers for itself
    // alone.
    EXPECT_FALSE(root.usesTexture(nullptr, false));
    EXPECT_TRUE(root.usesTexture(nullptr, true));
    EXPECT_FALSE(root.usesMaterial(nullptr, true));
    EXPECT_FALSE(root.usesMesh(nullptr, true));
    EXPECT_FALSE(root.usesKeyframeList(nullptr, true));
}

TEST(oxCNodeTree, TheSceneIsFoundFromAnyDepthAndCached) {
    oxCScene scene;
    TestNode* a = new TestNode;
    TestNode* b = new TestNode;
    a->addChild(b);
    // Asked before linking on purpose: this null answer must not stick once the subtree joins the
    // scene.
    EXPECT_EQ(b->getScene(), nullptr);
    scene.addChild(a);
    EXPECT_EQ(b->getScene(), &scene);
    EXPECT_EQ(scene.getScene(), &scene);
    oxCNodeIterator it;
    // The iterator needs its root before the search; b lies two levels below it.
    it.setRootNode(&scene);
    EXPECT_EQ(it.findFirst(b), b);
}
