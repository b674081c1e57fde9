// oxCMap: the three marker images and their composite, the marker texture of layer 4; the
// territory records whose borders are drawn into marker image 0; the minimap image.
#include "oxmap.h"

#include "oxdevicetexture.h"
#include "oximage.h"
#include "oxpalette.h"
#include "oxrenderdevice.h"
#include "oxscene.h"
#include "oxtexture.h"

#include <new>

namespace {

// Must agree with OX_TEXTURE_SIZE_256, the size getMiniMap gives a new texture; drawMiniMap takes
// a device texture smaller than this as one that has no pixels yet.
constexpr int kMiniMapSide = 256;

// The enum arrives as a plain int and indexes marker_images and marker_shown, so it is
// range-checked before either array is touched.
bool validMarker(int m) {
    return m >= 0 && m < oxCMap::kMarkerLayerCount;
}

} // namespace

// ---- marker layers ------------------------------------------------------------------------------

bool oxCMap::markersUsable() const {
    // Marker work is refused unless the active context is the one in table_context. A null
    // table_context fails too, even when there is no active context to differ from it.
    return grid_dim > 0 && table_context && oxCRenderDevice::getActiveContext() == table_context;
}

// Changes the image only. The composite keeps its old texels until updateMarkerLayer runs, as
// updateTerritories does at its end.
void oxCMap::clearMarkerLayer(oxMapMarkerType m) {
    if (!validMarker(m) || !markersUsable() || !marker_images[m])
        return;
    // With the checkerboard flag, layer 0 shows the cells as a faint check.
    const oxCColour odd = (m == OX_MAP_MARKER_0 && getFlag(OX_MAP_CHECKERBOARD))
                              ? oxCColour(255, 255, 255, 16)
                              : oxCColour(0, 0, 0, 0);
    const oxCColour even(0, 0, 0, 0);
    oxCImage* image = marker_images[m];
    // Cells whose x + z is odd take the check colour: (0, 0) stays transparent, (1, 0) and (0, 1)
    // are tinted, (1, 1) is transparent again.
    for (int z = 0; z < grid_dim; ++z)
        for (int x = 0; x < grid_dim; ++x)
            image->setPixel(x, z, ((x + z) & 1) ? odd : even);
}

// The image is always written, but the composite follows at once only while it is locked. Without
// a lock the change shows after the next updateMarkerLayer, so lock around a run of pixels or
// update afterwards.
void oxCMap::setMarkerPixel(oxMapMarkerType m, int x, int z, const oxCColour& c) {
    if (!validMarker(m) || !markersUsable() || !marker_images[m])
        return;
    marker_images[m]->setPixel(x, z, c);
    updateMarkerPixel(x, z);
}

// Reads one layer whether or not it is shown. Transparent black is also the answer for an invalid
// or missing layer, so a caller cannot tell that from an empty cell.
oxCColour oxCMap::getMarkerPixel(oxMapMarkerType m, int x, int z) {
    if (!validMarker(m) || !markersUsable() || !marker_images[m])
        return oxCColour(0, 0, 0, 0);
    return marker_images[m]->getPixel(x, z);
}

// A second call while locked does nothing, so locks do not nest and one unlock ends them. The
// members are set only after the device has returned pixels, hence a non-null locked_marker means
// that a lock is held.
void oxCMap::lockMarkerLayer() {
    oxCTexture* composite = layer_textures[OX_MAP_LAYER_MARKERS];
    if (locked_marker || !composite || !markersUsable())
        return;
    oxCDeviceTexture* device = composite->getDeviceTexture();
    void* pixels = device ? device->lock() : nullptr;
    if (!pixels)
        return;
    locked_marker = device;
    locked_marker_pixels = pixels;
}

void oxCMap::unlockMarkerLayer() {
    if (!locked_marker)
        return;
    // If the context has changed, the device is not called, but both pointers are still dropped so
    // that a later lock can start afresh.
    if (markersUsable())
        locked_marker->unlock();
    locked_marker = nullptr;
    locked_marker_pixels = nullptr;
}

void oxCMap::showMarkerLayer(oxMapMarkerType m, bool shown) {
    if (!validMarker(m))
        return;
    // The flag is kept even when the markers are unusable now; the next successful
    // updateMarkerLayer applies it.
    marker_shown[m] = shown;
    updateMarkerLayer();
}

bool oxCMap::isMarkerActive(oxMapMarkerType m) const {
    return validMarker(m) && marker_shown[m];
}

// Layers replace each other and do not blend: if layer 0 has alpha 48 and layer 2 has alpha 16 at
// a cell, the result is layer 2's colour with alpha 16.
oxCColour oxCMap::composeMarkerTexel(int x, int z) {
    // A later layer covers an earlier one wherever it is not transparent.
    oxCColour c(0, 0, 0, 0);
    for (int m = 0; m < kMarkerLayerCount; ++m) {
        if (!marker_shown[m] || !marker_images[m])
            continue;
        const oxCColour p = marker_images[m]->getPixel(x, z);
        if (p.getAlpha() != 0)
            c = p;
    }
    return c;
}

// Does nothing without a lock, which lets setMarkerPixel call it unconditionally.
void oxCMap::updateMarkerPixel(int x, int z) {
    if (!locked_marker || !markersUsable() || x < 0 || z < 0 || x >= grid_dim || z >= grid_dim)
        return;
    locked_marker->setPixel(x, z, composeMarkerTexel(x, z));
}

void oxCMap::updateMarkerLayer() {
    // A lock the host holds stays held.
    const bool wasLocked = locked_marker != nullptr;
    lockMarkerLayer();
    // Still null here means that the lock could not be taken; the composite then keeps its old
    // content.
    if (!locked_marker)
        return;
    for (int z = 0; z < grid_dim; ++z)
        for (int x = 0; x < grid_dim; ++x)
            locked_marker->setPixel(x, z, composeMarkerTexel(x, z));
    if (!wasLocked)
        unlockMarkerLayer();
}

// ---- territories --------------------------------------------------------------------------------

void oxCMap::clearTerritories() {
    // The list owns its records, so they are deleted before the count is reset. Borders already
    // drawn stay in marker image 0 until updateTerritories next runs.
    for (int i = 0; i < territories.count; ++i)
        delete territories[i];
    territories.count = 0;
    territories_drawn = false;
}

// The rectangle and team are stored unchecked; updateTerritories skips those it cannot draw. If
// memory runs out the territory is silently dropped.
void oxCMap::addTerritory(int x, int z, int width, int depth, int team, uint8_t edges) {
    oxMapTerritory* t = new (std::nothrow) oxMapTerritory{x, z, width, depth, team, edges};
    // A negative result means the list did not take the record, which would otherwise have no
    // owner.
    if (t && territories.add(t) < 0)
        delete t;
    territories_drawn = false;
}

void oxCMap::changeTerritoryTeam(int i, int team, uint8_t edges) {
    if (i < 0 || i >= territories.count)
        return;
    territories[i]->team = team;
    territories[i]->edges = edges;
    territories_drawn = false;
}

// The columns are 85 + 85 + 86 = 256 wide; the outer ones are 64 + 128 + 64 deep and the middle
// one 80 + 96 + 80. The records are appended, so call clearTerritories first to replace an
// existing set.
void oxCMap::addDefaultTerritories() {
    // Nine territories tiling a 256 x 256 grid; the host replaces them with its own.
    static const oxMapTerritory defaults[9] = {
        {0, 0, 85, 64, 0, 1},   {85, 0, 85, 80, 1, 2},   {170, 0, 86, 64, 2, 4},
        {0, 64, 85, 128, 3, 8}, {85, 80, 85, 96, 4, 3},  {170, 64, 86, 128, 5, 5},
        {0, 192, 85, 64, 6, 9}, {85, 176, 85, 80, 7, 6}, {170, 192, 86, 64, 8, 14},
    };
    for (const oxMapTerritory& t : defaults)
        addTerritory(t.x, t.z, t.width, t.depth, t.team, t.edges);
}

// Redraws only after a change has reset territories_drawn, so repeated calls cost little.
void oxCMap::updateTerritories() {
    if (territories_drawn || grid_dim <= 0)
        return;
    // Wipes the whole layer, including pixels the host has set in marker image 0 itself.
    clearMarkerLayer(OX_MAP_MARKER_0);
    oxCScene* s = getScene();
    const int palettes = s ? s->getNumTeamPalettes() : 0;
    // The flag is tested in the loop condition, so with borders off the layer is still cleared and
    // recomposed, which removes earlier borders.
    for (int i = 0; getFlag(OX_MAP_TERRITORY_BORDERS) && i < territories.count; ++i) {
        const oxMapTerritory& t = *territories[i];
        const oxCPalette* palette =
            (t.team >= 0 && t.team < palettes) ? s->getTeamPalette(t.team) : nullptr;
        if (!palette)
            continue;
        // Only rectangles of at least one cell that lie on the grid.
        if (t.x < 0 || t.z < 0 || t.width < 1 || t.depth < 1 || int64_t(t.x) + t.width > grid_dim ||
            int64_t(t.z) + t.depth > grid_dim)
            continue;
        oxCColour c = palette->getColour(0);
        c.setAlpha(t.team < 8 ? 48 : 64);
        // Last cells inside the rectangle, not one past it: x = 85 with width 85 gives x1 = 169,
        // and the neighbour starts at 170.
        const int x1 = t.x + t.width - 1;
        const int z1 = t.z + t.depth - 1;
        const auto put = [&](int x, int z) { setMarkerPixel(OX_MAP_MARKER_0, x, z, c); };
        // Edge bits: 1 is the side at z1, 2 the side at t.z, 4 the side at x1, 8 the side at t.x.
        // A corner is drawn if either side meeting there is set; edges = 3 therefore draws all
        // four corners and both z sides.
        if (t.edges & (2 | 8))
            put(t.x, t.z);
        if (t.edges & (2 | 4))
            put(x1, t.z);
        if (t.edges & (1 | 8))
            put(t.x, z1);
        if (t.edges & (1 | 4))
            put(x1, z1);
        // The sides run strictly between the corners, so a side of one or two cells adds nothing
        // here.
        for (int x = t.x + 1; (t.edges & 2) && x < x1; ++x)
            put(x, t.z);
        for (int x = t.x + 1; (t.edges & 1) && x < x1; ++x)
            put(x, z1);
        for (int z = t.z + 1; (t.edges & 8) && z < z1; ++z)
            put(t.x, z);
        for (int z = t.z + 1; (t.edges & 4) && z < z1; ++z)
            put(x1, z);
    }
    updateMarkerLayer();
    territories_drawn = true;
}

// ---- minimap ------------------------------------------------------------------------------------

oxCTexture* oxCMap::getMiniMap(bool regenerate) {
    oxCScene* s = getScene();
    // The texture is the scene's: forget it once the scene no longer holds it.
    bool held = false;
    // Only pointers are compared, so a texture the scene has already deleted is never
    // dereferenced.
    for (int i = 0; minimap && s && i < s->getNumTextures(); ++i)
        held = held || s->getTexture(i) == minimap;
    if (!held)
        minimap = nullptr;
    if (minimap) {
        if (regenerate)
            drawMiniMap(minimap);
        return minimap;
    }
    if (!s)
        return nullptr;
    // A scene texture that already has this name is adopted and drawn over instead of a second one
    // being created.
    minimap = s->findTexture(oxCName("minimap"));
    if (!minimap) {
        oxCTexture* t = s->createTexture();
        if (!t)
            return nullptr;
        t->getName().setString("minimap");
        t->setSize(OX_TEXTURE_SIZE_256);
        s->addTexture(t);
        t->select();
        minimap = t;
    }
    // A texture just found or created is drawn even when regenerate is false.
    drawMiniMap(minimap);
    return minimap;
}

void oxCMap::drawMiniMap(oxCTexture* texture) {
    oxCRenderContext* ctx = oxCRenderDevice::getActiveContext();
    oxCDeviceTexture* device = texture->getDeviceTexture();
    if (!points || !ctx || !device)
        return;
    // A texture made for the minimap has no pixels yet: it gets a blank image of its size.
    if (device->getSize() < kMiniMapSide) {
        oxCImage* blank = ctx->createImage(oxCName());
        if (!blank)
            return;
        blank->convert(OX_PIXEL_X8R8G8B8, nullptr);
        blank->setSize(kMiniMapSide, kMiniMapSide);
        texture->load(blank, false);
        // The blank image only serves to give the texture its pixels, and goes back to the context
        // that created it.
        ctx->destroyImage(blank);
    }
    if (!device->lock())
        return;
    const oxCColour land(160, 160, 160, 255);
    const oxCColour water(99, 147, 192, 255);
    // Picks one grid point per texel without averaging. Multiplying before dividing keeps the
    // integer result useful: with grid_dim 128, texel 255 gives 255 * 128 / 256 = 127, the last
    // point, and texels 0 and 1 both give 0.
    for (int i = 0; i < kMiniMapSide; ++i) {
        for (int k = 0; k < kMiniMapSide; ++k) {
            const _oxMapPoint& p =
                pointRecord(i * grid_dim / kMiniMapSide, k * grid_dim / kMiniMapSide);
            // A point must both carry water and lie below the water level; water gets a flat
            // colour, while land is tinted by its lighting.
            const bool wet = p.water != 0 && p.height < water_level;
            // Row 255 is grid row 0: z runs upward in the image.
            device->setPixel(i, kMiniMapSide - 1 - k, wet ? water : tint(land, p.litColour));
        }
    }
    device->unlock();
}
