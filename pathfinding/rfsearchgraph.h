// rfCSearchGraph: the leaves and links of the current quad tree laid out flat for the route
// search and the straight-line test, which would otherwise chase a pointer for every link and
// neighbour. It copies only the tree's shape (positions, sizes, links in list order, default
// link costs); words and search state stay in the nodes' records. It is rebuilt when the tree's
// shape has changed since (a node or link made or deleted), and answers for the tree it was
// last brought up to date with.
#pragma once

#include "rfquadtree.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class rfCSearchGraph {
  public:
    struct Range {
        int32_t first;
        int32_t last;
    };
    struct Edge {
        int32_t target;
        float defaultCost;
    };

    // Rebuilds the copy when the tree's shape changed since the last call.
    void update(const rfCQuadTree& tree);

    // The record index of the leaf holding the cell, chosen by the low bits of x and y as the
    // tree's getNode chooses.
    int32_t leafAt(int x, int y) const {
        return cells[size_t((x & (side - 1)) + side * (y & (side - 1)))];
    }
    rfCQuadTreeNode* getNode(int32_t record) const { return nodes[size_t(record)]; }
    int getX(int32_t record) const { return int(squares[size_t(record)] & 0xFFu); }
    int getY(int32_t record) const { return int((squares[size_t(record)] >> 8) & 0xFFu); }
    int getSize(int32_t record) const { return int(squares[size_t(record)] >> 16); }

    // The leaf's links, in the order of its link list: edges first .. last - 1.
    int32_t firstEdge(int32_t record) const { return ranges[size_t(record)].first; }
    int32_t lastEdge(int32_t record) const { return ranges[size_t(record)].last; }
    // The edge from the leaf to the leaf with the given record; -1 when they are not linked.
    int32_t findEdge(int32_t from, int32_t to) const {
        const Range range = ranges[size_t(from)];
        for (int32_t e = range.first; e < range.last; ++e)
            if (edges[size_t(e)].target == to)
                return e;
        return -1;
    }
    int32_t edgeTarget(int32_t edge) const { return edges[size_t(edge)].target; }
    // The centre-to-centre distance, as rfCGraphLink computes it without a cost function.
    float edgeDefaultCost(int32_t edge) const { return edges[size_t(edge)].defaultCost; }
    rfCGraphLink* edgeLink(int32_t edge) const { return links[size_t(edge)]; }

    // The tables themselves, for loops that keep them in locals.
    rfCQuadTreeNode* const* getNodes() const { return nodes.data(); }
    const Range* getRanges() const { return ranges.data(); }
    const Edge* getEdges() const { return edges.data(); }
    rfCGraphLink* const* getLinks() const { return links.data(); }
    const uint32_t* getSquares() const { return squares.data(); }
    // Row by row, side cells to a row.
    const int32_t* getCells() const { return cells.data(); }

  private:
    uint64_t version = 0;
    const rfCQuadTreeNode* root = nullptr;
    int side = 0;
    // Per record index: the node, its square (x | y << 8 | size << 16) and, for leaves, where
    // its edges start and end.
    std::vector<rfCQuadTreeNode*> nodes;
    std::vector<uint32_t> squares;
    std::vector<Range> ranges;
    // Per edge: the destination's record index and the default cost side by side, and apart
    // the link, which only a cost function needs.
    std::vector<Edge> edges;
    std::vector<rfCGraphLink*> links;
    // While rebuilding: each edge's source record.
    std::vector<int32_t> sources;
    // Per cell, row by row: the record index of its leaf.
    std::vector<int32_t> cells;
};
