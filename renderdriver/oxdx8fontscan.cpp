// The glyph scan and packing of bitmap fonts.
#include "oxdx8fontscan.h"

#include <utility>

oxDX8FontMask::oxDX8FontMask(int w, int h, std::vector<uint8_t> bg)
    : width(w > 0 ? w : 0), height(h > 0 ? h : 0), background(std::move(bg)) {}

bool oxDX8FontMask::isBackground(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height)
        return true;
    const size_t i = size_t(y) * size_t(width) + size_t(x);
    return i >= background.size() || background[i] != 0;
}

bool oxDX8FontMask::isColumnEmpty(int x, int y, int rows) const {
    if (x < 0 || x >= width)
        return true;
    for (int j = 0; j < rows; ++j)
        if (!isBackground(x, y + j))
            return false;
    return true;
}

int oxDX8FontScanMode(int cellWidth, bool proportional) {
    if (!proportional)
        return 0;
    return cellWidth != 0 ? 1 : 2;
}

namespace {

// The scan position and its moves from row band to row band.
struct ScanPosition {
    int x = 0;
    int y = 0;
    int cellHeight = 0;
    int gap = 0;
    int imageHeight = 0;
    // The scan went past the last band and came back to the top: the image has no more glyphs.
    bool exhausted = false;

    void nextRow() {
        x = 0;
        y += cellHeight + gap;
        if (y + cellHeight > imageHeight) {
            y = 0;
            exhausted = true;
        }
    }
};

// The measured width of the cell at x: from its rightmost column leftwards to column 1, the
// first column with ink gives that column + 2 (at most the cell width); no ink, half the cell.
int measuredCellWidth(const oxDX8FontMask& mask, int x, int y, int cellWidth, int cellHeight) {
    for (int c = cellWidth - 1; c >= 1; --c)
        if (!mask.isColumnEmpty(x + c, y, cellHeight))
            return c + 2 < cellWidth ? c + 2 : cellWidth;
    return cellWidth / 2;
}

} // namespace

int oxDX8ScanGlyphs(const oxDX8FontMask& mask, int cellWidth, int cellHeight, bool proportional,
                    int first, int count, std::vector<oxDX8GlyphRect>& out) {
    out.assign(count > 0 ? size_t(count) : 0, oxDX8GlyphRect{});
    const int mode = oxDX8FontScanMode(cellWidth, proportional);
    const int imageWidth = mask.getWidth();
    // Nothing can be found in an empty image or with cells of no size.
    if (count <= 0 || cellHeight <= 0 || imageWidth <= 0 || mask.getHeight() <= 0 ||
        (mode != 2 && cellWidth <= 0))
        return 0;

    ScanPosition at;
    at.cellHeight = cellHeight;
    switch (cellHeight) {
    case 8:
    case 12:
    case 16:
    case 24:
    case 32:
        at.gap = 1;
        break;
    default:
        at.gap = 0;
        break;
    }
    at.imageHeight = mask.getHeight();
    at.y = mode == 2 ? 1 : 0;

    for (int i = 0; i < count; ++i) {
        const int g = first + i;
        oxDX8GlyphRect& r = out[size_t(i)];
        if (at.exhausted)
            return i;
        if (mode != 2) {
            r = {at.x, at.y,
                 mode == 0 ? cellWidth : measuredCellWidth(mask, at.x, at.y, cellWidth, cellHeight),
                 cellHeight, true};
            at.x += cellWidth;
            if (at.x + cellWidth > imageWidth)
                at.nextRow();
            continue;
        }
        if (g == 32) {
            // The space takes no room in the image.
            r = {at.x, at.y, kDX8SpaceWidth, cellHeight, false};
            continue;
        }
        while (at.x >= imageWidth || mask.isColumnEmpty(at.x, at.y, cellHeight)) {
            ++at.x;
            if (at.x >= imageWidth) {
                at.nextRow();
                if (at.exhausted)
                    return i;
            }
        }
        const int left = at.x;
        if (g == 34) {
            // Both strokes of the quote belong to it.
            while (at.x < imageWidth && !mask.isColumnEmpty(at.x, at.y, cellHeight))
                ++at.x;
            while (at.x < imageWidth && mask.isColumnEmpty(at.x, at.y, cellHeight))
                ++at.x;
        }
        while (at.x < imageWidth && !mask.isColumnEmpty(at.x, at.y, cellHeight))
            ++at.x;
        ++at.x;
        r = {left, at.y, at.x - left, cellHeight, true};
        if (at.x > imageWidth)
            at.nextRow();
    }
    return count;
}

std::vector<oxDX8PackedGlyph> oxDX8PackGlyphs(const std::vector<oxDX8GlyphRect>& glyphs,
                                              int cellHeight, int packWidth, int packHeight) {
    std::vector<oxDX8PackedGlyph> out(glyphs.size());
    int packX = 0;
    int packY = 0;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const oxDX8GlyphRect& r = glyphs[i];
        if (!r.found)
            continue;
        if (packX + r.width + 1 > packWidth) {
            packX = 0;
            packY += cellHeight + 2;
        }
        if (packY + cellHeight + 2 > packHeight || r.width + 1 > packWidth)
            continue;
        out[i] = {packX, packY, true};
        packX += 1 + r.width;
    }
    return out;
}
