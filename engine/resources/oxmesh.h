// oxCMesh: the engine's triangle mesh resource. Vertices and faces live in the render driver's
// device mesh, made through the active render context on first use; the engine keeps the
// name, the device mesh and an optional vertex map that ties each mesh vertex to the vertex of
// a keyframe list that moves it. Copies share the device mesh and the vertex map; the last of
// them to go releases each. A copy that changes its vertex map changes a copy of its own.
#pragma once

#include "oxdevicemesh.h" // the format option bits OX_MESH_...
#include "oxmatrix.h"
#include "oxname.h"
#include "oxscript.h"
#include "oxvertex.h"

#include <cstdint>
#include <memory>

class oxCMesh : public oxCScriptedObject {
  public:
    // Face corners are 16-bit vertex indices, and 0xFFFF marks a face not yet written.
    static constexpr int kMaxVertices = 65535;

    oxCMesh();
    // The copy shares the device mesh and the vertex map.
    oxCMesh(const oxCMesh& other);
    oxCMesh& operator=(const oxCMesh& other);
    virtual ~oxCMesh();

    // The mesh block, in the plain (vertex, poly, face) and the indexed (counts, position,
    // texcoord, triangle) forms, with vertex maps. Counts and indices are checked: a record
    // that does not fit what the block announced is a script error and ends reading.
    bool readScript(oxCScript* script) override;
    bool writeScript(oxCScript* script) override;

    // Made on first use through the active render context with the mesh's current name; null
    // while there is no context.
    oxCDeviceMesh* getDeviceMesh();
    bool hasDeviceMesh() const { return device_mesh != nullptr; }

    // The target gets this mesh's vertices and faces and recomputed normals (not the name nor
    // the vertex map). Nothing for a null target.
    void copyTo(oxCMesh* target);
    // This mesh becomes faces first .. first + count - 1 of the source (count clamped to the
    // faces there are), each with three vertices of its own.
    void subMesh(oxCMesh* source, int first, int count);
    // Negates every vertex normal and/or reverses the winding of every face.
    void flipNormals(bool vertexNormals, bool faces);
    // Every position p becomes m x p; normals stay.
    void transformVertices(const oxCMatrix4d& m);

    oxCName& getName() { return name; }
    const oxCName& getName() const { return name; }

    // For each mesh vertex, the keyframe-list vertex that moves it; null when there is none.
    const uint16_t* getVertexMap() const { return vertex_map.get(); }
    int getVertexMapSize() const { return vertex_map_size; }
    // A new map of n zero entries (n <= 0: none). False when it cannot be allocated.
    bool setVertexMapSize(int n);
    // Ignored outside the map.
    void setVertexMapEntry(int index, uint16_t value);

  private:
    struct ReadState;
    // The vertex map to write into: this mesh's own, copied first while other meshes share it.
    uint16_t* writableMap();
    bool readEntry(oxCScript* script, int keyword, ReadState& state);
    bool takeCounts(oxCScript* script, ReadState& state);

    oxCName name;
    std::shared_ptr<oxCDeviceMesh> device_mesh;
    std::shared_ptr<uint16_t[]> vertex_map;
    int vertex_map_size = 0;
};
