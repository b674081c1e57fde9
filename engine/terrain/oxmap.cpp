// oxCMap: construction and destruction, the grid and its tables, the point accessors, bulk
// height edits, flags, layers and settings, and the node update.
#include "oxmap.h"

#include "oxcoreerror.h"
#include "oxdevicetexture.h"
#include "oximage.h"
#include "oxmapnumbers.h"
#include "oxrandom.h"
#include "oxrenderdevice.h"
#include "oxscene.h"
#include "oxtexture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <new>

namespace {

// Keeps the terrain's grid as one row-major array of (n+1) by (n+1) points, together with the
// tables and textures sized to it. A change of grid releases the old tables, replaces the points
// and then makes new tables, in that order. Single height edits write the point, mirror it into
// the packed heights and may mark sectors. Edits of the whole grid declare the packed copies stale
// and invalidate the map instead. The node update then runs a full preprocessing if the map is not
// built, and the sector pass in either case.
std::atomic<uint64_t> next_serial{1};

// The kernel the four ground definitions share; the map hands it out and never reads it.
#define OX_TERRAIN_KERNEL                                                                          \
    {                                                                                              \
        {0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.1f, 0.5f, 0.1f, 0.0f},                            \
            {0.0f, 0.5f, 1.0f, 0.5f, 0.0f}, {0.0f, 0.1f, 0.5f, 0.1f, 0.0f}, {                      \
            0.0f, 0.0f, 0.0f, 0.0f, 0.0f                                                           \
        }                                                                                          \
    }

const _oxMapTerrainDef kTerrainDefs[5] = {
    {"Grass", 1, 0, 1.0f, OX_TERRAIN_KERNEL, 3.4f},
    {"Sand", 1, 0, 1.0f, OX_TERRAIN_KERNEL, 3.4f},
    {"Rock", 1, 0, 1.0f, OX_TERRAIN_KERNEL, 3.4f},
    {"Plateau", 1, 0, 1.0f, OX_TERRAIN_KERNEL, 3.4f},
    {"Surround", 0, 0, 0.0f, {}, 1.0f},
};

#undef OX_TERRAIN_KERNEL

bool isGridDim(int n) {
    // Zero stands for no grid. A power of two shares no bit with the number below it: 64 & 63 is
    // 0, while 96 & 95 is 64 and is refused. The lower limit of 2 keeps out 1, which would pass
    // the bit test.
    return n == 0 || (n >= 2 && n <= oxCMap::kMaxGridDim && (n & (n - 1)) == 0);
}

// A zeroed array, or null when it cannot be allocated.
template <class T> std::unique_ptr<T[]> zeroed(size_t n) {
    // The empty parentheses are what zero the elements; without them numbers would start with
    // indeterminate values.
    return std::unique_ptr<T[]>(new (std::nothrow) T[n]());
}

// A texture named as the map names its overlays, holding the image (one made through ctx of
// the format and side, every pixel transparent black); the image is destroyed again.
oxCTexture* overlayTexture(oxCRenderContext* ctx, const char* name, oxImagePixelFormat format,
                           int side) {
    oxCImage* image = ctx->createImage(oxCName());
    if (!image)
        return nullptr;
    image->convert(format, nullptr);
    image->setSize(side, side);
    image->fill(oxCColour(0, 0, 0, 0));
    oxCTexture* texture = new (std::nothrow) oxCTexture; // as oxCScene::createTexture makes them
    if (texture) {
        texture->getName().setString(name);
        texture->load(image, false);
    }
    // The image goes back to the context that made it whether or not the texture could be
    // allocated, so a failed allocation returns null without leaking it.
    ctx->destroyImage(image);
    return texture;
}

} // namespace

bool oxCMap::detailsOn = true;
// Shared by all maps, so a map that drops its tables has to clear it if it points to itself.
oxCMap* oxCMap::begun_map = nullptr;
int oxCMap::fan_case_counts[256];

void _oxMapPoint::reset(float h) {
    height = h;
    d2 = 0.0f;
    morph = 0.0f;
    // The alpha of this colour is the blend of the second land layer, so a fresh point is white
    // with none of that layer showing.
    colour = oxCColour(255, 255, 255, 0);
    litColour = oxCColour(255, 255, 255, 0);
    normal = oxCVector3d();
    leaf = 0;
    // A fresh point counts as water until setPointWater turns it off, so code that fills a new
    // grid has to clear this itself where it wants dry land.
    water = 1;
    flags = 0;
    terrainType = 0;
    for (uint8_t& q : quadrantLayers)
        q = 0;
    vertexIndex = 0;
    minHeight = 0.0f;
    maxHeight = 0.0f;
}

// ---- construction -------------------------------------------------------------------------------

oxCMap::oxCMap() : serial(next_serial.fetch_add(1, std::memory_order_relaxed)) {
    options |= OX_NODE_LOCK_TRANSLATION | OX_NODE_LOCK_ROTATION;
    fan_store = zeroed<uint16_t>(kFanStoreSize);
    demoMultiTextures();
    // The painting noise is the same on every machine and in every map.
    oxCRandom random;
    // The draws fill the noise table by table and row by row. An extra draw before or between them
    // would shift every later value and change how the painting looks.
    random.setSeed(123);
    for (auto& table : noise)
        for (auto& row : table)
            for (float& v : row)
                v = random.get(1.0f);
    // Only the addresses of the static definitions are stored; they outlive every map and are not
    // the map's to delete.
    for (const _oxMapTerrainDef& def : kTerrainDefs)
        terrain_defs.add(&def);
    cursor_texture = new (std::nothrow) oxCTexture;
    if (cursor_texture) {
        cursor_texture->getName().setString("_mapcursor");
        cursor_texture->setFilename("fennelcursors.tga");
    }
    defaultDetailOptions();
    invalidateBoundingBox(true);
}

oxCMap::~oxCMap() {
    deleteChildren();
    clearShadows();
    releaseFrameObjects();
    clearDetails();
    clearEditCursors();
    delete cursor_texture;
    clearMultiTextures();
    destroyBridges();
    releaseTables();
    delete[] points;
    // By now releaseTables has taken its own fog and marker textures out of the layer slots, so
    // this delete cannot free one of them a second time.
    delete layer_textures[5];
}

void oxCMap::update() {
    // Images asked for since the last update.
    if (!pending_height_map.empty()) {
        // Loaded ahead of the preprocessing below, so that the new heights are taken in by this
        // same update. The name is cleared whatever the result, so a failed load is not tried
        // again each frame.
        loadHeightMap(pending_height_map.c_str());
        pending_height_map.clear();
    }
    if (!pending_colour_map.empty()) {
        loadColourMap(pending_colour_map.c_str());
        pending_colour_map.clear();
    }
    if (grid_dim > 0 && points) {
        // The sector pass relights points with the lights of the frame.
        oxCScene* s = getScene();
        if (s)
            s->createLightList();
        createLightList();
        // The sector pass follows even after a full preprocessing. Both run between the creation
        // and the destruction of the light lists, and a map outside any scene goes through them
        // with its own list alone.
        if (!built)
            preprocess();
        preprocess_sectors();
        destroyLightList();
        if (s)
            s->destroyLightList();
    }
    // Details are updated for a hidden map too; only the children are skipped.
    updateDetails();
    if (!(options & OX_NODE_HIDDEN))
        updateChildren();
}

// ---- grid ---------------------------------------------------------------------------------------

bool oxCMap::setGridDim(int n, bool resample) {
    if (!isGridDim(n)) {
        oxCoreError("oxCMap::setGridDim : %d is not 0 or a power of two from 2 to %d", n,
                    kMaxGridDim);
        return false;
    }
    play_area_x = play_area_z = n;
    if (resample) {
        // The tables are sized by the old grid, so they go first; the points stay until
        // resamplePoints has read them.
        releaseTables();
        resamplePoints(n);
        // Sectors are 8 cells wide: a grid of 256 has 32 per side, and a grid of 4 has a single
        // sector of edge 4. Without a grid the edge stays 8, so the division below gives 0 sectors
        // and never divides by zero.
        sector_edge = grid_dim > 0 ? std::min(8, grid_dim) : 8;
        sectors_per_side = grid_dim / sector_edge;
        createTables();
    } else {
        makeFreshGrid(n);
    }
    // Both ways leave grid_dim at 0 when the points could not be allocated, which is how the
    // failure shows here.
    if (grid_dim != n) {
        oxCoreError("oxCMap::setGridDim : no memory for a grid of %d", n);
        return false;
    }
    return true;
}

void oxCMap::makeFreshGrid(int n) {
    releaseTables();
    createPointsArray(n);
    // A grid smaller than a sector is one sector, so that its edits still reach the renderer.
    sector_edge = grid_dim > 0 ? std::min(8, grid_dim) : 8;
    sectors_per_side = grid_dim / sector_edge;
    createTables();
}

// A grid of n cells has n + 1 points per side, so 256 needs 257 * 257 = 66049 records. The size is
// 0 until the allocation succeeds, so a null array never goes with a nonzero grid_dim.
void oxCMap::createPointsArray(int n) {
    delete[] points;
    points = nullptr;
    grid_dim = 0;
    if (n > 0) {
        const size_t count = size_t(n + 1) * size_t(n + 1);
        points = new (std::nothrow) _oxMapPoint[count];
        if (points) {
            grid_dim = n;
            clear_points_array(points, int(count), 0);
        }
    }
    markHeightsStale();
    invalidate();
}

// Each new point copies the whole record of the old point at its scaled, rounded-down position,
// with no blending. From 256 to 128, x = 10 reads old x = 20; from 64 to 128, x = 10 and x = 11
// both read old x = 5. Without an old grid all points keep the reset state.
void oxCMap::resamplePoints(int m) {
    _oxMapPoint* fresh = nullptr;
    if (m > 0) {
        const size_t count = size_t(m + 1) * size_t(m + 1);
        fresh = new (std::nothrow) _oxMapPoint[count];
        if (fresh) {
            clear_points_array(fresh, int(count), 0);
            // Row m and column m keep the reset state.
            for (int z = 0; points && z < m; ++z)
                for (int x = 0; x < m; ++x)
                    fresh[x + z * (m + 1)] = pointRecord(x * grid_dim / m, z * grid_dim / m);
        }
    }
    // Freed only after the copy. If the new array could not be made the old one goes all the same,
    // and the map is left without a grid.
    delete[] points;
    points = fresh;
    grid_dim = fresh ? m : 0;
    markHeightsStale();
    invalidate();
}

// Needs grid_dim and sectors_per_side to be set already, as both size the arrays.
void oxCMap::createTables() {
    if (grid_dim <= 0)
        return;
    const size_t n = size_t(grid_dim);
    // One bit per point, rounded up to whole bytes: a grid of 8 has 81 points and takes 11 bytes.
    visited = zeroed<uint8_t>(((n + 1) * (n + 1) + 7) / 8);
    sector_marks = zeroed<uint8_t>(size_t(sectors_per_side) * size_t(sectors_per_side));
    // One counter for each block of 2 by 2 cells, so 128 * 128 for a grid of 256.
    coverage = zeroed<int32_t>((n / 2) * (n / 2));
    distance_x = zeroed<float>(n + 1);
    distance_z = zeroed<float>(n + 1);
    if (!sector_marks)
        sectors_per_side = 0; // nothing can be marked

    // Remembered because the marker images must be destroyed through the context that made them.
    // Without an active context the textures and images are simply not made.
    table_context = oxCRenderDevice::getActiveContext();
    if (oxCRenderContext* ctx = table_context) {
        fog_texture = overlayTexture(ctx, "_mapfog", OX_PIXEL_A8L8, 256);
        layer_textures[OX_MAP_LAYER_FOG] = fog_texture;
        marker_texture = overlayTexture(ctx, "_mapmarker", OX_PIXEL_A4R4G4B4, grid_dim);
        layer_textures[OX_MAP_LAYER_MARKERS] = marker_texture;
        for (oxCImage*& image : marker_images) {
            image = ctx->createImage(oxCName());
            if (image) {
                image->convert(OX_PIXEL_A4R4G4B4, nullptr);
                image->setSize(grid_dim, grid_dim);
            }
        }
    }
    for (bool& shown : marker_shown)
        shown = true;

    // This part runs without a render context too, when there may be no marker images or overlay
    // textures to draw into.
    clearTerritories();
    addDefaultTerritories();
    for (int m = 0; m < kMarkerLayerCount; ++m)
        clearMarkerLayer(oxMapMarkerType(m));
    updateMarkerLayer();
}

void oxCMap::releaseTables() {
    // The frame's fans and coverage belong to the grid that goes.
    if (begun_map == this)
        begun_map = nullptr;
    // Unlocked while the marker images still exist, since they are destroyed further down.
    unlockMarkerLayer();
    clearTerritories();
    visited.reset();
    sector_marks.reset();
    coverage.reset();
    distance_x.reset();
    distance_z.reset();
    // A slot is emptied only if it still holds the map's own texture; one that was put there from
    // elsewhere stays.
    if (layer_textures[OX_MAP_LAYER_FOG] == fog_texture)
        layer_textures[OX_MAP_LAYER_FOG] = nullptr;
    if (layer_textures[OX_MAP_LAYER_MARKERS] == marker_texture)
        layer_textures[OX_MAP_LAYER_MARKERS] = nullptr;
    delete fog_texture;
    delete marker_texture;
    fog_texture = marker_texture = nullptr;
    // If another context is active by now, the one that made the images may be gone, so their
    // pointers are dropped without a call through it.
    const bool alive = table_context && oxCRenderDevice::getActiveContext() == table_context;
    for (oxCImage*& image : marker_images) {
        if (image && alive)
            table_context->destroyImage(image);
        image = nullptr;
    }
    table_context = nullptr;
}

// Clearing built makes the next update preprocess the whole map, and the stamp of -1 drops the
// record of the last lighting. The debug image is destroyed only while its own context is active;
// otherwise just the pointer is forgotten.
void oxCMap::invalidate() {
    built = false;
    lighting_stamp = -1;
    if (debug_image && debug_context == oxCRenderDevice::getActiveContext())
        debug_context->destroyImage(debug_image);
    debug_image = nullptr;
    debug_context = nullptr;
}

// Marks the point's sector and its eight neighbours, since points on a sector's edge belong to
// both sides. With sectors of 8, point (17, 8) lies in sector (2, 1) and marks 1 to 3 by 0 to 2.
// On a grid of 256, x = 256 gives sector 32, which does not exist, but its neighbour 31 is marked,
// so edits on the last line are not lost.
void oxCMap::markUpdatedSector(int x, int z) {
    if (!is_valid_point(x, z) || !sector_marks)
        return;
    const int sx = x / sector_edge;
    const int sz = z / sector_edge;
    for (int j = sz - 1; j <= sz + 1; ++j)
        for (int i = sx - 1; i <= sx + 1; ++i)
            if (i >= 0 && i < sectors_per_side && j >= 0 && j < sectors_per_side)
                sector_marks[size_t(i + j * sectors_per_side)] = 1;
}

void oxCMap::clear_sectors() {
    if (sector_marks)
        std::fill_n(sector_marks.get(), size_t(sectors_per_side) * size_t(sectors_per_side), 0);
}

// ---- points -------------------------------------------------------------------------------------

float oxCMap::getHeight(int x, int z) const {
    return is_valid_point(x, z) ? pointRecord(x, z).height : 0.0f;
}

// Writes the height as given: no scale, no clamp, no regard for a locked point and no sector mark.
// A caller that wants the change preprocessed has to invalidate the map or mark the sector itself,
// as fixBorders does with invalidate.
void oxCMap::setHeight(int x, int z, float h) {
    if (!is_valid_point(x, z))
        return;
    pointRecord(x, z).height = h;
    keepHeight(x, z);
}

void oxCMap::keepHeight(int x, int z) {
    ++height_changes;
    // Stale packed arrays may still have the size of an older grid, so they must not be indexed.
    // Nothing is lost, as refreshHeights copies every point later; the change counter goes up in
    // both cases.
    if (heights_stale)
        return;
    packed_heights[size_t(x) + size_t(z) * size_t(grid_dim + 1)] = pointRecord(x, z).height;
    widenBounds(x, z);
}

void oxCMap::widen(float& bound, float d) {
    // Written as a negated comparison so that a NaN gets in as well. It turns the bound into
    // infinity, which then holds against any later value, where a NaN bound would fail every
    // comparison made with it.
    if (!(d <= bound))
        bound = std::isnan(d) ? std::numeric_limits<float>::infinity() : d;
}

// The packed height must be written before this runs. The bounds are upper limits and only grow
// here: raise a point from 10 to 40 among neighbours at 0 and the step bound becomes 40, and it
// stays 40 when the point goes back to 10, until refreshHeights works it out anew.
void oxCMap::widenBounds(int x, int z) {
    const size_t row = size_t(grid_dim + 1);
    const size_t at = size_t(x) + size_t(z) * row;
    const float h = packed_heights[at];
    widen(height_bound, std::fabs(h));
    if (x > 0)
        widen(step_bound, std::fabs(h - packed_heights[at - 1]));
    if (x < grid_dim)
        widen(step_bound, std::fabs(h - packed_heights[at + 1]));
    if (z > 0)
        widen(step_bound, std::fabs(h - packed_heights[at - row]));
    if (z < grid_dim)
        widen(step_bound, std::fabs(h - packed_heights[at + row]));
}

void oxCMap::keepRange(int x, int z) {
    ++height_changes;
    if (heights_stale)
        return;
    const _oxMapPoint& p = pointRecord(x, z);
    packed_ranges[size_t(x) + size_t(z) * size_t(grid_dim + 1)] = {p.minHeight, p.maxHeight};
}

// Rebuilds the packed copies and the exact bounds from the points, and returns at once if they are
// current. Without points the arrays become empty and both bounds 0.
void oxCMap::refreshHeights() {
    if (!heights_stale)
        return;
    const size_t count = points ? size_t(grid_dim + 1) * size_t(grid_dim + 1) : 0;
    packed_heights.resize(count);
    packed_ranges.resize(count);
    for (size_t i = 0; i < count; ++i) {
        packed_heights[i] = points[i].height;
        packed_ranges[i] = {points[i].minHeight, points[i].maxHeight};
    }
    height_bound = step_bound = 0.0f;
    // Each point's steps forward; those behind are its neighbours' forward ones.
    const size_t row = size_t(grid_dim + 1);
    // The tests skip the step off the end of a row and off the last row. With rows of 3, point 2
    // has no step to point 3, which begins the next row.
    for (size_t i = 0; i < count; ++i) {
        const float h = packed_heights[i];
        widen(height_bound, std::fabs(h));
        if ((i + 1) % row != 0)
            widen(step_bound, std::fabs(h - packed_heights[i + 1]));
        if (i + row < count)
            widen(step_bound, std::fabs(h - packed_heights[i + row]));
    }
    heights_stale = false;
}

float oxCMap::getd2(int x, int z) const {
    return is_valid_point(x, z) ? pointRecord(x, z).d2 : 0.0f;
}

// Undoes the scaling of setPointHeight. The added half turns the truncation into rounding for
// heights from 0 up, so at a scale of 0.1 a stored 15.0 gives 150 even if the division comes out
// slightly under.
int oxCMap::heightUnits(float h) const {
    return oxMapTruncate(h / height_scale + 0.5f);
}

int oxCMap::getPointHeight(int x, int z) const {
    return is_valid_point(x, z) ? heightUnits(pointRecord(x, z).height) : 0;
}

// The Q accessors check only that there is a grid. Their callers must keep x and z within 0 to
// grid_dim, or they read outside the array.
int oxCMap::getPointHeightQ(int x, int z) const {
    return points ? heightUnits(pointRecord(x, z).height) : 0;
}

// Takes height units, held to 0 to 1023, so at a scale of 0.1 the highest point is 102.3. Locked
// points keep their height. The unnamed last argument has no effect.
void oxCMap::setPointHeight(int x, int z, int h, bool) {
    if (!is_valid_point(x, z))
        return;
    _oxMapPoint& p = pointRecord(x, z);
    if (p.flags & OX_MAP_POINT_LOCKED)
        return;
    p.height = float(std::clamp(h, 0, 1023)) * height_scale;
    keepHeight(x, z);
    markUpdatedSector(x, z);
}

oxCColour oxCMap::getPointColour(int layer, int x, int z) const {
    if (layer != OX_MAP_LAYER_LAND || !is_valid_point(x, z))
        return oxCColour(0, 0, 0, 255);
    return pointRecord(x, z).colour;
}

oxCColour oxCMap::getPointColourQ(int, int x, int z) const {
    return points ? pointRecord(x, z).colour : oxCColour(0, 0, 0, 255);
}

void oxCMap::setPointColour(int layer, int x, int z, const oxCColour& c) {
    if (layer != OX_MAP_LAYER_LAND || !is_valid_point(x, z))
        return;
    oxCColour& colour = pointRecord(x, z).colour;
    // The alpha holds the second layer's blend, so only red, green and blue are taken over:
    // 0x40FFFFFF painted with 0xFF102030 becomes 0x40102030.
    colour = oxCColour((colour.getARGB() & 0xFF000000u) | (c.getARGB() & 0x00FFFFFFu));
    markUpdatedSector(x, z);
}

void oxCMap::setPointBlend(int layer, int x, int z, int v) {
    if (layer == OX_MAP_LAYER_LAND2 && is_valid_point(x, z))
        pointRecord(x, z).colour.setAlpha(v);
}

void oxCMap::addPointBlend(int layer, int x, int z, int v) {
    if (layer != OX_MAP_LAYER_LAND2 || !is_valid_point(x, z))
        return;
    oxCColour& colour = pointRecord(x, z).colour;
    // Added in 64 bits, so that an extreme v cannot overflow before the clamp. An alpha of 200
    // plus 100 ends at 255, and 200 minus 300 at 0.
    colour.setAlpha(int(std::clamp(int64_t(colour.getAlpha()) + v, int64_t(0), int64_t(255))));
}

int oxCMap::getPointBlendQ(int layer, int x, int z) const {
    return (layer == OX_MAP_LAYER_LAND2 && points) ? pointRecord(x, z).colour.getAlpha() : 0;
}

bool oxCMap::getPointFlag(int x, int z, oxMapPointFlag f) const {
    return is_valid_point(x, z) && (pointRecord(x, z).flags & f) != 0;
}

bool oxCMap::getPointFlagQ(int x, int z, oxMapPointFlag f) const {
    return points && (pointRecord(x, z).flags & f) != 0;
}

void oxCMap::setPointFlag(int x, int z, oxMapPointFlag f) {
    if (is_valid_point(x, z))
        pointRecord(x, z).flags |= f;
}

void oxCMap::clearPointFlag(int x, int z, oxMapPointFlag f) {
    if (is_valid_point(x, z))
        pointRecord(x, z).flags &= uint8_t(~f);
}

oxCVector3d oxCMap::getPointNormal(int x, int z) const {
    return is_valid_point(x, z) ? pointRecord(x, z).normal : oxCVector3d(0.0f, 1.0f, 0.0f);
}

oxCVector3d oxCMap::getPointNormalQ(int x, int z) const {
    return points ? pointRecord(x, z).normal : oxCVector3d(0.0f, 1.0f, 0.0f);
}

oxMapTerrainType oxCMap::getPointTerrainType(int x, int z) const {
    return is_valid_point(x, z) ? oxMapTerrainType(pointRecord(x, z).terrainType)
                                : OX_TERRAIN_SURROUND;
}

void oxCMap::setPointTerrainType(int x, int z, oxMapTerrainType t) {
    if (is_valid_point(x, z))
        pointRecord(x, z).terrainType = t;
}

bool oxCMap::getPointWater(int x, int z) const {
    return is_valid_point(x, z) && pointRecord(x, z).water != 0;
}

bool oxCMap::getPointWaterQ(int x, int z) const {
    return points && pointRecord(x, z).water != 0;
}

void oxCMap::setPointWater(int x, int z, bool water) {
    if (!is_valid_point(x, z))
        return;
    _oxMapPoint& p = pointRecord(x, z);
    if (!(p.flags & OX_MAP_POINT_LOCKED))
        p.water = water ? 1 : 0;
}

// ---- bulk height edits --------------------------------------------------------------------------

void oxCMap::clearMap(int h) {
    if (points)
        clear_points_array(points, (grid_dim + 1) * (grid_dim + 1), h);
    markHeightsStale();
    invalidate();
}

void oxCMap::clear_points_array(_oxMapPoint* array, int count, int h) {
    for (int i = 0; array && i < count; ++i)
        array[i].reset(float(h) * height_scale);
}

void oxCMap::fixBorders() {
    add_border(4, 0.0f);
    invalidate();
}

void oxCMap::add_border(int width, float h) {
    const int n = grid_dim;
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j < width && j <= n; ++j) {
            setHeight(i, j, h);
            setHeight(i, n - j, h);
            setHeight(j, i, h);
            setHeight(n - j, i, h);
        }
    }
}

// ---- flags, layers and settings -----------------------------------------------------------------

void oxCMap::setFlag(oxMapFlag f) {
    // A flag that is already set causes no redrawing. The follow-up work below compares f as a
    // whole, so flags that need it must be passed one at a time.
    if ((map_flags & f) == uint32_t(f))
        return;
    map_flags |= f;
    if (f == OX_MAP_CHECKERBOARD || f == OX_MAP_TERRITORY_BORDERS) {
        // Reset before the call, so that updateTerritories does not take the earlier drawing as
        // still valid.
        territories_drawn = false;
        updateTerritories();
    } else if (f == OX_MAP_CONTOURS) {
        lighting_stamp = -1;
    }
}

void oxCMap::clearFlag(oxMapFlag f) {
    if ((map_flags & f) == 0)
        return;
    map_flags &= ~uint32_t(f);
    if (f == OX_MAP_CHECKERBOARD || f == OX_MAP_TERRITORY_BORDERS) {
        territories_drawn = false;
        updateTerritories();
    } else if (f == OX_MAP_CONTOURS) {
        lighting_stamp = -1;
    }
}

void oxCMap::showLayer(oxMapLayerType layer, bool on) {
    if (layer < 0 || layer >= kLayerCount)
        return;
    // Repeats the layer's bit in all four bytes of the word: layer 2 gives 0x04040404. This works
    // for layers below 8, and isLayerVisible reads the lowest byte alone.
    const uint32_t mask = (1u << layer) * 0x01010101u;
    if (on)
        layer_visibility |= mask;
    else
        layer_visibility &= ~mask;
}

bool oxCMap::isLayerVisible(oxMapLayerType layer) const {
    return layer >= 0 && layer < kLayerCount && (layer_visibility & (1u << layer)) != 0;
}

oxCTexture* oxCMap::getTexture(oxMapLayerType layer) const {
    return (layer >= 0 && layer < kLayerCount) ? layer_textures[layer] : nullptr;
}

oxCMaterial* oxCMap::getMaterial(oxMapLayerType layer) {
    return (layer >= 0 && layer < kLayerCount) ? &layer_materials[layer] : nullptr;
}

// Stored heights are not rescaled, so their value in units changes: a height of 15.0 reads as 150
// at a scale of 0.1 and as 75 at 0.2.
void oxCMap::setHeightScale(float s) {
    height_scale = s;
    invalidate();
}

void oxCMap::setMinimumGlobalRes(float c) {
    min_global_res = c;
    invalidate();
}

const _oxMapTerrainDef* oxCMap::getTerrainDef(int i) const {
    return (i >= 0 && i < terrain_defs.count) ? terrain_defs[i] : nullptr;
}
