// oxCDeviceMesh: the render driver's vertex and face store of an engine mesh. Per vertex a
// position, a normal, four 8-bit colour channels and texture coordinates; per face three
// 16-bit vertex indices. Declared by the engine, implemented by the driver; the order of the
// operations is a contract.
#pragma once

#include "oxbox.h"
#include "oxcolour.h"
#include "oxdeviceobject.h"
#include "oxvector.h"

class oxCVertex;

// Format option bits of a device mesh (setFlags, testFlags).
enum : int {
    OX_MESH_NORMALS = 2,
    OX_MESH_COLOURS = 4,
    OX_MESH_VERTEX_ALPHA = 8,
    OX_MESH_OPTION_SIXTEEN = 16,
    OX_MESH_OPTION_THIRTYTWO = 32
};

class oxCDeviceMesh : public oxCDeviceObject {
  public:
    // Discards the contents: vertexCount zeroed vertices and faceCount faces of 0xFFFF.
    virtual void create(int vertexCount, int faceCount, int usage) = 0; // 0
    // Answers the new vertex's index.
    virtual int addVertex(const oxCVertex& vertex) = 0; // 1
    // Colour channels are rounded to whole numbers on the way in.
    virtual void setVertex(int index, const oxCVertex& vertex) = 0;       // 2
    virtual void getVertex(int index, oxCVertex& vertex) = 0;             // 3
    virtual void setPosition(int index, const oxCVector3d& position) = 0; // 4
    virtual void setUV(int index, const oxCVector2d& uv) = 0;             // 5
    virtual void setNormal(int index, const oxCVector3d& normal) = 0;     // 6
    virtual void setColour(int index, const oxCColour& colour) = 0;       // 7
    virtual void setAlpha(int index, float alpha) = 0;                    // 8
    virtual oxCVector3d getPosition(int index) = 0;                       // 9
    virtual oxCVector2d getUV(int index) = 0;                             // 10
    virtual oxCVector3d getNormal(int index) = 0;                         // 11
    // Alpha always 255.
    virtual oxCColour getColour(int index) = 0; // 12
    virtual float getAlpha(int index) = 0;      // 13
    // Answers the new face's index.
    virtual int addFace(int a, int b, int c) = 0; // 14
    // Three new vertices and a face over them.
    virtual int addTriangle(const oxCVertex& a, const oxCVertex& b,
                            const oxCVertex& c) = 0;             // 15
    virtual void setFace(int index, int a, int b, int c) = 0;    // 16
    virtual void getFace(int index, int& a, int& b, int& c) = 0; // 17
    virtual bool reservedQuery18(int unused) = 0;                // 18
    // The faces after it move down.
    virtual void removeFace(int index) = 0; // 19
    virtual bool releaseVertexBuffer() = 0; // 20
    virtual void clearFaces() = 0;          // 21
    virtual void setFlags(int bits) = 0;    // 22
    virtual void clearFlags(int bits) = 0;  // 23
    // True if any of the bits is set.
    virtual bool testFlags(int bits) = 0; // 24
    // Ends a batch of vertex changes.
    virtual bool commit() = 0; // 25
    // Smooth vertex normals from the faces.
    virtual bool computeNormals() = 0;      // 26
    virtual void flipNormal(int index) = 0; // 27
    // Swaps the face's first two indices.
    virtual void flipFace(int index) = 0; // 28
    virtual bool reservedQuery29() = 0;   // 29
    virtual int getVertexCount() = 0;     // 30
    virtual int getFaceCount() = 0;       // 31
    // A hint for the driver, stored only.
    virtual bool setUsage(int usage) = 0; // 32
    // Of all vertex positions; empty without vertices.
    virtual const oxCBox3d& getBoundingBox() = 0; // 33

  protected:
    oxCDeviceMesh(oxCRenderContext* context, const oxCName& name)
        : oxCDeviceObject(context, name) {}
    ~oxCDeviceMesh() = default;
};
