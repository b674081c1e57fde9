// Laying glyphs out in a page: the driver's scan must find exactly the rectangles the layout
// reports, and its packing must keep every glyph; the TGA written holds the page.
#include "fgpage.h"
#include "fgtga.h"
#include "fontscan.h"
#include "tgareader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

// GoogleTest finds this by argument-dependent lookup, so it stands outside the unnamed namespace
// below; failed comparisons then print the slot and its rectangle.
void PrintTo(const fgRect& r, std::ostream* os) {
    *os << "{slot " << r.slot << ": " << r.x << "," << r.y << " " << r.width << "x" << r.height
        << "}";
}

namespace {

// A font whose glyph in slot s is a solid block (s % 5) + 1 columns wide with a notch, so
// neighbouring glyphs differ; '"' is two one-column marks a column apart, as the driver wants.
fgFontGlyphs blockFont(int cellHeight, int fixedWidth = 0) {
    fgFontGlyphs font;
    font.cellHeight = cellHeight;
    // Slot 32 has no ink; the scan gives it a fixed rectangle without looking at pixels.
    font.glyphs[32] = fgGlyph(0, cellHeight);
    for (int slot = 33; slot < 256; ++slot) {
        // Without a fixed width, slot 33 is 4 columns wide and slot 35 is 1.
        const int w = fixedWidth ? fixedWidth : slot % 5 + 1;
        fgGlyph g(w, cellHeight);
        // The first and last rows stay clear. The notch takes only row 2 of column 1, which keeps
        // its ink in row 1, so the scan still sees one unbroken run.
        for (int y = 1; y < cellHeight - 1; ++y)
            for (int x = 0; x < w; ++x)
                g.set(x, y, y == 2 && w > 2 && x == 1 ? 0 : 255);
        font.glyphs[slot] = g;
    }
    // Replaces the block the loop put in slot 34. The scan reads two ink runs there, so a single
    // block would make it swallow the next glyph as well. Doubling one column gives a glyph 3
    // wide, with ink in columns 0 and 2.
    fgGlyph mark(1, cellHeight);
    mark.set(0, 1, 255);
    font.glyphs[34] = fgDoubleMark(mark);
    return font;
}

std::vector<ScanRect> asScan(const std::vector<fgRect>& rects) {
    std::vector<ScanRect> out;
    for (const fgRect& r : rects)
        out.push_back({r.slot, r.x, r.y, r.width, r.height});
    return out;
}

std::vector<ScanRect> scanPage(const fgPage& page, int cellHeight, int first, int count,
                               bool strictEdge) {
    std::vector<ScanRect> found;
    const auto background = [&](int x, int y) {
        return page.alpha[size_t(y) * size_t(page.width) + size_t(x)] == 0;
    };
    // A scan that runs out of its budget fails here, but the rectangles found so far are still
    // returned for the caller's comparison.
    EXPECT_TRUE(scanGlyphs(page.width, page.height, cellHeight, first, count, background,
                           strictEdge, found));
    return found;
}

TEST(FontPage, TheDriversScanFindsEveryRectangleInRowsOneCellAndOneApart) {
    for (int width : {24, 33, 64}) {
        const fgFontGlyphs font = blockFont(8);
        fgPage page;
        ASSERT_TRUE(fgLayoutPage(font, 32, 224, width, page)) << width;
        ASSERT_EQ(page.rects.size(), 224u);
        // The scan starts at row 1 and takes a space as 4 columns, so kSpaceWidth must be 4 for
        // the comparison below to hold.
        EXPECT_EQ(page.rects[0], (fgRect{32, 0, 1, kSpaceWidth, 8}));
        for (const fgRect& r : page.rects) {
            // Cells of 8 get a one-pixel gap, so rows start at 1, 10, 19 and so on.
            EXPECT_EQ((r.y - 1) % 9, 0) << r.slot;
            EXPECT_LE(r.x + r.width, page.width) << r.slot;
        }
        for (bool strict : {false, true}) {
            // The scan numbers glyphs purely by the order it meets them, so one missed or split
            // glyph would shift all later slots.
            EXPECT_EQ(scanPage(page, 8, 32, 224, strict), asScan(page.rects))
                << "width " << width << (strict ? " strict" : "");
        }
        EXPECT_TRUE(packingKeepsAll(asScan(page.rects), page.width, page.height, 8));
    }
}

TEST(FontPage, GlyphPixelsLandInTheirRectanglesWithABackgroundColumnAfter) {
    const fgFontGlyphs font = blockFont(12);
    fgPage page;
    // Starting at 128 leaves the space out, so the ink-plus-one width below holds for every
    // rectangle.
    ASSERT_TRUE(fgLayoutPage(font, 128, 128, 64, page));
    EXPECT_EQ(page.rects[0].slot, 128);
    for (const fgRect& r : page.rects) {
        const fgGlyph& g = font.glyphs[r.slot];
        ASSERT_EQ(r.width, g.width + 1);
        for (int y = 0; y < r.height; ++y) {
            for (int x = 0; x < g.width; ++x)
                ASSERT_EQ(page.alpha[size_t(r.y + y) * 64 + size_t(r.x + x)], g.at(x, y));
            ASSERT_EQ(page.alpha[size_t(r.y + y) * 64 + size_t(r.x + g.width)], 0);
        }
    }
}

TEST(FontPage, HeightGrowsUntilTheDriversPackingKeepsEveryGlyph) {
    // Two 10-column glyphs a row both in the page (1 + 11 + 11 <= 32) and in the packing
    // (12 + 12 <= 32), but packing rows are one pixel taller, so rows of 9 would lose glyphs.
    const fgFontGlyphs font = blockFont(8, 10);
    fgPage page;
    ASSERT_TRUE(fgLayoutPage(font, 32, 224, 32, page));
    // The first row also takes the narrow '"': 3 glyphs, then 220 more two a row.
    const int rows = 1 + 220 / 2;
    // The packing skips the space, which leaves 223 glyphs: slots 33, 34 and 35 take 12 + 5 + 12 =
    // 29 columns of the first row, and the other 220 fill 110 rows. With 10 pixels a row, 111 rows
    // need 1110.
    EXPECT_EQ(page.height, rows * 10);
    EXPECT_TRUE(packingKeepsAll(asScan(page.rects), page.width, page.height, 8));
    // At a height of 999 the packing row starting at 990 would end at 1000, so its glyphs no
    // longer fit.
    EXPECT_FALSE(packingKeepsAll(asScan(page.rects), page.width, rows * 9, 8));
    EXPECT_EQ(scanPage(page, 8, 32, 224, false), asScan(page.rects));
}

TEST(FontPage, RefusesWhatCannotBeLaidOutAndPicksTheSmallestTexture) {
    const fgFontGlyphs font = blockFont(16, 30);
    fgPage page;
    EXPECT_FALSE(fgLayoutPage(font, 32, 224, 31, page)); // 30 ink + background + column 0
    EXPECT_TRUE(fgLayoutPage(font, 32, 224, 32, page));
    // Slots 128 to 256 would run one past the last slot, 255.
    EXPECT_FALSE(fgLayoutPage(font, 128, 129, 64, page));
    // Pages may not begin below the space, slot 32.
    EXPECT_FALSE(fgLayoutPage(font, 31, 10, 64, page));
    fgPage best;
    ASSERT_TRUE(fgLayoutBestPage(font, 32, 224, best));
    const int side = fgTextureSide(best.width, best.height);
    // Widths the layout refuses are no competition and are passed over.
    for (int width = 64; width <= 1024; width *= 2) {
        fgPage other;
        if (fgLayoutPage(font, 32, 224, width, other)) {
            EXPECT_LE(side, fgTextureSide(other.width, other.height)) << width;
        }
    }
    // The side is a power of two that holds the larger dimension, so one row over 256 doubles it.
    EXPECT_EQ(fgTextureSide(256, 257), 512);
    EXPECT_EQ(fgTextureSide(100, 64), 128);
}

TEST(FontPage, TgaAndRectanglesWrittenAreReadBack) {
    const fgFontGlyphs font = blockFont(8);
    fgPage page;
    ASSERT_TRUE(fgLayoutPage(font, 32, 224, 64, page));
    const char* home = std::getenv("JX_HOME");
    const std::string dir = home ? home : ".";
    std::string error;
    const auto rgba = fgPageRgba(page);
    ASSERT_TRUE(fgWriteTga(dir + "/page.tga", page.width, page.height, rgba.data(), error))
        << error;
    TestImage image;
    ASSERT_TRUE(readTestTga(dir + "/page.tga", image, error)) << error;
    EXPECT_TRUE(image.hasAlphaBits);
    ASSERT_EQ(image.width, page.width);
    ASSERT_EQ(image.height, page.height);
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            const uint8_t* p = image.pixel(x, y);
            ASSERT_EQ(p[3], page.alpha[size_t(y) * size_t(page.width) + size_t(x)]);
            // Coverage travels in alpha alone; the colour is white even where the page is
            // background.
            ASSERT_TRUE(p[0] == 255 && p[1] == 255 && p[2] == 255) << x << "," << y;
        }

    ASSERT_TRUE(fgWriteRects(dir + "/page.rects", "page.tga", page, error)) << error;
    FILE* f = std::fopen((dir + "/page.rects").c_str(), "r");
    ASSERT_NE(f, nullptr);
    char line[128];
    // The heading has to be read first, since the number format below would stop at its first
    // character.
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "# page.tga: slot x y width height\n");
    std::vector<fgRect> back;
    fgRect r;
    // Anything short of five numbers, the end of the file included, ends the loop, so a truncated
    // line shows up as a missing rectangle.
    while (std::fscanf(f, "%d %d %d %d %d", &r.slot, &r.x, &r.y, &r.width, &r.height) == 5)
        back.push_back(r);
    std::fclose(f);
    EXPECT_EQ(back, page.rects);

    EXPECT_FALSE(
        fgWriteTga(dir + "/no/such/dir/x.tga", page.width, page.height, rgba.data(), error));
    // An empty image is refused even though the folder and the pixel data are usable.
    EXPECT_FALSE(fgWriteTga(dir + "/empty.tga", 0, 5, rgba.data(), error));
}

} // namespace
