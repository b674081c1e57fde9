// rfCPriorityQueue: the route search's open set, a binary min-heap of (leaf, layer) entries
// with decrease-key. Entries come from one process-wide pool, so a search allocates nothing
// while the pool lasts; a queue returns all it handed out in one sweep.
#pragma once

#include "rfquadtreenode.h"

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
    rfCQueueEntry* getSlot(int slot) const { return heap[slot]; }

    static int getPoolSize();

  private:
    static int parent(int slot) { return slot / 2; }
    static int leftChild(int slot) { return slot * 2; }
    static int rightChild(int slot) { return slot * 2 + 1; }
    float parentRating(int slot) const { return slot == 1 ? 0.0f : heap[parent(slot)]->cost; }
    void place(rfCSearchRecord* records, int slot, rfCQueueEntry* entry) {
        heap[slot] = entry;
        records[entry->record].slot[entry->layer] = slot;
    }
    void siftUp(int slot);
    int findSlot(const rfCQuadTreeNode* node, int32_t record, rfLayer layer) const;

    // The route search's ways in, with the node's record index at hand so that the search
    // never reads the node itself.
    friend class rfCRouteManager;
    rfCQueueEntry* createEntry(rfCQuadTreeNode* node, int32_t record, rfLayer layer);
    rfCQueueEntry* update(rfCQuadTreeNode* node, int32_t record, rfLayer layer, float cost);

    rfCQueueEntry** heap;
    int count;
    int capacity;
    rfCList<rfCQueueEntry*> handedOut;
};
