// oxCMap: the terrain node of a scene: a square height field of (N+1) x (N+1) grid points with
// per-point records; the ground queries the nodes and the game ask (height, normal, water,
// slope, decks, line of sight, the ray test); water basins and bridge decks; the marker layers
// with the territory borders and the minimap; details, paint textures and edit cursors; the
// level-of-detail preprocessing and the lighting of the points; its files (the map block, the
// height and colour images); the frame's level-of-detail mesh and the passes that draw it, with
// the shadows and details laid on it. A new map has no grid (N = 0): its readers answer as
// outside the grid and its writers do nothing until a grid exists.
#pragma once

#include "oxanimator.h"
#include "oxcolour.h"
#include "oxlist.h"
#include "oxmaptypes.h"
#include "oxmaterial.h"
#include "oxmatrix.h"
#include "oxnode.h"
#include "oxpolygon.h"
#include "oxscriptblock.h"
#include "oxvector.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class oxCDeviceTexture;
class oxCDeviceVertexBuffer;
class oxCImage;
class oxCLight;
class oxCRenderContext;
class oxCScript;
class oxCTexture;
class oxCViewport;

class oxCMap : public oxCNode, public oxCAnimator {
  public:
    // The largest grid dimension setGridDim accepts: the marker layers are textures of N x N.
    static constexpr int kMaxGridDim = 512;
    static constexpr int kLayerCount = 5;
    static constexpr int kMarkerLayerCount = 3;
    static constexpr int kFanStoreSize = 120000;
    static constexpr int kVertexBufferSize = 30000;

    oxCMap();
    ~oxCMap() override;
    // A map is never copied: a copy would share the point array and the lists.
    oxCMap(const oxCMap&) = delete;
    oxCMap& operator=(const oxCMap&) = delete;

    // The map block after its keyword; then, unless the scene keeps maps without images, a fresh
    // grid of the block's size takes the height and colour images named after the script.
    bool readScript(oxCScript* script) override;
    // The map block, the children's blocks, then the two images; false when any write failed.
    bool writeScript(oxCScript* script) override;
    // Both bases have a dump: the node's writes the node and then the animator part.
    using oxCNode::dump;
    oxNodeType getNodeType() override { return OX_NODE_TYPE_MAP; }
    bool isAnimated() override { return false; }
    const char* getTypeString() override { return "map"; }
    // With a grid: light lists, full preprocessing when not built, the marked sectors; then the
    // details, then the children unless hidden.
    void update() override;
    // The children, with the context of the last renderBegin (the given one before any).
    void render(oxCRenderContext* ctx) override;
    // The land mirrored in the water, through the scene's reflection matrix.
    void renderReflection(oxCRenderContext* ctx) override;
    // The ray against the surface over the rounded heights; the nearest hit over the walk.
    bool hitTest(const oxCVector3d& origin, const oxCVector3d& direction, int& face, int& edge,
                 int& part, float& distance, oxCVector3d& point, bool nearest) override;
    // x and z 0..N, y the root block's height range with the water level, plus the fog offset.
    const oxCBox3d& getOwnBoundingBox() override;
    // A child, a layer texture (0..4) or a detail uses it; the water companion does not count.
    bool usesTexture(oxCTexture* texture, bool withChildren) override;

    // ---- grid ---------------------------------------------------------------------------------
    int getGridDim() const { return grid_dim; }
    // n is 0 (no grid) or a power of two from 2 to kMaxGridDim; anything else is refused with a
    // message (false). With resample the old points are sampled onto the new grid, else the
    // grid is fresh. The tables (marker layers, territories) are made again.
    bool setGridDim(int n, bool resample);
    // Points per sector side: 8, or N on a grid smaller than that.
    int getSectorDim() const { return sector_edge; }
    // The z dimension for any nonzero axis, else the x dimension.
    int getPlayAreaDim(oxAxis axis) const { return axis ? play_area_z : play_area_x; }
    void setPlayAreaDim(int x, int z) {
        play_area_x = x;
        play_area_z = z;
    }
    // Wholesale height changes: rebuild and relight at the next update.
    void invalidate();
    // Whether the level-of-detail data is current.
    bool isBuilt() const { return built; }
    // Marks the sectors around the point for the next update's sector pass.
    void markUpdatedSector(int x, int z);
    void clear_sectors();

    // ---- points -------------------------------------------------------------------------------
    bool is_valid_x(int x) const { return points && x >= 0 && x <= grid_dim; }
    bool is_valid_z(int z) const { return points && z >= 0 && z <= grid_dim; }
    bool is_valid_point(int x, int z) const { return is_valid_x(x) && is_valid_z(z); }
    // The record of a point; the coordinates must be valid. A record handed out for writing may
    // have its height changed: the packed heights are made again from the records before the
    // next height query that uses them.
    _oxMapPoint& getPoint(int x, int z) {
        markHeightsStale();
        return pointRecord(x, z);
    }
    const _oxMapPoint& getPoint(int x, int z) const { return points[x + z * (grid_dim + 1)]; }

    // Readers answer their stated value outside the grid; writers do nothing there. The Q forms
    // take coordinates the caller keeps valid.
    float getHeight(int x, int z) const;
    // Stores the height as given: no clamp, no lock test, no sector mark.
    void setHeight(int x, int z, float h);
    float getd2(int x, int z) const;
    // The integer height, rounded.
    int getPointHeight(int x, int z) const;
    int getPointHeightQ(int x, int z) const;
    // Unless locked: h clamped to 0..1023, scaled, and the sectors marked.
    void setPointHeight(int x, int z, int h, bool unused = false);
    // Layer 0: the colour word; other layers opaque black.
    oxCColour getPointColour(int layer, int x, int z) const;
    oxCColour getPointColourQ(int layer, int x, int z) const;
    // Layer 0 only: blue, green and red, keeping the blend; marks the sectors.
    void setPointColour(int layer, int x, int z, const oxCColour& c);
    // Layer 1 only: the blend byte, clamped.
    void setPointBlend(int layer, int x, int z, int v);
    void addPointBlend(int layer, int x, int z, int v);
    int getPointBlendQ(int layer, int x, int z) const;
    bool getPointFlag(int x, int z, oxMapPointFlag f) const;
    bool getPointFlagQ(int x, int z, oxMapPointFlag f) const;
    void setPointFlag(int x, int z, oxMapPointFlag f);
    void clearPointFlag(int x, int z, oxMapPointFlag f);
    oxCVector3d getPointNormal(int x, int z) const;
    oxCVector3d getPointNormalQ(int x, int z) const;
    // Normals come from the heights only.
    void setPointNormalQ(int, int, const oxCVector3d&) {}
    // Surround (4) outside the grid.
    oxMapTerrainType getPointTerrainType(int x, int z) const;
    void setPointTerrainType(int x, int z, oxMapTerrainType t);
    bool getPointWater(int x, int z) const;
    bool getPointWaterQ(int x, int z) const;
    // Unless locked.
    void setPointWater(int x, int z, bool water);

    // Every point reset at height h x height scale; invalidates.
    void clearMap(int h);
    // The same for count records of an array, without invalidation.
    void clear_points_array(_oxMapPoint* array, int count, int h);
    // The four outermost rows and columns of every side flattened to 0; invalidates.
    void fixBorders();
    // The outermost width rows and columns set to h (map units); not invalidated.
    void add_border(int width, float h);

    // ---- flags, layers and settings -------------------------------------------------------------
    bool getFlag(oxMapFlag f) const { return (map_flags & f) != 0; }
    // Changing the checkerboard or the territory-border bit redraws the territories; changing
    // the contour bit relights.
    void setFlag(oxMapFlag f);
    void clearFlag(oxMapFlag f);
    // The layer's bit in all four bytes of the visibility word.
    void showLayer(oxMapLayerType layer, bool on);
    bool isLayerVisible(oxMapLayerType layer) const;
    uint32_t getLayerVisibility() const { return layer_visibility; }
    // Null for a layer outside 0..4.
    oxCTexture* getTexture(oxMapLayerType layer) const;
    oxCMaterial* getMaterial(oxMapLayerType layer);
    // For layer 2 a companion texture with "nr" before the file name's first '.' is made (and
    // the one made before deleted); for layers 3 and 4 the map's own overlays are replaced.
    void setTexture(oxMapLayerType layer, oxCTexture* texture);
    oxCTexture* getWaterCompanion() const { return layer_textures[5]; }

    float getHeightScale() const { return height_scale; }
    void setHeightScale(float s);
    int getTextureTiling() const { return texture_tiling; }
    void setTextureTiling(int t) { texture_tiling = t; }
    const oxCColour& getGridColour() const { return grid_colour; }
    void setGridColour(const oxCColour& c) { grid_colour = c; }
    float getMinimumGlobalRes() const { return min_global_res; }
    // Kept above 1 by the caller; invalidates.
    void setMinimumGlobalRes(float c);
    void setDesiredGlobalRes(float down, float level) {
        desired_res_down = down;
        desired_res_level = level;
    }
    void getDesiredGlobalRes(float& down, float& level) const {
        down = desired_res_down;
        level = desired_res_level;
    }
    int getDebugLevel() const { return debug_level; }
    void setDebugLevel(int level) { debug_level = level; }
    float getWaterLineD2() const { return water_line_d2; }
    float getBuildClipMin() const { return build_clip_min; }
    float getBuildClipMax() const { return build_clip_max; }
    // The fog layer material's diffuse colour.
    const oxCColour& getFogTint() const { return layer_materials[OX_MAP_LAYER_FOG].getColour(); }
    void setFogTint(const oxCColour& c) { layer_materials[OX_MAP_LAYER_FOG].setDiffuseColour(c); }
    float getFogOffset() const { return fog_offset; }
    void setFogOffset(float offset) { fog_offset = offset; }

    int getNumTerrainDefs() const { return terrain_defs.count; }
    // Null outside the list.
    const _oxMapTerrainDef* getTerrainDef(int i) const;

    // Kept in the interface; they do nothing, and the getters answer 0 or opaque black.
    void updateGrid() {}
    void updateGridSquare(int, int) {}
    void demoLayers() {}
    void globalSmooth() {}
    void endRender() {}
    void setWaterAmplitude(float) {}
    float getWaterAmplitude() const { return 0.0f; }
    void setReflectionDetail(int) {}
    int getReflectionDetail() const { return 0; }
    void setTile(int) {}
    int getTile() const { return 0; }
    void createMapShadows() {}
    void clearMapShadows() {}
    void removeMapShadow(oxCNode*) {}
    void setLayeredFogColour(const oxCColour&) {}
    void setLayeredFogBottomHeight(float) {}
    void setLayeredFogTopHeight(float) {}
    oxCColour getLayeredFogColour() const { return oxCColour(0, 0, 0, 255); }
    oxCColour getInterpolatedLayeredFogColour(const oxCVector3d&) const {
        return oxCColour(0, 0, 0, 255);
    }
    float getLayeredFogBottomHeight() const { return 0.0f; }
    float getLayeredFogTopHeight() const { return 0.0f; }

    // ---- terrain files
    // ----------------------------------------------------------------------------- The image names
    // of a script name: the lower-case text before its first ".oxs" (else
    // ".oxb", else ".qlv.map") with ".oxh" and ".oxc"; both empty when none of these occurs.
    void set_filename(const char* scriptName);
    const char* getHeightMapName() const { return height_map_name.c_str(); }
    const char* getColourMapName() const { return colour_map_name.c_str(); }
    // Every point takes its pixel, or the defaults of a missing image (flat at 0 without water;
    // white with blend 8) when the image cannot be read or is not (N+1) x (N+1); true when the
    // image was read. Nothing without a grid.
    bool loadHeightMap(const char* name);
    bool loadColourMap(const char* name);
    // The images of the points; false without a grid, a name, or when the write fails.
    bool saveHeightMap(const char* name);
    bool saveColourMap(const char* name);
    // Loaded by the next update.
    void loadNewHeightMap(const char* name);
    void loadNewColourMap(const char* name);
    // The older map block (keyword terrain), which kept heights and layers in the script.
    bool convertScript(oxCScript* script);
    // One layer block of it.
    bool convertLayerScript(int layer, oxCScript* script);

    // ---- drawing
    // ------------------------------------------------------------------------------------ Prepares
    // the frame: lighting, matrices, view test, the level-of-detail tree, its vertices and fans. A
    // hidden map, one without grid, camera or viewport, or one outside the view begins no frame,
    // and every pass below then draws nothing.
    void renderBegin(oxCRenderContext* ctx);
    void renderLand();
    void renderWater();
    // Lifts every vertex of the frame onto the fog surface, for the overlays; the land, water,
    // shadow and detail passes of the frame come first.
    void adjustForFogAndMarkers();
    void renderFogAndMarkers();
    // Ends the clip plane of the map's plane node, then draws the edit cursors.
    void renderEnd(oxCRenderContext* ctx);
    // The debug view of the level set, drawn over the top-left of the window.
    void renderDebugInfo();
    bool isFrameBegun() const { return begun_map == this; }
    // Water was among the layers of the fans stored this frame.
    bool isWaterOnScreen() const { return (water_on_screen & 4) != 0; }
    // The cursors over their cells, through the frame's context.
    void drawEditCursors();
    // How often a fan case occurred in the last frame built.
    static int getFanCaseCount(int fanCase) { return fan_case_counts[fanCase & 0xFF]; }

    // ---- shadows and details drawn on the map
    // ----------------------------------------------------- A shadow for this frame, next to the
    // shadows of its texture; renderShadows draws and drops them all.
    void recordShadow(oxCTexture* texture, const oxCVector3d& p0, const oxCVector3d& p1,
                      const oxCVector3d& p2, oxCLight* light, float opacity, float clipHeight);
    void deleteShadowRecord(oxCTexture* texture);
    void clearShadows();
    int getNumShadowRecords() const { return shadows.count; }
    const oxCMapShadowRecord* getShadowRecord(int i) const { return shadows[i]; }
    void renderShadows(oxCRenderContext* ctx);
    void renderShadowOnMap(oxCRenderContext* ctx, oxCMapShadowRecord* record);
    void renderDetails(oxCRenderContext* ctx);
    void renderDetailOnMap(oxCRenderContext* ctx, oxCMapDetailRecord* record);

    // ---- ground queries -------------------------------------------------------------------------
    // World height of the ground at world (x, z); with bridges a higher deck counts as ground.
    float getInterpolatedHeight(float x, float z, bool withBridges);
    // getInterpolatedHeight at each of count points (their x and z), bit for bit, into out; a
    // point at the x and z of the one four before it (a box's upper corner over its lower one,
    // as transformBox gives them) takes its answer.
    void getInterpolatedHeights(const oxCVector3d* at, int count, bool withBridges, float* out);
    // getInterpolatedHeights at a box's eight corners (transformBox's order), but for an upper
    // corner that the ground's slope proves to stand no less high over the ground than the
    // corner under it: the least clearance is never its own, so it is left out. Bit i of the
    // answer is set when corner i's height is in out.
    unsigned getCornerHeights(const oxCVector3d (&at)[8], bool withBridges, float (&out)[8]);
    oxCVector3d getInterpolatedNormal(float x, float z, bool withBridges);
    // A normal given before and where it came from: a triangle of the grid at the map's heights
    // then. A node on the move stays on one triangle for many asks.
    struct NormalMemo {
        uint64_t serial = 0, heights = 0;
        int cx = -1, cz = -1;
        bool upper = false;
        oxCVector3d normal;
    };
    // getInterpolatedNormal, bit for bit: the memo's normal when it came from the same triangle
    // of this map at the same heights, else worked out and kept there.
    oxCVector3d getInterpolatedNormal(float x, float z, bool withBridges, NormalMemo& memo);
    // World height of the water at the point (x, z) truncates to, or 0 without water there.
    float getInterpolatedWaterHeight(float x, float z);
    // Slope of cell (x, z) in degrees from its steepest edge; 0 outside the grid.
    float getGradient(int x, int z) const;
    // True when the terrain does not block the segment between the two nodes' centres.
    bool lineOfSight(oxCNode* a, oxCNode* b);
    // The same answer from a's world centre (getGlobalCentre(true)) as given, for a node a other
    // than b: a spotter asking of many nodes finds its own centre once.
    bool lineOfSightFrom(const oxCVector3d& from, oxCNode* b);
    // While a sight pass holds (between begin and end), a segment asked again, in either
    // direction and bit for bit the same, is answered as it was first: the caller promises that
    // no height changes in between. The answers outlive the pass while no height or height range
    // changes (a standing unit asks the same segments frame after frame). With verify, each such
    // answer is worked out again and a difference counted (sightMemoDifferences), for the
    // checking builds.
    void beginSightMemo(bool verify);
    void endSightMemo();
    int64_t sightMemoDifferences() const { return sight_memo_differences; }

    // ---- water and bridges ----------------------------------------------------------------------
    // Water level in height units; invalidates.
    void setWaterHeight(int h);
    int getWaterHeight() const;
    float getWaterLevel() const { return water_level; }
    int getPointWaterHeight(int x, int z) const;
    // The point is in water when h is above the water level.
    void setPointWaterHeight(int x, int z, int h);
    // Floods the basin of cell (x, z): everything joined to it below the water level.
    void addWater(int x, int z);
    void removeWater(int x, int z);
    // Rebuilds the deck list from the visible nodes of the scene that carry OX_NODE_BRIDGE.
    void createBridges();
    void destroyBridges();
    bool hasBridges() const { return bridges.count > 0; }
    // No two maps of a run share a serial: with the count of height changes it tells whether
    // an answer worked out from the heights earlier still holds.
    uint64_t getSerial() const { return serial; }
    uint64_t getHeightChanges() const { return height_changes; }
    int getNumBridges() const { return bridges.count; }
    // The height of the highest deck over world (x, z); height is left alone when there is none.
    bool getBridgeHeight(float x, float z, float& height);
    // Whether p lies on a deck rather than on the ground below it.
    bool isOnBridge(const oxCVector3d& p);

    // ---- marker layers, territories, minimap --------------------------------------------------
    // Marker operations do nothing without a grid or while the render context that made the
    // marker images is not the active one.
    void clearMarkerLayer(oxMapMarkerType m);
    void setMarkerPixel(oxMapMarkerType m, int x, int z, const oxCColour& c);
    oxCColour getMarkerPixel(oxMapMarkerType m, int x, int z);
    void lockMarkerLayer();
    void unlockMarkerLayer();
    bool isMarkerLayerLocked() const { return locked_marker != nullptr; }
    void showMarkerLayer(oxMapMarkerType m, bool shown);
    bool isMarkerActive(oxMapMarkerType m) const;
    void updateMarkerPixel(int x, int z);
    void updateMarkerLayer();

    void clearTerritories();
    void addTerritory(int x, int z, int width, int depth, int team, uint8_t edges);
    void changeTerritoryTeam(int i, int team, uint8_t edges);
    int getNumTerritories() const { return territories.count; }
    // Null outside 0..count-1.
    const oxMapTerritory* getTerritory(int i) const {
        return i >= 0 && i < territories.count ? territories[i] : nullptr;
    }
    // Redraws the borders into marker layer 0 when they changed since the last drawing.
    void updateTerritories();

    // The scene's "minimap" texture (made and registered when the scene has none), drawn when
    // just made or when regenerate is set. Null without a scene.
    oxCTexture* getMiniMap(bool regenerate);

    // ---- details, paint textures, edit cursors ------------------------------------------------
    static bool detailsOn;
    // Null for a null texture or while details are off. Records of one texture stay together.
    oxCMapDetailRecord* addDetail(oxDetailType type, oxCTexture* texture,
                                  const oxCVector3d& corner0, const oxCVector3d& corner1,
                                  const oxCVector3d& corner2, float opacity);
    // The square of half-side size around centre, turned by angle degrees.
    oxCMapDetailRecord* addDetail(oxDetailType type, oxCTexture* texture, const oxCVector3d& centre,
                                  float size, float angle, float opacity);
    int getNumDetails() const { return details.count; }
    oxCMapDetailRecord* getDetail(int i) const { return details[i]; }
    // The last detail whose centre lies within 1.5 times its centre-to-corner distance of (x, z).
    oxCMapDetailRecord* findDetail(float x, float z) const;
    // Removes every occurrence, then deletes the record.
    void removeDetail(oxCMapDetailRecord* d);
    void clearDetails();
    // Drops the timed details whose fade has ended.
    void updateDetails();
    oxCMapDetailOptions& getDetailOptions() { return detail_options; }
    void defaultDetailOptions() { detail_options = oxCMapDetailOptions(); }
    // The details block after its keyword; writing writes the keyword and the permanent details.
    bool readDetailScript(oxCScript* script);
    bool readDetail(oxCScript* script);
    bool writeDetailScript(oxCScript* script);
    bool writeDetail(oxCScript* script, oxCMapDetailRecord* d);

    oxCMapMultiTexture* addMultiTexture();
    oxCMapMultiTexture* addMultiTexture(const oxCColour& c1, const oxCColour& c2, float blend,
                                        float spread);
    void removeMultiTexture(int i);
    void clearMultiTextures();
    // The eight default paint textures.
    void demoMultiTextures();
    int getNumMultiTextures() const { return multi_textures.count; }
    oxCMapMultiTexture* getMultiTexture(int i) const { return multi_textures[i]; }
    int getCurrentMultiTexture() const { return current_multi_texture; }
    void setCurrentMultiTexture(int i) { current_multi_texture = i; }
    // Mixes the current paint texture into the point by amount (0..1).
    void paintMultiTexture(int x, int z, float amount);

    // A cursor 0..15 over a cell inside the grid; anything else is ignored.
    void addEditCursor(int x, int z, int cursor);
    void clearEditCursors();

    // ---- lighting
    // --------------------------------------------------------------------------------- The next
    // frame relights every point.
    void invalidateLighting() { lighting_stamp = -1; }
    // The relight rule of each frame: with the map node's light list, relights every point when
    // the number of lights changed since the last lighting or a light reports a change.
    void checkLighting();
    // The factors as colours (x 255, alpha 255); setting one relights.
    oxCColour getAmbient() const;
    void setAmbient(const oxCColour& c);
    oxCColour getDiffuse() const;
    void setDiffuse(const oxCColour& c);
    // Heights low..high (integer units) coloured from low to high colour while the contour
    // flag is set; high must be above low.
    void setContourParameters(int low, int high, const oxCColour& lowColour,
                              const oxCColour& highColour);

    // ---- level of detail ------------------------------------------------------------------------
    // Full preprocessing: fan table, roughness, propagation, layer masks, height bounds, normals.
    void preprocess();
    // The marked sectors only, with the whole map's larger blocks.
    void preprocess_sectors();
    // The fan case of each key of refined children and neighbours.
    static void generate_fans();
    static int getFanCase(int key) { return fan_table[key & 0xFF]; }

  protected:
    // A vertex of the frame as the vertex buffer holds it (the layout of the driver's buffer).
    struct FrameVertex {
        float x, y, z;
        uint32_t colour; // ARGB
        float u, v;
    };

    // A fresh array of (n+1) x (n+1) reset points (none for n <= 0), then invalidate: the point
    // part of giving the map a grid dimension.
    void createPointsArray(int n);
    // Tables released, a fresh grid of dimension n (n checked by the caller), tables made again.
    void makeFreshGrid(int n);
    void resamplePoints(int m);
    void createTables();
    void releaseTables();

    // The map's own writable access to a record: every height it writes keeps the packed
    // heights in step (keepHeight) or marks them stale.
    _oxMapPoint& pointRecord(int x, int z) { return points[x + z * (grid_dim + 1)]; }
    const _oxMapPoint& pointRecord(int x, int z) const { return getPoint(x, z); }
    // The point's packed height follows its record's (nothing while the packed heights are stale).
    void keepHeight(int x, int z);
    // The lowest and highest height of the block centred at a point.
    struct heightRange {
        float low, high;
    };
    // The point's packed height range follows its record's (nothing while they are stale).
    void keepRange(int x, int z);
    // Every writer of a height or height range goes through keepHeight, keepRange or this: the
    // sight answers kept are dropped at the next pass.
    void markHeightsStale() {
        heights_stale = true;
        ++height_changes;
    }
    // The packed heights and height ranges made again from the records, when they are stale.
    void refreshHeights();
    // A bound widened to take in d, a NaN as an infinity.
    static void widen(float& bound, float d);
    // The bounds widened to take in the point's packed height and its steps to its neighbours.
    void widenBounds(int x, int z);
    // The block's lowest and highest heights: the packed range while in step, else the record's.
    heightRange blockRange(int x, int z) const {
        if (!heights_stale)
            return packed_ranges[size_t(x) + size_t(z) * size_t(grid_dim + 1)];
        const _oxMapPoint& p = pointRecord(x, z);
        return {p.minHeight, p.maxHeight};
    }

    struct CellSample;
    // Reads the packed heights while they are in step with the records, else the records.
    bool sampleCell(float gx, float gz, CellSample& c) const;
    // getInterpolatedHeight's answer after refreshHeights.
    float groundHeight(float x, float z, bool withBridges);
    float get_interpolated_height(float gx, float gz) const;
    oxCVector3d get_interpolated_normal(float gx, float gz) const;
    // The line of sight's segment a .. a + d, its length (the same at every box) and its own
    // box widened by a margin (kSightMargin and a part of the magnitudes involved).
    struct sightSegment {
        oxCVector3d a, d;
        float length;
        oxCVector3d low, high;
    };
    // Far beyond the rounding of the box test in map units and heights of a map.
    static constexpr float kSightMargin = 0.01f;
    // The descent of the block quad tree on one segment: its boxes' tests.
    struct sightDescent;
    bool testBoxIntersection(int x, int z, int size, const sightSegment& segment) const;
    static bool rayBoxIntersection(const oxCVector3d& min, const oxCVector3d& max,
                                   const oxCVector3d& a, const oxCVector3d& d, float length);
    bool testQuad2Intersection(int x, int z, const oxCVector3d& a, const oxCVector3d& d) const;
    // The frames of the eight triangles of the block of two cells a side round (x, z), made
    // from the centre and the ring given, kept while the block's heights stay as they were;
    // null for a block outside the grid's blocks.
    const oxCPolygon3d::triangleFrame* sightFrames(int x, int z, const oxCVector3d& centre,
                                                   const oxCVector3d (&ring)[8]) const;

    // The line of sight's triangle frames, a block of two cells a side each (the blocks of the
    // descent's last level, centred on odd points), with the heights they were made from.
    struct sightBlock {
        bool made = false;
        float heights[9] = {};
        oxCPolygon3d::triangleFrame frames[8];
    };
    mutable std::vector<sightBlock> sightBlocks;

    // The sight passes' answers: a cache of two-slot buckets, a cache line each, on the segment's
    // two ends (in the descent's order), sized to the asks of a pass rather than to every answer
    // added (half the asks are of units that move, whose segments are never asked again), and
    // never swept whole. A slot bears the stamp of the last pass that asked it; one stamped before
    // sight_memo_from (a height changed since) holds nothing. A new answer takes the slot let go
    // or not asked for two passes, else the one only added over one asked again, else the older;
    // with both asked again lately it is not kept.
    struct sightMemoSlot {
        uint32_t ends[6];
        uint32_t stamp = 0;
        bool clear = false;
        // Asked again since it was added.
        bool again = false;
    };
    struct alignas(64) sightMemoBucket {
        sightMemoSlot slots[2];
    };
    // The descent on a segment already in the fixed order.
    bool sightClear(const oxCVector3d& pa, const oxCVector3d& pb) const;
    // The slot holding the answer for the ends (found), else the one a new answer takes, or null
    // when it is not to be kept.
    sightMemoSlot* findSightMemoSlot(const uint32_t (&ends)[6], bool& found);
    // The table made again at the size given, with the answers of the last three passes.
    void resizeSightMemo(size_t buckets);
    static constexpr size_t kSightMemoBuckets = size_t(1) << 16; // the largest, 4 MB
    static constexpr size_t kSightMemoLeastBuckets = 512;
    std::vector<sightMemoBucket> sight_memo;
    // The asks of the pass under way.
    size_t sight_memo_asks = 0;
    uint32_t sight_memo_stamp = 0;
    uint32_t sight_memo_from = 1;
    // height_changes when the answers that stand were begun.
    uint64_t sight_memo_heights = 0;
    bool sight_memo_on = false;
    bool sight_memo_verify = false;
    int64_t sight_memo_differences = 0;

    void clearFillMarks();
    // The basin fill from cell (x, z), storing the water flag given.
    void fillBasin(int x, int z, bool water);
    void add_water_recursive(int x, int z) { fillBasin(x, z, true); }
    void remove_water_recursive(int x, int z) { fillBasin(x, z, false); }

    // Whether the marker images and the marker texture exist and their context is active.
    bool markersUsable() const;
    oxCColour composeMarkerTexel(int x, int z);
    void addDefaultTerritories();
    void drawMiniMap(oxCTexture* texture);

    float evaluate_d2(int x, int z, int b) const;
    void evaluate_d2_range(int x0, int z0, int x1, int z1, int b);
    void propagate_d2_range(int x0, int z0, int x1, int z1, int b);
    uint8_t calculateLayering(const _oxMapPoint& p1, const _oxMapPoint& p2, const _oxMapPoint& p3,
                              const _oxMapPoint& p4) const;
    void propagate_layers_range(int x0, int z0, int x1, int z1, int b);
    void propagate_bounds_range(int x0, int z0, int x1, int z1, int b);

    void update_point_normal(int x, int z);
    void update_normals();
    void update_point_lighting(int x, int z);
    void update_lighting();

    // The point's height in map units, 0 outside the grid.
    float heightOrZero(int x, int z) const { return getHeight(x, z); }
    // A float height in integer units, rounded as getPointHeight rounds.
    int heightUnits(float h) const;

    // Files.
    void applyHeightPixel(_oxMapPoint& p, const oxCColour& pixel);
    void fillOlderRows(int lastRow);
    // A paint-texture record of n integers (the first 1) and two floats; the first of a block
    // replaces the default paint textures.
    oxCMapMultiTexture* readPaintRecord(oxCScript* script, int* ints, int n, float* floats,
                                        bool& first, bool& ok);
    // The entries both map blocks read alike (height scale, water height, options); older: the
    // older block's options.
    oxblock::Entry readSharedEntry(oxCScript* script, int keyword, bool older);

    // The frame: the context it was begun on is still the one objects live on.
    bool frameContextAlive() const;
    void releaseFrameObjects();
    void setup_materials();
    // The distance tables, the vertical term and the desired resolution, with the distance
    // factor of the camera's field of view times coarsening.
    void computeViewingValues(float coarsening);
    void init_tree();
    void build_tree();
    void build_subtree_recursive(int x, int z, int b);
    void render_tree();
    void render_subtree_recursive(int x, int z, int b, uint16_t vA, uint16_t vB, uint16_t vC,
                                  uint16_t vD);
    // A new vertex index for the point, -1 when it has one this frame, -2 when none is left.
    int claimVertex(int x, int z);
    uint16_t fillVert(int x, int z);
    uint16_t fillVertInterpolated(int x, int z, uint16_t vA, uint16_t vB, float blend);
    void writeVertex(int i, int x, int z, float y, float red, float green, float blue, float alpha);
    // -1 outside the view, 0 not tested, 1 visible with the clipping state pushed.
    int clip_quad_build(int x, int z, int b);
    int clip_quad(int x, int z, int b);
    int clipBlock(const oxCVector3d& least, const oxCVector3d& greatest);
    // Appends a fan of n vertices unless its layer mask is 0; its position in the store, or -1.
    int store_fan(int mask, int n, const uint16_t* indices);
    void mark_coverage(int x, int z, int w, int h, int fan);
    // Every stored fan whose layer mask shares a bit with layers, batched on the frame's buffer;
    // with switchClipping the context's clipping follows each fan's clip bit, from clipping
    // (kept for a following batch). started runs once the batch has begun.
    void batchFans(uint8_t layers, bool switchClipping, bool& clipping,
                   const std::function<void()>& started);
    void batchFans(uint8_t layers, bool switchClipping);
    // The viewport's world matrix for the overlays: identity at unit scale, else the land matrix.
    void setOverlayWorldMatrix();
    // The camera in grid units (its world position divided by the map node's scale).
    bool cameraInGrid(oxCVector3d& out);
    // One shadow or detail: fade, texture, and the frame's triangles under it. colouring: 0
    // white, 1 red, 2 the terrain's; a clip height other than 0 keeps what lies above it dry.
    void drawOnMap(const oxCVector3d& c0, const oxCVector3d& c1, const oxCVector3d& c2,
                   float opacity, int colouring, oxCTexture* texture, bool selectAlways,
                   float clipHeight);
    void drawDebugView(oxCImage* image, int level);
    void drawDebugTree(oxCImage* image, int x, int z, int b);
    void drawDebugVisibility(oxCImage* image, int x, int z, int b);

    uint32_t map_flags = 0;
    int grid_dim = 0;
    int play_area_x = 0;
    int play_area_z = 0;
    float height_scale = 0.02f;
    float water_level = 0.0f; // map units
    float fog_offset = 0.0f;
    float water_line_d2 = 1.0f;
    int texture_tiling = 8;
    bool built = false;
    int lighting_stamp = -1;
    _oxMapPoint* points = nullptr;
    // Every point's height, row by row as the records: the height queries of ground placement
    // read 4 bytes a point here instead of a 52-byte record. Equal to the records' heights
    // whenever heights_stale is false.
    std::vector<float> packed_heights;
    // Every point's lowest and highest height of the block centred there, laid out as the
    // heights: the line of sight's descent reads 8 bytes a block here. Equal to the records'
    // whenever heights_stale is false.
    std::vector<heightRange> packed_ranges;
    bool heights_stale = true;
    // While heights_stale is false no packed height's size exceeds height_bound, nor any step
    // between two neighbours along x or z step_bound: made with the packed heights and widened
    // as a height is kept (never narrowed, so a bound and no more).
    float height_bound = 0.0f, step_bound = 0.0f;
    // Counts every change of a height or height range (keepHeight, keepRange, markHeightsStale).
    uint64_t height_changes = 0;
    const uint64_t serial;

    int sector_edge = 8;
    int sectors_per_side = 0;
    std::unique_ptr<uint8_t[]> sector_marks;
    // Storage the renderer fills each frame.
    std::unique_ptr<uint8_t[]> visited;
    std::unique_ptr<int32_t[]> coverage;
    std::unique_ptr<float[]> distance_x;
    std::unique_ptr<float[]> distance_z;
    std::unique_ptr<uint16_t[]> fan_store;

    oxCList<const _oxMapTerrainDef*> terrain_defs;
    float build_clip_min = 0.0f;
    float build_clip_max = 1023.0f * 0.02f;
    float min_global_res = 2.0f;
    float desired_res_down = 12.0f;
    float desired_res_level = 8.0f;
    int debug_level = 0;
    uint32_t layer_visibility = 0x07070707u;
    oxCMaterial layer_materials[kLayerCount];
    // Per layer; the sixth is the water companion, owned by the map.
    oxCTexture* layer_textures[kLayerCount + 1] = {};
    // The fog and marker overlays the tables made (owned), whatever the layers show now.
    oxCTexture* fog_texture = nullptr;
    oxCTexture* marker_texture = nullptr;
    oxCColour grid_colour{0xFFFFFFFFu};

    oxCList<oxCMapMultiTexture*> multi_textures;
    int current_multi_texture = 0;
    float noise[3][8][8] = {};
    float ambient[3] = {0.2f, 0.2f, 0.2f};
    float diffuse[3] = {0.8f, 0.8f, 0.8f};

    oxCList<oxMapBridge*> bridges;
    oxCTexture* minimap = nullptr; // the scene's
    oxCList<oxMapTerritory*> territories;
    bool territories_drawn = false;
    int contour_low = 0;
    int contour_high = 255;
    oxCColour contour_low_colour{0, 0, 0, 255};
    oxCColour contour_high_colour{255, 255, 255, 255};

    // The render context the marker images were made on; they are used and destroyed only while
    // it is the active one (a closed driver has destroyed them itself).
    oxCRenderContext* table_context = nullptr;
    oxCImage* marker_images[kMarkerLayerCount] = {};
    bool marker_shown[kMarkerLayerCount] = {};
    oxCDeviceTexture* locked_marker = nullptr;
    void* locked_marker_pixels = nullptr;

    oxCTexture* cursor_texture = nullptr;
    oxCList<oxMapEditCursor*> edit_cursors;
    oxCList<oxCMapDetailRecord*> details;
    oxCMapDetailOptions detail_options;

    std::string height_map_name;
    std::string colour_map_name;
    std::string pending_height_map;
    std::string pending_colour_map;

    // The frame, from one renderBegin to the next. Objects made on a context are used and
    // destroyed only while it is the active one (a closed driver destroyed them itself).
    oxCRenderContext* frame_context = nullptr;
    oxCViewport* frame_viewport = nullptr;
    oxCDeviceVertexBuffer* vertex_buffer = nullptr;
    oxCRenderContext* buffer_context = nullptr;
    std::unique_ptr<FrameVertex[]> frame_vertices;
    int vertex_count = 0;
    int fan_write = 0;
    // The frame did not fit the vertex buffer or the fan store: it is built again coarser.
    bool frame_overflow = false;
    // Last resort of coarsening: only the root block is refined.
    bool root_only = false;
    uint8_t water_on_screen = 0;
    float texture_scale = 0.0f;
    oxCVector3d camera_grid;
    float distance_factor = 0.0f;
    float distance_y = 0.0f;
    float desired_res = 0.0f;
    oxCMatrix4d land_matrix;
    oxCMatrix4d water_matrix;
    oxCMatrix4d reflection_matrix;
    oxCImage* debug_image = nullptr;
    oxCRenderContext* debug_context = nullptr;

    oxCList<oxCMapShadowRecord*> shadows;
    oxCVector3d camera_position; // grid units, for the overlays' distance fade
    // Per fan-store position, the overlay record that last drew the fan.
    std::unique_ptr<uint32_t[]> fan_stamps;
    uint32_t fan_stamp = 0;

    static int fan_table[256];
    static int fan_case_counts[256];
    // The map whose frame has begun; at most one at a time.
    static oxCMap* begun_map;
};
