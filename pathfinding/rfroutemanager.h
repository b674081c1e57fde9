// rfCRouteManager: the path-finding library's front. It keeps the map's cell attributes as a
// quad tree and answers which route leads a vehicle from its start to its end point over
// cells its masks allow, on the ground and across bridges, then shortens and softens routes.
// It has no lock: the caller serialises every call, and may cancel a running search from
// another thread through the abort flag, which the search reads (and other threads should
// write) as an atomic.
//
// Nodes, links and the search entries exist once per process, so one manager at a time has a
// map: initMap of a second manager is refused while another one's map lives.
//
// The search heap holds kQueueCapacity (10,000) entries. A leaf reached while it is full is
// not queued: it keeps its tentative cost and predecessor and is queued when it is reached
// again from another leaf, at that leaf's cost, whether lower or higher. So on maps whose open
// set outgrows the heap (many small leaves, steep costs) the route found can cost more than the
// cheapest, and a leaf that is reached only while the heap is full is never settled.
#pragma once

#include "rfpriorityqueue.h"
#include "rfquadtree.h"
#include "rfsearchgraph.h"
#include "rfvehicle.h"

#include <cstdint>
#include <vector>

enum rfFindRouteType : int32_t {
    RF_FIND_SEARCH = 0,             // always search
    RF_FIND_STRAIGHT_ONLY = 1,      // the straight line or nothing
    RF_FIND_STRAIGHT_OR_SEARCH = 2, // the straight line when it is clear, else search
};

class rfCRouteManager {
  public:
    static constexpr int kQueueCapacity = 10000;

    // No map; a queue of kQueueCapacity.
    rfCRouteManager();
    // The tree and the queue have one owner: copying is not offered.
    rfCRouteManager(const rfCRouteManager&) = delete;
    rfCRouteManager& operator=(const rfCRouteManager&) = delete;
    virtual ~rfCRouteManager();

    // Process-wide; null restores the centre-to-centre distance.
    void setCostCallback(rfCostFunction callback);

    // A new map of one word. A side that is not a power of two from 1 to 256 leaves no map
    // and returns false; so does a call while another manager's map lives.
    bool initMap(int side, uint32_t fill);
    // The side in cells; 0 without a map.
    int getMapSize() const;
    // The cell's word becomes set | (keep & word); false outside the map or without one.
    bool setAttributeData(int x, int y, uint32_t set, uint32_t keep);
    // side * side words, row by row (index x + side * y).
    void setAllAttributeData(const uint32_t* cells);
    // The word of the leaf holding the cell; 0 without a map.
    uint32_t getAttributeData(int x, int y) const;
    // Null without a map.
    rfCQuadTree* getQuadTree() const;
    rfCQuadTreeNode* getQuadTreeNode(int x, int y) const;
    void clearMap(uint32_t fill);

    // Fills the vehicle's current route: start point, the centres of the leaves on the
    // cheapest chain, end point. False (the route holding at most the start point) when an
    // end is not on the map, an end on the ground is on a cell the vehicle may not use, the
    // type allows no search and the straight line is blocked, the abort flag is set, or no
    // chain reaches the end.
    bool findRoute(rfCVehicle& vehicle, volatile bool& abort, rfFindRouteType type);
    // Shortens and softens a route with the masks of the last findRoute. passes >= 0: trims
    // both ends, cuts corners that many times, then pulls the string; passes < 0: greedy
    // string pulling only. Routes under three points are left alone. The flag has no effect.
    void smooth(rfCRoute& route, int passes, bool flag);

  private:
    bool hasMap() const;
    bool validAttributes(uint32_t data) const {
        return attributesPass(data, rfCQuadTreeNode::getAttrMask(), allowedMask, requiredMask);
    }
    static bool attributesPass(uint32_t data, uint32_t attrMask, uint32_t allowed,
                               uint32_t required) {
        const uint32_t d = data & attrMask;
        return (d & ~allowed) == 0 && (d & required) == required;
    }
    bool passes(const rfCQuadTreeNode* leaf) const {
        return leaf && validAttributes(leaf->getData());
    }
    // The leaf with the search record passes.
    bool passesRecord(int32_t record) const {
        return validAttributes(rfCQuadTreeNode::getRecords()[record].data);
    }
    bool isOnMap(const rfCRoutePoint& p) const;
    // The layer on which a step from a leaf with the word fromData on the layer arrives in the
    // neighbour with the word toData; kNoLayer (0xFFFF) when it is impossible.
    static int getDestinationLayer(uint32_t fromData, uint32_t toData, int layer, uint32_t bridge,
                                   uint32_t bridgeEnd) {
        const bool toBridgeOrEnd = (toData & (bridge | bridgeEnd)) != 0;
        const bool toEnd = (toData & bridgeEnd) != 0;
        if (layer == RF_LAYER_BRIDGE) {
            if (fromData & bridge)
                return toBridgeOrEnd ? RF_LAYER_BRIDGE : kNoLayer;
            if (fromData & bridgeEnd)
                return toBridgeOrEnd ? RF_LAYER_BRIDGE : RF_LAYER_GROUND;
            return kNoLayer;
        }
        if (fromData & bridge)
            return toEnd ? kNoLayer : RF_LAYER_GROUND;
        if (fromData & bridgeEnd)
            return kNoLayer;
        return toEnd ? RF_LAYER_BRIDGE : RF_LAYER_GROUND;
    }
    static constexpr int kNoLayer = 0xFFFF;
    bool findShortestRoute(rfCQueueEntry& start, rfCQueueEntry& destination, rfCRoute& route,
                           volatile bool& abort);
    bool testDirectRoute(const rfCRoutePoint& p, const rfCRoutePoint& q);
    // What the straight-line walk reads for every cell: the flat graph's tables, the record
    // table and the vehicle's masks as the search applies them (no forbidden bit, every
    // required one). Taken afresh by findRoute and smooth, after the graph is brought up to
    // date, for all the lines they test.
    struct LineWalk {
        const uint32_t* squares;
        const int32_t* cells;
        const rfCSearchGraph::Range* ranges;
        const rfCSearchGraph::Edge* edges;
        const rfCSearchRecord* records;
        uint32_t forbidden;
        uint32_t requiredAttr;
        uint32_t required;
        int side;
        bool callback;
    };
    void prepareLineWalk();
    // Walks the line from (px, pz) in the leaf with the record current along (dx, dz) leaf by
    // leaf until it reaches the leaf with the record to; SX and SZ are the direction's signs.
    template <int SX, int SZ>
    bool walkLine(int32_t current, float px, float pz, float dx, float dz, int32_t to) const;
    void testMultipleDirectRoutes(rfCRoute& route);
    void trimEnds(rfCRoute& route);
    void cutCorners(rfCRoute& route);
    void pullGreedily(rfCRoute& route);

    rfCQuadTree* quadTree;
    rfCPriorityQueue* queue;
    uint32_t requiredMask;
    uint32_t allowedMask;
    // The map's leaves and links laid out for the search and the straight-line test.
    rfCSearchGraph graph;
    LineWalk line{};
    // Smoothing writes each pass's points here and swaps them into the route, so that passes
    // over long routes neither shift points nor allocate once the array is large enough.
    rfCList<rfCRoutePoint> scratch;
    // The route search's own tables, kept for the next search: each key's predecessor
    // (record * 2 + layer, -1 at the start), and room to note the records it changed.
    std::vector<int32_t> cameFrom;
    std::vector<int32_t> reached;

    // The manager whose map is live; nodes, links and the entry pool exist once per process.
    static rfCRouteManager* s_mapOwner;
};
