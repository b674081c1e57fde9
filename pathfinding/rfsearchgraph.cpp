// rfCSearchGraph: the flat copy of the tree's leaves and links, rebuilt from the node registry.
#include "rfsearchgraph.h"

#include <cmath>

namespace {

float centre(uint32_t corner, uint32_t size) {
    return float(corner) + float(size) * 0.5f;
}

} // namespace

void rfCSearchGraph::update(const rfCQuadTree& tree) {
    if (version == rfCQuadTreeNode::getStructureVersion() && root == tree.getRoot() &&
        side == tree.getSide())
        return;
    version = rfCQuadTreeNode::getStructureVersion();
    root = tree.getRoot();
    side = root ? tree.getSide() : 0;

    const size_t records = size_t(rfCQuadTreeNode::getNumRecords());
    nodes.assign(records, nullptr);
    squares.assign(records, 0u);
    ranges.assign(records, Range{0, 0});
    const int numNodes = rfCQuadTreeNode::getNumNodes();
    for (int i = 0; i < numNodes; ++i) {
        rfCQuadTreeNode* n = rfCQuadTreeNode::getNode(i);
        const size_t r = size_t(n->getRecord());
        nodes[r] = n;
        squares[r] = n->getX() | n->getY() << 8 | n->getSize() << 16;
    }

    edges.clear();
    links.clear();
    edges.reserve(size_t(rfCGraphLink::getNumLinks()));
    links.reserve(size_t(rfCGraphLink::getNumLinks()));
    cells.assign(size_t(side) * size_t(side), 0);
    for (int i = 0; i < numNodes; ++i) {
        const rfCQuadTreeNode* n = rfCQuadTreeNode::getNode(i);
        if (n->isSplit())
            continue;
        const int32_t r = n->getRecord();
        const uint32_t x = n->getX(), y = n->getY(), size = n->getSize();
        const float cx = centre(x, size), cy = centre(y, size);
        ranges[size_t(r)].first = int32_t(edges.size());
        for (int k = 0; k < n->getNumLinks(); ++k) {
            rfCGraphLink* link = n->getLink(k);
            const int32_t t = link->getDestRecord();
            const uint32_t square = squares[size_t(t)];
            const float dx = centre(square & 0xFFu, square >> 16) - cx;
            const float dy = centre((square >> 8) & 0xFFu, square >> 16) - cy;
            edges.push_back({t, std::sqrt(dx * dx + dy * dy)});
            links.push_back(link);
        }
        ranges[size_t(r)].last = int32_t(edges.size());
        for (uint32_t row = y; row < y + size; ++row)
            for (uint32_t col = x; col < x + size; ++col)
                cells[size_t(col) + size_t(side) * row] = r;
    }
}
