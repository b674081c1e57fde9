// rfCQuadTree: the map's cell attribute words as a quad tree of uniform leaves. Nodes and
// links are process-wide, so one tree exists at a time: building a tree (constructor, clear,
// fillTree) drops every node and link there are, and an older tree then answers as empty.
#pragma once

#include "rfquadtreenode.h"

#include <cstdint>

class rfCQuadTree {
  public:
    // One leaf holding fill; side is the map's side in cells (a power of two up to 256).
    rfCQuadTree(int side, uint32_t fill);
    // The tree has one owner: copying is not offered.
    rfCQuadTree(const rfCQuadTree&) = delete;
    rfCQuadTree& operator=(const rfCQuadTree&) = delete;
    // Deletes every node and link, unless a newer tree has taken their place.
    virtual ~rfCQuadTree();

    // The leaf holding the cell, chosen by the bits of x and y (null for an emptied tree).
    rfCQuadTreeNode* getNode(int x, int y) const;
    // The leaf holding the cell of the point's truncated x and z.
    rfCQuadTreeNode* getNode(const rfCRoutePoint& point) const;
    rfCQuadTreeNode* getRoot() const { return root; }
    int getSide() const { return side; }

    // The cell's word becomes set | (keep & word); leaves split down to the cell and merge
    // back as far as they are uniform. False for a cell outside the map.
    bool modify(int x, int y, uint32_t set, uint32_t keep);
    // One leaf holding fill.
    void clear(uint32_t fill);
    // side * side words, row by row (index x + side * y).
    void fillTree(const uint32_t* cells);

  private:
    void reset(uint32_t fill);
    rfCQuadTreeNode* createMaxDepthNode(int x, int y);
    void fillTreeRecursive(const uint32_t* cells, int x, int y, int n);

    rfCQuadTreeNode* root;
    int side;

    static rfCQuadTree* s_current;
};
