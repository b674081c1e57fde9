// oxCVertex and oxCFace: the value records in which vertices and triangles travel between the
// engine, the render driver's device meshes and the mesh builder. The driver reads the
// vertex's fields in declaration order, so their order is fixed.
#pragma once

#include "oxcolour.h"
#include "oxvector.h"

#include <cstdint>

class oxCVertex {
  public:
    oxCVertex();
    oxCVertex(const oxCVertex& other) = default;
    oxCVertex& operator=(const oxCVertex& other) = default;
    virtual ~oxCVertex();

    const oxCVector3d& getCoords() const { return coords; }
    void setCoords(const oxCVector3d& v) { coords = v; }
    // The same as setCoords: the normal and colour stay as they are.
    void setCoordsKeepVN(const oxCVector3d& v) { coords = v; }

    const oxCVector2d& getTCoords() const { return tcoords; }
    void setTCoords(const oxCVector2d& t) { tcoords = t; }

    const oxCVector3d& getNormal() const { return normal; }
    // Stored normalised (a zero vector stays zero).
    void setNormal(const oxCVector3d& n);
    // Stored as given.
    void setNormalQ(const oxCVector3d& n) { normal = n; }

    // Channels on the scale 0..255, not checked.
    float getRed() const { return red; }
    float getGreen() const { return green; }
    float getBlue() const { return blue; }
    float getAlpha() const { return alpha; }
    void setRed(float v) { red = v; }
    void setGreen(float v) { green = v; }
    void setBlue(float v) { blue = v; }
    void setAlpha(float v) { alpha = v; }

    // The channels truncated toward zero and clamped to 0..255.
    oxCColour getColour() const;
    // Red, green and blue from the colour; alpha only when withAlpha is set.
    void setColour(const oxCColour& colour, bool withAlpha);

    // Position, colour and texture coordinates at once; the normal is left alone.
    void setXYZRGBAUV(float x, float y, float z, float r, float g, float b, float a, float u,
                      float v);

    // Position, colour and texture coordinates compared as floats; the normal is not compared.
    bool operator==(const oxCVertex& other) const;
    bool operator!=(const oxCVertex& other) const { return !(*this == other); }

    oxCVector3d coords;
    float red, green, blue, alpha;
    oxCVector2d tcoords;
    oxCVector3d normal;
};

class oxCFace {
  public:
    oxCFace() : index{0, 0, 0} {}
    oxCFace(uint16_t a, uint16_t b, uint16_t c) : index{a, b, c} {}
    oxCFace(const oxCFace& other) = default;
    oxCFace& operator=(const oxCFace& other) = default;
    virtual ~oxCFace();

    // i is 0..2, not checked.
    uint16_t getVertex(int i) const { return index[i]; }
    void setVertex(int i, uint16_t v) { index[i] = v; }
    // Swaps the first two indices, reversing the winding.
    void flip();

    uint16_t index[3];
};
