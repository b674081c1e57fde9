// oxCLight: the list of all lights, the settings with their change flag, the per-frame night
// rule and intensity effect, the marker, beam, glow and lens-flare drawing, and the light block
// of the scripts.
#include "oxlight.h"

#include "oxcamera.h"
#include "oxdevicemesh.h"
#include "oxkeywords.h"
#include "oxmaterial.h"
#include "oxmesh.h"
#include "oxmeshbuilder.h"
#include "oxnodeblock.h"
#include "oxrandom.h"
#include "oxrendercontext.h"
#include "oxscene.h"
#include "oxscriptblock.h"
#include "oxshadow.h"
#include "oxtexture.h"
#include "oxviewport.h"

#include <cmath>
#include <cstdint>
#include <new>

// Keeps a light's settings, works out its strength over time and draws its marker, beam, glow and
// lens flare. Setters raise OX_LIGHT_CHANGED when a value differs. render relies on update, which
// sets the shining flag and the multiplier that decide what is drawn; it then hands the beam to
// renderBeam and the sprites to renderGlowAndFlare, which leaves the flare to renderFlare. Marker
// meshes are static and shared by the lights, while the beam mesh is owned by the scene and
// reshaped for each light drawn.
oxCList<oxCLight*> oxCLight::allLights;
oxCMesh* oxCLight::point_mesh = nullptr;
oxCMesh* oxCLight::direct_mesh = nullptr;
oxCMesh* oxCLight::spot_mesh = nullptr;
bool oxCLight::dummies_created = false;

namespace {

// The option symbols in the order the writer emits them.
const oxblock::FlagSymbol kOptionSymbols[] = {
    {OX_LIGHT_INVISIBLE, oxID_INVISIBLE}, {OX_LIGHT_FREE, oxID_FREE},
    {OX_LIGHT_LOCAL, oxID_LOCAL},         {OX_LIGHT_SHADOW, oxID_SHADOW},
    {OX_LIGHT_FLARE, oxID_FLARE},         {OX_LIGHT_GLOW, oxID_GLOW},
    {OX_LIGHT_BEAM, oxID_BEAM},           {OX_LIGHT_NIGHT, oxID_NIGHT},
    {OX_LIGHT_MAP, oxID_MAPLIGHT},
};

// The writer indexes this table and the next by the enum value, and the reader casts the found
// index back to the enum. The entries must therefore stay in enum order; swapping two would change
// the meaning of existing scripts.
const int kTypeSymbols[] = {oxID_POINT, oxID_DIRECTIONAL, oxID_SPOT, oxID_SPOTALT};
const int kEffectSymbols[] = {oxID_OFF,   oxID_FADEIN, oxID_FADEOUT,
                              oxID_FLASH, oxID_BLINK,  oxID_FLICKER};

// The index of the symbol in the table, or -1.
template <size_t N> int indexOf(const int (&table)[N], int symbol) {
    for (size_t i = 0; i < N; ++i)
        if (table[i] == symbol)
            return int(i);
    return -1;
}

// The rows of the lens flare: position factor along the line from the mirror point toward the
// light, sprite half-size and colour.
struct FlareRow {
    float factor;
    float size;
    int red, green, blue, alpha;
};
// renderFlare multiplies a normalized direction by the factor, so the factors are world distances:
// 10 puts the first sprite ten units from the starting point, however far away the light is.
const FlareRow kFlareRows[] = {
    {10.0f, 0.2f, 255, 255, 255, 255}, {8.0f, 0.1f, 192, 255, 255, 224},
    {6.0f, 0.1f, 255, 255, 192, 192},  {4.0f, 0.1f, 255, 192, 192, 160},
    {3.0f, 0.5f, 255, 255, 255, 255},
};

const oxCVector2d kSpriteCorners[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};

// The size s is half the sprite's edge: 0.5 draws a square from -0.5 to 0.5 on both axes.
void drawSprite(oxCRenderContext* ctx, float s, const oxCColour& colour) {
    ctx->drawSprite(-s, -s, s, s, &kSpriteCorners[0], &kSpriteCorners[1], &kSpriteCorners[2],
                    &kSpriteCorners[3], &colour);
}

// The ring of the beam cone: eight points around the axis at the given radius and depth.
void ringPoints(float r, float h, oxCVector3d out[8]) {
    // 0.71 approximates the sine and cosine of 45 degrees, which places the odd points between the
    // axis points. With r = 2 the diagonal points lie at 1.42 on x and y, almost on the circle.
    const float k = 0.71f * r;
    out[0] = oxCVector3d(r, 0.0f, h);
    out[1] = oxCVector3d(k, k, h);
    out[2] = oxCVector3d(0.0f, r, h);
    out[3] = oxCVector3d(-k, k, h);
    out[4] = oxCVector3d(-r, 0.0f, h);
    out[5] = oxCVector3d(-k, -k, h);
    out[6] = oxCVector3d(0.0f, -r, h);
    out[7] = oxCVector3d(k, -k, h);
}

} // namespace

// ---- life --------------------------------------------------------------------------------------

oxCLight::oxCLight() {
    for (int i = 0; i < kMaxColours; ++i)
        setColour(oxCColour(255, 255, 255, 255), i);
    // This is an assignment, not an or: a new light starts with the change flag alone, whatever
    // the setColour calls above did to the word.
    flags = OX_LIGHT_CHANGED;
    allLights.add(this);
}

oxCLight::oxCLight(const oxCLight& other)
    : oxCNode(other), oxCAnimator(other), gradient_size(other.gradient_size), type(other.type),
      base_multiplier(other.base_multiplier), multiplier(other.multiplier),
      cone_angle(other.cone_angle), range(other.range), attenuation(other.attenuation),
      light_state(other.light_state), flags(other.flags),
      lens_flare_texture(other.lens_flare_texture), glow_texture(other.glow_texture),
      glow_size(other.glow_size), effect(other.effect), beam_size(other.beam_size) {
    for (int i = 0; i < kMaxColours; ++i)
        colours[i] = other.colours[i];
}

oxCLight::~oxCLight() {
    deleteChildren();
    allLights.removeAll(this);
    // The shadow system must not keep a sun that no longer exists.
    if (oxCShadow::getSunLight() == this)
        oxCShadow::setSunLight(nullptr);
    oxCScene::forgetLight(this);
}

// ---- settings ----------------------------------------------------------------------------------

const oxCColour& oxCLight::getColour(int n) const {
    // A bad index falls back to the first colour here, while setColour ignores a bad index.
    return (n >= 0 && n < kMaxColours) ? colours[n] : colours[0];
}

bool oxCLight::changeFloat(float& field, float value) {
    // The comparison is exact, so even a tiny difference counts as a change, while setting the
    // same value again leaves the flag alone.
    if (field == value)
        return false;
    field = value;
    flags |= OX_LIGHT_CHANGED;
    return true;
}

void oxCLight::setColour(const oxCColour& colour, int n) {
    if (n < 0 || n >= kMaxColours || colours[n] == colour)
        return;
    colours[n] = colour;
    flags |= OX_LIGHT_CHANGED;
}

void oxCLight::setType(oxLightType t) {
    if (t != type) {
        type = t;
        flags |= OX_LIGHT_CHANGED;
    }
    invalidateBoundingBox(true);
}

void oxCLight::setBaseMultiplier(float m) {
    // Both values are compared before they are overwritten. An effect may have moved multiplier
    // away from the base, so setting the same base again can still be a change.
    if (base_multiplier != m || multiplier != m)
        flags |= OX_LIGHT_CHANGED;
    base_multiplier = m;
    // The current multiplier follows at once, so the new strength holds until the next update
    // applies the effect factor.
    multiplier = m;
}

void oxCLight::setConeAngle(float degrees) {
    changeFloat(cone_angle, degrees);
}

void oxCLight::setRange(float r) {
    changeFloat(range, r);
}

void oxCLight::setAttenuation(float a) {
    changeFloat(attenuation, a);
}

void oxCLight::setState(oxLightState s) {
    if (s == light_state)
        return;
    light_state = s;
    flags |= OX_LIGHT_CHANGED;
}

void oxCLight::setGradientSize(int n) {
    // The size is clamped to 1..kMaxColours, because writeScript uses it as the loop limit over
    // the colours array. A request for 0 gives 1.
    n = n < 1 ? 1 : (n > kMaxColours ? kMaxColours : n);
    if (n == gradient_size)
        return;
    gradient_size = n;
    flags |= OX_LIGHT_CHANGED;
}

void oxCLight::setEffect(oxLightEffect e) {
    if (e == effect)
        return;
    effect = e;
    flags |= OX_LIGHT_CHANGED;
}

void oxCLight::onTransformed() {
    // Moving the light counts as a change just like a new setting; the base class still has to do
    // its own part afterwards.
    flags |= OX_LIGHT_CHANGED;
    oxCNode::onTransformed();
}

bool oxCLight::usesTexture(oxCTexture* texture, bool deep) {
    if (deep && oxCNode::usesTexture(texture, true))
        return true;
    // The null test matters: without it, asking about a null texture would match a light that has
    // no flare or glow texture.
    return texture && (texture == lens_flare_texture || texture == glow_texture);
}

// ---- update ------------------------------------------------------------------------------------

void oxCLight::update() {
    // Shining is raised anew on each update and then taken away by the night rule, so a light that
    // stops being a night light shines again at the next update.
    flags |= OX_LIGHT_SHINING;
    if (flags & OX_LIGHT_NIGHT) {
        if (oxCScene* s = getScene()) {
            const float day = s->getClock() / oxCScene::kDayLength;
            // The day is a fraction of kDayLength, and both limits are exclusive. A clock at half
            // the day length gives 0.5 and switches a night light's shining off; 0.2 or 0.8 leaves
            // it on. Only the beam, glow and flare depend on this flag in render.
            if (day > 0.3f && day < 0.7f)
                flags &= ~uint32_t(OX_LIGHT_SHINING);
        }
    }

    // The factor stays zero when needToUpdate returns false, which makes the multiplier zero below
    // and lets render return at once.
    float factor = 0.0f;
    if (needToUpdate()) {
        const float t = getInterpolatedTime();
        switch (effect) {
        case OX_LIGHT_EFFECT_STEADY:
            factor = 1.0f;
            break;
        case OX_LIGHT_EFFECT_FADE_IN:
            factor = t;
            break;
        case OX_LIGHT_EFFECT_FADE_OUT:
            factor = 1.0f - t;
            break;
        case OX_LIGHT_EFFECT_FLASH:
            factor = t < 0.1f ? 1.0f : 0.0f;
            break;
        case OX_LIGHT_EFFECT_BLINK:
            factor = t < 0.5f ? 1.0f : 0.0f;
            break;
        case OX_LIGHT_EFFECT_FLICKER: {
            // The generator is local and seeded from the animator's time, so no random state is
            // kept between frames. Lights updated with the same time value get the same factor and
            // flicker together. The first two draws are discarded.
            oxCRandom random;
            random.setSeed(oxClockSeed(oxCAnimator::getTime()));
            random.get(1.0f);
            random.get(1.0f);
            factor = random.get(1.0f);
            break;
        }
        default:
            factor = 0.0f;
            break;
        }
    }
    // The factor is applied to the base, not to the last multiplier, so effects do not build up
    // over frames: base 2 with a fade-in at t = 0.25 gives 0.5. Going through changeFloat keeps a
    // steady light from being marked as changed on each update.
    changeFloat(multiplier, factor * base_multiplier);
    updateChildren();
}

// ---- drawing -----------------------------------------------------------------------------------

const oxCBox3d& oxCLight::getOwnBoundingBox() {
    if (!own_bounds_valid) {
        own_bounds.reset();
        oxCMesh* marker = nullptr;
        switch (type) {
        case OX_LIGHT_POINT:
            marker = point_mesh;
            break;
        case OX_LIGHT_DIRECTIONAL:
            marker = direct_mesh;
            break;
        case OX_LIGHT_SPOT:
        case OX_LIGHT_SPOT_ALT:
            marker = spot_mesh;
            break;
        default:
            break;
        }
        if (marker)
            if (oxCDeviceMesh* dm = marker->getDeviceMesh())
                own_bounds += dm->getBoundingBox();
        own_bounds_valid = true;
    }
    return own_bounds;
}

float oxCLight::getVisibility() {
    oxCVector3d toCamera;
    oxCScene* s = getScene();
    if (oxCCamera* camera = s ? s->getCamera() : nullptr) {
        toCamera = camera->getPosition() - getPosition();
        toCamera.normalize();
    }
    switch (type) {
    case OX_LIGHT_DIRECTIONAL:
        // The dot product is largest when the light points straight at the camera and negative
        // when it points away, which makes render skip glow and flare.
        return toCamera * getDirection();
    case OX_LIGHT_SPOT:
    case OX_LIGHT_SPOT_ALT: {
        const float c = std::cos(oxDegToRad(cone_angle));
        const float along = toCamera * getDirection();
        if (!(1.0f - c != 0.0f)) // a cone of no width is seen only along its axis
            return along >= 1.0f ? 1.0f : 0.0f;
        // This maps the cone's edge to 0 and its axis to 1. With a cone angle of 60 degrees c is
        // 0.5, so along = 0.75 gives 0.5; outside the cone the result is negative.
        return (along - c) / (1.0f - c);
    }
    default:
        return 1.0f;
    }
}

void oxCLight::render(oxCRenderContext* ctx) {
    if (multiplier == 0.0f || !beginRender(ctx))
        return;
    if (!(flags & OX_LIGHT_INVISIBLE)) {
        oxCMaterial material(true);
        material.setGeometryMode(OX_GEOMETRY_WIREFRAME);
        material.setCullingMode(OX_CULLING_OFF);
        material.setColour(colours[0]);
        material.select();
        // The box of the marker is the own box, whose choice of mesh follows the type.
        oxCMesh* marker = type == OX_LIGHT_POINT                                 ? point_mesh
                          : type == OX_LIGHT_DIRECTIONAL                         ? direct_mesh
                          : (type == OX_LIGHT_SPOT || type == OX_LIGHT_SPOT_ALT) ? spot_mesh
                                                                                 : nullptr;
        if (marker)
            ctx->drawMesh(marker);
    }
    if (flags & OX_LIGHT_SHINING) {
        const float visibility = getVisibility();
        // The comparison relies on both spot types coming after OX_LIGHT_DIRECTIONAL in the enum.
        // The beam does not depend on visibility, so it is drawn from the side as well.
        if ((flags & OX_LIGHT_BEAM) && type > OX_LIGHT_DIRECTIONAL)
            renderBeam(ctx);
        const bool glow = (flags & OX_LIGHT_GLOW) && glow_texture;
        const bool flare = (flags & OX_LIGHT_FLARE) && lens_flare_texture;
        // Visibility must be positive because it scales the glow's half-size and the flare's
        // alpha. This also holds for lights under a sky box, although their effects are not scaled
        // by it.
        if ((glow || flare) && visibility > 0.0f)
            renderGlowAndFlare(ctx, visibility);
    }
    renderChildren(ctx);
}

oxCMesh* oxCLight::getBeamMesh(oxCScene* scene) {
    if (!scene)
        return nullptr;
    const oxCName beamName(kBeamMeshName);
    if (oxCMesh* found = scene->findMesh(beamName))
        return found;
    oxCMesh* mesh = new (std::nothrow) oxCMesh;
    if (!mesh)
        return nullptr;
    // The name is set before the mesh is registered, so that the findMesh call above finds it next
    // time instead of building another one.
    mesh->getName() = beamName;
    oxCDeviceMesh* dm = mesh->getDeviceMesh();
    if (!dm) {
        delete mesh; // no render context: nothing to draw with
        return nullptr;
    }
    dm->create(0, 0, 0);
    oxCVertex apex;
    apex.setCoords(oxCVector3d(0.0f, 0.0f, 0.0f));
    dm->addVertex(apex);
    oxCVector3d ring[8];
    // The unit ring only fixes the vertex count and order, since renderBeam overwrites these
    // positions before each draw. Vertex 0 is the apex and 1 to 8 are the ring.
    ringPoints(1.0f, 1.0f, ring);
    for (const oxCVector3d& p : ring) {
        oxCVertex v;
        v.setCoords(p);
        dm->addVertex(v);
    }
    // The modulo closes the ring: face 1 joins vertices 0, 1, 2 and face 8 joins 0, 8, 1.
    for (int i = 1; i <= 8; ++i)
        dm->addFace(0, i, i % 8 + 1);
    dm->computeNormals();
    dm->commit();
    scene->addMesh(mesh); // the scene owns it from now on
    return mesh;
}

void oxCLight::renderBeam(oxCRenderContext* ctx) {
    ctx->pushState(OX_STATE_WORLD_MATRIX | OX_STATE_CLIPPING);
    ctx->setClipping(true, 255);
    oxCMesh* mesh = getBeamMesh(getScene());
    oxCDeviceMesh* dm = mesh ? mesh->getDeviceMesh() : nullptr;
    // A mesh registered under the beam's name by someone else may be too small to be a beam.
    if (dm && dm->getVertexCount() >= 9) {
        // The depth mode is saved and put back by hand, because the mask given to pushState names
        // only the world matrix and clipping.
        const int depthMode = ctx->getDepthMode();
        ctx->setDepthMode(1);
        const float angle = oxDegToRad(cone_angle);
        oxCVector3d ring[8];
        // The cone angle is measured from the axis to the side, and beam_size is the length of the
        // slanted edge. An angle of 30 degrees and a size of 10 give a ring of radius 5 at depth
        // 8.66.
        ringPoints(std::sin(angle) * beam_size, std::cos(angle) * beam_size, ring);
        // The offset of one skips the apex, which stays at the light's origin.
        for (int i = 0; i < 8; ++i)
            dm->setPosition(i + 1, ring[i]);
        // The apex alpha is the multiplier times 128, cut to a whole number and held within
        // 0..128: 0.5 gives 64, and 1 or more gives 128.
        const float scaled = std::trunc(multiplier * 128.0f);
        const float apexAlpha = scaled > 128.0f ? 128.0f : (scaled > 0.0f ? scaled : 0.0f);
        // Colour and alpha are written for all nine vertices on each draw, since the mesh may
        // still hold another light's values. Zero alpha on the ring makes the beam fade out along
        // its length.
        for (int i = 0; i < 9; ++i) {
            dm->setColour(i, colours[0]);
            dm->setAlpha(i, i == 0 ? apexAlpha : 0.0f);
        }
        dm->commit();
        oxCMaterial material(true);
        material.setShadingMode(OX_SHADING_OFF);
        material.setAlphaMode(OX_ALPHA_VERTEX);
        material.setCullingMode(OX_CULLING_OFF);
        material.select();
        ctx->drawMesh(mesh);
        ctx->setDepthMode(depthMode);
    }
    ctx->popState();
}

void oxCLight::renderGlowAndFlare(oxCRenderContext* ctx, float visibility) {
    ctx->pushState(OX_STATE_WORLD_MATRIX | OX_STATE_CLIPPING);
    ctx->setClipping(true, 255);
    oxCMaterial material(true);
    material.setShadingMode(OX_SHADING_VERTEX);
    material.setTexturingMode(OX_TEXTURING_ADDITIVE);
    material.setAlphaMode(OX_ALPHA_MODULATE);
    material.setFoggingMode(OX_FOGGING_OFF);
    material.select();
    const int depthMode = ctx->getDepthMode();
    ctx->setDepthMode(1);
    // A light in the sky keeps its effects at full size and strength.
    const bool underSkyBox = parent && parent->getNodeType() == OX_NODE_TYPE_SKYBOX;
    if ((flags & OX_LIGHT_GLOW) && glow_texture) {
        glow_texture->select();
        // Without a sky box parent the glow shrinks with strength and viewing angle: size 4 at
        // multiplier 0.5 and visibility 0.5 gives a half-size of 1.
        float s = glow_size;
        if (!underSkyBox)
            s *= multiplier * visibility;
        drawSprite(ctx, s, colours[0]);
    }
    if ((flags & OX_LIGHT_FLARE) && lens_flare_texture)
        renderFlare(ctx, visibility, underSkyBox);
    ctx->setDepthMode(depthMode);
    ctx->popState();
}

void oxCLight::renderFlare(oxCRenderContext* ctx, float visibility, bool underSkyBox) {
    oxCViewport* viewport = ctx->getViewport(-1);
    oxCWindow* window = ctx->getWindow(-1);
    if (!viewport || !window)
        return;
    const oxCVector3d p = getPosition();
    // The flare sprites are placed in world space, so the light's own matrix is reset here and
    // comes back with the last popState. That pop must also be reached when the point cannot be
    // projected.
    ctx->pushState(OX_STATE_WORLD_MATRIX);
    viewport->resetWorldMatrix();
    float sx = 0.0f, sy = 0.0f;
    const float cx = float(window->getWidth()) / 2.0f;
    const float cy = float(window->getHeight()) / 2.0f;
    // The tests on cx, cy and base_multiplier also guard the divisions below.
    if (cx > 0.0f && cy > 0.0f && base_multiplier != 0.0f && viewport->projectPoint(p, &sx, &sy)) {
        // The flare runs through the screen centre, from the light to its mirror point.
        const float mx = cx + 2.0f * (cx - sx);
        const float my = cy + 2.0f * (cy - sy);
        // c and d grow from 0 at the screen centre to at most 1, so the flare fades as the light
        // nears the edge. In a window 640 wide, a light at sx = 400 gives mx = 160 and c = 0.5,
        // which halves the intensity.
        const float c = std::fmin(std::fabs(mx - cx) / cx, 1.0f);
        const float d = std::fmin(std::fabs(my - cy) / cy, 1.0f);
        // Dividing by the base leaves only the effect's factor, so a strong light has no brighter
        // flare than a weak one.
        float intensity = (1.0f - c) * (1.0f - d) * multiplier / base_multiplier;
        if (!underSkyBox)
            intensity *= visibility;
        oxCVector3d q;
        viewport->screenToWorld(mx, my, &q);
        oxCVector3d towardLight = p - q;
        towardLight.normalize();
        lens_flare_texture->select();
        for (const FlareRow& row : kFlareRows) {
            ctx->pushState(OX_STATE_WORLD_MATRIX | OX_STATE_CLIPPING);
            oxCMatrix4d place;
            place.translation(q + towardLight * row.factor);
            viewport->setWorldMatrix(place);
            // The row's alpha is scaled and cut to a whole number, then clamped to 0..255 below:
            // 192 at intensity 0.5 gives 96.
            const float alpha = std::trunc(float(row.alpha) * intensity);
            const oxCColour colour(row.red, row.green, row.blue,
                                   alpha > 255.0f ? 255 : (alpha > 0.0f ? int(alpha) : 0));
            drawSprite(ctx, row.size, colour);
            ctx->popState();
        }
    }
    ctx->popState();
}

// ---- marker meshes -----------------------------------------------------------------------------

void oxCLight::createDummyMeshes() {
    if (dummies_created)
        return;
    point_mesh = oxCMeshBuilder::pointLightDummy();
    direct_mesh = oxCMeshBuilder::directLightDummy();
    spot_mesh = oxCMeshBuilder::spotLightDummy();
    // The set is kept whole or not at all. Releasing a partial set lets a later call start again
    // without leaking a mesh; delete does nothing for the null ones.
    if (!point_mesh || !direct_mesh || !spot_mesh) {
        // Without a render context there is nothing to build them with yet.
        delete point_mesh;
        delete direct_mesh;
        delete spot_mesh;
        point_mesh = direct_mesh = spot_mesh = nullptr;
        return;
    }
    dummies_created = true;
}

void oxCLight::destroyDummyMeshes() {
    if (!dummies_created)
        return;
    delete point_mesh;
    delete direct_mesh;
    delete spot_mesh;
    point_mesh = direct_mesh = spot_mesh = nullptr;
    // Clearing the flag allows createDummyMeshes to build the set again later.
    dummies_created = false;
}

// ---- script -------------------------------------------------------------------------------------

bool oxCLight::readScript(oxCScript* s) {
    // The scene is needed only to look up textures by name; without one, the glow and flare
    // keywords leave their texture null.
    oxCScene* sc = oxCScene::ofScript(s);
    const bool ok = oxblock::readNodeBlock(s, *this, this, [&](int keyword) {
        float f[2] = {0.0f, 0.0f};
        int i[4] = {0, 0, 0, 0};
        int symbol = 0;
        switch (keyword) {
        case oxID_COLOUR:
            if (!oxblock::readInts(s, i, 3))
                return oxblock::Entry::failed;
            setColour(oxCColour(i[0], i[1], i[2], 255), 0);
            break;
        case oxID_GRADIENTSIZE:
            if (!oxblock::readInts(s, i, 1))
                return oxblock::Entry::failed;
            setGradientSize(i[0]);
            break;
        case oxID_GRADIENT:
            if (!oxblock::readInts(s, i, 4))
                return oxblock::Entry::failed;
            // The first number is the colour index and the other three are red, green and blue: 2
            // 255 0 0 makes colour 2 red. setColour drops an index out of range without an error.
            setColour(oxCColour(i[1], i[2], i[3], 255), i[0]);
            break;
        case oxID_TYPE: {
            if (!oxblock::readSymbolValue(s, symbol))
                return oxblock::Entry::failed;
            const int value = indexOf(kTypeSymbols, symbol);
            // For an unknown symbol the result of setError decides: true ends the block as failed,
            // false keeps the old type and reads on. State and effect follow the same rule.
            if (value >= 0)
                setType(oxLightType(value));
            else if (s->setError(oxSCRIPTERROR_VALUE))
                return oxblock::Entry::failed;
            break;
        }
        case oxID_MULTIPLIER:
            if (!oxblock::readFloats(s, f, 1))
                return oxblock::Entry::failed;
            setBaseMultiplier(f[0]);
            break;
        case oxID_CONEANGLE:
            if (!oxblock::readFloats(s, f, 1))
                return oxblock::Entry::failed;
            setConeAngle(f[0]);
            break;
        case oxID_RANGE:
            if (!oxblock::readFloats(s, f, 1))
                return oxblock::Entry::failed;
            setRange(f[0]);
            break;
        case oxID_ATTENUATION:
            if (!oxblock::readFloats(s, f, 1))
                return oxblock::Entry::failed;
            setAttenuation(f[0]);
            break;
        case oxID_STATE:
            if (!oxblock::readSymbolValue(s, symbol))
                return oxblock::Entry::failed;
            if (symbol == oxID_OFF)
                setState(OX_LIGHT_OFF);
            else if (symbol == oxID_ON)
                setState(OX_LIGHT_ON);
            else if (s->setError(oxSCRIPTERROR_VALUE))
                return oxblock::Entry::failed;
            break;
        case oxID_EFFECT: {
            if (!oxblock::readSymbolValue(s, symbol))
                return oxblock::Entry::failed;
            const int value = indexOf(kEffectSymbols, symbol);
            if (value >= 0)
                setEffect(oxLightEffect(value));
            else if (s->setError(oxSCRIPTERROR_VALUE))
                return oxblock::Entry::failed;
            break;
        }
        case oxID_SIZE:
            if (!oxblock::readFloats(s, f, 2))
                return oxblock::Entry::failed;
            // The glow size comes first and the beam size second, the order in which writeScript
            // emits them.
            glow_size = f[0];
            beam_size = f[1];
            break;
        case oxID_GLOW:
        case oxID_FLARE: {
            oxCName textureName;
            if (!oxCScene::readReference(s, OX_TRANSLATE_TEXTURE, textureName))
                return oxblock::Entry::failed;
            // The keyword sets only the texture. Drawing also needs the flag of the same name from
            // the option keyword, so a script must give both. A name that is not found clears the
            // texture.
            oxCTexture* texture = sc ? sc->findTexture(textureName) : nullptr;
            if (keyword == oxID_GLOW)
                glow_texture = texture;
            else
                lens_flare_texture = texture;
            break;
        }
        case oxID_OPTION: {
            return oxblock::readOption(s, kOptionSymbols, flags);
        }
        default:
            return oxblock::Entry::unknown;
        }
        return oxblock::Entry::read;
    });
    // Options and sizes are stored without the setters, so the change flag is raised here for the
    // whole block.
    if (ok)
        flags |= OX_LIGHT_CHANGED;
    return ok;
}

bool oxCLight::writeScript(oxCScript* s) {
    bool ok = s->writeSymbol(oxID_LIGHT) && s->writeBegin();
    ok = ok && oxCNode::writeScript(s);
    ok = ok && oxCAnimator::writeScript(s);
    ok = ok && s->writeSymbolWithInt(oxID_GRADIENTSIZE, gradient_size);
    // A single colour is written in the short form without an index; larger gradients write each
    // colour with its index, so that reading puts it back in the same place.
    if (gradient_size == 1) {
        const oxCColour& c = colours[0];
        ok = ok && s->writeSymbol(oxID_COLOUR) && s->writeBeginList() && s->writeInt(c.getRed()) &&
             s->writeInt(c.getGreen()) && s->writeInt(c.getBlue()) && s->writeEnd();
    } else {
        for (int n = 0; n < gradient_size; ++n) {
            const oxCColour& c = colours[n];
            ok = ok && s->writeSymbol(oxID_GRADIENT) && s->writeBeginList() && s->writeInt(n) &&
                 s->writeInt(c.getRed()) && s->writeInt(c.getGreen()) && s->writeInt(c.getBlue()) &&
                 s->writeEnd();
        }
    }
    if (lens_flare_texture)
        ok = ok && s->writeSymbolWithString(oxID_FLARE, lens_flare_texture->getName().getString());
    if (glow_texture)
        ok = ok && s->writeSymbolWithString(oxID_GLOW, glow_texture->getName().getString());
    // The range test guards the table index; a type outside it is left out of the script. The
    // effect below is treated alike.
    if (type >= OX_LIGHT_POINT && type <= OX_LIGHT_SPOT_ALT)
        ok = ok && s->writeSymbolWithSymbol(oxID_TYPE, kTypeSymbols[type]);
    if (effect >= OX_LIGHT_EFFECT_STEADY && effect <= OX_LIGHT_EFFECT_FLICKER)
        ok = ok && s->writeSymbolWithSymbol(oxID_EFFECT, kEffectSymbols[effect]);
    // The base is written, not the current multiplier, so saving in the middle of a fade or blink
    // does not store that moment's strength.
    ok = ok && s->writeSymbolWithFloat(oxID_MULTIPLIER, base_multiplier, 10);
    ok = ok && s->writeSymbolWithFloat(oxID_CONEANGLE, cone_angle, 10);
    ok = ok && s->writeSymbolWithFloat(oxID_RANGE, range, 10);
    ok = ok && s->writeSymbolWithFloat(oxID_ATTENUATION, attenuation, 10);
    ok = ok && s->writeSymbol(oxID_SIZE) && s->writeBeginList() && s->writeFloat(glow_size, 10) &&
         s->writeFloat(beam_size, 10) && s->writeEnd();
    ok = ok &&
         s->writeSymbolWithSymbol(oxID_STATE, light_state == OX_LIGHT_OFF ? oxID_OFF : oxID_ON);
    // The change and shining flags have no entry in the table, so this run-time state stays out of
    // the script.
    ok = ok && oxblock::writeOptions(s, kOptionSymbols, flags);
    ok = s->writeEnd() && ok;
    // Children follow the closed block. Calling writeScript before testing ok means each child is
    // still attempted after an earlier failure, and the failure is still returned.
    for (oxCNode* c = first_child; c; c = c->getNext())
        ok = c->writeScript(s) && ok;
    return ok;
}
