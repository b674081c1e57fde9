// Route points and routes: list handling, length, positions along the route and the route
// checksum.
#include "rfroute.h"

#include "crc32.h"
#include "oxrandom.h"
#include "rfquadtreenode.h"

#include <bit>
#include <cmath>

rfCRoutePoint rfCRoutePoint::random() {
    const float side = float(rfCQuadTreeNode::getMaxDepth());
    // The z draw must stay a statement of its own before x, because as constructor arguments the
    // two could be drawn in either order. A draw of 32767 gives the side itself, 256.0 on a
    // 256-cell map, which rfCRouteManager::isOnMap refuses.
    const float z = float(oxRand()) * side / 32767.0f;
    const float x = float(oxRand()) * side / 32767.0f;
    return rfCRoutePoint(x, z, RF_LAYER_GROUND);
}

rfCRoute::rfCRoute() : cost(0.0f), pathNode(nullptr) {}

rfCRoute::rfCRoute(const rfCRoute& other)
    : points(other.points), cost(other.cost), pathNode(other.pathNode) {}

rfCRoute& rfCRoute::operator=(const rfCRoute& other) {
    if (this != &other) {
        points = other.points;
        pathNode = other.pathNode;
        cost = other.cost;
    }
    return *this;
}

rfCRoute::~rfCRoute() = default;

void rfCRoute::addPoint(const rfCRoutePoint& point) {
    points.add(point);
}

void rfCRoute::insertPoint(int index, const rfCRoutePoint& point) {
    points.insertAt(index, point);
}

void rfCRoute::removePoint(int index) {
    points.removeAt(index);
}

rfCRoutePoint rfCRoute::getPoint(int index) const {
    if (index < 0 || index >= points.count)
        return rfCRoutePoint();
    return points[index];
}

// Only the points go: cost and pathNode keep their values, so a search that fails after clearing
// leaves the previous cost readable.
void rfCRoute::clear() {
    points.clear();
}

namespace {

float segmentLength(const rfCRoutePoint& a, const rfCRoutePoint& b) {
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    return std::sqrt(dx * dx + dz * dz);
}

} // namespace

float rfCRoute::getLength() const {
    float length = 0.0f;
    for (int i = 0; i + 1 < points.count; ++i)
        length += segmentLength(points[i], points[i + 1]);
    return length;
}

// Uses up the distance segment by segment. With points (0,0), (3,4) and (3,10), a distance of 7
// spends 5 on the first segment and goes 2 of 6 into the second, giving (3,6).
rfCRoutePoint rfCRoute::getPosition(float distance) const {
    if (points.count == 0)
        return rfCRoutePoint();
    if (distance < 0.0f)
        return points[0];
    for (int i = 0; i + 1 < points.count; ++i) {
        const rfCRoutePoint& a = points[i];
        const rfCRoutePoint& b = points[i + 1];
        const float length = segmentLength(a, b);
        // A distance equal to the length stays on this segment with t = 1, so a ground point that
        // ends a bridge segment is reported on the bridge layer.
        if (distance > length) {
            distance -= length;
            continue;
        }
        // Two equal points would otherwise divide 0 by 0 and return NaN coordinates.
        if (length == 0.0f)
            return a;
        const float t = distance / length;
        const rfLayer layer = (a.layer == RF_LAYER_BRIDGE || b.layer == RF_LAYER_BRIDGE)
                                  ? RF_LAYER_BRIDGE
                                  : RF_LAYER_GROUND;
        return rfCRoutePoint(a.x + (b.x - a.x) * t, a.z + (b.z - a.z) * t, layer);
    }
    return points[points.count - 1];
}

// Cost and path node stay out, so routes with equal points agree whatever their costs.
uint32_t rfCRoute::getCrc() const {
    CCrc32 crc;
    crc.addLong(uint32_t(points.count));
    for (int i = 0; i < points.count; ++i) {
        // Bit patterns are stricter than ==: 0.0 and -0.0 compare equal but give different
        // checksums.
        crc.addLong(std::bit_cast<uint32_t>(points[i].x));
        crc.addLong(std::bit_cast<uint32_t>(points[i].z));
        crc.addLong(uint32_t(points[i].layer));
    }
    return ~crc.getValue();
}
