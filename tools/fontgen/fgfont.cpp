// Choosing the pixel size and rendering every slot of a font.
#include "fgfont.h"

#include "fgcharmap.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t kApostrophe = 0x27;

// The characters of the inked slots (0 where the slot gets a placeholder).
std::array<uint32_t, 256> slotCodePoints() {
    const auto chars = fgSlotCharacters(fgBuildCharMap());
    std::array<uint32_t, 256> codes{};
    for (int slot = kSpaceSlot + 1; slot < 256; ++slot)
        codes[slot] = chars[slot] < 0 ? 0 : fgCp1252ToUnicode(uint8_t(chars[slot]));
    return codes;
}

// The largest size at which the ink of every character lies within the cell, and the baseline
// that puts the deepest descender on the cell's last row.
bool chooseSize(fgRasteriser& rasteriser, const std::vector<uint32_t>& codes, int cellHeight,
                int& baseline) {
    for (int pixels = cellHeight + 2; pixels >= 4; --pixels) {
        if (!rasteriser.setPixelSize(pixels))
            return false;
        int maxAbove = 0;
        int maxBelow = 0;
        for (uint32_t code : codes) {
            int above = 0;
            int below = 0;
            if (rasteriser.measure(code, above, below)) {
                maxAbove = std::max(maxAbove, above);
                maxBelow = std::max(maxBelow, below);
            }
        }
        if (maxAbove + maxBelow <= cellHeight) {
            baseline = cellHeight - maxBelow;
            return true;
        }
    }
    return false;
}

} // namespace

bool fgRenderFont(fgRasteriser& rasteriser, int cellHeight, fgFontGlyphs& out, std::string& error) {
    const auto codes = slotCodePoints();
    std::vector<uint32_t> used(codes.begin(), codes.end());
    used.push_back(kApostrophe);
    used.push_back('H');
    int baseline = 0;
    if (cellHeight < 4 || !chooseSize(rasteriser, used, cellHeight, baseline)) {
        error = "no pixel size fits a cell " + std::to_string(cellHeight) + " high";
        return false;
    }
    out = fgFontGlyphs{};
    out.cellHeight = cellHeight;
    out.pixelSize = rasteriser.pixelSize();
    out.baseline = baseline;

    int capAbove = 0;
    int capBelow = 0;
    if (!rasteriser.measure('H', capAbove, capBelow))
        capAbove = cellHeight * 2 / 3;
    const fgGlyph box = fgPlaceholder(cellHeight, baseline, capAbove);

    out.glyphs[kSpaceSlot] = fgGlyph(0, cellHeight);
    for (int slot = kSpaceSlot + 1; slot < 256; ++slot) {
        fgGlyph glyph = rasteriser.render(codes[slot], cellHeight, baseline);
        if (glyph.width == 0) {
            out.glyphs[slot] = box;
            out.placeholder[slot] = true;
            continue;
        }
        if (slot == kQuoteSlot) {
            // The driver takes exactly two runs for '"'; small sizes can merge the strokes.
            if (fgInkRuns(glyph).size() != 2)
                glyph = fgDoubleMark(rasteriser.render(kApostrophe, cellHeight, baseline));
            if (fgInkRuns(glyph).size() != 2) {
                error = "the font cannot draw '\"' at " + std::to_string(out.pixelSize) + " px";
                return false;
            }
        } else {
            fgBridgeGaps(glyph);
        }
        out.glyphs[slot] = std::move(glyph);
    }
    return true;
}
