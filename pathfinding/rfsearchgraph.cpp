// rfCSearchGraph: the flat copy of the tree's leaves and links, rebuilt from the node registry.
#include "rfsearchgraph.h"

#include <cmath>

namespace {

float centre(uint32_t corner, uint32_t size) {
    return float(corner) + float(size) * 0.5f;
}

} // namespace

void rfCSearchGraph::update(const rfCQuadTree& tree) {
    // The stored node and link pointers are valid only while this test holds, so update must run
    // before the tables are read after a change of shape.
    if (version == rfCQuadTreeNode::getStructureVersion() && root == tree.getRoot() &&
        side == tree.getSide())
        return;
    version = rfCQuadTreeNode::getStructureVersion();
    root = tree.getRoot();
    side = root ? tree.getSide() : 0;

    const size_t records = size_t(rfCQuadTreeNode::getNumRecords());
    // Sized by record count and indexed by getRecord(), not by registry position i. assign also
    // wipes the previous build, so a record without a node reads as null.
    nodes.assign(records, nullptr);
    squares.assign(records, 0u);
    ranges.assign(records, Range{0, 0});
    const int numNodes = rfCQuadTreeNode::getNumNodes();
    for (int i = 0; i < numNodes; ++i) {
        rfCQuadTreeNode* n = rfCQuadTreeNode::getNode(i);
        const size_t r = size_t(n->getRecord());
        nodes[r] = n;
        // Size takes the top bits because 256 would not fit in eight: x 4, y 8, size 16 gives
        // 0x100804.
        squares[r] = n->getX() | n->getY() << 8 | n->getSize() << 16;
    }

    // First the leaves' link lists, then the links themselves: they lie scattered, and are
    // fetched ahead of their turn.
    edges.clear();
    links.clear();
    sources.clear();
    edges.reserve(size_t(rfCGraphLink::getNumLinks()));
    links.reserve(size_t(rfCGraphLink::getNumLinks()));
    cells.assign(size_t(side) * size_t(side), 0);
    for (int i = 0; i < numNodes; ++i) {
        const rfCQuadTreeNode* n = rfCQuadTreeNode::getNode(i);
        if (n->isSplit())
            continue;
        const int32_t r = n->getRecord();
        const uint32_t x = n->getX(), y = n->getY(), size = n->getSize();
        // A leaf without links gets first == last; split nodes keep {0, 0}, which is empty too.
        ranges[size_t(r)].first = int32_t(links.size());
        for (int k = 0; k < n->getNumLinks(); ++k)
            links.push_back(n->getLink(k));
        ranges[size_t(r)].last = int32_t(links.size());
        // Only the newly added tail is filled with r, so sources[e] stays the owner of links[e].
        sources.resize(links.size(), r);
        for (uint32_t row = y; row < y + size; ++row)
            for (uint32_t col = x; col < x + size; ++col)
                cells[size_t(col) + size_t(side) * row] = r;
    }
    constexpr size_t kAhead = 16;
    const size_t count = links.size();
    edges.resize(count);
    for (size_t e = 0; e < count; ++e) {
        if (e + kAhead < count)
            __builtin_prefetch(links[e + kAhead]);
        const rfCGraphLink* link = links[e];
        const uint32_t from = squares[size_t(sources[e])];
        const int32_t t = link->getDestRecord();
        const uint32_t to = squares[size_t(t)];
        // A size 4 leaf at (0, 0) has centre (2, 2), a size 2 leaf at (4, 0) has (5, 1): the cost
        // is sqrt(9 + 1), about 3.16.
        const float dx = centre(to & 0xFFu, to >> 16) - centre(from & 0xFFu, from >> 16);
        const float dy =
            centre((to >> 8) & 0xFFu, to >> 16) - centre((from >> 8) & 0xFFu, from >> 16);
        edges[e] = Edge{t, std::sqrt(dx * dx + dy * dy)};
    }
}
