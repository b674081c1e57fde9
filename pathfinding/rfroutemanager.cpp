// rfCRouteManager: the map, the (leaf, layer) route search, the straight-line test and the
// smoothing of found routes.
#include "rfroutemanager.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace {

constexpr float kStartCost = 99999.0f;

// Another thread may set the flag while a search runs: read it as an atomic, whatever the
// caller's declaration.
bool abortRequested(const volatile bool& abort) {
    return __atomic_load_n(&abort, __ATOMIC_RELAXED);
}

rfCRoutePoint midpoint(const rfCRoutePoint& a, const rfCRoutePoint& b) {
    const rfLayer layer = (a.layer == RF_LAYER_BRIDGE || b.layer == RF_LAYER_BRIDGE)
                              ? RF_LAYER_BRIDGE
                              : RF_LAYER_GROUND;
    return rfCRoutePoint((a.x + b.x) * 0.5f, (a.z + b.z) * 0.5f, layer);
}

void normaliseIfNotZero(float& x, float& z) {
    const float lengthSquared = x * x + z * z;
    if (lengthSquared == 0.0f)
        return;
    const float inverse = 1.0f / std::sqrt(lengthSquared);
    x *= inverse;
    z *= inverse;
}

} // namespace

rfCRouteManager* rfCRouteManager::s_mapOwner = nullptr;

rfCRouteManager::rfCRouteManager()
    : quadTree(nullptr), queue(new rfCPriorityQueue(kQueueCapacity)), requiredMask(0),
      allowedMask(0xFFFFFFFFu) {}

rfCRouteManager::~rfCRouteManager() {
    if (s_mapOwner == this)
        s_mapOwner = nullptr;
    delete quadTree;
    delete queue;
}

void rfCRouteManager::setCostCallback(rfCostFunction callback) {
    rfCGraphLink::setCostCallback(callback);
}

bool rfCRouteManager::hasMap() const {
    return quadTree && quadTree->getRoot();
}

bool rfCRouteManager::initMap(int side, uint32_t fill) {
    // Nodes, links and the entry pool are process-wide: a second map would empty the first.
    if (s_mapOwner && s_mapOwner != this && s_mapOwner->hasMap())
        return false;
    delete quadTree;
    quadTree = nullptr;
    s_mapOwner = nullptr;
    if (side < 1 || side > 256 || (side & (side - 1)) != 0)
        return false;
    quadTree = new rfCQuadTree(side, fill);
    s_mapOwner = this;
    return true;
}

int rfCRouteManager::getMapSize() const {
    return hasMap() ? rfCQuadTreeNode::getMaxDepth() : 0;
}

bool rfCRouteManager::setAttributeData(int x, int y, uint32_t set, uint32_t keep) {
    return hasMap() && quadTree->modify(x, y, set, keep);
}

void rfCRouteManager::setAllAttributeData(const uint32_t* cells) {
    if (hasMap() && cells)
        quadTree->fillTree(cells);
}

uint32_t rfCRouteManager::getAttributeData(int x, int y) const {
    return hasMap() ? quadTree->getNode(x, y)->getData() : 0;
}

rfCQuadTree* rfCRouteManager::getQuadTree() const {
    return hasMap() ? quadTree : nullptr;
}

rfCQuadTreeNode* rfCRouteManager::getQuadTreeNode(int x, int y) const {
    return hasMap() ? quadTree->getNode(x, y) : nullptr;
}

void rfCRouteManager::clearMap(uint32_t fill) {
    if (hasMap())
        quadTree->clear(fill);
}

bool rfCRouteManager::isOnMap(const rfCRoutePoint& p) const {
    const float side = float(quadTree->getSide());
    // Written so that NaN fails every test.
    return p.x >= 0.0f && p.x < side && p.z >= 0.0f && p.z < side &&
           (p.layer == RF_LAYER_GROUND || p.layer == RF_LAYER_BRIDGE);
}

bool rfCRouteManager::findRoute(rfCVehicle& vehicle, volatile bool& abort, rfFindRouteType type) {
    allowedMask = vehicle.getAllowedBitmask();
    requiredMask = vehicle.getRequiredBitmask();
    rfCRoute& route = vehicle.getCurrentRoute();
    route.clear();
    if (!hasMap())
        return false;

    // Move orders come from other machines: an end off the map is refused, not followed.
    const rfCRoutePoint start = vehicle.getStartRoutePoint();
    const rfCRoutePoint end = vehicle.getEndRoutePoint();
    if (!isOnMap(start) || !isOnMap(end))
        return false;

    graph.update(*quadTree);
    prepareLineWalk();
    rfCQuadTreeNode* startLeaf = quadTree->getNode(start);
    rfCQuadTreeNode* endLeaf = quadTree->getNode(end);
    if (start.layer == RF_LAYER_GROUND && !passes(startLeaf))
        return false;
    if (end.layer == RF_LAYER_GROUND && !passes(endLeaf))
        return false;

    if (startLeaf == endLeaf && start.layer == end.layer) {
        route.addPoint(start);
        route.addPoint(end);
        return true;
    }
    if (type != RF_FIND_SEARCH && start.layer == end.layer && testDirectRoute(start, end)) {
        route.addPoint(start);
        route.addPoint(end);
        return true;
    }
    if (abortRequested(abort) || type == RF_FIND_STRAIGHT_ONLY)
        return false;

    rfCQueueEntry startEntry{startLeaf, start.layer, startLeaf->getRecord(), nullptr, 0.0f};
    rfCQueueEntry endEntry{endLeaf, end.layer, endLeaf->getRecord(), nullptr, 0.0f};
    route.addPoint(start);
    if (!findShortestRoute(startEntry, endEntry, route, abort))
        return false;
    route.addPoint(end);
    return true;
}

bool rfCRouteManager::findShortestRoute(rfCQueueEntry& start, rfCQueueEntry& destination,
                                        rfCRoute& route, volatile bool& abort) {
    queue->clear();
    rfCQuadTreeNode::resetSearch();
    // The search queues keys (record * 2 + layer) and keeps each key's predecessor in a table
    // instead of entries: a key is settled once, so the table holds the chain the entries did.
    const size_t keys = size_t(rfCQuadTreeNode::getNumRecords()) * 2;
    if (cameFrom.size() < keys)
        cameFrom.resize(keys);
    // Room to note each record once; a search that notes more (a leaf queued again after the
    // heap was full) grows it.
    if (reached.size() < keys / 2)
        reached.resize(keys / 2);
    int32_t* notes = reached.data();
    size_t noteRoom = reached.size();
    size_t noted = 0;
    auto note = [&](int32_t record) __attribute__((always_inline)) {
        if (noted == noteRoom) {
            reached.resize(noteRoom * 2);
            notes = reached.data();
            noteRoom = reached.size();
        }
        notes[noted++] = record;
    };
    rfCSearchHeap open(*queue);

    // The loop keeps what it reads again and again in locals: its small stores could alias
    // the tables and masks and make them be read anew each time.
    rfCSearchRecord* const records = rfCQuadTreeNode::getRecords();
    uint64_t* const costEpochs = rfCQuadTreeNode::getCostEpochs();
    int32_t* const predecessors = cameFrom.data();
    const rfCSearchGraph::Range* const ranges = graph.getRanges();
    const rfCSearchGraph::Edge* const edges = graph.getEdges();
    rfCGraphLink* const* const links = graph.getLinks();
    const uint32_t bridge = rfCQuadTreeNode::getBridgeMask();
    const uint32_t bridgeEnd = rfCQuadTreeNode::getBridgeEndMask();
    // validAttributes as two masks: no forbidden bit, every required one.
    const uint32_t forbidden = rfCQuadTreeNode::getAttrMask() & ~allowedMask;
    const uint32_t requiredAttr = rfCQuadTreeNode::getAttrMask() & requiredMask;
    const uint32_t required = requiredMask;
    constexpr float kUnreached = rfCQuadTreeNode::kUnreached;

    // Queuing a key marks it queued and drops its node's cached link costs, as the queue's
    // push does; the records it changes are noted for the next reset.
    auto enqueue = [&](int32_t record, int layer, float cost) __attribute__((always_inline)) {
        records[record].queued |= uint8_t(1u << layer);
        costEpochs[record] = rfCGraphLink::newCostEpoch();
        open.insert(record * 2 + layer, cost);
    };
    const int32_t startKey = start.record * 2 + int32_t(start.layer);
    const int32_t goalKey = destination.record * 2 + int32_t(destination.layer);
    note(start.record);
    enqueue(start.record, start.layer, kStartCost);
    predecessors[startKey] = -1;

    // The loop is made twice, with and without a cost function, so that the common case
    // carries neither the links nor the cost epochs.
    auto search = [&](auto withCallback) -> bool {
        constexpr bool callback = decltype(withCallback)::value;
        while (!open.isEmpty()) {
            if (abortRequested(abort))
                break;
            const int32_t key = open.pop();
            const int32_t record = key >> 1;
            const int layer = key & 1;
            rfCSearchRecord& from = records[record];
            from.queued &= uint8_t(~(1u << layer));
            if (key == goalKey)
                return true;
            // Tentative values are negative, settled ones zero or positive; only the start is
            // still unreached when it is settled.
            float settled = from.value[layer];
            settled = settled == -kUnreached ? 0.0f : -settled;
            from.value[layer] = settled;

            const uint32_t fromData = from.data;
            const uint64_t costEpoch = callback ? costEpochs[record] : 0;
            // One link's relaxation; inlined into each loop below, where the layers are mostly
            // constants.
            auto relax = [&](int32_t edge, int32_t m, rfCSearchRecord & to, uint32_t toData, int a,
                             int fromLayer) __attribute__((always_inline)) {
                // Settled first: about half the links lead back into the settled area.
                const float value = to.value[a];
                if (value >= 0.0f)
                    return;
                if (a == RF_LAYER_GROUND &&
                    ((toData & forbidden) != 0 || (toData & requiredAttr) != required))
                    return;
                // On a bridge every step costs the same. Without a cost function a link costs its
                // centre distance, whatever its cache holds, and is never impassable.
                float step = 1.0f;
                if (fromLayer != RF_LAYER_BRIDGE)
                    step =
                        callback ? links[edge]->getCostSince(costEpoch) : edges[edge].defaultCost;
                if (callback && step >= rfCGraphLink::kImpassable)
                    return;
                const float cost = step + settled;
                // A queued key's cost is the negated tentative value: lowered only when dearer. A
                // key that is not queued is queued at this cost, lower or higher; when the heap is
                // full it only takes the cost and the predecessor.
                if (to.queued >> a & 1u) {
                    if (!(-value > cost))
                        return;
                    open.lower(m * 2 + a, cost);
                } else {
                    note(m);
                    if (!open.isFull())
                        enqueue(m, a, cost);
                }
                to.value[a] = -cost;
                predecessors[m * 2 + a] = key;
            };
            const int32_t first = ranges[record].first;
            const int32_t last = ranges[record].last;
            if (layer == RF_LAYER_GROUND && !(fromData & (bridge | bridgeEnd))) {
                // Most steps start on the ground off any bridge: they arrive on the bridge layer
                // at a bridge end and on the ground everywhere else.
                for (int32_t edge = first; edge < last; ++edge) {
                    const int32_t m = edges[edge].target;
                    rfCSearchRecord& to = records[m];
                    const uint32_t toData = to.data;
                    if (toData & bridgeEnd)
                        relax(edge, m, to, toData, RF_LAYER_BRIDGE, RF_LAYER_GROUND);
                    else
                        relax(edge, m, to, toData, RF_LAYER_GROUND, RF_LAYER_GROUND);
                }
            } else {
                for (int32_t edge = first; edge < last; ++edge) {
                    const int32_t m = edges[edge].target;
                    rfCSearchRecord& to = records[m];
                    const uint32_t toData = to.data;
                    const int arrival =
                        getDestinationLayer(fromData, toData, layer, bridge, bridgeEnd);
                    if (arrival != kNoLayer)
                        relax(edge, m, to, toData, arrival, layer);
                }
            }
        }
        return false;
    };
    const bool found = rfCGraphLink::getCostCallback() != nullptr ? search(std::true_type{})
                                                                  : search(std::false_type{});
    open.finish();
    queue->clear();

    if (found) {
        route.setCost(destination.node->getSearchValue(destination.layer));
        // The chain runs from the end back to the start: the points are written from the back.
        int length = 0;
        for (int32_t k = goalKey; k >= 0; k = predecessors[k])
            ++length;
        rfCList<rfCRoutePoint>& points = route.points;
        // Room for the end point as well, which findRoute appends.
        points.reserve(points.count + length + 1);
        points.count += length;
        int index = points.count;
        for (int32_t k = goalKey; k >= 0; k = predecessors[k]) {
            rfCRoutePoint& centre = points.items[--index];
            centre = graph.getNode(k >> 1)->getCentre();
            centre.layer = rfLayer(k & 1);
        }
    }
    // The records the search changed go back at the next reset.
    if (int32_t* out = rfCQuadTreeNode::noteSearchStates(noted))
        std::copy(notes, notes + noted, out);
    return found;
}

bool rfCRouteManager::testDirectRoute(const rfCRoutePoint& p, const rfCRoutePoint& q) {
    // The tree's getNode for each point, and the links, come from the flat graph.
    const int32_t from = graph.leafAt(rfTruncateCell(p.x), rfTruncateCell(p.z));
    const int32_t to = graph.leafAt(rfTruncateCell(q.x), rfTruncateCell(q.z));
    // The vehicle's masks as the walk applies them.
    const LineWalk& w = line;
    auto passes = [&w](int32_t record) {
        const uint32_t data = w.records[record].data;
        return ((data & w.forbidden) | ((data & w.requiredAttr) ^ w.required)) == 0;
    };
    if (from == to)
        return passes(from);
    if (!passes(from) || !passes(to))
        return false;

    const float dx = q.x - p.x;
    const float dz = q.z - p.z;
    // The direction's signs pick the exit sides once for the whole line.
    const int signX = dx > 0.0f ? 2 : dx < 0.0f ? 0 : 1;
    const int signZ = dz > 0.0f ? 2 : dz < 0.0f ? 0 : 1;
    switch (signX * 3 + signZ) {
    case 0:
        return walkLine<-1, -1>(from, p.x, p.z, dx, dz, to);
    case 1:
        return walkLine<-1, 0>(from, p.x, p.z, dx, dz, to);
    case 2:
        return walkLine<-1, 1>(from, p.x, p.z, dx, dz, to);
    case 3:
        return walkLine<0, -1>(from, p.x, p.z, dx, dz, to);
    case 5:
        return walkLine<0, 1>(from, p.x, p.z, dx, dz, to);
    case 6:
        return walkLine<1, -1>(from, p.x, p.z, dx, dz, to);
    case 7:
        return walkLine<1, 0>(from, p.x, p.z, dx, dz, to);
    case 8:
        return walkLine<1, 1>(from, p.x, p.z, dx, dz, to);
    default:
        return false; // no direction (or NaN): the line leaves no leaf
    }
}

void rfCRouteManager::prepareLineWalk() {
    line = LineWalk{graph.getSquares(),
                    graph.getCells(),
                    graph.getRanges(),
                    graph.getEdges(),
                    rfCQuadTreeNode::getRecords(),
                    rfCQuadTreeNode::getAttrMask() & ~allowedMask,
                    rfCQuadTreeNode::getAttrMask() & requiredMask,
                    requiredMask,
                    quadTree->getSide(),
                    rfCGraphLink::getCostCallback() != nullptr};
}

template <int SX, int SZ>
bool rfCRouteManager::walkLine(int32_t current, float px, float pz, float dx, float dz,
                               int32_t to) const {
    const LineWalk& w = line;
    const uint32_t side = uint32_t(w.side);
    for (int steps = 0;; ++steps) {
        // Where the line leaves the current leaf, and the cell beyond: rfCQuadTreeNode::rayExit
        // with the direction's signs known, the same arithmetic in the same order.
        const uint32_t square = w.squares[current];
        const int x = int(square & 0xFFu);
        const int y = int((square >> 8) & 0xFFu);
        const int size = int(square >> 16);
        const float s = float(size);
        const float rx = px - float(x);
        const float rz = pz - float(y);
        if (!(rx >= 0.0f && rx <= s && rz >= 0.0f && rz <= s))
            return false;
        const float tx = SX > 0 ? (s - rx) / dx : SX < 0 ? -rx / dx : 0.0f;
        const float tz = SZ > 0 ? (s - rz) / dz : SZ < 0 ? -rz / dz : 0.0f;
        const bool leavesByX = SX == 0 ? false : SZ == 0 ? true : tx < tz;
        int cellX;
        int cellZ;
        if (leavesByX) {
            const float ez = rz + dz * tx;
            px = (SX > 0 ? s : 0.0f) + float(x);
            pz = ez + float(y);
            cellX = (SX > 0 ? size : -1) + x;
            cellZ = rfTruncateCell(ez) + y;
        } else {
            const float ex = rx + dx * tz;
            px = ex + float(x);
            pz = (SZ > 0 ? s : 0.0f) + float(y);
            cellX = rfTruncateCell(ex) + x;
            cellZ = (SZ > 0 ? size : -1) + y;
        }

        if (uint32_t(cellX) >= side || uint32_t(cellZ) >= side)
            return false;
        // The cell's leaf must pass and be linked to the current one.
        const int32_t next = w.cells[uint32_t(cellX) + side * uint32_t(cellZ)];
        const uint32_t data = w.records[next].data;
        if ((data & w.forbidden) | ((data & w.requiredAttr) ^ w.required))
            return false;
        if (w.callback) {
            const rfCSearchGraph::Range range = w.ranges[current];
            int32_t edge = range.first;
            while (edge < range.last && w.edges[edge].target != next)
                ++edge;
            if (edge == range.last)
                return false;
            // The link's cost is asked anew.
            rfCGraphLink* link = graph.edgeLink(edge);
            link->invalidateCost();
            if (link->getCost() >= rfCGraphLink::kImpassable)
                return false;
        } else if (leavesByX ? uint32_t(cellZ - y) >= uint32_t(size)
                             : uint32_t(cellX - x) >= uint32_t(size)) {
            // The tree links exactly the leaves that share a side. A cell beside the side the
            // line left by shares a stretch of it; past a corner the leaf beyond may only touch
            // that corner. A centre distance is never impassable.
            const uint32_t beyond = w.squares[next];
            const int nx = int(beyond & 0xFFu);
            const int ny = int((beyond >> 8) & 0xFFu);
            const int nsize = int(beyond >> 16);
            const bool sharesSide =
                ((nx == x + size || nx + nsize == x) && ny < y + size && y < ny + nsize) ||
                ((ny == y + size || ny + nsize == y) && nx < x + size && x < nx + nsize);
            if (!sharesSide)
                return false;
        }
        if (steps > w.side)
            return false;
        if (next == to)
            return true;
        current = next;
    }
}

void rfCRouteManager::smooth(rfCRoute& route, int passes, bool /*flag*/) {
    if (!hasMap() || route.getNumPoints() < 3)
        return;
    graph.update(*quadTree);
    prepareLineWalk();
    if (passes < 0) {
        pullGreedily(route);
        return;
    }
    trimEnds(route);
    for (int i = 0; i < passes; ++i)
        cutCorners(route);
    testMultipleDirectRoutes(route);
}

void rfCRouteManager::trimEnds(rfCRoute& route) {
    if (route.getNumPoints() > 3 && testDirectRoute(route.getPoint(0), route.getPoint(2)))
        route.removePoint(1);
    const int n = route.getNumPoints();
    if (n > 3 && testDirectRoute(route.getPoint(n - 3), route.getPoint(n - 1)))
        route.removePoint(n - 2);
}

// Every corner P(k) of the route (k = 1 .. n - 2) is looked at with the midpoints m(k - 1) and
// m(k) of the segments around it. The new route is written beside the old one: P(0), then per
// corner m(k - 1) in its place (cut), or m(k - 1) before it (inserted), or the corner as it is;
// then the last midpoint and P(n - 1).
//
// A segment that is not part of an old one is always tested whole with the straight-line
// walk: a corner is only cut when the line from m(k - 1) to m(k) is clear, and, when the next
// corner will stay as it is (its midpoints lie on different layers), the line from m(k - 1) to
// that next corner as well.
void rfCRouteManager::cutCorners(rfCRoute& route) {
    const int n = route.getNumPoints();
    if (n < 3)
        return;
    const rfCRoutePoint* p = route.points.items;
    auto mid = [p](int i) { return midpoint(p[i], p[i + 1]); };
    auto passesAt = [this](const rfCRoutePoint& point) {
        return passesRecord(graph.leafAt(rfTruncateCell(point.x), rfTruncateCell(point.z)));
    };

    // At most P(0), two points per corner, the last midpoint and P(n - 1): written without a
    // room check each.
    rfCList<rfCRoutePoint>& out = scratch;
    out.count = 0;
    out.reserve(2 * n);
    rfCRoutePoint* o = out.items;
    *o++ = p[0];
    rfCRoutePoint a = mid(0);
    rfCRoutePoint b = mid(1);
    for (int k = 1; k <= n - 2; ++k) {
        const bool last = k == n - 2;
        const rfCRoutePoint after = last ? b : mid(k + 1);
        const bool sameLayer = a.layer == b.layer;
        const bool nextCornerStays = !last && b.layer != after.layer;
        if (sameLayer && testDirectRoute(a, b) &&
            (!nextCornerStays || testDirectRoute(a, p[k + 1]))) {
            *o++ = a;
        } else if (sameLayer && passesAt(a)) {
            *o++ = a;
            *o++ = p[k];
        } else {
            *o++ = p[k];
        }
        a = b;
        b = after;
    }
    *o++ = a;
    *o++ = p[n - 1];
    out.count = int(o - out.items);
    route.points.swap(out);
}

void rfCRouteManager::testMultipleDirectRoutes(rfCRoute& route) {
    // cos 180 degrees in single precision is -1: every corner qualifies.
    static const float kLimit = std::cos(3.14159265f);
    const int n = route.getNumPoints();
    if (n < 3)
        return;
    // Point i is the last kept one, pending the one after it, next the one after that: a
    // pending point whose corner the line from i to next cuts is dropped.
    const rfCRoutePoint* p = route.points.items;
    rfCList<rfCRoutePoint>& out = scratch;
    out.count = 0;
    out.reserve(n);
    out.add(p[0]);
    rfCRoutePoint pending = p[1];
    for (int next = 2; next < n; ++next) {
        const rfCRoutePoint& a = out.items[out.count - 1];
        const rfCRoutePoint& c = p[next];
        float ux = a.x - pending.x;
        float uz = a.z - pending.z;
        float wx = c.x - pending.x;
        float wz = c.z - pending.z;
        normaliseIfNotZero(ux, uz);
        normaliseIfNotZero(wx, wz);
        const float cosine = ux * wx + uz * wz;
        if (!(cosine >= kLimit && testDirectRoute(a, c)))
            out.add(pending);
        pending = c;
    }
    out.add(pending);
    route.points.swap(out);
}

void rfCRouteManager::pullGreedily(rfCRoute& route) {
    int anchor = 0;
    while (route.getNumPoints() - 1 - anchor >= 2) {
        bool removed = false;
        int target = anchor + 2;
        while (target < route.getNumPoints()) {
            if (testDirectRoute(route.getPoint(anchor), route.getPoint(target))) {
                // The same position now holds the next point.
                route.removePoint(target - 1);
                removed = true;
                continue;
            }
            if (removed)
                break;
            ++target;
        }
        // After removals the anchor looks again, so that a point kept before a removed one
        // is tested against what now follows it.
        if (!removed)
            ++anchor;
    }
}
