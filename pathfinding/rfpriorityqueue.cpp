// rfCPriorityQueue: heap order with strict comparisons (equal costs keep their order), the
// entry pool and decrease-key through the entries' heap slots.
#include "rfpriorityqueue.h"

#include "oxlist.h"

oxCList<rfCQueueEntry*> rfCPriorityQueue::s_pool;

namespace {

// oxCList::reserve reallocates whenever asked: only when the room is short.
template <class List> void makeRoom(List& list, int n) {
    if (list.capacity < n)
        list.reserve(n);
}

} // namespace

rfCPriorityQueue::rfCPriorityQueue(int capacity)
    : heap(nullptr), entryAt(nullptr), heapSlots(nullptr), count(0),
      capacity(capacity < 0 ? 0 : capacity) {
    heap = new Slot[size_t(this->capacity) + 1]();
    entryAt = new rfCQueueEntry*[size_t(this->capacity) + 1]();
    oxCList<rfCQueueEntry*>& entries = s_pool;
    makeRoom(entries, entries.count + kPoolBatch);
    // The pool hands out its last entry first: listed in reverse, the entries come out in the
    // order in which they were allocated.
    for (int i = 0; i < kPoolBatch; ++i)
        entries.items[entries.count + kPoolBatch - 1 - i] = new rfCQueueEntry();
    entries.count += kPoolBatch;
}

rfCPriorityQueue::~rfCPriorityQueue() {
    cleanEntries();
    handedOut.clear();
    oxCList<rfCQueueEntry*>& entries = s_pool;
    for (int i = 0; i < entries.count; ++i)
        delete entries[i];
    entries.count = 0;
    delete[] heap;
    delete[] entryAt;
}

int rfCPriorityQueue::getPoolSize() {
    return s_pool.count;
}

rfCQueueEntry* rfCPriorityQueue::createEntry(rfCQuadTreeNode* node, rfLayer layer) {
    return take(node, node->getRecord(), layer);
}

void rfCPriorityQueue::destroyEntry(rfCQueueEntry* entry) {
    if (!entry)
        return;
    handedOut.removeAll(entry);
    s_pool.add(entry);
}

void rfCPriorityQueue::cleanEntries() {
    oxCList<rfCQueueEntry*>& entries = s_pool;
    makeRoom(entries, entries.count + handedOut.count);
    // An entry's node may carry search state from its use: the next reset puts it back.
    if (int32_t* notes = rfCQuadTreeNode::noteSearchStates(size_t(handedOut.count)))
        for (int i = 0; i < handedOut.count; ++i)
            notes[i] = handedOut[i]->record;
    // In reverse, so that they are handed out again in the same order.
    for (int i = handedOut.count - 1; i >= 0; --i)
        entries.items[entries.count++] = handedOut[i];
    // The array is kept for the next use, which then allocates nothing.
    handedOut.count = 0;
}

bool rfCPriorityQueue::push(rfCQueueEntry* entry) {
    if (!entry)
        return false;
    // The entry need not come from the pool: its node is noted here.
    rfCQuadTreeNode::noteSearchState(entry->record);
    return insert(entry);
}

rfCQueueEntry* rfCPriorityQueue::pop() {
    return count == 0 ? nullptr : removeTop();
}

int rfCPriorityQueue::findSlot(const rfCQuadTreeNode* node, int32_t record, rfLayer layer) const {
    const int32_t key = record * 2 + int32_t(layer);
    const int slot = heapSlots ? heapSlots[key] : 0;
    if (slot >= 1 && slot <= count && heap[slot].key == key && entryAt[slot]->node == node)
        return slot;
    // A slot out of date (the heap was cleared, the node pushed twice by hand, or the route
    // search, which keeps no entries, used the heap since): look.
    for (int s = 1; s <= count; ++s)
        if (entryAt[s]->node == node && entryAt[s]->layer == layer)
            return s;
    return 0;
}

rfCQueueEntry* rfCPriorityQueue::lower(rfCQuadTreeNode* node, int32_t record, rfLayer layer,
                                       float cost) {
    heapSlots = rfCQuadTreeNode::getHeapSlots();
    const int slot = findSlot(node, record, layer);
    if (!slot)
        return takeAndInsert(node, record, layer, cost);
    rfCQueueEntry* entry = entryAt[slot];
    if (!(heap[slot].cost > cost))
        return nullptr;
    entry->cost = cost;
    rfCQueueEntry** const entries = entryAt;
    const size_t rest =
        rfSiftUp(heap, heapSlots, size_t(slot), Slot{cost, heap[slot].key},
                 [entries](size_t to, size_t from) { entries[to] = entries[from]; });
    entries[rest] = entry;
    return entry;
}

rfCQueueEntry* rfCPriorityQueue::update(rfCQuadTreeNode* node, rfLayer layer, float cost) {
    const int32_t record = node->getRecord();
    if (rfCQuadTreeNode::getRecords()[record].isQueued(layer))
        return lower(node, record, layer, cost);
    return takeAndInsert(node, record, layer, cost);
}

bool rfCPriorityQueue::isValid() const {
    for (int slot = 1; slot <= count; ++slot)
        if (!entryAt[slot])
            return false;
    return true;
}
