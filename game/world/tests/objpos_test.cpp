// The two value types the front end passes: objpos and objsize, their copies, their archive form
// (three floats in order) and objsize's snap to halves.
#include "catalogue/objsize.h"
#include "poArchive.h"
#include "world/objpos.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks that a position survives assignment, copy construction and the archive in both of its
// forms. The floats chosen are exact in binary, so plain equality is enough.
TEST(objpos, CopiesAndComesBackFromAnArchive) {
    objpos a(1.5f, -2.0f, 3.25f);
    objpos b;
    b = a;
    const objpos c(b);
    EXPECT_EQ(c.x, 1.5f);
    EXPECT_EQ(c.y, -2.0f);
    EXPECT_EQ(c.z, 3.25f);
    poCArchive out;
    out.openMemory();
    poCPersistence* p = &a;
    // The same position goes out twice, first through a base-class pointer and then as an embedded
    // object. The reads below must use the same two forms in the same order.
    out.serialize(p, false);
    out.serialize(a, false);
    ASSERT_TRUE(out.close());
    poCArchive in;
    ASSERT_TRUE(in.openMemory(out.getBytes().data(), out.getBytes().size()));
    objpos* read = nullptr;
    objpos embedded;
    in.serialize(read, true);
    in.serialize(embedded, true);
    // Only the object read through the pointer has to be claimed, and that is done before close.
    // The embedded one was filled in place.
    ASSERT_TRUE(in.claim(read));
    ASSERT_TRUE(in.close()) << in.getError();
    std::unique_ptr<objpos> owned(read);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->z, 3.25f);
    EXPECT_EQ(embedded.y, -2.0f);
}

TEST(objpos, TheArchiveFormIsThreeFloatsInOrder) {
    // An archive of the floats alone and one of the position hold the same values in order.
    objpos a(7.0f, 8.0f, 9.0f);
    poCArchive viaObject, viaFloats;
    viaObject.openMemory();
    viaObject.serialize(a, false);
    ASSERT_TRUE(viaObject.close());
    viaFloats.openMemory();
    float x = 7.0f, y = 8.0f, z = 9.0f;
    viaFloats.serialize(x, false);
    viaFloats.serialize(y, false);
    viaFloats.serialize(z, false);
    ASSERT_TRUE(viaFloats.close());
    const auto& o = viaObject.getBytes();
    const auto& f = viaFloats.getBytes();
    // Being longer than the floats' archive also keeps the tail comparison below inside the
    // object's bytes.
    ASSERT_GT(o.size(), f.size());
    // The object's record ends with exactly the floats' bytes.
    const size_t header = 8;
    // The floats' archive is compared from its ninth byte on, against as many bytes at the end of
    // the other.
    EXPECT_TRUE(std::equal(f.begin() + header, f.end(), o.end() - (f.size() - header)));
}

TEST(objsize, SnapsEachExtentTowardZeroToAHalf) {
    struct Case {
        float in, out;
    } cases[] = {{1.74f, 1.5f}, {2.0f, 2.0f}, {0.49f, 0.0f}, {-1.74f, -1.5f}, {3.5f, 3.5f}};
    // The row -1.74 tells the two ways of rounding apart: toward zero gives -1.5, a floor to
    // halves would give -2.0.
    for (const Case& c : cases) {
        objsize s(c.in, c.in, c.in);
        s.snapToHalf();
        EXPECT_EQ(s.getX(), c.out) << c.in;
        EXPECT_EQ(s.getY(), c.out) << c.in;
        EXPECT_EQ(s.getZ(), c.out) << c.in;
    }
}

TEST(objsize, SetsGetsAndComesBackFromAnArchive) {
    objsize s;
    EXPECT_EQ(s.getX(), 0.0f);
    // Three different values, so that two axes swapped in the archive would show.
    s.setX(640);
    s.setY(1);
    s.setZ(480);
    poCArchive out;
    out.openMemory();
    poCPersistence* p = &s;
    out.serialize(p, false);
    ASSERT_TRUE(out.close());
    poCArchive in;
    ASSERT_TRUE(in.openMemory(out.getBytes().data(), out.getBytes().size()));
    objsize* read = nullptr;
    in.serialize(read, true);
    ASSERT_TRUE(in.claim(read));
    ASSERT_TRUE(in.close()) << in.getError();
    std::unique_ptr<objsize> owned(read);
    EXPECT_EQ(read->getX(), 640.0f);
    EXPECT_EQ(read->getY(), 1.0f);
    EXPECT_EQ(read->getZ(), 480.0f);
}

} // namespace
