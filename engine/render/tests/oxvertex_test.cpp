// The vertex and face records that travel between the engine and the render driver.
#include "oxvertex.h"

#include <gtest/gtest.h>

namespace {

// Checks the vertex and face records through their public accessors: starting values, memory
// layout, the two normal setters, colour conversion, equality and face flipping. Each test builds
// its own objects, so they share no state and can run in any order.
TEST(Vertex, DefaultsAreWhiteOpaqueWithAnUpwardNormal) {
    const oxCVertex v;
    EXPECT_EQ(v.getCoords(), oxCVector3d(0, 0, 0));
    EXPECT_EQ(v.getColour(), oxCColour(255, 255, 255, 255));
    EXPECT_EQ(v.getTCoords(), oxCVector2d(0, 0));
    EXPECT_EQ(v.getNormal(), oxCVector3d(0, 1, 0));
}

TEST(Vertex, FieldsLieInTheOrderTheDriverReadsThem) {
    // Position, four colour floats, texture coordinates, normal: the driver reads them in turn.
    const oxCVertex v;
    auto at = [&v](const void* field) {
        return static_cast<const char*>(field) - reinterpret_cast<const char*>(&v);
    };
    // Offsets are compared with one another, so padding or a new field between two neighbours
    // fails here. Three position floats take 12 bytes and two texture floats take 8.
    EXPECT_EQ(at(&v.red), at(&v.coords) + 12);
    EXPECT_EQ(at(&v.green), at(&v.red) + 4);
    EXPECT_EQ(at(&v.alpha), at(&v.red) + 12);
    EXPECT_EQ(at(&v.tcoords), at(&v.alpha) + 4);
    EXPECT_EQ(at(&v.normal), at(&v.tcoords) + 8);
}

TEST(Vertex, SetNormalNormalisesButKeepsAZeroVector) {
    oxCVertex v;
    // The length is 5, which gives 3/5 and 4/5. A zero vector has no direction to scale and must
    // come back unchanged, while setNormalQ stores its argument as given.
    v.setNormal(oxCVector3d(0, 3, 4));
    EXPECT_NEAR(v.getNormal().y, 0.6f, 1e-5);
    EXPECT_NEAR(v.getNormal().z, 0.8f, 1e-5);
    v.setNormal(oxCVector3d(0, 0, 0));
    EXPECT_EQ(v.getNormal(), oxCVector3d(0, 0, 0));
    v.setNormalQ(oxCVector3d(0, 3, 4));
    EXPECT_EQ(v.getNormal(), oxCVector3d(0, 3, 4));
}

TEST(Vertex, ColourTruncatesAndClampsItsChannels) {
    oxCVertex v;
    v.setXYZRGBAUV(1, 2, 3, 12.9f, -4.0f, 300.0f, 254.99f, 0.5f, 0.25f);
    // 254.99 must become 254, since rounding would give 255. Only the returned colour is
    // converted: the stored float stays 254.99, as the alpha check below shows.
    EXPECT_EQ(v.getColour(), oxCColour(12, 0, 255, 254));
    EXPECT_EQ(v.getCoords(), oxCVector3d(1, 2, 3));
    EXPECT_EQ(v.getTCoords(), oxCVector2d(0.5f, 0.25f));
    EXPECT_EQ(v.getNormal(), oxCVector3d(0, 1, 0)) << "the normal is left alone";

    v.setColour(oxCColour(1, 2, 3, 4), false);
    EXPECT_FLOAT_EQ(v.getRed(), 1.0f);
    EXPECT_FLOAT_EQ(v.getAlpha(), 254.99f) << "alpha only on request";
    v.setColour(oxCColour(1, 2, 3, 4), true);
    EXPECT_FLOAT_EQ(v.getAlpha(), 4.0f);
}

TEST(Vertex, EqualityIgnoresTheNormal) {
    oxCVertex a, b;
    a.setXYZRGBAUV(1, 2, 3, 4, 5, 6, 7, 8, 9);
    b = a;
    b.setNormal(oxCVector3d(1, 0, 0));
    EXPECT_TRUE(a == b);
    // Alpha was 7 in the copy, so this one channel decides the result.
    b.setAlpha(6);
    EXPECT_FALSE(a == b);
    b = a;
    b.setTCoords(oxCVector2d(8, 9.5f));
    EXPECT_TRUE(a != b);
}

TEST(Face, FlipSwapsTheFirstTwoIndices) {
    oxCFace f(1, 2, 3);
    f.flip();
    EXPECT_EQ(f.getVertex(0), 2);
    EXPECT_EQ(f.getVertex(1), 1);
    EXPECT_EQ(f.getVertex(2), 3);
    const oxCFace d;
    EXPECT_EQ(d.getVertex(0), 0);
    // The largest 16-bit index must not come back negative.
    f.setVertex(2, 65535);
    EXPECT_EQ(f.getVertex(2), 65535);
}

} // namespace
