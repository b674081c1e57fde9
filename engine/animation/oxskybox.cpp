// oxCSkyBox: the day cycle (sky angle, sun and moon, the time-of-day blend), the star field,
// the faces cut from a panorama, the draws of the sky and of its reflection, and the sky box's
// script block.
#include "oxskybox.h"

#include "oxeffectblock.h"
#include "oximage.h"
#include "oxkeywords.h"
#include "oxlight.h"
#include "oxmaterial.h"
#include "oxmatrix.h"
#include "oxmesh.h"
#include "oxnodeblock.h"
#include "oxrandom.h"
#include "oxrendercontext.h"
#include "oxrenderdevice.h"
#include "oxscene.h"
#include "oxscriptblock.h"
#include "oxtexture.h"
#include "oxvertex.h"
#include "oxviewport.h"

#include <cmath>
#include <new>

#include "oxlockstep.h"

namespace {

// The face symbols of the block, faces 0..5.
const int kFaceSymbols[oxCSkyBox::kFaces] = {oxID_FRONT, oxID_BACK, oxID_LEFT,
                                             oxID_RIGHT, oxID_TOP,  oxID_BOTTOM};

// Face i of a panorama is the square whose top row is side * kPanoramaOrder[i].
const int kPanoramaOrder[oxCSkyBox::kFaces] = {2, 0, 3, 1, 4, 5};

// The five drawn faces: corners (x, y, z) and texture coordinates (u, v). The walls show only
// the upper half of their texture, v from 0.5 at the horizon to 0 at the top.
struct FaceCorners {
    float corner[4][3];
    float uv[4][2];
};
// Indexed like kFaceSymbols, so the bottom, face 5, has no entry and is not drawn even when it
// holds a texture. The size of 4 is fixed and does not follow the radius.
const FaceCorners kFaceCorners[5] = {
    {{{-4, 0, 4}, {4, 0, 4}, {4, 4, 4}, {-4, 4, 4}},
     {{1.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.0f}, {1.0f, 0.0f}}},
    {{{4, 0, -4}, {-4, 0, -4}, {-4, 4, -4}, {4, 4, -4}},
     {{1.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.0f}, {1.0f, 0.0f}}},
    {{{-4, 0, -4}, {-4, 0, 4}, {-4, 4, 4}, {-4, 4, -4}},
     {{1.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.0f}, {1.0f, 0.0f}}},
    {{{4, 0, 4}, {4, 0, -4}, {4, 4, -4}, {4, 4, 4}},
     {{1.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.0f}, {1.0f, 0.0f}}},
    {{{-4, 4, 4}, {4, 4, 4}, {4, 4, -4}, {-4, 4, -4}},
     {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}}},
};

// The point the sun and the moon look at: below the middle of the world.
const oxCVector3d kEarthCentre(0.0f, -20.0f, 0.0f);
constexpr float kOrbitRadius = 500.0f;

float cosDegrees(float degrees) {
    return std::cos(oxDegToRad(degrees));
}
float sinDegrees(float degrees) {
    return std::sin(oxDegToRad(degrees));
}

// The clock as a fraction of the day in [0, 1), whatever the clock holds: a negative clock or
// one of a whole day would otherwise choose a quarter outside the four slots.
float dayPhase(float sceneClock) {
    // fmod keeps the sign of the clock, so a negative remainder is moved up by one day: with a day
    // of 100, a clock of -30 becomes 70 and phase 0.7. An infinite clock gives NaN, which the
    // self-comparison catches.
    const float day = oxCScene::kDayLength;
    float t = std::fmod(sceneClock, day);
    if (!(t == t)) // undefined
        t = 0.0f;
    if (t < 0.0f)
        t += day;
    float phase = t / day;
    // A tiny negative remainder plus a whole day can round to exactly one day. That phase of 1 is
    // the start of the next day, hence 0.
    if (!(phase < 1.0f))
        phase = 0.0f;
    return phase;
}

// The sun's brightness over its arc: up from 80 degrees, full from 100 to 260, gone at 280.
float sunMultiplier(float angle) {
    // The two ramps are 20 degrees long, so 0.05 per degree joins them to 0 and 1 without a jump:
    // 90 and 270 degrees both give 0.5.
    if (angle < 80.0f)
        return 0.0f;
    if (angle < 100.0f)
        return (angle - 80.0f) * 0.05f;
    if (angle < 260.0f)
        return 1.0f;
    if (angle < 280.0f)
        return (280.0f - angle) * 0.05f;
    return 0.0f;
}

// The first two lights of the subtree, depth first.
void findLights(oxCNode* node, oxCLight* found[2], int& count) {
    // A node is taken before its children, and the order decides the roles: update uses the first
    // light as the sun and the second as the moon. Moving lights in the tree can swap them.
    for (oxCNode* c = node->getFirstChild(); c && count < 2; c = c->getNext()) {
        if (c->getNodeType() == OX_NODE_TYPE_LIGHT)
            found[count++] = static_cast<oxCLight*>(c);
        if (count < 2)
            findLights(c, found, count);
    }
}

} // namespace

oxCSkyBox::oxCSkyBox() {
    setOption(OX_NODE_AT_CAMERA);
    makeOwnParts();
}

// The copy gets materials and stars of its own, because each sky box deletes its own in the
// destructor. Face textures that were assigned, not cut, are shared by pointer; the destructor
// leaves those alone.
oxCSkyBox::oxCSkyBox(const oxCSkyBox& other) : oxCNode(other) {
    makeOwnParts();
    radius = other.radius;
    // Faces cut from the source's panorama are the source's own: the copy cuts its own.
    for (int i = 0; i < kFaces; ++i)
        textures[i] = other.panorama_made ? nullptr : other.textures[i];
    panorama = other.panorama;
    mode = other.mode;
    reflection_opacity = other.reflection_opacity;
    sky_angle = other.sky_angle;
    sky_colour = other.sky_colour;
}

void oxCSkyBox::makeOwnParts() {
    // Allocation may fail and leave a null material; the drawing code tests for it before each
    // use.
    material = new (std::nothrow) oxCMaterial(true);
    if (material) {
        material->setTexturingMode(OX_TEXTURING_PERSPECTIVE);
        // Clamping keeps texture filtering at a face's edge from blending in the opposite edge,
        // which would show as a seam between faces.
        material->setClampMode(OX_CLAMP_ON);
        material->setFoggingMode(OX_FOGGING_OFF);
    }
    star_material = new (std::nothrow) oxCMaterial(true);
    if (star_material) {
        star_material->setGeometryMode(OX_GEOMETRY_POINTS);
        star_material->setShadingMode(OX_SHADING_VERTEX);
        star_material->setFoggingMode(OX_FOGGING_OFF);
    }
    createStarfield();
}

oxCSkyBox::~oxCSkyBox() {
    delete material;
    delete star_material;
    destroyStarfield();
    // Frees the face textures only when they were cut from a panorama; textures assigned from
    // outside stay alive.
    deleteCutFaces();
    deleteChildren();
}

// ---- settings -----------------------------------------------------------------------------------

void oxCSkyBox::setRadius(float r) {
    // The radius feeds the bounding box and the script only; the faces are drawn at the fixed size
    // in kFaceCorners.
    radius = r;
    invalidateBoundingBox(true);
}

void oxCSkyBox::setTexture(int face, oxCTexture* texture) {
    // An index outside 0..5 is ignored, and null empties the face, which is then left out of the
    // drawing.
    if (face >= 0 && face < kFaces)
        textures[face] = texture;
}

oxCTexture* oxCSkyBox::getTexture(int face) const {
    return (face >= 0 && face < kFaces) ? textures[face] : nullptr;
}

void oxCSkyBox::deleteCutFaces() {
    // panorama_made doubles as the ownership mark: only while it is set do the six pointers belong
    // to this sky box. Clearing it also lets createPanorama cut the faces again.
    if (!panorama_made)
        return;
    for (oxCTexture*& t : textures) {
        delete t;
        t = nullptr;
    }
    panorama_made = false;
}

void oxCSkyBox::setPanorama(const char* fileName) {
    // Nothing is loaded here: the new file is read at the next draw in panorama mode. A null name
    // is stored as an empty one, for which no faces are cut.
    deleteCutFaces();
    panorama = oxCName(fileName ? fileName : "");
}

void oxCSkyBox::deletePanorama() {
    // The file name is kept, so a later draw in panorama mode cuts the faces anew.
    deleteCutFaces();
}

const oxCBox3d& oxCSkyBox::getOwnBoundingBox() {
    if (!own_bounds_valid) {
        own_bounds = oxCBox3d(-radius, -radius, -radius, radius, radius, radius);
        own_bounds_valid = true;
    }
    return own_bounds;
}

bool oxCSkyBox::usesTexture(oxCTexture* texture, bool subtree) {
    if (oxCNode::usesTexture(texture, subtree))
        return true;
    // Covers all six faces, the undrawn bottom included. The null test keeps a query for null from
    // matching an empty face.
    for (oxCTexture* t : textures)
        if (t && t == texture)
            return true;
    return false;
}

// ---- star field ---------------------------------------------------------------------------------

void oxCSkyBox::createStarfield() {
    // Makes a repeated call replace the old stars. stars_built is set only after the commit, so a
    // call that stops early leaves it false and render tries again.
    destroyStarfield();
    star_mesh = new (std::nothrow) oxCMesh;
    if (!star_mesh)
        return;
    oxCDeviceMesh* dm = star_mesh->getDeviceMesh();
    if (!dm)
        return; // no render context yet: the first draw builds the stars
    dm->create(kStars, 0, 0);
    oxCRandom random;
    // The fixed seed gives each sky box the same stars. The order of the draws below matters too:
    // swapping them changes the pattern.
    random.setSeed(12345);
    for (int i = 0; i < kStars; ++i) {
        const float b = std::trunc(random.get(128.0f) + 128.0f);
        const float a = oxDegToRad(random.get(360.0f));
        // Sine and cosine hold each coordinate within -4..4, the extent of the faces: a at 90
        // degrees with c at 1 gives (4, 4, 0).
        const float c = cosDegrees(random.get(360.0f) - 180.0f);
        oxCVertex v;
        v.setXYZRGBAUV(4.0f * std::sin(a) * c, 4.0f * std::sin(a), 4.0f * std::cos(a) * c, b, b, b,
                       255.0f, 0.0f, 0.0f);
        dm->setVertex(i, v);
    }
    dm->commit();
    stars_built = true;
}

void oxCSkyBox::destroyStarfield() {
    delete star_mesh;
    star_mesh = nullptr;
    stars_built = false;
}

// ---- day cycle ----------------------------------------------------------------------------------

void oxCSkyBox::targetEarthCentre(oxCLight* light, const oxCVector3d& point) {
    if (!light)
        return;
    // The light's rotation is left out of this matrix because it is what is being solved for. The
    // inverse turns the point into an offset from the light: a light at (0, 500, 0) with scale 1
    // sees (0, -20, 0) at (0, -520, 0), straight down.
    oxCMatrix4d t, s;
    t.translation(light->getTranslation());
    s.scaling(light->getScale());
    oxCVector3d local = (t * s).inverse() * point;
    local.normalize();
    // Without a usable direction there are no angles to derive, so the light keeps its rotation.
    if (local.length() < 0.001f)
        return;
    float pitch = 0.0f, heading = 0.0f;
    local.toAngles(pitch, heading);
    light->setRotation(oxCVector3d(pitch, heading, 0.0f), OX_TRANSFORM_SET);
}

void oxCSkyBox::blendTimeOfDay(oxCScene* scene, float phase) {
    // Relies on sky_angle having been set from the same phase, as update does just before the
    // call.
    const float c = cosDegrees(sky_angle);
    // Each quarter of the day blends one slot into the next, the last back into slot 0. Phase 0.3
    // gives 1.2, so quarter 1: slot 1 towards slot 2.
    int q = int(phase * 4.0f);
    q = q < 0 ? 0 : (q > 3 ? 3 : q);
    const int from = q;
    const int to = (q + 1) & 3;
    // Each form runs from 0 to 1 across its quarter, so colours meet without a jump at the slots.
    // At phase 0.3 the angle is 108 degrees, c is about -0.31 and t about 0.31.
    const float t = q == 0 ? 1.0f - c : q == 1 ? -c : q == 2 ? c + 1.0f : c;

    const oxCColour fog = interpolate(scene->getTODFogColour(from), scene->getTODFogColour(to), t);
    const oxCColour ambient =
        interpolate(scene->getTODAmbientColour(from), scene->getTODAmbientColour(to), t);
    const oxCColour reflection =
        interpolate(scene->getTODReflectionColour(from), scene->getTODReflectionColour(to), t);
    const float s0 = scene->getTODReflectionStrength(from);
    const float s1 = scene->getTODReflectionStrength(to);
    // The faces are tinted with the fog colour, so the sky and the fogged distance match.
    sky_colour = fog;
    scene->setFogColour(fog);
    scene->setAmbientColour(ambient);
    scene->setReflectionColour(reflection);
    // Replaces the opacity read from the script for as long as the scene's time of day is on.
    reflection_opacity = s0 + (s1 - s0) * t;
}

void oxCSkyBox::update() {
    // Works in a fixed order: find the lights, derive the sky angle from the clock, place and aim
    // the lights by it, then update the children so that they run with the new transforms.
    oxCLight* lights[2] = {nullptr, nullptr};
    int found = 0;
    findLights(this, lights, found);
    for (int i = 0; i < found; ++i)
        lights[i]->setTarget(oxCName("")); // the sky aims them, not a target
    oxCLight* sun = lights[0];
    oxCLight* moon = lights[1];
    oxCScene* s = getScene();

    // With a sun but no scene there is no clock, and the lights are placed by the last sky angle.
    if (sun && s) {
        const float phase = dayPhase(s->getClock());
        sky_angle = phase * 360.0f;
        if (s->getFlag(OX_SCENE_TIME_OF_DAY))
            blendTimeOfDay(s, phase);
    }
    if (sun) {
        // The sun stands half a turn from the moon: at sky angle 180 it is at (0, 500, 0),
        // overhead, and at 0 it is at (0, -500, 0), below the world.
        sun->setTranslation(oxCVector3d(0.0f, kOrbitRadius * cosDegrees(sky_angle + 180.0f),
                                        kOrbitRadius * sinDegrees(sky_angle + 180.0f)),
                            OX_TRANSFORM_SET);
        targetEarthCentre(sun, kEarthCentre);
        sun->setBaseMultiplier(sunMultiplier(sky_angle));
        if (moon) {
            moon->setTranslation(oxCVector3d(0.0f, kOrbitRadius * cosDegrees(sky_angle),
                                             kOrbitRadius * sinDegrees(sky_angle)),
                                 OX_TRANSFORM_SET);
            targetEarthCentre(moon, kEarthCentre);
            // The moon peaks at half the sun's full brightness: 0.5 at sky angle 0, 0.25 at 90 and
            // 0 at 180.
            const float m = (cosDegrees(sky_angle) + 1.0f) * 0.25f;
            moon->setBaseMultiplier(m > 0.0f ? m : 0.0f);
        }
    } else {
        // Without a sun the sky rests at midday: 180 degrees makes the faces fully opaque and
        // hides the stars.
        sky_angle = 180.0f;
        if (s)
            sky_colour = s->getTODAmbientColour(2);
    }
    updateChildren();
}

// ---- drawing ------------------------------------------------------------------------------------

bool oxCSkyBox::createPanorama() {
    // The result says whether drawing may go on, not whether faces were cut. Only a missing render
    // context gives false; a panorama that fails to load still gives true, and the sky is drawn
    // with the faces it has.
    if (mode != OX_SKYBOX_PANORAMA || panorama_made)
        return true;
    oxCRenderContext* ctx = oxCRenderDevice::getActiveContext();
    if (!ctx)
        return false;
    oxCScene* s = getScene();
    oxCImage* image = ctx->createImage(oxCName("_SKYPANORAMA"));
    if (!image)
        return true;
    if (s && !panorama.isEmpty() && image->load(panorama.getString(), OX_PIXEL_R5G6B5, false)) {
        // A panorama 256 wide must be 1536 high. A height of 1540 also divides down to 256, but
        // its remainder of 4 rejects it.
        const int w = image->getWidth();
        const int h = image->getHeight();
        // Six squares stacked, or nothing: another shape is tried again at the next draw.
        if (w > 0 && h / 6 == w && h % 6 == 0) {
            // The faces are gathered here first, so a failure halfway leaves the current textures
            // untouched and deletes only the new ones.
            oxCTexture* cut[kFaces] = {};
            bool complete = true;
            for (int i = 0; i < kFaces && complete; ++i) {
                oxCImage* square = ctx->createImage(oxCName("_SKYFACE"));
                cut[i] = square ? s->createTexture() : nullptr;
                if (cut[i]) {
                    // With w at 256, face 0 has order 2 and starts at row 512.
                    square->extractRows(image, w * kPanoramaOrder[i], w);
                    cut[i]->load(square, false);
                }
                complete = cut[i] != nullptr;
                if (square)
                    ctx->destroyImage(square);
            }
            if (complete) {
                for (int i = 0; i < kFaces; ++i)
                    textures[i] = cut[i];
                // From here on the six textures belong to this sky box, and deleteCutFaces will
                // free them.
                panorama_made = true;
            } else {
                for (oxCTexture* t : cut)
                    delete t;
            }
        }
    }
    ctx->destroyImage(image);
    return true;
}

void oxCSkyBox::drawFaces(oxCRenderContext* ctx, bool mirrored) {
    // The faces fade with the hour: alpha 255 at sky angle 180, 127.5 at 90 and 0 at angle 0,
    // where the stars drawn before them show through.
    const float alpha = (1.0f - cosDegrees(sky_angle)) * 0.5f * 255.0f;
    if (material) {
        // Set on every draw because the sky and its reflection share this material and need
        // opposite culling.
        material->setShadingMode(OX_SHADING_VERTEX);
        material->setAlphaMode(OX_ALPHA_VERTEX);
        // The mirror turns the faces' winding round: their reflection keeps its other side.
        material->setCullingMode(mirrored ? OX_CULLING_FRONT : OX_CULLING_BACK);
        material->select();
    }
    oxCViewport* viewport = ctx->getViewport(-1);
    for (int face = 0; face < 5; ++face) {
        oxCTexture* texture = textures[face];
        if (!texture)
            continue;
        const FaceCorners& f = kFaceCorners[face];
        oxCVector3d p[4];
        for (int i = 0; i < 4; ++i)
            p[i] = oxCVector3d(f.corner[i][0], f.corner[i][1], f.corner[i][2]);
        if (viewport && viewport->clipTestRect(p[0], p[1], p[2], p[3]) == 256)
            continue;
        oxCVertex v[4];
        for (int i = 0; i < 4; ++i)
            v[i].setXYZRGBAUV(p[i].x, p[i].y, p[i].z, float(sky_colour.getRed()),
                              float(sky_colour.getGreen()), float(sky_colour.getBlue()), alpha,
                              f.uv[i][0], f.uv[i][1]);
        texture->select();
        ctx->drawQuad3d(v[0], v[1], v[2], v[3]);
    }
}

void oxCSkyBox::render(oxCRenderContext* ctx) {
    if (!isRenderable(ctx) || !getScene() || !createPanorama())
        return;
    ctx->setClipping(true, 255);
    // The depth mode is saved here and put back at the end, so what is drawn after the sky keeps
    // its own.
    const int depth = ctx->getDepthMode();
    ctx->setDepthMode(0);
    oxCViewport* viewport = ctx->getViewport(-1);
    applyWorldMatrix(ctx);

    // True below 90 and above 270 degrees, when the faces are less than half opaque. The stars
    // must come before the faces, which blend over them.
    if (cosDegrees(sky_angle) > 0.0f) {
        if (!stars_built)
            createStarfield();
        if (star_material)
            star_material->select();
        // Confines the turn below to the stars; without the push and pop the faces would rotate
        // too.
        ctx->pushState(OX_STATE_WORLD_MATRIX | OX_STATE_CLIPPING);
        if (viewport) {
            oxCMatrix4d turn;
            // The same angle that places the sun in update, so the star field wheels in step with
            // it.
            turn.rotationX(sky_angle + 180.0f);
            viewport->multiplyWorldMatrix(turn);
        }
        if (star_mesh)
            ctx->drawMesh(star_mesh);
        ctx->popState();
    }
    drawFaces(ctx, false);
    ctx->setDepthMode(depth);
}

void oxCSkyBox::renderReflection(oxCRenderContext* ctx) {
    // The scene is required here because it supplies the reflection matrix. Only the faces are
    // mirrored; no stars are drawn.
    oxCScene* s = getScene();
    if (!isRenderable(ctx) || !s || !createPanorama())
        return;
    ctx->setClipping(true, 255);
    const int depth = ctx->getDepthMode();
    ctx->setDepthMode(0);
    if (oxCViewport* viewport = ctx->getViewport(-1)) {
        // Mirrored about the water, but still centred where the sky is.
        const oxCMatrix4d& m = getMatrix();
        oxCMatrix4d world = s->getReflectionMatrix() * m;
        // Must follow the product, whose translation has been mirrored as well.
        world.setTranslation(m.getTranslation());
        viewport->setWorldMatrix(world);
    }
    drawFaces(ctx, true);
    ctx->setDepthMode(depth);
}

// ---- script -------------------------------------------------------------------------------------

bool oxCSkyBox::readScript(oxCScript* s) {
    // The lambda takes only the sky box's own keywords; unknown hands the keyword back to the node
    // block reader, and failed reports a broken entry.
    return oxblock::readNodeBlock(s, *this, nullptr, [&](int keyword) {
        float value = 0.0f;
        switch (keyword) {
        case oxID_RADIUS:
            if (!oxblock::readFloat(s, value))
                return oxblock::Entry::failed;
            setRadius(value);
            break;
        case oxID_TEXTURE: {
            if (!oxblock::readOpen(s) || s->readTokenType() != oxTOKEN_SYMBOL)
                return oxblock::Entry::failed;
            const int symbol = s->readSymbol();
            const char* text = nullptr;
            if (s->readTokenType() != oxTOKEN_STRING)
                return oxblock::Entry::failed;
            text = s->readString();
            oxCName translated(text);
            // Without a scene the name stays untranslated and the face is set to null, but the
            // entry is still read to its end.
            oxCScene* scene = oxCScene::ofScript(s);
            if (scene)
                scene->translateName(OX_TRANSLATE_TEXTURE, oxCName(text), translated);
            if (!oxblock::readClose(s))
                return oxblock::Entry::failed;
            // Stays -1 for a symbol that names no face. That raises a value error, and the result
            // of setError decides whether reading stops or goes on.
            int face = -1;
            for (int i = 0; i < kFaces; ++i)
                if (symbol == kFaceSymbols[i])
                    face = i;
            if (face >= 0)
                textures[face] = scene ? scene->findTexture(translated) : nullptr;
            else if (s->setError(oxSCRIPTERROR_VALUE))
                return oxblock::Entry::failed;
            break;
        }
        case oxID_MATERIAL: {
            // The reference is read only to move past it, since the sky box makes its own
            // material.
            oxCName ignored;
            if (!oxCScene::readReference(s, OX_TRANSLATE_MATERIAL, ignored))
                return oxblock::Entry::failed;
            break;
        }
        case oxID_OPACITY:
            if (!oxblock::readFloat(s, reflection_opacity))
                return oxblock::Entry::failed;
            break;
        default:
            return oxblock::Entry::unknown;
        }
        return oxblock::Entry::read;
    });
}

bool oxCSkyBox::writeScript(oxCScript* s) {
    bool ok = s->writeSymbol(oxID_SKYBOX) && s->writeBegin();
    ok = ok && oxCNode::writeScript(s);
    ok = ok && oxeffect::writeFloat(s, oxID_RADIUS, radius);
    // Empty faces are left out. The name goes through "%s" so that a percent sign in it is not
    // taken as a format.
    for (int i = 0; i < kFaces; ++i)
        if (textures[i])
            ok = ok && s->writeSymbol(oxID_TEXTURE) && s->writeBeginList() &&
                 s->writeSymbol(kFaceSymbols[i]) &&
                 s->writeString("%s", textures[i]->getName().getString()) && s->writeEnd();
    ok = ok && oxeffect::writeFloat(s, oxID_OPACITY, reflection_opacity);
    // Called even after a failed write, so the end of the block is still attempted; ok carries the
    // earlier failure on. The children follow the closed block, not inside it.
    ok = s->writeEnd() && ok;
    return writeChildren(s) && ok;
}
