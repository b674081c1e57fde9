// oxCMesh: the device mesh made on first use, copies and sub-meshes, and the mesh script block
// in its plain and indexed forms with vertex maps.
#include "oxmesh.h"

#include "oxdeviceholder.h"
#include "oxkeywords.h"
#include "oxrenderdevice.h"
#include "oxscene.h"
#include "oxscriptblock.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {

// Texture-coordinate lists of the indexed form are not limited by the 16-bit indices; this
// only keeps a hostile count from asking for an absurd allocation.
constexpr int kMaxTexCoords = 1 << 22;

// Ties an option symbol of the script to its flag on the device mesh. The texcoords option is not
// in the table because it changes how the block is read and is not a flag of the mesh.
struct OptionBit {
    int id;
    int bit;
};

// In the order the writer emits them.
const OptionBit kOptions[] = {
    {oxID_OPTIONTHIRTYTWO, OX_MESH_OPTION_THIRTYTWO},
    {oxID_OPTIONSIXTEEN, OX_MESH_OPTION_SIXTEEN},
    {oxID_NORMALS, OX_MESH_NORMALS},
    {oxID_COLOURS, OX_MESH_COLOURS},
    {oxID_VERTEXALPHA, OX_MESH_VERTEX_ALPHA},
};

bool inRange(int v, int count) {
    return v >= 0 && v < count;
}

} // namespace

// What one reading of a mesh block works with.
struct oxCMesh::ReadState {
    // Null without a render context; records are then still parsed and checked, but no geometry is
    // stored.
    oxCDeviceMesh* dm = nullptr;
    int flags = 0;    // format option bits, also kept while there is no device mesh
    // Counted here and not asked of the device mesh, so that the index checks also work without
    // one.
    int vertices = 0; // mesh vertices so far
    bool texcoordList = false;
    oxCVertex vertex;              // the working vertex of the plain form
    bool counted = false;          // a counts record came
    std::vector<oxCVertex> listed; // working vertices of the indexed form
    std::vector<oxCVector2d> texcoords;
    int positionNext = 0;
    int texcoordNext = 0; // into the texture-coordinate list, with the switch
    int vertexUVNext = 0; // into the working vertices, without it
    int mapNext = 0;
};

oxCMesh::oxCMesh() = default;

// Copies share the device mesh and the vertex map. A map is split off before it is written (see
// writableMap), but geometry changes through one copy show in the others. A copy made before the
// first use has no device mesh to share and makes its own later.
oxCMesh::oxCMesh(const oxCMesh& other) = default;

oxCMesh& oxCMesh::operator=(const oxCMesh& other) = default;

// The last copy to go releases the device mesh and the vertex map.
oxCMesh::~oxCMesh() = default;

oxCDeviceMesh* oxCMesh::getDeviceMesh() {
    // Without an active context the result is null and nothing is remembered, so a later call
    // tries again.
    if (!device_mesh) {
        if (oxCRenderContext* ctx = oxCRenderDevice::getActiveContext())
            device_mesh = oxHoldDevice(ctx, ctx->createMesh(name));
    }
    return device_mesh.get();
}

bool oxCMesh::setVertexMapSize(int n) {
    // Lets go of the old map first, so a failed allocation leaves an empty map with size 0, never
    // a size without entries. Copies that shared the old map keep it.
    vertex_map.reset();
    vertex_map_size = 0;
    if (n <= 0)
        return true;
    uint16_t* map = new (std::nothrow) uint16_t[size_t(n)]();
    if (!map)
        return false;
    vertex_map.reset(map);
    vertex_map_size = n;
    return true;
}

// Copy on write: a map held by other copies is duplicated before this mesh changes it. Null means
// there is no map or the duplicate could not be allocated; in the latter case the shared map stays
// in place untouched.
uint16_t* oxCMesh::writableMap() {
    if (vertex_map && vertex_map.use_count() > 1) {
        uint16_t* own = new (std::nothrow) uint16_t[size_t(vertex_map_size)];
        if (!own)
            return nullptr;
        std::copy(vertex_map.get(), vertex_map.get() + vertex_map_size, own);
        vertex_map.reset(own);
    }
    return vertex_map.get();
}

void oxCMesh::setVertexMapEntry(int index, uint16_t value) {
    if (!inRange(index, vertex_map_size))
        return;
    if (uint16_t* map = writableMap())
        map[size_t(index)] = value;
}

// ---- whole-mesh operations ---------------------------------------------------------------------

void oxCMesh::copyTo(oxCMesh* target) {
    if (!target || target == this)
        return;
    oxCDeviceMesh* from = getDeviceMesh();
    oxCDeviceMesh* to = target->getDeviceMesh();
    // Gives up before the target is touched when either side has no device mesh. The name and the
    // vertex map are not copied.
    if (!from || !to)
        return;
    const int nv = from->getVertexCount();
    const int nf = from->getFaceCount();
    to->create(nv, nf, 0);
    oxCVertex v;
    for (int i = 0; i < nv; ++i) {
        from->getVertex(i, v);
        to->setVertex(i, v);
    }
    for (int i = 0; i < nf; ++i) {
        int a, b, c;
        from->getFace(i, a, b, c);
        to->setFace(i, a, b, c);
    }
    to->commit();
    to->computeNormals();
}

// Builds this mesh from a run of the source's faces. Vertices are not shared between faces: face k
// gets vertices 3k to 3k+2, so the source indices need no remapping.
void oxCMesh::subMesh(oxCMesh* source, int first, int count) {
    if (!source || source == this)
        return;
    oxCDeviceMesh* from = source->getDeviceMesh();
    oxCDeviceMesh* to = getDeviceMesh();
    if (!from || !to)
        return;
    const int faces = from->getFaceCount();
    const int sourceVertices = from->getVertexCount();
    // The range is cut to what exists: of 10 faces, first 8 and count 5 give 2 faces and 6
    // vertices. A first beyond the end gives an empty mesh, and count is clamped after first
    // because it depends on it.
    first = std::clamp(first, 0, faces);
    count = std::clamp(count, 0, faces - first);
    // Every face takes three vertices of its own, and indices are 16 bits.
    count = std::min(count, kMaxVertices / 3);
    to->create(count * 3, count, 0);
    oxCVertex v;
    for (int k = 0; k < count; ++k) {
        int corner[3];
        from->getFace(first + k, corner[0], corner[1], corner[2]);
        for (int j = 0; j < 3; ++j) {
            // v is reused between corners, so a corner index outside the source gets a default
            // vertex instead of repeating the previous one.
            if (inRange(corner[j], sourceVertices))
                from->getVertex(corner[j], v);
            else
                v = oxCVertex();
            to->setVertex(3 * k + j, v);
        }
        to->setFace(k, 3 * k, 3 * k + 1, 3 * k + 2);
    }
}

void oxCMesh::flipNormals(bool vertexNormals, bool faces) {
    // Uses the held pointer and not getDeviceMesh: with no device mesh there is nothing to flip,
    // and creating one would serve no purpose.
    oxCDeviceMesh* dm = device_mesh.get();
    if (!dm)
        return;
    if (vertexNormals)
        for (int i = 0, n = dm->getVertexCount(); i < n; ++i)
            dm->flipNormal(i);
    if (faces)
        for (int i = 0, n = dm->getFaceCount(); i < n; ++i)
            dm->flipFace(i);
}

void oxCMesh::transformVertices(const oxCMatrix4d& m) {
    oxCDeviceMesh* dm = device_mesh.get();
    if (!dm)
        return;
    // Moves the positions only; the stored normals are not turned with them.
    for (int i = 0, n = dm->getVertexCount(); i < n; ++i)
        dm->setPosition(i, m * dm->getPosition(i));
}

// ---- script ------------------------------------------------------------------------------------

namespace {

// x y z (and the parts the option bits call for) into the vertex; uv only when asked.
bool readVertexValues(oxCScript* s, int flags, oxCVertex& v, bool withUV) {
    // The order is x y z, then u v if asked, then normal, colour and alpha as the flags say, and
    // writeScript emits the same order. A plain vertex with normals and alpha is thus 5 + 3 + 1 =
    // 9 numbers. The caller opens and closes the list; parts without a flag keep their value in v.
    float p[5];
    if (!oxblock::readFloatsBare(s, p, withUV ? 5 : 3))
        return false;
    v.setCoords(oxCVector3d(p[0], p[1], p[2]));
    if (withUV)
        v.setTCoords(oxCVector2d(p[3], p[4]));
    if (flags & OX_MESH_NORMALS) {
        float n[3];
        if (!oxblock::readFloatsBare(s, n, 3))
            return false;
        v.setNormal(oxCVector3d(n[0], n[1], n[2]));
    }
    if (flags & OX_MESH_COLOURS) {
        int c[3];
        if (!oxblock::readIntsBare(s, c, 3))
            return false;
        v.setRed(float(c[0]));
        v.setGreen(float(c[1]));
        v.setBlue(float(c[2]));
    }
    if (flags & OX_MESH_VERTEX_ALPHA) {
        int a;
        if (!oxblock::readIntsBare(s, &a, 1))
            return false;
        v.setAlpha(float(a));
    }
    return true;
}

} // namespace

bool oxCMesh::takeCounts(oxCScript* s, ReadState& st) {
    int n[3];
    if (!oxblock::readInts(s, n, 3))
        return false;
    // The record gives working vertices, triangles and texture coordinates, in that order.
    const int nv = n[0], nf = n[1], nt = n[2];
    // Map entries hold working-vertex indices in 16 bits; every triangle adds three vertices.
    if (nv < 0 || nv > kMaxVertices || nf < 0 || nf > kMaxVertices / 3 || nt < 0 ||
        nt > kMaxTexCoords) {
        // Clearing the state makes later position, texcoord and triangle records fail their own
        // checks if reading goes on after this error.
        st.counted = false;
        st.listed.clear();
        st.texcoords.clear();
        return !oxblock::badRecord(s, "counts out of range", name.getString());
    }
    try {
        st.listed.assign(size_t(nv), oxCVertex());
        // The list gets room only if the texcoords option came before the counts; otherwise nt is
        // checked for range and then ignored.
        st.texcoords.assign(st.texcoordList ? size_t(nt) : 0, oxCVector2d());
    } catch (const std::bad_alloc&) {
        st.listed.clear();
        st.texcoords.clear();
        st.counted = false;
        s->printMessage("%s: counts too large", name.getString());
        return false;
    }
    // One map entry for each corner: 2 triangles need 6.
    if (!setVertexMapSize(nf * 3))
        return false;
    st.counted = true;
    // All cursors return to the start, since the lists they point into have just been replaced.
    st.positionNext = st.texcoordNext = st.vertexUVNext = st.mapNext = 0;
    return true;
}

// One keyword's record. False ends reading with failure.
bool oxCMesh::readEntry(oxCScript* s, int keyword, ReadState& st) {
    oxCDeviceMesh* dm = st.dm;
    const char* owner = name.getString();
    switch (keyword) {
    case oxID_NAME:
        return oxCScene::readName(s, OX_TRANSLATE_MESH, "mesh", name);
    case oxID_OPTION: {
        int id;
        if (!oxblock::readSymbolValue(s, id))
            return false;
        // Must come before counts, which sizes the list by this switch, and before the triangles,
        // which then carry three more indices each.
        if (id == oxID_TEXCOORDS) {
            st.texcoordList = true;
            return true;
        }
        int bit = 0;
        for (const OptionBit& o : kOptions)
            if (o.id == id)
                bit = o.bit;
        if (bit == 0)
            return !s->setError(oxSCRIPTERROR_VALUE);
        // Flags only gather during a reading, and each record is parsed by the flags set so far,
        // so options have to come before the vertices they describe.
        st.flags |= bit;
        if (dm)
            dm->setFlags(bit);
        return true;
    }
    case oxID_SIZE: {
        // The two numbers are not used; the mesh grows with each vertex and face record.
        int ignored[2];
        return oxblock::readInts(s, ignored, 2);
    }
    case oxID_VERTEX: {
        if (!oxblock::readOpen(s) || !readVertexValues(s, st.flags, st.vertex, true) ||
            !oxblock::readClose(s))
            return false;
        // Tested once the whole record has been read, so that if badRecord lets reading go on, the
        // script stands at the next keyword. The other records follow the same pattern.
        if (st.vertices >= kMaxVertices)
            return !oxblock::badRecord(s, "too many vertices", owner);
        if (dm)
            dm->addVertex(st.vertex);
        ++st.vertices;
        return true;
    }
    case oxID_POLY:
    case oxID_FACE: {
        int f[3];
        if (!oxblock::readOpen(s) || !oxblock::readIntsBare(s, f, 3))
            return false;
        // A poly carries a normal of its own when the mesh has normals; it is read past and not
        // used. A face has only its three indices.
        if (keyword == oxID_POLY && (st.flags & OX_MESH_NORMALS)) {
            float ignored[3];
            if (!oxblock::readFloatsBare(s, ignored, 3))
                return false;
        }
        if (!oxblock::readClose(s))
            return false;
        // A face can only name vertices that already exist: with 4 so far, indices 0 to 3 are
        // accepted. Vertices the device mesh held before this reading count as well.
        if (!inRange(f[0], st.vertices) || !inRange(f[1], st.vertices) ||
            !inRange(f[2], st.vertices))
            return !oxblock::badRecord(s, "face index out of range", owner);
        if (dm)
            dm->addFace(f[0], f[1], f[2]);
        return true;
    }
    case oxID_COUNTS:
        return takeCounts(s, st);
    case oxID_POSITION: {
        oxCVertex v;
        const bool fits = st.counted && st.positionNext < int(st.listed.size());
        // Starts from the stored working vertex so that texture coordinates given before the
        // position are kept.
        if (fits)
            v = st.listed[size_t(st.positionNext)];
        if (!oxblock::readOpen(s) || !readVertexValues(s, st.flags, v, false) ||
            !oxblock::readClose(s))
            return false;
        if (!fits)
            return !oxblock::badRecord(s, "position beyond counts", owner);
        st.listed[size_t(st.positionNext++)] = v;
        return true;
    }
    case oxID_TEXCOORD: {
        float uv[2];
        if (!oxblock::readFloats(s, uv, 2))
            return false;
        // With the texcoords option the pair goes into a separate list that triangles index;
        // without it, pairs go straight to the working vertices in order.
        if (st.texcoordList) {
            if (!st.counted || st.texcoordNext >= int(st.texcoords.size()))
                return !oxblock::badRecord(s, "texcoord beyond counts", owner);
            st.texcoords[size_t(st.texcoordNext++)] = oxCVector2d(uv[0], uv[1]);
        } else {
            if (!st.counted || st.vertexUVNext >= int(st.listed.size()))
                return !oxblock::badRecord(s, "texcoord beyond counts", owner);
            st.listed[size_t(st.vertexUVNext++)].setTCoords(oxCVector2d(uv[0], uv[1]));
        }
        return true;
    }
    case oxID_TRIANGLE: {
        int corner[3], tc[3] = {0, 0, 0};
        if (!oxblock::readOpen(s) || !oxblock::readIntsBare(s, corner, 3))
            return false;
        if (st.texcoordList && !oxblock::readIntsBare(s, tc, 3))
            return false;
        if (st.flags & OX_MESH_NORMALS) {
            float ignored[3];
            if (!oxblock::readFloatsBare(s, ignored, 3))
                return false;
        }
        if (!oxblock::readClose(s))
            return false;
        const int nv = int(st.listed.size());
        const int nt = int(st.texcoords.size());
        // Checks everything before anything is changed: room for three more map entries, room for
        // three more vertices, and each corner within its list.
        bool ok =
            st.counted && st.mapNext + 3 <= vertex_map_size && st.vertices + 3 <= kMaxVertices;
        for (int j = 0; j < 3 && ok; ++j)
            ok = inRange(corner[j], nv) && (!st.texcoordList || inRange(tc[j], nt));
        if (!ok)
            return !oxblock::badRecord(s, "triangle does not fit counts", owner);
        // One working vertex may have different texture coordinates in different triangles, so the
        // ones this triangle names are put into its corners just before it is added.
        if (st.texcoordList)
            for (int j = 0; j < 3; ++j)
                st.listed[size_t(corner[j])].setTCoords(st.texcoords[size_t(tc[j])]);
        if (dm)
            dm->addTriangle(st.listed[size_t(corner[0])], st.listed[size_t(corner[1])],
                            st.listed[size_t(corner[2])]);
        st.vertices += 3;
        uint16_t* map = writableMap();
        if (!map)
            return false;
        // Records which working vertex each new mesh vertex came from. The third triangle after
        // counts fills entries 6 to 8, which is how positions per working vertex can later reach
        // every mesh vertex made from it.
        for (int j = 0; j < 3; ++j)
            map[size_t(st.mapNext++)] = uint16_t(corner[j]);
        return true;
    }
    case oxID_VERTEXMAPSIZE: {
        int n;
        if (!oxblock::readInt(s, n))
            return false;
        if (n < 0 || n > kMaxVertices)
            return !oxblock::badRecord(s, "vertex map size out of range", owner);
        // Replaces any earlier map with zeroed entries, so the size has to come before the
        // vertexmap records that fill it.
        if (!setVertexMapSize(n))
            return false;
        st.mapNext = 0;
        return true;
    }
    case oxID_VERTEXMAP: {
        int head[2];
        if (!oxblock::readOpen(s) || !oxblock::readIntsBare(s, head, 2))
            return false;
        const int start = head[0], count = head[1];
        // Compares by subtraction because start + count could overflow for large script values.
        // With a size of 50, start 40 and count 20 are refused, as only 10 entries remain.
        if (start < 0 || count < 0 || count > vertex_map_size - start) {
            if (!oxblock::skipNumbers(s))
                return false;
            return !oxblock::badRecord(s, "vertex map entries beyond its size", owner);
        }
        uint16_t* map = count > 0 ? writableMap() : nullptr;
        if (count > 0 && !map)
            return false;
        // A bad value is noted and its entry left as it was, while the remaining numbers are still
        // read so that the record ends properly before the error is reported.
        bool valuesOk = true;
        for (int i = 0; i < count; ++i) {
            int v;
            if (!oxblock::readIntsBare(s, &v, 1))
                return false;
            if (v < 0 || v > 0xFFFF)
                valuesOk = false;
            else
                map[size_t(start + i)] = uint16_t(v);
        }
        if (!oxblock::readClose(s))
            return false;
        return valuesOk || !oxblock::badRecord(s, "vertex map value out of range", owner);
    }
    default:
        return !s->setError(oxSCRIPTERROR_KEYWORD);
    }
}

bool oxCMesh::readScript(oxCScript* s) {
    ReadState st;
    st.dm = getDeviceMesh();
    if (st.dm) {
        // Reading adds to a device mesh that already has content, so the vertex count and the
        // option flags start from what it holds.
        st.vertices = st.dm->getVertexCount();
        for (const OptionBit& o : kOptions)
            if (st.dm->testFlags(o.bit))
                st.flags |= o.bit;
    }
    const bool ok = oxblock::readBlock(
        s, [&](int keyword) { return oxblock::entryOf(readEntry(s, keyword, st)); });
    if (!ok)
        return false;
    // Normals are computed only when the flags say that the records brought none, since computing
    // them would replace those read.
    if (st.dm && !(st.flags & OX_MESH_NORMALS))
        st.dm->computeNormals();
    return true;
}

bool oxCMesh::writeScript(oxCScript* s) {
    oxCDeviceMesh* dm = getDeviceMesh();
    // Without a device mesh the block is still written, with a size of 0 0 and no vertices or
    // faces.
    const int nv = dm ? dm->getVertexCount() : 0;
    const int nf = dm ? dm->getFaceCount() : 0;
    int flags = 0;
    if (dm)
        for (const OptionBit& o : kOptions)
            if (dm->testFlags(o.bit))
                flags |= o.bit;

    bool ok = s->writeSymbol(oxID_MESH) && s->writeBegin();
    ok = ok && s->writeSymbolWithString(oxID_NAME, name.getString());
    // Written ahead of the vertices because the reader needs the flags to know how many numbers
    // each vertex has.
    for (const OptionBit& o : kOptions)
        if (flags & o.bit)
            ok = ok && s->writeSymbolWithSymbol(oxID_OPTION, o.id);
    ok = ok && s->writeSymbol(oxID_SIZE) && s->writeBeginList() && s->writeInt(nv) &&
         s->writeInt(nf) && s->writeEnd();
    oxCVertex v;
    for (int i = 0; ok && i < nv; ++i) {
        dm->getVertex(i, v);
        const oxCVector3d& p = v.getCoords();
        const oxCVector2d& uv = v.getTCoords();
        ok = s->writeSymbol(oxID_VERTEX) && s->writeBeginList() && s->writeFloat(p.x, 10) &&
             s->writeFloat(p.y, 10) && s->writeFloat(p.z, 10) && s->writeFloat(uv.x, 10) &&
             s->writeFloat(uv.y, 10);
        if (flags & OX_MESH_NORMALS) {
            const oxCVector3d& n = v.getNormal();
            ok = ok && s->writeFloat(n.x, 10) && s->writeFloat(n.y, 10) && s->writeFloat(n.z, 10);
        }
        // Colour and alpha are held as floats but written as whole numbers, so a fraction is cut
        // off.
        if (flags & OX_MESH_COLOURS)
            ok = ok && s->writeInt(int(v.getRed())) && s->writeInt(int(v.getGreen())) &&
                 s->writeInt(int(v.getBlue()));
        if (flags & OX_MESH_VERTEX_ALPHA)
            ok = ok && s->writeInt(int(v.getAlpha()));
        ok = ok && s->writeEnd();
    }
    for (int i = 0; ok && i < nf; ++i) {
        int a, b, c;
        dm->getFace(i, a, b, c);
        // Geometry is written in the plain form, as vertex and face records, even if it was read
        // from the indexed form; the vertex map below keeps the link to the working vertices.
        ok = s->writeSymbol(oxID_FACE) && s->writeBeginList() && s->writeInt(a) && s->writeInt(b) &&
             s->writeInt(c) && s->writeEnd();
    }
    if (vertex_map) {
        ok = ok && s->writeSymbolWithInt(oxID_VERTEXMAPSIZE, vertex_map_size);
        // Splits the map into records of at most 20 entries, each with its start and count: 45
        // entries give starts 0, 20 and 40 with counts 20, 20 and 5.
        for (int start = 0; ok && start < vertex_map_size; start += 20) {
            const int count = std::min(20, vertex_map_size - start);
            ok = s->writeSymbol(oxID_VERTEXMAP) && s->writeBeginList() && s->writeInt(start) &&
                 s->writeInt(count);
            for (int i = 0; ok && i < count; ++i)
                ok = s->writeInt(vertex_map[size_t(start + i)]);
            ok = ok && s->writeEnd();
        }
    }
    return ok && s->writeEnd();
}
