// oxCScene: copies of nodes and of whole subtrees, named uniquely within the scene, with the
// clipping planes inside a copied subtree redirected to the copied planes.
#include "oxnodeiterator.h"
#include "oxnodetypes.h"
#include "oxscene.h"

#include <vector>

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

oxCNode* oxCScene::duplicateTree(oxCNode& node) {
    oxCNode* root = clone(node);
    if (!root)
        return nullptr;
    // Top down with a stack of its own: each copy is linked while it is still a leaf, so a deep
    // chain costs no walk of the levels below it, and its depth no stack.
    struct Pending {
        oxCNode* source;
        oxCNode* copyParent;
    };
    std::vector<Pending> pending;
    auto pushChildren = [&pending](oxCNode* source, oxCNode* copy) {
        // Pushed last child first, so that the children are copied in their order.
        for (oxCNode* c = source->getLastChild(); c; c = c->getPrev())
            pending.push_back({c, copy});
    };
    pushChildren(&node, root);
    while (!pending.empty()) {
        const Pending p = pending.back();
        pending.pop_back();
        // A node that is never copied leaves out its subtree.
        if (oxCNode* copy = clone(*p.source)) {
            p.copyParent->addChild(copy);
            pushChildren(p.source, copy);
        }
    }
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
