// rfCQuadTreeNode: one square region of the attribute grid. A leaf's cells all hold one
// attribute word; a split node has four children and no links. Leaves are linked both ways to
// every leaf that shares a side with them. Every node is listed in one process-wide registry.
#pragma once

#include "rfgraphlink.h"
#include "rflist.h"
#include "rfroute.h"

#include <cstdint>

struct rfCQueueEntry;

// Whole cells toward zero; values that no map can hold (and NaN) become -65536, far outside
// every map, instead of an undefined conversion.
inline int rfTruncateCell(float v) {
    if (!(v > -65536.0f && v < 65536.0f))
        return -65536;
    return int(v);
}

class rfCQuadTreeNode {
  public:
    static constexpr float kUnreached = 99999.0f;

    // A leaf with the word, at cell (x, y), size cells on a side; listed in the registry.
    rfCQuadTreeNode(uint32_t data, int x, int y, int size, rfCQuadTreeNode* parent);
    // Links and children belong to the tree: a copy would give them a second owner.
    rfCQuadTreeNode(const rfCQuadTreeNode&) = delete;
    rfCQuadTreeNode& operator=(const rfCQuadTreeNode&) = delete;
    // Frees the link list's array, not the links.
    virtual ~rfCQuadTreeNode();

    // Takes the node out of the registry.
    void remove();
    // Four children with this word, linked among themselves and to this node's neighbours,
    // which take over this node's links; false when already split.
    bool split();
    // Merges the children when each of them merges and all four hold one word; true for a
    // leaf, false when the children stay.
    bool merge();

    rfCGraphLink* getLinkTo(const rfCQuadTreeNode* node) const;
    // Deletes every link of this node and every neighbour's link back to it.
    void unlink();
    // Drops the cached cost of every outgoing link, in constant time.
    void invalidateLinkCosts() { costEpoch = rfCGraphLink::newCostEpoch(); }
    uint64_t getCostEpoch() const { return costEpoch; }
    // data = set | (keep & data).
    void setData(uint32_t set, uint32_t keep) { data = set | (keep & data); }
    rfCQuadTreeNode* getChild(int ix, int iy) const { return children[2 * iy + ix]; }

    // Where a ray from (px, pz) along (dx, dz) leaves this node: the exit point and the cell
    // just beyond it. False when the start is not inside (borders included). A ray through a
    // corner leaves through the y side.
    bool getNeighbour(float px, float pz, float dx, float dz, float& exitX, float& exitZ,
                      int& cellX, int& cellZ) const;

    bool isSplit() const { return split_; }
    uint32_t getData() const { return data; }
    rfCQuadTreeNode* getParent() const { return parent; }
    int getNumLinks() const { return links.count; }
    rfCGraphLink* getLink(int i) const { return links[i]; }
    uint32_t getX() const { return x; }
    uint32_t getY() const { return y; }
    uint32_t getSize() const { return size; }
    rfCRoutePoint getCentre() const;
    float getCentreX() const { return float(x) + float(size) * 0.5f; }
    float getCentreY() const { return float(y) + float(size) * 0.5f; }
    uint32_t getCentreIntX() const { return x + size / 2u; }
    uint32_t getCentreIntY() const { return y + size / 2u; }
    bool isBridge() const { return (data & m_bridge_mask) != 0; }
    bool isBridgeEnd() const { return (data & m_bridge_end_mask) != 0; }

    // The route search's per-layer state (layer 0 ground, 1 bridge). resetSearch only starts a
    // new search generation; a node still holding an older generation's state reads as reset.
    float getSearchValue(rfLayer layer) const {
        return searchStamp == s_searchStamp ? searchValue[layer] : -kUnreached;
    }
    void setSearchValue(rfLayer layer, float v) {
        refreshSearch();
        searchValue[layer] = v;
    }
    bool isQueued(rfLayer layer) const { return searchStamp == s_searchStamp && queued[layer]; }
    void setQueued(rfLayer layer, bool q) {
        refreshSearch();
        queued[layer] = q;
    }
    // The search queue's entry for the layer, recorded when it was pushed; null when none.
    rfCQueueEntry* getQueueEntry(rfLayer layer) const {
        return searchStamp == s_searchStamp ? queueEntry[layer] : nullptr;
    }
    void setQueueEntry(rfLayer layer, rfCQueueEntry* entry) {
        refreshSearch();
        queueEntry[layer] = entry;
    }

    static void setBridgeMasks(uint32_t bridge, uint32_t bridgeEnd);
    static uint32_t getBridgeMask() { return m_bridge_mask; }
    static uint32_t getBridgeEndMask() { return m_bridge_end_mask; }
    static uint32_t getAttrMask() { return m_attr_mask; }
    // The side of the map in cells.
    static void setMaxDepth(int side) { m_max_depth = side; }
    static int getMaxDepth() { return m_max_depth; }
    static int getNumNodes() { return m_nodes.count; }
    static rfCQuadTreeNode* getNode(int index) { return m_nodes[index]; }
    // Deletes every registered node.
    static void deleteAll();
    // Room in the registry for every node a tree of this side can have, so that building
    // and changing the tree never copies the registry.
    static void reserveNodes(int side);
    // Every node unreached (-99999) on both layers and not queued.
    static void resetSearch() { ++s_searchStamp; }

  private:
    // Brings a node of an older search generation to the reset state of the current one.
    void refreshSearch() {
        if (searchStamp == s_searchStamp)
            return;
        searchValue[0] = searchValue[1] = -kUnreached;
        queued[0] = queued[1] = false;
        queueEntry[0] = queueEntry[1] = nullptr;
        searchStamp = s_searchStamp;
    }

    void createLink(rfDirection d, rfCQuadTreeNode* node);
    void createLink(const rfCGraphLink& link);
    void removeReference(const rfCQuadTreeNode* node);
    void deleteOwnLink(int index);

    uint32_t data;
    uint8_t x;
    uint8_t y;
    uint16_t size;
    bool split_;
    rfCList<rfCGraphLink*> links;
    rfCQuadTreeNode* children[4];
    rfCQuadTreeNode* parent;
    float searchValue[2];
    bool queued[2];
    rfCQueueEntry* queueEntry[2];
    uint64_t searchStamp;
    // See rfCGraphLink::newCostEpoch.
    uint64_t costEpoch;

    static rfCList<rfCQuadTreeNode*> m_nodes;
    static int m_max_depth;
    static uint32_t m_bridge_mask;
    static uint32_t m_bridge_end_mask;
    static uint32_t m_attr_mask;
    static uint64_t s_searchStamp;
};
