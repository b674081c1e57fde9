// oxCDeviceVertexBuffer: a named, resizable array of pre-lit textured vertices that the engine
// fills itself and draws as indexed triangle fans (the terrain's level-of-detail mesh).
// Declared by the engine, implemented by the render driver; the order of the operations is a
// contract. A vertex is 24 bytes: x, y, z (floats), the colour as one ARGB word (blue byte
// first in memory), u, v (floats); the pointers the buffer hands out address that layout.
#pragma once

#include "oxcolour.h"
#include "oxdeviceobject.h"
#include "oxvector.h"

inline constexpr int oxVERTEX_BUFFER_STRIDE = 24;

class oxCDeviceVertexBuffer : public oxCDeviceObject {
  public:
    // Keeps the buffer when it already holds count vertices, else makes a new one.
    virtual bool create(int count) = 0; // 0
    // Operations marked "raises" lift the used-vertex mark to at least i.
    virtual void setPosition(int i, const oxCVector3d& p) = 0;  // 1 raises
    virtual void setX(int i, float x) = 0;                      // 2
    virtual void setY(int i, float y) = 0;                      // 3 raises
    virtual void setZ(int i, float z) = 0;                      // 4
    virtual void setTexCoord(int i, const oxCVector2d& uv) = 0; // 5 raises
    virtual void lock() = 0;                                    // 6
    virtual void setColour(int i, const oxCColour& colour) = 0; // 7
    // Channels 0..255, truncated into their bytes.
    virtual void setRed(int i, float v) = 0;   // 8
    virtual void setGreen(int i, float v) = 0; // 9
    virtual void setBlue(int i, float v) = 0;  // 10
    virtual void setAlpha(int i, float v) = 0; // 11
    virtual void setVertex(int i, float x, float y, float z, float red, float green, float blue,
                           float alpha, float u, float v) = 0; // 12 raises
    // Writable address of vertex i (its position first).
    virtual float* getVertexPointer(int i) = 0;        // 13 raises
    virtual float getX(int i) = 0;                     // 14
    virtual float getY(int i) = 0;                     // 15
    virtual float getZ(int i) = 0;                     // 16
    virtual float* getTexCoordPointer(int i) = 0;      // 17
    virtual float* getVertexData(int i) = 0;           // 18
    virtual void getColour(oxCColour* out, int i) = 0; // 19
    virtual float getRed(int i) = 0;                   // 20
    virtual float getGreen(int i) = 0;                 // 21
    virtual float getBlue(int i) = 0;                  // 22
    virtual float getAlpha(int i) = 0;                 // 23
    virtual bool reservedQuery24() = 0;                // 24
    virtual int getCapacity() = 0;                     // 25

  protected:
    oxCDeviceVertexBuffer(oxCRenderContext* context, const oxCName& name)
        : oxCDeviceObject(context, name) {}
    ~oxCDeviceVertexBuffer() = default;
};
