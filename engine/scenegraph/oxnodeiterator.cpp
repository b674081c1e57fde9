// oxCNodeIterator: depth-first search of a subtree by name pattern, type or node.
#include "oxnodeiterator.h"

#include <cstring>

// Walks the subtree under a root depth first, a parent before its children, keeping no stack: the
// position is just the current node, and the way back up goes through parent links. The findFirst
// overloads reset that position, store a criterion and hand over to findNext, which steps walkTree
// until matches accepts a node. forEachNode drives the same walk and shares its position, so it
// disturbs a search in progress.
oxCNodeIterator::~oxCNodeIterator() = default;

void oxCNodeIterator::reset() {
    mode = MODE_NONE;
    current = nullptr;
    depth = 0;
}

void oxCNodeIterator::setRootNode(oxCNode* node) {
    root = node;
    reset();
}

oxCNode* oxCNodeIterator::findFirst(const char* text) {
    reset();
    mode = MODE_NAME;
    pattern = text;
    name.setString(text);
    wildcard = text && std::strpbrk(text, "*?") != nullptr;
    return findNext();
}

oxCNode* oxCNodeIterator::findFirst(oxNodeType nodeType) {
    reset();
    mode = MODE_TYPE;
    type = nodeType;
    return findNext();
}

oxCNode* oxCNodeIterator::findFirst(oxCNode* node) {
    reset();
    mode = MODE_NODE;
    target = node;
    return findNext();
}

oxCNode* oxCNodeIterator::findNext() {
    if (mode == MODE_NONE)
        return nullptr;
    while (walkTree())
        if (matches(current))
            return current;
    // A null current means "not started" to walkTree, so clearing the mode is what keeps a later
    // findNext from beginning again at the root.
    reset();
    return nullptr;
}

void oxCNodeIterator::forEachNode(oxNodeIteratorCallback fn) {
    current = nullptr;
    depth = 0;
    if (!fn)
        return;
    // The node's links are read only after fn returns, so fn must not delete the node it is given.
    while (walkTree())
        if (!fn(current, depth))
            break;
}

bool oxCNodeIterator::walkTree() {
    if (!current) {
        if (!root)
            return false;
        current = root;
        depth = 0;
        return true;
    }
    if (oxCNode* child = current->getFirstChild()) {
        current = child;
        ++depth;
        return true;
    }
    // Stopping here keeps a childless root from leading on to its own siblings, outside the
    // subtree.
    if (current == root)
        return false;
    if (oxCNode* sibling = current->getNext()) {
        current = sibling;
        return true;
    }
    for (;;) {
        current = current->getParent();
        // Climbing from a grandchild at depth 2 to its parent gives 1, which is also the depth of
        // that parent's sibling.
        --depth;
        if (!current || current == root)
            return false;
        if (oxCNode* sibling = current->getNext()) {
            current = sibling;
            return true;
        }
    }
}

bool oxCNodeIterator::matches(oxCNode* node) const {
    switch (mode) {
    case MODE_NAME:
        if (!pattern)
            return false;
        return wildcard ? matchesPattern(pattern, node->getName().getString())
                        : node->getName() == name;
    case MODE_TYPE:
        return type == OX_NODE_TYPE_ANY || node->getNodeType() == type;
    case MODE_NODE:
        return node == target;
    default:
        return false;
    }
}

bool oxCNodeIterator::matchesPattern(const char* p, const char* s) {
    if (!p || !s)
        return false;
    for (;;) {
        if (!*p && !*s)
            return true;
        if (*p == '*') {
            if (!*s)
                return true;
            while (*p == '*' || *p == '?')
                ++p;
            if (!*p)
                return true;
            // The literal after the wildcards is tied to its first occurrence: "a*c" fails on
            // "abcc", because the first c uses up the pattern while another c remains.
            s = std::strchr(s, *p);
            if (!s)
                return false;
            ++p;
            ++s;
            continue;
        }
        if (!*p || !*s)
            return false;
        if (*p != '?' && *p != *s)
            return false;
        ++p;
        ++s;
    }
}
