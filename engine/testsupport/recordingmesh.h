// The recording context's device meshes: vertices (position, normal, four colour bytes,
// texture coordinates) and faces kept as the driver keeps them, with its conversions and its
// bounding box. computeNormals is only logged: normals stay as they were given.
#pragma once

#include "oxdevicemesh.h"

#include <array>
#include <string>
#include <vector>

namespace oxtest {

// Declares a mesh whose contents a test can inspect after engine code has worked on it. The engine
// side goes through the oxCDeviceMesh overrides, passing whole vertices, single attributes or
// faces by index, while the const accessors hand a test the stored lists, flag bits and counters
// directly. Both sides look at the same private vectors, and a face is three indices into the
// vertex list, not a copy of its corners.
class RecordingContext;

class RecordingMesh final : public oxCDeviceMesh {
  public:
    struct Vertex {
        oxCVector3d position;
        oxCVector3d normal;
        // Whole steps from 0 to 255, so the fraction of a float given to setAlpha cannot survive
        // storage.
        uint8_t red = 0, green = 0, blue = 0, alpha = 0;
        oxCVector2d uv;
    };

    RecordingMesh(RecordingContext* context, const oxCName& name);
    ~RecordingMesh();

    const std::string& label() const { return log_label; }
    // Without logging.
    const std::vector<Vertex>& vertices() const { return vertex_list; }
    // A uint16_t corner reaches vertices 0 to 65535. addFace and setFace take int, and 65536
    // narrowed to this type would become 0.
    const std::vector<std::array<uint16_t, 3>>& faces() const { return face_list; }
    int flags() const { return mesh_flags; }
    int usage() const { return usage_mode; }
    int commitCount() const { return commits; }
    int normalsRequested() const { return normal_requests; }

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
    bool reservedQuery18(int unused) override;
    void removeFace(int index) override;
    bool releaseVertexBuffer() override;
    void clearFaces() override;
    void setFlags(int bits) override;
    void clearFlags(int bits) override;
    bool testFlags(int bits) override;
    bool commit() override;
    bool computeNormals() override;
    void flipNormal(int index) override;
    void flipFace(int index) override;
    bool reservedQuery29() override;
    int getVertexCount() override;
    int getFaceCount() override;
    bool setUsage(int usage) override;
    // Hands out a reference, so the box has to live in the mesh itself and not in a local of the
    // method.
    const oxCBox3d& getBoundingBox() override;

  private:
    RecordingContext& rc() const;
    bool vertexIndexOk(int index, const char* op);
    bool faceIndexOk(int index, const char* op);
    void store(Vertex& v, const oxCVertex& from);

    std::string log_label;
    std::vector<Vertex> vertex_list;
    std::vector<std::array<uint16_t, 3>> face_list;
    int mesh_flags = 0;
    int usage_mode = 0;
    int commits = 0;
    int normal_requests = 0;
    oxCBox3d bounds;
    // Starts false because bounds describes no vertices yet. Adding or moving a vertex makes a box
    // worked out earlier out of date.
    bool bounds_valid = false;
};

} // namespace oxtest
