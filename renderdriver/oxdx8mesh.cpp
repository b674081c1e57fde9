// The driver's device meshes: vertex and face editing, normals, bounds and the device buffers
// the mesh is drawn from.
#include "oxdx8mesh.h"

#include "oxdx8context.h"
#include "oxvertex.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounded to the nearest whole number, low 8 bits kept. Values no 32-bit integer holds (and
// NaN) have no meaningful low bits: they give 0.
uint8_t roundedByte(float v) {
    // The test is written as a negated "less than" because every comparison with NaN is false,
    // which sends NaN down this path too. The limit also keeps the rounded value within a 32-bit
    // long.
    if (!(std::fabs(v) < 2.0e9f))
        return 0;
    // Values outside 0 to 255 wrap and do not saturate: 254.6 gives 255, 256 gives 0 and -1 gives
    // 255.
    return uint8_t(uint32_t(int64_t(std::lround(v))));
}

uint32_t argbOf(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    return uint32_t(alpha) << 24 | uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
}

oxCVector3d positionOf(const oxDX8Vertex3d& v) {
    return oxCVector3d(v.x, v.y, v.z);
}

} // namespace

// The engine's colour channels are floats on a 0 to 255 scale and are packed into one ARGB word;
// getVertex unpacks them to the same scale, with fractions lost.
void oxDX8ConvertVertex(const oxCVertex& from, oxDX8Vertex3d& to) {
    to.x = from.coords.x;
    to.y = from.coords.y;
    to.z = from.coords.z;
    to.nx = from.normal.x;
    to.ny = from.normal.y;
    to.nz = from.normal.z;
    to.colour = argbOf(roundedByte(from.red), roundedByte(from.green), roundedByte(from.blue),
                       roundedByte(from.alpha));
    to.u = from.tcoords.x;
    to.v = from.tcoords.y;
}

oxCDX8Mesh::oxCDX8Mesh(oxCDX8RenderContext* context, const oxCName& name)
    : oxCDeviceMesh(context, name) {}

oxCDX8Mesh::~oxCDX8Mesh() {
    releaseDeviceBuffers();
}

oxCDX8RenderContext& oxCDX8Mesh::dx8() const {
    // The cast holds because the constructor accepts no other kind of context.
    return *static_cast<oxCDX8RenderContext*>(context);
}

// --- change tracking ------------------------------------------------------------------------

oxDX8Vertex3d* oxCDX8Mesh::vertexAt(int index) {
    // Every editing method gets its vertex here, so none can forget to mark the buffer stale. The
    // getters check the index themselves, since going through here would cause an upload for a
    // mere read. The pointer is good only until the vertex array next grows or is replaced.
    if (index < 0 || index >= int(vertices.size()))
        return nullptr;
    // Whatever the caller does with it reaches the device buffer at the next draw.
    verticesStale = true;
    return &vertices[size_t(index)];
}

// To be called after any change of coordinates: both the cached box and the flat normals are
// worked out from them.
void oxCDX8Mesh::positionsChanged() {
    boundsValid = false;
    flatNormalsDone = false;
}

// The bounds stay valid, because they cover every vertex whether or not a face uses it.
void oxCDX8Mesh::facesChanged() {
    facesStale = true;
    flatNormalsDone = false;
}

// --- vertices -------------------------------------------------------------------------------

void oxCDX8Mesh::create(int vertexCount, int faceCount, int usageValue) {
    // The index buffer is kept for reuse; only the vertex buffer is released here.
    clearFaces();
    releaseVertexBuffer();
    vertexCount = std::clamp(vertexCount, 0, kMaxVertices);
    faceCount = std::clamp(faceCount, 0, kMaxFaces);
    vertices.assign(size_t(vertexCount), oxDX8Vertex3d{});
    // Each corner starts as 0xFFFF, the mark of a face not yet written. One face asked for gives
    // three such entries, and getFaceCount already counts it, so setFace can fill it in.
    faces.assign(size_t(faceCount) * 3, uint16_t(0xFFFF));
    usage = usageValue;
    verticesStale = true;
    facesChanged();
    positionsChanged();
}

int oxCDX8Mesh::addVertex(const oxCVertex& vertex) {
    // A full mesh is left unchanged and the caller gets -1 in place of an index.
    if (int(vertices.size()) >= kMaxVertices)
        return -1;
    vertices.emplace_back();
    usage = 2;
    const int index = int(vertices.size()) - 1;
    setVertex(index, vertex);
    return index;
}

// The whole vertex is replaced, normal and colour included, while the mesh flags stay as they are.
// An index out of range is ignored.
void oxCDX8Mesh::setVertex(int index, const oxCVertex& vertex) {
    if (oxDX8Vertex3d* v = vertexAt(index)) {
        oxDX8ConvertVertex(vertex, *v);
        positionsChanged();
    }
}

void oxCDX8Mesh::getVertex(int index, oxCVertex& vertex) {
    // For an index out of range the caller's vertex keeps its old contents.
    if (index < 0 || index >= int(vertices.size()))
        return;
    const oxDX8Vertex3d& v = vertices[size_t(index)];
    vertex.coords = positionOf(v);
    vertex.tcoords = oxCVector2d(v.u, v.v);
    vertex.setNormal(oxCVector3d(v.nx, v.ny, v.nz));
    const oxCColour c(v.colour);
    vertex.red = float(c.getRed());
    vertex.green = float(c.getGreen());
    vertex.blue = float(c.getBlue());
    vertex.alpha = float(c.getAlpha());
}

void oxCDX8Mesh::setPosition(int index, const oxCVector3d& position) {
    if (oxDX8Vertex3d* v = vertexAt(index)) {
        v->x = position.x;
        v->y = position.y;
        v->z = position.z;
        positionsChanged();
    }
}

void oxCDX8Mesh::setUV(int index, const oxCVector2d& uv) {
    if (oxDX8Vertex3d* v = vertexAt(index)) {
        // Texture coordinates affect neither the bounds nor the normals, so only the vertex buffer
        // becomes stale.
        v->u = uv.x;
        v->v = uv.y;
    }
}

void oxCDX8Mesh::setNormal(int index, const oxCVector3d& normal) {
    if (oxDX8Vertex3d* v = vertexAt(index)) {
        v->nx = normal.x;
        v->ny = normal.y;
        v->nz = normal.z;
        flags |= OX_MESH_NORMALS;
    }
}

void oxCDX8Mesh::setColour(int index, const oxCColour& colour) {
    if (oxDX8Vertex3d* v = vertexAt(index)) {
        v->colour = colour.getARGB();
        flags |= OX_MESH_COLOURS;
    }
}

void oxCDX8Mesh::setAlpha(int index, float alpha) {
    if (oxDX8Vertex3d* v = vertexAt(index)) {
        // Only the top byte is replaced: 0x80112233 with alpha 255 becomes 0xFF112233.
        v->colour = (v->colour & 0x00FFFFFFu) | uint32_t(roundedByte(alpha)) << 24;
        flags |= OX_MESH_VERTEX_ALPHA;
    }
}

oxCVector3d oxCDX8Mesh::getPosition(int index) {
    if (index < 0 || index >= int(vertices.size()))
        return oxCVector3d(0.0f, 0.0f, 0.0f);
    return positionOf(vertices[size_t(index)]);
}

oxCVector2d oxCDX8Mesh::getUV(int index) {
    if (index < 0 || index >= int(vertices.size()))
        return oxCVector2d(0.0f, 0.0f);
    return oxCVector2d(vertices[size_t(index)].u, vertices[size_t(index)].v);
}

oxCVector3d oxCDX8Mesh::getNormal(int index) {
    if (index < 0 || index >= int(vertices.size()))
        return oxCVector3d(0.0f, 0.0f, 0.0f);
    const oxDX8Vertex3d& v = vertices[size_t(index)];
    return oxCVector3d(v.nx, v.ny, v.nz);
}

oxCColour oxCDX8Mesh::getColour(int index) {
    if (index < 0 || index >= int(vertices.size()))
        return oxCColour(0u);
    // The colour is reported as opaque whatever the vertex holds; getAlpha gives the stored alpha.
    return oxCColour(vertices[size_t(index)].colour | 0xFF000000u);
}

float oxCDX8Mesh::getAlpha(int index) {
    if (index < 0 || index >= int(vertices.size()))
        return 0.0f;
    // The result is on the 0 to 255 scale that setAlpha takes, not 0 to 1.
    return float(vertices[size_t(index)].colour >> 24);
}

void oxCDX8Mesh::flipNormal(int index) {
    if (oxDX8Vertex3d* v = vertexAt(index)) {
        v->nx = -v->nx;
        v->ny = -v->ny;
        v->nz = -v->nz;
        flags |= OX_MESH_NORMALS;
    }
}

// --- faces ----------------------------------------------------------------------------------

int oxCDX8Mesh::addFace(int a, int b, int c) {
    if (getFaceCount() >= kMaxFaces)
        return -1;
    // Corners are not checked against the vertices, so faces may be added before the vertices they
    // name. Only the low 16 bits are kept: -1 is stored as 65535. prepareBuffers leaves out a face
    // whose corners do not exist when the mesh is drawn.
    faces.push_back(uint16_t(a));
    faces.push_back(uint16_t(b));
    faces.push_back(uint16_t(c));
    facesChanged();
    return getFaceCount() - 1;
}

int oxCDX8Mesh::addTriangle(const oxCVertex& a, const oxCVertex& b, const oxCVertex& c) {
    // Room for all three vertices and the face is checked before anything is added, so a refusal
    // leaves no stray vertices behind.
    if (int(vertices.size()) + 3 > kMaxVertices || getFaceCount() >= kMaxFaces)
        return -1;
    const int ia = addVertex(a);
    const int ib = addVertex(b);
    const int ic = addVertex(c);
    return addFace(ia, ib, ic);
}

void oxCDX8Mesh::setFace(int index, int a, int b, int c) {
    if (!faceOk(index))
        return;
    uint16_t* f = &faces[size_t(index) * 3];
    f[0] = uint16_t(a);
    f[1] = uint16_t(b);
    f[2] = uint16_t(c);
    facesChanged();
}

void oxCDX8Mesh::getFace(int index, int& a, int& b, int& c) {
    if (!faceOk(index)) {
        // Zeros are also what a real face (0, 0, 0) gives, so the result does not tell a bad index
        // apart.
        a = b = c = 0;
        return;
    }
    const uint16_t* f = &faces[size_t(index) * 3];
    a = f[0];
    b = f[1];
    c = f[2];
}

void oxCDX8Mesh::removeFace(int index) {
    if (!faceOk(index))
        return;
    const auto first = faces.begin() + std::ptrdiff_t(index) * 3;
    // Later faces move down by one: with face 1 of four removed, the old face 2 is now face 1.
    // Indexes held by a caller must be adjusted; the vertices stay.
    faces.erase(first, first + 3);
    facesChanged();
}

void oxCDX8Mesh::clearFaces() {
    faces.clear();
    facesChanged();
}

void oxCDX8Mesh::flipFace(int index) {
    if (!faceOk(index))
        return;
    // Exchanging two corners reverses the winding: (0, 1, 2) becomes (1, 0, 2). faceNormal then
    // points the other way, but the normals stored in the vertices stay until they are computed
    // again.
    std::swap(faces[size_t(index) * 3], faces[size_t(index) * 3 + 1]);
    facesChanged();
}

// --- normals and bounds ---------------------------------------------------------------------

oxCVector3d oxCDX8Mesh::faceNormal(int face) const {
    // The face index must be valid, as it is not checked here. A face naming a missing vertex
    // gives a zero normal, which adds nothing to a sum.
    const uint16_t* f = &faces[size_t(face) * 3];
    const int n = int(vertices.size());
    if (f[0] >= n || f[1] >= n || f[2] >= n)
        return oxCVector3d(0.0f, 0.0f, 0.0f);
    const oxCVector3d p0 = positionOf(vertices[f[0]]);
    const oxCVector3d p1 = positionOf(vertices[f[1]]);
    const oxCVector3d p2 = positionOf(vertices[f[2]]);
    // The order of the edges sets the side the normal points to: corners (0,0,0), (1,0,0), (0,1,0)
    // give a cross product of (0, 0, -1).
    return oxDX8FastNormalised((p2 - p1) ^ (p1 - p0));
}

// Each vertex gets the direction of the mean of its faces' normals. These have unit length before
// they are summed, so a large face weighs no more than a small one.
bool oxCDX8Mesh::computeNormals() {
    const int faceCount = getFaceCount();
    const size_t vertexCount = vertices.size();
    std::vector<oxCVector3d> faceNormals(static_cast<size_t>(faceCount));
    for (int f = 0; f < faceCount; ++f)
        faceNormals[size_t(f)] = faceNormal(f);

    // The faces of each vertex, as runs of one array (first[v] .. first[v + 1]).
    std::vector<uint32_t> first(vertexCount + 1, 0);
    // Counts go one place to the right, so that the running sum below turns them into start
    // positions. Faces (0,1,2) and (2,1,3) on four vertices give counts 1, 2, 2, 1 and then starts
    // 0, 1, 3, 5, 6: the faces of vertex 1 are at places 1 and 2.
    for (uint16_t corner : faces)
        if (corner < vertexCount)
            ++first[corner + 1];
    for (size_t v = 0; v < vertexCount; ++v)
        first[v + 1] += first[v];
    // The write positions are a copy, because the starts in first are still needed to bound each
    // run later.
    std::vector<uint32_t> next(first.begin(), first.end() - 1);
    std::vector<int> faceOf(faces.size());
    for (size_t i = 0; i < faces.size(); ++i)
        if (faces[i] < vertexCount)
            faceOf[next[faces[i]]++] = int(i / 3);

    for (size_t v = 0; v < vertexCount; ++v) {
        // A face whose normal equals one already taken adds nothing: two coplanar faces count
        // as one plane.
        oxCVector3d sum(0.0f, 0.0f, 0.0f);
        int taken = 0;
        for (uint32_t k = first[v]; k < first[v + 1]; ++k) {
            const oxCVector3d& n = faceNormals[size_t(faceOf[k])];
            bool seen = false;
            // Only exactly equal normals are merged, so two nearly coplanar faces both count. A
            // face that names the same vertex twice is in the run twice but is taken once. The
            // search compares each face with those before it, so its cost grows with the square of
            // the faces at a vertex.
            for (uint32_t j = first[v]; j < k && !seen; ++j)
                seen = faceNormals[size_t(faceOf[j])] == n;
            if (seen)
                continue;
            sum += n;
            ++taken;
        }
        // A vertex that no face uses gets a zero normal, which also avoids a division by zero.
        const oxCVector3d normal =
            taken > 0 ? oxDX8FastNormalised(sum / float(taken)) : oxCVector3d(0.0f, 0.0f, 0.0f);
        oxDX8Vertex3d& out = vertices[v];
        out.nx = normal.x;
        out.ny = normal.y;
        out.nz = normal.z;
    }
    verticesStale = true;
    return true;
}

void oxCDX8Mesh::makeFlatNormals() {
    // Repeated calls cost nothing until a position or a face changes.
    if (flatNormalsDone)
        return;
    const int faceCount = getFaceCount();
    const int n = int(vertices.size());
    for (int f = 0; f < faceCount; ++f) {
        const uint16_t* corner = &faces[size_t(f) * 3];
        // Skipped before faceNormal, whose zero result would otherwise overwrite the normals of
        // the corners that do exist.
        if (corner[0] >= n || corner[1] >= n || corner[2] >= n)
            continue;
        const oxCVector3d normal = faceNormal(f);
        for (int j = 0; j < 3; ++j) {
            // A vertex shared by several faces ends with the normal of the last one, so truly flat
            // shading needs vertices that are not shared.
            oxDX8Vertex3d& v = vertices[corner[j]];
            v.nx = normal.x;
            v.ny = normal.y;
            v.nz = normal.z;
        }
    }
    verticesStale = true;
    flatNormalsDone = true;
}

const oxCBox3d& oxCDX8Mesh::getBoundingBox() {
    // The reference is to the cached member, so a caller that needs the old box after an edit must
    // copy it.
    if (boundsValid)
        return bounds;
    if (vertices.empty()) {
        bounds.reset();
    } else {
        // Starting from a real vertex and not from zero keeps the origin out of the box when the
        // mesh lies away from it.
        oxCVector3d least = positionOf(vertices[0]);
        oxCVector3d greatest = least;
        for (const oxDX8Vertex3d& v : vertices) {
            least.x = std::min(least.x, v.x);
            least.y = std::min(least.y, v.y);
            least.z = std::min(least.z, v.z);
            greatest.x = std::max(greatest.x, v.x);
            greatest.y = std::max(greatest.y, v.y);
            greatest.z = std::max(greatest.z, v.z);
        }
        bounds = oxCBox3d(least, greatest);
    }
    boundsValid = true;
    return bounds;
}

// --- device buffers -------------------------------------------------------------------------

bool oxCDX8Mesh::releaseVertexBuffer() {
    if (vertexBuffer) {
        vertexBuffer->release();
        vertexBuffer = nullptr;
    }
    vertexBufferCapacity = 0;
    // The vertices in memory are the master copy; the stale mark makes the next prepareBuffers
    // fill a new buffer from them.
    verticesStale = true;
    boundsValid = false;
    return true;
}

void oxCDX8Mesh::releaseDeviceBuffers() {
    releaseVertexBuffer();
    if (indexBuffer) {
        indexBuffer->release();
        indexBuffer = nullptr;
    }
    indexBufferCapacity = 0;
    facesStale = true;
}

bool oxCDX8Mesh::prepareBuffers() {
    gfxDevice* d = dx8().device();
    if (!d)
        return false;
    const uint32_t vertexCount = uint32_t(vertices.size());
    // An empty mesh is a success with nothing to upload, so no buffer of size 0 is ever asked for.
    if (vertexCount == 0)
        return true;

    if (verticesStale || !vertexBuffer || vertexBufferCapacity < vertexCount) {
        // A buffer is replaced only when it is too small: one made for 100 vertices serves 80 as
        // well, but 120 need a new one.
        if (vertexBufferCapacity < vertexCount && vertexBuffer) {
            vertexBuffer->release();
            vertexBuffer = nullptr;
        }
        if (!vertexBuffer) {
            if (gfxFailed(d->createVertexBuffer(vertexCount * sizeof(oxDX8Vertex3d),
                                                gfxUsageWriteOnly, dx8().deviceState().fvf3d,
                                                gfxPoolManaged, &vertexBuffer))) {
                vertexBuffer = nullptr;
                vertexBufferCapacity = 0;
                return false;
            }
            vertexBufferCapacity = vertexCount;
        }
        uint8_t* bytes = nullptr;
        // On failure the stale mark stays up, so the next call tries the upload again.
        if (gfxFailed(vertexBuffer->lock(0, vertexCount * sizeof(oxDX8Vertex3d), &bytes, 0)) ||
            !bytes)
            return false;
        std::memcpy(bytes, vertices.data(), vertices.size() * sizeof(oxDX8Vertex3d));
        vertexBuffer->unlock();
        verticesStale = false;
        // Faces were checked against the vertex count; a new count may admit others.
        facesStale = true;
    }

    if (facesStale || !indexBuffer) {
        // Only faces whose corners are all vertices of the mesh are drawn: a face not yet
        // written (0xFFFF) or one naming a vertex that is gone would read outside the buffer.
        std::vector<uint16_t> drawn;
        // The filtered list is separate from faces, so leaving out a face does not change the face
        // numbers callers use.
        drawn.reserve(faces.size());
        for (size_t i = 0; i + 2 < faces.size(); i += 3)
            if (faces[i] < vertexCount && faces[i + 1] < vertexCount && faces[i + 2] < vertexCount)
                drawn.insert(drawn.end(), faces.begin() + std::ptrdiff_t(i),
                             faces.begin() + std::ptrdiff_t(i) + 3);
        drawnFaces = int(drawn.size() / 3);
        // With no drawable face the old index buffer is left as it is, and the count of 0 says
        // there is nothing to draw from it.
        if (!drawn.empty()) {
            if (indexBuffer && indexBufferCapacity < drawn.size()) {
                indexBuffer->release();
                indexBuffer = nullptr;
            }
            if (!indexBuffer) {
                // Each index takes 2 bytes: 12 faces make 36 indexes and 72 bytes. The capacity is
                // kept in indexes, not bytes, to compare with the list's size.
                if (gfxFailed(d->createIndexBuffer(uint32_t(drawn.size() * 2), gfxUsageWriteOnly,
                                                   gfxFmtIndex16, gfxPoolManaged, &indexBuffer))) {
                    indexBuffer = nullptr;
                    indexBufferCapacity = 0;
                    // The count was set before the buffer existed, so it goes back to 0 here and
                    // when the lock fails; otherwise it would promise faces the buffer does not
                    // hold.
                    drawnFaces = 0;
                    return false;
                }
                indexBufferCapacity = uint32_t(drawn.size());
            }
            uint8_t* bytes = nullptr;
            if (gfxFailed(indexBuffer->lock(0, uint32_t(drawn.size() * 2), &bytes, 0)) || !bytes) {
                drawnFaces = 0;
                return false;
            }
            std::memcpy(bytes, drawn.data(), drawn.size() * 2);
            indexBuffer->unlock();
        }
        facesStale = false;
    }
    return true;
}
