// Glyph shaping for the font format: ink runs, joining split shapes, the double quote and the
// placeholder box; and the coverage levels that survive a four-bit alpha.
#include "fgglyph.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A glyph drawn as text rows: '#' full ink, '+' faint ink, '.' background.
fgGlyph glyphOf(const std::vector<std::string>& rows) {
    fgGlyph g(int(rows[0].size()), int(rows.size()));
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            g.set(x, y, rows[y][x] == '#' ? 255 : rows[y][x] == '+' ? 34 : 0);
    return g;
}

using Runs = std::vector<std::pair<int, int>>;

TEST(FontGlyph, QuantisedCoverageIsAFourBitLevelThatFourBitsKeep) {
    for (int c = 0; c < 256; ++c) {
        const int q = fgQuantiseAlpha(uint8_t(c));
        EXPECT_EQ(q % 17, 0) << c;
        EXPECT_EQ((q >> 4) * 17, q) << c; // stored in four bits and widened back: unchanged
        EXPECT_LE(std::abs(q - c), 8) << c;
    }
    EXPECT_EQ(fgQuantiseAlpha(0), 0);
    EXPECT_EQ(fgQuantiseAlpha(8), 0);
    EXPECT_EQ(fgQuantiseAlpha(9), 17);
    EXPECT_EQ(fgQuantiseAlpha(255), 255);
}

TEST(FontGlyph, InkRunsAndTrimming) {
    // clang-format off
    const fgGlyph g = glyphOf({"..#..+#...",
                               "..#...#..."});
    // clang-format on
    EXPECT_EQ(fgInkRuns(g), (Runs{{2, 3}, {5, 7}}));
    const fgGlyph t = fgTrimmed(g);
    EXPECT_EQ(t.width, 5);
    EXPECT_EQ(t.height, 2);
    EXPECT_EQ(fgInkRuns(t), (Runs{{0, 1}, {3, 5}}));
    EXPECT_EQ(fgTrimmed(glyphOf({"...", "..."})).width, 0);
}

TEST(FontGlyph, SplitShapesAreJoinedIntoOneRunOnTheRowBothEdgesShare) {
    // A per-mille-like sign: three parts, each gap faced by ink on one shared row.
    // clang-format off
    fgGlyph g = glyphOf({"#...#.##",
                         "#..#...#",
                         "##.#..##",
                         "....#..."});
    // clang-format on
    const fgGlyph before = g;
    fgBridgeGaps(g);
    EXPECT_EQ(fgInkRuns(g), (Runs{{0, 8}}));
    // Gap at column 2: edges 1 and 3 share ink only on row 2. Gap at column 5: edges 4 and 6
    // share row 0.
    EXPECT_EQ(g.at(2, 2), kBridgeAlpha);
    EXPECT_EQ(g.at(5, 0), kBridgeAlpha);
    // Nothing else changes.
    int changed = 0;
    for (size_t i = 0; i < g.alpha.size(); ++i)
        changed += g.alpha[i] != before.alpha[i];
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(kBridgeAlpha, fgQuantiseAlpha(kBridgeAlpha));
    EXPECT_NE(kBridgeAlpha, 0);
}

TEST(FontGlyph, JoiningWithoutSharedRowsStillMakesOneRun) {
    // clang-format off
    fgGlyph g = glyphOf({"#....",
                         "....#"});
    // clang-format on
    fgBridgeGaps(g);
    EXPECT_EQ(fgInkRuns(g), (Runs{{0, 5}}));
}

TEST(FontGlyph, AWholeGlyphIsLeftAlone) {
    fgGlyph g = glyphOf({".##.", "#..#"});
    const fgGlyph before = g;
    fgBridgeGaps(g);
    EXPECT_EQ(g, before);
}

TEST(FontGlyph, DoubleMarkIsTwoCopiesOneColumnApart) {
    const fgGlyph mark = glyphOf({".#+.", ".#..", "...."});
    const fgGlyph quote = fgDoubleMark(mark);
    EXPECT_EQ(quote, glyphOf({"#+.#+", "#..#.", "....."}));
    EXPECT_EQ(fgInkRuns(quote), (Runs{{0, 2}, {3, 5}}));
}

TEST(FontGlyph, PlaceholderIsAHollowBoxOnTheBaseline) {
    const fgGlyph box = fgPlaceholder(12, 10, 7);
    EXPECT_EQ(box.height, 12);
    EXPECT_EQ(fgInkRuns(box), (Runs{{0, box.width}}));
    // Rows 3 to 9: the box's top and bottom edges, then its sides.
    for (int y = 0; y < 12; ++y) {
        const bool inBox = y >= 3 && y <= 9;
        EXPECT_EQ(box.at(0, y) != 0, inBox) << y;
        EXPECT_EQ(box.at(box.width - 1, y) != 0, inBox) << y;
        for (int x = 1; x + 1 < box.width; ++x) {
            const bool edge = y == 3 || y == 9;
            EXPECT_EQ(box.at(x, y), edge ? 255 : 0) << x << "," << y;
        }
    }
    // Even in the smallest cell it stays a box inside the cell.
    const fgGlyph tiny = fgPlaceholder(8, 6, 2);
    EXPECT_GE(tiny.width, 3);
    EXPECT_EQ(fgInkRuns(tiny).size(), 1u);
    EXPECT_EQ(tiny.at(1, 4), 0);
}

} // namespace
