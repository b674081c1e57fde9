// rfCGraphLink: a directed link from a quad-tree leaf to a leaf that shares a side with it,
// with its cost computed on demand and cached until the link, or its source leaf, is next
// invalidated. Every link is also in one process-wide list, so that a rebuilt map can drop
// them all at once.
#pragma once

#include <cstddef>
#include <cstdint>

class rfCQuadTreeNode;

// Seen from the link's source.
enum rfDirection : int32_t {
    RF_DIR_UP = 0,    // toward smaller y
    RF_DIR_RIGHT = 1, // toward larger x
    RF_DIR_DOWN = 2,  // toward larger y
    RF_DIR_LEFT = 3   // toward smaller x
};

inline rfDirection rfReverse(rfDirection d) {
    return rfDirection((int(d) + 2) & 3);
}

// The cost of stepping from one leaf to a neighbouring one; 9999999 or more is impassable.
using rfCostFunction = float (*)(rfCQuadTreeNode* source, rfCQuadTreeNode* destination);

class rfCGraphLink {
  public:
    static constexpr float kNotComputed = -1.0f;
    static constexpr float kImpassable = 9999999.0f;

    // Cost not computed; the link goes to the head of the global list.
    rfCGraphLink(rfDirection direction, rfCQuadTreeNode* source, rfCQuadTreeNode* destination);
    // Copies every field; the copy is not in the global list, so remove() leaves it alone.
    rfCGraphLink(const rfCGraphLink& other) = default;
    rfCGraphLink& operator=(const rfCGraphLink& other) = default;
    virtual ~rfCGraphLink();
    // Links come from a pool of their own (rfblockpool.h).
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size);

    // Takes the link out of the global list (nothing for a link that is not in it).
    void remove();
    // The cached cost, else the cost function's (or the centre distance without one), cached.
    // A cost function's answer that is not a number or is negative counts as impassable.
    float getCost();
    // getCost for a caller that holds the source leaf's cost epoch (the route search).
    float getCostSince(uint64_t sourceEpoch) {
        return cost != kNotComputed && computedAt >= sourceEpoch ? cost : computeCost();
    }
    void invalidateCost() { cost = kNotComputed; }
    rfDirection getDir() const { return direction; }
    rfCQuadTreeNode* getSource() const { return source; }
    rfCQuadTreeNode* getDest() const { return destination; }
    // The destination's search record (rfCQuadTreeNode::getRecord); -1 without a destination.
    int32_t getDestRecord() const { return destRecord; }

    // Null restores the centre-to-centre distance.
    static void setCostCallback(rfCostFunction callback) { m_cost_callback = callback; }
    static rfCostFunction getCostCallback() { return m_cost_callback; }
    static int getNumLinks() { return m_num_links; }
    // Deletes every link of the global list.
    static void deleteAll();
    // A leaf drops the cached costs of all its links at once by taking a new epoch: a cost
    // counts only when it was computed at or after its source's epoch.
    static uint64_t newCostEpoch() { return ++m_cost_epoch; }

  private:
    static float calculateDefaultCost(const rfCQuadTreeNode* source,
                                      const rfCQuadTreeNode* destination);
    bool isListed() const;
    float computeCost();

    rfDirection direction;
    int32_t destRecord;
    rfCQuadTreeNode* source;
    rfCQuadTreeNode* destination;
    float cost;
    // The cost epoch at which cost was computed.
    uint64_t computedAt;
    rfCGraphLink* previous;
    rfCGraphLink* next;

    static rfCGraphLink* m_links;
    static int m_num_links;
    static rfCostFunction m_cost_callback;
    static uint64_t m_cost_epoch;
};
