// attributeMap: the level's grid of ground attributes, one 32-bit word per map cell (land or
// water, height level, blocked), built from the terrain when a level loads and changed cell by
// cell by buildings, walls and bridges while the game runs. The route manager plans every ground
// and sea route on a copy of these words: once the map is live, each change is pushed into it
// under the route lock. Beside the words the map keeps a 16-bit grid (slope units and a marker
// bit) and the connected ground and water zones with the bridges that join them, by which the
// computer players know what a unit can reach.
//
// Cell words: 0x1 land, 0x2 water, 0x4 bridge, 0x8 bridge end, 0x10 bridge cell, bits 20..29 the
// height level, 0x10000000 obstacle, 0x40000000 outside the play area, 0x80000000 blocked.
//
// The state is one per program (the route manager's nodes are process-wide), so everything is
// static; theAttributeMap is the instance whose construction prepares it.
#pragma once

#include "oxbox.h"
#include "oxlist.h"
#include "rfroutemanager.h"

#include <cstdint>

class objpos;
class objsize;
class poCArchive;

struct zoneInfo {
    int32_t cells = 0;
    uint8_t water = 0; // a water zone
    // A bridge ends in the zone.
    uint8_t bridgeEnd = 0;
    uint8_t coastal = 0; // a land zone that touches water
};

struct bridgeZoneInfo {
    int32_t bridge = 0; // the bridge object's handle
    int16_t zoneA = 0;
    int16_t zoneB = 0;
};

class attributeMap {
  public:
    static constexpr int kGridSide = 256;
    static constexpr int kVersion = 4;

    static constexpr uint32_t kLand = 0x1;
    static constexpr uint32_t kWater = 0x2;
    static constexpr uint32_t kBridge = 0x4;
    static constexpr uint32_t kBridgeEnd = 0x8;
    static constexpr uint32_t kObstacle = 0x10000000;
    static constexpr uint32_t kOutside = 0x40000000;
    static constexpr uint32_t kBlocked = 0x80000000;
    static constexpr int kHeightShift = 20;

    // The secondary grid's low byte holds the slope units; the marker bit lies above it, so that
    // marking a cell keeps its slope (setSecondary(x, z, kMarkerBit, kSlopeMask)).
    static constexpr uint32_t kSlopeMask = 0x00FF;
    static constexpr uint32_t kMarkerBit = 0x0100;

    // The bridge zones findZonePath considers (the first of the list).
    static constexpr int kMaxPathBridges = 64;

    // Version 4, play area (0, 0)-(128, 128), the secondary grid clear, the route manager told
    // the bridge bits.
    attributeMap();
    // Frees the cells and every zone record.
    virtual ~attributeMap();
    attributeMap(const attributeMap&) = delete;
    attributeMap& operator=(const attributeMap&) = delete;

    // Level load: a new map of side map scale x grid dimension, each cell built from the
    // terrain; not live. False, with no map left, when there is no engine or the side is not a
    // power of two up to 256 (or the route manager refuses it).
    static bool buildFromTerrain();
    // Saved game restore: the terrain's words ORed into the cells as they were loaded (the
    // secondary grid kept); not live. False as buildFromTerrain, or when the side differs from
    // the loaded cells'.
    static bool rebuildFromTerrain(int side);
    // Hands the whole map to the route manager and makes it live.
    static void pushAll();
    // The word becomes bits | (keep & old); when live and changed it is pushed under the route
    // lock. The new word; 0 (nothing changed) for a cell outside the map.
    static uint32_t setCell(int x, int z, uint32_t bits, uint32_t keep);
    // The word; kBlocked for a cell outside the map.
    static uint32_t getCell(int x, int z);
    // The 16-bit word becomes bits | (keep & old) (its low 16 bits) for x and z in 0..255.
    static void setSecondary(int x, int z, uint32_t bits, uint32_t keep);
    // 0 outside 0..255.
    static uint16_t getSecondary(int x, int z);
    static void setScreenSize(const objsize& size);

    // Numbers the connected land and water areas that reach into the play area (away from the
    // three outermost rows and columns) by flood fill; zone 0 is none.
    static void buildZones();
    // The zone of the cell (0 outside 0..255).
    static uint16_t getZone(int x, int z);
    // Appends a bridge between two zones; the new count.
    static int32_t addBridgeZone(int32_t bridge, int16_t zoneA, int16_t zoneB);
    static oxCList<bridgeZoneInfo*>& getBridgeZones();
    // Whether a chain of bridges leads from zone from to zone to; the bridges' handles are
    // appended to out, broken set when one of them is down or under repair. strict: only
    // bridges that stand and are not under repair are taken, in list order (else in an order
    // drawn from the gameplay generator).
    static bool findZonePath(int from, int to, oxCList<int32_t>& out, bool& broken, bool strict);
    // Whether the ground at the position suits a mover: its class (1 land, 2 water, 0x80000000
    // other) in allow (when not 0) and not in deny; with flags bit 0 the cell must not be
    // blocked.
    static bool getGroundClass(const objpos& position, uint32_t allow, uint32_t deny,
                               int32_t flags);
    // Deletes every zone and bridge-zone record.
    static void clear();

    // Saves or restores the map. A loaded map replaces the current one only when the archive
    // is sound and fits the terrain (side, zone ids); otherwise the archive fails and the map
    // stays as it was. True while the archive is sound.
    static bool serialize(poCArchive& archive, bool loading);

    // The map's side in cells (0 without a map).
    static int getSide() { return mapSide; }
    static bool isLive() { return live; }

    // ---- Members, in order --------------------------------------------------------------------
    static int32_t version;
    // mapSide x mapSide words, index x + mapSide * z.
    static uint32_t* cells;
    // The playable rectangle in cells (its y is z).
    static oxCBox2d playArea;
    static rfCRouteManager routeManager;
    static int32_t screenWidth;
    static int32_t screenHeight;
    static int32_t levelWidth;
    static int32_t levelHeight;
    // Index z x 256 + x.
    static uint16_t secondaryGrid[kGridSide * kGridSide];
    // Index x x 256 + z.
    static uint16_t zoneGrid[kGridSide * kGridSide];
    static uint16_t zoneCount;
    // Entry 0 is the empty zone, entry n zone n.
    static oxCList<zoneInfo*> zones;
    static oxCList<bridgeZoneInfo*> bridgeZones;
    static int32_t mapSide;
    static bool live;

  private:
    static bool insideMap(int x, int z) { return x >= 0 && z >= 0 && x < mapSide && z < mapSide; }
    // A new map of the terrain's side in the route manager; its side, or 0 when refused.
    static int initRouteMap(int side);
    // The terrain's word for the cell; its slope units go to slope (blocked: 0).
    static uint32_t terrainWord(int x, int z, int& slope);
    static void writeCell(int x, int z, uint32_t word);
    static void deleteZones();
    static void deleteBridgeZones();
};

// The one map.
extern attributeMap theAttributeMap;
