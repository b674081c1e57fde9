// Route points and routes: what the route search hands the game. A route point is a cell
// position (x a column, z a row, fractions allowed) on the ground or on a bridge; a route is
// the list of points a mover follows, with its length, positions along it and the checksum
// that networked games compare before they use a route.
#pragma once

#include "rflist.h"

#include <cstdint>

class oxCPath;

enum rfLayer : int32_t { RF_LAYER_GROUND = 0, RF_LAYER_BRIDGE = 1 };

class rfCRoutePoint {
  public:
    rfCRoutePoint() : z(0.0f), x(0.0f), layer(RF_LAYER_GROUND) {}
    // Note the order: x first, although z is stored first.
    rfCRoutePoint(float x, float z, rfLayer layer) : z(z), x(x), layer(layer) {}

    // x and z uniform over 0 .. map side, on the ground; z is drawn first. Draws from the
    // 15-bit effects generator, so it is never for the simulation.
    static rfCRoutePoint random();

    float z;
    float x;
    rfLayer layer;
};

class rfCRoute {
  public:
    rfCRoute();
    // A copy has its own points; both refer to the same path node, which neither owns.
    rfCRoute(const rfCRoute& other);
    rfCRoute& operator=(const rfCRoute& other);
    virtual ~rfCRoute();

    void addPoint(const rfCRoutePoint& point);
    // Index 0 .. count (count appends); anything else is ignored.
    void insertPoint(int index, const rfCRoutePoint& point);
    // Index 0 .. count - 1; anything else is ignored.
    void removePoint(int index);
    // A default point for an index outside the route.
    rfCRoutePoint getPoint(int index) const;
    int getNumPoints() const { return points.count; }
    void clear();

    // The sum of the segments' lengths in the x-z plane; 0 for fewer than two points.
    float getLength() const;
    // The point at a distance along the route: the first point for a negative distance, the
    // last one beyond the end; inside a segment it is on the bridge layer when either end is.
    // An empty route gives a default point.
    rfCRoutePoint getPosition(float distance) const;
    // CRC-32 of the count and of every point's x, z (bit patterns) and layer, all as 32-bit
    // little-endian words.
    uint32_t getCrc() const;

    void setPathNode(oxCPath* node) { pathNode = node; }
    oxCPath* getPathNode() const { return pathNode; }
    // Written by the route search: the negated total cost of the route found.
    float getCost() const { return cost; }
    void setCost(float c) { cost = c; }

  private:
    // The route search and smoothing build and rewrite whole point arrays at once.
    friend class rfCRouteManager;

    rfCList<rfCRoutePoint> points;
    float cost;
    // Last: a request that holds a route last puts its own status beside it (one line a look-up).
    oxCPath* pathNode;
};
