// oxFogSettings: the scene's fog record, handed whole to the render context every frame. The
// driver reads it as six 32-bit words, so the layout is fixed.
#pragma once

#include "oxcolour.h"

#include <cstdint>

enum oxFogMode : int32_t { OX_FOG_OFF = 0, OX_FOG_ON = 1 };

struct oxFogSettings {
    oxFogSettings() = default;

    int32_t mode = OX_FOG_OFF;
    oxCColour colour; // all bits set by default; the scene starts with opaque black
    float density = 0.0f;
    float distance = 0.0f; // kept for the scene; the driver does not read it
    float nearDistance = 1.0f;
    float farDistance = 100.0f;
};

static_assert(sizeof(oxFogSettings) == 24, "the driver reads the fog record as six words");
