// rfCPriorityQueue: the route search's open set, a binary min-heap of (leaf, layer) entries
// with decrease-key. Entries come from one process-wide pool, so a search allocates nothing
// while the pool lasts; a queue returns all it handed out in one sweep.
#pragma once

#include "oxlist.h"
#include "rfquadtreenode.h"

#include <limits>

struct rfCQueueEntry {
    rfCQuadTreeNode* node;
    rfLayer layer;
    // The node's search record, where the queue keeps the entry's heap slot so that
    // decrease-key finds it without a scan.
    int32_t record;
    // Null at the start of a route.
    rfCQueueEntry* predecessor;
    float cost;
};

class rfCPriorityQueue {
  public:
    static constexpr int kPoolBatch = 65535;

    // A heap of the given capacity; adds kPoolBatch fresh entries to the pool.
    explicit rfCPriorityQueue(int capacity);
    // Entries handed out would get two owners: copying is not offered.
    rfCPriorityQueue(const rfCPriorityQueue&) = delete;
    rfCPriorityQueue& operator=(const rfCPriorityQueue&) = delete;
    // Returns the handed-out entries, then deletes every pooled entry.
    virtual ~rfCPriorityQueue();

    // An entry from the pool (a new one when it is empty): node, layer, no predecessor, cost 0.
    rfCQueueEntry* createEntry(rfCQuadTreeNode* node, rfLayer layer);
    // Back to the pool; every occurrence leaves the handed-out list.
    void destroyEntry(rfCQueueEntry* entry);
    // Every handed-out entry back to the pool (the list keeps its array); the heap is left as
    // it is.
    void cleanEntries();

    // False when full. Marks the node queued for the layer and drops its links' cached costs.
    bool push(rfCQueueEntry* entry);
    // The cheapest entry (null when empty); its node is no longer queued for its layer.
    rfCQueueEntry* pop();
    // Lowers the queued entry of (node, layer) to the cost and returns it; null when it is not
    // dearer. Without such an entry a new one is pushed and returned, even when the heap was
    // full and it is not in the heap. The entry is found through the node's record of its last
    // push for the layer (a heap scan only when that record is out of date).
    rfCQueueEntry* update(rfCQuadTreeNode* node, rfLayer layer, float cost);

    // Every slot 1 .. count holds an entry.
    bool isValid() const;
    void clear() { count = 0; }
    bool isFull() const { return count == capacity; }
    bool isEmpty() const { return count == 0; }
    int getCount() const { return count; }
    int getCapacity() const { return capacity; }
    // Slot 1 .. count; slot 1 is the root.
    rfCQueueEntry* getSlot(int slot) const { return heap[slot].entry; }

    static int getPoolSize();

  private:
    // A heap slot: the entry, with its cost and its key (record index * 2 + layer) beside it,
    // so that sifting reads neither the entries nor the nodes.
    struct Slot {
        float cost;
        int32_t key;
        rfCQueueEntry* entry;
    };

    static int parent(int slot) { return slot / 2; }
    static int leftChild(int slot) { return slot * 2; }
    int findSlot(const rfCQuadTreeNode* node, int32_t record, rfLayer layer) const;

    // The route search calls these directly, with the node's record index at hand so that it
    // never reads the node itself; the public operations are made of them.
    friend class rfCRouteManager;
    inline rfCQueueEntry* take(rfCQuadTreeNode* node, int32_t record, rfLayer layer);
    inline bool insert(rfCQueueEntry* entry);
    inline rfCQueueEntry* removeTop();
    // Moves the entry at the slot up past strictly dearer parents.
    inline void siftUp(int slot);
    // The route search's update when (node, layer) is not queued: a new entry, pushed.
    rfCQueueEntry* takeAndInsert(rfCQuadTreeNode* node, int32_t record, rfLayer layer, float cost) {
        rfCQueueEntry* entry = take(node, record, layer);
        entry->cost = cost;
        insert(entry);
        return entry;
    }
    // The route search's update when (node, layer) is queued: lowered when dearer.
    rfCQueueEntry* lower(rfCQuadTreeNode* node, int32_t record, rfLayer layer, float cost);

    // The entries of every queue that are free for the taking.
    static oxCList<rfCQueueEntry*> s_pool;

    // capacity + 1 slots; slot 0 is never used.
    Slot* heap;
    // The nodes' heap slot table (rfCQuadTreeNode::getHeapSlots), read afresh by every call
    // that changes the heap, as nodes made since may have moved it.
    int32_t* heapSlots;
    int count;
    int capacity;
    rfCList<rfCQueueEntry*> handedOut;
};

// The inner steps of the queue, inline for the route search's loop.

inline rfCQueueEntry* rfCPriorityQueue::take(rfCQuadTreeNode* node, int32_t record, rfLayer layer) {
    rfCQueueEntry* entry = s_pool.count > 0 ? s_pool.items[--s_pool.count] : new rfCQueueEntry();
    entry->node = node;
    entry->layer = layer;
    entry->record = record;
    entry->predecessor = nullptr;
    entry->cost = 0.0f;
    // A search hands out tens of thousands of entries: grow by doubling, not four at a time.
    if (handedOut.count == handedOut.capacity)
        handedOut.reserve(handedOut.capacity < 4 ? 4 : handedOut.capacity * 2);
    handedOut.items[handedOut.count++] = entry;
    return entry;
}

// The sifts work on local copies of the arrays: their stores into int arrays could otherwise
// alias the queue's own fields and force every field to be read again.
inline void rfCPriorityQueue::siftUp(int slot) {
    Slot* const h = heap;
    int32_t* const slots = heapSlots;
    const Slot rising = h[slot];
    while (slot > 1 && rising.cost < h[parent(slot)].cost) {
        const int up = parent(slot);
        h[slot] = h[up];
        slots[h[up].key] = slot;
        slot = up;
    }
    h[slot] = rising;
    slots[rising.key] = slot;
}

inline bool rfCPriorityQueue::insert(rfCQueueEntry* entry) {
    if (count >= capacity)
        return false;
    rfCQuadTreeNode::getRecords()[entry->record].setQueued(entry->layer, true);
    heapSlots = rfCQuadTreeNode::getHeapSlots();
    // The node's links cost anew from now on.
    rfCQuadTreeNode::getCostEpochs()[entry->record] = rfCGraphLink::newCostEpoch();
    const int slot = ++count;
    heap[slot] = Slot{entry->cost, entry->record * 2 + int32_t(entry->layer), entry};
    siftUp(slot);
    return true;
}

inline rfCQueueEntry* rfCPriorityQueue::removeTop() {
    heapSlots = rfCQuadTreeNode::getHeapSlots();
    Slot* const h = heap;
    int32_t* const slots = heapSlots;
    rfCQueueEntry* top = h[1].entry;
    const int last = count;
    const int n = --count;
    const Slot sinking = h[last];
    // A right child in the freed last slot is never the cheaper one: no bound check below.
    h[last].cost = std::numeric_limits<float>::infinity();
    int slot = 1;
    for (int child = 2; child <= n; child = leftChild(slot)) {
        child += h[child + 1].cost < h[child].cost ? 1 : 0;
        if (!(sinking.cost > h[child].cost))
            break;
        h[slot] = h[child];
        slots[h[child].key] = slot;
        slot = child;
    }
    if (n > 0) {
        h[slot] = sinking;
        slots[sinking.key] = slot;
    }
    h[last].entry = nullptr;
    rfCQuadTreeNode::getRecords()[top->record].setQueued(top->layer, false);
    return top;
}
