// rfCPriorityQueue: heap order with strict comparisons (equal costs keep their order), the
// entry pool and decrease-key by a scan of the heap.
#include "rfpriorityqueue.h"

#include "oxlist.h"

namespace {

oxCList<rfCQueueEntry*>& pool() {
    static oxCList<rfCQueueEntry*> entries;
    return entries;
}

} // namespace

rfCPriorityQueue::rfCPriorityQueue(int capacity)
    : heap(nullptr), count(0), capacity(capacity < 0 ? 0 : capacity) {
    heap = new rfCQueueEntry*[size_t(this->capacity) + 1]();
    oxCList<rfCQueueEntry*>& entries = pool();
    entries.reserve(entries.count + kPoolBatch);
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
    oxCList<rfCQueueEntry*>& entries = pool();
    rfCQueueEntry* entry;
    if (entries.count > 0) {
        entry = entries[entries.count - 1];
        entries.removeAt(entries.count - 1);
    } else {
        entry = new rfCQueueEntry();
    }
    entry->node = node;
    entry->layer = layer;
    entry->predecessor = nullptr;
    entry->cost = 0.0f;
    // A search hands out tens of thousands of entries: grow by doubling, not four at a time.
    if (handedOut.count == handedOut.capacity)
        handedOut.reserve(handedOut.capacity < 4 ? 4 : handedOut.capacity * 2);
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
    entries.reserve(entries.count + handedOut.count);
    for (int i = 0; i < handedOut.count; ++i)
        entries.add(handedOut[i]);
    // The array is kept for the next search, which then allocates nothing.
    handedOut.count = 0;
}

void rfCPriorityQueue::siftUp(int slot) {
    rfCQueueEntry* entry = heap[slot];
    while (slot > 1 && entry->cost < parentRating(slot)) {
        heap[slot] = heap[parent(slot)];
        slot = parent(slot);
    }
    heap[slot] = entry;
}

bool rfCPriorityQueue::push(rfCQueueEntry* entry) {
    if (!entry || count >= capacity)
        return false;
    entry->node->setQueued(entry->layer, true);
    entry->node->invalidateLinkCosts();
    heap[++count] = entry;
    siftUp(count);
    return true;
}

rfCQueueEntry* rfCPriorityQueue::pop() {
    if (count == 0)
        return nullptr;
    rfCQueueEntry* top = heap[1];
    rfCQueueEntry* last = heap[count--];
    int slot = 1;
    while (leftChild(slot) <= count) {
        int child = leftChild(slot);
        if (rightChild(slot) <= count && heap[rightChild(slot)]->cost < heap[child]->cost)
            child = rightChild(slot);
        if (!(last->cost > heap[child]->cost))
            break;
        heap[slot] = heap[child];
        slot = child;
    }
    if (count > 0)
        heap[slot] = last;
    heap[count + 1] = nullptr;
    top->node->setQueued(top->layer, false);
    return top;
}

rfCQueueEntry* rfCPriorityQueue::update(rfCQuadTreeNode* node, rfLayer layer, float cost) {
    if (node->isQueued(layer)) {
        for (int slot = 1; slot <= count; ++slot) {
            rfCQueueEntry* entry = heap[slot];
            if (entry->node != node || entry->layer != layer)
                continue;
            if (!(entry->cost > cost))
                return nullptr;
            entry->cost = cost;
            siftUp(slot);
            return entry;
        }
    }
    rfCQueueEntry* entry = createEntry(node, layer);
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
