// Device lights from engine lights.
#include "oxdx8light.h"

#include "oxlight.h"

namespace {

// Dividing by 256 puts a full channel just under 1: 255 with multiplier 1 gives about 0.996.
// Nothing is clamped, so 255 with multiplier 2 gives about 1.99.
gfxColourValue scaledColour(const oxCColour& c, float multiplier) {
    gfxColourValue v;
    v.r = float(c.getRed()) * multiplier / 256.0f;
    v.g = float(c.getGreen()) * multiplier / 256.0f;
    v.b = float(c.getBlue()) * multiplier / 256.0f;
    v.a = 1.0f;
    return v;
}

} // namespace

// Neither the source's state nor its changed flag is looked at here; whether the light is on at
// all is for the caller to decide.
gfxLight oxDX8MakeDeviceLight(const oxDX8LightSource& source, const oxCVector3d& position,
                              const oxCVector3d& direction) {
    gfxLight light;
    switch (source.type) {
    case 1:
        light.type = gfxLightDirectional;
        break;
    case 2:
    case 3:
        light.type = gfxLightSpot;
        light.falloff = 1.0f;
        light.theta = 0.0f;
        // The engine's angle is in degrees and the device's in radians: 30 becomes about 0.524.
        light.phi = source.coneAngle * 3.1415927f / 180.0f;
        break;
    default:
        light.type = gfxLightPoint;
        break;
    }
    light.diffuse = scaledColour(source.colour, source.multiplier);
    light.specular = light.diffuse;
    light.ambient = gfxColourValue{0, 0, 0, 0};
    light.direction = gfxVector3{direction.x, direction.y, direction.z};
    // A directional light has no place or reach, so its position, range and attenuation keep the
    // values a new gfxLight has.
    if (light.type != gfxLightDirectional) {
        light.position = gfxVector3{position.x, position.y, position.z};
        if (source.ranged) {
            light.range = source.range;
            light.attenuation1 = source.attenuation;
        } else {
            light.range = 1.8446744e19f; // 2^64: unlimited
            light.attenuation0 = 1.0f;
        }
    }
    return light;
}

// With either pointer null, nothing is written. Reading leaves the changed flag up;
// oxDX8EngineLightSent lowers it, so a light that was read but not sent still counts as changed.
bool oxDX8ReadEngineLight(oxCLight* light, oxDX8LightSource* out) {
    if (!light || !out)
        return false;
    out->state = int32_t(light->getState());
    out->type = int32_t(light->getType());
    out->colour = light->getColour(0);
    out->multiplier = light->getMultiplier();
    out->coneAngle = light->getConeAngle();
    out->range = light->getRange();
    out->attenuation = light->getAttenuation();
    out->ranged = light->getFlag(OX_LIGHT_LOCAL);
    out->changed = light->getFlag(OX_LIGHT_CHANGED);
    return true;
}

void oxDX8EngineLightSent(oxCLight* light) {
    if (light)
        light->clearFlag(OX_LIGHT_CHANGED);
}
