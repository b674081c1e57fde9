// oxCMeshBuilder: meshes of primitive shapes made in code (box, cylinder, cone, sphere,
// jittered grid, torus, ring, disc) and the small marker meshes that the editor views show for
// lights, cameras and dummy nodes. Each builder returns a new mesh that the caller owns, or null
// when its arguments are out of range (or no render context is active); nothing is registered.
// Positions are around the origin, y up; angles are degrees.
#pragma once

#include "oxvector.h"

class oxCDeviceMesh;
class oxCMesh;
class oxCVertex;

class oxCMeshBuilder {
  public:
    oxCMeshBuilder() = default;
    oxCMeshBuilder& operator=(const oxCMeshBuilder&) { return *this; }

    // The three ints are only tested against 0.
    static oxCMesh* box(float width, float height, float depth, bool separateSides, float uScale,
                        float vScale, int, int, int);
    static oxCMesh* cylinder(float r1, float r2, float height, int n, bool seam, bool, float,
                             float);
    static oxCMesh* cone(float r, float height, int n, bool seam, bool, float, float);
    static oxCMesh* sphere(float r, int n, int m, bool seam, bool, float uScale, float vScale,
                           bool half);
    // Heights are rand() * roughness / 32767, drawn from the 15-bit generator per vertex.
    static oxCMesh* grid(float width, float depth, int nx, int nz, bool centred, float roughness,
                         bool, float uScale, float vScale);
    static oxCMesh* torus(float inner, float outer, int n, int m, bool seam, bool, float, float);
    static oxCMesh* ring(float inner, float outer, int n, float uExtent, float vExtent);
    static oxCMesh* disc(float r, int rings, int n);

    static oxCMesh* pointLightDummy();
    static oxCMesh* directLightDummy();
    static oxCMesh* spotLightDummy();
    static oxCMesh* cameraDummy();
    static oxCMesh* dummyDummy();

  private:
    // The mesh under construction; one per thread, so builders on different threads never mix.
    static thread_local oxCMesh* mesh;
    static thread_local oxCDeviceMesh* device_mesh;
    static thread_local int vindex;
    static thread_local int findex;
    static thread_local oxCVector3d xyz_scale;
    static thread_local oxCVector2d uv_scale;

    // False (and no mesh) without a render context.
    static bool beginMesh(int vertices, int faces);
    // Names the mesh, computes normals when asked, and hands the mesh over.
    static oxCMesh* endMesh(bool computeNormals, const char* name);
    static void addVert(const oxCVector3d& position, const oxCVector2d& uv);
    static void addVert(const oxCVertex& vertex);
    static void addFace(int a, int b, int c);
    static oxCMesh* marker(const char* name, const float (*positions)[3], int vertexCount,
                           const int (*faces)[3], int faceCount);
};
