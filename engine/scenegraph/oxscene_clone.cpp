// oxCScene: copies of nodes and of whole subtrees, named uniquely within the scene, with the
// clipping planes inside a copied subtree redirected to the copied planes.
#include "oxnodeiterator.h"
#include "oxnodetypes.h"
#include "oxscene.h"

oxCNode* oxCScene::clone(oxCNode& node) {
    const oxNodeTypeEntry* type = oxnodetypes::byType(node.getNodeType());
    if (!type || !type->clone)
        return nullptr;
    oxCNode* copy = type->clone(node);
    if (!copy)
        return nullptr;
    oxCName unique;
    makeUniqueName(OX_TRANSLATE_NODE, node.getName(), unique);
    copy->rename(unique);
    // The copy registers itself for collisions when it is linked.
    copy->options &= ~uint32_t(OX_NODE_IN_COLLISION_OBJECTS | OX_NODE_IN_COLLISION_TARGETS);
    return copy;
}

oxCNode* oxCScene::duplicateTreeRecursive(oxCNode& node) {
    oxCNode* copy = clone(node);
    if (!copy)
        return nullptr;
    for (oxCNode* c = node.getFirstChild(); c; c = c->getNext())
        if (oxCNode* child = duplicateTreeRecursive(*c))
            copy->addChild(child);
    return copy;
}

oxCNode* oxCScene::duplicateTree(oxCNode& node) {
    oxCNode* root = duplicateTreeRecursive(node);
    if (!root)
        return nullptr;
    oxCNodeIterator planes;
    planes.setRootNode(root);
    for (oxCNode* plane = planes.findFirst(OX_NODE_TYPE_PLANE); plane; plane = planes.findNext()) {
        oxCNodeIterator users;
        users.setRootNode(root);
        for (oxCNode* n = users.findFirst(OX_NODE_TYPE_ANY); n; n = users.findNext())
            if (n->getClippingPlaneName().hasSameBase(plane->getName()))
                n->setClippingPlane(plane->getName());
    }
    return root;
}
