// The terrain generator: the terrain it makes (every terrain type, a basin flooded below the
// water level and no dry land under water, blends of the second layer, the surround at the
// border), how its points become the height and colour images, the textures and the cursor
// atlas, and the files the build staged, read back with the tests' own TGA reader.
#include "tgareader.h"
#include "tgpicture.h"
#include "tgscript.h"
#include "tgstage.h"
#include "tgterrain.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Checks the generator in two stages: first what it builds in memory, then the files staged under
// JX_STAGE_DIR, which must exist before the tests run. Most tests share one terrain of 128 cells,
// built on first use; the preview test makes its own smaller one. The point arrays are checked
// first for their own rules, then against the images made from them, and the staged height image
// is compared byte for byte with a freshly made one.
std::string stagedPath(const std::string& relative) {
    return std::string(JX_STAGE_DIR) + "/" + relative;
}

// Built at the first call and kept for the whole run. It is handed out as const so that no test
// can change what another one sees.
const TgTerrain& terrain() {
    static const TgTerrain t = tgMakeTerrain(128);
    return t;
}

} // namespace

TEST(TerrainGenerator, TheTerrainHasEveryTypeABasinAndBlends) {
    const TgTerrain& t = terrain();
    // 128 cells in a row have 129 corner points, so both loops below run to 128 inclusive. The
    // assertion stops the test before a wrong size could lead to reads past the end.
    ASSERT_EQ(t.heights.size(), 129u * 129u);
    int types[5] = {};
    int water = 0;
    std::set<int> blends;
    for (int z = 0; z <= 128; ++z) {
        for (int x = 0; x <= 128; ++x) {
            const size_t i = t.index(x, z);
            // Must stay an assertion ahead of the tally: a type of 5 or more would write past the
            // end of the array.
            ASSERT_LT(t.types[i], 5);
            ++types[t.types[i]];
            ASSERT_GE(t.heights[i], 0);
            ASSERT_LE(t.heights[i], 1023);
            // The top byte of a colour is the weight of the second layer; the set collects the
            // distinct weights.
            blends.insert(int(t.colours[i] >> 24));
            if (t.water[i]) {
                ++water;
                EXPECT_EQ(t.types[i], TgTerrain::SAND);
            }
            // The border is four points wide on each side: 0 to 3 and 125 to 128. Comparing the
            // two conditions for equality also fails if the surround type turns up inside the
            // land.
            const bool border = x < 4 || z < 4 || x > 124 || z > 124;
            EXPECT_EQ(t.types[i] == TgTerrain::SURROUND, border) << x << "," << z;
        }
    }
    for (int k = 0; k < 5; ++k)
        EXPECT_GT(types[k], 0) << "type " << k;
    EXPECT_GT(water, 200);
    EXPECT_TRUE(t.water[t.index(36, 88)]);
    // The set is ordered, so its first element is the smallest weight found.
    EXPECT_EQ(*blends.begin(), 8) << "every point keeps a little of the second layer";
    EXPECT_TRUE(blends.count(255));
    EXPECT_GT(blends.size(), 20u) << "blends in between";
    // A reflective map draws its land only above the water plane: every cell that dips below
    // the water level is a water cell (all four corners flagged), or it would show a hole.
    for (int z = 0; z < 128; ++z)
        for (int x = 0; x < 128; ++x) {
            // One low corner is enough to make a cell dip, but all four must be flagged for it to
            // be wet, hence the opposite starting values.
            bool dips = false, wet = true;
            for (int j = 0; j < 2; ++j)
                for (int k = 0; k < 2; ++k) {
                    dips = dips || t.heights[t.index(x + k, z + j)] < t.waterLevel;
                    wet = wet && t.water[t.index(x + k, z + j)];
                }
            // Reads as "if it dips, it is wet": a cell with one corner below the level and one
            // unflagged corner fails.
            EXPECT_TRUE(wet || !dips) << "dry land below the water in cell " << x << "," << z;
        }
    // The flood is the basin's: every water point's neighbours are water or at the level.
    for (int z = 1; z < 128; ++z)
        for (int x = 1; x < 128; ++x)
            if (t.water[t.index(x, z)])
                for (const auto& [dx, dz] :
                     {std::pair(1, 0), std::pair(-1, 0), std::pair(0, 1), std::pair(0, -1)}) {
                    // The loops leave out the outermost points, so a step of one in either
                    // direction stays within 0 to 128.
                    const size_t j = t.index(x + dx, z + dz);
                    EXPECT_TRUE(t.water[j] || t.heights[j] >= t.waterLevel);
                }
}

TEST(TerrainGenerator, PointsBecomeTheImagesPixels) {
    const TgTerrain& t = terrain();
    const TgPicture height = t.heightImage();
    const TgPicture colour = t.colourImage();
    ASSERT_EQ(height.width, 129);
    ASSERT_EQ(colour.height, 129);
    // The samples include a known water point, a corner and a point in the last column, where a
    // mix-up of cell and point counts would show.
    for (const auto& [x, z] : {std::pair(36, 88), std::pair(96, 36), std::pair(0, 0),
                               std::pair(128, 5), std::pair(60, 70)}) {
        const size_t i = t.index(x, z);
        const uint8_t* h = height.at(x, z);
        // The height is split over two channels, low byte in red and high byte in blue: 700 is
        // stored as 188 and 2, since 2 * 256 + 188 = 700.
        EXPECT_EQ(h[0] | h[2] << 8, t.heights[i]);
        EXPECT_EQ(h[1], t.types[i]);
        EXPECT_EQ(h[3], t.water[i] ? 255 : 0);
        const uint8_t* c = colour.at(x, z);
        // Repacks the pixel with alpha on top, then red, green and blue, so the blend weight
        // travels in the alpha channel.
        EXPECT_EQ(uint32_t(c[3]) << 24 | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2],
                  t.colours[i]);
    }
}

TEST(TerrainGenerator, TexturesAndTheCursorAtlas) {
    for (TgPicture p : {tgGrassTexture(64), tgRockTexture(64), tgWaterTexture(64, true)}) {
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                ASSERT_EQ(p.at(x, y)[3], 255);
    }
    const TgPicture water = tgWaterTexture(64, false);
    EXPECT_LT(water.at(5, 5)[3], 255) << "the reflection shows through";
    const TgPicture crater = tgCraterTexture(64);
    for (int k = 0; k < 64; ++k) {
        EXPECT_EQ(crater.at(k, 0)[3], 0);
        EXPECT_EQ(crater.at(0, k)[3], 0);
        EXPECT_EQ(crater.at(63, k)[3], 0);
    }
    EXPECT_GT(crater.at(32, 32)[3], 200);

    // Sixteen cursors, each different, each with ink and a transparent background.
    const TgPicture atlas = tgCursorAtlas(128);
    // Holds each cursor's raw bytes; identical cursors would collapse into one entry and leave
    // fewer than 16.
    std::set<std::string> cells;
    for (int i = 0; i < 16; ++i) {
        std::vector<uint8_t> cell;
        int ink = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                // The atlas is a grid of four by four cells of 32 pixels: cursor 6 is in column 2,
                // row 1, and starts at (64, 32).
                const uint8_t* p = atlas.at((i % 4) * 32 + x, (i / 4) * 32 + y);
                cell.insert(cell.end(), p, p + 4);
                // Only fully opaque pixels count as ink, and they must stay under half of the
                // cell's 1024.
                ink += p[3] == 255;
            }
        }
        EXPECT_GT(ink, 50) << i;
        EXPECT_LT(ink, 32 * 32 / 2) << i;
        cells.emplace(cell.begin(), cell.end());
    }
    EXPECT_EQ(cells.size(), 16u);
}

TEST(TerrainGenerator, TheScriptNamesTheTexturesAndTheDecal) {
    const std::string s =
        tgMapScript(terrain(), {{"a", "a.tga"}, {"b", "b.tga"}, {"c", "c.tga"}, {"d", "d.tga"}},
                    {{"d", 10.0, 20.0, 2.0, 0.5}});
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // script's opening.
    EXPECT_EQ(s.rfind("scene (\n", 0), 0u);
    // The expected origin (8, 18) is the decal's 10 and 20, each less its 2.0.
    for (const char* line : {"\ttexture (\n\t\tname(\"d\")\n\t\tfile(\"d.tga\")\n",
                             "\tsize(128,120,120)\n", "\twater(70)\n", "\ttexture(2,\"c\")\n",
                             "\t\t\torigin(8.0000000000,0.0000000000,"
                             "18.0000000000)\n",
                             "\t\t\ttexture(\"d\")\n"})
        EXPECT_NE(s.find(line), std::string::npos) << line;
    // Layers are numbered from 0, so "c" is layer 2; "d" is there for the decal and must not
    // become layer 3.
    EXPECT_EQ(s.find("texture(3,"), std::string::npos) << "only the three layers of the land";
}

TEST(TerrainGenerator, TheStagedFilesAreTheGeneratorsAndLowerCase) {
    for (const std::string& f : tgStagedFiles()) {
        EXPECT_TRUE(std::filesystem::exists(stagedPath(f))) << f;
        // Only the file name is held to lower case; directories such as WorldData contain
        // capitals.
        const std::string name = std::filesystem::path(f).filename().string();
        for (char c : name)
            EXPECT_FALSE(c >= 'A' && c <= 'Z') << f;
    }
    TestImage height;
    std::string error;
    ASSERT_TRUE(readTestTga(stagedPath("WorldData/User/current/level01.oxh"), height, error))
        << error;
    const TgPicture made = terrain().heightImage();
    ASSERT_EQ(height.width, made.width);
    // Holds only while staging uses the same 128 cells as the shared terrain and the generator
    // gives the same result on every run.
    EXPECT_EQ(height.rgba, made.rgba) << "pixel (x, y) is point (x, z = y)";
    TestImage atlas;
    ASSERT_TRUE(readTestTga(stagedPath("GfxData/Common/oxTexture/fennelcursors.tga"), atlas, error))
        << error;
    EXPECT_EQ(atlas.width, 128);
    EXPECT_EQ(atlas.height, 128);
    // Each level's preview beside its level: a power-of-two square of the terrain from above.
    for (const char* preview :
         {"WorldData/User/demo02.qlv.tga", "WorldData/demo/Campain/demo02.qlv.tga"}) {
        TestImage p;
        ASSERT_TRUE(readTestTga(stagedPath(preview), p, error)) << preview << ": " << error;
        EXPECT_EQ(p.width, p.height) << preview;
        EXPECT_TRUE(p.width == 64 || p.width == 128) << preview;
    }
}

TEST(TerrainGenerator, ThePreviewShowsWaterBlueAndLandShadedByHeight) {
    // With 64 cells and 64 pixels, pixel (x, z) is compared with point (x, z) directly; the
    // terrain's 65th row and column are not looked at.
    const TgTerrain t = tgMakeTerrain(64);
    const TgPicture p = tgPreview(t, 64);
    ASSERT_EQ(p.width, 64);
    int waterChecked = 0, landChecked = 0;
    for (int z = 0; z < 64; ++z)
        for (int x = 0; x < 64; ++x) {
            const uint8_t* px = p.at(x, z);
            if (t.water[t.index(x, z)]) {
                EXPECT_GE(px[2], 140) << x << "," << z;
                ++waterChecked;
            } else {
                const uint32_t c = t.colours[t.index(x, z)];
                // Shading may darken the land but never brighten it, so the point's own red is the
                // upper limit. The mask drops the blend weight above it.
                EXPECT_LE(px[0], (c >> 16) & 0xFF) << x << "," << z;
                ++landChecked;
            }
        }
    // Without these counts the test would pass on a terrain that is all land or all water, with
    // one branch never run.
    EXPECT_GT(waterChecked, 0);
    EXPECT_GT(landChecked, 0);
}
