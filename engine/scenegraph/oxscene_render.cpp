// oxCScene: the frame render. It sets up the view, finds the sun light and the water
// reflection, drives the terrain map's passes around the tree in one of four sequences, and
// draws what was deferred during the frame: transparencies, splashes, physics objects and the
// colour overlay. Also the editing grid.
#include "oxanimator.h"
#include "oxcallbackqueue.h"
#include "oxcamera.h"
#include "oxkeyframelist.h"
#include "oxlight.h"
#include "oxmap.h"
#include "oxmaterial.h"
#include "oxplane.h"
#include "oxrendercontext.h"
#include "oxscene.h"
#include "oxshadow.h"
#include "oxtexture.h"
#include "oxtrailgenerator.h"
#include "oxvertex.h"
#include "oxviewport.h"

#include <algorithm>
#include <cmath>

// Draws one frame through the selected camera, then empties the lists that were filled for it.
// recordTransparency and recordSplash take work in, and render plays it back once the solid passes
// are done. Transparency records are freed after one playback, trail generators are merely
// forgotten, and splashes stay until their duration has passed. The light list, sun_light and
// reflection_matrix must be set up before the passes, because the physics helpers read the last
// two from the scene. Clip plane 0 and the depth mode are shared between passes, so the order in
// which they are set and undone matters.
void (*oxCScene::splash_callback)(oxCVector3d) = nullptr;

namespace {

// Names just the world matrix and clipping. The depth mode and the team palette are not in it,
// which is why renderTrails and renderTransparencies put those back by hand after popState.
constexpr uint32_t kSaveAll = OX_STATE_WORLD_MATRIX | OX_STATE_CLIPPING;
constexpr int kDepthOn = 4;
constexpr int kDepthTestOnly = 1;

float sinDegrees(float degrees) {
    return std::sin(degrees * 3.14159265358979f / 180.0f);
}

// Looks at direct children only; a sky box deeper in the tree is not found. The result may be
// null, and callers test for it.
oxCNode* firstSkyBox(oxCNode* scene) {
    for (oxCNode* c = scene->getFirstChild(); c; c = c->getNext())
        if (c->getNodeType() == OX_NODE_TYPE_SKYBOX)
            return c;
    return nullptr;
}

// Used when there is a terrain map. The two draws get a push and pop of their own, so the matrix
// or clipping left by the first does not reach the second.
void drawSkyBox(oxCRenderContext* ctx, oxCNode* sky) {
    if (!sky)
        return;
    ctx->pushState(kSaveAll);
    sky->render(ctx);
    ctx->popState();
    ctx->pushState(kSaveAll);
    sky->renderReflection(ctx);
    ctx->popState();
}

void drawLine(oxCRenderContext* ctx, float x0, float z0, float x1, float z1) {
    oxCVertex from, to;
    from.setCoords(oxCVector3d(x0, 0.0f, z0));
    to.setCoords(oxCVector3d(x1, 0.0f, z1));
    ctx->drawLine3d(from, to);
}

} // namespace

// Needs a camera and a context, and does nothing for a hidden scene beyond resetting the scale.
// The viewport is fetched again and tested at each use, so a context without one skips those steps
// instead of failing.
void oxCScene::render(oxCRenderContext* ctx) {
    setScale(oxCVector3d(1.0f, 1.0f, 1.0f), OX_TRANSFORM_SET);
    oxCCamera* camera = selected_camera;
    if ((options & OX_NODE_HIDDEN) || !camera || !ctx)
        return;

    ctx->setFog(&fog);
    if (oxCViewport* v = ctx->getViewport(-1)) {
        v->setAmbient(ambient_colour);
        camera->copyToViewport(v);
    }
    ctx->setViewReference(oxCVector3d());
    if (oxCViewport* v = ctx->getViewport(-1)) {
        v->setViewMatrix(camera->getGlobalInverse());
        v->resetWorldMatrix();
    }
    ctx->resetDepthBias();
    // Planes 0 and 1 may still be on from earlier drawing and would cut the grid and the first
    // passes.
    if (oxCViewport* v = ctx->getViewport(-1); v && v->hasClipPlanes()) {
        v->disableClipPlane(0);
        v->disableClipPlane(1);
    }
    if (grid.mode != OX_GRID_OFF)
        renderGrid(ctx);
    createLightList();

    // The context is given the palettes again only after a change. Its list is emptied first,
    // since adding to the old entries would shift the indices that recorded transparencies pass to
    // setTeamPalette.
    if (team_palettes_changed) {
        ctx->clearTeamPalettes();
        for (int i = 0; i < team_palettes.count; ++i)
            ctx->addTeamPalette(team_palettes[i]);
        team_palettes_changed = false;
    }

    // The first light with the shadow flag decides, and the search stops there. If it is
    // directional it becomes sun_light; if not, the flag is set but sun_light stays null and
    // renderPhysicsShadows draws nothing.
    sun_light = nullptr;
    clearFlag(OX_SCENE_SUN_SHADOWS);
    if (light_list) {
        for (int i = 0; i < light_list->count; ++i) {
            oxCLight* light = (*light_list)[i];
            if (!light->getFlag(OX_LIGHT_SHADOW))
                continue;
            setFlag(OX_SCENE_SUN_SHADOWS);
            if (light->getType() == OX_LIGHT_DIRECTIONAL)
                sun_light = light;
            break;
        }
    }

    oxCNode* sky = firstSkyBox(this);
    // Water level in scene units, or 0 without a map. The mirror matrix and both clip planes below
    // are built on it.
    const float w = map ? float(map->getWaterHeight()) * map->getHeightScale() : 0.0f;
    const float t = oxCAnimator::getTime();
    // A slow sway for the mirror image, at most 0.015 either way. With t = 1 the angle is 130
    // degrees and a is about 0.0115. The fmod keeps the angle under one turn, and the different
    // rate in b keeps the two axes from swaying in step.
    const float a = sinDegrees(std::fmod(130.0f * t, 360.0f)) * 0.015f;
    const float b = sinDegrees(std::fmod(170.0f * t, 360.0f)) * 0.015f;
    // Mirrors heights about the water: y becomes 2w - y, while x and z shift by a and b times (y -
    // w). With w = 10 a point at y = 13 lands at 7 and moves 3a sideways. A point at y = 10 does
    // not move, so an image meets its object at the water line.
    reflection_matrix.identity();
    reflection_matrix.getElement(0, 1) = a;
    reflection_matrix.getElement(0, 3) = -a * w;
    reflection_matrix.getElement(1, 1) = -1.0f;
    reflection_matrix.getElement(1, 3) = 2.0f * w;
    reflection_matrix.getElement(2, 1) = b;
    reflection_matrix.getElement(2, 3) = -b * w;

    // A camera with this flag draws its own content in place of the sky, map, tree and physics;
    // transparencies and the overlay still follow.
    if (camera->getFlag(OX_CAMERA_OWN_WORLD)) {
        camera->render(ctx);
        renderTransparencies(ctx);
    } else {
        if (!map) {
            if (sky) {
                ctx->pushState(kSaveAll);
                sky->render(ctx);
                ctx->popState();
            }
            renderChildren(ctx);
        } else {
            oxCViewport* v = ctx->getViewport(-1);
            // The mirrored sequence needs a map scale of exactly 1, because w is worked out from
            // the height scale alone, and it needs clip planes to cut the image at the water.
            const bool reflect = map->getFlag(OX_MAP_REFLECTION) &&
                                 map->getScale() == oxCVector3d(1.0f, 1.0f, 1.0f) && v &&
                                 v->hasClipPlanes();
            if (reflect) {
                ctx->pushState(kSaveAll);
                drawSkyBox(ctx, sky);
                map->renderBegin(ctx);
                // With no water in view, the mirrored tree, the physics image and the water are
                // all skipped.
                if (map->isWaterOnScreen()) {
                    // Faces down, to where the mirror puts things that stand above the water.
                    // Things under the water are mirrored to above it and would otherwise show
                    // over the surface.
                    if ((v = ctx->getViewport(-1)))
                        v->setClipPlane(0, oxCVector3d(0.0f, w, 0.0f), oxCVector3d(0, -1, 0));
                    ctx->pushState(kSaveAll);
                    renderReflection(ctx);
                    ctx->popState();
                    ctx->pushState(kSaveAll);
                    renderPhysicsReflection(ctx);
                    ctx->popState();
                    // The water surface lies on the plane itself, so the plane has to be off
                    // before the water is drawn.
                    if ((v = ctx->getViewport(-1)))
                        v->disableClipPlane(0);
                    map->renderWater();
                }
                ctx->popState();
                // The same plane facing up, set after popState so that the restored state cannot
                // undo it. It stays on through the land, details, tree and shadows until just
                // before renderEnd.
                if ((v = ctx->getViewport(-1)))
                    v->setClipPlane(0, oxCVector3d(0.0f, w, 0.0f), oxCVector3d(0, 1, 0));
                ctx->pushState(kSaveAll);
                ctx->setDepthMode(kDepthOn);
                map->renderLand();
                ctx->popState();
            } else {
                drawSkyBox(ctx, sky);
                ctx->pushState(kSaveAll);
                map->renderBegin(ctx);
                ctx->setDepthMode(kDepthOn);
                map->renderLand();
                map->renderWater();
                ctx->popState();
            }
            ctx->setDepthMode(kDepthTestOnly);
            map->renderDetails(ctx);
            // Triangles still waiting must go out before the depth mode changes, or they would be
            // drawn with the mode meant for the tree.
            ctx->flushTriangles();
            ctx->setDepthMode(kDepthOn);
            renderChildren(ctx);
            renderSplashes(ctx);
            renderTrails(ctx);
            renderPhysicsShadows(map);
            if (!reflect)
                ctx->setDepthMode(kDepthTestOnly);
            map->renderShadows(ctx);
            ctx->flushTriangles();
            ctx->resetDepthBias();
            map->adjustForFogAndMarkers();
            ctx->pushState(kSaveAll);
            map->renderFogAndMarkers();
            // Plane 0 has been on since the land pass. Left on, it would also cut the
            // transparencies and physics objects drawn after the map.
            if (reflect)
                if ((v = ctx->getViewport(-1)))
                    v->disableClipPlane(0);
            map->renderEnd(ctx);
            ctx->flushTriangles();
            map->renderDebugInfo();
            ctx->popState();
        }
        // Transparencies blend with what is already on screen, so they wait until the land and the
        // tree are drawn.
        ctx->setDepthMode(kDepthOn);
        renderTransparencies(ctx);
        renderPhysics(ctx);
    }
    renderVPost(ctx);
    // Generators that keep recording themselves must not pile up in frames without terrain.
    trails.count = 0;
    // The light list lives for one frame: createLightList above builds it anew, and nothing after
    // this point may use it.
    destroyLightList();
}

// ---- grid -------------------------------------------------------------------------------------

void oxCScene::renderGrid(oxCRenderContext* ctx) {
    if (!ctx || !selected_camera)
        return;
    // Whole units are used, so a step of 10.7 counts as 10. The negated comparisons below also
    // turn away NaN, which fails every ordered test.
    const float stepValue = std::trunc(grid.step);
    const float extentValue = std::trunc(grid.halfExtent);
    const int m = grid.majorInterval;
    // A step below 1 or an interval below 1 gives no usable loop; such a grid is not drawn, and
    // neither is one too wide to count in whole units.
    if (!(stepValue >= 1.0f) || m < 1 || !(std::fabs(extentValue) < 1.0e6f))
        return;
    const oxCVector3d& eye = selected_camera->getTranslation();
    // Bounds the eye position so that the conversions to int64_t below are defined; NaN and
    // infinity are refused too.
    if (!(std::fabs(eye.x) < 1.0e9f) || !(std::fabs(eye.z) < 1.0e9f))
        return;
    const int64_t s = int64_t(stepValue), e = int64_t(extentValue);
    const int64_t cx = int64_t(std::trunc(eye.x)), cz = int64_t(std::trunc(eye.z));
    const bool above = eye.y >= 0.0f;

    oxCMaterial material(true);
    // Minor lines go first and major ones over them, with one material change per pass. A line is
    // major when its coordinate, not its count, divides by m: with the eye at 0, extent 200, step
    // 10 and m = 100, the major ones are -200, -100, 0 and 100. The far end is left out.
    for (int pass = 0; pass < 2; ++pass) {
        const bool major = pass == 1;
        material.setColour(major ? (above ? grid.majorAbove : grid.majorBelow)
                                 : (above ? grid.minorAbove : grid.minorBelow));
        material.select();
        for (int64_t x = cx - e; x < cx + e; x += s)
            if ((x % m == 0) == major)
                drawLine(ctx, float(x), float(cz - e), float(x), float(cz + e));
        for (int64_t z = cz - e; z < cz + e; z += s)
            if ((z % m == 0) == major)
                drawLine(ctx, float(cx - e), float(z), float(cx + e), float(z));
    }
}

// ---- transparencies ---------------------------------------------------------------------------

void oxCScene::recordTransparency(const oxCMatrix4d& matrix, uint32_t clipMask,
                                  oxCMaterial* material, oxCMesh* mesh, oxCKeyframeList* keyframes,
                                  int frame, float time, oxCPlane* clipPlane, bool flip,
                                  int teamPalette) {
    // The mesh, keyframe list and clip plane are kept as pointers and must live until
    // renderTransparencies has run. When memory or the list gives out, the entry is dropped
    // silently.
    if (!material || !mesh)
        return;
    oxSceneTransparency* record = new (std::nothrow) oxSceneTransparency(*material);
    if (!record)
        return;
    record->matrix = matrix;
    record->clipMask = clipMask;
    record->mesh = mesh;
    record->keyframes = keyframes;
    record->frame = frame;
    record->time = time;
    record->clipPlane = clipPlane;
    record->flip = flip;
    record->teamPalette = teamPalette;
    if (transparencies.add(record) < 0)
        delete record;
}

// Draws in the order of recording, without sorting by distance. With a null context nothing is
// drawn, but the records are still freed.
void oxCScene::renderTransparencies(oxCRenderContext* ctx) {
    for (int i = 0; i < transparencies.count; ++i) {
        oxSceneTransparency* record = transparencies[i];
        if (ctx) {
            // The pose is set right before the draw, because several records may share one mesh at
            // different frames.
            if (record->keyframes)
                record->keyframes->updateMesh(record->mesh, record->frame, record->time);
            ctx->pushState(kSaveAll);
            oxCViewport* v = ctx->getViewport(-1);
            if (v)
                v->setWorldMatrix(record->matrix);
            const bool planeSet = record->clipPlane && v && v->hasClipPlanes();
            if (planeSet) {
                oxCVector3d direction = record->clipPlane->getDirection();
                if (record->flip)
                    direction = -direction;
                v->setClipPlane(0, record->clipPlane->getPosition(), direction);
            }
            if (record->clipMask != 0)
                ctx->setClipping(true, int(record->clipMask));
            else
                ctx->setClipping(false, 255);
            if (record->teamPalette >= 0)
                ctx->setTeamPalette(record->teamPalette);
            record->material.select();
            ctx->drawMesh(record->mesh);
            if (planeSet)
                if ((v = ctx->getViewport(-1)))
                    v->disableClipPlane(0);
            ctx->popState();
            // popState does not bring the palette back, so it is cleared here; otherwise the next
            // record with a negative teamPalette would inherit it.
            ctx->setTeamPalette(-1);
        }
        delete record;
    }
    transparencies.count = 0;
}

// ---- trails and splashes ----------------------------------------------------------------------

void oxCScene::renderTrails(oxCRenderContext* ctx) {
    // The generators are not owned here. Resetting the count forgets them without deleting, so a
    // generator must record itself again for the next frame.
    if (ctx && trails.count > 0) {
        const int depth = ctx->getDepthMode();
        ctx->setDepthMode(kDepthTestOnly);
        for (int i = 0; i < trails.count; ++i) {
            if (!trails[i])
                continue;
            ctx->pushState(kSaveAll);
            trails[i]->renderTrails(ctx);
            ctx->popState();
        }
        ctx->setDepthMode(depth);
    }
    trails.count = 0;
}

void oxCScene::setSplashCallback(void (*callback)(oxCVector3d)) {
    splash_callback = callback;
}

// Takes ownership: a splash the list cannot hold is deleted at once and is not reported.
void oxCScene::recordSplash(oxCSplash* splash) {
    if (!splash)
        return;
    if (splashes.add(splash) < 0) {
        delete splash;
        return;
    }
    if (splash_callback && splash->report) {
        // The callback and position are copied into the closure, so it stays valid if the splash
        // is deleted or the callback replaced before the queue runs it.
        const auto callback = splash_callback;
        const oxCVector3d at = splash->position;
        oxCCallbackQueue::raise([callback, at] { callback(at); });
    }
}

void oxCScene::clearSplashes() {
    for (int i = 0; i < splashes.count; ++i)
        delete splashes[i];
    splashes.count = 0;
}

// Without a map there is no water level to draw at, so splashes stay in the list untouched.
void oxCScene::renderSplashes(oxCRenderContext* ctx) {
    if (!ctx || splashes.count == 0 || !map)
        return;
    ctx->setClipping(true, 255);
    oxCMaterial material(true);
    material.setShadingMode(OX_SHADING_OFF);
    material.setTexturingMode(OX_TEXTURING_ADDITIVE);
    material.setAlphaMode(OX_ALPHA_ON);
    // Lifted 0.1 above the water so that the quads do not fight with the surface for depth.
    const float y = float(map->getWaterHeight()) * map->getHeightScale() + 0.1f;
    const float now = oxCAnimator::getTime();
    const oxCVector2d uv[4] = {oxCVector2d(0, 0), oxCVector2d(1, 0), oxCVector2d(1, 1),
                               oxCVector2d(0, 1)};
    const float corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < splashes.count; ++i) {
        oxCSplash* splash = splashes[i];
        const float age = now - splash->startTime;
        // Drawn only while its age is within a duration above 0: a splash of no duration (or
        // with undefined times) would divide by it.
        if (!(age <= splash->duration && splash->duration > 0.0f)) {
            delete splash;
            splashes[i] = nullptr;
            continue;
        }
        ctx->pushState(kSaveAll);
        oxCMatrix4d world;
        world.translation(oxCVector3d(splash->position.x, y, splash->position.z));
        if (oxCViewport* v = ctx->getViewport(-1))
            v->setWorldMatrix(world);
        material.setTexture(splash->texture);
        material.select();
        // Size and opacity run linearly over the life. With startSize 2, growth 6, duration 3 and
        // age 1.5, h is 5, which gives a quad 10 units wide, and alpha is 127.5.
        const float h = splash->startSize + splash->growth * age / splash->duration;
        const float alpha = 255.0f * (1.0f - age / splash->duration);
        oxCVertex quad[4];
        for (int k = 0; k < 4; ++k) {
            quad[k].setCoords(oxCVector3d(corner[k][0] * h, 0.0f, corner[k][1] * h));
            quad[k].setTCoords(uv[k]);
            quad[k].setAlpha(alpha);
        }
        ctx->drawQuad3d(quad[0], quad[1], quad[2], quad[3]);
        ctx->popState();
    }
    // Expired entries were only nulled above, so that the drawing loop kept its indices. Going
    // backwards, a removal shifts only entries already checked.
    for (int i = splashes.count - 1; i >= 0; --i)
        if (!splashes[i])
            splashes.removeAt(i);
}

// ---- overlay and physics ----------------------------------------------------------------------

void oxCScene::renderVPost(oxCRenderContext* ctx) {
    if (!ctx || overlay_opacity == 0.0f)
        return;
    ctx->setRenderMode(0);
    const float scaled = std::trunc(overlay_opacity * 255.0f);
    // Clamped before the cast, because converting NaN or an out-of-range float to int is
    // undefined. An opacity of 0.5 gives 127, and 3.0 gives 255.
    const int alpha = std::isnan(scaled) ? 0 : int(std::clamp(scaled, 0.0f, 255.0f));
    oxCColour colour = overlay_colour;
    colour.setAlpha(alpha);
    ctx->setColour(colour);
    ctx->drawRectangle(0, 0, ctx->getWindowWidth() + 1, ctx->getWindowHeight() + 1, true);
}

void oxCScene::renderPhysics(oxCRenderContext* ctx) {
    if (!ctx)
        return;
    ctx->setClipping(true, 255);
    transformLights(ctx, false, 0.0f);
    physics.render(ctx);
}

// Changes the world matrix without restoring it; render wraps the call in pushState and popState.
// The mirror is applied on top of the scene's own matrix, before the lights are transformed.
void oxCScene::renderPhysicsReflection(oxCRenderContext* ctx) {
    if (!ctx)
        return;
    ctx->setClipping(true, 255);
    if (oxCViewport* v = ctx->getViewport(-1))
        v->multiplyWorldMatrix(reflection_matrix * getGlobalMatrix());
    transformLights(ctx, false, 0.0f);
    physics.render(ctx);
}

// Needs both the flag and a directional light, since the flag alone may come from a light of
// another type.
void oxCScene::renderPhysicsShadows(oxCMap* m) {
    if (getFlag(OX_SCENE_SUN_SHADOWS) && sun_light)
        physics.renderShadows(m, sun_light);
}
