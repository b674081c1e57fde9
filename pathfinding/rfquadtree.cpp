// rfCQuadTree: building the tree from a grid and single-cell changes.
#include "rfquadtree.h"

// Keeps a map in as few leaves as its cells allow. Loading tests blocks from the top down and
// splits the mixed ones, while a single-cell change splits down to that cell and then merges
// upward. Nodes and links sit in process-wide registries, so s_current names the one tree they
// belong to, and a reset takes that place from an older tree.
rfCQuadTree* rfCQuadTree::s_current = nullptr;

rfCQuadTree::rfCQuadTree(int side, uint32_t fill) : root(nullptr), side(side) {
    reset(fill);
}

rfCQuadTree::~rfCQuadTree() {
    if (s_current != this)
        return;
    rfCQuadTreeNode::deleteAll();
    rfCGraphLink::deleteAll();
    s_current = nullptr;
}

void rfCQuadTree::reset(uint32_t fill) {
    // The older tree's nodes are deleted below, so its root must not go on pointing at one.
    if (s_current && s_current != this)
        s_current->root = nullptr;
    s_current = this;
    rfCQuadTreeNode::deleteAll();
    rfCGraphLink::deleteAll();
    // Node positions are 8-bit and splits halve the side: other sides make no tree.
    const bool valid = side >= 1 && side <= 256 && (side & (side - 1)) == 0;
    rfCQuadTreeNode::setMaxDepth(valid ? side : 0);
    if (valid)
        rfCQuadTreeNode::reserveNodes(side);
    root = valid ? new rfCQuadTreeNode(fill, 0, 0, side, nullptr) : nullptr;
}

// The bit equal to half the node's size picks the child: in a node of size 8, x = 5 has bit 4 set
// and goes right. The range is not checked; x = side finds column 0.
rfCQuadTreeNode* rfCQuadTree::getNode(int x, int y) const {
    rfCQuadTreeNode* node = root;
    while (node && node->isSplit()) {
        const int h = int(node->getSize() / 2);
        node = node->getChild((x & h) ? 1 : 0, (y & h) ? 1 : 0);
    }
    return node;
}

rfCQuadTreeNode* rfCQuadTree::getNode(const rfCRoutePoint& point) const {
    return getNode(rfTruncateCell(point.x), rfTruncateCell(point.z));
}

rfCQuadTreeNode* rfCQuadTree::createMaxDepthNode(int x, int y) {
    rfCQuadTreeNode* node = root;
    while (node->getSize() > 1) {
        node->split();
        const int h = int(node->getSize() / 2);
        node = node->getChild((x & h) ? 1 : 0, (y & h) ? 1 : 0);
    }
    return node;
}

bool rfCQuadTree::modify(int x, int y, uint32_t set, uint32_t keep) {
    if (!root || x < 0 || y < 0 || x >= side || y >= side)
        return false;
    const rfCQuadTreeNode* leaf = getNode(x, y);
    const uint32_t word = leaf->getData();
    if (word == (set | (keep & word)))
        return true;
    rfCQuadTreeNode* cell = createMaxDepthNode(x, y);
    cell->setData(set, keep);
    // A merge deletes the children, so cell must not be used from here on.
    for (rfCQuadTreeNode* n = cell->getParent(); n && n->merge(); n = n->getParent()) {
    }
    return true;
}

void rfCQuadTree::clear(uint32_t fill) {
    reset(fill);
}

void rfCQuadTree::fillTree(const uint32_t* cells) {
    reset(0);
    if (cells && root)
        fillTreeRecursive(cells, 0, 0, side);
}

// (x, y) must be the corner of a leaf of size n. A 4 x 4 map where only cell (3, 3) differs ends
// as three leaves of size 2 and four of size 1.
void rfCQuadTree::fillTreeRecursive(const uint32_t* cells, int x, int y, int n) {
    const uint32_t first = cells[x + side * y];
    bool uniform = true;
    for (int j = y; j < y + n && uniform; ++j)
        for (int i = x; i < x + n; ++i)
            if (cells[i + side * j] != first) {
                uniform = false;
                break;
            }
    rfCQuadTreeNode* leaf = getNode(x, y);
    if (n == 1 || uniform) {
        leaf->setData(first, 0);
        return;
    }
    leaf->split();
    const int h = n / 2;
    fillTreeRecursive(cells, x, y, h);
    fillTreeRecursive(cells, x + h, y, h);
    fillTreeRecursive(cells, x, y + h, h);
    fillTreeRecursive(cells, x + h, y + h, h);
}
