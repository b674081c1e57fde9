// The mesh builder: the counts, names and guards of every shape and marker, and the geometry
// each shape promises (box corners, seams, unused declared vertices, sphere halves, grid cells,
// the torus tube, rings that share no vertices, disc rings).
#include "oxmesh.h"
#include "oxmeshbuilder.h"
#include "oxrandom.h"
#include "recordingmesh.h"
#include "resourcetest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace {

using oxtest::RecordingMesh;

// Each test builds shapes through oxCMeshBuilder and reads back what reached the RecordingMesh
// behind the returned oxCMesh: its vertices, its faces and how often normals were requested.
// Table-driven tests come first and check totals and refusals across the builders. The later tests
// pin single vertices and faces by index, so they depend on the order in which a builder writes
// them as well as on the shape. A device mesh is only read while the oxCMesh that leads to it is
// still held by the test.
class oxCMeshBuilderTest : public oxtest::ResourceTest {
  protected:
    // The cast is unchecked. It holds because the fixture's render context is the recording one,
    // so a mesh built under another context must not be passed in.
    static RecordingMesh* deviceOf(oxCMesh* m) {
        return static_cast<RecordingMesh*>(m->getDeviceMesh());
    }
    // Every vertex any face uses.
    static std::set<int> used(RecordingMesh* dm) {
        // The set folds repeated indices together, so its size is the number of distinct vertices
        // in use. It is also sorted, so the last element is the highest index.
        std::set<int> s;
        for (const auto& f : dm->faces())
            s.insert(f.begin(), f.end());
        return s;
    }
};

TEST_F(oxCMeshBuilderTest, EveryBuilderMakesItsCountsAndName) {
    const struct {
        const char* what;
        std::function<oxCMesh*()> build;
        // Declared and used vertices are separate columns because the cone and sphere rows declare
        // more than their faces touch. The full sphere with 6 columns and 4 rows uses 6 * 3 ring
        // vertices plus 2 poles, 20 in all, but declares 26. A seam adds a vertex per ring: the
        // 4-sided cylinder has 2 * 5 plus 2 centres, which makes 12.
        int vertices, faces, usedVertices, normalRequests;
        const char* name;
    } cases[] = {
        {"box", [] { return oxCMeshBuilder::box(1, 1, 1, false, 1, 1, 1, 1, 1); }, 8, 12, 8, 1,
         "box"},
        {"box sides", [] { return oxCMeshBuilder::box(1, 1, 1, true, 1, 1, 1, 1, 1); }, 24, 12, 24,
         1, "box"},
        {"cylinder", [] { return oxCMeshBuilder::cylinder(1, 2, 3, 6, false, false, 0, 0); }, 14,
         24, 14, 0, "cylinder"},
        {"cylinder seam", [] { return oxCMeshBuilder::cylinder(1, 1, 1, 4, true, false, 0, 0); },
         12, 20, 12, 0, "cylinder"},
        {"cone", [] { return oxCMeshBuilder::cone(1, 2, 4, false, false, 0, 0); }, 10, 8, 6, 0,
         "cone"},
        {"sphere", [] { return oxCMeshBuilder::sphere(1, 6, 4, false, false, 1, 1, false); }, 26,
         36, 20, 0, "sphere"},
        {"sphere half", [] { return oxCMeshBuilder::sphere(1, 3, 3, true, false, 1, 1, true); }, 11,
         4, 6, 0, "sphere"},
        {"grid", [] { return oxCMeshBuilder::grid(3, 2, 3, 2, false, 0, false, 1, 1); }, 12, 12, 12,
         1, "grid"},
        {"torus", [] { return oxCMeshBuilder::torus(1, 2, 5, 3, false, false, 0, 0); }, 15, 30, 15,
         0, "torus"},
        {"torus seam", [] { return oxCMeshBuilder::torus(1, 2, 5, 3, true, false, 0, 0); }, 24, 30,
         24, 0, "torus"},
        {"ring", [] { return oxCMeshBuilder::ring(1, 2, 4, 1, 1); }, 16, 8, 16, 1, "ring"},
        {"disc", [] { return oxCMeshBuilder::disc(2, 2, 4); }, 9, 12, 9, 1, "disc"},
        {"point", [] { return oxCMeshBuilder::pointLightDummy(); }, 6, 4, 6, 0, "pointdummy"},
        {"direct", [] { return oxCMeshBuilder::directLightDummy(); }, 13, 12, 13, 0, "directdummy"},
        {"spot", [] { return oxCMeshBuilder::spotLightDummy(); }, 9, 8, 9, 0, "spotdummy"},
        {"camera", [] { return oxCMeshBuilder::cameraDummy(); }, 16, 16, 16, 0, "cameradummy"},
        {"dummy", [] { return oxCMeshBuilder::dummyDummy(); }, 10, 7, 10, 0, "dummydummy"},
    };
    for (const auto& c : cases) {
        // The builder returns a raw pointer that the caller must delete, so it is wrapped at once
        // and each mesh is freed before the next row is built.
        std::unique_ptr<oxCMesh> mesh(c.build());
        // A null mesh has to end the test here, because the lines below dereference it.
        ASSERT_NE(mesh, nullptr) << c.what;
        RecordingMesh* dm = deviceOf(mesh.get());
        EXPECT_EQ(int(dm->vertices().size()), c.vertices) << c.what;
        EXPECT_EQ(int(dm->faces().size()), c.faces) << c.what;
        const std::set<int> u = used(dm);
        EXPECT_EQ(int(u.size()), c.usedVertices) << c.what;
        EXPECT_LT(*u.rbegin(), c.vertices) << c.what; // every face written, inside the mesh
        // Box, grid, ring and disc ask the device mesh once to work out normals. The other shapes
        // and the markers expect no request at all.
        EXPECT_EQ(dm->normalsRequested(), c.normalRequests) << c.what;
        EXPECT_EQ(dm->usage(), 2) << c.what;
        EXPECT_STREQ(mesh->getName().getString(), c.name);
    }
}

TEST_F(oxCMeshBuilderTest, GuardsGiveNull) {
    // The rows probe the limits by kind: counts that are too small, sizes that are zero or
    // negative, radii in the wrong order, and meshes too large for 16-bit face indices. A 300 by
    // 300 grid would need 301 * 301 = 90601 vertices, while a uint16_t stops at 65535. Equal torus
    // radii are refused too, since the tube would have no thickness.
    const struct {
        const char* what;
        std::function<oxCMesh*()> build;
    } cases[] = {
        {"box zero int", [] { return oxCMeshBuilder::box(1, 1, 1, false, 1, 1, 0, 1, 1); }},
        {"box zero width", [] { return oxCMeshBuilder::box(0, 1, 1, false, 1, 1, 1, 1, 1); }},
        {"box negative depth", [] { return oxCMeshBuilder::box(1, 1, -1, true, 1, 1, 1, 1, 1); }},
        {"cylinder n", [] { return oxCMeshBuilder::cylinder(1, 1, 1, 2, false, false, 0, 0); }},
        {"cylinder radius",
         [] { return oxCMeshBuilder::cylinder(-1, 1, 1, 8, false, false, 0, 0); }},
        {"cylinder huge",
         [] { return oxCMeshBuilder::cylinder(1, 1, 1, 40000, false, false, 0, 0); }},
        {"cone height", [] { return oxCMeshBuilder::cone(1, -1, 8, false, false, 0, 0); }},
        {"sphere m", [] { return oxCMeshBuilder::sphere(1, 8, 1, false, false, 1, 1, false); }},
        {"sphere huge",
         [] { return oxCMeshBuilder::sphere(1, 1000, 1000, false, false, 1, 1, false); }},
        {"grid nx", [] { return oxCMeshBuilder::grid(1, 1, 0, 1, false, 0, false, 1, 1); }},
        {"grid depth", [] { return oxCMeshBuilder::grid(1, 0, 1, 1, false, 0, false, 1, 1); }},
        {"grid huge", [] { return oxCMeshBuilder::grid(1, 1, 300, 300, false, 0, false, 1, 1); }},
        {"torus order", [] { return oxCMeshBuilder::torus(2, 2, 8, 8, false, false, 0, 0); }},
        {"torus m", [] { return oxCMeshBuilder::torus(1, 2, 8, 2, false, false, 0, 0); }},
        {"ring order", [] { return oxCMeshBuilder::ring(3, 2, 8, 1, 1); }},
        {"ring n", [] { return oxCMeshBuilder::ring(1, 2, 2, 1, 1); }},
        {"disc rings", [] { return oxCMeshBuilder::disc(1, 1, 8); }},
        {"disc radius", [] { return oxCMeshBuilder::disc(-1, 2, 8); }},
    };
    // The count is taken before any build, so the comparison after the loop also catches a builder
    // that creates its device mesh first and only then rejects the arguments.
    const int meshes = rc->getNumMeshes();
    for (const auto& c : cases)
        EXPECT_EQ(c.build(), nullptr) << c.what;
    EXPECT_EQ(rc->getNumMeshes(), meshes) << "a refused build leaves no device mesh";
}

TEST_F(oxCMeshBuilderTest, WithoutARenderContextNothingIsBuilt) {
    // Resetting the driver takes the render context with it, so rc is cleared as well and no
    // longer points at something that is gone.
    active.reset();
    rc = nullptr;
    // One shape with arguments and one marker without are tried. The box arguments are valid, so
    // the null can only come from the lack of a context.
    EXPECT_EQ(oxCMeshBuilder::box(1, 1, 1, false, 1, 1, 1, 1, 1), nullptr);
    EXPECT_EQ(oxCMeshBuilder::pointLightDummy(), nullptr);
}

TEST_F(oxCMeshBuilderTest, TheBoxIsScaledAroundTheOrigin) {
    std::unique_ptr<oxCMesh> box(oxCMeshBuilder::box(2, 3, 4, false, 2, 5, 1, 1, 1));
    RecordingMesh* dm = deviceOf(box.get());
    // Each corner lies at half the extents: 2, 3 and 4 give 1, 1.5 and 2. Vertex 0 is the
    // all-negative corner and vertex 6 the opposite one.
    EXPECT_EQ(dm->vertices()[0].position, oxCVector3d(-1.0f, -1.5f, -2.0f));
    EXPECT_EQ(dm->vertices()[6].position, oxCVector3d(1.0f, 1.5f, 2.0f));
    // The texture repeats 2 and 5 appear unchanged as the far uv corner.
    EXPECT_EQ(dm->vertices()[5].uv, oxCVector2d(2.0f, 5.0f));
    EXPECT_EQ(dm->vertices()[3].red, 255);
    // The first and last of the 12 faces are compared index by index, which fixes the winding as
    // well as the corners used.
    EXPECT_EQ(dm->faces()[0], (std::array<uint16_t, 3>{2, 3, 7}));
    EXPECT_EQ(dm->faces()[11], (std::array<uint16_t, 3>{4, 6, 7}));

    std::unique_ptr<oxCMesh> sides(oxCMeshBuilder::box(2, 2, 2, true, 1, 1, 1, 1, 1));
    RecordingMesh* sm = deviceOf(sides.get());
    // The top side: (+,+,-) (+,+,+) (-,+,+) (-,+,-) with uv (0,0) (1,0) (1,1) (0,1).
    EXPECT_EQ(sm->vertices()[20].position, oxCVector3d(1.0f, 1.0f, -1.0f));
    EXPECT_EQ(sm->vertices()[22].position, oxCVector3d(-1.0f, 1.0f, 1.0f));
    EXPECT_EQ(sm->vertices()[22].uv, oxCVector2d(1.0f, 1.0f));
    EXPECT_EQ(sm->faces()[0], (std::array<uint16_t, 3>{0, 3, 2}));
    // With separate sides each side owns 4 vertices and 2 faces. Side 5 therefore starts at vertex
    // 5 * 4 = 20 and at face 5 * 2 = 10.
    EXPECT_EQ(sm->faces()[10], (std::array<uint16_t, 3>{20, 22, 23}));
    // Half of each extent is 1, so the absolute coordinates of any true corner add up to 3,
    // whatever their signs.
    for (int i = 0; i < 24; ++i) // every corner lies on one face of the box
        EXPECT_FLOAT_EQ(std::fabs(sm->vertices()[size_t(i)].position.x) +
                            std::fabs(sm->vertices()[size_t(i)].position.y) +
                            std::fabs(sm->vertices()[size_t(i)].position.z),
                        3.0f);
}

TEST_F(oxCMeshBuilderTest, SeamVerticesRepeatTheFirstWithUOne) {
    std::unique_ptr<oxCMesh> cyl(oxCMeshBuilder::cylinder(1, 2, 4, 4, true, false, 0, 0));
    RecordingMesh* dm = deviceOf(cyl.get());
    const auto& v = dm->vertices();
    // Four segments plus the seam make 5 vertices per ring. Ring 0 fills indices 0 to 4 and ring 1
    // fills 5 to 9, with the seam as the last of each, and the centres follow from 10.
    for (int ring = 0; ring < 2; ++ring) {
        const auto& first = v[size_t(ring * 5)];
        const auto& seam = v[size_t(ring * 5 + 4)];
        EXPECT_NEAR(seam.position.x, first.position.x, 1e-5f);
        EXPECT_NEAR(seam.position.z, first.position.z, 1e-5f);
        EXPECT_EQ(seam.uv.x, 1.0f);
        EXPECT_EQ(first.uv.x, 0.0f);
        EXPECT_EQ(first.uv.y, float(ring));
    }
    // The upper ring is written first, at half the height of 4.
    EXPECT_EQ(v[0].position.y, 2.0f);
    EXPECT_EQ(v[5].position.x, 2.0f); // the lower ring has radius r2
    EXPECT_EQ(v[10].position, oxCVector3d(0.0f, 2.0f, 0.0f));
    EXPECT_NEAR(v[10].normal.y, -1.0f, 1e-5f); // normalised the fast way: not exactly 1
    // Side normals lean by the slope of the wall and are unit length.
    const oxCVector3d n = v[0].normal;
    EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-5f);
    EXPECT_LT(n.y, 0.0f);
}

TEST_F(oxCMeshBuilderTest, SphereRingsLieOnTheSphere) {
    std::unique_ptr<oxCMesh> s(oxCMeshBuilder::sphere(2, 8, 4, false, false, 2, 3, false));
    RecordingMesh* dm = deviceOf(s.get());
    // There are 8 columns of 3 inner rows plus 2 poles, 26 vertices. The loop stops there because
    // a sphere declares more vertices than its faces use, and the rest need not lie on the
    // surface.
    const int written = 8 * 3 + 2;
    for (int i = 0; i < written; ++i) {
        const oxCVector3d p = dm->vertices()[size_t(i)].position;
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 2.0f, 1e-5f) << i;
    }
    // The poles come after the 24 ring vertices. The first of them is the one at negative y.
    EXPECT_EQ(dm->vertices()[24].position, oxCVector3d(0.0f, -2.0f, 0.0f));
    // The pole takes the middle of the u range, 0.5 * 2 = 1, and the full v repeat of 3.
    EXPECT_EQ(dm->vertices()[25].uv, oxCVector2d(1.0f, 3.0f));
    EXPECT_EQ(dm->vertices()[1].uv, oxCVector2d(0.0f, 1.5f)); // j = 2 of 4, scaled by 3
}

TEST_F(oxCMeshBuilderTest, GridVerticesFollowTheCellsAndTheRoughness) {
    std::unique_ptr<oxCMesh> flat(oxCMeshBuilder::grid(3, 2, 3, 2, true, 0, false, 1, 1));
    RecordingMesh* dm = deviceOf(flat.get());
    for (const auto& v : dm->vertices())
        EXPECT_EQ(v.position.y, 0.0f);
    // The 3 by 2 grid is centred on the origin, so the first and last vertices are opposite
    // corners at half the width and half the depth.
    EXPECT_EQ(dm->vertices()[0].position, oxCVector3d(-1.5f, 0.0f, -1.0f));
    EXPECT_EQ(dm->vertices()[11].position, oxCVector3d(1.5f, 0.0f, 1.0f));
    for (const auto& f : dm->faces()) {
        // The corners of one face lie in one cell: columns and rows differ by at most one.
        int minI = 99, maxI = -1, minJ = 99, maxJ = -1;
        // Vertices run along the depth first, 3 to a column, so the quotient is the column and the
        // remainder the row. Index 7 is column 2, row 1.
        for (uint16_t c : f) {
            minI = std::min(minI, c / 3);
            maxI = std::max(maxI, c / 3);
            minJ = std::min(minJ, c % 3);
            maxJ = std::max(maxJ, c % 3);
        }
        // The spread must be exactly one in both directions. Zero would mean a face collapsed onto
        // a line, and two would mean it reached across a neighbouring cell.
        EXPECT_EQ(maxI - minI, 1);
        EXPECT_EQ(maxJ - minJ, 1);
    }
    // Heights come from the 15-bit generator, one draw per vertex.
    oxSRand(7);
    std::unique_ptr<oxCMesh> rough(oxCMeshBuilder::grid(1, 1, 1, 1, false, 2, false, 1, 1));
    // Seeding again with the same value replays the sequence, so the next draw equals the one used
    // for vertex 0. An extra draw in the builder ahead of that vertex would break the match.
    oxSRand(7);
    const float first = float(oxRand()) * 2.0f / 32767.0f;
    EXPECT_EQ(deviceOf(rough.get())->vertices()[0].position.y, first);
}

TEST_F(oxCMeshBuilderTest, TheTorusTubeHasHalfTheRadiusDifference) {
    std::unique_ptr<oxCMesh> t(oxCMeshBuilder::torus(1, 2, 8, 6, false, false, 0, 0));
    for (const auto& v : deviceOf(t.get())->vertices()) {
        // This is the distance from the y axis. With radii 1 and 2 the tube's centre line lies at
        // (1 + 2) / 2 = 1.5 and the tube radius is (2 - 1) / 2 = 0.5, so the hypotenuse below
        // measures the distance from that centre line.
        const float ring = std::sqrt(v.position.x * v.position.x + v.position.z * v.position.z);
        EXPECT_NEAR(std::hypot(ring - 1.5f, v.position.y), 0.5f, 1e-5f);
    }
}

TEST_F(oxCMeshBuilderTest, RingsShareNoVerticesAndDiscsHaveEvenRings) {
    std::unique_ptr<oxCMesh> ring(oxCMeshBuilder::ring(1, 2, 4, 3, 5));
    RecordingMesh* rm = deviceOf(ring.get());
    EXPECT_EQ(rm->faces()[1], (std::array<uint16_t, 3>{0, 3, 2}));
    EXPECT_EQ(rm->vertices()[3].uv, oxCVector2d(3.0f, 5.0f));
    EXPECT_NEAR(rm->vertices()[4].position.z, 1.0f, 1e-5f); // segment 1 starts at 90 degrees
    std::set<int> seen;
    // Each segment owns 4 vertices, so an index divided by 4 names its segment. Indices 0 to 15
    // must yield all four values.
    for (const auto& f : rm->faces())
        for (uint16_t c : f)
            seen.insert(c / 4);
    EXPECT_EQ(seen.size(), 4u);

    std::unique_ptr<oxCMesh> disc(oxCMeshBuilder::disc(2, 2, 4));
    RecordingMesh* dm = deviceOf(disc.get());
    EXPECT_EQ(dm->vertices()[0].position, oxCVector3d());
    // Two rings share the radius of 2 evenly, at 1 and 2. Vertex 0 is the centre, 1 to 4 the inner
    // ring and 5 to 8 the outer one.
    EXPECT_EQ(dm->vertices()[1].position, oxCVector3d(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(dm->vertices()[5].position, oxCVector3d(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(dm->faces()[0], (std::array<uint16_t, 3>{0, 2, 1}));
    // The first 4 faces fan out from the centre. Face 4 opens the band between the rings, with 1
    // and 2 on the inner ring and 6 on the outer.
    EXPECT_EQ(dm->faces()[4], (std::array<uint16_t, 3>{1, 2, 6}));
}

TEST_F(oxCMeshBuilderTest, MarkersKeepTheirPositionsAndUpNormals) {
    std::unique_ptr<oxCMesh> dummy(oxCMeshBuilder::dummyDummy());
    RecordingMesh* dm = deviceOf(dummy.get());
    EXPECT_EQ(dm->vertices()[6].position, oxCVector3d(0.05f, 0.05f, 0.375f));
    EXPECT_EQ(dm->faces()[0], (std::array<uint16_t, 3>{0, 5, 0})); // drawn as an axis line
    for (const auto& v : dm->vertices())
        EXPECT_EQ(v.normal, oxCVector3d(0.0f, 1.0f, 0.0f));
    std::unique_ptr<oxCMesh> spot(oxCMeshBuilder::spotLightDummy());
    EXPECT_EQ(deviceOf(spot.get())->vertices()[2].position, oxCVector3d(0.355f, 0.355f, 1.0f));
    // The last face returns from vertex 8 to vertex 1, which closes the fan around vertex 0.
    EXPECT_EQ(deviceOf(spot.get())->faces()[7], (std::array<uint16_t, 3>{0, 8, 1}));
}

} // namespace
