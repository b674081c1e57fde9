// objpos: a world position {x, y, z} of floats, y being the height; on the 2-D overlay x and z are
// the screen's x and y. Persistent: its archive form is the three floats in order.
#pragma once

#include "poPersistence.h"

class objpos : public poCPersistence {
  public:
    objpos() = default;
    objpos(float x, float y, float z) : x(x), y(y), z(z) {}
    objpos(const objpos& other) = default;
    objpos& operator=(const objpos& other) = default;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // The squared distance on the ground (x and z only).
    float distanceSquaredXZ(const objpos& other) const {
        const float dx = x - other.x;
        const float dz = z - other.z;
        return dx * dx + dz * dz;
    }

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};
