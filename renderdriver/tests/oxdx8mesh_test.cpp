// Device meshes: vertex and face editing with the driver's conversions, smooth normals with
// coplanar faces counted once, the bounding box, limits; and the engine's meshes (script
// reading, copies, sub-meshes, flips, transforms) run against this driver, drawn, edited after
// drawing, and kept over a closed device.
#include "dx8scene.h"
#include "oxdx8mesh.h"
#include "oxfile.h"
#include "oxkeywords.h"
#include "oxlight.h"
#include "oxmaterial.h"
#include "oxmesh.h"
#include "oxmeshbuilder.h"
#include "oxscript.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>

namespace {

using dx8golden::Picture;
using dx8scene::rgb;
using dx8scene::screenX;
using dx8scene::screenY;
using dx8scene::vertex;

::testing::AssertionResult near(const oxCVector3d& a, const oxCVector3d& b, float eps = 1e-5f) {
    // The bound is inclusive and applies to each component by itself, not to the distance. A NaN
    // component makes its comparison false, so a normal that was divided by zero fails here
    // instead of slipping through.
    if (std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ", " << a.z << ") against (" << b.x << ", " << b.y
           << ", " << b.z << ")";
}

// The array starts at zero, so a getFace that leaves its arguments untouched reads as {0, 0, 0}.
// The out-of-range test therefore cannot tell that from zeros being written.
std::array<int, 3> face(oxCDeviceMesh* m, int i) {
    std::array<int, 3> f{};
    m->getFace(i, f[0], f[1], f[2]);
    return f;
}

// The five vertices and three faces of the engine's fan test mesh: faces 0 and 1 lie in the
// floor (normal up), face 2 stands in the back wall (normal +z).
const float kFanPositions[5][3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 1, 1}};
// The corner order decides the side a normal points to: the tests expect the direction of (c - a)
// x (b - a). For face 0 that is (1, 0, 1) x (1, 0, 0) = (0, 1, 0), straight up. Reordering corners
// here turns the expected normals round.
const int kFanFaces[3][3] = {{0, 1, 2}, {0, 2, 3}, {2, 3, 4}};
// One floor normal and one wall normal add up to (0, 1, 1), which normalises to 0.7071 in y and z.
// Counting both floor triangles would give (0, 2, 1), or about 0.894 and 0.447, far outside the
// 1e-4 tolerance.
const float kRoot = 0.70710678f;
// Each component of (1, 1, 1) after normalising, used for a box corner where three perpendicular
// sides meet.
const float kRoot3 = 0.57735027f;
// Vertex 2 and 3 lie on both planes; vertex 2 is used by both floor faces, which count once.
const oxCVector3d kFanNormals[5] = {
    {0, 1, 0}, {0, 1, 0}, {0, kRoot, kRoot}, {0, kRoot, kRoot}, {0, 0, 1}};

// Appends to the mesh, and the face numbers count from its first vertex, so the mesh has to be
// empty beforehand. kFanScript describes the same shape, which lets both groups of tests share
// kFanNormals.
void fillFan(oxCDeviceMesh* m) {
    for (const auto& p : kFanPositions)
        m->addVertex(vertex(p[0], p[1], p[2]));
    for (const auto& f : kFanFaces)
        m->addFace(f[0], f[1], f[2]);
}

using DX8Mesh = dx8test::DX8Context;

TEST_F(DX8Mesh, CreateMakesZeroedVerticesAndUnwrittenFaces) {
    oxCDeviceMesh* m = ctx->createMesh("hull");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(ctx->findMesh("hull"), m);
    EXPECT_EQ(ctx->getMesh(0), m);
    EXPECT_EQ(ctx->getMesh(1), nullptr);
    m->create(4, 2, 7);
    EXPECT_EQ(m->getVertexCount(), 4);
    EXPECT_EQ(m->getFaceCount(), 2);
    EXPECT_EQ(static_cast<oxCDX8Mesh*>(m)->getUsage(), 7);
    // A face that create has made but nobody has written holds 0xFFFF in all three corners.
    // Drawing relies on telling such faces from written ones.
    EXPECT_EQ(face(m, 1), (std::array<int, 3>{0xFFFF, 0xFFFF, 0xFFFF}));
    EXPECT_TRUE(near(m->getPosition(3), {0, 0, 0}));
    // The returned number is the index of the new vertex: four exist as 0 to 3, so this one is 4.
    EXPECT_EQ(m->addVertex(vertex(1, 2, 3)), 4);
    // The usage given to create does not outlast an append: it was 7 before the vertex was added
    // and reads 2 afterwards.
    EXPECT_EQ(static_cast<oxCDX8Mesh*>(m)->getUsage(), 2);
    EXPECT_EQ(m->addFace(0, 1, 4), 2);
    // addTriangle shares no vertices. It appends three of its own, 5, 6 and 7, behind the five
    // already there, and returns the index of the new face.
    EXPECT_EQ(m->addTriangle(vertex(0, 0, 0), vertex(1, 0, 0), vertex(0, 1, 0)), 3);
    EXPECT_EQ(m->getVertexCount(), 8);
    EXPECT_EQ(face(m, 3), (std::array<int, 3>{5, 6, 7}));
    // A new create discards all of it.
    m->create(1, 0, 0);
    EXPECT_EQ(m->getVertexCount(), 1);
    EXPECT_EQ(m->getFaceCount(), 0);
    // Destroying the mesh also takes it out of the context's count, so m must not be used after
    // this. A null mesh is refused with false.
    EXPECT_TRUE(ctx->destroyMesh(m));
    EXPECT_EQ(ctx->getNumMeshes(), 0);
    EXPECT_FALSE(ctx->destroyMesh(nullptr));
}

TEST_F(DX8Mesh, VerticesAreConvertedAsTheDeviceTakesThem) {
    oxCDeviceMesh* m = ctx->createMesh("m");
    oxCVertex v = vertex(1, 2, 3, oxCColour(0u), 0.25f, 0.5f);
    // Channels are rounded and keep their low 8 bits: 12.7 -> 13, 256 -> 0, -1 -> 255.
    v.red = 12.7f;
    v.green = 256.0f;
    v.blue = -1.0f;
    v.alpha = std::numeric_limits<float>::quiet_NaN();
    v.normal = oxCVector3d(0, 3, 4);
    m->addVertex(v);
    const oxDX8Vertex3d& d = static_cast<oxCDX8Mesh*>(m)->vertexData()[0];
    // Read as alpha, red, green, blue: the NaN alpha became 00, 12.7 became 0D, 256 wrapped to 00
    // and -1 wrapped to FF.
    EXPECT_EQ(d.colour, 0x000D00FFu);
    EXPECT_FLOAT_EQ(d.ny, 3.0f); // stored as given
    EXPECT_FLOAT_EQ(d.u, 0.25f);
    oxCVertex back;
    m->getVertex(0, back);
    // The stored normal (0, 3, 4) has length 5, so reading it gives (0, 0.6, 0.8). What comes back
    // from getVertex need not equal what was added.
    EXPECT_TRUE(near(back.normal, {0, 0.6f, 0.8f})); // handed back normalised
    // Colours come back from the stored bytes, so the fraction of 12.7 is gone for good.
    EXPECT_FLOAT_EQ(back.red, 13.0f);
    EXPECT_FLOAT_EQ(back.blue, 255.0f);
    EXPECT_EQ(back.tcoords, oxCVector2d(0.25f, 0.5f));

    // The vertex was added with a normal, colours and an alpha of its own, yet the three flags do
    // not test as set together. Below, each single setter is followed by a test of its own flag.
    EXPECT_FALSE(m->testFlags(OX_MESH_NORMALS | OX_MESH_COLOURS | OX_MESH_VERTEX_ALPHA));
    m->setColour(0, oxCColour(1, 2, 3, 4));
    EXPECT_TRUE(m->testFlags(OX_MESH_COLOURS));
    EXPECT_EQ(m->getColour(0).getARGB(), oxCColour(1, 2, 3, 255).getARGB()); // alpha reads 255
    // The alpha of 4 was stored all the same. getColour hides it behind 255, and getAlpha is the
    // way to read it.
    EXPECT_FLOAT_EQ(m->getAlpha(0), 4.0f);
    m->setAlpha(0, 99.6f);
    EXPECT_TRUE(m->testFlags(OX_MESH_VERTEX_ALPHA));
    EXPECT_FLOAT_EQ(m->getAlpha(0), 100.0f);
    m->setNormal(0, {1, 0, 0});
    EXPECT_TRUE(m->testFlags(OX_MESH_NORMALS));
    m->flipNormal(0);
    EXPECT_TRUE(near(m->getNormal(0), {-1, 0, 0}));
    m->clearFlags(OX_MESH_NORMALS);
    EXPECT_FALSE(m->testFlags(OX_MESH_NORMALS));
    m->setUV(0, {0.5f, 0.75f});
    EXPECT_EQ(m->getUV(0), oxCVector2d(0.5f, 0.75f));
}

TEST_F(DX8Mesh, NumbersOutsideTheMeshChangeNothing) {
    oxCDeviceMesh* m = ctx->createMesh("m");
    fillFan(m);
    // One below the range, the first index past the five vertices, and one that does not fit in 16
    // bits.
    for (int i : {-1, 5, 70000}) {
        SCOPED_TRACE(i);
        m->setPosition(i, {9, 9, 9});
        m->setVertex(i, vertex(9, 9, 9));
        m->flipNormal(i);
        // Reading outside the mesh gives zeros, for the position as well as for the colour.
        EXPECT_TRUE(near(m->getPosition(i), {0, 0, 0}));
        EXPECT_EQ(m->getColour(i).getARGB(), 0u);
    }
    // The fan has faces 0 to 2, so 3 is the first index past the end. The checks after the loop
    // show that none of these calls removed or altered a face.
    for (int i : {-1, 3, 1000}) {
        m->setFace(i, 1, 1, 1);
        m->flipFace(i);
        m->removeFace(i);
        EXPECT_EQ(face(m, i), (std::array<int, 3>{0, 0, 0}));
    }
    EXPECT_EQ(m->getFaceCount(), 3);
    EXPECT_EQ(face(m, 2), (std::array<int, 3>{2, 3, 4}));
    // Counts are held to what 16-bit indices can reach.
    m->create(70000, -5, 0);
    // 70000 is cut to the limit and -5 is raised to 0. The mesh is then full, so the two appends
    // below have no room and report it with -1.
    EXPECT_EQ(m->getVertexCount(), oxCDX8Mesh::kMaxVertices);
    EXPECT_EQ(m->getFaceCount(), 0);
    EXPECT_EQ(m->addVertex(vertex(0, 0, 0)), -1);
    EXPECT_EQ(m->addTriangle(vertex(0, 0, 0), vertex(0, 0, 0), vertex(0, 0, 0)), -1);
}

TEST_F(DX8Mesh, FacesAreRemovedFlippedAndCleared) {
    oxCDeviceMesh* m = ctx->createMesh("m");
    fillFan(m);
    // Later faces move down by one: the old face 1 is now face 0, and the wall is face 1. Face
    // numbers kept from before a removal no longer fit.
    m->removeFace(0);
    EXPECT_EQ(m->getFaceCount(), 2);
    EXPECT_EQ(face(m, 0), (std::array<int, 3>{0, 2, 3}));
    // A flip swaps the first two corners and keeps the third, so {2, 3, 4} becomes {3, 2, 4} and
    // the winding is reversed.
    m->flipFace(1);
    EXPECT_EQ(face(m, 1), (std::array<int, 3>{3, 2, 4}));
    m->setFace(0, 4, 3, 2);
    EXPECT_EQ(face(m, 0), (std::array<int, 3>{4, 3, 2}));
    m->clearFaces();
    EXPECT_EQ(m->getFaceCount(), 0);
    EXPECT_EQ(m->getVertexCount(), 5);
}

TEST_F(DX8Mesh, SmoothNormalsCountCoplanarFacesOnce) {
    oxCDeviceMesh* m = ctx->createMesh("m");
    fillFan(m);
    m->addVertex(vertex(5, 5, 5)); // used by no face
    EXPECT_TRUE(m->computeNormals());
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(near(m->getNormal(i), kFanNormals[i], 1e-4f)) << "vertex " << i;
    // No face adds to this vertex, so its sum stays zero and must be left as it is. Normalising it
    // without a check would divide by zero.
    EXPECT_TRUE(near(m->getNormal(5), {0, 0, 0}));

    // Flipping a face flips its part of the normals.
    m->flipFace(2);
    m->computeNormals();
    // Vertex 4 belongs to the wall alone and turns round completely. Vertex 2 also has the floor,
    // so it becomes (0, 1, -1) normalised, with y unchanged.
    EXPECT_TRUE(near(m->getNormal(4), {0, 0, -1}, 1e-4f));
    EXPECT_TRUE(near(m->getNormal(2), {0, kRoot, -kRoot}, 1e-4f));

    // A face of no area has no normal and gives none.
    oxCDeviceMesh* flat = ctx->createMesh("flat");
    // The three points lie on one line: the edges (1, 1, 1) and (2, 2, 2) are parallel, and their
    // cross product is zero.
    flat->addVertex(vertex(0, 0, 0));
    flat->addVertex(vertex(1, 1, 1));
    flat->addVertex(vertex(2, 2, 2));
    flat->addFace(0, 1, 2);
    flat->computeNormals();
    EXPECT_TRUE(near(flat->getNormal(1), {0, 0, 0}));
}

TEST_F(DX8Mesh, TheBoundingBoxFollowsThePositions) {
    oxCDeviceMesh* m = ctx->createMesh("m");
    const oxCBox3d& none = m->getBoundingBox();
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(none.getMin(), oxCVector3d(0, 0, 0));
    EXPECT_EQ(none.getMax(), oxCVector3d(0, 0, 0));
    fillFan(m);
    m->setPosition(1, {-2, 0.5f, 0});
    // A copy, so that the values checked here do not depend on later edits of the mesh. The
    // minimum comes from the moved vertex 1, the maximum from vertices 2 and 4 together.
    oxCBox3d box = m->getBoundingBox();
    EXPECT_FALSE(box.isEmpty());
    EXPECT_EQ(box.getMin(), oxCVector3d(-2, 0, 0));
    EXPECT_EQ(box.getMax(), oxCVector3d(1, 1, 1));
    // Texture coordinates and normals are no part of the shape, so even large values must leave
    // the box as it was.
    m->setUV(0, {5, 5});
    m->setNormal(0, {7, 7, 7});
    EXPECT_EQ(m->getBoundingBox().getMax(), oxCVector3d(1, 1, 1));
    // Moving vertex 4 changes both ends: y grows to 3 and the lowest z becomes -1. The highest z
    // stays 1 because vertices 2 and 3 are still there.
    m->setPosition(4, {0, 3, -1});
    box = m->getBoundingBox();
    EXPECT_EQ(box.getMin(), oxCVector3d(-2, 0, -1));
    EXPECT_EQ(box.getMax(), oxCVector3d(1, 3, 1));
    // setVertex has to refresh the box just as setPosition does. x now reaches 4, while vertex 3
    // alone keeps the highest z at 1.
    m->setVertex(2, vertex(4, 0, 0));
    EXPECT_EQ(m->getBoundingBox().getMax(), oxCVector3d(4, 3, 1));
    m->create(0, 0, 0);
    EXPECT_TRUE(m->getBoundingBox().isEmpty());
}

// --- the engine's meshes through this driver ---------------------------------------------------

class DX8EngineMesh : public dx8scene::DX8Module {
  protected:
    // Search paths and script symbols are reached through static calls and outlive a single test.
    // They are cleared before use so that nothing an earlier test loaded decides how a script is
    // read.
    void SetUp() override {
        DX8Module::SetUp();
        // An unset and an empty variable are treated alike, and both fall back to /tmp.
        const char* home = std::getenv("JX_HOME");
        dir = std::filesystem::path(home && *home ? home : "/tmp") / "meshes";
        std::filesystem::create_directories(dir);
        oxCFile::resetPaths();
        oxCFile::addPath((std::string(JX_SOURCE_DIR) + "/data/Symbols").c_str());
        oxCScript::unloadSymbols();
    }
    void TearDown() override {
        oxCFile::resetPaths();
        oxCScript::unloadSymbols();
        DX8Module::TearDown();
    }
    // Writes the text to a file, since the script reader opens files, and then lets the mesh read
    // it. The stream is a temporary, so it is closed at the end of its statement and the text is
    // complete before openRead. Each call overwrites the same file. False may come from the
    // keywords, the opening or the reading.
    bool read(oxCMesh& m, const std::string& text) {
        const std::string file = (dir / "block.oxs").string();
        std::ofstream(file, std::ios::binary) << text;
        if (!oxLoadKeywords())
            return false;
        oxCScript s;
        if (!s.openRead(file.c_str(), true))
            return false;
        return m.readScript(&s);
    }
    // A draw of the mesh with the camera, returning the picture.
    Picture draw(oxCMesh& m, const oxCMatrix4d& world) {
        // The world matrix is set after the camera, because it goes on the viewport that camera
        // returns. The back buffer is read before endFrame, while the frame is still open.
        ctx->beginFrame();
        dx8scene::camera(ctx)->setWorldMatrix(world);
        ctx->drawMesh(&m);
        Picture p = dx8golden::readBackBuffer(device);
        ctx->endFrame();
        return p;
    }
    std::filesystem::path dir;
};

// The engine's fan mesh: three faces over five vertices, with colours.
const char* const kFanScript = "( name(\"fan\") option(colours) size(5, 3)"
                               " vertex(0, 0, 0, 0, 0, 10, 20, 30)"
                               " vertex(1, 0, 0, 1, 0, 40, 50, 60)"
                               " vertex(1, 0, 1, 1, 1, 70, 80, 90)"
                               " vertex(0, 0, 1, 0, 1, 1, 2, 3)"
                               " vertex(0, 1, 1, 0.5, 0.5, 4, 5, 6)"
                               " face(0, 1, 2) face(0, 2, 3) poly(2, 3, 4) )";

TEST_F(DX8EngineMesh, AReadMeshHasItsVerticesFacesAndTheDriversNormals) {
    oxCMesh m;
    ASSERT_TRUE(read(m, kFanScript));
    oxCDeviceMesh* dm = m.getDeviceMesh();
    ASSERT_NE(dm, nullptr);
    EXPECT_EQ(dm->getContext(), ctx);
    EXPECT_STREQ(m.getName().getString(), "fan");
    ASSERT_EQ(dm->getVertexCount(), 5);
    ASSERT_EQ(dm->getFaceCount(), 3);
    // The script gives three channels per vertex, and the alpha is filled in as 255.
    EXPECT_EQ(dm->getColour(2).getARGB(), oxCColour(70, 80, 90, 255).getARGB());
    EXPECT_EQ(dm->getUV(4), oxCVector2d(0.5f, 0.5f));
    EXPECT_EQ(face(dm, 2), (std::array<int, 3>{2, 3, 4}));
    EXPECT_TRUE(dm->testFlags(OX_MESH_COLOURS));
    // The script lists no normals, so these values can come from nowhere but a computation during
    // reading.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(near(dm->getNormal(i), kFanNormals[i], 1e-4f)) << "vertex " << i;
}

TEST_F(DX8EngineMesh, CopiesSubMeshesFlipsAndTransformsWorkOnTheDriversMeshes) {
    oxCMesh source;
    ASSERT_TRUE(read(source, kFanScript));
    oxCMesh target;
    target.getName().setString("target");
    source.copyTo(&target);
    oxCDeviceMesh* t = target.getDeviceMesh();
    ASSERT_EQ(t->getVertexCount(), 5);
    EXPECT_EQ(t->getColour(3).getARGB(), oxCColour(1, 2, 3, 255).getARGB());
    EXPECT_EQ(face(t, 2), (std::array<int, 3>{2, 3, 4}));
    EXPECT_TRUE(near(t->getNormal(2), kFanNormals[2], 1e-4f));

    oxCMesh part;
    // Starts at face 1 and asks for ten faces, but the source has two left, so two are taken. Each
    // face gets three vertices of its own, hence 6 instead of the 4 that a shared layout would
    // need. Vertex 5 is the source's vertex 4.
    part.subMesh(&source, 1, 10);
    oxCDeviceMesh* p = part.getDeviceMesh();
    ASSERT_EQ(p->getFaceCount(), 2);
    ASSERT_EQ(p->getVertexCount(), 6);
    EXPECT_TRUE(near(p->getPosition(5), {0, 1, 1}));
    EXPECT_EQ(face(p, 1), (std::array<int, 3>{3, 4, 5}));

    oxCDeviceMesh* dm = source.getDeviceMesh();
    // Taken by value before the flip, so there is something to compare the negated normal with.
    const oxCVector3d n0 = dm->getNormal(0);
    source.flipNormals(true, true);
    EXPECT_TRUE(near(dm->getNormal(0), -n0));
    EXPECT_EQ(face(dm, 0), (std::array<int, 3>{1, 0, 2}));
    oxCMatrix4d shift;
    shift.translation(oxCVector3d(0, 5, 0));
    source.transformVertices(shift);
    // Vertex 4 was at height 1 and is lifted by 5. The bounding box has to follow a transform made
    // through the engine's mesh too.
    EXPECT_TRUE(near(dm->getPosition(4), {0, 6, 1}));
    EXPECT_EQ(dm->getBoundingBox().getMax(), oxCVector3d(1, 6, 1));
}

TEST_F(DX8EngineMesh, DrawnMeshesCountAndFacesNotWrittenAreLeftOut) {
    oxCMesh m;
    m.getName().setString("quad");
    oxCDeviceMesh* dm = m.getDeviceMesh();
    dm->create(4, 3, 0); // three faces, only two of which get written
    const float corners[4][2] = {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}};
    for (int i = 0; i < 4; ++i)
        dm->setVertex(i, vertex(corners[i][0], corners[i][1], 10, oxCColour(255, 0, 255, 255)));
    // Faces 0 and 2 are written and face 1 is not. The gap lies in the middle, so trimming
    // unwritten faces off the end would not be enough.
    dm->setFace(0, 0, 1, 2);
    dm->setFace(2, 0, 2, 3);
    ctx->beginFrame();
    dx8scene::camera(ctx);
    gfxTestEnableCallLog(device, true);
    // Cleared after the frame and camera are set up, so the log holds what the three drawMesh
    // calls cause and nothing earlier.
    gfxTestClearCallLog(device);
    ctx->drawMesh(&m);
    ctx->drawMesh(nullptr);
    oxCMesh none; // no device mesh: nothing drawn
    ctx->drawMesh(&none);
    const auto log = gfxTestGetCallLog(device);
    ASSERT_EQ(dx8test::countCalls(log, gfxCallDraw), 1u);
    for (const gfxCallRecord& r : log) {
        if (r.kind == gfxCallDraw) {
            // For a draw, b holds the number of primitives: two of the three faces.
            EXPECT_EQ(r.b, 2u);
        }
    }
    EXPECT_EQ(ctx->getFrameStatistics()[4], 1);
    EXPECT_FALSE(none.hasDeviceMesh());
    const Picture p = dx8golden::readBackBuffer(device);
    EXPECT_EQ(rgb(p.at(320, 240)), 0xFF00FFu);
    ctx->endFrame();
}

TEST_F(DX8EngineMesh, EditsAfterADrawReachTheScreenAndAClosedDeviceLosesNothing) {
    oxCMesh m;
    oxCDeviceMesh* dm = m.getDeviceMesh();
    const oxCColour yellow(255, 255, 0, 255);
    dm->addTriangle(vertex(-3, -2, 10, yellow), vertex(3, -2, 10, yellow),
                    vertex(0, 3, 10, yellow));
    oxCMatrix4d identity;
    identity.identity();
    const Picture first = draw(m, identity);
    EXPECT_EQ(rgb(first.at(320, 240)), 0xFFFF00u);
    // At x = -6 the picture is still black, which gives the check after the edit its meaning.
    EXPECT_EQ(rgb(first.at(screenX(-6, 10), 240)), 0u);

    // Move a corner out to the left and add a second triangle: both show at the next draw.
    dm->setPosition(0, {-8, -2, 10});
    dm->addTriangle(vertex(5, 4, 10, yellow), vertex(8, 4, 10, yellow), vertex(8, 6, 10, yellow));
    const Picture edited = draw(m, identity);
    // At height -1.8 the moved left edge lies at x = -8 + 8 * 0.2 / 5 = -7.68, so -6 is now
    // inside. With the old corner the edge was at -2.88.
    EXPECT_EQ(rgb(edited.at(screenX(-6, 10), screenY(-1.8f, 10))), 0xFFFF00u);
    EXPECT_EQ(rgb(edited.at(screenX(7.5f, 10), screenY(4.5f, 10))), 0xFFFF00u);

    ctx->close();
    ASSERT_TRUE(ctx->open(window, 640, 480, 3, true, 640, 480));
    // The fixture's device pointer dates from before the close. It must be fetched again, because
    // draw reads the picture through it.
    device = dx8->device();
    // Compared with the edited picture, not the first one, so the edits must survive the reopening
    // along with the mesh.
    EXPECT_TRUE(dx8golden::samePicture(draw(m, identity), edited));
}

TEST_F(DX8EngineMesh, TheMeshBuildersNormalsAreComputedByThisDriver) {
    // A box of shared corners: each corner lies on three sides of two triangles each, yet its
    // normal is the even mean of the three side normals, since a side's two triangles count
    // once.
    std::unique_ptr<oxCMesh> box(oxCMeshBuilder::box(2, 2, 2, false, 1, 1, 1, 1, 1));
    ASSERT_TRUE(box);
    oxCDeviceMesh* dm = box->getDeviceMesh();
    ASSERT_EQ(dm->getVertexCount(), 8);
    for (int i = 0; i < 8; ++i) {
        const oxCVector3d p = dm->getPosition(i);
        // The signs of the position give the outward direction, which needs a box centred on the
        // origin. If a side's two triangles counted separately, a corner could get weights such as
        // 2, 1, 1 and miss the even mean.
        const oxCVector3d outward(p.x > 0 ? kRoot3 : -kRoot3, p.y > 0 ? kRoot3 : -kRoot3,
                                  p.z > 0 ? kRoot3 : -kRoot3);
        EXPECT_TRUE(near(dm->getNormal(i), outward, 1e-4f)) << "corner " << i;
    }
    // A level grid: every normal straight up.
    std::unique_ptr<oxCMesh> grid(oxCMeshBuilder::grid(10, 10, 6, 6, true, 0, false, 1, 1));
    ASSERT_TRUE(grid);
    oxCDeviceMesh* g = grid->getDeviceMesh();
    for (int i = 0; i < g->getVertexCount(); ++i)
        EXPECT_TRUE(near(g->getNormal(i), {0, 1, 0}, 1e-4f)) << "grid vertex " << i;
}

TEST_F(DX8EngineMesh, AFlatShadedMaterialGivesEveryFaceItsOwnNormalOnce) {
    oxCMesh m;
    ASSERT_TRUE(read(m, kFanScript));
    oxCDeviceMesh* dm = m.getDeviceMesh();
    auto* own = static_cast<oxCDX8Mesh*>(dm);
    oxCMaterial flat;
    flat.setShadingMode(OX_SHADING_FLAT);
    ctx->beginFrame();
    dx8scene::camera(ctx);
    // Selecting comes before drawMesh, since the draw goes by the material selected at that
    // moment. With flat shading it writes the face normals into the mesh itself, replacing the
    // smooth ones.
    flat.select();
    ctx->drawMesh(&m);
    // Face by face, later faces win: face 2 (the wall) has the last word on vertices 2 and 3.
    const oxCVector3d expected[5] = {{0, 1, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(near(dm->getNormal(i), expected[i], 1e-4f)) << "vertex " << i;
    EXPECT_TRUE(own->areFlatNormalsDone());
    // Once: normals set afterwards stay until the shape changes.
    dm->setNormal(0, {1, 0, 0});
    ctx->drawMesh(&m);
    EXPECT_TRUE(near(dm->getNormal(0), {1, 0, 0}));
    // The vertex moves within the floor plane, so the floor's normal is still up. Vertex 0 was not
    // touched, yet its normal is rewritten: one changed position renews the normals of the faces.
    dm->setPosition(1, {1, 0, -1});
    ctx->drawMesh(&m);
    EXPECT_TRUE(near(dm->getNormal(0), {0, 1, 0}, 1e-4f));
    // A smooth material leaves the normals alone.
    oxCMaterial smooth;
    smooth.setShadingMode(OX_SHADING_GOURAUD);
    smooth.select();
    dm->setNormal(0, {1, 0, 0});
    // Changing the shape again matters here: under a flat material this draw would put vertex 0
    // back to (0, 1, 0). That it keeps (1, 0, 0) is due to the smooth material.
    dm->setPosition(1, {1, 0, 0});
    ctx->drawMesh(&m);
    EXPECT_TRUE(near(dm->getNormal(0), {1, 0, 0}));
    ctx->endFrame();
}

TEST_F(DX8EngineMesh, APointMaterialDrawsEveryVertexAsAPoint) {
    oxCMesh m;
    oxCDeviceMesh* dm = m.getDeviceMesh();
    // Seven vertices at x = -3 to 3, one unit apart, and no faces at all.
    for (int i = 0; i < 7; ++i)
        dm->addVertex(vertex(float(i) - 3.0f, 0, 10, oxCColour(0, 255, 255, 255)));
    oxCMaterial points;
    points.setGeometryMode(OX_GEOMETRY_POINTS);
    points.setCullingMode(OX_CULLING_OFF);
    ctx->beginFrame();
    dx8scene::camera(ctx);
    points.select();
    gfxTestEnableCallLog(device, true);
    gfxTestClearCallLog(device);
    ctx->drawMesh(&m);
    // The same mesh with a solid material has no faces to draw.
    oxCMaterial solid;
    solid.select();
    ctx->drawMesh(&m);
    std::vector<gfxCallRecord> drawn;
    for (const gfxCallRecord& r : gfxTestGetCallLog(device))
        if (r.kind == gfxCallDraw)
            drawn.push_back(r);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].a, uint32_t(gfxPrimPointList));
    EXPECT_EQ(drawn[0].b, 7u);
    // Both drawMesh calls are counted, although the second one sent no draw to the device.
    EXPECT_EQ(ctx->getFrameStatistics()[4], 2);
    // Unlit shading shows the material's colour, on the vertices' pixels only.
    const Picture p = dx8golden::readBackBuffer(device);
    // x = 1 is the place of vertex 4, while 1.5 lies halfway between two vertices and must stay
    // black.
    EXPECT_NE(rgb(p.at(screenX(1, 10), 240)), 0u);
    EXPECT_EQ(rgb(p.at(screenX(1.5f, 10), 240)), 0u);
    ctx->endFrame();
}

TEST_F(DX8EngineMesh, GoldenImageOfLitMeshes) {
    // A smooth sphere, a flat-shaded sphere, a box and a torus from the engine's mesh builder,
    // lit by a white sun from the upper left in front and a dim blue ambient.
    std::unique_ptr<oxCMesh> sphere(
        oxCMeshBuilder::sphere(2.2f, 24, 16, false, false, 1, 1, false));
    std::unique_ptr<oxCMesh> facets(oxCMeshBuilder::sphere(2.2f, 12, 8, false, false, 1, 1, false));
    std::unique_ptr<oxCMesh> box(oxCMeshBuilder::box(3, 3, 3, true, 1, 1, 1, 1, 1));
    std::unique_ptr<oxCMesh> torus(oxCMeshBuilder::torus(0.7f, 2.4f, 32, 16, false, false, 1, 1));
    ASSERT_TRUE(sphere && facets && box && torus);

    oxCMaterial smoothRed;
    smoothRed.setShadingMode(OX_SHADING_GOURAUD);
    smoothRed.setColour(oxCColour(230, 60, 40, 255));
    smoothRed.setAmbientColour(oxCColour(230, 60, 40, 255));
    oxCMaterial flatGreen;
    flatGreen.setShadingMode(OX_SHADING_FLAT);
    flatGreen.setColour(oxCColour(70, 210, 90, 255));
    flatGreen.setAmbientColour(oxCColour(70, 210, 90, 255));
    oxCMaterial flatGold;
    flatGold.setShadingMode(OX_SHADING_FLAT);
    flatGold.setColour(oxCColour(240, 190, 60, 255));
    flatGold.setAmbientColour(oxCColour(240, 190, 60, 255));
    oxCMaterial smoothBlue;
    smoothBlue.setShadingMode(OX_SHADING_GOURAUD);
    smoothBlue.setColour(oxCColour(90, 140, 250, 255));
    smoothBlue.setAmbientColour(oxCColour(90, 140, 250, 255));

    oxCLight sun;
    sun.setType(OX_LIGHT_DIRECTIONAL);
    sun.setColour(oxCColour(255, 255, 255, 255));

    ctx->beginFrame();
    oxCDX8Viewport* v = dx8scene::camera(ctx);
    v->setAmbient(oxCColour(40, 40, 70, 255));
    v->addLight(&sun, oxCVector3d(0, 0, 0), oxCVector3d(0.6f, -0.6f, 0.55f).normalized());
    // Sets the world matrix for the draws that follow, so each call has to come before its mesh is
    // drawn. The order of the three factors matters, because matrix products do not commute;
    // changing it moves or turns the meshes and breaks the golden image.
    auto place = [v](float x, float y, float z, float turnX, float turnY) {
        oxCMatrix4d at, rx, ry;
        at.translation(oxCVector3d(x, y, z));
        rx.rotationX(turnX);
        ry.rotationY(turnY);
        v->setWorldMatrix(at * ry * rx);
    };
    place(-4.5f, 2.6f, 14, 0, 0);
    smoothRed.select();
    ctx->drawMesh(sphere.get());
    place(4.5f, 2.6f, 14, 0, 0);
    flatGreen.select();
    ctx->drawMesh(facets.get());
    place(-4.5f, -3, 14, 30, 40);
    flatGold.select();
    ctx->drawMesh(box.get());
    place(4.5f, -3, 14, 60, 20);
    smoothBlue.select();
    ctx->drawMesh(torus.get());
    EXPECT_EQ(ctx->getFrameStatistics()[4], 4);
    EXPECT_TRUE(dx8golden::matchesGolden(device, "lit_meshes"));
    ctx->endFrame();
}

} // namespace
