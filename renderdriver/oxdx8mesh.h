// oxCDX8Mesh: the driver's device mesh, the vertices (36-byte lit layout) and faces of an
// engine mesh, with smooth and flat normals and a cached bounding box. The vertices and faces
// are kept in system memory; the first draw makes managed device buffers from them, and a
// draw after edits copies what changed into those buffers again. So nothing is lost when the
// buffers are released (a mode change, a closed device): the next draw makes them again.
// Also the conversion of engine vertices into the driver's layout and the fast normalisation
// that the driver's normals use.
#pragma once

#include "gfxdevice.h"
#include "oxdevicemesh.h"
#include "oxdx8vertex.h"

#include <cstdint>
#include <cstring>
#include <vector>

class oxCDX8RenderContext;

// Engine vertex to device vertex: position, normal and u, v copied; each colour channel rounded
// to the nearest whole number with its low 8 bits kept (no clamping).
void oxDX8ConvertVertex(const oxCVertex& from, oxDX8Vertex3d& to);

// 1 / sqrt(x) by the bit trick (0x5F3759DF) and two Newton steps, as the driver's normals are
// made; a zero vector stays zero when scaled by it.
inline float oxDX8FastReciprocalSqrt(float x) {
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits = 0x5F3759DFu - (bits >> 1);
    float y;
    std::memcpy(&y, &bits, sizeof y);
    y = y * (1.5f - 0.5f * x * y * y);
    y = y * (1.5f - 0.5f * x * y * y);
    return y;
}

inline oxCVector3d oxDX8FastNormalised(const oxCVector3d& v) {
    const float length2 = v.x * v.x + v.y * v.y + v.z * v.z;
    if (!(length2 > 0.0f))
        return oxCVector3d(0.0f, 0.0f, 0.0f);
    const float r = oxDX8FastReciprocalSqrt(length2);
    return oxCVector3d(v.x * r, v.y * r, v.z * r);
}

class oxCDX8Mesh final : public oxCDeviceMesh {
  public:
    // Face corners are 16-bit indices and 0xFFFF marks a face not yet written.
    static constexpr int kMaxVertices = 65535;
    static constexpr int kMaxFaces = 65535;

    oxCDX8Mesh(oxCDX8RenderContext* context, const oxCName& name);
    ~oxCDX8Mesh();
    oxCDX8Mesh(const oxCDX8Mesh&) = delete;
    oxCDX8Mesh& operator=(const oxCDX8Mesh&) = delete;

    // --- the device-mesh interface ----------------------------------------------------------
    // Vertex and face numbers outside the mesh change nothing and read zeros; counts are held
    // to 0..65535, and addVertex, addFace and addTriangle answer -1 when the mesh is full.
    void create(int vertexCount, int faceCount, int usage) override;
    int addVertex(const oxCVertex& vertex) override;
    void setVertex(int index, const oxCVertex& vertex) override;
    void getVertex(int index, oxCVertex& vertex) override;
    void setPosition(int index, const oxCVector3d& position) override;
    void setUV(int index, const oxCVector2d& uv) override;
    void setNormal(int index, const oxCVector3d& normal) override;
    void setColour(int index, const oxCColour& colour) override;
    void setAlpha(int index, float alpha) override;
    oxCVector3d getPosition(int index) override;
    oxCVector2d getUV(int index) override;
    oxCVector3d getNormal(int index) override;
    oxCColour getColour(int index) override;
    float getAlpha(int index) override;
    int addFace(int a, int b, int c) override;
    int addTriangle(const oxCVertex& a, const oxCVertex& b, const oxCVertex& c) override;
    void setFace(int index, int a, int b, int c) override;
    void getFace(int index, int& a, int& b, int& c) override;
    bool reservedQuery18(int) override { return true; }
    void removeFace(int index) override;
    bool releaseVertexBuffer() override;
    void clearFaces() override;
    void setFlags(int bits) override { flags |= bits; }
    void clearFlags(int bits) override { flags &= ~bits; }
    bool testFlags(int bits) override { return (flags & bits) != 0; }
    bool commit() override { return true; }
    bool computeNormals() override;
    void flipNormal(int index) override;
    void flipFace(int index) override;
    bool reservedQuery29() override { return true; }
    int getVertexCount() override { return int(vertices.size()); }
    int getFaceCount() override { return int(faces.size() / 3); }
    bool setUsage(int value) override {
        usage = value;
        return true;
    }
    const oxCBox3d& getBoundingBox() override;

    // --- for the context ---------------------------------------------------------------------
    // Gives every vertex of every face that face's unit normal (later faces win), once until
    // positions or faces change.
    void makeFlatNormals();
    // Brings the device buffers up to date with the vertices and faces (made when missing);
    // false when there is no device or a buffer cannot be made or filled.
    bool prepareBuffers();
    gfxVertexBuffer* getDeviceVertexBuffer() const { return vertexBuffer; }
    gfxIndexBuffer* getDeviceIndexBuffer() const { return indexBuffer; }
    // Faces in the index buffer: those whose three corners are vertices of the mesh.
    int getDrawnFaceCount() const { return drawnFaces; }
    // Lets go of both device buffers (the device is going); the mesh keeps its contents.
    void releaseDeviceBuffers();
    int getUsage() const { return usage; }
    bool areFlatNormalsDone() const { return flatNormalsDone; }
    const oxDX8Vertex3d* vertexData() const { return vertices.data(); }

  private:
    oxCDX8RenderContext& dx8() const;
    oxDX8Vertex3d* vertexAt(int index);
    bool faceOk(int index) const { return index >= 0 && size_t(index) < faces.size() / 3; }
    void positionsChanged();
    void facesChanged();
    oxCVector3d faceNormal(int face) const;

    int flags = 0;
    int usage = 0;
    std::vector<oxDX8Vertex3d> vertices;
    std::vector<uint16_t> faces; // three corners a face
    gfxVertexBuffer* vertexBuffer = nullptr;
    gfxIndexBuffer* indexBuffer = nullptr;
    uint32_t vertexBufferCapacity = 0; // vertices
    uint32_t indexBufferCapacity = 0;  // indices
    int drawnFaces = 0;
    bool verticesStale = true;
    bool facesStale = true;
    oxCBox3d bounds;
    bool boundsValid = false;
    bool flatNormalsDone = false;
};
