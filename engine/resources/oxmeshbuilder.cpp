// oxCMeshBuilder: the primitive shapes and editor markers, written vertex by vertex and face by
// face into a new mesh's device mesh.
#include "oxmeshbuilder.h"

#include "oxdevicemesh.h"
#include "oxmesh.h"
#include "oxrandom.h"
#include "oxvertex.h"

#include <cmath>
#include <cstdint>
#include <new>

// Builds engine meshes procedurally, from boxes, surfaces of revolution, grids and discs to small
// editor markers. A shape function calls beginMesh to get a mesh with room for the vertices and
// faces it declares, adds vertices first and then faces that refer to them by order of addition,
// and finishes with endMesh, which hands the mesh to the caller. These thread-local statics carry
// the mesh under construction between the calls, so a thread can build only one at a time and a
// shape must not start another before its own endMesh. Refused sizes, or a mesh that cannot be
// made, give null.
thread_local oxCMesh* oxCMeshBuilder::mesh = nullptr;
thread_local oxCDeviceMesh* oxCMeshBuilder::device_mesh = nullptr;
// The next free vertex and face slots. A vertex's index is simply its place in the order of
// addVert calls, so reordering those calls in a shape breaks its face formulas.
thread_local int oxCMeshBuilder::vindex = 0;
thread_local int oxCMeshBuilder::findex = 0;
// Both scales are applied inside addVert and go back to 1 in beginMesh, so a shape that wants its
// own must set them after beginMesh.
thread_local oxCVector3d oxCMeshBuilder::xyz_scale;
thread_local oxCVector2d oxCMeshBuilder::uv_scale;

namespace {

// Direction of angle degrees in the x-z plane.
float cosDeg(float degrees) {
    return std::cos(oxDegToRad(degrees));
}
float sinDeg(float degrees) {
    return std::sin(oxDegToRad(degrees));
}

// a / sqrt(a^2 + b^2), 0 where that is undefined.
float slope(float a, float b) {
    const float d = std::sqrt(a * a + b * b);
    // Guards the case where both lengths are 0, such as a cylinder with equal radii and no height,
    // which would otherwise divide 0 by 0. For example, a = 3 and b = 4 give 3 / 5 = 0.6.
    return d > 0.0f ? a / d : 0.0f;
}

// Packs a position, texture coordinate and normal for the addVert overload that keeps a given
// normal; the other overload sets none.
oxCVertex makeVertex(const oxCVector3d& p, const oxCVector2d& uv, const oxCVector3d& normal) {
    oxCVertex v;
    v.setCoords(p);
    v.setTCoords(uv);
    v.setNormalQ(normal);
    return v;
}

} // namespace

// Resets the shared state before any check, so a refused call leaves no earlier mesh or scale
// behind. On true, mesh and device_mesh are both set, which addVert, addFace and endMesh rely on
// without testing; on false, neither is set and the caller must stop.
bool oxCMeshBuilder::beginMesh(int vertices, int faces) {
    mesh = nullptr;
    device_mesh = nullptr;
    vindex = findex = 0;
    xyz_scale = oxCVector3d(1.0f, 1.0f, 1.0f);
    uv_scale = oxCVector2d(1.0f, 1.0f);
    // Faces index vertices in 16 bits.
    if (vertices < 0 || vertices > oxCMesh::kMaxVertices || faces < 0 ||
        faces > 4 * oxCMesh::kMaxVertices)
        return false;
    mesh = new (std::nothrow) oxCMesh;
    if (!mesh)
        return false;
    // The device mesh comes from the active render context and is null without one. The new mesh
    // is then deleted here, as nobody else holds it yet.
    device_mesh = mesh->getDeviceMesh();
    if (!device_mesh) {
        delete mesh;
        mesh = nullptr;
        return false;
    }
    device_mesh->create(vertices, faces, 2);
    return true;
}

// Must follow a successful beginMesh. Pass true when the shape gave no normals or only provisional
// ones, false to keep those it supplied.
oxCMesh* oxCMeshBuilder::endMesh(bool computeNormals, const char* name) {
    if (computeNormals)
        device_mesh->computeNormals();
    mesh->getName().setString(name);
    // Ownership passes to the caller. Clearing the statics keeps later building calls from writing
    // into a mesh that has been handed over.
    oxCMesh* built = mesh;
    mesh = nullptr;
    device_mesh = nullptr;
    return built;
}

void oxCMeshBuilder::addVert(const oxCVector3d& position, const oxCVector2d& uv) {
    oxCVertex v;
    v.setCoords(
        oxCVector3d(position.x * xyz_scale.x, position.y * xyz_scale.y, position.z * xyz_scale.z));
    v.setTCoords(oxCVector2d(uv.x * uv_scale.x, uv.y * uv_scale.y));
    device_mesh->setVertex(vindex++, v);
}

// Builds a fresh vertex, so only position, texture coordinate and normal carry over from the given
// one. The normal is passed on unscaled.
void oxCMeshBuilder::addVert(const oxCVertex& given) {
    oxCVertex v;
    const oxCVector3d& p = given.getCoords();
    const oxCVector2d& uv = given.getTCoords();
    v.setCoords(oxCVector3d(p.x * xyz_scale.x, p.y * xyz_scale.y, p.z * xyz_scale.z));
    v.setTCoords(oxCVector2d(uv.x * uv_scale.x, uv.y * uv_scale.y));
    v.setNormal(given.getNormal());
    device_mesh->setVertex(vindex++, v);
}

// Indices are passed on as given, so each shape must keep them within its own vertices. The order
// of a, b and c sets the winding.
void oxCMeshBuilder::addFace(int a, int b, int c) {
    device_mesh->setFace(findex++, a, b, c);
}

// ---- box ---------------------------------------------------------------------------------------

oxCMesh* oxCMeshBuilder::box(float width, float height, float depth, bool separateSides,
                             float uScale, float vScale, int i1, int i2, int i3) {
    // The comparisons are negated as a whole so that a NaN size is refused too: it fails every >
    // test, whereas a plain width <= 0 check would let it through.
    if (!(width > 0.0f && height > 0.0f && depth > 0.0f) || i1 <= 0 || i2 <= 0 || i3 <= 0)
        return nullptr;
    if (!beginMesh(separateSides ? 24 : 8, 12))
        return nullptr;
    // The corner tables below span -0.5 to 0.5, so these scales turn the unit cube into the
    // requested box. They must come after beginMesh, which resets them.
    xyz_scale = oxCVector3d(width, height, depth);
    uv_scale = oxCVector2d(uScale, vScale);
    const float l = -0.5f, h = 0.5f;
    if (!separateSides) {
        // Corners 0 to 3 go round the bottom and corner i + 4 lies directly above corner i. With
        // shared corners, u can only alternate 0, 1, 0, 1 around the ring, so neighbouring upright
        // sides mirror the texture, and v stays constant across the top and the bottom.
        const float corners[8][5] = {{l, l, l, 0, 0}, {h, l, l, 1, 0}, {h, l, h, 0, 0},
                                     {l, l, h, 1, 0}, {l, h, l, 0, 1}, {h, h, l, 1, 1},
                                     {h, h, h, 0, 1}, {l, h, h, 1, 1}};
        for (const auto& c : corners)
            addVert(oxCVector3d(c[0], c[1], c[2]), oxCVector2d(c[3], c[4]));
        // In each triple (b - a) x (c - a) points into the box; {4, 5, 6} on the top gives (0, -1,
        // 0). A changed face must keep this, since the winding decides which way it faces.
        const int faces[12][3] = {{2, 3, 7}, {2, 7, 6}, {0, 1, 5}, {0, 5, 4}, {1, 2, 6}, {1, 6, 5},
                                  {3, 0, 4}, {3, 4, 7}, {0, 3, 2}, {0, 2, 1}, {4, 5, 6}, {4, 6, 7}};
        for (const auto& f : faces)
            addFace(f[0], f[1], f[2]);
    } else {
        // Each side has four corners of its own, 24 in all, so normals and texture coordinates are
        // not shared across edges and every side shows the whole texture.
        const float sides[6][4][3] = {
            {{l, l, l}, {h, l, l}, {h, l, h}, {l, l, h}}, // y = -0.5
            {{l, l, l}, {h, l, l}, {h, h, l}, {l, h, l}}, // z = -0.5
            {{h, l, l}, {h, l, h}, {h, h, h}, {h, h, l}}, // x = +0.5
            {{h, l, h}, {l, l, h}, {l, h, h}, {h, h, h}}, // z = +0.5
            {{l, l, h}, {l, l, l}, {l, h, l}, {l, h, h}}, // x = -0.5
            {{h, h, l}, {h, h, h}, {l, h, h}, {l, h, l}}, // y = +0.5
        };
        const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const auto& side : sides)
            for (int k = 0; k < 4; ++k)
                addVert(oxCVector3d(side[k][0], side[k][1], side[k][2]),
                        oxCVector2d(uvs[k][0], uvs[k][1]));
        // The bottom winds the other way round from the other five sides.
        addFace(0, 3, 2);
        addFace(0, 2, 1);
        for (int s = 1; s < 6; ++s) {
            const int b = 4 * s;
            addFace(b, b + 2, b + 3);
            addFace(b, b + 1, b + 2);
        }
    }
    return endMesh(true, "box");
}

// ---- shapes of revolution ----------------------------------------------------------------------

oxCMesh* oxCMeshBuilder::cylinder(float r1, float r2, float height, int n, bool seam, bool, float,
                                  float) {
    if (!(r1 >= 0.0f && r2 >= 0.0f && height >= 0.0f) || n < 3 || n > oxCMesh::kMaxVertices)
        return nullptr;
    // With a seam, column n repeats column 0 at 360 degrees but has u = 1 instead of 0, so the
    // texture does not run backwards across the last strip. For n = 8 that makes 9 columns, 20
    // vertices and 36 faces.
    const int c = seam ? n + 1 : n;
    if (!beginMesh(2 * c + 2, 4 * c))
        return nullptr;
    const float s = slope(r1 - r2, height);
    // Ring 0 is the upper one with radius r1 and fills indices 0 to c - 1; ring 1 is the lower one
    // with r2 and fills c to 2c - 1. The cap centres then take 2c and 2c + 1.
    for (int ring = 0; ring < 2; ++ring) {
        const float r = ring == 0 ? r1 : r2;
        const float y = ring == 0 ? height / 2.0f : -height / 2.0f;
        for (int i = 0; i < c; ++i) {
            const float th = 360.0f * float(i) / float(n);
            const float cs = cosDeg(th), sn = sinDeg(th);
            addVert(makeVertex(oxCVector3d(r * cs, y, r * sn),
                               oxCVector2d(float(i) / float(n), float(ring)),
                               oxCVector3d(r * cs, s, r * sn)));
        }
    }
    addVert(makeVertex(oxCVector3d(0.0f, height / 2.0f, 0.0f), oxCVector2d(0.5f, 0.5f),
                       oxCVector3d(0.0f, -1.0f, 0.0f)));
    addVert(makeVertex(oxCVector3d(0.0f, -height / 2.0f, 0.0f), oxCVector2d(0.5f, 0.5f),
                       oxCVector3d(0.0f, 1.0f, 0.0f)));
    // Wraps from the last column to the first. With a seam those two columns coincide, so the
    // closing strip has no width, but its faces are still written and are part of the 4 * c
    // declared.
    auto next = [c](int i) { return i + 1 >= c ? 0 : i + 1; };
    for (int i = 0; i < c; ++i)
        addFace(2 * c, i, next(i));
    // Runs round the ring the opposite way to the upper cap, because this cap is seen from below.
    for (int i = 0; i < c; ++i)
        addFace(2 * c + 1, c + next(i), c + i);
    for (int i = 0; i < c; ++i) {
        addFace(i, c + next(i), next(i));
        addFace(i, c + i, c + next(i));
    }
    return endMesh(false, "cylinder");
}

oxCMesh* oxCMeshBuilder::cone(float r, float height, int n, bool seam, bool, float, float) {
    if (!(r >= 0.0f && height >= 0.0f) || n < 3 || n > oxCMesh::kMaxVertices)
        return nullptr;
    // As in the cylinder, a seam adds a column at 360 degrees with u = 1, and the wrap from it
    // back to column 0 gives faces without area.
    const int c = seam ? n + 1 : n;
    if (!beginMesh(2 * c + 2, 2 * c))
        return nullptr;
    const float s = slope(r, height);
    for (int i = 0; i < c; ++i) {
        const float th = 360.0f * float(i) / float(n);
        const float cs = cosDeg(th), sn = sinDeg(th);
        addVert(makeVertex(oxCVector3d(r * cs, -height / 2.0f, r * sn),
                           oxCVector2d(float(i) / float(n), 0.0f), oxCVector3d(r * cs, s, r * sn)));
    }
    addVert(makeVertex(oxCVector3d(0.0f, -height / 2.0f, 0.0f), oxCVector2d(0.5f, 0.5f),
                       oxCVector3d(0.0f, -1.0f, 0.0f)));
    addVert(makeVertex(oxCVector3d(0.0f, height / 2.0f, 0.0f), oxCVector2d(0.5f, 1.0f),
                       oxCVector3d(0.0f, 1.0f, 0.0f)));
    auto next = [c](int i) { return i + 1 >= c ? 0 : i + 1; };
    // The rim holds indices 0 to c - 1, the base centre is c and the apex c + 1. This loop closes
    // the base and the next one joins the rim to the apex.
    for (int i = 0; i < c; ++i)
        addFace(next(i), i, c);
    for (int i = 0; i < c; ++i)
        addFace(next(i), c + 1, i);
    return endMesh(false, "cone");
}

// Vertices are stored column by column: m - 1 latitudes from the bottom up for each longitude,
// then one shared vertex per pole. With half set, the seam is ignored and faces cover only the
// first n / 2 strips, leaving the cut side open; n = 8 gives 4 strips, from 0 to 180 degrees.
oxCMesh* oxCMeshBuilder::sphere(float r, int n, int m, bool seam, bool, float uScale, float vScale,
                                bool half) {
    if (!(r >= 0.0f) || n < 3 || m < 2 || n > oxCMesh::kMaxVertices || m > oxCMesh::kMaxVertices)
        return nullptr;
    const int c = (seam && !half) ? n + 1 : n;
    const int faced = half ? n / 2 : c;
    // Computed in 64 bits because c * m can exceed an int while both factors pass the checks
    // above. The narrowing casts are reached only once the vertex limit holds.
    const int64_t declared = int64_t(c) * m + 2;
    const int64_t faces = int64_t(2 * m - 2) * faced;
    if (declared > oxCMesh::kMaxVertices || !beginMesh(int(declared), int(faces)))
        return nullptr;
    for (int i = 0; i < c; ++i) {
        const float th = 360.0f * float(i) / float(n);
        for (int j = 1; j <= m - 1; ++j) {
            // Leaves out both poles, which are added separately; m = 4 gives latitudes -45, 0 and
            // 45.
            const float ph = 180.0f * float(j) / float(m) - 90.0f;
            // A unit direction, so it serves as the normal as it is and as the position once
            // multiplied by r.
            const oxCVector3d dir(cosDeg(ph) * cosDeg(th), sinDeg(ph), cosDeg(ph) * sinDeg(th));
            addVert(makeVertex(
                dir * r, oxCVector2d(uScale * float(i) / float(n), vScale * float(j) / float(m)),
                dir));
        }
    }
    const int bottom = c * (m - 1);
    const int top = bottom + 1;
    addVert(makeVertex(oxCVector3d(0.0f, -r, 0.0f), oxCVector2d(0.5f * uScale, 0.0f),
                       oxCVector3d(0.0f, -1.0f, 0.0f)));
    addVert(makeVertex(oxCVector3d(0.0f, r, 0.0f), oxCVector2d(0.5f * uScale, vScale),
                       oxCVector3d(0.0f, 1.0f, 0.0f)));
    for (int i = 0; i < faced; ++i) {
        // First index of this strip's column, and k2 that of the next one, wrapping at the end.
        // Latitude j from the loop above sits at offset j - 1.
        const int k = i * (m - 1);
        const int k2 = (i + 1 >= c ? 0 : i + 1) * (m - 1);
        addFace(bottom, k2, k);
        // Quads between neighbouring latitudes. With m = 2 there is one latitude, so this loop
        // does not run and the two pole triangles meet along it.
        for (int j = 0; j <= m - 3; ++j) {
            addFace(k + j, k2 + j, k + j + 1);
            addFace(k2 + j, k2 + j + 1, k + j + 1);
        }
        addFace(k + m - 2, k2 + m - 2, top);
    }
    return endMesh(false, "sphere");
}

oxCMesh* oxCMeshBuilder::grid(float width, float depth, int nx, int nz, bool centred,
                              float roughness, bool, float uScale, float vScale) {
    if (!(width > 0.0f && depth > 0.0f) || nx < 1 || nz < 1)
        return nullptr;
    const int64_t vertices = int64_t(nx + 1) * (nz + 1);
    // The order of these tests matters: 2 * nx * nz is an int product, evaluated only after the
    // vertex limit has bounded it.
    if (nx >= oxCMesh::kMaxVertices || nz >= oxCMesh::kMaxVertices ||
        vertices > oxCMesh::kMaxVertices || !beginMesh(int(vertices), 2 * nx * nz))
        return nullptr;
    const float ox = centred ? -width / 2.0f : 0.0f;
    const float oz = centred ? -depth / 2.0f : 0.0f;
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j <= nz; ++j) {
            // A draw of 32767 lifts the vertex by the full roughness, and roughness 0 gives a flat
            // grid. One number is drawn per vertex even then.
            const float y = float(oxRand()) * roughness / 32767.0f;
            addVert(makeVertex(
                oxCVector3d(width * float(i) / float(nx) + ox, y,
                            depth * float(j) / float(nz) + oz),
                oxCVector2d(uScale * float(i) / float(nx), vScale * float(j) / float(nz)),
                oxCVector3d(0.0f, 1.0f, 0.0f)));
        }
    for (int j = 0; j < nz; ++j)
        for (int i = 0; i < nx; ++i) {
            // Vertices run along z first, so v + 1 is the next one in z and v + nz + 1 the next in
            // x. With nz = 2, cell i = 1, j = 0 starts at v = 3 and its opposite corner is 7.
            const int v = i * (nz + 1) + j;
            addFace(v + nz + 2, v + 1, v);
            addFace(v + nz + 1, v + nz + 2, v);
        }
    // Normals are computed from the faces because the upward ones given above fit only a flat
    // grid.
    return endMesh(true, "grid");
}

oxCMesh* oxCMeshBuilder::torus(float inner, float outer, int n, int m, bool seam, bool, float,
                               float) {
    if (!(inner >= 0.0f && outer >= 0.0f && inner < outer) || n < 3 || m < 3 ||
        n > oxCMesh::kMaxVertices || m > oxCMesh::kMaxVertices)
        return nullptr;
    // A seam duplicates the first column and the first row so that u and v can reach 1. The face
    // count stays 2 * n * m either way, because faces then run into the duplicates instead of
    // wrapping.
    const int c = seam ? n + 1 : n;
    const int d = seam ? m + 1 : m;
    const int64_t vertices = int64_t(c) * d;
    if (vertices > oxCMesh::kMaxVertices || !beginMesh(int(vertices), 2 * n * m))
        return nullptr;
    // R is the distance from the axis to the middle of the tube and rho the tube's radius: inner 1
    // and outer 3 give R = 2 and rho = 1. With inner 0 the hole shrinks to a point.
    const float R = (inner + outer) / 2.0f;
    const float rho = (outer - inner) / 2.0f;
    for (int i = 0; i < c; ++i) {
        const float th = 360.0f * float(i) / float(n);
        for (int j = 0; j < d; ++j) {
            const float ph = 360.0f * float(j) / float(m);
            const float ring = R + rho * cosDeg(ph);
            addVert(makeVertex(
                oxCVector3d(ring * cosDeg(th), rho * sinDeg(ph), ring * sinDeg(th)),
                oxCVector2d(float(i) / float(n), float(j) / float(m)),
                oxCVector3d(cosDeg(ph) * cosDeg(th), sinDeg(ph), cosDeg(ph) * sinDeg(th))));
        }
    }
    for (int i = 0; i < n; ++i) {
        const int i2 = seam ? i + 1 : (i + 1) % n;
        for (int j = 0; j < m; ++j) {
            const int j2 = seam ? j + 1 : (j + 1) % m;
            const int a = i * d + j, b = i2 * d + j, a2 = i * d + j2, b2 = i2 * d + j2;
            addFace(a, b, b2);
            addFace(a, b2, a2);
        }
    }
    return endMesh(false, "torus");
}

// A flat ring in the x-z plane. Each segment has four vertices of its own, so the texture extent
// starts again on every segment. The limit on n, 65535 / 4 = 16383, keeps 4 * n within 16-bit
// indices.
oxCMesh* oxCMeshBuilder::ring(float inner, float outer, int n, float uExtent, float vExtent) {
    if (!(inner >= 0.0f && outer >= 0.0f && inner < outer) || n < 3 ||
        n > oxCMesh::kMaxVertices / 4 || !beginMesh(4 * n, 2 * n))
        return nullptr;
    const oxCVector3d up(0.0f, 1.0f, 0.0f);
    for (int i = 0; i < n; ++i) {
        const float t0 = 360.0f * float(i) / float(n);
        const float t1 = 360.0f * float(i + 1) / float(n);
        addVert(makeVertex(oxCVector3d(inner * cosDeg(t0), 0.0f, inner * sinDeg(t0)),
                           oxCVector2d(0.0f, 0.0f), up));
        addVert(makeVertex(oxCVector3d(outer * cosDeg(t0), 0.0f, outer * sinDeg(t0)),
                           oxCVector2d(0.0f, vExtent), up));
        addVert(makeVertex(oxCVector3d(inner * cosDeg(t1), 0.0f, inner * sinDeg(t1)),
                           oxCVector2d(uExtent, 0.0f), up));
        addVert(makeVertex(oxCVector3d(outer * cosDeg(t1), 0.0f, outer * sinDeg(t1)),
                           oxCVector2d(uExtent, vExtent), up));
    }
    // Within a segment the order is inner and outer at the start angle, then inner and outer at
    // the end angle.
    for (int i = 0; i < n; ++i) {
        addFace(4 * i, 4 * i + 1, 4 * i + 3);
        addFace(4 * i, 4 * i + 3, 4 * i + 2);
    }
    return endMesh(true, "ring");
}

oxCMesh* oxCMeshBuilder::disc(float r, int rings, int n) {
    if (!(r >= 0.0f) || rings < 2 || n < 3 || rings > oxCMesh::kMaxVertices ||
        n > oxCMesh::kMaxVertices)
        return nullptr;
    // One centre vertex plus n per ring. The faces are n around the centre and 2 * n for each gap
    // between rings, so rings = 2 and n = 8 give 17 vertices and 24 faces.
    const int64_t vertices = int64_t(rings) * n + 1;
    if (vertices > oxCMesh::kMaxVertices || !beginMesh(int(vertices), n * (2 * rings - 1)))
        return nullptr;
    const oxCVector3d up(0.0f, 1.0f, 0.0f);
    addVert(makeVertex(oxCVector3d(0.0f, 0.0f, 0.0f), oxCVector2d(), up));
    for (int k = 1; k <= rings; ++k) {
        const float radius = r * float(k) / float(rings);
        for (int i = 0; i < n; ++i) {
            const float th = 360.0f * float(i) / float(n);
            addVert(makeVertex(oxCVector3d(radius * cosDeg(th), 0.0f, radius * sinDeg(th)),
                               oxCVector2d(), up));
        }
    }
    auto next = [n](int i) { return i + 1 >= n ? 0 : i + 1; };
    for (int i = 0; i < n; ++i)
        addFace(0, 1 + next(i), 1 + i);
    // Here k counts from 0, unlike in the vertex loop, so ring k starts at 1 + k * n. Adding n to
    // an index moves it outwards to the same angle on the next ring, which is why the loop stops
    // one ring short of the last.
    for (int k = 0; k <= rings - 2; ++k)
        for (int i = 0; i < n; ++i) {
            const int a = 1 + k * n + i, b = 1 + k * n + next(i);
            addFace(a, b, b + n);
            addFace(a, b + n, a + n);
        }
    return endMesh(true, "disc");
}

// ---- markers -----------------------------------------------------------------------------------

oxCMesh* oxCMeshBuilder::marker(const char* name, const float (*positions)[3], int vertexCount,
                                const int (*faces)[3], int faceCount) {
    // The counts must match the tables passed in, since they bound both loops below. The scale
    // stays 1, so tables hold final coordinates, and no normals are given or computed.
    if (!beginMesh(vertexCount, faceCount))
        return nullptr;
    for (int i = 0; i < vertexCount; ++i)
        addVert(oxCVector3d(positions[i][0], positions[i][1], positions[i][2]), oxCVector2d());
    for (int i = 0; i < faceCount; ++i)
        addFace(faces[i][0], faces[i][1], faces[i][2]);
    return endMesh(false, name);
}

oxCMesh* oxCMeshBuilder::pointLightDummy() {
    static const float v[6][3] = {{0, 0.5f, 0},  {0, 0, 0.5f}, {-0.5f, 0, 0},
                                  {0, 0, -0.5f}, {0.5f, 0, 0}, {0, -0.5f, 0}};
    // Four of an octahedron's eight faces, chosen so that they meet only at corners. Each of the
    // twelve edges still belongs to exactly one of them, so the outline is complete.
    static const int f[4][3] = {{0, 1, 2}, {0, 3, 4}, {5, 3, 2}, {5, 1, 4}};
    return marker("pointdummy", v, 6, f, 4);
}

// An arrow along +z: a four-sided head from z = 0.5 to the tip at z = 1 and a square shaft back to
// z = 0. The base of the head and the end of the shaft are left open.
oxCMesh* oxCMeshBuilder::directLightDummy() {
    static const float v[13][3] = {{0, 0, 1},
                                   {-0.25f, 0.25f, 0.5f},
                                   {-0.25f, -0.25f, 0.5f},
                                   {0.25f, -0.25f, 0.5f},
                                   {0.25f, 0.25f, 0.5f},
                                   {-0.125f, 0.125f, 0.5f},
                                   {-0.125f, -0.125f, 0.5f},
                                   {0.125f, -0.125f, 0.5f},
                                   {0.125f, 0.125f, 0.5f},
                                   {-0.125f, 0.125f, 0},
                                   {-0.125f, -0.125f, 0},
                                   {0.125f, -0.125f, 0},
                                   {0.125f, 0.125f, 0}};
    static const int f[12][3] = {{0, 2, 1},  {0, 3, 2},   {0, 4, 3},  {0, 1, 4},
                                 {5, 6, 10}, {5, 10, 9},  {6, 7, 11}, {6, 11, 10},
                                 {7, 8, 12}, {7, 12, 11}, {8, 5, 9},  {8, 9, 12}};
    return marker("directdummy", v, 13, f, 12);
}

// An open eight-sided cone with its apex at the origin, widening along +z to radius 0.5 at z = 1.
// The value 0.355 approximates 0.5 * cos(45 degrees), and the last face wraps from vertex 8 back
// to 1.
oxCMesh* oxCMeshBuilder::spotLightDummy() {
    static const float v[9][3] = {{0, 0, 0},
                                  {0.5f, 0, 1},
                                  {0.355f, 0.355f, 1},
                                  {0, 0.5f, 1},
                                  {-0.355f, 0.355f, 1},
                                  {-0.5f, 0, 1},
                                  {-0.355f, -0.355f, 1},
                                  {0, -0.5f, 1},
                                  {0.355f, -0.355f, 1}};
    static const int f[8][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5},
                                {0, 5, 6}, {0, 6, 7}, {0, 7, 8}, {0, 8, 1}};
    return marker("spotdummy", v, 9, f, 8);
}

// Two open-ended tubes of eight faces each: a box body behind z = 0 and, in front of it, a smaller
// piece that widens towards +z.
oxCMesh* oxCMeshBuilder::cameraDummy() {
    static const float v[16][3] = {
        {1, 0.5f, -0.5f},     {1, -0.5f, -0.5f},     {-1, -0.5f, -0.5f},     {-1, 0.5f, -0.5f},
        {1, 0.5f, 0},         {1, -0.5f, 0},         {-1, -0.5f, 0},         {-1, 0.5f, 0},
        {0.25f, 0.25f, 0},    {0.25f, -0.25f, 0},    {-0.25f, -0.25f, 0},    {-0.25f, 0.25f, 0},
        {0.5f, 0.375f, 0.5f}, {0.5f, -0.375f, 0.5f}, {-0.5f, -0.375f, 0.5f}, {-0.5f, 0.375f, 0.5f}};
    static const int f[16][3] = {{0, 4, 1},    {1, 4, 5},    {1, 5, 2},   {2, 5, 6},
                                 {2, 6, 3},    {3, 6, 7},    {3, 7, 0},   {0, 7, 4},
                                 {8, 12, 9},   {9, 12, 13},  {9, 13, 10}, {10, 13, 14},
                                 {10, 14, 11}, {11, 14, 15}, {11, 15, 8}, {8, 15, 12}};
    return marker("cameradummy", v, 16, f, 16);
}

oxCMesh* oxCMeshBuilder::dummyDummy() {
    static const float v[10][3] = {{0, 0.5f, 0},
                                   {0, 0, 0.5f},
                                   {-0.5f, 0, 0},
                                   {0, 0, -0.5f},
                                   {0.5f, 0, 0},
                                   {0, -0.5f, 0},
                                   {0.05f, 0.05f, 0.375f},
                                   {0.05f, -0.05f, 0.375f},
                                   {-0.05f, -0.05f, 0.375f},
                                   {-0.05f, 0.05f, 0.375f}};
    // The first three faces name one vertex twice, so they have no area and amount to line
    // segments along y, x and z. Anything that drops degenerate faces would remove these axes. The
    // other four form a small arrowhead at the +z end.
    static const int f[7][3] = {{0, 5, 0}, {2, 4, 2}, {1, 3, 1}, {1, 6, 7},
                                {1, 7, 8}, {1, 8, 9}, {1, 9, 6}};
    return marker("dummydummy", v, 10, f, 7);
}
