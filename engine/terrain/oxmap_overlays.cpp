// oxCMap: shadows and details laid on the terrain: the frame's shadow records, and the two
// passes that draw shadows and details by re-submitting the frame's own triangles under each
// parallelogram with a projected texture, found through the coverage array.
#include "oxmap.h"

#include "oxcamera.h"
#include "oxmapnumbers.h"
#include "oxrendercontext.h"
#include "oxscene.h"
#include "oxtexture.h"
#include "oxvertex.h"
#include "oxviewport.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

// How an overlay's vertices are coloured.
enum Colouring { WHITE, RED, TERRAIN };

// Reorders the list so that records of one texture are adjacent, in the order of each
// texture's first record.
template <class Record> void groupByTexture(oxCList<Record*>& list) {
    // Textures A B A C B come out as A A B B C. Only the pointers move, so ownership of the
    // records is unaffected.
    std::vector<Record*> grouped;
    grouped.reserve(size_t(list.count));
    std::vector<bool> taken(size_t(list.count), false);
    for (int i = 0; i < list.count; ++i) {
        if (taken[size_t(i)])
            continue;
        // Starts at i itself, so the first record of a texture leads its group and the others keep
        // their relative order.
        for (int j = i; j < list.count; ++j) {
            if (!taken[size_t(j)] && list[j]->texture == list[i]->texture) {
                grouped.push_back(list[j]);
                taken[size_t(j)] = true;
            }
        }
    }
    for (int i = 0; i < list.count; ++i)
        list[i] = grouped[size_t(i)];
}

} // namespace

// ---- shadow records -----------------------------------------------------------------------------

void oxCMap::recordShadow(oxCTexture* texture, const oxCVector3d& p0, const oxCVector3d& p1,
                          const oxCVector3d& p2, oxCLight* light, float opacity, float clipHeight) {
    // The shadows list owns the record until clearShadows or deleteShadowRecord frees it. If
    // memory runs out, the shadow is simply missing from the frame.
    oxCMapShadowRecord* r = new (std::nothrow) oxCMapShadowRecord;
    if (!r)
        return;
    *r = oxCMapShadowRecord{texture, p0, p1, p2, light, opacity, clipHeight};
    // Next to the shadows of its texture, in front of the first of them.
    int at = shadows.count;
    for (int i = 0; i < shadows.count; ++i) {
        if (shadows[i]->texture == texture) {
            at = i;
            break;
        }
    }
    // Appending first makes room for one more entry; the loop below then shifts the tail up and
    // the record is written at its place. With textures A B B and a new B, at is 1 and the result
    // is A new B B.
    if (shadows.add(r) < 0) {
        delete r;
        return;
    }
    for (int i = shadows.count - 1; i > at; --i)
        shadows[i] = shadows[i - 1];
    shadows[at] = r;
}

void oxCMap::deleteShadowRecord(oxCTexture* texture) {
    // Runs from the end so that removing an entry does not disturb those still to be visited. Only
    // the pointer is compared; the texture itself is not used.
    for (int i = shadows.count - 1; i >= 0; --i) {
        if (shadows[i]->texture == texture) {
            delete shadows[i];
            shadows.removeAt(i);
        }
    }
}

void oxCMap::clearShadows() {
    for (int i = 0; i < shadows.count; ++i)
        delete shadows[i];
    shadows.count = 0;
}

// ---- the two passes -----------------------------------------------------------------------------

bool oxCMap::cameraInGrid(oxCVector3d& out) {
    // Without a camera, out is left untouched, so camera_position keeps its earlier value.
    oxCScene* scene = getScene();
    oxCCamera* camera = scene ? scene->getCamera() : nullptr;
    if (!camera)
        return false;
    // The overlays' corners are taken into grid units; the camera goes with them.
    const oxCVector3d& eye = camera->getPosition();
    const oxCVector3d& s = getScale();
    out = oxCVector3d(eye.x / s.x, eye.y / s.y, eye.z / s.z);
    return true;
}

// Call it after pushState with OX_STATE_WORLD_MATRIX, so that popState can restore the matrix
// replaced here.
void oxCMap::setOverlayWorldMatrix() {
    // The terrain's vertices are in grid units: at unit scale they are the world's, else they
    // are drawn through the map's own matrix as the land is.
    if (getScale() == oxCVector3d(1.0f, 1.0f, 1.0f))
        frame_viewport->resetWorldMatrix();
    else
        frame_viewport->setWorldMatrix(land_matrix);
}

void oxCMap::renderShadows(oxCRenderContext* ctx) {
    // Shadows are recorded anew every frame: those of a frame without terrain go too.
    if (shadows.count > 0 && isFrameBegun() && ctx) {
        oxCMaterial material(true);
        material.setTexturingMode(OX_TEXTURING_PERSPECTIVE);
        material.setAlphaMode(OX_ALPHA_MODULATE);
        // Whole terrain triangles are drawn, and they reach beyond the parallelogram, where u and
        // v leave 0 to 1. Clamping extends the border texels there instead of repeating the image.
        material.setClampMode(OX_CLAMP_ON);
        material.select();
        // Must come before the records are drawn, since drawOnMap measures the distance fade from
        // camera_position.
        cameraInGrid(camera_position);
        ctx->pushState(OX_STATE_WORLD_MATRIX | OX_STATE_CLIPPING);
        setOverlayWorldMatrix();
        ctx->setClipping(true, OX_CLIP_ALL_PLANES);
        groupByTexture(shadows);
        ctx->beginTriangles3d();
        for (int i = 0; i < shadows.count; ++i) {
            // The texture is selected inside drawOnMap, so a batch is closed before it changes.
            // Grouping the list first keeps the number of batches down to one per texture.
            if (i > 0 && shadows[i]->texture != shadows[i - 1]->texture) {
                ctx->endTriangles3d();
                ctx->beginTriangles3d();
            }
            renderShadowOnMap(ctx, shadows[i]);
        }
        ctx->endTriangles3d();
        ctx->popState();
    }
    clearShadows();
}

// Details stay in their list from frame to frame, unlike shadows, so nothing is cleared at the
// end.
void oxCMap::renderDetails(oxCRenderContext* ctx) {
    if (details.count == 0 || !detailsOn || !isFrameBegun() || !ctx)
        return;
    oxCMaterial material(true);
    material.setTexturingMode(OX_TEXTURING_PERSPECTIVE);
    material.setAlphaMode(OX_ALPHA_MODULATE);
    material.setClampMode(OX_CLAMP_ON);
    // Lets the vertex colours through: the terrain's own colour for a normal detail, red for a
    // selected one.
    material.setShadingMode(OX_SHADING_VERTEX);
    material.select();
    cameraInGrid(camera_position);
    ctx->pushState(OX_STATE_WORLD_MATRIX | OX_STATE_CLIPPING);
    setOverlayWorldMatrix();
    ctx->setClipping(true, OX_CLIP_ALL_PLANES);
    groupByTexture(details);
    ctx->beginTriangles3d();
    for (int i = 0; i < details.count; ++i) {
        if (i > 0 && details[i]->texture != details[i - 1]->texture) {
            ctx->endTriangles3d();
            ctx->beginTriangles3d();
        }
        renderDetailOnMap(ctx, details[i]);
    }
    ctx->endTriangles3d();
    ctx->popState();
}

// ---- one record ---------------------------------------------------------------------------------

void oxCMap::renderShadowOnMap(oxCRenderContext* ctx, oxCMapShadowRecord* r) {
    if (!r || !ctx || !isFrameBegun())
        return;
    drawOnMap(r->p0, r->p1, r->p2, r->opacity, WHITE, r->texture, true, r->clipHeight);
}

void oxCMap::renderDetailOnMap(oxCRenderContext* ctx, oxCMapDetailRecord* d) {
    if (!d || !ctx || !detailsOn || !isFrameBegun())
        return;
    float opacity = d->opacity;
    // Full opacity until fadeDelay has passed, then a linear fall to zero over fadeDuration. With
    // a delay of 10 and a duration of 5, a detail of age 12 has t = 2 and keeps 0.6 of its
    // opacity. The record's own opacity is not changed.
    if (d->type == OX_DETAIL_TIMED) {
        const float t = oxCAnimator::getTime() - d->createdAt - detail_options.fadeDelay;
        if (t > 0.0f)
            opacity *= std::max(0.0f, 1.0f - t / detail_options.fadeDuration);
    }
    // A clip height of 0 means no height clipping.
    drawOnMap(d->corner0, d->corner1, d->corner2, opacity, d->selected ? RED : TERRAIN, d->texture,
              false, 0.0f);
}

// c0 is the corner where u and v are 0, c1 the end of the u axis and c2 the end of the v axis.
// Heights count only for the distance fade; the texture is projected straight down on x and z.
void oxCMap::drawOnMap(const oxCVector3d& c0, const oxCVector3d& c1, const oxCVector3d& c2,
                       float opacity, int colouring, oxCTexture* texture, bool selectAlways,
                       float clipHeight) {
    const oxCVector3d& s = getScale();
    const oxCVector3d q0(c0.x / s.x, c0.y / s.y, c0.z / s.z);
    const oxCVector3d q1(c1.x / s.x, c1.y / s.y, c1.z / s.z);
    const oxCVector3d q2(c2.x / s.x, c2.y / s.y, c2.z / s.z);

    // Fades out between the fade distances from the camera.
    float fade = 1.0f;
    if (detail_options.distanceFade) {
        // The midpoint of q1 and q2 is the centre of the parallelogram. With fadeStart 100 and
        // fadeEnd 200, a centre 150 away gives a fade of 0.5.
        const oxCVector3d m = (q1 + q2) * 0.5f;
        const float d = (m - camera_position).length();
        if (d > detail_options.fadeStart) {
            fade = 1.0f - (d - detail_options.fadeStart) /
                              (detail_options.fadeEnd - detail_options.fadeStart);
            // Written as a negated test so that a NaN also ends here.
            if (!(fade > 0.0f))
                return;
        }
    }

    const oxCVector3d q3 = q1 + q2 - q0;
    const float xs[4] = {q0.x, q1.x, q2.x, q3.x};
    const float zs[4] = {q0.z, q1.z, q2.z, q3.z};
    const int n = grid_dim;
    // The bounding box in cells, clamped to the grid. An area wholly outside leaves a minimum
    // above its maximum: on a grid of 128, x from 130 to 140 gives x0 = 130 and x1 = 127, which
    // counts as empty.
    const int x0 = std::max(0, oxMapTruncate(*std::min_element(xs, xs + 4)));
    const int x1 = std::min(n - 1, oxMapTruncate(*std::max_element(xs, xs + 4)));
    const int z0 = std::max(0, oxMapTruncate(*std::min_element(zs, zs + 4)));
    const int z1 = std::min(n - 1, oxMapTruncate(*std::max_element(zs, zs + 4)));
    const bool empty = x0 > x1 || z0 > z1;
    if ((selectAlways || !empty) && texture)
        texture->select();
    if (empty)
        return;

    // (u, v, 1) -> (x, z, 1), inverted: the texture coordinates of every terrain vertex.
    const oxCMatrix3d toGrid(q1.x - q0.x, q2.x - q0.x, q0.x, q1.z - q0.z, q2.z - q0.z, q0.z, 0.0f,
                             0.0f, 1.0f);
    const oxCMatrix3d toTexture = toGrid.inverse();
    float t[6];
    // Takes the upper two rows: t[0] to t[2] give u, t[3] to t[5] give v. For q0 = (10, 20), q1 =
    // (14, 20) and q2 = (10, 28) in x and z, the vertex (12, 24) gets u = 2 / 4 = 0.5 and v = 4 /
    // 8 = 0.5.
    for (int e = 0; e < 6; ++e)
        t[e] = toTexture.getElement(e / 3, e % 3);
    const float alpha = fade * opacity * 255.0f;

    // Each fan under the area is drawn once for the record.
    if (!fan_stamps) {
        // Allocated on first use and zeroed by the trailing parentheses; zero marks a fan that has
        // not been drawn.
        fan_stamps.reset(new (std::nothrow) uint32_t[kFanStoreSize]());
        if (!fan_stamps)
            return;
    }
    // A new stamp makes all earlier marks stale without clearing the array. When the counter wraps
    // to 0, old marks could match again, so the array is cleared and counting resumes at 1,
    // because 0 means unmarked.
    if (++fan_stamp == 0) {
        std::fill_n(fan_stamps.get(), kFanStoreSize, 0u);
        fan_stamp = 1;
    }
    const bool clip = clipHeight != 0.0f && frame_viewport->hasClipPlanes();
    if (clip) {
        // Only terrain at or below the clip height receives the shadow.
        frame_viewport->setClipPlane(0, oxCVector3d(0.0f, clipHeight, 0.0f),
                                     oxCVector3d(0.0f, -1.0f, 0.0f));
        frame_context->setClipping(true, OX_CLIP_ALL_PLANES);
    }
    const int half = n / 2;
    const uint16_t* store = fan_store.get();
    const auto vertexOf = [&](uint16_t index) {
        const FrameVertex& f = frame_vertices[index];
        oxCVertex v;
        float red = 255.0f, green = 255.0f, blue = 255.0f;
        if (colouring == RED) {
            green = blue = 0.0f;
        } else if (colouring == TERRAIN) {
            // The colour is packed with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7:
            // 0x804020 gives 128, 64, 32.
            red = float((f.colour >> 16) & 0xFF);
            green = float((f.colour >> 8) & 0xFF);
            blue = float(f.colour & 0xFF);
        }
        v.setXYZRGBAUV(f.x, f.y, f.z, red, green, blue, alpha, t[0] * f.x + t[1] * f.z + t[2],
                       t[3] * f.x + t[4] * f.z + t[5]);
        return v;
    };
    // One coverage entry stands for a block of 2 x 2 cells, hence the halved bounds: x0 = 5 starts
    // at block 2, which holds cells 4 and 5.
    for (int j = z0 / 2; j <= z1 / 2; ++j) {
        for (int i = x0 / 2; i <= x1 / 2; ++i) {
            const int entry = coverage[size_t(j) * size_t(half) + size_t(i)];
            if (entry == 0)
                continue;
            // Entries hold the fan's offset plus one, so that 0 can mean that no fan covers the
            // block.
            const int at = entry - 1;
            // Several blocks can refer to the same fan; drawing it twice would lay the overlay on
            // double. A fan whose second word has its low three bits clear is passed over.
            if (fan_stamps[size_t(at)] == fan_stamp || !(store[at + 1] & 0x07))
                continue;
            fan_stamps[size_t(at)] = fan_stamp;
            // A fan is stored as its vertex count, a word of flags, then that many vertex indices:
            // at offset 100 the count is at 100, the flags at 101 and the centre's index at 102.
            const int count = store[at];
            const uint16_t* fan = store + at + 2;
            const oxCVertex centre = vertexOf(fan[0]);
            oxCVertex previous = vertexOf(fan[1]);
            // Each further vertex closes a triangle with the centre and the one before it, so a
            // count of 5 gives 3 triangles.
            for (int k = 2; k < count; ++k) {
                const oxCVertex next = vertexOf(fan[k]);
                frame_context->addTriangle3d(centre, previous, next);
                previous = next;
            }
        }
    }
    if (clip) {
        // The plane is switched off again so that it does not cut the next record, which may have
        // no clip height.
        frame_viewport->disableClipPlane(0);
        frame_context->setClipping(true, OX_CLIP_ALL_PLANES);
    }
}
