// rfCGraphLink: the global link list and the cached link cost.
#include "rfgraphlink.h"

#include "rfblockpool.h"
#include "rfquadtreenode.h"

#include <cmath>

// Links of the quad tree's graph are threaded onto one global doubly linked list, with storage
// from a shared block pool. Construction puts a link at the list's head, and remove() takes it
// off. Costs are computed by the callback or by centre distance, then cached with the epoch they
// were computed in.
rfCGraphLink* rfCGraphLink::m_links = nullptr;
int rfCGraphLink::m_num_links = 0;
rfCostFunction rfCGraphLink::m_cost_callback = nullptr;
uint64_t rfCGraphLink::m_cost_epoch = 0;

rfCGraphLink::rfCGraphLink(rfDirection direction, rfCQuadTreeNode* source,
                           rfCQuadTreeNode* destination)
    : direction(direction), destRecord(destination ? destination->getRecord() : -1), source(source),
      destination(destination), cost(kNotComputed), computedAt(0), previous(nullptr),
      next(m_links) {
    if (m_links)
        m_links->previous = this;
    m_links = this;
    ++m_num_links;
    rfCQuadTreeNode::structureChanged();
}

// Does not unlink: call remove() before deleting a single link, or its neighbours or m_links keep
// pointing at it.
rfCGraphLink::~rfCGraphLink() {
    rfCQuadTreeNode::structureChanged();
}

namespace {

// Never destroyed: links may outlive static destruction.
rfCBlockPool<sizeof(rfCGraphLink)>& linkPool() {
    static auto* pool = new rfCBlockPool<sizeof(rfCGraphLink)>;
    return *pool;
}

} // namespace

void* rfCGraphLink::operator new(size_t size) {
    // A derived class of another size bypasses the pool; operator delete repeats this test so each
    // block returns where it came from.
    return size == sizeof(rfCGraphLink) ? linkPool().allocate() : ::operator new(size);
}

void rfCGraphLink::operator delete(void* p, size_t size) {
    if (size == sizeof(rfCGraphLink))
        linkPool().release(p);
    else
        ::operator delete(p);
}

bool rfCGraphLink::isListed() const {
    // Without a predecessor, only the head is listed, so a second remove() changes nothing.
    return previous ? previous->next == this : m_links == this;
}

void rfCGraphLink::remove() {
    if (!isListed())
        return;
    if (previous)
        previous->next = next;
    else
        m_links = next;
    if (next)
        next->previous = previous;
    previous = next = nullptr;
    --m_num_links;
}

float rfCGraphLink::getCost() {
    return getCostSince(source ? source->getCostEpoch() : 0);
}

float rfCGraphLink::computeCost() {
    float c = m_cost_callback ? m_cost_callback(source, destination)
                              : calculateDefaultCost(source, destination);
    // The negated test also catches NaN: a callback result of -1 or NaN becomes kImpassable.
    if (!(c >= 0.0f))
        c = kImpassable;
    cost = c;
    computedAt = m_cost_epoch;
    return cost;
}

float rfCGraphLink::calculateDefaultCost(const rfCQuadTreeNode* a, const rfCQuadTreeNode* b) {
    const float dx = b->getCentreX() - a->getCentreX();
    const float dy = b->getCentreY() - a->getCentreY();
    return std::sqrt(dx * dx + dy * dy);
}

void rfCGraphLink::deleteAll() {
    rfCGraphLink* link = m_links;
    while (link) {
        // Read before the delete, because the pool reuses the freed block's memory.
        rfCGraphLink* following = link->next;
        delete link;
        link = following;
    }
    m_links = nullptr;
    m_num_links = 0;
}
