// The terrain's records and enumerations: the grid point, the point and map flags, the layers,
// terrain and marker kinds, and the small records the map keeps in its lists (bridge decks,
// territories, details and their options, paint textures, edit cursors, terrain definitions).
#pragma once

#include "oxcolour.h"
#include "oxpolygon.h"
#include "oxvector.h"

#include <cstdint>

class oxCLight;
class oxCNode;
class oxCTexture;

// Bits of a point's flags that the map interprets; the others belong to the host.
enum oxMapPointFlag : uint8_t {
    OX_MAP_POINT_LOCKED = 0x10,
    OX_MAP_POINT_FULL_DETAIL = 0x40,
    OX_MAP_POINT_FILL_MARK = 0x80
};

// Bits of the map's flag word. 1, 4, 0x10, 0x400 and 0x800 are kept for the host and older
// scripts; the map gives them no meaning.
enum oxMapFlag : uint32_t {
    OX_MAP_OPTION_SIXTEEN = 0x1,
    OX_MAP_WIREFRAME = 0x2,
    OX_MAP_OPTION_TWO = 0x4,
    OX_MAP_REFLECTION = 0x8,
    OX_MAP_LIGHT = 0x10,
    OX_MAP_CHECKERBOARD = 0x20,
    OX_MAP_OPTION_TEN = 0x400,
    OX_MAP_OPTION_ELEVEN = 0x800,
    OX_MAP_CONTOURS = 0x10000,
    OX_MAP_TERRITORY_BORDERS = 0x20000
};

enum oxMapLayerType : int {
    OX_MAP_LAYER_LAND = 0,
    OX_MAP_LAYER_LAND2 = 1,
    OX_MAP_LAYER_WATER = 2,
    OX_MAP_LAYER_FOG = 3,
    OX_MAP_LAYER_MARKERS = 4
};

enum oxMapTerrainType : uint8_t {
    OX_TERRAIN_GRASS = 0,
    OX_TERRAIN_SAND = 1,
    OX_TERRAIN_ROCK = 2,
    OX_TERRAIN_PLATEAU = 3,
    OX_TERRAIN_SURROUND = 4
};

enum oxMapMarkerType : int { OX_MAP_MARKER_0 = 0, OX_MAP_MARKER_1 = 1, OX_MAP_MARKER_2 = 2 };

enum oxDetailType : int { OX_DETAIL_PERMANENT = 0, OX_DETAIL_TIMED = 1 };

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
    uint8_t quadrantLayers[4]; // (x-, z-), (x+, z-), (x-, z+), (x+, z+)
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

// A territory whose borders are drawn into marker layer 0.
struct oxMapTerritory {
    int x = 0; // first column and row, size in cells
    int z = 0;
    int width = 0;
    int depth = 0;
    int team = 0;      // team palette index; the host uses 8 for no owner
    uint8_t edges = 0; // 1 row z + depth - 1, 2 row z, 4 column x + width - 1, 8 column x
};

// A decal laid on the terrain.
struct oxCMapDetailRecord {
    oxCTexture* texture = nullptr; // not owned
    oxCVector3d corner0;           // world coordinates
    oxCVector3d corner1;           // along the first edge from corner0
    oxCVector3d corner2;           // along the second edge; corner3 = corner1 + corner2 - corner0
    float opacity = 1.0f;
    bool selected = false;
    oxDetailType type = OX_DETAIL_PERMANENT;
    float createdAt = 0.0f; // animation time a timed detail was made
};

// A shadow laid on the terrain for one frame: the texture spans the parallelogram p0, p1, p2
// (texture corners (0, 0), (1, 0) and (0, 1)), in world coordinates.
struct oxCMapShadowRecord {
    oxCTexture* texture = nullptr; // not owned
    oxCVector3d p0;
    oxCVector3d p1;
    oxCVector3d p2;
    oxCLight* light = nullptr; // not owned; kept with the record, not used for drawing
    float opacity = 1.0f;
    float clipHeight = 0.0f; // only terrain at or below it receives the shadow; 0 for none
};

struct oxCMapDetailOptions {
    bool distanceFade = true;
    float fadeStart = 30.0f;
    float fadeEnd = 50.0f;
    int backValue = 50;
    int frontValue = 50;
    float fadeDelay = 4.0f;
    float fadeDuration = 1.0f;
};

// A colour pair that painting mixes onto grid points with the map's fixed noise.
struct oxCMapMultiTexture {
    oxCColour colour1;
    oxCColour colour2;
    float blend = 0.0f;
    float spread = 0.0f;
};

// One cursor image of the cursor atlas over one cell.
struct oxMapEditCursor {
    int x = 0;
    int z = 0;
    int cursor = 0; // 0..15
};

// A terrain definition the map hands out to the host; the map reads none of its values.
struct _oxMapTerrainDef {
    char name[32];
    uint8_t flag;
    int32_t number;
    float weight;
    float table[5][5];
    float spread;
};
