// Device meshes of the recording context.
#include "recordingmesh.h"

#include "recordingcontext.h"

#include <algorithm>
#include <cmath>

namespace oxtest {

namespace {

// Rounded to the nearest whole number, low 8 bits kept, as the driver stores colour channels.
uint8_t channelByte(float v) {
    // NaN, infinities and huge values become 0; the limit also keeps lround within a 32-bit long,
    // outside which its result is unspecified.
    if (!std::isfinite(v) || std::fabs(v) > 1e9f)
        return 0;
    // Wraps and does not clamp: 300 is stored as 44 and -1 as 255. Halves round away from zero, so
    // 127.5 becomes 128.
    return uint8_t(int64_t(std::lround(v)));
}

// With at most 65535 vertices the highest index is 65534, which fits the 16-bit face entries and
// leaves 0xFFFF free to mean no vertex. The create method applies the same limit to faces.
constexpr int kMaxVertices = 65535;

} // namespace

RecordingMesh::RecordingMesh(RecordingContext* context, const oxCName& name)
    : oxCDeviceMesh(context, name), log_label(std::string("mesh:") + name.getString()) {}

RecordingMesh::~RecordingMesh() = default;

// The base class holds the context by its general type; the constructor takes only a
// RecordingContext, so the downcast is valid.
RecordingContext& RecordingMesh::rc() const {
    return *static_cast<RecordingContext*>(context);
}

// Guards the methods that take a vertex index. A bad index is noted as a problem under the
// operation's name and the caller then skips its access, so a test can go on and inspect the log.
bool RecordingMesh::vertexIndexOk(int index, const char* op) {
    if (index >= 0 && index < int(vertex_list.size()))
        return true;
    rc().log().noteProblem("%s %s: vertex %d of %d", log_label.c_str(), op, index,
                           int(vertex_list.size()));
    return false;
}

bool RecordingMesh::faceIndexOk(int index, const char* op) {
    if (index >= 0 && index < int(face_list.size()))
        return true;
    rc().log().noteProblem("%s %s: face %d of %d", log_label.c_str(), op, index,
                           int(face_list.size()));
    return false;
}

// Overwrites the whole stored vertex, narrowing the float colours to bytes. The position may have
// moved, so the cached bounds are dropped. The mesh flags are not touched, unlike in the setters
// for single attributes.
void RecordingMesh::store(Vertex& v, const oxCVertex& from) {
    v.position = from.coords;
    v.normal = from.normal;
    v.uv = from.tcoords;
    v.red = channelByte(from.red);
    v.green = channelByte(from.green);
    v.blue = channelByte(from.blue);
    v.alpha = channelByte(from.alpha);
    bounds_valid = false;
}

// Replaces both lists, so earlier vertices and faces are lost, but the mesh flags survive.
void RecordingMesh::create(int vertexCount, int faceCount, int usage) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "create", "%d,%d,%d", vertexCount, faceCount, usage);
    // An impossible size is noted and then clamped, so the mesh is still usable: 70000 vertices
    // become 65535 and -1 becomes 0. The call logged above keeps the numbers as requested.
    if (vertexCount < 0 || faceCount < 0 || vertexCount > kMaxVertices ||
        faceCount > kMaxVertices) {
        rc().log().noteProblem("%s create: %d vertices, %d faces", log_label.c_str(), vertexCount,
                               faceCount);
        vertexCount = std::clamp(vertexCount, 0, kMaxVertices);
        faceCount = std::clamp(faceCount, 0, kMaxVertices);
    }
    // New faces point at 0xFFFF, an index no vertex can have, until setFace fills them in.
    face_list.assign(size_t(faceCount), {0xFFFF, 0xFFFF, 0xFFFF});
    vertex_list.assign(size_t(vertexCount), Vertex{});
    usage_mode = usage;
    bounds_valid = false;
}

// Returns the new vertex's index, or -1 with a problem noted when the mesh is full.
int RecordingMesh::addVertex(const oxCVertex& vertex) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "addVertex", "%s", vertexText(vertex).c_str());
    if (int(vertex_list.size()) >= kMaxVertices) {
        rc().log().noteProblem("%s addVertex: more than %d vertices", log_label.c_str(),
                               kMaxVertices);
        return -1;
    }
    vertex_list.emplace_back();
    store(vertex_list.back(), vertex);
    // Adding a vertex overrides whatever usage create or setUsage chose before.
    usage_mode = 2;
    return int(vertex_list.size()) - 1;
}

void RecordingMesh::setVertex(int index, const oxCVertex& vertex) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "setVertex", "%d,%s", index, vertexText(vertex).c_str());
    if (vertexIndexOk(index, "setVertex"))
        store(vertex_list[size_t(index)], vertex);
}

// On a bad index the caller's vertex is left as it was, so it must not be taken as filled in.
void RecordingMesh::getVertex(int index, oxCVertex& vertex) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "getVertex", "%d", index);
    if (!vertexIndexOk(index, "getVertex"))
        return;
    const Vertex& v = vertex_list[size_t(index)];
    vertex.coords = v.position;
    vertex.tcoords = v.uv;
    vertex.setNormal(v.normal);
    // Colours come back as the stored whole numbers from 0 to 255, so a channel set to 127.6 is
    // read as 128.
    vertex.red = float(v.red);
    vertex.green = float(v.green);
    vertex.blue = float(v.blue);
    vertex.alpha = float(v.alpha);
}

void RecordingMesh::setPosition(int index, const oxCVector3d& position) {
    CallLog::Scope scope(rc().log());
    // Asks first so that the vector text is not built for a nested call. The move below happens
    // either way.
    if (rc().log().isRecording())
        rc().log().record(this, log_label, "setPosition", "%d,%s", index,
                          vectorText(position).c_str());
    if (vertexIndexOk(index, "setPosition")) {
        vertex_list[size_t(index)].position = position;
        // The box is built from positions alone, so the setters for texture coordinates, normals
        // and colours leave it valid.
        bounds_valid = false;
    }
}

void RecordingMesh::setUV(int index, const oxCVector2d& uv) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "setUV", "%d,%g,%g", index, double(uv.x), double(uv.y));
    if (vertexIndexOk(index, "setUV"))
        vertex_list[size_t(index)].uv = uv;
}

void RecordingMesh::setNormal(int index, const oxCVector3d& normal) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "setNormal", "%d,%s", index, vectorText(normal).c_str());
    if (vertexIndexOk(index, "setNormal")) {
        vertex_list[size_t(index)].normal = normal;
        // The flag is raised only after a valid write, so a rejected index does not mark the mesh
        // as having normals.
        mesh_flags |= OX_MESH_NORMALS;
    }
}

void RecordingMesh::setColour(int index, const oxCColour& colour) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "setColour", "%d,%08x", index, colour.getARGB());
    if (!vertexIndexOk(index, "setColour"))
        return;
    Vertex& v = vertex_list[size_t(index)];
    // The channels go in directly, without the rounding that float colours need in store.
    v.red = uint8_t(colour.getRed());
    v.green = uint8_t(colour.getGreen());
    v.blue = uint8_t(colour.getBlue());
    v.alpha = uint8_t(colour.getAlpha());
    mesh_flags |= OX_MESH_COLOURS;
}

// The value is on the 0 to 255 scale and goes through channelByte without scaling, so 127.6 is
// stored as 128.
void RecordingMesh::setAlpha(int index, float alpha) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "setAlpha", "%d,%g", index, double(alpha));
    if (vertexIndexOk(index, "setAlpha")) {
        vertex_list[size_t(index)].alpha = channelByte(alpha);
        mesh_flags |= OX_MESH_VERTEX_ALPHA;
    }
}

oxCVector3d RecordingMesh::getPosition(int index) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "getPosition", "%d", index);
    return vertexIndexOk(index, "getPosition") ? vertex_list[size_t(index)].position
                                               : oxCVector3d();
}

oxCVector2d RecordingMesh::getUV(int index) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "getUV", "%d", index);
    return vertexIndexOk(index, "getUV") ? vertex_list[size_t(index)].uv : oxCVector2d();
}

oxCVector3d RecordingMesh::getNormal(int index) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "getNormal", "%d", index);
    return vertexIndexOk(index, "getNormal") ? vertex_list[size_t(index)].normal : oxCVector3d();
}

oxCColour RecordingMesh::getColour(int index) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "getColour", "%d", index);
    if (!vertexIndexOk(index, "getColour"))
        return oxCColour(0u);
    const Vertex& v = vertex_list[size_t(index)];
    // The alpha is fixed at 255 whatever the vertex holds; getAlpha returns the stored one.
    return oxCColour(v.red, v.green, v.blue, 255);
}

float RecordingMesh::getAlpha(int index) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "getAlpha", "%d", index);
    return vertexIndexOk(index, "getAlpha") ? float(vertex_list[size_t(index)].alpha) : 0.0f;
}

// The indices are not compared with the vertex list, so faces may be added before their vertices.
// Each is cut to 16 bits, which turns -1 into 0xFFFF.
int RecordingMesh::addFace(int a, int b, int c) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "addFace", "%d,%d,%d", a, b, c);
    face_list.push_back({uint16_t(a), uint16_t(b), uint16_t(c)});
    return int(face_list.size()) - 1;
}

int RecordingMesh::addTriangle(const oxCVertex& a, const oxCVertex& b, const oxCVertex& c) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "addTriangle", "%s,%s,%s", vertexText(a).c_str(),
                      vertexText(b).c_str(), vertexText(c).c_str());
    // These calls open deeper scopes, so only addTriangle appears in the log. Separate statements
    // fix the order of the vertices; as arguments of one call they could be evaluated in any
    // order.
    const int ia = addVertex(a);
    const int ib = addVertex(b);
    const int ic = addVertex(c);
    return addFace(ia, ib, ic);
}

void RecordingMesh::setFace(int index, int a, int b, int c) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "setFace", "%d,%d,%d,%d", index, a, b, c);
    if (faceIndexOk(index, "setFace"))
        face_list[size_t(index)] = {uint16_t(a), uint16_t(b), uint16_t(c)};
}

// A bad index yields 0, 0, 0, which looks like a real face on vertex 0; only the noted problem
// tells them apart.
void RecordingMesh::getFace(int index, int& a, int& b, int& c) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "getFace", "%d", index);
    if (!faceIndexOk(index, "getFace")) {
        a = b = c = 0;
        return;
    }
    const auto& f = face_list[size_t(index)];
    // Widened from unsigned 16 bits, so an unset corner reads as 65535 and not -1.
    a = f[0];
    b = f[1];
    c = f[2];
}

bool RecordingMesh::reservedQuery18(int unused) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "reservedQuery18", "%d", unused);
    return true;
}

// Later faces move down by one, so their old indices no longer hold; to remove several, work from
// the highest index down. The vertices stay.
void RecordingMesh::removeFace(int index) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "removeFace", "%d", index);
    if (faceIndexOk(index, "removeFace"))
        face_list.erase(face_list.begin() + index);
}

// Keeps the vertices and only drops the cached box, so the next getBoundingBox computes it again.
bool RecordingMesh::releaseVertexBuffer() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "releaseVertexBuffer");
    bounds_valid = false;
    return true;
}

// Only the faces go; the vertices, the flags and the bounds remain.
void RecordingMesh::clearFaces() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "clearFaces");
    face_list.clear();
}

// Adds to the flags already set; bits are removed only through clearFlags.
void RecordingMesh::setFlags(int bits) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "setFlags", "%d", bits);
    mesh_flags |= bits;
}

void RecordingMesh::clearFlags(int bits) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "clearFlags", "%d", bits);
    mesh_flags &= ~bits;
}

// True when at least one of the given bits is set, not only when all are: with flags 2, testing 3
// succeeds. Testing 0 is false.
bool RecordingMesh::testFlags(int bits) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "testFlags", "%d", bits);
    return (mesh_flags & bits) != 0;
}

// Only counts the request; the vertices and faces are left as they are.
bool RecordingMesh::commit() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "commit");
    ++commits;
    return true;
}

// Counts the request without computing anything, so getNormal still returns what was stored and
// the normals flag is not raised.
bool RecordingMesh::computeNormals() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "computeNormals");
    ++normal_requests;
    return true;
}

// Reverses the stored normal in place, so flipping twice restores it.
void RecordingMesh::flipNormal(int index) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "flipNormal", "%d", index);
    if (vertexIndexOk(index, "flipNormal")) {
        vertex_list[size_t(index)].normal.negate();
        mesh_flags |= OX_MESH_NORMALS;
    }
}

// Swapping two corners reverses the winding: 0, 1, 2 becomes 1, 0, 2. The vertex normals are not
// turned with it.
void RecordingMesh::flipFace(int index) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "flipFace", "%d", index);
    if (faceIndexOk(index, "flipFace"))
        std::swap(face_list[size_t(index)][0], face_list[size_t(index)][1]);
}

bool RecordingMesh::reservedQuery29() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "reservedQuery29");
    return true;
}

int RecordingMesh::getVertexCount() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "getVertexCount");
    return int(vertex_list.size());
}

int RecordingMesh::getFaceCount() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "getFaceCount");
    return int(face_list.size());
}

// Only replaces the stored mode; existing vertices and faces are kept, unlike with create.
bool RecordingMesh::setUsage(int usage) {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "setUsage", "%d", usage);
    usage_mode = usage;
    return true;
}

// Computed on demand and cached until create, a stored vertex, setPosition or releaseVertexBuffer
// drops it. The reference is to the member itself, so a later call can change the box a caller
// still holds; copy it to compare.
const oxCBox3d& RecordingMesh::getBoundingBox() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, log_label, "getBoundingBox");
    if (!bounds_valid) {
        // The box only grows as points are added, so without the reset it would still enclose
        // positions the vertices have left.
        bounds.reset();
        for (const Vertex& v : vertex_list)
            bounds += v.position;
        bounds_valid = true;
    }
    return bounds;
}

} // namespace oxtest
