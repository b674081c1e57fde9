// Shared helpers of the path-finding tests: the leaves of the current tree as plain records
// and the side adjacency that the links must mirror, found by brute force.
#pragma once

#include "rfroutemanager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace waysmithtest {

struct Leaf {
    uint32_t x, y, size, data;
    auto key() const { return std::tie(x, y, size, data); }
    bool operator<(const Leaf& o) const { return key() < o.key(); }
    bool operator==(const Leaf& o) const { return key() == o.key(); }
};

inline std::vector<rfCQuadTreeNode*> leafNodes() {
    std::vector<rfCQuadTreeNode*> leaves;
    for (int i = 0; i < rfCQuadTreeNode::getNumNodes(); ++i)
        if (!rfCQuadTreeNode::getNode(i)->isSplit())
            leaves.push_back(rfCQuadTreeNode::getNode(i));
    return leaves;
}

inline std::vector<Leaf> leaves() {
    std::vector<Leaf> out;
    for (const rfCQuadTreeNode* n : leafNodes())
        out.push_back({n->getX(), n->getY(), n->getSize(), n->getData()});
    std::sort(out.begin(), out.end());
    return out;
}

// The direction from a to b when they share a side segment of positive length, else -1.
inline int sharedSide(const rfCQuadTreeNode* a, const rfCQuadTreeNode* b) {
    const int ax0 = int(a->getX()), ay0 = int(a->getY()), ax1 = ax0 + int(a->getSize()),
              ay1 = ay0 + int(a->getSize());
    const int bx0 = int(b->getX()), by0 = int(b->getY()), bx1 = bx0 + int(b->getSize()),
              by1 = by0 + int(b->getSize());
    const bool overlapX = std::min(ax1, bx1) > std::max(ax0, bx0);
    const bool overlapY = std::min(ay1, by1) > std::max(ay0, by0);
    if (overlapX && by1 == ay0)
        return RF_DIR_UP;
    if (overlapY && bx0 == ax1)
        return RF_DIR_RIGHT;
    if (overlapX && by0 == ay1)
        return RF_DIR_DOWN;
    if (overlapY && bx1 == ax0)
        return RF_DIR_LEFT;
    return -1;
}

// Every leaf links exactly to the leaves that share a side with it, with the direction seen
// from the source; split nodes have no links; the global link count matches.
inline void expectLinksMatchAdjacency() {
    const std::vector<rfCQuadTreeNode*> all = leafNodes();
    int total = 0;
    for (int i = 0; i < rfCQuadTreeNode::getNumNodes(); ++i) {
        const rfCQuadTreeNode* n = rfCQuadTreeNode::getNode(i);
        total += n->getNumLinks();
        if (n->isSplit()) {
            EXPECT_EQ(n->getNumLinks(), 0);
        }
    }
    EXPECT_EQ(total, rfCGraphLink::getNumLinks());
    for (const rfCQuadTreeNode* a : all) {
        std::set<std::pair<const rfCQuadTreeNode*, int>> expected;
        for (const rfCQuadTreeNode* b : all) {
            const int d = a == b ? -1 : sharedSide(a, b);
            if (d >= 0)
                expected.insert({b, d});
        }
        std::set<std::pair<const rfCQuadTreeNode*, int>> actual;
        for (int i = 0; i < a->getNumLinks(); ++i) {
            const rfCGraphLink* link = a->getLink(i);
            EXPECT_EQ(link->getSource(), a);
            actual.insert({link->getDest(), int(link->getDir())});
        }
        EXPECT_EQ(actual.size(), size_t(a->getNumLinks())) << "duplicate link";
        EXPECT_EQ(actual, expected)
            << "leaf at " << a->getX() << "," << a->getY() << " size " << a->getSize();
    }
}

// The cells whose inside the segment from p to q runs through, found in double precision apart
// from the library's walk. Pieces shorter than 1e-4 cells, where the segment only touches a
// corner, do not count; a piece along a cell side counts for the cell above or right of it, as
// truncation does.
inline std::vector<std::pair<int, int>> cellsCrossed(const rfCRoutePoint& p,
                                                     const rfCRoutePoint& q) {
    const double x0 = p.x, z0 = p.z, dx = double(q.x) - x0, dz = double(q.z) - z0;
    std::vector<double> cuts{0.0, 1.0};
    auto addCuts = [&cuts](double from, double d) {
        if (d == 0.0)
            return;
        const double lo = std::min(from, from + d), hi = std::max(from, from + d);
        for (double k = std::ceil(lo); k <= hi; k += 1.0)
            cuts.push_back((k - from) / d);
    };
    addCuts(x0, dx);
    addCuts(z0, dz);
    std::sort(cuts.begin(), cuts.end());
    const double length = std::hypot(dx, dz);
    std::vector<std::pair<int, int>> out;
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        const double t0 = std::max(0.0, cuts[i]), t1 = std::min(1.0, cuts[i + 1]);
        if ((t1 - t0) * length <= 1e-4)
            continue;
        const double t = (t0 + t1) / 2;
        const std::pair<int, int> cell{int(std::floor(x0 + dx * t)), int(std::floor(z0 + dz * t))};
        if (out.empty() || out.back() != cell)
            out.push_back(cell);
    }
    if (out.empty())
        out.push_back({int(std::floor(x0)), int(std::floor(z0))});
    return out;
}

// The segments of a route that cross a cell the vehicle may not enter. A segment with an end on
// the bridge layer may also cross bridge and bridge-end cells.
inline int segmentsCrossingBlockedCells(const rfCRoute& r, const std::vector<uint32_t>& cells,
                                        int side, bool (*passable)(uint32_t word)) {
    const uint32_t bridgeBits =
        rfCQuadTreeNode::getBridgeMask() | rfCQuadTreeNode::getBridgeEndMask();
    int blocked = 0;
    for (int i = 0; i + 1 < r.getNumPoints(); ++i) {
        const rfCRoutePoint a = r.getPoint(i), b = r.getPoint(i + 1);
        const bool onBridge = a.layer == RF_LAYER_BRIDGE || b.layer == RF_LAYER_BRIDGE;
        for (const auto& [x, z] : cellsCrossed(a, b)) {
            const uint32_t word = cells[size_t(x + side * z)];
            if (!passable(word) && !(onBridge && (word & bridgeBits))) {
                ++blocked;
                break;
            }
        }
    }
    return blocked;
}

} // namespace waysmithtest
