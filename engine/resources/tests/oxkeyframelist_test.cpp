// Keyframe lists: choosing and blending the keyframes of a phase, packed positions, init and the
// boxes of a phase, updateMesh through the mesh's vertex map, checks of every count and number
// read from a script, deep copies, and script round trips in both forms.
#include "oxkeyframelist.h"
#include "oxkeywords.h"
#include "oxmesh.h"
#include "oxscene.h"
#include "recordingmesh.h"
#include "resourcetest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using oxtest::RecordingMesh;

// Fixture for the tests that need scripts or meshes. It adds three helpers to the shared resource
// fixture: one reads a list from text, one sizes a mesh, and one builds a sequence that plays
// keyframes in order.
class oxCKeyframeListTest : public oxtest::ResourceTest {
  protected:
    bool read(oxCKeyframeList& k, const std::string& text,
              oxScriptErrorLevel level = oxSCRIPTLEVEL_ALL, oxScriptError* error = nullptr,
              oxCScene* scene = nullptr) {
        // The script reader is passed in as a lambda, so the shared helper can open the text at
        // the chosen error level and hand back both the result and the first error code.
        return readText(
            text, [&](oxCScript* s) { return k.readScript(s); }, scene, level, error);
    }

    // A mesh of n vertices at the origin.
    static void makeMesh(oxCMesh& mesh, int n) {
        oxCDeviceMesh* dm = mesh.getDeviceMesh();
        // A failed ASSERT returns from makeMesh only, not from the test that called it, so the
        // calling test would carry on with a mesh that has no vertices.
        ASSERT_NE(dm, nullptr);
        dm->create(n, 0, 0);
    }

    // Returns a heap sequence whose entry i names keyframe i, so an entry number and a keyframe
    // number can be read as the same thing. Callers hand it to addSequence and do not delete it
    // themselves.
    static oxCKeyframeSequence* sequence(int n, bool loop) {
        auto* s = new oxCKeyframeSequence;
        s->setFrameCount(n);
        for (int i = 0; i < n; ++i)
            s->setFrame(i, i);
        s->setLooping(loop);
        return s;
    }
};

TEST(oxCKeyframeSequence, ThePhaseChoosesTwoEntriesAndAFraction) {
    // A looping sequence of n entries scales the phase by n, since the last entry blends back into
    // the first: 0.9 * 4 = 3.6 gives entries 3 and 0 with fraction 0.6. A sequence that does not
    // loop scales by n - 1: 0.5 * 3 = 1.5 gives 1 and 2 with 0.5. Phase 1 rests on the last entry
    // in both kinds, phases outside 0 to 1 are clamped, and a single entry is paired with itself.
    const struct {
        int n;
        bool loop;
        float t;
        int a, b;
        float f;
    } cases[] = {
        {4, true, 0.9f, 3, 0, 0.6f},    {4, true, 1.0f, 3, 3, 0.0f},   {4, true, 0.0f, 0, 1, 0.0f},
        {4, true, 0.3f, 1, 2, 0.2f},    {4, false, 0.5f, 1, 2, 0.5f},  {4, false, 1.0f, 3, 3, 0.0f},
        {4, false, 0.0f, 0, 1, 0.0f},   {1, true, 0.7f, 0, 0, 0.0f},   {1, false, 0.7f, 0, 0, 0.0f},
        {2, false, 0.25f, 0, 1, 0.25f}, {4, false, -3.0f, 0, 1, 0.0f}, {4, true, 7.0f, 3, 3, 0.0f},
    };
    for (const auto& c : cases) {
        oxCKeyframeSequence s;
        s.setFrameCount(c.n);
        s.setLooping(c.loop);
        // No expected result is negative, so an output that choose left unwritten would fail the
        // checks below.
        int a = -1, b = -1;
        float f = -1.0f;
        s.choose(c.t, a, b, f);
        EXPECT_EQ(a, c.a) << c.n << " " << c.loop << " " << c.t;
        EXPECT_EQ(b, c.b) << c.n << " " << c.loop << " " << c.t;
        // The fraction needs a tolerance because phases such as 0.9f and 0.3f are not exact in
        // binary, while the two entry numbers must match exactly.
        EXPECT_NEAR(f, c.f, 1e-5f) << c.n << " " << c.loop << " " << c.t;
    }
}

TEST(oxCKeyframeListPacking, QuantaDecodeWithinTheBox) {
    oxCKeyframeList k;
    ASSERT_TRUE(k.setSize(1, 3));
    // The second vector is the extent of the box, not its far corner: the far corner is (-1 + 4, 2
    // + 8, 10 + 2) = (3, 10, 12), as checked below. Setting a range is also what makes the list
    // compressed.
    ASSERT_TRUE(k.setRange(oxCVector3d(-1.0f, 2.0f, 10.0f), oxCVector3d(4.0f, 8.0f, 2.0f)));
    EXPECT_TRUE(k.isCompressed());
    k.setPackedWord(0, 0, oxCKeyframeList::pack(1023, 1023, 1023));
    k.setPackedWord(0, 1, oxCKeyframeList::pack(0, 0, 0));
    k.setPackedWord(0, 2, oxCKeyframeList::pack(1023, 0, 0));
    // Three ten-bit quanta of 1023 fill the low 30 bits of the word and leave the top two clear.
    EXPECT_EQ(k.getPackedWord(0, 0), 0x3FFFFFFFu);
    const oxCVector3d top = k.getPosition(0, 0);
    EXPECT_NEAR(top.x, 3.0f, 1e-5f);
    EXPECT_NEAR(top.y, 10.0f, 1e-5f);
    EXPECT_NEAR(top.z, 12.0f, 1e-5f);
    // Quantum 0 adds nothing to the minimum, so this corner can be compared exactly, unlike the
    // far one.
    EXPECT_EQ(k.getPosition(0, 1), oxCVector3d(-1.0f, 2.0f, 10.0f));
    EXPECT_EQ(k.getPosition(0, 2).y, 2.0f);
    EXPECT_EQ(k.getPosition(0, 3), oxCVector3d()); // outside the list
    EXPECT_EQ(k.getPosition(-1, 0), oxCVector3d());
}

TEST_F(oxCKeyframeListTest, UpdateMeshMovesOnlyMappedVertices) {
    oxCKeyframeList k;
    ASSERT_TRUE(k.setSize(2, 3));
    // The x coordinate marks the list's vertex and y marks the keyframe, so a position found in
    // the mesh tells which vertex it came from and how far it was blended.
    for (int v = 0; v < 3; ++v) {
        k.setPosition(0, v, oxCVector3d(float(v), 0.0f, 0.0f));
        k.setPosition(1, v, oxCVector3d(float(v), 10.0f, 0.0f));
    }
    k.addSequence(sequence(2, false));

    oxCMesh mesh;
    makeMesh(mesh, 5);
    ASSERT_TRUE(mesh.setVertexMapSize(3));
    // The index is the mesh's vertex and the value is the list's vertex: mesh vertex 0 takes list
    // vertex 2, and so ends at x = 2 below.
    mesh.setVertexMapEntry(0, 2);
    mesh.setVertexMapEntry(1, 0);
    mesh.setVertexMapEntry(2, 9); // names no vertex of the list: skipped
    auto* dm = static_cast<RecordingMesh*>(mesh.getDeviceMesh());
    // Vertex 2 has an unusable map entry and vertex 4 lies past the end of the map. Both get
    // positions that the list does not hold, so a stray write to them would show.
    dm->setPosition(2, oxCVector3d(7.0f, 7.0f, 7.0f));
    dm->setPosition(4, oxCVector3d(8.0f, 8.0f, 8.0f));

    // Two entries without looping give 0.25 * 1 = 0.25, a quarter of the way from y = 0 to y = 10,
    // hence 2.5.
    k.updateMesh(&mesh, 0, 0.25f);
    EXPECT_EQ(dm->vertices()[0].position, oxCVector3d(2.0f, 2.5f, 0.0f));
    EXPECT_EQ(dm->vertices()[1].position, oxCVector3d(0.0f, 2.5f, 0.0f));
    EXPECT_EQ(dm->vertices()[2].position, oxCVector3d(7.0f, 7.0f, 7.0f));
    EXPECT_EQ(dm->vertices()[3].position, oxCVector3d());
    EXPECT_EQ(dm->vertices()[4].position, oxCVector3d(8.0f, 8.0f, 8.0f));
    // The whole update is committed once, not once for each moved vertex.
    EXPECT_EQ(dm->commitCount(), 1);

    // A map longer than the mesh moves only the mesh's own vertices.
    oxCMesh small;
    makeMesh(small, 1);
    // The entries are left as setVertexMapSize made them, and the mesh's one vertex ends on list
    // vertex 0 at the last keyframe.
    ASSERT_TRUE(small.setVertexMapSize(4));
    k.updateMesh(&small, 0, 1.0f);
    EXPECT_EQ(static_cast<RecordingMesh*>(small.getDeviceMesh())->vertices()[0].position,
              oxCVector3d(0.0f, 10.0f, 0.0f));

    // Without a map nothing moves; a sequence outside the list does nothing.
    oxCMesh unmapped;
    makeMesh(unmapped, 3);
    k.updateMesh(&unmapped, 0, 1.0f);
    k.updateMesh(&mesh, 5, 1.0f);
    k.updateMesh(nullptr, 0, 1.0f);
    for (const auto& v : static_cast<RecordingMesh*>(unmapped.getDeviceMesh())->vertices())
        EXPECT_EQ(v.position, oxCVector3d());
}

TEST_F(oxCKeyframeListTest, CompressedListsBlendTheirQuanta) {
    oxCKeyframeList k;
    ASSERT_TRUE(k.setSize(2, 1));
    // With 1023 steps along each axis, one quantum is worth 1 in x, 2 in y and 1/1023 in z.
    ASSERT_TRUE(k.setRange(oxCVector3d(0.0f, 0.0f, 0.0f), oxCVector3d(1023.0f, 2046.0f, 1.0f)));
    k.setPackedWord(0, 0, oxCKeyframeList::pack(0, 100, 0));
    k.setPackedWord(1, 0, oxCKeyframeList::pack(1000, 300, 1023));
    k.addSequence(sequence(2, false));
    oxCMesh mesh;
    makeMesh(mesh, 1);
    ASSERT_TRUE(mesh.setVertexMapSize(1));
    // Halfway, x is 500 quanta of 1. In y, quanta 100 and 300 meet at 200, worth 400. In z the
    // blend of 0 and 1023 is half the extent, 0.5.
    k.updateMesh(&mesh, 0, 0.5f);
    const oxCVector3d p = static_cast<RecordingMesh*>(mesh.getDeviceMesh())->vertices()[0].position;
    EXPECT_FLOAT_EQ(p.x, 500.0f);
    EXPECT_FLOAT_EQ(p.y, 400.0f);
    EXPECT_FLOAT_EQ(p.z, 0.5f);
}

TEST_F(oxCKeyframeListTest, InitStoresEachKeyframesBoxAndLeavesKeyframeZero) {
    oxCKeyframeList k;
    ASSERT_TRUE(k.setSize(3, 2));
    for (int f = 0; f < 3; ++f) {
        k.setPosition(f, 0, oxCVector3d(0.0f, 0.0f, 0.0f));
        k.setPosition(f, 1, oxCVector3d(float(f + 1), float(2 * (f + 1)), -1.0f));
    }
    // The entries run backwards, from keyframe 2 to keyframe 0, so using an entry number as a
    // keyframe number would give a different box below.
    auto* seq = new oxCKeyframeSequence;
    seq->setFrameCount(2);
    seq->setFrame(0, 2);
    seq->setFrame(1, 0);
    k.addSequence(seq);

    oxCMesh mesh;
    makeMesh(mesh, 2);
    // The mesh has no vertex map set here, yet init still places keyframe 0 in it. The normals are
    // requested three times, matching the three keyframes.
    k.init(&mesh);
    auto* dm = static_cast<RecordingMesh*>(mesh.getDeviceMesh());
    EXPECT_EQ(dm->vertices()[1].position, oxCVector3d(1.0f, 2.0f, -1.0f));
    EXPECT_EQ(dm->normalsRequested(), 3);
    // Keyframe 2 holds the origin and (3, 6, -1), so each corner of its box takes coordinates from
    // both vertices.
    const oxCBox3d b2 = k.getFrameBox(2);
    ASSERT_FALSE(b2.isEmpty());
    EXPECT_EQ(b2.getMax(), oxCVector3d(3.0f, 6.0f, 0.0f));
    EXPECT_EQ(b2.getMin(), oxCVector3d(0.0f, 0.0f, -1.0f));

    // Halfway from keyframe 2 to keyframe 0.
    const oxCBox3d half = k.getBoundingBox(0, 0.5f);
    ASSERT_FALSE(half.isEmpty());
    // The stored boxes are blended, not the vertices: the upper corners (3, 6, 0) and (1, 2, 0)
    // meet at (2, 4, 0).
    EXPECT_EQ(half.getMax(), oxCVector3d(2.0f, 4.0f, 0.0f));
    EXPECT_TRUE(k.getBoundingBox(3, 0.5f).isEmpty());
}

TEST_F(oxCKeyframeListTest, TheScriptBlockKeepsEverythingInBothForms) {
    for (bool compressed : {false, true}) {
        oxCKeyframeList w;
        w.getName().setString("walk");
        ASSERT_TRUE(w.setSize(3, 25)); // more words than one record holds
        if (compressed) {
            ASSERT_TRUE(w.setRange(oxCVector3d(-1.5f, 0.0f, 2.0f), oxCVector3d(3.0f, 4.0f, 5.0f)));
        }
        for (int f = 0; f < 3; ++f)
            for (int v = 0; v < 25; ++v) {
                // The largest quanta used are 24 * 40 = 960 and 2 * 300 = 600, so they fit in ten
                // bits. The plain positions are multiples of a quarter, exact in binary, which
                // lets them be compared without a tolerance after the text form too.
                if (compressed)
                    w.setPackedWord(f, v, oxCKeyframeList::pack(v * 40, f * 300, 7));
                else
                    w.setPosition(f, v, oxCVector3d(float(v) * 0.5f, float(f), -0.25f));
            }
        auto* s1 = sequence(3, true);
        s1->getName().setString("march");
        s1->setRate(2.5f);
        auto* s2 = new oxCKeyframeSequence;
        s2->getName().setString("halt");
        s2->setFrameCount(1);
        s2->setFrame(0, 2);
        w.addSequence(s1);
        w.addSequence(s2);
        for (bool binary : {false, true}) {
            oxCKeyframeList r;
            // The same list is written in both forms and read into a fresh one each time, so
            // nothing left from the text pass can hide a loss in the binary pass.
            ASSERT_TRUE(roundTrip(
                "kf.oxs", binary, oxID_KFLIST, [&](oxCScript* s) { return w.writeScript(s); },
                [&](oxCScript* s) { return r.readScript(s); }))
                << compressed << binary;
            EXPECT_STREQ(r.getName().getString(), "walk");
            EXPECT_EQ(r.getFrameCount(), 3);
            EXPECT_EQ(r.getVertexCount(), 25);
            EXPECT_EQ(r.isCompressed(), compressed);
            EXPECT_EQ(r.getMinimum(), w.getMinimum());
            EXPECT_EQ(r.getExtent(), w.getExtent());
            for (int f = 0; f < 3; ++f)
                for (int v = 0; v < 25; ++v) {
                    // Packed words travel as the integers they are: every bit comes back.
                    EXPECT_EQ(r.getPackedWord(f, v), w.getPackedWord(f, v)) << f << " " << v;
                    if (!compressed) {
                        EXPECT_EQ(r.getPosition(f, v), w.getPosition(f, v)) << f << " " << v;
                    }
                }
            ASSERT_EQ(r.getNumSequences(), 2);
            EXPECT_STREQ(r.getSequence(0)->getName().getString(), "march");
            EXPECT_TRUE(r.getSequence(0)->isLooping());
            EXPECT_EQ(r.getSequence(0)->getRate(), 2.5f);
            EXPECT_EQ(r.getSequence(0)->getFrame(2), 2);
            EXPECT_FALSE(r.getSequence(1)->isLooping());
            EXPECT_EQ(r.getSequence(1)->getFrameCount(), 1);
            EXPECT_EQ(r.getSequence(1)->getFrame(0), 2);
        }
    }
}

TEST_F(oxCKeyframeListTest, FrameNumbersAreOneBasedAndSmallOnesGiveKeyframeZero) {
    oxCKeyframeList k;
    // The script counts keyframes from 1, so frame(3) becomes 2. Taking one from 0 or -4 would
    // give a negative number, and these are raised to 0 instead of being reported.
    ASSERT_TRUE(read(k, "( size(3, 1) sequence( size(3) frame(0) frame(-4) frame(3) ) )"));
    ASSERT_EQ(k.getNumSequences(), 1);
    EXPECT_EQ(k.getSequence(0)->getFrame(0), 0);
    EXPECT_EQ(k.getSequence(0)->getFrame(1), 0);
    EXPECT_EQ(k.getSequence(0)->getFrame(2), 2);
}

TEST_F(oxCKeyframeListTest, RecordsThatDoNotFitTheListAreRejected) {
    // The cases cover data before the size, more data than the size allows, counts or words out of
    // range, and frames that the sequence or list has no place for. The word 2000000000 is above
    // 1073741823, the largest 30-bit value, and 65536 * 65536 is 2^32, which does not fit in 32
    // bits.
    const struct {
        const char* text;
        int sequences;
    } cases[] = {
        {"( vertex(1, 2, 3) )", 0},
        {"( size(1, 1) vertex(1, 2, 3) vertex(4, 5, 6) )", 0},
        {"( size(1, 2) range(0, 0, 0, 1, 1, 1) vertex(3, 1, 2, 3) )", 0},
        {"( range(0, 0, 0, 1, 1, 1) vertex(1, 5) )", 0},
        {"( size(1, 1) range(0, 0, 0, 1, 1, 1) vertex(1, -5) )", 0},
        {"( size(1, 1) range(0, 0, 0, 1, 1, 1) vertex(1, 2000000000) )", 0},
        {"( size(-1, 4) )", 0},
        {"( size(70000, 1) )", 0},
        {"( size(65536, 65536) )", 0},
        {"( size(2, 1) sequence( frame(1) ) )", 1},
        {"( size(2, 1) sequence( size(1) frame(1) frame(2) ) )", 1},
        {"( size(2, 1) sequence( size(1) frame(65537) ) )", 1},
        {"( size(2, 1) sequence( size(-1) ) )", 1},
        {"( size(2, 1) sequence( size(100000) ) )", 1},
    };
    for (const auto& c : cases) {
        oxCKeyframeList strict;
        oxScriptError error = oxSCRIPTERROR_NONE;
        EXPECT_FALSE(read(strict, c.text, oxSCRIPTLEVEL_ALL, &error)) << c.text;
        EXPECT_EQ(error, oxSCRIPTERROR_VALUE) << c.text;
        oxCKeyframeList lenient;
        // The same text must read to its end when errors are tolerated. A sequence with a rejected
        // record is still added to the list, hence the count of 1 in the last cases.
        ASSERT_TRUE(read(lenient, c.text, oxSCRIPTLEVEL_NONE)) << c.text;
        EXPECT_EQ(lenient.getNumSequences(), c.sequences) << c.text;
    }
    // A packed record with n < 1 stores nothing and is no error.
    oxCKeyframeList k;
    ASSERT_TRUE(read(k, "( size(1, 1) range(0, 0, 0, 1, 1, 1) vertex(0) vertex(1, 9) )"));
    // The empty record did not use up a vertex either: the word 9 from the next record lands on
    // vertex 0.
    EXPECT_EQ(k.getPackedWord(0, 0), 9u);
}

TEST_F(oxCKeyframeListTest, APackedWordWrittenAndReadBackIsTheSameWord) {
    // Words of 2^24 and more: a float would keep only their 24 leading bits.
    const uint32_t words[] = {0x3FFFFFFFu, 0x12345679u, oxCKeyframeList::pack(1023, 1, 1), 1u};
    oxCKeyframeList w;
    ASSERT_TRUE(w.setSize(1, 4));
    ASSERT_TRUE(w.setRange(oxCVector3d(0, 0, 0), oxCVector3d(1, 1, 1)));
    for (int v = 0; v < 4; ++v)
        w.setPackedWord(0, v, words[v]);
    for (bool binary : {false, true}) {
        oxCKeyframeList r;
        ASSERT_TRUE(roundTrip(
            "packed.oxs", binary, oxID_KFLIST, [&](oxCScript* s) { return w.writeScript(s); },
            [&](oxCScript* s) { return r.readScript(s); }))
            << binary;
        for (int v = 0; v < 4; ++v)
            EXPECT_EQ(r.getPackedWord(0, v), words[v]) << binary << " " << v;
    }
}

TEST_F(oxCKeyframeListTest, ASequenceReadBeforeTheListsSizeIsCheckedWhereItIsUsed) {
    oxCKeyframeList k;
    // The list has no size yet when the frames are read, so frame(5) cannot be checked against it.
    // The two vertex records then fill keyframe 0 and keyframe 1 of the single vertex.
    ASSERT_TRUE(read(k, "( sequence( size(3) frame(1) frame(2) frame(5) ) size(2, 1)"
                        " vertex(0, 0, 0) vertex(0, 4, 0) )"));
    ASSERT_EQ(k.getNumSequences(), 1);
    const oxCKeyframeSequence* seq = k.getSequence(0);
    EXPECT_EQ(seq->getFrame(0), 0);
    EXPECT_EQ(seq->getFrame(1), 1);
    EXPECT_EQ(seq->getFrame(2), 4) << "kept as read: the list decides when it is used";

    oxCMesh mesh;
    makeMesh(mesh, 1);
    ASSERT_TRUE(mesh.setVertexMapSize(1));
    k.init(&mesh);
    // Phase 0.75 blends entries 1 and 2, and keyframe 4 is none of this list's: no box, and
    // the mesh is not moved. Phase 0.25 blends keyframes 0 and 1 half and half.
    EXPECT_TRUE(k.getBoundingBox(0, 0.75f).isEmpty());
    EXPECT_FALSE(k.getBoundingBox(0, 0.0f).isEmpty());
    // init leaves the mesh at keyframe 0, so the vertex is moved to a position no keyframe holds
    // before checking that the update leaves it alone.
    mesh.getDeviceMesh()->setPosition(0, oxCVector3d(9, 9, 9));
    k.updateMesh(&mesh, 0, 0.75f);
    oxCVertex v;
    mesh.getDeviceMesh()->getVertex(0, v);
    EXPECT_EQ(v.getCoords(), oxCVector3d(9, 9, 9));
    k.updateMesh(&mesh, 0, 0.25f);
    mesh.getDeviceMesh()->getVertex(0, v);
    // Phase 0.25 over three entries that do not loop is 0.25 * 2 = 0.5, halfway from y = 0 to y =
    // 4.
    EXPECT_EQ(v.getCoords(), oxCVector3d(0, 2, 0));
}

TEST_F(oxCKeyframeListTest, BadTokensAndKeywords) {
    // These break the grammar itself: a missing parenthesis, too few numbers, or a string where a
    // number belongs. The plain vertex needs three numbers because no range was given.
    const char* malformed[] = {"size(1, 1) )",
                               "( size(1) )",
                               "( range(0, 0, 0, 1, 1) )",
                               "( size(1, 1) vertex(1, 2) )",
                               "( sequence( rate(\"x\") ) )",
                               "( sequence size(1) )"};
    for (const char* text : malformed) {
        oxCKeyframeList k;
        // Even the most lenient level fails on these, unlike the misfitting values above, and a
        // sequence that was begun is not kept.
        EXPECT_FALSE(read(k, text, oxSCRIPTLEVEL_NONE)) << text;
        EXPECT_EQ(k.getNumSequences(), 0) << text;
    }
    oxCKeyframeList k;
    oxScriptError error = oxSCRIPTERROR_NONE;
    // A known keyword with an argument that does not belong in a sequence is a value error, while
    // a word the block does not know, as in the next read, is a keyword error.
    EXPECT_FALSE(read(k, "( sequence( option(normals) ) )", oxSCRIPTLEVEL_ALL, &error));
    EXPECT_EQ(error, oxSCRIPTERROR_VALUE);
    EXPECT_FALSE(read(k, "( fps )", oxSCRIPTLEVEL_ALL, &error));
    EXPECT_EQ(error, oxSCRIPTERROR_KEYWORD);
}

TEST_F(oxCKeyframeListTest, CopiesAreDeep) {
    // The original lives on the heap so that it can be destroyed before the copies are examined.
    auto* original = new oxCKeyframeList;
    ASSERT_TRUE(original->setSize(2, 2));
    original->setPosition(1, 1, oxCVector3d(1.0f, 2.0f, 3.0f));
    original->addSequence(sequence(2, true));
    oxCKeyframeList copy(*original);
    oxCKeyframeList assigned;
    assigned = *original;
    // Changing the original and then deleting it exposes sharing in two ways: a shared position
    // would read 9, and a shared sequence would be gone.
    original->setPosition(1, 1, oxCVector3d(9.0f, 9.0f, 9.0f));
    delete original;
    for (const oxCKeyframeList* k : {&copy, &assigned}) {
        EXPECT_EQ(k->getPosition(1, 1), oxCVector3d(1.0f, 2.0f, 3.0f));
        ASSERT_EQ(k->getNumSequences(), 1);
        EXPECT_TRUE(k->getSequence(0)->isLooping());
        EXPECT_EQ(k->getSequence(0)->getFrame(1), 1);
    }
}

TEST_F(oxCKeyframeListTest, ANewListIsEmptyAndNamedUnnamed) {
    oxCKeyframeList k;
    EXPECT_STREQ(k.getName().getString(), "unnamed");
    EXPECT_EQ(k.getFrameCount(), 0);
    EXPECT_EQ(k.getNumSequences(), 0);
    // An index outside the list gives a null sequence or an empty box, so an empty list can be
    // queried without checking its counts first.
    EXPECT_EQ(k.getSequence(0), nullptr);
    EXPECT_TRUE(k.getFrameBox(0).isEmpty());
    oxCMesh mesh;
    makeMesh(mesh, 2);
    k.init(&mesh); // nothing to do
    EXPECT_TRUE(k.getBoundingBox(0, 0.5f).isEmpty());
}

} // namespace
