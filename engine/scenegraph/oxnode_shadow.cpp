// oxCNode: where a node's shadow texture falls on the terrain this frame. The node records a
// sun shadow (a rectangle under it) or one shadow per shadow-casting light, shaped from its box
// and the light; the terrain draws the records in its own pass.
#include "oxlight.h"
#include "oxmap.h"
#include "oxnode.h"
#include "oxscene.h"
#include "oxshadow.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;

} // namespace

void oxCNode::renderShadow(oxCRenderContext* ctx) {
    oxCScene* s = getScene();
    // This flag gates every shadow made here, those of the single lights as well as the sun's.
    if (!s || !s->getFlag(OX_SCENE_SUN_SHADOWS))
        return;
    const float f0 = (options & OX_NODE_OPACITY_OVERRIDE) ? opacity_override : 1.0f;
    if (f0 == 0.0f)
        return;
    oxCTexture* texture = getShadowTexture(ctx);
    oxCMap* map = s->getMap();
    oxCList<oxCLight*>* lights = s->getLightList();
    if (!texture || !map || !lights)
        return;

    // A group takes the box from getBoundingBox and any other node its own box, the same choice
    // placeOnGround makes.
    oxCBox3d box = getNodeType() == OX_NODE_TYPE_GROUP ? getBoundingBox() : getOwnBoundingBox();
    const oxCMatrix4d m = getGlobalMatrix();
    const oxCMatrix4d mInverse = getGlobalInverse();
    const bool flat = ((options & OX_NODE_ON_GROUND) && altitude == 0.0f) ||
                      (options & (OX_NODE_BRIDGE | OX_NODE_FLAT_SHADOW));
    const oxCVector3d c = m * box.getCentre();
    const oxCVector3d p = getPosition();
    // The height here includes the deck: with a deck at 10, a node at 10.3 records no shadow and
    // one at 10.6 does.
    if (map->isOnBridge(p) && p.y < map->getInterpolatedHeight(p.x, p.z, true) + 0.5f)
        return; // standing on a deck
    // The terrain height under the box's centre, without decks, serves as the level plane for
    // every projection below.
    const float g = map->getInterpolatedHeight(c.x, c.z, false);

    oxCShadow* shadow = getShadow();
    if (shadow && shadow->getShadowMode() == oxSHADOW_COMPLEX) {
        oxCLight* sun = oxCShadow::getSunLight();
        if (!sun)
            return;
        const oxCVector3d sunDirection = sun->getDirection();
        box.enlarge(0.02f * box.getRadius());
        float x0 = 0.0f, x1 = 0.0f, z0 = 0.0f, z1 = 0.0f;
        // The bits of k choose minimum or maximum per axis: k = 5 is maximum x, minimum y, maximum
        // z.
        for (int k = 0; k < 8; ++k) {
            const oxCVector3d corner((k & 1) ? box.getMaxX() : box.getMinX(),
                                     (k & 2) ? box.getMaxY() : box.getMinY(),
                                     (k & 4) ? box.getMaxZ() : box.getMinZ());
            oxCVector3d q;
            // One corner that cannot be projected drops the whole shadow, since the rectangle must
            // enclose all eight.
            if (!projectY(m * corner, sunDirection, g, q, true))
                return;
            x0 = k ? std::min(x0, q.x) : q.x;
            x1 = k ? std::max(x1, q.x) : q.x;
            z0 = k ? std::min(z0, q.z) : q.z;
            z1 = k ? std::max(z1, q.z) : q.z;
        }
        map->recordShadow(texture, oxCVector3d(x0, 0.0f, z0), oxCVector3d(x1, 0.0f, z0),
                          oxCVector3d(x0, 0.0f, z1), nullptr, f0, 0.0f);
        return;
    }

    // The footprint: the box's top widened by a seventh about the node's origin.
    const float widen = 8.0f / 7.0f;
    const float top = box.getMaxY();
    // Only x and z are widened, so a box from -7 to 7 gives -8 to 8, while one lying off the
    // origin also moves outwards.
    const oxCVector3d gCorner = m * oxCVector3d(box.getMinX() * widen, top, box.getMinZ() * widen);
    const oxCVector3d hCorner = m * oxCVector3d(box.getMaxX() * widen, top, box.getMinZ() * widen);
    const oxCVector3d aCorner = m * oxCVector3d(box.getMinX() * widen, top, box.getMaxZ() * widen);
    const oxCVector3d kCorner = m * oxCVector3d(box.getMaxX() * widen, top, box.getMaxZ() * widen);
    const float highest = std::max({gCorner.y, hCorner.y, aCorner.y, kCorner.y});

    for (int i = 0; i < lights->count; ++i) {
        oxCLight* light = (*lights)[i];
        // Written as a negated comparison, the test also rejects a NaN multiplier.
        if (light->getState() == OX_LIGHT_OFF || !light->getFlag(OX_LIGHT_SHADOW) ||
            !(light->getMultiplier() > 0.0f))
            continue;
        const oxCVector3d q = light->getPosition();
        float d = 1.0f;
        if (light->getFlag(OX_LIGHT_LOCAL)) {
            const float r = (q - p).length();
            if (!(light->getRange() > r))
                continue;
            // The strength falls linearly from 1 at the light to its attenuation at full range:
            // with attenuation 0.2, range 10 and distance 5 it is 0.6.
            d = 1.0f - (1.0f - light->getAttenuation()) * r / light->getRange();
            if (d <= 0.0f)
                continue;
        }
        oxCVector3d direction = light->getDirection();
        direction.normalize();
        float f = f0;
        bool visible = false;
        const bool point = light->getType() == OX_LIGHT_POINT;
        if (point) {
            // A point light must stand above all four corners, or its rays through them would not
            // run downwards.
            visible = q.y > highest;
        } else if (light->getType() == OX_LIGHT_DIRECTIONAL) {
            // A light closer to the horizontal would stretch the shadow very far.
            visible = direction.y <= -0.1f;
        } else {
            oxCVector3d u = p - q;
            u.normalize();
            // The factor runs from 1 on the cone's axis to 0 at its edge: for a cone angle of 60
            // the cosine is 0.5, and along = 0.75 gives 0.5. Requiring a cosine below 1 keeps the
            // divisor from being zero.
            const float cosine = std::cos(light->getConeAngle() * kPi / 180.0f);
            const float along = u * direction;
            visible = along >= cosine && cosine < 1.0f;
            if (visible)
                f = (along - cosine) / (1.0f - cosine);
        }
        if (!visible)
            continue;
        oxCVector3d projected[3];
        const oxCVector3d* corners[3] = {&gCorner, &hCorner, &aCorner};
        bool projectedAll = true;
        for (int k = 0; k < 3 && projectedAll; ++k)
            projectedAll =
                projectY(*corners[k], point ? *corners[k] - q : direction, g, projected[k], true);
        if (!projectedAll)
            continue;
        oxCVector3d p0 = projected[0], p1 = projected[1], p2 = projected[2];
        if (flat) {
            // A flat shadow stays attached to the node on the side facing the light, and only the
            // far side is projected. The light's bearing in the node's frame decides which corners
            // stay.
            const oxCVector3d local = mInverse * q;
            float a = local.x, b = local.z;
            if (!point) {
                // Subtracting local removes the translation, and the negation makes (a, b) point
                // towards the light, as it does for a point light.
                const oxCVector3d towards = mInverse * (q + direction) - local;
                a = -towards.x;
                b = -towards.z;
            }
            float theta = std::atan2(b, a) * 180.0f / kPi;
            if (theta < 0.0f)
                theta += 360.0f;
            // A tiny negative angle plus 360 can round to exactly 360, which would fall outside
            // the four quadrants; a NaN ends up at 0 too.
            if (!(theta < 360.0f))
                theta = 0.0f;
            // The fraction within the quadrant blends the corners so that the shape does not jump
            // between cases. At 45 degrees t is 0.5, and p1 and p2 each lie halfway between the
            // box corner and its projection.
            const float t = std::fmod(theta, 90.0f) / 90.0f;
            switch (std::min(int(theta / 90.0f), 3)) {
            case 0:
                p1 = lerp(hCorner, projected[1], t);
                p2 = lerp(projected[2], aCorner, t);
                break;
            case 1:
                p0 = lerp(projected[0], gCorner, t);
                p2 = aCorner;
                break;
            case 2:
                p0 = gCorner;
                p1 = lerp(projected[1], hCorner, t);
                p2 = lerp(aCorner, projected[2], t);
                break;
            default:
                p0 = lerp(gCorner, projected[0], t);
                p1 = hCorner;
                break;
            }
        }
        float intensity = light->getMultiplier() * d * f;
        if (!(intensity > 0.0f))
            continue;
        intensity = std::min(intensity, 1.0f);
        // Only a bridge passes a height, its own y plus the top of its box.
        const float height = (options & OX_NODE_BRIDGE) ? p.y + top : 0.0f;
        map->recordShadow(texture, p0, p1, p2, light, intensity, height);
    }
}
