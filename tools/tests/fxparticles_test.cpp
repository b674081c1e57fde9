// The particle family's effect textures as the build stages them: sizes, the smoke strip's
// tiles (each puff inside its own tile, thinning frame by frame), the spark's hot centre, the
// splash ring, the fragment and robot shadows that are read as alpha only, and the look-at
// marker.
#include "fxtextures.h"
#include "tgareader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TestImage staged(const char* name) {
    TestImage image;
    std::string error;
    const std::string path = std::string(JX_STAGE_DIR) + "/" + fxTextureFolder() + "/" + name;
    EXPECT_TRUE(readTestTga(path, image, error)) << error;
    return image;
}

TEST(FxParticles, TheFamilyIsStagedAtItsSizes) {
    const struct {
        const char* name;
        int side;
    } files[] = {{"smoke.tga", 128},       {"spark.tga", 32},     {"splash.tga", 64},
                 {"fragshadow_a.tga", 32}, {"robshad_a.tga", 64}, {"jism.tga", 32}};
    for (const auto& f : files) {
        const TestImage image = staged(f.name);
        EXPECT_EQ(image.width, f.side) << f.name;
        EXPECT_EQ(image.height, f.side) << f.name;
        EXPECT_TRUE(image.hasAlphaBits) << f.name;
    }
}

TEST(FxParticles, EverySmokeFrameStaysInItsTileAndThinsOut) {
    const TestImage smoke = staged("smoke.tga");
    ASSERT_EQ(smoke.width, 128);
    int previousPeak = 256;
    for (int f = 0; f < 16; ++f) {
        const int ox = (f % 4) * 32, oy = (f / 4) * 32;
        for (int i = 0; i < 32; ++i) {
            // The tile's edge is clear, so that neighbouring frames never bleed in.
            EXPECT_EQ(smoke.alpha(ox + i, oy), 0) << "frame " << f;
            EXPECT_EQ(smoke.alpha(ox, oy + i), 0) << "frame " << f;
        }
        int peak = 0;
        for (int y = 12; y < 20; ++y)
            for (int x = 12; x < 20; ++x)
                peak = std::max<int>(peak, smoke.alpha(ox + x, oy + y));
        EXPECT_GT(peak, 0) << "frame " << f;
        EXPECT_LT(peak, previousPeak) << "frame " << f;
        previousPeak = peak;
    }
}

TEST(FxParticles, SparkSplashAndShadowHaveTheirShapes) {
    const TestImage spark = staged("spark.tga");
    EXPECT_GE(spark.alpha(16, 16), 230);
    EXPECT_EQ(spark.pixel(16, 16)[0], 255);
    EXPECT_GE(spark.pixel(16, 16)[1], 230) << "white-hot";
    EXPECT_GE(spark.pixel(16, 16)[2], 230) << "white-hot";
    EXPECT_LT(spark.pixel(16, 4)[2], 150) << "a yellow glow";
    EXPECT_EQ(spark.alpha(0, 0), 0);

    const TestImage splash = staged("splash.tga");
    // On the ring (0.7 of the half side out) against the centre and the corner.
    int ring = 0;
    for (int x = 52; x < 56; ++x)
        ring = std::max<int>(ring, splash.alpha(x, 32));
    EXPECT_GT(ring, 2 * splash.alpha(32, 32));
    EXPECT_EQ(splash.alpha(0, 0), 0);

    for (const char* name : {"fragshadow_a.tga", "robshad_a.tga"}) {
        const TestImage shadow = staged(name);
        const int half = shadow.width / 2;
        EXPECT_GT(shadow.alpha(half, half), 150) << name;
        EXPECT_EQ(shadow.alpha(0, 0), 0) << name;
        for (int y = 0; y < shadow.height; y += 5)
            for (int x = 0; x < shadow.width; x += 5) {
                const uint8_t* p = shadow.pixel(x, y);
                EXPECT_TRUE(p[0] == p[3] && p[1] == p[3] && p[2] == p[3])
                    << name << " alpha only: " << x << "," << y;
            }
    }
    // The robot's shadow is longer than wide.
    const TestImage robot = staged("robshad_a.tga");
    EXPECT_GT(robot.alpha(32, 6), robot.alpha(6, 32));

    // The look-at marker: an opaque face with a lighter frame.
    const TestImage marker = staged("jism.tga");
    EXPECT_EQ(marker.alpha(16, 16), 255);
    EXPECT_GT(marker.pixel(1, 16)[0], marker.pixel(16, 16)[0] + 100);
}

} // namespace
