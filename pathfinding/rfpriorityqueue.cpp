// rfCPriorityQueue: heap order with strict comparisons (equal costs keep their order), the
// entry pool and decrease-key through the entries' heap slots.
#include "rfpriorityqueue.h"

#include "oxlist.h"

namespace {

oxCList<rfCQueueEntry*>& pool() {
    static oxCList<rfCQueueEntry*> entries;
    return entries;
}

// oxCList::reserve reallocates whenever asked: only when the room is short.
template <class List> void makeRoom(List& list, int n) {
    if (list.capacity < n)
        list.reserve(n);
}

} // namespace

rfCPriorityQueue::rfCPriorityQueue(int capacity)
    : heap(nullptr), count(0), capacity(capacity < 0 ? 0 : capacity) {
    heap = new rfCQueueEntry*[size_t(this->capacity) + 1]();
    oxCList<rfCQueueEntry*>& entries = pool();
    makeRoom(entries, entries.count + kPoolBatch);
    for (int i = 0; i < kPoolBatch; ++i)
        entries.add(new rfCQueueEntry());
}

rfCPriorityQueue::~rfCPriorityQueue() {
    cleanEntries();
    handedOut.clear();
    oxCList<rfCQueueEntry*>& entries = pool();
    for (int i = 0; i < entries.count; ++i)
        delete entries[i];
    entries.count = 0;
    delete[] heap;
}

int rfCPriorityQueue::getPoolSize() {
    return pool().count;
}

rfCQueueEntry* rfCPriorityQueue::createEntry(rfCQuadTreeNode* node, rfLayer layer) {
    return createEntry(node, node->getRecord(), layer);
}

rfCQueueEntry* rfCPriorityQueue::createEntry(rfCQuadTreeNode* node, int32_t record,
                                             rfLayer layer) {
    oxCList<rfCQueueEntry*>& entries = pool();
    rfCQueueEntry* entry;
    if (entries.count > 0)
        entry = entries[--entries.count];
    else
        entry = new rfCQueueEntry();
    entry->node = node;
    entry->layer = layer;
    entry->record = record;
    entry->predecessor = nullptr;
    entry->cost = 0.0f;
    // A search hands out tens of thousands of entries: grow by doubling, not four at a time.
    if (handedOut.count == handedOut.capacity)
        makeRoom(handedOut, handedOut.capacity < 4 ? 4 : handedOut.capacity * 2);
    handedOut.add(entry);
    return entry;
}

void rfCPriorityQueue::destroyEntry(rfCQueueEntry* entry) {
    if (!entry)
        return;
    handedOut.removeAll(entry);
    pool().add(entry);
}

void rfCPriorityQueue::cleanEntries() {
    oxCList<rfCQueueEntry*>& entries = pool();
    makeRoom(entries, entries.count + handedOut.count);
    for (int i = 0; i < handedOut.count; ++i)
        entries.items[entries.count++] = handedOut[i];
    // The array is kept for the next search, which then allocates nothing.
    handedOut.count = 0;
}

void rfCPriorityQueue::siftUp(int slot) {
    rfCSearchRecord* records = rfCQuadTreeNode::getRecords();
    rfCQueueEntry* entry = heap[slot];
    const float cost = entry->cost;
    while (slot > 1 && cost < parentRating(slot)) {
        place(records, slot, heap[parent(slot)]);
        slot = parent(slot);
    }
    place(records, slot, entry);
}

bool rfCPriorityQueue::push(rfCQueueEntry* entry) {
    if (!entry || count >= capacity)
        return false;
    rfCSearchRecord& r = rfCQuadTreeNode::getRecords()[entry->record];
    r.refresh();
    r.queued[entry->layer] = true;
    // The node's links cost anew from now on.
    r.costEpoch = rfCGraphLink::newCostEpoch();
    heap[++count] = entry;
    siftUp(count);
    return true;
}

rfCQueueEntry* rfCPriorityQueue::pop() {
    if (count == 0)
        return nullptr;
    rfCSearchRecord* records = rfCQuadTreeNode::getRecords();
    rfCQueueEntry* top = heap[1];
    rfCQueueEntry* last = heap[count--];
    const float cost = last->cost;
    int slot = 1;
    while (leftChild(slot) <= count) {
        int child = leftChild(slot);
        rfCQueueEntry* chosen = heap[child];
        if (child + 1 <= count && heap[child + 1]->cost < chosen->cost)
            chosen = heap[++child];
        if (!(cost > chosen->cost))
            break;
        place(records, slot, chosen);
        slot = child;
    }
    if (count > 0)
        place(records, slot, last);
    heap[count + 1] = nullptr;
    rfCSearchRecord& r = records[top->record];
    r.refresh();
    r.queued[top->layer] = false;
    r.slot[top->layer] = 0;
    return top;
}

int rfCPriorityQueue::findSlot(const rfCQuadTreeNode* node, int32_t record, rfLayer layer) const {
    const int slot = rfCQuadTreeNode::getRecords()[record].getSlot(layer);
    if (slot >= 1 && slot <= count && heap[slot]->node == node && heap[slot]->layer == layer)
        return slot;
    // A slot out of date (the heap was cleared, or the node pushed twice by hand): look.
    for (int s = 1; s <= count; ++s)
        if (heap[s]->node == node && heap[s]->layer == layer)
            return s;
    return 0;
}

rfCQueueEntry* rfCPriorityQueue::update(rfCQuadTreeNode* node, rfLayer layer, float cost) {
    return update(node, node->getRecord(), layer, cost);
}

rfCQueueEntry* rfCPriorityQueue::update(rfCQuadTreeNode* node, int32_t record, rfLayer layer,
                                        float cost) {
    if (rfCQuadTreeNode::getRecords()[record].isQueued(layer)) {
        if (const int slot = findSlot(node, record, layer)) {
            rfCQueueEntry* entry = heap[slot];
            if (!(entry->cost > cost))
                return nullptr;
            entry->cost = cost;
            siftUp(slot);
            return entry;
        }
    }
    rfCQueueEntry* entry = createEntry(node, record, layer);
    entry->cost = cost;
    push(entry);
    return entry;
}

bool rfCPriorityQueue::isValid() const {
    for (int slot = 1; slot <= count; ++slot)
        if (!heap[slot])
            return false;
    return true;
}
