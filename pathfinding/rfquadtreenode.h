// rfCQuadTreeNode: one square region of the attribute grid. A leaf's cells all hold one
// attribute word; a split node has four children and no links. Leaves are linked both ways to
// every leaf that shares a side with them. Every node is listed in one process-wide registry.
#pragma once

#include "rfgraphlink.h"
#include "rflist.h"
#include "rfroute.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Whole cells toward zero; values that no map can hold (and NaN) become -65536, far outside
// every map, instead of an undefined conversion.
inline int rfTruncateCell(float v) {
    if (!(v > -65536.0f && v < 65536.0f))
        return -65536;
    return int(v);
}

// A node's route-search state and a copy of its word, in a dense process-wide table (each node
// holds the index of its record), so that the search reads and writes small neighbouring
// records instead of the nodes themselves: what the search looks at for every link. The values
// are read as they stand, with no test of their age in the search's loop: resetSearch puts
// back every record changed since the last reset (rfCQuadTreeNode::noteSearchState).
struct rfCSearchRecord {
    static constexpr float kUnreached = 99999.0f;

    float getValue(int layer) const { return value[layer]; }
    bool isQueued(int layer) const { return (queued >> layer & 1u) != 0; }
    void setQueued(int layer, bool q) {
        queued = uint8_t(q ? queued | 1u << layer : queued & ~(1u << layer));
    }

    // The node's word.
    uint32_t data;
    // Bit 0 for the ground layer, bit 1 for the bridge layer.
    uint8_t queued;
    float value[2];
};

class rfCQuadTreeNode {
  public:
    static constexpr float kUnreached = rfCSearchRecord::kUnreached;

    // A leaf with the word, at cell (x, y), size cells on a side; listed in the registry.
    rfCQuadTreeNode(uint32_t data, int x, int y, int size, rfCQuadTreeNode* parent);
    // Links and children belong to the tree: a copy would give them a second owner.
    rfCQuadTreeNode(const rfCQuadTreeNode&) = delete;
    rfCQuadTreeNode& operator=(const rfCQuadTreeNode&) = delete;
    // Frees the link list's array, not the links.
    virtual ~rfCQuadTreeNode();
    // Nodes come from a pool of their own (rfblockpool.h).
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size);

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
    void invalidateLinkCosts() { s_costEpochs[size_t(recordIndex)] = rfCGraphLink::newCostEpoch(); }
    // Link costs computed before this epoch are out of date (rfCGraphLink::newCostEpoch).
    uint64_t getCostEpoch() const { return s_costEpochs[size_t(recordIndex)]; }
    // data = set | (keep & data).
    void setData(uint32_t set, uint32_t keep) { storeData(set | (keep & data)); }
    rfCQuadTreeNode* getChild(int ix, int iy) const { return children[2 * iy + ix]; }

    // Where a ray from (px, pz) along (dx, dz) leaves this node: the exit point and the cell
    // just beyond it. False when the start is not inside (borders included). A ray through a
    // corner leaves through the y side.
    bool getNeighbour(float px, float pz, float dx, float dz, float& exitX, float& exitZ,
                      int& cellX, int& cellZ) const {
        return rayExit(x, y, size, px, pz, dx, dz, exitX, exitZ, cellX, cellZ);
    }
    // getNeighbour for the square of the given corner and size.
    static bool rayExit(int x, int y, int size, float px, float pz, float dx, float dz,
                        float& exitX, float& exitZ, int& cellX, int& cellZ);

    bool isSplit() const { return split_; }
    uint32_t getData() const { return data; }
    rfCQuadTreeNode* getParent() const { return parent; }
    int getNumLinks() const { return links.count; }
    rfCGraphLink* getLink(int i) const { return links[i]; }
    uint32_t getX() const { return x; }
    uint32_t getY() const { return y; }
    uint32_t getSize() const { return size; }
    rfCRoutePoint getCentre() const {
        return rfCRoutePoint(getCentreX(), getCentreY(), RF_LAYER_GROUND);
    }
    float getCentreX() const { return float(x) + float(size) * 0.5f; }
    float getCentreY() const { return float(y) + float(size) * 0.5f; }
    uint32_t getCentreIntX() const { return x + size / 2u; }
    uint32_t getCentreIntY() const { return y + size / 2u; }
    bool isBridge() const { return (data & m_bridge_mask) != 0; }
    bool isBridgeEnd() const { return (data & m_bridge_end_mask) != 0; }

    // The route search's per-layer state (layer 0 ground, 1 bridge), kept in the node's record.
    float getSearchValue(rfLayer layer) const { return record().getValue(layer); }
    void setSearchValue(rfLayer layer, float v) {
        noteSearchState(recordIndex);
        record().value[layer] = v;
    }
    bool isQueued(rfLayer layer) const { return record().isQueued(layer); }
    void setQueued(rfLayer layer, bool q) {
        noteSearchState(recordIndex);
        record().setQueued(layer, q);
    }
    // The index of the node's places in the record tables (getRecords and those beside it).
    int32_t getRecord() const { return recordIndex; }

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
    // Every node unreached (-99999) on both layers and not queued. Only the records noted since
    // the last reset are written, so that a short search on a large map stays short.
    static void resetSearch();
    // The record's search state may differ from the reset one until the next resetSearch.
    static void noteSearchState(int32_t record) {
        if (s_allChanged)
            return;
        // Past one note per record a full sweep is cheaper than the list.
        if (s_changed.size() >= s_records.size())
            s_allChanged = true;
        else
            s_changed.push_back(record);
    }
    // Room to note n records at once (noteSearchState for each); null when every record will
    // be put back anyway.
    static int32_t* noteSearchStates(size_t n) {
        if (!s_allChanged && s_changed.size() + n > s_records.size())
            s_allChanged = true;
        if (s_allChanged)
            return nullptr;
        const size_t at = s_changed.size();
        s_changed.resize(at + n);
        return s_changed.data() + at;
    }
    // Tables indexed by getRecord, valid until a node is made: the search records, the cost
    // epochs, and (at record * 2 + layer) the heap slots of queued entries, which the search
    // queue keeps and reads only while the layer is queued.
    static rfCSearchRecord* getRecords() { return s_records.data(); }
    static uint64_t* getCostEpochs() { return s_costEpochs.data(); }
    static int32_t* getHeapSlots() { return s_heapSlots.data(); }
    static int getNumRecords() { return int(s_records.size()); }
    // Grows with every node or link made or deleted, so that a copy of the tree's shape (the
    // route search's graph) can tell that it is out of date.
    static uint64_t getStructureVersion() { return s_structureVersion; }
    static void structureChanged() { ++s_structureVersion; }

  private:
    rfCSearchRecord& record() const { return s_records[size_t(recordIndex)]; }
    void storeData(uint32_t word) {
        data = word;
        record().data = word;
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
    // The search value per layer and the queued flags live in the record.
    int32_t recordIndex;
    // The node's place in m_nodes; -1 once removed.
    int32_t registryIndex;

    static rfCList<rfCQuadTreeNode*> m_nodes;
    static int m_max_depth;
    static uint32_t m_bridge_mask;
    static uint32_t m_bridge_end_mask;
    static uint32_t m_attr_mask;
    static std::vector<rfCSearchRecord> s_records;
    static std::vector<uint64_t> s_costEpochs;
    static std::vector<int32_t> s_heapSlots;
    static std::vector<int32_t> s_freeRecords;
    // The records noted since the last resetSearch; all of them when s_allChanged.
    static std::vector<int32_t> s_changed;
    static bool s_allChanged;
    static uint64_t s_structureVersion;
};

// Inline for the straight-line test, which walks a line leaf by leaf.
inline bool rfCQuadTreeNode::rayExit(int x, int y, int size, float px, float pz, float dx, float dz,
                                     float& exitX, float& exitZ, int& cellX, int& cellZ) {
    const float s = float(size);
    const float rx = px - float(x);
    const float rz = pz - float(y);
    if (!(rx >= 0.0f && rx <= s && rz >= 0.0f && rz <= s))
        return false;
    if (dx == 0.0f && dz == 0.0f)
        return false;

    // The ray parameters at which the far or near x and y sides are reached.
    const float tx = dx > 0.0f ? (s - rx) / dx : dx < 0.0f ? -rx / dx : 0.0f;
    const float tz = dz > 0.0f ? (s - rz) / dz : dz < 0.0f ? -rz / dz : 0.0f;
    bool leavesByX;
    if (dx == 0.0f)
        leavesByX = false;
    else if (dz == 0.0f)
        leavesByX = true;
    else
        leavesByX = tx < tz;

    float ex;
    float ez;
    int cx;
    int cz;
    if (leavesByX) {
        ez = rz + dz * tx;
        ex = dx > 0.0f ? s : 0.0f;
        cx = dx > 0.0f ? size : -1;
        cz = rfTruncateCell(ez);
    } else {
        ex = rx + dx * tz;
        ez = dz > 0.0f ? s : 0.0f;
        cz = dz > 0.0f ? size : -1;
        cx = rfTruncateCell(ex);
    }
    exitX = ex + float(x);
    exitZ = ez + float(y);
    cellX = cx + x;
    cellZ = cz + y;
    return true;
}
