// Shared helpers of the path-finding tests: the leaves of the current tree as plain records
// and the side adjacency that the links must mirror, found by brute force.
#pragma once

#include "rfroutemanager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <tuple>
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

} // namespace waysmithtest
