// rfCQuadTreeNode: splitting and merging with their link bookkeeping, the registry, and the
// ray exit used by the straight-line test.
#include "rfquadtreenode.h"

#include "rfblockpool.h"

// Keeps the nodes of the quad tree and the links between touching leaves. A split hands a leaf's
// links to its four children and a merge gathers them back, both keeping links in pairs, one each
// way, because unlink finds the links that point at a node through that node's own. Each node also
// owns an index into parallel search tables, which is recycled when the node dies. The registry
// m_nodes lists the live nodes, so that all can be deleted at once.
rfCList<rfCQuadTreeNode*> rfCQuadTreeNode::m_nodes;
int rfCQuadTreeNode::m_max_depth = 0;
uint32_t rfCQuadTreeNode::m_bridge_mask = 0x40000000u;
uint32_t rfCQuadTreeNode::m_bridge_end_mask = 0x80000000u;
uint32_t rfCQuadTreeNode::m_attr_mask = ~(0x40000000u | 0x80000000u);
std::vector<rfCSearchRecord> rfCQuadTreeNode::s_records;
std::vector<uint64_t> rfCQuadTreeNode::s_costEpochs;
std::vector<int32_t> rfCQuadTreeNode::s_heapSlots;
std::vector<int32_t> rfCQuadTreeNode::s_freeRecords;
uint64_t rfCQuadTreeNode::s_structureVersion = 0;
std::vector<int32_t> rfCQuadTreeNode::s_changed;
bool rfCQuadTreeNode::s_allChanged = false;

// registryIndex is read from the count before the node is added, which is the very place add then
// gives it.
rfCQuadTreeNode::rfCQuadTreeNode(uint32_t data, int x, int y, int size, rfCQuadTreeNode* parent)
    : data(data), x(uint8_t(x)), y(uint8_t(y)), size(uint16_t(size)),
      split_(false), children{nullptr, nullptr, nullptr, nullptr}, parent(parent), recordIndex(0),
      registryIndex(m_nodes.count) {
    // The three tables grow in step, with two heap slots to a record, one for each layer: record 5
    // owns slots 10 and 11.
    if (s_freeRecords.empty()) {
        recordIndex = int32_t(s_records.size());
        s_records.emplace_back();
        s_costEpochs.emplace_back();
        s_heapSlots.resize(s_heapSlots.size() + 2);
    } else {
        recordIndex = s_freeRecords.back();
        s_freeRecords.pop_back();
    }
    // Not reached yet, until the next reset.
    rfCSearchRecord& r = record();
    r.data = data;
    r.value[0] = r.value[1] = kUnreached;
    r.queued = 0;
    noteSearchState(recordIndex);
    // A recycled record still holds its former node's epoch. From 0, a cost computed for this
    // node's links counts until a newer epoch is set.
    s_costEpochs[size_t(recordIndex)] = 0;
    m_nodes.add(this);
    structureChanged();
}

// Gives back only the record. The links and the registry entry are the caller's to drop: merge
// does so before the delete, deleteAll empties the registry itself.
rfCQuadTreeNode::~rfCQuadTreeNode() {
    s_freeRecords.push_back(recordIndex);
    structureChanged();
}

namespace {

// Never destroyed: nodes may outlive static destruction.
rfCBlockPool<sizeof(rfCQuadTreeNode)>& nodePool() {
    static auto* pool = new rfCBlockPool<sizeof(rfCQuadTreeNode)>;
    return *pool;
}

} // namespace

// The pool's blocks fit exactly this class, so another size goes to the global allocator. operator
// delete makes the same test, which returns each block to where it came from.
void* rfCQuadTreeNode::operator new(size_t size) {
    return size == sizeof(rfCQuadTreeNode) ? nodePool().allocate() : ::operator new(size);
}

void rfCQuadTreeNode::operator delete(void* p, size_t size) {
    if (size == sizeof(rfCQuadTreeNode))
        nodePool().release(p);
    else
        ::operator delete(p);
}

void rfCQuadTreeNode::remove() {
    // The last node takes the place of the one that leaves.
    const int i = registryIndex;
    if (i < 0 || i >= m_nodes.count || m_nodes[i] != this)
        return;
    rfCQuadTreeNode* last = m_nodes[m_nodes.count - 1];
    m_nodes[i] = last;
    last->registryIndex = i;
    m_nodes.count -= 1;
    // Set last, since last may be this very node; a second call then does nothing.
    registryIndex = -1;
}

// Keeps at most one link per destination, so callers may offer the same neighbour twice. The link
// back is the caller's to make.
void rfCQuadTreeNode::createLink(rfDirection d, rfCQuadTreeNode* node) {
    if (!getLinkTo(node))
        links.add(new rfCGraphLink(d, this, node));
}

void rfCQuadTreeNode::createLink(const rfCGraphLink& link) {
    createLink(link.getDir(), link.getDest());
}

rfCGraphLink* rfCQuadTreeNode::getLinkTo(const rfCQuadTreeNode* node) const {
    for (int i = 0; i < links.count; ++i)
        if (links[i]->getDest() == node)
            return links[i];
    return nullptr;
}

void rfCQuadTreeNode::deleteOwnLink(int index) {
    rfCGraphLink* link = links[index];
    links.removeAt(index);
    link->remove();
    delete link;
}

void rfCQuadTreeNode::removeReference(const rfCQuadTreeNode* node) {
    for (int i = 0; i < links.count; ++i) {
        if (links[i]->getDest() == node) {
            deleteOwnLink(i);
            return;
        }
    }
}

// The neighbours are visited first, while this node's links can still be read to find them; only
// then are its own links freed.
void rfCQuadTreeNode::unlink() {
    for (int i = 0; i < links.count; ++i)
        links[i]->getDest()->removeReference(this);
    for (int i = 0; i < links.count; ++i) {
        links[i]->remove();
        delete links[i];
    }
    links.clear();
}

bool rfCQuadTreeNode::split() {
    if (split_ || size < 2)
        return false;
    const int h = size / 2;
    rfCQuadTreeNode* c0 = new rfCQuadTreeNode(data, x, y, h, this);
    rfCQuadTreeNode* c1 = new rfCQuadTreeNode(data, x + h, y, h, this);
    rfCQuadTreeNode* c2 = new rfCQuadTreeNode(data, x, y + h, h, this);
    rfCQuadTreeNode* c3 = new rfCQuadTreeNode(data, x + h, y + h, h, this);
    children[0] = c0;
    children[1] = c1;
    children[2] = c2;
    children[3] = c3;

    // The four inner sides, each linked both ways.
    c0->createLink(RF_DIR_RIGHT, c1);
    c0->createLink(RF_DIR_DOWN, c2);
    c1->createLink(RF_DIR_LEFT, c0);
    c1->createLink(RF_DIR_DOWN, c3);
    c2->createLink(RF_DIR_UP, c0);
    c2->createLink(RF_DIR_RIGHT, c3);
    c3->createLink(RF_DIR_UP, c1);
    c3->createLink(RF_DIR_LEFT, c2);

    // The children on each side, first the one at smaller x (or y).
    rfCQuadTreeNode* const sides[4][2] = {{c0, c1}, {c1, c3}, {c2, c3}, {c0, c2}};
    const float px = getCentreX();
    const float py = getCentreY();
    for (int i = 0; i < links.count; ++i) {
        rfCQuadTreeNode* n = links[i]->getDest();
        const rfDirection d = links[i]->getDir();
        const rfDirection back = rfReverse(d);
        rfCQuadTreeNode* const* pair = sides[d];
        // A neighbour at least as large spans the whole side, so both children on that side touch
        // it.
        if (n->size >= size) {
            for (int k = 0; k < 2; ++k) {
                pair[k]->createLink(d, n);
                n->createLink(back, pair[k]);
            }
            continue;
        }
        // A smaller neighbour lies along one half of the side.
        const bool alongX = d == RF_DIR_UP || d == RF_DIR_DOWN;
        const float q = alongX ? n->getCentreX() : n->getCentreY();
        const float p = alongX ? px : py;
        for (int k = 0; k < 2; ++k) {
            // For a node of size 8 at (0, 0), a right neighbour of size 2 at (8, 2) has its centre
            // at y = 3, before 4, so only the upper child c1 is linked.
            if ((k == 0 && q <= p) || (k == 1 && q >= p)) {
                pair[k]->createLink(d, n);
                n->createLink(back, pair[k]);
            }
        }
    }

    // Must follow the loop, which reads these links; it also removes the neighbours' links to this
    // node, now replaced by links to the children.
    unlink();
    split_ = true;
    return true;
}

// True when the node ends as a leaf. Children are merged first, and those already merged stay so
// even when the answer is false.
bool rfCQuadTreeNode::merge() {
    if (!split_)
        return true;
    for (rfCQuadTreeNode* child : children)
        if (!child->merge())
            return false;
    for (rfCQuadTreeNode* child : children)
        if (child->data != children[0]->data)
            return false;
    storeData(children[0]->data);

    // Each child's links through the outer sides of this node.
    const rfDirection outward[4][2] = {
        {RF_DIR_UP, RF_DIR_LEFT},
        {RF_DIR_UP, RF_DIR_RIGHT},
        {RF_DIR_DOWN, RF_DIR_LEFT},
        {RF_DIR_RIGHT, RF_DIR_DOWN},
    };
    for (int c = 0; c < 4; ++c) {
        const rfCQuadTreeNode* child = children[c];
        for (int i = 0; i < child->links.count; ++i) {
            const rfCGraphLink* link = child->links[i];
            const rfDirection d = link->getDir();
            // Links to siblings are skipped, as the siblings are about to be deleted.
            if (d != outward[c][0] && d != outward[c][1])
                continue;
            // A large neighbour may be linked from two children; createLink keeps the first and
            // ignores the second.
            createLink(*link);
            link->getDest()->createLink(rfReverse(d), this);
        }
    }

    for (rfCQuadTreeNode*& child : children) {
        // unlink also takes this child's links out of its siblings, so none of them is left
        // pointing at a deleted node.
        child->unlink();
        child->remove();
        delete child;
        child = nullptr;
    }
    split_ = false;
    return true;
}

void rfCQuadTreeNode::setBridgeMasks(uint32_t bridge, uint32_t bridgeEnd) {
    m_bridge_mask = bridge;
    m_bridge_end_mask = bridgeEnd;
    m_attr_mask = ~(bridge | bridgeEnd);
}

void rfCQuadTreeNode::deleteAll() {
    for (int i = 0; i < m_nodes.count; ++i)
        delete m_nodes[i];
    m_nodes.count = 0;
}

void rfCQuadTreeNode::resetSearch() {
    auto reset = [](rfCSearchRecord& r) {
        r.value[0] = r.value[1] = -kUnreached;
        r.queued = 0;
    };
    // Only the noted records are visited unless s_allChanged is set, so the work follows the size
    // of the last search rather than that of the map.
    if (s_allChanged) {
        for (rfCSearchRecord& r : s_records)
            reset(r);
    } else {
        for (const int32_t record : s_changed)
            reset(s_records[size_t(record)]);
    }
    s_changed.clear();
    s_allChanged = false;
}

// Spares the list its growth by four. Side 4 gives 16 + 4 + 1 = 21, side 256 gives 87381.
void rfCQuadTreeNode::reserveNodes(int side) {
    // A complete tree: side^2 + side^2 / 4 + ... + 1 nodes.
    int total = 0;
    for (int n = side; n >= 1; n /= 2)
        total += n * n;
    m_nodes.reserve(total);
}
