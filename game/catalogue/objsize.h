// objsize: an extent of three floats along the world axes (y the height); on the 2-D overlay x is
// a width and z a height. Persistent: its archive form is the three floats in order.
#pragma once

#include "poPersistence.h"

class objsize : public poCPersistence {
  public:
    objsize() = default;
    objsize(float x, float y, float z) : x(x), y(y), z(z) {}
    objsize(const objsize& other) = default;
    objsize& operator=(const objsize& other) = default;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    float getX() const { return x; }
    float getY() const { return y; }
    float getZ() const { return z; }
    void setX(float v) { x = v; }
    void setY(float v) { y = v; }
    void setZ(float v) { z = v; }
    // Each extent truncated toward zero to a multiple of 0.5.
    void snapToHalf();

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};
