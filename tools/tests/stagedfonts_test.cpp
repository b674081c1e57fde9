// The font images the build staged, read back as the render driver will read them: every
// glyph rectangle its scan finds equals the rectangle the generator wrote, glyph by glyph the
// ink is one run with a background column after it, placeholders stand where no character
// reaches, and page 1 holds glyphs 128 to 255 again.
#include "fgcharmap.h"
#include "fgfontset.h"
#include "fontscan.h"
#include "tgareader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Checks each staged font image against the rectangle list stored beside it. stagedPages turns
// every font recipe into two pages, and the StagedFont fixture loads the image and list of one
// page before each parameterised test, which then only reads them. The list gives the expected
// rectangles, while the scan and the ink checks work from the image's alpha. The last test stands
// outside the fixture because it needs both pages of a recipe at once.
struct Page {
    std::string name;
    int first = 0;
    int count = 0;
    int cellHeight = 0;
};

// GoogleTest finds this by argument-dependent lookup and prints the page's name in place of the
// struct's raw bytes.
void PrintTo(const Page& p, std::ostream* os) {
    *os << p.name;
}

// Page 0 covers slots 32 to 255 (32 + 224 = 256) and page 1 slots 128 to 255. SetUp holds the
// lists to these counts.
std::vector<Page> stagedPages() {
    std::vector<Page> pages;
    for (const fgFontRecipe& recipe : fgStandardFonts()) {
        pages.push_back({recipe.page0, 32, 224, recipe.cellHeight});
        pages.push_back({recipe.page1, 128, 128, recipe.cellHeight});
    }
    return pages;
}

std::string stagedPath(const std::string& name) {
    return std::string(JX_STAGE_DIR) + "/" + JX_FONT_STAGE_DIR + "/" + name;
}

// Returns false only when the file can't be opened. Reading stops at the first line that isn't
// five integers and keeps the rows before it, so a broken list shows up as a wrong count in SetUp.
bool readRects(const std::string& path, std::vector<ScanRect>& out) {
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f)
        return false;
    char line[128];
    out.clear();
    while (std::fgets(line, sizeof line, f)) {
        if (line[0] == '#')
            continue;
        ScanRect r;
        if (std::sscanf(line, "%d %d %d %d %d", &r.slot, &r.x, &r.y, &r.width, &r.height) != 5)
            break;
        out.push_back(r);
    }
    std::fclose(f);
    return true;
}

// A glyph's inked block (the rectangle without its last column) as alpha values.
std::vector<uint8_t> block(const TestImage& image, const ScanRect& r) {
    std::vector<uint8_t> out;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width - 1; ++x)
            out.push_back(image.alpha(x, y));
    return out;
}

bool columnInked(const TestImage& image, int x, int y0, int h) {
    for (int y = y0; y < y0 + h; ++y)
        if (image.alpha(x, y) != 0)
            return true;
    return false;
}

class StagedFont : public testing::TestWithParam<Page> {
  protected:
    // A fatal failure here keeps the test body from running, so the tests may rely on a loaded
    // image and exactly count rectangles.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(readTestTga(stagedPath(GetParam().name), image, error)) << error;
        ASSERT_TRUE(readRects(stagedPath(fgRectsName(GetParam().name)), rects))
            << fgRectsName(GetParam().name);
        ASSERT_EQ(int(rects.size()), GetParam().count);
    }
    TestImage image;
    std::vector<ScanRect> rects;
};

TEST_P(StagedFont, DriversScanFindsTheWrittenRectangles) {
    const Page& p = GetParam();
    // The driver holds the image with 8 or, on most devices, 4 bits of alpha; background is
    // alpha 0 in either.
    for (int alphaShift : {0, 4})
        for (bool strict : {false, true}) {
            std::vector<ScanRect> found;
            // With a shift of 4, alpha 1 to 15 would turn into background and could split or
            // shrink a glyph; the lowest inked level, 17, still gives 1.
            const auto background = [&](int x, int y) {
                return (image.alpha(x, y) >> alphaShift) == 0;
            };
            ASSERT_TRUE(scanGlyphs(image.width, image.height, p.cellHeight, p.first, p.count,
                                   background, strict, found));
            EXPECT_EQ(found, rects) << "alpha shift " << alphaShift << (strict ? " strict" : "");
        }
}

TEST_P(StagedFont, ImageIsThirtyTwoBitWhiteWithFourBitAlphaLevels) {
    EXPECT_TRUE(image.hasAlphaBits);
    bool anyTransparent = false;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* px = image.pixel(x, y);
            ASSERT_TRUE(px[0] == 255 && px[1] == 255 && px[2] == 255);
            // A 4-bit level n is stored as n * 17, so 15 becomes 255, and shifting right by 4
            // gives n back: 17 * 9 = 153, and 153 >> 4 = 9.
            ASSERT_EQ(px[3] % 17, 0) << x << "," << y;
            anyTransparent |= px[3] == 0;
        }
    // Loaded as an image with alpha only when some pixel is not opaque.
    EXPECT_TRUE(anyTransparent);
}

TEST_P(StagedFont, EveryGlyphIsOneRunOfInkThenABackgroundColumn) {
    const Page& p = GetParam();
    for (const ScanRect& r : rects) {
        // Slot 32 has no ink, so the run checks below can't apply to it; its rectangle is fixed
        // instead.
        if (r.slot == 32) {
            EXPECT_EQ(r, (ScanRect{32, 0, 1, 4, p.cellHeight}));
            continue;
        }
        ASSERT_EQ(r.height, p.cellHeight);
        // At least one inked column plus the background column; the check at r.x + r.width - 2
        // relies on it to stay inside the rectangle.
        ASSERT_GE(r.width, 2) << r.slot;
        ASSERT_LE(r.x + r.width, image.width) << r.slot;
        ASSERT_LE(r.y + r.height, image.height) << r.slot;
        // Rows start at y = 1 with one spare line between them: for a cell height of 12 they begin
        // at 1, 14, 27.
        EXPECT_EQ((r.y - 1) % (p.cellHeight + 1), 0) << r.slot;
        int gaps = 0;
        for (int x = r.x; x < r.x + r.width - 1; ++x)
            if (!columnInked(image, x, r.y, r.height))
                ++gaps;
        // Ink in the first column and in the last but one makes the rectangle tight, so neither
        // side hides an empty column.
        EXPECT_TRUE(columnInked(image, r.x, r.y, r.height)) << r.slot;
        EXPECT_TRUE(columnInked(image, r.x + r.width - 2, r.y, r.height)) << r.slot;
        EXPECT_FALSE(columnInked(image, r.x + r.width - 1, r.y, r.height)) << r.slot;
        if (r.slot == 34)
            EXPECT_GE(gaps, 1) << "'\"' needs its two strokes apart";
        else
            EXPECT_EQ(gaps, 0) << "slot " << r.slot;
    }
}

TEST_P(StagedFont, PlaceholdersExactlyWhereNoCharacterReaches) {
    // Indexed by slot; a negative entry means no character maps to that slot.
    const auto chars = fgSlotCharacters(fgBuildCharMap());
    // The first unreached slot shows the placeholder every other one must show.
    std::vector<uint8_t> placeholder;
    for (const ScanRect& r : rects)
        if (r.slot != 32 && chars[r.slot] < 0) {
            placeholder = block(image, r);
            break;
        }
    // Without a reference block the comparisons below would prove nothing.
    ASSERT_FALSE(placeholder.empty());
    int placeholders = 0;
    for (const ScanRect& r : rects) {
        if (r.slot == 32)
            continue;
        // A slot also counts as having no glyph when a character reaches it but its code has no
        // Unicode value.
        const bool noGlyph = chars[r.slot] < 0 || fgCp1252ToUnicode(uint8_t(chars[r.slot])) == 0;
        // Works both ways: a slot without a glyph must show the placeholder, and a real glyph must
        // not look like it.
        EXPECT_EQ(block(image, r) == placeholder, noGlyph) << "slot " << r.slot;
        placeholders += noGlyph;
    }
    EXPECT_GT(placeholders, 30);
}

TEST_P(StagedFont, DriversPackingKeepsEveryGlyphAndTheTextureIsSmall) {
    const Page& p = GetParam();
    EXPECT_TRUE(packingKeepsAll(rects, image.width, image.height, p.cellHeight));
    // The smallest power of two that covers both dimensions: an image of 300 by 200 gives 512,
    // while a side of 513 would give 1024 and fail.
    int side = 1;
    while (side < image.width || side < image.height)
        side *= 2;
    EXPECT_LE(side, 512);
}

INSTANTIATE_TEST_SUITE_P(Fonts, StagedFont, testing::ValuesIn(stagedPages()),
                         [](const testing::TestParamInfo<Page>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the name is cut at its first dot. What is left must still
                             // differ between pages.
                             std::string n = info.param.name;
                             return n.substr(0, n.find('.'));
                         });

TEST(StagedFonts, PageOneHoldsGlyphs128To255OfPageZeroAgain) {
    for (const fgFontRecipe& recipe : fgStandardFonts()) {
        TestImage page0;
        TestImage page1;
        std::vector<ScanRect> rects0;
        std::vector<ScanRect> rects1;
        std::string error;
        ASSERT_TRUE(readTestTga(stagedPath(recipe.page0), page0, error)) << error;
        ASSERT_TRUE(readTestTga(stagedPath(recipe.page1), page1, error)) << error;
        ASSERT_TRUE(readRects(stagedPath(fgRectsName(recipe.page0)), rects0));
        ASSERT_TRUE(readRects(stagedPath(fgRectsName(recipe.page1)), rects1));
        // The counts are asserted first because the loop indexes both lists up to their last
        // element.
        ASSERT_EQ(rects0.size(), 224u);
        ASSERT_EQ(rects1.size(), 128u);
        for (int i = 0; i < 128; ++i) {
            // Page 0 starts at slot 32, so slot 128 is at index 96 and slot 255 at 223. The glyphs
            // may lie elsewhere on page 1, so only width and ink are compared, not x and y.
            const ScanRect& a = rects0[size_t(96 + i)];
            const ScanRect& b = rects1[size_t(i)];
            ASSERT_EQ(a.slot, 128 + i);
            ASSERT_EQ(b.slot, 128 + i);
            EXPECT_EQ(a.width, b.width) << recipe.page1 << " slot " << b.slot;
            EXPECT_EQ(block(page0, a), block(page1, b)) << recipe.page1 << " slot " << b.slot;
        }
    }
}

} // namespace
