// oxCMap: the terrain's render passes: the frame's preparation (lighting, matrices, view test,
// the level-of-detail mesh), the land, water, fog and marker passes that replay its fans with
// the layer materials, the reflection, the edit cursors and the debug views.
#include "oxmap.h"

#include "oxcamera.h"
#include "oxdevicevertexbuffer.h"
#include "oximage.h"
#include "oxplane.h"
#include "oxrendercontext.h"
#include "oxrenderdevice.h"
#include "oxscene.h"
#include "oxtexture.h"
#include "oxvertex.h"
#include "oxviewport.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <new>

namespace {

// Coarsening steps before a frame that still does not fit refines the root alone.
constexpr int kCoarseningSteps = 24;

} // namespace

// ---- the frame's objects ------------------------------------------------------------------------

bool oxCMap::frameContextAlive() const {
    // The stored pointer is only compared, so a stale frame_context is not dereferenced here.
    // Callers test this before they use the context.
    return frame_context && frame_context == oxCRenderDevice::getActiveContext();
}

// Drops what the map holds on a render context. An object is destroyed through its context only
// when that context is the active one; otherwise its pointer is just cleared. Another map's
// begun_map entry is left alone.
void oxCMap::releaseFrameObjects() {
    if (begun_map == this)
        begun_map = nullptr;
    oxCRenderContext* active = oxCRenderDevice::getActiveContext();
    // The comparison comes before the call because buffer_context may point to a context that no
    // longer exists.
    if (vertex_buffer && buffer_context == active)
        buffer_context->destroyVertexBuffer(vertex_buffer);
    vertex_buffer = nullptr;
    buffer_context = nullptr;
    if (debug_image && debug_context == active)
        debug_context->destroyImage(debug_image);
    debug_image = nullptr;
    debug_context = nullptr;
    frame_context = nullptr;
    frame_viewport = nullptr;
}

// Runs in every frame that passes the view test, so a changed texture or map flag takes effect at
// the next such frame. The array indices rely on the land, second land and water layers having the
// values 0, 1 and 2.
void oxCMap::setup_materials() {
    const bool wireframe = (map_flags & OX_MAP_WIREFRAME) != 0;
    // Without its texture a layer shows a plain colour that stands out.
    const oxCColour plain[3] = {oxCColour(128, 0, 0, 255), oxCColour(128, 128, 0, 255),
                                oxCColour(0, 0, 128, 255)};
    // The base land is opaque and the second land layer blends over it by vertex alpha. The water
    // entry is provisional: renderWater sets its alpha and shading again before drawing.
    const oxAlphaMode alpha[3] = {OX_ALPHA_OFF, OX_ALPHA_VERTEX,
                                  (map_flags & OX_MAP_REFLECTION) ? OX_ALPHA_ON : OX_ALPHA_OFF};
    for (int layer = OX_MAP_LAYER_LAND; layer <= OX_MAP_LAYER_WATER; ++layer) {
        oxCMaterial& m = layer_materials[layer];
        if (oxCTexture* t = layer_textures[layer]) {
            m.setTexture(t);
            m.setTexturingMode(OX_TEXTURING_PERSPECTIVE);
        } else {
            m.setColour(plain[layer]);
            m.setTexturingMode(OX_TEXTURING_OFF);
        }
        m.setShadingMode(OX_SHADING_VERTEX);
        m.setAlphaMode(alpha[layer]);
        m.setClampMode(OX_CLAMP_OFF);
        m.setGeometryMode(wireframe ? OX_GEOMETRY_WIREFRAME : OX_GEOMETRY_SOLID);
    }
    oxCMaterial& fog = layer_materials[OX_MAP_LAYER_FOG];
    // The overlays are clamped rather than tiled, since adjustForFogAndMarkers gives them texture
    // coordinates that run once from 0 to 1 across the map.
    fog.setTexture(layer_textures[OX_MAP_LAYER_FOG]);
    fog.setShadingMode(OX_SHADING_COLOUR);
    fog.setAlphaMode(OX_ALPHA_ON);
    fog.setTexturingMode(OX_TEXTURING_PERSPECTIVE);
    fog.setClampMode(OX_CLAMP_ON);
    oxCMaterial& markers = layer_materials[OX_MAP_LAYER_MARKERS];
    markers.setTexture(layer_textures[OX_MAP_LAYER_MARKERS]);
    markers.setShadingMode(OX_SHADING_OFF);
    markers.setAlphaMode(OX_ALPHA_ON);
    markers.setTexturingMode(OX_TEXTURING_PERSPECTIVE);
    markers.setClampMode(OX_CLAMP_ON);
}

// ---- renderBegin --------------------------------------------------------------------------------

void oxCMap::renderBegin(oxCRenderContext* ctx) {
    // The mark is cleared first and set again only as the last step, so an early return leaves
    // this map without a begun frame.
    if (begun_map == this)
        begun_map = nullptr;
    oxCScene* scene = getScene();
    oxCCamera* camera = scene ? scene->getCamera() : nullptr;
    if (!ctx || (options & OX_NODE_HIDDEN) || grid_dim == 0 || !points || !camera)
        return;
    if (!visited || !coverage || !distance_x || !distance_z || !fan_store)
        return; // the grid's tables could not be made
    oxCViewport* viewport = ctx->getViewport(-1);
    if (!viewport)
        return;
    frame_context = ctx;
    frame_viewport = viewport;
    // The division relies on the grid_dim test above. A tiling of 8 on a grid of 64 gives 0.125
    // per grid unit.
    texture_scale = float(texture_tiling) / float(grid_dim);

    if (vertex_buffer && buffer_context != ctx) {
        // A buffer of another context: destroyed with it, or by it when it is still open.
        if (buffer_context == oxCRenderDevice::getActiveContext())
            buffer_context->destroyVertexBuffer(vertex_buffer);
        vertex_buffer = nullptr;
    }
    if (!vertex_buffer) {
        vertex_buffer = ctx->createVertexBuffer(oxCName());
        buffer_context = ctx;
        if (!vertex_buffer)
            return;
        // A buffer that cannot be created at its size is given back at once and the pointer
        // cleared, so the next frame starts again from nothing.
        if (!vertex_buffer->create(kVertexBufferSize)) {
            ctx->destroyVertexBuffer(vertex_buffer);
            vertex_buffer = nullptr;
            return;
        }
    }
    // This array is a copy of the frame's vertices in main memory, allocated once and kept between
    // frames. adjustForFogAndMarkers takes its heights from here instead of reading the vertex
    // buffer.
    if (!frame_vertices) {
        frame_vertices.reset(new (std::nothrow) FrameVertex[kVertexBufferSize]);
        if (!frame_vertices)
            return;
    }

    checkLighting();

    const oxCMatrix4d world = *viewport->getWorldMatrix();
    const oxCMatrix4d& own = getMatrix();
    land_matrix = world * own;
    // Every vertex of the water pass lands on the water surface.
    oxCMatrix4d flat = own;
    // Row 1 yields the height. With its y factor at zero, a vertex's own height no longer counts
    // and the constant term decides: for a y scale of 2 and a water level of 5, vertices of
    // heights 3 and 9 both land at 10. This holds for a map that is not tilted, where the x and z
    // factors of the row are zero.
    flat.getElement(1, 1) = 0.0f;
    flat.getElement(1, 3) = own.getElement(1, 1) * water_level;
    water_matrix = world * flat;
    reflection_matrix = scene->getReflectionMatrix() * world;
    viewport->setWorldMatrix(land_matrix);

    oxCPlane* plane = getClippingPlane();
    if (plane && viewport->hasClipPlanes()) {
        ctx->pushState(OX_STATE_WORLD_MATRIX);
        oxCVector3d direction = plane->getDirection();
        if (options & OX_NODE_REVERSED_CLIP)
            direction = -direction;
        // Plane 0 stays set through the passes of the frame; renderEnd disables it before it draws
        // the cursors.
        viewport->setClipPlane(0, plane->getPosition(), direction);
        ctx->popState();
        ctx->setClipping(true, OX_CLIP_ALL_PLANES);
    }
    if (!clipToView(ctx))
        return; // outside the view

    const oxCVector3d& s = getScale();
    const oxCVector3d eye = camera->getPosition();
    // Brings the eye into grid units, so with an x scale of 4 an eye at x = 300 becomes 75. No
    // component of the scale may be zero.
    camera_grid = oxCVector3d(eye.x / s.x, eye.y / s.y, eye.z / s.z);
    setup_materials();

    // A frame that does not fit the vertex buffer or the fan store is built again as a whole
    // with a larger distance factor, so that neighbouring blocks stay within one level.
    float coarsening = 1.0f;
    root_only = false;
    // Attempt 0 uses factor 1 and each failure doubles it, so attempt 3 uses 8. When attempt 24
    // overflows too, root_only is set for the next one. A fitting mesh is the only way out of the
    // loop, so the mesh refined at the root alone must always fit both stores.
    for (int attempt = 0;; ++attempt) {
        computeViewingValues(coarsening);
        init_tree();
        // Reset in each attempt so that water found by a discarded mesh is not counted in the
        // final one.
        water_on_screen = 0;
        viewport->setGlobalFlag();
        ctx->setClipping(true, OX_CLIP_ALL_PLANES);
        build_tree();
        viewport->clearGlobalFlag();
        ctx->setClipping(true, OX_CLIP_ALL_PLANES);
        render_tree();
        if (!frame_overflow)
            break;
        if (attempt == kCoarseningSteps)
            root_only = true;
        coarsening *= 2.0f;
    }
    root_only = false;
    // A zero count ends the list that batchFans walks, so the last accepted fan must leave one
    // free entry in the store.
    fan_store[size_t(fan_write)] = 0;
    begun_map = this;
}

// ---- the layer passes ---------------------------------------------------------------------------

void oxCMap::batchFans(uint8_t layers, bool switchClipping, bool& clipping,
                       const std::function<void()>& started) {
    // Replays the stored fans whose mask shares a bit with layers. On entry, clipping must hold
    // the context's real state; on return it holds the state the last switch left, so a caller can
    // pass it on to a second batch.
    oxCRenderContext* ctx = frame_context;
    ctx->beginFans(vertex_buffer);
    // The callback lets a pass change device state after beginFans and before the first fan is
    // added.
    if (started)
        started();
    const uint16_t* store = fan_store.get();
    // A record is a vertex count, a mask and then that many vertex indices, hence the step of
    // count + 2. A fan of 6 vertices at entry 0 is followed by the next record at entry 8.
    for (int at = 0; store[at] != 0; at += store[at] + 2) {
        const int n = store[at];
        // The low byte holds one bit per layer and 0x8000 marks a fan that needs clipping. As
        // layers has only eight bits, the clipping bit can never select a fan by itself.
        const uint16_t mask = store[at + 1];
        if (!(mask & layers))
            continue;
        const bool clipped = (mask & 0x8000) != 0;
        // The context is touched only where the need changes from one drawn fan to the next, so a
        // run of fans with the same need costs at most one switch.
        if (switchClipping && clipped != clipping) {
            ctx->setClipping(clipped, OX_CLIP_ALL_PLANES);
            clipping = clipped;
        }
        ctx->addFan(n, store + at + 2, 0);
    }
    ctx->endFans();
}

// For passes that stand alone. It assumes clipping against all planes is on, so callers must
// switch that on first. The final state is not reported back, which is why the next pass sets
// clipping again.
void oxCMap::batchFans(uint8_t layers, bool switchClipping) {
    bool clipping = true;
    batchFans(layers, switchClipping, clipping, nullptr);
}

// Draws the land in one pass where the material supports two textures, otherwise in one pass per
// visible land layer.
void oxCMap::renderLand() {
    if (!isFrameBegun())
        return;
    oxCRenderContext* ctx = frame_context;
    ctx->setClipping(true, OX_CLIP_ALL_PLANES);
    if ((map_flags & OX_MAP_REFLECTION) || frame_viewport->hasClipPlanes())
        if (vertex_count > 0)
            vertex_buffer->getVertexPointer(vertex_count - 1); // the frame's vertices are in use
    const bool base = isLayerVisible(OX_MAP_LAYER_LAND);
    const bool second = isLayerVisible(OX_MAP_LAYER_LAND2);
    // Mask 0x03 picks fans that carry either land bit, and a fan with both bits is still added
    // only once.
    if (layer_materials[OX_MAP_LAYER_LAND].supportMultiTexture()) {
        // Both land textures in one pass.
        oxCMaterial both;
        both.setTexture(layer_textures[OX_MAP_LAYER_LAND]);
        both.setTexture2(layer_textures[OX_MAP_LAYER_LAND2]);
        both.setTexturingMode(OX_TEXTURING_PERSPECTIVE);
        both.setShadingMode(OX_SHADING_VERTEX);
        both.setAlphaMode(OX_ALPHA_OFF);
        both.setClampMode(OX_CLAMP_OFF);
        both.select();
        if (base || second)
            batchFans(0x03, true);
        return;
    }
    // The order matters: the second layer is blended by vertex alpha over the base already drawn.
    // The bits are 0x01 and 0x02, and clipping stays on for all fans because switching is off.
    for (int layer = OX_MAP_LAYER_LAND; layer <= OX_MAP_LAYER_LAND2; ++layer) {
        if (!isLayerVisible(oxMapLayerType(layer)))
            continue;
        oxCMaterial& m = layer_materials[layer];
        m.setCullingMode(OX_CULLING_BACK);
        m.select();
        batchFans(uint8_t(1u << layer), false);
    }
}

// Draws the fans that carry the water bit from the same vertices as the land, with water_matrix
// pressing them flat. It must run before adjustForFogAndMarkers, which replaces the texture
// coordinates.
void oxCMap::renderWater() {
    if (!isFrameBegun())
        return;
    oxCRenderContext* ctx = frame_context;
    ctx->setClipping(true, OX_CLIP_ALL_PLANES);
    if (!isLayerVisible(OX_MAP_LAYER_WATER))
        return;
    oxCMaterial& m = layer_materials[OX_MAP_LAYER_WATER];
    oxCTexture* water = layer_textures[OX_MAP_LAYER_WATER];
    oxCTexture* texture = water;
    if ((map_flags & OX_MAP_REFLECTION) && frame_viewport->hasClipPlanes()) {
        // The reflection shows through.
        m.setAlphaMode(OX_ALPHA_ON);
        m.setShadingMode(OX_SHADING_VERTEX);
    } else {
        m.setAlphaMode(OX_ALPHA_OFF);
        m.setShadingMode(OX_SHADING_OFF);
        // The slot after the regular layers holds an optional texture that replaces the water
        // texture when no reflection is shown.
        if (layer_textures[kLayerCount])
            texture = layer_textures[kLayerCount];
    }
    m.setTexture(texture);
    m.setTexture2(texture);
    m.select();
    // The flattening matrix must not outlive this pass; popState brings back the matrix that was
    // set before.
    ctx->pushState(OX_STATE_WORLD_MATRIX);
    frame_viewport->setWorldMatrix(water_matrix);
    if (vertex_count > 0)
        vertex_buffer->getVertexPointer(vertex_count - 1);
    batchFans(0x04, true);
    ctx->popState();
}

// Rewrites the frame's vertices in place for renderFogAndMarkers, which draws them as they stand.
// Call it after the land, water and reflection passes, which need the original heights and texture
// coordinates, and once per frame, since a second call adds fog_offset again.
void oxCMap::adjustForFogAndMarkers() {
    if (!isFrameBegun() ||
        !(isLayerVisible(OX_MAP_LAYER_FOG) || isLayerVisible(OX_MAP_LAYER_MARKERS)))
        return;
    // The overlays lie on the land, or on the water where the land is below it, and cover the
    // whole map once.
    const float n = float(grid_dim);
    for (int i = 0; i < vertex_count; ++i) {
        FrameVertex& v = frame_vertices[size_t(i)];
        // With a water level of 5 and an offset of 0.1, a point at height 3 goes to 5.1 and one at
        // height 8 to 8.1.
        v.y = (v.y >= water_level ? v.y : water_level) + fog_offset;
        // On a grid of 64, x = 32 gives u = 0.5, and the far edge gives exactly 1.
        v.u = v.x / n;
        v.v = v.z / n;
        // Vertex i has the same index in both stores. In the buffer's floats, 1 is the height and
        // 4 and 5 are the texture coordinates; the other floats keep their values. Without a
        // pointer only the copy in memory changes.
        if (float* p = vertex_buffer->getVertexPointer(i)) {
            p[1] = v.y;
            p[4] = v.u;
            p[5] = v.v;
        }
    }
}

// Draws the fog first and the markers over it. Both use land_matrix, because the raised vertices
// are still in grid units.
void oxCMap::renderFogAndMarkers() {
    if (!isFrameBegun())
        return;
    oxCRenderContext* ctx = frame_context;
    ctx->setClipping(true, OX_CLIP_ALL_PLANES);
    const bool fog = isLayerVisible(OX_MAP_LAYER_FOG);
    const bool markers = isLayerVisible(OX_MAP_LAYER_MARKERS);
    if (!fog && !markers)
        return;
    // The clipping state of the fans carries over from the fog to the markers.
    bool clipping = true;
    if (fog) {
        layer_materials[OX_MAP_LAYER_FOG].select();
        frame_viewport->setWorldMatrix(land_matrix);
        const int depth = ctx->getDepthMode();
        // The depth mode is changed inside the batch through the callback, and the saved mode is
        // put back once the batch has ended.
        batchFans(0x08, true, clipping, [ctx] { ctx->setDepthMode(1); });
        ctx->setDepthMode(depth);
    }
    if (markers) {
        layer_materials[OX_MAP_LAYER_MARKERS].select();
        const int depth = ctx->getDepthMode();
        ctx->setDepthMode(1);
        ctx->setFiltering(false);
        frame_viewport->setWorldMatrix(land_matrix);
        // The markers take fans with any layer bit, not only those with a bit of their own. The
        // clipping value is right here even when the fog was skipped, since it then still matches
        // the call at the top.
        batchFans(0xFF, true, clipping, nullptr);
        ctx->setFiltering(true);
        ctx->setDepthMode(depth);
    }
}

// Closes the passes and draws the edit cursors last, after plane 0 is off, so that the map's
// clipping plane does not cut them. begun_map stays set.
void oxCMap::renderEnd(oxCRenderContext* ctx) {
    if (!isFrameBegun() || !ctx)
        return;
    oxCViewport* viewport = ctx->getViewport(-1);
    if (getClippingPlane() && viewport && viewport->hasClipPlanes())
        viewport->disableClipPlane(0);
    drawEditCursors();
}

// The context given by the caller serves only when the one from renderBegin is missing or no
// longer active.
void oxCMap::render(oxCRenderContext* ctx) {
    // The terrain itself is drawn by its passes; the node slot draws what stands on it.
    renderChildren(frameContextAlive() ? frame_context : ctx);
}

// Draws the fans of both land layers with the base land material alone, through reflection_matrix.
// The argument is ignored in favour of the frame's own context.
void oxCMap::renderReflection(oxCRenderContext*) {
    if (!isFrameBegun())
        return;
    oxCRenderContext* ctx = frame_context;
    ctx->setClipping(true, OX_CLIP_ALL_PLANES);
    if (!isLayerVisible(OX_MAP_LAYER_LAND) && !isLayerVisible(OX_MAP_LAYER_LAND2))
        return;
    // Selected with front culling; the next selection restores back culling.
    oxCMaterial& m = layer_materials[OX_MAP_LAYER_LAND];
    // Mirroring reverses the winding of the triangles, so the faces to keep are the ones that back
    // culling would drop.
    m.setCullingMode(OX_CULLING_FRONT);
    m.select();
    m.setCullingMode(OX_CULLING_BACK);
    ctx->pushState(OX_STATE_WORLD_MATRIX);
    frame_viewport->setWorldMatrix(reflection_matrix);
    batchFans(0x03, false);
    ctx->popState();
}

// ---- edit cursors -------------------------------------------------------------------------------

void oxCMap::drawEditCursors() {
    // Cursor vertices are in grid units and no world matrix is set here, so the land's matrix must
    // still be the current one.
    if (edit_cursors.count == 0 || !frameContextAlive() || !points)
        return;
    oxCRenderContext* ctx = frame_context;
    ctx->pushState(OX_STATE_WORLD_MATRIX | OX_STATE_CLIPPING);
    // Filtering is saved by hand because the pushed state names only the world matrix and
    // clipping.
    const int filtering = ctx->getFiltering();
    ctx->setFiltering(false);
    ctx->setClipping(true, OX_CLIP_ALL_PLANES);
    oxCMaterial material(true);
    material.setTexturingMode(OX_TEXTURING_PERSPECTIVE);
    material.setShadingMode(OX_SHADING_VERTEX);
    material.setAlphaMode(OX_ALPHA_ON);
    material.setTexture(cursor_texture);
    material.setClampMode(OX_CLAMP_OFF);
    material.select();
    ctx->beginTriangles3d();
    for (int i = 0; i < edit_cursors.count; ++i) {
        const oxMapEditCursor& c = *edit_cursors[i];
        // A grid made smaller since the cursor was placed no longer has its cell.
        if (c.x + 1 > grid_dim || c.z + 1 > grid_dim)
            continue;
        // The cursor texture is a sheet of 4 by 4 pictures. Cursor 6 lies in column 2 and row 1,
        // so it starts at u = 0.5 and v = 0.25 and spans a quarter each way.
        const float u0 = float(c.cursor % 4) / 4.0f;
        const float v0 = float(c.cursor / 4) / 4.0f;
        oxCVertex p[2][2]; // [b][a]
        for (int b = 0; b < 2; ++b) {
            for (int a = 0; a < 2; ++a) {
                const _oxMapPoint& point = pointRecord(c.x + a, c.z + b);
                const bool locked = (point.flags & OX_MAP_POINT_LOCKED) != 0;
                // The extra 0.05 lifts the cursor above the fog and marker overlays. Colour is set
                // per corner, red for a locked point and white for a free one, so a partly locked
                // cell shows a gradient.
                p[b][a].setXYZRGBAUV(float(c.x + a), point.height + fog_offset + 0.05f,
                                     float(c.z + b), 255.0f, locked ? 0.0f : 255.0f,
                                     locked ? 0.0f : 255.0f, 255.0f, u0 + 0.25f * float(a),
                                     v0 + 0.25f * float(b));
            }
        }
        // Split as the surface is.
        if ((c.x + c.z) & 1) {
            // An odd sum puts the diagonal between (x + 1, z) and (x, z + 1), an even one between
            // (x, z) and (x + 1, z + 1). Cell (2, 3) has the sum 5 and takes the first form. With
            // the other diagonal, the cursor could cut through uneven ground.
            ctx->addTriangle3d(p[0][0], p[0][1], p[1][0]);
            ctx->addTriangle3d(p[0][1], p[1][1], p[1][0]);
        } else {
            ctx->addTriangle3d(p[0][0], p[0][1], p[1][1]);
            ctx->addTriangle3d(p[0][0], p[1][1], p[1][0]);
        }
    }
    ctx->endTriangles3d();
    ctx->setFiltering(filtering);
    ctx->popState();
}

// ---- debug views --------------------------------------------------------------------------------

void oxCMap::drawDebugTree(oxCImage* image, int x, int z, int b) {
    // Draws the block of side b centred on (x, z) and recurses into its four quarters. Rows are
    // flipped with n - z so that z grows upwards in the image.
    const int n = grid_dim;
    const _oxMapPoint& centre = pointRecord(x, z);
    if (centre.leaf) {
        image->setPixel(x, n - z, oxCColour(255, 255, 255, 255));
        return;
    }
    // Below 4 the quarter step b / 4 is zero, and the recursion would stay on the same centre.
    if (b < 4)
        return;
    // Adding 0.5 before truncation keeps an inexact logarithm from falling to the level below. A
    // side of 64 gives level 6 and a green of 159, so smaller blocks are brighter.
    const int level = int(std::log2(float(b)) + 0.5f);
    const oxCColour green(0, 255 - 16 * level, 0, 255);
    // The diagonals stop one pixel short of the child centres: for a side of 16 they cover offsets
    // 1 to 3, and the children sit at 4.
    for (int i = 1; i < b / 4; ++i) {
        image->setPixel(x + i, n - (z + i), green);
        image->setPixel(x - i, n - (z + i), green);
        image->setPixel(x + i, n - (z - i), green);
        image->setPixel(x - i, n - (z - i), green);
    }
    const int q = b / 4;
    drawDebugTree(image, x - q, z - q, b / 2);
    drawDebugTree(image, x + q, z - q, b / 2);
    drawDebugTree(image, x - q, z + q, b / 2);
    drawDebugTree(image, x + q, z + q, b / 2);
}

void oxCMap::drawDebugVisibility(oxCImage* image, int x, int z, int b) {
    const int n = grid_dim;
    const int h = b / 2;
    // A negative result paints the block black and ends the descent. A positive one means a state
    // was pushed, which must be popped only after the children, because they are tested under
    // their parent's clipping.
    const int r = clip_quad(x, z, b);
    oxCColour fill(0, 0, 0, 255);
    if (r >= 0)
        fill = frame_context->getClipping() == 1 ? oxCColour(128, 0, 0, 255)
                                                 : oxCColour(0, 128, 0, 255);
    // The block is filled before the recursion, so the children paint their finer result over it.
    for (int j = z - h; j <= z + h; ++j)
        for (int i = x - h; i <= x + h; ++i)
            image->setPixel(i, n - j, fill);
    if (r >= 0 && b > 2 && pointRecord(x, z).leaf == 0) {
        const int q = b / 4;
        drawDebugVisibility(image, x - q, z - q, h);
        drawDebugVisibility(image, x + q, z - q, h);
        drawDebugVisibility(image, x - q, z + q, h);
        drawDebugVisibility(image, x + q, z + q, h);
    }
    if (r > 0)
        frame_context->popState();
}

void oxCMap::drawDebugView(oxCImage* image, int level) {
    const int n = grid_dim;
    switch (level) {
    case 1:
        frame_context->setClipping(true, OX_CLIP_ALL_PLANES);
        drawDebugTree(image, n / 2, n / 2, n);
        break;
    case 2:
        frame_context->setClipping(true, OX_CLIP_ALL_PLANES);
        drawDebugVisibility(image, n / 2, n / 2, n);
        break;
    case 3: {
        // The bars are scaled to the largest count, which gets the full height of 255. With no
        // counts at all the view is left out, which also avoids dividing by zero.
        const int most = *std::max_element(std::begin(fan_case_counts), std::end(fan_case_counts));
        if (most < 1)
            break;
        for (int i = 0; i < 256; ++i) {
            const int count = fan_case_counts[i];
            // The product is formed in 64 bits because a count above 8421504 times 255 would
            // overflow 32 bits.
            const int height = int(int64_t(count) * 255 / most);
            for (int k = 0; k < height; ++k)
                image->setPixel(i, 255 - k, oxCColour(255, 0, 0, 255));
            // A small count can round to no height at all: 3 of 1000 gives 765 / 1000 = 0. The
            // white base pixel still shows that the case occurred.
            if (count > 0)
                image->setPixel(i, 255, oxCColour(255, 255, 255, 255));
        }
        break;
    }
    case 4:
    case 5:
    case 6: {
        static const oxCColour layers[8] = {
            oxCColour(0, 0, 0, 255),     oxCColour(128, 0, 0, 255),    oxCColour(0, 128, 0, 255),
            oxCColour(128, 128, 0, 255), oxCColour(0, 0, 128, 255),    oxCColour(128, 0, 128, 255),
            oxCColour(0, 128, 128, 255), oxCColour(128, 128, 128, 255)};
        for (int z = 0; z <= n; ++z) {
            for (int x = 0; x <= n; ++x) {
                const _oxMapPoint& p = pointRecord(x, z);
                // Level 6 shows this lit colour unchanged; levels 4 and 5 replace it.
                oxCColour c = p.litColour;
                if (level == 4) {
                    const uint8_t* q = p.quadrantLayers;
                    // The layers of the four quadrants are merged, and the three lowest bits pick
                    // the colour. Bits 0, 1 and 2 add red, green and blue, so a point with both
                    // land layers gets 3, which is red plus green.
                    c = layers[(q[0] | q[1] | q[2] | q[3]) & 7];
                } else if (level == 5) {
                    const auto channel = [](float v) {
                        // Negative components of the normal show as 0, so only the parts along the
                        // positive axes are visible.
                        return v > 0.0f ? (v < 1.0f ? int(v * 255.0f) : 255) : 0;
                    };
                    c = oxCColour(channel(p.normal.x), channel(p.normal.y), channel(p.normal.z),
                                  255);
                }
                image->setPixel(x, n - z, c);
            }
        }
        break;
    }
    case 7: {
        // The coverage table has half the grid's size each way and is stored row by row. On a grid
        // of 64 the picture fills only the top left 32 by 32 pixels.
        const int half = n / 2;
        for (int j = 0; j < half; ++j)
            for (int i = 0; i < half; ++i)
                image->setPixel(i, half - 1 - j,
                                coverage[size_t(j) * size_t(half) + size_t(i)]
                                    ? oxCColour(128, 0, 0, 255)
                                    : oxCColour(0, 0, 0, 255));
        break;
    }
    default:
        break; // the cleared image only
    }
}

// Paints the view chosen by debug_level into an image and draws it at the top left corner. The
// image is kept between frames and made anew when the context changes.
void oxCMap::renderDebugInfo() {
    if (!isFrameBegun() || debug_level <= 0)
        return;
    oxCRenderContext* ctx = frame_context;
    if (debug_image && debug_context != ctx) {
        if (debug_context == oxCRenderDevice::getActiveContext())
            debug_context->destroyImage(debug_image);
        debug_image = nullptr;
    }
    if (!debug_image) {
        debug_image = ctx->createImage(oxCName());
        debug_context = ctx;
        if (!debug_image)
            return;
        debug_image->convert(OX_PIXEL_X8R8G8B8, nullptr);
        // A grid of n cells has n + 1 points along a side, and the point views use one pixel per
        // point.
        debug_image->setSize(grid_dim + 1, grid_dim + 1);
    }
    debug_image->fill(oxCColour(0, 0, 128, 255));
    drawDebugView(debug_image, debug_level);
    ctx->setRenderMode(0);
    ctx->setClipping(true, OX_CLIP_ALL_PLANES);
    ctx->drawImage(0, 0, debug_image);
    ctx->setRenderMode(1);
}
