// rfCPriorityQueue: the route search's open set, a binary min-heap of (leaf, layer) entries
// with decrease-key. Entries come from one process-wide pool, so that using the queue
// allocates nothing while the pool lasts; a queue returns all it handed out in one sweep. The
// route search itself queues (leaf, layer) keys alone on the same heap (rfCSearchHeap).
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

// A heap slot: the cost and the key (record index * 2 + layer) of what it holds, so that
// sifting reads neither the entries nor the nodes. The queue keeps its entries beside the
// slots; the route search queues keys alone.
struct rfCHeapSlot {
    float cost;
    int32_t key;
};

// The sifts move a slot up past strictly dearer parents and down past strictly cheaper
// children, the right child only when it is strictly cheaper than the left: equal costs keep
// their order. Each moved slot's place is written into slots[key]; move(to, from) is told of
// every move, so that the queue moves its entries alongside. Both return where the slot that
// rose or sank comes to rest, which the caller then fills.
template <class Move>
inline size_t rfSiftUp(rfCHeapSlot* heap, int32_t* slots, size_t slot, rfCHeapSlot rising,
                       Move move) {
    while (slot > 1 && rising.cost < heap[slot / 2].cost) {
        const size_t up = slot / 2;
        heap[slot] = heap[up];
        slots[heap[up].key] = int32_t(slot);
        move(slot, up);
        slot = up;
    }
    heap[slot] = rising;
    slots[rising.key] = int32_t(slot);
    return slot;
}

// Takes the root's place for the slot that was last (count after the removal: n). The freed
// last slot holds an infinite cost, so that a right child there is never the cheaper one.
template <class Move>
inline size_t rfSiftDownFromRoot(rfCHeapSlot* heap, int32_t* slots, size_t n, rfCHeapSlot sinking,
                                 Move move) {
    heap[n + 1].cost = std::numeric_limits<float>::infinity();
    size_t slot = 1;
    for (size_t child = 2; child <= n; child = slot * 2) {
        child += heap[child + 1].cost < heap[child].cost ? 1 : 0;
        if (!(sinking.cost > heap[child].cost))
            break;
        heap[slot] = heap[child];
        slots[heap[child].key] = int32_t(slot);
        move(slot, child);
        slot = child;
    }
    if (n > 0) {
        heap[slot] = sinking;
        slots[sinking.key] = int32_t(slot);
    }
    return slot;
}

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
    rfCQueueEntry* getSlot(int slot) const { return entryAt[slot]; }

    static int getPoolSize();

  private:
    using Slot = rfCHeapSlot;

    int findSlot(const rfCQuadTreeNode* node, int32_t record, rfLayer layer) const;

    // The public operations are made of these.
    friend class rfCSearchHeap;
    inline rfCQueueEntry* take(rfCQuadTreeNode* node, int32_t record, rfLayer layer);
    inline bool insert(rfCQueueEntry* entry);
    inline rfCQueueEntry* removeTop();
    // The update when (node, layer) is not queued: a new entry, pushed.
    rfCQueueEntry* takeAndInsert(rfCQuadTreeNode* node, int32_t record, rfLayer layer, float cost) {
        rfCQueueEntry* entry = take(node, record, layer);
        entry->cost = cost;
        insert(entry);
        return entry;
    }
    // The update when (node, layer) is queued: lowered when dearer.
    rfCQueueEntry* lower(rfCQuadTreeNode* node, int32_t record, rfLayer layer, float cost);

    // The entries of every queue that are free for the taking.
    static oxCList<rfCQueueEntry*> s_pool;

    // capacity + 1 slots each; slot 0 is never used. entryAt is only kept by the operations
    // above, not by the route search.
    Slot* heap;
    rfCQueueEntry** entryAt;
    // The nodes' heap slot table (rfCQuadTreeNode::getHeapSlots), read afresh by every call
    // that changes the heap, as nodes made since may have moved it.
    int32_t* heapSlots;
    int count;
    int capacity;
    rfCList<rfCQueueEntry*> handedOut;
};

// The queue's heap seen by keys alone, for the route search: the same slots, order and
// comparisons as the queue's own operations, without entries. It keeps the count in itself
// while the search runs (so that stores into the slot tables need not reload it) and gives it
// back with finish. The slot table is the nodes' (rfCQuadTreeNode::getHeapSlots), which no
// node is made to move during a search.
class rfCSearchHeap {
  public:
    explicit rfCSearchHeap(rfCPriorityQueue& queue)
        : queue(queue), heap(queue.heap), slots(rfCQuadTreeNode::getHeapSlots()),
          count(queue.count), capacity(queue.capacity) {}
    void finish() { queue.count = count; }

    bool isEmpty() const { return count == 0; }
    bool isFull() const { return count >= capacity; }
    // The caller has made sure there is room.
    void insert(int32_t key, float cost) {
        rfSiftUp(heap, slots, size_t(++count), rfCHeapSlot{cost, key}, [](size_t, size_t) {});
    }
    // The cheapest key; the heap must not be empty.
    inline int32_t pop();
    // The queued key's cost becomes the lower one.
    void lower(int32_t key, float cost) {
        rfSiftUp(heap, slots, size_t(slots[key]), rfCHeapSlot{cost, key}, [](size_t, size_t) {});
    }

  private:
    rfCPriorityQueue& queue;
    rfCHeapSlot* const heap;
    int32_t* const slots;
    int count;
    const int capacity;
};

// The inner steps of the queue.

inline rfCQueueEntry* rfCPriorityQueue::take(rfCQuadTreeNode* node, int32_t record, rfLayer layer) {
    rfCQueueEntry* entry = s_pool.count > 0 ? s_pool.items[--s_pool.count] : new rfCQueueEntry();
    entry->node = node;
    entry->layer = layer;
    entry->record = record;
    entry->predecessor = nullptr;
    entry->cost = 0.0f;
    // Many entries may be handed out: grow by doubling, not four at a time.
    if (handedOut.count == handedOut.capacity)
        handedOut.reserve(handedOut.capacity < 4 ? 4 : handedOut.capacity * 2);
    handedOut.items[handedOut.count++] = entry;
    return entry;
}

inline bool rfCPriorityQueue::insert(rfCQueueEntry* entry) {
    if (count >= capacity)
        return false;
    rfCQuadTreeNode::getRecords()[entry->record].setQueued(entry->layer, true);
    heapSlots = rfCQuadTreeNode::getHeapSlots();
    // The node's links cost anew from now on.
    rfCQuadTreeNode::getCostEpochs()[entry->record] = rfCGraphLink::newCostEpoch();
    rfCQueueEntry** const entries = entryAt;
    const size_t slot = size_t(++count);
    const size_t rest = rfSiftUp(
        heap, heapSlots, slot, Slot{entry->cost, entry->record * 2 + int32_t(entry->layer)},
        [entries](size_t to, size_t from) { entries[to] = entries[from]; });
    entries[rest] = entry;
    return true;
}

inline rfCQueueEntry* rfCPriorityQueue::removeTop() {
    heapSlots = rfCQuadTreeNode::getHeapSlots();
    rfCQueueEntry** const entries = entryAt;
    rfCQueueEntry* top = entries[1];
    const size_t last = size_t(count);
    const size_t n = size_t(--count);
    rfCQueueEntry* const sinking = entries[last];
    const size_t rest =
        rfSiftDownFromRoot(heap, heapSlots, n, heap[last],
                           [entries](size_t to, size_t from) { entries[to] = entries[from]; });
    if (n > 0)
        entries[rest] = sinking;
    entries[last] = nullptr;
    rfCQuadTreeNode::getRecords()[top->record].setQueued(top->layer, false);
    return top;
}

inline int32_t rfCSearchHeap::pop() {
    const int32_t top = heap[1].key;
    const size_t last = size_t(count);
    const size_t n = size_t(--count);
    rfSiftDownFromRoot(heap, slots, n, heap[last], [](size_t, size_t) {});
    return top;
}
