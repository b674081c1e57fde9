// One glyph of a font image as coverage values a cell high, and the shaping the font format
// asks of it: the driver finds a glyph as one unbroken run of inked columns followed by a
// background column, so glyphs whose shapes fall apart are joined, '"' is two marks with a gap,
// and slots without a character get a placeholder box.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Coverage (0 = background) of a width x height block, row by row.
struct fgGlyph {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> alpha;

    fgGlyph() = default;
    fgGlyph(int w, int h) : width(w), height(h), alpha(size_t(w) * size_t(h), 0) {}
    uint8_t at(int x, int y) const { return alpha[size_t(y) * size_t(width) + size_t(x)]; }
    void set(int x, int y, uint8_t a) { alpha[size_t(y) * size_t(width) + size_t(x)] = a; }
    bool columnInked(int x) const;
    bool empty() const;
    bool operator==(const fgGlyph&) const = default;
};

// The coverage levels the font images use: the driver may hold a font image with four bits of
// alpha, so every value is one of 0, 17, ..., 255 and survives that unchanged.
uint8_t fgQuantiseAlpha(uint8_t coverage);

// The faintest inked level, drawn where a glyph's parts are joined.
constexpr uint8_t kBridgeAlpha = 17;

// Half-open [first, end) column ranges that hold ink, left to right.
std::vector<std::pair<int, int>> fgInkRuns(const fgGlyph& glyph);

// The glyph without its empty columns at either side (an empty glyph stays 0 wide).
fgGlyph fgTrimmed(const fgGlyph& glyph);

// Joins every gap between runs of inked columns with a one-pixel stroke of kBridgeAlpha, on
// the row where the two facing edge columns have the most ink in common.
void fgBridgeGaps(fgGlyph& glyph);

// Two copies of a mark side by side with one background column between them: the double quote
// when the font's own has run into one block of columns.
fgGlyph fgDoubleMark(const fgGlyph& mark);

// A hollow box standing on the baseline, capHeight rows tall, for slots no character reaches.
fgGlyph fgPlaceholder(int cellHeight, int baseline, int capHeight);
