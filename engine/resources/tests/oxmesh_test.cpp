// Meshes: the device mesh made on first use, both script forms (plain, and indexed with its
// vertex map), checks of every count and index read, sub-meshes, copies, flips and transforms,
// copies sharing the device mesh, and script round trips.
#include "oxkeywords.h"
#include "oxmesh.h"
#include "oxscene.h"
#include "recordingmesh.h"
#include "resourcetest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using oxtest::RecordingMesh;

// The tests work on the text of a mesh block and then look at the recording device mesh, where
// vertices and faces end up. The mesh itself is asked for its name and vertex map.
class oxCMeshTest : public oxtest::ResourceTest {
  protected:
    // Takes a mesh that is not const because getDeviceMesh makes the device mesh if there is none
    // yet. Calling this on an empty mesh therefore yields an empty device mesh and not null.
    static RecordingMesh* deviceOf(oxCMesh& m) {
        return static_cast<RecordingMesh*>(m.getDeviceMesh());
    }
    bool read(oxCMesh& m, const std::string& text, oxScriptErrorLevel level = oxSCRIPTLEVEL_ALL,
              oxScriptError* error = nullptr, oxCScene* scene = nullptr) {
        return readText(
            text, [&](oxCScript* s) { return m.readScript(s); }, scene, level, error);
    }
    // Copies the map so that it can be compared by value and outlive later writes. It is meant for
    // meshes that have a map, as the pointer is null otherwise.
    static std::vector<int> map(const oxCMesh& m) {
        return std::vector<int>(m.getVertexMap(), m.getVertexMap() + m.getVertexMapSize());
    }
};

// Three faces over five vertices, with colours.
const char* const kFan = "( name(\"fan\") option(colours) size(5, 3)"
                         " vertex(0, 0, 0, 0, 0, 10, 20, 30)"
                         " vertex(1, 0, 0, 1, 0, 40, 50, 60)"
                         " vertex(1, 0, 1, 1, 1, 70, 80, 90)"
                         " vertex(0, 0, 1, 0, 1, 1, 2, 3)"
                         " vertex(0, 1, 1, 0.5, 0.5, 4, 5, 6)"
                         " face(0, 1, 2) face(0, 2, 3) poly(2, 3, 4) )";

TEST_F(oxCMeshTest, TheDeviceMeshIsMadeOnFirstUseUnderTheMeshName) {
    oxCMesh m;
    EXPECT_FALSE(m.hasDeviceMesh());
    m.flipNormals(true, true); // no device mesh yet: nothing to flip, none made
    EXPECT_FALSE(m.hasDeviceMesh());
    // The name has to be set before the first getDeviceMesh, since the device mesh takes its name
    // when it is made.
    m.getName().setString("hull");
    oxCDeviceMesh* dm = m.getDeviceMesh();
    ASSERT_NE(dm, nullptr);
    EXPECT_EQ(m.getDeviceMesh(), dm);
    EXPECT_STREQ(dm->getName().getString(), "hull");
    // The flip and the repeated getter calls add no further creation.
    EXPECT_EQ(rc->log().count("createMesh"), 1u);
}

TEST_F(oxCMeshTest, ThePlainFormFillsVerticesAndFacesAndComputesNormals) {
    oxCMesh m;
    ASSERT_TRUE(read(m, kFan));
    RecordingMesh* dm = deviceOf(m);
    ASSERT_EQ(dm->vertices().size(), 5u);
    // The block has two face records and one poly record; both kinds feed the same face list in
    // the order they are read.
    ASSERT_EQ(dm->faces().size(), 3u);
    EXPECT_EQ(dm->vertices()[1].position, oxCVector3d(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(dm->vertices()[4].uv, oxCVector2d(0.5f, 0.5f));
    EXPECT_EQ(dm->vertices()[2].red, 70);
    EXPECT_EQ(dm->vertices()[2].blue, 90);
    EXPECT_EQ(dm->faces()[2], (std::array<uint16_t, 3>{2, 3, 4}));
    EXPECT_TRUE(dm->testFlags(OX_MESH_COLOURS));
    // The block does not give the normals option, so the reader asks for computed normals once, at
    // the end.
    EXPECT_EQ(dm->normalsRequested(), 1);
    EXPECT_EQ(m.getVertexMap(), nullptr);
    EXPECT_STREQ(m.getName().getString(), "fan");
}

TEST_F(oxCMeshTest, GivenNormalsAreKeptNormalisedAndUngivenValuesCarryOver) {
    oxCMesh m;
    // The normals option adds three values to each vertex. (0, 3, 4) has length 5 and is stored as
    // (0, 0.6, 0.8), while the zero vector has no direction and stays zero. The poly record
    // carries three values after its corners and still reads without error.
    ASSERT_TRUE(read(m, "( option(normals) vertex(0, 0, 0, 0, 0, 0, 3, 4)"
                        " vertex(1, 1, 1, 1, 1, 0, 0, 0) poly(0, 1, 0, 9, 9, 9) )"));
    RecordingMesh* dm = deviceOf(m);
    // Computing normals here would overwrite the ones the block supplied.
    EXPECT_EQ(dm->normalsRequested(), 0);
    ASSERT_EQ(dm->vertices().size(), 2u);
    EXPECT_NEAR(dm->vertices()[0].normal.y, 0.6f, 1e-5f);
    EXPECT_NEAR(dm->vertices()[0].normal.z, 0.8f, 1e-5f);
    EXPECT_EQ(dm->vertices()[1].normal, oxCVector3d(0.0f, 0.0f, 0.0f));
    // Without colour values a record keeps the working vertex's colour: 255 from the start.
    oxCMesh plain;
    ASSERT_TRUE(read(plain, "( vertex(0, 0, 0, 0, 0) )"));
    EXPECT_EQ(deviceOf(plain)->vertices()[0].red, 255);
    EXPECT_EQ(deviceOf(plain)->vertices()[0].alpha, 255);
}

TEST_F(oxCMeshTest, TheIndexedFormGivesEveryCornerItsOwnVertexAndMapsIt) {
    oxCMesh m;
    // Four positions and two triangles give 2 times 3, or 6, vertices, because corners are not
    // shared even where they use the same position. The faces simply number the new vertices, so
    // the second is (3, 4, 5) and not (0, 2, 3).
    ASSERT_TRUE(read(m, "( counts(4, 2, 0)"
                        " position(0, 0, 0) position(1, 0, 0) position(1, 0, 1) position(0, 0, 1)"
                        " texcoord(0, 0) texcoord(1, 0) texcoord(1, 1) texcoord(0, 1)"
                        " triangle(0, 1, 2) triangle(0, 2, 3) )"));
    RecordingMesh* dm = deviceOf(m);
    ASSERT_EQ(dm->vertices().size(), 6u);
    ASSERT_EQ(dm->faces().size(), 2u);
    EXPECT_EQ(dm->faces()[1], (std::array<uint16_t, 3>{3, 4, 5}));
    // The map leads from each new vertex back to the position it came from; positions 0 and 2
    // appear twice because both triangles use them.
    EXPECT_EQ(map(m), (std::vector<int>{0, 1, 2, 0, 2, 3}));
    // Vertex 5 is the last corner of the second triangle, which names entry 3 for its position and
    // its texture coordinate alike.
    EXPECT_EQ(dm->vertices()[5].position, oxCVector3d(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(dm->vertices()[5].uv, oxCVector2d(0.0f, 1.0f));

    // With the texcoords switch, corners take their coordinates from the separate list.
    oxCMesh t;
    // The third count sizes the separate coordinate list, and a triangle then holds three position
    // indices followed by three coordinate indices. The first corner pairs position 0 with
    // coordinate 1, which is (0.75, 1).
    ASSERT_TRUE(read(t, "( option(texcoords) counts(3, 2, 2)"
                        " position(0, 0, 0) position(1, 0, 0) position(0, 1, 0)"
                        " texcoord(0.25, 0.5) texcoord(0.75, 1)"
                        " triangle(0, 1, 2, 1, 0, 1) triangle(2, 1, 0, 0, 0, 0) )"));
    RecordingMesh* tm = deviceOf(t);
    ASSERT_EQ(tm->vertices().size(), 6u);
    EXPECT_EQ(tm->vertices()[0].uv, oxCVector2d(0.75f, 1.0f));
    EXPECT_EQ(tm->vertices()[1].uv, oxCVector2d(0.25f, 0.5f));
    EXPECT_EQ(tm->vertices()[3].uv, oxCVector2d(0.25f, 0.5f));
    // The map records positions only; the coordinate indices leave no trace in it.
    EXPECT_EQ(map(t), (std::vector<int>{0, 1, 2, 2, 1, 0}));
}

TEST_F(oxCMeshTest, RecordsThatDoNotFitTheirCountsAreRejectedWithoutOverrun) {
    // The rows cover records that come before their counts, one entry too many, indices below zero
    // or past the end, and sizes too large for 16-bit indices: 100000 triangles would need 300000
    // vertices. In the row with two triangles the first fits, so its 3 vertices remain.
    const struct {
        const char* text;
        int vertices; // what the mesh holds when reading goes on past the bad record
    } cases[] = {
        {"( position(0, 0, 0) )", 0},
        {"( texcoord(0, 0) )", 0},
        {"( triangle(0, 0, 0) )", 0},
        {"( counts(1, 1, 0) position(0, 0, 0) position(1, 1, 1) )", 0},
        {"( counts(1, 1, 0) texcoord(0, 0) texcoord(1, 1) )", 0},
        {"( option(texcoords) counts(1, 1, 1) texcoord(0, 0) texcoord(1, 1) )", 0},
        {"( counts(2, 1, 0) triangle(0, 1, 2) )", 0},
        {"( counts(2, 1, 0) triangle(0, 1, -1) )", 0},
        {"( option(texcoords) counts(3, 1, 1) triangle(0, 1, 2, 0, 0, 1) )", 0},
        {"( counts(3, 1, 0) triangle(0, 1, 2) triangle(0, 1, 2) )", 3},
        {"( counts(-1, 1, 0) )", 0},
        {"( counts(3, 100000, 0) )", 0},
        {"( counts(70000, 1, 0) )", 0},
        {"( option(texcoords) counts(3, 1, 2000000000) )", 0},
        {"( vertexmapsize(2) vertexmap(1, 2, 0, 0) )", 0},
        {"( vertexmapsize(2) vertexmap(-1, 1, 0) )", 0},
        {"( vertexmapsize(2) vertexmap(0, 2, 0, 65536) )", 0},
        {"( vertexmapsize(2) vertexmap(0, -5) )", 0},
        {"( vertexmap(0, 1, 0) )", 0},
        {"( vertexmapsize(-3) )", 0},
        {"( vertexmapsize(100000) )", 0},
        {"( vertex(0, 0, 0, 0, 0) face(0, 0, 1) )", 1},
        {"( vertex(0, 0, 0, 0, 0) poly(-1, 0, 0) )", 1},
    };
    // Each text is read twice on fresh meshes: strictly, where it must fail with a value error,
    // and leniently, where it must succeed and keep nothing from the bad record.
    for (const auto& c : cases) {
        oxCMesh strict;
        oxScriptError error = oxSCRIPTERROR_NONE;
        EXPECT_FALSE(read(strict, c.text, oxSCRIPTLEVEL_ALL, &error)) << c.text;
        EXPECT_EQ(error, oxSCRIPTERROR_VALUE) << c.text;
        // At a level that does not stop, the record is skipped and the rest is read.
        oxCMesh lenient;
        ASSERT_TRUE(read(lenient, c.text, oxSCRIPTLEVEL_NONE)) << c.text;
        EXPECT_EQ(int(deviceOf(lenient)->vertices().size()), c.vertices) << c.text;
        // Whole-number division gives the faces: the row with 3 vertices has one, and the rows
        // with a single vertex have none because their face was rejected.
        EXPECT_EQ(deviceOf(lenient)->faces().size(), size_t(c.vertices / 3)) << c.text;
    }
}

TEST_F(oxCMeshTest, VertexMapRecordsFillTheMapInChunks) {
    oxCMesh m;
    // A record gives a start, a count and then that many values. The two records fill entries 0 to
    // 1 and 3 to 4, and entry 2, which neither reaches, stays 0. 65535 is the largest value an
    // entry can hold.
    ASSERT_TRUE(read(m, "( vertexmapsize(5) vertexmap(0, 2, 7, 8) vertexmap(3, 2, 65535, 1) )"));
    EXPECT_EQ(map(m), (std::vector<int>{7, 8, 0, 65535, 1}));
    // A map value out of range is skipped; the good ones of the record are kept.
    oxCMesh n;
    ASSERT_TRUE(read(n, "( vertexmapsize(3) vertexmap(0, 3, 4, -1, 6) )", oxSCRIPTLEVEL_NONE));
    // The skipped value still uses up its place: entry 1 stays 0 and the 6 lands in entry 2, not
    // one earlier.
    EXPECT_EQ(map(n), (std::vector<int>{4, 0, 6}));
}

TEST_F(oxCMeshTest, MalformedTokensEndReadingAtOnce) {
    const char* malformed[] = {
        "name(\"x\") )",    "( vertex(0, 0, 0, 0) )",
        "( face(1, 2) )",   "( option(5) )",
        "( counts(1, 2) )", "( option(colours) vertex(0, 0, 0, 0, 0, 1, 2) )"};
    // The lenient level makes no difference here, as each text breaks the form of the block or of
    // a record. In the last one the colours option calls for three values and two are given.
    for (const char* text : malformed) {
        oxCMesh m;
        EXPECT_FALSE(read(m, text, oxSCRIPTLEVEL_NONE)) << text;
    }
    oxCMesh m;
    oxScriptError error = oxSCRIPTERROR_NONE;
    // An unknown word inside a known record is a value error, while an unknown word where a record
    // should start is a keyword error, as the next read shows.
    EXPECT_FALSE(read(m, "( option(loop) )", oxSCRIPTLEVEL_ALL, &error));
    EXPECT_EQ(error, oxSCRIPTERROR_VALUE);
    EXPECT_FALSE(read(m, "( rate )", oxSCRIPTLEVEL_ALL, &error));
    EXPECT_EQ(error, oxSCRIPTERROR_KEYWORD);
    // A stray token that does not stop reading still ends the block with normals computed.
    oxCMesh n;
    ASSERT_TRUE(read(n, "( vertex(0, 0, 0, 0, 0) 7 )", oxSCRIPTLEVEL_NONE, &error));
    EXPECT_EQ(error, oxSCRIPTERROR_TOKEN);
    // Leaving the block early still runs its closing step, so the vertex read before the stray
    // token is not left without normals.
    EXPECT_EQ(deviceOf(n)->normalsRequested(), 1);
}

TEST_F(oxCMeshTest, SubMeshCopiesTheChosenFacesAndClampsTheCount) {
    oxCMesh source;
    ASSERT_TRUE(read(source, kFan));
    // The source has 3 faces, so asking for 10 from face 1 gives 3 - 1 = 2. A start at or past the
    // end gives none, a negative start still gives the one face asked for, and a negative count
    // gives none.
    const struct {
        int first, count, faces;
    } cases[] = {{1, 10, 2}, {0, 3, 3}, {2, 1, 1}, {3, 1, 0}, {7, 1, 0}, {-4, 1, 1}, {0, -2, 0}};
    for (const auto& c : cases) {
        oxCMesh part;
        part.subMesh(&source, c.first, c.count);
        RecordingMesh* dm = deviceOf(part);
        ASSERT_EQ(int(dm->faces().size()), c.faces) << c.first << " " << c.count;
        // As in the indexed form, every copied corner becomes a vertex of its own, so the vertex
        // count is three times the face count.
        ASSERT_EQ(int(dm->vertices().size()), 3 * c.faces);
    }
    oxCMesh part;
    part.subMesh(&source, 1, 10);
    RecordingMesh* dm = deviceOf(part);
    const RecordingMesh* src = deviceOf(source);
    // Face 1 of the source is (0, 2, 3), face 2 is (2, 3, 4).
    const int corners[6] = {0, 2, 3, 2, 3, 4};
    // Comparing positions and colours corner by corner shows that vertices are taken in face
    // order; vertices 2 and 3 of the source are copied twice.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(dm->vertices()[size_t(i)].position, src->vertices()[size_t(corners[i])].position);
        EXPECT_EQ(dm->vertices()[size_t(i)].red, src->vertices()[size_t(corners[i])].red);
    }
    // The faces are numbered anew for the part's own vertices; keeping the source's (2, 3, 4)
    // would point at the wrong corners.
    EXPECT_EQ(dm->faces()[1], (std::array<uint16_t, 3>{3, 4, 5}));
}

TEST_F(oxCMeshTest, CopyToCopiesGeometryButNotNameOrMap) {
    oxCMesh source;
    ASSERT_TRUE(read(source, kFan));
    // Gives the source a map, so that finding none on the target means it was left out and not
    // merely absent.
    source.setVertexMapSize(3);
    oxCMesh target;
    target.getName().setString("target");
    source.copyTo(&target);
    source.copyTo(nullptr);
    RecordingMesh* dm = deviceOf(target);
    ASSERT_EQ(dm->vertices().size(), 5u);
    ASSERT_EQ(dm->faces().size(), 3u);
    EXPECT_EQ(dm->vertices()[3].blue, 3);
    EXPECT_EQ(dm->faces()[2], (std::array<uint16_t, 3>{2, 3, 4}));
    // The whole copy is committed to the device mesh once, not once per vertex or face, and the
    // normals are asked for once.
    EXPECT_EQ(dm->commitCount(), 1);
    EXPECT_EQ(dm->normalsRequested(), 1);
    EXPECT_STREQ(target.getName().getString(), "target");
    EXPECT_EQ(target.getVertexMap(), nullptr);
}

TEST_F(oxCMeshTest, FlipsAndTransformsWorkOnTheDeviceMesh) {
    oxCMesh m;
    ASSERT_TRUE(read(m, kFan));
    RecordingMesh* dm = deviceOf(m);
    // Kept as a value, because the flip changes the vertex in place and a reference would change
    // with it.
    const oxCVector3d n0 = dm->vertices()[0].normal;
    m.flipNormals(true, false);
    EXPECT_EQ(dm->vertices()[0].normal, -n0);
    // The block never gave the normals option, yet after the flip the mesh carries the flag.
    EXPECT_TRUE(dm->testFlags(OX_MESH_NORMALS));
    // The two arguments act separately: the first turns the normals round and leaves the faces as
    // they are, and the second does the reverse.
    EXPECT_EQ(dm->faces()[0], (std::array<uint16_t, 3>{0, 1, 2}));
    m.flipNormals(false, true);
    // Swapping the first two corners, from (0, 1, 2) to (1, 0, 2), reverses the winding while
    // keeping the same triangle.
    EXPECT_EQ(dm->faces()[0], (std::array<uint16_t, 3>{1, 0, 2}));

    oxCMatrix4d shift;
    shift.translation(oxCVector3d(0.0f, 5.0f, 0.0f));
    m.transformVertices(shift);
    // The vertex at (0, 1, 1) moves up by 5 to (0, 6, 1). Normals are directions, so a shift must
    // leave them alone, as the next check shows.
    EXPECT_EQ(dm->vertices()[4].position, oxCVector3d(0.0f, 6.0f, 1.0f));
    EXPECT_EQ(dm->vertices()[0].normal, -n0);
}

TEST_F(oxCMeshTest, CopiesShareTheDeviceMeshAndMapAndReleaseThemOnce) {
    auto* original = new oxCMesh;
    ASSERT_TRUE(read(*original, "( vertexmapsize(2) vertexmap(0, 2, 5, 6) )"));
    oxCMesh copy(*original);
    EXPECT_EQ(copy.getDeviceMesh(), original->getDeviceMesh());
    EXPECT_EQ(copy.getVertexMap(), original->getVertexMap());
    // Counted while both meshes share one device mesh, so the number must hold through the
    // deletion and the assignment below.
    const int meshes = rc->getNumMeshes();
    rc->log().clear();
    delete original;
    EXPECT_EQ(rc->log().count("destroyMesh"), 0u);
    // The map is shared in the same way as the device mesh and must still be readable after the
    // original is gone.
    EXPECT_EQ(map(copy), (std::vector<int>{5, 6}));
    oxCMesh assigned;
    assigned = copy;
    EXPECT_EQ(rc->getNumMeshes(), meshes);
}

TEST_F(oxCMeshTest, AMapWrittenThroughACopyLeavesTheOriginalsMapAlone) {
    oxCMesh original;
    ASSERT_TRUE(read(original, "( vertexmapsize(3) vertexmap(0, 3, 7, 8, 9) )"));
    oxCMesh copy(original);
    ASSERT_EQ(copy.getVertexMap(), original.getVertexMap());
    // A map record without a size writes into the copy's map only.
    ASSERT_TRUE(read(copy, "( vertexmap(1, 1, 42) )"));
    // The record starts at entry 1 and holds one value, so 7 and 9 show that the copy took over
    // the shared contents before writing to its own map.
    EXPECT_EQ(map(copy), (std::vector<int>{7, 42, 9}));
    EXPECT_EQ(map(original), (std::vector<int>{7, 8, 9}));
    oxCMesh other(original);
    // Writing a single entry from code has to separate the maps just as reading a record does.
    other.setVertexMapEntry(0, 1);
    EXPECT_EQ(map(other), (std::vector<int>{1, 8, 9}));
    EXPECT_EQ(map(original), (std::vector<int>{7, 8, 9}));
}

TEST_F(oxCMeshTest, TheScriptBlockKeepsVerticesFacesOptionsAndMap) {
    oxCMesh written;
    // With normals, colours and vertex alpha on, each vertex has 12 values: position, texture
    // coordinate, normal, three colours and alpha. The coordinates are fractions that are exact in
    // binary, so they can be compared for equality after the round trip.
    ASSERT_TRUE(read(written, "( name(\"blade\") option(optionthirtytwo) option(normals)"
                              " option(colours) option(vertexalpha)"
                              " vertex(0.5, 1.25, -2, 0.125, 0.75, 0, 1, 0, 12.7, 200, 255, 99)"
                              " vertex(1, 0, 0, 1, 0, 1, 0, 0, 1, 2, 3, 4)"
                              " vertex(0, 0, 1, 0, 1, 0, 0, 1, 5, 6, 7, 8) face(0, 1, 2) )"));
    // The map has 45 entries for a mesh of 3 vertices; its size is set on its own and does not
    // follow the vertex count.
    ASSERT_TRUE(written.setVertexMapSize(45));
    for (int i = 0; i < 45; ++i)
        written.setVertexMapEntry(i, uint16_t(i * 3));
    for (bool binary : {false, true}) {
        oxCMesh r;
        ASSERT_TRUE(roundTrip(
            "mesh.oxs", binary, oxID_MESH, [&](oxCScript* s) { return written.writeScript(s); },
            [&](oxCScript* s) { return r.readScript(s); }))
            << binary;
        RecordingMesh* a = deviceOf(written);
        RecordingMesh* b = deviceOf(r);
        EXPECT_STREQ(r.getName().getString(), "blade");
        // The options have to return before anything else can match, since they decide how many
        // values each vertex record holds.
        EXPECT_EQ(b->flags(), a->flags());
        ASSERT_EQ(b->vertices().size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(b->vertices()[i].position, a->vertices()[i].position);
            EXPECT_EQ(b->vertices()[i].uv, a->vertices()[i].uv);
            EXPECT_EQ(b->vertices()[i].normal, a->vertices()[i].normal);
            EXPECT_EQ(b->vertices()[i].red, a->vertices()[i].red);
            EXPECT_EQ(b->vertices()[i].alpha, a->vertices()[i].alpha);
        }
        // 12.7 was already cut to 12 when the first mesh was read, so both forms carry the whole
        // number.
        EXPECT_EQ(b->vertices()[0].red, 12); // whole numbers
        EXPECT_EQ(b->faces(), a->faces());
        EXPECT_EQ(map(r), map(written));
        // The normals option came back with the block, so the reader keeps the written normals and
        // computes none.
        EXPECT_EQ(b->normalsRequested(), 0);
    }
}

} // namespace
