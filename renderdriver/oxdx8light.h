// What the driver reads of an engine light, and the device light it makes of it.
#pragma once

#include "gfxtypes.h"
#include "oxcolour.h"
#include "oxvector.h"

#include <cstdint>

class oxCLight;

// The engine light's values as the driver uses them.
struct oxDX8LightSource {
    int32_t state = 1; // 0 off
    int32_t type = 0;  // 0 point, 1 directional, 2 and 3 spot
    oxCColour colour;  // colour 0
    float multiplier = 1.0f;
    float coneAngle = 30.0f; // degrees
    float range = 100.0f;
    float attenuation = 1.0f;
    bool ranged = false; // the light reaches only as far as its range
    bool changed = true; // the device has not seen its current values
};

// The device light of a light placed at `position` shining along `direction` (world space).
gfxLight oxDX8MakeDeviceLight(const oxDX8LightSource& source, const oxCVector3d& position,
                              const oxCVector3d& direction);

// Reads an engine light; false for null.
bool oxDX8ReadEngineLight(oxCLight* light, oxDX8LightSource* out);
// Lowers the engine light's changed flag once the device has it.
void oxDX8EngineLightSent(oxCLight* light);
