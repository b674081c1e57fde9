// oxCMap: the terrain node of a scene: a square height field of (N+1) x (N+1) grid points with
// per-point records, the bridge decks collected from the scene, and the ground queries that the
// nodes and the game ask (height, normal and water height at a world position, decks, line of
// sight). A new map has no grid (N = 0) until one is created.
#pragma once

#include "oxanimator.h"
#include "oxcolour.h"
#include "oxlist.h"
#include "oxnode.h"
#include "oxpolygon.h"
#include "oxvector.h"

#include <cstdint>

// Bits of a point's flags that the map interprets; the others belong to the host.
enum oxMapPointFlag : uint8_t {
    OX_MAP_POINT_LOCKED = 0x10,
    OX_MAP_POINT_FULL_DETAIL = 0x40,
    OX_MAP_POINT_FILL_MARK = 0x80
};

enum oxMapTerrainType : uint8_t {
    OX_TERRAIN_GRASS = 0,
    OX_TERRAIN_SAND = 1,
    OX_TERRAIN_ROCK = 2,
    OX_TERRAIN_PLATEAU = 3,
    OX_TERRAIN_SURROUND = 4
};

// One grid point.
struct _oxMapPoint {
    float height;     // map units: integer height x height scale
    float d2;         // roughness of the block centred here
    float morph;      // geomorph factor of that block
    oxCColour colour; // land colour (blue, green, red) and second-layer blend (alpha)
    oxCColour litColour;
    oxCVector3d normal;
    uint8_t leaf;
    uint8_t water; // nonzero in water
    uint8_t flags; // oxMapPointFlag and host bits
    uint8_t terrainType;
    uint8_t quadrantLayers[4];
    uint16_t vertexIndex;
    float minHeight; // lowest and highest height of the block centred here
    float maxHeight;

    // Every field zero except both colours (white, alpha 0) and the water flag.
    void reset(float h);
};

// The top face of a bridge deck node, in grid coordinates.
struct oxMapBridge {
    oxCPolygon3d deck;
    oxCNode* node = nullptr; // not owned
    oxCVector3d min;
    oxCVector3d max;
};

class oxCMap : public oxCNode, public oxCAnimator {
  public:
    oxCMap();
    ~oxCMap() override;
    // A map is never copied: a copy would share the point array and the lists.
    oxCMap(const oxCMap&) = delete;
    oxCMap& operator=(const oxCMap&) = delete;

    // The map's own script form joins here; until then both bases read and write the node block.
    bool readScript(oxCScript* script) override;
    bool writeScript(oxCScript* script) override;
    // Both bases have a dump: the node's writes the node and then the animator part.
    using oxCNode::dump;
    oxNodeType getNodeType() override { return OX_NODE_TYPE_MAP; }
    bool isAnimated() override { return false; }
    const char* getTypeString() override { return "map"; }
    // The terrain's level-of-detail update and render passes join here.
    void update() override;
    void render(oxCRenderContext* ctx) override;

    // ---- grid ---------------------------------------------------------------------------------
    int getGridDim() const { return grid_dim; }
    // Whether the level-of-detail data is current.
    bool isBuilt() const { return built; }
    // Wholesale height changes: rebuild and relight at the next update.
    void invalidate();
    // The next frame relights every point.
    void invalidateLighting() { lighting_stamp = -1; }

    float getHeightScale() const { return height_scale; }
    void setHeightScale(float s);

    bool is_valid_x(int x) const { return points && x >= 0 && x <= grid_dim; }
    bool is_valid_z(int z) const { return points && z >= 0 && z <= grid_dim; }
    bool is_valid_point(int x, int z) const { return is_valid_x(x) && is_valid_z(z); }
    // The record of a point; the coordinates must be valid.
    _oxMapPoint& getPoint(int x, int z) { return points[x + z * (grid_dim + 1)]; }
    // The stored height, 0 outside the grid.
    float getHeight(int x, int z) const;
    // Stores the height as given: no clamp, no lock test.
    void setHeight(int x, int z, float h);
    bool getPointWater(int x, int z) const;

    // ---- ground queries -------------------------------------------------------------------------
    // World height of the ground at world (x, z); with bridges a higher deck counts as ground.
    float getInterpolatedHeight(float x, float z, bool withBridges);
    oxCVector3d getInterpolatedNormal(float x, float z, bool withBridges);
    // World height of the water at the point (x, z) truncates to, or 0 without water there.
    float getInterpolatedWaterHeight(float x, float z);
    // True when the terrain does not block the segment between the two nodes' centres.
    bool lineOfSight(oxCNode* a, oxCNode* b);

    // ---- bridges --------------------------------------------------------------------------------
    // Rebuilds the deck list from the visible nodes of the scene that carry OX_NODE_BRIDGE.
    void createBridges();
    void destroyBridges();
    bool hasBridges() const { return bridges.count > 0; }
    int getNumBridges() const { return bridges.count; }
    // The height of the highest deck over world (x, z); height is left alone when there is none.
    bool getBridgeHeight(float x, float z, float& height);

  protected:
    // A fresh array of (n+1) x (n+1) reset points (none for n <= 0), then invalidate: the point
    // part of giving the map a grid dimension.
    void createPointsArray(int n);
    float get_interpolated_height(float gx, float gz) const;
    oxCVector3d get_interpolated_normal(float gx, float gz) const;
    bool testBoxIntersection(int x, int z, int size, const oxCVector3d& a,
                             const oxCVector3d& d) const;
    static bool rayBoxIntersection(const oxCVector3d& min, const oxCVector3d& max,
                                   const oxCVector3d& a, const oxCVector3d& d);
    bool testQuad2Intersection(int x, int z, const oxCVector3d& a, const oxCVector3d& d) const;

    uint32_t map_flags = 0;
    int grid_dim = 0;
    int play_area_x = 0;
    int play_area_z = 0;
    float height_scale = 0.02f;
    float water_level = 0.0f; // map units
    bool built = false;
    int lighting_stamp = -1;
    _oxMapPoint* points = nullptr;
    oxCList<oxMapBridge*> bridges;
};
