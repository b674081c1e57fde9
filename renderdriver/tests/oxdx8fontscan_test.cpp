// The glyph scan of font images: glyphs found column by column are their ink and one background
// column, '"' keeps both strokes, the space is 4 wide without pixels, measured cells end two
// past their last ink column, an image with too few glyphs (or none) ends the scan instead of
// circling for ever, and packing leaves glyphs that do not fit without a picture.
#include "oxdx8fontscan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// '#' ink, anything else background; every row as long as the first.
oxDX8FontMask maskOf(const std::vector<std::string>& rows) {
    const int w = rows.empty() ? 0 : int(rows[0].size());
    std::vector<uint8_t> background;
    for (const std::string& row : rows)
        for (char c : row)
            background.push_back(c == '#' ? 0 : 1);
    return oxDX8FontMask(w, int(rows.size()), background);
}

struct Rect {
    int x, y, width;
    bool found;
};

std::vector<Rect> rectsOf(const std::vector<oxDX8GlyphRect>& glyphs) {
    std::vector<Rect> out;
    for (const oxDX8GlyphRect& g : glyphs)
        out.push_back({g.x, g.y, g.width, g.found});
    return out;
}

bool operator==(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.found == b.found;
}

void PrintTo(const Rect& r, std::ostream* os) {
    *os << "{" << r.x << ", " << r.y << ", " << r.width << (r.found ? "" : ", not found") << "}";
}

// Two row bands of cell height 8 (rows 1..8 and 10..17, a background row between), glyphs
// one background column apart after an empty first column.
// clang-format off
const std::vector<std::string> kTwoBands = {
    "................",
    ".#.##.#.#.###...",
    ".#.##.#.#.###...",
    ".#.##.#.#.###...",
    ".#.##.#.#.###...",
    ".#.##.#.#.###...",
    ".#.##.#.#.###...",
    ".#.##.#.#.###...",
    ".#.##.#.#.###...",
    "................",
    "#.##............",
    "#.##............",
    "#.##............",
    "#.##............",
    "#.##............",
    "#.##............",
    "#.##............",
    "#.##............",
};
// clang-format on

TEST(DX8FontScan, GlyphsFoundByColumnAreTheirInkAndOneBackgroundColumn) {
    std::vector<oxDX8GlyphRect> glyphs;
    // From 35 on (no space, no quote): '#' 1 wide, then 2, 1, 1, 3; the next band 1 and 2.
    const int held = oxDX8ScanGlyphs(maskOf(kTwoBands), 0, 8, true, 35, 7, glyphs);
    EXPECT_EQ(held, 7);
    const std::vector<Rect> expected = {{1, 1, 2, true}, {3, 1, 3, true},  {6, 1, 2, true},
                                        {8, 1, 2, true}, {10, 1, 4, true}, {0, 10, 2, true},
                                        {2, 10, 3, true}};
    EXPECT_EQ(rectsOf(glyphs), expected);
    for (const oxDX8GlyphRect& g : glyphs)
        EXPECT_EQ(g.height, 8);
}

TEST(DX8FontScan, TheSpaceIsFourWideWithoutPixelsAndTheQuoteKeepsBothStrokes) {
    std::vector<oxDX8GlyphRect> glyphs;
    // 32 space, 33 '!' (the first stroke), 34 '"' (strokes at 3 and 5: one glyph), 35 ...
    const int held = oxDX8ScanGlyphs(maskOf(kTwoBands), 0, 8, true, 32, 4, glyphs);
    EXPECT_EQ(held, 4);
    const std::vector<Rect> expected = {
        {0, 1, 4, false}, // where the scan stands; it does not move
        {1, 1, 2, true},
        {3, 1, 5, true}, // "##" at 3..4, the gap at 5, "#" at 6, one more column
        {8, 1, 2, true},
    };
    EXPECT_EQ(rectsOf(glyphs), expected);
}

TEST(DX8FontScan, AnImageWithTooFewGlyphsEndsTheScanAndLeavesTheRestNotFound) {
    std::vector<oxDX8GlyphRect> glyphs;
    // Seven glyphs in the image; 224 asked for.
    const int held = oxDX8ScanGlyphs(maskOf(kTwoBands), 0, 8, true, 35, 224, glyphs);
    EXPECT_EQ(held, 7);
    ASSERT_EQ(glyphs.size(), 224u);
    for (size_t i = 7; i < glyphs.size(); ++i) {
        EXPECT_FALSE(glyphs[i].found) << i;
        EXPECT_EQ(glyphs[i].width, 0) << i;
    }
}

TEST(DX8FontScan, ImagesWithoutGlyphsOrOfNoSizeFindNothing) {
    std::vector<oxDX8GlyphRect> glyphs;
    const std::vector<std::string> blank(30, std::string(40, '.'));
    EXPECT_EQ(oxDX8ScanGlyphs(maskOf(blank), 0, 12, true, 33, 223, glyphs), 0);
    // The space alone needs no pixels.
    EXPECT_EQ(oxDX8ScanGlyphs(maskOf(blank), 0, 12, true, 32, 224, glyphs), 1);
    EXPECT_EQ(oxDX8ScanGlyphs(oxDX8FontMask(), 0, 12, true, 33, 10, glyphs), 0);
    EXPECT_EQ(oxDX8ScanGlyphs(maskOf(kTwoBands), 0, 0, true, 33, 10, glyphs), 0);
    // Cells of no width.
    EXPECT_EQ(oxDX8ScanGlyphs(maskOf(kTwoBands), 0, 8, false, 33, 10, glyphs), 0);
    // Shorter than one cell: nothing lies inside a band.
    EXPECT_EQ(oxDX8ScanGlyphs(maskOf({"#.#.#"}), 0, 8, true, 33, 10, glyphs), 0);
}

TEST(DX8FontScan, InkReachingTheRightEdgeEndsTheGlyphThere) {
    std::vector<oxDX8GlyphRect> glyphs;
    const std::vector<std::string> rows = {"......", ".#..##", ".#..##", "......", "#....."};
    // Cell height 2 has no gap: bands at rows 1-2 and 3-4.
    EXPECT_EQ(oxDX8ScanGlyphs(maskOf(rows), 0, 2, true, 40, 3, glyphs), 3);
    const std::vector<Rect> expected = {{1, 1, 2, true}, {4, 1, 3, true}, {0, 3, 2, true}};
    EXPECT_EQ(rectsOf(glyphs), expected);
}

TEST(DX8FontScan, CellsAreFixedOrEndTwoPastTheirLastInkColumn) {
    // Cells 4 wide and 8 high from (0, 0), a background row between bands.
    // clang-format off
    const std::vector<std::string> rows = {
        "#....#..###.....",
        "#....#..###.....",
        "#....#..###.....",
        "#....#..###.....",
        "#....#..###.....",
        "#....#..###.....",
        "#....#..###.....",
        "#....#..###.....",
        "................",
        "##..............",
        "##..............",
        "##..............",
        "##..............",
        "##..............",
        "##..............",
        "##..............",
        "##..............",
    };
    // clang-format on
    std::vector<oxDX8GlyphRect> glyphs;
    EXPECT_EQ(oxDX8ScanGlyphs(maskOf(rows), 4, 8, false, 32, 5, glyphs), 5);
    const std::vector<Rect> fixed = {
        {0, 0, 4, true}, {4, 0, 4, true}, {8, 0, 4, true}, {12, 0, 4, true}, {0, 9, 4, true}};
    EXPECT_EQ(rectsOf(glyphs), fixed);

    EXPECT_EQ(oxDX8ScanGlyphs(maskOf(rows), 4, 8, true, 32, 5, glyphs), 5);
    // Column 0 alone is never looked at: half the cell. Ink at column 1 gives 3; at column 2
    // (and beyond) 4, the cell's width.
    const std::vector<Rect> measured = {
        {0, 0, 2, true}, {4, 0, 3, true}, {8, 0, 4, true}, {12, 0, 2, true}, {0, 9, 3, true}};
    EXPECT_EQ(rectsOf(glyphs), measured);

    // A sixth cell would start over at the top: the image is used up.
    EXPECT_EQ(oxDX8ScanGlyphs(maskOf(rows), 4, 8, false, 32, 9, glyphs), 8);
    EXPECT_FALSE(glyphs[8].found);
}

TEST(DX8FontScan, PackingPutsGlyphsOneColumnApartInRowsTwoBelowACell) {
    std::vector<oxDX8GlyphRect> glyphs = {
        {0, 1, 4, 8, false}, // the space takes no room
        {1, 1, 5, 8, true},  {6, 1, 6, 8, true},  {12, 1, 7, 8, true},
        {0, 10, 3, 8, true}, {3, 10, 9, 8, true},
    };
    // 16 wide, 20 high: two rows of 10.
    const std::vector<oxDX8PackedGlyph> packed = oxDX8PackGlyphs(glyphs, 8, 16, 20);
    ASSERT_EQ(packed.size(), glyphs.size());
    EXPECT_FALSE(packed[0].packed);
    EXPECT_TRUE(packed[1].packed);
    EXPECT_EQ(packed[1].x, 0);
    EXPECT_EQ(packed[1].y, 0);
    EXPECT_EQ(packed[2].x, 6);
    EXPECT_EQ(packed[2].y, 0);
    // 13 + 7 + 1 > 16: the next row, ten below.
    EXPECT_EQ(packed[3].x, 0);
    EXPECT_EQ(packed[3].y, 10);
    EXPECT_EQ(packed[4].x, 8);
    EXPECT_EQ(packed[4].y, 10);
    // A third row would not fit in 20: no picture.
    EXPECT_FALSE(packed[5].packed);
}

} // namespace
