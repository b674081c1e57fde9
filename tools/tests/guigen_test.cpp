// The GUI bitmap archives: one record per entry of each set in table order, every record a TGA
// that stb_image decodes to the picture drawn for it, the keyed cursors on black, the staged
// archives the same bytes. The shared GUI textures: each staged as drawn, every piece the
// interface cuts from them drawn at its texels.
#include "ggbitmaps.h"
#include "ggpictures.h"
#include "ggtextures.h"
#include "shell/bitmapsets.h"

#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_TGA
#include <stb/stb_image.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

namespace {

// The records of an archive.
std::vector<std::vector<uint8_t>> records(const std::vector<uint8_t>& archive) {
    std::vector<std::vector<uint8_t>> out;
    size_t at = 0;
    while (at + 4 <= archive.size()) {
        uint32_t length = 0;
        std::memcpy(&length, archive.data() + at, 4);
        at += 4;
        EXPECT_LE(at + length, archive.size());
        out.emplace_back(archive.begin() + long(at), archive.begin() + long(at + length));
        at += length;
    }
    EXPECT_EQ(at, archive.size());
    return out;
}

TEST(guigen, EveryRecordOfEverySetDecodesToItsPicture) {
    const size_t expected[] = {100, 2, 1};
    for (int set = 0; set < 3; ++set) {
        const auto recs = records(ggArchive(set));
        ASSERT_EQ(recs.size(), expected[set]) << set;
        const bitmapEntry* e = bitmapSetTable(set);
        for (size_t i = 0; i < recs.size(); ++i, ++e) {
            int w = 0, h = 0, channels = 0;
            stbi_uc* pixels =
                stbi_load_from_memory(recs[i].data(), int(recs[i].size()), &w, &h, &channels, 4);
            ASSERT_NE(pixels, nullptr) << e->file << ": " << stbi_failure_reason();
            const ggPicture p = ggDrawBitmap(e->file);
            EXPECT_EQ(w, p.width) << e->file;
            EXPECT_EQ(h, p.height) << e->file;
            EXPECT_EQ(std::memcmp(pixels, p.rgba.data(), p.rgba.size()), 0) << e->file;
            if (e->colourKeyMode) {
                // Keyed pictures stand on black, which the key takes away.
                EXPECT_EQ(pixels[0] | pixels[1] | pixels[2], 0) << e->file;
            }
            stbi_image_free(pixels);
        }
    }
}

TEST(guigen, CursorFramesDifferFromFrameToFrameAndFamilyToFamily) {
    // Pictures as strings of bytes: g++ -O3 takes a set of byte vectors' comparison for an
    // overread.
    std::set<std::string> seen;
    for (const bitmapEntry* e = kBitmapSet0; e->file; ++e) {
        const std::vector<uint8_t> rgba = ggDrawBitmap(e->file).rgba;
        seen.emplace(rgba.begin(), rgba.end());
    }
    // "normal.tga" and "cursor.tga" are the one pointer; everything else has its own picture.
    EXPECT_GE(seen.size(), 96u);
}

TEST(guigen, TheStagedArchivesAreTheGeneratedOnes) {
    for (int set = 0; set < 3; ++set) {
        std::ifstream in(std::string(JX_STAGE_DIR) + "/" + ggArchiveFolder() + "/" +
                             bitmapSetArchive(set),
                         std::ios::binary);
        ASSERT_TRUE(in) << bitmapSetArchive(set);
        const std::vector<uint8_t> staged((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
        EXPECT_EQ(staged, ggArchive(set)) << bitmapSetArchive(set);
    }
}

// The loading and splash pictures: every one staged as drawn, full screen; the two variants of a
// terrain's loading picture differ, and so do the terrains.
TEST(guigen, TheLoadingAndSplashPicturesAreStagedFullScreenAndDiffer) {
    const std::vector<std::string>& files = ggPictureFiles();
    EXPECT_EQ(files.size(), 23u);
    std::set<std::string> distinct;
    for (const std::string& file : files) {
        const std::string path = std::string(JX_STAGE_DIR) + "/" + ggArchiveFolder() + "/" + file;
        int width = 0, height = 0, channels = 0;
        stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
        ASSERT_NE(pixels, nullptr) << path;
        const ggPicture drawn = ggDrawPicture(file);
        EXPECT_EQ(width, 640) << file;
        EXPECT_EQ(height, 480) << file;
        EXPECT_EQ(drawn.width, width) << file;
        EXPECT_TRUE(std::equal(drawn.rgba.begin(), drawn.rgba.end(), pixels)) << file;
        distinct.emplace(drawn.rgba.begin(), drawn.rgba.end());
        stbi_image_free(pixels);
    }
    EXPECT_EQ(distinct.size(), files.size());
    EXPECT_TRUE(ggDrawPicture("load_xyz_a.tga").rgba.empty());
}

// The staged shared GUI textures, decoded as the game decodes a TGA.
struct Decoded {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    uint8_t alpha(int x, int y) const {
        return rgba[(size_t(y) * size_t(width) + size_t(x)) * 4 + 3];
    }
};

Decoded stagedTexture(const char* file) {
    Decoded d;
    const std::string path = std::string(JX_STAGE_DIR) + "/" + ggTextureFolder() + "/" + file;
    int channels = 0;
    stbi_uc* pixels = stbi_load(path.c_str(), &d.width, &d.height, &channels, 4);
    EXPECT_NE(pixels, nullptr) << path;
    if (pixels) {
        d.rgba.assign(pixels, pixels + size_t(d.width) * size_t(d.height) * 4);
        stbi_image_free(pixels);
    }
    return d;
}

TEST(guigen, EveryStagedTextureIsItsPictureOnAPowerOfTwoSquare) {
    const char* const files[] = {"blastm.tga",       "craterl.tga",     "cOverlay.tga",
                                 "panel.tga",        "panelrepeat.tga", "buildbase.tga",
                                 "panel_01.tga",     "mmpause.tga",     "panelsliders.tga",
                                 "panelrepeata.tga", "compass.tga",     "compass_01.tga"};
    ASSERT_EQ(ggTextures().size(), std::size(files));
    for (size_t i = 0; i < std::size(files); ++i) {
        EXPECT_STREQ(ggTextures()[i].file, files[i]);
        const Decoded d = stagedTexture(files[i]);
        const ggPicture p = ggDrawTexture(files[i]);
        EXPECT_EQ(d.width, d.height) << files[i];
        EXPECT_EQ(d.width & (d.width - 1), 0) << files[i];
        EXPECT_EQ(d.width, p.width) << files[i];
        EXPECT_EQ(d.rgba, p.rgba) << files[i];
    }
    EXPECT_TRUE(ggDrawTexture("nothing.tga").rgba.empty());
}

TEST(guigen, TheInterfacePiecesAreDrawnAtTheirTexelsAndNothingBetweenThem) {
    // The texel rectangles the widgets and menus cut from the textures (right and bottom
    // excluded).
    const struct {
        const char* file;
        int left, top, right, bottom;
    } pieces[] = {
        // The title strip's buttons and image, the close toggle, the objective marks, the frame
        // of a framed panel (8-texel corners of a 32-texel frame).
        {"panel.tga", 96, 0, 112, 16},
        {"panel.tga", 96, 32, 112, 48},
        {"panel.tga", 96, 16, 112, 32},
        {"panel.tga", 112, 16, 128, 32},
        {"panel.tga", 48, 0, 64, 16},
        {"panel.tga", 32, 96, 48, 112},
        {"panel.tga", 80, 112, 96, 128},
        {"panel.tga", 96, 112, 112, 128},
        {"panel.tga", 48, 48, 80, 80},
        // The minimap panel's switches and near buttons, both states side by side.
        {"panel.tga", 96, 64, 128, 112},
        {"panel.tga", 0, 0, 32, 128},
        // The border of in-game menus, the arrows, the drop-down arrow, the slider pieces.
        {"panel_01.tga", 112, 80, 120, 88},
        {"panel_01.tga", 0, 129, 112, 136},
        {"panel_01.tga", 192, 0, 200, 112},
        {"panel_01.tga", 112, 88, 120, 96},
        {"panel_01.tga", 200, 0, 208, 112},
        {"panel_01.tga", 121, 80, 128, 88},
        {"panel_01.tga", 0, 136, 112, 144},
        {"panel_01.tga", 121, 88, 128, 96},
        {"panel_01.tga", 145, 36, 158, 42},
        {"panel_01.tga", 145, 53, 158, 59},
        {"panel_01.tga", 144, 64, 160, 80},
        {"panel_01.tga", 112, 0, 128, 63},
        {"panel_01.tga", 128, 32, 144, 64},
        {"panel_01.tga", 128, 0, 192, 16},
        {"panel_01.tga", 128, 16, 166, 32},
        // The command panel's item frames.
        {"panel_01.tga", 0, 0, 32, 32},
        {"panel_01.tga", 0, 32, 32, 64},
        {"panel_01.tga", 0, 64, 32, 96},
        {"panel_01.tga", 0, 96, 32, 128},
        {"panel_01.tga", 0, 144, 32, 240},
        // The minimised minimap panel.
        {"panel_01.tga", 64, 64, 96, 96},
        // The off box of check boxes and toggles, the unit panel's charge and health signs, the
        // message log's statistics and the build timer.
        {"panel.tga", 64, 112, 80, 128},
        {"panel.tga", 112, 112, 128, 120},
        {"panel_01.tga", 208, 96, 256, 144},
        // The panels' fills and the pause menu's backdrop, whole.
        {"panelrepeat.tga", 0, 0, 64, 64},
        {"panelrepeata.tga", 0, 0, 64, 64},
        {"mmpause.tga", 0, 0, 256, 256},
    };
    for (const auto& p : pieces) {
        const Decoded d = stagedTexture(p.file);
        ASSERT_GE(d.width, p.right) << p.file;
        ASSERT_GE(d.height, p.bottom) << p.file;
        int clear = 0;
        for (int y = p.top; y < p.bottom; ++y)
            for (int x = p.left; x < p.right; ++x)
                clear += d.alpha(x, y) == 0;
        EXPECT_EQ(clear, 0) << p.file << " (" << p.left << ", " << p.top << ")";
    }
    // Texels just beside pieces stay clear: the border's corners leave column 120 between them,
    // its edges start below row 128, the title image ends before the frame of the buttons, the
    // near buttons and the panel frame leave the columns between them, the minimised minimap
    // panel stands alone.
    const struct {
        const char* file;
        int x, y;
    } gaps[] = {{"panel_01.tga", 120, 84}, {"panel_01.tga", 50, 128}, {"panel_01.tga", 208, 50},
                {"panel_01.tga", 50, 144}, {"panel.tga", 64, 8},      {"panel.tga", 40, 40},
                {"panel.tga", 40, 120},    {"panel.tga", 32, 8},      {"panel.tga", 44, 60},
                {"panel_01.tga", 63, 80},  {"panel_01.tga", 80, 96}};
    for (const auto& g : gaps) {
        const Decoded d = stagedTexture(g.file);
        EXPECT_EQ(d.alpha(g.x, g.y), 0) << g.file << " (" << g.x << ", " << g.y << ")";
    }
    // The minimap draws its overlay over a clear sheet.
    const Decoded overlay = stagedTexture("cOverlay.tga");
    for (int y = 0; y < overlay.height; ++y)
        for (int x = 0; x < overlay.width; ++x)
            ASSERT_EQ(overlay.alpha(x, y), 0) << "cOverlay.tga (" << x << ", " << y << ")";
}

TEST(guigen, TheCompassIsARingOnAClearSheetAndItsNeedlePointsNorthFromTheCentre) {
    const Decoded rose = stagedTexture("compass.tga");
    ASSERT_EQ(rose.width, 128);
    // Clear outside the ring (the corners), solid on the ring and over the face.
    for (auto [x, y] : {std::pair{0, 0}, {127, 0}, {0, 127}, {127, 127}, {10, 10}})
        EXPECT_EQ(rose.alpha(x, y), 0) << x << "," << y;
    for (auto [x, y] : {std::pair{64, 4}, {124, 64}, {64, 124}, {4, 64}, {64, 64}, {40, 80}})
        EXPECT_GT(rose.alpha(x, y), 0) << x << "," << y;
    const Decoded needle = stagedTexture("compass_01.tga");
    ASSERT_EQ(needle.width, 64);
    const auto rgb = [&](int x, int y) {
        const size_t i = (size_t(y) * size_t(needle.width) + size_t(x)) * 4;
        return std::vector<uint8_t>(needle.rgba.begin() + long(i),
                                    needle.rgba.begin() + long(i) + 3);
    };
    // Along the vertical through the centre, clear at the ends; beside it clear.
    EXPECT_GT(needle.alpha(31, 10), 0);
    EXPECT_GT(needle.alpha(31, 52), 0);
    EXPECT_EQ(needle.alpha(31, 0), 0);
    EXPECT_EQ(needle.alpha(31, 63), 0);
    EXPECT_EQ(needle.alpha(10, 31), 0);
    EXPECT_EQ(needle.alpha(52, 31), 0);
    // The north half differs from the south half, so the turn can be read.
    EXPECT_NE(rgb(31, 12), rgb(31, 50));
}

TEST(guigen, EachMinimapButtonShowsItsStateAndItsOwnSign) {
    // On (lit) at the left box, off at the right; every sign differs from the others.
    const Decoded d = stagedTexture("panel.tga");
    const auto box = [&](int left, int top) {
        std::vector<uint8_t> texels;
        for (int y = top; y < top + 16; ++y)
            for (int x = left; x < left + 16; ++x)
                for (int k = 0; k < 4; ++k)
                    texels.push_back(d.rgba[(size_t(y) * size_t(d.width) + size_t(x)) * 4 + k]);
        return texels;
    };
    std::vector<std::vector<uint8_t>> ons;
    const struct {
        int left, top;
    } buttons[] = {{96, 96}, {96, 64}, {96, 80}, {0, 0},  {0, 16}, {0, 32},
                   {0, 48},  {0, 64},  {0, 80},  {0, 96}, {0, 112}};
    for (const auto& b : buttons) {
        const std::vector<uint8_t> on = box(b.left, b.top);
        EXPECT_NE(on, box(b.left + 16, b.top)) << b.left << ", " << b.top;
        for (const auto& other : ons)
            EXPECT_NE(on, other) << b.left << ", " << b.top;
        ons.push_back(on);
    }
}

TEST(guigen, TheBuildingSiteDecalIsClearAtItsEdgeAndTranslucentInsideItsFrame) {
    const Decoded d = stagedTexture("buildbase.tga");
    ASSERT_EQ(d.width, 64);
    // The outermost texels are clear, so that the clamped decal ends sharply.
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(d.alpha(i, 0), 0) << i;
        EXPECT_EQ(d.alpha(i, 63), 0) << i;
        EXPECT_EQ(d.alpha(0, i), 0) << i;
        EXPECT_EQ(d.alpha(63, i), 0) << i;
    }
    // The frame is nearly opaque, the ground inside it lets the terrain show through.
    EXPECT_GE(d.alpha(1, 32), 200);
    EXPECT_GE(d.alpha(32, 62), 200);
    EXPECT_GT(d.alpha(30, 30), 0);
    EXPECT_LT(d.alpha(30, 30), 128);
}

TEST(guigen, TheGroundMarksAreDarkDiscsThatFadeToClearBeforeTheirSquaresEdge) {
    for (const char* file : {"blastm.tga", "craterl.tga"}) {
        const Decoded d = stagedTexture(file);
        ASSERT_EQ(d.width, 64) << file;
        // Clear along the whole edge and in the corners: a decal must not show its square.
        for (int i = 0; i < 64; ++i) {
            EXPECT_EQ(d.alpha(i, 0), 0) << file << " " << i;
            EXPECT_EQ(d.alpha(i, 63), 0) << file << " " << i;
            EXPECT_EQ(d.alpha(0, i), 0) << file << " " << i;
            EXPECT_EQ(d.alpha(63, i), 0) << file << " " << i;
        }
        EXPECT_EQ(d.alpha(8, 8), 0) << file;
        // Dark and nearly opaque in the middle, thinner towards the edge.
        const uint8_t* centre = &d.rgba[(size_t(32) * 64 + 32) * 4];
        EXPECT_LT(centre[0], 60) << file;
        EXPECT_GE(centre[3], 150) << file;
        EXPECT_LT(d.alpha(32, 3), centre[3] / 2) << file;
    }
    // The crater's rim is lighter than its pit; the scorch has no rim.
    const auto red = [](const Decoded& d, int x, int y) {
        return int(d.rgba[(size_t(y) * 64 + size_t(x)) * 4]);
    };
    const Decoded crater = stagedTexture("craterl.tga");
    const Decoded scorch = stagedTexture("blastm.tga");
    const int rimX = 32 + int(0.62f * 31.0f);
    EXPECT_GT(red(crater, rimX, 32), red(crater, 32, 32) + 40);
    EXPECT_LT(red(scorch, rimX, 32), red(scorch, 32, 32) + 40);
}

} // namespace
