// Copies of nodes and subtrees: unique names, collision registration, the types that are never
// copied, and what each copied type keeps of its own.
#include "oxarray.h"
#include "oxcamera.h"
#include "oxdummy.h"
#include "oxgroup.h"
#include "oxinstance.h"
#include "oxmap.h"
#include "oxobject.h"
#include "oxplane.h"
#include "oxscene.h"
#include "oxswitch.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds small scenes and checks what scene.duplicateTree makes of them. The helper names a new
// node before linking it, then leaves it to its parent, so the pointers it returns are borrowed. A
// copy comes back unlinked and belongs to the caller: a test either holds it in a unique_ptr or
// passes it to addChild, after which the scene has it. Several checks depend on that gap, because
// names and collision lists take account of a copy only once it is linked.
template <class T> T* named(oxCNode& parent, const char* name) {
    auto* n = new T;
    n->rename(oxCName(name));
    parent.addChild(n);
    return n;
}

} // namespace

TEST(SceneClone, CopyTakesTheNextFreeNameOrKeepsItsOwn) {
    oxCScene scene;
    oxCGroup* tank = named<oxCGroup>(scene, "tank");
    named<oxCGroup>(scene, "tank1");
    std::unique_ptr<oxCNode> copy(scene.duplicateTree(*tank));
    ASSERT_NE(copy, nullptr);
    // "tank" and "tank1" are both taken in the scene, so the first free number is 2.
    EXPECT_EQ(copy->getName(), oxCName("tank2"));
    EXPECT_EQ(copy->getParent(), nullptr);

    // This group was never added, so its name is free in the scene and the copy has no need of a
    // number.
    oxCGroup loose;
    loose.rename(oxCName("ghost"));
    std::unique_ptr<oxCNode> kept(scene.duplicateTree(loose));
    EXPECT_EQ(kept->getName(), oxCName("ghost"));
    // Not linked yet, so a second copy gets the same name.
    std::unique_ptr<oxCNode> again(scene.duplicateTree(*tank));
    EXPECT_EQ(again->getName(), oxCName("tank2"));
}

TEST(SceneClone, CopyKeepsCollisionMasksButStartsUnregistered) {
    oxCScene scene;
    oxCDummy* d = named<oxCDummy>(scene, "target");
    d->setCollisionObjectMask(4);
    d->setCollisionTargetMask(8);
    ASSERT_TRUE(d->getOption(OX_NODE_IN_COLLISION_OBJECTS | OX_NODE_IN_COLLISION_TARGETS));
    oxCNode* copy = scene.duplicateTree(*d);
    ASSERT_NE(copy, nullptr);
    // A copied mark would claim a place in a collision list that the copy is not in. The masks do
    // carry over, so that linking can register it from them.
    EXPECT_FALSE(copy->getOption(OX_NODE_IN_COLLISION_OBJECTS));
    EXPECT_FALSE(copy->getOption(OX_NODE_IN_COLLISION_TARGETS));
    EXPECT_EQ(copy->getCollisionObjectMask(), 4u);
    EXPECT_EQ(copy->getCollisionTargetMask(), 8u);
    EXPECT_EQ(scene.getCollisionObjects().count, 1);
    // From here the scene owns the copy, which is why it is not held in a unique_ptr.
    scene.addChild(copy); // linking registers it
    EXPECT_EQ(scene.getCollisionObjects().count, 2);
    EXPECT_TRUE(copy->getOption(OX_NODE_IN_COLLISION_OBJECTS));
}

TEST(SceneClone, InstancesAndMapsAreNeverCopied) {
    oxCScene scene;
    oxCGroup* root = named<oxCGroup>(scene, "root");
    oxCInstance* instance = named<oxCInstance>(*root, "inst");
    // A child below the instance shows that the whole branch is dropped, not just the instance
    // with its children moved up.
    named<oxCDummy>(*instance, "under_instance");
    named<oxCDummy>(*root, "after");
    oxCMap* map = named<oxCMap>(scene, "terrain");

    EXPECT_EQ(scene.duplicateTree(*instance), nullptr);
    EXPECT_EQ(scene.duplicateTree(*map), nullptr);
    EXPECT_EQ(scene.duplicateTree(scene), nullptr);
    std::unique_ptr<oxCNode> copy(scene.duplicateTree(*root));
    ASSERT_NE(copy, nullptr);
    // Of the root's two branches only the dummy remains, renamed because the source "after" is
    // still in the scene.
    ASSERT_EQ(copy->getNumChildren(), 1);
    EXPECT_EQ(copy->getFirstChild()->getName(), oxCName("after1"));
    EXPECT_EQ(copy->getFirstChild()->getNodeType(), OX_NODE_TYPE_DUMMY);
}

TEST(SceneClone, EachTypeKeepsItsOwnSettingsAndTheTreeItsOrder) {
    oxCScene scene;
    oxCGroup* root = named<oxCGroup>(scene, "root");
    oxCArray* array = named<oxCArray>(*root, "row");
    array->setDimensions(3, 2, 1);
    array->setSpacing(oxCVector3d(1, 2, 3));
    array->setFlag(OX_ARRAY_CENTRED);
    oxCSwitch* lod = named<oxCSwitch>(*root, "lod");
    lod->setType(OX_SWITCH_LOD);
    lod->setLodScale(7);
    lod->setDuration(2);
    oxCDummy* marker = named<oxCDummy>(*lod, "marker");
    marker->setFlag(OX_DUMMY_INVISIBLE);
    marker->setTranslation(oxCVector3d(1, 2, 3), OX_TRANSFORM_SET);
    oxCCamera* eye = named<oxCCamera>(*root, "eye");
    eye->setFieldOfView(33);

    std::unique_ptr<oxCNode> copy(scene.duplicateTree(*root));
    ASSERT_EQ(copy->getNumChildren(), 3);
    auto* a = static_cast<oxCArray*>(copy->getChild(0));
    auto* s = static_cast<oxCSwitch*>(copy->getChild(1));
    auto* c = static_cast<oxCCamera*>(copy->getChild(2));
    // The casts above are unchecked, so the types are asserted before a type's own getters are
    // called.
    ASSERT_EQ(a->getNodeType(), OX_NODE_TYPE_ARRAY);
    ASSERT_EQ(s->getNodeType(), OX_NODE_TYPE_SWITCH);
    ASSERT_EQ(c->getNodeType(), OX_NODE_TYPE_CAMERA);
    int x = 0, y = 0, z = 0;
    a->getDimensions(&x, &y, &z);
    // Packs the three dimensions into one number: 3 * 100 + 2 * 10 + 1 = 321.
    EXPECT_EQ(x * 100 + y * 10 + z, 321);
    EXPECT_EQ(a->getSpacing(), oxCVector3d(1, 2, 3));
    EXPECT_TRUE(a->getFlag(OX_ARRAY_CENTRED));
    EXPECT_EQ(s->getType(), OX_SWITCH_LOD);
    EXPECT_EQ(s->getLodScale(), 7.0f);
    EXPECT_EQ(s->getDuration(), 2.0f);
    // The dummy sits two levels below the root, so this also shows that the copy goes deeper than
    // direct children.
    ASSERT_EQ(s->getNumChildren(), 1);
    auto* m = static_cast<oxCDummy*>(s->getFirstChild());
    EXPECT_TRUE(m->getFlag(OX_DUMMY_INVISIBLE));
    EXPECT_EQ(m->getTranslation(), oxCVector3d(1, 2, 3));
    EXPECT_EQ(m->getName(), oxCName("marker1"));
    EXPECT_EQ(c->getFieldOfView(), 33.0f);
}

TEST(SceneClone, CopiedObjectsAreClippedByTheCopiedPlane) {
    oxCScene scene;
    oxCGroup* root = named<oxCGroup>(scene, "dam");
    oxCPlane* plane = named<oxCPlane>(*root, "water");
    oxCObject* hull = named<oxCObject>(*root, "hull");
    hull->setClippingPlane(oxCName("water"));
    // Names the same plane from outside the copied tree, so a redirect that went by name through
    // the whole scene would show up here.
    oxCObject* far = named<oxCObject>(scene, "elsewhere");
    far->setClippingPlane(oxCName("water"));
    // This look-up comes before the copy, so the source hull has already found its plane. A copy
    // that took over the found pointer would be clipped by the source plane and fail below.
    ASSERT_EQ(hull->getClippingPlane(), plane);

    oxCNode* copy = scene.duplicateTree(*root);
    ASSERT_NE(copy, nullptr);
    // Linked before the copied hull looks up its plane by name.
    scene.addChild(copy);
    oxCNode* copiedPlane = copy->getChild(0);
    oxCNode* copiedHull = copy->getChild(1);
    ASSERT_EQ(copiedPlane->getNodeType(), OX_NODE_TYPE_PLANE);
    EXPECT_EQ(copiedPlane->getName(), oxCName("water1"));
    EXPECT_EQ(copiedHull->getClippingPlaneName(), oxCName("water1"));
    // The name alone could be right while the plane found is still the source's, so the pointer is
    // compared too.
    EXPECT_EQ(copiedHull->getClippingPlane(), copiedPlane);
    // The source tree and nodes outside the copy keep the plane they had.
    EXPECT_EQ(hull->getClippingPlane(), plane);
    EXPECT_EQ(far->getClippingPlane(), plane);
}
