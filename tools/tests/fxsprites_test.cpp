// The sprite family's textures: eight cells told apart by colour with transparent corners, in the
// order the sprite node steps through them, and a flame that repeats along the jet and is hot and
// opaque only toward the centre line; both staged by the build and read back.
#include "fxsprites.h"
#include "tgareader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

namespace {

int channel(const TgPicture& p, int x, int y, int c) {
    return p.at(x, y)[c];
}

} // namespace

TEST(SpriteTextures, EightCellsOfTheirOwnColourInReadingOrder) {
    const TgPicture p = fxNumberedStrip(256);
    std::set<int> colours;
    for (int cell = 0; cell < 8; ++cell) {
        const int x0 = (cell % 4) * 64, y0 = (cell / 4) * 128;
        // Left of the number, inside the disc.
        const uint8_t* c = p.at(x0 + 12, y0 + 64);
        EXPECT_EQ(c[3], 255) << cell;
        colours.insert(c[0] << 16 | c[1] << 8 | c[2]);
        EXPECT_EQ(channel(p, x0 + 1, y0 + 1, 3), 0) << "corner of cell " << cell;
        // The middle of the number's top row (all but 4 have one) is dark on the disc, and
        // in its second row only the 1 is.
        EXPECT_EQ(channel(p, x0 + 32, y0 + 40, 0) < 40, cell != 4) << cell;
        EXPECT_EQ(channel(p, x0 + 32, y0 + 52, 0) < 40, cell == 1) << cell;
    }
    EXPECT_EQ(colours.size(), 8u);
    // Cell 0 sits top left: red there, not below.
    EXPECT_GT(channel(p, 12, 64, 0), 150);
    EXPECT_LT(channel(p, 12, 64, 1), 100);
}

TEST(SpriteTextures, TheFlameRepeatsAlongTheJetAndBurnsAtTheCentreLine) {
    const int side = 128;
    const TgPicture p = fxFlame(side);
    for (int y = 0; y < side; y += 9) {
        // The first column continues the last one as any two neighbouring columns do.
        const int seam = std::abs(channel(p, 0, y, 3) - channel(p, side - 1, y, 3));
        const int inner = std::abs(channel(p, 1, y, 3) - channel(p, 0, y, 3));
        EXPECT_LE(seam, inner + 12) << y;
    }
    for (int x = 0; x < side; x += 7) {
        EXPECT_EQ(channel(p, x, 0, 3), 0) << "the outer edge is clear at " << x;
        EXPECT_EQ(channel(p, x, side - 1, 3), 255) << "the centre line is opaque at " << x;
        EXPECT_EQ(channel(p, x, side - 1, 0), 255);
    }
}

TEST(SpriteTextures, TheBuildStagesBothAsTgaWithAlpha) {
    for (const FxTexture& t : fxSpriteTextures()) {
        TestImage img;
        std::string error;
        const std::string path = std::string(JX_STAGE_DIR) + "/GfxData/Fx/oxTexture/" + t.name;
        ASSERT_TRUE(readTestTga(path, img, error)) << error;
        EXPECT_TRUE(img.hasAlphaBits) << t.name;
        EXPECT_EQ(img.rgba, t.picture.rgba) << t.name;
    }
}
